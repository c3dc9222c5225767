/*
 * Checks the basic catalog behaviour on a table catalog that has been written, closed and opened
 * again. The tests walk members by position, look them up by name and key, read the stored layout
 * directly through KTPosition, and reach a member's data while another connection is writing. A
 * privileges catalog in the same file shows that catalogs do not share members or serial numbers.
 */
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

UniversalPath PathOf(const Testing::TemporaryFolder& folder, const std::string& name) {
    return UniversalPath::FromPlatform(folder.Append(name));
}

class DBCatalogTest : public ::testing::Test {
protected:
    // Closing and opening the file again makes the tests read what was stored, not what the
    // creating catalog still held in memory.
    void SetUp() override {
        ASSERT_FALSE(file.Create(PathOf(folder, "catalog.ovk")).IsError());
        DBTableCatalog tables(file);
        for (const char16_t* name : {u"Customers", u"Invoices", u"Line Items"}) {
            KTSerialKey<9> key;
            ASSERT_FALSE(tables.CreateMember(name, key, 7).IsError());
            keys.push_back(key);
        }
        ASSERT_FALSE(file.Close().IsError());
        ASSERT_FALSE(file.Open(PathOf(folder, "catalog.ovk")).IsError());
    }

    Testing::TemporaryFolder folder;
    KTFile file;
    std::vector<KTSerialKey<9>> keys;
};

} // namespace

TEST_F(DBCatalogTest, MembersComeBackInOrderOfCreationBothWays) {
    DBTableCatalog tables(file);
    EXPECT_EQ(tables.GetMemberCount(), 3u);
    // Positions count from 1, so starting at 0 stands before the first member and there is no
    // current one until Next is called.
    DBKeyIterator<DBTableCatalog, DBTable> it(tables, 0);
    EXPECT_EQ(it.Current(), nullptr);
    std::vector<unistring> names;
    while (it.Next()) {
        DBTable* table = it.Current();
        names.push_back(table->GetName());
        EXPECT_EQ(table->GetType(), 7);
        EXPECT_EQ(table->GetKey(), keys[names.size() - 1]);
    }
    EXPECT_EQ(names, (std::vector<unistring>{u"Customers", u"Invoices", u"Line Items"}));

    names.clear();
    // One past the count, here 4, is the mirror image of 0: the first Prev lands on position 3,
    // "Line Items".
    it.Reset(it.GetCount() + 1);
    while (it.Prev())
        names.push_back(it.Current()->GetName());
    EXPECT_EQ(names, (std::vector<unistring>{u"Line Items", u"Invoices", u"Customers"}));

    ASSERT_NE(it[2], nullptr);
    EXPECT_EQ(it[2]->GetName(), u"Invoices");
    EXPECT_EQ(it.CurrentIndex(), 2);
    EXPECT_EQ(it[4], nullptr);

    DBKeyIterator<DBTableCatalog, DBTable> fromSecond(tables, 2);
    EXPECT_EQ(fromSecond.Current()->GetName(), u"Invoices");
}

TEST_F(DBCatalogTest, NamesAreLookedUpWithoutRegardToCaseAndStayUnique) {
    DBTableCatalog tables(file);
    KTSerialKey<9> key;
    ASSERT_TRUE(tables.GetKeyByName(u"line ITEMS", key));
    EXPECT_EQ(key, keys[2]);
    EXPECT_FALSE(tables.GetKeyByName(u"Orders", key));

    KTSerialKey<9> modCount = tables.GetModCount();
    // "INVOICES" clashes with the stored "Invoices" because names are compared without regard to
    // case. The empty name and the one a single unit over the limit are refused as bad requests
    // instead.
    EXPECT_EQ(tables.CreateMember(u"INVOICES", key).GetError(), DBError::kNameInUse);
    EXPECT_EQ(tables.CreateMember(u"", key).GetError(), DBError::kInvalidRequest);
    EXPECT_EQ(tables.CreateMember(unistring(DBCatalog::kMaxNameLength + 1, u'x'), key).GetError(),
              DBError::kInvalidRequest);
    EXPECT_EQ(tables.GetMemberCount(), 3u);

    ASSERT_FALSE(tables.CreateMember(u"Orders", key).IsError());
    // The fixture used serials 1 to 3, so getting 4 shows that the three refused calls above used
    // up no serial number.
    EXPECT_EQ(key.GetValue(), 4u);
    EXPECT_FALSE(tables.GetModCount() == modCount);
    EXPECT_TRUE(tables.MemberExists(key));
    EXPECT_FALSE(tables.MemberExists(KTSerialKey<9>(99)));
}

TEST_F(DBCatalogTest, StoresTheShapeThatOtherCodeReads) {
    KTPosition root;
    ASSERT_TRUE(root.GetAnchor(file, KTableCatalog));
    uint32_t serial = 0;
    // The stored serial is the last one given out, 3 after three members, and not the next one
    // free.
    EXPECT_TRUE(root.GetSwapped(KSerNum, serial));
    EXPECT_EQ(serial, 3u);
    // Starts at 1 so that the 0 expected below must have been read from the file.
    uint64_t flags = 1;
    EXPECT_TRUE(root.GetSwapped(KTAbstractKey::Concat(KItems, keys[0], KMemberFlags), flags));
    EXPECT_EQ(flags, 0u);
    uint8_t stored[8]{};
    uint32_t length = 0;
    ASSERT_EQ(root.Get(KTAbstractKey::Concat(KIndex, KList, KTInt32Key(2)), stored, length, sizeof stored),
              1);
    // A list entry is a length byte followed by that many key bytes. Entry 2 of the list holds the
    // key of the second member, "Invoices".
    EXPECT_EQ(KTKey<9>::FromContent(stored + 1, stored[0]), keys[1]);
}

TEST_F(DBCatalogTest, PrivilegeSetWalksStartBeforeTheFirstWhateverTheyAreGiven) {
    DBPrivilegesCatalog privileges(file);
    KTSerialKey<9> key;
    ASSERT_FALSE(privileges.CreateMember(u"Full Access", key).IsError());
    ASSERT_FALSE(privileges.CreateMember(u"Read-Only", key).IsError());
    // The start position 2 is ignored here, unlike in the table walk, where it lands on the second
    // member straight away.
    DBKeyIterator<DBPrivilegesCatalog, DBPrivileges> it(privileges, 2);
    EXPECT_EQ(it.CurrentIndex(), 0);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.Current()->GetName(), u"Full Access");
    // Each catalog keeps its own members and serial numbers.
    EXPECT_EQ(it.Current()->GetKey(), KTSerialKey<9>(1));
    EXPECT_EQ(DBTableCatalog(file).GetMemberCount(), 3u);
}

// Reaching a member's data only reads: it is had while another connection
// holds the file's write lock, and a member that is not there has none.
TEST_F(DBCatalogTest, AMembersDataIsReachedWithoutWritingWhileAnotherWrites) {
    // A second KTFile on the same path acts as the other connection. The catalog below is created
    // only after the transaction has begun, so its construction must manage without writing too.
    KTFile other;
    ASSERT_FALSE(other.Open(PathOf(folder, "catalog.ovk")).IsError());
    ASSERT_FALSE(other.BeginTransaction().IsError());
    DBTableCatalog tables(file);
    KTPosition position;
    EXPECT_TRUE(tables.GetDataPos(keys[1], position));
    EXPECT_FALSE(tables.GetDataPos(KTSerialKey<9>(99), position));
    EXPECT_FALSE(other.AbortTransaction().IsError());
}
