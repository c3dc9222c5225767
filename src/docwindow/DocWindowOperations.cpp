/*
 * Carries out a document window's commands: zooming, scrolling, moving between records, requests
 * or pages, continuing a find or a paused script, and choosing a layout tool. Zoom commands meet
 * in SetZoom, which limits the factor and leaves the entered field before ApplyZoom stores it; the
 * window then works at the screen scale times mZoom. Moves take their bounds from
 * DocWindowGetPosition, whose numbers depend on the user mode. When a script trigger takes over a
 * zoom or a move, a ScaleToTrigger or NavigateTrigger keeps the request and later repeats it
 * through the same method.
 */
#include "docwindow/DocWindowOperations.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowApplication.h"
#include "docwindow/WindowList.h"
#include "docwindow/WindowMenuSets.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "find/FindsMenuCache.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/OVScript.h"
#include "platkit/XKeyDown.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "layout/window/DSDocPreviewController.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "win/WinGdi.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

using Quarn::Coord;
using Quarn::DataEntryView;

namespace {

// Must stay in ascending order: the searches below take the first step above the zoom, or the last
// one that fits. The first entry is also where zooming out stops.
constexpr float kZoomSteps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
constexpr double kMaxScaledZoom = 4.0;
constexpr double kPointsPerInch = 72.0;
constexpr uint32_t kZoomInCommand = 49254;
constexpr uint32_t kZoomOutCommand = 49255;
constexpr uint32_t kBrowseModeCommand = 49155;
constexpr int32_t kStringsGroup = 329;
// The mode names, by user mode from browse (0) to preview (3).
constexpr int32_t kModeNameTexts[] = {677, 678, 679, 680};
constexpr int kModeMenuId = 10200;
// The find operators' texts follow this one: the operator, a space, its meaning.
constexpr int32_t kFindOperatorTextBase = 2285;
constexpr int32_t kNoFieldEnteredError = 3850;
constexpr int32_t kNotAvailableError = 3;
// The function keys F2 and F3 as the window's key rules number them.
constexpr int32_t kStatusCommandKeyNumber = 21;
constexpr int32_t kZoomKeyNumber = 22;
// A record or page number typed into the status area has at most 7 digits.
constexpr int32_t kMaxNumberDigits = 8;
// Vertical positions are the engine's fixed-point values: 16 fraction bits.
constexpr double kFixedPointUnit = 65536.0;

// Rounds to the nearest 1/65536, the finest position the engine's values can hold.
Coord ToFixedPoint(double value) {
    return std::round(value * kFixedPointUnit) / kFixedPointUnit;
}

// Hands out the pointer itself, so GetModeMenu can fill it on first use and ReleaseModeMenu can
// empty it. The menu is shared by the windows of the process.
std::unique_ptr<XMenu>& ModeMenu() {
    static std::unique_ptr<XMenu> menu;
    return menu;
}

} // namespace

HMENU DocWindowOperations::GetModeMenu() {
    std::unique_ptr<XMenu>& menu = ModeMenu();
    // The template lists the modes' commands in the order of the modes.
    if (!menu) menu = XMenu::Create(kModeMenuId);
    // After a failed load the pointer is still empty, so the next call tries again.
    return menu ? menu->GetHMENU() : nullptr;
}

void DocWindowOperations::ReleaseModeMenu() {
    ModeMenu().reset();
}

void DocWindowOperations::GetModeName(Quarn::unistring& name) const {
    const int32_t mode = mWindow->GetUserMode();
    // For a mode outside the table the name stays as the caller passed it.
    if (mode >= 0 && mode < int32_t(std::size(kModeNameTexts)))
        name = XGetResString(kStringsGroup, kModeNameTexts[mode]);
}

Quarn::DBError DocWindowOperations::InsertFindOperator(int32_t index) {
    // Index 0 inserts nothing and reports nothing; the texts start with index 1, at 2286.
    if (index == 0) return {};
    Quarn::ActiveObjectBase* active = mWindow->Quarn::OVWindowModel::GetActiveObject();
    Quarn::DBError error;
    if (!active || !active->IsActive() || !active->IsFieldObject()) {
        error = Quarn::DBError(kNoFieldEnteredError);
    } else if (active->HasActiveText()) {
        const Quarn::unistring text = XGetResString(kStringsGroup, kFindOperatorTextBase + index);
        // Only the part before the first space is inserted, without its meaning. A text with no
        // space, or one that begins with a space, is passed over without an error.
        const size_t space = text.find(u' ');
        if (space == 0 || space == Quarn::unistring::npos) return {};
        const Quarn::unistring op = text.substr(0, space);
        // One modification of the entry: the operator is undone as one step.
        error = active->InsertData(op);
        // After an operator that ends in a quotation mark the caret goes back one character, so
        // that typing continues before the closing mark.
        if (!error.IsError() && op.back() == u'"') {
            const int32_t caret = active->GetSelectionEnd() - 1;
            error = active->DoSetSelection(caret, caret);
        }
    }
    ReportError(error);
    return error;
}

bool DocWindowOperations::GetScriptStepBoolData(const Quarn::ScriptStep&, const Quarn::OVScript&,
                                                uint8_t& value, int32_t) {
    value = 0;
    // Steps keep no yes/no data of their own in this file format yet: a step
    // with a data key has nothing stored under it to read.
    return false;
}

void DocWindowOperations::RefreshStatusModel() const {
    if (WindowStatus* status = mWindow->GetWindowStatus()) status->RefreshAll();
}

void DocWindowOperations::SetStatusChoice(int32_t value) {
    mStatusChoice = value;
    RefreshStatusModel();
}

void DocWindowOperations::SetStatusFlag(int32_t value) {
    mStatusFlag = value;
    RefreshStatusModel();
}

void DocWindowOperations::SetStatusOption(int32_t value) {
    mStatusOption = value;
    RefreshStatusModel();
}

// Sets the tool directly, without the remembering of the previous tool and the format painter work
// that SetCurrentTool does.
void DocWindowOperations::SetCurrentToolState(int32_t tool, bool sticky) {
    mTool = tool;
    mToolSticky = sticky;
    RefreshStatusModel();
}

ScrollerViewController* DocWindowOperations::GetScroller() const {
    return mWindow->GetScrollerViewController();
}

bool DocWindowOperations::IsZoomLocked() const {
    return mWindow->HasFlag(OVDocWindow::kZoomLockedFlag);
}

// The limit of 4 holds for the screen scale and the zoom together. At a screen scale of 2 a zoom
// of 3 would give 6, so it becomes GetMaxZoom's 2.
float DocWindowOperations::ClampToScreen(float factor) const {
    return mScreenScale * factor > kMaxScaledZoom ? GetMaxZoom() : factor;
}

void DocWindowOperations::UpdateScreenScale() {
    double scale = 1.0;
    if (GetApplicationPreferences() & kZoomFollowsScreenPreference) {
        HWND window = mWindow->GetPlatformWindow();
        if (HDC dc = ::GetDC(window)) {
            // A screen of 144 dots per inch gives a scale of 2. Without the preference, or without
            // a device context, the scale is 1.
            scale = ::GetDeviceCaps(dc, LOGPIXELSY) / kPointsPerInch;
            ::ReleaseDC(window, dc);
        }
    }
    // An unchanged scale ends here, which spares the layout and scroll work below.
    if (scale == mScreenScale) return;
    mScreenScale = scale;
    // The zoom is limited against the new scale before their product goes to the window: when the
    // scale becomes 2, a zoom of 4 drops to 2. The scroll position is applied again last, once the
    // layout is done.
    mZoom = ClampToScreen(mZoom);
    mWindow->RetainScaleFactor(mScreenScale * mZoom);
    if (ScrollerViewController* scroller = GetScroller()) scroller->ApplyScaleFactor();
    if (DocWinControllerWin32* controller = mWindow->GetWindowController()) controller->Layout(false);
    ReapplyScrollPosition();
}

float DocWindowOperations::GetMaxZoom() const {
    if (mScreenScale * 4 <= kMaxScaledZoom) return 4.0f;
    // Rounded down to a whole zoom: at a scale of 1.5 the quotient is 2.67 and the largest zoom is
    // 2.
    const float whole = float(std::floor(kMaxScaledZoom / mScreenScale));
    if (whole >= 1.0f) return whole;
    // Above a scale of 4 the whole part is 0, a zoom nothing can be drawn at
    // and that the scroll conversions divide by.
    float largest = kZoomSteps[0];
    // At a scale of 5 the step 0.75 gives 3.75 and is the last that fits. The small margin keeps a
    // step whose product is 4 from being lost to rounding. If none fits, the smallest step stays.
    for (float step : kZoomSteps)
        if (step * mScreenScale <= kMaxScaledZoom + 1e-6) largest = step;
    return largest;
}

float DocWindowOperations::NextZoomIn() const {
    // From 0.5 to 3: the first step above the zoom.
    for (size_t i = 1; i + 1 < std::size(kZoomSteps); ++i)
        if (mZoom < kZoomSteps[i]) return kZoomSteps[i];
    // Reached from a zoom of 3 up. With a screen scale above 1 a zoom of 4 would pass the common
    // limit, so 3 is answered, and SetZoom may still lower it.
    return mScreenScale > 1.0 ? 3.0f : 4.0f;
}

float DocWindowOperations::NextZoomOut() const {
    // Takes the step below the first one that reaches the zoom, so a zoom between steps goes down
    // to its neighbour: both 1.5 and 1.2 lead to 1.
    for (size_t i = 1; i < std::size(kZoomSteps); ++i)
        if (mZoom <= kZoomSteps[i]) return kZoomSteps[i - 1];
    return 3.0f;
}

void DocWindowOperations::ZoomIn() {
    // The window's scale factor includes the screen scale, so at a screen scale of 2 zooming in
    // already stops at a zoom of 2.
    if (mWindow->GetScaleFactor() >= kMaxScaledZoom || IsZoomLocked()) return;
    // An override that answers true takes the place of the built-in zoom. It is asked only once
    // the limit and the lock allow zooming.
    if (GetWindowMenuSets().ExecuteOverride(mWindow, kZoomInCommand)) return;
    SetZoom(NextZoomIn());
}

void DocWindowOperations::ZoomOut() {
    // Not stopped at 400 percent as zooming in is: out of the largest zoom is
    // the way back.
    if (mWindow->GetZoomState().zoom <= kZoomSteps[0] || IsZoomLocked()) return;
    if (GetWindowMenuSets().ExecuteOverride(mWindow, kZoomOutCommand)) return;
    SetZoom(NextZoomOut());
}

bool DocWindowOperations::HandleZoomCommand(uint32_t command) {
    // Here the override is asked before the lock, so it also runs in a window whose zoom is
    // locked. True tells the caller that the override or the lock settled the command; false
    // follows a zoom set here.
    if (GetWindowMenuSets().ExecuteOverride(mWindow, command) || IsZoomLocked()) return true;
    // A command that is neither zoom in nor zoom out sets 100 percent.
    SetZoom(command == kZoomInCommand ? NextZoomIn() : command == kZoomOutCommand ? NextZoomOut() : 1.0f);
    return false;
}

void DocWindowOperations::CancelPausedScript() {
    DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    if (!runtime || !runtime->IsPaused() || !runtime->AllowAbort()) return;
    const Quarn::OVWindowModel* paused = runtime->GetPausedWindow();
    // File users are compared, not windows: a script paused in another window of the same file can
    // be cancelled from here too.
    if (!paused || &paused->GetFileUser() != &mWindow->GetFileUser()) return;
    // The entry is left before the abort, so that when leaving fails the script stays paused and
    // nothing has changed.
    if (Quarn::ActiveObjectBase* active = mWindow->Quarn::OVWindowModel::GetActiveObject())
        if (active->ExitNonDataEntry().IsError()) return;
    runtime->AbortScript();
    mWindow->PerformCommand(kBrowseModeCommand);
}

void DocWindowOperations::ToggleZoom() {
    if (IsZoomLocked()) return;
    // Switches between 100 percent and the last other zoom: from 2 to 1, and the next time back to
    // 2.
    if (mZoom == 1.0f) {
        SetZoom(mPreviousZoom);
        return;
    }
    mPreviousZoom = mZoom;
    SetZoom(1.0f);
}

void DocWindowOperations::SetZoom(float factor) {
    // A factor of 0 asks for a switch: another zoom goes to 1, and 1 goes to the previous zoom.
    if (factor == 0) factor = mZoom != 1.0f ? 1.0f : mPreviousZoom;
    factor = ClampToScreen(factor);
    // Tested after the limit is applied, so asking for more while at the largest zoom only
    // refreshes the scroller and does not leave the entered field.
    if (factor == mZoom) {
        RefreshScroller();
        return;
    }
    // The entered field is left with what was typed in it: a zoom never
    // throws away the user's text.
    if (Quarn::ActiveObjectBase* active = mWindow->Quarn::OVWindowModel::GetActiveObject();
        active && active->IsActive()) {
        const Quarn::DBError error = active->Exit(true);
        // The zoom has not changed yet at this point. The runtime receives the limited factor, and
        // ScaleToTrigger later calls SetZoom with it again.
        if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
            if (DSScriptRuntimeBase* runtime = GetWindowScriptRuntime())
                runtime->CaptureTriggerAction(std::make_unique<ScaleToTrigger>(factor), false);
            return;
        }
        // When the field cannot be left, the old zoom stays.
        if (error.IsError()) return;
    }
    mWindow->RetainScaleFactor(factor);
    // A zoom of 1 is not remembered, so switching away from 100 percent has another zoom to go to.
    if (factor != 1.0f) mPreviousZoom = factor;
    ApplyZoom(factor);
    mWindow->GetRefreshCoordinator().RequestFullRefresh();
}

void DocWindowOperations::ApplyZoom(float factor) {
    if (factor == mZoom) return;
    // The zoom and the window's scale factor are set before the scroller is touched, so that it
    // finds the new values when its bounds and scale are updated.
    mZoom = factor;
    mWindow->RetainScaleFactor(mScreenScale * factor);
    RefreshScroller();
    if (ScrollerViewController* scroller = GetScroller()) scroller->ApplyScaleFactor();
    // What the window shows, counted in layout units, changed with the zoom:
    // objects anchored to the window's edges are placed again.
    if (mWindow->GetUserMode() != DataEntryView::kPreviewMode) mWindow->SetNeedsAutoresize();
}

void DocWindowOperations::ReapplyZoomAndScroll() {
    // The positions below are divided by this factor, so a factor of 0 or less counts as 1.
    const double scale = mWindow->GetScaleFactor() > 0 ? mWindow->GetScaleFactor() : 1.0;
    const ScrollerViewController* scroller = GetScroller();
    const double x = scroller ? std::trunc(scroller->GetHorizontalScrollPosition()) : 0.0;
    // Dividing by the window's factor removes the old scale and multiplying by mZoom applies the
    // new one. A position of 300.7 at a factor of 1.5 is cut to 300, becomes 200 unscaled and then
    // 400 at a zoom of 2. The vertical position goes the same way but keeps its fraction, to
    // 1/65536.
    const int32_t newX = int32_t(std::trunc(std::trunc(x / scale) * mZoom));
    const Coord newY = ToFixedPoint(DocWindowGetScrollY() / scale * mZoom);
    // Notes whether triggers were held already. The hold set next covers the layout, the scroll
    // and the view update, and is released at the end only if it began here, so a caller's own
    // hold lasts.
    const bool held = mWindow->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld);
    mWindow->SetTriggerFlags(Quarn::OVWindowModel::kTriggersHeld);
    if (DocWinControllerWin32* controller = mWindow->GetWindowController()) controller->Layout(false);
    ReapplyScrollPosition(newX, newY);
    if (DocViewController* documentController = mWindow->GetDocViewController()) {
        documentController->SetNeedsUpdate(1);
        if (mWindow->GetUserMode() == DataEntryView::kLayoutMode) documentController->UpdateIfNeeded();
    }
    if (!held) mWindow->ClearTriggerFlags(Quarn::OVWindowModel::kTriggersHeld);
}

void DocWindowOperations::ScrollByKinds(int32_t horizontal, int32_t vertical, int32_t multiplier) {
    // StepDistance reads this member, so the multiplier lengthens line steps but not page steps or
    // moves to an end. It is put back at the end for later calls.
    mLineStep = kLineStep * multiplier;
    if (horizontal != kNoScroll) ScrollBy(int32_t(StepDistance(horizontal, true)), 0);
    if (vertical == kToStart || vertical == kToEnd) {
        // To either end of the document goes back to its left edge as well.
        const ScrollerViewController* scroller = GetScroller();
        const double back =
            scroller ? double(scroller->GetHorizontalScrollMinimum() - scroller->GetHorizontalScrollMaximum())
                     : 0.0;
        // The value is minus the whole horizontal range, which is enough to reach the left edge
        // from wherever the window stands.
        ScrollBy(int32_t(back), StepDistance(vertical, false));
    } else if (vertical != kNoScroll) {
        ScrollBy(0, StepDistance(vertical, false));
    }
    mLineStep = kLineStep;
}

// Distances toward the start are negative. Moves to an end use the whole range, not the part that
// is left: from 120 in a range of 0 to 500, kToStart leads to -380, and nothing in this class
// brings that back into range.
Coord DocWindowOperations::StepDistance(int32_t kind, bool horizontal) const {
    const ScrollerViewController* scroller = GetScroller();
    if (!scroller) return 0;
    const double extent =
        horizontal ? double(scroller->GetHorizontalScrollMaximum() - scroller->GetHorizontalScrollMinimum())
                   : double(GetVerticalScrollMaximum() - GetVerticalScrollMinimum());
    switch (kind) {
    case kToStart:
        return -extent;
    case kToEnd:
        return extent;
    case kLineBack:
        return -mLineStep;
    case kLineForward:
        return mLineStep;
    case kPageBack:
        return -GetPageExtent(horizontal);
    case kPageForward:
        return GetPageExtent(horizontal);
    default:
        return 0;
    }
}

void DocWindowOperations::ScrollBy(int32_t dx, Coord dy) {
    // An axis with no distance is not set at all. The horizontal position is read in whole units,
    // so a move along it drops a fraction: 12.8 moved by 10 becomes 22.
    if (dx != 0) SetScrollX(DocWindowGetScrollX() + dx);
    if (dy != 0) SetScrollY(DocWindowGetScrollY() + dy);
}

int32_t DocWindowOperations::DocWindowGetScrollX() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? int32_t(std::trunc(scroller->GetHorizontalScrollPosition())) : 0;
}

Coord DocWindowOperations::DocWindowGetScrollY() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? scroller->GetVerticalScrollPosition() : Coord{0};
}

Coord DocWindowOperations::GetVerticalScrollMaximum() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? scroller->GetVerticalScrollMaximum() : Coord{0};
}

Coord DocWindowOperations::GetVerticalScrollMinimum() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? scroller->GetVerticalScrollMinimum() : Coord{0};
}

int16_t DocWindowOperations::GetPageExtent(bool horizontal) const {
    // In the scroll view's units: a page is what the window shows at any zoom.
    const ScrollerViewController* scroller = GetScroller();
    const Quarn::CoordRect bounds = scroller ? scroller->GetScrollableBounds() : Quarn::CoordRect{};
    // The window's extent is cut to a whole number, so a page of 640.5 units scrolls by 640.
    return int16_t(horizontal ? bounds.width : bounds.height);
}

void DocWindowOperations::SetScrollX(Coord x) {
    if (ScrollerViewController* scroller = GetScroller()) scroller->SetHorizontalScrollPosition(float(x));
}

void DocWindowOperations::SetScrollY(Coord y) {
    if (ScrollerViewController* scroller = GetScroller()) scroller->SetVerticalScrollPosition(y);
}

void DocWindowOperations::RefreshScroller() {
    ScrollerViewController* scroller = GetScroller();
    if (!scroller) return;
    // The bounds are brought up to date before the scroll view is asked to draw again.
    scroller->UpdateDocumentBounds();
    if (ScrollView* scrollView = scroller->GetScrollView()) scrollView->NeedsDisplay(false);
}

// A coordinate that is left out keeps its present position. That position is read after the
// document bounds are updated and then set again, so the scroller applies it to the new bounds.
void DocWindowOperations::ReapplyScrollPosition(std::optional<int32_t> x, std::optional<Coord> y) {
    // Preview is left out here, as it is in ApplyZoom.
    if (mWindow->GetUserMode() != DataEntryView::kPreviewMode) mWindow->SetNeedsAutoresize();
    ScrollerViewController* scroller = GetScroller();
    if (!scroller) return;
    scroller->UpdateDocumentBounds();
    const double newX = x ? double(*x) : std::trunc(double(scroller->GetHorizontalScrollPosition()));
    const Coord newY = y ? ToFixedPoint(*y) : DocWindowGetScrollY();
    scroller->SetHorizontalScrollPosition(float(newX));
    scroller->SetVerticalScrollPosition(newY);
}

// True means the key was used here, false leaves it to the caller. Keys with a fixed meaning are
// tried first; digits and editing keys are taken only while text is being entered.
bool DocWindowOperations::HandleKey(const ViewEvent& event) {
    // The window's key rules number the kinds, a function key by its own number.
    const int32_t number = XGetKeyDownNumber(event);
    const XKeyDownType kind = XGetKeyDownType(event);
    DSActiveObjectBase* active = mWindow->GetActiveObject();
    const bool activeText = active && mWindow->HasActiveText();
    DocWinControllerWin32* controller = mWindow->GetWindowController();
    switch (number) {
    case kKeyEscape:
        if (activeText)
            (void)active->ExitNonDataEntry();
        else if (controller)
            controller->FocusQuickFind();
        return true;
    case kKeyEnter:
    case kKeyReturn:
        (void)DocWindowContinue(false, false);
        return true;
    case kStatusCommandKeyNumber:
        // With the status area hidden the key is not used up and stays available to the caller.
        if (!mWindow->IsStatusAreaVisible()) return false;
        if (controller) controller->RunStatusCommandA();
        return true;
    case kZoomKeyNumber:
        if (event.modifiers & ViewEvent::kShift)
            ZoomOut();
        else
            ZoomIn();
        return true;
    default:
        break;
    }
    const bool digit = kind == kKeyCharacter && event.character >= u'0' && event.character <= u'9';
    // These ranges depend on the order of the key kinds: left to down arrow, and forward delete to
    // clear, must stay consecutive.
    const bool editing =
        (kind >= kKeyLeftArrow && kind <= kKeyDownArrow) || (kind >= kKeyForwardDelete && kind <= kKeyClear);
    if (!activeText || !(digit || editing)) return false;
    if (digit) {
        // A page or record number has at most 7 digits.
        Quarn::unistring text;
        const int32_t length = mWindow->GetText(text, 0, -1);
        int32_t start = 0;
        int32_t end = 0;
        mWindow->GetSelection(start, end);
        // A typed digit replaces the selection, so the selected characters are taken off the
        // length.
        if (length + start - end >= kMaxNumberDigits) {
            XSound::SysBeep(1);
            return true;
        }
    }
    (void)active->HandleKey(event);
    return true;
}

namespace {

// A script paused in another file's window goes on from there, not from here.
Quarn::DBError ResumePausedScript(DSScriptRuntimeBase& runtime, const Quarn::OVFileUser& file) {
    const Quarn::ScriptStackElement* frame = runtime.GetCurrentStackFrame();
    if (!frame || frame->fileUser != &file) return Quarn::DBError(kNotAvailableError);
    const Quarn::DBError error = runtime.ResumeScript();
    // The debug state is announced whether or not the script could go on.
    runtime.OnDebugStateChange();
    return error;
}

} // namespace

// Leaves the entry first, then resumes the paused script or performs the find. A paused script
// comes before find mode: while one is paused, the requests are not performed. With neither there
// is nothing to continue, and the error says so.
Quarn::DBError DocWindowOperations::DocWindowContinue(bool constrain, bool extend) {
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    const bool paused = runtime && runtime->IsTrulyPaused();
    Quarn::DBError error;
    if (!paused && mWindow->GetUserMode() != DataEntryView::kFindMode) {
        error = Quarn::DBError(kNotAvailableError);
    } else if (Quarn::ActiveObjectBase* active = mWindow->Quarn::OVWindowModel::GetActiveObject()) {
        error = active->ExitNonDataEntry();
        // An entry still active after the exit has its field saved, so that the script or the find
        // works with what was typed. An error in either step stops both.
        if (!error.IsError() && active->IsActive()) error = active->SaveField();
    }
    if (!error.IsError()) {
        // In find mode the requests are performed; the window has answered a
        // failed find already.
        if (paused) {
            error = ResumePausedScript(*GetWindowScriptRuntime(), mWindow->GetFileUser());
        } else if (mWindow->GetUserMode() != DataEntryView::kFindMode) {
            // The mode is read again here in case leaving the entry has changed it.
            error = Quarn::DBError(kNotAvailableError);
        } else {
            error = mWindow->FindRecords(constrain, extend);
            // A find performed counts among the recent finds even when it
            // found nothing or the user cancelled its alert.
            const int32_t code = error.GetError();
            if (code == 0 || code == Quarn::DBError::kNoRecordsMatch || code == Quarn::DBError::kUserCancel) {
                if (WindowApplication* app = GetWindowApplication())
                    app->GetFindsMenuCache().AddRecentFind(mWindow);
            }
        }
    }
    ReportError(error);
    return error;
}

// A mode that has no position, or preview without a controller, leaves both numbers as they were,
// so callers set them to 0 first.
void DocWindowOperations::DocWindowGetPosition(int64_t& current, int64_t& total) const {
    switch (mWindow->GetUserMode()) {
    case DataEntryView::kFindMode:
        // Find mode's rows are its requests.
        current = int64_t(mWindow->GetCurrentRequest());
        total = int64_t(mWindow->GetRequestCount());
        break;
    case DataEntryView::kBrowseMode: {
        const Quarn::DBRecordCursor* cursor = mWindow->GetCursor();
        const Quarn::DBRowSet* rows = mWindow->GetRowSet();
        // Without a valid record the position is 0, so a step forward from there leads to row 1.
        current = cursor && cursor->IsValid() ? int64_t(cursor->GetRowOffset()) : 0;
        total = rows ? int64_t(rows->GetRowCount()) : 0;
        break;
    }
    case DataEntryView::kPreviewMode: {
        IDocPreviewController* preview = mWindow->GetActivePreviewController();
        if (!preview) break;
        current = preview->GetCurrentPage();
        total = preview->GetPageCount(false);
        break;
    }
    default:
        break;
    }
}

Quarn::DBError DocWindowOperations::DocWindowGotoRecordOrPage(int64_t target, bool clampToLast) {
    const int32_t mode = mWindow->GetUserMode();
    int64_t current = 0;
    int64_t total = 0;
    DocWindowGetPosition(current, total);
    IDocPreviewController* preview =
        mode == DataEntryView::kPreviewMode ? mWindow->GetActivePreviewController() : nullptr;
    // Both numbers become the marker, because the limit on the next line would otherwise cut the
    // target back to the old total.
    if (clampToLast && preview && preview->IsPaginationComplete() && target > total)
        target = total = DSDocPreviewControllerBase::kLastPage;
    // The lower limit is applied last, so the target is 1 even when the total is 0. Of 40 records,
    // 55 becomes 40 and -2 becomes 1.
    target = std::max<int64_t>(std::min(target, total), 1);
    Quarn::DBError error;
    if (target != current) {
        if (mode == DataEntryView::kBrowseMode || mode == DataEntryView::kFindMode)
            error = mWindow->SelectRow(uint64_t(target));
        else if (preview)
            (void)mWindow->GotoPreviewPage(target); // the last-page marker stops at the last page
    }
    // Done also when nothing moved or the move failed, so that the status area is brought back to
    // the real position.
    if (WindowStatus* status = mWindow->GetWindowStatus()) {
        status->InvalidateAllCommands();
        status->NotifyRecordChanged();
    }
    // The runtime keeps the limited target together with the mode it was meant for, and
    // NavigateTrigger repeats the move from them.
    if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
        if (DSScriptRuntimeBase* runtime = GetWindowScriptRuntime())
            runtime->CaptureTriggerAction(std::make_unique<NavigateTrigger>(mode, target), false);
    }
    ReportError(error);
    return error;
}

// Dropped when the mode has changed since, because the same number would then mean a record where
// a page or request was meant. The target is limited again, to the total at that time.
void NavigateTrigger::PerformAction(Quarn::OVWindowModel& window) {
    auto* document = dynamic_cast<OVDocWindow*>(&window);
    if (document && document->GetUserMode() == mUserMode)
        (void)document->GetOperations().DocWindowGotoRecordOrPage(mTarget, false);
}

void DocWindowOperations::SetCurrentTool(int32_t tool, bool sticky) {
    // Going back from the pointer takes up the remembered tool and its stickiness; from another
    // tool it takes the pointer and remembers that tool. Two calls in a row therefore return to
    // the tool first held.
    if (tool == kGoBackTool) {
        const bool back = mTool == kPointerTool;
        // Copied before the lines below overwrite the remembered tool with the current one.
        const int32_t previous = mPreviousTool;
        const bool previousSticky = mPreviousSticky;
        mPreviousTool = mTool;
        mPreviousSticky = mToolSticky;
        tool = back ? previous : kPointerTool;
        if (back) sticky = previousSticky;
    } else if (tool != mPreviousTool) {
        mPreviousTool = mTool;
        mPreviousSticky = mToolSticky;
    }
    // The pointer stays in hand whatever was asked; another tool does so on request or by the
    // preference.
    mToolSticky =
        sticky || tool == kPointerTool || (GetApplicationPreferences() & kStickyLayoutToolsPreference);
    // The format painter is one tool of the application's, held by one window at a time.
    if (WindowApplication* app = GetWindowApplication()) {
        // The painter picks up what is selected as it is taken.
        if (tool == OVDocWindow::kFormatPainterTool)
            app->ArmFormatPainter(*mWindow, mToolSticky, mTool != OVDocWindow::kFormatPainterTool);
        else
            app->DisarmFormatPainter();
    }
    // Replaced only now, because arming the painter above needs to know whether the painter was
    // already the tool.
    mTool = tool;
    // The cursor is updated in the front window, which need not be this object's own.
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) front->UpdateCursor();
    RefreshStatusModel();
}

// Goes through the whole of SetZoom again, so the factor is limited by the screen scale of that
// moment and an entered field is left first.
void ScaleToTrigger::PerformAction(Quarn::OVWindowModel& window) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->GetOperations().SetZoom(mFactor);
}
