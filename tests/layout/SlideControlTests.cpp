// Slide controls: the dot row, dragging a dot to reorder the slides and
// swiping between slides, and the views on a window: the slide in front
// following the engine, slides moving on the program's clock, dot clicks and
// swipes in browse and layout mode.
#include "ObjectViewFixture.h"

#include "headless/Clock.h"
#include "layout/objects/DotLayoutObjectView.h"
#include "layout/objects/DotPanelLayoutObjectView.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using Quarn::CoordRect;
using Quarn::DotLayoutObject;
using Quarn::LayoutObject;

namespace {

TEST(SlideControl, SwipesMoveOneSlideAndBounceAtEitherEnd) {
    struct Case {
        const char* what;
        size_t front, count;
        bool forward;
        std::optional<size_t> target;
    };
    const Case cases[] = {
        {"second of three, next", 1, 3, true, 2},
        {"last, next: bounce, the last stays", 2, 3, true, std::nullopt},
        {"second, previous", 1, 3, false, 0},
        {"first, previous: bounce", 0, 3, false, std::nullopt},
        {"a single slide", 0, 1, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DotLayoutObjectView::SwipeTarget(c.front, c.count, c.forward), c.target) << c.what;
}

TEST(SlideControl, ADotDraggedFarEnoughTakesTheNearestPlaceWithinTheRow) {
    struct Case {
        const char* what;
        double dx;
        size_t count;
        bool locked;
        bool begins;
        size_t start, index; // index: where it lands with a step of 20
    };
    const Case cases[] = {
        {"4 units: nothing", 4, 3, false, false, 0, 0},
        {"4.9 units: still nothing", 4.9, 3, false, false, 0, 0},
        {"5 units", 5, 3, false, true, 0, 0},
        {"1.5 steps right: two places", 30, 3, false, true, 0, 2},
        {"1.5 steps left: two places", -30, 3, false, true, 2, 0},
        {"never past the last", 200, 3, false, true, 1, 2},
        {"never before the first", -200, 3, false, true, 1, 0},
        {"a locked control", 30, 3, true, false, 0, 2},
        {"a single dot", 30, 1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DotLayoutObjectView::DotDragBegins(c.dx, c.count, c.locked), c.begins) << c.what;
        EXPECT_EQ(DotLayoutObjectView::DotDragIndex(c.start, c.dx, 20, c.count), c.index) << c.what;
    }
    EXPECT_EQ(DotLayoutObjectView::DotDragIndex(1, 30, 0, 3), 1u) << "no step moves nothing";
}

TEST(SlideControl, TheDotRowIsCentredWhenItFits) {
    EXPECT_DOUBLE_EQ(double(DotLayoutObjectView::DotRowStart(100, 3, 20)), 20);
    EXPECT_DOUBLE_EQ(double(DotLayoutObjectView::DotRowStart(50, 3, 20)), 0) << "too wide: from the left";
    EXPECT_DOUBLE_EQ(double(DotLayoutObjectView::DotRowStart(60, 3, 20)), 0);
}

TEST(SlideControl, ASlideEasesToItsPlaceInTime) {
    EXPECT_DOUBLE_EQ(DotLayoutObjectView::SlideProgress(0, 240), 0);
    EXPECT_DOUBLE_EQ(DotLayoutObjectView::SlideProgress(240, 240), 1);
    EXPECT_DOUBLE_EQ(DotLayoutObjectView::SlideProgress(500, 240), 1);
    EXPECT_GT(DotLayoutObjectView::SlideProgress(120, 240), 0.5) << "quick at first, settling at the end";
    EXPECT_DOUBLE_EQ(DotLayoutObjectView::SlideProgress(10, 0), 1) << "no time: there at once";
}

/// A slide control of three slides, each with a text on it, on the sample's
/// Contacts layout; the second slide is the engine's.
class SlideViewTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        if (HasFatalFailure()) return;
        Quarn::OVLayout& layout = *window->GetLayout();
        const CoordRect bounds{140, 390, 300, 120};
        control = dynamic_cast<DotLayoutObject*>(layout.AddObject(LayoutObject::kSlideControlObject, bounds));
        ASSERT_TRUE(control);
        for (int i = 0; i < 3; ++i) {
            LayoutObject* slide = layout.AddObject(LayoutObject::kSlidePanelObject, bounds);
            slide->SetParentKey(control->GetKey());
            LayoutObject* text = &layout.AddTextObject(u"Slide", {160, 400, 100, 20});
            text->SetParentKey(slide->GetKey());
            slides.push_back(dynamic_cast<DotLayoutObject::Panel*>(slide));
        }
        slides[1]->MakePanelActive(layout.GetObjectStore());
        Build();
    }
    void Build() {
        BuildWindowViews();
        Viewkit::DeliverPostedMessages();
    }
    LayoutView& Layout() { return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(); }
    static LayoutObjectView* Find(IView* view, const Quarn::KTAbstractKey& key) {
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            objectView && objectView->GetLayoutObjectKey() == key)
            return objectView;
        for (IView* child : view->GetChildren())
            if (LayoutObjectView* found = Find(child, key)) return found;
        return nullptr;
    }
    DotLayoutObjectView* Control() { return dynamic_cast<DotLayoutObjectView*>(Find(&Layout(), control->GetKey())); }
    DotPanelLayoutObjectView* Slide(size_t i) {
        return dynamic_cast<DotPanelLayoutObjectView*>(Find(&Layout(), slides[i]->GetKey()));
    }
    /// Which slide is in front, for the views and the engine alike; -1 when they differ.
    int Front() {
        DotLayoutObjectView* view = Control();
        for (size_t i = 0; i < slides.size(); ++i)
            if (view && view->GetFrontSlide() == Slide(i))
                return slides[i]->IsActivePanel(window->GetLayout()->GetObjectStore()) ? int(i) : -1;
        return -1;
    }
    /// A swipe as the platform reports it as the finger lifts: 1 left, 2 right.
    void Swipe(int32_t kind) {
        DotPanelLayoutObjectView* front = Control()->GetFrontSlide();
        ASSERT_TRUE(front);
        ViewEvent event;
        event.kind = ViewEvent::Kind::Gesture;
        event.gestureKind = kind;
        event.gestureState = 2;
        EXPECT_TRUE(front->OnGesture(event));
        Viewkit::DeliverPostedMessages();
        Testing::Clock::Advance(DotLayoutObjectView::kSlideMs);
    }
    ViewEvent Click(size_t dot) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseUp;
        event.button = ViewEvent::kLeftButton;
        event.clickCount = 1;
        Control()->ClickDot(dot, event);
        Viewkit::DeliverPostedMessages();
        Testing::Clock::Advance(DotLayoutObjectView::kSlideMs);
        return event;
    }

    DotLayoutObject* control{nullptr};
    std::vector<DotLayoutObject::Panel*> slides;
};

TEST_F(SlideViewTest, OnlyTheEnginesSlideShowsUnderItsFilledDot) {
    DotLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    EXPECT_EQ(Front(), 1);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Slide(i)) << i;
        EXPECT_EQ(Slide(i)->IsVisible(), i == 1) << i;
        EXPECT_EQ(Slide(i)->GetFrame(), view->GetSlideRect()) << i;
    }
    // Three dots centred in a row under the slides, which leave room for it.
    const std::vector<CoordRect> dots = view->GetDotRects();
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_DOUBLE_EQ(double(view->GetSlideRect().height), 120 - DotLayoutObjectView::kDotRowHeight);
    EXPECT_DOUBLE_EQ(double(dots[1].x) + double(dots[1].width) / 2, 150) << "the middle dot in the middle";
    EXPECT_DOUBLE_EQ(double(dots[2].x) - double(dots[1].x), double(DotLayoutObjectView::DotStep()));

    // Hidden dots leave no row: the slides take the whole box.
    control->SetDotFlags(DotLayoutObject::kHideDotsFlag);
    EXPECT_TRUE(view->GetDotRects().empty());
    EXPECT_EQ(view->GetSlideRect(), (CoordRect{0, 0, 300, 120}));
}

TEST_F(SlideViewTest, AChangeOfSlideSlidesOnTheProgramsClock) {
    DotLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    Slide(2)->BringToFront(false);
    ASSERT_TRUE(view->IsAnimating());
    // Both slides show while they move; toward a later slide they move left.
    Testing::Clock::Advance(DotLayoutObjectView::kSlideMs / 2);
    EXPECT_TRUE(Slide(1)->IsVisible() && Slide(2)->IsVisible());
    EXPECT_LT(double(Slide(1)->GetFrame().x), 0);
    EXPECT_GT(double(Slide(2)->GetFrame().x), 0);
    Testing::Clock::Advance(DotLayoutObjectView::kSlideMs);
    EXPECT_FALSE(view->IsAnimating());
    EXPECT_EQ(Front(), 2);
    EXPECT_FALSE(Slide(1)->IsVisible());
    EXPECT_EQ(Slide(2)->GetFrame(), view->GetSlideRect());
}

// Swipes in browse mode go through the slides' behaviour: the engine takes the
// slide as entered, and the view follows as the engine reports it shown. At
// the last slide a swipe bounces and leaves it in front.
TEST_F(SlideViewTest, SwipesAndDotClicksGoThroughTheActiveObject) {
    ASSERT_TRUE(Control());
    const struct {
        const char* what;
        int kind; // 0: a click on dot `dot`
        size_t dot;
        int front;
        bool bounced;
    } cases[] = {
        {"next from the second", 1, 0, 2, false},
        {"next at the last: a bounce", 1, 0, 2, true},
        {"previous", 2, 0, 1, false},
        {"the first dot", 0, 0, 0, false},
        {"previous at the first: a bounce", 2, 0, 0, true},
        {"the front dot: nothing", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        bool bounced = false;
        if (c.kind == 0) {
            Click(c.dot);
        } else {
            DotPanelLayoutObjectView* before = Control()->GetFrontSlide();
            ViewEvent event;
            event.kind = ViewEvent::Kind::Gesture;
            event.gestureKind = c.kind;
            event.gestureState = 2;
            before->OnGesture(event);
            Viewkit::DeliverPostedMessages();
            bounced = Control()->IsAnimating() && Control()->GetFrontSlide() == before;
            Testing::Clock::Advance(DotLayoutObjectView::kSlideMs);
        }
        EXPECT_EQ(Front(), c.front) << c.what;
        EXPECT_EQ(bounced, c.bounced) << c.what;
    }
    Quarn::ActiveObjectBase* active = window->GetActiveObject();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->GetKind(), Quarn::ActiveObjectBase::kPanelTabKind);
    EXPECT_EQ(active->GetSelectedPanelKey(), slides[0]->GetKey());

    // A swipe's steps before the finger lifts move nothing; swiping off, it is
    // passed on, as vertical pans are.
    ViewEvent moving;
    moving.kind = ViewEvent::Kind::Gesture;
    moving.gestureKind = 1;
    moving.gestureState = 1;
    EXPECT_TRUE(Control()->GetFrontSlide()->OnGesture(moving));
    EXPECT_FALSE(Control()->IsAnimating());
    control->SetDotFlags(DotLayoutObject::kNoSwipeFlag);
    moving.gestureState = 2;
    Control()->GetFrontSlide()->OnGesture(moving);
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(Front(), 0);
}

TEST_F(SlideViewTest, InLayoutModeADotBringsItsSlideAtOnceAndADragReordersTheSlides) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    Build();
    ASSERT_TRUE(Control());
    Click(0);
    EXPECT_EQ(Front(), 0);
    EXPECT_EQ(window->GetActiveObject() ? window->GetActiveObject()->GetKind() : 0,
              Quarn::ActiveObjectBase::kNoObject)
        << "nothing is entered in layout mode";

    const double step = DotLayoutObjectView::DotStep();
    const struct {
        const char* what;
        size_t dot;
        double dx;
        std::vector<size_t> order; // the slides' first places, in the new order
    } cases[] = {
        {"4 units: nothing", 0, 4, {0, 1, 2}},
        {"1.5 steps: two places on", 0, 1.5 * step, {1, 2, 0}},
        {"far past the last: the last place", 0, 10 * step, {2, 0, 1}},
        {"back before the first", 2, -10 * step, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        Control()->DropDot(c.dot, c.dx);
        const std::vector<DotLayoutObject::Panel*> panels = control->GetPanels(window->GetLayout()->GetObjectStore());
        ASSERT_EQ(panels.size(), 3u) << c.what;
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(panels[i], slides[c.order[i]]) << c.what << " place " << i;
        Testing::Clock::Advance(DotLayoutObjectView::kSlideMs);
    }
}

} // namespace

// A dot shows the pointer over it and a press on it; the front slide's dot
// stays checked. Leaving the dots for the slide above ends the hover, and a
// press dragged off its dot loses its look until it comes back. Layout mode
// shows neither.
TEST_F(SlideViewTest, ADotLooksHoveredUnderThePointerAndPressedWhileAPressStaysOnIt) {
    using Quarn::OVStyle;
    using Kind = ViewEvent::Kind;
    DotLayoutObjectView* view = Control();
    ASSERT_TRUE(view);
    // The dots are made with the control's subviews, as it first shows.
    view->BuildSubviewsIfNeeded();
    const std::vector<CoordRect> dots = view->GetDotRects();
    ASSERT_EQ(dots.size(), 3u);
    const auto centre = [&](size_t dot) {
        return Quarn::CoordPoint{double(dots[dot].x) + double(dots[dot].width) / 2,
                                 double(dots[dot].y) + double(dots[dot].height) / 2};
    };
    // Between the first two dots, in the row; and on the slide above them.
    const Quarn::CoordPoint between{(double(dots[0].x) + double(dots[0].width) + double(dots[1].x)) / 2,
                                    double(centre(0).y)};
    const Quarn::CoordPoint onSlide{double(centre(0).x), 10};
    const auto send = [&](Kind kind, Quarn::CoordPoint at) {
        ViewEvent event;
        event.kind = kind;
        event.button = ViewEvent::kLeftButton;
        event.clickCount = 1;
        event.location = Control()->ConvertPointToView(at, &Layout());
        event.startLocation = event.location;
        Viewkit::DispatchMouseEvent(&Layout(), event);
    };
    const auto states = [&] {
        return std::vector<OVStyle::State>{Control()->GetDotState(0), Control()->GetDotState(1),
                                          Control()->GetDotState(2)};
    };
    const OVStyle::State normal = OVStyle::kNormal, checked = OVStyle::kChecked;
    const struct {
        const char* what;
        Kind kind;
        Quarn::CoordPoint at;
        std::vector<OVStyle::State> states;
    } cases[] = {
        {"over the first dot", Kind::MouseMove, centre(0), {OVStyle::kHover, checked, normal}},
        {"over the third", Kind::MouseMove, centre(2), {normal, checked, OVStyle::kHover}},
        {"over the front dot", Kind::MouseMove, centre(1), {normal, checked, normal}},
        {"between two dots", Kind::MouseMove, between, {normal, checked, normal}},
        {"over the first, then onto the slide", Kind::MouseMove, centre(0), {OVStyle::kHover, checked, normal}},
        {"on the slide", Kind::MouseMove, onSlide, {normal, checked, normal}},
        {"pressed on the third", Kind::MouseDown, centre(2), {normal, checked, OVStyle::kPressed}},
        {"dragged off it", Kind::MouseDrag, between, {normal, checked, normal}},
        {"back onto it", Kind::MouseDrag, centre(2), {normal, checked, OVStyle::kPressed}},
    };
    for (const auto& c : cases) {
        send(c.kind, c.at);
        EXPECT_EQ(states(), c.states) << c.what;
    }

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    Build();
    ASSERT_TRUE(Control());
    Control()->BuildSubviewsIfNeeded();
    send(Kind::MouseMove, centre(0));
    send(Kind::MouseDown, centre(2));
    EXPECT_EQ(states(), (std::vector<OVStyle::State>{normal, checked, normal})) << "layout mode";
}
