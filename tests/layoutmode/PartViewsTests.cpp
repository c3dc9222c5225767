// The part labels and boundary lines of layout mode, used as the user uses
// them: pressed, dragged and released through the view system, on the
// sample's form (header 60, body 500, footer 40).
#include "LayoutModeFixture.h"

#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/ExplicitLayoutWidthView.h"
#include "layoutmode/views/PartManager.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "platkit/XKeyDown.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Quarn::CoordPoint;
using Quarn::LayoutPart;

namespace {

// ViewOf returns either kind as a PartElementView, so the tests can treat labels and lines alike.
enum class Target { kLabel, kLine };

} // namespace

class PartViews : public LayoutModeFixture {
protected:
    // Every link of this chain is dereferenced, so the window's layout view must already be built;
    // the same holds for the selection manager behind Parts.
    LayoutView& LayoutViewOf() const {
        return *Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    PartManager& Parts() const {
        return *Window()->GetDocViewController()->GetSelectionViewManager()->GetPartManager();
    }
    /// The part's label or line as the last build made it.
    PartElementView* ViewOf(Target target, int32_t index) const {
        // Matches the part index stored in the view, not its position in the list. Views belong to
        // one build, so tests look them up again after Rebuild instead of keeping the pointer.
        if (target == Target::kLabel) {
            for (PartLabel* label : Parts().GetPartLabels())
                if (label->GetPartIndex() == index) return label;
        } else {
            for (PartLine* line : Parts().GetPartLines())
                if (line->GetPartIndex() == index) return line;
        }
        return nullptr;
    }
    /// A point on the view, in the layout view: a label's middle, a line's
    /// upper half (the last part's line reaches below the layout).
    CoordPoint MiddleOf(Target target, int32_t index) const {
        PartElementView* view = ViewOf(target, index);
        // A missing view is recorded as a failure, and the point {-1, -1} spares the caller from
        // dereferencing null.
        EXPECT_NE(view, nullptr);
        if (!view || !view->GetParent()) return {-1, -1};
        // A frame is given in the coordinates of the view's parent, so the conversion has to start
        // from the parent.
        const Quarn::CoordRect frame = view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf());
        // A line's point lies clear of the label over its left end.
        if (target == Target::kLine) return {double(frame.x) + 300, double(frame.y) + 1};
        return {double(frame.x) + 6, double(frame.y) + double(frame.height) / 2};
    }
    /// A part's bottom in the layout view.
    double BottomOf(int32_t index) const {
        // The part's bottom is measured in the parts view, whose origin can differ from the layout
        // view's, so it is converted before being compared with view frames.
        PartsView* parts = LayoutViewOf().GetPartsView();
        const LayoutPart* part = Layout()->GetPartList().GetPart(index);
        return double(parts->ConvertPointToView({0, part->GetBottom()}, &LayoutViewOf()).y);
    }
    /// The events go to the document view, which holds the layout view and the width handle.
    IView* Root() const { return LayoutViewOf().GetParent(); }
    // Press, Move and Release take points of the layout view and convert them here, so the tests
    // keep to one coordinate system.
    CoordPoint InRoot(CoordPoint at) const { return LayoutViewOf().ConvertPointToView(at, Root()); }
    void Press(CoordPoint at, int button, uint64_t modifiers, int32_t clicks = 1) const {
        EventSystem::SystemEventRelativeToView_MouseDown(Root(), InRoot(at), button, 0, clicks, false, modifiers);
    }
    void Move(CoordPoint at, uint64_t modifiers) const {
        EventSystem::SystemEventRelativeToView_MouseMove(Root(), InRoot(at), 0, false, modifiers);
    }
    void Release(CoordPoint at, int button, uint64_t modifiers) const {
        EventSystem::SystemEventRelativeToView_MouseUp(Root(), InRoot(at), button, 0, 1, modifiers);
    }
    void Click(CoordPoint at, int button = ViewEvent::kLeftButton, uint64_t modifiers = 0) const {
        Press(at, button, modifiers);
        Release(at, button, modifiers);
    }
    /// Pressed at the point, moved in steps to the end and released there.
    /// `direct`: in one move.
    void DragTo(CoordPoint at, CoordPoint end, uint64_t modifiers = 0, bool direct = false) const {
        Press(at, ViewEvent::kLeftButton, modifiers);
        const double distance = std::hypot(double(end.x) - double(at.x), double(end.y) - double(at.y));
        // Moves come 5 apart and stop short of the end, which the Move after the loop then meets
        // exactly: for a drag of 40 they are 5, 10 and so on to 35, then 40. A distance of 0 skips
        // the loop, so the division by it is not reached.
        for (double step = 5; step < distance && !direct; step += 5) {
            const double t = step / distance;
            const CoordPoint on{double(at.x) + t * (double(end.x) - double(at.x)),
                                double(at.y) + t * (double(end.y) - double(at.y))};
            Move(on, modifiers);
        }
        Move(end, modifiers);
        Release(end, ViewEvent::kLeftButton, modifiers);
    }
    void DragDown(CoordPoint at, double dy, uint64_t modifiers = 0) const {
        DragTo(at, {at.x, double(at.y) + dy}, modifiers);
    }
    /// The width handle's left edge in the layout view; -1 without a handle.
    double WidthHandleLeft() const {
        // Searches the view tree with an explicit stack, starting at the layout view's parent
        // because the handle is held there, outside the layout view.
        std::vector<IView*> views{LayoutViewOf().GetParent()};
        while (!views.empty()) {
            IView* view = views.back();
            views.pop_back();
            if (dynamic_cast<ExplicitLayoutWidthView*>(view) && view->GetParent())
                return double(view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf()).x);
            for (IView* child : view->GetChildren()) views.push_back(child);
        }
        return -1;
    }
    std::vector<double> Heights() const {
        std::vector<double> heights;
        for (const LayoutPart& part : Layout()->GetPartList()) heights.push_back(double(part.GetHeight()));
        return heights;
    }
    /// The text of the pop-up menu shown last since `from`; empty when none was.
    static std::u16string MenuShownSince(size_t from) {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        // Runs from the newest entry backwards and reads i - 1, so the unsigned index does not
        // wrap when `from` is 0. Entries before `from` belong to earlier steps.
        for (size_t i = transcript.size(); i > from; --i)
            if (transcript[i - 1].shown.kind == Testing::ShownKind::kPopupMenu) return transcript[i - 1].shown.text;
        return {};
    }
    // Labels and lines are built from the layout's parts, so after the parts are changed directly
    // or by Undo they have to be built again before a point is taken from them.
    void Rebuild() const {
        Window()->GetDocViewController()->SetNeedsUpdate(1);
        Window()->GetDocViewController()->UpdateIfNeeded();
        ShowWindow();
    }
};

TEST_F(PartViews, EachPartHasANamedLabelAtItsBottomLeftAndALineOnItsBoundary) {
    std::vector<std::u16string> names;
    for (PartLabel* label : Parts().GetPartLabels()) names.push_back(label->GetLabelText());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Header", u"Body", u"Footer"}));
    const double left = double(LayoutViewOf().GetPartsView()->ConvertPointToView({0, 0}, &LayoutViewOf()).x);
    for (int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        PartElementView* label = ViewOf(Target::kLabel, index);
        PartElementView* line = ViewOf(Target::kLine, index);
        ASSERT_TRUE(label && line);
        const auto inLayout = [&](PartElementView* view) {
            return view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf());
        };
        // A label stands on its part's boundary with its bottom edge, whereas a line is centred on
        // it: the line's top plus half its thickness gives the boundary.
        EXPECT_EQ(double(inLayout(label).Bottom()), BottomOf(index));
        EXPECT_EQ(double(inLayout(label).x), left);
        EXPECT_EQ(double(inLayout(line).y) + PartLine::kThickness / 2, BottomOf(index));
    }
}

TEST_F(PartViews, ClicksOnLabelsSelectPartsAndOpenTheirMenus) {
    Quarn::LayoutObject& object = FirstObject();
    // An object is selected beforehand, so that the click on a part's label has a selection to
    // replace.
    object.Select(true);
    struct Step {
        const char* what;
        Target target;
        int button;
        int32_t tool;
        int32_t selectedPart;
        bool menu;
        bool partMenu;
    };
    constexpr int kLeft = ViewEvent::kLeftButton, kRight = ViewEvent::kRightButton;
    constexpr int32_t kPointer = ProLayoutViewController::kPointerTool, kRectangle = ProLayoutViewController::kRectangleTool;
    // A selected part of -1 means none. The tool matters as much as the target: the label that
    // selects the body under the pointer tool lets the click through under the rectangle tool.
    const Step steps[] = {
        {"a click on the body's label selects the body", Target::kLabel, kLeft, kPointer, 1, false, false},
        {"a click on the footer's line ends the part selection", Target::kLine, kLeft, kPointer, -1, false, false},
        {"a right click on a label gives the part's menu", Target::kLabel, kRight, kPointer, 1, true, true},
        {"a right click on a line gives the layout's", Target::kLine, kRight, kPointer, -1, true, false},
        {"another tool's click passes to the layout", Target::kLabel, kLeft, kRectangle, -1, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Window()->SetCurrentTool(step.tool, true);
        const int32_t part = step.target == Target::kLabel ? 1 : 2;
        // Taken before the click, so that a menu shown in an earlier step is not counted for this
        // one.
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        Click(MiddleOf(step.target, part), step.button);
        EXPECT_EQ(Window()->GetSelectedPartIndex(), step.selectedPart);
        const std::u16string menu = MenuShownSince(shown);
        EXPECT_EQ(!menu.empty(), step.menu) << std::string(menu.begin(), menu.end());
        // Both menus are pop-ups, and the Part Setup entry is what tells the part's own from the
        // layout's.
        EXPECT_EQ(menu.find(u"Part Setup") != std::u16string::npos, step.partMenu);
        if (step.selectedPart >= 0) {
            EXPECT_FALSE(object.IsSelected()) << "the part takes the objects' place";
            EXPECT_TRUE(static_cast<PartLabel*>(ViewOf(Target::kLabel, part))->IsHighlighted());
        }
        // Each step begins with the pointer tool and no selected part, so a selection left over
        // cannot pass for the result of the next click.
        Window()->SetCurrentTool(kPointer, true);
        ClearLayoutPartSelection(*Window());
    }
}

TEST_F(PartViews, ADoubleClickOnALabelOpensItsPartsSetUp) {
    Testing::RunScript script;
    std::string error;
    ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript("answer 2 item 105 1", "parts.txt", script, error)) << error;
    // The answer is queued before the clicks because the dialog opens while they are handled; its
    // 2 cancels.
    for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
    const size_t steps = Manager().GetUndoCount();
    const CoordPoint at = MiddleOf(Target::kLabel, 1);
    // A double click arrives as one whole click followed by a press with a click count of 2.
    Click(at);
    Press(at, ViewEvent::kLeftButton, 0, 2);
    Release(at, ViewEvent::kLeftButton, 0);
    EXPECT_EQ(LastShownId(), 5030) << "Part Setup";
    // Cancelled: the body stays a body and no step is left to undo.
    EXPECT_EQ(Layout()->GetPartList().GetPart(1)->GetType(), LayoutPart::kBodyPart);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
}

TEST_F(PartViews, DraggedLabelsAndLinesMoveBoundariesAsOneUndoStep) {
    struct Case {
        const char* what;
        Target target;
        int32_t part;
        double dy;
        uint64_t modifiers;
        std::vector<double> heights;
    };
    // Moving the body's line by 40 makes the body 540 high and lengthens the layout to 640. With
    // Alt the 20 points gained by the body come off the footer, so the total stays 600.
    const Case cases[] = {
        {"the body's line 40 down", Target::kLine, 1, 40, 0, {60, 540, 40}},
        {"the header's label 20 down", Target::kLabel, 0, 20, 0, {80, 500, 40}},
        {"Alt keeps the layout's height", Target::kLine, 1, 20, ViewEvent::kAlt, {60, 520, 20}},
        {"under 8 points is no drag", Target::kLine, 1, 6, 0, {60, 500, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> before = Heights();
        const size_t steps = Manager().GetUndoCount();
        // Lines are pressed exactly on the boundary at x 300, clear of the label over their left
        // end.
        const CoordPoint at = c.target == Target::kLine ? CoordPoint{300, BottomOf(c.part)} : MiddleOf(c.target, c.part);
        DragDown(at, c.dy, c.modifiers);
        EXPECT_EQ(Heights(), c.heights);
        const bool changed = c.heights != before;
        EXPECT_EQ(Manager().GetUndoCount(), steps + (changed ? 1 : 0));
        if (changed) {
            EXPECT_EQ(Window()->GetSelectedPartIndex(), -1) << "a drag ends the part selection";
            // Undoing once must bring back the old heights, which shows that all the moves of a
            // drag share one step; it also gives the next case the same start.
            ASSERT_FALSE(Manager().Undo().IsError());
        }
        EXPECT_EQ(Heights(), before);
        ClearLayoutPartSelection(*Window());
        Rebuild();
    }
}

TEST_F(PartViews, AShiftDraggedLabelMovesASubSummaryAmongItsNeighbours) {
    // Header 60, a leading sub-summary 30 (60-90), the body 500, a trailing
    // sub-summary 30 (590-620) and the footer 40.
    Quarn::LayoutPartList& parts = Layout()->GetPartList();
    // AddPart puts a part where its kind belongs, so this one lands at index 1 although the footer
    // is already in the list. Neither new part has a label until Rebuild.
    ASSERT_FALSE(parts.AddPart(LayoutPart::kLeadingSubSummaryPart, 30).IsError());
    ASSERT_FALSE(parts.AddPart(LayoutPart::kTrailingSubSummaryPart, 30).IsError());
    Rebuild();
    const auto types = [&] {
        std::vector<int32_t> kinds;
        for (const LayoutPart& part : parts) kinds.push_back(part.GetType());
        return kinds;
    };
    const std::vector<int32_t> before = types();
    const size_t steps = Manager().GetUndoCount();
    // Onto the trailing sub-summary: the leading one goes just above it, after the body,
    // where it trails.
    DragDown(MiddleOf(Target::kLabel, 1), 525, ViewEvent::kShift);
    // The boundary at 90 moved by 525 comes to 615, inside the trailing sub-summary at 590 to 620.
    // The moved part becomes a trailing one at index 2, ahead of the one already there.
    EXPECT_EQ(types(), (std::vector<int32_t>{LayoutPart::kHeaderPart, LayoutPart::kBodyPart,
                                             LayoutPart::kTrailingSubSummaryPart, LayoutPart::kTrailingSubSummaryPart,
                                             LayoutPart::kFooterPart}));
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(types(), before);
}

TEST_F(PartViews, DeleteTakesTheSelectedPartAwayWithItsObjects) {
    // Key 0x2E is Delete. Its translation to 11 is checked first, so a key that is not recognised
    // does not look like a deletion that failed.
    const auto pressDelete = [this] {
        ViewEvent key;
        key.kind = ViewEvent::Kind::KeyDown;
        key.virtualKey = 0x2E;
        ASSERT_EQ(XGetKeyDownNumber(key), 11);
        EXPECT_TRUE(Window()->HandleTextInputKey(key));
    };
    const auto objectsInPart = [this](int32_t index) {
        size_t count = 0;
        for (const auto& object : Layout()->GetObjectStore()) count += Layout()->FindPart(*object) == index ? 1 : 0;
        return count;
    };
    // If the header held no objects, an unchanged object count would also pass and say nothing
    // about objects going with their part.
    ASSERT_GT(objectsInPart(0), 0u);
    const size_t objects = Layout()->GetObjectStore().GetCount(), inHeader = objectsInPart(0);
    const size_t steps = Manager().GetUndoCount();
    Click(MiddleOf(Target::kLabel, 0));
    ASSERT_EQ(Window()->GetSelectedPartIndex(), 0);
    pressDelete();
    EXPECT_EQ(Heights(), (std::vector<double>{500, 40}));
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), objects - inHeader);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    EXPECT_EQ(Window()->GetSelectedPartIndex(), -1);
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Heights(), (std::vector<double>{60, 500, 40}));
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), objects);

    // The only part left stays, with a word why.
    Quarn::LayoutPartList& parts = Layout()->GetPartList();
    while (parts.GetCount() > 1) parts.RemovePart(int32_t(parts.GetCount()) - 1);
    // The parts were removed from the end of the list directly, which leaves the header at index
    // 0; its label has to be rebuilt before it can be clicked.
    Rebuild();
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    const size_t stepsBefore = Manager().GetUndoCount();
    Click(MiddleOf(Target::kLabel, 0));
    pressDelete();
    // The refusal shows in three ways: the part is still there, the undo count has not moved and
    // the transcript has grown.
    EXPECT_EQ(parts.GetCount(), 1u);
    EXPECT_EQ(Manager().GetUndoCount(), stepsBefore);
    EXPECT_GT(Testing::ScriptedUser::GetTranscript().size(), shown);
}

TEST_F(PartViews, TheWidthHandleSetsTheLayoutsWidthAsOneUndoStep) {
    const double width = double(Layout()->GetBaseWidth());
    const double origin = double(LayoutViewOf().GetPartsView()->ConvertPointToView({0, 0}, &LayoutViewOf()).x);
    // The handle's left edge marks the layout's width, counted from the left edge of the parts
    // view.
    ASSERT_EQ(WidthHandleLeft(), origin + width);
    struct Case {
        const char* what;
        double to;       // where the handle is dragged, in layout units
        bool direct;     // in one move
        double expected; // the layout's width afterwards
    };
    // The width of 5 is reached in one move, so no acceptable width is passed on the way. The last
    // case covers no distance and must leave neither a change nor an undo step.
    const Case cases[] = {
        {"to 600", 600, false, 600},
        {"a width of 5 is ignored", 5, true, width},
        {"let go where pressed", width, false, width},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t steps = Manager().GetUndoCount();
        // The press lies 1 inside the handle and the end point 1 past the target, so the grip
        // keeps its offset and the edge itself travels to origin + to.
        const CoordPoint press{WidthHandleLeft() + 1, 100};
        DragTo(press, {origin + c.to + 1, 100}, 0, c.direct);
        EXPECT_EQ(double(Layout()->GetBaseWidth()), c.expected);
        const bool changed = c.expected != width;
        EXPECT_EQ(Manager().GetUndoCount(), steps + (changed ? 1 : 0));
        if (changed) {
            ASSERT_FALSE(Manager().Undo().IsError());
        }
        EXPECT_EQ(double(Layout()->GetBaseWidth()), width);
        // After Undo the handle has to be placed anew, because the next case takes its press point
        // from it.
        Rebuild();
    }
    // The width rule checked by itself: a value that is not a number gives 0, while 40000 is cut
    // to 32000 rather than refused.
    EXPECT_EQ(AcceptedLayoutWidth(std::nan("")), 0);
    EXPECT_EQ(AcceptedLayoutWidth(40000), 32000);
}
