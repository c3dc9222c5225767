/*
 * Lays out the bars of a document window's status area and keeps them in step with the status
 * model. The status controller registers as the model's receiver: StatusRefreshAll brings
 * everything up to date, while Notified touches just the parts a change concerns. A change of mode
 * or of button texts leads to RefreshLayout, which shares the top row between navigation dialog,
 * button bars and quick find, with the layout bar beneath. The navigation and quick find dialogs
 * are fetched from the frame; the layout bar, button bars and formatting bar are owned here. The
 * formatting bar has a controller of its own, with the same cycle on a smaller scale.
 */
#include "commands/status/StatusViewControllers.h"

#include "commands/status/DocWindowStatus.h"
#include "commands/status/FormattingBar.h"
#include "commands/status/LayoutBar.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "commands/status/StatusButtonBar.h"
#include "commands/status/StatusToolbars.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/OVDocWindow.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWnd.h"
#include "xtp/XTPCommandBars.h"

#include <algorithm>

StatusViewControllerWin32::StatusViewControllerWin32(OVDocWindow& receiver, HWND platformWindow,
                                                     DocWinControllerWin32& controller)
    : PlatformBasedViewControllerWin32(platformWindow), mReceiver(receiver), mController(controller) {
    // The height holds two rows, the button row and the layout bar under it. Position and width
    // are zero until a later SetFrame.
    SetFrame({0, 0, 0, kBarHeight + kLayoutBarHeight});
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) model->SetReceiver(this);
    // Starting from the receiver's mode means that a first SetUserMode with the same mode doesn't
    // count as a change by itself.
    mUserMode = mReceiver.GetCoreUserMode();
}

StatusViewControllerWin32::~StatusViewControllerWin32() {
    if (mLayoutBar && mLayoutBar->HasWindow()) mLayoutBar->DestroyWindow();
    mLayoutBar.reset();
    mButtonBars.clear();
    // The model must not go on notifying a destroyed receiver.
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) model->RemoveReceiver(this);
}

// FromHandlePermanent finds only a window object already bound to the handle and makes no
// temporary one. The result is null for a destroyed window or another class of frame, so callers
// have to test it.
OVDocFrameWnd* StatusViewControllerWin32::GetDocFrame() const {
    HWND frame = GetPlatformWindow();
    if (!frame || !::IsWindow(frame)) return nullptr;
    return dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(frame));
}

// Modes other than 0, 1 and 3 have no navigation dialog. In those three the dialog counts only if
// the frame also returns the toolbar it belongs to.
CNavDialogBase* StatusViewControllerWin32::GetNavigationBar(int32_t mode) const {
    OVDocFrameWnd* frame = GetDocFrame();
    if (!frame) return nullptr;
    switch (mode) {
    case 0:
        return frame->GetBrowseNavigationBar(false) ? frame->GetBrowseNavDialog() : nullptr;
    case 1:
        return frame->GetFindNavigationBar(false) ? frame->GetFindNavDialog() : nullptr;
    case 3:
        return frame->GetPreviewNavigationBar(false) ? frame->GetPreviewNavDialog() : nullptr;
    default:
        return nullptr;
    }
}

CBrowseQuickFindDialog* StatusViewControllerWin32::GetQuickFindBar(int32_t mode) const {
    OVDocFrameWnd* frame = GetDocFrame();
    if (mode != 0 || !frame || !frame->GetBrowseNavigationBar(false)) return nullptr;
    return frame->GetBrowseQuickFindDialog();
}

// Null while the area is hidden and in modes other than 0, since GetQuickFindBar answers for mode
// 0 alone.
HWND StatusViewControllerWin32::GetQuickFindField() const {
    CBrowseQuickFindDialog* bar = GetHidden() ? nullptr : GetQuickFindBar(mUserMode);
    CWnd* field = bar ? bar->GetDlgItem(CQuickFindDialogBase::kSearchField) : nullptr;
    return field ? field->GetSafeHwnd() : nullptr;
}

// The dialogs are placed first because their widths decide what is left for the buttons. With left
// 0, width 1000, a navigation dialog of 300 and a quick find of 200, the buttons get the span from
// 300 to 800.
void StatusViewControllerWin32::RefreshLayout() {
    OVDocFrameWnd* frame = GetDocFrame();
    if (!frame) return;
    CNavDialogBase* navigation = GetHidden() ? nullptr : GetNavigationBar(mUserMode);
    CBrowseQuickFindDialog* quickFind = GetHidden() ? nullptr : GetQuickFindBar(mUserMode);
    CStatusNavDialog* all[] = {frame->GetBrowseNavDialog(), frame->GetFindNavDialog(),
                               frame->GetPreviewNavDialog(), frame->GetBrowseQuickFindDialog()};
    // While the area is hidden both current dialogs are null, so this hides all four.
    for (CStatusNavDialog* bar : all)
        if (bar && bar->HasWindow() && bar != navigation && bar != quickFind) bar->ShowWindow(SW_HIDE);
    const Quarn::CoordRect area = GetFrame();
    const int left = int(area.x);
    const int top = int(area.y);
    const int width = int(area.width);
    const int height = int(kBarHeight);
    if (GetHidden()) {
        // Hiding ends the layout bar altogether; PlaceLayoutBar makes a new one when the area
        // shows again.
        if (mLayoutBar && mLayoutBar->HasWindow()) mLayoutBar->DestroyWindow();
        mLayoutBar.reset();
    } else {
        PlaceLayoutBar(*frame);
    }
    int buttonsLeft = left;
    int buttonsLimit = left + width;
    if (navigation) {
        // The controls are laid out before the window is sized, since this call yields the width
        // needed. A dialog wider than the area is cut to the area's width.
        const int used = navigation->LayoutControls(height);
        ::MoveWindow(navigation->GetSafeHwnd(), left, top, std::min(used, width), height, TRUE);
        navigation->ShowWindow(SW_SHOW);
        buttonsLeft += std::min(used, width);
    }
    if (quickFind) {
        // Quick find sits at the right edge, but never starts left of the area: with a width of
        // 150 and 200 needed it starts at the left.
        const int used = quickFind->LayoutControls(height);
        ::MoveWindow(quickFind->GetSafeHwnd(), left + std::max(0, width - used), top, used, height, TRUE);
        quickFind->ShowWindow(SW_SHOW);
        // In a narrow window this limit can fall below buttonsLeft; PlaceButtonBars then offers
        // the buttons a width of 0.
        buttonsLimit -= used;
    }
    PlaceButtonBars(*frame, buttonsLeft, top, buttonsLimit);
}

// The order matters: PlaceButtonBars sets the bars from left to right as listed here. Other modes
// get an empty list and so show no button bars.
std::vector<UINT> StatusViewControllerWin32::GetModeToolbars(int32_t mode) {
    switch (mode) {
    case 0:
        return {OVDocFrameWnd::kBrowseNavigationBar, OVDocFrameWnd::kBrowseStatusBar};
    case 1:
        return {OVDocFrameWnd::kFindNavigationBar, OVDocFrameWnd::kFindStatusBar};
    case 3:
        return {OVDocFrameWnd::kPreviewNavigationBar, OVDocFrameWnd::kPreviewStatusBar};
    default:
        return {};
    }
}

// Looks up without creating, unlike PlaceButtonBars, so a toolbar that was not yet laid out gives
// null.
CStatusButtonBar* StatusViewControllerWin32::GetButtonBar(UINT toolbar) const {
    const auto found = mButtonBars.find(toolbar);
    return found == mButtonBars.end() ? nullptr : found->second.get();
}

void StatusViewControllerWin32::PlaceButtonBars(OVDocFrameWnd& frame, int x, int top, int limit) {
    const std::vector<UINT> shown = GetHidden() ? std::vector<UINT>{} : GetModeToolbars(mUserMode);
    // Bars of other modes are hidden but kept, so a return to their mode reuses them.
    for (auto& [toolbar, bar] : mButtonBars)
        if (bar->HasWindow() && std::find(shown.begin(), shown.end(), toolbar) == shown.end())
            bar->ShowWindow(SW_HIDE);
    CXTPCommandBars* bars = frame.GetCommandBars();
    if (!bars) return;
    constexpr int kBarGap = 6;
    x += kBarGap;
    for (UINT toolbar : shown) {
        CXTPToolBar* commandBar = bars->GetToolBar(toolbar);
        if (!commandBar) continue;
        // The index operator adds an empty entry for a toolbar met for the first time, and the
        // next line fills it.
        std::unique_ptr<CStatusButtonBar>& bar = mButtonBars[toolbar];
        if (!bar) bar = std::make_unique<CStatusButtonBar>(toolbar);
        // A bar whose buttons can't be made takes no room and stays in the map, so the next layout
        // tries again.
        if (!bar->CreateButtons(frame, mReceiver)) continue;
        // With x at 306 and the limit at 800 the bar is offered 494. If it takes 180, the next one
        // starts at 306 + 180 + 6 = 492.
        const int used = bar->LayoutButtons(*commandBar, int(kBarHeight), std::max(0, limit - x));
        ::MoveWindow(bar->GetSafeHwnd(), x, top, std::max(used, 0), int(kBarHeight), TRUE);
        bar->UpdateButtons();
        bar->ShowWindow(used > 0 ? SW_SHOW : SW_HIDE);
        x += used + kBarGap;
    }
}

// Updates just the bars of the current mode; the others catch up in PlaceButtonBars when they are
// shown again.
void StatusViewControllerWin32::UpdateButtonBars() {
    for (UINT toolbar : GetModeToolbars(mUserMode))
        if (CStatusButtonBar* bar = GetButtonBar(toolbar)) bar->UpdateButtons();
}

// The bar is set against the bottom of the area. With the height given in the constructor that is
// kBarHeight below the top, right under the buttons.
void StatusViewControllerWin32::PlaceLayoutBar(OVDocFrameWnd& frame) {
    DocWindowStatusModel* model = mReceiver.GetStatusModel();
    DocWindowStatusController* controller = mReceiver.GetStatusController();
    if (!model || !controller) return;
    if (!mLayoutBar) mLayoutBar = std::make_unique<CStatusLayoutBar>(*controller, *model);
    if (!mLayoutBar->CreateInFrame(frame)) return;
    const Quarn::CoordRect area = GetFrame();
    ::MoveWindow(mLayoutBar->GetSafeHwnd(), int(area.x), int(area.Bottom() - kLayoutBarHeight), int(area.width),
                 int(kLayoutBarHeight), TRUE);
    // Runs after the move, when the window already has its new width.
    mLayoutBar->LayoutControls();
    mLayoutBar->ShowWindow(SW_SHOW);
}

// Opens the layout bar's list of layouts; does nothing while the area is hidden or there is no
// layout bar.
void StatusViewControllerWin32::RunStatusCommandA() {
    if (!GetHidden() && mLayoutBar) mLayoutBar->ShowLayoutsMenu();
}

// Opens the list of find operators under the same conditions.
void StatusViewControllerWin32::RunStatusCommandB() {
    if (!GetHidden() && mLayoutBar) mLayoutBar->ShowFindOperatorsMenu();
}

void StatusViewControllerWin32::StatusRefreshAll(DocWindowStatusModel& model) {
    // A running script's steps each ask for a refresh; the one after it shows the outcome.
    if (const ScriptRuntime* runtime = GetScriptRuntime(); runtime && runtime->IsRunning()) return;
    // The mode must be set first, because UpdateButtonBars picks its bars by mUserMode.
    SetUserMode(model.GetCoreUserMode());
    UpdateButtonBars();
    if (mLayoutBar) {
        mLayoutBar->UpdateMode(model);
        mLayoutBar->UpdateCommandControls();
    }
    // The formatting bar follows the mode with the rest of the status area.
    if (FormattingViewControllerWin32* formatting = mController.GetFormattingViewController())
        formatting->SetUserMode(model.GetCoreUserMode());
}

// Lays out again only if the mode or a button text changed, so repeated refreshes in the same mode
// don't move windows.
void StatusViewControllerWin32::SetUserMode(int32_t mode) {
    bool changed = mode != mUserMode;
    mUserMode = mode;
    // The standard menus' texts are set once per mode; a custom set's titles
    // may change with the set, so they are read at every switch.
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) {
        const int32_t kind = model->GetMenuSetKind();
        int32_t& recorded = mMenuSetKinds[mode];
        if (kind == 2 || kind != recorded) {
            // The text refresh stands left of the || on purpose: the other way round, a changed
            // mode would short-circuit it and leave old texts on the buttons.
            changed = RefreshCommandTexts(mode) || changed;
            recorded = kind;
        }
    }
    if (changed) RefreshLayout();
}

// Returns whether a caption or tooltip really changed, which tells the callers whether a new
// layout is needed.
bool StatusViewControllerWin32::RefreshCommandTexts(int32_t mode) {
    OVDocFrameWnd* frame = GetDocFrame();
    DocWindowStatusModel* model = mReceiver.GetStatusModel();
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    if (!model || !bars) return false;
    bool changed = false;
    // The first pass over a control stores its caption in mOwnCaptions. Later passes leave that
    // entry alone, because emplace doesn't overwrite, so the first caption can come back after a
    // custom title has replaced it. The key includes the toolbar and the originals flag, as one id
    // may occur in several sets with different captions.
    const auto refresh = [&](UINT toolbar, bool originals, CXTPControls* controls) {
        // A null set of controls counts as empty.
        for (int i = 0; controls && i < controls->GetCount(); ++i) {
            CXTPControl* control = controls->GetAt(i);
            // Uses the plain table and not the mode-dependent lookup, so control 1136 takes the
            // title of 51161 in any mode.
            const uint32_t command = StatusControlToCommand(uint32_t(control->GetID()), false);
            // A custom set's own title names the button and is its tip; under
            // the standard menus the toolbar's own caption and tip stand.
            const std::u16string& own =
                mOwnCaptions.emplace(std::tuple(toolbar, originals, control->GetID()), control->GetCaption())
                    .first->second;
            Quarn::unistring title;
            // Cleared on failure, so that an empty title reliably means there is no custom one.
            if (!DocWindowStatusModel::GetCustomCommandTitle(command, title)) title.clear();
            const std::u16string caption = title.empty() ? own : std::u16string(title);
            // Without a custom title the tooltip becomes empty, while the caption falls back on
            // the stored one.
            const std::u16string tooltip = title;
            if (caption == control->GetCaption() && tooltip == control->GetTooltip()) continue;
            control->SetCaption(caption);
            control->SetTooltip(tooltip);
            changed = true;
        }
    };
    for (UINT toolbar : GetModeToolbars(mode)) {
        CXTPToolBar* bar = bars->GetToolBar(toolbar);
        if (!bar) continue;
        refresh(toolbar, false, bar->GetControls());
        // The original controls get the same texts as the live ones, so the two sets don't drift
        // apart.
        refresh(toolbar, true, bar->GetControls()->GetOriginalControls());
    }
    return changed;
}

// The mode is not changed here; the current mUserMode selects the navigation and quick find
// dialogs, which may be null.
void StatusViewControllerWin32::Notified(DocWindowStatusModel& model, StatusNotification what) {
    switch (what) {
    case StatusNotification::kRecordChanged:
        if (CNavDialogBase* bar = GetNavigationBar(mUserMode)) bar->Update(model);
        UpdateButtonBars();
        if (mLayoutBar) mLayoutBar->UpdateOmitToggle(model);
        break;
    case StatusNotification::kLayoutChanged:
        if (CBrowseQuickFindDialog* bar = GetQuickFindBar(mUserMode)) bar->Update(model);
        if (mLayoutBar) {
            mLayoutBar->UpdateLayoutAndTableNames(model);
            mLayoutBar->UpdateThemeLabel();
        }
        break;
    case StatusNotification::kCommandTextsChanged:
        // Recorded before the refresh, so the next SetUserMode in this mode doesn't read the same
        // texts again, unless the kind is 2.
        mMenuSetKinds[mUserMode] = model.GetMenuSetKind();
        // Captions determine the button widths, so changed texts need a new layout.
        if (RefreshCommandTexts(mUserMode)) RefreshLayout();
        break;
    case StatusNotification::kTogglesChanged:
        if (mLayoutBar) mLayoutBar->UpdateToggleStates(model);
        break;
    case StatusNotification::kViewStyleChanged:
        if (mLayoutBar) mLayoutBar->UpdateViewStyle(model);
        break;
    case StatusNotification::kScriptStateChanged:
        if (mLayoutBar) mLayoutBar->UpdateScriptPauseControls();
        break;
    case StatusNotification::kFormattingChanged:
        if (FormattingViewControllerWin32* formatting = mController.GetFormattingViewController())
            formatting->FormattingChanged();
        break;
    default:
        break;
    }
}

FormattingViewControllerWin32::FormattingViewControllerWin32(OVDocWindow& receiver, HWND platformWindow)
    : PlatformBasedViewControllerWin32(platformWindow),
      mReceiver(receiver),
      mModel(std::make_unique<FormattingStatusModel>(receiver)) {
    SetFrame({0, 0, 0, kBarHeight});
}

FormattingViewControllerWin32::~FormattingViewControllerWin32() {
    // The destructor's body runs before the members are destroyed, so the bar, which was made with
    // *mModel, ends while the model still exists.
    if (mBar && mBar->HasWindow()) mBar->DestroyWindow();
    mBar.reset();
}

void FormattingViewControllerWin32::RefreshLayout() {
    HWND frameWindow = GetPlatformWindow();
    CWnd* frame = frameWindow && ::IsWindow(frameWindow) ? CWnd::FromHandlePermanent(frameWindow) : nullptr;
    // Three outcomes follow: a hidden bar whose flag is set keeps its window, a hidden bar without
    // the flag is destroyed, and a missing frame destroys the bar whatever the flag says.
    if (GetHidden() || !frame) {
        if (mBar && mBar->HasWindow()) mBar->ShowWindow(SW_HIDE);
        // A bar the user keeps on (hidden only for now, as in layout mode) keeps
        // its window and state for when it shows again.
        if (frame && mReceiver.HasFlag(OVDocWindow::kFormattingBarFlag)) return;
        if (mBar && mBar->HasWindow()) mBar->DestroyWindow();
        mBar.reset();
        return;
    }
    DocWindowStatusController* controller = mReceiver.GetStatusController();
    if (!controller) return;
    if (!mBar) mBar = std::make_unique<CStatusFormattingBar>(*controller, *mModel);
    if (!mBar->CreateInFrame(*frame)) return;
    const Quarn::CoordRect area = GetFrame();
    ::MoveWindow(mBar->GetSafeHwnd(), int(area.x), int(area.y), int(area.width), int(area.height), TRUE);
    // Mode and control states are set before the layout, and the bar is shown last, so it appears
    // with its contents up to date.
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) mBar->UpdateMode(*model);
    mBar->UpdateControls();
    mBar->LayoutControls();
    mBar->ShowWindow(SW_SHOW);
}

// Updates the bar from the model and not from the argument. Without a bar the mode is just stored.
void FormattingViewControllerWin32::SetUserMode(int32_t mode) {
    mUserMode = mode;
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel(); model && mBar) mBar->UpdateMode(*model);
}

// Without a bar nothing is lost, as RefreshLayout brings a new bar up to date when it makes one.
void FormattingViewControllerWin32::FormattingChanged() {
    if (!mBar) return;
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) mBar->UpdateMode(*model);
    mBar->UpdateControls();
}
