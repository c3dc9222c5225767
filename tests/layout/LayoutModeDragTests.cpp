/*
 * Drives layout-mode selection, moving, resizing and snapping through synthetic mouse events and
 * direct calls, then checks object bounds, undo counts, tips and snap results. The windowed tests
 * share a fixture with a fixed order: add objects, build their views, select them, then drag. The
 * drag helpers store the press point first, because the event builder derives the start location
 * of later events from it. Tables of cases reuse one window or snapper, so a round removes its
 * objects or collects fresh targets before the next one counts. The later tests call the grid and
 * the snapper directly, without a window.
 */
#include "DocWindowFixture.h"

#include "commands/CommandController.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionLayer.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"
#include "win/WinToolTip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

// Compares within 0.001 because scaled bounds are rarely whole: a width of 60 scaled by 149/140 is
// 63.857 only to three places.
void ExpectNear(const CoordRect& actual, const CoordRect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.001) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.001) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.001) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.001) << what;
}

constexpr uint64_t kShift = ViewEvent::kShift, kCtrl = ViewEvent::kControl, kAlt = ViewEvent::kAlt;

/// A layout-mode window whose objects are selected, moved by dragging them
/// and resized by dragging the knobs, all in layout-view coordinates.
class LayoutModeDragTest : public DocWindowFixture {
protected:
    // A fatal assertion in the base SetUp only leaves that function, so the failure is tested here
    // before the window is used. Ruler units 2 are points, which the size tips checked further
    // down rely on.
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(window->GetLayout(), nullptr);
        ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
        window->SetRulerUnits(2);
    }
    // Posted messages and auto-released views are dealt with before the base class tears down,
    // while the fixture they belong to is still in place.
    void TearDown() override {
        Viewkit::DeliverPostedMessages();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }

    // Only the layout object is made here. Its view can be looked up after Build(), so a test adds
    // first, builds next and selects last.
    LayoutObject& Add(const CoordRect& bounds, int32_t type = LayoutObject::kRectangleObject) {
        return *window->GetLayout()->AddObject(type, bounds);
    }
    // Marks the document view as out of date and updates it at once, so that views for newly added
    // objects exist without waiting for a message loop.
    void Build() {
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
    }
    LayoutView& Layout() { return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(); }
    // Dereferences the lookup's result directly, so the object must already have a view: call
    // Build() after Add() and before this.
    LayoutObjectView& ViewOf(const LayoutObject& object) {
        return *Layout().FindViewForObjectKey(object.GetKey(), 1, true);
    }
    SelectionViewManager& Manager() { return *window->GetDocViewController()->GetSelectionViewManager(); }
    Quarn::CommandManager& Undo() { return window->GetLayoutUndoManager(); }

    // Replaces the selection rather than adding to it. ASSERT_TRUE returns only from this helper,
    // so after a failure the calling test still runs on with a partial selection.
    void Select(std::vector<LayoutObject*> objects) {
        Manager().ClearSelection();
        for (LayoutObject* object : objects)
            ASSERT_TRUE(ViewOf(*object).SetSelected(true, false));
    }
    // Takes the point in layout coordinates and converts it to the receiving view's own. Both
    // locations are converted anew for every event, because the view can move or change size under
    // the pointer during a drag. pressedAt must be set before the first event of a drag.
    ViewEvent Event(IView& view, ViewEvent::Kind kind, CoordPoint at, uint64_t modifiers) {
        ViewEvent event;
        event.kind = kind;
        event.modifiers = modifiers;
        event.location = Layout().ConvertPointToView(at, &view);
        event.startLocation = Layout().ConvertPointToView(pressedAt, &view);
        event.clickCount = 1;
        return event;
    }
    /// A drag of the object from one point to another, in two steps.
    void Move(const LayoutObject& object, CoordPoint from, std::vector<CoordPoint> steps, uint64_t modifiers = 0) {
        // The press carries no modifiers; the drags and the release do. The steps must not be
        // empty, since the release happens at the last of them. The view is looked up again for
        // each event instead of being held across the drag.
        pressedAt = from;
        ViewOf(object).OnMouseDown(Event(ViewOf(object), ViewEvent::Kind::MouseDown, from, 0));
        for (CoordPoint at : steps)
            ViewOf(object).OnMouseDrag(Event(ViewOf(object), ViewEvent::Kind::MouseDrag, at, modifiers));
        ViewOf(object).OnMouseUp(Event(ViewOf(object), ViewEvent::Kind::MouseUp, steps.back(), modifiers));
    }
    /// The knob's centre, where a press takes it.
    CoordPoint KnobCentre(int32_t index) {
        // The frame is used as layout coordinates, so the layer holding the knobs has to share the
        // layout's origin. Knobs follow the selection, which makes this point valid only until the
        // next resize.
        const CoordRect frame = Manager().GetKnob(index)->GetFrame();
        return {frame.x + frame.width / 2, frame.y + frame.height / 2};
    }
    /// A drag of a knob by a distance, in two steps.
    void DragKnob(int32_t index, CoordPoint by, uint64_t modifiers = 0) {
        // A knob without a parent is not on screen, so something must be selected before this is
        // called.
        SelectionKnobView* knob = Manager().GetKnob(index);
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(knob->GetParent(), nullptr);
        const CoordPoint from = KnobCentre(index);
        const CoordPoint to{from.x + by.x, from.y + by.y};
        pressedAt = from;
        knob->OnMouseDown(Event(*knob, ViewEvent::Kind::MouseDown, from, modifiers));
        // The halfway step shows that a resize is worked out from the bounds at the press. If
        // steps added up, a drag by 70 would be applied as 35 and then 70 more.
        knob->OnMouseDrag(Event(*knob, ViewEvent::Kind::MouseDrag, {from.x + by.x / 2, from.y + by.y / 2}, modifiers));
        knob->OnMouseDrag(Event(*knob, ViewEvent::Kind::MouseDrag, to, modifiers));
        knob->OnMouseUp(Event(*knob, ViewEvent::Kind::MouseUp, to, modifiers));
    }

    // Where the current drag began, in layout coordinates; Event() turns it into the start
    // location.
    CoordPoint pressedAt;
};

// Knobs are numbered row by row: 0 to 2 along the top, 3 at the left, 4 at the right, 5 to 7 along
// the bottom. Mirroring 0 across therefore gives 2, down gives 5 and both give 7.
TEST(SelectionKnobIndexes, MirrorAndEdgeRules) {
    struct Case {
        int32_t knob;
        bool h, v;
        int32_t mirrored;
    };
    // A knob in the middle of the mirrored axis maps to itself: 6 stays 6 across, and 4 stays 4
    // down.
    const Case cases[] = {{0, true, false, 2}, {0, false, true, 5}, {0, true, true, 7}, {3, true, false, 4},
                          {1, false, true, 6}, {6, true, false, 6}, {4, false, true, 4}, {5, true, true, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(MirrorKnobIndex(c.knob, c.h, c.v), c.mirrored) << c.knob << c.h << c.v;
    for (int32_t knob = 0; knob < 8; ++knob) {
        EXPECT_EQ(IsCornerKnob(knob), knob == 0 || knob == 2 || knob == 5 || knob == 7) << knob;
        // A knob keeps the right edge exactly when it is not on the right side.
        EXPECT_EQ(KnobKeepsRightEdge(knob), knob != 2 && knob != 4 && knob != 7) << knob;
        // The top row and both side knobs leave the bottom edge alone; only 5, 6 and 7 move it.
        EXPECT_EQ(KnobKeepsBottomEdge(knob), knob < 5) << knob;
    }
}

TEST_F(LayoutModeDragTest, KnobsFollowTheSelectionAndShowOnlyALinesEnds) {
    LayoutObject& box = Add({100, 100, 20, 100});
    LayoutObject& big = Add({300, 100, 60, 40});
    LayoutObject& line = Add({100, 300, 18, 24}, LayoutObject::kLineObject);
    Build();
    // The layer is in the view tree even while nothing is selected; it is the knobs that come and
    // go with the selection.
    SelectionLayer& layer = Manager().GetSelectionLayer();
    ASSERT_EQ(layer.GetParent() != nullptr, true);
    // No selection, no knobs.
    for (SelectionKnobView* knob : layer.GetKnobs())
        EXPECT_EQ(knob->GetParent(), nullptr);

    Select({&box});
    // Knobs are centred on the selection's corners and edges, with whole coordinates for their
    // origins. A selection 20 wide gets 5-point knobs, so the one for the corner (100, 100) starts
    // at 98.
    EXPECT_EQ(Manager().GetKnob(0)->GetFrame(), (CoordRect{98, 98, 5, 5})) << "a narrow selection gets small knobs";
    EXPECT_EQ(Manager().GetKnob(7)->GetFrame(), (CoordRect{118, 198, 5, 5}));
    Select({&big});
    // The middle of the right edge is at (360, 120); a knob 8 wide centred there starts at (356,
    // 116).
    EXPECT_EQ(Manager().GetKnob(4)->GetFrame(), (CoordRect{356, 116, 8, 8}));
    // A press on a knob reaches the knob, not the object or the layout below it.
    EXPECT_EQ(Layout().HitTest(KnobCentre(4)), Manager().GetKnob(4));

    struct LineCase {
        bool rising;
        std::vector<int32_t> shown;
    };
    for (const LineCase& c : {LineCase{true, {2, 5}}, LineCase{false, {0, 7}}}) {
        // The two flags together give the line's slope. Equal flags mean it falls from top left to
        // bottom right, with its ends at knobs 0 and 7; different flags mean it rises, with its
        // ends at 2 and 5.
        line.SetFlag(0x1000, true);
        line.SetFlag(0x2000, !c.rising);
        // Selecting again after the flags change makes the knobs take up the new direction.
        Select({&line});
        for (int32_t index = 0; index < 8; ++index) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), index) != c.shown.end();
            // Visibility is checked here, not the parent: a line's six unused knobs are hidden.
            EXPECT_EQ(Manager().GetKnob(index)->IsVisible(), shown) << index << " rising " << c.rising;
        }
        // A line 30 long is short: its knobs are small.
        EXPECT_EQ(Manager().GetKnob(c.shown[0])->GetFrame().width, 5);
    }
}

TEST_F(LayoutModeDragTest, ALockedSelectionShowsCrossedKnobsThatAreNeverHit) {
    LayoutObject& locked = Add({100, 100, 60, 40});
    locked.SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    Build();
    ASSERT_TRUE(Manager().AddViewToSelection(ViewOf(locked), true));
    // The view was added through the manager directly, so the refresh is asked for by hand before
    // the knobs are examined.
    Manager().RefreshSelection();
    SelectionKnobView* knob = Manager().GetKnob(7);
    ASSERT_NE(knob->GetParent(), nullptr);
    EXPECT_EQ(knob->GetStyle(), SelectionKnobView::kCrossed);
    EXPECT_EQ(knob->HitTest({2, 2}), nullptr);
    // The knob is drawn at this point, yet a press there must go to whatever else the layout
    // finds.
    EXPECT_NE(Layout().HitTest(KnobCentre(7)), knob);
}

TEST_F(LayoutModeDragTest, KnobDragsResizeTheWholeSelection) {
    struct Case {
        const char* what;
        int32_t knob;
        CoordPoint by;
        uint64_t modifiers;
        bool grid;
        CoordRect a, b;
    };
    // a lies at (100, 100) 60 by 40, b at (200, 120) 40 by 20: the selection is 140 by 40.
    const Case cases[] = {
        {"the right knob past the left edge mirrors both", 4, {-210, 0}, 0, false, {70, 100, 30, 40},
         {30, 120, 20, 20}},
        {"Shift on a corner keeps the proportions, the smaller scale winning", 7, {140, 10}, kShift, false,
         {100, 100, 75, 50}, {225, 125, 50, 25}},
        {"Shift on an edge constrains nothing", 4, {70, 0}, kShift, false, {100, 100, 90, 40}, {250, 120, 60, 20}},
        {"Ctrl makes the selection square", 7, {-70, 0}, kCtrl, false, {100, 100, 30, 70}, {150, 135, 20, 35}},
        {"Ctrl and Shift add one size change to every object", 7, {10, 20}, kCtrl | kShift, false,
         {100, 100, 70, 60}, {200, 120, 50, 40}},
        {"the grid takes the dragged edge to its nearest line", 4, {9, 0}, 0, true, {100, 100, 63, 40},
         {205, 120, 42, 20}},
        {"Alt resizes without snapping", 4, {9, 0}, kAlt, true, {100, 100, 63.857, 40}, {206.429, 120, 42.571, 20}},
    };
    // Two more cases traced: Shift with (140, 10) gives scales of 2 and 1.25, and 1.25 is used
    // both ways. Ctrl with (-70, 0) leaves 70 by 40, and the longer side makes it 70 by 70, so
    // heights scale by 1.75. With the grid on, the edge at 249 goes to 247, a line of a 13-point
    // grid, and 147/140 makes a 63 wide.
    for (const Case& c : cases) {
        window->SetGridFlag(LayoutSnapper::kGridSnapFlag, c.grid);
        LayoutObject& a = Add({100, 100, 60, 40});
        LayoutObject& b = Add({200, 120, 40, 20});
        Build();
        Select({&a, &b});
        // Counted after the objects are added and selected, so that the difference belongs to the
        // drag alone.
        const size_t undoSteps = Undo().GetUndoCount();
        DragKnob(c.knob, c.by, c.modifiers);
        ExpectNear(a.GetBounds(), c.a, c.what);
        ExpectNear(b.GetBounds(), c.b, c.what);
        // Two drag events and two resized objects still make a single undo step.
        EXPECT_EQ(Undo().GetUndoCount(), undoSteps + 1) << c.what;
        ASSERT_NE(Undo().GetLastUndoCommand(), nullptr);
        EXPECT_EQ(Undo().GetLastUndoCommand()->GetKind(), Quarn::kUndoResize) << c.what;
        // The next case puts its pair at the same places, so this one is taken away first.
        window->GetLayout()->GetObjectStore().Remove(a.GetKey());
        window->GetLayout()->GetObjectStore().Remove(b.GetKey());
    }
}

TEST_F(LayoutModeDragTest, APortalResizesByWholeRowsOfTheSameHeight) {
    struct Case {
        const char* what;
        int32_t knob;
        CoordPoint by;
        int16_t rows;
        CoordRect bounds;
    };
    // Three rows of 20 at (100, 100), 200 wide.
    const Case cases[] = {
        {"the bottom knob two rows down adds two rows", 6, {0, 40}, 5, {100, 100, 200, 100}},
        {"the bottom knob a row up takes one away", 6, {0, -20}, 2, {100, 100, 200, 40}},
        {"less than half a row keeps the rows", 6, {0, 9}, 3, {100, 100, 200, 60}},
        {"the bottom knob past the top leaves one row", 6, {0, -58}, 1, {100, 100, 200, 20}},
        {"the right knob widens every row", 4, {30, 0}, 3, {100, 100, 230, 60}},
    };
    for (const Case& c : cases) {
        LayoutObject& object = Add({100, 100, 200, 60}, LayoutObject::kPortalObject);
        auto& portal = static_cast<Quarn::PortalLayoutObject&>(object);
        portal.SetRowCount(3);
        Build();
        Select({&object});
        // Alt keeps snapping out of it, so the row count depends on the distance alone.
        DragKnob(c.knob, c.by, kAlt);
        EXPECT_EQ(portal.GetRowCount(), c.rows) << c.what;
        EXPECT_NEAR(portal.GetRowHeight(), 20, 0.001) << c.what;
        ExpectNear(portal.GetBounds(), c.bounds, c.what);
        window->GetLayout()->GetObjectStore().Remove(object.GetKey());
    }
}

TEST_F(LayoutModeDragTest, AResizeStaysInsideTheLayoutAndAboveItsLimits) {
    LayoutObject& a = Add({100, 100, 60, 40});
    LayoutObject& b = Add({200, 120, 40, 20});
    Build();
    Select({&a, &b});
    // Dragged far outside, the selection stops at the layout's edges; never below 1 by 1.
    DragKnob(7, {40000 - 240, -500 - 140});
    const CoordRect bounds = Manager().GetSelectionBounds();
    EXPECT_EQ(bounds, (CoordRect{100, 0, 31900, 100}));
    for (const LayoutObject* object : {&a, &b}) {
        EXPECT_GE(object->GetBounds().y, 0);
        EXPECT_LE(object->GetBounds().Right(), 32000);
    }
    Select({&a, &b});
    // This brings the dragged corner from (32000, 100) back to (100, 0), exactly onto the fixed
    // one. Without the lower limit the size would be zero, leaving nothing to scale from in a
    // later resize.
    DragKnob(7, {-31900, -100});
    const CoordRect collapsed = Manager().GetSelectionBounds();
    EXPECT_GE(collapsed.width, 1);
    EXPECT_GE(collapsed.height, 1);
}

TEST_F(LayoutModeDragTest, AFieldStopsAtItsMinimumHeightAndALoneLineRecordsItsDirection) {
    LayoutObject& field = Add({100, 100, 80, 20}, LayoutObject::kFieldObject);
    LayoutObject& line = Add({100, 300, 60, 30}, LayoutObject::kLineObject);
    // With both flags set the line falls to the right, so its ends are at knobs 0 and 7 and the
    // drag below takes hold of a real end.
    line.SetFlag(0x1000, true);
    line.SetFlag(0x2000, true);
    Build();
    Select({&field});
    // One 12-point line with a point above and below: 14 of 20 is a scale of 0.7.
    DragKnob(6, {0, -15});
    EXPECT_EQ(field.GetBounds(), (CoordRect{100, 100, 80, 14}));

    Select({&line});
    // The end knob dragged past the other end turns the line round across.
    DragKnob(7, {-90, 0});
    EXPECT_EQ(line.GetBounds(), (CoordRect{70, 300, 30, 30}));
    EXPECT_FALSE(line.HasFlag(0x1000));
    EXPECT_TRUE(line.HasFlag(0x2000));
}

TEST_F(LayoutModeDragTest, AModifierPressedMidDragResizesAgainAtOnce) {
    LayoutObject& a = Add({100, 100, 60, 40});
    Build();
    Select({&a});
    // The events are sent one by one here, since DragKnob() would release the button before the
    // modifier could change.
    SelectionKnobView* knob = Manager().GetKnob(7);
    const CoordPoint from = KnobCentre(7);
    pressedAt = from;
    knob->OnMouseDown(Event(*knob, ViewEvent::Kind::MouseDown, from, 0));
    knob->OnMouseDrag(Event(*knob, ViewEvent::Kind::MouseDrag, {from.x + 20, from.y}, 0));
    EXPECT_EQ(a.GetBounds(), (CoordRect{100, 100, 80, 40}));
    // The tip shows in the window's tip window beside the bottom-right corner.
    const Win::ToolTipWindow wide = Win::GetToolTipWindow();
    ASSERT_TRUE(wide.shown);
    EXPECT_EQ(wide.text, u"Width: 80 pt\rHeight: 40 pt");
    // The pointer stays where it was; the change of modifier alone has to redo the resize. The
    // size is 80 by 40, so Ctrl makes it 80 by 80.
    knob->OnModifiersChanged(Event(*knob, ViewEvent::Kind::ModifiersChanged, {from.x + 20, from.y}, kCtrl));
    EXPECT_EQ(a.GetBounds(), (CoordRect{100, 100, 80, 80}));
    const Win::ToolTipWindow square = Win::GetToolTipWindow();
    ASSERT_TRUE(square.shown);
    EXPECT_EQ(square.text, u"Width: 80 pt\rHeight: 80 pt");
    // Only the height grew, so the corner, and the tip with it, moves down and not sideways.
    EXPECT_EQ(square.rect.left, wide.rect.left);
    EXPECT_GT(square.rect.top, wide.rect.top) << "it follows the corner down";
    knob->OnMouseUp(Event(*knob, ViewEvent::Kind::MouseUp, {from.x + 20, from.y}, kCtrl));
    EXPECT_FALSE(Win::GetToolTipWindow().shown);
}

TEST_F(LayoutModeDragTest, MovesLockToAnAxisSnapAndClamp) {
    struct Case {
        const char* what;
        std::vector<CoordPoint> steps;
        uint64_t modifiers;
        bool grid;
        CoordRect bounds;
    };
    // The object lies at (100, 100), 60 by 40; it is pressed at (130, 120).
    const Case cases[] = {
        {"the first Shift step picks the axis", {{160, 130}, {160, 190}}, kShift, false, {130, 100, 60, 40}},
        {"a mostly upright first step locks the other axis", {{132, 140}, {190, 150}}, kShift, false,
         {100, 130, 60, 40}},
        {"the grid takes the nearest edge ahead on each axis", {{137, 123}}, 0, true, {104, 103, 60, 40}},
        {"Alt moves by the pointer's distance only", {{137, 123}}, kAlt, true, {107, 103, 60, 40}},
        {"far outside stops at the layout's edges", {{40000, -500}}, 0, false, {31940, 0, 60, 40}},
    };
    for (const Case& c : cases) {
        LayoutObject& a = Add({100, 100, 60, 40});
        Build();
        Select({&a});
        window->SetGridFlag(LayoutSnapper::kGridSnapFlag, c.grid);
        const size_t undoSteps = Undo().GetUndoCount();
        // The far case would put the object at (39970, -520). It stops with its right edge at
        // 32000, hence x 31940, and its top at 0.
        Move(a, {130, 120}, c.steps, c.modifiers);
        EXPECT_EQ(a.GetBounds(), c.bounds) << c.what;
        EXPECT_EQ(Undo().GetUndoCount(), undoSteps + 1) << c.what;
        ASSERT_NE(Undo().GetLastUndoCommand(), nullptr);
        EXPECT_EQ(Undo().GetLastUndoCommand()->GetKind(), Quarn::kUndoMove) << c.what;
        window->GetLayout()->GetObjectStore().Remove(a.GetKey());
    }
}

TEST_F(LayoutModeDragTest, ADragThatChangesNothingLeavesNoUndoStep) {
    LayoutObject& a = Add({100, 100, 60, 40});
    Build();
    Select({&a});
    // Three drags follow that share this count: a move of less than half a point, one that goes
    // away and comes back, and a resize of a fraction of a point.
    const size_t undoSteps = Undo().GetUndoCount();
    Move(a, {130, 120}, {{130.4, 120.3}});
    Move(a, {130, 120}, {{150, 120}, {130, 120}});
    DragKnob(7, {0.3, 0.2});
    EXPECT_EQ(a.GetBounds(), (CoordRect{100, 100, 60, 40}));
    EXPECT_EQ(Undo().GetUndoCount(), undoSteps);
    // Dropping the undo step must not leave snapshots switched off, or the real move below could
    // not record its own.
    EXPECT_TRUE(Undo().IsSnapshotEnabled());
    // A real move still records its step, and undo puts the object back.
    Move(a, {130, 120}, {{150, 130}});
    EXPECT_EQ(a.GetBounds(), (CoordRect{120, 110, 60, 40}));
    // The tip's text is emptied once the drag ends.
    EXPECT_EQ(Manager().GetTrackingTip(), u"");
    EXPECT_EQ(Undo().GetUndoCount(), undoSteps + 1);
}

TEST_F(LayoutModeDragTest, TheViewMenuSwitchesTheGridAndTheGuides) {
    Build();
    struct Switch {
        uint32_t command;
        std::function<bool()> on;
    };
    // The first entry needs both the flag and a visible grid view, so a command that set the flag
    // without showing the grid would fail.
    const Switch switches[] = {
        {51197, [&] { return window->HasGridFlag(1) && Manager().GetGridView().IsVisible(); }},
        {51153, [&] { return window->HasGridFlag(2); }},
        {51203, [&] { return window->HasGuideFlag(1); }},
        {51368, [&] { return window->HasGuideFlag(2); }},
        {51369, [&] { return window->HasGuideFlag(4); }},
    };
    for (const Switch& s : switches) {
        // Each command runs twice and is compared with the state found at the start, so the test
        // does not depend on which switches are on by default, and it leaves them as they were.
        const bool before = s.on();
        EXPECT_TRUE(ExecuteCommand(window, s.command, 1)) << s.command;
        EXPECT_NE(s.on(), before) << s.command;
        EXPECT_TRUE(ExecuteCommand(window, s.command, 1)) << s.command;
        EXPECT_EQ(s.on(), before) << s.command;
    }
    // The grid lies in the layer container over the layout, as wide as the layout.
    ASSERT_NE(Manager().GetGridView().GetParent(), nullptr);
    EXPECT_EQ(Manager().GetGridView().GetFrame().width, Manager().GetGridView().GetParent()->GetBounds().width);
}

// Without guide lines the parts' bottoms are what static snapping has: they
// attract only the vertical axis, only ahead of the motion, and hold a
// rectangle lying on one while the steps stay short. The grid, when on, decides
// alone.
TEST_F(LayoutModeDragTest, PartBottomsAttractAheadAndHoldWhatLiesOnThem) {
    Build();
    const Quarn::LayoutPart* part = window->GetLayout()->GetPartList().GetPart(0);
    ASSERT_NE(part, nullptr);
    // The cases are placed relative to the first part's bottom, so they hold whatever its height
    // is.
    const double bottom = part->GetBottom();
    const LayoutSnapper& snapper = Manager().GetSnapper();
    // The distances in the table are chosen for a tolerance of 5; another value would change which
    // cases snap.
    ASSERT_EQ(snapper.GetTolerance(), 5);
    struct Case {
        const char* what;
        double top; // of a 60 by 20 rectangle at x 100
        CoordPoint by;
        bool resizing;
        bool snaps;
        CoordPoint out;
    };
    // In the first case the rectangle's bottom is 3 above the part's; a step of 1 brings it within
    // reach and is stretched to 3. At bottom - 19.7 the rectangle's bottom is only 0.3 past the
    // line, which counts as lying on it: a step of 3 is cut to 0, while a step of 5 is not below
    // the tolerance and goes through.
    const Case cases[] = {
        {"a bottom just ahead takes the rectangle's bottom", bottom - 23, {0, 1}, false, true, {0, 3}},
        {"one just behind never attracts", bottom + 2, {0, 1}, false, false, {0, 1}},
        {"moving back it takes the top", bottom + 2, {0, -1}, false, true, {0, -2}},
        {"lying on it holds against a short step", bottom - 19.7, {0, 3}, false, true, {0, 0}},
        {"a step of the tolerance leaves it", bottom - 19.7, {0, 5}, false, false, {0, 5}},
        {"no part attracts across", bottom - 23, {1, 0}, false, false, {1, 0}},
        {"no displacement, no snap", bottom - 23, {0, 0}, false, false, {0, 0}},
        {"a resized bottom goes onto it", bottom - 30, {0, 8}, true, true, {0, 10}},
    };
    for (const Case& c : cases) {
        // The result starts as the plain displacement, because an axis that does not snap is left
        // as it is. That is why the cases without a snap expect their own step back.
        CoordPoint out = c.by;
        const uint32_t mask = c.resizing ? LayoutSnapper::kBottomEdge : 0x3F;
        EXPECT_EQ(snapper.SnapToGuidesAndParts(*window, mask, {100, c.top, 60, 20}, c.by, c.resizing, out), c.snaps)
            << c.what;
        EXPECT_NEAR(out.x, c.out.x, 1e-9) << c.what;
        EXPECT_NEAR(out.y, c.out.y, 1e-9) << c.what;
    }
    // With the grid on, SnapRect answers the grid's step, not the part's.
    window->SetGuideFlag(LayoutSnapper::kGuideSnapFlag, true);
    window->SetGridFlag(LayoutSnapper::kGridSnapFlag, true);
    const CoordRect rect{100, bottom - 23, 60, 20};
    const CoordPoint grid = snapper.SnapToGrid(0x3F, rect, false, {0, 1});
    // The guide flag is on as well, so the match with SnapToGrid() shows that the grid takes
    // precedence. Once it is off, the same call gives the part's step of 3.
    const CoordPoint snapped = snapper.SnapRect(Manager(), 0x3F, rect, 0, {0, 1}, false);
    EXPECT_EQ(snapped, grid);
    window->SetGridFlag(LayoutSnapper::kGridSnapFlag, false);
    EXPECT_EQ(snapper.SnapRect(Manager(), 0x3F, rect, 0, {0, 1}, false), (CoordPoint{0, 3}));
}

// Text objects report their first baselines; one moved near another's
// baseline with dynamic guides on comes to rest on it. The other's larger
// text puts its baseline elsewhere than its top's distance would.
TEST_F(LayoutModeDragTest, AMovedTextObjectPutsItsBaselineOnAnothersBaseline) {
    // On a layout of their own, away from the sample's rows of baselines.
    window->GetLayout()->GetObjectStore().RemoveAll();
    // The label and the title have different heights, so lining up their tops or bottoms would not
    // line up their baselines.
    LayoutObject& label = Add({20, 300, 100, 20}, LayoutObject::kTextObject);
    label.SetText(u"Label");
    LayoutObject& title = Add({300, 340, 160, 40}, LayoutObject::kTextObject);
    title.SetText(u"Title");
    title.EditOwnStyle().Set(Quarn::OVStyle::kFontSize, Quarn::OVStyle::Length::Pixels(28));
    LayoutObject& box = Add({500, 300, 50, 50});
    Build();
    // Text is laid out as it is drawn.
    TopLevelViewWin32* top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    top->NeedsDisplay();
    // The number of passes is limited so that a view which keeps scheduling itself cannot hang the
    // test.
    for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
        top->DisplayIfNeeded();
    Quarn::Coord labelBaseline{0}, titleBaseline{0}, none{0};
    // A single baseline exists only when exactly one text object is selected; the box alone and
    // the two texts together both fail.
    Select({&box});
    EXPECT_FALSE(Manager().GetSingleTextBaseline(none)) << "no text";
    Select({&label, &title});
    EXPECT_FALSE(Manager().GetSingleTextBaseline(none)) << "two objects";
    Select({&title});
    ASSERT_TRUE(Manager().GetSingleTextBaseline(titleBaseline));
    Select({&label});
    ASSERT_TRUE(Manager().GetSingleTextBaseline(labelBaseline));
    ASSERT_GT(labelBaseline, 300);
    ASSERT_LT(labelBaseline, 320);
    // Keeps the expected resting place away from the one equal tops would give, so that a snap of
    // the tops could not pass for one of the baselines.
    ASSERT_GT(double(titleBaseline) - 340, double(labelBaseline) - 300 + 6) << "the larger text sits lower";

    window->SetGuideFlag(LayoutSnapper::kDynamicGuidesFlag, true);
    // Dragged down to 2 points short of the title's baseline, it goes the rest of the way.
    const double by = std::round(double(titleBaseline) - double(labelBaseline)) - 2;
    Move(label, {70, 310}, {{70, 310 + by}});
    Quarn::Coord moved{0};
    ASSERT_TRUE(Manager().GetSingleTextBaseline(moved));
    EXPECT_NEAR(moved, titleBaseline, 1e-6);
    // The drag had no horizontal part, so nothing may shift the label sideways.
    EXPECT_EQ(label.GetBounds().x, 20);
}

TEST_F(LayoutModeDragTest, RulerValuesAreTrimmedInTheWindowsUnits) {
    struct Case {
        int32_t units;
        double length;
        const char16_t* text;
    };
    // Units 0, 1 and 2 are inches, centimetres and points, with 72 points to the inch. At most
    // three decimals are kept and trailing zeros dropped: 1/72 is 0.01389 and prints as 0.014.
    const Case cases[] = {{0, 72, u"1 in"}, {0, 36, u"0.5 in"}, {1, 72, u"2.54 cm"}, {2, 12.5, u"12.5 pt"},
                          {2, 0, u"0 pt"},  {0, 1, u"0.014 in"}};
    for (const Case& c : cases) {
        window->SetRulerUnits(c.units);
        EXPECT_EQ(SelectionViewManager::FormatRulerValue(*window, c.length, 0), c.text) << c.length;
    }
}

TEST(LayoutGrid, PointsAndRectanglesGoToTheNearestLineTheWayTheyMove) {
    auto* grid = new GridView;
    grid->Init(104, 8); // lines every 13
    struct Case {
        const char* what;
        // The displacement is added to the point before snapping, and the two axes are settled
        // separately.
        CoordPoint point, by, snapped;
    };
    // The second case lands on 19.5 on both axes, midway between 13 and 26, and takes 13. The
    // third lands on 19.5 too, but moving back it takes 26. Without a tie the direction plays no
    // part: 20 is 6 from 26 and 7 from 13.
    const Case cases[] = {
        {"a point on a line stays", {26, 39}, {}, {26, 39}},
        {"halfway goes to the lower line moving forward or not at all", {6.5, 19.5}, {13, 0}, {13, 13}},
        {"halfway goes to the upper line moving back", {32.5, 45.5}, {-13, -26}, {26, 26}},
        {"elsewhere the nearer line wins", {20, 5}, {}, {26, 0}},
    };
    for (const Case& c : cases) {
        const CoordPoint snapped = grid->SnapPoint(c.point, c.by);
        EXPECT_EQ(snapped.x, c.snapped.x) << c.what;
        EXPECT_EQ(snapped.y, c.snapped.y) << c.what;
    }
    // A short move reaches the next line ahead only when that is no farther than the move.
    EXPECT_EQ(grid->SnapRect({100, 100, 60, 40}, {4, 3}).Origin(), (CoordPoint{104, 103}));
    EXPECT_EQ(grid->SnapRect({100, 100, 60, 40}, {3, -1}).Origin(), (CoordPoint{100, 100}));
    // A spacing below 1 counts as 1, no steps as one step.
    grid->Init(0.5, 1);
    EXPECT_EQ(grid->GetMinorStep(), 1);
    grid->Init(104, 0);
    EXPECT_EQ(grid->GetMinorStep(), 104);

    struct Drawing {
        uint16_t steps;
        size_t minor, major;
    };
    // A frame of 104 has major lines at 0 and 104 on each axis, four in all. Eight steps add seven
    // lines between them on each axis, hence 14 minor ones; a single step adds none.
    for (const Drawing& d : {Drawing{1, 0, 4}, Drawing{8, 14, 4}}) {
        grid->Init(104, d.steps);
        grid->SetFrame({0, 0, 104, 104});
        // A new recorder for each round, so that the lines of the last drawing are not counted
        // again.
        RecordingGraphics graphics;
        grid->DrawView(graphics, {0, 0, 104, 104});
        size_t minor = 0, major = 0;
        igColor colour;
        for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
            // Colour and line are separate calls, so a line belongs to the last stroke colour set
            // before it. The minor lines are the lighter ones, told apart by their red component.
            if (call.op == RecordingGraphics::Op::StrokeColor) colour = call.color;
            if (call.op != RecordingGraphics::Op::Line) continue;
            (colour.red > 0.8f ? minor : major) += 1;
        }
        EXPECT_EQ(minor, d.minor) << d.steps;
        EXPECT_EQ(major, d.major) << d.steps;
    }
    // Views are given up with Release(), not delete; this matches the new at the top of the test.
    grid->Release();
}

TEST(LayoutSnapperDynamic, ObjectsAttractEdgesCentresSizesAndSpacing) {
    auto* grid = new GridView;
    // The snapper keeps working with this grid view, so the view is released only after the last
    // use.
    LayoutSnapper snapper(*grid);
    ASSERT_EQ(snapper.GetTolerance(), 5) << "a 1920 by 1040 screen";
    struct Case {
        const char* what;
        std::vector<CoordRect> objects;
        std::vector<CoordRect> parts;
        uint32_t mask;
        CoordRect rect;
        CoordPoint by;
        bool resizing;
        CoordPoint out;
    };
    // In the first case the right edge at 160 moves by 138 to 298 and is taken on to 300, which
    // makes 140.
    const CoordRect moving{100, 100, 60, 40};
    // For centring, the neighbours leave 65 between 50 and 115; a rectangle 40 wide leaves 12.5 on
    // each side, so it goes from 60 to 62.5. For equal spacing, the two objects are 20 apart; a
    // move of 52 would leave a gap of 18, so it is cut to 50. For the size turned over, 60 - 108
    // is -48, and -110 gives a width of 50 on the other side.
    const Case cases[] = {
        {"the right edge meets a left edge", {{300, 102, 50, 40}}, {}, 0x3F, moving, {138, 0}, false, {140, 0}},
        {"no displacement, no snap on that axis", {{300, 102, 50, 40}}, {}, 0x3F, moving, {0, 1}, false, {0, 2}},
        {"resizing ignores centres", {{200, 300, 100, 10}}, {}, 0x3F, moving, {118, 0}, true, {118, 0}},
        {"moving, the centres meet", {{200, 300, 100, 10}}, {}, 0x3F, moving, {118, 0}, false, {120, 0}},
        {"two equally near take the earlier", {{97, 300, 10, 10}, {103, 400, 10, 10}}, {}, 0x01, moving,
         {0.5, 0}, false, {-3, 0}},
        {"a part offers no top", {}, {{0, 0, 1000, 100}}, 0x3F, {10, 2, 60, 10}, {0, -1}, false, {0, -1}},
        {"a part offers its middle", {}, {{0, 0, 1000, 100}}, 0x3F, {10, 40, 60, 10}, {0, 3}, false, {0, 5}},
        {"a size turned over matches", {{1000, 500, 50, 20}}, {}, 0x02, moving, {-108, 0}, true, {-110, 0}},
        {"centred between neighbours whose gaps are close", {{0, 100, 50, 40}, {115, 100, 50, 40}}, {}, 0x3F,
         {60, 100, 40, 40}, {1, 0}, false, {2.5, 0}},
        {"no centring when the gaps differ by twice the tolerance", {{0, 100, 50, 40}, {123, 100, 50, 40}}, {},
         0x3F, {60, 100, 40, 40}, {1, 0}, false, {1, 0}},
        {"no spacing while resizing", {{0, 100, 50, 40}, {115, 100, 50, 40}}, {}, 0x02, {60, 100, 40, 40},
         {1, 0}, true, {1, 0}},
        {"the same gap again on one side", {{130, 100, 20, 40}, {170, 100, 20, 40}}, {}, 0x3F, {0, 100, 60, 40},
         {52, 0}, false, {50, 0}},
    };
    for (const Case& c : cases) {
        // Takes one mask of edges per object, so the two lists must be equally long; here every
        // object offers everything.
        snapper.CollectDynamicGuideTargets(c.objects, std::vector<uint32_t>(c.objects.size(), 0x3F), c.parts);
        CoordPoint out = c.by;
        (void)snapper.SnapToDynamicGuides(c.mask, c.rect, 0, c.by, c.resizing, out);
        EXPECT_NEAR(out.x, c.out.x, 1e-9) << c.what;
        EXPECT_NEAR(out.y, c.out.y, 1e-9) << c.what;
    }
    grid->Release();
}

// What an object offers the others as a target: a text object only the sides
// it has borders on and those its text keeps to, its size only between
// bordered sides.
TEST(LayoutSnapperTargets, TextObjectsOfferTheirBorderedSidesAndTheSidesTheirTextKeeps) {
    using Quarn::OVStyle;
    using S = LayoutSnapper;
    struct Case {
        const char* what;
        int32_t type;
        std::vector<std::pair<OVStyle::Property, int32_t>> style;
        uint32_t edges;
    };
    // Border styles 1 and 2 do not count as borders, while 3 and 4 do. In the last case the left
    // side counts through the text's alignment and the right through its border, yet the width
    // still does not count, because that takes a border on both sides. A bordered text offers its
    // centre only when its text is centred.
    const Case cases[] = {
        {"not a text object: everything", LayoutObject::kRectangleObject, {}, 0x3F},
        {"borderless, centred and top-aligned: the centre and the top",
         LayoutObject::kTextObject,
         {{OVStyle::kTextAlign, OVStyle::kAlignCenter}, {OVStyle::kVerticalAlign, 0}},
         S::kCentreX | S::kTopEdge | S::kWidthDoesNotCount | S::kHeightDoesNotCount},
        {"bordered all round: every side and both sizes",
         LayoutObject::kTextObject,
         {{OVStyle::kBorderLeftStyle, 3},
          {OVStyle::kBorderRightStyle, 3},
          {OVStyle::kBorderTopStyle, 4},
          {OVStyle::kBorderBottomStyle, 3},
          {OVStyle::kTextAlign, OVStyle::kAlignRight},
          {OVStyle::kVerticalAlign, 2}},
         S::kLeftEdge | S::kRightEdge | S::kTopEdge | S::kBottomEdge},
        {"one border and styles 1 and 2: the aligned sides never make a size",
         LayoutObject::kTextObject,
         {{OVStyle::kBorderRightStyle, 3},
          {OVStyle::kBorderTopStyle, 2},
          {OVStyle::kBorderBottomStyle, 1},
          {OVStyle::kTextAlign, OVStyle::kAlignLeft},
          {OVStyle::kVerticalAlign, 1}},
         S::kLeftEdge | S::kRightEdge | S::kCentreY | S::kWidthDoesNotCount | S::kHeightDoesNotCount},
    };
    for (const Case& c : cases) {
        LayoutObject object(c.type);
        for (const auto& [property, value] : c.style)
            object.EditOwnStyle().Set(property, value);
        // The comparison is exact, so an extra edge fails a case just as a missing one does.
        EXPECT_EQ(LayoutSnapper::GetCountingEdges(object), c.edges) << c.what;
    }
}

// A baseline shared with another object wins the vertical axis even where an
// edge lies nearer; a target whose size does not count is no equal size.
TEST(LayoutSnapperDynamic, ABaselineWinsTheVerticalAxisAndOnlyCountingSizesMatch) {
    auto* grid = new GridView;
    LayoutSnapper snapper(*grid);
    const CoordRect moving{100, 199, 60, 40};
    // The last list gives the objects' baselines; 232 belongs to the one object listed.
    snapper.CollectDynamicGuideTargets({{300, 200, 50, 40}}, {0x3F}, {}, {Quarn::Coord{232}});
    struct Case {
        const char* what;
        uint32_t mask;
        double y;
    };
    // The top is 1 from the other's top, the baseline (229) 3 from its baseline.
    for (const Case& c : {Case{"with its baseline", 0x7F, 3}, Case{"without", 0x3F, 1}}) {
        CoordPoint out{0, 1};
        EXPECT_TRUE(snapper.SnapToDynamicGuides(c.mask, moving, 229, {0, 1}, false, out)) << c.what;
        EXPECT_EQ(out.y, c.y) << c.what;
    }
    // Widened by 48 the moving rectangle is 2 short of 110 wide, and of nothing else.
    for (const uint32_t edges : {0x3Fu, 0x3Fu | LayoutSnapper::kWidthDoesNotCount}) {
        // Collecting replaces the earlier targets. If the first round's object stayed, the second
        // round would still find its width of 110 and answer 50 instead of 48.
        snapper.CollectDynamicGuideTargets({{300, 500, 110, 40}}, {edges}, {});
        CoordPoint out{48, 0};
        (void)snapper.SnapToDynamicGuides(0x02, {100, 100, 60, 40}, 0, {48, 0}, true, out);
        // 60 widened by 48 is 108, so matching a width of 110 takes a step of 50; with the width
        // not counting, the step stays 48.
        EXPECT_EQ(out.x, edges == 0x3F ? 50 : 48) << std::hex << edges;
    }
    grid->Release();
}

} // namespace
