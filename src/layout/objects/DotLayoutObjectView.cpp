/*
 * Shows a slide control's slides one at a time, with a row of dots beneath that takes clicks and,
 * in layout mode, drags. The row turns mouse events into calls on the control, which asks the
 * slide or the layout object for the change. SetFrontSlide then records the new front slide,
 * starting a timed slide when the control is built and on screen. While that runs, GetSlideFrame
 * derives positions from the animation's start time and LayoutSlides applies them. Views are held
 * by ID and looked up at each use, so a view that has gone reads as null.
 */
#include "layout/objects/DotLayoutObjectView.h"

#include "headless/Clock.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/DotPanelLayoutObjectView.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::DotLayoutObject;
using Quarn::OVStyle;

namespace {

// The dots' look where the control's style gives its dots none: the front
// slide's dot filled dark, the others light, the one under the pointer a
// little darker and the one under a press darker still;
// a ring marks the dot whose slide holds the keyboard.
constexpr igColor kDotColor{0.72f, 0.76f, 0.82f, 1};
constexpr igColor kFrontDotColor{0.24f, 0.44f, 0.71f, 1};
constexpr igColor kPressedDotColor{0.45f, 0.52f, 0.62f, 1};
constexpr igColor kHoverDotColor{0.58f, 0.64f, 0.73f, 1};

// Null while the view has no window or the window has no layout, so callers test the result before
// using it.
Quarn::LayoutObjectStore* SlideControlStoreOf(const LayoutObjectView& view) {
    Quarn::OVLayout* layout = view.GetWindow() ? view.GetWindow()->GetLayout() : nullptr;
    return layout ? &layout->GetObjectStore() : nullptr;
}

/// The strip under the slides that draws the dots and takes their clicks
/// and, in layout mode, their drags.
class DotRowView : public BaseView {
public:
    explicit DotRowView(DotLayoutObjectView& control) : mControl(control.ID()) {}

    // Null once the control has gone or the ID names another kind of view. The methods here test
    // for that before they use the control.
    DotLayoutObjectView* GetControl() const {
        return dynamic_cast<DotLayoutObjectView*>(IView::ViewByIDIfExists(mControl));
    }

    ~DotRowView() override {
        // The hook chain must not keep a row that is being destroyed, so a row still hovered at
        // this point takes itself out.
        if (mHooked) RemoveFromEventHookChain();
    }

    void DrawView(IGraphics& graphics, const CoordRect&) override {
        DotLayoutObjectView* control = GetControl();
        if (!control) return;
        const std::vector<DotPanelLayoutObjectView*> slides = control->GetSlideViews();
        const std::vector<CoordRect> dots = control->GetDotRects();
        const CoordRect frame = GetFrame();
        graphics.SaveState();
        graphics.SetAntiAlias(true);
        // Slides and dot boxes come from two separate calls, so the loop is bounded by both lists.
        // GetDotRects is empty while the dots are hidden, and then nothing is drawn.
        for (size_t i = 0; i < dots.size() && i < slides.size(); ++i) {
            // GetDotRects answers in the control's coordinates, while drawing here is relative to
            // the row, so the row's own origin is taken off.
            const CoordRect dot{double(dots[i].x) - double(frame.x), double(dots[i].y) - double(frame.y),
                                dots[i].width, dots[i].height};
            const OVStyle::State state = control->GetDotState(i);
            if (const StyleImagedBox* box = control->GetDotBox(dot, state)) {
                CSSBoxRenderer(&graphics, box).PaintBoxRect();
            } else {
                // A focused dot has no colour of its own and falls to kDotColor; the ring drawn
                // below is what sets it apart.
                graphics.SetFillColor(state == OVStyle::kChecked   ? kFrontDotColor
                                      : state == OVStyle::kPressed ? kPressedDotColor
                                      : state == OVStyle::kHover   ? kHoverDotColor
                                                                   : kDotColor);
                graphics.BeginPath();
                graphics.AddEllipseInRect(dot);
                graphics.FillPath();
            }
            if (!slides[i]->SlideHasFocus()) continue;
            // The ring stands one unit outside the dot. White is stroked 3 wide and black 2 wide
            // over the same line, which leaves a thin white edge on both sides of the black, so
            // the ring shows on dark and light backgrounds.
            const CoordRect ring = dot.Inset(-1, -1);
            graphics.SetStrokeColor(igColor::kWhite);
            graphics.SetStrokeWidth(3);
            graphics.StrokeRect(ring);
            graphics.SetStrokeColor(igColor::kBlack);
            graphics.SetStrokeWidth(2);
            graphics.StrokeRect(ring);
        }
        graphics.RestoreState();
    }

    bool OnMouseDown(const ViewEvent& event) override {
        // The dot and the point are kept until the button comes up: OnMouseDrag and OnMouseUp
        // compare against this dot, and the drag distance is measured from this point.
        mPressed = DotAt(event.location);
        mPressedAt = event.location;
        if (mPressed < 0) return false;
        if (DotLayoutObjectView* control = GetControl(); control && !control->IsLayoutModeWindow())
            control->SetPressedDot(mPressed);
        return true;
    }

    bool OnMouseDrag(const ViewEvent& event) override {
        DotLayoutObjectView* control = GetControl();
        if (mPressed < 0 || !control) return false;
        // The pressed look follows the pointer while the button is held.
        if (!control->IsLayoutModeWindow()) control->SetPressedDot(DotAt(event.location) == mPressed ? mPressed : -1);
        return true;
    }

    bool OnMouseUp(const ViewEvent& event) override {
        const int64_t pressed = mPressed;
        // Cleared before any return below, so the press ends even when the control has gone or the
        // release lands off the dots.
        mPressed = -1;
        DotLayoutObjectView* control = GetControl();
        if (!control) return false;
        control->SetPressedDot(-1);
        if (pressed < 0) return false;
        // Only sideways movement counts. With a threshold of 4, a release 5 to the right in layout
        // mode goes to DropDot, while one 4 to the right is still treated as a click if it lands
        // on the same dot.
        const Coord dx = double(event.location.x) - double(mPressedAt.x);
        if (control->IsLayoutModeWindow() && std::abs(dx.AsInt()) > DotLayoutObjectView::kDragThreshold) {
            control->DropDot(size_t(pressed), dx);
            return true;
        }
        if (event.button == ViewEvent::kLeftButton && DotAt(event.location) == pressed)
            control->ClickDot(size_t(pressed), event);
        return true;
    }

    bool OnMouseMove(const ViewEvent& event) override {
        Hover(DotAt(event.location));
        return false;
    }

    bool OnMouseLeave(const ViewEvent&) override {
        Hover(-1);
        return false;
    }

    // While a dot looks hovered the row watches every move: one that lands
    // on another view, or the pointer leaving the window, ends the hover.
    bool OnHookedEvent(const ViewEvent& event) override {
        const bool elsewhere = (event.kind == ViewEvent::Kind::MouseMove && event.target != ID()) ||
                               event.kind == ViewEvent::Kind::MouseLeave;
        if (elsewhere) Hover(-1);
        return false;
    }

    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    /// The dot under the point (this view's coordinates), -1 for none.
    int64_t DotAt(CoordPoint point) const {
        DotLayoutObjectView* control = GetControl();
        if (!control) return -1;
        const CoordRect frame = GetFrame();
        // The point arrives relative to the row and the dot boxes are relative to the control, so
        // the row's origin is added before comparing.
        const CoordPoint at{double(point.x) + double(frame.x), double(point.y) + double(frame.y)};
        const std::vector<CoordRect> dots = control->GetDotRects();
        // Neighbouring dots stand kDotMargin (8) apart and each hit box grows by 2 on a side, so 4
        // units stay between two hit boxes and a point matches at most one dot.
        for (size_t i = 0; i < dots.size(); ++i)
            // A little room around each dot: they are small to hit.
            if (dots[i].Inset(-2, -2).Contains(at)) return int64_t(i);
        return -1;
    }

    /// Outside layout mode the dot under the pointer looks hovered.
    void Hover(int64_t dot) {
        DotLayoutObjectView* control = GetControl();
        if (!control || control->IsLayoutModeWindow()) dot = -1;
        // The control is told before the early return below, because moving from one dot straight
        // to another changes the hovered dot but leaves the hook as it is.
        if (control) control->SetHoveredDot(dot);
        // Push and remove must stay paired: the chain is touched only when the row goes from no
        // hovered dot to one, or back.
        if ((dot >= 0) == mHooked) return;
        mHooked = dot >= 0;
        if (mHooked)
            PushOntoEventHookChain();
        else
            RemoveFromEventHookChain();
    }

    ViewID mControl;
    int64_t mPressed{-1};
    CoordPoint mPressedAt{};
    bool mHooked{false};
};

} // namespace

DotLayoutObjectView::~DotLayoutObjectView() {
    // A step may still be waiting on the clock when the view goes away, so it is cancelled here.
    if (mAnimation) Testing::Clock::Cancel(mAnimation->callback);
}

// For example, 3 dots at a step of 18 make a row of 54; in 300 that starts at (300 - 54) / 2 =
// 123. In 40 the row does not fit and starts at 0, running over on the right only.
Coord DotLayoutObjectView::DotRowStart(Coord available, size_t count, Coord step) {
    const double row = double(count) * double(step);
    return double(available) >= row ? (double(available) - row) / 2 : 0.0;
}

bool DotLayoutObjectView::DotDragBegins(Coord dx, size_t count, bool locked) {
    // The comparison is strict and ignores direction: 4 or -4 does not begin a drag, 5 or -5 does.
    // With fewer than two slides there is no other place to move to.
    return std::abs(dx.AsInt()) > kDragThreshold && count >= 2 && !locked;
}

size_t DotLayoutObjectView::DotDragIndex(size_t start, Coord dx, Coord step, size_t count) {
    if (count == 0) return 0;
    // A step of zero or less cannot be divided by, so the dot keeps its place, limited to the last
    // valid one.
    if (double(step) <= 0) return std::min(start, count - 1);
    // std::round takes halves away from zero.
    const double moved = double(start) + std::round(double(dx) / double(step));
    // The limit is applied before the conversion to size_t because the sum can be negative. With 3
    // dots at a step of 18, a drag of 27 from place 1 rounds 1.5 to 2 and reaches 3, limited to 2;
    // a drag of -27 reaches -1, limited to 0.
    return size_t(std::clamp(moved, 0.0, double(count - 1)));
}

std::optional<size_t> DotLayoutObjectView::SwipeTarget(size_t front, size_t count, bool forward) {
    // With 3 slides, going forward from place 2 would need place 3, so the answer is none; so is
    // going back from place 0.
    if (forward) return front + 1 < count ? std::optional<size_t>(front + 1) : std::nullopt;
    return front > 0 && front <= count ? std::optional<size_t>(front - 1) : std::nullopt;
}

double DotLayoutObjectView::SlideProgress(int64_t elapsedMs, int64_t durationMs) {
    if (durationMs <= 0 || elapsedMs >= durationMs) return 1;
    if (elapsedMs <= 0) return 0;
    // Starts quickly and settles: a cubic ease out.
    const double t = double(elapsedMs) / double(durationMs);
    // At 60 of 240 ms t is 0.25 and the result is 1 - 0.75³, about 0.58: over half the way in the
    // first quarter of the time.
    return 1 - std::pow(1 - t, 3);
}

DotLayoutObject* DotLayoutObjectView::GetDotObject() const {
    return dynamic_cast<DotLayoutObject*>(GetLayoutObject());
}

bool DotLayoutObjectView::HidesDots() const {
    const DotLayoutObject* object = GetDotObject();
    return object && object->HidesDots();
}

// The order comes from the layout object's panels; mSlides only maps a panel's key to its view's
// ID. Panels without a living view are left out, so the list holds no nulls. It is built anew on
// each call, so positions from an earlier call may no longer fit after a reorder.
std::vector<DotPanelLayoutObjectView*> DotLayoutObjectView::GetSlideViews() const {
    std::vector<DotPanelLayoutObjectView*> slides;
    const DotLayoutObject* object = GetDotObject();
    const Quarn::LayoutObjectStore* store = SlideControlStoreOf(*this);
    if (!object || !store) return slides;
    for (const DotLayoutObject::Panel* panel : object->GetPanels(*store)) {
        const auto found = mSlides.find(panel->GetKey().GetValue());
        if (found == mSlides.end()) continue;
        if (auto* slide = dynamic_cast<DotPanelLayoutObjectView*>(IView::ViewByIDIfExists(found->second)))
            slides.push_back(slide);
    }
    return slides;
}

DotPanelLayoutObjectView* DotLayoutObjectView::GetFrontSlide() const {
    return dynamic_cast<DotPanelLayoutObjectView*>(IView::ViewByIDIfExists(mFrontSlide));
}

std::optional<size_t> DotLayoutObjectView::FrontIndex() const {
    const std::vector<DotPanelLayoutObjectView*> slides = GetSlideViews();
    // With no front slide this searches for null, which GetSlideViews does not return, so the
    // result is none.
    const auto found = std::find(slides.begin(), slides.end(), GetFrontSlide());
    if (found == slides.end()) return std::nullopt;
    return size_t(found - slides.begin());
}

void DotLayoutObjectView::SetFrontSlide(DotPanelLayoutObjectView* slide) {
    DotPanelLayoutObjectView* old = GetFrontSlide();
    if (old == slide) return;
    // A change while the last one still runs starts from where that one ends.
    if (mAnimation) FinishAnimation();
    if (old) {
        if (const auto& behavior = old->GetBehavior()) behavior->SetState(OVStyle::kChecked, false, old);
    }
    // Must come after FinishAnimation, which leaves visible only the slide this field names: at
    // that point that is still the old one, where the new change starts. 0 stands for no slide.
    mFrontSlide = slide ? slide->ID() : 0;
    if (slide) {
        if (const auto& behavior = slide->GetBehavior()) {
            behavior->SetState(OVStyle::kNormal, true, slide);
            behavior->SetState(OVStyle::kChecked, true, slide);
            behavior->SetState(OVStyle::kFocus, slide->SlideHasFocus(), slide);
        }
    }
    // The change is animated only between two slides of a finished control that has a top-level
    // view. The first slide shown, or one set while the control is being built, simply appears.
    // Comparing panel indexes gives the direction: from 0 to 2 is forward.
    if (old && slide && mBuilt && GetTopLevelView()) {
        StartAnimation(old, slide, old->GetPanelIndex() < slide->GetPanelIndex(), false);
    } else {
        if (old) old->ShowContents(false);
        if (slide) slide->ShowContents(true);
        LayoutSlides();
    }
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) row->NeedsDisplay(true);
    // The qualified call goes past this class's own NeedsDisplay, which would also mark each
    // slide; the row has been marked just above.
    LayoutObjectView::NeedsDisplay(true);
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kSelectionChangedEvent);
}

bool DotLayoutObjectView::ShowNextSlide(const ViewEvent* event) {
    const std::optional<size_t> front = FrontIndex();
    if (!front) return false;
    return ShowSlideAt(SwipeTarget(*front, GetSlideViews().size(), true), true, event);
}

bool DotLayoutObjectView::ShowPreviousSlide(const ViewEvent* event) {
    const std::optional<size_t> front = FrontIndex();
    if (!front) return false;
    return ShowSlideAt(SwipeTarget(*front, GetSlideViews().size(), false), false, event);
}

bool DotLayoutObjectView::ShowSlideAt(std::optional<size_t> index, bool forward, const ViewEvent* event) {
    const std::vector<DotPanelLayoutObjectView*> slides = GetSlideViews();
    if (!index || *index >= slides.size()) {
        // A bounce replaces a change still running, so that change is completed first and the
        // front slide starts the bounce from its resting place.
        if (mAnimation) FinishAnimation();
        if (DotPanelLayoutObjectView* front = GetFrontSlide(); front && GetTopLevelView())
            StartAnimation(front, nullptr, forward, true);
        return false;
    }
    DotPanelLayoutObjectView* slide = slides[*index];
    if (IsLayoutModeWindow()) {
        slide->BringToFront(false);
        return true;
    }
    // Browse mode selects the slide through the active object; it comes to
    // front when the engine reports it shown.
    if (const auto& behavior = slide->GetBehavior()) behavior->EnterObject(event);
    // In browse mode true means that there was a slide to go to, not that it is already in front.
    return true;
}

void DotLayoutObjectView::ClickDot(size_t index, const ViewEvent& event) {
    const std::vector<DotPanelLayoutObjectView*> slides = GetSlideViews();
    // Clicking the front slide's own dot does nothing, so its behavior is not entered a second
    // time.
    if (index >= slides.size() || slides[index]->IsFrontPanel()) return;
    if (IsLayoutModeWindow()) {
        slides[index]->BringToFront(false);
        if (!(event.modifiers & ViewEvent::kShift))
            if (ILayoutObjectViewDelegate* delegate = GetDelegate()) delegate->RefreshSelection();
        return;
    }
    if (const auto& behavior = slides[index]->GetBehavior()) behavior->EnterObject(&event);
}

void DotLayoutObjectView::DropDot(size_t index, Coord dx) {
    DotLayoutObject* object = GetDotObject();
    Quarn::LayoutObjectStore* store = SlideControlStoreOf(*this);
    const std::vector<DotPanelLayoutObjectView*> slides = GetSlideViews();
    if (!IsLayoutModeWindow() || !object || !store || index >= slides.size() ||
        !DotDragBegins(dx, slides.size(), object->IsLocked()))
        return;
    // With dots of the default size the step is 10 + 8 = 18, so dragging dot 0 by 40 gives 2.2
    // steps and aims at place 2.
    const size_t target = DotDragIndex(index, dx, double(GetDotSize().width) + kDotMargin, slides.size());
    if (target != index) object->MoveSlide(*store, slides[index]->GetLayoutObjectKey(), target);
    // The list was taken before the move, so slides[index] is still the dragged slide even though
    // its place has changed. It comes to front even when the drag was too short to change places.
    slides[index]->BringToFront(false);
    if (ILayoutObjectViewDelegate* delegate = GetDelegate()) delegate->RefreshSelection();
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) row->NeedsDisplay(true);
}

OVStyle::State DotLayoutObjectView::GetDotState(size_t index) {
    const std::vector<DotPanelLayoutObjectView*> slides = GetSlideViews();
    if (index >= slides.size()) return OVStyle::kNormal;
    // The order of the tests is the priority. A dot being pressed is normally under the pointer as
    // well, so pressed has to be asked before hover.
    if (slides[index]->IsFrontPanel()) return OVStyle::kChecked;
    if (mPressedDot == int64_t(index)) return OVStyle::kPressed;
    if (mHoveredDot == int64_t(index)) return OVStyle::kHover;
    return slides[index]->SlideHasFocus() ? OVStyle::kFocus : OVStyle::kNormal;
}

void DotLayoutObjectView::SetHoveredDot(int64_t index) {
    if (IsLayoutModeWindow()) index = -1;
    // The new value is stored in either case; the row is redrawn only if it differs from the old
    // one, so pointer moves within one dot cost no drawing.
    if (std::exchange(mHoveredDot, index) == index) return;
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) row->NeedsDisplay(true);
}

void DotLayoutObjectView::SetPressedDot(int64_t index) {
    if (IsLayoutModeWindow()) index = -1;
    if (std::exchange(mPressedDot, index) == index) return;
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) row->NeedsDisplay(true);
}

CoordRect DotLayoutObjectView::GetSlideRect() {
    const CoordRect bounds = GetBounds();
    const double row = HidesDots() ? 0.0 : kDotRowHeight;
    // A control lower than the dot row gets slides of height 0 instead of a negative height.
    return {0, 0, bounds.width, std::max(0.0, double(bounds.height) - row)};
}

CoordRect DotLayoutObjectView::GetSlideFrame(DotPanelLayoutObjectView& slide) {
    CoordRect frame = GetSlideRect();
    if (!mAnimation) return frame;
    const double width = double(frame.width);
    const double p = SlideProgress(Testing::Clock::GetMilliseconds() - mAnimation->startMs, kSlideMs);
    // Forward the slides move left: the old one out at the left, the new one in from the right.
    const double sign = mAnimation->forward ? -1.0 : 1.0;
    if (mAnimation->bounce) {
        // The sine is 0 at both ends and 1 halfway, so the slide goes out by 24 and returns. As p
        // is eased, the far point comes early, about 50 ms into the 240.
        if (slide.ID() == mAnimation->from)
            frame.x = sign * kBounceDistance * std::sin(std::numbers::pi * p);
    } else if (slide.ID() == mAnimation->from) {
        // Going forward in a width of 300, at p = 0.5 the old slide stands at -150 and the new one
        // at 150. They stay exactly one width apart, so no gap opens between them.
        frame.x = sign * width * p;
    } else if (slide.ID() == mAnimation->to) {
        frame.x = -sign * width * (1 - p);
    }
    return frame;
}

std::vector<CoordRect> DotLayoutObjectView::GetDotRects() {
    std::vector<CoordRect> dots;
    if (HidesDots()) return dots;
    const size_t count = GetSlideViews().size();
    const CoordRect bounds = GetBounds();
    const Quarn::CoordSize size = GetDotSize();
    const Coord step = double(size.width) + kDotMargin;
    // Centred as a row of whole steps, each dot at the start of its step
    // with the margin after it split to both sides.
    const double x0 = double(DotRowStart(bounds.width, count, step)) + kDotMargin / 2;
    const double y = double(bounds.height) - kDotRowHeight + (kDotRowHeight - double(size.height)) / 2;
    for (size_t i = 0; i < count; ++i) dots.push_back({x0 + double(i) * double(step), y, size.width, size.height});
    return dots;
}

Quarn::CoordSize DotLayoutObjectView::GetDotSize() {
    // The style's width and height of the dots, within the row they stand in.
    Quarn::CoordSize size{kDotSize, kDotSize};
    // Only the normal state's box is measured, so a dot keeps its size and place when it is
    // hovered or pressed. Sizes that are not absolute, or not above zero, leave the default of 10.
    if (const StyleImagedBox* box = GetStyleBox({0, 0, kDotSize, kDotSize}, OVStyle::kDot, OVStyle::kNormal)) {
        if (box->width.unit == BoxLength::kAbsolute && double(box->width.value) > 0)
            size.width = std::min(double(box->width.value), kDotRowHeight);
        if (box->height.unit == BoxLength::kAbsolute && double(box->height.value) > 0)
            size.height = std::min(double(box->height.value), kDotRowHeight);
    }
    return size;
}

const StyleImagedBox* DotLayoutObjectView::GetDotBox(const CoordRect& dot, OVStyle::State state) {
    // A state the style leaves without a fill shows the normal look; a style
    // that gives its dots no fill at all leaves them the program's own look.
    for (const OVStyle::State asked : {state, OVStyle::kNormal}) {
        const StyleImagedBox* box = GetStyleBox(dot, OVStyle::kDot, asked);
        if (box && box->backgroundFillKind != StyleConverter::kNoFill) return box;
    }
    return nullptr;
}

void DotLayoutObjectView::LayoutSlides() {
    for (DotPanelLayoutObjectView* slide : GetSlideViews()) {
        // The slide's frame is set first because its container is then sized from the slide's
        // bounds.
        slide->SetFrame(GetSlideFrame(*slide));
        if (LayoutObjectViewContainerView* container = slide->GetObjectContainer())
            container->SetFrame(slide->GetBounds());
    }
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) {
        const CoordRect bounds = GetBounds();
        row->SetFrame({0, double(bounds.height) - kDotRowHeight, bounds.width, kDotRowHeight});
        row->SetVisible(!HidesDots());
    }
}

void DotLayoutObjectView::StartAnimation(DotPanelLayoutObjectView* from, DotPanelLayoutObjectView* to,
                                         bool forward, bool bounce) {
    Animation animation;
    animation.from = from ? from->ID() : 0;
    animation.to = to ? to->ID() : 0;
    animation.forward = forward;
    animation.bounce = bounce;
    animation.startMs = Testing::Clock::GetMilliseconds();
    // Stored before LayoutSlides runs, since GetSlideFrame reads it to put the incoming slide at
    // the side it enters from.
    mAnimation = animation;
    if (from) from->ShowContents(true);
    if (to) to->ShowContents(true);
    LayoutSlides();
    const ViewID self = ID();
    // The callback carries the view's ID and looks it up when it fires, so it does nothing if the
    // view has gone by then.
    mAnimation->callback = Testing::Clock::CallAt(animation.startMs + kFrameMs, [self] {
        if (auto* view = dynamic_cast<DotLayoutObjectView*>(IView::ViewByIDIfExists(self))) view->StepAnimation();
    });
    LayoutObjectView::NeedsDisplay(true);
}

void DotLayoutObjectView::StepAnimation() {
    if (!mAnimation) return;
    const int64_t now = Testing::Clock::GetMilliseconds();
    if (now - mAnimation->startMs >= kSlideMs) {
        FinishAnimation();
        return;
    }
    LayoutSlides();
    LayoutObjectView::NeedsDisplay(true);
    const ViewID self = ID();
    // Each step books the next one from the present time. Positions follow from the time since the
    // start, so a late step moves the slides further and does not make the change last longer by
    // its delay.
    mAnimation->callback = Testing::Clock::CallAt(now + kFrameMs, [self] {
        if (auto* view = dynamic_cast<DotLayoutObjectView*>(IView::ViewByIDIfExists(self))) view->StepAnimation();
    });
}

void DotLayoutObjectView::FinishAnimation() {
    if (!mAnimation) return;
    // When SetFrontSlide or ShowSlideAt ends the change early, the next step is still booked and
    // has to be dropped.
    Testing::Clock::Cancel(mAnimation->callback);
    // Cleared before LayoutSlides, which would otherwise still place the slides at their moving
    // positions.
    mAnimation.reset();
    DotPanelLayoutObjectView* front = GetFrontSlide();
    for (DotPanelLayoutObjectView* slide : GetSlideViews()) slide->ShowContents(slide == front);
    LayoutSlides();
    LayoutObjectView::NeedsDisplay(true);
}

IView* DotLayoutObjectView::EnsureDotRow() {
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) return row;
    auto* row = new DotRowView(*this);
    // Added through the base class because the row is not a slide and needs none of the
    // bookkeeping in this class's AddChild. Once added, the reference from its creation is
    // released and the parent keeps the row.
    LayoutObjectView::AddChild(row);
    row->Release();
    mDotRow = row->ID();
    return row;
}

void DotLayoutObjectView::AddChild(IView* child) {
    auto* slide = dynamic_cast<DotPanelLayoutObjectView*>(child);
    if (slide) {
        // Recorded under the layout object's key, by which GetSlideViews finds the view again;
        // adding another view for the same key replaces the earlier entry.
        mSlides[slide->GetLayoutObjectKey().GetValue()] = slide->ID();
        slide->SetSlideControlView(this);
    }
    LayoutObjectView::AddChild(child);
    // The dots and the layout-mode badge stay over the slides.
    if (IView* row = IView::ViewByIDIfExists(mDotRow); row && row != child) BringChildViewToFront(row);
    if (LayoutObjectBadgeView* badge = GetBadgeView(); badge && badge != child) BringChildViewToFront(badge);
    if (!slide) return;
    slide->SetFrame(GetSlideFrame(*slide));
    // The engine's active slide takes the front if no slide has it yet, and without animation as
    // there is no old slide. A slide that does not come to front is hidden at once, so slides do
    // not show on top of each other.
    if (slide->IsEngineActivePanel() && !GetFrontSlide())
        SetFrontSlide(slide);
    else if (slide != GetFrontSlide())
        slide->ShowContents(false);
}

CSSBlockView* DotLayoutObjectView::BuildSubviews() {
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    EnsureDotRow();
    LayoutSlides();
    return inner;
}

void DotLayoutObjectView::OnContentsComplete() {
    MarkContentObjectViewsBuilt();
}

void DotLayoutObjectView::MarkContentObjectViewsBuilt() {
    mBuilt = true;
    // Set up afresh now that the slides' objects are all there.
    DotPanelLayoutObjectView* front = GetFrontSlide();
    if (!front)
        for (DotPanelLayoutObjectView* slide : GetSlideViews())
            if (slide->IsEngineActivePanel()) front = slide;
    // Without this, SetFrontSlide would see the same slide already in front and return before
    // showing it. It also leaves no old slide, so the control opens without an animation.
    mFrontSlide = 0;
    for (DotPanelLayoutObjectView* slide : GetSlideViews()) slide->ShowContents(false);
    if (front) SetFrontSlide(front);
    LayoutSlides();
    LayoutObjectView::MarkContentObjectViewsBuilt();
}

void DotLayoutObjectView::LayoutIfNeeded(bool force) {
    LayoutObjectView::LayoutIfNeeded(force);
    // Until the control is marked built, slides are placed as they are added and by BuildSubviews,
    // so a layout pass does not move them.
    if (mBuilt) LayoutSlides();
}

void DotLayoutObjectView::NeedsDisplay(bool contentChanged) {
    LayoutObjectView::NeedsDisplay(contentChanged);
    // A redraw of the control reaches the slides and the dot row too, as both draw in views of
    // their own.
    for (DotPanelLayoutObjectView* slide : GetSlideViews()) slide->NeedsDisplayOwn(contentChanged);
    if (IView* row = IView::ViewByIDIfExists(mDotRow)) row->NeedsDisplay(true);
}

std::string DotLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return "Slide Control: " + std::to_string(ID());
}
