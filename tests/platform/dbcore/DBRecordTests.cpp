/*
 * Writes, deletes, finds and sorts records in a new file made for each test, and checks what the
 * file holds afterwards. Values go in through a DBRecord, which keeps them to itself until Commit,
 * and are read back through another DBRecord or a new find. Serials in a new table count from 1,
 * so the tests can name records by plain numbers. A second fixture adds helpers that make and
 * delete records in bulk, for the tests of transactions, kept sets, sort orders and finds.
 */
#include "dbcore/DBRecord.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quarn;

namespace {

// Broken surrogate pairs can be passed too: such a value is accepted into a record and refused
// only when the record is committed.
DBData TextData(const char16_t* text) {
    DBData data;
    data.SetAsText(text);
    return data;
}

class DBRecordTest : public ::testing::Test {
protected:
    // The table comes first, since its occurrence and its fields are made with its key. "Title" is
    // an ordinary text field; "Total" is computed and serves to show that such a field cannot be
    // written.
    void SetUp() override {
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("r.ovk")), {})
                .IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Items", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Items", table, alias).IsError());
        // GetFieldCatalog gives null for a table that does not exist, so this dereference relies
        // on the table having been created above.
        DBFieldCatalog& fields = *user->GetFieldCatalog(table);
        ASSERT_FALSE(fields.CreateField(u"Title", DBData::kTypeText, title).IsError());
        ASSERT_FALSE(fields.CreateField(u"Total", DBData::kTypeNumber, total, DBField::kFieldTypeCalculation)
                         .IsError());
    }

    // Each call makes a new find, so the result is what the file holds at that moment and not a
    // set kept from before.
    std::vector<uint64_t> AllRows() {
        RefCountedObjPtr<DBRowSet> rows;
        EXPECT_FALSE(user->FindAll(alias, rows).IsError());
        std::vector<uint64_t> serials;
        for (const auto& key : rows->GetRows())
            serials.push_back(key.GetValue());
        return serials;
    }

    // Members are destroyed in reverse order: the user is released before its session, and the
    // session before the folder with the file.
    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> table, alias, title, total;
};

} // namespace

// These checks are made when the value is set, not at the commit. A refused value leaves no trace
// in the record, which is why it is still not dirty after four of them.
TEST_F(DBRecordTest, WritesAreCheckedAgainstTheField) {
    DBRecord record(*user, table);
    DBData number;
    number.SetAsNumber(3);
    EXPECT_EQ(record.SetFieldData(title, number).GetError(), DBError::kInvalidRequest) << "another data type";
    EXPECT_EQ(record.SetFieldData(total, number).GetError(), DBError::kInvalidRequest) << "a computed field";
    EXPECT_EQ(record.SetFieldData(title, TextData(u"x"), 2).GetError(), DBError::kInvalidRequest)
        << "one repetition";
    // The table has two fields and neither has the key 9. An unknown field is told apart from a
    // value that does not fit by its own error, kDataMissing.
    EXPECT_EQ(record.SetFieldData(KTSerialKey<9>(uint64_t{9}), TextData(u"x")).GetError(), DBError::kDataMissing);
    EXPECT_FALSE(record.IsDirty());
    EXPECT_FALSE(record.SetFieldData(title, DBData()).IsError()) << "an empty value fits any field";
}

TEST_F(DBRecordTest, ChangesWaitForTheCommit) {
    DBRecord record(*user, table);
    ASSERT_FALSE(record.SetFieldData(title, TextData(u"Draft")).IsError());
    DBData data;
    // The record that holds the change reads back its own uncommitted value, while a find still
    // meets no record at all.
    ASSERT_FALSE(record.GetFieldData(title, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Draft");
    EXPECT_TRUE(record.IsNew());
    EXPECT_TRUE(AllRows().empty());
    ASSERT_FALSE(record.Commit().IsError());
    EXPECT_EQ(record.GetKey(), KTSerialKey<9>(uint64_t{1}));
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{1}));

    DBRecord same(*user, table, record.GetKey());
    ASSERT_FALSE(same.SetFieldData(title, TextData(u"Final")).IsError());
    // Abort drops the pending "Final", and the next read gives the stored "Draft" again.
    same.Abort();
    ASSERT_FALSE(same.GetFieldData(title, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Draft");
    ASSERT_FALSE(same.SetFieldData(title, DBData()).IsError());
    ASSERT_FALSE(same.Commit().IsError());
    // This object committed earlier, and the value has since been cleared through another one. It
    // must read the stored state and not its own old "Draft". The empty value still has the type
    // text, which comes from the field.
    ASSERT_FALSE(record.GetFieldData(title, data).IsError());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(data.GetDataType(), DBData::kTypeText);
}

TEST_F(DBRecordTest, DeletedRecordsAndTablesTakeTheirValuesWithThem) {
    for (const char16_t* text : {u"one", u"two", u"three"}) {
        DBRecord record(*user, table);
        ASSERT_FALSE(record.SetFieldData(title, TextData(text)).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }
    DBRecord second(*user, table, KTSerialKey<9>(uint64_t{2}));
    ASSERT_FALSE(second.Delete().IsError());
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{1, 3}));
    // The object outlives its record. Both calls then report kDataMissing, and the commit does not
    // make the record again.
    EXPECT_EQ(second.Commit().GetError(), DBError::kDataMissing);
    EXPECT_EQ(second.Delete().GetError(), DBError::kDataMissing);

    ASSERT_FALSE(user->GetTableCatalog().DeleteMember(table).IsError());
    // The anchor on the records of all tables must still be found; only the node of the deleted
    // table is gone from under it.
    KTPosition records;
    ASSERT_TRUE(records.GetAnchor(*user->GetMainFile(), KRecords));
    EXPECT_FALSE(records.NodeExists(table));
    EXPECT_EQ(user->GetFieldCatalog(table), nullptr);
    RefCountedObjPtr<DBRowSet> rows;
    // The occurrence was not deleted and still names the table, so it is the find that reports the
    // missing data.
    EXPECT_EQ(user->FindAll(alias, rows).GetError(), DBError::kDataMissing);
}

TEST_F(DBRecordTest, AValueWithoutAStoredFormFailsTheCommitAndWritesNothing) {
    KTSerialKey<9> note;
    ASSERT_FALSE(user->GetFieldCatalog(table)->CreateField(u"Note", DBData::kTypeText, note).IsError());
    DBRecord first(*user, table);
    ASSERT_FALSE(first.SetFieldData(title, TextData(u"Kept")).IsError());
    ASSERT_FALSE(first.SetFieldData(note, TextData(u"Also kept")).IsError());
    ASSERT_FALSE(first.Commit().IsError());

    // The record has one good and one bad change pending. If the commit wrote field by field,
    // "Changed" could reach the file before the title failed, so the note is checked below as well
    // as the title.
    DBRecord edited(*user, table, first.GetKey());
    ASSERT_FALSE(edited.SetFieldData(note, TextData(u"Changed")).IsError());
    // A leading surrogate without its second half is not valid Unicode text, and neither is the
    // lone trailing one further down. Setting such a value succeeds; the commit refuses it.
    ASSERT_FALSE(edited.SetFieldData(title, TextData(u"Cut \xD83D")).IsError());
    EXPECT_EQ(edited.Commit().GetError(), DBError::kInvalidRequest);
    // The failed commit keeps the pending changes.
    EXPECT_TRUE(edited.IsDirty());
    DBRecord added(*user, table);
    ASSERT_FALSE(added.SetFieldData(title, TextData(u"\xDE00")).IsError());
    EXPECT_EQ(added.Commit().GetError(), DBError::kInvalidRequest);

    EXPECT_EQ(AllRows(), std::vector<uint64_t>{first.GetKey().GetValue()});
    // A new object is needed here, because the edited one would give back its own pending values
    // and not the stored ones.
    DBRecord stored(*user, table, first.GetKey());
    DBData data;
    ASSERT_FALSE(stored.GetFieldData(title, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Kept");
    ASSERT_FALSE(stored.GetFieldData(note, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Also kept");
}

namespace {

class DBRecordSetTest : public DBRecordTest {
protected:
    /// Records with the titles, in this order; an empty title leaves the value unset.
    void Make(std::initializer_list<const char16_t*> titles) {
        // A failed ASSERT leaves only this helper, not the test that called it. The records get
        // rising serials in the order of the titles.
        for (const char16_t* text : titles) {
            DBRecord record(*user, table);
            if (*text) {
                ASSERT_FALSE(record.SetFieldData(title, TextData(text)).IsError());
            }
            // A record with no value set is committed all the same and takes a serial, so an empty
            // title still counts as a record.
            ASSERT_FALSE(record.Commit().IsError());
        }
    }
    void Delete(uint64_t serial) {
        ASSERT_FALSE(DBRecord(*user, table, KTSerialKey<9>(serial)).Delete().IsError());
    }
    std::vector<uint64_t> Serials(const DBRowSet& rows) {
        std::vector<uint64_t> serials;
        for (const auto& key : rows.GetRows())
            serials.push_back(key.GetValue());
        return serials;
    }
    // The titles are read from the file at the time of the call, in the order of the rows. A
    // record without a title gives an empty string.
    std::vector<unistring> Titles(const DBRowSet& rows) {
        std::vector<unistring> titles;
        for (const auto& key : rows.GetRows()) {
            DBData data;
            DBRecord(*user, table, key).GetFieldData(title, data);
            titles.push_back(data.GetAsText());
        }
        return titles;
    }
    // Counts the runs of neighbouring deleted serials kept for the table. Where no such node
    // exists, nothing is listed as deleted and the count is 0.
    size_t DeletedRuns() {
        KTPosition deleted;
        if (!deleted.GetAnchor(*user->GetMainFile(), KTAbstractKey::Concat(KRecords, table, KDeletedRecords)))
            return 0;
        size_t runs = 0;
        // The comma counts the child and then returns true, which keeps the walk going.
        deleted.ForEachChild(KNull, [&runs](KTPosition::Bytes, KTPosition::Bytes) { return ++runs, true; });
        return runs;
    }
    DBSortSpec ByTitle(bool ascending) {
        DBSortSpec order;
        order.AddEntry({DBFieldSpec(alias, title), ascending, {}, 0});
        return order;
    }
};

} // namespace

TEST_F(DBRecordSetTest, AllRecordsLeaveOutTheDeletedOnesWhoseSerialsMerge) {
    Make({u"a", u"b", u"c", u"d", u"e", u"f"});
    struct Step {
        uint64_t deleted;
        std::vector<uint64_t> all;
        size_t runs;
    };
    // The runs after each step are 2; then 2 and 4; then 2 to 4; then 1 to 4; and last 1 to 4 and
    // 6, which leaves record 5. A deleted serial next to a run extends it, and one between two
    // runs makes them one.
    const Step steps[] = {
        {2, {1, 3, 4, 5, 6}, 1}, {4, {1, 3, 5, 6}, 2}, {3, {1, 5, 6}, 1}, // joins the runs on both sides
        {1, {5, 6}, 1},          {6, {5}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.deleted);
        Delete(step.deleted);
        EXPECT_EQ(AllRows(), step.all);
        EXPECT_EQ(DeletedRuns(), step.runs);
    }
    // Record 6 was the last one made and is deleted, yet the new record gets 7.
    Make({u"g"});
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{5, 7})) << "serials are never handed out twice";

    // A table whose records were made before they were counted is walked and gives the same.
    KTPosition records;
    ASSERT_TRUE(records.GetAnchor(*user->GetMainFile(), KTAbstractKey::Concat(KRecords, table)));
    ASSERT_FALSE(records.Delete(KDeletedRecords).IsError());
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{5, 7}));
    // If a list that holds just 5 were now taken as complete, records 1 to 4 and 6 would show up
    // again. The find must give 7 alone.
    Delete(5);
    EXPECT_EQ(AllRows(), std::vector<uint64_t>{7});
}

TEST_F(DBRecordSetTest, RecordsMadeInABatchAreAllItsCommitLeavesAndNoMore) {
    DBFile& file = *user->GetMainFile();
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<uint64_t> all;
        std::vector<unistring> titles;
    };
    // The steps run on one file and each builds on the one before. A serial used in an aborted
    // transaction is free again: "b" had 2 and then "c" gets it, "d" and "e" had 3 and 4, which go
    // to "f" and "g".
    const Step steps[] = {
        {"a record gone back inside a batch that commits",
         [&] {
             ASSERT_FALSE(file.BeginTransaction().IsError());
             Make({u"a"});
             ASSERT_FALSE(file.BeginTransaction().IsError());
             Make({u"b"});
             // This ends the inner transaction only. "b" is undone, while "a" and the outer
             // transaction stay and "c" can still be added to it.
             ASSERT_FALSE(file.AbortTransaction().IsError());
             Make({u"c"});
             ASSERT_FALSE(file.CommitTransaction().IsError());
         },
         {1, 2},
         {u"a", u"c"}},
        {"a batch gone back whole",
         [&] {
             ASSERT_FALSE(file.BeginTransaction().IsError());
             Make({u"d", u"e"});
             ASSERT_FALSE(file.AbortTransaction().IsError());
         },
         {1, 2},
         {u"a", u"c"}},
        {"a record made alone after it", [&] { Make({u"f"}); }, {1, 2, 3}, {u"a", u"c", u"f"}},
        {"a record made and one deleted in a batch",
         [&] {
             ASSERT_FALSE(file.BeginTransaction().IsError());
             Make({u"g"});
             Delete(1);
             ASSERT_FALSE(file.CommitTransaction().IsError());
         },
         {2, 3, 4},
         {u"c", u"f", u"g"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        RefCountedObjPtr<DBRowSet> rows;
        ASSERT_FALSE(user->FindAll(alias, rows).IsError());
        EXPECT_EQ(Serials(*rows), step.all);
        // The serials alone would not tell whether record 2 is the aborted "b" or the "c" that
        // took its number; the titles do.
        EXPECT_EQ(Titles(*rows), step.titles);
    }
}

// One set is sorted and one is as found, so both forms are checked. Neither takes in a new record
// or drops a deleted one.
TEST_F(DBRecordSetTest, ASetShownKeepsItsRowsWhileRecordsComeAndGo) {
    Make({u"a", u"b", u"c"});
    RefCountedObjPtr<DBRowSet> shown;
    ASSERT_FALSE(user->FindAll(alias, shown).IsError());
    ASSERT_FALSE(user->SortRecords(*shown, ByTitle(false)).IsError());
    RefCountedObjPtr<DBRowSet> all;
    ASSERT_FALSE(user->FindAll(alias, all).IsError());

    Make({u"d"});
    Delete(2);
    for (DBRowSet* rows : {shown.get(), all.get()}) {
        EXPECT_EQ(rows->GetRowCount(), 3u);
        // Record 2 is the middle row of both sets, 3, 2, 1 and 1, 2, 3. Its row is still found
        // after the delete, but reading a field through it reports kDataMissing.
        DBCursor cursor(rows, rows->FindRow(KTSerialKey<9>(uint64_t{2})));
        DBData data;
        EXPECT_EQ(user->GetFieldData(DBFieldSpec(alias, title), cursor, data), DBError::kDataMissing);
    }
    EXPECT_EQ(Serials(*shown), (std::vector<uint64_t>{3, 2, 1}));
    EXPECT_EQ(Serials(*all), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{1, 3, 4})) << "a new find sees both changes";
}

TEST_F(DBRecordSetTest, SortsOrderByTheFieldsTypeWithEmptyValuesFirst) {
    Make({u"cherry", u"", u"Banana", u"apple", u"banana", u""});
    RefCountedObjPtr<DBRowSet> rows;
    ASSERT_FALSE(user->FindAll(alias, rows).IsError());
    ASSERT_FALSE(user->SortRecords(*rows, ByTitle(true)).IsError());
    // Case decides only between words that are otherwise alike: "banana" comes before "Banana"
    // although it was made later, and both stay between "apple" and "cherry".
    EXPECT_EQ(Titles(*rows), (std::vector<unistring>{u"", u"", u"apple", u"banana", u"Banana", u"cherry"}));
    // Records 2 and 6 both have no title, so the one made first must lead.
    EXPECT_EQ(Serials(*rows).front(), 2u) << "equal values keep their order";
    EXPECT_EQ(rows->GetRowOrder(), 1);
    EXPECT_EQ(rows->GetSortSpec(), ByTitle(true));

    ASSERT_FALSE(user->SortRecords(*rows, ByTitle(false)).IsError());
    // Descending order turns the whole list round, so the empty values come last.
    EXPECT_EQ(Titles(*rows), (std::vector<unistring>{u"cherry", u"Banana", u"banana", u"apple", u"", u""}));
    // FindRow must be the inverse of GetRowKey for each offset in the sorted order too, where
    // offsets and serials no longer run alike.
    for (uint64_t offset = 1; offset <= rows->GetRowCount(); ++offset)
        EXPECT_EQ(rows->FindRow(rows->GetRowKey(offset)), offset);

    ASSERT_FALSE(user->SortRecords(*rows, {}).IsError());
    EXPECT_EQ(Serials(*rows), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6})) << "no order: the order of creation";
    EXPECT_EQ(rows->GetRowOrder(), 0);

    struct Refused {
        DBSortSpec::Entry entry;
        int32_t error;
    };
    // An occurrence or field that does not exist makes the sort order invalid. A repetition the
    // field lacks, or the kReorderKey option, is refused as an invalid request.
    const Refused refused[] = {
        {{DBFieldSpec(KTSerialKey<9>(uint64_t{99}), title), true, {}, 0},
         DBError::kSortSpecNotValid}, // no occurrence of the file
        {{DBFieldSpec(alias, KTSerialKey<9>(uint64_t{99})), true, {}, 0}, DBError::kSortSpecNotValid},
        {{DBFieldSpec(alias, title, 2), true, {}, 0}, DBError::kInvalidRequest},
        {{DBFieldSpec(alias, title), true, DBSortSpec::kReorderKey, 0}, DBError::kInvalidRequest},
    };
    for (const Refused& r : refused) {
        DBSortSpec order;
        order.AddEntry(r.entry);
        EXPECT_EQ(user->SortRecords(*rows, order), r.error);
    }
    EXPECT_EQ(rows->GetRowOrder(), 0) << "a refused sort leaves the set as it was";
}

TEST_F(DBRecordSetTest, FindsMeetRecordsWithoutValuesAsEmptyValues) {
    // Records 1, 3 and 5 have no title value at all, and 3 is then deleted. The finds must treat
    // the missing values of 1 and 5 as empty text without bringing 3 back.
    Make({u"", u"one", u"", u"two", u""});
    Delete(3);
    struct Case {
        const char16_t* text;
        DBRequestSet::Match match;
        std::vector<uint64_t> found;
    };
    // Empty text equals only an empty title but is contained in every one, so the second find
    // meets all four records left. "O" meets "one" and "two", because case is ignored and the
    // letter may stand anywhere.
    const Case cases[] = {
        {u"", DBRequestSet::kMatchEquals, {1, 5}},
        {u"", DBRequestSet::kMatchContains, {1, 2, 4, 5}},
        {u"O", DBRequestSet::kMatchContains, {2, 4}},
    };
    for (const Case& c : cases) {
        DBRequestSet requests(alias);
        requests.AddRequest({{DBFieldSpec(alias, title), c.text, c.match}});
        RefCountedObjPtr<DBRowSet> rows;
        ASSERT_FALSE(user->FindRecords(requests, rows).IsError());
        EXPECT_EQ(Serials(*rows), c.found);
    }
}
