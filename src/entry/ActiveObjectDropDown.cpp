/*
 * Opens, places, commits and closes the one drop-down window that hangs under the entered field,
 * and feeds it or the field the keys typed meanwhile. Work that cannot be done at once is left as
 * a flag: a close asked for while the window is busy, or an open asked for before the object has a
 * view. DoIdle picks these flags up, closing before opening. The window belongs to mDropDown, and
 * DestroyDropDown is where it is given up, together with the popup-open flag. Coordinates go from
 * the object's view to the screen through GetDropDownAnchorRect and MapAnchorToScreen.
 */
#include "dbcore/DBValueListCatalog.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "entry/DocWindowKeys.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/CWinKeyDownEvent.h"
#include "platkit/XText.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <vector>

namespace {

// A missing layout object arrives here as -1 and so counts as having no drop-down.
bool HasDropDown(int32_t displayType) {
    return displayType == Quarn::FieldLayoutObject::kDropDownList ||
           displayType == Quarn::FieldLayoutObject::kDropDownCalendar;
}

} // namespace

// Counts a window that exists but is hidden, unlike IsDropDownShown, and the field's pop-up menu
// as well.
bool ActiveObject::HasOpenPopup() const {
    return mDropDown != nullptr || mFieldPopupMenu != nullptr || HasFlag(kPopupOpenFlag);
}

bool ActiveObject::IsDropDownShown() const {
    return mDropDown && mDropDown->IsVisible();
}

void ActiveObject::DestroyDropDown() {
    // The member is emptied before Hide runs, so code called back from Hide finds no drop-down and
    // cannot destroy it twice. The window itself lives until this function returns.
    std::unique_ptr<PopupWindow> window = std::move(mDropDown);
    SetFlag(kPopupOpenFlag, false);
    if (window) window->Hide(false);
}

void ActiveObject::OpenDropDown(bool activate) {
    if (!IsApplicationActive()) return;
    const Quarn::LayoutObject* object = GetLayoutObj();
    const int32_t display = object ? Quarn::FieldLayoutObject::DisplayTypeOf(*object) : -1;
    const bool typeAhead = HasFlag(kAutoCompleteFlag);
    // An edit box passes only while it completes from its value list; it then asks the maker for
    // kEditBox instead of its own display type.
    if (!HasDropDown(display) && !typeAhead) return;
    DestroyDropDown();
    ActiveObjectView* view = GetActiveObjectView();
    // Without a view to hang under, the window opens once the view is there.
    if (!view || !view->GetActiveView()) {
        SetFlag(kOpenDropDownAtIdleFlag, true);
        return;
    }
    const Quarn::CoordRect anchor = GetDropDownAnchorRect();
    mDropDown = mDropDownMaker(*this, HasDropDown(display) ? display : Quarn::FieldLayoutObject::kEditBox);
    if (!mDropDown) return;
    SetFlag(kPopupOpenFlag, true);
    mDropDown->Show(anchor, true);
    if (activate) mDropDown->Refresh();
    // With a mere caret the field's text is deactivated while the list is open; CloseDropDown
    // activates it again. Selected text, or typing ahead, keeps the text active.
    if (mText && mText->GetSelectionStart() == mText->GetSelectionEnd() && !typeAhead) mText->Deactivate();
}

void ActiveObject::CloseDropDown(bool clearPending, bool clearSubset) {
    // A busy window is inside one of its own callbacks, and destroying it would pull the object
    // from under the running code. DoIdle repeats the close.
    if (mDropDown && mDropDown->IsBusy()) {
        SetFlag(kCloseDropDownAtIdleFlag, true);
        return;
    }
    SetFlag(kOpenDropDownAtIdleFlag, false);
    const bool hadWindow = mDropDown != nullptr;
    DestroyDropDown();
    if (hadWindow && mText) mText->Activate();
    // What was typed no longer waits for a completion; a list opened later
    // shows all its values, not the ones the typing matched.
    if (clearPending) mAutoCompletePending = false;
    if (clearSubset && HasValueListIter()) GetValueListIter()->ClearSubset();
}

void ActiveObject::ClosePopupWindow(bool clearTypeAhead, bool clearSubset) {
    CloseDropDown(clearTypeAhead, clearSubset);
}

void ActiveObject::ToggleDropDown() {
    if (mDropDown) {
        DestroyDropDown();
        return;
    }
    OpenDropDown(true);
}

bool ActiveObject::RepositionDropDown() {
    if (!IsDropDownShown()) return false;
    // The same window is shown again at the new place, not made anew by the maker.
    const Quarn::CoordRect anchor = GetDropDownAnchorRect();
    mDropDown->Hide(false);
    mDropDown->Show(anchor, false);
    return true;
}

void ActiveObject::DeferDropDownReopen() {
    if (!IsDropDownShown()) return;
    CloseDropDown(false, false);
    // Set after the close, because CloseDropDown clears this flag.
    SetFlag(kOpenDropDownAtIdleFlag, true);
}

void ActiveObject::CommitOpenDropDown() {
    if (mDropDown) (void)mDropDown->CommitSelection();
}

bool ActiveObject::RedrawDropDown() {
    if (!IsDropDownShown()) return false;
    mDropDown->Redraw(0, 0);
    return true;
}

bool ActiveObject::CommitDropDownIfShown() {
    return !IsDropDownShown() || mDropDown->CommitSelection();
}

bool ActiveObject::TypeFromDropDown(const Quarn::unistring& text) {
    DSDocWindow* window = GetDocWindow();
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    // Nothing is typed while a script runs, as in the field itself.
    if (!window || GetKind() != kTextKind || (runtime && runtime->IsRunning())) return false;
    // The sequence number tells whether the text really changed; input that left the text alone
    // gives false.
    const uint64_t before = GetTextSequence();
    TextInput input;
    input.text = text;
    window->InsertText(input);
    return GetTextSequence() != before;
}

void ActiveObject::ReplayKeyDown(const CWinKeyDownEvent& key) {
    DSDocWindow* window = GetDocWindow();
    uint32_t code = 0;
    if (!window || !key.GetVirtualKeyCode(code)) return;
    ViewEvent event{ViewEvent::Kind::KeyDown};
    event.virtualKey = code;
    if (key.IsShiftKeyDown()) event.modifiers |= ViewEvent::kShift;
    if (key.IsControlKeyDown()) event.modifiers |= ViewEvent::kControl;
    if (key.IsOptionKeyDown()) event.modifiers |= ViewEvent::kAlt;
    // The event borrows the key, which must outlive the OnKeyDown call.
    event.platformEvent = &key;
    (void)window->OnKeyDown(event);
}

void ActiveObject::DoIdle() {
    const DSDocWindow* window = GetDocWindow();
    // A data-entry text field waits until its window has active text; until then both flags stay
    // set for a later pass.
    if (GetKind() == kTextKind && (GetOwner() != kDataEntryOwner || !window || window->HasActiveText())) {
        if (HasFlag(kCloseDropDownAtIdleFlag)) {
            SetFlag(kCloseDropDownAtIdleFlag, false);
            int32_t move = kPopupStay;
            std::vector<DropDownInput> pending;
            if (mDropDown) {
                // Move and pending input are taken out first, since closing destroys the window
                // that holds them.
                move = mDropDown->GetExitMove();
                pending = mDropDown->TakePendingInput();
            }
            // A refused commit leaves the window open.
            if (CommitDropDownIfShown()) CloseDropDown(false, false);
            if (!pending.empty()) {
                for (const DropDownInput& input : pending) {
                    if (input.key)
                        ReplayKeyDown(*input.key);
                    else
                        (void)TypeFromDropDown(input.text);
                }
                // Replayed input takes the place of the exit move, and an open request it raises
                // waits for the next pass.
                return;
            }
            if (move != kPopupStay) (void)GotoNextObject(*this, move == kPopupNextObject);
        }
        if (HasFlag(kOpenDropDownAtIdleFlag)) {
            SetFlag(kOpenDropDownAtIdleFlag, false);
            OpenDropDown(true);
        }
    } else if (GetKind() == kPopupMenuKind && HasFlag(kOpenDropDownAtIdleFlag)) {
        SetFlag(kOpenDropDownAtIdleFlag, false);
        OpenFieldPopupMenu();
    }
}

Quarn::CoordRect ActiveObject::GetDropDownAnchorRect() const {
    const ActiveObjectView* view = GetActiveObjectView();
    const LayoutObjectView* objectView = view ? view->GetActiveView() : nullptr;
    if (!objectView) return {};
    Quarn::CoordRect frame = objectView->GetBounds();
    // What shows of the object, keeping its sides; a frame past the view's
    // right edge is moved back left by the excess.
    Quarn::CoordRect visible;
    if (objectView->GetVisibleBounds_Accurate(visible)) {
        // Only top and bottom are cut. A frame at y 100, 40 high, with the visible part starting
        // at 110 and ending at 210, becomes y 110, 30 high; with no overlap the height is 0.
        const Quarn::Coord top = std::max(frame.y, visible.y);
        const Quarn::Coord bottom = std::min(frame.y + frame.height, visible.y + visible.height);
        frame.y = top;
        frame.height = std::max<Quarn::Coord>(bottom - top, 0);
    }
    return frame;
}

bool ActiveObject::MapAnchorToScreen(const Quarn::CoordRect& anchor, RECT& screen, RECT& monitor) const {
    const ActiveObjectView* view = GetActiveObjectView();
    LayoutObjectView* objectView = view ? view->GetActiveView() : nullptr;
    const DSDocWindow* window = GetDocWindow();
    IView* top = objectView ? objectView->GetTopLevelView() : nullptr;
    const Quarn::CoordRect local =
        top ? objectView->GetBoundingRectOfRectInTermsOfView(anchor, nullptr) : Quarn::CoordRect{};
    Quarn::CoordPoint topLeft;
    Quarn::CoordPoint bottomRight;
    // Both corners are mapped, so the screen size follows from the mapping too. On failure neither
    // output is written.
    if (!window || !window->MapTopLevelToScreen(top, {local.x, local.y}, topLeft) ||
        !window->MapTopLevelToScreen(top, {local.x + local.width, local.y + local.height}, bottomRight))
        return false;
    screen = RECT{LONG(topLeft.x), LONG(topLeft.y), LONG(bottomRight.x), LONG(bottomRight.y)};
    monitor = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return true;
}
