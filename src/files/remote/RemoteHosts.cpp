/*
 * Lists a host's files on a worker thread and keeps the favourite hosts in the registry. Unless
 * told to ask first, the worker tries without an account; when a logon is wanted it raises
 * mRequested, wakes WaitForNews and sleeps until AnswerLogon or Abandon. mLock guards that
 * exchange, and mFinished says that the results can be read. The favourites are loaded on first
 * use, and a change is saved before observers are called.
 */
#include "files/remote/RemoteHosts.h"

#include "dbcore/DBSession.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"

#include <algorithm>

namespace {

// A static inside a function is built on first use, so the source can be set during start-up
// whatever order the files are initialised in.
std::function<Quarn::DBSession*()>& SessionSource() {
    static std::function<Quarn::DBSession*()> source;
    return source;
}

constexpr const char16_t* kFavoritesSummary = u"FavHostInfo\\Summary";
constexpr int32_t kHostMessageText = 1212;

Quarn::unistring FavoriteEntrySection(size_t index) {
    return u"FavHostInfo\\Entry" + Quarn::unistring::FromUTF8(std::to_string(index));
}

} // namespace

std::atomic<bool> sNetSelectDialogUp{false};

void SetRemoteSessionSource(std::function<Quarn::DBSession*()> source) {
    SessionSource() = std::move(source);
}

// Null when no source was set or the source has no session to give; List then makes do with a
// session of its own.
Quarn::DBSession* GetRemoteSession() {
    return SessionSource() ? SessionSource()() : nullptr;
}

GetHostFilesThread::GetHostFilesThread(const HostInfo& host, bool askLogonFirst)
    : mHost(host), mAskLogonFirst(askLogonFirst) {}

GetHostFilesThread::~GetHostFilesThread() {
    // The last owner is the thread itself only when it was left behind: it
    // cannot join itself, and it has nothing more to do.
    if (mThread.joinable()) {
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach();
        else
            mThread.join();
    }
}

// shared_from_this needs a shared_ptr that already owns the worker; without one it throws.
void GetHostFilesThread::Start() {
    // The thread keeps the worker alive until its run has ended.
    mThread = std::thread([self = shared_from_this()] {
        self->Run();
    });
}

void GetHostFilesThread::Join() {
    // Does nothing before Start, on a second call or on the worker's own thread, where a join
    // would throw.
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

void GetHostFilesThread::Run() {
    mResults.clear();
    mError = GetHostFileList();
    // The names shown for the host: its files, or a message of the host's.
    mHost.fileNames.clear();
    if (!mError.IsError()) {
        // Each name is ended by a carriage return: files A and B give "A\rB\r".
        for (const Quarn::UniversalPath& path : mResults)
            mHost.fileNames += path.GetName() + u"\r";
    } else if (mError.GetError() == Quarn::kHostCondition) {
        // The leading carriage return marks a message, since a list starts with a name; the
        // favourite dialog tests for it. Other errors leave the names empty.
        mHost.fileNames = u"\r" + XGetResString(129, kHostMessageText);
    }
    // The flag is raised under the lock, so a waiter that has just tested it cannot fall asleep
    // and miss the notice. It comes last because whoever sees it set may read the results, the
    // error and the names.
    std::lock_guard lock(mLock);
    mFinished.store(true, std::memory_order_release);
    mNews.notify_all();
}

// False means the time ran out. News raised before the call returns at once, and a logon request
// goes on counting as news until it is answered.
bool GetHostFilesThread::WaitForNews(std::chrono::milliseconds limit) {
    std::unique_lock lock(mLock);
    return mNews.wait_for(lock, limit, [this] {
        return mFinished.load(std::memory_order_acquire) || mRequested.load(std::memory_order_acquire);
    });
}

bool GetHostFilesThread::IsDialogGone() const {
    // Either this worker was given up or no dialog is up at all.
    return mAbandoned.load(std::memory_order_acquire) || !sNetSelectDialogUp.load(std::memory_order_acquire);
}

Quarn::DBError GetHostFilesThread::List(const Quarn::HostLogon& logon) {
    Quarn::DBError error;
    if (Quarn::DBSession* session = GetRemoteSession())
        error = session->GetRemoteFileList(mHost.address, logon, mResults);
    else
        error = Quarn::DBSession().GetRemoteFileList(mHost.address, logon, mResults);
    // Kept only when the listing succeeded, so a refused logon does not replace it.
    if (!error.IsError()) mAcceptedLogon = logon;
    return error;
}

Quarn::DBError GetHostFilesThread::GetHostFileList() {
    Quarn::DBError error;
    if (!mAskLogonFirst) {
        // Without an account: the host's own rules for this user, and single
        // sign-on where the server offers it (the connection negotiates it).
        error = List({});
    }
    const int32_t code = error.GetError();
    // Any outcome but these two, success included, is final, unless the logon is to be asked for
    // first.
    if (code != Quarn::kHostNeedsLogon && code != Quarn::kHostRefusedLogon && !mAskLogonFirst) return error;
    mLogon.attempt = 0;
    while (mLogon.attempt < kMaxAttempts) {
        if (IsDialogGone()) return Quarn::DBError(Quarn::Error::kUserCancel);
        {
            std::unique_lock lock(mLock);
            // Reset before the request is raised, so an answer from the previous round cannot be
            // taken for the new one.
            mLogon.accepted = false;
            mLogon.asGuest = true;
            mRequested.store(true, std::memory_order_release);
            mNews.notify_all();
            // The dialog answers from its timer; its going away wakes the wait too.
            mAnswered.wait(lock, [this] {
                // Tested again at every wake-up, so a stray one does not pass for an answer.
                return !mRequested.load(std::memory_order_acquire) || mAbandoned.load(std::memory_order_acquire);
            });
        }
        if (mAbandoned.load(std::memory_order_acquire)) return Quarn::DBError(Quarn::Error::kUserCancel);
        if (!mLogon.accepted) return error;
        Quarn::HostLogon logon;
        // A guest goes with an empty logon, the same as the first try without an account.
        if (!mLogon.asGuest) logon = {mLogon.accountName.ToUTF8(), mLogon.password.ToUTF8()};
        error = List(logon);
        // Only a refused logon asks again; after kMaxAttempts refusals the last one is returned.
        if (error.GetError() != Quarn::kHostRefusedLogon) return error;
        ++mLogon.attempt;
    }
    return error;
}

void GetHostFilesThread::AnswerLogon(bool accepted, bool asGuest, const Quarn::unistring& accountName,
                                     const Quarn::unistring& password) {
    {
        std::lock_guard lock(mLock);
        mLogon.accepted = accepted;
        mLogon.asGuest = asGuest;
        mLogon.accountName = accountName;
        mLogon.password = password;
        // Cleared after the fields are filled, because this flag releases the worker and it then
        // reads them without the lock.
        mRequested.store(false, std::memory_order_release);
    }
    mAnswered.notify_all();
}

void GetHostFilesThread::Abandon() {
    {
        std::lock_guard lock(mLock);
        // Set under the lock so that a worker about to sleep sees it. A listing under way is not
        // cut short; the flag is looked at around the next logon request.
        mAbandoned.store(true, std::memory_order_release);
    }
    mAnswered.notify_all();
}

// ---- Favourite hosts ---------------------------------------------------------

FavoriteHostsSingleton& FavoriteHostsSingleton::Get() {
    // Made with new and not deleted, so it can still be used while other statics are destroyed at
    // exit.
    static FavoriteHostsSingleton* favorites = [] {
        auto* made = new FavoriteHostsSingleton;
        made->Load();
        return made;
    }();
    return *favorites;
}

bool FavoriteHostsSingleton::ReadAddress(const Quarn::unistring& text, Quarn::HostAddress& address) {
    if (!address.SetText(text.ToUTF8())) return false;
    // A socket folder such as "/tmp" keeps its port empty; a host name without a port gets
    // kDefaultPort.
    if (address.port.empty() && address.host.front() != '/') address.port = kDefaultPort;
    return true;
}

void FavoriteHostsSingleton::Load() {
    mHosts.clear();
    XRegistry& registry = XGetAppRegistry();
    int32_t entries = 0;
    registry.Read(kFavoritesSummary, u"Entries", entries, 0);
    // A count beyond reason is a damaged registry, not a list to walk.
    entries = std::clamp(entries, 0, 1000);
    for (int32_t i = 0; i < entries; ++i) {
        const Quarn::unistring section = FavoriteEntrySection(static_cast<size_t>(i));
        HostInfo host;
        Quarn::unistring address;
        registry.Read(section, u"Address", address);
        // An entry with an unreadable address still joins the list, so positions in mHosts match
        // the registry's numbering.
        if (!ReadAddress(address, host.address)) host.address = {};
        registry.Read(section, u"DisplayName", host.displayName);
        int32_t option = 0;
        registry.Read(section, u"FileOption", option, 0);
        host.showAllFiles = option != 0;
        registry.Read(section, u"FileNames", host.fileNames);
        mHosts.push_back(std::move(host));
    }
}

void FavoriteHostsSingleton::Save() const {
    XRegistry& registry = XGetAppRegistry();
    int32_t before = 0;
    // The old count must be read before it is overwritten: with 5 entries before and 3 now,
    // sections 3 and 4 are deleted.
    registry.Read(kFavoritesSummary, u"Entries", before, 0);
    for (size_t i = mHosts.size(); i < static_cast<size_t>(std::clamp(before, 0, 1000)); ++i)
        registry.DeleteSection(FavoriteEntrySection(i));
    registry.Write(kFavoritesSummary, u"Entries", static_cast<int32_t>(mHosts.size()));
    for (size_t i = 0; i < mHosts.size(); ++i) {
        const Quarn::unistring section = FavoriteEntrySection(i);
        registry.Write(section, u"Address", Quarn::unistring::FromUTF8(mHosts[i].GetAddressPortString()));
        registry.Write(section, u"DisplayName", mHosts[i].displayName);
        registry.Write(section, u"FileOption", mHosts[i].showAllFiles ? 1 : 0);
        registry.Write(section, u"FileNames", mHosts[i].fileNames);
    }
}

void FavoriteHostsSingleton::Add(const HostInfo& host) {
    for (const HostInfo& known : mHosts) {
        // Address and shown name together make a duplicate; one host under two names is two
        // entries, and differing file options do not count.
        if (known.GetAddressPortString() == host.GetAddressPortString() && known.displayName == host.displayName)
            return;
    }
    mHosts.push_back(host);
    Save();
    Notify();
}

void FavoriteHostsSingleton::Remove(size_t index) {
    if (index >= mHosts.size()) return;
    mHosts.erase(mHosts.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
    Notify();
}

void FavoriteHostsSingleton::Update(size_t index, const HostInfo& host) {
    if (index >= mHosts.size()) return;
    // Replaced in place and saved without Notify, so observers hear only of additions and
    // removals.
    mHosts[index] = host;
    Save();
}

void FavoriteHostsSingleton::Notify() {
    // A copy is walked, so an observer may add or remove observers while it runs; one removed
    // meanwhile is still called this round.
    const auto observers = mObservers;
    for (const auto& [id, observer] : observers) observer();
}

int FavoriteHostsSingleton::AddObserver(std::function<void()> observer) {
    mObservers.emplace_back(mNextObserver, std::move(observer));
    // Numbers only go up, so the id of a removed observer is not handed out again.
    return mNextObserver++;
}

void FavoriteHostsSingleton::RemoveObserver(int id) {
    std::erase_if(mObservers, [id](const auto& entry) { return entry.first == id; });
}

int32_t FavoriteHostsSingleton::ReadLastViewType() {
    int32_t view = 1;
    // A view type not yet saved reads as 1.
    XGetAppRegistry().Read(kFavoritesSummary, u"LastViewType", view, 1);
    return view;
}

void FavoriteHostsSingleton::WriteLastViewType(int32_t view) {
    XGetAppRegistry().Write(kFavoritesSummary, u"LastViewType", view);
}
