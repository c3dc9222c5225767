/*
 * Forwards what a content view receives: drawing goes to the content controller, while text input,
 * composition and the wheel go to the window's proxy. SetTextInputTarget sets both pointers
 * together; either may be null, so the handlers test before forwarding. Mouse presses and moves do
 * their side work and still return false, whereas a forwarded wheel event returns true.
 */
#include "docwindow/auxviews/CVContentView.h"

#include "docwindow/controllers/OVContentViewController.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "ovengine/OVLayout.h"
#include "platkit/XSound.h"
#include "ui/dialogs/BusyCursor.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"
#include "win/WinToolTip.h"

void CVContentView::Init(bool) {
    mInitFlag = false;
}

void CVContentView::SetTextInputTarget(OVDocWindowProxy* proxy, OVContentViewController* controller) {
    mProxy = proxy;
    mContentController = controller;
}

void CVContentView::DrawView(IGraphics&, const Quarn::CoordRect& dirty) {
    // The view paints nothing itself; without a controller the dirty area is left untouched.
    if (mContentController) mContentController->UpdateInRect(dirty);
}

bool CVContentView::OnKeyDown(const ViewEvent& event) {
    // In a host window the host hands each key to the window once, typed
    // characters by their character message: the key goes on up to it.
    if (dynamic_cast<TopLevelViewWin32*>(GetTopLevelView())) return false;
    return mProxy && mProxy->HandleTextInputKey(event);
}

bool CVContentView::WillDisplayTextInputCandidates() {
    return mProxy && mProxy->UsesInlineInput();
}

bool CVContentView::TextEditingIsAvailable() {
    return mProxy && mProxy->IsTextFieldActive();
}

void CVContentView::OnIMECompositionStart() {
    if (mProxy) mProxy->BeginComposition();
}

bool CVContentView::OnIMECompositionEnd() {
    return mProxy && mProxy->EndComposition();
}

void CVContentView::ShouldRepositionIMECompositionWindows() {
    if (mProxy) mProxy->PlaceCompositionWindow();
}

void CVContentView::OnPositionableIMECandidateWindowOpen(int32_t value) {
    if (mProxy) mProxy->UpdateCompositionPosition(value);
}

int32_t CVContentView::OnPositionableIMECandidateWindowClose() {
    if (mProxy) mProxy->GetActiveObjectKind();
    return 0;
}

int32_t CVContentView::GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) {
    if (mProxy) return mProxy->GetText(text, start, end);
    text.clear();
    return 0;
}

void CVContentView::GetSelectedTextRange(int32_t& start, int32_t& end) {
    // Without a proxy both outputs keep the caller's values, unlike GetTextContentInRange, which
    // clears its text.
    if (mProxy) mProxy->GetSelection(start, end);
}

void CVContentView::GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) {
    if (mProxy)
        mProxy->GetTextBounds(rect);
    else
        rect = {};
}

void CVContentView::OnTextInsertion(const TextInput& input) {
    if (mProxy) mProxy->InsertText(input);
}

void CVContentView::OnSetMarkedText(const TextComposition& composition) {
    if (mProxy) mProxy->UpdateComposition(composition);
}

bool CVContentView::OnMouseDown(const ViewEvent&) {
    if (!mProxy) return false;
    // The keys go where the user last pressed.
    SetKeyboardCapture();
    // The press has already taken the keyboard by now, even when the window refuses the user's
    // action and only beeps.
    if (!mProxy->CanUserAct()) XSound::SysBeep(1);
    return false;
}

bool CVContentView::OnMouseMove(const ViewEvent& event) {
    TrackPointer(event.location);
    return false;
}

bool CVContentView::OnMouseUp(const ViewEvent& event) {
    TrackPointer(event.location);
    return false;
}

bool CVContentView::OnMouseDrag(const ViewEvent& event) {
    TrackPointer(event.location);
    return false;
}

bool CVContentView::OnScrollWheel(const ViewEvent& event) {
    if (!mProxy) return false;
    IView* top = GetTopLevelView();
    // The event's location is in this view's coordinates and the proxy is given a point in the
    // top-level view's; with no top-level view it goes on unconverted.
    const Quarn::CoordPoint point = top ? ConvertPointToView(event.location, top) : event.location;
    mProxy->OnScrollWheel(point, event.wheelDelta.x, event.wheelDelta.y, 0,
                          (event.modifiers & ViewEvent::kControl) != 0, 0);
    return true;
}

void CVContentView::TrackPointer(Quarn::CoordPoint) {
    // Called for moves, drags and releases alike, so each condition that fails simply leaves the
    // cursor as it is.
    if (!mContentController || !mProxy) return;
    // Nothing follows the pointer while a script or a sheet holds the window.
    if (mProxy->GetCoreUserMode() == 3 || !mProxy->CanUserAct()) return;
    OVDocWindow& window = mProxy->GetWindow();
    if (window.IsDocumentModal()) return;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (layout && layout->GetLayoutAccess() == 1) SetCursorKind(kArrowCursor);
}

void SetViewScale(IView* view, double sx, double sy) {
    if (!view) return;
    // The present transform is read first so that only its two scale factors change and its other
    // components survive.
    ViewAffineTransform transform = view->GetAffineTransform();
    transform.sx = sx;
    transform.sy = sy;
    view->SetAffineTransform(transform);
}

void ShowTrackingToolTip(const Quarn::unistring& text, IView* view, Quarn::CoordPoint point) {
    auto* top = view ? dynamic_cast<TopLevelViewWin32*>(view->GetTopLevelView()) : nullptr;
    // The point comes in the view's coordinates and is converted for the host window that shows
    // the tip. A null view, or one under another kind of top-level view, shows nothing.
    if (top) top->ShowTrackingToolTip(text, view->ConvertPointToView(point, top));
}

void HideTrackingToolTip() {
    Win::HideTrackingToolTip();
}
