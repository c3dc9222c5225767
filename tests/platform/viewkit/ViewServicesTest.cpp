#include "ViewTestSupport.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IOwningView.h"
#include "viewkit/ViewCast.h"
#include "viewkit/Viewkit.h"

#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarn::CoordRect;

using ViewServices = ViewTest;

// root 200x200 > panel at 20,30 100x100 scrolled by (0, 10) > box at 5,15 10x10.
struct Tree {
    IView* root = MakeView({0, 0, 200, 200});
    IView* panel = MakeView({20, 30, 100, 100}, root);
    IView* box = MakeView({5, 15, 10, 10}, panel);
    Tree() {
        panel->SetBoundsOrigin({0, 10});
        root->ClearDirty();
    }
};

TEST_F(ViewServices, InvalidationGathersInTheTopLevelViewClippedByAncestors) {
    Tree t;
    t.box->NeedsDisplay();
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{25, 35, 10, 10}));
    EXPECT_TRUE(t.box->GetDirtyRect().IsEmpty());

    // Grows to the union; the part outside the panel is cut off.
    t.panel->NeedsDisplayInRect({90, 100, 50, 50}, false);
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{25, 35, 95, 95}));

    t.root->ClearDirty();
    t.box->NeedsDisplayInRect({50, 50, 5, 5}); // outside the box itself
    EXPECT_TRUE(t.root->GetDirtyRect().IsEmpty());
    t.panel->SetVisible(false);
    t.root->ClearDirty();
    t.box->NeedsDisplay(); // under a hidden view
    EXPECT_TRUE(t.root->GetDirtyRect().IsEmpty());
}

TEST_F(ViewServices, TreeChangesMarkTheAreaTheyUncoverOrCover) {
    Tree t;
    t.box->SetFrame({50, 60, 10, 10});
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{25, 35, 55, 55}));

    t.root->ClearDirty();
    t.box->SetVisible(false);
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{70, 80, 10, 10}));

    // A tree built away from the window brings its own gathered area no further
    // than its new frame.
    IView* loose = MakeView({0, 0, 40, 40});
    MakeView({0, 0, 40, 40}, loose)->NeedsDisplay();
    EXPECT_EQ(loose->GetDirtyRect(), (CoordRect{0, 0, 40, 40}));
    t.root->ClearDirty();
    t.root->AddChild(loose);
    loose->SetFrame({150, 150, 40, 40});
    EXPECT_TRUE(loose->GetDirtyRect().IsEmpty());
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{0, 0, 190, 190}));
}

// A popover's content sits under the window's overlay but belongs to its button.
class OwnedContent : public CVComposite, public IOwningView {
public:
    IView* GetOwner() const override { return owner; }
    IView* owner{nullptr};
};

TEST_F(ViewServices, AWalkUpFromAnOwnedViewReachesItsOwner) {
    IView* window = MakeView({0, 0, 200, 200});
    IView* form = MakeView({0, 0, 200, 200}, window);
    IView* button = MakeView({10, 10, 20, 20}, form);
    IView* overlay = MakeView({0, 0, 200, 200}, window);
    auto* content = MakeView<OwnedContent>({50, 50, 80, 80}, overlay);
    content->owner = button;
    IView* field = MakeView({5, 5, 10, 10}, content);

    std::vector<IView*> walk;
    for (IView* v = field; v; v = v->GetOwnerOrParent())
        walk.push_back(v);
    EXPECT_EQ(walk, (std::vector<IView*>{field, content, button, form, window}));

    // Without an owner the content is an ordinary child.
    content->owner = nullptr;
    EXPECT_EQ(content->GetOwnerOrParent(), overlay);
}

// The interface first, so that it lies at the start of the object.
class OwningFirst : public IOwningView, public CVComposite {
public:
    IView* GetOwner() const override { return nullptr; }
};

// Asks while it is being made, when a view is only what its made part is.
class AsksWhileMade : public CVComposite {
public:
    AsksWhileMade() {
        ownedWhileMade = ViewCast<const IOwningView>(static_cast<const IView*>(this)) != nullptr;
    }
    bool ownedWhileMade{true};
};

class OwnedAfterAsking : public AsksWhileMade, public IOwningView {
public:
    IView* GetOwner() const override { return nullptr; }
};

TEST_F(ViewServices, ACastFromAViewAnswersAsDynamicCastEveryTimeItIsAsked) {
    auto* made = MakeView<OwnedAfterAsking>({0, 0, 10, 10});
    EXPECT_FALSE(made->ownedWhileMade);
    const std::vector<IView*> views{MakeView({0, 0, 10, 10}), MakeView<OwnedContent>({0, 0, 10, 10}),
                                    MakeView<OwningFirst>({0, 0, 10, 10}), made,
                                    MakeView<AsksWhileMade>({0, 0, 10, 10})};
    // Asked twice over, the second time from what the first kept.
    for (int round = 0; round < 2; ++round) {
        for (IView* view : views) {
            EXPECT_EQ(ViewCast<IOwningView>(view), dynamic_cast<IOwningView*>(view));
            EXPECT_EQ(ViewCast<const IOwningView>(static_cast<const IView*>(view)),
                      dynamic_cast<const IOwningView*>(view));
            EXPECT_EQ(ViewCast<CVComposite>(view), dynamic_cast<CVComposite*>(view));
        }
    }
    EXPECT_EQ(ViewCast<IOwningView>(static_cast<IView*>(nullptr)), nullptr);
}

TEST_F(ViewServices, VisibleBoundsAreWhatEveryAncestorLetsThrough) {
    Tree t;
    EXPECT_EQ(t.box->GetVisibleBounds(), (CoordRect{0, 0, 10, 10}));
    // Reaching past the scrolled panel's bounds (x 0..100, y 10..110).
    IView* corner = MakeView({95, 100, 20, 20}, t.panel);
    CoordRect visible;
    EXPECT_TRUE(corner->GetVisibleBounds_Accurate(visible));
    EXPECT_EQ(visible, (CoordRect{0, 0, 5, 10}));
    t.panel->SetVisible(false);
    EXPECT_FALSE(corner->GetVisibleBounds_Accurate(visible));
    EXPECT_TRUE(t.box->GetVisibleBounds().IsEmpty());
}

TEST_F(ViewServices, SnappingFollowsTheWindowsDevicePixels) {
    Tree t; // the box's origin is (25, 35) in the root
    t.root->SetIsWindowRoot(true);
    t.root->SetBackingScaleFactor(2);

    // Edges move to the nearest half unit in the window, so neighbours keep abutting.
    CoordRect rect{0.3, 0.2, 5.1, 4.6};
    t.box->SnapRectToPhysicalPixels_ToEnsureAbuttment(rect);
    EXPECT_EQ(rect, (CoordRect{0.5, 0, 5, 5}));
    CoordRect left{0, 0, 3.3, 1}, right{3.3, 0, 2, 1};
    t.box->SnapRectToPhysicalPixels_ToEnsureAbuttment(left);
    t.box->SnapRectToPhysicalPixels_ToEnsureAbuttment(right);
    EXPECT_EQ(left.Right(), right.x);

    struct Case {
        double height;
        bool roundUp, keepVisible;
        double expected;
    };
    constexpr Case kCases[] = {
        {10.2, true, true, 10.5}, {10.2, false, false, 10}, {10.5, true, true, 10.5},
        {0.1, false, true, 0.5},  {0.1, false, false, 0},   {0, true, true, 0},
    };
    for (const Case& c : kCases) {
        Quarn::Coord height = c.height;
        t.box->SnapHeightToPhysicalPixels_ToEnsureAbuttment(height, c.roundUp, c.keepVisible);
        EXPECT_DOUBLE_EQ(height, c.expected) << c.height << " " << c.roundUp << c.keepVisible;
    }
    // Outside a window root a unit is one pixel.
    Quarn::Coord loose = 10.2;
    MakeView({0, 0, 5, 5})->SnapHeightToPhysicalPixels_ToEnsureAbuttment(loose, true, true);
    EXPECT_DOUBLE_EQ(loose, 11);
}

} // namespace
