/*
 * Brings what hosts tell this client to the user and closes files that have to leave.
 * CheckHostConnections drives it: it applies idle limits, reads the notices of hosted files, puts
 * close requests and messages into one shared store and then shows a dialog for each kind. While a
 * dialog is up, its tick timer calls the same check again, so the store also points to the open
 * dialogs; new entries then refresh the open dialog and no second one of its kind starts. Files
 * are closed only when no modal interface is up, and wait in the store until then.
 */
#include "app/HostNotices.h"

#include "app/COVProApp.h"
#include "app/MainLoop.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "dbcore/DBFile.h"
#include "dbcore/KTHost.h"
#include "headless/Clock.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/WindowForEachFunctor.h"
#include "platkit/XResource.h"
#include "ui/dialogs/BusyCursor.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kNoticeMinutes = 30;
constexpr int32_t kMoreFilesText = 838;
constexpr int32_t kMessageTitle = 989;
constexpr int kMessagesItem = 100, kCountDownItem = 101, kFilesItem = 103, kSenderItem = 104;
// Idle limits: nothing is looked at before this many idle seconds (no limit
// a host sets is meant to be shorter), and a file is warned this many
// seconds before its limit and disconnected as many after it.
constexpr int64_t kIdleCheckFromSeconds = 565;
constexpr int64_t kIdleGraceSeconds = 30;
constexpr int32_t kIdleDisconnectedText = 642;
constexpr int32_t kIdleWarningText = 839;

// The state shared by the checks and both dialogs. A file appears at most once in closeNotices
// because AddCloseNotice looks for it first, and the held references keep the files alive while a
// dialog lists them. The dialog pointers are not owned: each DoModal sets its own and resets it to
// null at the end.
struct NoticeStore {
    std::vector<std::pair<Quarn::RefCountedObjPtr<Quarn::DBFileUser>, Quarn::unistring>> closeNotices;
    Quarn::unistring message;
    Quarn::unistring sender;
    CNotifyCloseDlog* closeDialog{nullptr};
    CReceiveMsgDlg* messageDialog{nullptr};
    /// Files to close once no modal interface is up any more.
    std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> closing;
};

NoticeStore& Notices() {
    static NoticeStore store;
    return store;
}

Quarn::unistring WithMinutes(Quarn::unistring text, int minutes) {
    const size_t at = text.find(u"^3");
    if (at != Quarn::unistring::npos) text.replace(at, 2, Quarn::unistring::FromNumber(minutes));
    return text;
}

Quarn::unistring WithSender(Quarn::unistring text, const Quarn::unistring& sender) {
    const size_t at = text.find(u"^1");
    if (at != Quarn::unistring::npos) text.replace(at, 2, sender);
    return text;
}

// The host part of a hosted file's path: files of one host share its connection's fate.
std::string HostOf(const Quarn::DBFileUser& fileUser) {
    Quarn::HostAddress host;
    std::string name;
    // Empty for a path that does not split as a hosted one; CheckIdleLimits then shows localhost
    // instead.
    return Quarn::SplitHostedPath(fileUser.GetPath(), host, name) ? host.GetText() : std::string();
}

class ReloadEntries : public Quarn::WindowForEachFunctor {
public:
    void operator()(Quarn::OVWindowModel& window) override {
        if (Quarn::ActiveObjectBase* active = window.GetActiveObject()) (void)active->ReloadFromHost();
    }
};

Quarn::unistring Replaced(Quarn::unistring text, std::u16string_view mark, const Quarn::unistring& value) {
    const size_t at = text.find(mark);
    if (at != Quarn::unistring::npos) text.replace(at, mark.size(), value);
    return text;
}

// Closes files the host no longer keeps for this client, with their windows;
// under a modal dialog (one of the file's own, perhaps) the files wait for
// the first check after it has gone.
void CloseHostFiles(OVAppSession& session, const std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>>& files) {
    NoticeStore& store = Notices();
    // New files join those left waiting by earlier calls, so a call with an empty list still
    // closes the waiting ones.
    store.closing.insert(store.closing.end(), files.begin(), files.end());
    if (store.closing.empty() || IsModalUIUp()) return;
    const auto closing = std::move(store.closing);
    // The store is emptied before the loop, so a check started while files close does not take the
    // same files up again.
    store.closing.clear();
    bool closed = false;
    for (const auto& file : closing) {
        if (!file || !file->IsOpen()) continue;
        Quarn::DBError error;
        closed |= !session.CloseFileUser(error, file.get()).IsError();
    }
    if (closed) session.OnWindowListChange();
}

} // namespace

void AddCloseNotice(OVAppFileUser& fileUser, const Quarn::unistring&, const Quarn::unistring& text) {
    NoticeStore& store = Notices();
    for (auto& [file, kept] : store.closeNotices) {
        if (file.get() != &fileUser) continue;
        // The same text again returns before the redraw; a different one replaces the old, so a
        // file keeps one row.
        if (kept == text) return;
        kept = text;
        if (store.closeDialog) store.closeDialog->UpdateDisplay(false, true);
        return;
    }
    store.closeNotices.emplace_back(Quarn::RefCountedObjPtr<Quarn::DBFileUser>(&fileUser), text);
    if (store.closeDialog) store.closeDialog->UpdateDisplay(false, true);
}

void SetPendingHostMessage(const Quarn::unistring& sender, const Quarn::unistring& text) {
    NoticeStore& store = Notices();
    // There is room for one message: a later one replaces it, in the open dialog too.
    store.message = text;
    store.sender = sender;
    if (store.messageDialog) store.messageDialog->UpdateDisplay(false);
}

size_t GetPendingCloseNoticeCount() {
    return Notices().closeNotices.size();
}

Quarn::unistring GetPendingHostMessage() {
    return Notices().message;
}

void ClearHostNotices() {
    NoticeStore& store = Notices();
    store.closeNotices.clear();
    store.closing.clear();
    store.message.clear();
    store.sender.clear();
}

std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> CheckIdleLimits(OVAppSession& session) {
    std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> disconnect;
    // Milliseconds become whole seconds by dropping the rest, so 565999 ms counts as 565 and is
    // still too early to check.
    const int64_t idle = (Testing::Clock::GetMilliseconds() - session.GetLastActivity()) / 1000;
    if (idle <= kIdleCheckFromSeconds) return disconnect;
    bool told = false;
    for (const auto& fileUser : session.GetFileUserList().AtomicCopy()) {
        auto* appFile = dynamic_cast<OVAppFileUser*>(fileUser.get());
        if (!appFile || !appFile->IsOpen()) continue;
        // With a limit of 600, the warning comes from 571 idle seconds (571 + 30 > 600) and the
        // disconnect from 631. A limit of zero means none.
        const int64_t limit = appFile->GetIdleDisconnectLimit();
        if (limit <= 0) continue;
        std::string hostText = HostOf(*appFile);
        if (hostText.empty()) hostText = "localhost";
        const Quarn::unistring host = Quarn::unistring::FromUTF8(hostText);
        if (idle > limit + kIdleGraceSeconds) {
            // Disconnected already, waiting for a modal dialog to go.
            if (appFile->HasStateFlag(OVAppFileUser::kConnectionLost)) continue;
            // One message tells of the whole check's disconnects.
            if (!told) SetPendingHostMessage(host, Replaced(XGetResString(329, kIdleDisconnectedText), u"^2", host));
            told = true;
            // Marked at once: the next check sees the flag and neither reports nor returns the
            // file again while it waits to close.
            appFile->SetStateFlags(OVAppFileUser::kConnectionLost);
            disconnect.emplace_back(fileUser);
        } else if (idle + kIdleGraceSeconds > limit && !appFile->HasStateFlag(OVAppFileUser::kCloseNoticeSeen)) {
            // The dialog's OnOK sets kCloseNoticeSeen, so an accepted warning does not come back.
            AddCloseNotice(*appFile, host, Replaced(XGetResString(329, kIdleWarningText), u"^1", appFile->GetFileName()));
            told = true;
        }
    }
    return disconnect;
}

// Does one round of checks. Files past their idle limit go first, together with those still
// waiting to be closed. Then the open hosted files are read; one whose notices cannot be read is
// left for the next round. The dialogs come after the loop, so they show what the whole round
// gathered.
void OVAppSession::CheckHostConnections() {
    // A file past its idle limit leaves the host: it closes, its windows with it.
    CloseHostFiles(*this, CheckIdleLimits(*this));
    for (const auto& fileUser : GetFileUserList().AtomicCopy()) {
        auto* appFile = dynamic_cast<OVAppFileUser*>(fileUser.get());
        Quarn::DBFile* file = appFile && appFile->IsOpen() ? appFile->GetMainFile() : nullptr;
        if (!file || !file->IsHosted()) continue;
        std::vector<Quarn::HostNotice> notices;
        if (file->ReadHostNotices(notices).IsError()) continue;
        // Another client's commit: the file reads the host again and its
        // windows show it, an entry the user has not changed yet with them.
        if (file->HasHostChanges() && file->GetTransactionDepth() == 0 && !file->Refresh().IsError()) {
            ReloadEntries reload;
            appFile->ForEachWindowDo(reload);
            appFile->InvalidateWindows();
        }
        for (const Quarn::HostNotice& notice : notices) {
            const Quarn::unistring sender = Quarn::unistring::FromUTF8(notice.sender);
            const Quarn::unistring text = Quarn::unistring::FromUTF8(notice.text);
            switch (notice.kind) {
            case Quarn::HostNotice::kCloseFile:
                // Any connected role can notify: only the host's own asks for a close.
                if (notice.fromHost) AddCloseNotice(*appFile, sender, text);
                break;
            case Quarn::HostNotice::kCloseConnection:
                if (!notice.fromHost) break;
                // The notice concerns the connection, so it is added for each open remote file
                // with the same host text.
                for (const auto& other : GetFileUserList().AtomicCopy()) {
                    auto* otherFile = dynamic_cast<OVAppFileUser*>(other.get());
                    if (otherFile && otherFile->IsOpen() && otherFile->IsRemote() && HostOf(*otherFile) == HostOf(*appFile))
                        AddCloseNotice(*otherFile, sender, text);
                }
                break;
            case Quarn::HostNotice::kIdleLimit:
                // Zero switches the limit off, for a file with access 2 and for a number of zero
                // or less; CheckIdleLimits then skips the file.
                if (notice.fromHost)
                    appFile->SetIdleDisconnectLimit(
                        appFile->HasAccess(2) || notice.number <= 0 ? 0 : static_cast<uint32_t>(notice.number));
                break;
            default:
                SetPendingHostMessage(sender, text);
                break;
            }
        }
    }
    NoticeStore& store = Notices();
    // A null pointer means no message dialog is up, so a check from a dialog's tick does not open
    // a second one.
    if (!store.messageDialog && !store.message.empty()) {
        CReceiveMsgDlg dialog(kNoticeMinutes);
        dialog.DoModal();
        store.message.clear();
        store.sender.clear();
    }
    if (!store.closeDialog && !store.closeNotices.empty()) {
        // OK (or the count down's end) closes the files it listed when it ended.
        std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> closing;
        {
            // The dialog's destructor clears closeNotices, so the files are copied into closing
            // before this block ends; the copies hold references that keep them alive.
            CNotifyCloseDlog dialog(kNoticeMinutes);
            if (dialog.DoModal() == IDOK)
                for (const auto& notice : store.closeNotices) closing.push_back(notice.first);
        }
        // Called after the dialog is gone, since a modal interface would make the files wait.
        CloseHostFiles(*this, closing);
    }
}

// ---- The close dialog ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CNotifyCloseDlog, COVCountDownDlog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CNotifyCloseDlog::CNotifyCloseDlog(int minutes)
    : COVCountDownDlog(kTemplate, minutes * 60 * 1000, 0, IDOK), mMinutes(minutes), mSecondsRemaining(minutes * 60) {}

CNotifyCloseDlog::~CNotifyCloseDlog() {
    // The notices were shown: a later request starts a new list.
    Notices().closeNotices.clear();
}

int CNotifyCloseDlog::DoModal() {
    // From here AddCloseNotice can redraw this dialog, and checks from its own timer do not open
    // another.
    Notices().closeDialog = this;
    PushCursor(0);
    const int result = COVCountDownDlog::DoModal();
    PopCursor();
    Notices().closeDialog = nullptr;
    return result;
}

BOOL CNotifyCloseDlog::OnInitDialog() {
    const BOOL result = COVCountDownDlog::OnInitDialog();
    // Kept before the first number goes in, because each later showing fills the ^3 of this
    // wording again.
    mCountDownText = GetDlgItemText(kCountDownItem);
    if (m_hWnd) SetTimer(kTickTimer, kTickMs);
    UpdateDisplay(true, true);
    return result;
}

// With 1800 seconds at the start, 30 is shown. The tick at 1790 gives 29 and returns -1; the one
// at 1550 gives 25, which is shown; the one at 1540 gives 25 again and returns -1.
int CNotifyCloseDlog::CountDownAfterTick(int secondsRemaining, int lastShown) {
    const int minutes = std::abs(secondsRemaining) / 60;
    if (minutes == 0 || minutes % 5 != 0 || minutes == lastShown) return -1;
    return minutes;
}

void CNotifyCloseDlog::UpdateDisplay(bool countDown, bool list) {
    const int minutes = std::abs(mSecondsRemaining) / 60;
    // The first showing accepts any minute count but zero; ticks ask CountDownAfterTick first, so
    // afterwards the text moves in steps of five.
    if (countDown && minutes != 0 && minutes != mLastShown) {
        mLastShown = minutes;
        SetDlgItemText(kCountDownItem, WithMinutes(mCountDownText, minutes));
    }
    if (!list) return;
    if (CWnd* files = GetDlgItem(kFilesItem)) files->SendMessage(LB_RESETCONTENT, 0, 0);
    Quarn::unistring messages;
    const auto& notices = Notices().closeNotices;
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
        AddItemRow(kFilesItem, it->first->GetFileName());
        messages += it->second + u"\r";
        if (notices.size() > 1) messages += XGetResString(329, kMoreFilesText);
    }
    SetDlgItemText(kMessagesItem, messages);
}

// Two timers matter here. The base dialog's timer ends the whole count down and accepts the
// dialog; the tick timer looks for new host notices and then takes 10 seconds off (kTickMs is
// 10000). Other timers get the default handling.
void CNotifyCloseDlog::OnTimer(UINT_PTR id) {
    if (id != kTickTimer) {
        // The full count down ran out: the files close as if OK were pressed.
        if (id == kTimerId) {
            StopTimer();
            OnOK();
            return;
        }
        Default();
        return;
    }
    if (OVAppSession* session = COVProApp::GetApp() ? COVProApp::GetApp()->GetSession() : nullptr)
        session->CheckHostConnections();
    mSecondsRemaining -= static_cast<int>(kTickMs / 1000);
    if (CountDownAfterTick(mSecondsRemaining, mLastShown) > 0) UpdateDisplay(true, false);
}

void CNotifyCloseDlog::OnOK() {
    // The engine closes the files marked so.
    for (auto& [file, text] : Notices().closeNotices) {
        if (auto* appFile = dynamic_cast<OVAppFileUser*>(file.get())) appFile->SetStateFlags(OVAppFileUser::kCloseNoticeSeen);
    }
    if (m_hWnd) KillTimer(kTickTimer);
    EndDialog(IDOK);
}

void CNotifyCloseDlog::OnCancel() {
    // An idle warning is one source of this list, so keeping the files open also has to count as
    // activity.
    if (OVAppSession* session = COVProApp::GetApp() ? COVProApp::GetApp()->GetSession() : nullptr)
        session->IndicateNotIdle();
    if (m_hWnd) KillTimer(kTickTimer);
    EndDialog(IDCANCEL);
}

// ---- The message dialog ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CReceiveMsgDlg, COVCountDownDlog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CReceiveMsgDlg::CReceiveMsgDlg(int minutes)
    : COVCountDownDlog(kTemplate, minutes * 60 * 1000, 0, IDOK), mMinutes(minutes), mSecondsRemaining(minutes * 60) {}

CReceiveMsgDlg::~CReceiveMsgDlg() = default;

int CReceiveMsgDlg::DoModal() {
    // Lets SetPendingHostMessage update the shown text, and keeps the checks run by this dialog's
    // timer from opening another.
    Notices().messageDialog = this;
    PushCursor(0);
    const int result = COVCountDownDlog::DoModal();
    PopCursor();
    Notices().messageDialog = nullptr;
    return result;
}

BOOL CReceiveMsgDlg::OnInitDialog() {
    const BOOL result = COVCountDownDlog::OnInitDialog();
    SetWindowText(XGetResString(329, kMessageTitle).c_str());
    mCountDownText = GetDlgItemText(kCountDownItem);
    if (m_hWnd) SetTimer(kTickTimer, CNotifyCloseDlog::kTickMs);
    UpdateDisplay(true);
    return result;
}

void CReceiveMsgDlg::UpdateDisplay(bool countDown) {
    const int minutes = std::abs(mSecondsRemaining) / 60;
    if (countDown && minutes != 0 && minutes != mLastShown) {
        mLastShown = minutes;
        SetDlgItemText(kCountDownItem, WithMinutes(mCountDownText, minutes));
    }
    // The sender line as the template words it, kept from the first showing.
    if (mSenderText.empty()) mSenderText = GetDlgItemText(kSenderItem);
    // Filled from the kept wording and not from the item, where an earlier sender has already
    // taken the place of ^1.
    SetDlgItemText(kSenderItem, WithSender(mSenderText, Notices().sender));
    if (GetDlgItemText(kMessagesItem) != Notices().message) SetDlgItemText(kMessagesItem, Notices().message);
}

void CReceiveMsgDlg::OnTimer(UINT_PTR id) {
    if (id != kTickTimer) {
        COVCountDownDlog::OnTimer(id);
        return;
    }
    if (OVAppSession* session = COVProApp::GetApp() ? COVProApp::GetApp()->GetSession() : nullptr)
        session->CheckHostConnections();
    mSecondsRemaining -= static_cast<int>(CNotifyCloseDlog::kTickMs / 1000);
    if (CNotifyCloseDlog::CountDownAfterTick(mSecondsRemaining, mLastShown) > 0) UpdateDisplay(true);
}
