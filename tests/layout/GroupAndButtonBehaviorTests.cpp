// Groups that act as one button, buttons and the segments of button bars:
// their pressed shade, focus ring, clicks and checked segment.
#include "ObjectViewFixture.h"

#include "dbcore/DBRowSet.h"
#include "headless/Clock.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/FocusRingView.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ShadowView.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

using Quarn::CoordRect;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// Drives groups, buttons and button bar segments with hand-made mouse events and view messages,
// then checks the resulting state, child views, frames and row counts. A test first puts objects
// in the window's layout, then builds a view and behavior for each under a parent view, parents
// before members, and calls the behavior directly. Performing a step is measured by its effect,
// such as one more row in the window's row set. The geometry tests need no window, as they call
// static functions of the bar's view on plain rectangles. A derived fixture further down builds
// whole bars and remembers their objects and views for the tests of layout, choice and dragging.
class GroupAndButtonBehaviorTest : public ObjectViewFixture {
protected:
    // The parent is linked by key alone, so it must have been added before its members. Bounds are
    // layout coordinates for groups and their members: a member at 100,100 sits at the corner of a
    // group at 100,100.
    LayoutObject& Add(int32_t type, const CoordRect& bounds, const LayoutObject* parent = nullptr) {
        LayoutObject& object = *window->GetLayout()->AddObject(type, bounds);
        if (parent) object.SetParentKey(parent->GetKey());
        return object;
    }
    // Builds the view and the behavior that drives it, in the order the two need: the view must
    // exist before the behavior that is given its pointer, and the frame is taken from the object
    // before subviews are built. The pointer returned is borrowed, good only while the parent
    // keeps the view.
    template <typename View, typename Behavior>
    View* Show(const LayoutObject& object, IView* parent) {
        auto* view = new View(*window, object.GetKey(), KTSerialKey<9>(), 1);
        parent->AddChild(view);
        // Gives up the reference held since creation, once the parent has the view as its child.
        // Done before AddChild, nothing would keep the view alive for the calls below.
        view->Release();
        view->InitWithBehavior(std::make_shared<Behavior>(view, window, &object), nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        return view;
    }
    /// A button group at 100,100 of two rectangles, the first with a pressed
    /// and a focus look of its own when asked, the second when asked too.
    GroupLayoutObjectView* ShowButtonGroup(bool firstHasLooks, bool secondHasLooks) {
        LayoutObject& group = Add(LayoutObject::kGroupObject, {100, 100, 200, 60});
        group.SetFlag(LayoutObject::kButtonGroupFlag, true);
        auto* groupView = Show<GroupLayoutObjectView, BrowseGroupLayoutObjectBehavior>(group, root);
        const bool looks[] = {firstHasLooks, secondHasLooks};
        for (int index = 0; index < 2; ++index) {
            // The members lie at x 100 and 200, each 100 wide, so together they cover the group's
            // 200 exactly.
            LayoutObject& member = Add(LayoutObject::kRectangleObject, {100.0 + 100 * index, 100, 100, 60}, &group);
            // A member gets both looks or neither, so a test that asks for a pressed look has also
            // given that member a focus look.
            if (looks[index])
                for (OVStyle::State state : {OVStyle::kPressed, OVStyle::kFocus})
                    member.EditOwnStyle().Set(OVStyle::kSelf, state, OVStyle::kBackgroundColor,
                                              OVStyle::Color{0.2f, 0.3f, 0.4f, 1});
            Show<ShapeLayoutObjectView, BrowseLayoutObjectBehavior>(member, groupView);
        }
        return groupView;
    }
    // Looks at direct children only, so a shade placed deeper, say inside the group itself, is not
    // counted when root is passed.
    static size_t ShadesIn(const IView& view) {
        return size_t(std::ranges::count_if(view.GetChildren(),
                                            [](IView* child) { return dynamic_cast<ShadowView*>(child) != nullptr; }));
    }
    // Locations are in the coordinates of the view whose behavior receives the event: {10, 10} is
    // inside a 200 by 60 group wherever the group lies in its parent, and {500, 500} is outside
    // it.
    static ViewEvent Mouse(ViewEvent::Kind kind, Quarn::CoordPoint at, int32_t clicks = 1) {
        ViewEvent event{kind};
        event.location = at;
        event.clickCount = clicks;
        return event;
    }
};

// The shade is decided for the group as a whole: a single member without a pressed look is enough
// to call for it, and two such members still give one shade, not two.
TEST_F(GroupAndButtonBehaviorTest, APressedButtonGroupIsShadedOnlyWhenAMemberLacksAPressedLook) {
    struct Case {
        const char* name;
        bool first, second;
        size_t shades;
    } const cases[] = {
        {"every member has a pressed look", true, true, 0},
        {"one member lacks it", true, false, 1},
        {"none has it", false, false, 1},
    };
    for (const Case& c : cases) {
        GroupLayoutObjectView* group = ShowButtonGroup(c.first, c.second);
        auto& behavior = dynamic_cast<BrowseGroupLayoutObjectBehavior&>(*group->GetBehavior());
        behavior.OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10}));
        EXPECT_EQ(behavior.GetState(), OVStyle::kPressed) << c.name;
        EXPECT_EQ(behavior.GetPressShadeCount(), c.shades) << c.name;
        EXPECT_EQ(ShadesIn(*root), c.shades) << c.name << ": the shade lies over the group, in its parent";
        // Zero stands for a case that casts no shade, and skips the lookup after the release.
        ViewID shadeID = 0;
        if (c.shades) {
            const auto shade = std::ranges::find_if(root->GetChildren(), [](IView* child) {
                return dynamic_cast<ShadowView*>(child) != nullptr;
            });
            EXPECT_EQ((*shade)->GetFrame(), group->GetFrame()) << c.name;
            // Later children lie in front of earlier ones, so the last child is the one on top.
            EXPECT_EQ(root->GetChildren().back(), *shade) << c.name << ": in front";
            // The ID is kept instead of the pointer because the shade is expected to be gone after
            // the release; looking up an ID does not touch the freed view.
            shadeID = (*shade)->ID();
        }
        // Released outside the group: nothing is performed, the look goes.
        behavior.HandleDrag({10, 10}, {500, 500}, 0);
        behavior.OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {500, 500}));
        EXPECT_NE(behavior.GetState(), OVStyle::kPressed) << c.name;
        EXPECT_EQ(behavior.GetPressShadeCount(), 0u) << c.name;
        EXPECT_EQ(ShadesIn(*root), 0u) << c.name;
        if (shadeID) {
            EXPECT_EQ(IView::ViewByIDIfExists(shadeID), nullptr) << c.name << ": freed at once";
        }
        // Takes this case's group out of root before the next one is built at the same bounds. The
        // group pointer must not be used after this.
        group->RemoveFromParent();
    }
}

// The ring is a child of the group, unlike the press shade, which goes into the group's parent.
// Its frame is therefore compared with the group's bounds, not with the group's frame.
TEST_F(GroupAndButtonBehaviorTest, AFocusedButtonGroupWithoutFocusLooksGetsOneRingThatFollowsIt) {
    GroupLayoutObjectView* plain = ShowButtonGroup(false, false);
    LayoutObjectBehavior& behavior = *plain->GetBehavior();
    behavior.SetState(OVStyle::kFocus, true);
    auto* ring = dynamic_cast<FocusRingView*>(dynamic_cast<BrowseGroupLayoutObjectBehavior&>(behavior).GetFocusRing());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetParent(), plain);
    EXPECT_EQ(plain->GetChildren().back(), ring) << "in front of the members";
    EXPECT_EQ(ring->GetFrame(), plain->GetBounds());
    behavior.SetState(OVStyle::kFocus, true);
    EXPECT_EQ(std::ranges::count_if(plain->GetChildren(),
                                    [](IView* child) { return dynamic_cast<FocusRingView*>(child) != nullptr; }),
              1)
        << "focused again, still one ring";

    // The ring follows the group's size at once, and clicks pass through it
    // to the member below.
    plain->SetFrame({90, 90, 240, 80});
    EXPECT_EQ(ring->GetFrame(), (CoordRect{0, 0, 240, 80}));
    EXPECT_EQ(ring->HitTest({2, 2}), nullptr);
    IView* hit = plain->HitTest({5, 30});
    // Checked apart from the next line because a dynamic_cast of a null pointer is null too, so a
    // hit test that found nothing would otherwise pass as having missed the ring.
    EXPECT_NE(hit, nullptr);
    EXPECT_EQ(dynamic_cast<FocusRingView*>(hit), nullptr);

    behavior.SetState(OVStyle::kFocus, false);
    // Both sides are checked: the behavior has let go of its ring, and no ring is left among the
    // group's children.
    EXPECT_EQ(dynamic_cast<BrowseGroupLayoutObjectBehavior&>(behavior).GetFocusRing(), nullptr);
    EXPECT_EQ(std::ranges::count_if(plain->GetChildren(),
                                    [](IView* child) { return dynamic_cast<FocusRingView*>(child) != nullptr; }),
              0);

    // A member with a focus look of its own shows the focus: no ring.
    GroupLayoutObjectView* styled = ShowButtonGroup(true, false);
    // The focus rule is the reverse of the press rule. One member with a focus look suppresses the
    // ring, although the other has none, while one member without a pressed look is enough to
    // bring the shade.
    styled->GetBehavior()->SetState(OVStyle::kFocus, true);
    EXPECT_EQ(dynamic_cast<BrowseGroupLayoutObjectBehavior&>(*styled->GetBehavior()).GetFocusRing(), nullptr);
}

// With each stroke centred on its rectangle, the three lines fill a band 4 units deep without
// gaps: width 1 at 0.5 covers 0 to 1, width 1 at 1.5 covers 1 to 2, and width 2 at 3 covers 2 to
// 4. The sizes shrink by twice the inset, so 40 by 20 gives 39 by 19, 37 by 17 and 34 by 14.
TEST_F(GroupAndButtonBehaviorTest, TheRingIsThreeLinesJustInsideItsBounds) {
    LayoutObject& object = Add(LayoutObject::kRectangleObject, {0, 0, 40, 20});
    auto* view = Show<ShapeLayoutObjectView, BrowseLayoutObjectBehavior>(object, root);
    // Attached directly, with no focus state involved, so only the drawing is under test.
    FocusRingView* ring = FocusRingView::AttachTo(*view);
    RecordingGraphics graphics;
    ring->DrawView(graphics, ring->GetBounds());
    struct Stroke {
        CoordRect rect;
        double width;
        igColor color;
    };
    std::vector<Stroke> strokes;
    double width = 0;
    igColor color;
    // Width and color are recorded as calls of their own ahead of a stroke, so the latest of each
    // is carried along and stored with every rectangle stroked.
    for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
        if (call.op == RecordingGraphics::Op::StrokeWidth) width = call.value;
        if (call.op == RecordingGraphics::Op::StrokeColor) color = call.color;
        if (call.op == RecordingGraphics::Op::StrokeRect) strokes.push_back({call.rect, width, color});
    }
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].rect, (CoordRect{0.5, 0.5, 39, 19}));
    EXPECT_EQ(strokes[0].color, igColor::kBlack);
    EXPECT_EQ(strokes[1].rect, (CoordRect{1.5, 1.5, 37, 17}));
    EXPECT_EQ(strokes[1].color, igColor::kWhite);
    EXPECT_EQ(strokes[2].rect, (CoordRect{3, 3, 34, 14}));
    EXPECT_EQ(strokes[2].width, 2);
    EXPECT_EQ(strokes[2].color, igColor::kBlack);
    EXPECT_EQ(strokes[0].width, 1);
    EXPECT_EQ(strokes[1].width, 1);
}

// A double click arrives as two press and release pairs, the second with a click count of 2. The
// first pair performs the step; the second is handed on, so the row count rises by one and not by
// two.
TEST_F(GroupAndButtonBehaviorTest, ADoubleClickOnAButtonGoesToItsParentAndPerformsItOnce) {
    LayoutObject* added = window->GetLayout()->AddObject(LayoutObject::kButtonObject, {300, 20, 160, 30});
    auto* button = dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(added);
    ASSERT_NE(button, nullptr);
    KTSerialKey<9> script;
    // The script must exist in the fixture's file under this name. The assertion ends the test
    // here if it does not, since a step without its key could not add the row that is counted
    // below.
    ASSERT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"New Prospect", script));
    Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
    step.SetKey(script);
    button->SetScriptStep(step);
    auto* view = Show<ButtonLayoutObjectView, BrowseButtonLayoutObjectBehavior>(*button, root);
    LayoutObjectBehavior& behavior = *view->GetBehavior();
    const uint64_t before = window->GetRowSet()->GetRowCount();

    behavior.OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10}, 1));
    EXPECT_FALSE(Viewkit::HasFlag(Viewkit::kDragTrackingFlag)) << "a held button does not scroll the window";
    behavior.OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {10, 10}, 1));
    // The flag belongs to Viewkit and not to the button, so the release has to put back what the
    // press cleared; otherwise dragging would stay changed for every other view.
    EXPECT_TRUE(Viewkit::HasFlag(Viewkit::kDragTrackingFlag));
    behavior.OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10}, 2));
    EXPECT_NE(behavior.GetState(), OVStyle::kPressed) << "the second press is not the button's";
    behavior.OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {10, 10}, 2));
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), before + 1) << "one new prospect";
    EXPECT_NE(behavior.GetState(), OVStyle::kPressed);

    EXPECT_EQ(view->Automation_GetViewType(), ButtonLayoutObjectView::kButtonViewType);
    EXPECT_FALSE(view->Automation_IsSelected());
    EXPECT_EQ(view->Automation_GetAutomationIdentificationAsUTF8String(), "Button: " + std::to_string(view->ID()));
}

TEST_F(GroupAndButtonBehaviorTest, AButtonGroupPerformsItsStepOnceOnAReleaseOverIt) {
    KTSerialKey<9> script;
    ASSERT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"New Prospect", script));
    Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
    step.SetKey(script);
    // The primary and the secondary button alike.
    for (const ViewEvent::Button button : {ViewEvent::kLeftButton, ViewEvent::kRightButton}) {
        SCOPED_TRACE(int(button));
        GroupLayoutObjectView* view = ShowButtonGroup(false, false);
        // The object is fetched from the layout's store by its key, as the type that can take a
        // step. The view is already built by then, so a click has to use the step the object holds
        // at that time.
        auto* group = dynamic_cast<Quarn::GroupLayoutObject*>(
            window->GetLayout()->GetObjectStore().Get(view->GetLayoutObject()->GetKey()));
        ASSERT_NE(group, nullptr);
        group->SetScriptStep(step);
        LayoutObjectBehavior& behavior = *view->GetBehavior();
        const uint64_t before = window->GetRowSet()->GetRowCount();
        // Mouse leaves the button at its default, so the button under test is filled in here.
        const auto mouse = [&](ViewEvent::Kind kind, Quarn::CoordPoint at) {
            ViewEvent event = Mouse(kind, at);
            event.button = button;
            return event;
        };

        // Released outside: nothing; released over it: one new prospect. While
        // the press lasts a drag near the window's edge does not scroll it.
        behavior.OnMouseDown(mouse(ViewEvent::Kind::MouseDown, {10, 10}));
        EXPECT_FALSE(Viewkit::HasFlag(Viewkit::kDragTrackingFlag));
        behavior.OnMouseUp(mouse(ViewEvent::Kind::MouseUp, {500, 500}));
        EXPECT_TRUE(Viewkit::HasFlag(Viewkit::kDragTrackingFlag));
        EXPECT_EQ(window->GetRowSet()->GetRowCount(), before);
        behavior.OnMouseDown(mouse(ViewEvent::Kind::MouseDown, {10, 10}));
        // The point {150, 30} is inside the 200 by 60 group but over the second member, while the
        // press was over the first. What counts is that the release is over the group, not over
        // the member that was pressed.
        behavior.OnMouseUp(mouse(ViewEvent::Kind::MouseUp, {150, 30}));
        EXPECT_EQ(window->GetRowSet()->GetRowCount(), before + 1);
        EXPECT_NE(behavior.GetState(), OVStyle::kPressed);
        view->RemoveFromParent();
    }
}

// No button flag is set on this group, which is the one difference in kind from the groups
// ShowButtonGroup makes. Its behavior passes both halves of the click on to the view that holds
// it.
TEST_F(GroupAndButtonBehaviorTest, APlainGroupShowsItsPressAndLeavesTheClickToWhatHoldsIt) {
    // What holds the group counts the clicks it is handed.
    struct Holder : BaseView {
        int downs = 0, ups = 0;
        // The comma expression counts the call and then returns true, so the event is reported as
        // handled. The release below does the same.
        bool OnMouseDown(const ViewEvent&) override { return ++downs, true; }
        bool OnMouseUp(const ViewEvent&) override { return ++ups, true; }
    };
    auto* holder = new Holder;
    holder->SetFrame({0, 0, 800, 800});
    root->AddChild(holder);
    // From here root keeps the holder alive, and the counters can be read through the pointer as
    // long as it stays in root.
    holder->Release();
    LayoutObject& group = Add(LayoutObject::kGroupObject, {100, 100, 200, 60});
    LayoutObject& member = Add(LayoutObject::kRectangleObject, {100, 100, 100, 60}, &group);
    auto* view = Show<GroupLayoutObjectView, BrowseGroupLayoutObjectBehavior>(group, holder);
    Show<ShapeLayoutObjectView, BrowseLayoutObjectBehavior>(member, view);
    auto& behavior = dynamic_cast<BrowseGroupLayoutObjectBehavior&>(*view->GetBehavior());

    // A group that is no button takes no pointer: it never looks pressed,
    // casts no shade and leaves dragging as it was.
    EXPECT_TRUE(behavior.OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10})));
    EXPECT_NE(behavior.GetState(), OVStyle::kPressed);
    EXPECT_EQ(behavior.GetPressShadeCount(), 0u);
    EXPECT_TRUE(Viewkit::HasFlag(Viewkit::kDragTrackingFlag));
    EXPECT_TRUE(behavior.OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {10, 10})));
    EXPECT_EQ(holder->downs, 1);
    EXPECT_EQ(holder->ups, 1);
}

TEST_F(GroupAndButtonBehaviorTest, ABarsSegmentsShareItsBoxAndOnlyOneThatRunsAStepIsChecked) {
    LayoutObject& bar = Add(LayoutObject::kButtonBarObject, {100, 200, 300, 30});
    KTSerialKey<9> script;
    ASSERT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"Count Contacts", script));
    auto* barView = Show<SegmentedBarLayoutObjectView, BrowseLayoutObjectBehavior>(bar, root);
    std::vector<ButtonLayoutObjectView*> segments;
    for (int index = 0; index < 3; ++index) {
        auto& segment = dynamic_cast<Quarn::ScriptStepButtonLayoutObject&>(
            Add(LayoutObject::kButtonObject, {0, 0, 10, 10}, &bar));
        segment.SetSegment(true);
        // The last segment runs nothing.
        if (index < 2) {
            Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
            step.SetKey(script);
            segment.SetScriptStep(step);
        }
        segments.push_back(Show<ButtonLayoutObjectView, BrowseSegmentLayoutObjectBehavior>(segment, barView));
    }
    // Each takes a third of the bar, in the bar's coordinates.
    for (int index = 0; index < 3; ++index) {
        // Show synced each segment while the later ones did not exist yet. Only now, with all
        // three in the bar, does a sync give the final share of 300 / 3 = 100 each.
        segments[size_t(index)]->SyncFrameWithObject();
        EXPECT_EQ(segments[size_t(index)]->GetFrame(), (CoordRect{100.0 * index, 0, 100, 30})) << index;
    }
    // The point is in the bar's coordinates: 150 falls in the second segment, which spans 100 to
    // 200, though the bar itself starts at x 100 in the layout.
    EXPECT_EQ(barView->HitTest({150, 15}), segments[1]) << "a click in the middle third reaches the second";

    const auto click = [&](ButtonLayoutObjectView* segment) {
        segment->GetBehavior()->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10}));
        segment->GetBehavior()->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {10, 10}));
    };
    // Reads the behaviors afresh at each call, so one comparison covers both the segment that was
    // clicked and those that had to lose their check.
    const auto checked = [&] {
        std::vector<bool> states;
        for (ButtonLayoutObjectView* segment : segments)
            states.push_back(dynamic_cast<BrowseSegmentLayoutObjectBehavior&>(*segment->GetBehavior()).IsChecked());
        return states;
    };
    click(segments[2]);
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false})) << "a segment without a step never checks";
    click(segments[0]);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(segments[0]->Automation_IsSelected());
    EXPECT_EQ(segments[0]->Automation_GetViewType(), ButtonLayoutObjectView::kSegmentViewType);
    click(segments[1]);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false})) << "one checked segment to a bar";
    // Clicked again, now that another segment is checked: a segment without a step neither takes
    // the check nor clears the one that is there.
    click(segments[2]);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
}

TEST_F(GroupAndButtonBehaviorTest, ASegmentsPressAndPlaceAreItsBars) {
    LayoutObject& bar = Add(LayoutObject::kButtonBarObject, {100, 200, 300, 30});
    KTSerialKey<9> script;
    ASSERT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"Count Contacts", script));
    auto* barView = Show<SegmentedBarLayoutObjectView, BrowseLayoutObjectBehavior>(bar, root);
    std::vector<ButtonLayoutObjectView*> segments;
    const char16_t* labels[] = {u"One", u"Two", u""};
    for (int index = 0; index < 3; ++index) {
        auto& segment = dynamic_cast<Quarn::ScriptStepButtonLayoutObject&>(
            Add(LayoutObject::kButtonObject, {0, 0, 10, 10}, &bar));
        segment.SetSegment(true);
        segment.SetText(labels[index]);
        // The last segment runs nothing.
        if (index < 2) {
            Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
            step.SetKey(script);
            segment.SetScriptStep(step);
        }
        segments.push_back(Show<ButtonLayoutObjectView, BrowseSegmentLayoutObjectBehavior>(segment, barView));
    }
    EXPECT_EQ(ButtonLayoutObjectView::FindEnclosingSegmentedBarView(segments[1]), barView);
    EXPECT_EQ(segments[1]->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Two 2 of 3");
    EXPECT_EQ(segments[2]->Automation_GetMeaningfulTitleForUserAsUTF8String(), "3 of 3");
    // A hidden segment no longer counts.
    segments[0]->SetVisibleAndRedisplay(false);
    EXPECT_EQ(segments[1]->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Two 1 of 2");
    // A hidden segment has no place in the bar, so its title is the label alone, with no position
    // or count.
    EXPECT_EQ(segments[0]->Automation_GetMeaningfulTitleForUserAsUTF8String(), "One");
    segments[0]->SetVisibleAndRedisplay(true);

    // New data waits while a press on a segment lasts; the press's end
    // checks a segment that runs a step, never one that runs nothing.
    using Manager = LayoutObjectRenderProxyManager;
    const auto checked = [](ButtonLayoutObjectView* segment) {
        return dynamic_cast<BrowseSegmentLayoutObjectBehavior&>(*segment->GetBehavior()).IsChecked();
    };
    segments[1]->HandleViewMessage(Manager::kPressedOnMessage);
    // The message went to the segment, but the count is kept by the bar, so a press on any of its
    // segments can hold back the bar's update.
    EXPECT_EQ(barView->GetPressCount(), 1);
    barView->HandleViewMessage(Manager::kDataChangedMessage);
    EXPECT_TRUE(barView->IsUpdatePending());
    // The end of the press does three things in one go: it brings the count back to zero, lets the
    // waiting update run and checks the segment.
    segments[1]->HandleViewMessage(Manager::kPressedOffMessage);
    EXPECT_EQ(barView->GetPressCount(), 0);
    EXPECT_FALSE(barView->IsUpdatePending());
    EXPECT_TRUE(checked(segments[1]));
    segments[2]->HandleViewMessage(Manager::kPressedOnMessage);
    segments[2]->HandleViewMessage(Manager::kPressedOffMessage);
    EXPECT_FALSE(checked(segments[2]));
    // The earlier choice survives a press on a segment that runs nothing.
    EXPECT_TRUE(checked(segments[1]));
    // An end without a start changes no count.
    barView->HandleViewMessage(Manager::kPressedOffMessage);
    EXPECT_EQ(barView->GetPressCount(), 0);
}

// The edges are rounded, not the widths. For 100 over 3 the inner edges 33.3 and 66.7 become 33
// and 67, which gives widths 33, 34 and 33 that still add up to 100. A stacked bar divides its
// height instead and starts from the content's own origin: 90 over 2 puts the second at 2 + 45 =
// 47. A count of zero gives an empty list.
TEST(SegmentedBarGeometry, SegmentsShareTheBoxEvenlyAndAbut) {
    struct Case {
        const char* what;
        CoordRect content;
        size_t count;
        bool vertical;
        std::vector<CoordRect> rects;
    };
    const Case cases[] = {
        {"300 over 4", {0, 0, 300, 30}, 4, false, {{0, 0, 75, 30}, {75, 0, 75, 30}, {150, 0, 75, 30}, {225, 0, 75, 30}}},
        {"300 over 3", {0, 0, 300, 30}, 3, false, {{0, 0, 100, 30}, {100, 0, 100, 30}, {200, 0, 100, 30}}},
        // A third of 100 does not fall on a pixel: the edges are snapped, never a gap.
        {"100 over 3", {0, 0, 100, 30}, 3, false, {{0, 0, 33, 30}, {33, 0, 34, 30}, {67, 0, 33, 30}}},
        {"stacked", {2, 2, 40, 90}, 2, true, {{2, 2, 40, 45}, {2, 47, 40, 45}}},
        {"none", {0, 0, 300, 30}, 0, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentedBarLayoutObjectView::EvenRects(c.content, c.count, c.vertical), c.rects) << c.what;
}

// A dash length is half of one repeat of dash and gap. At 20 long and 1 wide, dashed, a repeat is
// 20 / 3.5, about 5.71, so the dash is about 2.86. At 2 long, floor(2 / 6) + 0.5 would give only
// half a repeat; it is raised to 1.5, so the dash is about 0.67.
TEST(SegmentedBarGeometry, DividersAreDashedToFitTheirLineAndSitBetweenSegments) {
    // A dashed line 1 wide and 20 long: floor(20 / 6) + 0.5 = 3.5 dashes.
    const auto dashed = SegmentedBarLayoutObjectView::DividerDash(20, 1, OVStyle::kBorderDashed);
    ASSERT_TRUE(dashed.has_value());
    EXPECT_DOUBLE_EQ(dashed->lengths.at(0), 20 / 3.5 / 2);
    EXPECT_DOUBLE_EQ(dashed->phase, 0.5);
    const auto dotted = SegmentedBarLayoutObjectView::DividerDash(20, 2, OVStyle::kBorderDotted);
    ASSERT_TRUE(dotted.has_value());
    EXPECT_DOUBLE_EQ(dotted->lengths.at(0), 20 / 5.5 / 2);
    EXPECT_DOUBLE_EQ(dotted->phase, 0);
    // A solid divider has no pattern, told by an empty optional, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(SegmentedBarLayoutObjectView::DividerDash(20, 1, OVStyle::kBorderSolid).has_value());
    // A short line still gets one and a half dashes.
    EXPECT_DOUBLE_EQ(SegmentedBarLayoutObjectView::DividerDash(2, 1, OVStyle::kBorderDashed)->lengths.at(0), 2 / 1.5 / 2);

    const std::vector<CoordRect> three = SegmentedBarLayoutObjectView::EvenRects({0, 0, 300, 30}, 3, false);
    EXPECT_EQ(SegmentedBarLayoutObjectView::DividerRects(three, -1, false, 2, 4, 4),
              (std::vector<CoordRect>{{99, 4, 2, 22}, {199, 4, 2, 22}}))
        << "none before the first; one at each following segment's left edge";
    // The first segment dragged past the second: the line moves to the end of
    // the second, where the dragged one will go.
    std::vector<CoordRect> dragging = three;
    // The first segment now spans 150 to 250 and the second has moved back to 0 to 100. The one
    // line left is at 100 - 1 = 99; the edge at 200 gets none during the drag.
    SegmentedBarLayoutObjectView::ApplyDragOffset(dragging, 0, 150, false, 0, 300);
    EXPECT_EQ(SegmentedBarLayoutObjectView::DividerRects(dragging, 0, false, 2, 0, 0),
              (std::vector<CoordRect>{{99, 0, 2, 30}}));
}

TEST(SegmentedBarGeometry, ADraggedSegmentPushesThoseItPassesAndDropsAmongThem) {
    struct Case {
        const char* what;
        size_t dragged;
        double offset;
        size_t drop;
    };
    // Four segments of 75 start at 0, 75, 150 and 225. Moved by 160, A spans 160 to 235, beyond
    // the middle of C at 187.5 but not that of D at 262.5, so it drops at index 2. Moved by 30 it
    // reaches only 105, short of B's middle at 112.5, and keeps index 0.
    const Case cases[] = {
        // A, B, C, D: A dragged past C gives B, C, A, D.
        {"first past the third", 0, 160, 2},
        {"not far enough to pass", 0, 30, 0},
        {"last to the front", 3, -225, 0},
        // Never beyond either end of the bar.
        {"far past the end", 0, 5000, 3},
        {"far before the start", 2, -5000, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case because ApplyDragOffset changes the list in place.
        std::vector<CoordRect> rects = SegmentedBarLayoutObjectView::EvenRects({0, 0, 300, 30}, 4, false);
        // The last two arguments are the ends of the bar. They limit the dragged segment, so an
        // offset of 5000 leaves A no further right than 225, where its right edge meets 300.
        SegmentedBarLayoutObjectView::ApplyDragOffset(rects, c.dragged, c.offset, false, 0, 300);
        EXPECT_GE(double(rects[c.dragged].x), 0) << c.what;
        EXPECT_LE(double(rects[c.dragged].Right()), 300) << c.what;
        EXPECT_EQ(SegmentedBarLayoutObjectView::DropIndex(rects, c.dragged, false), c.drop) << c.what;
    }
}

/// A bar 300 wide holding segments A, B, C (and D when asked), A and B
/// running a script.
class ButtonBarTest : public GroupAndButtonBehaviorTest {
protected:
    // Makes count segment objects but views for only the first shown of them, so a bar can be
    // caught half built. The count may be at most 4, the number of names. Each segment gets the
    // step, whatever its index.
    SegmentedBarLayoutObjectView* ShowBar(size_t count, size_t shown) {
        bar = dynamic_cast<Quarn::SegmentedBarLayoutObject*>(&Add(LayoutObject::kButtonBarObject, {100, 200, 300, 30}));
        EXPECT_NE(bar, nullptr);
        KTSerialKey<9> script;
        EXPECT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"Count Contacts", script));
        auto* view = Show<SegmentedBarLayoutObjectView, BrowseLayoutObjectBehavior>(*bar, root);
        const char16_t* names[] = {u"A", u"B", u"C", u"D"};
        // A test may call this twice. The lists then describe the new bar only, while the earlier
        // bar stays in root and is reachable only through the pointer returned for it.
        segments.clear();
        objects.clear();
        for (size_t index = 0; index < count; ++index) {
            auto& segment = dynamic_cast<Quarn::ScriptStepButtonLayoutObject&>(
                Add(LayoutObject::kButtonObject, {0, 0, 10, 10}, bar));
            segment.SetSegment(true);
            segment.SetText(names[index]);
            // Text and object name are the same, so Order can read the text while a calculation
            // that gives a name finds the same segment.
            segment.SetObjectName(names[index]);
            Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
            step.SetKey(script);
            segment.SetScriptStep(step);
            objects.push_back(&segment);
            if (index < shown)
                segments.push_back(Show<ButtonLayoutObjectView, BrowseSegmentLayoutObjectBehavior>(segment, view));
        }
        // Forces the division now that the views asked for are built; the frames set while they
        // were added came from an incomplete bar.
        view->LayoutIfNeeded(true);
        return view;
    }
    // Reads the order from the layout's objects and not from the views, so it shows what a drag
    // has really stored.
    std::vector<Quarn::unistring> Order() {
        std::vector<Quarn::unistring> names;
        for (LayoutObject* segment : bar->GetSegments(window->GetLayout()->GetObjectStore()))
            names.push_back(segment->GetText());
        return names;
    }
    void Click(ButtonLayoutObjectView* segment) {
        segment->GetBehavior()->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10}));
        segment->GetBehavior()->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {10, 10}));
        // Runs what the click has posted, so that the caller's next check sees the finished
        // result.
        Viewkit::DeliverPostedMessages();
    }
    static bool Checked(ButtonLayoutObjectView* segment) {
        return dynamic_cast<BrowseSegmentLayoutObjectBehavior&>(*segment->GetBehavior()).IsChecked();
    }

    // Borrowed pointers: the layout holds the objects and the view tree holds the views. Positions
    // in the two lists match, but segments is the shorter one when fewer views than objects were
    // asked for.
    Quarn::SegmentedBarLayoutObject* bar{nullptr};
    std::vector<ButtonLayoutObjectView*> segments;
    std::vector<LayoutObject*> objects;
};

TEST_F(ButtonBarTest, OnlySegmentsThatShowShareTheBarAndOnlyOnceAllAreBuilt) {
    // Three segment objects, two views: the bar waits for the third.
    SegmentedBarLayoutObjectView* waiting = ShowBar(3, 2);
    // An odd frame that no division of the bar would give. If the forced layout below shared the
    // box between the two views, it would be overwritten.
    segments[0]->SetFrame({1, 2, 3, 4});
    waiting->LayoutIfNeeded(true);
    EXPECT_EQ(segments[0]->GetFrame(), (CoordRect{1, 2, 3, 4})) << "not divided among two of three";

    // From here segments refers to the second bar, with 300 / 4 = 75 for each.
    SegmentedBarLayoutObjectView* view = ShowBar(4, 4);
    EXPECT_EQ(segments[1]->GetFrame(), (CoordRect{75, 0, 75, 30}));
    segments[1]->SetVisibleAndRedisplay(false);
    view->LayoutIfNeeded(true);
    EXPECT_EQ(segments[0]->GetFrame(), (CoordRect{0, 0, 100, 30})) << "a hidden segment takes no share";
    EXPECT_EQ(segments[2]->GetFrame(), (CoordRect{100, 0, 100, 30}));
    EXPECT_EQ(segments[3]->GetFrame(), (CoordRect{200, 0, 100, 30}));

    // With no segment to show the bar hides, and shows again with one.
    for (ButtonLayoutObjectView* segment : segments) segment->SetVisibleAndRedisplay(false);
    view->LayoutIfNeeded(true);
    EXPECT_FALSE(view->IsVisible());
    segments[2]->SetVisibleAndRedisplay(true);
    view->LayoutIfNeeded(true);
    EXPECT_TRUE(view->IsVisible());
    // The only segment showing takes the whole 300, although it is third in the bar.
    EXPECT_EQ(segments[2]->GetFrame(), (CoordRect{0, 0, 300, 30}));
}

TEST_F(ButtonBarTest, TheChosenSegmentIsKeptWithTheBarOrNamedByItsCalculation) {
    SegmentedBarLayoutObjectView* view = ShowBar(3, 3);
    EXPECT_EQ(view->Automation_GetViewType(), 11);
    EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Radio button set");
    Click(segments[1]);
    EXPECT_EQ(bar->GetActiveSegmentKey(), objects[1]->GetKey());
    EXPECT_TRUE(Checked(segments[1]));
    // While a press lasts the choice shown waits; it follows the bar after.
    using Manager = LayoutObjectRenderProxyManager;
    view->HandleViewMessage(Manager::kPressedOnMessage);
    bar->SetActiveSegmentKey(objects[2]->GetKey());
    // The press is still on, yet the stored key is taken up with this message. Only the calculated
    // choice further down has to wait for the press to end.
    view->HandleViewMessage(Manager::kBoundsChangedMessage);
    EXPECT_TRUE(Checked(segments[2])) << "a stored choice shows at once";
    EXPECT_FALSE(Checked(segments[1]));

    // Switches the source of the choice from the stored key to the calculation. The stored key
    // stays in the bar unchanged, still naming C.
    bar->SetSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kCalculatedActiveSegmentFlag, true);
    bar->SetActiveSegmentCalc(u"\"A\"");
    view->HandleViewMessage(Manager::kDataChangedMessage);
    EXPECT_TRUE(view->IsUpdatePending());
    EXPECT_TRUE(Checked(segments[2])) << "not while the press lasts";
    view->HandleViewMessage(Manager::kPressedOffMessage);
    // The view's key and the bar's key may differ from now on: the view has the calculated A while
    // the bar still stores C.
    EXPECT_EQ(view->GetActiveSegmentKey(), objects[0]->GetKey());
    EXPECT_TRUE(Checked(segments[0]));
    EXPECT_FALSE(Checked(segments[2]));
    // A calculated choice is never written back to the bar by a click.
    Click(segments[1]);
    EXPECT_EQ(bar->GetActiveSegmentKey(), objects[2]->GetKey());
    // A calculation that fails or names no segment chooses none.
    bar->SetActiveSegmentCalc(u"\"nothing of the kind\"");
    view->HandleViewMessage(Manager::kDataChangedMessage);
    EXPECT_EQ(view->GetActiveSegmentKey(), LayoutObject::kNoObjectKey);
    for (ButtonLayoutObjectView* segment : segments) EXPECT_FALSE(Checked(segment));
}

TEST_F(ButtonBarTest, ASegmentDraggedInLayoutModeTakesItsNewPlace) {
    SegmentedBarLayoutObjectView* view = ShowBar(4, 4);
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    view->LayoutIfNeeded(true);
    objects[0]->Select(true);
    const int64_t now = Testing::Clock::GetMilliseconds();
    // The last argument is the time of the press. Here it is 100 ms ago, too recent; the next call
    // has waited long enough at 400 ms but names a segment that is not selected. Both conditions
    // must hold for a drag to begin.
    EXPECT_FALSE(view->BeginSegmentDrag(*segments[0], {10, 10}, now - 100)) << "within 300 ms of the press";
    EXPECT_FALSE(view->BeginSegmentDrag(*segments[1], {85, 10}, now - 400)) << "a segment not selected";
    ASSERT_TRUE(view->BeginSegmentDrag(*segments[0], {10, 10}, now - 400));
    // Points are in the bar's coordinates. The pointer goes from 10 to 170, so A moves by 160 from
    // x 0, while its grip on the pointer stays the same.
    view->DragSegmentTo({170, 12});
    EXPECT_EQ(segments[0]->GetFrame().x, 160);
    EXPECT_EQ(segments[1]->GetFrame().x, 0) << "B moved back over A's place";
    view->EndSegmentDrag();
    EXPECT_EQ(Order(), (std::vector<Quarn::unistring>{u"B", u"C", u"A", u"D"}));
    // On release A leaves the dragged x of 160 for its slot, the third, at 2 * 75 = 150. The
    // segments list keeps the order of creation, so index 0 is still A.
    EXPECT_EQ(segments[0]->GetFrame(), (CoordRect{150, 0, 75, 30}));

    // The same through the segment's own press and drag: D held a moment,
    // then dragged to the front.
    objects[0]->Select(false);
    objects[3]->Select(true);
    segments[3]->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {10, 10}));
    // Moves the test clock past the 300 ms hold without waiting, so the drag that follows is
    // accepted.
    Testing::Clock::Advance(400);
    // These points are in the segment's coordinates. D starts at 225 in the bar, and going from 10
    // to -215 moves it by -225, exactly to the front.
    EXPECT_TRUE(segments[3]->TrackDrag({10, 10}, {-215, 10}, 0));
    EXPECT_TRUE(view->IsDraggingSegment());
    segments[3]->OnMouseDragEnd(Mouse(ViewEvent::Kind::MouseUp, {-215, 10}));
    EXPECT_FALSE(view->IsDraggingSegment());
    EXPECT_EQ(Order(), (std::vector<Quarn::unistring>{u"D", u"B", u"C", u"A"}));

    // The order and the calculation are kept in the bar's record.
    bar->SetActiveSegmentCalc(u"\"D\"");
    // Reads the bar back from its own bytes. An order or calculation that reading replaced with
    // anything else would show in the two checks below.
    ASSERT_FALSE(bar->SetFromRecordBytes(bar->GetRecordBytes()).IsError());
    EXPECT_EQ(Order(), (std::vector<Quarn::unistring>{u"D", u"B", u"C", u"A"}));
    EXPECT_EQ(bar->GetActiveSegmentCalc(), u"\"D\"");
}

} // namespace
