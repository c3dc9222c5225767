#include "layoutmode/views/GuideView.h"

#include "basekit/RefCountedObj.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

/// The view's autoresizing: a vertical strip's height, a horizontal one's
/// width follows its host.
constexpr uint32_t kFollowHeight = 16, kFollowWidth = 2;

/// How far the strip reaches before the guide's position: two of its five pixels.
double LeadOf(double thickness) {
    return thickness * std::floor(GuideView::kStripPixels / 2) / GuideView::kStripPixels;
}

} // namespace

GuideView::GuideView() {
    SetDoesDrawContent(true);
}

GuideView::~GuideView() {
    StopTimer();
}

void GuideView::SetGuideFrame(double position, double length, double scale, bool vertical, double start) {
    const double thickness = kStripPixels / (scale > 0 ? scale : 1.0);
    mVertical = vertical;
    // The strip starts two pixels before the position, on a whole pixel at
    // a whole position, so that its picture is copied to the screen unblurred.
    const double before = LeadOf(thickness);
    if (vertical) {
        SetFrame({position - before, start, thickness, length});
        SetAutoresizingMask(kFollowHeight);
    } else {
        SetFrame({0, position - before, length, thickness});
        SetAutoresizingMask(kFollowWidth);
    }
}

bool GuideView::SetColor(const igColor& color) {
    if (mColor == color) return false;
    mColor = color;
    return true;
}

bool GuideView::IsLockedColor() const {
    return mColor == kLockedGuideColor;
}

double GuideView::GetPosition() const {
    const CoordRect frame = GetFrame();
    return mVertical ? double(frame.x) + LeadOf(frame.width) : double(frame.y) + LeadOf(frame.height);
}

void GuideView::MoveTo(double position) {
    double to = std::round(position);
    if (mDelegate)
        to = std::clamp(to, mDelegate->GetMinimumPosition(*this), mDelegate->GetMaximumPosition(*this));
    if (to == GetPosition()) return;
    CoordRect frame = GetFrame();
    if (mVertical)
        frame.x = to - LeadOf(frame.width);
    else
        frame.y = to - LeadOf(frame.height);
    SetFrame(frame);
    NeedsDisplay(false);
}

void GuideView::DrawView(IGraphics& graphics, const CoordRect&) {
    const double z = std::max(double(GetScaleToTopLevel().width), 1e-6);
    const CoordRect bounds = GetBounds();
    graphics.SaveState();
    graphics.SetAntiAlias(true);
    graphics.SetStrokeWidth(1 / z);
    graphics.SetStrokeColor(mColor);
    if (mDashed) graphics.SetLineDash({2 / z, 2 / z}, 0);
    // The pixel that starts at the guide's position, through its middle:
    // one crisp pixel wide.
    const double across = LeadOf(mVertical ? double(bounds.width) : double(bounds.height)) + 0.5 / z;
    if (mVertical)
        graphics.StrokeLine({bounds.x + across, bounds.y}, {bounds.x + across, bounds.Bottom()});
    else
        graphics.StrokeLine({bounds.x, bounds.y + across}, {bounds.Right(), bounds.y + across});
    graphics.RestoreState();
}

bool GuideView::PassesOn(const ViewEvent& event) const {
    if (!mDelegate || mDelegate->IgnoresMouse()) return true;
    // A locked guide is no handle: a left press reaches what lies below.
    return event.button == ViewEvent::kLeftButton && IsLockedColor() && !mDragging;
}

bool GuideView::PassOn(const ViewEvent& event) {
    IView* target = mDelegate ? mDelegate->GetEventTarget() : nullptr;
    if (!target) target = GetParent();
    IView* root = target ? target->GetTopLevelView() : nullptr;
    if (!root) return false;
    // What lies under the line gets the event as though the line were not there.
    Quarn::RefCountedObjPtr<IView> hold(this);
    ViewEvent passed = event;
    passed.location = ConvertPointToView(event.location, root);
    passed.startLocation = ConvertPointToView(event.startLocation, root);
    const bool wasVisible = IsVisible();
    SetVisible(false);
    IView* under = root->HitTest(passed.location);
    SetVisible(wasVisible);
    if (!under || under == this) return false;
    passed.location = root->ConvertPointToView(passed.location, under);
    passed.startLocation = root->ConvertPointToView(passed.startLocation, under);
    return Viewkit::DispatchEvent(under, passed);
}

bool GuideView::OnMouseDown(const ViewEvent& event) {
    if (PassesOn(event)) return PassOn(event);
    if (mDragging) return true;
    if (!mDelegate->CanBeginDrag()) return true;
    Quarn::RefCountedObjPtr<IView> hold(this);
    mDelegate->BeginGuideDrag(*this);
    const CoordPoint screen = ConvertPointToView(event.location, nullptr);
    if (event.button == ViewEvent::kLeftButton && !mDelegate->IsGuideLocked()) {
        mDragStart = ConvertPointToParent(event.location);
        mDragging = true;
        mChangeAnnounced = false;
        mLastScreenPoint = screen;
        mTimer = AcquireTimer(kAutoScrollInterval);
    } else if (event.button == ViewEvent::kRightButton) {
        mDelegate->ShowContextMenu(screen);
    }
    return true;
}

bool GuideView::OnMouseDrag(const ViewEvent& event) {
    if (!mDragging) return PassesOn(event) ? PassOn(event) : true;
    if (!mDelegate) return true;
    // The undo point is taken when the guide really begins to move.
    if (!mChangeAnnounced) {
        mChangeAnnounced = true;
        mDelegate->WillChangeGuide();
    }
    mLastScreenPoint = ConvertPointToView(event.location, nullptr);
    const CoordPoint inParent = ConvertPointToParent(event.location);
    MoveTo(mVertical ? double(inParent.x) : double(inParent.y));
    mDelegate->GuideDragged(mLastScreenPoint);
    return true;
}

bool GuideView::OnMouseUp(const ViewEvent& event) {
    if (!mDragging) return PassesOn(event) ? PassOn(event) : true;
    Quarn::RefCountedObjPtr<IView> hold(this);
    StopTimer();
    mDragging = false;
    const CoordPoint release = ConvertPointToParent(event.location);
    const bool moved = mVertical ? release.x != mDragStart.x : release.y != mDragStart.y;
    if (mDelegate && moved) {
        mDelegate->EndGuideDrag(ConvertPointToView(event.location, nullptr));
    } else if (mDelegate && mChangeAnnounced) {
        // Back where it was pressed: the guide stays as it is and the drag
        // leaves no empty step behind.
        mDelegate->DropLastUndo();
        MoveTo(mVertical ? double(mDragStart.x) : double(mDragStart.y));
    }
    mChangeAnnounced = false;
    return true;
}

void GuideView::OnTimer(ViewTimerID timer) {
    if (timer == 0 || timer != mTimer || !mDragging || !mDelegate) {
        BaseBackedView::OnTimer(timer);
        return;
    }
    mDelegate->AutoScroll(*this, mLastScreenPoint);
}

void GuideView::StopTimer() {
    if (mTimer) ReleaseTimer(std::exchange(mTimer, 0));
}
