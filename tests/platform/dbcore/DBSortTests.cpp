/*
 * Checks the order in which SortRecords puts a row set, what it refuses, and that an index changes
 * the source of an order but not its result. SetUp builds one table of six records whose keys 1 to
 * 6 follow the order of creation, and FindAll puts them in the row set the tests share. Each test
 * builds sort entries with By, sorts, and compares the keys that Serials reads back. Sorting by an
 * empty spec returns the set to creation order, which keeps cases apart.
 */
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Quarn;

namespace {

/// Six people whose names, counts, birthdays and levels tell orders apart:
/// accents and case, numbers of different lengths, empty values and ties.
class DBSortTest : public ::testing::Test {
protected:
    // One record to write. A missing optional or an empty text means the field is left unset, not
    // set to an empty value.
    struct Person {
        const char16_t* name;
        std::optional<double> count;
        std::optional<int32_t> born;
        const char16_t* level;
    };

    void SetUp() override {
        DBError error;
        // No credentials are given, so the file has no accounts and the tests need no login.
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("s.ovk")), {})
                .IsError());
        KTSerialKey<9> table;
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"People", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"People", table, alias).IsError());
        DBFieldCatalog& fields = *user->GetFieldCatalog(table);
        ASSERT_FALSE(fields.CreateField(u"Name", DBData::kTypeText, name).IsError());
        // Holds the same names as the Name field; just the index language differs, so a difference
        // in order comes from the language alone.
        ASSERT_FALSE(fields.CreateField(u"Nom", DBData::kTypeText, swedishName).IsError());
        ASSERT_FALSE(DBField(fields, swedishName).SetIndexLanguage("sv").IsError());
        ASSERT_FALSE(fields.CreateField(u"Count", DBData::kTypeNumber, count).IsError());
        ASSERT_FALSE(fields.CreateField(u"Born", DBData::kTypeDate, born).IsError());
        ASSERT_FALSE(fields.CreateField(u"Level", DBData::kTypeText, level).IsError());
        ASSERT_FALSE(fields.CreateField(u"Photo", DBData::kTypeContainer, photo).IsError());
        ASSERT_FALSE(
            fields.CreateField(u"Total", DBData::kTypeNumber, summary, DBField::kFieldTypeSummary).IsError());
        // Made and deleted at once, which leaves a key that names no field any more.
        ASSERT_FALSE(fields.CreateField(u"Gone", DBData::kTypeText, gone).IsError());
        ASSERT_FALSE(fields.DeleteMember(gone).IsError());
        // The list is neither alphabetical nor complete: "Other" and "Extra" are used by records
        // but missing here, to show where values outside the list go.
        ASSERT_FALSE(user->GetValueListCatalog()
                         .CreateValueList(u"Levels", {u"High", u"Medium", u"Low"}, levels)
                         .IsError());

        // The order matters, as expected results below name records by position. Records 1 and 5
        // share a birthday, 1 and 4 a name, 1 and 6 a level, which gives the ties.
        const Person people[] = {
            {u"apple", 10, 18267, u"Low"},
            {u"\u00C4pfel", 9, std::nullopt, u"High"},
            {u"Zebra", std::nullopt, 17956, u"Other"},
            {u"apple", 2, 18628, u"Extra"},
            {u"", 100, 18267, u""},
            {u"Apple", 3, 17896, u"Low"},
        };
        for (const Person& person : people) {
            DBRecord record(*user, table);
            if (*person.name) {
                Set(record, name, DBText(person.name));
                Set(record, swedishName, DBText(person.name));
            }
            if (person.count) {
                DBData value;
                value.SetAsNumber(*person.count);
                Set(record, count, value);
            }
            if (person.born) {
                DBData value;
                value.SetAsDate(*person.born);
                Set(record, born, value);
            }
            if (*person.level) Set(record, level, DBText(person.level));
            ASSERT_FALSE(record.Commit().IsError());
        }
        // Gives the rows in order of creation, the order that ties are measured against.
        ASSERT_FALSE(user->FindAll(alias, rows).IsError());
    }

    static DBData DBText(const char16_t* text) {
        DBData data;
        data.SetAsText(text);
        return data;
    }
    // A failed assertion leaves just this function, so SetUp goes on to its next step.
    static void Set(DBRecord& record, const KTSerialKey<9>& field, const DBData& value) {
        ASSERT_FALSE(record.SetFieldData(field, value).IsError());
    }

    // An entry with the defaults for language, value list and summary field; tests change those
    // afterwards where they need to.
    DBSortSpec::Entry By(const KTSerialKey<9>& field, bool ascending = true) const {
        DBSortSpec::Entry entry;
        entry.field = DBFieldSpec(alias, field);
        entry.ascending = ascending;
        return entry;
    }

    std::vector<uint64_t> Serials() const {
        std::vector<uint64_t> serials;
        // Returning true asks for the next row, so all keys are collected in the set's present
        // order.
        rows->ForEachRow([&serials](uint64_t serial) {
            serials.push_back(serial);
            return true;
        });
        return serials;
    }

    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    RefCountedObjPtr<DBRowSet> rows;
    KTSerialKey<9> alias, name, swedishName, count, born, level, photo, summary, gone, levels;
};

} // namespace

TEST_F(DBSortTest, EachLevelOrdersByItsFieldsKindLanguageAndList) {
    DBSortSpec::Entry english = By(name);
    english.locale = "en";
    DBSortSpec::Entry swedish = By(name);
    swedish.locale = "sv";
    DBSortSpec::Entry byList = By(level);
    byList.valueListKey = levels;
    struct Case {
        const char* what;
        std::vector<DBSortSpec::Entry> levels;
        std::vector<uint64_t> order;
    };
    // The orders are record keys. In the case of two levels, records 1 and 4 are both "apple", and
    // their counts 10 and 2 put 4 first. With birthdays and then descending counts, records 1 and
    // 5 share a day, and 100 against 10 puts 5 first.
    const Case cases[] = {
        // Empty first; "Äpfel" beside "apple", lower case before upper; equal names keep their order.
        {"text in English", {english}, {5, 2, 1, 4, 6, 3}},
        {"text in Swedish: Ä after Z", {swedish}, {5, 1, 4, 6, 3, 2}},
        {"the field's own index language", {By(swedishName)}, {5, 1, 4, 6, 3, 2}},
        {"descending", {By(name, false)}, {3, 6, 1, 4, 2, 5}},
        {"numbers by value: 10 after 9", {By(count)}, {3, 4, 6, 2, 1, 5}},
        {"dates by value", {By(born)}, {2, 6, 3, 1, 5, 4}},
        {"numbers descending, empty last", {By(count, false)}, {5, 1, 2, 6, 4, 3}},
        {"dates descending: equal dates keep their order, empty last", {By(born, false)}, {4, 1, 5, 3, 6, 2}},
        // Values outside the list come after those in it, in their own order.
        {"a value list's order", {byList}, {5, 2, 1, 6, 4, 3}},
        {"two levels", {english, By(count)}, {5, 2, 4, 1, 6, 3}},
        {"two levels, the second descending", {By(born), By(count, false)}, {2, 6, 3, 5, 1, 4}},
    };
    // Runs the whole table of cases; it is called twice with the same expectations, before and
    // after the fields have indexes.
    const auto run = [&](const char* how) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how) + ": " + c.what);
            // Each case starts from the order of creation, which ties keep.
            ASSERT_FALSE(user->SortRecords(*rows, {}).IsError());
            DBSortSpec sortSpec;
            for (const DBSortSpec::Entry& entry : c.levels)
                sortSpec.AddEntry(entry);
            ASSERT_FALSE(user->SortRecords(*rows, sortSpec).IsError());
            EXPECT_EQ(Serials(), c.order);
            // 1 stands for a sorted set here; the end of this test shows 0 for an unsorted one and
            // 2 for one whose records changed after the sort.
            EXPECT_EQ(rows->GetRowOrder(), 1);
            EXPECT_EQ(rows->GetSortSpec(), sortSpec);
        }
    };
    run("without indexes");
    // A find on each field makes its index; number and date levels then
    // take their order from it, text levels still from the values.
    for (const auto& [field, criterion] : {std::pair{name, u"a"}, {count, u"1"}, {born, u"//"}, {level, u"x"}}) {
        DBRequestSet set(alias);
        set.AddRequest({{DBFieldSpec(alias, field), criterion, DBRequestSet::kMatchCriterion}});
        // The result is thrown away: the find is made for the index it leaves behind, whether or
        // not it finds a record.
        RefCountedObjPtr<DBRowSet> found;
        (void)user->FindRecords(set, found);
    }
    const KTSerialKey<9> table = rows->GetTableKey();
    std::vector<std::pair<uint64_t, uint32_t>> places;
    // Confirms that the second run really has indexes to read. Record 3 has no count, so the sort
    // must place it without help from the index.
    ASSERT_TRUE(DBFieldIndex(*user->GetMainFile(), table, count, 1, DBData::kTypeNumber, "en").ReadValueOrder(places));
    EXPECT_EQ(places.size(), 5u) << "the record without a count has no entry";
    ASSERT_TRUE(DBFieldIndex(*user->GetMainFile(), table, born, 1, DBData::kTypeDate, "en").ReadValueOrder(places));
    // A text index gives no value order, so text levels are still compared value by value.
    EXPECT_FALSE(DBFieldIndex(*user->GetMainFile(), table, name, 1, DBData::kTypeText, "en").ReadValueOrder(places));
    run("with indexes");
    // A value changed after the index was made reaches the order through it.
    {
        // Record 5 goes from the highest count, 100, to 1. An outdated index entry would leave it
        // last; the expected order has it second, after record 3 with no count.
        DBRecord record(*user, table, KTSerialKey<9>(uint64_t{5}));
        DBData value;
        value.SetAsNumber(1);
        Set(record, count, value);
        ASSERT_FALSE(record.Commit().IsError());
    }
    DBSortSpec byCount;
    byCount.AddEntry(By(count));
    ASSERT_FALSE(user->SortRecords(*rows, byCount).IsError());
    EXPECT_EQ(Serials(), (std::vector<uint64_t>{3, 5, 4, 6, 2, 1}));
    // A change to a record marks the order as possibly out of date but moves no row.
    rows->NoteRecordChange();
    EXPECT_EQ(rows->GetRowOrder(), 2);
    // An empty spec both restores the order of creation and clears the sorted state.
    ASSERT_FALSE(user->SortRecords(*rows, {}).IsError());
    EXPECT_EQ(Serials(), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rows->GetRowOrder(), 0);
    rows->NoteRecordChange();
    EXPECT_EQ(rows->GetRowOrder(), 0) << "an unsorted set has no order to lose";
}

TEST_F(DBSortTest, AnOrderTheFileCannotSortByFailsValidateAndMovesNothing) {
    // Starts from a sorted set, so a refused sort has both an order and a spec that it could
    // wrongly disturb.
    ASSERT_FALSE(user->SortRecords(*rows,
                                   [&] {
                                       DBSortSpec sortSpec;
                                       sortSpec.AddEntry(By(name, false));
                                       return sortSpec;
                                   }())
                     .IsError());
    const std::vector<uint64_t> before = Serials();
    DBSortSpec::Entry bySummary = By(name);
    bySummary.summaryField = DBFieldSpec(alias, summary);
    DBSortSpec::Entry goneList = By(level);
    // No value list has this key.
    goneList.valueListKey = KTSerialKey<9>(uint64_t{77});
    struct Case {
        const char* what;
        DBSortSpec::Entry entry;
        int32_t error;
    };
    const Case cases[] = {
        {"a deleted field", By(gone), DBError::kSortSpecNotValid},
        {"a container", By(photo), DBError::kSortSpecNotValid},
        {"a value list that is gone", goneList, DBError::kSortSpecNotValid},
        {"a summary field's order", bySummary, DBError::kSummarySortUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBSortSpec sortSpec;
        // The first level is valid and would give 3, 4, 6, 2, 1, 5, while the set stands at 3, 6,
        // 1, 4, 2, 5. A sort that applied this level before reaching the bad one would therefore
        // show.
        sortSpec.AddEntry(By(count));
        sortSpec.AddEntry(c.entry);
        // Validate and SortRecords must give the same code, so a caller can test a spec beforehand
        // and rely on the answer.
        EXPECT_EQ(sortSpec.Validate(*user), c.error);
        EXPECT_EQ(user->SortRecords(*rows, sortSpec), c.error);
        EXPECT_EQ(Serials(), before);
        // The set still describes itself by the earlier sort, matching the order it kept.
        EXPECT_EQ(rows->GetSortSpec().GetEntryVector().front(), By(name, false));
    }
}

TEST_F(DBSortTest, CalculationsSortByTheValuesTheirRecordsGiveThem) {
    // Defined after the records were written: the table keeps no value of
    // either, the unstored one never, the stored one until a record is written again.
    DBFieldCatalog& fields = *user->GetFieldCatalog(rows->GetTableKey());
    KTSerialKey<9> levelCopy, doubled;
    ASSERT_FALSE(
        fields.CreateField(u"Level Copy", DBData::kTypeText, levelCopy, DBField::kFieldTypeCalculation)
            .IsError());
    // Copies the Level text but keeps no result, so each sort has to work the value out from the
    // record.
    DBField unstored(fields, levelCopy);
    ASSERT_FALSE(unstored.SetOptions(DBField::kOptionUnstored).IsError());
    ASSERT_FALSE(unstored.SetCalculation(DBField::kCalcFormula, alias, u"Level", 0, "en").IsError());
    ASSERT_FALSE(fields.CreateField(u"Doubled", DBData::kTypeNumber, doubled, DBField::kFieldTypeCalculation)
                     .IsError());
    // Without the unstored option the result belongs in the record, yet the six records were
    // committed before the field existed, so the sort has to calculate here as well.
    ASSERT_FALSE(DBField(fields, doubled)
                     .SetCalculation(DBField::kCalcFormula, alias, u"Count * 2", 0, "en")
                     .IsError());
    // Doubling keeps the order of the counts: 4, 6, 18, 20 and 200 for records 4, 6, 2, 1 and 5,
    // with record 3 first because it has no count. Records 1 and 6 are both "Low" and stay in that
    // order in both directions.
    const struct {
        const char* what;
        DBSortSpec::Entry entry;
        std::vector<uint64_t> order;
    } cases[] = {
        {"an unstored text", By(levelCopy), {5, 4, 2, 1, 6, 3}},
        {"an unstored text descending", By(levelCopy, false), {3, 1, 6, 2, 4, 5}},
        {"a stored number no record keeps yet", By(doubled), {3, 4, 6, 2, 1, 5}},
        {"a stored number descending", By(doubled, false), {5, 1, 2, 6, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset the ties would keep the order left by the case before.
        ASSERT_FALSE(user->SortRecords(*rows, {}).IsError());
        DBSortSpec sortSpec;
        sortSpec.AddEntry(c.entry);
        ASSERT_FALSE(user->SortRecords(*rows, sortSpec).IsError());
        EXPECT_EQ(Serials(), c.order);
        EXPECT_EQ(rows->GetRowOrder(), 1);
    }
}
