/*
 * Exercises editing of field and script catalogs against a real database file in a temporary
 * folder. The fixture builds one table with three text fields and records each change
 * notification, so a test can compare what was written with what was announced. The field tests
 * stage edits through a DBField and check the stored state through a second object, a fresh object
 * or the catalog itself. The last test arranges a script catalog with folders, then closes and
 * reopens the file to prove that the order was stored.
 */
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/M_DBCustomList.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

/// A catalog that the user arranges, as the layout and script catalogs are.
class ArrangedCatalog : public DBCatalog, public M_DBCustomList {
public:
    // DBCatalog is listed first among the bases, so it is already constructed when M_DBCustomList
    // receives the pointer to this object.
    explicit ArrangedCatalog(KTFile& file) : DBCatalog(file, KScriptDefs), M_DBCustomList(this) {}
};

class DBCatalogEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(file.Create(path).IsError());
        KTSerialKey<9> table;
        ASSERT_FALSE(DBTableCatalog(file).CreateTable(u"People", table).IsError());
        fields = std::make_unique<DBFieldCatalog>(file, table);
        for (const char16_t* name : {u"First", u"Second", u"Third"}) {
            KTSerialKey<9> key;
            ASSERT_FALSE(fields->CreateField(name, DBField::kDataText, key).IsError());
            keys.push_back(key);
        }
        // Installed only after the three fields exist, so their creation is not recorded and each
        // test starts with an empty change list.
        fields->SetChangeCallback([this](const KTAbstractKey& catalog, const KTAbstractKey& member) {
            EXPECT_EQ(catalog, fields->GetRootKey());
            changes.push_back(KTSerialKey<9>(member));
        });
    }

    // Resolves an ordering to names. The tests pass KList for the order of creation and
    // KCustomList for the order the user arranges.
    std::vector<unistring> Names(const KTAbstractKey& ordering, DBCatalog& catalog) {
        std::vector<unistring> names;
        for (const auto& key : catalog.GetOrder(ordering))
            names.push_back(catalog.GetMemberName(key));
        return names;
    }

    // Declaration order matters: path is initialized from folder, and members are destroyed in
    // reverse, so the catalog goes before the file it refers to, and the file before its folder.
    Testing::TemporaryFolder folder;
    UniversalPath path = UniversalPath::FromPlatform(folder.Append("edit.ovk"));
    KTFile file;
    std::unique_ptr<DBFieldCatalog> fields;
    std::vector<KTSerialKey<9>> keys;
    std::vector<KTSerialKey<9>> changes;
};

} // namespace

TEST_F(DBCatalogEditTest, AnOpenMemberCommitsItsChangesTogetherOrDropsThem) {
    DBField field(*fields, keys[0]);
    // A second object on the same key, never opened, so it shows what is stored while the first
    // one holds uncommitted edits.
    DBField other(*fields, keys[0]);
    ASSERT_FALSE(field.Open().IsError());
    ASSERT_FALSE(field.SetName(u"Given").IsError());
    ASSERT_FALSE(field.SetDataType(DBField::kDataDate).IsError());
    EXPECT_EQ(field.GetName(), u"Given");
    EXPECT_EQ(field.GetDataType(), DBField::kDataDate);
    EXPECT_EQ(other.GetName(), u"First") << "nothing is written before the commit";
    EXPECT_EQ(other.GetDataType(), DBField::kDataText);
    field.Abort();
    EXPECT_EQ(field.GetName(), u"First");
    EXPECT_EQ(field.GetDataType(), DBField::kDataText);
    EXPECT_TRUE(changes.empty());

    ASSERT_FALSE(field.Open().IsError());
    // Names are compared without regard to case, so this collides with "Second" at once. The
    // refusal leaves the member open, and the next SetName succeeds.
    EXPECT_EQ(field.SetName(u"SECOND").GetError(), DBError::kNameInUse);
    ASSERT_FALSE(field.SetName(u"Given").IsError());
    ASSERT_FALSE(field.SetMaxRepetitions(4).IsError());
    ASSERT_FALSE(field.Commit().IsError());
    EXPECT_FALSE(field.IsOpen());
    EXPECT_EQ(other.GetName(), u"Given");
    EXPECT_EQ(other.GetMaxRepetitions(), 4);
    KTSerialKey<9> found;
    EXPECT_TRUE(fields->GetKeyByName(u"given", found));
    EXPECT_FALSE(fields->GetKeyByName(u"First", found));
    // Two properties were set, yet the callback ran once. The aborted round and the refused name
    // added nothing.
    EXPECT_EQ(changes, (std::vector<KTSerialKey<9>>{keys[0]})) << "one change for one commit";

    // A commit that cannot be made writes nothing and keeps the changes open.
    ASSERT_FALSE(field.Open().IsError());
    ASSERT_FALSE(field.SetName(u"Later").IsError());
    ASSERT_FALSE(field.SetDataType(DBField::kDataNumber).IsError());
    KTSerialKey<9> taken;
    // A pending name is not reserved. "Later" was free when SetName accepted it, but this field
    // takes it first, so the clash only appears at Commit.
    ASSERT_FALSE(fields->CreateField(u"later", DBField::kDataText, taken).IsError());
    EXPECT_EQ(field.Commit().GetError(), DBError::kNameInUse);
    EXPECT_TRUE(field.IsOpen());
    EXPECT_TRUE(field.IsDirty());
    // The data type had no conflict of its own, yet it stays unwritten because the name was
    // refused.
    EXPECT_EQ(other.GetDataType(), DBField::kDataText);
    field.Abort();
}

TEST_F(DBCatalogEditTest, AMemberCreatedOpenGoesAgainWhenItIsNotCommitted) {
    uint32_t count = fields->GetMemberCount();
    {
        // KUnknown marks an object with no member yet. Create leaves the new member open, so Abort
        // removes it and sets the key back to KUnknown.
        DBField made(*fields, KUnknown);
        ASSERT_FALSE(made.Create(u"Scratch").IsError());
        EXPECT_TRUE(made.Exists());
        made.Abort();
        EXPECT_FALSE(made.Exists());
        EXPECT_EQ(made.GetKey(), KUnknown);
    }
    {
        // Neither committed nor aborted: leaving the scope must drop the member just as Abort
        // does.
        DBField left(*fields, KUnknown);
        ASSERT_FALSE(left.Create(u"Scratch").IsError());
    }
    EXPECT_EQ(fields->GetMemberCount(), count);
    KTSerialKey<9> key;
    EXPECT_FALSE(fields->GetKeyByName(u"Scratch", key));

    DBField kept(*fields, KUnknown);
    ASSERT_FALSE(kept.Create(u"Kept").IsError());
    ASSERT_FALSE(kept.SetDataType(DBField::kDataContainer).IsError());
    ASSERT_FALSE(kept.Commit().IsError());
    // A fresh object reads the committed value rather than anything held in kept.
    EXPECT_EQ(DBField(*fields, kept.GetKey()).GetDataType(), DBField::kDataContainer);
    // The fixture's fields use serials 1 to 3 and the two dropped Scratch members use 4 and 5, so
    // Kept gets 6.
    EXPECT_EQ(kept.GetKey().GetValue(), 6u) << "serials of dropped members are not handed out again";
}

TEST_F(DBCatalogEditTest, DeletingAMemberTakesItOutOfEveryOrderAndFreesItsName) {
    ASSERT_FALSE(fields->DeleteMember(keys[1]).IsError());
    EXPECT_EQ(fields->GetMemberCount(), 2u);
    EXPECT_EQ(Names(KList, *fields), (std::vector<unistring>{u"First", u"Third"}));
    EXPECT_EQ(Names(KCustomList, *fields), (std::vector<unistring>{u"First", u"Third"}));
    KTSerialKey<9> key;
    EXPECT_FALSE(fields->GetKeyByName(u"Second", key));
    EXPECT_FALSE(fields->MemberExists(keys[1]));
    EXPECT_EQ(changes, (std::vector<KTSerialKey<9>>{keys[1]}));
    // Deleting a key that is already gone reports an error instead of passing silently.
    EXPECT_EQ(fields->DeleteMember(keys[1]).GetError(), DBError::kDataMissing);

    // The freed name can be used again, even in different case, and the new field joins the end of
    // the order instead of taking the old position.
    ASSERT_FALSE(fields->CreateField(u"second", DBField::kDataText, key).IsError());
    EXPECT_EQ(Names(KList, *fields), (std::vector<unistring>{u"First", u"Third", u"second"}));
    // A rename keeps the key, so lookup by the new name returns the same member.
    ASSERT_FALSE(fields->RenameMember(keys[2], u"Last").IsError());
    EXPECT_TRUE(fields->GetKeyByName(u"LAST", key));
    EXPECT_EQ(key, keys[2]);
    EXPECT_EQ(fields->RenameMember(keys[0], u"last").GetError(), DBError::kNameInUse);
}

TEST_F(DBCatalogEditTest, TheCustomOrderKeepsFoldersAndTheirContents) {
    ArrangedCatalog scripts(file);
    std::vector<KTSerialKey<9>> made(3);
    for (size_t i = 0; i < made.size(); ++i)
        ASSERT_FALSE(scripts.CreateMember(std::vector<unistring>{u"A", u"B", u"C"}[i], made[i]).IsError());
    KTSerialKey<9> begin, end;
    // A folder is a pair of members, begin and end, sharing one name. Both are appended to the
    // custom order, which is why "Group" appears twice.
    ASSERT_FALSE(scripts.CreateFolder(u"Group", begin, end).IsError());
    EXPECT_EQ(Names(KCustomList, scripts), (std::vector<unistring>{u"A", u"B", u"C", u"Group", u"Group"}));

    // B is left out of this list, so it is refused.
    EXPECT_EQ(scripts.RebuildOrdering({made[0], begin, made[2], end}).GetError(), DBError::kInvalidRequest)
        << "every member once";
    EXPECT_EQ(scripts.RebuildOrdering({made[0], end, made[2], begin, made[1]}).GetError(),
              DBError::kInvalidRequest)
        << "an end marker closes an open folder";
    ASSERT_FALSE(scripts.RebuildOrdering({made[0], begin, made[2], end, made[1]}).IsError());
    // Positions count from 1 and the shift stops at the front: B, fifth in A, Group, C, Group, B,
    // moves to first place although -10 reaches far beyond it.
    ASSERT_FALSE(scripts.ShiftItemPosition(5, -10).IsError());

    // Reopening through a new catalog object means the order checked below comes from the file,
    // not from memory.
    file.Close();
    ASSERT_FALSE(file.Open(path).IsError());
    ArrangedCatalog reopened(file);
    struct Entry {
        unistring name;
        bool folderBegin;
        bool folderEnd;
    };
    std::vector<Entry> entries;
    // Starting at 0 places the iterator before the first entry, so Next must be called before
    // Current is used.
    DBCustomOrderIterator<ArrangedCatalog, DBCatalogMember> it(reopened, 0);
    while (it.Next())
        entries.push_back(
            {it.Current()->GetName(), it.Current()->IsFolderBegin(), it.Current()->IsFolderEnd()});
    ASSERT_EQ(entries.size(), 5u);
    const Entry expected[] = {
        {u"B", false, false}, {u"A", false, false},    {u"Group", true, false},
        {u"C", false, false}, {u"Group", false, true},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].folderBegin, expected[i].folderBegin) << i;
        EXPECT_EQ(entries[i].folderEnd, expected[i].folderEnd) << i;
    }
    // Neither the rebuild nor the shift touches KList; only the custom order changed.
    EXPECT_EQ(Names(KList, reopened), (std::vector<unistring>{u"A", u"B", u"C", u"Group", u"Group"}))
        << "the order of creation stays";
    KTSerialKey<9> key;
    EXPECT_FALSE(reopened.GetKeyByName(u"Group", key)) << "folders are not looked up by name";
}
