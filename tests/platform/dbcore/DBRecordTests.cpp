#include "dbcore/DBRecord.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

DBData Text(const char16_t* text) {
    DBData data;
    data.SetAsText(text);
    return data;
}

class DBRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("r.ovk")), {})
                .IsError());
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Items", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Items", table, alias).IsError());
        DBFieldCatalog& fields = *user->GetFieldCatalog(table);
        ASSERT_FALSE(fields.CreateField(u"Title", DBData::kTypeText, title).IsError());
        ASSERT_FALSE(fields.CreateField(u"Total", DBData::kTypeNumber, total, DBField::kFieldTypeCalculation)
                         .IsError());
    }

    std::vector<uint64_t> AllRows() {
        RefCountedObjPtr<DBRowSet> rows;
        EXPECT_FALSE(user->FindAll(alias, rows).IsError());
        std::vector<uint64_t> serials;
        for (const auto& key : rows->GetRows())
            serials.push_back(key.GetValue());
        return serials;
    }

    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> table, alias, title, total;
};

} // namespace

TEST_F(DBRecordTest, WritesAreCheckedAgainstTheField) {
    DBRecord record(*user, table);
    DBData number;
    number.SetAsNumber(3);
    EXPECT_EQ(record.SetFieldData(title, number).GetError(), DBError::kInvalidRequest) << "another data type";
    EXPECT_EQ(record.SetFieldData(total, number).GetError(), DBError::kInvalidRequest) << "a computed field";
    EXPECT_EQ(record.SetFieldData(title, Text(u"x"), 2).GetError(), DBError::kInvalidRequest)
        << "one repetition";
    EXPECT_EQ(record.SetFieldData(KTSerialKey<9>(uint64_t{9}), Text(u"x")).GetError(), DBError::kDataMissing);
    EXPECT_FALSE(record.IsDirty());
    EXPECT_FALSE(record.SetFieldData(title, DBData()).IsError()) << "an empty value fits any field";
}

TEST_F(DBRecordTest, ChangesWaitForTheCommit) {
    DBRecord record(*user, table);
    ASSERT_FALSE(record.SetFieldData(title, Text(u"Draft")).IsError());
    DBData data;
    ASSERT_FALSE(record.GetFieldData(title, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Draft");
    EXPECT_TRUE(record.IsNew());
    EXPECT_TRUE(AllRows().empty());
    ASSERT_FALSE(record.Commit().IsError());
    EXPECT_EQ(record.GetKey(), KTSerialKey<9>(uint64_t{1}));
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{1}));

    DBRecord same(*user, table, record.GetKey());
    ASSERT_FALSE(same.SetFieldData(title, Text(u"Final")).IsError());
    same.Abort();
    ASSERT_FALSE(same.GetFieldData(title, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Draft");
    ASSERT_FALSE(same.SetFieldData(title, DBData()).IsError());
    ASSERT_FALSE(same.Commit().IsError());
    ASSERT_FALSE(record.GetFieldData(title, data).IsError());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(data.GetDataType(), DBData::kTypeText);
}

TEST_F(DBRecordTest, DeletedRecordsAndTablesTakeTheirValuesWithThem) {
    for (const char16_t* text : {u"one", u"two", u"three"}) {
        DBRecord record(*user, table);
        ASSERT_FALSE(record.SetFieldData(title, Text(text)).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }
    DBRecord second(*user, table, KTSerialKey<9>(uint64_t{2}));
    ASSERT_FALSE(second.Delete().IsError());
    EXPECT_EQ(AllRows(), (std::vector<uint64_t>{1, 3}));
    EXPECT_EQ(second.Commit().GetError(), DBError::kDataMissing);
    EXPECT_EQ(second.Delete().GetError(), DBError::kDataMissing);

    ASSERT_FALSE(user->GetTableCatalog().DeleteMember(table).IsError());
    KTPosition records;
    ASSERT_TRUE(records.GetAnchor(*user->GetMainFile(), KRecords));
    EXPECT_FALSE(records.NodeExists(table));
    EXPECT_EQ(user->GetFieldCatalog(table), nullptr);
    RefCountedObjPtr<DBRowSet> rows;
    EXPECT_EQ(user->FindAll(alias, rows).GetError(), DBError::kDataMissing);
}

TEST_F(DBRecordTest, AValueWithoutAStoredFormFailsTheCommitAndWritesNothing) {
    KTSerialKey<9> note;
    ASSERT_FALSE(user->GetFieldCatalog(table)->CreateField(u"Note", DBData::kTypeText, note).IsError());
    DBRecord first(*user, table);
    ASSERT_FALSE(first.SetFieldData(title, Text(u"Kept")).IsError());
    ASSERT_FALSE(first.SetFieldData(note, Text(u"Also kept")).IsError());
    ASSERT_FALSE(first.Commit().IsError());

    DBRecord edited(*user, table, first.GetKey());
    ASSERT_FALSE(edited.SetFieldData(note, Text(u"Changed")).IsError());
    ASSERT_FALSE(edited.SetFieldData(title, Text(u"Cut \xD83D")).IsError());
    EXPECT_EQ(edited.Commit().GetError(), DBError::kInvalidRequest);
    EXPECT_TRUE(edited.IsDirty());
    DBRecord added(*user, table);
    ASSERT_FALSE(added.SetFieldData(title, Text(u"\xDE00")).IsError());
    EXPECT_EQ(added.Commit().GetError(), DBError::kInvalidRequest);

    EXPECT_EQ(AllRows(), std::vector<uint64_t>{first.GetKey().GetValue()});
    DBRecord stored(*user, table, first.GetKey());
    DBData data;
    ASSERT_FALSE(stored.GetFieldData(title, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Kept");
    ASSERT_FALSE(stored.GetFieldData(note, data).IsError());
    EXPECT_EQ(data.GetAsText(), u"Also kept");
}
