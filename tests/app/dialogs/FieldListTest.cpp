/*
 * Tests the list and pop-up models behind the field dialogs, first by themselves and then inside
 * dialogs run with scripted answers. FieldListTest makes two files and one table of four fields,
 * and the later fixtures build on it by adding the built module, a summary field and a related
 * occurrence. Model tests call the list directly and compare its rows, keys, checks and images.
 * Dialog tests queue their answers before DoModal, and small subclasses copy the state of the
 * controls just before the base class handles the closing button. The results are then read from
 * the sort or field spec handed to the dialog.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/M_DBCustomList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/OVCatalogListData.h"
#include "ui/dialogs/lists/OVCatalogPopup.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"
#include "platkit/XUIBehavior.h"
#include "definitions/SpecifyFieldDialog.h"
#include "entry/SortDialog.h"
#include "basekit/UniversalPath.h"

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

using namespace Quarn;
using Quarn::DialogItemKind;

namespace {

/// Two files of the program's own kind; the first holds a table of four
/// fields made in the order Zeta, alpha, Mid, Notes, seen through two
/// occurrences, Items and Other Items.
class FieldListTest : public DialogTest::Fixture {
protected:
    // Creates the shared data in the order its keys require: files, table, two occurrences of that
    // table, then the fields. Derived fixtures call this first and change the fields afterwards.
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // These are the words that the type and options columns are compared with. The text " with
        // time" begins with a space because it is joined straight onto "Modified", while separate
        // options are joined with ", ".
        UseModule({DialogTest::Text(329, 2228, "Text"), DialogTest::Text(329, 2229, "Number"),
                   DialogTest::Text(329, 2236, "Summary"), DialogTest::Text(329, 923, ", "),
                   DialogTest::Text(329, 2237, "Hidden"), DialogTest::Text(329, 898, "Global"),
                   DialogTest::Text(329, 900, "Auto-enter value"), DialogTest::Text(329, 902, "Modified"),
                   DialogTest::Text(329, 919, " with time"), DialogTest::Text(329, 905, "Never indexed")});
        Open("a.ovp12", user);
        Open("b.ovp12", other);
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Items", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Items", table, items).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Other Items", table, otherItems).IsError());
        fields = user->GetFieldCatalog(table);
        ASSERT_NE(fields, nullptr);
        for (const char16_t* name : {u"Zeta", u"alpha", u"Mid", u"Notes"}) {
            KTSerialKey<9> key;
            ASSERT_FALSE(fields->CreateField(name, DBField::kDataText, key).IsError());
            // The keys are kept in creation order, and the tests index them by it: 0 is Zeta, 1
            // alpha, 2 Mid and 3 Notes.
            keys.push_back(key);
        }
        // Mid becomes a number and Notes gets three repetitions, so the type column has something
        // other than plain "Text" to show.
        ASSERT_FALSE(DBField(*fields, keys[2]).SetDataType(DBField::kDataNumber).IsError());
        ASSERT_FALSE(DBField(*fields, keys[3]).SetMaxRepetitions(3).IsError());
    }
    // Both file users are released before the base fixture is taken down. The plain pointer in
    // fields came from user's catalog and must not be used after this.
    void TearDown() override {
        user = nullptr;
        other = nullptr;
        DialogTest::Fixture::TearDown();
    }
    void Open(const std::string& name, RefCountedObjPtr<DBFileUser>& out) {
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, out, UniversalPath::FromPlatform(folder.Append(name)), {}).IsError());
    }
    // Collects one column from top to bottom. Column 0 is the default, and comparing whole vectors
    // checks the row count along with the order.
    static std::vector<std::u16string> Rows(const XListDataSpec& list, int32_t subItem = 0) {
        std::vector<std::u16string> rows;
        for (int32_t row = 0; row < list.GetItemCount(); ++row)
            rows.push_back(list.GetItemText(row, subItem));
        return rows;
    }
    // The cast is to a reference, so a file user of another kind throws std::bad_cast here instead
    // of passing on a null.
    OVAppFileUser& AppUser(RefCountedObjPtr<DBFileUser>& fileUser) {
        return dynamic_cast<OVAppFileUser&>(*fileUser);
    }

    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    RefCountedObjPtr<DBFileUser> other;
    KTSerialKey<9> table;
    KTSerialKey<9> items;
    KTSerialKey<9> otherItems;
    DBFieldCatalog* fields{nullptr};
    std::vector<KTSerialKey<9>> keys;
};

TEST_F(FieldListTest, RowsAndPositionsMapBothWaysInEitherDirection) {
    OVCatalogListData list;
    list.SetCatalog(fields);
    struct Case {
        int32_t ordering;
        bool ascending;
        std::vector<std::u16string> rows;
    };
    // Name order ignores case: "alpha" comes before "Mid" and "Zeta", although a lower-case letter
    // has a higher code than any capital.
    const Case cases[] = {
        {DBCatalog::kOrderByCreation, true, {u"Zeta", u"alpha", u"Mid", u"Notes"}},
        {DBCatalog::kOrderByCreation, false, {u"Notes", u"Mid", u"alpha", u"Zeta"}},
        {DBCatalog::kOrderByName, true, {u"alpha", u"Mid", u"Notes", u"Zeta"}},
        {DBCatalog::kOrderByName, false, {u"Zeta", u"Notes", u"Mid", u"alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordering * 10 + c.ascending);
        // Sort returns 1 when it takes the ordering and 0 when it does not, as the refused
        // orderings below show.
        EXPECT_EQ(list.Sort(c.ordering, c.ascending, 0), 1);
        EXPECT_EQ(Rows(list), c.rows);
        // First and last rows: the positions the direction gives, and back.
        EXPECT_EQ(list.ItemToPosition(0), c.ascending ? 1 : 4);
        EXPECT_EQ(list.ItemToPosition(3), c.ascending ? 4 : 1);
        for (int32_t row = 0; row < 4; ++row) {
            // Rows count from 0 and positions from 1. In a descending list of four, row 0 is
            // position 4 and row 3 is position 1, and the two mappings must undo each other for
            // each row.
            EXPECT_EQ(list.PositionToItem(list.ItemToPosition(row)), row);
            KTSerialKey<9> key;
            ASSERT_TRUE(list.GetMemberKey(row, key));
            EXPECT_EQ(list.FindItemByKey(key), row);
        }
    }
    KTSerialKey<9> none;
    // Row 4 is one past the end, so there is no key to give. A key that belongs to no member is
    // answered with -1, not with a row.
    EXPECT_FALSE(list.GetMemberKey(4, none));
    EXPECT_EQ(list.FindItemByKey(KTSerialKey<9>(uint64_t{999})), -1);

    // Orderings outside 1 to 5 are refused and change nothing.
    for (int32_t refused : {0, 6}) {
        EXPECT_EQ(list.Sort(refused, true, 0), 0);
        // The last case above sorted by name, descending, and that is the state which has to
        // survive both refusals.
        EXPECT_EQ(list.GetSortSubItem(), DBCatalog::kOrderByName);
        EXPECT_FALSE(list.IsSortAscending());
    }
}

TEST_F(FieldListTest, TheFirstCatalogGivesTheOrderingAndALaterOneKeepsTheListsOwn) {
    // The default is stored in the catalog before the list sees it, so the list can only have it
    // from SetCatalog.
    ASSERT_FALSE(fields->SetDefaultOrdering(DBCatalog::kOrderByName, false).IsError());
    OVCatalogListData list;
    list.SetCatalog(fields);
    EXPECT_EQ(list.GetSortSubItem(), DBCatalog::kOrderByName);
    EXPECT_FALSE(list.IsSortAscending());
    // The second catalog holds occurrences instead of fields. Name order, descending, still
    // applies and puts "Other Items" above "Items".
    list.SetCatalog(&user->GetTableAliasCatalog());
    EXPECT_EQ(list.GetSortSubItem(), DBCatalog::kOrderByName);
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"Other Items", u"Items"}));
}

TEST_F(FieldListTest, ADragInADescendingNameListBecomesTheCustomOrderWithoutAJump) {
    OVCatalogListData list;
    list.SetCatalog(fields);
    ASSERT_EQ(list.Sort(DBCatalog::kOrderByName, false, 0), 1);
    ASSERT_EQ(Rows(list), (std::vector<std::u16string>{u"Zeta", u"Notes", u"Mid", u"alpha"}));
    // The check is set on row 1 before the move, to show later that it belongs to the member and
    // not to the row number.
    list.SetCheck(1, true); // Notes

    // The last row to the top: only it moves, the others keep their order.
    ASSERT_TRUE(list.MoveItem(3, 0));
    // The move starts from the rows as shown, descending by name, and turns them into an ascending
    // custom order. Had the catalog's older order been used instead, rows that were not dragged
    // would have jumped.
    EXPECT_EQ(list.GetSortSubItem(), DBCatalog::kOrderCustom);
    EXPECT_TRUE(list.IsSortAscending());
    const std::vector<std::u16string> moved{u"alpha", u"Zeta", u"Notes", u"Mid"};
    EXPECT_EQ(Rows(list), moved);
    // After a reload the rows are read again from the catalog, so this proves that the new order
    // was stored there and not just shown.
    list.Reload();
    EXPECT_EQ(Rows(list), moved);
    // Both variables start with values that differ from the expected ones, so a call that wrote
    // nothing would be noticed.
    int32_t ordering = 0;
    bool ascending = false;
    fields->GetDefaultOrdering(ordering, ascending);
    EXPECT_EQ(ordering, DBCatalog::kOrderCustom);
    EXPECT_TRUE(ascending);
    // The check went with its member.
    std::vector<KTSerialKey<9>> checked;
    list.GetCheckedKeys(checked);
    EXPECT_EQ(checked, (std::vector<KTSerialKey<9>>{keys[3]}));
    // Notes went from row 1 to row 2 when alpha was put above it.
    EXPECT_TRUE(list.GetCheck(2));
}

TEST_F(FieldListTest, OnlyItsOwnFilesAndCatalogsChangesReloadTheList) {
    OVCatalogListData list;
    list.SetCatalog(fields);
    int reloads = 0;
    // The comparison adds 1 for a reload notice and 0 for another type, so other notices do not
    // disturb the count.
    list.AddDependent([&](const XListDataNotification& note) { reloads += note.type == XListDataNotification::kReloaded; });
    CatalogChangeListenerRegistry& registry = GetCatalogChangeListenerRegistry();
    // Right catalog key, wrong file: two files may use equal catalog keys, so the key alone must
    // not cause a reload. The next call has the right file but another catalog.
    registry.Broadcast(AppUser(other), fields->GetRootKey(), KNull);
    registry.Broadcast(AppUser(user), user->GetTableAliasCatalog().GetRootKey(), KNull);
    EXPECT_EQ(reloads, 0);
    // File and catalog both match now, and the one broadcast must give exactly one reload.
    registry.Broadcast(AppUser(user), fields->GetRootKey(), keys[0]);
    EXPECT_EQ(reloads, 1);
}

TEST_F(FieldListTest, SelectingMembersByKeySelectsTheirRowsOrNone) {
    OVCatalogListData list;
    // The control is attached before anything is selected. The selection is made through the model
    // and then read back both as keys and as the control's count.
    CWinListCtrl control(&list);
    list.SetCatalog(fields);
    list.SelectMembersByKey({keys[2], keys[0]});
    std::vector<KTSerialKey<9>> selected;
    list.GetSelectedKeys(selected);
    // The keys were asked for as Mid, then Zeta, and come back in row order as Zeta, then Mid.
    EXPECT_EQ(selected, (std::vector<KTSerialKey<9>>{keys[0], keys[2]}));
    // An empty list of keys clears the selection that was there; it does not leave it alone.
    list.SelectMembersByKey({});
    EXPECT_EQ(control.GetSelectedCount(), 0);
}

TEST_F(FieldListTest, SeparatorsShowAsDashesInTheNameColumnOnly) {
    DBCatalog& layouts = dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog();
    KTSerialKey<9> separator;
    KTSerialKey<9> begin;
    KTSerialKey<9> end;
    // A plain member named "-" acts as a separator. The folder on the next line has the same name,
    // so the test can tell whether the name alone decides.
    ASSERT_FALSE(layouts.CreateMember(u"-", separator).IsError());
    ASSERT_FALSE(M_DBCustomList(&layouts).CreateFolder(u"-", begin, end).IsError());
    // True means closed here, which is what IsContainer must report as collapsed further down.
    ASSERT_FALSE(layouts.SetFolderState(begin, true).IsError());
    OVFolderCatalogListData list(nullptr, nullptr, true);
    list.SetCatalog(&layouts);
    const int32_t separatorRow = list.FindItemByKey(separator);
    const int32_t folderRow = list.FindItemByKey(begin);
    // FindItemByKey gives -1 for a key without a row, so both rows are checked before they are
    // used as indexes.
    ASSERT_GE(separatorRow, 0);
    ASSERT_GE(folderRow, 0);
    // Twelve em dashes stand in sub-items 0 and 2, while sub-item 3 stays empty.
    EXPECT_EQ(list.GetItemText(separatorRow, 0), std::u16string(12, u'\u2014'));
    EXPECT_EQ(list.GetItemText(separatorRow, 2), std::u16string(12, u'\u2014'));
    EXPECT_EQ(list.GetItemText(separatorRow, 3), u"");
    EXPECT_TRUE(list.IsItemSeparator(separatorRow));
    // A folder named "-" is a folder.
    bool collapsed = false;
    EXPECT_TRUE(list.IsContainer(folderRow, collapsed));
    EXPECT_TRUE(collapsed);
    EXPECT_FALSE(list.IsItemSeparator(folderRow));
    EXPECT_EQ(list.GetItemText(folderRow, 0), u"-");
    EXPECT_FALSE(list.IsContainer(separatorRow, collapsed));
}

TEST_F(FieldListTest, AClosedFolderHidesItsRowsAndTheSelectionStaysWithItsMembers) {
    DBCatalog& layouts = dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog();
    M_DBCustomList custom(&layouts);
    KTSerialKey<9> a, b, c, d, begin, end, emptyBegin, emptyEnd;
    // Pointers to the keys are paired with the names, so CreateMember writes into the variables
    // themselves and not into copies held by the pairs.
    for (auto [name, key] : {std::pair{u"A", &a}, {u"B", &b}, {u"C", &c}, {u"D", &d}})
        ASSERT_FALSE(layouts.CreateMember(name, *key).IsError());
    ASSERT_FALSE(custom.CreateFolder(u"Folder", begin, end).IsError());
    ASSERT_FALSE(custom.CreateFolder(u"Empty", emptyBegin, emptyEnd).IsError());
    // Layouts the file began with stay in front.
    const std::vector<KTSerialKey<9>> mine{a, begin, b, c, end, d, emptyBegin, emptyEnd};
    std::vector<KTSerialKey<9>> order;
    // Gathers the members that this test did not make, keeping their order, so that the test's own
    // can be placed behind them.
    for (const KTSerialKey<9>& key : custom.GetCustomOrder())
        if (std::find(mine.begin(), mine.end(), key) == mine.end()) order.push_back(key);
    // This count is also the first row of the test's own members, and shown starts reading there.
    const size_t before = order.size();
    order.insert(order.end(), mine.begin(), mine.end());
    // A folder is a begin key and an end key in the custom order, and what stands between them is
    // inside it. This order puts B and C into Folder and leaves nothing in Empty.
    ASSERT_FALSE(custom.RebuildOrdering(order).IsError());
    OVFolderCatalogListData list(nullptr, nullptr, true);
    CWinListCtrl control(&list);
    list.SetCatalog(&layouts);
    ASSERT_EQ(list.Sort(DBCatalog::kOrderCustom, true, 0), 1);
    // Reads the keys of the visible rows on each call, so it can be used again after each folder
    // change.
    const auto shown = [&] {
        std::vector<KTSerialKey<9>> keys;
        for (int32_t row = static_cast<int32_t>(before); row < list.GetItemCount(); ++row) {
            KTSerialKey<9> key;
            if (list.GetMemberKey(row, key)) keys.push_back(key);
        }
        return keys;
    };
    const auto selected = [&] {
        std::vector<KTSerialKey<9>> keys;
        list.GetSelectedKeys(keys);
        return keys;
    };
    // One selected member is inside the folder and one is outside, so that closing the folder
    // treats them differently.
    list.SelectMembersByKey({b, d});

    list.ToggleContainer(list.FindItemByKey(begin));
    // Closing hides the folder's end row along with B and C, while the begin row stays to stand
    // for the folder.
    EXPECT_EQ(shown(), (std::vector<KTSerialKey<9>>{a, begin, d, emptyBegin, emptyEnd}));
    bool collapsed = false;
    EXPECT_TRUE(list.IsContainer(list.FindItemByKey(begin), collapsed));
    EXPECT_TRUE(collapsed);
    // B went out of sight and out of the selection; D kept its place in it.
    EXPECT_EQ(selected(), std::vector<KTSerialKey<9>>{d});

    // Opening the folder brings B's row back but not its selection, because the closing dropped
    // it.
    list.ToggleContainer(list.FindItemByKey(begin));
    EXPECT_EQ(shown(), mine);
    EXPECT_EQ(selected(), std::vector<KTSerialKey<9>>{d});

    // An empty folder stays open unless told to close.
    list.SetStateOfContainers({emptyBegin, d}, OVFolderCatalogListData::kCollapseUnlessEmpty);
    // The folder holds nothing and so stayed open. The key of D was passed as well, although D is
    // no folder.
    EXPECT_FALSE(layouts.GetFolderState(emptyBegin));
    list.SetStateOfContainers({emptyBegin}, OVFolderCatalogListData::kCollapse);
    EXPECT_TRUE(layouts.GetFolderState(emptyBegin));
    // With the empty folder closed, only its end row is gone compared with the full order.
    EXPECT_EQ(shown(), (std::vector<KTSerialKey<9>>{a, begin, b, c, end, d, emptyBegin}));
}

TEST_F(FieldListTest, TheTypeAndOptionsColumnsSumUpEachField) {
    // Alpha becomes a summary field before the list is made, so its type cell names the field
    // type, whereas the other rows name their data type.
    ASSERT_FALSE(DBField(*fields, keys[1]).SetFieldType(DBField::kFieldTypeSummary).IsError());
    OVFieldListData list(fields, nullptr, false);
    // The rows are in creation order. "Text [3]" is Notes, with its number of repetitions in
    // brackets.
    EXPECT_EQ(Rows(list, OVFieldListData::kTypeColumn),
              (std::vector<std::u16string>{u"Text", u"Summary", u"Number", u"Text [3]"}));

    struct Case {
        uint32_t options;
        int32_t fieldType;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, DBField::kFieldTypeData, u""},
        {0x10000 | 0x20000, DBField::kFieldTypeData, u"Hidden, Global"},
        {0x200, DBField::kFieldTypeData, u"Auto-enter value"},
        {0x8, DBField::kFieldTypeData, u"Modified"},
        {0x8 | 0x80 | 0x100, DBField::kFieldTypeData, u"Modified with time, Never indexed"},
        // Stored-data options say nothing of a summary.
        {0x20000 | 0x2, DBField::kFieldTypeSummary, u"Global"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // OptionsText is called directly with raw flags, so the cases need no real field. For 0x8
        // | 0x80 | 0x100, "Modified" takes " with time" onto itself, and "Never indexed" follows
        // after ", ".
        EXPECT_EQ(OVFieldListData::OptionsText(c.options, c.fieldType, false), c.text);
    }

    // The options column's header switches to comments and back; the rows stay.
    ASSERT_FALSE(DBField(*fields, keys[0]).SetOptions(0x20000).IsError());
    const std::vector<std::u16string> names = Rows(list);
    EXPECT_EQ(list.GetItemText(0, OVFieldListData::kOptionsColumn), u"Global");
    // The result is 0, as for a refused ordering, because the rows are not sorted. The click still
    // has an effect, since it changes what the column shows.
    EXPECT_EQ(list.Sort(OVFieldListData::kOptionsColumn, false, 0), 0);
    EXPECT_TRUE(list.IsShowingComments());
    // Zeta was given no comment, so its cell is empty while comments are shown.
    EXPECT_EQ(list.GetItemText(0, OVFieldListData::kOptionsColumn), u"");
    EXPECT_EQ(Rows(list), names);
    // The same call a second time switches back to the options, so the column flips between the
    // two.
    list.Sort(OVFieldListData::kOptionsColumn, false, 0);
    EXPECT_FALSE(list.IsShowingComments());
    EXPECT_EQ(Rows(list), names);
}

TEST_F(FieldListTest, RelatedFieldsArePrefixedAndExcludedKindsGreyed) {
    // The third argument marks the fields as related, which puts "::" before each name without
    // naming an occurrence.
    OVFieldListData list(fields, nullptr, true);
    EXPECT_EQ(list.GetItemText(0, 0), u"::Zeta");
    list.SetRelatedPrefix(false);
    EXPECT_EQ(list.GetItemText(0, 0), u"Zeta");
    // The excluded field stays in the list and is merely disabled, so the row numbers do not
    // shift.
    list.excludedFieldTypes = {DBField::kFieldTypeData};
    EXPECT_FALSE(list.IsItemEnabled(0));
    // The first exclusion is removed so that the next check depends on the data type alone: Zeta
    // is text and stays usable, Mid is a number and is greyed.
    list.excludedFieldTypes.clear();
    list.excludedDataType = DBField::kDataNumber;
    EXPECT_EQ(std::vector<bool>({list.IsItemEnabled(0), list.IsItemEnabled(2)}), std::vector<bool>({true, false}));

    // Without a catalog the list is empty and greyed.
    OVFieldListData empty(nullptr, nullptr, false);
    // With a null catalog, even asking for row 0 has to give a harmless answer: no text and not
    // enabled.
    EXPECT_EQ(empty.GetItemCount(), 0);
    EXPECT_EQ(empty.GetItemText(0, 0), u"");
    EXPECT_FALSE(empty.IsItemEnabled(0));
}

TEST_F(FieldListTest, PickedFieldsKeepTheirChecksThroughMovesAndRemovals) {
    OVUserFieldListData list(*user, nullptr, items);
    CWinListCtrl control(&list);
    // Notes is inserted through the other occurrence. As that differs from the list's own, its row
    // gets the prefix "Other Items::" while the first three show bare names.
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(list.InsertField(static_cast<int32_t>(i), DBFieldSpec(i == 3 ? otherItems : items, keys[i])),
                  static_cast<int32_t>(i));
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid", u"Other Items::Notes"}));
    list.SetCheck(0, true);  // Zeta
    list.SetCheck(3, true);  // Notes
    // Zeta goes from row 0 to row 2, and alpha and Mid each move up by one. The check has to
    // travel with Zeta, while Notes in row 3 is untouched.
    ASSERT_TRUE(list.MoveItem(0, 2));
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"alpha", u"Mid", u"Zeta", u"Other Items::Notes"}));
    EXPECT_EQ(std::vector<bool>({list.GetCheck(0), list.GetCheck(1), list.GetCheck(2), list.GetCheck(3)}),
              std::vector<bool>({false, false, true, true}));
    control.SelectItem(0);
    control.SelectItem(1, true, true);
    // Alpha and Mid are removed together, so the two checked rows move from 2 and 3 to 0 and 1.
    // Checks kept by row number would now be lost.
    list.RemoveSelected(control);
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"Zeta", u"Other Items::Notes"}));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
    // Row 2 no longer exists, and asking for its check gives false.
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_EQ(list.GetFieldSpecAt(1), DBFieldSpec(otherItems, keys[3]));
}

TEST_F(FieldListTest, SortLevelsAreTheOrdersEntriesWithTheirImages) {
    DBSortSpec sortSpec;
    DBSortSpec::Entry locked(DBFieldSpec(items, keys[0]));
    // A locked first level is needed for the image, moving and clearing checks below.
    locked.applicationFlags = DBSortSpec::Entry::kLocked;
    sortSpec.AddEntry(locked);
    // The list takes over the entries already in sortSpec, so one row is there from the start.
    // Later changes to the rows are read back from sortSpec directly.
    OVSortFieldListData list(*user, nullptr, sortSpec, items);
    CWinListCtrl control(&list);
    ASSERT_EQ(list.GetItemCount(), 1);
    const KTSerialKey<9> valueList(uint64_t{7});
    DBSortSpec::Entry descendingByList(DBFieldSpec(otherItems, keys[1]), false, valueList);
    // The field spec is left empty because the entry brings its own. The row then reads "Other
    // Items::alpha", taken from that entry.
    ASSERT_EQ(list.InsertField(1, {}, &descendingByList), 1);
    ASSERT_EQ(list.InsertField(2, DBFieldSpec(items, keys[2])), 2);
    list.SetEntryOrder(2, true, {});
    list.SetSummarySpec(2, DBFieldSpec(items, keys[1]));
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"Zeta", u"Other Items::alpha", u"Mid"}));

    struct Case {
        int32_t row;
        int32_t orderCode;
        int32_t fieldImage;
        int32_t orderImage;
    };
    // In each case the columns are row, order code, field image and order image. The locked row
    // has field image 6 and the others 0, and the level with a value list has order code 2.
    const Case cases[] = {{0, 0, 6, 1}, {1, 2, 0, 3}, {2, 1, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        KTSerialKey<9> key;
        EXPECT_EQ(list.GetOrderCode(c.row, key), c.orderCode);
        EXPECT_EQ(list.GetItemImage(c.row, 0), c.fieldImage);
        EXPECT_EQ(list.GetItemImage(c.row, 1), c.orderImage);
    }
    // Three rows are numbered 0 to 2, so row 3 is past the end and gets -2 instead of an image
    // number.
    EXPECT_EQ(list.GetItemImage(3, 0), -2);

    // Rows and levels move together; a locked level stays where it is.
    EXPECT_FALSE(list.IsItemMoveable(0));
    ASSERT_TRUE(list.MoveItem(2, 1));
    // The spec's own vector is read here, not the list, to prove that the level moved with its row
    // and that the value list stayed with the alpha level.
    EXPECT_EQ(sortSpec.GetEntryVector()[1].field, DBFieldSpec(items, keys[2]));
    EXPECT_EQ(sortSpec.GetEntryVector()[2].valueListKey, valueList);
    int32_t row = -1;
    // Row starts at -1, so a search that returned true without writing the row would fail the next
    // check.
    EXPECT_TRUE(list.FindField(DBFieldSpec(otherItems, keys[1]), row));
    EXPECT_EQ(row, 2);

    // Clear All keeps the locked level only.
    list.ClearUnlocked();
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"Zeta"}));
    ASSERT_EQ(sortSpec.GetMaxLevel(), 1);
    // With its flag cleared, the level that survived ClearUnlocked is selected and removed like
    // any other, which leaves the sort order without entries.
    list.ClearLockFlags();
    EXPECT_FALSE(list.IsLocked(0));
    control.SelectItem(0);
    list.RemoveSelected(control);
    EXPECT_FALSE(list.HasEntries());
}

} // namespace

namespace {

/// The same file, with the program's own English texts and templates.
class SortDialogTest : public FieldListTest {
protected:
    // The built module is put in use after the base setup has installed its few texts. Alpha
    // becomes a summary field here, so in the tests below row 1 stands for a field that cannot
    // simply be moved in or sorted by a value list.
    void SetUp() override {
        FieldListTest::SetUp();
        UseBuiltModule();
        ASSERT_FALSE(DBField(*fields, keys[1]).SetFieldType(DBField::kFieldTypeSummary).IsError());
    }
    // Turns one script line into queued answers. It has to run before DoModal, which does not
    // return until the dialog is closed. In "answer 102 item 105 0", control 105 is set to row 0
    // and button 102 is pressed.
    static void Answer(const std::string& line) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "sort.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers)
            Testing::ScriptedUser::Queue(answer);
    }
    // Looks through the whole transcript for an alert with exactly this text, so a Reset is needed
    // first where alerts from an earlier run must not count.
    static bool AlertShownWith(const unistring& text) {
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert && entry.shown.text == text) return true;
        return false;
    }
};

/// Notes, as Sort is pressed, which of the level controls the user could use.
class ProbedSortDialog : public CSortDialog {
public:
    using CSortDialog::CSortDialog;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam is the control's number. The states are read before the base
        // class handles the button, because that may close the dialog.
        if (LOWORD(wParam) == kSort) {
            for (int id : {OVSortGenFieldListPicker::kLanguageCheck, OVSortGenFieldListPicker::kByValueList})
                enabled.push_back(::IsWindowEnabled(GetDlgItem(id)->m_hWnd) != FALSE);
        }
        return CSortDialog::OnCommand(wParam, lParam);
    }
    std::vector<bool> enabled;
};

TEST_F(SortDialogTest, MovingAFieldInMakesSortTheDefaultAndSortsByIt) {
    struct Case {
        const char* answer;
        int result;
        size_t levels;
    };
    // Once the queued answers are used up, the dialog ends by its default button. The result
    // therefore shows which button was the default, and the level count shows whether the field
    // was taken.
    const Case cases[] = {
        // No level: Sort cannot be pressed and Cancel is the default.
        {"answer 100", kSortDialogCancel, 0},
        // Zeta, descending, moved in; Sort is the default then.
        {"answer 102 item 105 0 item 108 1", kSortDialogSort, 1},
        // A number (Mid) is moved in; a summary field (alpha) is not.
        {"answer 102 item 105 2", kSortDialogSort, 1},
        {"answer 102 item 105 1", kSortDialogCancel, 0},
        {"answer 103", kSortDialogUnsort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Clears the answers and transcript left by the previous case, so that each case depends
        // on its own script alone.
        Testing::ScriptedUser::Reset();
        DBSortSpec sortSpec;
        Answer(c.answer);
        CSortDialog dialog(*user, items, sortSpec);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(static_cast<size_t>(sortSpec.GetMaxLevel()), c.levels);
    }
    // The second case is run once more to look at the level itself: Zeta, not ascending.
    DBSortSpec sortSpec;
    Answer("answer 102 item 105 0 item 108 1");
    CSortDialog dialog(*user, items, sortSpec);
    ASSERT_EQ(dialog.DoModal(), kSortDialogSort);
    ASSERT_EQ(sortSpec.GetMaxLevel(), 1);
    EXPECT_EQ(sortSpec.GetEntryVector()[0].field, DBFieldSpec(items, keys[0]));
    EXPECT_FALSE(sortSpec.GetEntryVector()[0].ascending);
    // Starting from true shows that the Sort result really writes false and does not leave the
    // value as it was.
    bool unsort = true;
    EXPECT_TRUE(AnswerSortDialog(kSortDialogSort, unsort));
    EXPECT_FALSE(unsort);
    // A dialog that could not be made is never taken for the user's OK.
    EXPECT_FALSE(AnswerSortDialog(kSortDialogNotMade, unsort));
    EXPECT_FALSE(unsort);
    // Unsort also counts as an accepted answer, and it differs from Sort in the value written to
    // the flag.
    EXPECT_TRUE(AnswerSortDialog(kSortDialogUnsort, unsort));
    EXPECT_TRUE(unsort);
}

// "Keep records in sorted order" as the box stands when Sort is pressed,
// whether it was clicked or set: ticked, changed records move to their place.
TEST_F(SortDialogTest, TheKeepSortedBoxDecidesWhetherChangedRecordsMove) {
    // The flag is the reverse of the box: kKeepOnChange set means changed records stay where they
    // are. Starting with the flag set shows the box unticked, so the third case leaves records in
    // place without a click, and the fourth ticks the box to clear the flag.
    const struct {
        const char* answer;
        uint32_t startFlags;
        bool leftInPlace;
    } cases[] = {
        {"answer 102 item 105 0", 0, false},
        {"answer 102 item 105 0 item 124 0", 0, true},
        {"answer 102 item 105 0", DBSortSpec::kKeepOnChange, true},
        {"answer 102 item 105 0 item 124 1", DBSortSpec::kKeepOnChange, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Testing::ScriptedUser::Reset();
        DBSortSpec sortSpec;
        // The flags are set before the dialog is made, because the box takes its first state from
        // them.
        sortSpec.SetFlags(c.startFlags);
        Answer(c.answer);
        CSortDialog dialog(*user, items, sortSpec);
        ASSERT_EQ(dialog.DoModal(), kSortDialogSort);
        EXPECT_EQ(sortSpec.HasFlags(DBSortSpec::kKeepOnChange), c.leftInPlace);
    }
}

/// Takes, as Sort is pressed, the picture of the level list.
class PicturedSortDialog : public CSortDialog {
public:
    using CSortDialog::CSortDialog;
    static constexpr int kWidth = 200;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The picture is drawn before the base class handles the button, while the list is still
        // there. Without a picker the pointer stays null, which the test checks before using it.
        if (LOWORD(wParam) == kSort && GetPicker()) picture = GetPicker()->GetSortListCtrl().DrawPicture(kWidth);
        return CSortDialog::OnCommand(wParam, lParam);
    }
    IImage::Ptr picture;
};

// The 16-pixel square a row's image takes in a column starting at `left`.
std::vector<uint32_t> ImageCell(const IImage& picture, int row, int left) {
    std::vector<uint32_t> pixels;
    const int top = row * CWinListCtrl::kRowHeight + (CWinListCtrl::kRowHeight - XImageList::kSide) / 2;
    // Pixels are stored row after row, so a pixel is found at y times the width plus x.
    for (int y = top; y < top + XImageList::kSide; ++y)
        for (int x = left + 2; x < left + 2 + XImageList::kSide; ++x)
            pixels.push_back(picture.GetBits()[y * picture.GetWidth() + x]);
    return pixels;
}

TEST_F(SortDialogTest, TheLevelListShowsEachLevelsFieldAndDirectionImages) {
    DBSortSpec sortSpec;
    sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(items, keys[0]), true));
    sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(items, keys[2]), false));
    // The order has two levels from the start, so Sort can be pressed at once and no field has to
    // be moved in.
    Answer("answer 100");
    PicturedSortDialog dialog(*user, items, sortSpec);
    ASSERT_EQ(dialog.DoModal(), kSortDialogSort);
    ASSERT_TRUE(dialog.picture);
    ASSERT_EQ(dialog.picture->GetHeight(), 2 * CWinListCtrl::kRowHeight);
    // The direction column is the last 20 pixels of the picture and so starts at 180.
    const int orderColumn = PicturedSortDialog::kWidth - 20;
    const std::vector<uint32_t> blank(size_t(XImageList::kSide) * XImageList::kSide, 0xFFFFFFFF);
    // Both levels show the field image first, then their own direction.
    EXPECT_EQ(ImageCell(*dialog.picture, 0, 0), ImageCell(*dialog.picture, 1, 0));
    EXPECT_NE(ImageCell(*dialog.picture, 0, 0), blank);
    EXPECT_NE(ImageCell(*dialog.picture, 0, orderColumn), blank);
    EXPECT_NE(ImageCell(*dialog.picture, 1, orderColumn), blank);
    // Comparing the two cells with each other, after showing that neither is blank, proves that
    // ascending and descending have different images without fixing what they look like.
    EXPECT_NE(ImageCell(*dialog.picture, 0, orderColumn), ImageCell(*dialog.picture, 1, orderColumn));
}

TEST_F(SortDialogTest, AFieldAlreadySortedByIsRefusedAndNothingIsAdded) {
    DBSortSpec sortSpec;
    sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(items, keys[0])));
    Answer("answer 102 item 105 0");
    CSortDialog dialog(*user, items, sortSpec);
    // Refusing the field does not close the dialog. The level from before is still there, so Sort
    // remains the default and ends it.
    EXPECT_EQ(dialog.DoModal(), kSortDialogSort);
    EXPECT_EQ(sortSpec.GetMaxLevel(), 1);
    // Error 4052's words.
    EXPECT_TRUE(AlertShownWith(ResourceModule::GetCurrent()->GetString(329, 578)));
}

TEST_F(SortDialogTest, LanguageControlsServeTextOnlyAndValueListsNoSummary) {
    struct Case {
        int row;
        std::vector<bool> enabled; // language check, by value list
    };
    // A summary field of text keeps its language; it has no value-list order.
    const Case cases[] = {{0, {true, true}}, {2, {false, true}}, {1, {true, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Testing::ScriptedUser::Reset();
        DBSortSpec sortSpec;
        // The level on Notes is there so that Sort can be pressed. The controls under test follow
        // the row selected in the field list, not this level.
        sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(items, keys[3])));
        Answer("answer 100 item 105 " + std::to_string(c.row));
        ProbedSortDialog dialog(*user, items, sortSpec);
        EXPECT_EQ(dialog.DoModal(), kSortDialogSort);
        EXPECT_EQ(dialog.enabled, c.enabled);
    }
}

TEST_F(SortDialogTest, SpecifyFieldOffersOnlySummaryFieldsAndKeepsTheCallersRepetition) {
    struct Case {
        const char* answer;
        bool chosen;
    };
    // Row 0 is a data field, which is among the excluded types, so pressing OK on it chooses
    // nothing. Row 1 is the summary field.
    const Case cases[] = {{"answer 1 item 100 0", false}, {"answer 1 item 100 1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Testing::ScriptedUser::Reset();
        // The spec starts on Notes without an occurrence and with repetition 3. Each of these
        // differs from the default or from the field chosen later, so the outcome shows what was
        // replaced.
        DBFieldSpec fieldSpec(KTSerialKey<9>(), keys[3], 3);
        Answer(c.answer);
        CSpecifyFieldDialog dialog(fieldSpec, *user, false, false,
                                   {DBField::kFieldTypeData, DBField::kFieldTypeCalculation}, items, false);
        dialog.DoModal();
        EXPECT_EQ(dialog.IsFieldChosen(), c.chosen);
        if (c.chosen) {
            // The occurrence and field are replaced but repetition 3 is kept. The dialog's own
            // list of chosen specs holds the same field with repetition 1.
            EXPECT_EQ(fieldSpec, DBFieldSpec(items, keys[1], 3));
            EXPECT_EQ(dialog.GetChosenSpecs(), std::vector<DBFieldSpec>{DBFieldSpec(items, keys[1], 1)});
        }
    }
}

} // namespace

namespace {

constexpr uint32_t kPopupTemplate = 30211;
// Used for the control in the template and again in AttachPopupCtl, so the two must stay equal.
constexpr int kPopupItem = 13;

/// A dialog with one pop-up of the file's table occurrences; it reads the
/// pop-up as it stands after each selection the test asks for.
class PopupDialog : public COVDialog {
public:
    // The catalog is held by reference and must outlive the dialog, while the keys are moved into
    // it.
    PopupDialog(DBCatalog& catalog, std::vector<KTSerialKey<9>> select)
        : COVDialog(kPopupTemplate), mCatalog(catalog), mSelect(std::move(select)) {}
    // The whole test runs while the dialog is being initialised, because the pop-up control exists
    // only as long as the window does. EndDialog then lets DoModal return without any answer from
    // a user.
    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        COVPopupCtl* control = AttachPopupCtl(*this, kPopupItem);
        if (!control) return result;
        OVCatalogPopup popup(*control);
        popup.SetCatalog(mCatalog);
        for (const KTSerialKey<9>& key : mSelect) {
            popup.SelectKey(key);
            KTSerialKey<9> selected;
            items.push_back(control->GetSelectedItem());
            // An empty key is stored when nothing is selected, so found keeps one entry for each
            // key asked for and lines up with items.
            found.push_back(popup.GetSelectedKey(selected) ? selected : KTSerialKey<9>());
        }
        EndDialog(IDOK);
        return result;
    }
    std::vector<int32_t> items;
    std::vector<KTSerialKey<9>> found;

private:
    DBCatalog& mCatalog;
    std::vector<KTSerialKey<9>> mSelect;
};

TEST_F(FieldListTest, APopupSelectsItsFirstAndLastMembersAndBackAndAnUnknownKeyNothing) {
    UseModule({DialogTest::Template(kPopupTemplate, {200, 80, "Pop-up", {{kPopupItem, DialogItemKind::kCombo, 0, true, true, ""},
                                                                         {1, DialogItemKind::kDefaultButton, 0, true, true, "OK"}}})});
    const KTSerialKey<9> unknown(uint64_t{999});
    PopupDialog dialog(user->GetTableAliasCatalog(), {items, otherItems, unknown});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Pop-up items count from 1, and 0 means that none is selected. The unknown key comes last, so
    // it has to clear the selection of item 2 and not leave it standing.
    EXPECT_EQ(dialog.items, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(dialog.found, (std::vector<KTSerialKey<9>>{items, otherItems, KTSerialKey<9>()}));
}

} // namespace

namespace {

/// The rows of a table-occurrence model as a user reads them: "---" for a
/// separator, two spaces per indent, greyed rows in brackets.
std::vector<std::string> Shape(const CatalogUIModel& model) {
    std::vector<std::string> rows;
    for (int32_t index = 0; index < model.GetItemCount(); ++index) {
        const CatalogUIItem& item = *model.GetItem(index);
        if (item.IsSeparator()) {
            rows.push_back("---");
            continue;
        }
        // The indent stays outside the brackets, so a greyed row one level in reads "  [Other
        // Items]".
        std::string row(static_cast<size_t>(item.GetIndent()) * 2, ' ');
        const std::string text = unistring(item.GetText()).ToUTF8();
        row += item.IsEnabled() ? text : "[" + text + "]";
        rows.push_back(row);
    }
    return rows;
}

/// A catalog model with two rows of its own before the members.
class TwoRowModel : public CatalogUIModel {
public:
    TwoRowModel() : CatalogUIModel(DBCatalog::kOrderByCreation) {}
    // The two separators are added first and the base class appends the members after them, so the
    // first member is at index 2. The base must be called last for this offset to hold.
    void Fill() override {
        AddSeparatorItem();
        AddSeparatorItem();
        CatalogUIModel::Fill();
    }
};

/// Items and Other Items as before, and Lines related to Items.
class TableAliasPopupTest : public SortDialogTest {
protected:
    // All three occurrences show the same table. Only Items and Lines are joined, through Zeta on
    // both sides, which leaves Other Items unrelated to both.
    void SetUp() override {
        SortDialogTest::SetUp();
        DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
        ASSERT_FALSE(aliases.CreateTableAlias(u"Lines", table, lines).IsError());
        ASSERT_FALSE(aliases.CreateRelationship(items, keys[0], lines, keys[0]).IsError());
    }
    KTSerialKey<9> lines;
};

TEST_F(TableAliasPopupTest, OccurrencesAreGroupedAroundTheContext) {
    struct Case {
        const char* name;
        KTSerialKey<9> context;
        bool grouped;
        bool disableUnrelated;
        bool keepUnrelatedEnabled;
        std::vector<std::string> rows;
    };
    // The flat case shows the rows sorted by name: Lines was created last but stands in the
    // middle. In the last two cases, keeping unrelated rows enabled wins over disabling them.
    const Case cases[] = {
        {"flat", items, false, false, false, {"Items", "Lines", "Other Items"}},
        {"related",
         items,
         true,
         false,
         false,
         {"Current Table (\"Items\")", "---", "[Related Tables]", "  Lines", "[Unrelated Tables]", "  Other Items"}},
        // Nothing is related to Other Items: the group says so.
        {"none related",
         otherItems,
         true,
         false,
         false,
         {"Current Table (\"Other Items\")", "---", "[Related Tables]", "  [<none>]", "[Unrelated Tables]", "  Items",
          "  Lines"}},
        {"unrelated greyed",
         lines,
         true,
         true,
         false,
         {"Current Table (\"Lines\")", "---", "[Related Tables]", "  Items", "[Unrelated Tables]",
          "  [Other Items]"}},
        {"unrelated kept",
         lines,
         true,
         true,
         true,
         {"Current Table (\"Lines\")", "---", "[Related Tables]", "  Items", "[Unrelated Tables]", "  Other Items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableAliasPopupModel model;
        model.AttachCatalog(user->GetTableAliasCatalog(), false);
        // The arguments are not in the order of the struct's fields: disableUnrelated comes before
        // grouped.
        model.SetRelationContext(c.context, c.disableUnrelated, c.grouped, true, c.keepUnrelatedEnabled);
        EXPECT_EQ(Shape(model), c.rows);
    }
}

TEST_F(TableAliasPopupTest, SelectionFindsOnlyOccurrencesTheUserMayChoose) {
    TableAliasPopupModel model;
    model.AttachCatalog(user->GetTableAliasCatalog(), false);
    // True means that the rows were rebuilt. They are now the current table, a separator, the
    // related heading, Items, the unrelated heading and a greyed Other Items.
    ASSERT_TRUE(model.SetRelationContext(lines, true, true, true, false));
    struct Case {
        KTSerialKey<9> key;
        int32_t number;
    };
    // Selection numbers count from 1, so Items at index 3 is number 4. A result of 0 means that no
    // row was selected, and it also has to replace the selection left by the case before.
    const Case cases[] = {
        {lines, 1},                     // the current table
        {items, 4},                     // under the related heading
        {otherItems, 0},                // unrelated, and those are not offered
        {KTSerialKey<9>(uint64_t{999}), 0}, // not in the file
        {KTSerialKey<9>(KNull), 0},     // a heading's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        model.SelectByTableKey(c.key);
        EXPECT_EQ(model.GetSelectionNumber(), c.number);
        KTSerialKey<9> selected;
        EXPECT_EQ(model.GetSelectedKey(selected), c.number != 0);
        if (c.number != 0) {
            EXPECT_EQ(selected, c.key);
        }
    }
    // Headings carry the null key, but a search for it must not land on one of them.
    EXPECT_EQ(model.IndexOfKey(KTSerialKey<9>(KNull)), -1);
    KTSerialKey<9> key;
    // The index counts from 0 here, unlike the selection number. Index 2 is a heading and has no
    // key to give, and index 3 is Items.
    EXPECT_FALSE(model.GetKeyByIndex(2, key)); // the related heading
    EXPECT_TRUE(model.GetKeyByIndex(3, key));
    EXPECT_EQ(key, items);
    // The same context and flags do not rebuild, whatever keeps unrelated rows enabled.
    EXPECT_FALSE(model.SetRelationContext(lines, true, true, true, true));
    // Other Items is still in brackets, although the last argument now asks to keep such rows
    // enabled.
    EXPECT_EQ(Shape(model).back(), "  [Other Items]");
}

TEST_F(TableAliasPopupTest, ACatalogModelListsMembersAfterItsOwnRowsAndFollowsChanges) {
    DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
    KTSerialKey<9> amp;
    // A single ampersand in Windows control text marks the access key, so the model has to double
    // it to "R&&D" for the sign to be shown.
    ASSERT_FALSE(aliases.CreateTableAlias(u"R&D", table, amp).IsError());
    TwoRowModel model;
    model.AttachCatalog(aliases, true);
    // Two separators plus four occurrences: Items, Other Items, Lines and R&D. They are in
    // creation order, so the newest is at index 5.
    ASSERT_EQ(model.GetItemCount(), 6);
    EXPECT_EQ(model.GetItem(5)->GetText(), u"R&&D");
    KTSerialKey<9> key;
    EXPECT_FALSE(model.GetKeyByIndex(1, key));
    EXPECT_TRUE(model.GetKeyByIndex(2, key));
    EXPECT_EQ(key, items);
    // A key that is not in the model leaves the index at -1, and then there is no selected key to
    // return either.
    model.SetSelectedKey(KTSerialKey<9>(uint64_t{999}));
    EXPECT_EQ(model.GetSelectedIndex(), -1);
    EXPECT_FALSE(model.GetSelectedKey(key));
    model.SetSelectedKey(amp);
    EXPECT_EQ(model.GetSelectedIndex(), 5);
    // A member made since the last build shows after the next lookup.
    KTSerialKey<9> added;
    ASSERT_FALSE(aliases.CreateTableAlias(u"Added", table, added).IsError());
    // No change notice is sent by the test, so the lookup itself has to notice the new member. The
    // count is checked after it for that reason: two separators and five occurrences make seven.
    EXPECT_TRUE(model.GetKeyByIndex(6, key));
    EXPECT_EQ(key, added);
    EXPECT_EQ(model.GetItemCount(), 7);
}

TEST_F(TableAliasPopupTest, TheLayoutRowLeadsAndIsSelectedOnEveryRebuild) {
    OVLayoutCatalog& layouts = dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog();
    OVLayout layout(layouts);
    ASSERT_FALSE(layout.Create(u"Entry").IsError());
    layout.SetTableAliasKey(items);
    // Four objects are placed out of name order, starting with a field of another occurrence and
    // with Mid twice. The field list at the end has to sort them and drop the repeat.
    layout.AddFieldObject(DBFieldSpec(otherItems, keys[0]), {0, 0, 10, 10});
    layout.AddFieldObject(DBFieldSpec(items, keys[2]), {0, 20, 10, 30});
    layout.AddFieldObject(DBFieldSpec(items, keys[1]), {0, 40, 10, 50});
    layout.AddFieldObject(DBFieldSpec(items, keys[2]), {0, 60, 10, 70});
    ASSERT_FALSE(layout.Commit().IsError());

    TableAliasLayoutPopupModel model;
    model.AttachCatalog(user->GetTableAliasCatalog(), false);
    model.SetLayout(&layout);
    // The context is asked from the model after SetLayout, so it comes from the layout's own
    // occurrence, Items, as row 1 confirms.
    model.SetRelationContext(model.GetContextKey(), false, true, true, false);
    const std::vector<std::string> rows = Shape(model);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "Current Layout (\"Entry\")");
    EXPECT_EQ(rows[1], "Current Table (\"Items\")");
    // The layout row is selected from the start, yet it stands for no occurrence, so the next
    // check finds no key.
    EXPECT_EQ(model.GetSelectionNumber(), 1);
    KTSerialKey<9> key;
    EXPECT_FALSE(model.GetSelectedKey(key));
    model.SelectByTableKey(lines);
    // Lines is at index 4, after the layout row, the table row, the separator and the related
    // heading, which makes it number 5.
    EXPECT_EQ(model.GetSelectionNumber(), 5);
    // A key no row takes comes back to the layout row.
    model.SelectByTableKey(KTSerialKey<9>(uint64_t{999}));
    EXPECT_EQ(model.GetSelectionNumber(), 1);
    model.SelectByTableKey(lines);
    // Lines was selected just before, so this shows that a rebuild does not keep the selection but
    // returns to the layout row.
    model.Refresh();
    EXPECT_EQ(model.GetSelectionNumber(), 1);

    // The layout's own fields first, by name, each once; then the others'.
    std::vector<DBFieldSpec> fieldsShown;
    // The number of specs read so far is the next index to ask for, and the loop ends when the
    // model has no field there.
    for (DBFieldSpec fieldSpec; model.GetFieldSpec(fieldSpec, static_cast<int32_t>(fieldsShown.size()));)
        fieldsShown.push_back(fieldSpec);
    EXPECT_EQ(fieldsShown, (std::vector<DBFieldSpec>{DBFieldSpec(items, keys[1]), DBFieldSpec(items, keys[2]),
                                                      DBFieldSpec(otherItems, keys[0])}));
}

/// Reads, as OK is pressed, the pop-up, the first field row and Specify
/// Field's two image buttons.
class ProbedSpecifyFieldDialog : public CSpecifyFieldDialog {
public:
    using CSpecifyFieldDialog::CSpecifyFieldDialog;
    void OnOK() override {
        // FromHandlePermanent gives the object the dialog itself attached to the window and makes
        // no temporary one, so the cast can reach the control's real class.
        auto* popup = dynamic_cast<COVPopupCtl*>(CWnd::FromHandlePermanent(GetDlgItem(kTablePopup)->m_hWnd));
        selectedItem = popup->GetSelectedItem();
        // Items are read from 1 up to and including the count.
        for (int32_t item = 1; item <= popup->GetItemCount(); ++item)
            indents.push_back(popup->GetItemIndent(item));
        auto* list = dynamic_cast<XDialogListItem*>(CWnd::FromHandlePermanent(GetDlgItem(kFieldList)->m_hWnd));
        firstRow = list->GetListCtrl().GetModel()->GetItemText(0, 0);
        for (int id : {kButton103, kButton104}) {
            const HWND button = GetDlgItem(id)->m_hWnd;
            // One letter is added for each button, 103 first: H for hidden, D for shown but
            // disabled and E for enabled. "DE" thus means that 103 is greyed and 104 can be
            // pressed.
            buttons.push_back(::IsWindowVisible(button) ? (::IsWindowEnabled(button) ? 'E' : 'D') : 'H');
        }
        if (auto* bevel = dynamic_cast<CWXBevelButton*>(CWnd::FromHandlePermanent(GetDlgItem(kButton104)->m_hWnd)))
            tip = bevel->GetToolTipText();
        // The base class comes last, since the controls must be read before OK closes the dialog.
        CSpecifyFieldDialog::OnOK();
    }
    int32_t selectedItem{0};
    std::vector<int32_t> indents;
    unistring firstRow;
    std::string buttons;
    unistring tip;
};

TEST_F(TableAliasPopupTest, SpecifyFieldOpensOnTheCallersOccurrenceInTheGroupedPopup) {
    struct Case {
        const char* name;
        KTSerialKey<9> start; // none: the context
        std::string answer;
        bool buttons;
        int32_t selectedItem;
        std::u16string firstRow;
        std::string buttonStates;
        KTSerialKey<9> chosen;
    };
    // The context's own fields have no prefix, while those of another occurrence begin with "::".
    // Button 103 is enabled where the pop-up stands on the context and greyed where it stands on
    // another occurrence.
    const Case cases[] = {
        {"context", {}, "answer 1 item 100 0", true, 1, u"Zeta", "EE", items},
        {"another", otherItems, "answer 1 item 100 0", true, 6, u"::Zeta", "DE",
         otherItems},
        // Lines is item 4 (row 3); the field row stays, as the base table is the same.
        {"switched", {}, "answer 1 item 100 0 item 101 3", true, 4, u"::Zeta", "DE",
         lines},
        // A heading cannot be chosen; the pop-up keeps its choice.
        {"heading", {}, "answer 1 item 100 0 item 101 2", false, 1, u"Zeta", "HH",
         items},
        // Without a trailing item, 104 brings back the choice before.
        {"button 104", lines, "answer 104 item 100 0", true, 4, u"::Zeta", "DE",
         lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::ScriptedUser::Reset();
        // Starts on Zeta with repetition 3 in each case. An empty start key leaves the choice of
        // occurrence to the context passed to the dialog, which is Items.
        DBFieldSpec fieldSpec(c.start, keys[0], 3);
        Answer(c.answer);
        ProbedSpecifyFieldDialog dialog(fieldSpec, *user, false, false, {}, items, false, c.buttons, c.buttons);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.selectedItem, c.selectedItem);
        // The six rows are the current table, the separator, the related heading, Lines, the
        // unrelated heading and Other Items. Only the two occurrences under a heading are
        // indented.
        EXPECT_EQ(dialog.indents, (std::vector<int32_t>{0, 0, 0, 1, 0, 1}));
        EXPECT_EQ(dialog.firstRow, c.firstRow);
        EXPECT_EQ(dialog.buttons, c.buttonStates);
        // Whichever occurrence is chosen, the field and the caller's repetition have to come back
        // unchanged.
        EXPECT_EQ(fieldSpec, DBFieldSpec(c.chosen, keys[0], 3));
        if (c.buttons) {
            EXPECT_EQ(dialog.tip, ResourceModule::GetCurrent()->GetString(329, 1556));
        }
    }
}

/// Reads the Sort Records dialog's occurrence pop-up as Sort is pressed.
class PopupProbedSortDialog : public CSortDialog {
public:
    using CSortDialog::CSortDialog;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The pop-up and the field rows are copied before the base class handles Sort, so they
        // show what the user had in view when pressing it.
        if (LOWORD(wParam) == kSort) {
            auto* popup = dynamic_cast<COVPopupCtl*>(
                CWnd::FromHandlePermanent(GetDlgItem(OVSortGenFieldListPicker::kTablePopup)->m_hWnd));
            for (int32_t item = 1; item <= popup->GetItemCount(); ++item)
                texts.push_back(popup->GetItemText(item).ToUTF8());
            selectedItem = popup->GetSelectedItem();
            const XListDataSpec& shown = *GetPicker()->GetFieldListCtrl().GetModel();
            for (int32_t row = 0; row < shown.GetItemCount(); ++row)
                fieldRows.push_back(shown.GetItemText(row, 0).ToUTF8());
        }
        return CSortDialog::OnCommand(wParam, lParam);
    }
    std::vector<std::string> texts;
    int32_t selectedItem{0};
    std::vector<std::string> fieldRows;
};

TEST_F(TableAliasPopupTest, SortRecordsListsTheWindowsOccurrenceFirstAndItsRelatedOnes) {
    DBSortSpec sortSpec;
    sortSpec.AddEntry(DBSortSpec::Entry(DBFieldSpec(items, keys[0])));
    // Lines, related to Items, is chosen: its fields come with "::".
    Answer("answer 100 item 110 3");
    PopupProbedSortDialog dialog(*user, items, sortSpec);
    ASSERT_EQ(dialog.DoModal(), kSortDialogSort);
    // The separator is read as an empty text here, because the pop-up's own items are read and not
    // the output of Shape.
    EXPECT_EQ(dialog.texts, (std::vector<std::string>{"Current Table (\"Items\")", "", "Related Tables", "Lines",
                                                      "Unrelated Tables", "Other Items"}));
    // The script's row 3 counts from 0 and the pop-up's items from 1, so the same row is number 4.
    EXPECT_EQ(dialog.selectedItem, 4);
    ASSERT_FALSE(dialog.fieldRows.empty());
    EXPECT_EQ(dialog.fieldRows[0], "::Zeta");
}

TEST_F(TableAliasPopupTest, SortRecordsGivenALayoutStartsOnItsFieldsAndComesBackToThem) {
    OVLayoutCatalog& layouts = dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog();
    OVLayout layout(layouts);
    ASSERT_FALSE(layout.Create(u"Entry").IsError());
    layout.SetTableAliasKey(items);
    // The field of the other occurrence is placed first but is expected last, after the layout's
    // own fields in name order.
    layout.AddFieldObject(DBFieldSpec(otherItems, keys[0]), {0, 0, 10, 10});
    layout.AddFieldObject(DBFieldSpec(items, keys[2]), {0, 20, 10, 30});
    layout.AddFieldObject(DBFieldSpec(items, keys[1]), {0, 40, 10, 50});
    ASSERT_FALSE(layout.Commit().IsError());
    const std::vector<std::string> layoutRows{"alpha", "Mid", "Other Items::Zeta"};
    // Unlike the layout's rows, the fields of an occurrence are in creation order, and they
    // include Notes, which is not on the layout.
    const std::vector<std::string> linesRows{"::Zeta", "::alpha", "::Mid", "::Notes"};

    struct Case {
        const char* answer;
        int32_t selectedItem;
        std::vector<std::string> fieldRows;
        DBFieldSpec level;
    };
    const Case cases[] = {
        // The layout's row, chosen from the start; a field of another occurrence keeps it.
        {"answer 102 item 105 2", 1, layoutRows, DBFieldSpec(otherItems, keys[0])},
        // Items count from 0 here: 4 is Lines, 3 the Related Tables heading.
        {"answer 102 item 110 4 item 105 0", 5, linesRows, DBFieldSpec(lines, keys[0])},
        {"answer 102 item 110 4 item 110 0 item 105 2", 1, layoutRows, DBFieldSpec(otherItems, keys[0])},
        // A heading brings the layout's row back.
        {"answer 102 item 110 3 item 105 1", 1, layoutRows, DBFieldSpec(items, keys[2])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Testing::ScriptedUser::Reset();
        DBSortSpec sortSpec;
        Answer(c.answer);
        // Passing the layout adds the "Current Layout" row, so the pop-up has seven rows here
        // instead of six, and the numbers of the occurrences go up by one.
        PopupProbedSortDialog dialog(*user, items, sortSpec, 0, &layout);
        ASSERT_EQ(dialog.DoModal(), kSortDialogSort);
        ASSERT_EQ(dialog.texts.size(), 7u);
        EXPECT_EQ(dialog.texts[0], "Current Layout (\"Entry\")");
        EXPECT_EQ(dialog.texts[1], "Current Table (\"Items\")");
        EXPECT_EQ(dialog.selectedItem, c.selectedItem);
        EXPECT_EQ(dialog.fieldRows, c.fieldRows);
        ASSERT_EQ(sortSpec.GetMaxLevel(), 1);
        // The level must belong to the row as it was shown at that moment. Row 1 after the heading
        // case is Mid from the layout's rows; in the rows of Lines it would have been alpha.
        EXPECT_EQ(sortSpec.GetEntryVector()[0].field, c.level);
    }
}

} // namespace
