// The views a page's parts print with, on the program's window over the
// bundled solution: one set per part type kept for the job, summaries each
// with their own, every part placed and clipped where its page entry says.
#include "ContactsFile.h"
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/PageEntry.h"
#include "print/PrintedPartViews.h"
#include "print/SlideRecorder.h"
#include "viewkit/CVComposite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutPart;

/// A letter page's printable area within half-inch margins.
constexpr CoordRect kArea{36, 36, 540, 720};

class PrintedPartViewTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        const std::string path = CopyOfSample("Printed Contacts.ovp12");
        std::string error;
        ASSERT_TRUE(ContactsFile::Fill(path, 20, error)) << error;
        Quarn::DBError opened;
        window = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), opened,
                                                                   {}, {}, false, false, false));
        ASSERT_NE(window, nullptr);
        Quarn::KTSerialKey<9> key;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contacts by Category", key));
        ASSERT_FALSE(window->GotoLayout(key).IsError());
        cursor = Quarn::RefCountedObjPtr<Quarn::DBRecordCursor>(new Quarn::DBRecordCursor(window->GetRowSet(), 1));
        top = new DSDocPrintingTopLevelView;
    }
    void TearDown() override {
        if (top) top->Release();
        DocWindowFixture::TearDown();
    }
    int16_t PartOfType(int32_t type, int32_t skip = 0) const {
        const Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
        for (int32_t index = 0; index < static_cast<int32_t>(parts.GetCount()); ++index)
            if (parts.GetPart(index)->GetType() == type && skip-- == 0) return static_cast<int16_t>(index);
        return -1;
    }
    /// The entry of a part for the record at the offset, at y on the page.
    PageEntry Entry(int16_t partIndex, uint64_t offset, double y, double height, double printed = 0) const {
        PageEntry entry;
        entry.partIndex = partIndex;
        entry.rowKey = window->GetRowSet()->GetRowKey(offset);
        entry.rowOffset = offset;
        entry.y = y;
        entry.printed = printed;
        entry.destination = {0, y, kArea.width, height};
        entry.printRecordNumber = offset;
        return entry;
    }
    PartViews Views(PartViewCache& cache, const PageEntry& entry, uint32_t flags = GetPrintRenderFlags(1)) {
        return GetPartViews(cache, entry, kArea, *window, *cursor, 0, flags, *top);
    }
    LayoutObjectViewFactory* Factory() const { return window->GetLayoutViewController()->GetObjectViewFactory(); }

    OVDocWindow* window{nullptr};
    Quarn::RefCountedObjPtr<Quarn::DBRecordCursor> cursor;
    DSDocPrintingTopLevelView* top{nullptr};
};

TEST_F(PrintedPartViewTest, EachSummaryPrintsWithItsOwnViewsWhileOtherPartsReuseTheirs) {
    // A second sub-summary on Category: both print on one page.
    const Quarn::DBFieldSpec category = window->GetLayout()->GetPartList().GetPart(2)->GetBreakField();
    LayoutPart leading(LayoutPart::kLeadingSubSummaryPart, 20, 0);
    leading.SetBreakField(category);
    ASSERT_FALSE(window->GetLayout()->GetPartList().AddPart(leading).IsError());
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    const int16_t before = PartOfType(LayoutPart::kLeadingSubSummaryPart);
    const int16_t after = PartOfType(LayoutPart::kTrailingSubSummaryPart);
    ASSERT_GE(body, 0);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);

    PartViewCache cache(Factory());
    PartViews first = Views(cache, Entry(body, 1, 100, 30));
    EXPECT_TRUE(first.fresh);
    EXPECT_FALSE(first.disposeAfterUse);
    EXPECT_EQ(cache.GetCached(LayoutPart::kBodyPart), first.set);
    EXPECT_EQ(first.set->partsView->GetShownParts(), std::vector<int32_t>{body});
    EXPECT_EQ(first.set->partsView->GetRecordID(), window->GetRowSet()->GetRowKey(1));

    PartViews summaryBefore = Views(cache, Entry(before, 1, 80, 20));
    PartViews summaryAfter = Views(cache, Entry(after, 2, 160, 30));
    for (const PartViews* summary : {&summaryBefore, &summaryAfter}) {
        EXPECT_TRUE(summary->fresh);
        EXPECT_TRUE(summary->disposeAfterUse);
        ASSERT_NE(summary->set, nullptr);
    }
    EXPECT_NE(summaryBefore.set, summaryAfter.set);
    EXPECT_EQ(summaryBefore.set->partsView->GetShownParts(), std::vector<int32_t>{before});
    EXPECT_EQ(summaryAfter.set->partsView->GetShownParts(), std::vector<int32_t>{after});
    EXPECT_EQ(cache.GetCached(LayoutPart::kLeadingSubSummaryPart), nullptr);
    EXPECT_EQ(cache.GetCached(LayoutPart::kTrailingSubSummaryPart), nullptr);

    // The next record's body takes the kept set, back under the top-level view.
    PartViews again = Views(cache, Entry(body, 2, 130, 30));
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.set, first.set);
    EXPECT_EQ(again.set->controller->GetLayoutView()->GetParent(), top);
    EXPECT_EQ(again.set->partsView->GetRecordID(), window->GetRowSet()->GetRowKey(2));
    EXPECT_EQ(again.set->controller->GetPrintRecordNumber(), 2u);
}

TEST_F(PrintedPartViewTest, APartIsPlacedWhereItsEntryPutItAndClippedToWhatThePageShows) {
    const int16_t header = PartOfType(LayoutPart::kHeaderPart);
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    // Header 50 and body 30 high in the layout.
    struct Case {
        const char* name;
        PageEntry entry;
        CoordRect clip;
        CoordRect parts;
    };
    const Case cases[] = {
        {"a body", Entry(body, 1, 100, 30), {36, 136, 540, 30}, {0, 0, 540, 30}},
        {"a body cut by the page's end", Entry(body, 1, 700, 20), {36, 736, 540, 20}, {0, 0, 540, 30}},
        {"the rest of a body continued from the page before", Entry(body, 1, 50, 12, 18), {36, 86, 540, 12},
         {0, -18, 540, 30}},
        {"a header: the clip runs to the area's bottom", Entry(header, 1, 0, 50), {36, 36, 540, 720},
         {0, 0, 540, 50}},
    };
    for (const Case& c : cases) {
        PartViewCache cache(Factory());
        PartViews views = Views(cache, c.entry);
        ASSERT_NE(views.set, nullptr) << c.name;
        EXPECT_EQ(views.set->clip->GetFrame(), c.clip) << c.name;
        EXPECT_EQ(views.set->partsView->GetFrame(), c.parts) << c.name;
        EXPECT_EQ(views.set->controller->GetLayoutView()->GetFrame(), kArea) << c.name;
    }
}

TEST_F(PrintedPartViewTest, TheLayoutViewTakesThePrintTypesRenderFlags) {
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    for (const int16_t printType : {1, 2, 3, 4, 5, 6}) {
        PartViewCache cache(Factory());
        PartViews views = Views(cache, Entry(body, 1, 0, 30), GetPrintRenderFlags(printType));
        EXPECT_EQ(views.set->controller->GetLayoutView()->GetPrintFlags(), GetPrintRenderFlags(printType))
            << printType;
        EXPECT_TRUE(views.set->controller->GetLayoutView()->IsPrinting());
    }
}

} // namespace
