// The document window's own commands, the go-to dialog and the layouts menu.
#include "docwindow/OVDocWindow.h"

#include "docwindow/CSpecifyRecordNumberDlog.h"
#include "docwindow/DSFileUser.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/WindowApplication.h"
#include "docwindow/WindowScripting.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "layout/window/DSDocPreviewController.h"
#include "viewkit/UIAutomation.h"
#include "ui/dialogs/AppFile.h"

namespace {

constexpr uint32_t kCancelPausedScriptCommand = 49159;
constexpr uint32_t kStatusToolbarCommand = 49173;
constexpr uint32_t kMaximizeCommand = 49174;
constexpr uint32_t kFocusNumberCommand = 49323;
constexpr uint32_t kFocusQuickFindCommand = 49328;
constexpr uint32_t kFocusQuickFindAgainCommand = 49329;
constexpr uint32_t kFormattingBarCommand = 50204;
constexpr uint32_t kLayoutFormattingBarCommand = 51228;

// A row of the table that ExecuteWindowCommand searches before its switch; next is passed on to
// GoToAdjacentRecord as the direction.
struct RecordStep {
    uint32_t command;
    bool next;
};
// Browse and preview, find, and layout mode each have their pair.
constexpr RecordStep kRecordSteps[] = {
    {49249, true}, {49250, false}, {50225, true}, {50226, false}, {51283, true}, {51284, false},
};

// Second argument of XGetResString in UpdateLayoutsMenu, with 329 as the first; the other
// constants ending in Text are used the same way.
constexpr int kLockedLayoutsText = 814;
// Layouts > New Layout..., shown in layout mode.
constexpr uint32_t kNewLayoutCommand = 51500;
constexpr int kNewLayoutText = 3151;
// Layouts > Part Setup..., for the part selected in layout mode.
constexpr uint32_t kPartSetupCommand = 51262;
constexpr int kPartSetupText = 1041;
// Layouts > Manage Themes..., and the layout's style changes into its theme or
// back out of it, in layout mode as well.
constexpr uint32_t kManageThemesCommand = 49409;
constexpr int kManageThemesText = 3152;
constexpr uint32_t kSaveThemeChangesCommand = 51415, kRevertThemeCommand = 51418, kChangeThemeCommand = 51508;
constexpr int kSaveThemeChangesText = 3153, kRevertThemeText = 3154, kChangeThemeText = 3155;

} // namespace

// Kinds 1 to 4 are looked up in the table and scroll vertically by one step, so kind 3 goes one
// page back. Kind 5 scrolls nothing itself but has the active object reveal itself, and other
// kinds do nothing.
void OVDocWindow::ScrollWindow(int32_t kind) {
    struct Scroll {
        int32_t kind;
        int32_t vertical;
    };
    constexpr Scroll kScrolls[] = {{1, DocWindowOperations::kToStart},
                                   {2, DocWindowOperations::kToEnd},
                                   {3, DocWindowOperations::kPageBack},
                                   {4, DocWindowOperations::kPageForward}};
    for (const Scroll& scroll : kScrolls)
        if (scroll.kind == kind) return mOperations->ScrollByKinds(DocWindowOperations::kNoScroll, scroll.vertical, 1);
    constexpr int32_t kActiveObjectIntoView = 5;
    if (kind == kActiveObjectIntoView)
        if (DSActiveObjectBase* active = GetActiveObject()) active->RevealActiveObject(true, false);
}

// Picks whom to tell: the given view if there is one, else the selected views in layout mode, else
// the active object's view in browse mode. Other event kinds are dropped, and so is a call without
// a view in the remaining modes.
void OVDocWindow::NotifyAutomationFocus(int32_t kind, IView* view) {
    if (kind != UIAutomationProxyForIView::kFocusChangedEvent) return;
    if (view) return UIAutomationProxyForIView::NotifyEvent(*view, kind);
    if (GetUserMode() == kLayoutMode) {
        if (SelectionViewManager* selection = GetSelectionViewManager())
            for (LayoutObjectView* selected : selection->GetSelectedViews())
                UIAutomationProxyForIView::NotifyEvent(*selected, kind);
        return;
    }
    if (GetUserMode() != kBrowseMode) return;
    if (IView* active = GetActiveObjectView()) UIAutomationProxyForIView::NotifyEvent(*active, kind);
}

// Record steps are matched first and never reach the switch: 50226, for one, is found in the table
// with next false and goes to the previous record.
void OVDocWindow::ExecuteWindowCommand(uint32_t command) {
    for (const RecordStep& step : kRecordSteps)
        if (step.command == command) return mOperations->GoToAdjacentRecord(step.next);
    switch (command) {
    case kCancelPausedScriptCommand:
        return mOperations->CancelPausedScript();
    case kStatusToolbarCommand:
        return ToggleStatusArea();
    case kMaximizeCommand:
        // The same command works both ways: a zoomed frame is restored, any other is maximized.
        // The MDI client does the work, since the frame is its child.
        if (HWND frame = GetPlatformWindow()) SendToMDIClient(IsZoomed(frame) ? WM_MDIRESTORE : WM_MDIMAXIMIZE);
        return;
    case kFormattingBarCommand:
    case kLayoutFormattingBarCommand:
        // Both numbers do the same here, because ToggleFormattingBar picks the flag by the
        // window's mode and not by the command.
        return ToggleFormattingBar(true);
    case kFocusNumberCommand:
        // The field being edited is left first; a trigger that takes over runs the command later.
        if (mController && GetWindowScripting().ExitActiveObjectForCommand(*this, command))
            mController->FocusNavigationNumber();
        return;
    case kFocusQuickFindCommand:
    case kFocusQuickFindAgainCommand:
        // Availability is asked before the active object is left, so a quick find that cannot be
        // used does not take the user out of the field.
        if (mController && mStatus && mStatus->IsQuickFindAvailable() &&
            GetWindowScripting().ExitActiveObjectForCommand(*this, command))
            mController->FocusQuickFind();
        return;
    default:
        // The status area's own commands and omit requests come with their
        // owners; until then they are not offered and do nothing here.
        return;
    }
}

// With toggle false no flag changes; the call then just asks for a full status refresh and a new
// window layout.
void OVDocWindow::ToggleFormattingBar(bool toggle) {
    if (toggle) {
        // Layout mode has a flag of its own, so hiding the bar there leaves its state in the other
        // modes alone.
        const uint32_t flag = GetUserMode() == kLayoutMode ? kLayoutFormattingBarFlag : kFormattingBarFlag;
        SetFlag(flag, !HasFlag(flag));
    }
    mPendingUpdates |= kPendingFullStatusRefresh;
    RefreshWindowLayout();
}

// Offers the current position in the dialog and goes to the one chosen, a page in preview and a
// record otherwise.
void OVDocWindow::GoToRecordWithDialog() {
    const bool preview = GetUserMode() == kPreviewMode;
    int64_t position = 0;
    int64_t count = 0;
    mOperations->DocWindowGetPosition(position, count);
    const IDocPreviewController* previewer = preview ? GetActivePreviewController() : nullptr;
    const bool paginating = previewer && !previewer->IsPaginationComplete();
    // While pages are still being counted the total is not final, so the dialog gets kLastPage as
    // its count instead.
    if (paginating) count = DSDocPreviewControllerBase::kLastPage;
    // Any result but 1 leaves the window where it is.
    if (CSpecifyRecordNumberDlog(*this, position, count).DoModal() != 1) return;
    // Pages beyond those counted so far are not known to the position road yet.
    int64_t counted = 0;
    // Preview is asked directly only if no count is known or the page lies past it. With 12 pages
    // counted, page 20 goes this way, while page 8 takes the common road below.
    if (paginating && previewer && (!previewer->GetKnownPageCount(counted) || position > counted)) {
        GotoPreviewPage(position);
        return;
    }
    mOperations->DocWindowGotoRecordOrPage(position, false);
}

void OVDocWindow::UpdateLayoutsMenu(Quarn::OVWindowModel* window) {
    // In kiosk mode the menu is left as it stands, not emptied, unless the window is a dialog
    // window.
    if (IsAppInKioskMode() && !(window && window->IsDialogWindow())) return;
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* menu = bar ? bar->FindMenu(AppFile::kLayoutsMenuId) : nullptr;
    if (!menu) return;
    // Emptied before the window's file is looked at, so that without a window or a fitting file no
    // other window's layouts stay in the menu.
    menu->DeleteAll();
    auto* file = window ? dynamic_cast<DSFileUser*>(&window->GetFileUser()) : nullptr;
    if (!file) return;
    const bool lockedAndHidden = window->HasFlag(kStatusLockedFlag) && !window->HasFlag(kStatusAreaFlag);
    // A card window gets the full menu even when its status area is locked and hidden.
    if (lockedAndHidden && !window->IsCardWindow()) {
        // The layouts are locked away from the user: one greyed item says so.
        menu->AppendItem(AppFile::kFirstLayoutCommand, XGetResString(329, kLockedLayoutsText));
        menu->EnableCommand(AppFile::kFirstLayoutCommand, false);
        return;
    }
    if (window->GetUserMode() == kLayoutMode) {
        // Layout mode makes layouts and sets up their parts as well as going to them.
        menu->AppendItem(kNewLayoutCommand, XGetResString(329, kNewLayoutText));
        menu->AppendItem(kPartSetupCommand, XGetResString(329, kPartSetupText));
        menu->AppendItem(kManageThemesCommand, XGetResString(329, kManageThemesText));
        menu->AppendItem(kChangeThemeCommand, XGetResString(329, kChangeThemeText));
        menu->AppendItem(kSaveThemeChangesCommand, XGetResString(329, kSaveThemeChangesText));
        menu->AppendItem(kRevertThemeCommand, XGetResString(329, kRevertThemeText));
        menu->AppendSeparator();
    }
    file->BuildLayoutsMenu(*menu);
    const std::vector<Quarn::KTSerialKey<9>> layouts = window->GetFileUser().GetLayoutCatalog().GetLayoutKeys();
    // Checks the item of the window's current layout and stops at the first match; if the key is
    // not in the catalog, nothing is checked.
    for (size_t i = 0; i < layouts.size(); ++i) {
        if (!(layouts[i] == window->GetLayoutKey())) continue;
        // The command follows from the place in the catalog: index 5 gives kFirstLayoutCommand +
        // 5, while index 256 and above share kLastLayoutCommand.
        const uint32_t command =
            i < 256 ? AppFile::kFirstLayoutCommand + uint32_t(i) : AppFile::kLastLayoutCommand;
        menu->CheckCommand(command, true);
        return;
    }
}
