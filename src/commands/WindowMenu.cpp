/*
 * Runs the Window menu: it works out what kind of window is in front, enables and executes the
 * menu's commands, and keeps a list of hidden windows and files without windows.
 * UpdateFrontWindowKind stores the front kind and menu context in sFront, which the enabling code
 * then reads, so it has to run first. UpdateWindowMenu rebuilds the list at limited intervals
 * through FillWindowList, which records in sList what each menu entry refers to.
 * DoWindowMenuCommand turns an entry's index back into a window or file by the same order. The
 * help file path is also built and kept here.
 */
#include "commands/WindowMenu.h"

#include "ovengine/OVSession.h"
#include "ui/dialogs/AppDocuments.h"
#include "ui/dialogs/AppWindowList.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/HelpModuleState.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWindowArranger.h"
#include "headless/Clock.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMLWindow.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"

#include <vector>

namespace {

// The result of the last UpdateFrontWindowKind call. Both values are replaced together, so kind
// and context describe the same moment.
struct FrontState {
    uint8_t kind{kNoDocumentFront};
    bool menuContext{false};
};
FrontState sFront;

// What the window list shows, in the one order it was listed and is resolved in.
struct WindowListState {
    // Ids are kept rather than pointers, so a window closed after the listing is simply not found
    // when its entry is chosen.
    std::vector<uint32_t> hiddenWindowIds;
    std::vector<Quarn::OVFileUser*> windowlessFiles;
    int64_t stampMs{0};
};
WindowListState sList;

Quarn::unistring sHelpFilePath;

Quarn::OVSession* Session() {
    return AppSession();
}

bool HasModalDocWindow() {
    Quarn::OVSession* session = Session();
    return session && session->GetLastModalDocWnd();
}

// While a script runs (for the menus) or is paused, the Window commands wait.
bool AreWindowCommandsAllowed() {
    const ScriptRuntime* runtime = GetScriptRuntime();
    if (!runtime) return true;
    // A running script blocks the commands only if the last front update was made for a menu; a
    // paused one blocks them in either context.
    if (runtime->IsRunning() && sFront.menuContext) return false;
    return !runtime->IsPaused();
}

// Titles are cut to 1023 characters plus the terminator. The zeroed buffer makes a failed read
// come out as an empty title.
Quarn::unistring WindowTitle(XMLWindow& window) {
    WCHAR buffer[1024]{};
    GetWindowTextW(window.GetHWND(), buffer, 1024);
    return Quarn::unistring(buffer);
}

// Hidden windows are ruled out first. File windows then pass by kind alone, while document windows
// pass unless their model is a card; one without a model still counts.
bool IsArrangeableWindow(XMLWindow& window) {
    if (!window.GetVisible()) return false;
    const int kind = window.GetWindowKind();
    if (XMLWindow::IsFileWindowKind(kind)) return true;
    if (kind != XMLWindow::kDocumentKind) return false;
    Quarn::OVWindowModel* model = ModelOfAppWindow(&window);
    return !(model && model->IsCardWindow());
}

bool IsMinimizedArrangeableWindow(XMLWindow& window) {
    return IsArrangeableWindow(window) && IsIconic(window.GetHWND());
}

// Visibility is asked only of windows that have a model. Any other window counts as shown as long
// as it is not minimized.
bool IsShownWindow(XMLWindow& window) {
    if (IsIconic(window.GetHWND())) return false;
    return ModelOfAppWindow(&window) ? window.GetVisible() : true;
}

bool IsHiddenDocumentWindow(XMLWindow& window) {
    return window.GetWindowKind() == XMLWindow::kDocumentKind && !window.GetVisible();
}

bool AnyWindow(bool (*test)(XMLWindow&)) {
    return XMLWindow::FindListed(test) != nullptr;
}

// With a limit of 10, a longer name keeps 9 characters: 5 from the start and 4 from the end, and
// the ellipsis makes 10. Ampersands are doubled after the cut, so the limit counts the name's real
// characters and no doubled pair is split.
Quarn::unistring ListItemText(const Quarn::unistring& text, int index) {
    Quarn::unistring shown = text;
    if (shown.size() > kWindowListTitleLength) {
        // Elided in the middle, so that both ends of a long name stay readable.
        const size_t keep = kWindowListTitleLength - 1;
        shown = shown.substr(0, keep - keep / 2) + u"\u2026" + shown.substr(shown.size() - keep / 2);
    }
    return XMenu::DecorateIndexedCmdItem(XDoubleAmpersands(shown), index);
}

constexpr uint32_t kWindowListBlock = 0x8800;
constexpr uint32_t kHideWindow = 50269, kMinimizeWindow = 50279, kWindowItem50280 = 50280;
constexpr uint32_t kNewWindow = 57648, kArrangeIcons = 57649, kCascade = 57650, kTileHorizontal = 57651,
                   kTileVertical = 57652;

} // namespace

// Takes a model or finds one: a null `window` is filled in from the active window, then from the
// front model. The caller's pointer is changed in place and may come back null, so it must be
// tested again after the call.
XMLWindow* UpdateFrontWindowKind(Quarn::OVWindowModel*& window, bool menuContext) {
    XMLWindow* platformWindow = nullptr;
    if (window) {
        if (auto* docWindow = dynamic_cast<OVDocWindow*>(window)) platformWindow = docWindow->GetXMLWindow();
    } else {
        platformWindow = ActiveAppWindow();
        if (platformWindow) window = WindowModelFromXMLWindow(platformWindow, true);
        if (!window) window = FrontWindowModel(true, false);
    }
    // A window still being set up is treated as no window at all. Clearing both pointers sends the
    // code below to the branch for no platform window.
    if (window && !window->IsInitialized()) {
        window = nullptr;
        platformWindow = nullptr;
    }
    uint8_t kind = kNoDocumentFront;
    if (platformWindow) {
        const int platformKind = platformWindow->GetWindowKind();
        if (platformKind == XMLWindow::kDocumentKind) {
            kind = window ? kDocumentFront : kNoDocumentFront;
        } else if (XMLWindow::IsFileWindowKind(platformKind)) {
            // File window kinds up to 20012 share one front kind, 20013 has its own, and what
            // remains is taken as 20014.
            kind = platformKind <= 20012
                       ? kFileWindowFront
                       : (platformKind == 20013 ? kFileWindow20013Front : kFileWindow20014Front);
            window = WindowModelFromXMLWindow(platformWindow, false);
        }
    } else {
        // Reached with no platform window, also when the given model is not an OVDocWindow. If the
        // application still has a window, the state is hidden windows only.
        kind = FirstAppWindow() ? kHiddenWindowsOnly : kNoDocumentFront;
    }
    if (auto* docWindow = dynamic_cast<OVDocWindow*>(window))
        docWindow->GetSelectionPropMgr().UpdateTextProps(false);
    sFront.menuContext = menuContext;
    sFront.kind = kind;
    return platformWindow;
}

uint8_t GetFrontWindowKind() {
    return sFront.kind;
}

bool IsMenuContext() {
    return sFront.menuContext;
}

void ResetFrontWindowKind() {
    sFront = {};
}

// For a list entry, `n` is the zero-based position in the window list; the other commands ignore
// it.
void DoWindowMenuCommand(Quarn::OVWindowModel* window, uint32_t command, int n) {
    Quarn::OVSession* session = Session();
    if (Commands::BlockOf(command) == kWindowListBlock) {
        const size_t index = static_cast<size_t>(n);
        // Hidden windows come first in the list, files after them. With 2 hidden windows, n = 1 is
        // the second window and n = 3 gives k = 1, the second file. A negative `n` becomes a huge
        // index and matches neither list.
        if (index < sList.hiddenWindowIds.size()) {
            // The window is looked up again by id. If it is gone nothing happens, and the return
            // keeps the entry from being read as a file.
            const uint32_t id = sList.hiddenWindowIds[index];
            if (Quarn::OVWindowModel* hidden = session ? session->FindWindowIf([id](Quarn::OVWindowModel& w) {
                    return w.GetWindowId() == id;
                })
                                                       : nullptr)
                hidden->ShowWindow();
            return;
        }
        const size_t k = index - sList.hiddenWindowIds.size();
        if (AppDocuments* documents = GetAppDocuments(); k < sList.windowlessFiles.size() && documents)
            documents->OpenFileWindow(*sList.windowlessFiles[k], false);
        return;
    }
    switch (command) {
    case kHideWindow:
        if (window) window->HideWindow();
        return;
    case kMinimizeWindow: {
        XMLWindow* active = ActiveAppWindow();
        if (!active) return;
        // Windows with a model are minimized through it; those without one get the plain system
        // call.
        if (Quarn::OVWindowModel* model = ModelOfAppWindow(active))
            model->MinimizeWindow();
        else
            ShowWindow(active->GetHWND(), SW_MINIMIZE);
        return;
    }
    case kNewWindow:
        // The new window is made as a copy of this one and so takes over its
        // flags: its formatting bars, system formats and layout view options
        // (0xF0202) are the model's, shown or hidden as there; none is added.
        if (window && session)
            session->OpenWindow(window->GetFileUser(), window, nullptr, nullptr, false, true,
                                Quarn::KTSerialKey<9>(), 0);
        return;
    case kCascade:
    case kTileHorizontal:
    case kTileVertical:
        // The arranger takes 2 for cascade, 1 for horizontal and 0 for vertical tiling.
        DocWindowArrangerWin32::Get().Arrange(command == kCascade ? 2 : (command == kTileHorizontal ? 1 : 0));
        return;
    default:
        return; // 50280 runs nothing; 57649 is the framework's
    }
}

// Refreshes the list first, so the item is judged on a current menu. The front kind comes from
// sFront and not from `window`, so both should stem from the same UpdateFrontWindowKind call.
void UpdateWindowCommandUI(Quarn::OVWindowModel* window, CCmdUI* ui) {
    UpdateWindowMenu();
    const bool allowed = AreWindowCommandsAllowed();
    const uint8_t kind = sFront.kind;
    const uint32_t command = ui->m_nID;
    if (Commands::BlockOf(command) == kWindowListBlock) {
        ui->Enable(allowed && !HasModalDocWindow());
        return;
    }
    switch (command) {
    case kHideWindow:
        ui->Enable(allowed && kind == kDocumentFront && window && !window->IsCardWindow() &&
                   !window->IsDialogWindow() && !window->IsHidden());
        return;
    case kMinimizeWindow: {
        const ScriptRuntime* runtime = GetScriptRuntime();
        // With an ordinary file window in front, a paused script does not block minimizing; only a
        // running one in menu context does. Other front kinds follow the general rule.
        const bool minimizeAllowed =
            kind == kFileWindowFront ? !(runtime && runtime->IsRunning() && sFront.menuContext) : allowed;
        XMLWindow* front = FrontAppWindow(false);
        bool enabled = minimizeAllowed && front && !IsIconic(front->GetHWND());
        if (enabled) {
            // The style, dialog and card tests need a model. A front window without one stays
            // enabled if it is not already minimized.
            if (Quarn::OVWindowModel* model = ModelOfAppWindow(front))
                enabled = model->HasStyle(0x20000) && !model->IsDialogWindow() && !model->IsCardWindow();
        }
        ui->Enable(enabled);
        return;
    }
    case kWindowItem50280:
        ui->Enable(allowed && FrontAppWindow(false));
        return;
    case kNewWindow:
        ui->Enable(allowed && kind == kDocumentFront && HasMenuAccess(window) && !HasModalDocWindow() &&
                   window && !window->IsCardWindow());
        return;
    case kArrangeIcons:
        // The count of minimized windows spares the walk when there is none.
        ui->Enable(allowed && Win::AnyWindowMinimized() && AnyWindow(IsMinimizedArrangeableWindow));
        return;
    case kCascade:
    case kTileHorizontal:
    case kTileVertical:
        ui->Enable(allowed && AnyWindow(IsShownWindow) &&
                   (kind == kDocumentFront || kind == kFileWindowFront || kind == kFileWindow20013Front ||
                    kind == kFileWindow20014Front) &&
                   !HasModalDocWindow());
        return;
    default:
        return;
    }
}

// Returns true only when a refresh was done. Without a menu bar it leaves before the time stamp is
// set, so the next call tries again at once.
bool UpdateWindowMenu() {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    if (!bar) return false;
    const int64_t now = Testing::Clock::GetMilliseconds();
    // This runs for each command update, so rebuilding is held to one per interval; a gap of
    // exactly kWindowListRefreshMs still counts as too soon.
    if (now - sList.stampMs <= kWindowListRefreshMs) return false;
    sList.stampMs = now;
    if (XMenu* windowMenu = bar->FindMenu(kWindowMenuId); windowMenu && !FrontAppWindow(false)) {
        // Without a front window the framework's window entries and their
        // separator go; the menu's own items always stay.
        while (windowMenu->GetItemCount() > kWindowMenuOwnItemCount) {
            // Removes from the end, so the remaining positions stay valid. An item with command 0
            // and no submenu is a separator; the first item that is neither that nor a window
            // entry stops the loop.
            const int last = windowMenu->GetItemCount() - 1;
            const UINT id = windowMenu->GetItemCommand(last);
            const bool separator = !id && !windowMenu->GetSubMenuAt(last);
            if (!(id >= Commands::kFirstMDIChild || separator)) break;
            windowMenu->DeleteItemAt(last);
        }
    }
    if (XMenu* list = bar->FindMenu(kWindowListMenuId)) {
        // The old entries must go before filling, because FillWindowList numbers new ones by the
        // count already in the menu. Leftovers would shift each entry away from its place in
        // sList.
        list->DeleteIndexedCmd(kWindowListBlock);
        FillWindowList(*list);
        // The list's own item opens only on something to show.
        if (XMenu* windowMenu = bar->FindMenu(kWindowMenuId))
            for (int i = 0; i < windowMenu->GetItemCount(); ++i)
                if (windowMenu->GetSubMenuAt(i) == list)
                    windowMenu->EnableItemAt(i, list->GetItemCount() > 0);
    }
    return true;
}

// Keeps menu and sList in step: an item is recorded only after it was added, windows first and
// files second, which is the order DoWindowMenuCommand relies on.
void FillWindowList(XMenu& menu) {
    sList.hiddenWindowIds.clear();
    sList.windowlessFiles.clear();
    const auto add = [&menu](const Quarn::unistring& text) {
        const int index = menu.GetIndexedCmdCount(kWindowListBlock);
        return menu.AddIndexedCmdItem(kWindowListBlock, ListItemText(text, index));
    };
    for (XMLWindow* window : XMLWindow::GetWindowList()) {
        if (!IsHiddenDocumentWindow(*window)) continue;
        Quarn::OVWindowModel* model = ModelOfAppWindow(window);
        // A window that has no model or cannot be added is skipped without a record, so later
        // entries still match their positions.
        if (!model || !add(WindowTitle(*window))) continue;
        sList.hiddenWindowIds.push_back(model->GetWindowId());
    }
    Quarn::OVSession* session = Session();
    if (!session) return;
    for (const auto& fileUser : session->GetFileUserList().AtomicCopy()) {
        auto* file = dynamic_cast<Quarn::OVFileUser*>(fileUser.get());
        // Files with any window, even a hidden one, are left out, since they can be reached
        // through that window.
        if (!file || file->GetWindowCount() != 0) continue;
        // Parentheses set files apart from window titles. The first failed add ends the listing.
        if (!add(u"(" + file->GetBaseName() + u")")) break;
        sList.windowlessFiles.push_back(file);
    }
}

// This count is also the index at which the file entries begin.
size_t GetWindowListHiddenCount() {
    return sList.hiddenWindowIds.size();
}

size_t GetWindowListFileCount() {
    return sList.windowlessFiles.size();
}

void ResetWindowList() {
    // Forgets the entries and the time stamp but leaves the menu itself alone; the items go at the
    // next refresh.
    sList = {};
}

void ResetBusyState() {
    // The dialog framework keeps no alerts-off switch yet: its busy count is all there is to reset.
    sModalBusyCount = 0;
}

// Builds the path beside the program: from C:\App\Main.exe it keeps C:\App\, then adds the folder
// name from the resources, Help and `name`. If the length estimate passes 260, the result is the
// program folder followed by a question mark, and `name` is not used.
Quarn::unistring BuildHelpFilePath(const Quarn::unistring& name) {
    WCHAR buffer[261]{};
    GetModuleFileNameW(nullptr, buffer, 260);
    Quarn::unistring path(buffer);
    const size_t cut = path.find_last_of(u"\\/:");
    // Keeps the last separator as part of the path; with no separator found, the path becomes
    // empty.
    path.resize(cut == Quarn::unistring::npos ? 0 : cut + 1);
    const Quarn::unistring folder = XGetResString(329, 1133);
    if (path.size() + 4 + folder.size() + 15 > 260) return path + u"?";
    // Follows the style of the program path: a backslash if it contains one, otherwise a slash.
    const char16_t separator = path.find(u'\\') != Quarn::unistring::npos ? u'\\' : u'/';
    return path + folder + separator + u"Help" + separator + name;
}

void SetHelpFilePath() {
    // Has to run before GetHelpFilePath is of use; until then the stored path is empty.
    sHelpFilePath = BuildHelpFilePath(u"OVPRT.hlp");
}

const Quarn::unistring& GetHelpFilePath() {
    return sHelpFilePath;
}

void QuitWinHelp(HWND) {
    // No help viewer runs here; the hook the state would hold is never set.
}
