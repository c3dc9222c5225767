// The program's window on the bundled solution filled with ten thousand
// contacts, arranged into pages as preview asks for them.
#include "ContactsFile.h"
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/ProDocPreviewController.h"
#include "print/PageEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using C = IDocPreviewController;

/// A half-letter page on its side within half-inch margins: ten rows of the
/// sample's list fit between its header and footer.
constexpr Quarn::CoordRect kPage{0, 0, 540, 380};

// Opens a large file in place of the fixture's own and arranges its pages directly, without going
// through the preview window. The controllers are then read back page by page.
class PaginationEndToEndTest : public DocWindowFixture {
protected:
    void OpenContacts(uint64_t count) {
        const std::string path = CopyOfSample("Paged Contacts.ovp12");
        std::string error;
        // The copy is filled while still closed; the window opened afterwards finds the records
        // already in place.
        ASSERT_TRUE(ContactsFile::Fill(path, count, error)) << error;
        Quarn::DBError opened;
        // Replaces the window the fixture provides, so the helpers below work on the large file.
        window = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path),
                                                                   opened, {}, {}, false, false, false));
        ASSERT_NE(window, nullptr);
        // The page arithmetic in the tests depends on the found set holding all the records.
        ASSERT_EQ(window->GetRowSet()->GetRowCount(), count);
    }
    void GotoLayout(const char16_t* name) {
        Quarn::KTSerialKey<9> key;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(name, key));
        ASSERT_FALSE(window->GotoLayout(key).IsError());
    }
    void ArrangeTo(DSDocPreviewControllerBase& controller, int64_t page) {
        // The page wanted is passed through the controller, not through Arrange, so it has to be
        // set before the arranger runs.
        controller.SetLastPage(page);
        controller.SetFlags(0, C::kArrangeToLast);
        DSDocPageArranger arranger(*window, controller, true);
        arranger.Arrange(0, 0, 0, 0, kPage);
        EXPECT_FALSE(arranger.GetError().IsError());
    }
    /// The page's entries: the record offset of each.
    std::vector<uint64_t> Records(IDocPreviewController& controller, int64_t page) {
        std::vector<uint64_t> records;
        Quarn::KTPosition entries;
        // A page without entries gives an empty list, which is how the tests recognise a page that
        // was not arranged.
        if (!controller.FindPageEntries(page, entries)) return records;
        // Entries are numbered from 1 without gaps; the first number that yields no bytes ends the
        // page.
        for (uint16_t index = 1;; ++index) {
            std::vector<uint8_t> bytes;
            if (entries.Get(Quarn::KTInt16Key(index), bytes) == 0) break;
            PageEntry entry;
            EXPECT_TRUE(entry.FromBytes(bytes.data(), bytes.size()));
            records.push_back(entry.rowOffset);
        }
        return records;
    }
};

TEST_F(PaginationEndToEndTest, PageOneThousandOfTheListIsArrangedAloneWithTheRecordsOnePassPutsThere) {
    OpenContacts(10'000);
    GotoLayout(u"Contact List");
    // The reference result: an arranger built with false runs through the whole document in one
    // pass. Ten rows to a page turn 10,000 records into 1,000 pages.
    DSDocPreviewControllerBase printing(window);
    DSDocPageArranger onePass(*window, printing, false);
    onePass.Arrange(0, 0, 0, 0, kPage);
    ASSERT_TRUE(printing.IsPaginationComplete());
    ASSERT_EQ(printing.GetStoredPageCount(), 1000);

    ProDocPreviewControllerWin preview(window);
    ArrangeTo(preview, 1000);
    // The count follows the highest page stored, so it reads 1000 although page 999 holds nothing.
    EXPECT_EQ(preview.GetStoredPageCount(), 1000);
    EXPECT_TRUE(Records(preview, 999).empty()) << "the pages before stay unarranged";
    // Header, ten rows, footer: the footer shows the last row.
    const std::vector<uint64_t> expected{9991, 9991, 9992, 9993, 9994, 9995, 9996, 9997, 9998, 9999, 10000, 10000};
    EXPECT_EQ(Records(printing, 1000), expected);
    EXPECT_EQ(Records(preview, 1000), expected);
    EXPECT_TRUE(preview.IsPaginationComplete()) << "page 1000 is the last";
    preview.Reset(true);
    printing.Reset(true);
}

TEST_F(PaginationEndToEndTest, TheSubSummaryLayoutArrangesEveryPageUpToTheOneAskedFor) {
    OpenContacts(10'000);
    GotoLayout(u"Contacts by Category");
    Quarn::DBSortSpec byCategory;
    // The sort field is taken from the layout's own sub-summary part, so the records are grouped
    // by exactly the field on which that part breaks.
    byCategory.AddEntry(Quarn::DBSortSpec::Entry(Quarn::DBFieldSpec(
        window->GetLayout()->GetTableAliasKey(), window->GetLayout()->GetPartList().GetPart(2)->GetBreakField().GetFieldKey())));
    ASSERT_FALSE(window->SortRecords(false, &byCategory).IsError());

    ProDocPreviewControllerWin preview(window);
    ArrangeTo(preview, 5);
    EXPECT_EQ(preview.GetStoredPageCount(), 5);
    // Unlike the plain list, where the target page was arranged alone, each page on the way must
    // have entries here: the summary parts take up room, so where a page begins is not a simple
    // multiple of the rows.
    for (int64_t page = 1; page <= 5; ++page)
        EXPECT_FALSE(Records(preview, page).empty()) << page;
    preview.Reset(true);
}

} // namespace
