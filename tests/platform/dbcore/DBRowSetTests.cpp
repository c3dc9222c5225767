/*
 * Checks a row set in its two forms: every serial up to a last one less some gaps, and an explicit
 * list of serials in a given order. Most tests build a set, change it by omitting or appending
 * rows, and hand it to ExpectRows, which compares each way of reaching a row with a plain vector.
 * Offsets count from 1, and 0 stands for no row. Copies are taken before changes to show that sets
 * which share data don't see each other's edits. No file is opened, so the serials are just
 * numbers here.
 */
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace Quarn;

namespace {

const KTSerialKey<9> kTable{uint64_t{7}};

std::vector<uint64_t> SerialsOf(const DBRowSet& rows) {
    std::vector<uint64_t> serials;
    for (uint64_t offset = 1; offset <= rows.GetRowCount(); ++offset)
        serials.push_back(rows.GetRowKey(offset).GetValue());
    return serials;
}

/// Every way to reach a row agrees with the rows expected: by offset, by key
/// (the first row of a key that is there twice), walking in order, and nothing
/// outside the set.
void ExpectRows(const DBRowSet& rows, const std::vector<uint64_t>& expected) {
    // A wrong count ends this helper at once, but the calling test goes on.
    ASSERT_EQ(rows.GetRowCount(), expected.size());
    EXPECT_EQ(rows.IsEmpty(), expected.empty());
    EXPECT_EQ(SerialsOf(rows), expected);
    std::vector<uint64_t> walked;
    rows.ForEachRow([&walked](uint64_t serial) {
        walked.push_back(serial);
        return true;
    });
    EXPECT_EQ(walked, expected);
    // Offsets 0 and count + 1 lie just outside the set and give an empty key, not an error.
    EXPECT_EQ(rows.GetRowKey(0), KTSerialKey<9>());
    EXPECT_EQ(rows.GetRowKey(expected.size() + 1), KTSerialKey<9>());
    // Each row's key and the keys beside it, which may or may not be rows.
    std::set<uint64_t> keys{0, 1, 2};
    // The neighbours catch a lookup that is off by one. The expected serials start at 1, so
    // subtracting 1 doesn't wrap below 0.
    for (uint64_t serial : expected)
        keys.insert({serial - 1, serial, serial + 1});
    for (uint64_t serial : keys) {
        // std::find stops at the first match, which gives the rule for a key listed twice. In 5,
        // 3, 9, 3, 1 the key 3 must be found at offset 2, not 4. Key 0 is no record, so its offset
        // is 0.
        const auto first = std::find(expected.begin(), expected.end(), serial);
        const uint64_t offset =
            serial && first != expected.end() ? uint64_t(first - expected.begin()) + 1 : 0;
        EXPECT_EQ(rows.FindRow(KTSerialKey<9>(serial)), offset) << "serial " << serial;
    }
}

} // namespace

TEST(DBRowSet, AllRecordsAreTheSerialsLessTheGaps) {
    using Run = DBRowSet::SerialRun;
    struct Case {
        const char* what;
        uint64_t last;
        std::vector<Run> gaps;
        std::vector<uint64_t> expected;
    };
    // A gap includes both its ends, so {5, 5} takes out one serial. In the unordered case with
    // last serial 12, the gaps together cover 2 to 4 and 8 to 12, which leaves 1, 5, 6 and 7. The
    // gaps {0, 0} and {3, 2} cover no record and must change nothing.
    const Case cases[] = {
        {"no records", 0, {}, {}},
        {"no gaps", 5, {}, {1, 2, 3, 4, 5}},
        {"gaps first, inside and last", 10, {{1, 2}, {5, 5}, {9, 10}}, {3, 4, 6, 7, 8}},
        {"every record gone", 4, {{1, 4}}, {}},
        // What a damaged file could hold: out of order, overlapping, touching, beyond the last serial.
        {"gaps out of order and overlapping", 12, {{8, 9}, {2, 3}, {3, 4}, {10, 10}, {11, 40}}, {1, 5, 6, 7}},
        {"empty and reversed gaps", 4, {{0, 0}, {3, 2}}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBRowSet rows(kTable, kTable, c.last, c.gaps);
        ExpectRows(rows, c.expected);
        // A set of every record has row order 0, unlike the list with a sort order in
        // CopiesGrowApartAndKeepTheirSortOrder, which has 1.
        EXPECT_EQ(rows.GetRowOrder(), 0);
    }
}

TEST(DBRowSet, ListsFindEveryRowByKeyInAnyOrder) {
    struct Case {
        const char* what;
        std::vector<uint64_t> serials;
    };
    // The lists vary in spread and size because a lookup by key must work for each. 4,294,967,295
    // is the largest number four bytes can hold, and 5,000,000,000 no longer fits, so a serial cut
    // short would be found wrongly or not at all.
    const Case cases[] = {
        {"in key order", {2, 3, 5, 8}},
        {"close together, one twice", {5, 3, 9, 3, 1}},
        {"far apart", {4'000'000, 7, 90'000, 2, 7}},
        {"beyond four bytes", {5'000'000'000ull, 1, 4'294'967'295ull}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBRowSet rows(kTable, kTable);
        rows.SetSerials(c.serials);
        ExpectRows(rows, c.serials);
    }
}

TEST(DBRowSet, OmittingARowClosesUpTheSetAndLeavesItsCopiesAlone) {
    DBRowSet all(kTable, kTable, 6, {{3, 3}});
    DBRowSet sorted(kTable, kTable);
    sorted.SetSerials({6, 1, 4, 2, 5});
    // Both copies are made before the first omission and are checked only after the last.
    DBRowSet allBefore(all);
    DBRowSet sortedBefore(sorted);

    struct Step {
        DBRowSet* rows;
        uint64_t offset;
        std::vector<uint64_t> expected;
    };
    // The steps build on each other. The set starts as 1, 2, 4, 5, 6, so omitting offset 2 removes
    // serial 2, and offset 4 of what remains is serial 6. In the sorted list, offset 3 is serial
    // 4.
    const Step steps[] = {
        {&all, 2, {1, 4, 5, 6}}, // the gap grows to 2..3
        {&all, 4, {1, 4, 5}},    // the last
        {&all, 1, {4, 5}},       // the first
        {&sorted, 3, {6, 1, 2, 5}}, {&sorted, 1, {1, 2, 5}},
    };
    for (const Step& step : steps) {
        ASSERT_FALSE(step.rows->OmitRow(step.offset).IsError());
        ExpectRows(*step.rows, step.expected);
    }
    for (DBRowSet* rows : {&all, &sorted}) {
        // Just outside either end there is no row to omit, and the call says so.
        EXPECT_EQ(rows->OmitRow(0), DBError::kDataMissing);
        EXPECT_EQ(rows->OmitRow(rows->GetRowCount() + 1), DBError::kDataMissing);
    }
    ExpectRows(allBefore, {1, 2, 4, 5, 6});
    ExpectRows(sortedBefore, {6, 1, 4, 2, 5});
}

TEST(DBRowSet, ACursorOnASortedSetMovesByKeyAndByOffset) {
    RefCountedObjPtr<DBRowSet> rows(new DBRowSet(kTable, kTable));
    std::vector<uint64_t> serials;
    // The loop ends when serial reaches 0, so the unsigned counter doesn't wrap.
    for (uint64_t serial = 1000; serial >= 1; --serial)
        serials.push_back(serial);
    rows->SetSerials(serials);
    RefCountedObjPtr<DBCursor> cursor = DBCursor::MakeCursor(rows.get(), KTSerialKey<9>(uint64_t{250}));
    // The serials fall from 1000 to 1, so serial s stands at offset 1001 - s, and 250 is at 751.
    EXPECT_EQ(cursor->GetRowOffset(), 751u);
    ASSERT_FALSE(cursor->GetNext().IsError());
    EXPECT_EQ(cursor->GetRowKey(), KTSerialKey<9>(uint64_t{249}));
    EXPECT_EQ(cursor->Set(KTSerialKey<9>(uint64_t{1001})), DBError::kDataMissing);
    EXPECT_EQ(cursor->GetRowOffset(), 752u) << "a failed move stays put";
    ASSERT_FALSE(cursor->GetEnd().IsError());
    // The end is the last row in sort order, here the lowest serial.
    EXPECT_EQ(cursor->GetRowKey(), KTSerialKey<9>(uint64_t{1}));
}

TEST(DBRowSet, ARowAddedAtTheEndIsFoundEveryWay) {
    struct Case {
        const char* what;
        DBRowSet rows;
        std::vector<uint64_t> added;
        std::vector<uint64_t> expected;
    };
    auto list = [](std::vector<uint64_t> serials) {
        DBRowSet rows(kTable, kTable);
        rows.SetSerials(std::move(serials));
        return rows;
    };
    // Appended rows go to the end even when their serial would fit earlier. With last serial 5 and
    // the gap 2 to 3, the rows are 1, 4, 5, and adding 3 gives 1, 4, 5, 3 instead of filling the
    // gap. A serial that is already there may be added again, as with 8 and 8.
    Case cases[] = {
        {"every record, the next serials", DBRowSet(kTable, kTable, 4, {{2, 2}}), {5, 6}, {1, 3, 4, 5, 6}},
        {"every record, serials skipped", DBRowSet(kTable, kTable, 3, {}), {6, 7, 10}, {1, 2, 3, 6, 7, 10}},
        {"every record, a serial not past the last", DBRowSet(kTable, kTable, 5, {{2, 3}}), {3, 9}, {1, 4, 5, 3, 9}},
        {"an empty set", DBRowSet(kTable, kTable, 0, {}), {1, 2}, {1, 2}},
        {"a list in key order", list({2, 5}), {8, 8, 9}, {2, 5, 8, 8, 9}},
        {"a sorted list, close serials", list({9, 3, 7}), {10, 3, 1}, {9, 3, 7, 10, 3, 1}},
        {"a sorted list, far serials", list({90'000, 7, 4'000}), {100'000, 5}, {90'000, 7, 4'000, 100'000, 5}},
        {"a list past four bytes", list({4'294'967'295ull, 1}), {5'000'000'000ull}, {4'294'967'295ull, 1, 5'000'000'000ull}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looked up by key before and between the additions, so that an
        // index made for the smaller set must follow it.
        (void)c.rows.FindRow(KTSerialKey<9>(uint64_t{1}));
        for (uint64_t serial : c.added) {
            ASSERT_FALSE(c.rows.AppendRow(KTSerialKey<9>(serial)).IsError());
            (void)c.rows.FindRow(KTSerialKey<9>(serial));
        }
        ExpectRows(c.rows, c.expected);
        // An empty key is refused, and the check after it makes sure that the set stayed as it
        // was.
        EXPECT_EQ(c.rows.AppendRow(KTSerialKey<9>()), DBError::kDataMissing);
        ExpectRows(c.rows, c.expected);
    }
}

TEST(DBRowSet, CopiesGrowApartAndKeepTheirSortOrder) {
    DBSortSpec order;
    // One default entry is enough to make the sort order not empty.
    order.AddEntry(DBSortSpec::Entry());
    DBRowSet sorted(kTable, kTable);
    sorted.SetSerials({30, 10, 20}, order);
    DBRowSet all(kTable, kTable, 3, {});

    for (DBRowSet* rows : {&sorted, &all}) {
        const std::vector<uint64_t> before = SerialsOf(*rows);
        // The copy is taken before the set grows, so the two begin with the same rows and then
        // each append a different one.
        DBRowSet copy(*rows);
        ASSERT_FALSE(rows->AppendRow(KTSerialKey<9>(uint64_t{40})).IsError());
        // The copy shares what the set grew into, yet sees only its own rows
        // and grows into rows of its own.
        ExpectRows(copy, before);
        ASSERT_FALSE(copy.AppendRow(KTSerialKey<9>(uint64_t{50})).IsError());
        std::vector<uint64_t> grown = before;
        grown.push_back(40);
        ExpectRows(*rows, grown);
        // Both grew by one row from the same start, so swapping the last serial, 40 for 50, gives
        // what the copy should hold.
        grown.back() = 50;
        ExpectRows(copy, grown);
    }
    EXPECT_EQ(sorted.GetRowOrder(), 1) << "adding a row leaves the order to the caller";
    sorted.NoteRecordChange();
    // A changed record may no longer be in its sorted place, so the row order moves from 1 to 2
    // while the sort order itself is kept.
    EXPECT_EQ(sorted.GetRowOrder(), 2);
    EXPECT_FALSE(sorted.GetSortSpec().IsEmpty());
    // Taking a row out after the additions still works on each form.
    ASSERT_FALSE(sorted.OmitRow(4).IsError());
    ExpectRows(sorted, {30, 10, 20});
    // The rows are 1, 2, 3, 40 by now. Offset 2 takes out serial 2, and the appended 40 stays
    // last.
    ASSERT_FALSE(all.OmitRow(2).IsError());
    ExpectRows(all, {1, 3, 40});
}
