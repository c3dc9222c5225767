#include "docwindow/OVDocWindow.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DSFileUser.h"
#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/WindowApplication.h"
#include "docwindow/WindowList.h"
#include "docwindow/WindowScripting.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "entry/ContextMenuHooks.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/tableview/TableViewCommands.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/PartManager.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XFontMetric.h"
#include "platkit/XKeyDown.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "print/PageFormat.h"
#include "print/PreviewContextMenu.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalState.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxDialog.h"
#include "win/AfxWin.h"
#include "win/WinKeyboard.h"
#include "win/WinSystemParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

// The proxy face of the document window: what views, controllers, the status
// area and the active object ask of their window.

namespace {

// The error of a key no one takes in browse or find mode.
constexpr int32_t kKeyNotAllowedError = 3850;
// The one script step during which the user may act in the window.
constexpr int32_t kUserActionStep = 31;
// Record navigation commands, and zooming, as the wheel runs them.
constexpr uint32_t kNextRecordCommand = 49249;
constexpr uint32_t kPreviousRecordCommand = 49250;
constexpr uint32_t kZoomInCommand = 49254;
constexpr uint32_t kZoomOutCommand = 49255;
// Advanced window style: the wheel zooms with its modifier.
constexpr uint32_t kWheelZoomStyle = 0x80000;
// Document preference: text is typed in the input method's own window.
constexpr uint32_t kNoInlineInputPreference = 4;
// A wheel notch.
constexpr double kWheelDelta = 120;

enum ScrollKind : int32_t { kNoScroll = 0, kToStart = 1, kToEnd = 2, kLineBack = 3, kLineForward = 4, kPageBack = 5, kPageForward = 6 };

// The window's key rules name keys by their kind numbers (`XGetKeyDownNumber`):
// 2 page up, 3 page down, 4 end, 5 home, 6-9 left, up, right, down, 11 forward
// delete, 12 backspace, 13 clear, 14 escape, 15 enter, 16 return, 17 tab,
// 18 space, 21 F2.
constexpr int32_t kPageUpNumber = 2;

// What the window does with a key before anyone else sees it.
enum class KeyPreHandling { kPage, kSwallowWithAlt, kSwallowWithControl, kEscape, kContinue };
struct KeyRule {
    int32_t number;
    KeyPreHandling handling;
};
constexpr KeyRule kKeyRules[] = {
    {2, KeyPreHandling::kPage},           {3, KeyPreHandling::kPage},
    {6, KeyPreHandling::kSwallowWithAlt}, {7, KeyPreHandling::kSwallowWithAlt},
    {8, KeyPreHandling::kSwallowWithAlt}, {9, KeyPreHandling::kSwallowWithAlt},
    {11, KeyPreHandling::kSwallowWithAlt}, {13, KeyPreHandling::kSwallowWithAlt},
    {17, KeyPreHandling::kSwallowWithAlt}, {18, KeyPreHandling::kSwallowWithAlt},
    {12, KeyPreHandling::kSwallowWithControl}, {14, KeyPreHandling::kEscape},
    {0, KeyPreHandling::kContinue},       {4, KeyPreHandling::kContinue},
    {5, KeyPreHandling::kContinue},       {15, KeyPreHandling::kContinue},
    {16, KeyPreHandling::kContinue},      {21, KeyPreHandling::kContinue},
};

// Window scrolling of the navigation keys, one step each: (horizontal, vertical).
struct KeyScroll {
    int32_t number;
    int32_t horizontal;
    int32_t vertical;
};
constexpr KeyScroll kKeyScrolls[] = {
    {4, kNoScroll, kToEnd},         {5, kNoScroll, kToStart},
    {6, kLineBack, kNoScroll},      {7, kNoScroll, kLineBack},
    {8, kLineForward, kNoScroll},   {9, kNoScroll, kLineForward},
};

// The keys the window-operations object takes after the window's own handling.
constexpr int32_t kOperationsKeyNumbers[] = {15, 16, 21};

DSScriptRuntimeBase* Runtime() {
    return GetWindowScriptRuntime();
}

bool ScriptRunningOrQueued() {
    const DSScriptRuntimeBase* runtime = Runtime();
    return runtime && (runtime->IsRunning() || runtime->IsQueued());
}

bool HasModifier(const ViewEvent& event, uint64_t bits) {
    return (event.modifiers & bits) != 0;
}

bool IsAltDown(const ViewEvent& event) {
    return HasModifier(event, ViewEvent::kAlt);
}

bool IsControlDown(const ViewEvent& event) {
    return HasModifier(event, ViewEvent::kControl);
}

} // namespace

void OVDocWindow::GetScrollableViewBounds(Quarn::CoordRect& bounds) const {
    // What the scroller's content view shows of the document, in layout units;
    // without a scroller the window shows nothing to scroll.
    bounds = {};
    const ScrollerViewController* scroller = GetScrollerViewController();
    const ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    const IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    if (!content) return;
    const double scale = GetScaleFactor() > 0 ? GetScaleFactor() : 1.0;
    const Quarn::CoordPoint position = scrollView->GetCurScrollPos();
    const Quarn::CoordRect frame = content->GetFrame();
    bounds = {position.x / scale, position.y / scale, frame.width / scale, frame.height / scale};
}

void OVDocWindow::ScrollBy(int32_t dx, Quarn::Coord dy) {
    mOperations->ScrollBy(dx, dy);
}

void OVDocWindow::SetScrollX(Quarn::Coord x) {
    mOperations->SetScrollX(x);
}

void OVDocWindow::SetScrollY(Quarn::Coord y) {
    mOperations->SetScrollY(y);
}

void OVDocWindow::GetContentSize(Quarn::Coord& width, Quarn::Coord& height, bool withOuterFrame,
                                 bool includeNavigationParts) const {
    // The size of the document the scroller scrolls, at the window's scale.
    const Quarn::OVLayout* layout = GetLayout();
    // A layout the account may not see has nothing to scroll to.
    if (!layout || GetLayoutAccess() == Quarn::kNoAccess) {
        width = height = 0;
        return;
    }
    const double scale = GetScaleFactor() > 0 ? GetScaleFactor() : 1.0;
    switch (GetUserMode()) {
    case kLayoutMode: {
        // Layout mode scrolls over the whole drawing area the layout may grow into.
        constexpr Quarn::Coord kDrawingArea = 32000;
        constexpr uint32_t kPageMarginsShownFlag = 0x100;
        width = height = kDrawingArea * scale;
        if (HasFlag(kPageMarginsShownFlag)) {
            Quarn::CoordRect margins;
            GetPrintMargins(margins);
            height += (margins.y + margins.height) * scale;
        }
        if (layout->HasLayoutFlag(DocViewController::kPartLabelColumnFlag)) width += GetChromeBarHeight();
        return;
    }
    case kPreviewMode: {
        auto* file = dynamic_cast<DSFileUser*>(&GetFileUser());
        if (!file) return;
        const PageFormat& page = file->GetPageFormat();
        width = page.GetPaperWidth() * scale;
        height = page.GetPaperHeight() * scale;
        return;
    }
    case kBrowseMode:
    case kFindMode:
        break;
    default:
        return;
    }
    width = layout->GetLayoutWidth() * scale;
    // A multi-row view's rows size their own document.
    if (!IsMultiRowView()) {
        Quarn::Coord shown = layout->GetLayoutHeight();
        if (!includeNavigationParts) shown -= layout->GetTopNavPartHeight() + layout->GetBottomNavPartHeight();
        height = shown * scale;
    }
    // An entered field that grew past the layout's edge stays within reach.
    const DSActiveObjectBase* active = GetActiveObject();
    if (!active || !active->IsActive() || !active->IsFieldObject() || active->GetPortalRow().GetValue()) return;
    // Fields draw their borders inside their bounds: the outer frame is the
    // field's own frame.
    (void)withOuterFrame;
    const Quarn::CoordRect frame = active->GetLayoutObjBounds();
    width = std::max<Quarn::Coord>(width, (frame.x + frame.width) * scale);
    height = std::max<Quarn::Coord>(height, (frame.y + frame.height) * scale);
}

bool OVDocWindow::BeginUserAction() {
    const DSScriptRuntimeBase* runtime = Runtime();
    if (runtime && runtime->IsRunning() && runtime->GetStepID() != kUserActionStep) return false;
    if (runtime && runtime->IsPaused()) return false;
    if (HasModelessDialog()) return false;
    CloseFrontWindowPopup(0);
    return IsValidActiveDocWindow();
}

void OVDocWindow::RelayoutWindow() {
    if (mController) RefreshWindowLayout();
}

void OVDocWindow::OnActivate(bool active) {
    DSActiveObjectBase* activeObject = GetActiveObject();
    if (!active) {
        CloseFrontWindowPopup(0);
        if (SelectionViewManager* selection = GetSelectionViewManager()) selection->UpdateSelectionListener();
        if (GetUserMode() != kLayoutMode && sDialogModalCount < 1 && sAlertModalCount < 1 && activeObject)
            (void)activeObject->ExitNonDataEntry();
    } else {
        if (NeedLayoutReload() && !(activeObject && activeObject->IsActive()) && GetClassicModalDepth() == 0) {
            (void)GotoLayout(GetLayoutKey());
            SetNeedLayoutReload(false);
        }
        UpdateSolutionMenus(false);
        SetPendingWork(kPendingWindowMenuUpdate);
        GetSession().OnWindowListChange();
        // The shared format-painting tool of layout mode is the window's tool 11.
        if (GetCurrentTool() == kFormatPainterTool && GetUserMode() != kLayoutMode) SetCurrentTool(0, false);
        const DSScriptRuntimeBase* runtime = Runtime();
        if (runtime && runtime->IsTrulyPaused()) mStatus->NotifyScriptStateChanged();
    }
    if (GetClassicModalDepth() == 0 && activeObject && (active || !mKeepsFocus)) activeObject->SetFocused(active);
    GetWindowScripting().RefreshDataViewer();
    SetFullStatusRefresh();
    if (active) SetPendingWork(kPendingMenuBarRefresh | kPendingKioskCheck);
    if (active) CheckForeignFormats();
}

bool OVDocWindow::CanUserAct() const {
    return !ScriptRunningOrQueued();
}

bool OVDocWindow::IsViewUpdateSuspended() const {
    // The dialogs and alerts up count in the classic modal depth, but the
    // window behind them goes on showing what they change (the record Find
    // Next went to); only depth the program's own work raised holds it still.
    const int dialogsUp = sDialogModalCount + sSheetModalCount + sAlertModalCount;
    if (GetUpdateSuspendCount() > 0 || GetClassicModalDepth() > dialogsUp) return true;
    if (GetProxyStateFlag() || HasRedrawFlag()) return false;
    const DSScriptRuntimeBase* runtime = Runtime();
    if (!runtime || !runtime->IsRunning() || runtime->IsWindowFrozen()) return false;
    if (CWnd* main = AfxGetMainWnd(); main && !IsWindowEnabled(main->GetSafeHwnd())) return false;
    return true;
}

bool OVDocWindow::GeneralKeyDispatch(const ViewEvent& event) {
    const DSScriptRuntimeBase* runtime = Runtime();
    if (ScriptRunningOrQueued() || (runtime && runtime->IsTriggerAutoPaused())) {
        XSound::SysBeep(1);
        return true;
    }
    DSActiveObjectBase* active = GetActiveObject();
    // Escape closes an open popover, keeping what was typed in it.
    if (XGetKeyDownType(event) == kKeyEscape && HasActivePopover() && GetUserMode() == kBrowseMode &&
        ActivePopoverView()) {
        (void)CloseActivePopover();
        return true;
    }
    int32_t owner = active ? active->GetOwner() : Quarn::ActiveObjectBase::kNoOwner;
    if (owner == Quarn::ActiveObjectBase::kNoOwner) {
        if (XGetKeyDownType(event) == kKeyEscape && !HasActivePopover())
            owner = Quarn::ActiveObjectBase::kWindowOwner;
        else if (GetUserMode() == kBrowseMode || GetUserMode() == kFindMode)
            owner = Quarn::ActiveObjectBase::kDataEntryOwner;
        else if (GetUserMode() == kPreviewMode)
            owner = Quarn::ActiveObjectBase::kWindowOwner;
    }
    switch (owner) {
    case Quarn::ActiveObjectBase::kDataEntryOwner:
        return active && active->HandleKey(event);
    case Quarn::ActiveObjectBase::kWindowOwner:
        return mOperations->HandleKey(event);
    case Quarn::ActiveObjectBase::kTableViewOwner:
        // Table-view editing takes its keys with the column editing.
        return false;
    default:
        return false;
    }
}

namespace {

// The keystroke events of an entered object and of a layout.
constexpr int32_t kObjectKeystrokeTrigger = 2;
constexpr int32_t kLayoutKeystrokeTrigger = 106;

} // namespace

OVDocWindow::KeystrokeOutcome OVDocWindow::RunKeystrokeTrigger(const ViewEvent& event, const TextInput* input) {
    if (!GetWindowScripting().AreKeystrokeTriggersEnabled() || GetUserMode() == kLayoutMode)
        return KeystrokeOutcome::kGoesOn;
    DSScriptRuntimeBase* runtime = Runtime();
    const DSActiveObjectBase* active = GetActiveObject();
    if (!runtime || (active && active->IsColumnHeader())) return KeystrokeOutcome::kGoesOn;
    const Quarn::LayoutObject* object = active && active->IsActive() ? active->GetLayoutObj() : nullptr;
    // A web viewer or a web container entered takes its keys for its page:
    // neither its own nor the layout's keystroke trigger sees them.
    const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(object);
    if ((external && external->IsWebViewer()) ||
        (active && active->GetKind() == Quarn::ActiveObjectBase::kInteractiveContainerKind))
        return KeystrokeOutcome::kGoesOn;
    if (object && !object->GetScriptTrigger(kObjectKeystrokeTrigger)) object = nullptr;
    const Quarn::OVLayout* layout = GetLayout();
    if (!object && !(layout && layout->GetScriptTrigger(kLayoutKeystrokeTrigger))) return KeystrokeOutcome::kGoesOn;
    Quarn::unistring keystroke;
    if (!input && !GetWindowScripting().GetKeystrokeText(event, keystroke)) return KeystrokeOutcome::kGoesOn;
    // The script reads the keystroke from the action held while it runs; the
    // runtime gives the key back through it once the script lets it pass.
    std::unique_ptr<Quarn::TriggerAction> held = GetWindowScripting().MakeKeystrokeAction(event, input);
    const Quarn::TriggerAction* action = held.get();
    runtime->CaptureTriggerAction(std::move(held), false);
    const Quarn::DBError result = object ? CallScriptTrigger(kObjectKeystrokeTrigger, 0, object)
                                         : CallScriptTrigger(kLayoutKeystrokeTrigger, 0);
    if (result.GetError() == Quarn::DBError::kUserCancel) {
        (void)runtime->TakeCapturedAction(action);
        return KeystrokeOutcome::kRefused;
    }
    // A script that waits (paused, or behind another) gives the key back
    // when it is done; one that did not run leaves the key to go on now.
    const bool waiting = runtime->IsRunning() || runtime->IsQueued();
    if (!waiting && runtime->TakeCapturedAction(action)) {
        if (result.IsError()) ReportError(result);
        return KeystrokeOutcome::kGoesOn;
    }
    return KeystrokeOutcome::kGivenBack;
}

bool OVDocWindow::OnKeyDown(const ViewEvent& event) {
    // Whatever becomes of the key, the inspector reads the selection again.
    struct MarkDirty {
        SelectionPropMgr& manager;
        ~MarkDirty() { manager.SetDirty(); }
    } markDirty{*mSelectionPropMgr};

    // A column title being typed in table view takes the keys first.
    if (GetFieldEditState().editOpen && HandleColumnHeaderKey(*this, event)) return true;

    // Text being edited in layout mode takes the keys first.
    if (GetUserMode() == kLayoutMode && GetDocViewController())
        if (ProLayoutViewController* layout = GetDocViewController()->GetLayoutViewController();
            layout && layout->GetTextEditor().HandleKey(event))
            return true;

    DSActiveObjectBase* active = GetActiveObject();
    const int32_t number = XGetKeyDownNumber(event);
    const bool entered = active && active->IsActive();

    // Delete takes away the selected part of the layout.
    constexpr int32_t kForwardDeleteNumber = 11, kBackspaceNumber = 12;
    if (GetUserMode() == kLayoutMode && !entered && (number == kForwardDeleteNumber || number == kBackspaceNumber) &&
        DeleteSelectedLayoutPart(*this))
        return true;
    const bool popupOpen = entered && active->HasFlag(Quarn::ActiveObjectBase::kPopupOpenFlag);
    const auto rule = std::find_if(std::begin(kKeyRules), std::end(kKeyRules),
                                   [number](const KeyRule& r) { return r.number == number; });
    const bool known = rule != std::end(kKeyRules);
    switch (known ? rule->handling : KeyPreHandling::kContinue) {
    case KeyPreHandling::kPage: {
        if (popupOpen) {
            GeneralKeyDispatch(event);
            return true;
        }
        const int32_t page = number == kPageUpNumber ? kPageBack : kPageForward;
        if (IsControlDown(event))
            mOperations->ScrollByKinds(page, kNoScroll);
        else
            mOperations->ScrollByKinds(kNoScroll, page);
        return true;
    }
    case KeyPreHandling::kSwallowWithAlt:
        if (IsAltDown(event)) return true;
        break;
    case KeyPreHandling::kSwallowWithControl:
        if (IsControlDown(event)) return true;
        break;
    case KeyPreHandling::kEscape: {
        const int32_t owner = active ? active->GetOwner() : 0;
        if (GetUserMode() != kLayoutMode || (owner != Quarn::ActiveObjectBase::kNoOwner && owner != Quarn::ActiveObjectBase::kLayoutOwner)) {
            // The table-view selection is cleared with the table-view editing.
        } else if (GetCurrentTool() != 1) {
            SetCurrentTool(owner == Quarn::ActiveObjectBase::kLayoutOwner ? 2 : 0, false);
        }
        break;
    }
    case KeyPreHandling::kContinue:
        // Any other key with Alt or Control is left to the menus.
        if (!known && (IsAltDown(event) || IsControlDown(event))) return false;
        break;
    }

    // A keystroke trigger's script may refuse the key before anyone sees it.
    if (entered && RunKeystrokeTrigger(event) != KeystrokeOutcome::kGoesOn) return true;
    const bool handled = GeneralKeyDispatch(event);
    if (handled || IsControlDown(event)) return handled;

    for (const KeyScroll& scroll : kKeyScrolls) {
        if (scroll.number == number) {
            mOperations->ScrollByKinds(scroll.horizontal, scroll.vertical);
            return true;
        }
    }
    if (std::find(std::begin(kOperationsKeyNumbers), std::end(kOperationsKeyNumbers), number) !=
        std::end(kOperationsKeyNumbers))
        return mOperations->HandleKey(event);
    if (GetUserMode() == kBrowseMode || GetUserMode() == kFindMode) {
        ReportError(Quarn::Error(kKeyNotAllowedError));
        return true;
    }
    return false;
}

void OVDocWindow::IndicateNotIdle() {
    GetSession().IndicateNotIdle();
}

void OVDocWindow::PerformCommand(uint32_t command) {
    if (WindowApplication* app = GetWindowApplication()) app->OnAppCommand(command);
}

int32_t OVDocWindow::GetCoreUserMode() const {
    return GetUserMode();
}

Quarn::CoordSize OVDocWindow::GetLayoutSize() const {
    const Quarn::OVLayout* layout = GetLayout();
    if (!layout) return {};
    return {layout->GetLayoutWidth(), layout->GetLayoutHeight()};
}

ZoomState OVDocWindow::GetZoomState() const {
    return {mOperations->GetZoom(), mOperations->GetPreviousZoom(), mOperations->GetScreenScale()};
}

float OVDocWindow::GetMaxZoom() const {
    return mOperations->GetMaxZoom();
}

void OVDocWindow::GetModeName(Quarn::unistring& name) const {
    mOperations->GetModeName(name);
}

HMENU OVDocWindow::GetModeMenu() {
    return DocWindowOperations::GetModeMenu();
}

void OVDocWindow::ToggleStatusArea() {
    SetFlag(kStatusAreaFlag, !HasFlag(kStatusAreaFlag));
    SetFullStatusRefresh();
    // The view host gives up or takes back the status area's room.
    if (mController) mController->Layout(false);
}

void OVDocWindow::ZoomIn() {
    mOperations->ZoomIn();
}

void OVDocWindow::ZoomOut() {
    mOperations->ZoomOut();
}

void OVDocWindow::PerformZoomCommand(uint32_t command) {
    (void)mOperations->HandleZoomCommand(command);
}

void OVDocWindow::ToggleZoom() {
    mOperations->ToggleZoom();
}

void OVDocWindow::SetZoom(float factor) {
    mOperations->SetZoom(factor);
}

bool OVDocWindow::IsStatusAreaVisible() const {
    return HasFlag(kStatusAreaFlag) && !(IsKioskWindow() && !IsDialogWindow());
}

bool OVDocWindow::IsTriggerAutoPaused() const {
    const DSScriptRuntimeBase* runtime = Runtime();
    return runtime && runtime->IsTriggerAutoPaused();
}

bool OVDocWindow::IsFormattingBarVisible() const {
    if (GetUserMode() == kLayoutMode) return HasFlag(kLayoutFormattingBarFlag);
    return HasFlag(kFormattingBarFlag) && (!IsKioskWindow() || IsDialogWindow()) && !HasFlag(kNoFormattingBarFlag);
}

bool OVDocWindow::AreLayoutRulersShown() const {
    return GetUserMode() == kLayoutMode && HasFlag(kLayoutRulersFlag);
}

bool OVDocWindow::AreRulersShown() const {
    const int32_t mode = GetUserMode();
    if (mode == kBrowseMode || mode == kFindMode)
        return GetLayout() && GetLayout()->HasLayoutFlag(Quarn::OVLayout::kTextRulerFlag);
    return mode == kLayoutMode && HasFlag(kLayoutRulersFlag);
}

Quarn::Coord OVDocWindow::GetGutterWidth() const {
    const double width = IsTableView() ? 23 : 4;
    return GetViewStyle() == kListView ? width - 1 : width;
}

Quarn::Coord OVDocWindow::GetChromeBarHeight() const {
    // A line of the chrome font with room around it, in screen pixels, then
    // in 96-per-inch units.
    XCharStyle style;
    style.fontName = Quarn::DBFontManager::ChromeFont();
    style.size = Quarn::DBFontManager::ChromeFontSize;
    const XFontMetric metric(XMetricsEmulation(), style);
    const double height = metric.GetHeightForLine(false) + 5.0;
    return DeviceToLogicalX(static_cast<int>(height));
}

int32_t OVDocWindow::ShowContextMenu(Quarn::CoordPoint point) {
    // The window's context menu is built with field entry's menus; in
    // preview it is the page's own.
    UpdateViewsNow(false);
    if (GetUserMode() == kPreviewMode && GetFileUser().HasAccess(0x6000)) ShowPreviewContextMenu(*this, point);
    if ((GetUserMode() == kBrowseMode || GetUserMode() == kFindMode) && GetContextMenuHooks().windowMenu)
        GetContextMenuHooks().windowMenu(*this, point, -1);
    return 0;
}

void OVDocWindow::ShowLayoutObjectContextMenu(IView* view, Quarn::CoordPoint location) {
    auto* objectView = dynamic_cast<LayoutObjectView*>(view);
    const Quarn::LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
    LayoutView* layoutView = objectView ? objectView->GetEnclosingLayoutView() : nullptr;
    if (!object || !layoutView || GetUserMode() != kLayoutMode) return;
    ShowLayoutContextMenu(*this, object->GetKey(), view->ConvertPointToView(location, layoutView));
}

void OVDocWindow::ShowContextMenuAt(Quarn::CoordPoint point, int32_t partIndex) {
    if (IsTableView() && GetUserMode() == kBrowseMode && partIndex >= 0) {
        // The window's own menu carries the part's items; without it the part's alone.
        if (GetContextMenuHooks().windowMenu)
            GetContextMenuHooks().windowMenu(*this, point, partIndex);
        else
            ShowTablePartMenu(*this, partIndex);
        return;
    }
    (void)ShowContextMenu(point);
}

void OVDocWindow::OnRightMouseRequest(const ViewEvent&, int32_t, bool consumed) {
    CloseFrontWindowPopup(0);
    if (consumed) return;
    const DSScriptRuntimeBase* runtime = Runtime();
    const bool scriptBusy = runtime && (runtime->IsRunning() || runtime->IsPaused());
    if (!IsFrontWindow() && (scriptBusy || HasModelessDialog())) return;
    if (!IsValidActiveDocWindow()) XSound::SysBeep(1);
    if (runtime && runtime->IsTriggerAutoPaused()) XSound::SysBeep(1);
}

void OVDocWindow::UpdateCursor() {
    const WindowApplication* app = GetWindowApplication();
    if (app && !app->IsCursorUpdateAllowed()) return;
    // The views under the mouse set the cursor through the event system's
    // bounds tracking, which comes with the view host's input; until a view
    // takes it the arrow stands.
    SetCursorKind(kArrowCursor);
}

bool OVDocWindow::HasActiveText() const {
    const DSActiveObjectBase* active = GetActiveObject();
    return active && active->IsActive() && active->GetKind() == kFieldKind;
}

void OVDocWindow::GoToAdjacentRecord(bool next) {
    mOperations->GoToAdjacentRecord(next);
}

void OVDocWindow::OnScrollWheel(Quarn::CoordPoint, double dx, double dy, int32_t, bool zoomModifier, int32_t) {
    if (ScriptRunningOrQueued()) return;
    // A touchpad turns the wheel by parts of a notch: they add up to whole
    // notches, what is left waiting for the next stroke the same way; a turn
    // the other way starts afresh.
    if (dy != 0)
        mWheelPending = (mWheelPending != 0 && (dy > 0) != (mWheelPending > 0)) ? dy : mWheelPending + dy;
    const int32_t notches = int32_t(std::fabs(mWheelPending / kWheelDelta));
    mWheelPending -= std::copysign(double(notches) * kWheelDelta, mWheelPending);
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 1;
    const int32_t amount = int32_t(lines) * notches * (dy > 0 ? -1 : 1);

    DSActiveObjectBase* active = GetActiveObject();
    if (active && active->IsActive() && active->HasFlag(Quarn::ActiveObjectBase::kPopupOpenFlag)) {
        // The open drop-down list takes the wheel; it comes with field entry.
        return;
    }
    if (zoomModifier) {
        // A turn that zooms scrolls nothing afterwards.
        mWheelPending = 0;
        // Only the wheel's turn zooms: a sideways turn has no sense of in and out.
        if (dy != 0 && HasStyle(kWheelZoomStyle)) PerformCommand(dy > 0 ? kZoomInCommand : kZoomOutCommand);
        return;
    }
    if (dy != 0) {
        const DSScriptRuntimeBase* runtime = Runtime();
        if (!(runtime && runtime->IsWindowFrozen()) && active && active->ScrollSelf(amount)) return;
        if (GetUserMode() == kBrowseMode && GetViewStyle() == kFormView) {
            if (!IsStatusAreaVisible() && IsStatusLocked()) return;
            if (active && active->GetKind() != 0) return;
            const uint32_t command = dy > 0 ? kPreviousRecordCommand : kNextRecordCommand;
            if (mStatus->IsCommandAvailable(command) && !HasActivePopover())
                for (int32_t i = 0; i < notches; ++i)
                    GoToAdjacentRecord(dy < 0);
            return;
        }
    }
    // Sideways the window scrolls by lines as a notch down does, a touchpad's
    // part of a notch by its part of them (a positive turn goes left).
    const double across = -dx / kWheelDelta * double(lines) * DocWindowOperations::kLineStep;
    if (std::lround(across) != 0) mOperations->ScrollBy(int32_t(std::lround(across)), 0);
    const int32_t vertical = std::fabs(dy) < 1 ? kNoScroll : dy > 0 ? kLineBack : kLineForward;
    mOperations->ScrollByKinds(kNoScroll, vertical, std::abs(amount));
}

void OVDocWindow::ForwardToActiveObject(bool clearTypeAhead, bool clearSubset) {
    if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject()))
        active->ClosePopupWindow(clearTypeAhead, clearSubset);
}

void OVDocWindow::CompleteInputComposition() {
    const DSActiveObjectBase* active = GetActiveObject();
    if (!active || IsHidden() || !mComposing) return;
    // A field whose object runs a script on its change leaves the composition
    // to the input method: completing it here would run that script mid-exit.
    constexpr int32_t kObjectModifyTrigger = 3;
    if (const Quarn::LayoutObject* object = active->GetLayoutObj();
        object && object->GetScriptTrigger(kObjectModifyTrigger))
        return;
    // The committed text is the composition the user already saw: keystroke
    // triggers do not see it again.
    WindowScripting& scripting = GetWindowScripting();
    const bool keystrokes = scripting.AreKeystrokeTriggersEnabled();
    scripting.SetKeystrokeTriggersEnabled(false);
    // Text committed before it, still waiting for its keystroke trigger's
    // script, goes in first: it was typed first, and the field is about to be left.
    (void)scripting.ReplayCompositionKeystroke(*this);
    ForceCompleteIMEComposition();
    scripting.SetKeystrokeTriggersEnabled(keystrokes);
}

namespace {

LayoutTextEditor* LayoutTextEditorOf(const OVDocWindow& window) {
    if (window.GetUserMode() != OVDocWindow::kLayoutMode) return nullptr;
    DocViewController* views = window.GetDocViewController();
    ProLayoutViewController* layout = views ? views->GetLayoutViewController() : nullptr;
    return layout && layout->GetTextEditor().IsEditing() ? &layout->GetTextEditor() : nullptr;
}

} // namespace

bool OVDocWindow::GetLayoutTextParagraphs(Quarn::ParagraphStyle& style) const {
    const LayoutTextEditor* editor = LayoutTextEditorOf(*this);
    return editor && editor->GetParagraphStyle(style);
}

bool OVDocWindow::ApplyLayoutTextParagraphs(const Quarn::ParagraphStyle& style) {
    LayoutTextEditor* editor = LayoutTextEditorOf(*this);
    return editor && editor->ApplyParagraphStyle(style);
}

bool OVDocWindow::IsEditingLayoutText() const {
    return LayoutTextEditorOf(*this) != nullptr;
}

bool OVDocWindow::InsertLayoutText(const Quarn::unistring& text) {
    LayoutTextEditor* editor = LayoutTextEditorOf(*this);
    return editor && editor->InsertText(text);
}

IView* OVDocWindow::GetLayoutTextParagraphsView() const {
    const LayoutTextEditor* editor = LayoutTextEditorOf(*this);
    return editor ? editor->GetParagraphTextView() : nullptr;
}

bool OVDocWindow::HandleTextInputKey(const ViewEvent& key) {
    const DSScriptRuntimeBase* runtime = Runtime();
    if (runtime && runtime->IsRunning()) {
        if (!runtime->AllowAbort()) return false;
        if (key.character == 27) {
            if (CWnd* main = AfxGetMainWnd()) ::PostMessageW(main->GetSafeHwnd(), WM_USER + 1, 0, 0);
        }
        return false;
    }
    IndicateNotIdle();
    return OnKeyDown(key);
}

bool OVDocWindow::UsesInlineInput() const {
    return !GetFileUser().HasDocumentPref(kNoInlineInputPreference);
}

bool OVDocWindow::IsTextFieldActive() const {
    const DSActiveObjectBase* active = GetActiveObject();
    return active && active->GetKind() == kFieldKind;
}

void OVDocWindow::BeginComposition() {
    mUnhandledInput = false;
    if (!IsTextFieldActive()) return;
    mComposing = true;
    // Only a composition shown in the field takes the selection's place; the
    // input method's own window leaves the field alone until the commit.
    auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject());
    if (active && UsesInlineInput()) active->StartComposition();
    if (active && !UsesInlineInput()) {
        active->SetCompositionFont(GetInputMethodWindow(), GetScaleFactor() > 0 ? GetScaleFactor() : 1.0);
        PlaceCompositionWindow();
    }
}

namespace {

// Where the caret of the field being typed into stands in the host window's
// pixels, and the area its text is laid out in; false without such a field.
bool FieldCaretPlacement(const OVDocWindow& window, Quarn::CoordRect& area, Quarn::CoordRect& caret,
                         Quarn::Coord& bottom) {
    auto* active = dynamic_cast<ActiveObject*>(window.DSDocWindow::GetActiveObject());
    XInteractiveText* text = active ? active->GetInteractiveText() : nullptr;
    DocViewController* views = window.GetDocViewController();
    ActiveObjectView* shown = views ? views->GetActiveObjectView() : nullptr;
    ActiveTextView* field = shown ? shown->GetTextView() : nullptr;
    // The view the text is laid out in, inside the field's border.
    IView* textView = field && field->GetEditingView() ? static_cast<IView*>(field->GetEditingView())
                                                       : static_cast<IView*>(field);
    IView* top = textView ? textView->GetTopLevelView() : nullptr;
    if (!text || !top) return false;
    area = textView->GetBoundingRectOfRectInTermsOfView(textView->GetBounds(), top);
    caret = textView->GetBoundingRectOfRectInTermsOfView(
        text->GetCaretRect(std::min(text->GetSelectionStart(), text->GetCharacters().size())), top);
    bottom = top->GetBounds().Bottom();
    return true;
}

LONG Pixel(Quarn::Coord value) {
    return LONG(std::lround(double(value)));
}

} // namespace

void OVDocWindow::PlaceCompositionWindow() {
    const HWND host = GetInputMethodWindow();
    Quarn::CoordRect area, caret;
    Quarn::Coord bottom = 0;
    if (!host || !FieldCaretPlacement(*this, area, caret, bottom)) return;
    COMPOSITIONFORM form;
    form.dwStyle = CFS_RECT;
    form.ptCurrentPos = {Pixel(caret.x), Pixel(caret.y)};
    form.rcArea = UsesInlineInput() ? RECT{0, 0, 0, Pixel(bottom)}
                                    : RECT{Pixel(area.x), Pixel(area.y), Pixel(area.Right()), Pixel(bottom)};
    if (const HIMC context = ::ImmGetContext(host)) {
        (void)::ImmSetCompositionWindow(context, &form);
        ::ImmReleaseContext(host, context);
    }
}

void OVDocWindow::UpdateCompositionPosition(int32_t index) {
    if (!UsesInlineInput() || index < 0) return;
    const HWND host = GetInputMethodWindow();
    Quarn::CoordRect area, caret;
    Quarn::Coord bottom = 0;
    if (!host || !FieldCaretPlacement(*this, area, caret, bottom)) return;
    CANDIDATEFORM form;
    form.dwIndex = DWORD(index);
    form.dwStyle = CFS_EXCLUDE;
    form.ptCurrentPos = {Pixel(caret.x), Pixel(caret.y)};
    form.rcArea = {Pixel(caret.x), Pixel(caret.y), Pixel(caret.Right()), Pixel(caret.Bottom())};
    if (const HIMC context = ::ImmGetContext(host)) {
        (void)::ImmSetCandidateWindow(context, &form);
        ::ImmReleaseContext(host, context);
    }
}

void OVDocWindow::PlaceIMEWindows() {
    if (!HasActiveText()) return;
    if (UsesInlineInput())
        UpdateCompositionPosition(0);
    else
        PlaceCompositionWindow();
}

bool OVDocWindow::EndComposition() {
    if (IsTextFieldActive()) {
        mComposing = false;
        if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject())) active->EndComposition();
        return true;
    }
    if (mUnhandledInput) ReportError(Quarn::Error(kKeyNotAllowedError));
    mUnhandledInput = false;
    return false;
}

int32_t OVDocWindow::GetActiveObjectKind() const {
    const DSActiveObjectBase* active = GetActiveObject();
    return active ? active->GetKind() : 0;
}

int32_t OVDocWindow::GetText(Quarn::unistring& text, int32_t, int32_t) const {
    // The active object's text comes with field entry.
    text.clear();
    return 0;
}

void OVDocWindow::GetSelection(int32_t& start, int32_t& end) const {
    // The selection of the text being edited; none without one.
    start = end = 0;
    const DSActiveObjectBase* active = GetActiveObject();
    if (!active || !active->HasActiveText()) return;
    start = std::min(active->GetSelectionStart(), active->GetSelectionEnd());
    end = std::max(active->GetSelectionStart(), active->GetSelectionEnd());
}

void OVDocWindow::InsertText(const TextInput& input) {
    if (input.text.empty()) return;
    const bool modeless = HasModelessDialog() && !input.fromComposition;
    if (!HasActiveText() || modeless) {
        // Typing with no field to take it goes the key's way.
        bool taken = false;
        for (char16_t c : input.text) {
            ViewEvent event;
            event.kind = ViewEvent::Kind::KeyDown;
            event.character = c;
            taken = OnKeyDown(event) || taken;
        }
        if (!taken) mUnhandledInput = true;
        return;
    }
    // Text typed or committed by an input method passes the keystroke
    // trigger as a key does: refused, it is dropped as the key would be.
    ViewEvent typed;
    typed.kind = ViewEvent::Kind::KeyDown;
    typed.character = input.text.size() == 1 ? input.text[0] : 0;
    switch (RunKeystrokeTrigger(typed, &input)) {
    case KeystrokeOutcome::kGoesOn:
        break;
    case KeystrokeOutcome::kGivenBack:
        return;
    case KeystrokeOutcome::kRefused:
        // A refused commit takes its composition out of the field with it.
        if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject()); active && input.fromComposition)
            active->ComposeText({}, 0);
        return;
    }
    if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject())) {
        active->InputText(input.text);
        if (input.fromComposition) active->NoteCompositionReplacement();
        // A column's title being typed shows in its header.
        if (active->IsColumnHeader()) InvalidateColumnHeaders();
    }
}

void OVDocWindow::UpdateComposition(const TextComposition& composition) {
    if (!IsTextFieldActive()) return;
    if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject()))
        active->ComposeText(composition.text, composition.cursor);
    // The candidates follow the caret as the composition grows.
    PlaceIMEWindows();
}

bool OVDocWindow::HasActivePopover() const {
    const Quarn::OVLayout* layout = GetLayout();
    return layout && layout->GetObjectStore().GetActivePopover() != nullptr;
}

PopoverLayoutObjectView* OVDocWindow::ActivePopoverView() const {
    const LayoutViewController* controller = GetLayoutViewController();
    const LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    return layoutView ? layoutView->GetActivePopoverView() : nullptr;
}

bool OVDocWindow::CloseActivePopover() {
    PopoverLayoutObjectView* popover = ActivePopoverView();
    if (!popover) return false;
    popover->ClosePopover();
    return !HasActivePopover();
}
