// Sliding while a part is measured, stored step by step with the page entry,
// and the render flags a print job gives its layout views.
#include "PrintFixture.h"

#include "dbcore/KTPosition.h"
#include "ovengine/SlideMgr.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/SlideRecorder.h"

#include <gtest/gtest.h>

namespace {

using namespace PrintTest;

// Types 0, 1, 2 and 7 share the plain 0x180000, while 3 to 6 each add at least 0x1000 to it. Type
// 7 is there to show that the blank-record range ends at 6.
TEST(PrintRenderFlags, EachPrintTypeRendersWithItsFlags) {
    struct Case {
        int16_t printType;
        uint32_t flags;
    };
    for (const Case c : {Case{1, 0x180000}, Case{2, 0x180000}, Case{0, 0x180000}, Case{7, 0x180000},
                         Case{3, 0x181000}, Case{4, 0x185000}, Case{5, 0x181800}, Case{6, 0x581000}}) {
        EXPECT_EQ(GetPrintRenderFlags(c.printType), c.flags) << c.printType;
        EXPECT_TRUE(GetPrintRenderFlags(c.printType) & kRenderPrinting);
        EXPECT_EQ((GetPrintRenderFlags(c.printType) & kRenderBlankRecord) != 0, c.printType >= 3 && c.printType <= 6);
    }
}

// The window comes from the base fixture, and the steps travel through the controller built over
// it, which is how one recorder can replay what another one stored.
class SlideRecordTest : public PrintWindowTest {
protected:
    /// A field that shrinks, a text below it that slides up and lets the
    /// part shrink, and a text beside the field that stays.
    static void AddObjects(SlideMgr& manager) {
        // Frames are x, y, width, height. The field ends at y 70 and the text starts at 80 under
        // it. The third object starts at x 220, past the field's right edge of 210, so it stays
        // although it may slide up.
        manager.AddObject(KTSerialKey<9>(uint64_t{1}), 1, {10, 10, 200, 60}, 0);
        manager.AddObject(KTSerialKey<9>(uint64_t{2}), 1, {10, 80, 200, 20}, SlideMgr::kSlideUp | SlideMgr::kShrinkPart);
        manager.AddObject(KTSerialKey<9>(uint64_t{3}), 1, {220, 10, 100, 20}, SlideMgr::kSlideUp);
    }
};

TEST_F(SlideRecordTest, ReplayingAnEntrysStepsGivesTheGeometryItsMeasuringProduced) {
    DSDocPreviewControllerBase controller(window);
    SlideRecorder measuring(controller, 2, 3, GetPrintRenderFlags(1));
    AddObjects(measuring.GetSlideMgr());
    // The field goes from a height of 60 to 25 and gives up 35, which takes the text from y 80 to
    // 45 and is also the part's total shrink.
    measuring.ShrinkObjectAndRecord(KTSerialKey<9>(uint64_t{1}), 1, 25, 0, 1);
    measuring.FinishPart(110, false);
    const std::vector<SlideMgr::Item> measured = measuring.GetSlideMgr().GetItems();
    EXPECT_EQ(measured[1].frame, (CoordRect{10, 45, 200, 20})) << "slid up by what the field gave up";
    EXPECT_EQ(measured[2].frame, (CoordRect{220, 10, 100, 20}));
    EXPECT_EQ(measuring.GetSlideMgr().GetTotalShrink(), 35);

    SlideMgr printing;
    // The objects go in at their unshrunk frames before the replay, so matching frames afterwards
    // can only come from the stored steps.
    AddObjects(printing);
    SlideRecorder replaying(controller, 2, 3, GetPrintRenderFlags(1));
    ASSERT_TRUE(replaying.Replay(printing));
    ASSERT_EQ(printing.GetItems().size(), measured.size());
    for (size_t i = 0; i < measured.size(); ++i)
        EXPECT_EQ(printing.GetItems()[i].frame, measured[i].frame) << i;
    EXPECT_EQ(printing.GetTotalShrink(), 35);

    // Same page setup but 4 in place of 3: steps belong to one pair of numbers, and a pair that
    // has none makes Replay return false.
    SlideRecorder otherEntry(controller, 2, 4, GetPrintRenderFlags(1));
    EXPECT_FALSE(otherEntry.Replay(printing)) << "an entry without steps is laid out live";
    controller.Reset(true);
}

// Type 3 carries the blank-record flag. The recorder gets the same kind of calls as in a live
// measuring, yet the field must keep its height of 60 and the controller must hold nothing for the
// entry.
TEST_F(SlideRecordTest, ABlankRecordSlidesNothingAndStoresNoSteps) {
    DSDocPreviewControllerBase controller(window);
    SlideRecorder blank(controller, 1, 1, GetPrintRenderFlags(3));
    AddObjects(blank.GetSlideMgr());
    blank.ShrinkObjectAndRecord(KTSerialKey<9>(uint64_t{1}), 1, 25, 0, 1);
    blank.ShrinkRepeatingFieldsAndRecord(KTSerialKey<9>(uint64_t{1}), SlideMgr::kSlideFlags, 0);
    blank.FinishPart(110, false);
    EXPECT_EQ(blank.GetSlideMgr().GetItems()[0].frame.height, 60);
    KTPosition steps;
    EXPECT_FALSE(controller.FindSlideRecords(1, 1, steps));
    controller.Reset(true);
}

TEST_F(SlideRecordTest, RepetitionsCloseUpOnlyForAFieldThatSlides) {
    DSDocPreviewControllerBase controller(window);
    SlideRecorder recorder(controller, 1, 1, GetPrintRenderFlags(1));
    SlideMgr& manager = recorder.GetSlideMgr();
    const KTSerialKey<9> field(uint64_t{7});
    // Three repetitions stacked without a gap at y 0, 20 and 40. Their own options are 0, so only
    // the repeating-fields call can move them.
    for (int16_t repetition = 1; repetition <= 3; ++repetition)
        manager.AddObject(field, repetition, {0, 20.0 * (repetition - 1), 100, 20}, 0);
    recorder.ShrinkObjectAndRecord(field, 1, 5, 0, 1);
    recorder.ShrinkRepeatingFieldsAndRecord(field, 0, 0);
    EXPECT_EQ(manager.GetItems()[1].frame.y, 20) << "no slide flags: the repetitions stay";
    // The first repetition shrank from 20 to 5 and freed 15, so the second moves from 20 to 5 and
    // the third from 40 to 25.
    recorder.ShrinkRepeatingFieldsAndRecord(field, SlideMgr::kSlideFlags, 0);
    EXPECT_EQ(manager.GetItems()[1].frame.y, 5);
    EXPECT_EQ(manager.GetItems()[2].frame.y, 25);
    KTPosition steps;
    ASSERT_TRUE(controller.FindSlideRecords(1, 1, steps));
    // Two of the three calls took effect and fill keys 0 and 1. Had the refused call been stored
    // between them, the last step would have moved on to key 2.
    EXPECT_TRUE(steps.NodeExists(KTInt32Key(1)));
    EXPECT_FALSE(steps.NodeExists(KTInt32Key(2))) << "the refused step is not stored";
    controller.Reset(true);
}

} // namespace
