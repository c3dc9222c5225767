/*
 * Checks how releasing a dragged part boundary is decided, applied to the layout and committed as
 * an undo step. The drag tests first rebuild the sample's layout from a part plan plus a
 * rectangle, then give PartManager a part index with the press and release heights. DecideRelease
 * turns these into an Outcome, which Apply carries out on parts and objects, while Commit also
 * takes the window and accounts for undo steps and messages. Page breaks and a reorder filled in
 * by hand are checked on layouts planned the same way.
 */
#include "LayoutModeFixture.h"

#include "layoutmode/views/PartManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"

#include <gtest/gtest.h>

using Quarn::LayoutObject;
using Quarn::LayoutPart;
using Change = PartManager::Change;

namespace {

/// Parts stacked from the top: (type, height).
using PartPlan = std::vector<std::pair<int32_t, double>>;

// From the top, the header spans 0 to 60, the body 60 to 260 and the footer 260 to 300; the press
// heights in the cases are these bottoms.
const PartPlan kThreeParts{{LayoutPart::kHeaderPart, 60}, {LayoutPart::kBodyPart, 200}, {LayoutPart::kFooterPart, 40}};
const PartPlan kWithSummary{{LayoutPart::kHeaderPart, 60},
                            {LayoutPart::kLeadingSubSummaryPart, 30},
                            {LayoutPart::kBodyPart, 200},
                            {LayoutPart::kTrailingSubSummaryPart, 30},
                            {LayoutPart::kFooterPart, 40}};
const PartPlan kBodyAlone{{LayoutPart::kBodyPart, 200}};

} // namespace

/// The sample's layout emptied to the planned parts and one rectangle.
class PartDrag : public LayoutModeFixture {
protected:
    // The store is emptied first, so the rectangle added here is object 0, the one RectangleTop
    // reads. The assertion needs a void function, and on failure it leaves this helper but not the
    // calling test.
    void Plan(const PartPlan& plan, Quarn::CoordRect rectangle) const {
        Layout()->GetObjectStore().RemoveAll();
        Quarn::LayoutPartList& parts = Layout()->GetPartList();
        parts.RemoveAll();
        for (const auto& [type, height] : plan) ASSERT_FALSE(parts.AddPart(type, Quarn::Coord(height)).IsError());
        LayoutObject& object =
            Layout()->GetObjectStore().Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kRectangleObject));
        object.SetBounds(rectangle);
        object.SetParentKey(LayoutObject::kNoObjectKey);
    }
    std::vector<std::pair<int32_t, double>> Parts() const {
        std::vector<std::pair<int32_t, double>> parts;
        for (const LayoutPart& part : Layout()->GetPartList()) parts.emplace_back(part.GetType(), double(part.GetHeight()));
        return parts;
    }
    double RectangleTop() const { return double(Layout()->GetObjectStore().GetAt(0)->GetBounds().y); }
};

// Release minus press gives the raw distance, which the limits then cut. Shrinking to 130 asks for
// -130, but the rectangle ends at 150, so the boundary stops at 151 and dy is -109. With Alt, 320
// asks for 60, but the footer is 40 high, so dy is 40. Closing the header stops at -59, one point
// short of its 60. With Shift the release point picks a part instead: 70 lies in the leading
// sub-summary at 60 to 90.
TEST_F(PartDrag, ReleaseDecidesTheChangeWithinTheBoundarysLimits) {
    struct Case {
        const char* name;
        const PartPlan* plan;
        int32_t index;
        double press, release;
        bool shift, alt;
        Change change;
        double dy;
        int32_t error;
    };
    // The body runs from 60 to 260 and holds a rectangle whose bottom is 150.
    const Case cases[] = {
        {"grows, moving what is below", &kThreeParts, 1, 260, 300, false, false, Change::kResize, 40, 0},
        {"stops under the lowest object", &kThreeParts, 1, 260, 130, false, false, Change::kResize, -109, 0},
        {"under 8 points is no drag", &kThreeParts, 1, 260, 267, false, false, Change::kNone, 0, 0},
        {"Alt keeps the height", &kThreeParts, 1, 260, 280, false, true, Change::kResizeKeepingHeight, 20, 0},
        {"Alt stops at the next part's bottom", &kThreeParts, 1, 260, 320, false, true,
         Change::kResizeKeepingHeight, 40, 0},
        {"far past the band changes nothing", &kThreeParts, 1, 260, 32100, false, false, Change::kNone, 0, 0},
        {"bottom onto top closes", &kThreeParts, 0, 60, 0, false, false, Change::kClose, -59, 0},
        {"Alt close gives the height on", &kThreeParts, 0, 60, 0, false, true, Change::kCloseKeepingHeight, -59, 0},
        {"the only part stays", &kBodyAlone, 0, 200, 0, false, false, Change::kNone, -199, 3750},
        {"Shift past a header is refused", &kThreeParts, 1, 260, 30, true, false, Change::kNone, 0, 3752},
        {"Shift past a sub-summary", &kWithSummary, 2, 290, 70, true, false, Change::kReorder, 0, 0},
        {"Shift onto the next part stays", &kWithSummary, 2, 290, 300, true, false, Change::kNone, 0, 0},
        {"Shift past the footer is refused", &kWithSummary, 3, 320, 500, true, false, Change::kNone, 0, 3752},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangle keeps to the body; the lone body has it below, out of the way.
        const double top = c.plan == &kWithSummary ? 130 : c.plan == &kBodyAlone ? 300 : 100;
        // For the lone body the rectangle starts at 300, below the boundary at 200; inside the
        // body its lower edge would stop the drag before -199.
        Plan(*c.plan, {20, top, 60, 50});
        const PartManager::Outcome outcome = PartManager(*Layout()).DecideRelease(c.index, c.press, c.release, c.shift, c.alt);
        EXPECT_EQ(outcome.change, c.change);
        EXPECT_EQ(outcome.error, c.error);
        if (c.change != Change::kReorder) {
            EXPECT_EQ(outcome.dy, c.dy);
        }
    }
}

// The footer's rectangle starts at 270. Growing the body by 40 puts it at 310. Closing the header
// lifts it by the full 60 to 210, although the decided dy is -59. With Alt the body takes over the
// header's 60 and becomes 260 high, so the footer and its rectangle stay where they were.
TEST_F(PartDrag, EachChangeLandsOnThePartsAndObjects) {
    struct Case {
        const char* name;
        const PartPlan* plan;
        int32_t index;
        double press, release;
        bool shift, alt;
        PartPlan parts;
        double rectangleTop;
    };
    const Case cases[] = {
        {"resize moves the footer's object", &kThreeParts, 1, 260, 300, false, false,
         {{1, 60}, {4, 240}, {7, 40}}, 310},
        {"Alt resize moves no object", &kThreeParts, 1, 260, 280, false, true, {{1, 60}, {4, 220}, {7, 20}}, 270},
        {"closing lifts what is below", &kThreeParts, 0, 60, 0, false, false, {{4, 200}, {7, 40}}, 210},
        {"Alt closing hands the height down", &kThreeParts, 0, 60, 0, false, true, {{4, 260}, {7, 40}}, 270},
        {"reorder", &kWithSummary, 2, 290, 70, true, false, {{1, 60}, {4, 200}, {5, 30}, {5, 30}, {7, 40}}, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangle lies in the footer, below every boundary dragged.
        const double top = c.plan == &kWithSummary ? 330 : 270;
        Plan(*c.plan, {20, top, 60, 5});
        PartManager manager(*Layout());
        ASSERT_TRUE(manager.Apply(c.index, manager.DecideRelease(c.index, c.press, c.release, c.shift, c.alt)));
        EXPECT_EQ(Parts(), c.parts);
        if (c.plan != &kWithSummary) {
            EXPECT_EQ(RectangleTop(), c.rectangleTop);
        }
    }
}

// Commit reports no error for an outcome without a change, so the undo count is what tells the two
// drags apart. It is compared with a count taken after Plan, since steps may exist already.
TEST_F(PartDrag, ACommittedDragIsOneUndoStepAndAnUnmovedOneNone) {
    Plan(kThreeParts, {20, 100, 60, 50});
    PartManager manager(*Layout());
    const size_t steps = Manager().GetUndoCount();
    // Released where pressed, and refused: no step.
    EXPECT_FALSE(manager.Commit(*Window(), 1, manager.DecideRelease(1, 260, 260, false, false)).IsError());
    EXPECT_EQ(Manager().GetUndoCount(), steps);

    EXPECT_FALSE(manager.Commit(*Window(), 1, manager.DecideRelease(1, 260, 300, false, false)).IsError());
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    EXPECT_EQ(Parts(), (PartPlan{{1, 60}, {4, 240}, {7, 40}}));
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Parts(), kThreeParts);
}

// Unlike a drag too short to count, this outcome carries error 3750, which Commit returns after
// showing the user a message. Its dy is still -199, so the kind of change must be consulted before
// the distance.
TEST_F(PartDrag, TheOnlyPartIsNotClosed) {
    Plan(kBodyAlone, {20, 300, 60, 5});
    PartManager manager(*Layout());
    const size_t steps = Manager().GetUndoCount();
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    EXPECT_EQ(manager.Commit(*Window(), 0, manager.DecideRelease(0, 200, 0, false, false)).GetError(), 3750);
    EXPECT_GT(Testing::ScriptedUser::GetTranscript().size(), shown);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_EQ(Parts(), kBodyAlone);
}

// Breaks fall at the body's top plus each multiple of the page's body space, up to and including
// its bottom. A body of 600 breaks at 60 + 600 = 660; one of 1500 at 660 and 1260, as 1860 lies
// past its bottom at 1560. With another 100 above it the body starts at 160 and breaks at 760.
// When header and footer use up the 700, no space is left and the list is empty.
TEST_F(PartDrag, PageBreaksFallOnlyInPartsAPageHigh) {
    struct Case {
        const char* name;
        PartPlan plan;
        double printable;
        std::vector<double> breaks;
    };
    const Case cases[] = {
        // A page holds 700 - 60 - 40 = 600 points of the body.
        {"body shorter than a page", kThreeParts, 700, {}},
        {"body of exactly a page", {{1, 60}, {4, 600}, {7, 40}}, 700, {660}},
        {"body of two and a half pages", {{1, 60}, {4, 1500}, {7, 40}}, 700, {660, 1260}},
        {"counted from the part's own top", {{1, 60}, {2, 100}, {4, 650}, {7, 40}}, 700, {760}},
        {"header and footer fill the page", {{1, 400}, {4, 5000}, {7, 300}}, 700, {}},
        {"title parts get none", {{0, 900}, {4, 100}, {8, 900}}, 700, {}},
        {"no printable height", kThreeParts, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan(c.plan, {20, 10, 10, 10});
        EXPECT_EQ(PartManager(*Layout()).ComputePageBreaks(c.printable), c.breaks);
    }
}

// A part moved among its neighbours takes its objects along, those of the parts it passes
// move by its height, and a sub-summary moved past the body changes kind; one that would
// then break on the same field as another of its kind stays (3751). Each is one step.
TEST_F(PartDrag, APartMovedTakesItsObjectsAndTurnsSubSummariesAround) {
    struct Case {
        const char* name;
        uint64_t trailingBreak; // the leading sub-summary breaks on field 1
        int32_t error;
        PartPlan parts;
        double leadingTop, bodyTop; // of the objects
    };
    // Moving the 30-high sub-summary below the 200-high body takes its object from 70 to 270,
    // while the body's object rises from 100 to 70.
    const Case cases[] = {
        {"below the body it trails", 2, 0, {{1, 60}, {4, 200}, {5, 30}, {5, 30}, {7, 40}}, 270, 70},
        {"two trailing on one field", 1, 3751, kWithSummary, 70, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading sub-summary runs from 60 to 90 and the body from 90 to 290.
        Plan(kWithSummary, {20, 70, 60, 10});
        // RectangleTop reads object 0, which Plan added, so the second rectangle is followed
        // through this reference.
        LayoutObject& inBody =
            Layout()->GetObjectStore().Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kRectangleObject));
        inBody.SetBounds({20, 100, 60, 10});
        Quarn::LayoutPartList& parts = Layout()->GetPartList();
        const Quarn::KTSerialKey<9> table(uint64_t(1));
        // Index 1 is the leading sub-summary and index 3 the trailing one. Both use the same
        // table, so the field key alone decides whether they clash.
        parts.GetPart(1)->SetBreakField({table, Quarn::KTSerialKey<9>(uint64_t(1))});
        parts.GetPart(3)->SetBreakField({table, Quarn::KTSerialKey<9>(c.trailingBreak)});
        PartManager manager(*Layout());
        Manager().Clear(true);
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        // The outcome is filled in by hand instead of being decided from a release. Target 2 is
        // the body's index and also the place where the moved part ends up.
        PartManager::Outcome below;
        below.change = Change::kReorder;
        below.target = 2;
        // The refusal is shown to the user but not returned, so Commit gives 0 in both cases; the
        // parts, the transcript and the undo count tell them apart.
        EXPECT_EQ(manager.Commit(*Window(), 1, below).GetError(), 0);
        EXPECT_EQ(Parts(), c.parts);
        EXPECT_EQ(RectangleTop(), c.leadingTop);
        EXPECT_EQ(double(inBody.GetBounds().y), c.bodyTop);
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size() > shown, c.error != 0) << "3751 said";
        EXPECT_EQ(Manager().GetUndoCount(), c.error ? 0u : 1u);
        if (c.error) continue;
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_EQ(Parts(), kWithSummary);
        EXPECT_EQ(RectangleTop(), 70);
    }
}
