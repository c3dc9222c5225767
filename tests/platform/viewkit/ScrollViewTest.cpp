#include "viewkit/ScrollView.h"
#include "viewkit/IScrollViewDelegate.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"
#include "ViewTestSupport.h"
#include "viewkit/Viewkit.h"

#include "testing/Testing.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;

using ScrollViewTest = ViewTest;

// A window root with a 100x50 scroll view at (10, 20) over a 400x300 document
// whose coordinates start at (0, -40), as a list with a header above row 0 does.
struct ScrolledDocument {
    IView* root = MakeView({0, 0, 300, 300});
    ScrollView* scroller = MakeView<ScrollView>({10, 20, 100, 50}, root);
    IView* document = MakeView({});
    IView* item = MakeView({200, 100, 20, 20}, document);
    ScrolledDocument() {
        root->SetIsWindowRoot(true);
        scroller->SetDocumentView(document);
        scroller->SetDocumentBounds({0, -40, 400, 300});
    }
};

TEST_F(ScrollViewTest, ScrollPositionsStayWithinTheDocument) {
    ScrolledDocument t;
    EXPECT_EQ(t.scroller->GetDocumentView(), t.document);
    // A new document keeps the position while it lies inside it.
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{0, 0}));

    struct Case {
        CoordPoint asked;
        CoordPoint expected;
    };
    const Case cases[] = {
        {{50, 60}, {50, 60}},
        {{-5, -100}, {0, -40}},   // before the start
        {{900, 900}, {300, 210}}, // right and bottom less the view's size
    };
    for (const Case& c : cases) {
        t.scroller->ScrollTo(c.asked);
        EXPECT_EQ(t.scroller->GetCurScrollPos(), c.expected) << c.asked.x << "," << c.asked.y;
    }
    EXPECT_EQ(t.scroller->GetVisibleDocumentRect(), (CoordRect{300, 210, 100, 50}));

    // Scroll reports what it could do, not what was asked.
    t.scroller->Scroll({-20, 1000});
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{280, 210}));

    // A shrinking document pulls the position back; one smaller than the view pins it.
    t.scroller->SetDocumentBounds({0, 0, 350, 60});
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{250, 10}));
    t.scroller->SetDocumentBounds({0, 0, 40, 30});
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{0, 0}));
    // So does a larger view.
    t.scroller->SetDocumentBounds({0, 0, 400, 300});
    t.scroller->ScrollTo({300, 250});
    t.scroller->SetFrame({10, 20, 200, 100});
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{200, 200}));
}

TEST_F(ScrollViewTest, ScrollingMovesHitTestingAndConversion) {
    ScrolledDocument t;
    // Unscrolled, the item (document 200,100) lies outside the view.
    EXPECT_EQ(t.root->HitTest({15, 25}), t.document);

    t.scroller->ScrollTo({190, 80});
    // Document (205, 105) shows at scroll view (15, 25), root (25, 45).
    EXPECT_EQ(t.root->HitTest({25, 45}), t.item);
    EXPECT_EQ(t.item->ConvertPointToView({5, 5}, t.root), (CoordPoint{25, 45}));
    EXPECT_EQ(t.root->ConvertPointToView({25, 45}, t.document), (CoordPoint{205, 105}));
    EXPECT_EQ(
        t.document->GetBoundingRectOfRectInTermsOfView(t.scroller->GetVisibleDocumentRect(), t.scroller),
        (CoordRect{0, 0, 100, 50}));
    // Document outside the scroll view's rectangle is not hit even where it lies.
    EXPECT_EQ(t.root->HitTest({150, 45}), t.root);
}

TEST_F(ScrollViewTest, ScrollingMarksTheShownAreaUnlessTold) {
    ScrolledDocument t;
    t.root->ClearDirty();
    t.scroller->ScrollTo({10, 10}, false);
    EXPECT_TRUE(t.root->GetDirtyRect().IsEmpty());
    t.scroller->ScrollTo({20, 10});
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{10, 20, 100, 50}));
    // Standing still redraws nothing.
    t.root->ClearDirty();
    t.scroller->ScrollTo({20, 10});
    EXPECT_TRUE(t.root->GetDirtyRect().IsEmpty());
}

TEST_F(ScrollViewTest, ADocumentViewTakenAwayIsGone) {
    ScrolledDocument t;
    Viewkit::RetainView(t.document);
    t.document->RemoveFromParent();
    EXPECT_EQ(t.scroller->GetDocumentView(), nullptr);
    // Replacing it with another document leaves the first one out.
    IView* other = MakeView({});
    t.scroller->SetDocumentView(other);
    EXPECT_EQ(other->GetFrame(), (CoordRect{0, -40, 400, 300}));
    EXPECT_EQ(t.document->GetParent(), nullptr);
    t.document->Release();
}

} // namespace

namespace {

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastThatShowsTheRect) {
    ScrolledDocument t; // a 100x50 view on a 400x300 document starting at (0, -40)
    struct Case {
        CoordPoint from;
        CoordRect rect; // in the item's coordinates; the item is at document (200, 100)
        CoordPoint expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0, 20, 20}, {120, 70}},       // below and right: its far edges come in
        {{250, 150}, {0, 0, 20, 20}, {200, 100}},  // above and left: its near edges come in
        {{150, 80}, {0, 0, 20, 20}, {150, 80}},    // already shown: no move
        {{150, 80}, {0, 0, 200, 100}, {200, 100}}, // larger than the view: its top-left shows
        {{0, 0}, {500, 500, 10, 10}, {300, 210}},  // past the document: as far as it goes
    };
    for (const Case& c : cases) {
        t.scroller->ScrollTo(c.from);
        t.item->ScrollRectToVisible(c.rect, true);
        EXPECT_EQ(t.scroller->GetCurScrollPos(), c.expected) << c.rect.x << "," << c.rect.width;
    }
    // Outside any scroll view nothing moves and nothing fails.
    t.root->ScrollRectToVisible({0, 0, 10, 10}, false);
}

TEST_F(ScrollViewTest, EachAxisScrollerFollowsTheScrollView) {
    ScrolledDocument t;
    t.scroller->ScrollTo({150, 80});
    const ScrollView::AxisScroller& h = t.scroller->GetScroller(ScrollView::kHorizontal);
    const ScrollView::AxisScroller& v = t.scroller->GetScroller(ScrollView::kVertical);
    EXPECT_EQ(h.GetMinimum(), 0);
    EXPECT_EQ(h.GetMaximum(), 300);
    EXPECT_EQ(h.GetCurrent(), 150);
    EXPECT_EQ(h.GetPageSize(), 100);
    EXPECT_DOUBLE_EQ(h.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(h.GetKnobProportion(), 0.25);
    EXPECT_EQ(v.GetMinimum(), -40);
    EXPECT_EQ(v.GetMaximum(), 210);
    EXPECT_EQ(v.GetCurrent(), 80);
    EXPECT_EQ(v.GetPageSize(), 50);

    // A smaller document moves the position and the range together.
    t.scroller->SetDocumentBounds({0, 0, 200, 60});
    EXPECT_EQ(h.GetMaximum(), 100);
    EXPECT_EQ(h.GetCurrent(), 100);
    EXPECT_DOUBLE_EQ(h.GetValue(), 1);
    EXPECT_EQ(v.GetCurrent(), 10);

    // Setting a scroller's value scrolls its axis only.
    t.scroller->GetScroller(ScrollView::kVertical).SetValue(0);
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{100, 0}));
    // Nothing to scroll: value 0, and the knob covers it all.
    t.scroller->SetDocumentBounds({0, 0, 50, 20});
    EXPECT_DOUBLE_EQ(h.GetValue(), 0);
    EXPECT_DOUBLE_EQ(h.GetKnobProportion(), 1);
}

// A scroll bar an owner draws: a view that keeps what the scroll view tells it.
class EdgeScroller : public CVBasic, public IViewScroller {
public:
    double GetValue() const override { return value; }
    void SetValue(double v) override { value = v; }
    double GetKnobProportion() const override { return proportion; }
    void SetKnobProportion(double p) override { proportion = p; }
    IView* GetView() override { return this; }
    double value{-1};
    double proportion{-1};
};

// An owner that makes the bars of both edges and keeps 30 at the left of the
// horizontal one for its own buttons.
class EdgeScrollersOwner : public IScrollViewDelegate {
public:
    IViewScroller* CreateNativeScroller(IView*, bool horizontal) override {
        auto* bar = new EdgeScroller;
        Viewkit::AutoReleaseView(bar);
        (horizontal ? this->horizontal : vertical) = bar;
        return bar;
    }
    CVScrollableContent* CreateScrollableContent(IView*) override { return nullptr; }
    bool CanScroll() const override { return true; }
    bool WantsAnimatedScrolling() const override { return false; }
    bool WantsElasticScrolling() const override { return false; }
    void ScrollerStyleChanged() override {}
    void DidScrollByUser() override {}
    void ScrollPositionChanged() override {}
    void DidResize() override {}
    CoordPoint GetLineScrollAmount() const override { return {24, 24}; }
    CoordPoint GetPageScrollOverlap() const override { return {0, 0}; }
    bool PrefersDrawnScrollers() const override { return true; }
    bool GetScrollIndicatorInsets(Quarn::Coord& left, Quarn::Coord&, Quarn::Coord&, Quarn::Coord&) const override {
        left = 30;
        return true;
    }
    EdgeScroller* horizontal{nullptr};
    EdgeScroller* vertical{nullptr};
};

TEST_F(ScrollViewTest, AnOwnersScrollBarsLieAlongTheEdgesAndFollowTheDocument) {
    IView* root = MakeView({0, 0, 300, 300});
    root->SetIsWindowRoot(true);
    auto* scroller = MakeView<ScrollView>({0, 0, 200, 100}, root);
    scroller->SetDocumentView(MakeView({}));
    scroller->SetDocumentBounds({0, 0, 800, 400});
    EdgeScrollersOwner owner;
    scroller->SetDelegate(&owner);
    ASSERT_TRUE(owner.horizontal && owner.vertical);
    EXPECT_EQ(scroller->GetNativeScroller(ScrollView::kVertical), owner.vertical);
    EXPECT_EQ(scroller->GetAttachedScroller(ScrollView::kHorizontal), owner.horizontal);
    const double bar = IViewScroller::GetPlatformPreferredScrollerSize();
    EXPECT_EQ(owner.vertical->GetFrame(), (CoordRect{200 - bar, 0, bar, 100 - bar}));
    EXPECT_EQ(owner.horizontal->GetFrame(), (CoordRect{30, 100 - bar, 200 - bar - 30, bar}));
    // Something is painted in the square where they meet.
    IView* corner = scroller->HitTest({200 - bar / 2, 100 - bar / 2});
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(corner->IsVisible());
    EXPECT_EQ(corner->GetFrame(), (CoordRect{200 - bar, 100 - bar, bar, bar}));

    // The bars take the document's share and place as it scrolls, and their
    // new places as the scroll view is resized.
    EXPECT_DOUBLE_EQ(owner.vertical->GetValue(), 0);
    scroller->ScrollTo({0, 150});
    EXPECT_DOUBLE_EQ(owner.vertical->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(owner.vertical->GetKnobProportion(), 0.25);
    scroller->SetFrame({0, 0, 250, 120});
    EXPECT_EQ(owner.vertical->GetFrame(), (CoordRect{250 - bar, 0, bar, 120 - bar}));
    EXPECT_EQ(owner.horizontal->GetFrame(), (CoordRect{30, 120 - bar, 250 - bar - 30, bar}));
    EXPECT_DOUBLE_EQ(owner.vertical->GetKnobProportion(), 0.3);

    // Asked once: a second owner makes none.
    EdgeScrollersOwner later;
    scroller->SetDelegate(&later);
    EXPECT_EQ(later.vertical, nullptr);
    scroller->SetDelegate(nullptr);
}

} // namespace

namespace {

// A view that widens what it is asked to show by 10 on each side.
class PaddingView : public CVComposite {
public:
    void AdjustScrollRectOfDescendent(CoordRect& rect, const CoordRect& visible, IView* view) override {
        asked = view;
        seenVisible = visible;
        rect = {rect.x - 10, rect.y - 10, rect.width + 20, rect.height + 20};
    }
    IView* asked = nullptr;
    CoordRect seenVisible{};
};

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesEveryScrollViewOnTheWayOut) {
    ScrolledDocument t; // outer: a 100x50 view on a 400x300 document
    // An inner 60x30 scroll view at document (200, 100) over a 200x200 document.
    auto* inner = MakeView<ScrollView>({200, 100, 60, 30}, t.document);
    auto* innerDocument = MakeView<PaddingView>({});
    IView* cell = MakeView({100, 150, 10, 10}, innerDocument);
    inner->SetDocumentView(innerDocument);
    inner->SetDocumentBounds({0, 0, 200, 200});

    cell->ScrollRectToVisible({0, 0, 10, 10}, false);
    // The inner one shows the padded cell (90..120, 140..170) by its far edges...
    EXPECT_EQ(inner->GetCurScrollPos(), (CoordPoint{60, 140}));
    EXPECT_EQ(innerDocument->asked, cell);
    EXPECT_EQ(innerDocument->seenVisible, (CoordRect{0, 0, 60, 30}));
    // ...and the outer one what shows of it in the inner view (document 230..260, 100..130).
    EXPECT_EQ(t.scroller->GetCurScrollPos(), (CoordPoint{160, 80}));
}

TEST_F(ScrollViewTest, KeyEventsGoToTheKeyboardCaptureFirst) {
    struct KeyView : CVComposite {
        bool OnKeyDown(const ViewEvent&) override {
            ++keys;
            return takes;
        }
        int keys = 0;
        bool takes = true;
    };
    auto* root = MakeView<KeyView>({0, 0, 100, 100});
    auto* child = MakeView<KeyView>({0, 0, 10, 10}, root);
    const auto press = [&] {
        EventSystem::SystemEventRelativeToView_KeyDown(root, 0, 0, nullptr, nullptr, "a", "a", 'A');
    };
    press();
    EXPECT_EQ(root->keys, 1);
    EXPECT_EQ(child->keys, 0);
    child->SetKeyboardCapture();
    EXPECT_EQ(IView::GetKeyboardCapture(), child);
    press();
    EXPECT_EQ(child->keys, 1);
    EXPECT_EQ(root->keys, 1);
    // What the capture declines goes up to its ancestors.
    child->takes = false;
    press();
    EXPECT_EQ(child->keys, 2);
    EXPECT_EQ(root->keys, 2);
    // A capture in another tree does not take this tree's keys.
    auto* elsewhere = MakeView<KeyView>({0, 0, 10, 10});
    elsewhere->SetKeyboardCapture();
    press();
    EXPECT_EQ(elsewhere->keys, 0);
    EXPECT_EQ(root->keys, 3);
    elsewhere->ReleaseKeyboardCapture();
    EXPECT_EQ(IView::GetKeyboardCapture(), nullptr);
}

TEST_F(ScrollViewTest, GesturesAndCursorsFollowTheViewUnderTheMouse) {
    struct GestureView : CVComposite {
        bool OnGesture(const ViewEvent& event) override {
            last = event;
            return true;
        }
        int32_t GetDefaultCursor() const override { return cursor; }
        ViewEvent last{};
        int32_t cursor = -1;
    };
    auto* root = MakeView<GestureView>({0, 0, 100, 100});
    auto* child = MakeView<GestureView>({10, 10, 20, 20}, root);
    IView* leaf = MakeView({0, 0, 5, 5}, child);
    EXPECT_TRUE(EventSystem::SystemEventRelativeToView_Gesture(root, {15, 15}, 0, 5, 1, {3, -4}));
    EXPECT_TRUE(child->last.IsPanGesture());
    EXPECT_EQ(child->last.location, (CoordPoint{5, 5}));
    EXPECT_EQ(child->last.translation, (CoordPoint{3, -4}));
    EXPECT_EQ(root->last.kind, ViewEvent::Kind::MouseMove); // untouched

    // The cursor: the first view up from the one under the mouse that names one.
    EXPECT_EQ(EventSystem::GetCursorKindAt(root, {11, 11}), 0);
    child->cursor = 7;
    EXPECT_EQ(EventSystem::GetCursorKindAt(root, {11, 11}), 7); // over the leaf
    EXPECT_EQ(EventSystem::GetCursorKindAt(root, {50, 50}), 0);
    (void)leaf;
}

} // namespace

namespace {

struct FloatingView : CVComposite {
    explicit FloatingView(int32_t option) : option(option) {}
    int32_t GetFloatingViewOption() const override { return option; }
    int32_t option;
};

TEST_F(ScrollViewTest, FloatingViewsKeepTheirPlaceInTheVisibleAreaAlongTheirAxes) {
    ScrolledDocument t; // the document starts at (0, -40)
    t.scroller->ScrollTo({0, -40});
    struct Case {
        int32_t option;
        CoordRect scrolled; // its frame with the document scrolled to (50, 60)
    };
    const Case cases[] = {
        {0, {10, 5, 20, 10}},   // scrolls with the document
        {1, {60, 5, 20, 10}},   // keeps its place sideways
        {2, {10, 105, 20, 10}}, // keeps its place up and down
        {3, {60, 105, 20, 10}},
    };
    for (const Case& c : cases) {
        auto* floating = new FloatingView(c.option);
        floating->SetFrame({10, 5, 20, 10});
        t.document->AddChild(floating);
        floating->Release();
        IView* inside = MakeView({1, 1, 2, 2}, floating);
        t.scroller->ScrollTo({50, 60});
        EXPECT_EQ(floating->GetFrame(), c.scrolled) << "option " << c.option;
        EXPECT_EQ(inside->GetFrame(), (CoordRect{1, 1, 2, 2})) << "its subviews go with it";
        // Back at the start it is where its owner framed it.
        t.scroller->ScrollTo({0, -40});
        EXPECT_EQ(floating->GetFrame(), (CoordRect{10, 5, 20, 10})) << "option " << c.option;
        floating->RemoveFromParent();
    }
}

TEST_F(ScrollViewTest, AFloatingViewFramedAnewWhileScrolledTakesThatAsItsPlace) {
    ScrolledDocument t;
    t.scroller->ScrollTo({0, -40});
    auto* header = new FloatingView(2);
    header->SetFrame({0, -40, 400, 30});
    t.document->AddChild(header);
    header->Release();
    t.scroller->ScrollTo({0, 60});
    EXPECT_EQ(header->GetFrame(), (CoordRect{0, 60, 400, 30}));
    // Its owner lays it out again, as at the start; scrolling on keeps it in view.
    header->SetFrame({0, -40, 400, 20});
    t.scroller->ScrollTo({0, 100});
    EXPECT_EQ(header->GetFrame(), (CoordRect{0, 100, 400, 20}));
}

} // namespace
