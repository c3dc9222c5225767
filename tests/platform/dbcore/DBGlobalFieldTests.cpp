/*
 * Checks that a global field has one value for the whole file, whichever record it is written or
 * read through. The fixture makes a new file for each test, with two tables, a relationship
 * between them and a calculation over the global field, and keeps the keys the tests need. Each
 * test commits a greeting through the first person and then reaches it another way: through other
 * records and a reopened file, through calculations, or through finds. Reads go through a record
 * object of their own, so an edit shows there only after its commit.
 */
#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

DBData Text(const char16_t* text) {
    DBData data;
    data.SetAsText(text);
    return data;
}

/// People (Name, ID, the global Greeting and Shout = Greeting & " x") with
/// two records; Orders::Person = People::ID, one order of person 1 and one
/// of nobody.
class DBGlobalFieldTest : public ::testing::Test {
protected:
    // The order matters: tables come before their occurrences, and those before the calculation
    // and the relationship, which are defined in terms of them.
    void SetUp() override {
        path = UniversalPath::FromPlatform(folder.Append("g.ovk"));
        DBError error;
        ASSERT_FALSE(session.CreateFileUser(error, user, path, {}).IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"People", people).IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Orders", orders).IsError());
        DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
        ASSERT_FALSE(aliases.CreateTableAlias(u"People", people, peopleAlias).IsError());
        ASSERT_FALSE(aliases.CreateTableAlias(u"Orders", orders, ordersAlias).IsError());
        DBFieldCatalog& fields = *user->GetFieldCatalog(people);
        // Only the setup needs these two keys; the tests reach the match fields through the
        // relationship.
        KTSerialKey<9> id, person;
        ASSERT_FALSE(fields.CreateField(u"Name", DBData::kTypeText, name).IsError());
        ASSERT_FALSE(fields.CreateField(u"ID", DBData::kTypeText, id).IsError());
        ASSERT_FALSE(fields.CreateField(u"Greeting", DBData::kTypeText, greeting).IsError());
        // Made global before any record exists, so no record ever holds a Greeting of its own.
        ASSERT_FALSE(DBField(fields, greeting).SetOptions(DBField::kOptionGlobal).IsError());
        ASSERT_FALSE(
            fields.CreateField(u"Shout", DBData::kTypeText, shout, DBField::kFieldTypeCalculation).IsError());
        DBField calc(fields, shout);
        // A calculation that reads a global field can't be stored, which a test below confirms for
        // this very formula, so the option is set before the formula.
        ASSERT_FALSE(calc.SetOptions(DBField::kOptionUnstored).IsError());
        ASSERT_FALSE(
            calc.SetCalculation(DBField::kCalcFormula, peopleAlias, u"Greeting & \" x\"", 0, "en").IsError());
        ASSERT_FALSE(
            user->GetFieldCatalog(orders)->CreateField(u"Person", DBData::kTypeText, person).IsError());
        ASSERT_FALSE(aliases.CreateRelationship(peopleAlias, id, ordersAlias, person).IsError());

        // Only the ID is filled. Name stays empty in both records, so the quick finds below can
        // match through Greeting alone.
        for (const char16_t* who : {u"1", u"2"}) {
            DBRecord record(*user, people);
            ASSERT_FALSE(record.SetFieldData(id, Text(who)).IsError());
            ASSERT_FALSE(record.Commit().IsError());
            peopleKeys.push_back(record.GetKey());
        }
        // The first order relates to peopleKeys[0]. No person has the ID 9, so the second order
        // has no related record.
        for (const char16_t* whose : {u"1", u"9"}) {
            DBRecord record(*user, orders);
            ASSERT_FALSE(record.SetFieldData(person, Text(whose)).IsError());
            ASSERT_FALSE(record.Commit().IsError());
            orderKeys.push_back(record.GetKey());
        }
    }

    // Reads through a new record object and so does not see the uncommitted edits of another.
    // KUnknown as the key stands for a record not yet created.
    unistring Read(const KTAbstractKey& recordKey, const KTAbstractKey& field) {
        DBData value;
        EXPECT_FALSE(DBRecord(*user, people, recordKey).GetFieldData(field, value).IsError());
        return value.GetAsText();
    }

    // Declared first and so destroyed last: the file user and the session are gone before the
    // folder is removed.
    Testing::TemporaryFolder folder;
    UniversalPath path;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> people, orders, peopleAlias, ordersAlias, name, greeting, shout;
    std::vector<KTSerialKey<9>> peopleKeys, orderKeys;
};

} // namespace

TEST_F(DBGlobalFieldTest, ATypedValueIsEveryRecordsAndStaysWithTheFile) {
    DBRecord first(*user, people, peopleKeys[0]);
    ASSERT_FALSE(first.SetFieldData(greeting, Text(u"Hello")).IsError());
    DBData value;
    ASSERT_FALSE(first.GetFieldData(greeting, value).IsError());
    EXPECT_EQ(value.GetAsText(), u"Hello") << "the editing record sees its change";
    EXPECT_EQ(Read(peopleKeys[1], greeting), u"") << "others see it once committed";
    ASSERT_FALSE(first.Commit().IsError());

    EXPECT_EQ(Read(peopleKeys[1], greeting), u"Hello");
    EXPECT_EQ(Read(KUnknown, greeting), u"Hello") << "a new record";
    // A window whose found set is empty still shows it.
    RefCountedObjPtr<DBRowSet> none(new DBRowSet(peopleAlias, people));
    // The cursor stands on an empty row set, so there is no record to take the value from and it
    // can only come from the field itself.
    ASSERT_FALSE(
        user->GetFieldData(DBFieldSpec(peopleAlias, greeting), DBCursor(none.get()), value).IsError());
    EXPECT_EQ(value.GetAsText(), u"Hello");
    EXPECT_EQ(user->GetFieldData(DBFieldSpec(peopleAlias, name), DBCursor(none.get()), value).GetError(),
              DBError::kDataMissing)
        << "a field that is not global has no value without a record";

    // Written through another record it changes for all.
    DBRecord second(*user, people, peopleKeys[1]);
    ASSERT_FALSE(second.SetFieldData(greeting, Text(u"Hi")).IsError());
    ASSERT_FALSE(second.Commit().IsError());
    EXPECT_EQ(Read(peopleKeys[0], greeting), u"Hi");

    DBError error;
    // Closing and opening again shows that the value is kept in the file and not just in memory.
    // The keys gathered by the setup stay valid, as they belong to the file.
    ASSERT_FALSE(user->Close().IsError());
    ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, {}, 0).IsError());
    for (const KTSerialKey<9>& key : peopleKeys)
        EXPECT_EQ(Read(key, greeting), u"Hi");
}

TEST_F(DBGlobalFieldTest, CalculationsReadItWithAnyRecordOrNone) {
    DBRecord first(*user, people, peopleKeys[0]);
    ASSERT_FALSE(first.SetFieldData(greeting, Text(u"Hello")).IsError());
    ASSERT_FALSE(first.Commit().IsError());
    // Only the first record was written, yet the calculation must give the same result in both.
    for (const KTSerialKey<9>& key : peopleKeys)
        EXPECT_EQ(Read(key, shout), u"Hello x");
    DBField calc(*user->GetFieldCatalog(people), shout);
    EXPECT_EQ(DBCalcFormula::CalcMustBeUnstored(calc, peopleAlias, u"Greeting & \" x\"", "en").GetError(),
              kCalcMustBeUnstored);

    // A formula evaluated from People names the field alone, while one evaluated from Orders
    // reaches it as People::Greeting.
    struct Case {
        const char* what;
        KTSerialKey<9> alias;
        KTSerialKey<9> record;
        const char16_t* formula;
    };
    // In the last two cases the relationship leads to no person, either because the order matches
    // none or because there is no order. An ordinary related field would have no record to read
    // from there.
    const Case cases[] = {
        {"own record", peopleAlias, peopleKeys[1], u"Greeting & \" x\""},
        {"no record", peopleAlias, KUnknown, u"Greeting & \" x\""},
        {"related record", ordersAlias, orderKeys[0], u"People::Greeting & \" x\""},
        {"no related record", ordersAlias, orderKeys[1], u"People::Greeting & \" x\""},
        {"no record, related", ordersAlias, KUnknown, u"People::Greeting & \" x\""},
    };
    for (const Case& c : cases) {
        DBCalcFormula formula;
        // The scan is given the catalog of table occurrences so that a name such as
        // People::Greeting can be resolved.
        ASSERT_FALSE(
            formula.Set(DBCalcScan("en", &user->GetTableAliasCatalog()), c.formula, c.alias, 0).IsError())
            << c.what;
        // Made anew for each case, so no record or occurrence carries over from the one before.
        DBCalcContext context;
        context.fileUser = user.get();
        context.tableAliasKey = c.alias;
        context.recordKey = c.record;
        DBData result;
        ASSERT_FALSE(formula.Evaluate(context, result).IsError()) << c.what;
        EXPECT_EQ(result.GetAsText(), u"Hello x") << c.what;
    }
}

TEST_F(DBGlobalFieldTest, AFindOnItMeetsEveryRecordOrNone) {
    DBRecord first(*user, people, peopleKeys[0]);
    ASSERT_FALSE(first.SetFieldData(greeting, Text(u"Hello")).IsError());
    ASSERT_FALSE(first.Commit().IsError());
    // The row count is 2 or 0 and never 1: a global value is the same for both people, so a
    // criterion meets both or neither.
    struct Case {
        const char16_t* text;
        bool quick;
        size_t rows;
    };
    // "=" looks for an empty field and finds nobody, because Greeting holds "Hello". The quick
    // find matches the beginning of a word in any case, so "hel" finds both people.
    for (const Case& c : {Case{u"Hello", false, 2}, Case{u"Bye", false, 0}, Case{u"=", false, 0},
                          Case{u"hel", true, 2}, Case{u"bye", true, 0}}) {
        RefCountedObjPtr<DBRowSet> found;
        DBError error;
        if (c.quick) {
            error = user->QuickFindRecords(
                peopleAlias, {DBFieldSpec(peopleAlias, name), DBFieldSpec(peopleAlias, greeting)}, c.text,
                found);
        } else {
            DBRequestSet requests(peopleAlias);
            requests.AddRequest(
                {{DBFieldSpec(peopleAlias, greeting), c.text, DBRequestSet::kMatchCriterion}});
            error = user->FindRecords(requests, found);
        }
        // An empty result is reported as an error and not as an empty row set without one, so a
        // case of 0 rows expects kNoRecordsMatch.
        EXPECT_EQ(error.GetError(), c.rows ? 0 : DBError::kNoRecordsMatch) << ToUTF8(c.text);
        if (c.rows) {
            // Stops the test before a null row set would be dereferenced.
            ASSERT_TRUE(found) << ToUTF8(c.text);
            EXPECT_EQ(found->GetRowCount(), c.rows) << ToUTF8(c.text);
        }
    }
}
