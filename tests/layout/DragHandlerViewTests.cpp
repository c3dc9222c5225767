/*
 * Checks how a drag handled by DragHandlerView scrolls the ScrollView around it once the pointer
 * nears or passes the viewport's edge. The fixture builds a root, a scroll view, a catching
 * document view and the tracking view inside it, then sends mouse events through the root. Time
 * passes only through Wait, so each test steps the start delay and the scroll ticks by hand.
 * Results are read from the scroll position, the recorded steps and the pending and active flags.
 */
#include "headless/Clock.h"
#include "layout/render/DragHandlerView.h"
#include "testing/Testing.h"
#include "viewkit/CVComposite.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <vector>

using Quarn::CoordPoint;

namespace {

// Records each step it is handed; refuses them when told to.
class TrackingView : public DragHandlerView {
public:
    bool TrackDrag(CoordPoint, CoordPoint current, uint64_t) override {
        steps.push_back(current);
        return accept;
    }
    std::vector<CoordPoint> steps;
    // Set to false to make TrackDrag refuse; the drag then goes on to the parent, where
    // DragCatcher counts it.
    bool accept{true};
};

class DragCatcher : public CVComposite {
public:
    bool OnMouseDrag(const ViewEvent&) override {
        ++drags;
        return true;
    }
    int drags{0};
};

// A window of 200 x 100 onto a document of 1000 x 1000 that the dragged view
// fills, so that document and view coordinates agree.
class DragHandlerViewTest : public ::testing::Test {
protected:
    // Each child is released right after it is handed to its parent, so the tree keeps it alive
    // and the raw pointers are good only until TearDown releases the root.
    void SetUp() override {
        Testing::ResetAll();
        root = new CVComposite;
        root->SetIsWindowRoot(true);
        root->SetFrame({0, 0, 400, 300});
        scrollView = new ScrollView;
        root->AddChild(scrollView);
        scrollView->Release();
        scrollView->SetFrame({0, 0, 200, 100});
        catcher = new DragCatcher;
        catcher->SetFrame({0, 0, 1000, 1000});
        scrollView->SetDocumentView(catcher);
        catcher->Release();
        scrollView->SetDocumentBounds({0, 0, 1000, 1000});
        view = new TrackingView;
        view->SetFrame({0, 0, 1000, 1000});
        catcher->AddChild(view);
        view->Release();
    }
    void TearDown() override {
        root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
    }

    // Points are in root coordinates. The scroll view sits at the root's origin, so they also
    // count from the viewport's corner, whatever the scroll position.
    void Press(CoordPoint at, int button = ViewEvent::kLeftButton) {
        EventSystem::SystemEventRelativeToView_MouseDown(root, at, button, 0, 1, false);
    }
    void DragTo(CoordPoint to, uint64_t modifiers = 0) {
        EventSystem::SystemEventRelativeToView_MouseMove(root, to, 0, false, modifiers);
    }
    // The clock must move first, since delivery only runs timers that are already due.
    void Wait(int64_t ms) {
        Testing::Clock::Advance(ms);
        Viewkit::DeliverDueTimers();
    }
    double ScrollY() const { return scrollView->GetCurScrollPos().y; }

    CVComposite* root{nullptr};
    ScrollView* scrollView{nullptr};
    DragCatcher* catcher{nullptr};
    TrackingView* view{nullptr};
};

TEST_F(DragHandlerViewTest, PointerBeyondTheBottomEdgeScrollsTwiceItsOvershootAfterTheStartDelay) {
    Press({100, 50});
    DragTo({100, 105});
    // An assertion rather than an expectation, because back() on an empty vector is undefined.
    ASSERT_EQ(view->steps.size(), 1u);
    EXPECT_EQ(view->steps.back(), (CoordPoint{100, 105}));
    EXPECT_TRUE(view->IsAutoScrollPending());

    // 249 and then 1 pin the start delay to exactly 250 ms.
    Wait(249);
    EXPECT_FALSE(view->IsAutoScrollActive());
    Wait(1);
    EXPECT_TRUE(view->IsAutoScrollActive());
    EXPECT_EQ(ScrollY(), 0) << "the delay's end only arms the scrolling";

    // 5 beyond the edge is 17 beyond the inset area.
    Wait(50);
    // The inset is 12, so the area ends at 100 - 12 = 88; the pointer at 105 is 17 past it, and
    // twice 17 is 34. The tracked point moves from 105 to 105 + 34 = 139.
    EXPECT_EQ(ScrollY(), 34);
    EXPECT_EQ(scrollView->GetCurScrollPos().x, 0);
    EXPECT_EQ(view->steps.back(), (CoordPoint{100, 139})) << "the point moves with the content";

    // The fast-scroll modifier doubles the step.
    DragTo({100, 105}, DragHandlerView::kFastScrollModifier);
    // While scrolling is active the move itself scrolls, with no Wait: 17 * 2 * 2 = 68 on top of
    // 34.
    EXPECT_EQ(ScrollY(), 34 + 68);
}

TEST_F(DragHandlerViewTest, AutoscrollWaitsOnlyForDragsThatLeaveTheDeadZoneAndTheInsetArea) {
    struct Case {
        const char* name;
        CoordPoint press;
        CoordPoint to;
        int button;
        bool tracked;
        bool pending;
    };
    // The inset area ends at 188 across and 88 down. The first case is past 88 but moved only 2
    // each way, so the dead zone holds it back; the third moved 4 and starts the delay.
    const Case cases[] = {
        {"within 3 of the start at the edge", {100, 97}, {102, 99}, ViewEvent::kLeftButton, true, false},
        {"far from the start inside the inset area",
         {20, 20},
         {150, 80},
         ViewEvent::kLeftButton,
         true,
         false},
        {"out of the dead zone beyond the edge", {100, 97}, {100, 101}, ViewEvent::kLeftButton, true, true},
        {"right button beyond the edge", {100, 50}, {100, 130}, ViewEvent::kRightButton, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->steps.clear();
        Press(c.press, c.button);
        DragTo(c.to);
        EXPECT_EQ(!view->steps.empty(), c.tracked);
        EXPECT_EQ(view->IsAutoScrollPending(), c.pending);
        // The cases share one fixture, so each must release the button it pressed before the next
        // begins.
        EventSystem::SystemEventRelativeToView_MouseUp(root, c.to, c.button, 0, 1);
        EXPECT_FALSE(view->IsAutoScrollPending()) << "the release ends the drag's timers";
        // 300 ms covers the 250 ms delay plus one 50 ms tick, so a timer that outlived the release
        // would show up as scrolling.
        Wait(300);
        EXPECT_EQ(ScrollY(), 0);
    }
}

TEST_F(DragHandlerViewTest, ComingBackInsideStopsScrollingAndTheNextExitWaitsAgain) {
    Press({100, 50});
    DragTo({100, 105});
    Wait(250);
    ASSERT_TRUE(view->IsAutoScrollActive());
    DragTo({100, 50});
    EXPECT_FALSE(view->IsAutoScrollActive());
    EXPECT_FALSE(view->IsAutoScrollPending());
    DragTo({100, 105});
    EXPECT_TRUE(view->IsAutoScrollPending());
    EXPECT_FALSE(view->IsAutoScrollActive());
    // Long enough for two ticks had the scrolling stayed armed, yet short of a fresh 250 ms delay.
    Wait(100);
    EXPECT_EQ(ScrollY(), 0) << "the delay starts over";
}

TEST_F(DragHandlerViewTest, AtTheDocumentsEndThePointFollowsOnlyWhatWasScrolled) {
    // The furthest scroll is 1000 - 100 = 900, which leaves 10 of the 34 a full step would take.
    scrollView->ScrollTo({0, 890});
    Press({100, 50});
    DragTo({100, 105});
    Wait(250);
    Wait(50);
    EXPECT_EQ(ScrollY(), 900);
    // The pointer at 105 in the viewport is 995 in the document at scroll 890; adding the 10
    // really scrolled gives 1005, not 1029.
    EXPECT_EQ(view->steps.back(), (CoordPoint{100, 890 + 105 + 10}));
    const size_t steps = view->steps.size();
    Wait(50);
    EXPECT_EQ(view->steps.size(), steps) << "a tick that moved nothing is not a step";
}

TEST_F(DragHandlerViewTest, RefusedStepGoesToTheParentAndStopsTheTimers) {
    Press({100, 50});
    DragTo({100, 105});
    ASSERT_TRUE(view->IsAutoScrollPending());
    view->accept = false;
    DragTo({100, 106});
    // One, not two: the first drag was accepted by the view and never reached its parent.
    EXPECT_EQ(catcher->drags, 1);
    EXPECT_FALSE(view->IsAutoScrollPending());
    Wait(300);
    EXPECT_EQ(ScrollY(), 0);
}

} // namespace
