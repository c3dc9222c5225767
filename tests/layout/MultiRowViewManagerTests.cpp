/*
 * Checks how a found set becomes a column of rows: where each record lies, which rows are loaded,
 * and when a row's view may serve another record. A manager asks a source for parts, record count,
 * keys and group breaks, and a view stack asks the manager for the rows inside its load rectangle.
 * Most tests use a small source with fixed heights, so expected positions can be worked out by
 * hand; the last one runs on a real document window. The stack is given its provider first, then
 * the document bounds, then the load rectangle, which brings in the rows. Tests that add group
 * parts reset the manager before measuring.
 */
#include "layout/render/rows/MultiRowViewManager.h"

#include "DocWindowFixture.h"

#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <vector>

using Quarn::CoordRect;
using Quarn::LayoutPart;

namespace {

// The three heights differ so that a mixed-up part shows in the sums. Without group rows, the body
// of record n starts at 30 + (n - 1) * 20, so record 3 starts at 70.
constexpr double kLeading = 30;
constexpr double kBody = 20;
constexpr double kTrailing = 40;
constexpr double kWidth = 300;

// A row view that draws nothing and remembers what it was created for and which record it was last
// bound to, so a test can read back the manager's choices.
class RowView : public CVComposite, public IStackedViewObject {
public:
    explicit RowView(int32_t part, bool empty) : part(part), empty(empty) {}
    bool IsInReusePool() const override { return mInPool; }
    void SetInReusePool(bool inPool) override { mInPool = inPool; }

    int32_t part;
    bool empty;
    // Stays 0 until the view is bound; as record offsets start at 1, 0 marks a row that never got
    // a record.
    uint64_t record{0};

private:
    bool mInPool{false};
};

// A found set of records keyed 100 + offset under a layout with both grand
// summaries around an alternately styled body.
class Records : public IMultiRowViewSource {
public:
    // The parts get the indexes 0, 1 and 2 in this order, which the stack test relies on when it
    // names parts by number. The alternate styling on the body makes odd and even records rows of
    // different kinds.
    explicit Records(uint64_t count) : count(count) {
        parts.AddPart(LayoutPart::kLeadingGrandSummaryPart, kLeading);
        parts.AddPart(LayoutPart::kBodyPart, kBody, LayoutPart::kAltStylingOption);
        parts.AddPart(LayoutPart::kTrailingGrandSummaryPart, kTrailing);
    }

    const Quarn::LayoutPartList* GetPartList() const override { return &parts; }
    uint64_t GetRecordCount() const override { return count; }
    // Keys differ from offsets, so using one for the other would show: record 2 has the key 102.
    Quarn::KTSerialKey<9> GetRecordKey(uint64_t offset) const override {
        return Quarn::KTSerialKey<9>(100 + offset);
    }
    Quarn::Coord GetContentWidth() override { return kWidth; }
    bool HasNewRecordRow() const override { return newRecordRow; }
    // With held at 0 no record is held, because offsets start at 1.
    bool IsRecordHeld(uint64_t offset) override { return offset == held; }
    IView* CreateRowView(int32_t partIndex, bool emptyRow) override {
        // The view is handed out through the auto-release pool, and each creation is counted so
        // that a test can tell reuse from new views.
        auto* view = new RowView(partIndex, emptyRow);
        Viewkit::AutoReleaseView(view);
        ++created;
        return view;
    }
    void BindRowView(IView& view, const RowContext& row, bool, bool) override {
        // The cast relies on the row views of this source being made by CreateRowView above.
        static_cast<RowView&>(view).record = row.offset;
    }
    void RowViewReshown(IView&, const RowContext&) override {}
    std::vector<GroupPart> GetGroupParts() const override { return groups; }
    std::vector<int32_t> GetBreakLevels(uint64_t first, uint64_t last) const override {
        ++breakReads;
        // The entry at index i tells at which sort level record i + 2 differs from the record
        // before it, as record 1 has none before it. The levels for records first to last
        // therefore sit at first - 2 up to last - 2, and first must be at least 2. Asking for 2 to
        // 6 returns the five entries 0 to 4. Both ends are clamped to the size, so a source
        // without breaks returns an empty list.
        const auto end = breaks.begin() + std::ptrdiff_t(std::min<uint64_t>(last - 1, breaks.size()));
        return {breaks.begin() + std::ptrdiff_t(std::min<uint64_t>(first - 2, breaks.size())), end};
    }

    Quarn::LayoutPartList parts;
    std::vector<GroupPart> groups;
    std::vector<int32_t> breaks;
    mutable int breakReads{0};
    uint64_t count;
    bool newRecordRow{false};
    uint64_t held{0};
    int created{0};
};

class MultiRowViewManagerTest : public ::testing::Test {
protected:
    // Lets go of the auto-released views at the end of each test, so none are carried over into
    // the next.
    void TearDown() override { Viewkit::ForceFlushAutoReleasedViews(); }

    // Makes a new manager over count records. The manager owns the source, and records only
    // borrows it so that a test can change the data underneath. A second call replaces both, so
    // references from an earlier call must not be used again.
    MultiRowViewManager& Manager(uint64_t count) {
        auto owned = std::make_unique<Records>(count);
        // Taken before the move, which leaves owned empty.
        records = owned.get();
        manager = std::make_unique<MultiRowViewManager>(std::move(owned));
        return *manager;
    }

    Records* records{nullptr};
    std::unique_ptr<MultiRowViewManager> manager;
};

TEST_F(MultiRowViewManagerTest, DocumentRectHoldsEveryRowAndWithoutSummariesOnlyTheBodies) {
    MultiRowViewManager& rows = Manager(5);
    // Five records give 30 + 100 + 40 = 170. Without the summaries the rectangle keeps its place
    // in the document: it starts at 30, below the leading summary, and is 100 high.
    EXPECT_EQ(rows.CalcDocumentRect(true), (CoordRect{0, 0, kWidth, kLeading + 5 * kBody + kTrailing}));
    EXPECT_EQ(rows.CalcDocumentRect(false), (CoordRect{0, kLeading, kWidth, 5 * kBody}));

    // The source is changed directly and the manager is not reset, so the rectangle has to follow
    // the source's present state. The new-record row adds one more body height, which makes 190.
    records->newRecordRow = true;
    EXPECT_EQ(rows.CalcDocumentRect(true).height, kLeading + 6 * kBody + kTrailing);

    records->count = 0;
    // With no records the document is empty, although the summaries and the new-record row are
    // still switched on.
    EXPECT_EQ(rows.CalcDocumentRect(true).height, 0);
}

TEST_F(MultiRowViewManagerTest, TheExtentLimitCapsTheDocumentOfAHugeFoundSet) {
    MultiRowViewManager& rows = Manager(10'000'000);
    // Ten million bodies of 20 would reach past 200,000,000. The cap applies to the bottom edge,
    // so the rectangle with summaries and the one without end at the same place.
    rows.SetVirtualExtent(true);
    rows.SetExtentLimit(MultiRowViewManager::kVirtualExtentLimit);
    EXPECT_EQ(rows.CalcDocumentRect(true).Bottom(), MultiRowViewManager::kVirtualExtentLimit);
    EXPECT_EQ(rows.CalcDocumentRect(false).Bottom(), MultiRowViewManager::kVirtualExtentLimit);
}

TEST_F(MultiRowViewManagerTest, LoadingMeasuresNoMoreThanTheBudgetWhateverTheFoundSet) {
    // The budget is a height, so the number of records loaded at once depends on the body height
    // and not on the size of the set. It is rounded up because a row that only partly fits is
    // loaded too.
    const auto fitting = static_cast<uint64_t>(std::ceil(MultiRowViewManager::kLoadBudget / kBody));
    for (uint64_t count : {uint64_t{100}, uint64_t{1'000'000}}) {
        MultiRowViewManager& rows = Manager(count);
        ASSERT_TRUE(rows.EnsureRecordLoaded(count / 2));
        EXPECT_EQ(rows.GetFirstLoadedRecord(), count / 2) << count;
        // Loading starts at the record asked for and stops at the end of the set. Of 100 records,
        // starting at 50, at most 100 - 50 + 1 = 51 are left.
        EXPECT_EQ(rows.GetLastLoadedRecord() - rows.GetFirstLoadedRecord() + 1,
                  std::min(fitting, count - count / 2 + 1))
            << count;
        EXPECT_FALSE(rows.EnsureRecordLoaded(count / 2 + 1)) << "already loaded";
    }
}

TEST_F(MultiRowViewManagerTest, AJumpToTheMiddleLandsOnTheMiddleRecord) {
    struct Case {
        const char* what;
        bool capped;
        uint64_t record;
        double rowOffset;
    };
    // 1,000,000 records: their bodies reach 20,000,030, beyond the cap of 1,000,000.
    const Case cases[] = {
        {"every row in the document", false, 500'000, 0},
        {"a capped document: the same fraction of the set", true, 500'001, -10},
    };
    for (const Case& c : cases) {
        MultiRowViewManager& rows = Manager(1'000'000);
        if (c.capped) {
            rows.SetVirtualExtent(true);
            rows.SetExtentLimit(MultiRowViewManager::kVirtualExtentLimit);
        }
        // Capped: half of one record's share of the document past its middle,
        // which is record 500,001 entered half-way down its row.
        const CoordRect bodies = rows.CalcDocumentRect(false);
        const double share = bodies.height / 1'000'000;
        // Uncapped, this is the top of record 500,000: 30 + 499,999 * 20 = 10,000,010. Capped,
        // each record owns only about one unit of the document, so half a share past the middle
        // means half-way through record 501's counterpart in the large set, number 500,001.
        const double middle =
            c.capped ? bodies.y + bodies.height / 2 + share / 2 : kLeading + 499'999 * kBody;
        StackedRowEntry entry;
        ASSERT_TRUE(rows.GetRowAtPosition(entry, middle)) << c.what;
        const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(*entry.instanceInfo);
        EXPECT_EQ(info.GetOffset(), c.record) << c.what;
        // The offset is the row's top measured from the position asked for, so it is negative when
        // the row starts above it. Half-way down a row of 20 gives -10.
        EXPECT_NEAR(entry.offset, c.rowOffset, 0.5) << c.what;
        // The lookup also moves the loaded range, which now begins at the record it found.
        EXPECT_EQ(rows.GetFirstLoadedRecord(), c.record) << c.what;
    }
}

TEST_F(MultiRowViewManagerTest, RecordRectsTakeTheSummariesNextToTheFirstAndLastRecords) {
    MultiRowViewManager& rows = Manager(5);
    // Puts one more row after the trailing summary, which the full rectangle of the last record
    // has to include.
    records->newRecordRow = true;
    struct Case {
        uint64_t offset;
        bool bodyOnly;
        double y;
        double height;
    };
    // Record 1 takes in the leading summary, from 0 to 50. Record 5 starts at 110 and takes in its
    // body, the trailing summary and the new-record row, 20 + 40 + 20 = 80. A record in the middle
    // has only its body, and body only leaves out the neighbours in each case.
    constexpr Case kCases[] = {
        {1, false, 0, kLeading + kBody},
        {1, true, kLeading, kBody},
        {3, false, kLeading + 2 * kBody, kBody},
        {5, false, kLeading + 4 * kBody, kBody + kTrailing + kBody},
        {5, true, kLeading + 4 * kBody, kBody},
        {0, true, kLeading + 4 * kBody, kBody}, // offset 0 is the last record
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "record " << c.offset << " body only " << c.bodyOnly);
        EXPECT_EQ(rows.CalcRecordRect(c.offset, c.bodyOnly), (CoordRect{0, c.y, kWidth, c.height}));
    }
    // An offset past the last record gives an empty rectangle, even though a new-record row is
    // shown there.
    EXPECT_EQ(rows.CalcRecordRect(6, false), CoordRect{});
}

TEST_F(MultiRowViewManagerTest, StackShowsSummariesBodiesAndTheNewRecordRowWithViewsPerKind) {
    MultiRowViewManager& rows = Manager(4);
    records->newRecordRow = true;
    ScrollableViewStack stack(false);
    stack.SetProvider(&rows);
    stack.SetDocumentBounds(rows.CalcDocumentRect(true));
    // The document is 30 + 80 + 40 + 20 = 170 high, so a load rectangle of 1000 brings in every
    // row.
    stack.SetLoadRect({0, 0, kWidth, 1000});

    struct Shown {
        int32_t part;
        bool empty;
        uint64_t record;
        double y;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    for (IView* view : stack.GetLoadedViews()) {
        const auto& row = static_cast<const RowView&>(*view);
        shown.push_back({row.part, row.empty, row.record, view->GetFrame().y});
    }
    // The summaries are bound to the records next to them, the leading one to record 1 and the
    // trailing one to record 4. The new-record row uses the body part as an empty row.
    const std::vector<Shown> expected = {
        {0, false, 1, 0},
        {1, false, 1, kLeading},
        {1, false, 2, kLeading + kBody},
        {1, false, 3, kLeading + 2 * kBody},
        {1, false, 4, kLeading + 3 * kBody},
        {2, false, 4, kLeading + 4 * kBody},
        {1, true, 0, kLeading + 4 * kBody + kTrailing}, // never bound to a record
    };
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(stack.ReachedLast());
    EXPECT_EQ(rows.GetFirstLoadedRecord(), 1u);
    // The new-record row does not count as a loaded record.
    EXPECT_EQ(rows.GetLastLoadedRecord(), 4u);
}

// Six records grouped by their first sort field as 1-2, 3-5 and 6: a 15-high
// group row before each group, a 10-high one after it.
TEST_F(MultiRowViewManagerTest, GroupRowsStandBeforeAndAfterEachGroupWhereTheyTakeRoom) {
    constexpr double kLead = 15, kTrail = 10;
    MultiRowViewManager& rows = Manager(6);
    ASSERT_FALSE(records->parts.AddPart(LayoutPart::kLeadingSubSummaryPart, kLead).IsError());
    ASSERT_FALSE(records->parts.AddPart(LayoutPart::kTrailingSubSummaryPart, kTrail).IsError());
    // The indexes are looked up only after both parts are added, since adding a part can move the
    // others. The fixed numbers 0 to 2 of the plain layout are not used here.
    const int32_t lead = records->parts.FindPart(LayoutPart::kLeadingSubSummaryPart);
    const int32_t trail = records->parts.FindPart(LayoutPart::kTrailingSubSummaryPart);
    const int32_t leading = records->parts.FindPart(LayoutPart::kLeadingGrandSummaryPart);
    const int32_t body = records->parts.FindPart(LayoutPart::kBodyPart);
    const int32_t trailing = records->parts.FindPart(LayoutPart::kTrailingGrandSummaryPart);
    // Both group parts belong to sort level 1; the flag tells whether the row stands before its
    // group or after it.
    records->groups = {{lead, 1, true}, {trail, 1, false}};
    constexpr int32_t kSame = std::numeric_limits<int32_t>::max();
    // The entries stand for records 2 to 6. Level 1 at records 3 and 6 starts a new group there,
    // and kSame means no sort field changed. Record 1 opens the first group without an entry.
    records->breaks = {kSame, 1, kSame, kSame, 1};
    // Parts, groups and breaks were changed behind the manager's back, so it has to drop what it
    // knew before it measures.
    rows.Reset();

    // Three groups each add 15 + 10, so the height is 30 + 120 + 75 + 40 = 265.
    EXPECT_EQ(rows.CalcDocumentRect(true).height, kLeading + 6 * kBody + 3 * (kLead + kTrail) + kTrailing);
    // The body of record 3 starts at 30 + 15 + 40 + 10 + 15 = 110. Its full rectangle starts at
    // 95, with the leading row of its own group, and leaves the trailing row at 85 to record 2.
    EXPECT_EQ(rows.CalcRecordRect(3, true), (CoordRect{0, kLeading + kLead + 2 * kBody + kTrail + kLead, kWidth, kBody}));
    EXPECT_EQ(rows.CalcRecordRect(3, false), (CoordRect{0, kLeading + kLead + 2 * kBody + kTrail, kWidth, kLead + kBody}));

    ScrollableViewStack stack(false);
    stack.SetProvider(&rows);
    stack.SetDocumentBounds(rows.CalcDocumentRect(true));
    stack.SetLoadRect({0, 0, kWidth, 1000});
    std::vector<std::pair<int32_t, uint64_t>> shown;
    double bottom = 0;
    for (IView* view : stack.GetLoadedViews()) {
        const auto& row = static_cast<const RowView&>(*view);
        shown.emplace_back(row.part, row.record);
        // Each row must begin where the one before it ended, starting from 0, so a gap or an
        // overlap is caught at the row where it occurs.
        EXPECT_EQ(view->GetFrame().y, bottom) << "rows abut";
        bottom = view->GetFrame().Bottom();
    }
    const std::vector<std::pair<int32_t, uint64_t>> expected = {
        {leading, 1}, {lead, 1}, {body, 1}, {body, 2}, {trail, 2},  {lead, 3},  {body, 3},    {body, 4},
        {body, 5},    {trail, 5}, {lead, 6}, {body, 6}, {trail, 6}, {trailing, 6},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(bottom, rows.CalcDocumentRect(true).Bottom());

    // A position in the second group's row lands on it, in front of record 3.
    StackedRowEntry entry;
    // The group row covers 95 to 110. The position 100 falls inside it, 5 below its top, which
    // gives the offset -5.
    const double groupTop = kLeading + kLead + 2 * kBody + kTrail;
    ASSERT_TRUE(rows.GetRowAtPosition(entry, groupTop + 5));
    EXPECT_EQ(static_cast<const MultiRowViewPartViewInstanceInfo&>(*entry.instanceInfo).GetOffset(), 3u);
    EXPECT_EQ(static_cast<const MultiRowViewPartViewTypeKey&>(*entry.typeKey).GetPartIndex(), lead);
    EXPECT_EQ(entry.offset, -5);
}

// A large set grouped every ten records: only the records near the rows
// asked for are read, and a record whose sort field changed is read again,
// its group rows moving with the change.
TEST_F(MultiRowViewManagerTest, GroupChangesAreReadWhereRowsAreShownAndAgainForAChangedRecord) {
    constexpr double kLead = 15;
    constexpr uint64_t kCount = 100000;
    MultiRowViewManager& rows = Manager(kCount);
    ASSERT_FALSE(records->parts.AddPart(LayoutPart::kLeadingSubSummaryPart, kLead).IsError());
    records->groups = {{records->parts.FindPart(LayoutPart::kLeadingSubSummaryPart), 1, true}};
    constexpr int32_t kSame = std::numeric_limits<int32_t>::max();
    records->breaks.assign(kCount - 1, kSame);
    // Records 11, 21, 31 and so on open a new group. The entry for a record sits at its offset
    // less 2, so record 11 sets index 9. With the group of record 1 that makes 10,000 groups.
    for (uint64_t record = 11; record <= kCount; record += 10) records->breaks[record - 2] = 1;
    rows.Reset();

    ScrollableViewStack stack(false);
    stack.SetProvider(&rows);
    stack.SetDocumentBounds(rows.CalcDocumentRect(true));
    stack.SetLoadRect({0, 0, kWidth, 400});
    // Showing the top of the list, 400 high, may read two chunks at most, however many records the
    // set holds.
    EXPECT_LE(rows.GetGroupedRecordsRead(), 2 * MultiRowViewManager::kBreakChunk);
    // Record 5 is in the first group: no group row before it.
    const double fifth = kLeading + kLead + 4 * kBody;
    // One group row and four bodies lie above record 5: 30 + 15 + 80 = 125.
    EXPECT_EQ(rows.CalcRecordRect(5, true).y, fifth);

    // Its sort value now differs from both neighbours: a group of its own.
    records->breaks[5 - 2] = 1;
    // A record's break is stored against the one before it, so setting record 5 apart from both
    // neighbours takes two entries, its own and that of record 6.
    records->breaks[6 - 2] = 1;
    // Without this call the manager could not know that levels it has already read are out of
    // date.
    rows.NoteRecordChanged(5);
    EXPECT_EQ(rows.CalcRecordRect(5, true).y, fifth + kLead);
    // Record 5 moves from 125 to 140 for its own new group row. Record 6 has two new group rows
    // above it and starts at 125 + 20 + 30 = 175.
    EXPECT_EQ(rows.CalcRecordRect(6, true).y, fifth + kBody + 2 * kLead);
    EXPECT_EQ(rows.CalcRecordRect(4, true).y, fifth - kBody) << "the rows above stay";
    EXPECT_LE(rows.GetGroupedRecordsRead(), 2 * MultiRowViewManager::kBreakChunk);

    // A position far down reads down to it, not the whole set.
    StackedRowEntry entry;
    // Record 497 is in the group from 491, the 52nd: 52 group rows above its body.
    const double farDown = kLeading + 496 * kBody + 52 * kLead + 5;
    // The position is 30 + 9,920 + 780 + 5 = 10,735, which is 5 below the top of record 497's
    // body. Two of the 52 group rows come from the change to record 5.
    ASSERT_TRUE(rows.GetRowAtPosition(entry, farDown));
    const uint64_t reached = static_cast<const MultiRowViewPartViewInstanceInfo&>(*entry.instanceInfo).GetOffset();
    EXPECT_EQ(reached, 497u);
    EXPECT_EQ(entry.offset, -5);
    EXPECT_LT(rows.GetGroupedRecordsRead(), kCount / 10);
    // Every record read, the document holds every group row.
    const double last = rows.CalcRecordRect(kCount, true).Bottom().Value();
    EXPECT_EQ(last + kTrailing, rows.CalcDocumentRect(true).Bottom());
    // The 10,000 groups and the two added ones take 10,002 * 15 = 150,030, so the height is 30 +
    // 2,000,000 + 150,030 + 40 = 2,150,100.
    EXPECT_EQ(rows.CalcDocumentRect(true).height,
              kLeading + double(kCount) * kBody + double(kCount / 10 + 2) * kLead + kTrailing);
}

TEST_F(MultiRowViewManagerTest, ScrollingReusesPlainAndAlternateViewsOnlyForTheirOwnKind) {
    MultiRowViewManager& rows = Manager(1000);
    ScrollableViewStack stack(false);
    stack.SetProvider(&rows);
    stack.SetDocumentBounds(rows.CalcDocumentRect(true));
    const CoordRect firstScreen{0, kLeading + 10 * kBody, kWidth, 4 * kBody}; // records 11..14
    stack.SetLoadRect(firstScreen);
    // Taken after the first screen is built, so the comparison below counts only views created
    // while scrolling.
    const int made = records->created;

    // Moves down one row at a time and ends at 4,990, where record 249 is at the top.
    for (double y = firstScreen.y; y < 5000; y += kBody)
        stack.SetLoadRect({0, y, kWidth, 4 * kBody});

    // The record leaving at the top and the one entering below are two
    // apart, so each hands its view to a row of its own kind.
    EXPECT_EQ(records->created, made);
    ASSERT_FALSE(stack.GetLoadedRows().empty());
    for (const StackedRowEntry& entry : stack.GetLoadedRows()) {
        const auto& key = static_cast<const MultiRowViewPartViewTypeKey&>(*entry.typeKey);
        const auto& row = static_cast<const RowView&>(*entry.GetView());
        // The first screen showed records 11 to 14, so an offset above 200 proves that the reused
        // views were bound again.
        EXPECT_GT(row.record, 200u);
        // Even records are the alternate rows, and the key of each loaded row must agree with the
        // record its view is bound to.
        EXPECT_EQ(key.IsAltRow(), row.record % 2 == 0);
    }
}

TEST_F(MultiRowViewManagerTest, AHeldRecordsRowIsNotPooled) {
    MultiRowViewManager& rows = Manager(3);
    // While a record is held, its row view must not be given to another record; the other rows are
    // not affected.
    records->held = 2;
    const MultiRowViewPartViewInstanceInfo second(Quarn::KTSerialKey<9>(102), 2, 1);
    const MultiRowViewPartViewInstanceInfo third(Quarn::KTSerialKey<9>(103), 3, 1);
    EXPECT_FALSE(rows.CanReuseRowView(second));
    EXPECT_TRUE(rows.CanReuseRowView(third));
    records->held = 3; // the new-record row after it holds nothing
    EXPECT_TRUE(rows.CanReuseRowView(MultiRowViewPartViewInstanceInfo(Quarn::KTSerialKey<9>(), 3, 3)));
}

TEST_F(MultiRowViewManagerTest, EnsureRecordLoadedLoadsOnlyARecordOutsideTheLoadedOnes) {
    MultiRowViewManager& rows = Manager(5000);
    EXPECT_TRUE(rows.EnsureRecordLoaded(3000));
    EXPECT_EQ(rows.GetFirstLoadedRecord(), 3000u);
    // Record 3010 lies within the range loaded from 3000, so nothing is loaded and the answer is
    // false. Record 10 lies above that range and loads a new one.
    EXPECT_FALSE(rows.EnsureRecordLoaded(3010));
    EXPECT_TRUE(rows.EnsureRecordLoaded(10));

    // The set shrinks under rows that were loaded when it had 5000 records. The manager asks for a
    // correction until the rows are rebuilt from the top one.
    records->count = 20;
    EXPECT_TRUE(rows.NeedsScrollCorrection());
    rows.RebuildFromTopCursor();
    EXPECT_FALSE(rows.NeedsScrollCorrection());

    rows.Reset();
    // Offsets start at 1, so 0 means that no record is loaded.
    EXPECT_EQ(rows.GetFirstLoadedRecord(), 0u);
    EXPECT_FALSE(rows.NeedsScrollCorrection());
}

TEST(MultiRowViewPartViewTypeKey, OrdersByEmptyThenAlternateThenPartAndDescribesItself) {
    // The part indexes 3, 1 and 0 run against the expected order, so a comparison that looked at
    // the part first would fail here.
    const MultiRowViewPartViewTypeKey plain(3, false, false);
    const MultiRowViewPartViewTypeKey alternate(1, false, true);
    const MultiRowViewPartViewTypeKey empty(0, true, false);
    EXPECT_TRUE(plain.IsLess(alternate));
    EXPECT_TRUE(alternate.IsLess(empty));
    // A key is not less than itself, as a strict ordering requires.
    EXPECT_FALSE(plain.IsLess(plain));
    EXPECT_EQ(alternate.DebugDescription(),
              Quarn::unistring::FromUTF8("MultiRowViewPartViewTypeKey[index: 1 emptyRow: 0 altRow: 1]"));
}

// The window's own rows: a PartsView of the body per record, which a
// recycled view follows to its new record.
class WindowRowsTest : public DocWindowFixture {};

TEST_F(WindowRowsTest, RowsArePartsViewsOfTheBodyThatFollowTheirRecordWhenReused) {
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    const Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
    const int32_t body = parts.FindPart(LayoutPart::kBodyPart);
    ASSERT_GE(body, 0);
    const Quarn::DBRowSet* found = window->GetRowSet();
    ASSERT_NE(found, nullptr);
    ASSERT_GE(found->GetRowCount(), 3u);

    // Built on the window itself, so records, parts and row views come from the open document and
    // not from the test's own source.
    MultiRowViewManager rows(*window);
    ScrollableViewStack stack(false);
    stack.SetProvider(&rows);
    stack.SetDocumentBounds(rows.CalcDocumentRect(true));
    const CoordRect record1 = rows.CalcRecordRect(1, true);
    // The load rectangle is exactly the body of record 1, so a single row is loaded and its view
    // can be followed.
    stack.SetLoadRect({0, record1.y, record1.width, record1.height});

    ASSERT_EQ(stack.GetLoadedViews().size(), 1u);
    auto* partsView = dynamic_cast<PartsView*>(stack.GetLoadedViews().front());
    ASSERT_NE(partsView, nullptr);
    EXPECT_EQ(partsView->GetShownParts(), (std::vector<int32_t>{body}));
    ASSERT_NE(partsView->GetOwnRow(), nullptr);
    EXPECT_EQ(partsView->GetOwnRow()->offset, 1u);
    EXPECT_EQ(partsView->GetOwnRow()->key, found->GetRowKey(1));

    // Record 3 is of record 1's kind whether or not the body alternates.
    const CoordRect record3 = rows.CalcRecordRect(3, true);
    // Record 1 leaves the load rectangle as record 3 enters it, so its view becomes free for a row
    // of the same kind. Both offsets are odd, which keeps alternate styling from separating them.
    stack.SetLoadRect({0, record3.y, record3.width, record3.height});
    ASSERT_EQ(stack.GetLoadedViews().size(), 1u);
    // The same view object must come back with the offset and key of record 3; a view left on its
    // old record would show the wrong data.
    EXPECT_EQ(stack.GetLoadedViews().front(), partsView);
    EXPECT_EQ(partsView->GetOwnRow()->offset, 3u);
    EXPECT_EQ(partsView->GetOwnRow()->key, found->GetRowKey(3));
}

} // namespace
