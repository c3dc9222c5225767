/*
 * Implements a flat push button with an optional image and text label, on top of a control that
 * keeps a list of callbacks. A left press sets mMouseDown and mPressed, a drag updates mPressed as
 * the pointer leaves and returns, and a release over the button calls Fire, which runs the
 * callbacks. Buttons set to fire on mouse down call Fire at the press instead. The label is a
 * child view made on the first SetLabel, so the text and style are also kept in members.
 */
#include "docwindow/auxviews/CrudePushButtonLikeView.h"

#include "basekit/RefCountedObj.h"
#include "layout/objects/TextView.h"
#include "layout/render/ContainerRenderer.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::CoordRect;

namespace {

constexpr igColor kFace = igColor::kWhite;
constexpr igColor kEdge{0.725f, 0.725f, 0.725f, 1};
constexpr igColor kPressedShade{0.7f, 0.7f, 0.7f, 0.5f};
constexpr igColor kDisabledShade{0.85f, 0.85f, 0.85f, 0.7f};
// The label view follows the button's width and height.
constexpr uint32_t kLabelAutoresizing = IView::kWidthSizable | IView::kHeightSizable;

} // namespace

void CrudeActionControlView::InitControlWithFrame(Quarn::CoordPoint position, Quarn::CoordSize size) {
    InitControl();
    SetFrame({position.x, position.y, size.width, size.height});
}

void CrudeActionControlView::InvokeCallbacks() {
    // A callback may add another; those registered now are the ones that hear it.
    const std::vector<Callback> callbacks = mCallbacks;
    for (const Callback& callback : callbacks) callback(*this);
}

CrudePushButtonLikeView::CrudePushButtonLikeView(ITextReferenceIGraphicsProvider* textGraphicsProvider,
                                                 int32_t value)
    : mTextGraphicsProvider(textGraphicsProvider), mValue(value) {}

CrudePushButtonLikeView::~CrudePushButtonLikeView() {
    // Balances the RetainView made when SetLabel created the label; a button that never had text
    // has nothing to release.
    if (mLabelView) {
        mLabelView->DetachOwner();
        mLabelView->Release();
    }
}

void CrudePushButtonLikeView::SetDisabled(bool disabled) {
    if (disabled == mDisabled) return;
    mDisabled = disabled;
    // Drops a press in progress, so a button enabled again under a held mouse neither shows as
    // pressed nor fires on release.
    if (disabled) mPressed = mMouseDown = false;
    if (GetParent()) Redraw();
}

void CrudePushButtonLikeView::Redraw() {
    NeedsDisplay(true);
}

void CrudePushButtonLikeView::SetImageNamed(const std::string& name) {
    mImage = ContainerRenderer::LoadImageFromResourceModule(name);
    if (GetParent()) Redraw();
}

// Leaves one unit free at the top and at the right, where DrawButton puts the edge lines. A 20 by
// 16 button gives a label at (0, 1), 19 wide and 15 high, and the clamps keep a tiny button from
// getting a negative size.
CoordRect CrudePushButtonLikeView::LabelFrame() const {
    const CoordRect bounds = GetBounds();
    return {bounds.x, bounds.y + 1, std::max(0.0, double(bounds.width) - 1), std::max(0.0, double(bounds.height) - 1)};
}

void CrudePushButtonLikeView::SetLabel(const Quarn::unistring& text, Quarn::OVWindowModel& window) {
    mLabel = text;
    // The text view is created once; later calls replace its text. It takes the style stored at
    // that time, so SetLabelStyle works before or after this.
    if (!mLabelView) {
        mLabelView = new TextView(nullptr, &window, mTextGraphicsProvider, true);
        // One reference goes to autorelease and the retained one is the button's own, released in
        // the destructor.
        Viewkit::AutoReleaseView(mLabelView);
        Viewkit::RetainView(mLabelView);
        mLabelView->Init(nullptr);
        mLabelView->SetFrame(LabelFrame());
        mLabelView->SetAutoresizingMask(kLabelAutoresizing);
        if (XText* label = mLabelView->GetText()) {
            label->SetDefaultCharStyle(mLabelStyle);
            label->SetAlignment(XText::kAlignCenter);
        }
        AddChild(mLabelView);
    }
    ShowLabel();
}

void CrudePushButtonLikeView::SetLabelStyle(const XCharStyle& style) {
    mLabelStyle = style;
    if (!mLabelView) return;
    if (XText* label = mLabelView->GetText()) label->SetDefaultCharStyle(mLabelStyle);
    // Sets the text again after the default style has changed, so the label is rebuilt and redrawn
    // with it.
    ShowLabel();
}

void CrudePushButtonLikeView::ShowLabel() {
    if (!mLabelView) return;
    mLabelView->SetTextContent(mLabel);
    mLabelView->TextChanged(mLabelView->GetText(), true);
    mLabelView->NeedsDisplay(true);
}

void CrudePushButtonLikeView::SetFrame(const CoordRect& frame) {
    CrudeActionControlView::SetFrame(frame);
    if (mLabelView) mLabelView->SetFrame(LabelFrame());
}

bool CrudePushButtonLikeView::HitTestButton(Quarn::CoordPoint point) const {
    return GetBounds().Contains(point);
}

IView* CrudePushButtonLikeView::HitTest(Quarn::CoordPoint point) {
    // Returns the button itself, so a click on the label goes to the button and not to the text
    // view.
    return IsVisible() && HitTestButton(point) ? this : nullptr;
}

void CrudePushButtonLikeView::DrawView(IGraphics& graphics, const CoordRect&) {
    DrawButton(graphics);
}

void CrudePushButtonLikeView::DrawButton(IGraphics& graphics) {
    CoordRect r = GetBounds();
    graphics.SaveState();
    graphics.SetFillColor(kFace);
    graphics.FillRect(r);
    graphics.SetStrokeColor(kEdge);
    graphics.SetStrokeWidth(1);
    // The half-unit offset centres a stroke of width 1 on the first row, so it covers y to y + 1
    // instead of straddling the boundary. The right edge does the same with the last column.
    graphics.StrokeLine({r.x, r.y + 0.5}, {r.Right(), r.y + 0.5});
    graphics.StrokeLine({r.Right() - 0.5, r.y}, {r.Right() - 0.5, r.Bottom()});
    // From here on, r is the face inside the edge lines, the same area LabelFrame gives the text.
    r = {r.x, r.y + 1, std::max(0.0, double(r.width) - 1), std::max(0.0, double(r.height) - 1)};
    if (mPressed && mMouseDown && !mDisabled) {
        graphics.SetFillColor(kPressedShade);
        graphics.FillRect(r);
    }
    if (mImage) {
        const double width = mImage->GetWidth(), height = mImage->GetHeight();
        // Centring can land between pixels and blur the image: 12 by 12 in a 20 by 16 button gives
        // (3.5, 2.5), which is then snapped to the nearest physical pixel.
        const Quarn::CoordPoint origin = SnapPointToPhysicalPixelBoundary_Nearest(
            {r.x + (double(r.width) - width) / 2, r.y + (double(r.height) - height) / 2});
        graphics.DrawImage(mImage.get(), {origin.x, origin.y, width, height});
    }
    // Painted after the image so that it dims the image too. Indicators turn mDisabledShade off to
    // look normal while disabled.
    if (mDisabledShade && mDisabled) {
        graphics.SetFillColor(kDisabledShade);
        graphics.FillRect(r);
    }
    graphics.RestoreState();
}

void CrudePushButtonLikeView::Fire() {
    // A callback may change the window around the button (a zoom lays the
    // toggle area out again); the button stays until it is done.
    Quarn::RefCountedObjPtr<IView> hold(this);
    // The pressed look is cleared before the callbacks, which may take long or open a menu.
    mPressed = false;
    Redraw();
    InvokeCallbacks();
}

bool CrudePushButtonLikeView::OnMouseDown(const ViewEvent& event) {
    // Other mouse buttons and disabled buttons still count the event as handled, so it has no
    // effect here.
    if (event.button != ViewEvent::kLeftButton || mDisabled) return true;
    mMouseDown = mPressed = true;
    Redraw();
    if (mFireOnMouseDown) Fire();
    return true;
}

bool CrudePushButtonLikeView::OnMouseDrag(const ViewEvent& event) {
    if (!mMouseDown || mDisabled) return true;
    const bool pressed = HitTestButton(event.location);
    // Redraws just when the pointer crosses the button's edge, not on each move.
    if (pressed == mPressed) return true;
    mPressed = pressed;
    Redraw();
    return true;
}

bool CrudePushButtonLikeView::OnMouseUp(const ViewEvent& event) {
    if (event.button != ViewEvent::kLeftButton || mDisabled) return true;
    // Saved because mMouseDown is cleared before Fire. A release fires if the press began here and
    // the pointer is still over the button; one that fired at the press must not fire again.
    const bool wasDown = mMouseDown;
    mMouseDown = false;
    Redraw();
    if (wasDown && mPressed && !mFireOnMouseDown) Fire();
    mPressed = false;
    return true;
}
