// The preview page store: pages and slide records in the file's temporary
// store, the page count while pagination goes on, and the pagination flags.
#include "PrintFixture.h"

#include "dbcore/KTPosition.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/ProDocPreviewController.h"

#include <gtest/gtest.h>

namespace {

using namespace PrintTest;

class PreviewPageStoreTest : public PrintWindowTest {
protected:
    // Only the second byte carries the mark. The first is left to the controller, since Mark
    // expects kPageEntryTag there.
    void Store(IDocPreviewController& controller, int64_t page, int16_t index, uint8_t mark) {
        IDocPreviewController::PageEntryBytes entry{};
        entry[1] = mark;
        controller.StorePageEntry(page, index, entry);
    }
    /// The second byte of the page's entry, -1 when it is not there.
    int32_t Mark(IDocPreviewController& controller, int64_t page, int16_t index) {
        KTPosition entries;
        if (!controller.FindPageEntries(page, entries)) return -1;
        std::vector<uint8_t> bytes;
        if (entries.Get(KTInt16Key(static_cast<uint16_t>(index)), bytes) == 0) return -1;
        EXPECT_EQ(bytes.size(), IDocPreviewController::kPageEntrySize);
        EXPECT_EQ(bytes[0], IDocPreviewController::kPageEntryTag);
        return bytes[1];
    }
};

TEST_F(PreviewPageStoreTest, PagesStoredOutOfOrderCountToTheHighestAndReadBack) {
    DSDocPreviewControllerBase controller(window);
    Store(controller, 1, 1, 11);
    Store(controller, 1, 2, 12);
    Store(controller, 3, 1, 31);
    // Two pages are stored, but the count follows the highest number, so the gap at page 2 is
    // included.
    EXPECT_EQ(controller.GetStoredPageCount(), 3);
    EXPECT_EQ(Mark(controller, 1, 2), 12);
    EXPECT_EQ(Mark(controller, 3, 1), 31);
    EXPECT_EQ(Mark(controller, 2, 1), -1) << "a page never stored has no entries";

    IDocPreviewController::SlideRecordBytes record{};
    record[5] = 7;
    controller.StoreSlideRecord(3, 1, 0, record);
    KTPosition slides;
    // Page 3 has a record under 1 only; the second number is part of the search, so asking for 2
    // finds nothing.
    EXPECT_FALSE(controller.FindSlideRecords(3, 2, slides));
    ASSERT_TRUE(controller.FindSlideRecords(3, 1, slides));
    std::vector<uint8_t> bytes;
    // The third number given to StoreSlideRecord is the key of the record within the position
    // found.
    ASSERT_NE(slides.Get(KTInt32Key(0), bytes), 0);
    EXPECT_EQ(bytes.size(), IDocPreviewController::kSlideRecordSize);
    EXPECT_EQ(bytes[5], 7);

    // Another controller of the same file keeps pages of its own, and a reset
    // empties only this one's.
    DSDocPreviewControllerBase other(window);
    Store(other, 1, 1, 99);
    EXPECT_EQ(Mark(controller, 1, 1), 11);
    controller.Reset(true);
    EXPECT_EQ(controller.GetStoredPageCount(), 0);
    EXPECT_EQ(Mark(controller, 1, 1), -1);
    EXPECT_FALSE(controller.FindSlideRecords(3, 1, slides));
    EXPECT_EQ(Mark(other, 1, 1), 99);
    // The first controller's reset left this page in place, so it is removed here.
    other.Reset(true);
}

// Until pagination is complete, GetPageCount(false) is one above the stored count, as another page
// may follow: two stored pages give 3. Passing true gives the 2 stored pages, and once the
// complete flag is set both ways agree.
TEST_F(PreviewPageStoreTest, ThePageCountHasOneMoreWhilePaginationGoesOnAndNoneWhenFailed) {
    DSDocPreviewControllerBase controller(window);
    EXPECT_EQ(controller.GetPageCount(false), 1) << "nothing arranged yet: page 1 may come";
    Store(controller, 1, 1, 1);
    Store(controller, 2, 1, 2);
    EXPECT_EQ(controller.GetPageCount(false), 3);
    EXPECT_EQ(controller.GetPageCount(true), 2);
    controller.SetFlags(IDocPreviewController::kPaginationComplete, IDocPreviewController::kPaginationComplete);
    EXPECT_EQ(controller.GetPageCount(false), 2);

    // Moves off page 1 first, so that the fall back to page 1 after the failure can be seen.
    ASSERT_TRUE(controller.SetCurrentPage(2));
    // The mask is 0, so the flag is only added. Setting it also empties the stored pages and
    // brings the count to 0.
    controller.SetFlags(0, IDocPreviewController::kPaginationFailed);
    EXPECT_EQ(controller.GetPageCount(false), 0);
    EXPECT_EQ(controller.GetCurrentPage(), 1);
    EXPECT_EQ(controller.GetStoredPageCount(), 0);
    EXPECT_TRUE(controller.TestFlags(IDocPreviewController::kPaginationFailed)) << "the flags stay";
    controller.Reset(true);
}

// The result is the old flags without the masked bits, then joined with the new bits. A mask of 0
// therefore only adds, and 0xF with one bit leaves just that bit of the low four.
TEST_F(PreviewPageStoreTest, FlagsChangeOnlyUnderTheirMask) {
    using C = IDocPreviewController;
    struct Case {
        uint32_t before, mask, bits, after;
    };
    for (const Case c : {Case{C::kPaginationComplete | C::kPaginationResume, C::kPaginationComplete, 0,
                              C::kPaginationResume},
                         Case{C::kPaginationResume, 0, C::kArrangeToLast, C::kPaginationResume | C::kArrangeToLast},
                         Case{0xF, 0xF, C::kPaginationFailed, C::kPaginationFailed}}) {
        DSDocPreviewControllerBase controller(window);
        // Sets the starting flags through a mask wide enough to replace whatever the new
        // controller holds.
        controller.SetFlags(0xFF, c.before);
        controller.SetFlags(c.mask, c.bits);
        EXPECT_EQ(controller.GetFlags(), c.after) << c.before << " " << c.mask;
        EXPECT_EQ(controller.TestFlags(C::kArrangeToLast), (c.after & C::kArrangeToLast) != 0);
    }
}

// For printing, the stored page goes, the flags are replaced by kArrangeToLast alone and the last
// page becomes kLastPage. The preview loses only its complete flag, keeps the resume flag and its
// page, and has page 1 as its last.
TEST_F(PreviewPageStoreTest, BeginningPaginationStartsOverForPrintingButKeepsPreviewPages) {
    DSDocPreviewControllerBase printing(window);
    ProDocPreviewControllerWin preview(window);
    // The cast gives both list elements the same pointer type, without which the list's type could
    // not be deduced.
    for (DSDocPreviewControllerBase* controller : {&printing, static_cast<DSDocPreviewControllerBase*>(&preview)}) {
        Store(*controller, 1, 1, 5);
        controller->SetFlags(0xFF, IDocPreviewController::kPaginationComplete | IDocPreviewController::kPaginationResume);
        controller->BeginPagination();
    }
    EXPECT_EQ(printing.GetStoredPageCount(), 0);
    EXPECT_EQ(printing.GetFlags(), IDocPreviewController::kArrangeToLast);
    EXPECT_EQ(printing.GetLastPage(), IDocPreviewController::kLastPage);
    EXPECT_EQ(preview.GetStoredPageCount(), 1);
    EXPECT_EQ(preview.GetFlags(), IDocPreviewController::kPaginationResume);
    EXPECT_EQ(preview.GetLastPage(), 1);
    // Only the preview still holds a page at this point.
    preview.Reset(true);
}

// Storing and setting flags have no effect here. The page count is 0, where a real controller with
// nothing stored answers 1, so callers see no page to come.
TEST_F(PreviewPageStoreTest, TheNullControllerKeepsNothing) {
    NullDocPreviewController& none = NullDocPreviewController::GetShared();
    Store(none, 1, 1, 1);
    none.SetFlags(0, IDocPreviewController::kPaginationComplete);
    KTPosition position;
    EXPECT_FALSE(none.FindPageEntries(1, position));
    EXPECT_EQ(none.GetPageCount(false), 0);
    EXPECT_EQ(none.GetCurrentPage(), 0);
    EXPECT_FALSE(none.SetCurrentPage(1));
    EXPECT_FALSE(none.HasNextPage());
    EXPECT_EQ(none.GetLastPage(), IDocPreviewController::kLastPage);
}

} // namespace
