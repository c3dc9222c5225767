// A schema edit that turns fields into containers: the fields that became
// containers lose the external-storage options, others keep theirs, and the
// container fields of tables that hold records are named.
#include "files/ContainerStorageTracker.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableCatalog.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace Quarn;

// Fields under test get both values together. Expecting exactly kOther afterwards proves that the
// storage options were cleared and that an unrelated bit was left alone.
constexpr uint32_t kExternal = ContainerStorageTracker::kExternalStorageOptions;
constexpr uint32_t kOther = 0x10;

// Filled holds one field for each case: a text field that becomes a container, one that stays
// text, and one that was a container all along. Empty has a container field too but no record.
TEST(ContainerStorageTracker, FieldsThatBecomeContainersLoseTheirExternalStorage) {
    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    DBError error;
    ASSERT_FALSE(
        session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("c.ovk")), {}).IsError());
    KTSerialKey<9> filled, empty, becomes, staysText, photo, emptyPhoto;
    ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Filled", filled).IsError());
    ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Empty", empty).IsError());
    DBFieldCatalog& fields = *user->GetFieldCatalog(filled);
    ASSERT_FALSE(fields.CreateField(u"Becomes", DBData::kTypeText, becomes).IsError());
    ASSERT_FALSE(fields.CreateField(u"Stays", DBData::kTypeText, staysText).IsError());
    ASSERT_FALSE(fields.CreateField(u"Photo", DBData::kTypeContainer, photo).IsError());
    ASSERT_FALSE(
        user->GetFieldCatalog(empty)->CreateField(u"Photo", DBData::kTypeContainer, emptyPhoto).IsError());
    for (const KTSerialKey<9>& key : {becomes, staysText, photo})
        ASSERT_FALSE(DBField(fields, key).SetOptions(kExternal | kOther).IsError());
    // This single committed record is what sets Filled apart from Empty when the container fields
    // are named.
    DBRecord record(*user, filled);
    DBData text;
    ASSERT_FALSE(text.SetAsText(u"a").IsError());
    ASSERT_FALSE(record.SetFieldData(staysText, text).IsError());
    ASSERT_FALSE(record.Commit().IsError());

    DBSchema schema(*user->GetMainFile());
    ASSERT_FALSE(schema.Begin().IsError());
    // The tracker is created inside the open edit and before the field changes type; the test
    // relies on that order to tell new containers from old ones.
    ContainerStorageTracker tracker(*user, schema);
    DBField field(fields, becomes);
    ASSERT_FALSE(field.Open().IsError());
    ASSERT_FALSE(field.SetDataType(DBField::kDataContainer).IsError());
    ASSERT_FALSE(field.Commit().IsError());
    std::vector<ContainerStorageTracker::FieldKeys> named;
    // Asked while the edit is still open, the tracker refuses and the options stay as they were.
    // The same tracker then succeeds after the commit, so an early call does not spoil it.
    EXPECT_EQ(tracker.ApplyStorageChanges(named).GetError(), DBError::kInvalidRequest) << "before the commit";
    EXPECT_EQ(DBField(fields, becomes).GetOptions(), kExternal | kOther);
    ASSERT_FALSE(schema.Commit().IsError());

    ASSERT_FALSE(tracker.ApplyStorageChanges(named).IsError());
    EXPECT_EQ(DBField(fields, becomes).GetOptions(), kOther) << "became a container";
    EXPECT_EQ(DBField(fields, staysText).GetOptions(), kExternal | kOther) << "no container";
    EXPECT_EQ(DBField(fields, photo).GetOptions(), kExternal | kOther) << "a container before the edit";
    // Photo is named although its options were kept: naming covers all container fields of a table
    // with records, while clearing concerns only the fields the edit turned into containers.
    const std::vector<ContainerStorageTracker::FieldKeys> expected{{filled, becomes}, {filled, photo}};
    EXPECT_EQ(named, expected) << "the table without records is left out";
}

} // namespace
