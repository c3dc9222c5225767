/*
 * Runs a LayoutObjectView through its life in a real window: an object goes into the window's
 * layout, a view of it goes under the root layout view and registers with the render proxy
 * manager, and the tests then change the object, send messages or draw. A view does not follow its
 * object by itself, so a change shows only after a sync call or a message that makes the view
 * catch up. Messages may run at once, wait on the view while it is hidden or its window frozen, or
 * be posted and run when the test delivers them. Views are reference counted and normally held by
 * their parent alone, so a test that takes one out of the tree must retain it first if it means to
 * go on using it. The last tests leave the single object aside and check how lookups climb from a
 * view to what encloses it.
 */
#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/OVLayout.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IOwningView.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

/// A view whose object's box has the radii, fill and border a test gives it.
class BoxedView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
    // Stands in for the style lookup: whatever component and state are asked for, the answer is
    // the test's own box, moved to the rectangle asked for. With no box set the answer is null,
    // which the unstyled line case depends on.
    const StyleImagedBox* GetStyleBox(const CoordRect& rect, Component, State) override {
        if (!box) return nullptr;
        box->rect = rect;
        return box.get();
    }
    // Null until a test assigns it. The view owns it, so a pointer handed out by GetStyleBox goes
    // stale when the box is replaced or the view ends.
    std::unique_ptr<StyleImagedBox> box;
};

class LayoutObjectViewTest : public ObjectViewFixture {
protected:
    // The layout's store keeps the object and the caller only borrows it. Copy its key before
    // removing it from the store, because the reference must not be used afterwards.
    LayoutObject& AddObject(int32_t type, const CoordRect& bounds) {
        return *window->GetLayout()->AddObject(type, bounds);
    }
    /// A view of the object in the layout view, registered with the manager.
    BoxedView* ShowObject(const LayoutObject& object) {
        // A new view starts with one reference, its creator's. AddChild takes another for the
        // parent and Release gives up the first, so the returned pointer is good only while the
        // view stays in the tree or a test retains it.
        auto* view = new BoxedView(*window, object.GetKey(), Quarn::KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        // The manager given here is the one the tests later ask about proxies. The sync that
        // follows gives the view its first frame, taken from the object's bounds.
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->SyncFrameWithObject();
        return view;
    }
};

TEST_F(LayoutObjectViewTest, ShowsTheObjectOnTwoBlockViewsFramedFromItsBoundsAndRegistered) {
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {40, 60, 120, 30});
    BoxedView* view = ShowObject(object);
    EXPECT_TRUE(manager.HasProxiesOfObject(object.GetKey()));
    EXPECT_EQ(view->GetFrame(), object.GetBounds());

    // The blocks nest as view, self block, inner block. BuildSubviews returns the innermost one,
    // so the self block has to be fetched separately.
    CSSBlockView* inner = view->BuildSubviews();
    CSSBlockView* self = view->GetSelfBlockView();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetParent(), view);
    EXPECT_EQ(view->GetChildren().front(), self) << "the object's box lies behind its content";
    EXPECT_EQ(inner->GetParent(), self);
    EXPECT_EQ(self->GetComponent(), Quarn::OVStyle::kSelf);
    EXPECT_EQ(inner->GetComponent(), Quarn::OVStyle::kInnerBorder);
    EXPECT_EQ(self->GetBlockHost(), view);

    object.SetBounds({10, 20, 50, 50});
    // The object counts rotation in tenths of the view's unit and in the opposite sense: 900 / 10,
    // negated, is the -90.0 expected below.
    object.SetRotation(900);
    view->SyncFrameWithObject();
    EXPECT_EQ(view->GetFrame(), object.GetBounds());
    EXPECT_EQ(view->GetRotation(), -90.0);

    // The key is copied out first, since removal drops the parent's reference, the only one there
    // is, and the view must not be touched after it.
    const Quarn::KTSerialKey<9> key = object.GetKey();
    view->RemoveFromParent();
    EXPECT_FALSE(manager.HasProxiesOfObject(key)) << "the view's end unregisters its proxy";
}

TEST_F(LayoutObjectViewTest, EachViewHasItsOwnProxyAndMakesItsBlocksOnlyOnceSeen) {
    // Placed at 900, 900 to lie out of sight. That is what makes the view put off building its
    // blocks; an object in plain view would not test the delay.
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {900, 900, 50, 20});
    BoxedView* first = ShowObject(object);
    BoxedView* second = ShowObject(object);
    ASSERT_NE(first->GetRenderProxy(), nullptr);
    EXPECT_NE(first->GetRenderProxy(), second->GetRenderProxy());

    first->BindToRow(false, false, nullptr, nullptr);
    EXPECT_EQ(first->GetSelfBlockView(), nullptr) << "out of sight, no blocks yet";
    EXPECT_TRUE(first->IsWaitingForVisibility());
    RecordingGraphics graphics;
    // The blocks are looked for only after the draw and the delivery of posted messages. The test
    // says nothing about whether they exist between the two steps.
    first->DrawView(graphics, first->GetBounds());
    Viewkit::DeliverPostedMessages();
    EXPECT_NE(first->GetSelfBlockView(), nullptr) << "drawn once, it builds them";
    EXPECT_FALSE(first->IsWaitingForVisibility());
}

TEST_F(LayoutObjectViewTest, TheHideConditionHidesTheViewUnlessItsObjectIsBeingEdited) {
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {0, 0, 50, 20});
    BoxedView* view = ShowObject(object);
    // The condition counts as a number: 1 and 2.5 hide, 0 and empty text show. One view runs
    // through all four in turn, so it is hidden, shown again, and hidden once more, which proves
    // that the change works both ways.
    for (auto [condition, visible] : {std::pair{u"1", false}, {u"0", true}, {u"", true}, {u"2.5", false}}) {
        object.SetHideCondition(condition);
        view->UpdateVisibility(false);
        EXPECT_EQ(view->IsVisible(), visible) << Quarn::unistring(condition).ToUTF8();
    }
}

// The mode decides what an unfilled object answers to. In browse mode its middle is hit like a
// filled one's; in layout mode a rectangle or oval is hit only on its border, so that objects
// behind it can be reached, while graphics, text and fields are hit over their whole area. Right
// and bottom edges are outside: x = 100 and y = 40 both miss.
TEST_F(LayoutObjectViewTest, HitTestingFollowsTheObjectsShape) {
    struct Case {
        const char* name;
        int32_t type;
        bool layoutMode;
        bool filled;
        // Used in both directions on all four corners. With 15, the top left arc is centred on
        // (15, 15): the point (1, 1) is about 19.8 away and misses, (6, 6) is about 12.7 away and
        // hits.
        double radius;
        // Every object starts at 0, 0, so a point reads the same in the view and in its parent.
        // For the oval, (2, 2) gives (48/50)² + (18/20)², about 1.73, which is over 1 and so
        // outside.
        CoordPoint point;
        bool hit;
    };
    // Every object is 100 by 40 with borders 3 wide.
    const Case cases[] = {
        {"rectangle inside", LayoutObject::kRectangleObject, false, true, 0, {50, 20}, true},
        {"rectangle corner", LayoutObject::kRectangleObject, false, true, 0, {1, 1}, true},
        {"outside", LayoutObject::kRectangleObject, false, true, 0, {100, 20}, false},
        {"rounded corner cut off", LayoutObject::kRoundedRectangleObject, false, true, 15, {1, 1}, false},
        {"rounded corner's arc", LayoutObject::kRoundedRectangleObject, false, true, 15, {6, 6}, true},
        {"unfilled, browse, middle", LayoutObject::kRectangleObject, false, false, 0, {50, 20}, true},
        {"unfilled, layout, middle", LayoutObject::kRectangleObject, true, false, 0, {50, 20}, false},
        {"unfilled, layout, border", LayoutObject::kRectangleObject, true, false, 0, {50, 2}, true},
        {"filled, layout, middle", LayoutObject::kRectangleObject, true, true, 0, {50, 20}, true},
        {"graphic unfilled, layout", LayoutObject::kGraphicObject, true, false, 0, {50, 20}, true},
        {"text unfilled, layout, middle", LayoutObject::kTextObject, true, false, 0, {50, 20}, true},
        {"field unfilled, layout, middle", LayoutObject::kFieldObject, true, false, 0, {50, 20}, true},
        {"text unfilled, layout, outside", LayoutObject::kTextObject, true, false, 0, {50, 40}, false},
        {"oval centre", LayoutObject::kOvalObject, false, true, 0, {50, 20}, true},
        {"oval's corner", LayoutObject::kOvalObject, false, true, 0, {2, 2}, false},
        {"unfilled oval, browse, centre", LayoutObject::kOvalObject, false, false, 0, {50, 20}, true},
        {"unfilled oval, layout, centre", LayoutObject::kOvalObject, true, false, 0, {50, 20}, false},
        {"unfilled oval, layout, ring", LayoutObject::kOvalObject, true, false, 0, {1, 20}, true},
        {"line on its diagonal", LayoutObject::kLineObject, false, true, 0, {50, 20}, true},
        {"line off its diagonal", LayoutObject::kLineObject, false, true, 0, {50, 35}, false},
    };
    for (const Case& c : cases) {
        // The mode is set and the window's views are built again before the object is shown, so
        // that each case's view joins a tree made under that case's mode.
        ASSERT_FALSE(window
                         ->SetUserMode(c.layoutMode ? Quarn::DataEntryView::kLayoutMode
                                                    : Quarn::DataEntryView::kBrowseMode)
                         .IsError());
        BuildWindowViews();
        BoxedView* view = ShowObject(AddObject(c.type, {0, 0, 100, 40}));
        view->box = std::make_unique<StyleImagedBox>();
        view->box->backgroundFillKind = c.filled ? StyleConverter::kColorFill : StyleConverter::kNoFill;
        // All four sides are 3 wide, so the ring an unfilled object is hit on reaches 3 inwards.
        // The point (50, 2) lies on the top border, and (1, 20) lies on the oval's ring, whose
        // inner edge there is at x = 3.
        for (BorderSide* side : {&view->box->borders.left, &view->box->borders.right, &view->box->borders.top,
                                 &view->box->borders.bottom}) {
            side->width = 3;
            side->style = Quarn::OVStyle::kBorderSolid;
        }
        for (Quarn::CoordSize* r : {&view->box->topLeftRadius, &view->box->topRightRadius,
                                    &view->box->bottomLeftRadius, &view->box->bottomRightRadius})
            *r = {c.radius, c.radius};
        // Comparing with the view itself makes null and any other view both count as a miss.
        EXPECT_EQ(view->HitTest(c.point) == view, c.hit) << c.name;
        // The same point is tried again with the view hidden, so the cases that hit a moment ago
        // prove that visibility overrides shape.
        view->SetVisible(false);
        EXPECT_EQ(view->HitTest(c.point), nullptr) << c.name << ": a hidden view is never hit";
        view->RemoveFromParent();
    }
}

// A line is drawn centred on its path, so an odd width on whole coordinates would end halfway
// through pixels: 3 wide around 0 covers -1.5 to 1.5, and moved by 0.5 it covers -1 to 2. An even
// width already ends on whole units and stays put. Below one unit only one axis moves, x for a box
// wider than tall and y for a taller one.
TEST_F(LayoutObjectViewTest, ALineOfOddWidthIsShiftedHalfAUnitOntoPixelCentres) {
    struct Case {
        const char* name;
        CoordRect bounds;
        double width; // 0: no style box, drawn 1 wide
        CoordPoint from, to;
    };
    const Case cases[] = {
        {"unstyled", {0, 0, 100, 40}, 0, {0.5, 0.5}, {100.5, 40.5}},
        {"odd width", {0, 0, 100, 40}, 3, {0.5, 0.5}, {100.5, 40.5}},
        {"even width", {0, 0, 100, 40}, 2, {0, 0}, {100, 40}},
        {"hairline, wide: across only", {0, 0, 100, 40}, 0.5, {0.5, 0}, {100.5, 40}},
        {"hairline, tall: down only", {0, 0, 10, 50}, 0.5, {0, 0.5}, {10, 50.5}},
    };
    for (const Case& c : cases) {
        BoxedView* view = ShowObject(AddObject(LayoutObject::kLineObject, c.bounds));
        // At width 0 the box stays null, so the view gets no style and draws with its default
        // width of 1, which is odd and therefore shifted.
        if (c.width > 0) {
            view->box = std::make_unique<StyleImagedBox>();
            // Only the top side is given a width and style: a line object takes its thickness from
            // there.
            view->box->borders.top.width = c.width;
            view->box->borders.top.style = Quarn::OVStyle::kBorderSolid;
        }
        RecordingGraphics graphics;
        view->DrawView(graphics, c.bounds);
        // The two iterators come from separate GetCalls calls, so it must return the same
        // container each time and not a copy. The assertion after it stops the test before an end
        // iterator could be read.
        const auto line =
            std::find_if(graphics.GetCalls().begin(), graphics.GetCalls().end(),
                         [](const auto& call) { return call.op == RecordingGraphics::Op::Line; });
        ASSERT_NE(line, graphics.GetCalls().end()) << c.name;
        EXPECT_EQ(line->from, c.from) << c.name;
        EXPECT_EQ(line->to, c.to) << c.name;
        view->RemoveFromParent();
    }
}

TEST_F(LayoutObjectViewTest, ViewMessagesBringTheViewUpToDate) {
    struct Case {
        const char* name;
        uint64_t message;
        // Runs after the view is shown and before the message is sent, so the view still has the
        // old state when the message arrives.
        std::function<void(LayoutObject&)> change;
        // Gets the object as a reference even in the case that removed it from the store, so that
        // case's check leaves the parameter unnamed and must not start reading it.
        std::function<bool(LayoutObjectView&, LayoutObject&)> effect;
    };
    const Case cases[] = {
        {"10004 takes the new bounds", 10004,
         [](LayoutObject& o) {
             o.SetBounds({5, 5, 30, 30});
         },
         [](LayoutObjectView& v, LayoutObject& o) { return v.GetFrame() == o.GetBounds(); }},
        {"10000 restyles and takes the bounds", 10000,
         [](LayoutObject& o) {
             o.SetBounds({7, 7, 30, 30});
         },
         [](LayoutObjectView& v, LayoutObject& o) { return v.GetFrame() == o.GetBounds(); }},
        {"10019 applies the hide condition", 10019, [](LayoutObject& o) { o.SetHideCondition(u"1"); },
         [](LayoutObjectView& v, LayoutObject&) { return !v.IsVisible(); }},
        {"10001 redraws", 10001, [](LayoutObject&) {},
         [this](LayoutObjectView&, LayoutObject&) { return !root->GetDirtyRect().IsEmpty(); }},
        {"10016 keeps a view whose object is there", 10016, [](LayoutObject&) {},
         [this](LayoutObjectView& v, LayoutObject&) { return v.GetParent() == root; }},
        {"10016 removes a view whose object is gone", 10016,
         [this](LayoutObject& o) {
             // Copied by value, because the object that holds the key goes with the removal.
             const Quarn::KTSerialKey<9> key = o.GetKey();
             window->GetLayout()->GetObjectStore().Remove(key);
         },
         [this](LayoutObjectView&, LayoutObject&) { return root->GetChildren().empty(); }},
        {"10020 removes a closing view", 10020, [](LayoutObject&) {},
         [this](LayoutObjectView&, LayoutObject&) { return root->GetChildren().empty(); }},
    };
    for (const Case& c : cases) {
        LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {0, 0, 50, 20});
        BoxedView* view = ShowObject(object);
        // Some messages take the view out of its parent, which holds the only other reference.
        // This one keeps the pointer usable for the checks below and is given back at the end of
        // the loop.
        Viewkit::RetainView(view);
        // Showing the view may already have marked the root dirty. Clearing it here means the
        // redraw case sees only what its own message caused.
        root->ClearDirty();
        c.change(object);
        IView::SendMessage(view->ID(), nullptr, c.message, 0);
        EXPECT_TRUE(c.effect(*view, object)) << c.name;
        // Cases that removed the view have no parent left to remove it from. For the rest this
        // matters to what follows, since later cases expect the root to have no children at all.
        if (view->GetParent()) view->RemoveFromParent();
        view->Release();
    }
}

TEST_F(LayoutObjectViewTest, AHiddenViewKeepsEachMessageOnceUntilItShows) {
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {0, 0, 50, 20});
    BoxedView* view = ShowObject(object);
    view->SetVisible(false);
    for (int i = 0; i < 10; ++i)
        IView::SendMessage(view->ID(), nullptr, 10001, 0);
    IView::SendMessage(view->ID(), nullptr, 10004, 0); // decides whether it shows: at once
    // Ten sends leave one entry, as a message already waiting is not added again. 10004 is absent
    // because it was handled straight away, hidden or not.
    EXPECT_EQ(view->GetPendingMessages(), std::vector<uint64_t>{10001});
    EXPECT_TRUE(view->IsWaitingForVisibility());

    view->SetVisibleAndRedisplay(true);
    // Showing the view asks for a redisplay, which could dirty the root by itself. Clearing after
    // that step and before delivery leaves the kept 10001 as the thing being tested.
    root->ClearDirty();
    Viewkit::DeliverPostedMessages(); // the became-visible message
    EXPECT_TRUE(view->GetPendingMessages().empty());
    EXPECT_FALSE(root->GetDirtyRect().IsEmpty()) << "the kept redraw ran";
}

TEST_F(LayoutObjectViewTest, AClosingViewOutlivesTheMessageThatRemovesIt) {
    BoxedView* view = ShowObject(AddObject(LayoutObject::kRectangleObject, {0, 0, 50, 20}));
    const auto id = view->ID(); // its parent holds the only reference
    IView::SendMessage(id, nullptr, 10020, 0);
    EXPECT_TRUE(root->GetChildren().empty());
    // The view is found again by its ID instead of through the old pointer, which may have gone
    // stale. If the ID no longer resolves, the cast passes the null on and the assertion stops the
    // test.
    auto* removed = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id));
    ASSERT_NE(removed, nullptr) << "the view lives until the call is over";
    EXPECT_EQ(removed->GetPendingMessages(), std::vector<uint64_t>{10020});
    // The removed view is held by a delayed release until this flush. After it the ID must resolve
    // to nothing, which shows that no other reference was left behind.
    Viewkit::ForceFlushAutoReleasedViews();
    EXPECT_EQ(IView::ViewByIDIfExists(id), nullptr);
}

TEST_F(LayoutObjectViewTest, InvalidationCoversTheGlowAndALockedObjectStaysPut) {
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {40, 60, 120, 30});
    BoxedView* view = ShowObject(object);
    // The glow adds 2 on every side: 40 - 2 = 38, 60 - 2 = 58, 120 + 4 = 124 and 30 + 4 = 34.
    EXPECT_EQ(view->GetInvalidationRect(), (CoordRect{38, 58, 124, 34}));

    // Moves the object itself and brings the view's frame along, with no sync call in between.
    view->MoveObjectBy({10, 5}, nullptr);
    EXPECT_EQ(object.GetBounds(), (CoordRect{50, 65, 120, 30}));
    EXPECT_EQ(view->GetFrame(), object.GetBounds());
    EXPECT_EQ(view->GetInvalidationRect(), (CoordRect{48, 63, 124, 34})) << "the frame is not cached stale";

    // The same move that worked above is repeated with the lock flag on, so the unchanged bounds
    // can only be due to the flag.
    object.SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    view->MoveObjectBy({10, 5}, nullptr);
    EXPECT_EQ(object.GetBounds(), (CoordRect{50, 65, 120, 30}));
}

TEST_F(LayoutObjectViewTest, AFrozenWindowHoldsMessagesUntilTheScriptRuntimeLetsItGo) {
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {0, 0, 50, 20});
    BoxedView* view = ShowObject(object);
    runtime->SetRunning(true);
    runtime->SetWindowFrozen(true);
    object.SetBounds({20, 30, 50, 20});
    // Unlike a merely hidden view, a frozen one holds back 10004 as well, and the waiting messages
    // keep the order in which they came.
    IView::SendMessage(view->ID(), nullptr, 10004, 0);
    IView::SendMessage(view->ID(), nullptr, 10001, 0);
    EXPECT_EQ(view->GetPendingMessages(), (std::vector<uint64_t>{10004, 10001}));
    EXPECT_EQ(view->GetFrame(), (CoordRect{0, 0, 50, 20})) << "nothing moves under a frozen window";
    // Two messages are waiting but the view has registered just once, so a single removal is
    // enough later.
    EXPECT_EQ(runtime->GetObserverCount(), 1u);

    // The freeze must be lifted before the observers are told: the notification is what makes the
    // view replay its messages, and under a window still frozen they would have to wait again.
    runtime->SetWindowFrozen(false);
    runtime->Notify(0);
    EXPECT_TRUE(view->GetPendingMessages().empty());
    EXPECT_EQ(view->GetFrame(), object.GetBounds());
    EXPECT_EQ(runtime->GetObserverCount(), 0u) << "the view stops observing once it caught up";
}

/// A view shown away from the view it belongs to.
class OwnedView : public CVComposite, public IOwningView {
public:
    explicit OwnedView(IView* owner) : mOwner(owner) {}
    IView* GetOwner() const override { return mOwner; }

private:
    // A plain pointer that holds no reference, so the owner has to outlive every lookup that
    // climbs through this view.
    IView* mOwner;
};

TEST_F(LayoutObjectViewTest, LookupsClimbThroughOwnersExceptThePopoverWalk) {
    // Empty keys are enough here, as the lookups go by the view tree and need no layout objects.
    auto* popover = new PopoverLayoutObjectView(Quarn::KTSerialKey<9>(), Quarn::KTSerialKey<9>());
    auto* portal = new PortalLayoutObjectView(Quarn::KTSerialKey<9>(), Quarn::KTSerialKey<9>());
    auto* row = new PortalRowView;
    auto* cell = new CVComposite;
    root->AddChild(popover);
    root->AddChild(portal);
    portal->AddChild(row);
    row->AddChild(cell);
    // Owned by the popover but lying elsewhere in the tree.
    auto* owned = new OwnedView(popover);
    auto* ownedChild = new CVComposite;
    portal->AddChild(owned);
    owned->AddChild(ownedChild);

    // The search starts with the view it is given, so a layout view finds itself.
    EXPECT_EQ(FindEnclosingLayoutView(root), root);
    EXPECT_EQ(FindEnclosingLayoutView(cell), root);
    EXPECT_EQ(FindEnclosingPortalRowView(cell), row);
    EXPECT_EQ(FindEnclosingPortalView(cell), portal);
    EXPECT_EQ(FindEnclosingPopoverView(cell), nullptr);
    EXPECT_EQ(FindEnclosingPortalView(ownedChild), nullptr) << "the owner, not the parent, is climbed";
    EXPECT_EQ(FindEnclosingLayoutView(ownedChild), root);
    // This walk goes by parents alone, from the child through the portal to the root, and meets no
    // popover. The other lookups jump from the owned view to its owner and so bypass the portal.
    EXPECT_EQ(FindEnclosingPopoverView(ownedChild), nullptr) << "a popover that merely owns does not enclose";
    EXPECT_EQ(FindEnclosingPortalRowView(nullptr), nullptr);
    // Gives up the creator's reference on each view. Their parents still hold them, so the tree
    // stays whole until the fixture takes it down.
    for (IView* v : std::vector<IView*>{popover, portal, row, cell, owned, ownedChild})
        v->Release();
}

TEST_F(LayoutObjectViewTest, TheEnclosingLayoutViewFollowsTheViewWhereverItIsMoved) {
    LayoutObject& object = AddObject(LayoutObject::kRectangleObject, {40, 60, 120, 30});
    BoxedView* view = ShowObject(object);
    EXPECT_EQ(view->GetEnclosingLayoutView(), root);

    // Moved into a layout view nested in the first, then out of every layout
    // view, then back: each ask after a move answers where the view lies now.
    auto* inner = new LayoutView;
    root->AddChild(inner);
    auto* plain = new CVComposite;
    // Adding a view that already has a parent moves it, so it need not be removed from the root
    // first.
    inner->AddChild(view);
    EXPECT_EQ(view->GetEnclosingLayoutView(), inner);
    plain->AddChild(view);
    EXPECT_EQ(view->GetEnclosingLayoutView(), nullptr);
    // The view's own parent does not change here, only its parent's parent. An answer remembered
    // until the view itself moves would still be null.
    inner->AddChild(plain);
    EXPECT_EQ(view->GetEnclosingLayoutView(), inner) << "an ancestor gaining a parent counts too";
    root->AddChild(plain);
    EXPECT_EQ(view->GetEnclosingLayoutView(), root);

    // A layout view that ends is never answered.
    inner->AddChild(plain);
    EXPECT_EQ(view->GetEnclosingLayoutView(), inner);
    // The root's reference goes here and the test's own on the next line, which ends the inner
    // layout view. The plain view survives on the test's reference and keeps the object's view, so
    // the question can still be asked.
    inner->RemoveFromParent();
    inner->Release();
    EXPECT_EQ(view->GetEnclosingLayoutView(), nullptr);
    plain->Release();
}

} // namespace
