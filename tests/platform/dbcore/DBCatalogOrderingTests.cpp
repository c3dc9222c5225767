/*
 * Checks how catalogs in a file order, change, copy and store their members. The first fixture
 * fills a custom-ordered catalog with four members and a folder, and its tests compare walks,
 * positions, change batches and shifts with that known list. A test without a fixture puts three
 * kinds of catalog in one file and reads their data back through fresh member objects. The last
 * fixture opens a sample file through a session, for what hangs on a file user: folder states,
 * change listeners and relationships between table aliases. Keys saved while members are made tie
 * the later lookups to them.
 */
#include "dbcore/DBBaseDirectoryCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/M_DBCustomList.h"

#include "DBSampleFile.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

/// A catalog the user arranges in folders, as the layout and script catalogs are.
class OrderedCatalog : public DBCatalog, public M_DBCustomList {
public:
    // DBCatalog is the first base, so it is already built when the mixin is handed this. The
    // anchor, KScriptDefs, is the one a later test opens directly to plant a damaged value.
    explicit OrderedCatalog(KTFile& file) : DBCatalog(file, KScriptDefs), M_DBCustomList(this) {}
};

/// Members made in the order "b", "Ä", "a", "C" (types 2, 1, 2, 1), then
/// one folder "F" at the end of the custom order.
class DBCatalogOrderingTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may count on all four
    // keys and the folder being there.
    void SetUp() override {
        ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("orders.ovk"))).IsError());
        // The order of this list fixes the indexes used throughout: keys[0] is "b", keys[1] is
        // "Ä", keys[2] is "a" and keys[3] is "C".
        const std::pair<const char16_t*, int32_t> members[] = {{u"b", 2}, {u"\u00C4", 1}, {u"a", 2}, {u"C", 1}};
        for (const auto& [name, type] : members) {
            KTSerialKey<9> key;
            ASSERT_FALSE(catalog.CreateMember(name, key, type).IsError());
            keys.push_back(key);
        }
        // A folder is two members, a begin and an end, both named "F". That is why unfiltered
        // walks show "F" twice, and why these keys are held apart from the list members' keys.
        ASSERT_FALSE(catalog.CreateFolder(u"F", folderBegin, folderEnd).IsError());
    }

    // Resets to position 0, which lies before the first member, so the first Next lands on
    // position 1. The same iterator can therefore be walked again after the catalog has changed.
    std::vector<unistring> Walk(DBCatalog::DBMemberIterator& iterator) {
        std::vector<unistring> names;
        iterator.Reset(0);
        while (iterator.Next())
            names.push_back(iterator.Current()->GetName());
        return names;
    }

    // Declaration order matters: the catalog refers to the file, and the file lies in the folder.
    // Destruction runs backwards, so the catalog goes first and the folder last.
    Testing::TemporaryFolder folder;
    KTFile file;
    OrderedCatalog catalog{file};
    std::vector<KTSerialKey<9>> keys;
    KTSerialKey<9> folderBegin, folderEnd;
};

using Names = std::vector<unistring>;

} // namespace

TEST_F(DBCatalogOrderingTest, EachOrderingWalksTheMembersInItsOwnOrder) {
    // The two type orderings differ only inside a type. Both put the folder's markers first, then
    // type 1 ("Ä", "C"), then type 2; there kOrderByType keeps the order of creation, "b" then
    // "a", while kOrderByTypeName sorts by name, "a" then "b".
    const struct {
        int32_t ordering;
        Names names;
    } cases[] = {
        {DBCatalog::kOrderByCreation, {u"b", u"\u00C4", u"a", u"C", u"F", u"F"}},
        // Collation, not code units: "Ä" sorts with "a", lower case before upper.
        {DBCatalog::kOrderByName, {u"a", u"\u00C4", u"b", u"C", u"F", u"F"}},
        {DBCatalog::kOrderByType, {u"F", u"F", u"\u00C4", u"C", u"b", u"a"}},
        {DBCatalog::kOrderCustom, {u"b", u"\u00C4", u"a", u"C", u"F", u"F"}},
        {DBCatalog::kOrderByTypeName, {u"F", u"F", u"\u00C4", u"C", u"a", u"b"}},
    };
    for (const auto& c : cases) {
        auto iterator = catalog.MakeIterator(c.ordering);
        EXPECT_EQ(Walk(*iterator), c.names) << "ordering " << c.ordering;
    }
}

TEST_F(DBCatalogOrderingTest, PositionsKeysAndFiltersAgree) {
    // With the folder markers filtered out, the positions by name are "a" 1, "Ä" 2, "b" 3 and "C"
    // 4. The expectations below are read off this list.
    auto iterator = catalog.MakeIterator(DBCatalog::kOrderByName);
    iterator->AddFilter(std::make_unique<DBTypeFilter>(catalog, DBTypeFilter::kListMembers));
    EXPECT_EQ(iterator->GetNumberAccessible(), 4);
    int32_t position = 0;
    ASSERT_TRUE(iterator->GetIndexByKey(keys[3], position)); // "C"
    EXPECT_EQ(position, 4);
    KTSerialKey<9> key;
    ASSERT_TRUE(iterator->GetKeyByIndex(1, key));
    EXPECT_EQ(key, keys[2]);
    // Position 5 would be the folder's first marker without the filter. A filtered-out member can
    // be reached neither by position nor by key.
    EXPECT_FALSE(iterator->GetKeyByIndex(5, key));
    EXPECT_FALSE(iterator->GetIndexByKey(folderBegin, position));

    // Get moves to an absolute position and GetFromCurrent by an offset: 2 is "Ä", one further is
    // 3, "b", and five further would be 8, past the last of four, so nothing comes back.
    ASSERT_NE(iterator->Get(2), nullptr);
    EXPECT_EQ(iterator->CurrentKey(), keys[1]);
    ASSERT_NE(iterator->GetFromCurrent(1), nullptr);
    EXPECT_EQ(iterator->CurrentKey(), keys[0]);
    EXPECT_EQ(iterator->GetFromCurrent(5), nullptr);

    // The true index counts every member of the ordering, folders included.
    auto custom = catalog.MakeIterator(DBCatalog::kOrderCustom);
    custom->AddFilter(std::make_unique<DBTypeFilter>(catalog, DBTypeFilter::kFolders));
    EXPECT_EQ(Walk(*custom), Names{u"F"});
    // The folder filter lets only one of the two "F" markers through. The unfiltered custom order
    // is "b", "Ä", "a", "C", "F", "F", so accessible index 1 is true index 5; there is no
    // accessible index 2, which gives 0.
    EXPECT_EQ(custom->GetTrueIndexFromIndex(1), 5);
    EXPECT_EQ(custom->GetTrueIndexFromIndex(2), 0);

    auto named = catalog.MakeIterator(DBCatalog::kOrderByCreation);
    // The filter is given a lower case "c" and still finds "C", so it matches without regard to
    // case.
    named->AddFilter(std::make_unique<DBCatalog::DBNameFilter>(catalog, u"c"));
    EXPECT_EQ(Walk(*named), Names{u"C"});
}

TEST_F(DBCatalogOrderingTest, AnIteratorKnowsWhenTheCatalogChangedUnderIt) {
    auto iterator = catalog.MakeIterator(DBCatalog::kOrderByCreation);
    ASSERT_TRUE(iterator->Next());
    EXPECT_TRUE(iterator->IsValidPosition());
    // The count is a key and is only compared for being different; nothing here relies on its size
    // or on how far it moves.
    KTSerialKey<9> modCount = catalog.GetModCount();
    // A rename leaves the order of creation alone, so the member is still at position 1 when the
    // iterator reads again below.
    ASSERT_FALSE(catalog.RenameMember(keys[0], u"z").IsError());
    EXPECT_NE(catalog.GetModCount(), modCount);
    EXPECT_FALSE(iterator->IsValidPosition());
    // Moving reads the catalog again.
    EXPECT_EQ(iterator->operator[](1)->GetName(), u"z");
    EXPECT_TRUE(iterator->IsValidPosition());
}

TEST_F(DBCatalogOrderingTest, OpenCommitAndRevertKeepOrDropEveryChangeTogether) {
    std::vector<KTSerialKey<9>> reported;
    // The callback is handed two keys, and only the second, the changed member's, is recorded.
    catalog.SetChangeCallback([&](const KTAbstractKey&, const KTAbstractKey& member) {
        reported.push_back(KTSerialKey<9>(member));
    });
    // The reverting pass comes first, so the keeping pass starts from the fixture's state again,
    // with no member "new" and keys[0] still named "b". The other way round, "new" would already
    // be there when the second pass makes it.
    for (bool keep : {false, true}) {
        reported.clear();
        ASSERT_FALSE(catalog.Open().IsError());
        EXPECT_TRUE(catalog.IsOpen());
        EXPECT_FALSE(catalog.IsDirty());
        // Open does not nest: a second call is refused, and the first one stays in force for the
        // changes that follow.
        EXPECT_EQ(catalog.Open().GetError(), DBError::kInvalidRequest);
        KTSerialKey<9> made;
        ASSERT_FALSE(catalog.CreateMember(u"new", made).IsError());
        ASSERT_FALSE(catalog.RenameMember(keys[0], u"renamed").IsError());
        EXPECT_TRUE(catalog.IsDirty());
        // While the catalog is open, changes are held back from the callback; both the creation
        // and the rename have happened by now.
        EXPECT_TRUE(reported.empty());
        if (keep) {
            ASSERT_FALSE(catalog.Commit().IsError());
            // The commit reports once for the whole batch. Two members changed, so no single key
            // would do, and the member key is KNull.
            EXPECT_EQ(reported, std::vector<KTSerialKey<9>>{KTSerialKey<9>(KNull)});
        } else {
            catalog.Revert();
        }
        EXPECT_FALSE(catalog.IsOpen());
        KTSerialKey<9> found;
        EXPECT_EQ(catalog.GetKeyByName(u"new", found), keep);
        EXPECT_EQ(catalog.GetMemberName(keys[0]), keep ? u"renamed" : u"b");
    }
    // Both passes have closed the catalog, so there is nothing left to commit.
    EXPECT_EQ(catalog.Commit().GetError(), DBError::kInvalidRequest);
    EXPECT_FALSE(catalog.PrefersAutoCommit());
}

TEST_F(DBCatalogOrderingTest, TheDefaultOrderingIsStoredAndAWrongSizedValueIsLeftAside) {
    int32_t ordering = 0;
    bool ascending = false;
    // Nothing has been stored yet, so the answer is the default: creation order, ascending. Both
    // variables start out with other values or are checked against the default, so the call has to
    // fill them.
    catalog.GetDefaultOrdering(ordering, ascending);
    EXPECT_EQ(ordering, DBCatalog::kOrderByCreation);
    EXPECT_TRUE(ascending);
    ASSERT_FALSE(catalog.SetDefaultOrdering(DBCatalog::kOrderCustom, false).IsError());
    // The value 6 is refused, and the read through the second catalog below shows that the custom,
    // descending default stored before it still stands.
    EXPECT_EQ(catalog.SetDefaultOrdering(6, true).GetError(), DBError::kInvalidRequest);
    // A second catalog object on the same file shows that the ordering comes from the file and not
    // from the object that set it.
    OrderedCatalog again(file);
    again.GetDefaultOrdering(ordering, ascending);
    EXPECT_EQ(ordering, DBCatalog::kOrderCustom);
    EXPECT_FALSE(ascending);

    KTPosition root;
    ASSERT_FALSE(root.SetAnchor(file, KScriptDefs).IsError());
    // Four bytes under KDefaults are not the size the catalog stores. The variable still holds
    // kOrderCustom from the last read, so getting kOrderByCreation shows that the call falls back
    // to the default instead of leaving its argument alone.
    const uint8_t shortValue[] = {0, 0, 0, 2};
    ASSERT_FALSE(root.Put(KDefaults, shortValue, sizeof shortValue).IsError());
    again.GetDefaultOrdering(ordering, ascending);
    EXPECT_EQ(ordering, DBCatalog::kOrderByCreation);
}

TEST_F(DBCatalogOrderingTest, ShiftsMoveByCustomPositionsAndNewMembersLandShiftedFromTheEnd) {
    auto custom = catalog.MakeIterator(DBCatalog::kOrderCustom);
    custom->AddFilter(std::make_unique<DBTypeFilter>(catalog, DBTypeFilter::kListMembers));
    // "a" is third of the list members and of all members; two places up.
    ASSERT_FALSE(catalog.ShiftItemPosition(*custom, 3, -2).IsError());
    auto all = catalog.MakeIterator(DBCatalog::kOrderCustom);
    EXPECT_EQ(Walk(*all), (Names{u"a", u"b", u"\u00C4", u"C", u"F", u"F"}));
    auto byName = catalog.MakeIterator(DBCatalog::kOrderByName);
    // Only the custom order can be rearranged by hand. An iterator in name order is refused, since
    // its positions follow from the names.
    EXPECT_EQ(catalog.ShiftItemPosition(*byName, 1, 1).GetError(), DBError::kInvalidRequest);

    // The shift counts from the end. At -2, "new" goes before both folder markers; at -1 the copy
    // made next goes before the last marker only, which puts "C 2" inside the folder.
    catalog.SetNewItemShiftCount(-2);
    KTSerialKey<9> made;
    ASSERT_FALSE(catalog.CreateMember(u"new", made).IsError());
    catalog.SetNewItemShiftCount(-1);
    // A member object on KUnknown stands for no member yet. Duplicate makes one in the catalog,
    // and the object then refers to it.
    DBCatalogMember copy(catalog, KUnknown);
    ASSERT_FALSE(copy.Duplicate(DBCatalogMember(catalog, keys[3])).IsError());
    // The name "C" is taken, so the copy gets a number after it, while the type is carried over
    // unchanged.
    EXPECT_EQ(copy.GetName(), u"C 2");
    EXPECT_EQ(copy.GetType(), 1);
    EXPECT_EQ(Walk(*all), (Names{u"a", u"b", u"\u00C4", u"C", u"new", u"F", u"C 2", u"F"}));
    // The shift is for one new member only.
    ASSERT_FALSE(catalog.CreateMember(u"last", made).IsError());
    EXPECT_EQ(Walk(*all).back(), u"last");
}

TEST_F(DBCatalogOrderingTest, ADuplicateCarriesTheSourcesDataButNotItsPlaceOrName) {
    DBFunctionCatalog functions(file);
    KTSerialKey<9> key;
    ASSERT_FALSE(functions.CreateFunction(u"Twice", {u"x"}, u"x * 2", key).IsError());
    DBFunction copy(functions, KUnknown);
    ASSERT_FALSE(copy.Duplicate(DBFunction(functions, key)).IsError());
    // The copy has a key of its own, so the later change to its formula must not show in the
    // source, which is read again through a fresh object at the end.
    EXPECT_NE(copy.GetKey(), key);
    EXPECT_EQ(copy.GetName(), u"Twice 2");
    EXPECT_EQ(copy.GetFormula(), u"x * 2");
    EXPECT_EQ(copy.GetParameters(), Names{u"x"});
    ASSERT_FALSE(copy.SetFormula(u"x + x").IsError());
    EXPECT_EQ(DBFunction(functions, key).GetFormula(), u"x * 2");
}

TEST(DBCatalogKinds, EachKindKeepsItsMembersApartWithTheirOwnData) {
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("kinds.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    DBFunctionCatalog functions(file);
    DBBaseDirectoryCatalog directories(file);
    KTSerialKey<9> ref, function, directory;
    // All three members are named "Shared" in one file. This works because names and members are
    // kept per catalog, as the counts of 1 below confirm.
    ASSERT_FALSE(refs.CreateFileRef(u"Shared", {u"file:Shared", u"file:/data/Shared"}, ref).IsError());
    ASSERT_FALSE(functions.CreateFunction(u"Shared", {u"a", u"b"}, u"a + b", function).IsError());
    ASSERT_FALSE(directories.CreateBaseDirectory(u"Shared", u"files/", directory).IsError());
    EXPECT_EQ(DBFileRef(refs, ref).GetPaths(), (Names{u"file:Shared", u"file:/data/Shared"}));
    EXPECT_EQ(DBFunction(functions, function).GetParameters(), (Names{u"a", u"b"}));
    EXPECT_EQ(DBBaseDirectory(directories, directory).GetPath(), u"files/");
    EXPECT_TRUE(directories.PrefersAutoCommit());
    // The casts are needed because a braced list in a range-for must have one element type.
    for (DBCatalog* catalog : {static_cast<DBCatalog*>(&refs), static_cast<DBCatalog*>(&functions),
                               static_cast<DBCatalog*>(&directories)})
        EXPECT_EQ(catalog->GetMemberCount(), 1u);
    // A CR would split a path in two when read back.
    EXPECT_EQ(DBFileRef(refs, ref).SetPaths({u"a\rb"}).GetError(), DBError::kInvalidRequest);
    auto iterator = refs.MakeFileRefIterator(DBCatalog::kOrderByName);
    ASSERT_TRUE(iterator->Next());
    // The iterator's Current is cast to see that this kind's iterator hands out its own member
    // class, which carries the paths, and not just the common base.
    EXPECT_NE(dynamic_cast<DBFileRef*>(iterator->Current()), nullptr);

    // A reference of paths written before references had kinds reads as one;
    // an ODBC reference keeps its source, sign-in mode, user and tables,
    // and its paths stay as they were.
    DBFileReference old(refs, ref);
    EXPECT_EQ(old.GetKind(), DBFileRef::kFiles);
    EXPECT_EQ(old.GetAuthentication(), DBFileRef::kAskUser);
    EXPECT_TRUE(old.GetDataSourceName().empty());
    ASSERT_FALSE(old.SetKind(DBFileRef::kODBC).IsError());
    ASSERT_FALSE(old.SetDataSourceName(u"Orvel Orders").IsError());
    ASSERT_FALSE(old.SetAuthentication(DBFileRef::kStoredUser).IsError());
    ASSERT_FALSE(old.SetUserName(u"reader").IsError());
    ASSERT_FALSE(old.SetTableFilter({u"Orders", u"Order Lines"}).IsError());
    // A kind outside the known ones is refused without disturbing the stored one: the fresh object
    // below still reads as ODBC.
    EXPECT_EQ(old.SetKind(static_cast<DBFileRef::Kind>(7)).GetError(), DBError::kInvalidRequest);
    // Reading goes through a new object on the same key, so the values must come from the catalog
    // and not from what the writing object remembers.
    DBFileReference read(refs, ref);
    EXPECT_TRUE(read.IsODBC());
    EXPECT_EQ(read.GetDataSourceName(), u"Orvel Orders");
    EXPECT_EQ(read.GetAuthentication(), DBFileRef::kStoredUser);
    EXPECT_EQ(read.GetUserNameW(), u"reader");
    EXPECT_EQ(read.GetTableFilter(), (Names{u"Orders", u"Order Lines"}));
    EXPECT_EQ(read.GetPaths(), (Names{u"file:Shared", u"file:/data/Shared"}));
    // The system's own sign-in keeps its service name; a mode unknown is refused.
    ASSERT_FALSE(old.SetAuthentication(DBFileRef::kSystemSignIn).IsError());
    ASSERT_FALSE(old.SetServiceName(u"postgres/db.example").IsError());
    EXPECT_EQ(old.SetAuthentication(static_cast<DBFileRef::Authentication>(3)).GetError(), DBError::kInvalidRequest);
    EXPECT_EQ(DBFileReference(refs, ref).GetAuthentication(), DBFileRef::kSystemSignIn);
    EXPECT_EQ(DBFileReference(refs, ref).GetServiceName(), u"postgres/db.example");

    // The table filter: defaults until one is stored, then as it was stored,
    // an empty pattern keeping its place; a pattern with a CR is refused.
    EXPECT_EQ(DBFileReference(refs, ref).GetOdbcFilterProperties(), DBFileRef::OdbcFilter{});
    DBFileRef::OdbcFilter filter;
    // Each field set here is one the comparison below must find again; catalog is left unset, so
    // its empty pattern has to come back empty without shifting schema or tables.
    filter.schema = u"main";
    filter.tables = u"Ord%";
    filter.plainTables = false;
    filter.views = true;
    filter.systemTables = true;
    ASSERT_FALSE(old.SetOdbcFilterProperties(filter).IsError());
    EXPECT_EQ(DBFileReference(refs, ref).GetOdbcFilterProperties(), filter);
    filter.catalog = u"a\rb";
    EXPECT_EQ(old.SetOdbcFilterProperties(filter).GetError(), DBError::kInvalidRequest);
    // A password calculation that spells the password out is never stored.
    ASSERT_FALSE(old.SetPasswordCalculation(u"$$password").IsError());
    EXPECT_EQ(old.SetPasswordCalculation(u"\"s3cret\"").GetError(), DBError::kInvalidRequest);
    EXPECT_EQ(DBFileReference(refs, ref).GetPasswordCalculation(), u"$$password");
}

namespace {

class DBCatalogFileUserTest : public ::testing::Test {
protected:
    // The file is built and its keys noted before the session opens it, so the tests can name the
    // sample's members without searching for them.
    void SetUp() override {
        DBSample::BuildFile(path, keys);
        DBError error;
        ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, DBSample::kAdmin, 0).IsError()) << error.GetError();
    }

    Testing::TemporaryFolder folder;
    // Built from folder, so it must be declared after it. In the same way user comes after
    // session, and its reference is released before the session goes.
    UniversalPath path = UniversalPath::FromPlatform(folder.Append("sample.ovk"));
    DBSample::Keys keys;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
};

} // namespace

TEST_F(DBCatalogFileUserTest, LocalStateModeKeepsFolderStatesInTheTemporaryStoreOnly) {
    DBValueListCatalog& lists = user->GetValueListCatalog();
    KTSerialKey<9> begin, end;
    // Made by hand as two members with the same name; the begin and end flags mark them as the two
    // halves of one folder.
    ASSERT_FALSE(lists.CreateMember(u"Group", begin, 0, DBCatalog::kFolderBegin).IsError());
    ASSERT_FALSE(lists.CreateMember(u"Group", end, 0, DBCatalog::kFolderEnd).IsError());
    EXPECT_EQ(lists.GetFileUser(), user.get());
    // A folder's state belongs to its begin marker, and asking for it on the end marker is
    // refused.
    EXPECT_EQ(lists.SetFolderState(end, true).GetError(), DBError::kInvalidRequest);

    lists.SetLocalStateMode(true);
    // The main file's count is the witness that nothing is written there. The catalog's own count
    // must still move, so that a change of state is noticed.
    const uint64_t mainWrites = user->GetMainFile()->GetModCount();
    const KTSerialKey<9> modCount = lists.GetModCount();
    ASSERT_FALSE(DBCatalogMember(lists, begin).SetFolderState(true).IsError());
    EXPECT_TRUE(lists.GetFolderState(begin));
    EXPECT_EQ(user->GetMainFile()->GetModCount(), mainWrites);
    EXPECT_NE(lists.GetModCount(), modCount);
    EXPECT_FALSE(lists.GetMemberFlags(begin) & DBCatalog::kFolderCollapsed);

    // The user's own state outlives the mode, until a stored change replaces it.
    lists.SetLocalStateMode(false);
    EXPECT_TRUE(lists.GetFolderState(begin));
    ASSERT_FALSE(lists.SetFolderState(begin, true).IsError());
    EXPECT_TRUE(lists.GetMemberFlags(begin) & DBCatalog::kFolderCollapsed);
    // Storing true could not show which state wins, since the local one was true as well. Storing
    // false does: the folder now reads as open, so the local state no longer counts.
    ASSERT_FALSE(lists.SetFolderState(begin, false).IsError());
    EXPECT_FALSE(lists.GetFolderState(begin));
    EXPECT_FALSE(lists.GetMemberFlags(begin) & DBCatalog::kFolderCollapsed);

    // A shared file keeps them locally without being asked.
    ASSERT_FALSE(user->SetShareable(true).IsError());
    // The mode was switched off above, so it is the sharing alone that turns it on here.
    EXPECT_TRUE(lists.IsLocalStateMode());
}

TEST_F(DBCatalogFileUserTest, AChangeReachesOnlyItsOwnCatalogsListener) {
    std::vector<KTSerialKey<9>> lists, aliases;
    user->GetValueListCatalog().SetChangeCallback(
        [&](const KTAbstractKey&, const KTAbstractKey& member) { lists.push_back(KTSerialKey<9>(member)); });
    user->GetTableAliasCatalog().SetChangeCallback(
        [&](const KTAbstractKey&, const KTAbstractKey& member) { aliases.push_back(KTSerialKey<9>(member)); });
    ASSERT_FALSE(user->GetValueListCatalog().RenameMember(keys.colours, u"Colors").IsError());
    // Outside Open a change is reported at once, with the member's own key, unlike the single
    // KNull of a committed batch.
    EXPECT_EQ(lists, std::vector<KTSerialKey<9>>{keys.colours});
    EXPECT_TRUE(aliases.empty());
}

TEST_F(DBCatalogFileUserTest, RelatedOccurrencesAreFoundThroughTheStoredRelationships) {
    DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
    EXPECT_FALSE(aliases.IsRelated(keys.contactsAlias, keys.notesAlias));
    // Two relationships make a chain: contactsAlias to notesAlias, then notesAlias to
    // contactsAgain. The outer two are never joined directly.
    ASSERT_FALSE(
        aliases.CreateRelationship(keys.contactsAlias, keys.name, keys.notesAlias, keys.noteText).IsError());
    ASSERT_FALSE(
        aliases.CreateRelationship(keys.notesAlias, keys.noteText, keys.contactsAgain, keys.name).IsError());
    // An occurrence cannot be related to itself, and one that does not exist is reported as
    // missing data, a different error from a bad request.
    EXPECT_EQ(aliases.CreateRelationship(keys.notesAlias, keys.noteText, keys.notesAlias, keys.noteText).GetError(),
              DBError::kInvalidRequest);
    EXPECT_EQ(aliases.CreateRelationship(keys.notesAlias, keys.noteText, KUnknown, keys.name).GetError(),
              DBError::kDataMissing);

    // Kept in the file, both ways, and through a chain.
    ASSERT_FALSE(user->Close().IsError());
    DBError error;
    ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, DBSample::kAdmin, 0).IsError());
    DBTableAliasCatalog& reopened = user->GetTableAliasCatalog();
    // notesAlias is the right side of the first relationship and the left side of the second, so
    // finding both neighbours shows that sides do not matter.
    EXPECT_EQ(reopened.GetRelatedAliases(keys.notesAlias),
              (std::vector<KTSerialKey<9>>{keys.contactsAlias, keys.contactsAgain}));
    EXPECT_TRUE(DBTableAlias(reopened, keys.notesAlias).IsRelated(keys.contactsAlias));
    EXPECT_TRUE(reopened.IsRelated(keys.contactsAlias, keys.contactsAgain));
    // A chain could lead from contactsAlias to notesAlias and back, yet an occurrence does not
    // count as related to itself.
    EXPECT_FALSE(reopened.IsRelated(keys.contactsAlias, keys.contactsAlias));
}
