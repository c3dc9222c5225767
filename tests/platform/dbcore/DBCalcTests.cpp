/*
 * Exercises the formula engine from compiling a text, through evaluating it for one record, to
 * calculation fields that are stored, searched and followed as their inputs change. The fixture
 * builds a small file anew for each test, so a test may rename fields or add functions without
 * disturbing another. Check only compiles and reports the fault; Evaluate compiles and then runs
 * the formula with ada as the record, returning the error of whichever stage failed first. Tables
 * of formulas carry the expected code, text or type, and the formulas built near the limits are
 * made with Repeat and Nest.
 */
#include "dbcore/DBCalc.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTTransaction.h"

#include "main/PeakMemory.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

/// People with their orders: People::ID = Orders::Person. One person (ada
/// Lovelace, 36, born 1815-12-10) with one order of 250; a custom function
/// Twice ( x ).
class DBCalcTest : public ::testing::Test {
protected:
    // The steps depend on one another: an alias needs the key of its table, the relationship needs
    // aliases and fields on both sides, and the records need the fields they fill. A fatal failure
    // here makes gtest skip the test body, so the tests can use the keys without checking them.
    void SetUp() override {
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("c.ovk")), {}).IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"People", people).IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Orders", orders).IsError());
        DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
        ASSERT_FALSE(aliases.CreateTableAlias(u"People", people, peopleAlias).IsError());
        ASSERT_FALSE(aliases.CreateTableAlias(u"Orders", orders, ordersAlias).IsError());
        DBFieldCatalog& fields = *user->GetFieldCatalog(people);
        ASSERT_FALSE(fields.CreateField(u"First Name", DBData::kTypeText, first).IsError());
        ASSERT_FALSE(fields.CreateField(u"Last Name", DBData::kTypeText, last).IsError());
        ASSERT_FALSE(fields.CreateField(u"Age", DBData::kTypeNumber, age).IsError());
        ASSERT_FALSE(fields.CreateField(u"Born", DBData::kTypeDate, born).IsError());
        ASSERT_FALSE(fields.CreateField(u"ID", DBData::kTypeNumber, id).IsError());
        // The two calculation fields get no formula here; each test that needs them sets one, and
        // AFormulaMayNotReadItself relies on Full Name having none.
        ASSERT_FALSE(fields.CreateField(u"Full Name", DBData::kTypeText, fullName, DBField::kFieldTypeCalculation)
                         .IsError());
        ASSERT_FALSE(
            fields.CreateField(u"Initials", DBData::kTypeText, initials, DBField::kFieldTypeCalculation).IsError());
        DBFieldCatalog& orderFields = *user->GetFieldCatalog(orders);
        ASSERT_FALSE(orderFields.CreateField(u"Person", DBData::kTypeNumber, person).IsError());
        ASSERT_FALSE(orderFields.CreateField(u"Amount", DBData::kTypeNumber, amount).IsError());
        ASSERT_FALSE(aliases.CreateRelationship(peopleAlias, id, ordersAlias, person).IsError());
        DBFunctionCatalog functions(*user->GetMainFile());
        KTSerialKey<9> twice;
        ASSERT_FALSE(functions.CreateFunction(u"Twice", {u"x"}, u"x * 2", twice).IsError());

        DBRecord ada(*user, people);
        Put(ada, first, u"ada", DBData::kTypeText);
        Put(ada, last, u"Lovelace", DBData::kTypeText);
        Put(ada, age, u"36", DBData::kTypeNumber);
        Put(ada, born, u"1815-12-10", DBData::kTypeDate);
        Put(ada, id, u"1", DBData::kTypeNumber);
        ASSERT_FALSE(ada.Commit().IsError());
        adaKey = ada.GetKey();
        DBRecord order(*user, orders);
        Put(order, person, u"1", DBData::kTypeNumber);
        Put(order, amount, u"250", DBData::kTypeNumber);
        ASSERT_FALSE(order.Commit().IsError());
    }

    // ASSERT macros return from the function they stand in, which must be void. A failure here
    // therefore ends Put alone, and the caller goes on with the test already marked as failed.
    static void Put(DBRecord& record, const KTSerialKey<9>& field, const char16_t* text, int32_t type) {
        DBData data;
        ASSERT_FALSE(data.SetAsText(text, type).IsError());
        ASSERT_FALSE(record.SetFieldData(field, data).IsError());
    }

    // Compiles against the People alias and drops the tree; no record is given, so only faults of
    // the text itself can come back.
    DBError Check(const unistring& text, uint32_t options = 0) {
        DBCalcNode tree;
        return DBCalcScan("en", &user->GetTableAliasCatalog()).Compile(text, peopleAlias, options, tree);
    }

    // Looks the key up in the catalog of People, so it serves fields of that table only, including
    // those a test adds later.
    DBField Field(const KTSerialKey<9>& key) { return DBField(*user->GetFieldCatalog(people), key); }

    /// Checks and evaluates the formula with ada as the record.
    DBError Evaluate(const unistring& text, DBData& result,
                     std::function<bool(const unistring&, DBData&)> variables = {}) {
        result.Clear();
        DBCalcFormula formula;
        // A compile error is handed back as it is, which lets one table mix texts refused by the
        // scan with texts that fail while they run.
        if (DBError error = formula.Set(DBCalcScan("en", &user->GetTableAliasCatalog()), text, peopleAlias, 0);
            error.IsError())
            return error;
        // The context says where names start and whose values are read: the file user, the table
        // alias and the record. It is built only after the compile has succeeded.
        DBCalcContext context;
        context.fileUser = user.get();
        context.tableAliasKey = peopleAlias;
        context.recordKey = adaKey;
        context.variables = std::move(variables);
        return formula.Evaluate(context, result);
    }

    // Members are destroyed in reverse order, so the folder, declared first, goes last, after the
    // user and the session that work in it.
    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> people, orders, peopleAlias, ordersAlias;
    KTSerialKey<9> first, last, age, born, id, fullName, initials, person, amount;
    KTSerialKey<9> adaKey;
};

// Spans are half open and count characters from 0. In Upper ( City ) the missing field covers 8 to
// 12, the four letters of City. A missing table marks its own name only, a call with too few
// parameters the whole call, one with too many the first parameter beyond, and a missing operand
// at the end an empty span such as 5 to 5.
TEST_F(DBCalcTest, ChecksGiveTheFaultsCodeAndSpan) {
    struct Case {
        const char16_t* formula;
        int32_t code;
        int32_t begin, end;
    };
    const Case cases[] = {
        {u"First Name & \" \" & Last Name", 0, 0, 0},
        {u"Orders::Amount * 2 + Twice ( Age )", 0, 0, 0},
        {u"${First Name} & ¶ & /* note */ Upper ( ${Last Name} ) // to the end", 0, 0, 0},
        {u"Age ≥ 3 and not IsEmpty ( Born ) or Age <> 2", 0, 0, 0},
        {u"Upper ( City )", kCalcFieldMissing, 8, 12},
        {u"Orders::Nothing", kCalcFieldMissing, 0, 15},
        {u"Nowhere::Amount", kCalcTableMissing, 0, 7},
        {u"Frob ( Age )", kCalcUnknownFunction, 0, 4},
        {u"Left ( First Name )", kCalcTooFewParameters, 0, 19},
        {u"Left ( First Name ; 1 ; 2 )", kCalcTooManyParameters, 24, 25},
        {u"Twice ( 1 ; 2 )", kCalcTooManyParameters, 12, 13},
        {u"( Age + 1", kCalcParenthesesUnbalanced, 0, 1},
        {u"Upper ( Age", kCalcParenthesesUnbalanced, 6, 7},
        {u"Age + 1 )", kCalcParenthesesUnbalanced, 8, 9},
        {u"\"abc & Age", kCalcTextNotClosed, 0, 10},
        {u"Age & \"a\\\"", kCalcTextNotClosed, 6, 10},
        {u"${Age", kCalcNameNotValid, 0, 5},
        {u"Age /* note", kCalcCommentNotClosed, 4, 11},
        {u"Age 3", kCalcOperatorExpected, 4, 5},
        {u"Age +", kCalcOperandExpected, 5, 5},
        {u"", kCalcOperandExpected, 0, 0},
        {u"Get ( Nonsense )", kCalcNameNotValid, 6, 14},
        {u"Age ; 2", kCalcTooManyParameters, 4, 5},
    };
    for (const Case& c : cases) {
        const DBError error = Check(c.formula);
        EXPECT_EQ(error.GetError(), c.code) << ToUTF8(c.formula);
        if (c.code == 0) continue;
        // The span travels inside the error and is reached through Retrieve; a null here must end
        // the test before it is read.
        const DBScanError* span = DBScanError::Retrieve(error);
        ASSERT_NE(span, nullptr) << ToUTF8(c.formula);
        EXPECT_EQ(error.GetExtendedError(), c.code);
        EXPECT_EQ(span->Begin(), c.begin) << ToUTF8(c.formula);
        EXPECT_EQ(span->End(), c.end) << ToUTF8(c.formula);
    }
}

TEST_F(DBCalcTest, DeepNestingAndOverlongFormulasAreRefused) {
    // One parenthesis more than the limit on each side, so the text is balanced and only its depth
    // can be at fault.
    unistring deep(DBCalcScan::kMaxNesting + 1, u'(');
    deep += u"1";
    deep += unistring(DBCalcScan::kMaxNesting + 1, u')');
    EXPECT_EQ(Check(deep).GetError(), kCalcTooLong);
    unistring deepCalls;
    // These calls are never closed, and still the answer is kCalcTooLong: the depth is refused on
    // the way in, before the missing parentheses are noticed.
    for (int i = 0; i <= DBCalcScan::kMaxNesting; ++i) deepCalls += u"Abs ( ";
    EXPECT_EQ(Check(deepCalls + u"1").GetError(), kCalcTooLong);
    unistring fine(100, u'(');
    EXPECT_FALSE(Check(fine + u"1" + unistring(100, u')')).IsError());
    // The two quotes take the 2 characters subtracted, so the text is exactly as long as allowed,
    // and even one blank after it is too much.
    unistring longest = u"\"" + unistring(DBCalcScan::kMaxFormulaLength - 2, u'a') + u"\"";
    EXPECT_FALSE(Check(longest).IsError());
    EXPECT_EQ(Check(longest + u" ").GetError(), kCalcTooLong);
}

TEST_F(DBCalcTest, WarningsOnlyWhenAsked) {
    // 1 + 2 reads nothing that could change, which is a warning and not a fault: the same text
    // passes in the next line without the option.
    EXPECT_EQ(Check(u"1 + 2", DBCalcScan::kCheckWarnings).GetError(), kCalcAlwaysSame);
    EXPECT_FALSE(Check(u"1 + 2").IsError());
    EXPECT_FALSE(Check(u"Age + 2", DBCalcScan::kCheckWarnings).IsError());
}

TEST_F(DBCalcTest, NamesAreQuotedWhereTheyCannotStandAsTheyAre) {
    struct Case {
        const char16_t* name;
        bool valid;
    };
    // A name needs quoting when the scanner would read it as something else: 2Age starts as a
    // number, Upper is a function, Black and White holds an operator word, a-b a minus sign.
    for (const Case& c : {Case{u"First Name", true}, Case{u"Age2", true}, Case{u"2Age", false},
                          Case{u"Cost (net)", false}, Case{u"Upper", false}, Case{u"Black and White", false},
                          Case{u"a-b", false}, Case{u"", false}})
        EXPECT_EQ(DBCalcScan::ValidFieldName(c.name), c.valid) << ToUTF8(c.name);
    // Inside ${ } the closing brace and the backslash get a backslash before them, so a}b\c
    // becomes ${a\}b\\c}.
    EXPECT_EQ(DBCalcScan::QuoteName(u"a}b\\c"), u"${a\\}b\\\\c}");
    EXPECT_TRUE(DBCalcScan::ContainsVariables(u"Age + $count"));
    EXPECT_FALSE(DBCalcScan::ContainsVariables(u"\"$count\" & Age"));

    DBField field = Field(first);
    ASSERT_FALSE(field.SetName(u"Cost (net)").IsError());
    const DBFieldSpec fieldSpec(peopleAlias, first);
    // The renamed field shows the styles apart: the list, field and qualified names stay bare,
    // while the two formula styles quote, since the parentheses in Cost (net) would otherwise be
    // read as part of the formula.
    EXPECT_EQ(fieldSpec.GetName(*user, DBFieldSpec::kNameList), u"Cost (net)");
    EXPECT_EQ(fieldSpec.GetName(*user, DBFieldSpec::kNameFormula), u"${Cost (net)}");
    EXPECT_EQ(fieldSpec.GetName(*user, DBFieldSpec::kNameFormulaQualified), u"People::${Cost (net)}");
    EXPECT_EQ(fieldSpec.GetName(*user, DBFieldSpec::kNameQualified), u"People::Cost (net)");
    EXPECT_EQ(fieldSpec.GetName(*user, DBFieldSpec::kNameField), u"Cost (net)");
    // The quoted name reads back as the field.
    EXPECT_FALSE(Check(fieldSpec.GetName(*user, DBFieldSpec::kNameFormulaQualified) + u" & \"\"").IsError());
}

TEST_F(DBCalcTest, EvaluatesEveryFunctionWithItsResultType) {
    struct Case {
        const char16_t* formula;
        const char16_t* result;
        // 0 leaves the type unchecked, as for If ( 0 ; 1 ), where no branch is chosen.
        int32_t type;
    };
    constexpr int32_t T = DBData::kTypeText, N = DBData::kTypeNumber, D = DBData::kTypeDate,
                      I = DBData::kTypeTime, S = DBData::kTypeTimestamp;
    // Some rows fix choices that are easy to break. Int ( -2.5 ) cuts toward zero while Floor goes
    // down, and Mod ( -7 ; 3 ) is 2, with the sign of the divisor. Dates roll over, so 29 February
    // 2023 is 1 March, but 25 hours stay 25. 2 ^ 3 ^ 2 groups from the right, 2 ^ 9 = 512. Two
    // texts compare letter by letter, so "10" > "9" is 0, while the numbers give 1. If ( 1 ; "ok"
    // ; 1 / 0 ) succeeds because the branch not chosen is not evaluated.
    const Case cases[] = {
        {u"First Name & \" \" & Last Name", u"ada Lovelace", T},
        {u"Left ( \"abc\" ; 2 )", u"ab", T},
        {u"Left ( \"\" ; 2 )", u"", T},
        {u"Right ( \"abc\" ; 5 )", u"abc", T},
        {u"Middle ( \"abcdef\" ; 2 ; 3 )", u"bcd", T},
        {u"Middle ( \"abc\" ; 9 ; 3 )", u"", T},
        {u"Length ( \"\" )", u"0", N},
        {u"Length ( Last Name )", u"8", N},
        {u"Upper ( First Name )", u"ADA", T},
        {u"Upper ( \"straße\" )", u"STRASSE", T},
        {u"Lower ( \"ÀÉÎ\" )", u"àéî", T},
        {u"Proper ( \"ada LOVELACE\" )", u"Ada Lovelace", T},
        {u"Trim ( \"  a b  \" )", u"a b", T},
        {u"Position ( \"banana\" ; \"an\" ; 1 ; 2 )", u"4", N},
        {u"Position ( \"banana\" ; \"x\" ; 1 ; 1 )", u"0", N},
        {u"Substitute ( \"a-b-c\" ; \"-\" ; \"+\" )", u"a+b+c", T},
        {u"Exact ( \"a\" ; \"A\" )", u"0", N},
        {u"WordCount ( \"one two, three\" )", u"3", N},
        {u"LeftWords ( \"one two three\" ; 2 )", u"one two", T},
        {u"Abs ( -3 )", u"3", N},
        {u"Round ( 1.25 ; 1 )", u"1.3", N},
        {u"Truncate ( 1.99 ; 0 )", u"1", N},
        {u"Int ( -2.5 )", u"-2", N},
        {u"Mod ( -7 ; 3 )", u"2", N},
        {u"Div ( 7 ; 2 )", u"3", N},
        {u"Sign ( -4 )", u"-1", N},
        {u"Ceiling ( 1.2 )", u"2", N},
        {u"Floor ( -1.2 )", u"-2", N},
        {u"Sqrt ( 16 )", u"4", N},
        {u"Exp ( 0 )", u"1", N},
        {u"Ln ( 1 )", u"0", N},
        {u"Log ( 1000 )", u"3", N},
        {u"Date ( 2 ; 28 ; 2024 ) + 1", u"2024-02-29", D},
        {u"Date ( 2 ; 29 ; 2023 )", u"2023-03-01", D},
        {u"Date ( 3 ; 1 ; 2024 ) - Date ( 2 ; 28 ; 2024 )", u"2", N},
        {u"Date ( 3 ; 1 ; 2023 ) - 1", u"2023-02-28", D},
        {u"Date ( 13 ; 1 ; 2023 )", u"2024-01-01", D},
        {u"Date ( \"\" ; 1 ; 2023 )", u"", D},
        {u"Day ( Born )", u"10", N},
        {u"Month ( Born )", u"12", N},
        {u"Year ( Born )", u"1815", N},
        {u"Day ( \"\" )", u"", N},
        {u"DayOfWeek ( Date ( 12 ; 13 ; 2026 ) )", u"1", N},
        {u"DayOfYear ( Date ( 12 ; 31 ; 2024 ) )", u"366", N},
        {u"Time ( 1 ; 2 ; 3 )", u"1:02:03", I},
        {u"Hour ( Time ( 25 ; 0 ; 0 ) )", u"25", N},
        {u"Minute ( Time ( 1 ; 2 ; 3 ) )", u"2", N},
        {u"Seconds ( \"1:02:03\" )", u"3", N},
        {u"Timestamp ( Date ( 2 ; 29 ; 2024 ) ; Time ( 3 ; 4 ; 5 ) )", u"2024-02-29 3:04:05", S},
        {u"Timestamp ( Date ( 2 ; 28 ; 2023 ) ; Time ( 23 ; 0 ; 0 ) ) + 3600", u"2023-03-01 0:00:00", S},
        {u"Sum ( 1 ; 2 ; \"3\" )", u"6", N},
        {u"Average ( 2 ; \"\" ; 4 )", u"3", N},
        {u"Average ( \"\" )", u"", N},
        {u"Min ( 3 ; 1 ; 2 )", u"1", N},
        {u"Max ( \"b\" ; \"a\" )", u"b", T},
        {u"Count ( 1 ; \"\" ; 3 )", u"2", N},
        {u"If ( Age > 30 ; \"old\" ; \"young\" )", u"old", T},
        {u"If ( 0 ; 1 )", u"", 0},
        {u"If ( 1 ; \"ok\" ; 1 / 0 )", u"ok", T},
        {u"Case ( 0 ; \"a\" ; 1 ; \"b\" ; \"c\" )", u"b", T},
        {u"Case ( 0 ; \"a\" ; \"c\" )", u"c", T},
        {u"Choose ( 1 ; \"x\" ; \"y\" )", u"y", T},
        {u"Choose ( 5 ; \"x\" )", u"", 0},
        {u"IsEmpty ( \"\" )", u"1", N},
        {u"IsEmpty ( Age )", u"0", N},
        {u"GetAsText ( 12 )", u"12", T},
        {u"GetAsNumber ( \"12abc\" )", u"12", N},
        {u"GetAsNumber ( \"abc\" )", u"", N},
        {u"GetAsDate ( \"2024-02-29\" )", u"2024-02-29", D},
        {u"GetAsTime ( \"1:02:03\" )", u"1:02:03", I},
        {u"Pi > 3.14 and Pi < 3.15", u"1", N},
        {u"Sin ( 0 )", u"0", N},
        {u"Cos ( 0 )", u"1", N},
        {u"Get ( RecordID )", u"1", N},
        {u"Get ( TableName )", u"People", T},
        {u"Get ( CalculationRepetitionNumber )", u"1", N},
        {u"\"abc\" + 1", u"1", N},
        {u"Age + \"\"", u"36", N},
        {u"Orders::Amount * 2", u"500", N},
        {u"Twice ( Age )", u"72", N},
        {u"$x & \"!\"", u"hi!", T},
        {u"$unset & \"!\"", u"!", T},
        {u"2 ^ 3 ^ 2", u"512", N},
        {u"1 + 2 * 3 - 4 / 2", u"5", N},
        {u"\"a\" = \"A\"", u"1", N},
        {u"\"10\" > \"9\"", u"0", N},
        {u"10 > 9", u"1", N},
        {u"1 xor 1", u"0", N},
        {u"\"a¶b\" & ¶", u"a\rb\r", T},
    };
    for (const Case& c : cases) {
        DBCalcFormula formula;
        ASSERT_FALSE(formula.Set(DBCalcScan("en", &user->GetTableAliasCatalog()), c.formula, peopleAlias, 0).IsError())
            << ToUTF8(c.formula);
        DBCalcContext context;
        context.fileUser = user.get();
        context.tableAliasKey = peopleAlias;
        context.recordKey = adaKey;
        // The name arrives with its dollar sign. For $unset the callback answers false, and the
        // formula reads an empty value, which joined to ! gives ! alone.
        context.variables = [](const unistring& name, DBData& value) {
            return name == u"$x" && !value.SetAsText(u"hi").IsError();
        };
        DBData result;
        const DBError error = formula.Evaluate(context, result);
        EXPECT_FALSE(error.IsError()) << ToUTF8(c.formula) << " " << error.GetError();
        EXPECT_EQ(result.GetAsText(), unistring(c.result)) << ToUTF8(c.formula);
        if (c.type != 0) {
            EXPECT_EQ(result.GetDataType(), c.type) << ToUTF8(c.formula);
        }
        // An expected text whose first character is the terminator stands for an empty result, so
        // a Length of 0 must not count as empty.
        EXPECT_EQ(result.IsEmpty(), *c.result == 0) << ToUTF8(c.formula);
    }
}

TEST_F(DBCalcTest, ArithmeticFaultsAreErrorsOfTheirSpan) {
    // Each of these compiles, so the fault arises only with the values. The last one steps one day
    // past 9999-12-31, the end of the calendar kept here.
    for (const char16_t* text : {u"Age + 1 / 0", u"Mod ( 1 ; 0 )", u"Sqrt ( -1 )", u"Ln ( 0 )",
                                 u"Date ( 12 ; 31 ; 9999 ) + 1"}) {
        DBCalcFormula formula;
        ASSERT_FALSE(formula.Set(DBCalcScan("en", &user->GetTableAliasCatalog()), text, peopleAlias, 0).IsError());
        DBCalcContext context;
        context.fileUser = user.get();
        context.tableAliasKey = peopleAlias;
        context.recordKey = adaKey;
        DBData result;
        const DBError error = formula.Evaluate(context, result);
        EXPECT_EQ(error.GetError(), kCalcError) << ToUTF8(text);
        EXPECT_NE(DBScanError::Retrieve(error), nullptr);
    }
}

/// first, then next as many times as asked.
unistring Repeat(const unistring& first, const unistring& next, int times) {
    // With times at 0 the result is first alone. A 1 followed by 14999 times +1 has 15000 terms in
    // 1 + 2 * 14999 = 29999 characters, close under the length limit.
    unistring text = first;
    for (int i = 0; i < times; ++i) text += next;
    return text;
}

/// inner inside levels of open ... close.
unistring Nest(const unistring& open, const unistring& inner, const unistring& close, int levels) {
    // The opening parts come first, then inner, then as many closing parts: Abs( around 1 with 2
    // levels gives Abs(Abs(1)).
    return Repeat(u"", open, levels) + inner + Repeat(u"", close, levels);
}

// Formulas up to the length limit made of long runs of one operator, or nested
// as deep as the limit allows and one deeper: each is evaluated as it should
// be or refused with its code, and none takes the stack down.
TEST_F(DBCalcTest, LongRunsAndDeepNestingEvaluateOrAreRefused) {
    // Calls may nest this deep and no deeper, one level less than bare parentheses, so the table
    // tries kDeepest + 1 for parentheses that pass and for calls that fail.
    constexpr int kDeepest = DBCalcScan::kMaxNesting - 1;
    struct Case {
        const char* name;
        unistring formula;
        int32_t code;
        unistring result;
    };
    // The results follow from the grouping. Differences give 1 - 14999 = -14998, sums and
    // differences 1 + 7499 * (2 - 1) = 7500, sums of products 1 + 5999 * 6 = 35995. The run of <
    // groups from the left: 0 < 2 is 1 and 1 < 2 stays 1, whereas from the right it would end at
    // 0. The xor case has 5000 ones, an even number, hence 0. Each of the 199 levels of (1+ and
    // +1) adds 2 to the inner 1, which makes 399, and 199 signs, an odd number, leave -1.
    const Case cases[] = {
        {"sum of 15000", Repeat(u"1", u"+1", 14999), 0, u"15000"},
        {"differences", Repeat(u"1", u"-1", 14999), 0, u"-14998"},
        {"products", Repeat(u"2", u"*1", 14999), 0, u"2"},
        {"quotients", Repeat(u"1", u"/1", 14999), 0, u"1"},
        {"powers, to the right", Repeat(u"2", u"^1", 14999), 0, u"2"},
        {"powers beyond any number", Repeat(u"2", u"^2", 14999), kCalcError, u""},
        {"texts joined", Repeat(u"1", u"&1", 14999), 0, unistring(15000, u'1')},
        {"texts joined from constants", Repeat(u"\"ab\"", u"&\"ab\"", 4999), 0, Repeat(u"", u"ab", 5000)},
        {"equalities", Repeat(u"1", u"=1", 14999), 0, u"1"},
        {"comparisons, from the left", Repeat(u"0", u"<2", 14999), 0, u"1"},
        {"and", Repeat(u"1", u" and 1", 4999), 0, u"1"},
        {"or", Repeat(u"0", u" or 0", 5000) + u" or 1", 0, u"1"},
        {"xor", Repeat(u"1", u" xor 1", 4999), 0, u"0"},
        {"sums and differences", Repeat(u"1", u"+2-1", 7499), 0, u"7500"},
        {"sums of products", Repeat(u"1", u"+2*3", 5999), 0, u"35995"},
        {"a run inside every level", Nest(u"(1+", u"1", u"+1)", kDeepest), 0, u"399"},
        {"parentheses", Nest(u"(", u"1", u")", kDeepest + 1), 0, u"1"},
        {"parentheses too deep", Nest(u"(", u"1", u")", kDeepest + 2), kCalcTooLong, u""},
        {"calls", Nest(u"Abs(", u"1", u")", kDeepest), 0, u"1"},
        {"calls too deep", Nest(u"Abs(", u"1", u")", kDeepest + 1), kCalcTooLong, u""},
        {"branches", Nest(u"If(1;", u"2", u";0)", kDeepest), 0, u"2"},
        {"signs", Repeat(u"", u"-", kDeepest) + u"1", 0, u"-1"},
        {"signs too deep", Repeat(u"", u"- ", 14999) + u"1", kCalcTooLong, u""},
        {"not", Repeat(u"", u"not ", kDeepest) + u"1", 0, u"0"},
        {"not too deep", Repeat(u"", u"not ", 7000) + u"1", kCalcTooLong, u""},
        {"powers in parentheses", Nest(u"(1^", u"2", u")", kDeepest), 0, u"1"},
        {"too long", Repeat(u"1", u"+1", 15000), kCalcTooLong, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slack of 2 is there for the too long case, which must exceed the limit by little, so
        // that it tests the limit itself.
        ASSERT_LE(c.formula.size(), DBCalcScan::kMaxFormulaLength + 2);
        DBData result;
        const DBError error = Evaluate(c.formula, result);
        EXPECT_EQ(error.GetError(), c.code);
        if (c.code != 0) {
            EXPECT_NE(DBScanError::Retrieve(error), nullptr);
            continue;
        }
        EXPECT_EQ(result.GetAsText(), c.result);
    }
}

// Numbers of any size given to the date and time functions and to date and
// time arithmetic give a value or 1200, never a conversion to an integer that
// cannot hold them (the sanitizer build stops on one). $time, $date and
// $moment are the extreme values a damaged file may store.
TEST_F(DBCalcTest, DatesAndTimesOutOfRangeAreErrorsNotUndefinedConversions) {
    // Reads a value from its flattened bytes, as it would come out of a file. This is needed
    // because the functions under test refuse to make values this far out.
    const auto stored = [](std::initializer_list<uint8_t> bytes) {
        DBData value;
        EXPECT_TRUE(value.Unflatten(std::vector<uint8_t>(bytes)));
        return value;
    };
    // The high byte comes first, after the type byte. 0x80 and seven zeros are the least 64-bit
    // integer, whose negative no 64-bit integer can hold, so -$time is a case of its own; date and
    // moment are the greatest of 32 and of 64 bits.
    const DBData time = stored({DBData::kTypeTime, 0x80, 0, 0, 0, 0, 0, 0, 0});
    const DBData date = stored({DBData::kTypeDate, 0x7F, 0xFF, 0xFF, 0xFF});
    const DBData moment = stored({DBData::kTypeTimestamp, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const auto variables = [&](const unistring& name, DBData& value) {
        if (name == u"$time") value = time;
        else if (name == u"$date") value = date;
        else if (name == u"$moment") value = moment;
        else return false;
        return true;
    };
    struct Case {
        const char16_t* formula;
        const char16_t* result; // null: 1200
    };
    // The pairs around each limit matter most. From 0001-01-01 to 9999-12-31 there are 3652059
    // days, so day 3652059 counted from the start of year 1 is the last one allowed. Times reach
    // 3652059 * 24 = 87649416 hours, and one second more is refused, while the same span below
    // zero is allowed. A plain number given to Hour counts as seconds, so 3600 gives 1. The text
    // functions at the end treat nan and infinity mildly: Left gives an empty text and Position
    // still finds the b.
    const Case cases[] = {
        {u"Date ( 1e300 ; 1 ; 2000 )", nullptr},
        {u"Date ( 1 ; -1e300 ; 2000 )", nullptr},
        {u"Date ( 1 ; 1 ; 1e300 )", nullptr},
        {u"Date ( \"nan\" ; 1 ; 2000 )", nullptr},
        {u"Date ( 1 ; 1 ; \"-inf\" )", nullptr},
        {u"Date ( 1 ; 3652059 ; 1 )", u"9999-12-31"},
        {u"Date ( 1 ; 1 ; 1 ) - 1", nullptr},
        {u"Date ( 1 ; 1 ; 2000 ) + 1e300", nullptr},
        {u"Date ( 1 ; 1 ; 2000 ) - \"nan\"", nullptr},
        {u"1e300 + Date ( 1 ; 1 ; 2000 )", nullptr},
        {u"Time ( 1e300 ; 0 ; 0 )", nullptr},
        {u"Time ( 0 ; 0 ; \"nan\" )", nullptr},
        {u"Time ( 87649416 ; 0 ; 0 )", u"87649416:00:00"},
        {u"Time ( 87649416 ; 0 ; 1 )", nullptr},
        {u"-Time ( 87649416 ; 0 ; 0 )", u"-87649416:00:00"},
        {u"Time ( 1 ; 0 ; 0 ) + 1e300", nullptr},
        {u"Time ( 1 ; 0 ; 0 ) - 1e19", nullptr},
        {u"Hour ( 3600 )", u"1"},
        {u"Hour ( 1e300 )", nullptr},
        {u"Minute ( -1e19 )", nullptr},
        {u"Seconds ( \"nan\" )", u""},
        {u"Timestamp ( Date ( 12 ; 31 ; 9999 ) ; Time ( 23 ; 59 ; 59 ) )", u"9999-12-31 23:59:59"},
        {u"Timestamp ( Date ( 12 ; 31 ; 9999 ) ; Time ( 24 ; 0 ; 0 ) )", nullptr},
        {u"Timestamp ( Date ( 1 ; 1 ; 1 ) ; Time ( -1 ; 0 ; 0 ) )", nullptr},
        {u"Timestamp ( Date ( 1 ; 1 ; 2000 ) ; 1e300 )", nullptr},
        {u"Timestamp ( Date ( 1 ; 1 ; 2000 ) ; 0 ) + 1e300", nullptr},
        {u"Timestamp ( Date ( 1 ; 1 ; 1 ) ; 0 ) - 1", nullptr},
        {u"Timestamp ( Date ( 12 ; 31 ; 9999 ) ; Time ( 23 ; 59 ; 59 ) ) + 1", nullptr},
        {u"Hour ( $time )", nullptr},
        {u"-$time", nullptr},
        {u"$time + 1", nullptr},
        {u"GetAsTime ( $time )", nullptr},
        {u"Timestamp ( Date ( 1 ; 1 ; 2000 ) ; $time )", nullptr},
        {u"Day ( $date )", nullptr},
        {u"DayOfYear ( $date )", nullptr},
        {u"$date + 1", nullptr},
        {u"GetAsDate ( $moment )", nullptr},
        {u"Year ( $moment )", nullptr},
        {u"$moment - 1", nullptr},
        {u"Left ( \"abc\" ; \"nan\" )", u""},
        {u"Right ( \"abc\" ; 1e300 )", u"abc"},
        {u"Middle ( \"abc\" ; \"nan\" ; \"nan\" )", u""},
        {u"LeftWords ( \"a b\" ; \"-inf\" )", u""},
        {u"Position ( \"abc\" ; \"b\" ; \"nan\" ; 1 )", u"2"},
        {u"Choose ( \"nan\" ; 1 ; 2 )", u""},
        {u"Round ( 1 ; 1e300 )", u""},
    };
    for (const Case& c : cases) {
        DBData result;
        const DBError error = Evaluate(c.formula, result, variables);
        EXPECT_EQ(error.GetError(), c.result ? 0 : kCalcError) << ToUTF8(c.formula);
        if (c.result) {
            EXPECT_EQ(result.GetAsText(), unistring(c.result)) << ToUTF8(c.formula);
        }
    }
}

// Every road that nests evaluations shares one bound: custom functions that
// call themselves, each call deep in its own formula, stop with 1225 before
// the stack runs out, and recursion of a reasonable depth still works.
TEST_F(DBCalcTest, NestedEvaluationsShareOneBound) {
    DBFunctionCatalog functions(*user->GetMainFile());
    KTSerialKey<9> key;
    // Down adds 1 a call until n is below 1, so Down ( 399 ) gives 399 after 400 nested calls, the
    // one with n = 0 included.
    ASSERT_FALSE(functions.CreateFunction(u"Down", {u"n"}, u"If ( n < 1 ; 0 ; 1 + Down ( n - 1 ) )", key).IsError());
    // The same recursion with the inner call under kMaxNesting - 10 levels of Abs, which leave the
    // value as it is but make each call deep. The 10 levels left over are for the If and the call
    // inside it.
    const unistring deepBody =
        u"If ( n < 1 ; 0 ; " + Nest(u"Abs ( ", u"1 + Deep ( n - 1 )", u" )", DBCalcScan::kMaxNesting - 10) + u" )";
    ASSERT_FALSE(functions.CreateFunction(u"Deep", {u"n"}, deepBody, key).IsError());
    struct Case {
        const char16_t* formula;
        int32_t code;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"Down ( 399 )", 0, u"399"},
        {u"Down ( 100000 )", kCalcTooComplex, u""},
        {u"Deep ( 3 )", 0, u"3"},
        {u"Deep ( 100000 )", kCalcTooComplex, u""},
    };
    for (const Case& c : cases) {
        DBData result;
        const DBError error = Evaluate(c.formula, result);
        EXPECT_EQ(error.GetError(), c.code) << ToUTF8(c.formula);
        EXPECT_EQ(result.GetAsText(), unistring(c.result)) << ToUTF8(c.formula);
    }
}

// Formulas written to cost without end: chains and nesting at and past the
// limits, texts that grow as they are fed to themselves, custom functions
// that double their text on every call or never stop calling. Each is read
// or refused with its code, in a child of its own whose memory peak stays
// within what one evaluation may build (the child only reads the file the
// fixture wrote; this process waits without touching it meanwhile).
TEST_F(DBCalcTest, HostileFormulasAreReadOrRefusedWithinBoundedMemory) {
    using namespace Testing;
    // The functions are written to the file before any measured run, so the runs have only to read
    // them.
    DBFunctionCatalog functions(*user->GetMainFile());
    KTSerialKey<9> key;
    // Grow doubles t on each call and returns only its length at the end: from ab, 16 doublings
    // give 2 * 2^16 = 131072.
    ASSERT_FALSE(
        functions.CreateFunction(u"Grow", {u"t", u"n"}, u"If ( n < 1 ; Length ( t ) ; Grow ( t & t ; n - 1 ) )", key)
            .IsError());
    // No condition ends this one, so the bound on evaluation alone can stop it, with the text
    // longer by one letter each time.
    ASSERT_FALSE(functions.CreateFunction(u"Forever", {u"t"}, u"Forever ( t & \"x\" )", key).IsError());
    // Each level turns every a into 100, so 12 levels would make 10 * 100^12 = 10^25 letters out
    // of a short formula. The tenfold version below stops at 10 * 10^5 = 1000000 letters, which is
    // still allowed.
    const unistring hundredfold =
        Nest(u"Substitute ( ", u"\"aaaaaaaaaa\"", u" ; \"a\" ; \"" + unistring(100, u'a') + u"\" )", 12);
    const unistring million = Nest(u"Substitute ( ", u"\"aaaaaaaaaa\"", u" ; \"a\" ; \"aaaaaaaaaa\" )", 5);
    // In capitals each sharp s becomes SS, so 29000 letters give 58000, a result longer than its
    // operand. The number leaves room within the length limit for the calls around the text.
    const unistring letters = u"\"" + unistring(29000, u'\u00DF') + u"\"";
    struct Case {
        const char* name;
        unistring formula;
        int32_t code;
        unistring result;
    };
    // In the case joined at every level, each of the 40 levels builds the million letters that
    // pass when built once, so it is the total over an evaluation that is refused and not the
    // length of one text. A count far beyond the text is no fault: the 10^15th occurrence is not
    // found, giving 0, and Left returns all 29000 letters.
    const Case cases[] = {
        {"a sum of 15000 terms", Repeat(u"1", u"+1", 14999), 0, u"15000"},
        {"parentheses 15000 deep", Nest(u"(", u"1", u")", 14999), kCalcTooLong, u""},
        {"signs 15000 deep", Repeat(u"", u"-", 14999) + u"1", kCalcTooLong, u""},
        {"calls 5000 deep", Nest(u"Abs(", u"1", u")", 5000), kCalcTooLong, u""},
        {"a text grown tenfold five times", u"Length ( " + million + u" ) + 1", 0, u"1000001"},
        {"a text grown a hundredfold twelve times", u"Length ( " + hundredfold + u" )", kCalcTooComplex, u""},
        {"a grown text joined to itself at every level",
         Nest(u"Length ( " + million + u" & ( ", u"1", u" ) )", 40), kCalcTooComplex, u""},
        {"a custom function doubling its text 16 times", u"Grow ( \"ab\" ; 16 )", 0, u"131072"},
        {"a custom function doubling its text 399 times", u"Grow ( \"ab\" ; 399 )", kCalcTooComplex, u""},
        {"a custom function that never stops", u"Forever ( \"x\" )", kCalcTooComplex, u""},
        {"capitals of 29000 sharp s", u"Length ( Upper ( " + letters + u" ) )", 0, u"58000"},
        {"the 10^15th occurrence", u"Position ( " + letters + u" ; \"\u00DF\" ; 1 ; 10^15 )", 0, u"0"},
        {"the left 10^300 letters", u"Length ( Left ( " + letters + u" ; 10^300 ) )", 0, u"29000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All of them fit the length limit, so kCalcTooLong in this table comes from depth.
        ASSERT_LE(c.formula.size(), DBCalcScan::kMaxFormulaLength);
        const MeasuredRun run = RunMeasured([&] {
            DBData result;
            const DBError error = Evaluate(c.formula, result);
            if (error.IsError() && !DBScanError::Retrieve(error)) return std::string("an error without its span");
            // The word read sets a value apart from an error code, as both may be plain digits.
            return error.IsError() ? std::to_string(error.GetError()) : "read " + ToUTF8(result.GetAsText());
        });
        ASSERT_TRUE(run.finished) << run.outcome;
        EXPECT_EQ(run.outcome, c.code ? std::to_string(c.code) : "read " + ToUTF8(c.result));
        // Every text built is counted once; it may be held a few times over
        // (the operand, the text it is joined into, the result), two bytes a
        // character.
        EXPECT_LE(run.peakGrowth, AllowedPeak(32_MB + 8 * DBCalcFormula::kMaxBuiltText));
    }
}

TEST_F(DBCalcTest, CalculationFieldsFollowTheValuesTheyRead) {
    const std::string locale = "en";
    DBField full = Field(fullName);
    ASSERT_FALSE(full.SetOptions(DBField::kOptionUnstored).IsError());
    ASSERT_FALSE(
        full.SetCalculation(DBField::kCalcFormula, peopleAlias, u"First Name & \" \" & Last Name", 0, locale).IsError());
    // Initials keeps its result with the record, while Full Name is computed when it is read.
    // Initials reads Full Name, so the chain leads from a plain field over an unstored calculation
    // to a stored one.
    DBField stored = Field(initials);
    ASSERT_FALSE(stored
                     .SetCalculation(DBField::kCalcFormula, peopleAlias,
                                     u"Upper ( Left ( Full Name ; 1 ) & Left ( Last Name ; 1 ) )", 0, locale)
                     .IsError());
    KTSerialKey<9> context;
    unistring text;
    ASSERT_FALSE(full.GetCalculationText(DBField::kCalcFormula, context, text).IsError());
    EXPECT_EQ(text, u"First Name & \" \" & Last Name");
    EXPECT_EQ(context, peopleAlias);
    // The formula was set for one purpose only; the validation of the same field still has no
    // text, and asking for it is an error.
    EXPECT_EQ(full.GetCalculationText(DBField::kCalcValidation, context, text).GetError(), DBError::kDataMissing);

    DBRecord ada(*user, people, adaKey);
    DBData value;
    ASSERT_FALSE(ada.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"ada Lovelace");
    // Kept with the record only once the record is written again.
    ASSERT_FALSE(DBRecord::ReadValue(*user->GetMainFile(), people, adaKey, initials, 1, DBData::kTypeText, value)
                     .IsError());
    EXPECT_TRUE(value.IsEmpty());

    Put(ada, first, u"Augusta", DBData::kTypeText);
    ASSERT_FALSE(ada.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"Augusta Lovelace");
    ASSERT_FALSE(ada.GetFieldData(initials, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"AL");
    ASSERT_FALSE(ada.Commit().IsError());
    // ReadValue looks into the file and not at the open record, so it shows that the commit wrote
    // the computed result.
    ASSERT_FALSE(DBRecord::ReadValue(*user->GetMainFile(), people, adaKey, initials, 1, DBData::kTypeText, value)
                     .IsError());
    EXPECT_EQ(value.GetAsText(), u"AL");
    DBData none;
    none.SetAsText(u"Zed");
    // A calculation's value comes from its formula, so setting it is refused.
    EXPECT_EQ(ada.SetFieldData(initials, none).GetError(), DBError::kInvalidRequest);

    // A new record gets its stored results at its first commit.
    DBRecord grace(*user, people);
    Put(grace, first, u"grace", DBData::kTypeText);
    Put(grace, last, u"hopper", DBData::kTypeText);
    ASSERT_FALSE(grace.Commit().IsError());
    ASSERT_FALSE(DBRecord::ReadValue(*user->GetMainFile(), people, grace.GetKey(), initials, 1, DBData::kTypeText,
                                     value)
                     .IsError());
    EXPECT_EQ(value.GetAsText(), u"GH");
}

TEST_F(DBCalcTest, AFieldsCompiledFormulaIsStoredBesideItsTextAndReadFromThere) {
    const std::string locale = "en";
    DBField full = Field(fullName);
    ASSERT_FALSE(full.SetOptions(DBField::kOptionUnstored).IsError());
    // The text reads a custom function, a field of the record and a related field, so the stored
    // tree must carry a reference of each sort.
    const unistring text = u"Twice ( Age ) & \" \" & First Name & \" \" & Orders::Amount";
    ASSERT_FALSE(full.SetCalculation(DBField::kCalcFormula, peopleAlias, text, 0, locale).IsError());
    DBCalcFormula read;
    ASSERT_FALSE(full.GetCalculation(DBField::kCalcFormula, read).IsError());
    DBCalcFormula compiled;
    ASSERT_FALSE(compiled.Set(DBCalcScan(locale, &user->GetTableAliasCatalog()), text, peopleAlias, 0).IsError());
    std::vector<uint8_t> readBytes, compiledBytes;
    // The trees are compared by their flattened bytes, so the tree read from the field must match
    // a fresh compile in full.
    DBCalcFormula::FlattenTree(read.GetTree(), readBytes);
    DBCalcFormula::FlattenTree(compiled.GetTree(), compiledBytes);
    EXPECT_EQ(readBytes, compiledBytes);
    EXPECT_EQ(read.GetText(), text);
    EXPECT_EQ(read.GetContextKey(), peopleAlias);

    // The stored tree names fields by key: once a field it reads is renamed
    // its text no longer compiles, and the value still comes.
    ASSERT_FALSE(Field(first).SetFieldName(u"Given").IsError());
    EXPECT_TRUE(Check(text).IsError());
    DBRecord ada(*user, people, adaKey);
    DBData value;
    ASSERT_FALSE(ada.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"72 ada 250");

    // Bytes of a tree cut short anywhere, or of another form, are refused,
    // and the text is compiled in their place.
    DBCalcNode tree;
    for (size_t size = 0; size < compiledBytes.size(); ++size)
        EXPECT_FALSE(DBCalcFormula::UnflattenTree(std::span(compiledBytes).first(size), tree)) << size;
    std::vector<uint8_t> other = compiledBytes;
    other[0] = 99;
    EXPECT_FALSE(DBCalcFormula::UnflattenTree(other, tree));
}

TEST_F(DBCalcTest, KeptDefinitionsFollowAChangeMadeThroughAnyCatalogOfTheFile) {
    const std::string locale = "en";
    ASSERT_FALSE(Field(fullName).SetOptions(DBField::kOptionUnstored).IsError());
    ASSERT_FALSE(Field(fullName)
                     .SetCalculation(DBField::kCalcFormula, peopleAlias, u"First Name & \" \" & Last Name", 0, locale)
                     .IsError());
    // This one record object stays open through the changes below, so it must not hold on to a
    // formula it has read.
    DBRecord ada(*user, people, adaKey);
    DBData value;
    ASSERT_FALSE(ada.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"ada Lovelace");
    // Writing records keeps what was read of the definitions.
    Put(ada, age, u"37", DBData::kTypeNumber);
    ASSERT_FALSE(ada.Commit().IsError());
    ASSERT_FALSE(ada.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"ada Lovelace");

    // Another window's catalog of the same file, changing the formula and the
    // field's type inside a transaction of its own: no change notice reaches
    // this file user, and its kept definitions still follow.
    DBFieldCatalog other(*user->GetMainFile(), people);
    other.SetFileUser(user.get());
    {
        // The block matters: the transaction object ends with it, after its commit, and ada is
        // read again only then.
        KTTransaction transaction(*user->GetMainFile());
        DBField changed(other, fullName);
        ASSERT_FALSE(changed.SetCalculation(DBField::kCalcFormula, peopleAlias, u"Upper ( Last Name )", 0, locale)
                         .IsError());
        ASSERT_FALSE(transaction.Commit().IsError());
    }
    ASSERT_FALSE(ada.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"LOVELACE");
    // Writing a third repetition through the open record shows that it goes by the new limit of 3.
    ASSERT_FALSE(DBField(other, age).SetMaxRepetitions(3).IsError());
    DBData third;
    ASSERT_FALSE(third.SetAsText(u"3", DBData::kTypeNumber).IsError());
    EXPECT_FALSE(ada.SetFieldData(age, third, 3).IsError());

    // A change rolled back is forgotten too.
    {
        // No commit follows in this block, so leaving it rolls the change back. Inside, a record
        // opened anew already reads the changed formula; afterwards the one committed before holds
        // again.
        KTTransaction transaction(*user->GetMainFile());
        ASSERT_FALSE(DBField(other, fullName)
                         .SetCalculation(DBField::kCalcFormula, peopleAlias, u"Last Name & \"!\"", 0, locale)
                         .IsError());
        DBRecord inside(*user, people, adaKey);
        ASSERT_FALSE(inside.GetFieldData(fullName, value).IsError());
        EXPECT_EQ(value.GetAsText(), u"Lovelace!");
    }
    DBRecord after(*user, people, adaKey);
    ASSERT_FALSE(after.GetFieldData(fullName, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"LOVELACE");
}

TEST_F(DBCalcTest, FindsMeetCalculationsStoredUnstoredAndRelated) {
    const std::string locale = "en";
    DBFieldCatalog& fields = *user->GetFieldCatalog(people);
    ASSERT_FALSE(Field(fullName).SetOptions(DBField::kOptionUnstored).IsError());
    ASSERT_FALSE(Field(fullName)
                     .SetCalculation(DBField::kCalcFormula, peopleAlias, u"First Name & \" \" & Last Name", 0, locale)
                     .IsError());
    // Ada was written before this stored calculation was made: she holds no
    // result of it, and is found by it all the same.
    ASSERT_FALSE(Field(initials)
                     .SetCalculation(DBField::kCalcFormula, peopleAlias,
                                     u"Upper ( Left ( First Name ; 1 ) & Left ( Last Name ; 1 ) )", 0, locale)
                     .IsError());
    // Spent reads through the relationship: ada's order of 250 gives 500, and a person without
    // orders has nothing to be found by.
    KTSerialKey<9> spent;
    ASSERT_FALSE(fields.CreateField(u"Spent", DBData::kTypeNumber, spent, DBField::kFieldTypeCalculation).IsError());
    ASSERT_FALSE(Field(spent).SetOptions(DBField::kOptionUnstored).IsError());
    ASSERT_FALSE(
        Field(spent).SetCalculation(DBField::kCalcFormula, peopleAlias, u"Orders::Amount * 2", 0, locale).IsError());
    // Grace is committed after the formulas are set, so her Initials are kept as GH with the
    // record, unlike ada's. Her ID of 2 matches no order, so the related cases must not find her.
    DBRecord grace(*user, people);
    Put(grace, first, u"Grace", DBData::kTypeText);
    Put(grace, last, u"Hopper", DBData::kTypeText);
    Put(grace, id, u"2", DBData::kTypeNumber);
    ASSERT_FALSE(grace.Commit().IsError());

    struct Case {
        const char* name;
        KTSerialKey<9> field;
        const char16_t* criterion;
        std::vector<KTSerialKey<9>> found;
    };
    // A bare word matches within the value whatever its capitals, so lovelace finds ada Lovelace,
    // while == asks for the whole value.
    const std::vector<Case> cases = {
        {"unstored, a word", fullName, u"lovelace", {adaKey}},
        {"unstored, the whole value", fullName, u"==Grace Hopper", {grace.GetKey()}},
        {"stored, computed where none is kept", initials, u"AL", {adaKey}},
        {"stored, kept at the commit", initials, u"GH", {grace.GetKey()}},
        {"related", spent, u"500", {adaKey}},
        {"related, a range", spent, u">100", {adaKey}},
        {"related, beyond every value", spent, u">600", {}},
        {"no record", fullName, u"Babbage", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRequestSet set(peopleAlias);
        set.AddRequest({{DBFieldSpec(peopleAlias, c.field), c.criterion, DBRequestSet::kMatchCriterion}});
        RefCountedObjPtr<DBRowSet> rows;
        const DBError error = user->FindRecords(set, rows);
        // A find without a match is an error and not an empty success, and rows may then be null,
        // so it is tested before use.
        EXPECT_EQ(error.GetError(), c.found.empty() ? int32_t(DBError::kNoRecordsMatch) : 0);
        std::vector<KTSerialKey<9>> found;
        if (rows)
            for (const auto& key : rows->GetRows()) found.push_back(key);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(DBCalcTest, AFieldsDependencyListHoldsTheCalculationsThatFollowIt) {
    const std::string locale = "en";
    ASSERT_FALSE(Field(fullName)
                     .SetCalculation(DBField::kCalcFormula, peopleAlias, u"First Name & \" \" & Last Name", 0, locale)
                     .IsError());
    ASSERT_FALSE(Field(initials)
                     .SetCalculation(DBField::kCalcFormula, peopleAlias, u"Left ( Full Name ; 1 )", 0, locale)
                     .IsError());
    KTSerialKey<9> total;
    DBFieldCatalog& fields = *user->GetFieldCatalog(people);
    ASSERT_FALSE(fields.CreateField(u"Orders Total", DBData::kTypeNumber, total, DBField::kFieldTypeCalculation)
                     .IsError());
    ASSERT_FALSE(
        Field(total).SetCalculation(DBField::kCalcFormula, peopleAlias, u"Orders::Amount + 1", 0, locale).IsError());
    // The summary field must show up in the list of GetSummaryFieldList, checked at the end, and
    // in none of the dependency lists.
    KTSerialKey<9> count;
    ASSERT_FALSE(fields.CreateField(u"Count", DBData::kTypeNumber, count, DBField::kFieldTypeSummary).IsError());

    using Keys = std::vector<KTSerialKey<9>>;
    const struct {
        const char* name;
        KTSerialKey<9> table;
        KTSerialKey<9> field;
        Keys list;
    } cases[] = {
        {"read directly and through another calculation", people, first, {fullName, initials}},
        {"read by one calculation, read by another", people, last, {fullName, initials}},
        {"read by none", people, age, {}},
        {"read through a relationship", orders, amount, {total}},
        {"a calculation's own followers", people, fullName, {initials}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared in order, and followers of followers count: a change of First
        // Name reaches Initials through Full Name, while Full Name does not appear in its own
        // list.
        EXPECT_EQ(fields.GetDependencyList(c.table, c.field), c.list);
    }
    EXPECT_EQ(fields.GetSummaryFieldList(), Keys{count});
    EXPECT_TRUE(user->GetFieldCatalog(orders)->GetSummaryFieldList().empty());
}

TEST_F(DBCalcTest, AFormulaMayNotReadItself) {
    const std::string locale = "en";
    DBField full = Field(fullName);
    DBField stored = Field(initials);
    // The fault marks the name that closes the loop: Full Name starts at 6, after Age and the
    // operator, and its 9 characters end at 15.
    DBError error = full.SetCalculation(DBField::kCalcFormula, peopleAlias, u"Age & Full Name", 0, locale);
    EXPECT_EQ(error.GetError(), kCalcRefersToItself);
    ASSERT_NE(DBScanError::Retrieve(error), nullptr);
    EXPECT_EQ(DBScanError::Retrieve(error)->Begin(), 6);
    EXPECT_EQ(DBScanError::Retrieve(error)->End(), 15);
    // Now a loop over two fields: Initials may read Full Name, and only the formula that would
    // then make Full Name read Initials is refused.
    ASSERT_FALSE(stored.SetCalculation(DBField::kCalcFormula, peopleAlias, u"Left ( Full Name ; 1 )", 0, locale)
                     .IsError());
    EXPECT_EQ(full.SetCalculation(DBField::kCalcFormula, peopleAlias, u"Initials", 0, locale).GetError(),
              kCalcRefersToItself);
    // A faulty formula leaves the one kept as it was.
    KTSerialKey<9> context;
    unistring text;
    // Full Name never got a formula, so after both refusals there must still be none.
    EXPECT_EQ(full.GetCalculationText(DBField::kCalcFormula, context, text).GetError(), DBError::kDataMissing);
}

TEST_F(DBCalcTest, FormulasThatReadBeyondTheRecordMustBeUnstored) {
    DBField full = Field(fullName);
    struct Case {
        const char16_t* formula;
        int32_t code;
    };
    // A stored result may depend only on the record's own fields, or it could go out of date
    // without the record being written. Twice ( 1 ) reads no field and is still refused, for a
    // custom function's formula can change on its own. A faulty formula comes back with the code
    // of its fault instead.
    for (const Case& c : {Case{u"Age + 1", 0}, Case{u"Orders::Amount", kCalcMustBeUnstored},
                          Case{u"Get ( RecordID )", kCalcMustBeUnstored}, Case{u"$x", kCalcMustBeUnstored},
                          Case{u"Twice ( 1 )", kCalcMustBeUnstored}, Case{u"Age +", kCalcOperandExpected}})
        EXPECT_EQ(DBCalcFormula::CalcMustBeUnstored(full, peopleAlias, c.formula, "en").GetError(), c.code)
            << ToUTF8(c.formula);
}

} // namespace

TEST_F(DBCalcTest, AFormulaCallingACustomFunctionFollowsItsChangeAndItsRemoval) {
    // The function is compiled once and kept; a change of its formula, or its
    // removal, must reach a formula compiled before it.
    DBCalcFormula formula;
    ASSERT_FALSE(formula.Set(DBCalcScan("en", &user->GetTableAliasCatalog()), u"Twice ( Age ) + 1", peopleAlias, 0)
                     .IsError());
    DBCalcContext context;
    context.fileUser = user.get();
    context.tableAliasKey = peopleAlias;
    context.recordKey = adaKey;
    // The formula is never compiled again below, so each change of the function must be noticed
    // while evaluating.
    const auto evaluate = [&](DBData& result) {
        result.Clear();
        return formula.Evaluate(context, result);
    };
    DBData result;
    ASSERT_FALSE(evaluate(result).IsError());
    EXPECT_EQ(result.GetAsText(), u"73");
    ASSERT_FALSE(evaluate(result).IsError());
    EXPECT_EQ(result.GetAsText(), u"73");
    DBFunctionCatalog functions(*user->GetMainFile());
    KTSerialKey<9> twice;
    ASSERT_TRUE(functions.GetKeyByName(u"Twice", twice));
    // The same compiled formula now gives 36 * 3 + 1 = 109; a kept copy of the old function would
    // still give 73.
    ASSERT_FALSE(DBFunction(functions, twice).SetFormula(u"x * 3").IsError());
    ASSERT_FALSE(evaluate(result).IsError());
    EXPECT_EQ(result.GetAsText(), u"109");
    // With the function gone its kept form must not answer either, so the error a compile would
    // give now comes from the evaluation.
    ASSERT_FALSE(functions.DeleteMember(twice).IsError());
    EXPECT_EQ(evaluate(result).GetError(), kCalcUnknownFunction);
}
