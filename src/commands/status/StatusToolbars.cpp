/*
 * Builds the toolbars of a document window's status area, opens their drop-downs and turns control
 * numbers into commands. CreateStatusToolBar puts empty custom controls into a bar, and
 * AttachToolbarCustomControls later finds them by template number and gives them their dialogs.
 * The three drop-downs share OpenStatusPopup, which reaches the window and its controller from the
 * bar's site. Running and enabling a command both go through StatusControlCommand, which settles
 * the mode-dependent controls before falling back on the table.
 */
#include "commands/status/StatusToolbars.h"

#include "find/ProgramFindState.h"
#include "ui/dialogs/AppWindowList.h"
#include "commands/status/DocWindowStatus.h"
#include "commands/status/StatusButtonBar.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "find/FindsMenuCache.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "win/AfxApp.h"
#include "win/WinToolTip.h"

IMPLEMENT_DYNCREATE(CStatusToolBar, CXTPToolBar)

namespace {

// The status controller of the document window whose frame holds the bar;
// none for a bar of no document window, one without controller, or a bar the
// user is customising.
DocWindowStatusController* StatusControllerOfBar(CXTPToolBar* bar, OVDocWindow*& window) {
    // Cleared first, so that each early return leaves the caller with a null window.
    window = nullptr;
    CXTPCommandBars* bars = bar ? bar->GetCommandBars() : nullptr;
    CWnd* site = bars ? bars->GetSite() : nullptr;
    const auto* frame = dynamic_cast<const OVDocFrameWnd*>(site);
    // A non-null site implies a non-null bar, so the bar can be dereferenced here. A site that is
    // no OVDocFrameWnd is judged by the bar's own customisable state alone.
    if (!site || bar->IsCustomizable() || (frame && frame->IsCustomizing())) return nullptr;
    window = dynamic_cast<OVDocWindow*>(WindowModelFromHWND(site->GetSafeHwnd()));
    return window ? window->GetStatusController() : nullptr;
}

// Opens the drop-down's menu, built by `build` at this opening.
template <typename Build>
BOOL OpenStatusPopup(CXTPToolBar* bar, BOOL open, Build build) {
    OVDocWindow* window = nullptr;
    DocWindowStatusController* status = StatusControllerOfBar(bar, window);
    // The window can be set while the controller is null, and a closing popup needs no menu. TRUE
    // goes back in these cases too, as it does after a menu was shown.
    if (!open || !status || !window) return TRUE;
    // The menu is owned here and destroyed on return, so the pointer given to TrackMenu is good
    // only during this call.
    const std::unique_ptr<XMenu> menu = build(*window, *status);
    status->TrackMenu(menu.get());
    return TRUE;
}

} // namespace

BOOL CControlPopupSavedFinds::OnSetPopup(CXTPToolBar* bar, BOOL open) {
    return OpenStatusPopup(bar, open, [](OVDocWindow& window, DocWindowStatusController&) {
        auto menu = std::make_unique<XMenu>(0);
        // Without a finds cache the menu stays empty but is still handed on to be tracked.
        if (FindsMenuCache* finds = ProgramFindsMenuCache()) finds->PopulateMenu(&window, *menu, true);
        return menu;
    });
}

BOOL CControlPopupFind::OnSetPopup(CXTPToolBar* bar, BOOL open) {
    return OpenStatusPopup(bar, open, [](OVDocWindow& window, DocWindowStatusController&) {
        // Uses the same builder as the Find arrow of the button bar, so both list the same
        // entries.
        return CStatusButtonBar::BuildFindsMenu(window);
    });
}

BOOL CControlPopupCloud::OnSetPopup(CXTPToolBar* bar, BOOL open) {
    return OpenStatusPopup(bar, open,
                           [](OVDocWindow&, DocWindowStatusController& status) { return status.BuildShareMenu(); });
}

bool CStatusNavDialog::CreateInFrame(CWnd& frame) {
    // A second call keeps the window that exists and ignores the frame passed in, so callers may
    // ask again at each layout.
    if (HasWindow()) return true;
    if (!CreateDialogWindow(frame.GetSafeHwnd(), WS_CHILD | WS_VISIBLE)) return false;
    // Initialisation runs once the window exists and before the tooltips are added to its
    // children.
    SendMessage(WM_INITDIALOG, 0, 0);
    Win::AddChildToolTips(m_hWnd, AfxGetResourceHandle());
    return true;
}

CXTPToolBar* CreateStatusToolBar(CXTPCommandBars& bars, UINT id, CStatusNavDialog* first, UINT firstTemplate,
                                 CStatusNavDialog* second, UINT secondTemplate, OVDocWindow* window,
                                 bool visible) {
    const uint32_t titleText = first ? kNavigationBarTitleText : kStatusBarTitleText;
    CXTPToolBar* bar = bars.AddToolBar(XGetResString(kStatusTextGroup, titleText), id, xtpBarTop);
    if (!bar) return nullptr;
    bar->EnableDocking(xtpFlagAlignTop | xtpFlagAlignBottom);
    bar->SetCloseable(false);
    bar->SetContextMenuPresent(false);
    bar->SetShowCustomizeButton(false);
    bar->ShowGripper(false);
    bar->SetVisible(visible);
    if (first) {
        // The control's id is the template number, the key by which AttachToolbarCustomControls
        // finds it again. Index 0 puts it before the controls the bar already has.
        first->SetDocWindow(window);
        bar->GetControls()->Add(std::make_unique<CXTPControlCustom>(int(firstTemplate), u""), 0);
    }
    if (second) {
        second->SetDocWindow(window);
        bar->GetControls()->Add(std::make_unique<CXTPControlCustom>(int(secondTemplate), u""));
    }
    return bar;
}

void AttachToolbarCustomControls(CXTPToolBar& bar, CStatusNavDialog* dialog, UINT dialogTemplate,
                                 CStatusNavDialog* second, UINT secondTemplate, OVDocWindow* window) {
    CWnd* frame = bar.GetCommandBars() ? bar.GetCommandBars()->GetSite() : nullptr;
    // The document window is set before the dialog's window is made, so GetDocWindow already
    // answers during initialisation. If that window can't be made, the custom control is left as
    // it was. Without a frame no window is made, but the dialog is still attached.
    const auto attach = [&](CStatusNavDialog* d, UINT templateId) {
        if (!d) return;
        d->SetDocWindow(window);
        if (frame && !d->CreateInFrame(*frame)) return;
        if (auto* custom = dynamic_cast<CXTPControlCustom*>(bar.GetControls()->FindControl(int(templateId))))
            custom->SetControl(d);
    };
    attach(dialog, dialogTemplate);
    attach(second, secondTemplate);
}

namespace {
// The status toolbars, which the user may customise.
constexpr UINT kStatusToolbars[] = {1102, 1106, 1113};
} // namespace

// Until EndStatusToolbarCustomization, StatusControllerOfBar finds these bars customisable and
// returns null, so their drop-downs stay shut. Toolbars the frame doesn't have are skipped.
void BeginStatusToolbarCustomization(CXTPCommandBars& bars) {
    for (UINT id : kStatusToolbars)
        if (CXTPToolBar* bar = bars.GetToolBar(id)) bar->SetCustomizable(true);
}

void EndStatusToolbarCustomization(CXTPCommandBars& bars) {
    for (UINT id : kStatusToolbars)
        if (CXTPToolBar* bar = bars.GetToolBar(id)) bar->SetCustomizable(false);
}

namespace {
// The command is what a click runs, the update command is the one whose state enables the control.
// They differ in the rows of 1115, 1116, 1117 and 1149, which keep their own number as command.
struct ControlCommand {
    uint32_t control;
    uint32_t command;
    uint32_t updateCommand;
};
// Numbers without a row, such as 1123 and 1146, stand for themselves.
constexpr ControlCommand kControlCommands[] = {
    {1115, 1115, 50170},  {1116, 1116, 51319},  {1117, 1117, 51323},  {1118, 50156, 50156},
    {1119, 50212, 50212}, {1120, 50158, 50158}, {1121, 50211, 50211}, {1122, 50161, 50161},
    {1124, 50167, 50167}, {1125, 50164, 50164}, {1126, 50157, 50157}, {1127, 50209, 50209},
    {1128, 50163, 50163}, {1129, 50172, 50172}, {1130, 50196, 50196}, {1131, 49260, 49260},
    {1132, 51162, 51162}, {1133, 51163, 51163}, {1134, 51236, 51236}, {1135, 51235, 51235},
    {1136, 51161, 51161}, {1137, 57607, 57607}, {1138, 49155, 49155}, {1139, 49297, 49297},
    {1140, 49158, 49158}, {1141, 50281, 50281}, {1142, 50282, 50282}, {1143, 49299, 49299},
    {1144, 57648, 57648}, {1145, 57606, 57606}, {1147, 50165, 50165}, {1148, 50285, 50285},
    {1149, 1149, 49413},
};
constexpr int32_t kLayoutMode = 2;
constexpr int32_t kFrontWindowMode = 8;
} // namespace

// For example 1117 gives 1117 to run but 51323 for the update, while 1118 gives 50156 for both.
uint32_t StatusControlToCommand(uint32_t control, bool forUpdate) {
    for (const ControlCommand& row : kControlCommands)
        if (row.control == control) return forUpdate ? row.updateCommand : row.command;
    return control;
}

// Controls 112 and 1114 have no row in the table and get a fixed command, whatever the mode or
// purpose.
uint32_t StatusControlCommand(uint32_t control, bool forUpdate, int32_t mode) {
    if (control == 112) return 50172;
    if (control == 1114) return 49155;
    if (control == 1136) {
        // Mode 8 borrows the mode of the front window. If there is no front window the mode stays
        // 8, which is not the layout mode, so control 1136 gives 51324.
        if (mode == kFrontWindowMode)
            if (const Quarn::OVWindowModel* front = FrontWindowModel()) mode = front->GetUserMode();
        return mode == kLayoutMode ? 51161 : 51324;
    }
    return StatusControlToCommand(control, forUpdate);
}

// Beeps and returns false both when the window has no status controller and when the controller
// doesn't carry out the command.
bool RunStatusCommand(OVDocWindow& window, UINT id) {
    DocWindowStatusController* status = window.GetStatusController();
    if (!status || !status->DoCommand(StatusControlCommand(id, false, window.GetUserMode()))) {
        XSound::SysBeep(1);
        return false;
    }
    return true;
}

void UpdateStatusCommand(OVDocWindow& window, CCmdUI* commandUI) {
    if (!commandUI) return;
    DocWindowStatusController* status = window.GetStatusController();
    // Asks with forUpdate true, so a drop-down such as 1117 follows the state of 51323. A window
    // without controller disables the item.
    commandUI->Enable(status && status->IsCommandEnabled(StatusControlCommand(commandUI->m_nID, true,
                                                                              window.GetUserMode())));
}
