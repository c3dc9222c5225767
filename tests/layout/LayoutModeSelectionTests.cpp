/*
 * Drives a document window in layout mode with made-up mouse events and checks what becomes of the
 * selection, the objects' bounds, the undo steps and the views. A test usually adds objects to the
 * layout, calls Build() to get views for them, then sends events either straight to an object's
 * view or, for gestures on the empty layout, to the layout view controller. Objects outlive a
 * rebuild while their views do not, so views are looked up again by object key after one. Object
 * bounds are in the parts view's coordinates and pointer positions in the layout view's, so tests
 * that depend on the difference convert between them. The second fixture extends the first with
 * parents for objects, background drags and an object count.
 */
#include "DocWindowFixture.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/PanelLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/ViewHitCollection.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "ovengine/LayoutObject.h"
#include "layout/render/LayoutMsgView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/DynamicGuideLayer.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/NewObjectDefaults.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionLayer.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IScrollViewDelegate.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

// The selection bit in an object's flags. The first test reads it directly, so that the stored
// flag is checked beside what IsSelected() answers.
constexpr uint32_t kSelected = 0x400000;

/// The window in layout mode, with objects added to its layout before its
/// views are built; the pointer is driven in layout-view coordinates.
class LayoutModeSelectionTest : public DocWindowFixture {
protected:
    // A failed ASSERT in the base SetUp returns from that function alone, so the fatal failure has
    // to be asked for here before the window is used. The layout must exist before the mode is
    // changed, and each test then starts in layout mode.
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(window->GetLayout(), nullptr);
        ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    }
    // Posted messages and auto-released views are dealt with while the fixture's window is still
    // there, before the base class takes its turn.
    void TearDown() override {
        Viewkit::DeliverPostedMessages();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }

    // The layout's object store holds the object, and the reference stays good across Build(). An
    // object added after a build has no view to click until the next one.
    LayoutObject& Add(const CoordRect& bounds) {
        return *window->GetLayout()->AddObject(LayoutObject::kRectangleObject, bounds);
    }
    // Marks the controller as needing an update and carries it out at once instead of waiting for
    // a later pass. A build makes new views, so a LayoutObjectView pointer taken before this call
    // must not be used after it.
    void Build() {
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
    }
    LayoutView& Layout() {
        return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    // Looks the view up by object key on each call, which keeps callers right after a rebuild. The
    // object must already have a view: the check is an EXPECT because an ASSERT can't be used in a
    // function that returns a reference, so it records the failure without leaving the test.
    LayoutObjectView& ViewOf(const LayoutObject& object) {
        LayoutObjectView* view = Layout().FindViewForObjectKey(object.GetKey(), 1, false);
        EXPECT_NE(view, nullptr);
        return *view;
    }
    SelectionViewManager& Manager() { return *window->GetDocViewController()->GetSelectionViewManager(); }

    // Both points are converted to the view's coordinates at the moment of the call. When the view
    // has moved since the press, both shift alike and their difference is still the pointer's
    // travel: with a view moved from x 200 to 210, a press at 230 and a pointer at 260 become 20
    // and 50, still 30 apart.
    ViewEvent Event(LayoutObjectView& view, ViewEvent::Kind kind, CoordPoint at, uint64_t modifiers) {
        ViewEvent event;
        event.kind = kind;
        event.modifiers = modifiers;
        event.location = Layout().ConvertPointToView(at, &view);
        event.startLocation = Layout().ConvertPointToView(pressedAt, &view);
        event.clickCount = 1;
        return event;
    }
    // The modifiers go with the press alone; the release is sent without them. No view is rebuilt
    // in between by this helper.
    void Click(const LayoutObject& object, CoordPoint at, uint64_t modifiers = 0) {
        Press(object, at, modifiers);
        Release(object, at);
    }
    // The event goes straight to the object's own view without any hit testing, so the point need
    // not lie over the object and nothing in front of it can take the click.
    void Press(const LayoutObject& object, CoordPoint at, uint64_t modifiers = 0) {
        // Has to be set before Event() runs, since that takes the start location from it.
        pressedAt = at;
        LayoutObjectView& view = ViewOf(object);
        view.OnMouseDown(Event(view, ViewEvent::Kind::MouseDown, at, modifiers));
    }
    /// One drag step to a layout-view point; the view moves under the pointer meanwhile.
    void DragTo(const LayoutObject& object, CoordPoint at) {
        LayoutObjectView& view = ViewOf(object);
        view.OnMouseDrag(Event(view, ViewEvent::Kind::MouseDrag, at, 0));
    }
    void Release(const LayoutObject& object, CoordPoint at) {
        LayoutObjectView& view = ViewOf(object);
        view.OnMouseUp(Event(view, ViewEvent::Kind::MouseUp, at, 0));
    }

    // Where the last press was, in layout-view coordinates. Tests that build a press with Event()
    // themselves must set it first, or the event carries the start of an earlier gesture.
    CoordPoint pressedAt;
};

// The steps are one continuing story: each starts from the selection the step before left, so they
// can't be reordered or run alone. With both selected after the third step, for instance, the
// shift-click on b leaves just a.
TEST_F(LayoutModeSelectionTest, ClicksSelectExclusivelyAndShiftClicksToggle) {
    LayoutObject& a = Add({20, 20, 60, 30});
    LayoutObject& b = Add({200, 20, 60, 30});
    LayoutObject& locked = Add({20, 200, 60, 30});
    locked.SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    Build();
    ASSERT_NE(window->GetDocViewController()->GetSelectionViewManager(), nullptr);
    // The selection manager is the delegate of the objects' views, which is how a press given to a
    // view comes to change the selection.
    ASSERT_EQ(ViewOf(a).GetDelegate(), &Manager());

    struct Step {
        const char* what;
        LayoutObject* target;
        uint64_t modifiers;
        // The expected state of both objects after the step, not just of the one clicked, so that
        // a replaced selection is told from an extended one.
        bool aSelected;
        bool bSelected;
    };
    const Step steps[] = {
        {"click a", &a, 0, true, false},
        {"click b replaces a", &b, 0, false, true},
        {"shift-click a adds it", &a, ViewEvent::kShift, true, true},
        {"shift-click b removes it", &b, ViewEvent::kShift, true, false},
        {"click a again keeps it alone", &a, 0, true, false},
        {"a locked object's click is one on the empty layout", &locked, 0, false, false},
    };
    for (const Step& step : steps) {
        // The objects are 60 by 30, so adding 30 and 15 gives the middle of the target.
        const CoordRect bounds = ViewOf(*step.target).GetObjectFrame();
        Click(*step.target, {bounds.x + 30, bounds.y + 15}, step.modifiers);
        EXPECT_EQ((a.GetFlags() & kSelected) != 0, step.aSelected) << step.what;
        EXPECT_EQ((b.GetFlags() & kSelected) != 0, step.bSelected) << step.what;
        EXPECT_FALSE(locked.IsSelected()) << step.what;
        // The flags on the objects and the manager's list of views must agree. This loop shows
        // that no listed view belongs to an unselected object; the count after it shows that none
        // is missing or listed besides a and b.
        for (LayoutObjectView* view : Manager().GetSelectedViews())
            EXPECT_TRUE(view->GetLayoutObject()->IsSelected()) << step.what;
        EXPECT_EQ(Manager().GetSelectedViews().size(), size_t(step.aSelected) + size_t(step.bSelected))
            << step.what;
    }
}

// A drag is measured from the press, not from the step before. Pressed at (230, 35), the first
// step is (10, 5) away and the second (30, 10), and the objects end up moved by (30, 10), not by
// the sum (40, 15). So a goes from x 20 to 50 and b from 200 to 230, while both go from y 20 to
// 30.
TEST_F(LayoutModeSelectionTest, ADragMovesTheWholeSelectionByItsDistance) {
    LayoutObject& a = Add({20, 20, 60, 30});
    LayoutObject& b = Add({200, 20, 60, 30});
    LayoutObject& other = Add({20, 200, 60, 30});
    Build();
    Click(a, {50, 35});
    // The shift-press adds b to the selection that holds a, and the same press then starts the
    // drag of both.
    Press(b, {230, 35}, ViewEvent::kShift);
    DragTo(b, {240, 40});
    DragTo(b, {260, 45});
    // The same step told again (the view moved under the pointer) moves nothing more.
    DragTo(b, {260, 45});
    Release(b, {260, 45});

    EXPECT_EQ(a.GetBounds(), (CoordRect{50, 30, 60, 30}));
    EXPECT_EQ(b.GetBounds(), (CoordRect{230, 30, 60, 30}));
    // An object outside the selection must stay where it was.
    EXPECT_EQ(other.GetBounds(), (CoordRect{20, 200, 60, 30}));
    // The view has to follow its object during the drag, without a rebuild.
    EXPECT_EQ(ViewOf(b).GetFrame().Origin(), (CoordPoint{230, 30}));
}

// The second press takes a out of the selection, so the drag of (40, 25) after it has nothing to
// move and must not pick the object up again.
TEST_F(LayoutModeSelectionTest, AShiftClickThatDeselectsVetoesTheDragAfterIt) {
    LayoutObject& a = Add({20, 20, 60, 30});
    Build();
    Click(a, {50, 35});
    Press(a, {50, 35}, ViewEvent::kShift);
    // The object's layout-mode behaviour holds the veto until the next press.
    auto* design = dynamic_cast<DesignLayoutObjectBehavior*>(ViewOf(a).GetBehavior().get());
    // The pointer is kept through the next press below. That works because the test doesn't
    // rebuild, so a keeps the same view and behaviour.
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(design->IsDragVetoed());
    DragTo(a, {90, 60});
    Release(a, {90, 60});
    EXPECT_FALSE(a.IsSelected());
    EXPECT_EQ(a.GetBounds(), (CoordRect{20, 20, 60, 30}));
    // An ordinary press ends the veto; otherwise an object once deselected with shift could never
    // be dragged again.
    Press(a, {50, 35});
    EXPECT_FALSE(design->IsDragVetoed());
    Release(a, {50, 35});
}

// The side or corner opposite the knob stays put. Top left moved by (10, 5) gives an origin of
// (110, 105) and a size of 60 - 10 by 40 - 5, so the bottom right stays at (160, 140). In the last
// case the left edge goes from 100 to 190, beyond the right edge at 160; the two change places and
// leave x 160 and width 30.
TEST_F(LayoutModeSelectionTest, DraggingAKnobResizesFromTheOppositeSide) {
    struct Case {
        const char* knob;
        // The knob's number for GetKnob(). In the cases used, 0 and 1 lie on the top edge, 3 and 4
        // at the middle of the left and right sides, and 7 at the bottom right.
        int32_t index;
        // How far the pointer travels from the knob's middle. A knob in the middle of a side heeds
        // one direction alone: the right one moved by (15, 40) widens the object by 15 and leaves
        // its height at 40.
        CoordPoint by;
        CoordRect bounds;
    };
    // The object lies at (100, 100) and is 60 by 40.
    const Case cases[] = {
        {"bottom right", 7, {20, 10}, {100, 100, 80, 50}},
        {"top left", 0, {10, 5}, {110, 105, 50, 35}},
        {"right middle", 4, {15, 40}, {100, 100, 75, 40}},
        {"top middle", 1, {30, -20}, {100, 80, 60, 60}},
        {"left past the right edge turns the object round", 3, {90, 0}, {160, 100, 30, 40}},
    };
    // Each case gets a fresh object of the same bounds and its own build, so that no case starts
    // from the size another left.
    for (const Case& c : cases) {
        LayoutObject& object = Add({100, 100, 60, 40});
        Build();
        // The knobs belong to the selection, so the object is selected before one is asked for.
        Click(object, {130, 120});
        SelectionKnobView* knob = Manager().GetKnob(c.index);
        ASSERT_NE(knob, nullptr) << c.knob;
        // The frame is read once, before the drag. The knob moves as the object is resized, and
        // the end point has to be reckoned from where it was grabbed.
        const CoordRect frame = knob->GetFrame();
        const CoordPoint grab{frame.x + frame.width / 2, frame.y + frame.height / 2};
        // Converts both points at the time of each call, because the knob's own coordinates shift
        // while it follows the resized edge.
        const auto event = [&](ViewEvent::Kind kind, CoordPoint at) {
            ViewEvent e;
            e.kind = kind;
            e.location = Layout().ConvertPointToView(at, knob);
            e.startLocation = Layout().ConvertPointToView(grab, knob);
            return e;
        };
        const CoordPoint to{grab.x + c.by.x, grab.y + c.by.y};
        knob->OnMouseDown(event(ViewEvent::Kind::MouseDown, grab));
        // A step halfway comes first, so that a resize which added up its steps would fail: for
        // the bottom right knob the width must end at 60 + 20 = 80, not at 60 + 10 + 20 = 90.
        knob->OnMouseDrag(event(ViewEvent::Kind::MouseDrag, {grab.x + c.by.x / 2, grab.y + c.by.y / 2}));
        knob->OnMouseDrag(event(ViewEvent::Kind::MouseDrag, to));
        knob->OnMouseUp(event(ViewEvent::Kind::MouseUp, to));
        EXPECT_EQ(object.GetBounds(), c.bounds) << c.knob;
        // The view has to take the new size along with the object.
        EXPECT_EQ(ViewOf(object).GetFrame().Size(), c.bounds.Size()) << c.knob;
        // Takes the object out of the layout so that the next case's object doesn't lie on top of
        // it.
        window->GetLayout()->GetObjectStore().Remove(object.GetKey());
    }
}

// Covers what the factory sets up on the views it makes: the owner, the window, the source of
// graphics, and for scrollable content the document view and its delegate.
TEST_F(LayoutModeSelectionTest, TheControlViewFactoryMakesTheTextAndScrollViewsAsked) {
    LayoutObject& object = Add({20, 20, 60, 30});
    Build();
    LayoutObjectView& owner = ViewOf(object);
    OVControlViewFactory& factory = GetSharedControlViewFactory();
    // The layout's view controller must hand out this same shared factory, so what is checked here
    // holds for the controls it makes too.
    EXPECT_EQ(window->GetDocViewController()
                  ->GetLayoutViewController()
                  ->GetObjectViewFactory()
                  ->GetControlViewFactory(),
              &factory);

    for (TextView* text :
         {factory.CreateTextView(window, &owner), factory.CreateEditableTextView(window, &owner)}) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetOwnerView(), &owner);
        EXPECT_EQ(text->GetWindow(), window);
        // The window serves as the provider through one of its base classes. The cast gives both
        // sides the same pointer type, which matters because a base's address can differ from the
        // whole object's.
        EXPECT_EQ(text->GetGraphicsProvider(), static_cast<ITextReferenceIGraphicsProvider*>(window));
        EXPECT_FALSE(text->MakesOwnText());
    }
    // A null window is allowed and leaves the text view without a graphics provider.
    EXPECT_EQ(factory.CreateTextView(nullptr, &owner)->GetGraphicsProvider(), nullptr);

    auto* content = new BaseBackedView;
    // The window's scroller is the delegate of its own scrollable content.
    IScrollViewDelegate* delegate = window->GetDocViewController()->GetScroller();
    ASSERT_NE(delegate, nullptr);
    CVScrollableContent* scrollable = factory.CreateScrollableContent(content, delegate, nullptr);
    // Gives up the test's own reference once the view has been handed over. From here on the
    // scrollable content must be what keeps it alive, and the next checks expect it to be still
    // there as the document view.
    content->Release();
    ASSERT_NE(scrollable, nullptr);
    EXPECT_EQ(scrollable->GetDocumentView(), content);
    EXPECT_EQ(scrollable->GetDelegate(), delegate);
    EXPECT_TRUE(scrollable->GetInitFlag());
    // The factory answers this request with null, so callers have to be ready for no view.
    EXPECT_EQ(factory.CreateReservedView(), nullptr);
}

} // namespace

namespace {

using Quarn::KTSerialKey;

// Inherits the layout-mode set-up and the per-object clicks, and adds what is needed where no
// object's view takes the event, as in drawing and in drags on the background.
class LayoutModeGestureTest : public LayoutModeSelectionTest {
protected:
    // Sets the parent through its key after the object is added, so the parent has to be in the
    // layout already. The bounds are not made relative to the parent: a member at (30, 210) of a
    // group at (20, 200) is given as just that. Without a parent the object stays at the top
    // level.
    LayoutObject& AddIn(int32_t type, const CoordRect& bounds, const LayoutObject* parent = nullptr) {
        LayoutObject& object = *window->GetLayout()->AddObject(type, bounds);
        if (parent) object.SetParentKey(parent->GetKey());
        return object;
    }
    // The cast is unchecked and relies on the window being in layout mode, as SetUp leaves it.
    ProLayoutViewController& Controller() {
        return *static_cast<ProLayoutViewController*>(
            window->GetDocViewController()->GetLayoutViewController());
    }
    // Unlike Event(), this needs no conversion, because the controller is given layout-view
    // coordinates as they are. The kind is a press; a caller that wants a release changes it.
    static ViewEvent Background(CoordPoint at, uint64_t modifiers = 0) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseDown;
        event.location = at;
        event.modifiers = modifiers;
        return event;
    }
    /// A drag on the empty layout from the press to the release, in layout-view coordinates.
    void DragOnLayout(CoordPoint from, CoordPoint to, uint64_t modifiers = 0) {
        // The calls follow the order of a real gesture: press, start of the drag, tracking, end of
        // the drag, release. The whole distance is tracked in a single step, so tests that care
        // about steps in between can't use this helper.
        Controller().OnMouseDown(Background(from, modifiers));
        Controller().OnMouseDragBegin(Background(from, modifiers));
        Controller().OnTrackDrag(from, to, modifiers, 0);
        ViewEvent up = Background(to, modifiers);
        up.kind = ViewEvent::Kind::MouseUp;
        Controller().OnMouseDragEnd(up);
        Controller().OnMouseUp(up);
    }
    // Counts the objects of the whole layout, those of the sample and children of others included,
    // so tests compare it before and after rather than with a fixed number.
    size_t ObjectCount() { return window->GetLayout()->GetObjectStore().GetCount(); }
};

// Each case seeds a selection, may open a click gesture, then asks for one view to be admitted. A
// group member gets in when forced, a popover must be alone, and objects inside and outside a
// popover don't mix.
TEST_F(LayoutModeGestureTest, TheSelectionAdmitsViewsByGroupAndPopoverRules) {
    LayoutObject& a = AddIn(LayoutObject::kRectangleObject, {20, 20, 60, 30});
    LayoutObject& group = AddIn(LayoutObject::kGroupObject, {20, 200, 120, 60});
    LayoutObject& member = AddIn(LayoutObject::kRectangleObject, {30, 210, 40, 30}, &group);
    LayoutObject& button = AddIn(LayoutObject::kPopoverButtonObject, {200, 20, 60, 20});
    LayoutObject& popover = AddIn(LayoutObject::kPopoverObject, {200, 40, 200, 100}, &button);
    LayoutObject& inside = AddIn(LayoutObject::kRectangleObject, {210, 50, 40, 20}, &popover);
    // The popover is made the active one before the build, since the test needs views for it and
    // for what it holds.
    window->GetLayout()->GetObjectStore().SetActivePopover(popover.GetKey());
    Build();
    LayoutObjectView* popoverView = Layout().GetActivePopoverView();
    ASSERT_NE(popoverView, nullptr);
    LayoutObjectView* memberView = Layout().FindViewForObjectKey(member.GetKey(), 1, true);
    ASSERT_NE(memberView, nullptr);

    struct Case {
        const char* what;
        LayoutObjectView* selected; // the selection before, none for an empty one
        // Whether the request comes between BeginClickSelection() and EndClickSelection(), where
        // the place the click began also counts.
        bool gesture;
        LayoutObjectView* target;
        bool force;
        bool admitted;
    };
    // The views are looked up once, while the table is made. They stay good for the loop because
    // nothing in it rebuilds.
    const Case cases[] = {
        {"a group member", nullptr, false, memberView, false, false},
        {"a group member, forced", nullptr, false, memberView, true, true},
        {"a popover into an empty selection", nullptr, false, popoverView, false, true},
        {"a popover during a click gesture", nullptr, true, popoverView, false, false},
        {"a popover beside another object", &ViewOf(a), false, popoverView, false, false},
        {"anything beside a selected popover", popoverView, false, &ViewOf(a), false, false},
        {"inside a popover beside an object outside", &ViewOf(a), false, &ViewOf(inside), false, false},
        {"inside a popover in a gesture begun outside", nullptr, true, &ViewOf(inside), false, false},
        {"outside beside an object inside", &ViewOf(inside), false, &ViewOf(a), false, false},
        {"inside beside an object inside", &ViewOf(inside), false, &ViewOf(inside), false, true},
        {"a plain object", nullptr, false, &ViewOf(a), false, true},
    };
    for (const Case& c : cases) {
        // Starts each case from nothing, so the order of the cases doesn't matter.
        Manager().ClearSelection();
        if (c.selected) {
            ASSERT_TRUE(Manager().AddViewToSelection(*c.selected, false)) << c.what;
        }
        // The gesture begins at (0, 0), outside the popover at (200, 40). That is why an object
        // inside the popover is refused even though the selection is still empty.
        if (c.gesture) Manager().BeginClickSelection({0, 0});
        // The answer and the resulting selection must agree. In the case where the selected view
        // and the target are the same, asking again for a view already in the selection counts as
        // admitted.
        EXPECT_EQ(Manager().SelectView(*c.target, false, c.force), c.admitted) << c.what;
        EXPECT_EQ(Manager().IsViewSelected(*c.target), c.admitted) << c.what;
        // Closes the gesture, or it would still be open for the next case and change its rules.
        if (c.gesture) Manager().EndClickSelection();
    }
}

// Selecting a panel brings its tab control into the selection as well. The control stays while a
// panel of its own is selected and leaves with the last one, so the selection ends empty.
TEST_F(LayoutModeGestureTest, APanelBringsItsControlAndTheLastPanelTakesItAway) {
    LayoutObject& tabs = AddIn(LayoutObject::kTabControlObject, {300, 200, 200, 100});
    LayoutObject& first = AddIn(LayoutObject::kTabPanelObject, {300, 220, 200, 80}, &tabs);
    LayoutObject& second = AddIn(LayoutObject::kTabPanelObject, {300, 220, 200, 80}, &tabs);
    Build();
    LayoutObjectView* control = Layout().FindViewForObjectKey(tabs.GetKey(), 1, true);
    LayoutObjectView* one = Layout().FindViewForObjectKey(first.GetKey(), 1, true);
    LayoutObjectView* two = Layout().FindViewForObjectKey(second.GetKey(), 1, true);
    ASSERT_TRUE(control && one && two);

    ASSERT_TRUE(Manager().SelectView(*one, true, false));
    EXPECT_TRUE(Manager().IsViewSelected(*control));
    ASSERT_TRUE(Manager().SelectView(*two, false, false));
    // With the first panel gone, the second still stands for the control; a rule that dropped the
    // control along with any panel would fail here.
    Manager().DeselectView(*one);
    EXPECT_TRUE(Manager().IsViewSelected(*control)) << "the other panel keeps it";
    Manager().DeselectView(*two);
    EXPECT_FALSE(Manager().IsViewSelected(*control));
    EXPECT_TRUE(Manager().GetSelectedViews().empty());
}

// A marquee with shift works from the selection at its start, not from the result of its last
// step. The start is a alone. The first rectangle spans x 10 to 110 and covers a, which goes off;
// the second spans 150 to 350 and covers b, so b goes on and a, now uncovered, returns to what it
// was.
TEST_F(LayoutModeGestureTest, AMarqueeTogglesAgainstItsStartAndARebuildKeepsTheSelectionsViews) {
    LayoutObject& a = AddIn(LayoutObject::kRectangleObject, {20, 20, 60, 30});
    LayoutObject& b = AddIn(LayoutObject::kRectangleObject, {200, 20, 60, 30});
    Build();
    Click(a, {50, 35});
    ASSERT_TRUE(a.IsSelected());
    // The objects lie in the parts view; the marquee is the layout view's.
    const CoordPoint origin = Layout().GetPartsView()->ConvertPointToView({0, 0}, &Layout());
    // Shifts a rectangle given in the objects' coordinates to the layout view's. The size needs no
    // change.
    const auto inLayout = [&](CoordRect r) {
        return CoordRect{r.x + origin.x, r.y + origin.y, r.width, r.height};
    };

    // Must come before the first rectangle, as this is the starting state that later rectangles
    // are toggled against.
    Manager().BeginMarquee();
    Manager().SelectViewsInRect(inLayout({10, 10, 100, 50}), ViewEvent::kShift);
    EXPECT_FALSE(a.IsSelected()) << "covered and selected at the start: deselected";
    EXPECT_FALSE(b.IsSelected());
    Manager().SelectViewsInRect(inLayout({150, 10, 200, 50}), ViewEvent::kShift);
    EXPECT_TRUE(a.IsSelected()) << "uncovered again: selected again";
    EXPECT_TRUE(b.IsSelected());
    Manager().EndMarquee();
    EXPECT_TRUE(Manager().IsViewSelected(ViewOf(a)));
    EXPECT_TRUE(Manager().IsViewSelected(ViewOf(b)));

    // Counts the selected objects in the store instead of presuming two, so the check after the
    // rebuild compares views with objects whatever else the layout holds.
    size_t held = 0;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        held += object->IsSelected() ? 1 : 0;
    Build();
    // The new views of the objects still selected are the selection: the
    // knobs and the glow stay on them.
    EXPECT_EQ(Manager().GetSelectedViews().size(), held);
    EXPECT_TRUE(Manager().IsViewSelected(ViewOf(a)));
    EXPECT_TRUE(Manager().IsViewSelected(ViewOf(b)));
    EXPECT_TRUE(Manager().AreKnobsShown());
    // A click on one of them keeps both, as the start of a drag of the two.
    Click(a, {50, 35});
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
}

// The views a rectangle hits: what the front tab panel holds, never what a
// panel behind it holds (the panel itself stands for it), a button bar's
// segment as a whole, and with the enclosing mode only what lies wholly inside.
TEST_F(LayoutModeGestureTest, TheHitCollectionSkipsPanelsBehindAndTakesSegmentsWhole) {
    LayoutObject& tabs = AddIn(LayoutObject::kTabControlObject, {20, 100, 200, 120});
    LayoutObject& front = AddIn(LayoutObject::kTabPanelObject, {20, 120, 200, 100}, &tabs);
    LayoutObject& back = AddIn(LayoutObject::kTabPanelObject, {20, 120, 200, 100}, &tabs);
    LayoutObject& onFront = AddIn(LayoutObject::kRectangleObject, {40, 140, 40, 30}, &front);
    LayoutObject& onBack = AddIn(LayoutObject::kRectangleObject, {40, 140, 40, 30}, &back);
    LayoutObject& bar = AddIn(LayoutObject::kButtonBarObject, {300, 100, 200, 30});
    auto& segment = dynamic_cast<Quarn::ButtonLayoutObject&>(AddIn(LayoutObject::kButtonObject, {300, 100, 100, 30}, &bar));
    // Makes the button a part of the bar instead of a button that merely lies in it, which is what
    // the hit rules for segments go by.
    segment.SetSegment(true);
    LayoutObject& wide = AddIn(LayoutObject::kRectangleObject, {300, 300, 300, 40});
    Build();
    LayoutObjectView* frontView = Layout().FindViewForObjectKey(front.GetKey(), 1, true);
    LayoutObjectView* backView = Layout().FindViewForObjectKey(back.GetKey(), 1, true);
    LayoutObjectView* segmentView = Layout().FindViewForObjectKey(segment.GetKey(), 1, true);
    // What the panel behind holds has views too, shown or not.
    LayoutObjectView* onBackView = Layout().FindViewForObjectKey(onBack.GetKey(), 1, true);
    // The view of the object on the back panel must exist. Otherwise its absence from the hits
    // would prove nothing about the panel being skipped.
    ASSERT_TRUE(frontView && backView && segmentView && onBackView);
    // Both panels have the same bounds, so which one is in front is decided by the control and not
    // by place. The cases below rest on the first being in front.
    ASSERT_TRUE(dynamic_cast<PanelLayoutObjectView*>(frontView)->IsFrontPanel());
    ASSERT_FALSE(dynamic_cast<PanelLayoutObjectView*>(backView)->IsFrontPanel());
    const CoordPoint origin = Layout().GetPartsView()->ConvertPointToView({0, 0}, &Layout());
    // The sample's own objects lie about too: only these are looked at.
    const std::set<const LayoutObject*> mine{&tabs, &front, &back, &onFront, &onBack, &bar, &segment, &wide};
    // Gives the objects hit as a set, so neither the order in which views are collected nor a
    // repeated view affects the comparison.
    const auto hits = [&](CoordRect r, ViewHitMode mode) {
        LayoutObjectViewVisitor visitor;
        std::vector<IView*> out;
        GetAllViewsHit(Layout(), {r.x + origin.x, r.y + origin.y, r.width, r.height}, visitor, mode, out);
        std::set<const LayoutObject*> objects;
        for (IView* view : out) {
            // The visitor is meant to collect views of layout objects alone, so a view of another
            // kind among the hits is a failure and not just passed over.
            auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            EXPECT_NE(objectView, nullptr);
            if (objectView && mine.contains(objectView->GetLayoutObject())) objects.insert(objectView->GetLayoutObject());
            // Nothing a segment draws inside is hit apart from it.
            EXPECT_TRUE(view == segmentView || !view->IsDescendantOf(segmentView));
        }
        return objects;
    };
    const struct {
        const char* what;
        CoordRect rect;
        ViewHitMode mode;
        // The first rectangle spans x 30 to 50 and y 130 to 150, which reaches both objects at
        // (40, 140), yet the one on the front panel alone is expected. For the wide object, from x
        // 300 to 600 and y 300 to 340, a rectangle from 550 touches it without enclosing it, while
        // one from 290 to 610 and 290 to 350 holds it whole.
        std::set<const LayoutObject*> hit;
    } cases[] = {
        {"over the tab control's panels", {30, 130, 20, 20}, ViewHitMode::kTouching, {&tabs, &front, &back, &onFront}},
        {"over the segment", {310, 105, 10, 10}, ViewHitMode::kTouching, {&bar, &segment}},
        {"touching part of a wide rectangle", {550, 290, 100, 20}, ViewHitMode::kTouching, {&wide}},
        {"holding part of a wide rectangle", {550, 290, 100, 60}, ViewHitMode::kEnclosing, {}},
        {"holding the whole of it", {290, 290, 320, 60}, ViewHitMode::kEnclosing, {&wide}},
        {"over nothing", {650, 500, 10, 10}, ViewHitMode::kTouching, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(hits(c.rect, c.mode), c.hit) << c.what;
    // Says on its own the rule that matters most here: the object behind isn't hit, though it has
    // the same bounds as the one in front.
    EXPECT_FALSE(hits({30, 130, 20, 20}, ViewHitMode::kTouching).contains(&onBack));
}

// Layout mode shows a portal's objects once, in its first row, where they
// are found and hit by the marquee as any object is; the other
// rows stay empty. Rows made anew (another row height) bring new views, the
// old ones forgotten; a portal of no rows shows none.
TEST_F(LayoutModeGestureTest, APortalsObjectsLieInItsFirstRowAndAreHitThere) {
    // Builds without adding anything: the portal and the fields in it are the sample layout's own.
    Build();
    const Quarn::LayoutObjectStore& store = window->GetLayout()->GetObjectStore();
    Quarn::PortalLayoutObject* portal = nullptr;
    // Takes the first portal in the store and stops there.
    for (size_t index = 0; index < store.GetCount() && !portal; ++index)
        portal = dynamic_cast<Quarn::PortalLayoutObject*>(store.GetAt(index));
    ASSERT_NE(portal, nullptr);
    // At least two rows are needed: one to hold the objects and one to be checked as empty. It
    // also leaves a row over when the count is lowered by one further down.
    ASSERT_GE(portal->GetRowCount(), 2);
    auto* portalView = dynamic_cast<PortalLayoutObjectView*>(Layout().FindViewForObjectKey(portal->GetKey(), 1, true));
    ASSERT_NE(portalView, nullptr);
    const std::vector<LayoutObject*> children = store.GetChildren(portal->GetKey());
    ASSERT_FALSE(children.empty());
    const LayoutObject& field = *children.front();
    // A field's views are found by key and repetition number, so the field is asked for its first
    // repetition instead of 1 being presumed.
    LayoutObjectView* fieldView = Layout().FindViewForObjectKey(field.GetKey(), field.GetFirstRepetition(), true);
    ASSERT_NE(fieldView, nullptr);
    PortalRowView* row = FindEnclosingPortalRowView(fieldView);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRowIndex(), 0);
    EXPECT_EQ(portalView->FindLoadedRowView(0), row);
    // Goes through the loaded rows other than the first and expects no object's view directly in
    // them. Other kinds of child views are allowed there.
    for (IView* loaded : portalView->GetRowStack().GetLoadedViews()) {
        auto* other = dynamic_cast<PortalRowView*>(loaded);
        if (!other || other == row) continue;
        for (IView* child : other->GetChildren()) EXPECT_EQ(dynamic_cast<LayoutObjectView*>(child), nullptr);
    }
    // Placed where the object lies on the layout.
    const CoordRect bounds = field.GetBounds();
    // The field view's frame is relative to the view that holds it inside the row. It is carried
    // up to the parts view before it is compared with the object's bounds, with half a point
    // allowed for rounding.
    const CoordRect placed = fieldView->GetParent()->GetBoundingRectOfRectInTermsOfView(fieldView->GetFrame(),
                                                                                       Layout().GetPartsView());
    EXPECT_NEAR(double(placed.x), double(bounds.x), 0.5);
    EXPECT_NEAR(double(placed.y), double(bounds.y), 0.5);

    const CoordPoint origin = Layout().GetPartsView()->ConvertPointToView({0, 0}, &Layout());
    // The hit collection reaches into the row: a marquee holding the field finds it.
    LayoutObjectViewVisitor visitor;
    std::vector<IView*> hit;
    // The rectangle is 2 points larger than the field on each side, hence 4 in width and height.
    // Enclosing mode takes what lies wholly inside, so the field is hit and the portal around it
    // is not.
    GetAllViewsHit(Layout(), {origin.x + bounds.x - 2, origin.y + bounds.y - 2, bounds.width + 4, bounds.height + 4},
                   visitor, ViewHitMode::kEnclosing, hit);
    EXPECT_NE(std::find(hit.begin(), hit.end(), fieldView), hit.end());
    EXPECT_EQ(std::find(hit.begin(), hit.end(), portalView), hit.end());

    // Rows of another height are made anew: the old views are no longer found.
    const int16_t rows = portal->GetRowCount();
    // Keeps the identifier and not just the pointer, because the old view may be gone by the time
    // the two are compared.
    const ViewID old = fieldView->ID();
    portal->SetRowCount(int16_t(rows - 1));
    // Lays the portal out directly, so that the new row count takes effect without a rebuild of
    // the whole layout.
    portalView->LayoutContents(portalView->GetBounds());
    LayoutObjectView* again = Layout().FindViewForObjectKey(field.GetKey(), field.GetFirstRepetition(), false);
    // Either answer will do: no view yet, or a new one. What must not happen is that the lookup
    // still returns the view from the discarded row.
    EXPECT_TRUE(!again || again->ID() != old);
    if (again) {
        EXPECT_EQ(FindEnclosingPortalRowView(again), portalView->FindLoadedRowView(0));
    }
    // No rows: none shown, nothing found.
    portal->SetRowCount(0);
    portalView->LayoutContents(portalView->GetBounds());
    // With a count of zero the row height has to come out as zero, with no rows loaded and the
    // field no longer found.
    EXPECT_EQ(double(portalView->GetRowHeight()), 0.0);
    EXPECT_TRUE(portalView->GetRowStack().GetLoadedViews().empty());
    EXPECT_EQ(Layout().FindViewForObjectKey(field.GetKey(), field.GetFirstRepetition(), false), nullptr);
    // Restores the sample's row count as it was before the test changed it.
    portal->SetRowCount(rows);
}

// Three ways in which a click given to one view ends up elsewhere: a member's click goes to its
// group, a locked object's click to the empty layout, and with a drawing tool the click is passed
// on without selecting.
TEST_F(LayoutModeGestureTest, ClicksGoToTheGroupPassDrawingToolsOnAndLockedObjectsReachTheBackground) {
    LayoutObject& a = AddIn(LayoutObject::kRectangleObject, {20, 20, 60, 30});
    LayoutObject& group = AddIn(LayoutObject::kGroupObject, {20, 200, 120, 60});
    LayoutObject& member = AddIn(LayoutObject::kRectangleObject, {30, 210, 40, 30}, &group);
    LayoutObject& locked = AddIn(LayoutObject::kRectangleObject, {200, 200, 60, 30});
    locked.SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    Build();
    LayoutObjectView* memberView = Layout().FindViewForObjectKey(member.GetKey(), 1, true);
    ASSERT_NE(memberView, nullptr);

    // The press is sent to the member's view by hand, so the start of the gesture has to be set
    // here too. The point (40, 220) lies in both the member and the group, and still the group is
    // what gets selected.
    pressedAt = {40, 220};
    memberView->OnMouseDown(Event(*memberView, ViewEvent::Kind::MouseDown, {40, 220}, 0));
    EXPECT_TRUE(group.IsSelected()) << "a click in a group selects the group";
    EXPECT_FALSE(member.IsSelected());

    // Selects a first, so that losing the selection afterwards can be seen as the effect of the
    // locked object's click.
    Click(a, {50, 35});
    ASSERT_TRUE(a.IsSelected());
    Click(locked, {230, 215});
    EXPECT_FALSE(locked.IsSelected());
    EXPECT_FALSE(a.IsSelected()) << "the locked object's click is one on the empty layout";

    // The click below is the same one that selected a with the pointer tool, so the tool alone
    // makes the difference.
    window->SetCurrentTool(ProLayoutViewController::kRectangleTool, true);
    Click(a, {50, 35});
    EXPECT_FALSE(a.IsSelected()) << "a drawing tool passes the click on";
}

TEST_F(LayoutModeGestureTest, ToolsNameTheirObjectTypesAndCursors) {
    Build();
    struct Case {
        int32_t tool;
        int32_t choice; // the family's chosen member
        // The type of object the tool makes; 0 for tools that make none, such as the pointer and
        // the format painter.
        int32_t type;
        int32_t cursor;
    };
    using C = ProLayoutViewController;
    const Case cases[] = {
        {C::kNoTool, 0, 0, C::kArrowCursor},
        {C::kPointerTool, 0, 0, C::kArrowCursor},
        {C::kTextTool, 0, LayoutObject::kTextObject, C::kArrowCursor},
        {C::kLineTool, 0, LayoutObject::kLineObject, C::kDrawingCursor},
        {C::kRectangleTool, 0, LayoutObject::kRectangleObject, C::kDrawingCursor},
        {C::kRectangleTool, 1, LayoutObject::kRoundedRectangleObject, C::kDrawingCursor},
        {C::kRectangleTool, 5, LayoutObject::kOvalObject, C::kDrawingCursor},
        {C::kButtonTool, 0, LayoutObject::kButtonObject, C::kDrawingCursor},
        {C::kButtonTool, 1, LayoutObject::kPopoverButtonObject, C::kDrawingCursor},
        {C::kFieldTool, 0, LayoutObject::kFieldObject, C::kDrawingCursor},
        {C::kControlTool, 0, LayoutObject::kTabControlObject, C::kDrawingCursor},
        {C::kControlTool, 1, LayoutObject::kSlideControlObject, C::kDrawingCursor},
        {C::kChartTool, 0, LayoutObject::kExternalObject, C::kDrawingCursor},
        {C::kWebViewerTool, 0, LayoutObject::kExternalObject, C::kDrawingCursor},
        {C::kPortalTool, 0, LayoutObject::kPortalObject, C::kDrawingCursor},
        {C::kFormatPainterTool, 0, 0, C::kFormatPainterCursor},
        {C::kButtonBarTool, 0, LayoutObject::kButtonBarObject, C::kDrawingCursor},
    };
    DocWindowOperations& operations = window->GetOperations();
    for (const Case& c : cases) {
        // The same number is given to the three families at once, as each tool looks at its own.
        // Choice 1 turns the rectangle tool to rounded rectangles, the button tool to popover
        // buttons and the control tool to slide controls.
        operations.SetRectangleShape(c.choice);
        operations.SetButtonKind(c.choice);
        operations.SetControlKind(c.choice);
        window->SetCurrentToolState(c.tool, true);
        // The object type is worked out from the window and the tool number, while the cursor
        // comes from the controller and depends on the tool made current just above.
        EXPECT_EQ(C::GetToolObjectType(*window, c.tool), c.type) << c.tool << "/" << c.choice;
        EXPECT_EQ(Controller().GetDefaultCursor(), c.cursor) << c.tool;
    }
}

// Follows the number of objects and of undo steps through each kind of drawing. What is drawn and
// kept costs one step; what is drawn and then given up must leave both numbers as they were.
TEST_F(LayoutModeGestureTest, DrawingMakesObjectsOnTheGridInsideThePartsAndLeavesNoEmptyStep) {
    Build();
    Quarn::CommandManager& undo = window->GetLayoutUndoManager();
    // Sets a tool that is not sticky, drags, and returns the object now last in the store, or null
    // if the count didn't grow. A null result therefore covers both an object never made and one
    // removed again before the drag returned.
    const auto draw = [&](int32_t tool, CoordPoint from, CoordPoint to, uint64_t modifiers = 0) {
        window->SetCurrentTool(tool, false);
        const size_t before = ObjectCount();
        DragOnLayout(from, to, modifiers);
        return ObjectCount() > before ? window->GetLayout()->GetObjectStore().GetAt(ObjectCount() - 1)
                                      : nullptr;
    };
    const Quarn::LayoutPart* last = Layout().GetPartsView()->GetLastPart();
    ASSERT_NE(last, nullptr);
    // The part's bottom is converted to layout-view coordinates, because that is what the drag is
    // given.
    const Quarn::Coord bottom =
        Layout().GetPartsView()->ConvertPointToView({0, last->GetBottom()}, &Layout()).y;

    // A drag of no extent makes a 1 by 1 object; the tool goes back to the pointer.
    const size_t steps = undo.GetUndoCount();
    LayoutObject* dot = draw(ProLayoutViewController::kRectangleTool, {40, 40}, {40, 40});
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetBounds().Size(), (Quarn::CoordSize{1, 1}));
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kPointerTool);

    // Below the last part nothing is made.
    EXPECT_EQ(draw(ProLayoutViewController::kRectangleTool, {40, bottom + 5}, {80, bottom + 40}), nullptr);

    // On the grid (13 apart) the corner snaps; with Alt it stays where drawn.
    window->SetGridFlag(LayoutSnapper::kGridSnapFlag, true);
    LayoutObject* snapped = draw(ProLayoutViewController::kRectangleTool, {44, 44}, {90, 80});
    ASSERT_NE(snapped, nullptr);
    // The two corners are compared with each other, not with fixed numbers, so the distance
    // between the parts view and the layout view drops out.
    const CoordPoint corner = snapped->GetBounds().Origin();
    LayoutObject* free = draw(ProLayoutViewController::kRectangleTool, {44, 44}, {90, 80}, ViewEvent::kAlt);
    ASSERT_NE(free, nullptr);
    // With points 13 apart, 44 lies between 39 and 52, at 5 from the one and 8 from the other. The
    // snapped corner goes to 39, so the free one must be 5 further right.
    EXPECT_EQ(free->GetBounds().Origin().x - corner.x, 44 - 39) << "snapped to 39, the grid point nearest 44";
    window->SetGridFlag(LayoutSnapper::kGridSnapFlag, false);

    // A sticky tool stays; the text tool stays as well.
    window->SetCurrentTool(ProLayoutViewController::kLineTool, true);
    DragOnLayout({40, 60}, {120, 60});
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kLineTool);
    // Taken after the line is drawn, so that the line's object and step are already counted.
    const size_t beforeText = ObjectCount(), stepsBeforeText = undo.GetUndoCount();
    // The helper asks for the text tool without making it sticky, so its staying current is the
    // tool's own doing.
    EXPECT_NE(draw(ProLayoutViewController::kTextTool, {40, 60}, {120, 80}), nullptr);
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kTextTool);
    // The drawn text is typed into at once; left without a letter, it goes
    // with the step that made it.
    ASSERT_TRUE(Controller().GetTextEditor().IsEditing());
    // Ends the typing with nothing entered. The object is removed and its step disappears as well,
    // leaving nothing to undo.
    Controller().GetTextEditor().End();
    EXPECT_EQ(ObjectCount(), beforeText);
    EXPECT_EQ(undo.GetUndoCount(), stepsBeforeText);

    // A field left without a field chosen for it goes: no object and no step stay.
    const size_t count = ObjectCount(), stepsNow = undo.GetUndoCount();
    // The drag does try to make a field. With none chosen for it the field is withdrawn before the
    // drag returns, so the helper finds the count unchanged and gives null.
    EXPECT_EQ(draw(ProLayoutViewController::kFieldTool, {40, 60}, {120, 80}), nullptr);
    EXPECT_EQ(ObjectCount(), count);
    EXPECT_EQ(undo.GetUndoCount(), stepsNow);
}

// The second press opens the editor for objects with text to edit. Opening it is no edit in
// itself, so the bounds, the undo count and the layout's dirty state must be the same as before.
TEST_F(LayoutModeGestureTest, ADoubleClickEditsATextOrALabelAndChangesNothingElse) {
    LayoutObject& text = AddIn(LayoutObject::kTextObject, {20, 20, 100, 20});
    text.SetText(u"Name");
    LayoutObject& button = AddIn(LayoutObject::kButtonObject, {20, 80, 100, 24});
    button.SetText(u"Go");
    LayoutObject& box = AddIn(LayoutObject::kRectangleObject, {20, 140, 100, 40});
    Build();
    struct Case {
        const char* what;
        LayoutObject* object;
        CoordPoint at;
        bool edits;
    };
    const Case cases[] = {
        {"a text", &text, {40, 30}, true},
        {"a button", &button, {40, 92}, true},
        {"a rectangle", &box, {40, 160}, false},
    };
    Quarn::CommandManager& undo = window->GetLayoutUndoManager();
    for (const Case& c : cases) {
        const size_t steps = undo.GetUndoCount();
        const CoordRect bounds = c.object->GetBounds();
        // The first of the two clicks selects the object. It comes with a click count of 1, as it
        // would from a user.
        Click(*c.object, c.at);
        pressedAt = c.at;
        LayoutObjectView& view = ViewOf(*c.object);
        // Built by hand, since Press() can't give a click count of 2.
        ViewEvent second = Event(view, ViewEvent::Kind::MouseDown, c.at, 0);
        second.clickCount = 2;
        view.OnMouseDown(second);
        second.kind = ViewEvent::Kind::MouseUp;
        ViewOf(*c.object).OnMouseUp(second);
        EXPECT_EQ(Controller().IsEditingText(*c.object), c.edits) << c.what;
        EXPECT_TRUE(c.object->IsSelected()) << c.what;
        EXPECT_EQ(c.object->GetBounds(), bounds) << c.what;
        EXPECT_EQ(undo.GetUndoCount(), steps) << c.what << ": a double click is no change";
        EXPECT_FALSE(window->GetLayout()->IsDirty()) << c.what;
        // Leaves no editor open for the next case. It is also called after the rectangle, where
        // none was opened.
        Controller().EndTextEditing();
    }
}

// Each case draws an object of nearly the same size and checks the size, the children it comes
// with, its selection, its views and its undo step.
TEST_F(LayoutModeGestureTest, EachKindOfObjectDrawnComesWithWhatItNeedsToBeOfUse) {
    Build();
    // The window's text for new objects is 18 points: buttons' icons take that size.
    TSelectionAttrs& defaults = window->GetSelectionPropMgr().GetDefaultAttrs();
    // Gets a copy of the style, changes it and writes it back; changing the copy alone would leave
    // the defaults as they were.
    Quarn::CharacterStyle text = defaults.GetTextStyle(Quarn::OVStyle::kNormal);
    text.SetSize(18);
    defaults.SetTextStyle(text, Quarn::OVStyle::kNormal, true);
    using C = ProLayoutViewController;
    struct Case {
        const char* what;
        int32_t tool;
        int32_t choice;
        int32_t type;
        int32_t childType; // 0: no children
        // How many children come with a new object: none for a button, one panel for a tab control
        // named with a single tab, three panels for a slide control and three segments for a
        // button bar.
        size_t children;
    };
    const Case cases[] = {
        {"a button", C::kButtonTool, 0, LayoutObject::kButtonObject, 0, 0},
        {"a tab control", C::kControlTool, 0, LayoutObject::kTabControlObject, LayoutObject::kTabPanelObject, 1},
        {"a slide control", C::kControlTool, 1, LayoutObject::kSlideControlObject, LayoutObject::kSlidePanelObject, 3},
        {"a button bar", C::kButtonBarTool, 0, LayoutObject::kButtonBarObject, LayoutObject::kButtonObject, 3},
    };
    const Quarn::LayoutObjectStore& store = window->GetLayout()->GetObjectStore();
    const size_t objectsBefore = ObjectCount();
    Quarn::CommandManager& undo = window->GetLayoutUndoManager();
    const size_t stepsBefore = undo.GetUndoCount();
    Quarn::Coord top = 20;
    for (const Case& c : cases) {
        window->GetOperations().SetControlKind(c.choice);
        window->SetCurrentTool(c.tool, false);
        const size_t before = ObjectCount();
        if (c.type == LayoutObject::kTabControlObject) {
            // A drawn tab control asks for its tabs: one, named by a quoted text.
            Testing::Answer create = Testing::Answer::Button(108);
            create.SetItem(106, u"\"Tab 1\"");
            // Both answers must be waiting before the drag, because the drawing itself asks the
            // questions. They are used in the order in which they are queued.
            Testing::ScriptedUser::Queue(create);
            Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
        }
        // From x 40 to 241 is a width of 201, and a height of 60.4 must become 60. Alt keeps the
        // grid out of it. The next object starts 80 lower, leaving about 20 between them.
        DragOnLayout({40, top}, {241, top + 60.4}, ViewEvent::kAlt);
        top += 80;
        LayoutObject* made = nullptr;
        // One drawing can add several objects, so those added since the count was taken are
        // searched for the one that has the drawn type and no parent.
        for (size_t index = before; index < ObjectCount(); ++index)
            if (store.GetAt(index)->GetType() == c.type && !store.GetAt(index)->GetParentKey().GetValue())
                made = store.GetAt(index);
        ASSERT_NE(made, nullptr) << c.what;
        const CoordRect box = made->GetBounds();
        EXPECT_EQ(box.width, 201) << c.what << ": drawn to its size in whole points";
        EXPECT_EQ(box.height, 60) << c.what;
        const std::vector<LayoutObject*> children = store.GetChildren(made->GetKey());
        ASSERT_EQ(children.size(), c.children) << c.what;
        // The left edge expected for the next segment. A bar 201 wide gives three segments of 67,
        // at 0, 67 and 134 from its left edge.
        double across = double(box.x);
        for (LayoutObject* child : children) {
            EXPECT_EQ(child->GetType(), c.childType) << c.what;
            if (c.childType == LayoutObject::kButtonObject) {
                // Segments share the bar from its left edge, side by side.
                EXPECT_DOUBLE_EQ(double(child->GetBounds().x), across) << c.what;
                EXPECT_DOUBLE_EQ(double(child->GetBounds().width), double(box.width) / 3) << c.what;
                across += double(child->GetBounds().width);
                const auto* segment = dynamic_cast<const Quarn::ButtonLayoutObject*>(child);
                ASSERT_NE(segment, nullptr);
                EXPECT_TRUE(segment->IsSegment()) << c.what;
                EXPECT_EQ(segment->GetGlyphSize(), 18) << c.what;
            } else {
                EXPECT_EQ(child->GetBounds(), box) << c.what << ": a panel fills its control";
            }
        }
        if (c.type == LayoutObject::kButtonObject) {
            EXPECT_EQ(dynamic_cast<const Quarn::ButtonLayoutObject&>(*made).GetGlyphSize(), 18);
        }
        if (c.type == LayoutObject::kTabControlObject) {
            EXPECT_EQ(children.front()->GetText(), u"\"Tab 1\"") << "the first panel is named";
        }
        // The new object is the selection; once the window has drawn again, its
        // front panel or its segments are shown in it.
        EXPECT_TRUE(made->IsSelected()) << c.what;
        window->GetDocViewController()->UpdateIfNeeded();
        // Each segment of a bar must have a view. Of a control's panels just the visible one is
        // looked for, so a slide control's other two panels are left unchecked.
        for (LayoutObject* child : children)
            if (c.childType == LayoutObject::kButtonObject || child == store.GetVisiblePanel(*made)) {
                EXPECT_NE(Layout().FindViewForObjectKey(child->GetKey(), 1, false), nullptr) << c.what;
            }
    }
    // Each drawing is one step; undone, an object goes with its panels or segments.
    ASSERT_EQ(undo.GetUndoCount(), stepsBefore + std::size(cases));
    // One undo for each drawing, the last one first. If an object's children had been recorded as
    // steps of their own, the count checked above would be too high and the objects would not be
    // gone after four undos.
    for (size_t step = 0; step < std::size(cases); ++step)
        EXPECT_FALSE(undo.Undo().IsError());
    EXPECT_EQ(ObjectCount(), objectsBefore);
}

// Fills the default objects with more than a new object may take over, then checks what is passed
// on and what is held back.
TEST_F(LayoutModeGestureTest, NewObjectsTakeTheWindowsSettingsForTheirKind) {
    Build();
    TSelectionAttrs& defaults = window->GetSelectionPropMgr().GetDefaultAttrs();
    // A reference to the default object itself, so the changes below are changes to the window's
    // defaults and need no writing back.
    Quarn::FieldLayoutObject& field = defaults.GetFieldObject();
    field.SetFieldFlags(0xFFFF);
    field.SetDisplayType(Quarn::FieldLayoutObject::kPopUpMenu);
    field.SetRepetitionsShown(3);
    field.SetKeyboardType(2);
    // These flags are set on the default field, yet the text case below expects 0x100 on a new
    // text object, so the default field's flags count for texts as well.
    field.SetFlag(0x4 | LayoutObject::kTooltipFlag | 0x100 | LayoutObject::kConditionalFormattingFlag, true);
    Quarn::PortalLayoutObject& portal = defaults.GetPortalObject();
    portal.SetTableAliasKey(Quarn::KTKey<9>(uint8_t(7)));
    Quarn::OVLayout& layout = *window->GetLayout();
    struct Case {
        int32_t type;
        int32_t tool;
    };
    using C = ProLayoutViewController;
    const Case cases[] = {
        {LayoutObject::kFieldObject, C::kFieldTool},         {LayoutObject::kTextObject, C::kTextTool},
        {LayoutObject::kPortalObject, C::kPortalTool},       {LayoutObject::kExternalObject, C::kChartTool},
        {LayoutObject::kExternalObject, C::kWebViewerTool},
    };
    for (const Case& c : cases) {
        // The object is added directly, without a drag, and so has untreated bounds when the
        // defaults are applied. They round to 10, 21 and 100, while the height of 0.2 would round
        // to 0 and is raised to 1.
        LayoutObject& object = *layout.AddObject(c.type, {10.4, 20.6, 99.5, 0.2});
        GiveNewObjectDefaults(*window, layout, object, c.tool);
        EXPECT_EQ(object.GetBounds(), (CoordRect{10, 21, 100, 1})) << c.type << ": whole points, one at least";
        if (auto* made = dynamic_cast<Quarn::FieldLayoutObject*>(&object)) {
            // The default is a pop-up menu, but a new field starts as an edit box all the same.
            EXPECT_EQ(made->GetDisplayType(), Quarn::FieldLayoutObject::kEditBox);
            // With all sixteen flags set in the defaults, taking out 0x9C00 leaves 0x63FF.
            EXPECT_EQ(made->GetFieldFlags(), 0xFFFFu & ~0x9C00u) << "never the icon nor the list's options";
            EXPECT_EQ(made->GetRepetitionsShown(), 3);
            EXPECT_EQ(made->GetKeyboardType(), 2);
        } else if (c.type == LayoutObject::kTextObject) {
            EXPECT_TRUE(object.HasFlag(0x100));
            EXPECT_FALSE(object.HasFlag(0x4 | LayoutObject::kTooltipFlag | LayoutObject::kConditionalFormattingFlag))
                << "no tooltip, no conditional formats it does not have";
        } else if (auto* made = dynamic_cast<Quarn::PortalLayoutObject*>(&object)) {
            EXPECT_EQ(made->GetTableAliasKey(), portal.GetTableAliasKey());
        } else {
            // The cast to a reference throws if the object is of another class. Charts and web
            // viewers share one object type, so the tool number is what tells them apart.
            const auto& external = dynamic_cast<const Quarn::ExternalLayoutObject&>(object);
            EXPECT_EQ(external.IsChart(), c.tool == C::kChartTool);
            EXPECT_EQ(external.IsWebViewer(), c.tool == C::kWebViewerTool);
            using E = Quarn::ExternalLayoutObject;
            EXPECT_EQ(external.GetExternalFlags(), E::kInteractiveFlag | E::kShowProgressFlag | E::kShowStatusFlag);
        }
    }
}

// Two drags of the same size, one starting inside the portal and one beside it; the parent key of
// the object drawn shows whether the portal took it in.
TEST_F(LayoutModeGestureTest, AnObjectDrawnInsideAPortalLandsInItAndOneDrawnBesideItDoesNot) {
    LayoutObject& portal = AddIn(LayoutObject::kPortalObject, {200, 40, 150, 120});
    const auto portalKey = portal.GetKey();
    Build();
    const auto draw = [&](CoordPoint from, CoordPoint to) {
        window->SetCurrentTool(ProLayoutViewController::kRectangleTool, false);
        const size_t before = ObjectCount();
        DragOnLayout(from, to, ViewEvent::kAlt);
        return ObjectCount() > before ? window->GetLayout()->GetObjectStore().GetAt(ObjectCount() - 1) : nullptr;
    };
    const LayoutView& layoutView = Layout();
    LayoutObjectView* portalView = Layout().FindViewForObjectKey(portalKey, 1, false);
    ASSERT_NE(portalView, nullptr);
    // The portal's frame in layout-view coordinates, the same as those of the drag, so the
    // starting points can be reckoned from its edges.
    const CoordRect frame =
        portalView->GetParent()->GetBoundingRectOfRectInTermsOfView(portalView->GetFrame(), &layoutView);
    struct Case {
        const char* where;
        CoordPoint from;
        bool inside;
    };
    const Case cases[] = {
        {"inside", {double(frame.x) + 10, double(frame.y) + 10}, true},
        {"beside", {double(frame.Right()) + 20, double(frame.y) + 10}, false},
    };
    for (const Case& c : cases) {
        // Inside, the drag runs from 10 to 40 across and from 10 to 30 down within a portal of 150
        // by 120, so it never leaves it. Beside, it starts 20 past the right edge and moves
        // further away.
        LayoutObject* drawn = draw(c.from, {double(c.from.x) + 30, double(c.from.y) + 20});
        ASSERT_NE(drawn, nullptr) << c.where;
        EXPECT_EQ(drawn->GetParentKey() == portalKey, c.inside) << c.where;
    }
}

// Checks the children of the layout view after two builds: first with access, where one container
// in front holds the layers, then with access barred, where a message takes the place of both
// layers and objects.
TEST_F(LayoutModeGestureTest, TheBuilderStacksItsLayersInOrderAndABarredLayoutShowsItsMessageAlone) {
    LayoutObject& a = AddIn(LayoutObject::kRectangleObject, {20, 20, 60, 30});
    // Selected before any view exists, so the build has to pick the selection up from the object.
    a.Select(true);
    Build();
    // The selected object's view is made by the build and glows.
    EXPECT_NE(Layout().FindViewForObjectKey(a.GetKey(), 1, false), nullptr);
    LayoutModeLayer* container = nullptr;
    for (IView* child : Layout().GetChildren())
        if (auto* layer = dynamic_cast<LayoutModeLayer*>(child)) container = layer;
    ASSERT_NE(container, nullptr);
    // Later children lie in front of earlier ones, so being last puts the container over the
    // parts.
    EXPECT_EQ(container, Layout().GetChildren().back()) << "in front of the parts";
    EXPECT_EQ(container->GetKind(), LayoutModeLayer::kFrontLayerContainer);
    using L = LayoutModeLayer;
    // The expected layers from back to front. The comparison is of whole lists, so a missing,
    // repeated or misplaced layer fails it.
    const std::vector<L::Kind> order = {L::kExplicitWidthLayer, L::kStaticGuideLayer4, L::kStaticGuideLayer3,
                                        L::kPartElementLayer,   L::kStaticGuideLayer2, L::kStaticGuideLayer1,
                                        L::kSelectionGlowLayer, L::kSelectionLayer,    L::kDynamicGuideLayer};
    std::vector<L::Kind> built;
    for (IView* child : container->GetChildren()) {
        // The three checks are separate ifs, not alternatives. A glow or guide layer that also
        // passed as an ordinary layer would be entered twice and spoil the comparison.
        if (auto* layer = dynamic_cast<L*>(child)) built.push_back(layer->GetKind());
        // The glow is a layer of its own kind, drawn into a picture of its own.
        if (dynamic_cast<SelectionGlowLayer*>(child)) built.push_back(L::kSelectionGlowLayer);
        // So is the layer of a drag's marks.
        if (dynamic_cast<DynamicGuideLayer*>(child)) built.push_back(L::kDynamicGuideLayer);
    }
    EXPECT_EQ(built, order);
    // The container covers the objects, so it must not claim the point (30, 30), which lies within
    // a's bounds; otherwise it would take the clicks meant for them.
    EXPECT_EQ(container->HitTest({30, 30}), nullptr) << "clicks go through to the objects";

    Quarn::DBPrivileges::LayoutAccess barred;
    barred.layout = Quarn::kNoAccess;
    // Access is set before the build, as the views are chosen while building. The views from the
    // first build remain until then.
    window->GetLayout()->SetAccess(barred);
    Build();
    size_t messages = 0, layers = 0, objects = 0;
    for (IView* child : Layout().GetChildren()) {
        // Each comparison gives 0 or 1, so the sums count the children of either kind.
        messages += dynamic_cast<LayoutMsgView*>(child) != nullptr;
        layers += dynamic_cast<LayoutModeLayer*>(child) != nullptr;
    }
    std::vector<LayoutObjectView*> views;
    // Collects object views beneath the layout view as well as directly in it, so that one left
    // deeper in the tree would be found too.
    CollectLayoutObjectViews(&Layout(), views, false);
    objects = views.size();
    EXPECT_EQ(messages, 1u);
    EXPECT_EQ(layers, 0u);
    EXPECT_EQ(objects, 0u);
}

} // namespace
