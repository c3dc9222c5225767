/*
 * Creates a database file with five sales in a temporary folder and checks what a summary field
 * gives when it is read through a cursor on the found set. The fixture makes the records and a
 * summary field that has no definition yet; the tests give it one through Define and mostly read
 * the result through ValueAt. Expected values depend on the order in which the sales are created,
 * because rows are counted from 1 in that order until a test sorts them. Some checks change the
 * found set, a record or the definition between two reads, and others try definitions that must be
 * refused.
 */
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Quarn;
using Def = DBField::SummaryDef;

namespace {

// Formats the day number through DBData itself, so the expected text holds whatever format DBData
// uses for dates.
std::string DateText(int32_t days) {
    DBData date;
    date.SetAsDate(days);
    return date.GetAsText().ToUTF8();
}

/// Five sales in two regions, one without an amount: a summary's values are
/// those of the found set, empty values left out.
class DBSummaryTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use user, rows
    // and the keys without checking them again.
    void SetUp() override {
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("s.ovk")), {}).IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Sales", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Sales", table, alias).IsError());
        DBFieldCatalog& fields = Fields();
        ASSERT_FALSE(fields.CreateField(u"Amount", DBData::kTypeNumber, amount).IsError());
        ASSERT_FALSE(fields.CreateField(u"Region", DBData::kTypeText, region).IsError());
        ASSERT_FALSE(fields.CreateField(u"Took", DBData::kTypeTime, took).IsError());
        ASSERT_FALSE(fields.CreateField(u"Day", DBData::kTypeDate, day).IsError());
        ASSERT_FALSE(fields.CreateField(u"Double", DBData::kTypeNumber, doubled, DBField::kFieldTypeCalculation)
                         .IsError());
        // The formula gives 20, 60, 40 and 80 for the four amounts, which is where the expected
        // total of 200 comes from.
        DBField calc(fields, doubled);
        ASSERT_FALSE(calc.SetOptions(DBField::kOptionUnstored).IsError());
        ASSERT_FALSE(calc.SetCalculation(DBField::kCalcFormula, alias, u"Amount * 2", 0, "en").IsError());
        ASSERT_FALSE(fields.CreateField(u"Summary", DBData::kTypeNumber, summary, DBField::kFieldTypeSummary)
                         .IsError());

        // An amount of nullopt, or a 0 for took or day, means that the field is not written at
        // all. The third sale leaves out all three and has only a region, so a count of amounts is
        // 4 while a count of regions is 5.
        struct Sale {
            std::optional<double> amount;
            const char16_t* region;
            int64_t took;
            int32_t day;
        };
        const Sale sales[] = {
            {10, u"North", 60, 100}, {30, u"North", 120, 90},      {std::nullopt, u"South", 0, 0},
            {20, u"South", 30, 300}, {40, u"South", 3600, 200},
        };
        for (const Sale& sale : sales) {
            DBRecord record(*user, table);
            // One DBData serves all fields of a sale, so it has to be given its new type and value
            // before each SetFieldData.
            DBData value;
            if (sale.amount) {
                value.SetAsNumber(*sale.amount);
                ASSERT_FALSE(record.SetFieldData(amount, value).IsError());
            }
            ASSERT_FALSE(value.SetAsText(sale.region).IsError());
            ASSERT_FALSE(record.SetFieldData(region, value).IsError());
            if (sale.took) {
                value.SetAsTime(sale.took);
                ASSERT_FALSE(record.SetFieldData(took, value).IsError());
            }
            if (sale.day) {
                value.SetAsDate(sale.day);
                ASSERT_FALSE(record.SetFieldData(day, value).IsError());
            }
            ASSERT_FALSE(record.Commit().IsError());
        }
        // The search runs after the last commit so that it takes in all five sales. The tests
        // count on finding them in the order of the array.
        ASSERT_FALSE(user->FindAll(alias, rows).IsError());
    }

    DBFieldCatalog& Fields() { return *user->GetFieldCatalog(table); }

    // Replaces the summary field's definition and hands the error back instead of asserting, so it
    // also serves for definitions that must be refused. A second key with the value 0 leaves the
    // auxiliary field unset, which is how the missing weights and the missing restart field are
    // tested.
    DBError Define(int32_t type, const KTSerialKey<9>& of, uint8_t flags = 0,
                   const KTSerialKey<9>& second = KTSerialKey<9>()) {
        Def def;
        def.SetSummaryType(type);
        def.SetFlags(flags);
        def.SetField(DBFieldSpec(KTSerialKey<9>(), of));
        if (second.GetValue() != 0) def.SetAuxField(DBFieldSpec(alias, second));
        return DBField(Fields(), summary).SetSummaryDef(def);
    }

    /// The summary's value at the row (from 1), as text.
    std::string ValueAt(uint64_t row) {
        // The cursor and the data are new on each call, so neither can carry a value over from an
        // earlier read. The error is checked with EXPECT because the ASSERT macros cannot be used
        // in a function that returns a string.
        DBCursor cursor(rows.get(), row);
        DBData data;
        const DBError error = user->GetFieldData(DBFieldSpec(alias, summary), cursor, data);
        EXPECT_FALSE(error.IsError()) << error.GetError();
        return data.GetAsText().ToUTF8();
    }

    // Members are destroyed in reverse order: rows and user drop their references first, then the
    // session goes, and the folder that holds the database file goes last.
    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    RefCountedObjPtr<DBRowSet> rows;
    KTSerialKey<9> table, alias, amount, region, took, day, doubled, summary;
};

} // namespace

TEST_F(DBSummaryTest, EachKindSummarisesTheFoundSetsValues) {
    struct Case {
        const char* what;
        int32_t type;
        uint8_t flags;
        KTSerialKey<9> of;
        KTSerialKey<9> second;
        std::string value;
    };
    // The deviations from the average 25 are -15, 5, -5 and 15, whose squares add up to 500. The
    // sample form takes the root of 500 / 3, about 12.909944, and the population form the root of
    // 500 / 4, about 11.180339. The times add up to 3810 seconds, which is 1:03:30.
    const Case cases[] = {
        {"total", Def::kTotal, 0, amount, {}, "100"},
        {"average of the four amounts", Def::kAverage, 0, amount, {}, "25"},
        {"average weighted by the time", Def::kAverage, Def::kOptionFlag, amount, took,
         std::to_string((10.0 * 60 + 30 * 120 + 20 * 30 + 40 * 3600) / (60 + 120 + 30 + 3600))},
        {"count of amounts", Def::kCount, 0, amount, {}, "4"},
        {"count of regions", Def::kCount, 0, region, {}, "5"},
        {"minimum", Def::kMinimum, 0, amount, {}, "10"},
        {"maximum", Def::kMaximum, 0, amount, {}, "40"},
        {"minimum of text", Def::kMinimum, 0, region, {}, "North"},
        {"maximum of dates, a date", Def::kMaximum, 0, day, {}, DateText(300)},
        {"standard deviation", Def::kStandardDeviation, 0, amount, {}, "12.909944"},
        {"by population", Def::kStandardDeviation, Def::kOptionFlag, amount, {}, "11.180339"},
        {"total of times, a time", Def::kTotal, 0, took, {}, "1:03:30"},
        {"list", Def::kList, 0, region, {}, "North\nNorth\nSouth\nSouth\nSouth"},
        {"total of a calculation", Def::kTotal, 0, doubled, {}, "200"},
    };
    // Each case redefines the same field over the same rows, so a result kept from the definition
    // before would show as a wrong value.
    for (const Case& c : cases) {
        ASSERT_FALSE(Define(c.type, c.of, c.flags, c.second).IsError()) << c.what;
        const std::string value = ValueAt(1);
        // Numbers that do not come out whole are compared to their sixth decimal.
        if (value.find('.') != std::string::npos && c.value.find('.') != std::string::npos)
            EXPECT_NEAR(std::stod(value), std::stod(c.value), 1e-6) << c.what;
        else
            EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(ValueAt(5), value) << c.what << ": the same on every row";
    }
}

TEST_F(DBSummaryTest, RunningTotalsAndFractionsTakeTheCursorsRow) {
    struct Case {
        const char* what;
        int32_t type;
        uint8_t flags;
        KTSerialKey<9> second;
        std::vector<std::string> values;
    };
    const uint8_t restart = Def::kRunningFlag | Def::kRestartFlag | Def::kOptionFlag;
    // Row 3 has no amount: a running total stays at 40 there, a restarted one begins the South at
    // 0, and a fraction is empty rather than 0. Fractions within a region divide by that region's
    // own total, so North gives 10 / 40 and 30 / 40, and South 20 / 60 and 40 / 60.
    const Case cases[] = {
        {"running total", Def::kTotal, Def::kRunningFlag, {}, {"10", "40", "40", "60", "100"}},
        {"running total by region", Def::kTotal, restart, region, {"10", "40", "0", "20", "60"}},
        {"running count", Def::kCount, Def::kRunningFlag, {}, {"1", "2", "2", "3", "4"}},
        {"fraction of the total", Def::kFractionOfTotal, 0, {}, {"0.1", "0.3", "", "0.2", "0.4"}},
        {"fraction within the region", Def::kFractionOfTotal, Def::kOptionFlag, region,
         {"0.25", "0.75", "", "0.3333333333333333", "0.6666666666666666"}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(Define(c.type, amount, c.flags, c.second).IsError()) << c.what;
        for (uint64_t row = 1; row <= 5; ++row) EXPECT_EQ(ValueAt(row), c.values[row - 1]) << c.what << " row " << row;
    }
    // Without a row, a running total is that of the whole set.
    ASSERT_FALSE(Define(Def::kTotal, amount, Def::kRunningFlag).IsError());
    // Rows count from 1, so a cursor at 0 stands on none of them.
    DBCursor nowhere(rows.get(), 0);
    DBData data;
    ASSERT_FALSE(user->GetFieldData(DBFieldSpec(alias, summary), nowhere, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"100");
}

TEST_F(DBSummaryTest, ValuesFollowTheFoundSetItsOrderAndTheRecords) {
    // A running total is used because it depends on both the members of the set and their order;
    // at the last row it equals the plain total.
    ASSERT_FALSE(Define(Def::kTotal, amount, Def::kRunningFlag).IsError());
    EXPECT_EQ(ValueAt(5), "100");
    // Omitted rows leave the set; its order changes a running total.
    ASSERT_FALSE(rows->OmitRow(5).IsError());
    // The fifth sale, with 40, is gone, which leaves 10 + 30 + 20. Row 4 is now the last row.
    EXPECT_EQ(ValueAt(4), "60");
    DBSortSpec order;
    order.AddEntry({DBFieldSpec(alias, amount), false, {}, 0});
    ASSERT_FALSE(user->SortRecords(*rows, order).IsError());
    // The amounts now run 30, 20, 10. The total at row 4 stays 60, since sorting moves the rows
    // without adding or removing any.
    EXPECT_EQ(ValueAt(1), "30") << "descending: 30 first";
    EXPECT_EQ(ValueAt(4), "60");

    // A changed record counts once it is committed.
    DBRecord first(*user, table, rows->GetRowKey(1));
    // The record is the one in the first row after sorting, whose amount is 30. Writing 35 to it
    // makes the total 35 + 20 + 10 = 65, but only from the commit on.
    DBData value;
    value.SetAsNumber(35);
    ASSERT_FALSE(first.SetFieldData(amount, value).IsError());
    EXPECT_EQ(ValueAt(4), "60") << "not committed yet";
    ASSERT_FALSE(first.Commit().IsError());
    EXPECT_EQ(ValueAt(4), "65");

    // A definition changed since is read anew.
    ASSERT_FALSE(Define(Def::kMaximum, amount).IsError());
    // The maximum is 35 and not 40, because the sale with 40 was omitted from the set above.
    EXPECT_EQ(ValueAt(1), "35");
}

TEST_F(DBSummaryTest, DefinitionsAreCheckedAndTheTableViewsFunctionsMapBothWays) {
    // Each function number has to survive the way to a type with flags and back. Adding the
    // repetitions flag must not change the number that comes back.
    for (int32_t function = 0; function < Def::kSubTotalFunctionCount; ++function) {
        int32_t type = 0;
        uint8_t flags = 0;
        ASSERT_TRUE(Def::GetSummaryInfoFromSubTotalFunction(function, type, flags));
        EXPECT_EQ(Def::GetSubTotalFunctionFromSummaryInfo(type, flags), function);
        EXPECT_EQ(Def::GetSubTotalFunctionFromSummaryInfo(type, flags | Def::kRepetitionsFlag), function);
    }
    int32_t type = 0;
    uint8_t flags = 0;
    EXPECT_FALSE(Def::GetSummaryInfoFromSubTotalFunction(10, type, flags));
    // A weighted average has no function number of its own, so the answer is -1 and not the number
    // of the plain average.
    EXPECT_EQ(Def::GetSubTotalFunctionFromSummaryInfo(Def::kAverage, Def::kOptionFlag), -1) << "weighted";

    struct Case {
        const char* what;
        int32_t type;
        KTSerialKey<9> of;
        uint8_t flags;
    };
    // None of these cases passes a second field, so the last two fail for lack of it: a weighted
    // average needs its weights, and a restarting total the field at which it restarts.
    const Case refused[] = {
        {"an unknown kind", 8, amount, 0},
        {"a summary of a summary", Def::kTotal, summary, 0},
        {"a field that is not there", Def::kTotal, KTSerialKey<9>(999), 0},
        {"a weighted average without its weights", Def::kAverage, amount, Def::kOptionFlag},
        {"a restarting total without its field", Def::kTotal, amount, Def::kRunningFlag | Def::kRestartFlag},
    };
    for (const Case& c : refused)
        EXPECT_EQ(Define(c.type, c.of, c.flags).GetError(), DBError::kInvalidRequest) << c.what;
    Def def;
    def.SetField(DBFieldSpec(alias, amount));
    // The definition names an existing field and is refused because of the field it is set on:
    // Amount is a number field, not a summary.
    EXPECT_EQ(DBField(Fields(), amount).SetSummaryDef(def).GetError(), DBError::kInvalidRequest) << "not a summary";

    // Kept as given; a summary without a definition has no value.
    EXPECT_EQ(DBField(Fields(), summary).GetSummaryDef(def).GetError(), DBError::kDataMissing);
    DBCursor cursor(rows.get(), 1);
    DBData data;
    // The value is read directly, because ValueAt would report the expected error as a failure.
    EXPECT_EQ(user->GetFieldData(DBFieldSpec(alias, summary), cursor, data).GetError(), DBError::kDataMissing);
    ASSERT_FALSE(Define(Def::kFractionOfTotal, amount, Def::kOptionFlag, region).IsError());
    ASSERT_FALSE(DBField(Fields(), summary).GetSummaryDef(def).IsError());
    EXPECT_EQ(def.GetSummaryType(), Def::kFractionOfTotal);
    EXPECT_EQ(def.GetFlags(), Def::kOptionFlag);
    // Define passes the summarised field with a default key in place of the alias, so only the
    // field key is compared. The auxiliary field was given with the alias and is compared whole.
    EXPECT_EQ(def.GetField().GetFieldKey(), amount);
    EXPECT_EQ(def.GetAuxField(), DBFieldSpec(alias, region));
}
