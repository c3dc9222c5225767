// Pages from records: small layouts over the contacts file, arranged into
// pages, each page read back from the store as the parts placed on it.
#include "PrintFixture.h"

#include "basekit/Task.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTPosition.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/ProDocPreviewController.h"
#include "print/PageEntry.h"
#include "print/ProDocPageArranger.h"
#include "print/SlideRecorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PrintTest;
using C = IDocPreviewController;

/// One part of a fixture layout.
struct PartDef {
    // One of LayoutPart's part type constants. It also decides in UseParts whether the part gets a
    // break field.
    int32_t type;
    double height;
    // LayoutPart option bits. A case that leaves them out gets a part without page breaks,
    // splitting or shrinking.
    uint16_t options{0};
    // How many occurrences of the part pass between two page breaks. It matters for parts that
    // break after themselves, where 0 and 1 both break after each occurrence and 3 breaks after
    // records 3 and 6.
    int16_t breakCount{0};
};

/// Stops the arrangement once it has been asked to go on a number of times.
class StoppingHandler : public TaskHandler {
public:
    explicit StoppingHandler(int32_t answers) : mAnswers(answers) {}
    // The count drops with each question, so StoppingHandler(2) answers yes, yes, no, and keeps
    // answering no afterwards.
    bool Continue(Task&) override { return mAnswers-- > 0; }

private:
    int32_t mAnswers;
};

// Six contacts in a window on the form layout. A test swaps in its own parts with UseParts,
// arranges them, and compares pages either as text through Page or byte for byte through
// EntryBytes.
class PageArrangerTest : public PrintWindowTest {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        // Six contacts: three without a city, then Bern, Bern, Chur.
        const std::vector<std::pair<const char16_t*, const char16_t*>> more{
            {u"Dora", u"Bern"}, {u"Emil", u"Bern"}, {u"Fritz", u"Chur"}};
        // The records are committed before the window opens, so the rows it starts with include
        // them.
        for (const auto& [name, city] : more) {
            DBRecord record(*fileUser, keys.table);
            DBData first, place;
            ASSERT_FALSE(first.SetAsText(name).IsError());
            ASSERT_FALSE(place.SetAsText(city).IsError());
            ASSERT_FALSE(record.SetFieldData(keys.firstName, first).IsError());
            ASSERT_FALSE(record.SetFieldData(keys.city, place).IsError());
            ASSERT_FALSE(record.Commit().IsError());
        }
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
        // The expected pages below name records by offsets 1 to 6, so a different row count would
        // make them all meaningless. A failed assertion here keeps the test body from running.
        ASSERT_EQ(window->GetRowSet()->GetRowCount(), 6u);
    }

    /// The window's layout holds just these parts; sub-summaries break on City.
    void UseParts(const std::vector<PartDef>& parts, uint64_t flags = 0, int16_t columns = 1,
                  double columnWidth = 0) {
        // Changes the window's own layout in place, so a test calls it before arranging and again
        // for each case. Flags and columns are set on each call too, so nothing carries over from
        // the case before. It returns void because the ASSERT macros need that.
        OVLayout* layout = window->GetLayout();
        layout->GetPartList().RemoveAll();
        for (const PartDef& def : parts) {
            LayoutPart part(def.type, def.height, def.options);
            part.SetBreakCount(def.breakCount);
            // The break field is City whether or not the rows are sorted by it. A test that wants
            // the groups printed has to call SortByCity as well.
            if (def.type == LayoutPart::kLeadingSubSummaryPart || def.type == LayoutPart::kTrailingSubSummaryPart)
                part.SetBreakField(DBFieldSpec(keys.occurrence, keys.city));
            ASSERT_FALSE(layout->GetPartList().AddPart(part).IsError());
        }
        layout->SetLayoutFlags(flags);
        layout->SetColumns(columns, columnWidth);
    }
    // Records without a city sort first, so the rows keep their offsets and fall into three
    // groups: 1 to 3, 4 to 5, and 6.
    void SortByCity() {
        DBSortSpec sortSpec;
        sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(keys.occurrence, keys.city)));
        ASSERT_FALSE(window->SortRecords(false, &sortSpec).IsError());
    }

    /// A page as text: "#n" with the page number the window counts, then
    /// each entry as its part's letter, its record's offset, "@" its y, "+"
    /// what earlier pages printed of it, "|x" its left edge when not 0.
    std::string Page(IDocPreviewController& controller, int64_t page) {
        // The part's type is the index into these letters, so their order has to follow the
        // numeric order of the part types, from title header to title footer. Capital and small
        // letters tell pairs apart: g and G are the leading and trailing grand summary, F and f
        // the footer and title footer.
        static const char kLetters[] = "THgsBSGFf";
        std::ostringstream text;
        KTPosition entries;
        // A page that was not arranged reads "none", which keeps it apart from a stored page
        // without entries, which reads as an empty string.
        if (!controller.FindPageEntries(page, entries)) return "none";
        for (int16_t index = 1;; ++index) {
            std::vector<uint8_t> bytes;
            // Entries are keyed 1, 2, 3 and so on without gaps, so the first missing key ends the
            // page.
            if (entries.Get(KTInt16Key(static_cast<uint16_t>(index)), bytes) == 0) break;
            PageEntry entry;
            EXPECT_TRUE(entry.FromBytes(bytes.data(), bytes.size()));
            // The printed number comes from the entry and can differ from the page's place in the
            // store: after a restart the third stored page reads "#1".
            if (index == 1) text << "#" << entry.pageNumber;
            // An entry without a part is the footer place of a layout that has no footer for that
            // page. It shows as "-" at the y where the content ended, and it is absent when the
            // content fills the page exactly.
            const LayoutPart* part = window->GetLayout()->GetPartList().GetPart(entry.partIndex);
            text << " " << (part ? kLetters[part->GetType()] : '-') << entry.rowOffset << "@" << entry.y.Value();
            if (entry.printed > 0) text << "+" << entry.printed.Value();
            if (entry.destination.x != 0) text << "|" << entry.destination.x.Value();
        }
        return text.str();
    }
    std::vector<std::string> StoredPages(IDocPreviewController& controller) {
        std::vector<std::string> pages;
        // The stored count is the highest page reached, so pages skipped on the way to it come out
        // as "none".
        for (int64_t page = 1; page <= controller.GetStoredPageCount(); ++page)
            pages.push_back(Page(controller, page));
        return pages;
    }
    /// Every page in one pass, as printing arranges them.
    std::vector<std::string> PaginateAll(double pageHeight, DBError* error = nullptr) {
        // A new controller for each call, so no checkpoint or page of an earlier layout is picked
        // up. The pages are turned into text before the reset, and the caller holds plain strings.
        DSDocPreviewControllerBase controller(window);
        DSDocPageArranger arranger(*window, controller, false);
        // The four zeros are the margins; the rectangle is x, y, width and height.
        arranger.Arrange(0, 0, 0, 0, {0, 0, 400, pageHeight});
        if (error) *error = arranger.GetError();
        std::vector<std::string> pages = StoredPages(controller);
        controller.Reset(true);
        return pages;
    }
    // The stored bytes of all the page's entries, end to end. Comparing them catches differences
    // that the text from Page leaves out, such as heights or row keys. A page that is not stored
    // gives no bytes.
    std::vector<uint8_t> EntryBytes(IDocPreviewController& controller, int64_t page) {
        std::vector<uint8_t> all;
        KTPosition entries;
        if (!controller.FindPageEntries(page, entries)) return all;
        for (uint16_t index = 1;; ++index) {
            std::vector<uint8_t> bytes;
            if (entries.Get(KTInt16Key(index), bytes) == 0) break;
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    }
    /// Asks a preview controller for the page, as preview navigation does.
    void ArrangeTo(DSDocPreviewControllerBase& controller, int64_t page, double pageHeight,
                   DBError* error = nullptr) {
        // The wanted page is set on the controller before Arrange runs, as Arrange itself takes no
        // page number. The arranger is new on each call, so whatever lets a later call go on from
        // an earlier one is held by the controller.
        controller.SetLastPage(page);
        controller.SetFlags(0, C::kArrangeToLast);
        DSDocPageArranger arranger(*window, controller, true);
        arranger.Arrange(0, 0, 0, 0, {0, 0, 400, pageHeight});
        if (error) *error = arranger.GetError();
    }
};

using Pages = std::vector<std::string>;
// Short names for the case tables, in the same order as the letters in Page.
constexpr int32_t kTitleHeader = LayoutPart::kTitleHeaderPart;
constexpr int32_t kHeader = LayoutPart::kHeaderPart;
constexpr int32_t kLeadingGrand = LayoutPart::kLeadingGrandSummaryPart;
constexpr int32_t kLeadingSub = LayoutPart::kLeadingSubSummaryPart;
constexpr int32_t kBody = LayoutPart::kBodyPart;
constexpr int32_t kTrailingSub = LayoutPart::kTrailingSubSummaryPart;
constexpr int32_t kTrailingGrand = LayoutPart::kTrailingGrandSummaryPart;
constexpr int32_t kFooter = LayoutPart::kFooterPart;
constexpr int32_t kTitleFooter = LayoutPart::kTitleFooterPart;

// Each case fixes the part heights and the page height, so the expected y values can be added up
// by hand. Headers carry the offset of the first record on their page, footers that of the last.
TEST_F(PageArrangerTest, UnsortedLayoutsPaginateAsTheirPartsAsk) {
    struct Case {
        const char* name;
        std::vector<PartDef> parts;
        double pageHeight;
        Pages pages;
    };
    const uint16_t before = LayoutPart::kPageBreakBeforeOption;
    const uint16_t after = LayoutPart::kPageBreakAfterOption;
    const uint16_t mayBreak = LayoutPart::kAllowBreakOption;
    // Discarding the remainder is combined with the right to break: the part is cut at the page
    // end and the rest is dropped, so a body of 150 on a page of 100 prints its first 100 points.
    const uint16_t discard = LayoutPart::kDiscardRemainderOption | mayBreak;
    // In the first case the footer takes the last 20 of 100 points, leaving 20 to 80 for bodies of
    // 30: two a page, at 20 and 50. In the title case page 1 has room from 40 to 90, which holds
    // one body. In the last case the title header leaves 10 points, under the 18 needed to split,
    // so record 1 moves whole to page 2 while the footer place at 90 still names it.
    const Case cases[] = {
        {"header and footer stand in for the title parts",
         {{kHeader, 20}, {kBody, 30}, {kFooter, 20}},
         100,
         {"#1 H1@0 B1@20 B2@50 F2@80", "#2 H3@0 B3@20 B4@50 F4@80", "#3 H5@0 B5@20 B6@50 F6@80"}},
        {"title header and footer on page 1 only",
         {{kTitleHeader, 40}, {kHeader, 20}, {kBody, 30}, {kFooter, 20}, {kTitleFooter, 10}},
         100,
         {"#1 T1@0 B1@40 f1@90", "#2 H2@0 B2@20 B3@50 F3@80", "#3 H4@0 B4@20 B5@50 F5@80",
          "#4 H6@0 B6@20 F6@80"}},
        {"grand summaries lead and trail; without a footer part the footer place spans to the bottom",
         {{kLeadingGrand, 25}, {kBody, 30}, {kTrailingGrand, 25}},
         100,
         {"#1 g1@0 B1@25 B2@55 -2@85", "#2 B3@0 B4@30 B5@60 -5@90", "#3 B6@0 G6@30 -6@55"}},
        {"a break before at the content top gives no empty page",
         {{kHeader, 10}, {kBody, 20, before}},
         100,
         {"#1 H1@0 B1@10 -1@30", "#2 H2@0 B2@10 -2@30", "#3 H3@0 B3@10 -3@30", "#4 H4@0 B4@10 -4@30",
          "#5 H5@0 B5@10 -5@30", "#6 H6@0 B6@10 -6@30"}},
        {"break after every 0th occurrence is after each",
         {{kBody, 20, after, 0}},
         100,
         {"#1 B1@0 -1@20", "#2 B2@0 -2@20", "#3 B3@0 -3@20", "#4 B4@0 -4@20", "#5 B5@0 -5@20", "#6 B6@0 -6@20"}},
        {"break after every occurrence",
         {{kBody, 20, after, 1}},
         100,
         {"#1 B1@0 -1@20", "#2 B2@0 -2@20", "#3 B3@0 -3@20", "#4 B4@0 -4@20", "#5 B5@0 -5@20", "#6 B6@0 -6@20"}},
        {"break after every third occurrence",
         {{kBody, 20, after, 3}},
         100,
         {"#1 B1@0 B2@20 B3@40 -3@60", "#2 B4@0 B5@20 B6@40 -6@60"}},
        // The form's texts lie in the body: a line the break at 100 would cut
        // (or that starts on it) waits for the next page, which takes the
        // part up that much earlier: a point for City's label at 100 on the
        // first page, ten for First Name's line from 91 on the fifth.
        {"a part taller than the page is split over pages, the next one starting below its end",
         {{kHeader, 10}, {kBody, 190, mayBreak}, {kFooter, 10}},
         110,
         {"#1 H1@0 B1@10 F1@100", "#2 H1@0 B1@10+89 F1@100", "#3 H1@0 B1@10+179 B2@21 F2@100",
          "#4 H2@0 B2@10+79 F2@100", "#5 H2@0 B2@10+169 B3@31 F3@100", "#6 H3@0 B3@10+59 F3@100",
          "#7 H3@0 B3@10+149 B4@51 F4@100", "#8 H4@0 B4@10+49 F4@100", "#9 H4@0 B4@10+139 B5@61 F5@100",
          "#10 H5@0 B5@10+39 F5@100", "#11 H5@0 B5@10+129 B6@71 F6@100", "#12 H6@0 B6@10+29 F6@100",
          "#13 H6@0 B6@10+119 F6@100"}},
        {"with discard only the first page of a split part prints",
         {{kBody, 150, discard}},
         100,
         {"#1 B1@0", "#2 B2@0", "#3 B3@0", "#4 B4@0", "#5 B5@0", "#6 B6@0"}},
        {"page 1 with less than 18 points is not split",
         {{kTitleHeader, 90}, {kBody, 50, mayBreak}},
         100,
         {"#1 T1@0 -1@90", "#2 B1@0 B2@50", "#3 B3@0 B4@50", "#4 B5@0 B6@50"}},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name
        // tells which one failed.
        UseParts(c.parts);
        EXPECT_EQ(PaginateAll(c.pageHeight), c.pages) << c.name;
    }
}

// A leading sub-summary carries the first record of its group and a trailing one the last, so s1
// and S3 enclose records 1 to 3.
TEST_F(PageArrangerTest, SortedLayoutsSummariseEachGroupOfTheSortField) {
    SortByCity();
    struct Case {
        const char* name;
        std::vector<PartDef> parts;
        double pageHeight;
        Pages pages;
    };
    const uint16_t restart = LayoutPart::kRestartPageNumbersOption;
    // In the second case s4 would fit at 60 and end at 75, but record 4 would then end at 90 on a
    // page of 85, so both move on. In the third, S3 restarts the numbers without ending its page:
    // records 4 and 5 follow it on page 2, which keeps its number, and the page after it is
    // numbered 1.
    const Case cases[] = {
        {"leading and trailing sub-summaries around each city's records",
         {{kLeadingSub, 10}, {kBody, 10}, {kTrailingSub, 5}, {kTrailingGrand, 5}},
         200,
         {"#1 s1@0 B1@10 B2@20 B3@30 S3@40 s4@45 B4@55 B5@65 S5@75 s6@80 B6@90 S6@100 G6@105 -6@110"}},
        {"a leading sub-summary whose first record does not fit moves with it",
         {{kLeadingSub, 15}, {kBody, 15}},
         85,
         {"#1 s1@0 B1@15 B2@30 B3@45 -3@60", "#2 s4@0 B4@15 B5@30 s6@45 B6@60 -6@75"}},
        {"restarting numbers after a sub-summary makes the next page 1",
         {{kHeader, 10}, {kBody, 20}, {kTrailingSub, 10, restart}},
         70,
         {"#1 H1@0 B1@10 B2@30 B3@50", "#2 H3@0 S3@10 B4@20 B5@40 S5@60", "#1 H6@0 B6@10 S6@30 -6@40"}},
    };
    for (const Case& c : cases) {
        UseParts(c.parts);
        EXPECT_EQ(PaginateAll(c.pageHeight), c.pages) << c.name;
    }
}

// Leaving such a part out must also leave its breaks out, so both halves expect the plain list of
// six bodies with the footer place at 60.
TEST_F(PageArrangerTest, SubSummariesOutsideTheSortOrderOrBeyondFiftyLevelsAreLeftOut) {
    UseParts({{kBody, 10}, {kTrailingSub, 5}});
    DBSortSpec byName;
    byName.AddEntry(DBSortSpec::Entry(DBFieldSpec(keys.occurrence, keys.firstName)));
    ASSERT_FALSE(window->SortRecords(false, &byName).IsError());
    EXPECT_EQ(PaginateAll(200), Pages{"#1 B1@0 B2@10 B3@20 B4@30 B5@40 B6@50 -6@60"});

    // City as the 51st level: the part is not printed, and no break below it counts.
    DBSortSpec deep;
    // Fifty entries on the first name put City at position 51, one past the deepest level that
    // prints.
    for (uint64_t n = 0; n < 50; ++n)
        deep.AddEntry(DBSortSpec::Entry(DBFieldSpec(keys.occurrence, keys.firstName)));
    deep.AddEntry(DBSortSpec::Entry(DBFieldSpec(keys.occurrence, keys.city)));
    DBRowSet* rows = window->GetRowSet();
    // The rows are handed back unchanged together with the deep sort order, instead of going
    // through SortRecords.
    rows->SetRows(rows->GetRows(), deep);
    DSDocPreviewControllerBase controller(window);
    DSDocPageArranger arranger(*window, controller, false);
    arranger.Arrange(0, 0, 0, 0, {0, 0, 400, 200});
    // The part table still reaches slot 51 although the part prints nothing. Reading that slot
    // needs the arranger itself, so PaginateAll is not used here.
    EXPECT_EQ(arranger.GetHighestPartSlot(), 51);
    EXPECT_EQ(StoredPages(controller), Pages{"#1 B1@0 B2@10 B3@20 B4@30 B5@40 B6@50 -6@60"});
    controller.Reset(true);
}

// Under the header 65 points remain, enough for two rows of 30 in two columns, so four records fit
// on page 1. Across, record 2 stands beside record 1 at x 150; down, it stands below it. On the
// last page the downward order leaves records 5 and 6 both in the first column.
TEST_F(PageArrangerTest, ColumnsFillAcrossOrDown) {
    struct Case {
        uint64_t flags;
        Pages pages;
    };
    const uint64_t columns = OVLayout::kPrintColumnsFlag;
    const Case cases[] = {
        {columns, {"#1 H1@0 B1@10 B2@10|150 B3@40 B4@40|150 -4@70", "#2 H5@0 B5@10 B6@10|150 -6@40"}},
        {columns | OVLayout::kColumnsDownFlag,
         {"#1 H1@0 B1@10 B2@40 B3@10|150 B4@40|150 -4@70", "#2 H5@0 B5@10 B6@40 -6@70"}},
    };
    for (const Case& c : cases) {
        UseParts({{kHeader, 10}, {kBody, 30}}, c.flags, 2, 150);
        EXPECT_EQ(PaginateAll(75), c.pages) << c.flags;
    }
}

// On a page of 100, header and footer of 40 and 42 leave 18 points, which is too little, while 40
// and 41 leave 19, which is enough. In the column case 30 points remain for a body of 40; without
// the column flag those heights are accepted.
TEST_F(PageArrangerTest, PagesTooSmallFailBeforeAnyPageIsArranged) {
    struct Case {
        std::vector<PartDef> parts;
        uint64_t flags;
        int32_t error;
    };
    const Case cases[] = {
        {{{kHeader, 40}, {kBody, 10}, {kFooter, 42}}, 0, DSDocPageArranger::kPageTooSmall},
        {{{kHeader, 40}, {kBody, 10}, {kFooter, 41}}, 0, 0},
        {{{kHeader, 40}, {kBody, 40}, {kFooter, 30}}, OVLayout::kPrintColumnsFlag,
         DSDocPageArranger::kBodyTallerThanColumn},
    };
    for (const Case& c : cases) {
        UseParts(c.parts, c.flags, 2, 150);
        DSDocPreviewControllerBase controller(window);
        DSDocPageArranger arranger(*window, controller, false);
        arranger.Arrange(0, 0, 0, 0, {0, 0, 400, 100});
        EXPECT_EQ(arranger.GetError().GetError(), c.error);
        // The failure is also left on the controller as a flag, and the case that passes must not
        // set it.
        EXPECT_EQ(controller.TestFlags(C::kPaginationFailed), c.error != 0);
        if (c.error) {
            EXPECT_EQ(controller.GetPageCount(false), 0);
            EXPECT_EQ(controller.GetStoredPageCount(), 0);
        }
        controller.Reset(true);
    }
}

// The content area is 60 points high. Page 1 takes the sub-summary and records 1 and 2 (10 + 20 +
// 20), so its checkpoint lies inside a city group and has to carry the state of the breaks as well
// as the record.
TEST_F(PageArrangerTest, ThePageAfterTheLastOneStoredContinuesFromTheCheckpoint) {
    SortByCity();
    UseParts({{kHeader, 10}, {kLeadingSub, 10}, {kBody, 20}, {kTrailingSub, 10}, {kFooter, 10}});
    DSDocPreviewControllerBase printing(window);
    DSDocPageArranger all(*window, printing, false);
    all.Arrange(0, 0, 0, 0, {0, 0, 400, 80});
    // The one-pass result is the reference for the rest of the test, so it has to be complete
    // before anything is compared with it.
    ASSERT_TRUE(printing.IsPaginationComplete());
    const int64_t count = printing.GetStoredPageCount();
    ASSERT_GT(count, 3);

    ProDocPreviewControllerWin preview(window);
    for (int64_t page = 1; page <= count; ++page) {
        ArrangeTo(preview, page, 80);
        EXPECT_EQ(preview.GetStoredPageCount(), page);
        EXPECT_EQ(EntryBytes(preview, page), EntryBytes(printing, page)) << page;
    }
    // Asking for a page past the end adds no page; it completes the pagination and settles the
    // page count.
    ArrangeTo(preview, count + 1, 80);
    EXPECT_TRUE(preview.IsPaginationComplete());
    EXPECT_EQ(preview.GetPageCount(false), count);

    // Sub-summaries keep the ordered road: page 3 asked with one page stored
    // arranges pages 2 and 3.
    ProDocPreviewControllerWin jump(window);
    ArrangeTo(jump, 1, 80);
    ArrangeTo(jump, 3, 80);
    EXPECT_EQ(jump.GetStoredPageCount(), 3);
    // The stored count would be 3 even if page 3 had been arranged alone, so it is page 2's
    // entries that show the pages were arranged in order.
    EXPECT_EQ(EntryBytes(jump, 2), EntryBytes(printing, 2));
    EXPECT_EQ(EntryBytes(jump, 3), EntryBytes(printing, 3));
    // The casts give the braced list a single element type, without which the loop variable's type
    // cannot be deduced.
    for (DSDocPreviewControllerBase* controller : {&printing, static_cast<DSDocPreviewControllerBase*>(&preview),
                                                   static_cast<DSDocPreviewControllerBase*>(&jump)})
        controller->Reset(true);
}

TEST_F(PageArrangerTest, CancellingKeepsThePagesArrangedSoFar) {
    // A body that may break keeps the page-by-page road.
    UseParts({{kHeader, 10}, {kBody, 30, LayoutPart::kAllowBreakOption}, {kFooter, 10}});
    const Pages whole = PaginateAll(80);
    // Header and footer leave 60 of 80 points, two bodies of 30 a page, so six records make three
    // pages.
    ASSERT_EQ(whole.size(), 3u);

    ProDocPreviewControllerWin controller(window);
    // Two yes answers carry the arrangement through one page; the third question stops it.
    StoppingHandler stopAfterOnePage(2);
    TaskHandler::SetDefault(&stopAfterOnePage);
    DBError error;
    ArrangeTo(controller, C::kLastPage, 80, &error);
    // The default handler is shared by later arrangements and points at a local object here, so it
    // is taken back before the next call and before the test ends.
    TaskHandler::SetDefault(nullptr);
    EXPECT_EQ(error.GetError(), DSDocPageArranger::kCancelled);
    EXPECT_FALSE(controller.IsPaginationComplete());
    // The page under way when the answer was no is not stored, so the store holds whole pages.
    EXPECT_EQ(StoredPages(controller), Pages{whole[0]});

    // The next call goes on from the checkpoint to the end.
    ArrangeTo(controller, C::kLastPage, 80, &error);
    EXPECT_FALSE(error.IsError());
    EXPECT_TRUE(controller.IsPaginationComplete());
    EXPECT_EQ(StoredPages(controller), whole);
    controller.Reset(true);
}

// When all records print at the same height, the first record of a page can be calculated, so a
// distant page can be arranged without those before it. The one-pass result is what each lone page
// must match.
TEST_F(PageArrangerTest, APageOfAUniformLayoutIsArrangedAloneAsOnePassArrangesIt) {
    // The list layout's objects neither slide nor hide; five hundred rows.
    ASSERT_FALSE(window->GotoLayout(keys.listLayout).IsError());
    std::vector<uint64_t> serials(500);
    for (uint64_t n = 0; n < serials.size(); ++n)
        serials[n] = n + 1;
    // Far more rows than the fixture has records, set by serial number, so that pages lie well
    // apart.
    window->GetRowSet()->SetSerials(serials);
    struct Case {
        std::vector<PartDef> parts;
        double pageHeight;
    };
    // In the first case 150 points hold six bodies of 24, so 500 rows make 84 pages with two
    // records on the last. In the second, page 1 loses 150 points to the title parts and the grand
    // summary and holds two bodies, so later pages start from a different count. In the third,
    // three bodies of 33.3 only just reach 99.9, a fit that rounding can tip, and both ways have
    // to decide it alike.
    const Case cases[] = {
        {{{kHeader, 30}, {kBody, 24}, {kFooter, 20}}, 200},
        {{{kTitleHeader, 60}, {kHeader, 30}, {kLeadingGrand, 50}, {kBody, 24}, {kTrailingGrand, 100}, {kFooter, 20},
          {kTitleFooter, 40}},
         200},
        {{{kBody, 33.3}, {kTrailingGrand, 70}}, 99.9},
    };
    for (const Case& c : cases) {
        UseParts(c.parts);
        DSDocPreviewControllerBase printing(window);
        DSDocPageArranger all(*window, printing, false);
        all.Arrange(0, 0, 0, 0, {0, 0, 400, c.pageHeight});
        ASSERT_TRUE(printing.IsPaginationComplete());
        const int64_t count = printing.GetStoredPageCount();
        ASSERT_GT(count, 10);
        // The first two pages, one in the middle and the last two, where title parts and the
        // trailing summary change how many records fit.
        for (const int64_t page : {int64_t{1}, int64_t{2}, int64_t{7}, count - 1, count}) {
            ProDocPreviewControllerWin preview(window);
            ArrangeTo(preview, page, c.pageHeight);
            // The stored count is the number of the page reached, even though the one before it
            // has no entries.
            EXPECT_EQ(preview.GetStoredPageCount(), page);
            KTPosition before;
            EXPECT_FALSE(preview.FindPageEntries(page - 1, before)) << "the pages before stay unarranged";
            EXPECT_EQ(EntryBytes(preview, page), EntryBytes(printing, page)) << page;
            // The page after it goes on from its checkpoint.
            if (page < count) {
                // A page arranged alone must leave a checkpoint as good as one reached in order.
                ArrangeTo(preview, page + 1, c.pageHeight);
                EXPECT_EQ(EntryBytes(preview, page + 1), EntryBytes(printing, page + 1)) << page + 1;
            }
            preview.Reset(true);
        }
        // The last page is known at once from the number of records.
        ProDocPreviewControllerWin preview(window);
        ArrangeTo(preview, C::kLastPage, c.pageHeight);
        EXPECT_TRUE(preview.IsPaginationComplete());
        EXPECT_EQ(preview.GetPageCount(false), count);
        EXPECT_EQ(EntryBytes(preview, count), EntryBytes(printing, count));
        preview.Reset(true);
        printing.Reset(true);
    }
}

// Three bodies of 30 fill a page of 90, so the fourth row, the one with the large serial, begins
// page 2 and its key is what the checkpoint after page 1 has to keep.
TEST_F(PageArrangerTest, ACheckpointResumesAtARecordWhoseKeyIsLong) {
    UseParts({{kBody, 30}});
    // A serial above 2^32 makes a row key of ten bytes.
    const uint64_t big = (uint64_t{1} << 33) + 5;
    DBRowSet* rows = window->GetRowSet();
    rows->SetSerials({1, 2, 3, big, 4, 5});
    ASSERT_EQ(rows->GetRowKey(4).GetLength(), 9);
    ProDocPreviewControllerWin preview(window);
    ArrangeTo(preview, 1, 90);
    ArrangeTo(preview, 2, 90);
    KTPosition entries;
    ASSERT_TRUE(preview.FindPageEntries(2, entries));
    std::vector<uint8_t> bytes;
    ASSERT_NE(entries.Get(KTInt16Key(1), bytes), 0);
    PageEntry first;
    ASSERT_TRUE(first.FromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(first.rowOffset, 4u);
    // The whole serial is compared, so a key cut short in the checkpoint or in the entry would
    // show here.
    EXPECT_EQ(KTSerialKey<9>(first.rowKey).GetValue(), big);
    preview.Reset(true);
}

/// A body that follows its record: the City field gives up its room when
/// empty, and the text below it slides up and lets the body shrink.
class MeasuredPartTest : public PageArrangerTest {
protected:
    void SetUp() override {
        PageArrangerTest::SetUp();
        // The form's own objects are removed so that the two added below alone decide the body's
        // height. Both objects are placed in layout coordinates: the body starts at 10 under the
        // header, so City lies 2 and the text 15 points below the body's top.
        OVLayout* layout = window->GetLayout();
        layout->GetObjectStore().RemoveAll();
        UseParts({{kHeader, 10}, {kBody, 60, LayoutPart::kShrinkToContentOption}});
        city = &layout->AddFieldObject(DBFieldSpec(keys.occurrence, keys.city), {10, 12, 200, 10});
        city->SetFlag(SlideMgr::kSlideUp | SlideMgr::kShrinkPart, true);
        below = &layout->AddTextObject(u"end", {10, 25, 100, 12});
        below->SetFlag(SlideMgr::kSlideUp | SlideMgr::kShrinkPart, true);
    }
    /// The body's objects as they stand before sliding.
    void AddObjects(SlideMgr& manager) const {
        manager.AddObject(city->GetKey(), 1, city->GetBounds(), city->GetFlags() & 0x70);
        manager.AddObject(below->GetKey(), 1, below->GetBounds(), below->GetFlags() & 0x70);
    }
    // Gives a default entry when the page or the index is not stored. Index 1 is the header, so a
    // page's first body is index 2.
    PageEntry Entry(IDocPreviewController& controller, int64_t page, uint16_t index) {
        PageEntry entry;
        KTPosition entries;
        std::vector<uint8_t> bytes;
        if (controller.FindPageEntries(page, entries) && entries.Get(KTInt16Key(index), bytes) != 0) {
            EXPECT_TRUE(entry.FromBytes(bytes.data(), bytes.size()));
        }
        return entry;
    }

    // Both point at objects in the layout's store. UseParts replaces the parts and leaves the
    // objects alone, so they stay usable across cases.
    LayoutObject* city{nullptr};
    LayoutObject* below{nullptr};
};

TEST_F(MeasuredPartTest, ABodyMeasuredByItsContentsShrinksForRecordsWithoutAValue) {
    // Records 1 to 3 have no city: their bodies print 50 high; the others 60.
    const Pages pages{"#1 H1@0 B1@10 B2@60 -2@110", "#2 H3@0 B3@10 B4@60 -4@120", "#3 H5@0 B5@10 B6@70"};
    DSDocPreviewControllerBase printing(window);
    DSDocPageArranger all(*window, printing, false);
    all.Arrange(0, 0, 0, 0, {0, 0, 400, 130});
    EXPECT_EQ(StoredPages(printing), pages);
    EXPECT_EQ(Entry(printing, 1, 2).destination.height, 50);
    EXPECT_EQ(Entry(printing, 2, 3).destination.height, 60);

    // Replaying a body's steps gives the geometry its measuring produced.
    struct Case {
        int64_t page;
        int16_t entry;
        double shrink;
        double textTop;
    };
    // Entries 2 of pages 1 and 2 are records 1 and 3, without a city: they shrink by 10 and the
    // text rises from 25 to 15. Entry 3 of page 2 is record 4, whose city keeps everything in
    // place.
    for (const Case c : {Case{1, 2, 10, 15}, Case{2, 2, 10, 15}, Case{2, 3, 0, 25}}) {
        // Each case needs a fresh manager holding the unslid objects, since the replay applies the
        // stored steps to them.
        SlideMgr replayed;
        AddObjects(replayed);
        SlideRecorder recorder(printing, c.page, c.entry, GetPrintRenderFlags(1));
        ASSERT_TRUE(recorder.Replay(replayed)) << c.page << "/" << c.entry;
        EXPECT_EQ(replayed.GetTotalShrink(), c.shrink) << c.page << "/" << c.entry;
        EXPECT_EQ(replayed.GetItems()[1].frame.y, c.textTop) << c.page << "/" << c.entry;
    }
    SlideMgr header;
    EXPECT_FALSE(SlideRecorder(printing, 1, 1, GetPrintRenderFlags(1)).Replay(header)) << "the header slides nothing";

    // Such a layout keeps the ordered road: page 3 with one page stored arranges 2 and 3.
    ProDocPreviewControllerWin preview(window);
    ArrangeTo(preview, 1, 130);
    ArrangeTo(preview, 3, 130);
    // Comparing all the pages shows page 2 was arranged on the way; a skipped page would read
    // "none".
    EXPECT_EQ(StoredPages(preview), pages);
    for (int64_t page = 1; page <= 3; ++page)
        EXPECT_EQ(EntryBytes(preview, page), EntryBytes(printing, page)) << page;
    preview.Reset(true);
    printing.Reset(true);
}

// A blank record has no city either, yet its body keeps the full 60 points rather than the 50 that
// measuring would give. One page is made, whatever the number of records in the window.
TEST_F(MeasuredPartTest, ABlankRecordPrintsTheDesignHeightAndStoresNoSteps) {
    DSDocPreviewControllerBase controller(window);
    DSDocPageArranger arranger(*window, controller, false);
    arranger.SetPrintType(DSDocPageArranger::kPrintBlank);
    arranger.Arrange(0, 0, 0, 0, {0, 0, 400, 130});
    ASSERT_EQ(controller.GetStoredPageCount(), 1);
    EXPECT_EQ(Entry(controller, 1, 2).destination.height, 60);
    KTPosition steps;
    EXPECT_FALSE(controller.FindSlideRecords(1, 2, steps));
    controller.Reset(true);
}

// A uniform layout is one whose pages may be arranged alone, so a single measured part or sliding
// object has to rule it out.
TEST_F(MeasuredPartTest, OnlyLayoutsWithoutMeasuredPartsOrSlidingObjectsAreUniform) {
    struct Case {
        const char* name;
        uint16_t bodyOptions;
        uint32_t objectFlags;
        bool uniform;
    };
    const Case cases[] = {
        {"measured body", LayoutPart::kShrinkToContentOption, 0, false},
        {"objects that slide up", 0, SlideMgr::kSlideUp, false},
        {"objects that slide left", 0, SlideMgr::kSlideLeft, false},
        {"objects that let the part shrink", 0, SlideMgr::kShrinkPart, false},
        {"fixed objects", 0, 0, true},
    };
    for (const Case& c : cases) {
        UseParts({{kHeader, 10}, {kBody, 60, c.bodyOptions}});
        for (LayoutObject* object : {city, below}) {
            // The objects are shared by all cases and start with the flags from SetUp, so the old
            // flags are cleared before the case's own are set.
            object->SetFlag(0x8270, false);
            object->SetFlag(c.objectFlags, true);
        }
        DSDocPreviewControllerBase controller(window);
        DSDocPageArranger arranger(*window, controller, true);
        // IsUniform is asked without arranging anything, so the part table is built by hand first.
        arranger.BuildPartTable();
        EXPECT_EQ(arranger.IsUniform({0, 0, 400, 130}), c.uniform) << c.name;
    }
}

TEST_F(PageArrangerTest, FacingPagesPrintAtTheirOwnSidesMargins) {
    UseParts({{kBody, 30}}, OVLayout::kFixedMarginsFlag | OVLayout::kMirroredMarginsFlag);
    // Odd pages start at B - A = 40, even pages at D - C = 15.
    const Pages pages{"#1 B1@0|40 B2@30|40 -2@60|40", "#2 B3@0|15 B4@30|15 -4@60|15",
                      "#3 B5@0|40 B6@30|40 -6@60|40"};
    DSDocPreviewControllerBase printing(window);
    DSDocPageArranger all(*window, printing, false);
    // The left edge of odd pages is the third argument less the first, 50 - 10 = 40, and that of
    // even pages the fourth less the second, 35 - 20 = 15. The footer place moves with its page.
    all.Arrange(10, 20, 50, 35, {0, 0, 400, 65});
    EXPECT_EQ(StoredPages(printing), pages);
    // Page by page from the checkpoint, each page on its own side.
    ProDocPreviewControllerWin preview(window);
    for (int64_t page = 1; page <= 3; ++page) {
        // Written out rather than calling ArrangeTo, which passes zero margins. The side has to
        // follow from the page's number, not from the order of pages within one call.
        preview.SetLastPage(page);
        preview.SetFlags(0, C::kArrangeToLast);
        DSDocPageArranger arranger(*window, preview, true);
        arranger.Arrange(10, 20, 50, 35, {0, 0, 400, 65});
    }
    EXPECT_EQ(StoredPages(preview), pages);
    preview.Reset(true);
    printing.Reset(true);
}

/// The program's arranger, with its report caught before it reaches an alert.
class CaughtReportArranger : public ProDocPageArranger {
public:
    using ProDocPageArranger::ProDocPageArranger;
    // The error codes in the order they were reported, so a test can check how often a report was
    // made as well as which one.
    std::vector<int32_t> reported;

protected:
    // The base method is not called, so the report ends here and a test run does not wait on an
    // alert.
    void ReportError(const DBError& error) override { reported.push_back(error.GetError()); }
};

// The first case leaves 18 points between header and footer and must report exactly once. The
// second has a body of 40 in 30 points of room, which is no error without columns, so the list
// stays empty.
TEST_F(PageArrangerTest, TheProgramsArrangerReportsAFailedArrangement) {
    struct Case {
        std::vector<PartDef> parts;
        std::vector<int32_t> reported;
    };
    const Case cases[] = {
        {{{kHeader, 40}, {kBody, 10}, {kFooter, 42}}, {DSDocPageArranger::kPageTooSmall}},
        {{{kHeader, 40}, {kBody, 40}, {kFooter, 30}}, {}},
    };
    for (const Case& c : cases) {
        UseParts(c.parts);
        DSDocPreviewControllerBase controller(window);
        CaughtReportArranger arranger(*window, controller, false);
        arranger.Arrange(0, 0, 0, 0, {0, 0, 400, 100});
        EXPECT_EQ(arranger.reported, c.reported);
        controller.Reset(true);
    }
}

} // namespace
