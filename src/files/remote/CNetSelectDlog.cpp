/*
 * Runs the dialog in which the user picks a file on a network host. The view fills mHosts and the
 * host list; a selected row or a host typed in the path gets a worker whose file names become
 * mHostPaths and, through the filter, mShownPaths and the file list's rows. A timer polls the
 * workers, shows finished lists and puts up the logon dialogs they ask for. The path field decides
 * the result: OnPathChanged turns it into mChosenPath, which OnOK checks. Rows are looked up by
 * index, so lists and vectors have to change together.
 */
#include "files/remote/CNetSelectDlog.h"
#include "files/remote/FavoriteFiles.h"
#include "files/remote/OVRemoteFavoriteDlg.h"
#include "files/remote/OVSpecifyLDAPDlg.h"

#include "dbcore/DBSession.h"
#include "dbcore/RCNetworkStack.h"
#include "files/remote/CSrvLogonDlg.h"
#include "files/remote/DirectoryHosts.h"
#include "headless/HostState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ErrorReporting.h"
#include "platkit/XResource.h"

#include <algorithm>
#include <cctype>

namespace {

// Windows list boxes and combo boxes both report a changed selection with 1, so one value serves
// the view item and both lists.
constexpr UINT kSelectionChange = 1;
constexpr int32_t kFavoritesViewText = 1679, kLocalViewText = 1680, kDirectoryViewText = 1681;

bool ShiftHeld() {
    return Testing::KeyState::IsDown(VK_SHIFT);
}

// Changes only A to Z, so the length stays the same and letters outside ASCII compare by their
// exact case.
Quarn::unistring Lowered(Quarn::unistring text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// Compares address and port as text and leaves the display name out, so two favorites for one host
// share a worker.
bool SameAddress(const HostInfo& a, const HostInfo& b) {
    return Lowered(Quarn::unistring::FromUTF8(a.GetAddressPortString())) ==
           Lowered(Quarn::unistring::FromUTF8(b.GetAddressPortString()));
}

// A host named Sales at the address srv reads "Sales (srv)"; with one of the two missing, the
// other stands alone.
Quarn::unistring HostRowText(const HostInfo& host) {
    const Quarn::unistring address = Quarn::unistring::FromUTF8(host.GetAddressPortString());
    if (host.displayName.empty()) return address;
    if (address.empty()) return host.displayName;
    return host.displayName + u" (" + address + u")";
}

void ShowDialogItem(CDialog& dialog, int id, bool show) {
    if (CWnd* item = dialog.GetDlgItem(id)) ::ShowWindow(item->m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void EnableDialogItem(CDialog& dialog, int id, bool on) {
    if (CWnd* item = dialog.GetDlgItem(id)) ::EnableWindow(item->m_hWnd, on ? TRUE : FALSE);
}

void EmptyList(CDialog& dialog, int id) {
    if (CWnd* item = dialog.GetDlgItem(id)) item->SendMessage(LB_RESETCONTENT, 0, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CNetSelectDlog, COVDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CNetSelectDlog::CNetSelectDlog(int32_t initialView, int preselectedHost)
    : COVDialog(kTemplate), mInitialView(initialView), mPreselectedHost(preselectedHost) {}

CNetSelectDlog::~CNetSelectDlog() {
    StopPolling();
    // Finished workers are waited for; running ones are left to end on their
    // own (a wait for a logon answer ends at once with 1).
    for (WorkerEntry& entry : mWorkers) {
        entry.worker->Abandon();
        if (entry.worker->IsFinished()) entry.worker->Join();
    }
}

// The network stack object lives for the whole run of the dialog, and error 20601 from its start
// is let through. Once the dialog has closed, the workers are told at once that nobody waits for
// them. Any result other than IDOK, including a dialog that could not be shown, becomes IDCANCEL.
int CNetSelectDlog::DoModal() {
    Quarn::RCNetworkStack stack;
    if (Quarn::DBError error = stack.Initialize(nullptr, false); error.IsError() && error.GetError() != 20601) {
        ReportError(error);
        return IDCANCEL;
    }
    sNetSelectDialogUp.store(true, std::memory_order_release);
    const int result = COVDialog::DoModal();
    sNetSelectDialogUp.store(false, std::memory_order_release);
    for (WorkerEntry& entry : mWorkers) entry.worker->Abandon();
    return result == IDOK ? IDOK : IDCANCEL;
}

// A remembered or passed value that is neither the local nor the directory view falls back to the
// favorites.
int32_t CNetSelectDlog::ResolveView(int32_t initialView) {
    const int32_t view = initialView == kLastUsedView ? FavoriteHostsSingleton::ReadLastViewType() : initialView;
    return view == kLocalView || view == kDirectoryView ? view : kFavoritesView;
}

BOOL CNetSelectDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(kPathItem)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kPathLimit, 0);
    mViewType = ResolveView(mInitialView);
    // The row number is used directly as the view type, here and in UpdateControls, so the order
    // of these texts has to match the view constants.
    for (int32_t text : {kFavoritesViewText, kLocalViewText, kDirectoryViewText})
        AddItemRow(kViewItem, XGetResString(329, text));
    SetItemSelection(kViewItem, mViewType);
    FillHostList();
    // An index outside the list just filled is ignored. OnHostSelected is called directly, since
    // Windows list boxes send no selection notice for a row chosen by code.
    if (mPreselectedHost >= 0 && mPreselectedHost < static_cast<int>(mHosts.size())) {
        SetItemSelection(kHostList, mPreselectedHost);
        OnHostSelected();
    }
    UpdateControls();
    StartPolling();
    // Return in the path opens it.
    GotoDlgCtrl(kPathItem);
    return result;
}

void CNetSelectDlog::StartPolling() {
    // mPolling is true only when a timer really runs; without a window, or when SetTimer gives 0,
    // there is nothing for StopPolling to kill.
    mPolling = m_hWnd && SetTimer(kPollTimer, kPollMs) != 0;
}

// May be called repeatedly: OnTimer, OnDestroy and the destructor each do, and a call with no
// timer running changes nothing.
void CNetSelectDlog::StopPolling() {
    if (mPolling && m_hWnd) KillTimer(kPollTimer);
    mPolling = false;
}

void CNetSelectDlog::OnDestroy() {
    // The timer is ended here, while the window handle it belongs to still exists.
    StopPolling();
    Default();
}

// Rebuilds mHosts for the current view and writes one row per host, so row i stands for mHosts[i].
// In the favorites view it is also entry i of the stored favorites, which editing and removing
// rely on. A directory view without a server address lists no hosts.
void CNetSelectDlog::FillHostList() {
    mHosts.clear();
    SetCursorKindDelayed(4, 0);
    if (mViewType == kFavoritesView) {
        mHosts = FavoriteHostsSingleton::Get().Hosts();
    } else if (mViewType == kLocalView) {
        for (const Quarn::HostAddress& address : Quarn::RCNetworkStack::GetLocalHostList()) {
            HostInfo host;
            host.address = address;
            mHosts.push_back(host);
        }
    } else if (mViewType == kDirectoryView) {
        LDAPHostSettings settings;
        ReadLDAPSettings(settings);
        if (!settings.serverAddress.empty()) mHosts = SearchDirectoryHosts(settings);
        SetDlgItemText(kDirectoryText, Quarn::unistring::FromUTF8(settings.serverAddress));
    }
    EmptyList(*this, kHostList);
    for (const HostInfo& host : mHosts) AddItemRow(kHostList, HostRowText(host));
    // Lets RefreshShownHost show a finished worker's list once more, although it may have been
    // shown before the hosts were refilled.
    for (WorkerEntry& entry : mWorkers) entry.fresh = true;
    SetCursorKindDelayed(0, 0);
}

// Brings visibility and enabling in line with the view and the selected rows. The view item's
// selection overrides mViewType; with no selection the old view stays.
void CNetSelectDlog::UpdateControls() {
    const int selection = GetItemSelection(kViewItem);
    if (selection >= 0) mViewType = selection;
    const bool favorites = mViewType == kFavoritesView;
    for (int id : {kNewFavorite, kEditFavorite, kRemoveFavorite}) ShowDialogItem(*this, id, favorites);
    ShowDialogItem(*this, kAddHostToFavorites, !favorites);
    ShowDialogItem(*this, kDirectorySettings, mViewType == kDirectoryView);
    ShowDialogItem(*this, kDirectoryText, mViewType == kDirectoryView && !GetDlgItemText(kDirectoryText).empty());
    for (int id : {kViewLabel, kPathItem, kPathLabel}) ShowDialogItem(*this, id, true);
    const bool hostSelected = GetItemSelection(kHostList) >= 0;
    EnableDialogItem(*this, kNewFavorite, true);
    EnableDialogItem(*this, kEditFavorite, hostSelected);
    EnableDialogItem(*this, kRemoveFavorite, hostSelected);
    EnableDialogItem(*this, kAddHostToFavorites, hostSelected);
    EnableDialogItem(*this, kAddFileToFavorites, GetItemSelection(kFileList) >= 0 && mChosenPath.IsHosted());
    // Reads the path field again, so that mChosenPath and the OK button match its present text.
    OnPathChanged();
}

void CNetSelectDlog::OnViewChanged() {
    const int selection = GetItemSelection(kViewItem);
    // The comparison has to come before UpdateControls, which overwrites mViewType with the
    // selection and would hide the change. A notice for the same view leaves the lists alone.
    if (selection >= 0 && selection != mViewType) {
        mViewType = selection;
        EmptyList(*this, kFileList);
        FillHostList();
    }
    UpdateControls();
}

// A selected row wins over a typed host. The caller gets a copy, so changes to it must be written
// back, and when neither exists `host` stays untouched.
bool CNetSelectDlog::GetShownHost(HostInfo& host) const {
    const int row = GetItemSelection(kHostList);
    if (row >= 0 && row < static_cast<int>(mHosts.size())) {
        host = mHosts[static_cast<size_t>(row)];
        return true;
    }
    if (!mHasTypedHost) return false;
    host = mTypedHost;
    return true;
}

// The result points into mWorkers and should be used before entries are added there.
CNetSelectDlog::WorkerEntry* CNetSelectDlog::FindWorker(const HostInfo& host) {
    for (WorkerEntry& entry : mWorkers) {
        if (SameAddress(entry.worker->GetHost(), host)) return &entry;
    }
    return nullptr;
}

void CNetSelectDlog::OnHostSelected() {
    HostInfo host;
    if (GetItemSelection(kHostList) < 0 || !GetShownHost(host)) {
        EmptyList(*this, kFileList);
        mHostPaths.clear();
        // While this flag is set, OnPathChanged still updates mChosenPath but does not take the
        // text for a host the user typed.
        mSettingPath = true;
        SetDlgItemText(kPathItem, {});
        mSettingPath = false;
    } else {
        mHasTypedHost = false;
        SetDlgItemText(kFilterItem, {});
        const bool shift = ShiftHeld();
        // Holding Shift drops the present worker and asks the host again, even for a host that
        // does not show all its files.
        if (host.showAllFiles || shift) RefreshShownHost(shift, true);
        ShowHostFiles(host);
        mSettingPath = true;
        SetDlgItemText(kPathItem, u"ovnet:/" + Quarn::unistring::FromUTF8(host.GetAddressPortString()) + u"/");
        mSettingPath = false;
    }
    UpdateControls();
}

// Starts, replaces or reads the worker of the shown host. `force` abandons the present worker for
// a new one; `restart` shows the finished list again and starts another listing behind it. `fresh`
// marks a result not yet shown, `taken` one whose logon was already handed to the session. A timer
// tick passes false for both: it finds a finished fresh worker, shows its names and clears
// `fresh`, and the next tick returns early. Selecting that row again passes restart, shows the
// known names and sets `fresh` for the new worker.
void CNetSelectDlog::RefreshShownHost(bool force, bool restart) {
    HostInfo host;
    if (!GetShownHost(host)) return;
    WorkerEntry* entry = FindWorker(host);
    if (!entry) {
        auto worker = std::make_shared<GetHostFilesThread>(host, force);
        worker->Start();
        mWorkers.push_back({worker, true});
        return;
    }
    if (force) {
        entry->worker->Abandon();
        if (entry->worker->IsFinished()) entry->worker->Join();
        entry->worker = std::make_shared<GetHostFilesThread>(host, true);
        entry->worker->Start();
        entry->fresh = true;
        entry->taken = false;
        return;
    }
    if (!entry->worker->IsFinished() || !host.showAllFiles || (!entry->fresh && !restart)) return;
    entry->fresh = false;
    const GetHostFilesThread& done = *entry->worker;
    // A logon the host accepted opens its files; it was asked for, never stored.
    if (!entry->taken && !done.GetError().IsError()) {
        if (Quarn::DBSession* session = GetRemoteSession())
            session->SetHostLogon(done.GetHost().address, done.GetAcceptedLogon());
        // Keeps the same worker's logon from being handed over a second time when its list is
        // shown again.
        entry->taken = true;
    }
    host.fileNames = done.GetHost().fileNames;
    // `host` is a copy, so the names go back to the place GetShownHost took it from: the selected
    // row or the typed host.
    const int row = GetItemSelection(kHostList);
    if (row >= 0 && row < static_cast<int>(mHosts.size()))
        mHosts[static_cast<size_t>(row)].fileNames = host.fileNames;
    else
        mTypedHost.fileNames = host.fileNames;
    ShowHostFiles(host);
    // The worker may be replaced only after its result has been used, because `done` refers to it.
    if (restart) {
        entry->worker->Join();
        entry->worker = std::make_shared<GetHostFilesThread>(host, false);
        entry->worker->Start();
        entry->fresh = true;
        entry->taken = false;
    }
}

// Names are separated by carriage returns; a leading one marks the rest as a message, with no
// names. "A", return, "B" gives two names, and a return at the very end adds no empty name, while
// two in a row do give one between them.
std::vector<Quarn::unistring> CNetSelectDlog::SplitFileNames(const Quarn::unistring& text, Quarn::unistring& message) {
    message.clear();
    std::vector<Quarn::unistring> names;
    if (!text.empty() && text.front() == u'\r') {
        message = text.substr(1);
        return names;
    }
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(u'\r', at);
        if (end == Quarn::unistring::npos) {
            names.push_back(text.substr(at));
            break;
        }
        names.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

void CNetSelectDlog::ShowHostFiles(const HostInfo& host) {
    EmptyList(*this, kFileList);
    mHostPaths.clear();
    mShownPaths.clear();
    Quarn::unistring message;
    const std::vector<Quarn::unistring> names = SplitFileNames(host.fileNames, message);
    // The message takes a row but mShownPaths stays empty, so selecting that row finds no path and
    // leaves the path field as it is.
    if (!message.empty()) {
        AddItemRow(kFileList, message);
        return;
    }
    const Quarn::unistring prefix = u"ovnet:/" + Quarn::unistring::FromUTF8(host.GetAddressPortString()) + u"/";
    for (const Quarn::unistring& name : names) {
        Quarn::UniversalPath path;
        // A name that does not form a readable path is left out of the list.
        if (path.SetUserEntryFormat(prefix + name)) mHostPaths.push_back(path);
    }
    const Quarn::unistring filter = GetDlgItemText(kFilterItem);
    mShownPaths = FilterPaths(mHostPaths, filter);
    for (const Quarn::UniversalPath& path : mShownPaths) AddItemRow(kFileList, path.GetName());
}

// Keeps the order and tests whether the base name contains the filter, ignoring ASCII case: "inv"
// keeps "Old Invoices". An empty filter keeps every path.
std::vector<Quarn::UniversalPath> CNetSelectDlog::FilterPaths(const std::vector<Quarn::UniversalPath>& paths,
                                                              const Quarn::unistring& filter) {
    const Quarn::unistring needle = Lowered(filter);
    std::vector<Quarn::UniversalPath> kept;
    for (const Quarn::UniversalPath& path : paths) {
        if (needle.empty() || Lowered(path.GetBaseName()).find(needle) != Quarn::unistring::npos) kept.push_back(path);
    }
    return kept;
}

void CNetSelectDlog::ApplyFileFilter() {
    const int row = GetItemSelection(kFileList);
    Quarn::UniversalPath remembered;
    // The selected path itself is remembered, before mShownPaths is replaced, because filtering
    // shifts the rows: what was row 4 may come back as row 1, or not at all.
    if (row >= 0 && row < static_cast<int>(mShownPaths.size())) remembered = mShownPaths[static_cast<size_t>(row)];
    mShownPaths = FilterPaths(mHostPaths, GetDlgItemText(kFilterItem));
    EmptyList(*this, kFileList);
    for (size_t i = 0; i < mShownPaths.size(); ++i) {
        AddItemRow(kFileList, mShownPaths[i].GetName());
        if (mShownPaths[i] == remembered) SetItemSelection(kFileList, static_cast<int>(i));
    }
}

// Turns the path field into mChosenPath. Text that cannot be read leaves an empty path, and OK is
// enabled only for a path with a file name.
void CNetSelectDlog::OnPathChanged() {
    Quarn::UniversalPath path;
    const bool read = path.SetUserEntryFormat(GetDlgItemText(kPathItem));
    mChosenPath = read ? path : Quarn::UniversalPath();
    EnableDialogItem(*this, IDOK, read && !path.GetName().empty());
    if (mSettingPath || !read) return;
    // A path typed for a host that no row stands for lists that host.
    Quarn::HostAddress address;
    std::string name;
    if (!Quarn::SplitHostedPath(path, address, name)) return;
    HostInfo typed;
    typed.address = address;
    const int row = GetItemSelection(kHostList);
    // Only the selected row is compared, so typing the address of a different row also drops the
    // selection. Together with the next test this keeps typing a file name behind the same host
    // from starting over with each key.
    if (row >= 0 && row < static_cast<int>(mHosts.size()) && SameAddress(mHosts[static_cast<size_t>(row)], typed))
        return;
    if (mHasTypedHost && SameAddress(mTypedHost, typed)) return;
    // Has to come before the refresh, since GetShownHost returns the typed host only when no row
    // is selected.
    SetItemSelection(kHostList, -1);
    mTypedHost = typed;
    mHasTypedHost = true;
    RefreshShownHost(false, false);
}

void CNetSelectDlog::ServeLogonRequests() {
    Quarn::DBSession* session = GetRemoteSession();
    // Shows the dialogs one after another. The loop needs mWorkers to stay unchanged while a
    // dialog runs, and OnTimer has stopped the timer by then, so no tick can add or replace a
    // worker.
    for (WorkerEntry& entry : mWorkers) {
        GetHostFilesThread& worker = *entry.worker;
        if (!worker.IsLogonRequested()) continue;
        const HostLogonRequest& request = worker.GetLogonRequest();
        Quarn::unistring account = request.accountName;
        Quarn::unistring password = request.password;
        CSrvLogonDlg logon(account, password, Quarn::unistring::FromUTF8(worker.GetHost().GetAddressPortString()),
                           request.attempt == 0, session ? session->GetSessionName() : Quarn::unistring());
        const bool accepted = logon.DoModal() == IDOK;
        // A cancelled dialog is answered too, because the worker waits until it is told something.
        worker.AnswerLogon(accepted, logon.IsAsGuest(), account, password);
    }
}

void CNetSelectDlog::OnTimer(UINT_PTR id) {
    if (id != kPollTimer) {
        Default();
        return;
    }
    // A logon dialog shown from here must not let the next tick in.
    StopPolling();
    // A worker still listing gets a moment of the tick before it is looked at.
    for (WorkerEntry& entry : mWorkers)
        if (!entry.worker->IsFinished() && !entry.worker->IsLogonRequested())
            (void)entry.worker->WaitForNews(std::chrono::milliseconds(kPollMs));
    // Passing false for both shows a finished list once and does not ask a host again that has
    // already been listed.
    RefreshShownHost(false, false);
    ServeLogonRequests();
    // Comes last, after the logon dialogs have closed; if the window has gone meanwhile, no timer
    // is set.
    StartPolling();
}

void CNetSelectDlog::OnAddHostToFavorites() {
    HostInfo host;
    // Needs a selected row; a host that was only typed in the path is not added.
    if (GetItemSelection(kHostList) < 0 || !GetShownHost(host)) return;
    // The list of files belongs to this session's view of the host, so the favorite starts without
    // it.
    host.fileNames.clear();
    OVRemoteFavoriteDlg dialog(host);
    if (dialog.DoModal() != IDOK) return;
    FavoriteHostsSingleton::Get().Add(dialog.GetHost());
}

void CNetSelectDlog::OnNewFavoriteHost() {
    HostInfo host;
    host.showAllFiles = true;
    OVRemoteFavoriteDlg dialog(host);
    if (dialog.DoModal() != IDOK) return;
    // The host goes to the end of mHosts and of the stored favorites alike, which keeps their
    // indexes equal.
    mHosts.push_back(dialog.GetHost());
    AddItemRow(kHostList, HostRowText(mHosts.back()));
    SetItemSelection(kHostList, static_cast<int>(mHosts.size()) - 1);
    FavoriteHostsSingleton::Get().Add(dialog.GetHost());
    OnHostSelected();
}

void CNetSelectDlog::OnEditFavoriteHost() {
    const int row = GetItemSelection(kHostList);
    if (mViewType != kFavoritesView || row < 0 || row >= static_cast<int>(mHosts.size())) return;
    OVRemoteFavoriteDlg dialog(mHosts[static_cast<size_t>(row)]);
    if (dialog.DoModal() != IDOK) return;
    const HostInfo& edited = dialog.GetHost();
    mHosts[static_cast<size_t>(row)] = edited;
    // The row text may have changed with the name or address, so the list is written anew and the
    // same row selected again.
    EmptyList(*this, kHostList);
    for (const HostInfo& host : mHosts) AddItemRow(kHostList, HostRowText(host));
    SetItemSelection(kHostList, row);
    FavoriteHostsSingleton& favorites = FavoriteHostsSingleton::Get();
    if (static_cast<size_t>(row) < favorites.Hosts().size()) {
        favorites.Update(static_cast<size_t>(row), edited);
        favorites.Notify();
    }
    // A host that lists every file again is asked afresh for its list.
    if (edited.showAllFiles) {
        const auto lower = [](std::string text) {
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return text;
        };
        const std::string address = lower(edited.GetAddressPortString());
        for (WorkerEntry& entry : mWorkers)
            if (lower(entry.worker->GetHost().GetAddressPortString()) == address) entry.fresh = true;
    }
    OnHostSelected();
}

void CNetSelectDlog::OnRemoveFavoriteHost() {
    const int row = GetItemSelection(kHostList);
    if (mViewType != kFavoritesView || row < 0 || row >= static_cast<int>(mHosts.size())) return;
    // The same index is removed from mHosts and from the stored favorites, so later edits still
    // reach the right entry.
    mHosts.erase(mHosts.begin() + row);
    FavoriteHostsSingleton::Get().Remove(static_cast<size_t>(row));
    EmptyList(*this, kHostList);
    for (const HostInfo& host : mHosts) AddItemRow(kHostList, HostRowText(host));
    // The row that moved up is selected, or the new last one: removing row 2 of three hosts
    // selects row 1. An emptied list gets no selection.
    if (!mHosts.empty()) SetItemSelection(kHostList, std::min(row, static_cast<int>(mHosts.size()) - 1));
    EmptyList(*this, kFileList);
    UpdateControls();
}

BOOL CNetSelectDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The base class sees the command first and its answer is returned, whether or not a case
    // below acts on it.
    const BOOL handled = COVDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kViewItem:
        if (code == kSelectionChange) OnViewChanged();
        break;
    case kHostList:
        if (code == kSelectionChange) OnHostSelected();
        break;
    case kFileList:
        if (code == kSelectionChange) {
            HostInfo host;
            const int row = GetItemSelection(kFileList);
            // The row must lie within mShownPaths, which leaves out the row of a host's message.
            if (GetShownHost(host) && row >= 0 && row < static_cast<int>(mShownPaths.size())) {
                mSettingPath = true;
                SetDlgItemText(kPathItem, mShownPaths[static_cast<size_t>(row)].GetUserEntryFormat());
                mSettingPath = false;
            }
            UpdateControls();
        }
        break;
    case kFilterItem:
        if (code == EN_CHANGE) ApplyFileFilter();
        break;
    case kPathItem:
        if (code == EN_CHANGE) OnPathChanged();
        break;
    case kAddHostToFavorites:
        if (code == BN_CLICKED) OnAddHostToFavorites();
        break;
    case kRemoveFavorite:
        if (code == BN_CLICKED) OnRemoveFavoriteHost();
        break;
    case kNewFavorite:
        if (code == BN_CLICKED) OnNewFavoriteHost();
        break;
    case kAddFileToFavorites:
        if (code == BN_CLICKED && GetItemSelection(kFileList) >= 0 && mChosenPath.IsHosted())
            ManageFavoritesSingleton::Get().Add(mChosenPath);
        break;
    case kEditFavorite:
        if (code == BN_CLICKED) OnEditFavoriteHost();
        break;
    case kDirectorySettings:
        if (code == BN_CLICKED && mViewType == kDirectoryView) OnDirectorySettings();
        break;
    default:
        break;
    }
    return handled;
}

// Closes only for a hosted path that splits into a host and a name, and only then remembers the
// view for next time. Otherwise the error is reported and the dialog stays open.
void CNetSelectDlog::OnOK() {
    Quarn::HostAddress host;
    std::string name;
    if (mChosenPath.IsHosted() && Quarn::SplitHostedPath(mChosenPath, host, name)) {
        FavoriteHostsSingleton::WriteLastViewType(mViewType);
        COVDialog::OnOK();
        return;
    }
    ReportError(Quarn::DBError(kNotHostedError));
}

void CNetSelectDlog::OnDirectorySettings() {
    OVSpecifyLDAPDlg dialog;
    if (dialog.DoModal() != IDOK) return;
    // The hosts of the directory as it is now set.
    FillHostList();
    UpdateControls();
}

// Shows the dialog with its default view; when it is cancelled, `path` keeps its value.
bool ChooseRemoteFile(Quarn::UniversalPath& path) {
    CNetSelectDlog dialog;
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetChosenPath();
    return true;
}
