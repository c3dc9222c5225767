/*
 * Checks how selected, new and pasted objects are measured, moved and fitted onto a layout, and
 * that a command is rolled back when the layout may not grow for its result. The fixture supplies
 * a window on a sample layout; a test either picks two of its objects through SelectTwo or adds
 * rectangles with known coordinates. An alert's answer has to be queued with the scripted user
 * before the call that raises it, and the alert's id is checked afterwards. Undo counts and
 * transcript sizes show that nothing extra was recorded or asked.
 */
#include "LayoutModeFixture.h"

#include "docwindow/DocWindowOperations.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

// The alerts of a layout asked to grow (3415) and of an object too large for any (3411).
constexpr int kEnlargeLayoutAlert = 10005, kTooLargeAlert = 10000;

class SelectionGeometry : public LayoutModeFixture {
protected:
    /// Two top-level objects of the sample layout, the second locked, both selected.
    void SelectTwo() {
        // The loop runs through the whole store even after two objects are found, because it also
        // clears any selection left on the others.
        for (const auto& object : Layout()->GetObjectStore()) {
            object->Select(false);
            // Parent key 0 means the object is in no group, and an object with children is passed
            // over, so moving one picked object cannot carry another along.
            if (mObjects.size() < 2 && object->GetParentKey().GetValue() == 0 &&
                Layout()->GetObjectStore().GetChildren(object->GetKey()).empty())
                mObjects.push_back(object.get());
        }
        ASSERT_EQ(mObjects.size(), 2U);
        for (LayoutObject* object : mObjects) object->Select(true);
        // Both flags are set outright, so the tests don't depend on how the sample has them: index
        // 0 is the unlocked object, index 1 the locked one.
        mObjects[0]->SetFlag(LayoutObject::kLockedFlag, false);
        mObjects[1]->SetFlag(LayoutObject::kLockedFlag, true);
    }
    // Plain pointers to objects the store owns; they hold only while the store keeps those same
    // objects.
    std::vector<LayoutObject*> mObjects;
};

TEST_F(SelectionGeometry, BoundsCountTheSelectedObjectsOfTheAskedLockedState) {
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    // With nothing selected the bounds are an empty rectangle.
    EXPECT_EQ(GetSelectionBounds(*Window(), true, false, true), CoordRect{});
    SelectTwo();
    const CoordRect unlocked = mObjects[0]->GetBounds(), locked = mObjects[1]->GetBounds();
    EXPECT_EQ(GetSelectionBounds(*Window(), true, false, true), unlocked.Union(locked));
    // With the first flag false, the second chooses the locked state: false measures the unlocked
    // object alone, true the locked one alone.
    EXPECT_EQ(GetSelectionBounds(*Window(), false, false, false), unlocked);
    EXPECT_EQ(GetSelectionBounds(*Window(), false, true, false), locked);
}

TEST_F(SelectionGeometry, AnOffsetMovesTheUnlockedObjectsOnly) {
    SelectTwo();
    const CoordRect unlocked = mObjects[0]->GetBounds(), locked = mObjects[1]->GetBounds();
    OffsetSelection(*Window(), 7, -3);
    EXPECT_EQ(mObjects[0]->GetBounds(), (CoordRect{unlocked.x + 7, unlocked.y - 3, unlocked.width, unlocked.height}));
    EXPECT_EQ(mObjects[1]->GetBounds(), locked);
}

// The sample's form layout: header 60, body 500 and footer 40 points high.
TEST_F(SelectionGeometry, ANewRectangleIsPlacedOnTheLayoutAskingForRoomWhenItNeedsIt) {
    struct Case {
        const char* what;
        double bodyHeight; // 0: as the sample has it
        CoordRect rect;
        // Otherwise the button pressed on the enlargement alert: 1 lets the layout grow, 2
        // declines.
        int answer; // 0: nothing may be asked
        CoordRect placed;
        bool result;
        std::vector<double> heights; // the parts afterwards
    };
    // The parts add up to 600 unless a case changes the body. The growth is the overshoot before
    // rounding plus one point: 530.5 + 70 ends at 600.5, so the body gains 1.5; 590 + 20 ends at
    // 610, so the footer, which spans 560 to 600 and holds the top left corner, gains 11. In the
    // last case 31900 + 135 would end at 32035, but growth stops at a height of 32000, so the
    // rectangle moves up to 32000 - 135 = 31865.
    const Case cases[] = {
        {"ending on the bottom edge asks nothing",
         0,
         {10, 580, 50, 20},
         0,
         {10, 580, 50, 20},
         true,
         {60, 500, 40}},
        {"half a point too low asks one and a half more",
         0,
         {10, 530.5, 50, 70},
         1,
         {10, 531, 50, 70},
         true,
         {60, 501.5, 40}},
        {"below the body the part under the corner grows",
         0,
         {10, 590, 10, 20},
         1,
         {10, 590, 10, 20},
         true,
         {60, 500, 51}},
        {"declined, kept inside: moved up to end at the bottom",
         0,
         {10, 700, 50, 20},
         2,
         {10, 580, 50, 20},
         false,
         {60, 500, 40}},
        {"the origin rounds, the size stays",
         0,
         {10.4, 7.6, 50.5, 20},
         0,
         {10, 8, 50.5, 20},
         true,
         {60, 500, 40}},
        {"a layout 31990 high grows ten at most",
         31890,
         {0, 31900, 10, 135},
         1,
         {0, 31865, 10, 135},
         true,
         {60, 31900, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quarn::LayoutPartList& parts = Layout()->GetPartList();
        // Heights are set anew for each case, since an accepted enlargement stays in the layout.
        parts.SetPartHeight(0, 60);
        parts.SetPartHeight(1, c.bodyHeight ? c.bodyHeight : 500);
        parts.SetPartHeight(2, 40);
        // The transcript keeps growing over the cases, so only the difference from this size tells
        // whether this case asked.
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        if (c.answer) Testing::ScriptedUser::Queue(Testing::Answer::Button(c.answer));
        CoordRect rect = c.rect;
        EXPECT_EQ(FitNewObjectRect(*Window(), rect, {}, false, false, true), c.result);
        EXPECT_EQ(rect, c.placed);
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(LastShownId(), kEnlargeLayoutAlert);
        }
        std::vector<double> heights;
        for (const Quarn::LayoutPart& part : parts)
            heights.push_back(part.GetHeight().Value());
        EXPECT_EQ(heights, c.heights);
    }

    // Centred on a point, or at it.
    CoordRect rect{0, 0, 40, 20};
    EXPECT_TRUE(FitNewObjectRect(*Window(), rect, {100, 100}, true, false, true));
    // Centred: 100 - 40 / 2 = 80 across and 100 - 20 / 2 = 90 down.
    EXPECT_EQ(rect, (CoordRect{80, 90, 40, 20}));
    EXPECT_TRUE(FitNewObjectRect(*Window(), rect, {-5, 30}, false, true, true));
    // Placed at the point itself, the rectangle would start at -5; it is moved right to 0 and
    // nothing is asked.
    EXPECT_EQ(rect, (CoordRect{0, 30, 40, 20}));

    // Larger than any layout: refused with its alert.
    rect = {0, 0, 32001, 20};
    EXPECT_FALSE(FitNewObjectRect(*Window(), rect, {}, false, false, true));
    EXPECT_EQ(LastShownId(), kTooLargeAlert);

    // A layout without parts accepts nothing.
    Layout()->GetPartList().RemoveAll();
    rect = {10.4, 5, 10, 10};
    EXPECT_FALSE(FitNewObjectRect(*Window(), rect, {}, false, false, true));
    // The refused rectangle is left as it came, not even rounded: 10.4 stays 10.4.
    EXPECT_EQ(rect, (CoordRect{10.4, 5, 10, 10}));
}

TEST_F(SelectionGeometry, RevealBringsTheSelectionBackOntoTheLayoutOrSaysItCannot) {
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    EXPECT_TRUE(RevealLayoutSelection(*Window(), true, true)) << "nothing selected";

    // Partly left of the layout: moved right to 0, the locked object staying.
    SelectTwo();
    CoordRect unlocked = mObjects[0]->GetBounds();
    const CoordRect locked = mObjects[1]->GetBounds();
    mObjects[0]->SetBounds({-15, unlocked.y, unlocked.width, unlocked.height});
    // The shift comes from the left edge of the whole selection, locked object included. If the
    // locked one starts at 0 or beyond, left is -15 and the moved object ends at 0; had it started
    // at -20, the object would end at 5.
    const double left = std::min(-15.0, double(locked.x));
    EXPECT_TRUE(RevealLayoutSelection(*Window(), true, true));
    EXPECT_EQ(mObjects[0]->GetBounds().x, -15 - left);
    EXPECT_EQ(mObjects[1]->GetBounds(), locked);

    // Below the layout, the enlargement declined: false, nothing moved.
    unlocked = {10, 700, 50, 20};
    mObjects[0]->SetBounds(unlocked);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_FALSE(RevealLayoutSelection(*Window(), true, true));
    EXPECT_EQ(LastShownId(), kEnlargeLayoutAlert);
    // Unlike a new rectangle, which a declined enlargement moves up to fit, an existing selection
    // stays where it was.
    EXPECT_EQ(mObjects[0]->GetBounds(), unlocked);
    EXPECT_EQ(mObjects[1]->GetBounds(), locked);
    // Without keeping it in the layout nothing is asked.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    EXPECT_TRUE(RevealLayoutSelection(*Window(), true, false));
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
}

// A turn that would leave the layout, its enlargement declined, is taken back whole.
TEST_F(SelectionGeometry, ATurnWhoseRevealIsDeclinedLeavesNoHalfTurnedObjectNorStep) {
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    // Lying flat it ends at 580, inside the 600 point layout. Turned about its middle at y 570 it
    // would stand 100 high and reach 620, so the layout would have to grow.
    LayoutObject* tall = Layout()->AddObject(LayoutObject::kRectangleObject, {10, 560, 100, 20});
    ASSERT_NE(tall, nullptr);
    tall->Select(true);
    // The object is found again by its key, because taking a step back can replace the layout's
    // objects and leave the old pointer stale.
    const uint64_t key = tall->GetKey().GetValue();
    // Emptying the history first makes the count of 0 at the end prove that the command left no
    // step.
    Manager().Clear(true);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    constexpr uint8_t kQuarterTurn = 27;
    EXPECT_TRUE(RunFormattingCommand(*Window(), kQuarterTurn, 1, nullptr, 1).IsError());
    EXPECT_EQ(LastShownId(), kEnlargeLayoutAlert);
    const LayoutObject* after = Layout()->GetObjectStore().Get(Quarn::KTSerialKey<9>(key));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetBounds(), (CoordRect{10, 560, 100, 20}));
    EXPECT_EQ(after->GetRotation(), 0);
    EXPECT_EQ(Manager().GetUndoCount(), 0u);
}

// Aligned onto an object below the layout, the enlargement declined: the alignment
// is taken back and leaves no step.
TEST_F(SelectionGeometry, AnAlignmentWhoseRevealIsDeclinedIsTakenBack) {
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    // Its bottom edge is at 610, ten points below the layout. Aligning bottom edges to it would
    // take the other object from 500 to 605, and the selection would still need more room.
    LayoutObject* low = Layout()->AddObject(LayoutObject::kRectangleObject, {10, 590, 10, 20});
    LayoutObject* high = Layout()->AddObject(LayoutObject::kRectangleObject, {40, 500, 10, 5});
    ASSERT_TRUE(low && high);
    low->Select(true);
    high->Select(true);
    const uint64_t key = high->GetKey().GetValue();
    Manager().Clear(true);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    constexpr uint32_t kAlignBottomEdges = 51291;
    EXPECT_TRUE(RunAlignDistributeCommand(*Window(), kAlignBottomEdges).IsError());
    EXPECT_EQ(LastShownId(), kEnlargeLayoutAlert);
    // Back at 500: the error comes with the move undone, not just with the alert.
    EXPECT_EQ(Layout()->GetObjectStore().Get(Quarn::KTSerialKey<9>(key))->GetBounds(), (CoordRect{40, 500, 10, 5}));
    EXPECT_EQ(Manager().GetUndoCount(), 0u);
}

TEST_F(SelectionGeometry, PastedObjectsFollowThePasteSeriesWhenALayoutCanHoldThem) {
    Quarn::Coord dx = -1, dy = -1;
    // At the click: the objects centred on it.
    Window()->GetOperations().SetLastClickPoint({300, 300});
    ASSERT_NE(Window()->GetSelectionViewManager(), nullptr);
    Window()->GetSelectionViewManager()->GetPastePlacement().StartSeriesAtClick();
    EXPECT_TRUE(PlacePastedRect(*Window(), {0, 0, 100, 50}, dx, dy));
    // The pasted rectangle starts at 0, 0, so the offset equals its new origin: 300 - 100 / 2 =
    // 250 and 300 - 50 / 2 = 275.
    EXPECT_EQ(CoordPoint(dx, dy), (CoordPoint{250, 275}));
    // Larger than any layout: refused with its alert, no offset.
    EXPECT_FALSE(PlacePastedRect(*Window(), {0, 0, 32001, 50}, dx, dy));
    EXPECT_EQ(LastShownId(), kTooLargeAlert);
    // A refusal also resets the offset, which still held 250, 275 from the paste before.
    EXPECT_EQ(CoordPoint(dx, dy), (CoordPoint{0, 0}));
    // A layout without parts takes nothing.
    Layout()->GetPartList().RemoveAll();
    EXPECT_FALSE(PlacePastedRect(*Window(), {0, 0, 100, 50}, dx, dy));
}

TEST_F(SelectionGeometry, TheLastSelectedObjectIsFoundWithItsMiddleInWholePoints) {
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    LayoutObject* found = nullptr;
    // Starts away from zero so the check below can tell that a failed search clears it.
    Quarn::CoordPoint middle{5, 5};
    EXPECT_FALSE(LocateLastSelectedObject(*Window(), found, middle));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(middle, (Quarn::CoordPoint{0, 0}));

    LayoutObject* first = Layout()->AddObject(LayoutObject::kRectangleObject, {200, 200, 40, 40});
    LayoutObject* last = Layout()->AddObject(LayoutObject::kRectangleObject, {10.4, 20.6, 21, 10});
    ASSERT_TRUE(first && last);
    first->Select(true);
    last->Select(true);
    // 10..31 across and 21..31 down, halved in whole points.
    EXPECT_TRUE(LocateLastSelectedObject(*Window(), found, middle));
    EXPECT_EQ(found, last);
    // Edges are rounded before halving: (10 + 31) / 2 gives 20 with the half dropped, and (21 +
    // 31) / 2 gives 26. The unrounded middle would be 20.9, 25.6.
    EXPECT_EQ(middle, (Quarn::CoordPoint{20, 26}));
}

} // namespace
