/*
 * Checks the view tree itself: how long views live, how IDs find them, the order of children, hit
 * testing and the conversion of points between views. Views come from MakeView, which leaves them
 * to the autorelease pool, so they last until a flush unless a retain or a parent keeps them. The
 * geometry tests share one small tree with a scrolled panel, so their expected numbers include the
 * scroll offset.
 */
#include "ViewTestSupport.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include "testing/Testing.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;

using ViewTree = ViewTest;

TEST_F(ViewTree, AutoReleaseFreesAtTheFlushPointAndParentsKeepChildren) {
    // Counts are compared with this starting value, so views that already exist do not matter.
    const size_t before = IView::GetLiveViewCount();
    IView* root = MakeView({0, 0, 100, 100});
    // This reference carries the root past the flush; the root in turn keeps the child, while
    // nothing keeps the loose view.
    Viewkit::RetainView(root);
    IView* child = MakeView({10, 10, 20, 20}, root);
    IView* loose = MakeView({0, 0, 5, 5});
    const ViewID childID = child->ID(), looseID = loose->ID();

    EXPECT_EQ(IView::GetLiveViewCount(), before + 3);
    Viewkit::ForceFlushAutoReleasedViews();
    EXPECT_EQ(Viewkit::GetAutoReleasedCount(), 0u);
    EXPECT_FALSE(IView::Exists(looseID));
    ASSERT_EQ(IView::ViewByIDIfExists(childID), child);

    // The child lives by its parent's reference alone.
    root->Release();
    EXPECT_FALSE(IView::Exists(childID));
    EXPECT_EQ(IView::GetLiveViewCount(), before);
}

TEST_F(ViewTree, IdsAreNeverReusedAndADeadIdFindsNothing) {
    IView* first = MakeView({});
    const ViewID firstID = first->ID();
    EXPECT_NE(firstID, IView::kNullViewID);
    // The first view must be gone before the second is made, since only then could its ID be
    // handed out again.
    Viewkit::ForceFlushAutoReleasedViews();

    IView* second = MakeView({});
    EXPECT_GT(second->ID(), firstID);
    EXPECT_EQ(IView::ViewByIDIfExists(firstID), nullptr);
    EXPECT_EQ(IView::ViewByIDIfExists(IView::kNullViewID), nullptr);
}

TEST_F(ViewTree, ViewsOutsideAWindowRootAreOrphaned) {
    IView* root = MakeView({0, 0, 100, 100});
    IView* child = MakeView({0, 0, 10, 10}, root);
    EXPECT_EQ(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(child->ID()), nullptr);
    // The mark on the top view alone decides: the child was in the same tree before, yet was not
    // found.
    root->SetIsWindowRoot(true);
    EXPECT_EQ(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(child->ID()), child);

    Viewkit::RetainView(child);
    child->RemoveFromParent();
    EXPECT_EQ(IView::ViewByIDIfExists(child->ID()), child);
    EXPECT_EQ(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(child->ID()), nullptr);
    child->Release();
}

TEST_F(ViewTree, ChildOrderFollowsTheZOrderCalls) {
    IView* root = MakeView({0, 0, 100, 100});
    IView* a = MakeView({}, root);
    IView* b = MakeView({}, root);
    IView* c = MakeView({}, root);
    using List = std::vector<IView*>;
    // Children are listed from back to front, so the last one is frontmost.
    EXPECT_EQ(root->GetChildren(), (List{a, b, c}));
    root->BringChildViewToFront(a);
    EXPECT_EQ(root->GetChildren(), (List{b, c, a}));
    root->SendChildViewToBack(c);
    EXPECT_EQ(root->GetChildren(), (List{c, b, a}));
    IView* d = MakeView({});
    // Below b means directly before it in the list.
    root->InsertChildViewBelowChildView(d, b);
    EXPECT_EQ(root->GetChildren(), (List{c, d, b, a}));
    // A view cannot become its own descendant's child.
    a->AddChild(root);
    EXPECT_EQ(root->GetParent(), nullptr);
}

// root 0,0 200x200 > panel at 20,30 (scrolled by 0,10) > button at 5,5 10x10; a cover
// in front of the panel over its right half.
struct SmallTree {
    // The order of these members matters: each parent must exist before its children are made, and
    // the cover is in front because it is added after the panel.
    IView* root = MakeView({0, 0, 200, 200});
    IView* panel = MakeView({20, 30, 100, 100}, root);
    IView* button = MakeView({5, 15, 10, 10}, panel);
    IView* cover = MakeView({70, 30, 50, 100}, root);
    // A root point becomes a panel point by taking off (20, 30) and adding (0, 10), so the button
    // at y 15 shows at 30 + 15 - 10 = 35 in the root.
    SmallTree() { panel->SetBoundsOrigin({0, 10}); }
};

TEST_F(ViewTree, HitTestFindsTheFrontmostVisibleView) {
    SmallTree t;
    struct Case {
        CoordPoint point;
        IView* expected;
    };
    const Case cases[] = {
        {{26, 36}, t.button}, // panel (6, 16) lies in the button
        {{24, 36}, t.panel},  // just left of it
        {{80, 40}, t.cover},  // cover is in front of the panel
        {{10, 10}, t.root},   {{250, 10}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.root->HitTest(c.point), c.expected) << c.point.x << "," << c.point.y;

    t.cover->SetVisible(false);
    EXPECT_EQ(t.root->HitTest({80, 40}), t.panel);
}

TEST_F(ViewTree, PointsConvertThroughTheTree) {
    SmallTree t;
    EXPECT_EQ(t.button->ConvertPointToView({0, 0}, t.root), (CoordPoint{25, 35}));
    EXPECT_EQ(t.root->ConvertPointToView({25, 35}, t.button), (CoordPoint{0, 0}));
    EXPECT_EQ(t.button->ConvertPointFromView({25, 35}, t.root), (CoordPoint{0, 0}));
    // The way leads through the root: (1, 2) is (26, 37) there, and less the cover's origin (70,
    // 30) gives (-44, 7). Points outside a view are not clipped.
    EXPECT_EQ(t.button->ConvertPointToView({1, 2}, t.cover), (CoordPoint{-44, 7}));
    // A null view stands for the top of the tree, so the result equals that in terms of the root.
    EXPECT_EQ(t.button->GetBoundingRectOfRectInTermsOfView({0, 0, 10, 10}, nullptr),
              (CoordRect{25, 35, 10, 10}));
}

} // namespace
