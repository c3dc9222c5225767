/*
 * Exercises folder lists, the walker over a catalog's custom order and the folder editing model
 * against real files made in a temporary folder. The fixture creates a file, fills its layout
 * catalog with nested folders and maps each key it makes to a short label, so expectations can be
 * written as lists of labels. Tests then act on a list, model or walker and compare labels,
 * indents, stored flags or returned errors. Folder states live in the catalog rather than in a
 * list, so a state set through one list is still there for the next. The last test builds its own
 * smaller file without the fixture and compares keys directly.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "basekit/Task.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/M_DBCustomList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"
#include "ui/dialogs/lists/ManageFoldersModel.h"
#include "ui/dialogs/lists/OVFolderListData.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

using Keys = std::vector<KTSerialKey<9>>;

/// A file whose layouts, after those it began with, stand in this custom order:
///   A, F1 [ B, F2 [ C ], D ], E, G [ ]
/// Both F1 and F2 are named "Folder"; the end markers are /F1, /F2 and /G.
class FolderListTest : public DialogTest::Fixture {
protected:
    // The file has to exist before Build, which reaches the catalog through user. A failed ASSERT
    // here or in Build returns from that function alone, but googletest then skips the test body,
    // so no test runs on a half-built order.
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseModule({});
        path = UniversalPath::FromPlatform(folder.Append("folders.ovp12"));
        DBError error;
        ASSERT_FALSE(session.CreateFileUser(error, user, path, {}).IsError());
        Build();
    }
    // The reference to the file is dropped before the base class tears down. Left to the
    // destructor, it would be released only afterwards, since members are destroyed after TearDown
    // has run.
    void TearDown() override {
        user = nullptr;
        DialogTest::Fixture::TearDown();
    }
    // Needs a user that is not null. The cast is to a reference, so a user of another type throws
    // std::bad_cast instead of giving a null pointer.
    OVLayoutCatalog& Layouts() { return dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog(); }
    // Members and folders are created first, in whatever order is convenient, and RebuildOrdering
    // then puts them in the nested order. Nesting comes purely from where begin and end markers
    // stand in that order.
    void Build() {
        OVLayoutCatalog& layouts = Layouts();
        M_DBCustomList custom(&layouts);
        const Keys before = custom.GetCustomOrder();
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            KTSerialKey<9> key;
            // The pointer pair takes exactly one character of the literal, so the names in this
            // loop must stay one character long for the layout's name and its label to agree.
            ASSERT_FALSE(layouts.CreateMember(unistring(name, name + 1), key).IsError());
            labels[key] = name;
        }
        // Both markers get a label of their own because the folder name cannot tell F1 from F2. An
        // ASSERT in a lambda returns from the lambda only, so a failure here does not stop Build
        // at once.
        const auto folderOf = [&](const char16_t* name, const std::string& label) {
            KTSerialKey<9> begin, end;
            ASSERT_FALSE(custom.CreateFolder(name, begin, end).IsError());
            labels[begin] = label;
            labels[end] = "/" + label;
        };
        folderOf(u"Folder", "F1");
        folderOf(u"Folder", "F2");
        folderOf(u"Empty", "G");
        // Starting from the keys already present keeps those entries at the front. They get no
        // label, which is how the helpers below recognise and pass over them.
        Keys order = before;
        for (const char* label : {"A", "F1", "B", "F2", "C", "/F2", "D", "/F1", "E", "G", "/G"})
            order.push_back(Key(label));
        ASSERT_FALSE(custom.RebuildOrdering(order).IsError());
        // Tests that never call Sort expect their rows in the custom order, so it is made the
        // catalog's default here.
        ASSERT_FALSE(layouts.SetDefaultOrdering(DBCatalog::kOrderCustom, true).IsError());
    }
    // Searches the map by value, so labels must be unique: with a duplicate, the smaller key would
    // win. An unknown label gives KUnknown rather than a failure, so a misspelt label shows up
    // only in a later expectation.
    KTSerialKey<9> Key(const std::string& label) const {
        for (const auto& [key, name] : labels)
            if (name == label) return key;
        return KTSerialKey<9>(KUnknown);
    }
    Keys KeysOf(const std::vector<std::string>& names) const {
        Keys keys;
        for (const std::string& name : names)
            keys.push_back(Key(name));
        return keys;
    }
    // A key without a label becomes "?" instead of being dropped. The result therefore has as many
    // entries as keys, and an unexpected key is visible in a failed comparison.
    std::vector<std::string> Labels(const Keys& keys) const {
        std::vector<std::string> names;
        for (const KTSerialKey<9>& key : keys) {
            const auto found = labels.find(key);
            names.push_back(found == labels.end() ? "?" : found->second);
        }
        return names;
    }
    /// The list's own rows: label, indent in pixels, "+" for a folder's row.
    std::vector<std::string> Shape(const XListDataSpec& model) const {
        const auto& list = dynamic_cast<const OVFolderCatalogListData&>(model);
        std::vector<std::string> rows;
        for (int32_t row = 0; row < list.GetItemCount(); ++row) {
            KTSerialKey<9> key;
            // Rows without a member key and rows for entries the fixture did not label are passed
            // over, so positions in the result need not equal row numbers in the list.
            if (!list.GetMemberKey(row, key) || !labels.contains(key)) continue;
            const CWinListCtrlStyle style = list.GetItemStyle(row);
            // F2 at depth 1 with an indent of 20 reads "F2 20+". The flags are compared for
            // equality, not masked, so a folder row carrying a further flag would lose its "+".
            rows.push_back(labels.at(key) + " " + std::to_string(style.indent) +
                           (style.flags == OVFolderCatalogListData::kContainerStyle ? "+" : ""));
        }
        return rows;
    }
    // The tests attach a CWinListCtrl to the list before they call this. A new selection replaces
    // the former one, which lets one list serve several cases.
    void Select(OVFolderCatalogListData& list, const std::vector<std::string>& names) {
        list.SelectMembersByKey(KeysOf(names));
    }
    /// Reopens the file as an account whose set may only view F1 and layout C.
    void ReopenAsClerk() {
        // The set and account are created while the file is still open under its first account;
        // the file is then closed, released and opened with the new login. A catalog reference
        // taken earlier belongs to the old user, so call Layouts() again afterwards. The labels
        // remain usable because the keys are stored in the file.
        KTSerialKey<9> clerks, account;
        ASSERT_FALSE(user->GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
        DBPrivileges set(user->GetPrivilegesCatalog(), clerks);
        // KUnknown stands for layouts without an entry of their own: they may be changed. The next
        // two calls make F1 and C the exceptions, while F2, B and D keep this access.
        ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {kModifyAccess, kModifyAccess}).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(Key("F1"), {kViewOnlyAccess, kModifyAccess}).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(Key("C"), {kViewOnlyAccess, kModifyAccess}).IsError());
        DBUserAccountCatalog& accounts = user->GetUserAccountCatalog();
        ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"clerk", clerks, account).IsError());
        DBError error;
        ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
        user = nullptr;
        ASSERT_FALSE(
            session.OpenFileUser(error, user, path, nullptr, DBAuthenticationInfo(u"Clerk", u"clerk"), 0)
                .IsError());
        // Makes sure the clerk's account is the one in use; otherwise the access expectations
        // would be checked for the wrong user.
        ASSERT_EQ(user->GetUserAccountKey(), account);
    }

    // Members are destroyed in reverse order, so the folder, declared first, goes last, after the
    // user and session that work with the file inside it.
    Testing::TemporaryFolder folder;
    OVAppSession session;
    UniversalPath path;
    RefCountedObjPtr<DBFileUser> user;
    std::map<KTSerialKey<9>, std::string> labels;
};

/// The leftmost dark pixel of a row of a list's picture; -1 when none.
int LeftmostInk(const IImage& picture, int32_t row) {
    // Columns are the outer loop, so the first hit is the leftmost. Row 2 covers y from 2 *
    // kRowHeight up to, but not including, 3 * kRowHeight, which takes rows to start at the top of
    // the picture. Only bits 16 to 23 of a pixel are tested: 127 counts as dark, 128 does not.
    for (int x = 0; x < picture.GetWidth(); ++x)
        for (int y = row * CWinListCtrl::kRowHeight; y < (row + 1) * CWinListCtrl::kRowHeight; ++y)
            if (((picture.GetPixel(x, y) >> 16) & 0xFF) < 128) return x;
    return -1;
}

TEST_F(FolderListTest, RowsStandIndentedByTheirFolderDepthAfterEveryReload) {
    OVLayoutsListData list(&Layouts(), nullptr, true);
    CWinListCtrl control(&list);
    control.SetContainerIndent(20);
    // Rows are read again once the control has its indent, so each level counts 20 pixels: C, two
    // folders deep, stands at 40. Tests that leave the indent alone see 16 a level.
    list.Reload();
    EXPECT_EQ(Shape(list), (std::vector<std::string>{"A 0", "F1 0+", "B 20", "F2 20+", "C 40", "/F2 20",
                                                     "D 20", "/F1 0", "E 0", "G 0+", "/G 0"}));
    // The two folders have one name: their rows' texts start one indent apart.
    const IImage::Ptr picture = control.DrawPicture(240);
    ASSERT_TRUE(picture);
    const int32_t outer = list.FindItemByKey(Key("F1"));
    const int32_t inner = list.FindItemByKey(Key("F2"));
    // Without this check a blank outer row could pass unnoticed: it gives -1, and ink at 19 in the
    // inner row would still make a difference of 20.
    ASSERT_GE(LeftmostInk(*picture, outer), 0);
    EXPECT_EQ(LeftmostInk(*picture, inner) - LeftmostInk(*picture, outer), 20);

    // Closing a folder reloads, and the indents follow the rows that remain.
    list.ToggleContainer(inner);
    // The closed folder hides its end marker along with C, so D follows F2's own row directly.
    EXPECT_EQ(Shape(list), (std::vector<std::string>{"A 0", "F1 0+", "B 20", "F2 20+", "D 20", "/F1 0", "E 0",
                                                     "G 0+", "/G 0"}));
    // Outside the custom order no row stands inside a folder.
    ASSERT_EQ(list.Sort(DBCatalog::kOrderByCreation, true, 0), 1);
    // Takes the two characters from the space on, so "F1 0+" gives " 0" and passes whether or not
    // it is a folder, while "B 20" gives " 2" and fails.
    for (const std::string& row : Shape(list))
        EXPECT_EQ(row.substr(row.find(' ')).substr(0, 2), " 0") << row;
}

TEST_F(FolderListTest, SelectedFoldersBringTheirContentsOnce) {
    OVLayoutsListData list(&Layouts(), nullptr, true);
    CWinListCtrl control(&list);
    struct Case {
        std::vector<std::string> selected;
        bool skipMarkers;
        std::vector<std::string> keys;
    };
    // Expanding a folder yields its begin marker, contents and end marker in custom order;
    // skipping markers then leaves the members alone. An end marker selected by itself brings
    // nothing but itself, so skipping drops it, and an empty folder gives no keys at all.
    const Case cases[] = {
        {{"F1"}, false, {"F1", "B", "F2", "C", "/F2", "D", "/F1"}},
        {{"F1"}, true, {"B", "C", "D"}},
        // A folder and a member inside it: the member once.
        {{"F1", "B"}, true, {"B", "C", "D"}},
        {{"F2", "D"}, false, {"F2", "C", "/F2", "D"}},
        {{"A", "/F1"}, false, {"A", "/F1"}},
        {{"A", "/F1"}, true, {"A"}},
        {{"G"}, false, {"G", "/G"}},
        {{"G"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected) + (c.skipMarkers ? " skip" : ""));
        Select(list, c.selected);
        Keys keys;
        list.GetSelectedKeys(keys, true, c.skipMarkers);
        EXPECT_EQ(Labels(keys), c.keys);
    }
    // Without expansion, the rows' own keys.
    Select(list, {"F1", "B"});
    Keys keys;
    // Skipping markers applies to expansion only: with expansion off, F1's own key stays although
    // the last argument is true.
    list.GetSelectedKeys(keys, false, true);
    EXPECT_EQ(Labels(keys), (std::vector<std::string>{"F1", "B"}));

    // A closed folder brings what it hides.
    list.SetStateOfContainers({Key("F1")}, OVFolderCatalogListData::kCollapse);
    Select(list, {"F1"});
    // The vector still holds F1 and B from the call before. The exact match shows that the call
    // replaces its contents rather than adding to them.
    list.GetSelectedKeys(keys, true, true);
    EXPECT_EQ(Labels(keys), (std::vector<std::string>{"B", "C", "D"}));

    // In name order a member's row may come before its folder's: the folder
    // still brings the rest of its contents.
    ASSERT_EQ(list.Sort(DBCatalog::kOrderByName, true, 0), 1);
    Select(list, {"B", "F1"});
    // B's row comes first here, so B is collected before its folder is expanded. The folder then
    // adds C and D and does not bring B again.
    list.GetSelectedKeys(keys, true, true);
    EXPECT_EQ(Labels(keys), (std::vector<std::string>{"B", "C", "D"}));

    // A task told to stop leaves nothing collected.
    Task task(1);
    TaskHandler::GetCurrent()->SetAborted(true);
    // The stop is requested before the call, and keys still holds three entries from above, so an
    // empty vector proves that old contents are cleared too. The request is withdrawn straight
    // after, so it cannot cancel later work.
    const DBError stopped = list.CollectExpandedKeys(keys, true, false, &task);
    TaskHandler::GetCurrent()->SetAborted(false);
    EXPECT_TRUE(stopped.IsCancel());
    EXPECT_TRUE(keys.empty());
}

TEST_F(FolderListTest, CheckedFoldersBringWhatTheFiltersHideAndTheSelectionStays) {
    OVLayoutsListData list(&Layouts(), nullptr, true);
    CWinListCtrl control(&list);
    // The checks are set while both rows are visible. Collapsing F1 afterwards rebuilds the rows,
    // and the check on F1 has to survive that.
    list.SetCheck(list.FindItemByKey(Key("F1")), true);
    list.SetCheck(list.FindItemByKey(Key("E")), true);
    list.SetStateOfContainers({Key("F1")}, OVFolderCatalogListData::kCollapse);
    Select(list, {"E"});
    Keys keys;
    list.GetCheckedKeys(keys);
    EXPECT_EQ(Labels(keys), (std::vector<std::string>{"F1", "B", "F2", "C", "/F2", "D", "/F1", "E"}));
    // B has no row at this point, so the checked folder's contents above must have come from the
    // catalog's order and not from the visible rows.
    EXPECT_EQ(list.FindItemByKey(Key("B")), -1);
    list.GetSelectedKeys(keys);
    EXPECT_EQ(Labels(keys), std::vector<std::string>{"E"});
}

TEST_F(FolderListTest, ShowingAFolderOpensItAndTheFoldersAroundItAndShowsItsContents) {
    OVLayoutsListData list(&Layouts(), nullptr, true);
    list.SetStateOfContainers(KeysOf({"F1", "F2"}), OVFolderCatalogListData::kCollapse);
    list.ShowFolder(Key("F2"));
    EXPECT_FALSE(Layouts().GetFolderState(Key("F1")));
    EXPECT_FALSE(Layouts().GetFolderState(Key("F2")));
    // Only what lies inside F2 is listed, without F2's own two markers. The indent still counts
    // from the top of the whole order: two levels of 16 give 32.
    EXPECT_EQ(Shape(list), std::vector<std::string>{"C 32"});

    list.ShowFolder(Key("F1"));
    list.SetStateOfContainers({Key("F1")}, OVFolderCatalogListData::kCollapse);
    // Collapsing the folder that is being shown hides everything in it, and since its own row is
    // not listed there is none left to click. ExpandGroupFolder opens that folder again.
    EXPECT_EQ(list.GetItemCount(), 0);
    list.ExpandGroupFolder();
    EXPECT_EQ(Shape(list), (std::vector<std::string>{"B 16", "F2 16+", "C 32", "/F2 16", "D 16"}));

    list.ShowFolder(KUnknown);
    // Eleven labelled rows means that both folders are open; with F2 closed, C and /F2 would be
    // missing and nine would remain.
    EXPECT_EQ(Shape(list).size(), 11u);

    // A name filter narrows the members; the folders around them stay.
    list.SetFilterText(u"c");
    list.Reload();
    // The filter ignores case, as u"c" finds the layout C. G stays as well, although it is empty
    // and holds no match.
    EXPECT_EQ(Shape(list),
              (std::vector<std::string>{"F1 0+", "F2 16+", "C 32", "/F2 16", "/F1 0", "G 0+", "/G 0"}));
}

/// Sees what holds while the rows are read.
class WatchedLayoutsList : public OVLayoutsListData {
public:
    using OVLayoutsListData::OVLayoutsListData;
    // Both flags are overwritten on each read, so they describe the latest reload only. A read
    // made while the base class is being constructed cannot reach the override below, so a test
    // has to reload before looking at them.
    bool readInLocalStateMode{false};
    bool readWithFullAccessOff{false};

protected:
    // Samples the state before the base class does its part. The runtime may be null, and the flag
    // is then false.
    void RowsRead() override {
        readInLocalStateMode = mCatalog->IsLocalStateMode();
        readWithFullAccessOff = GetScriptRuntime() && GetScriptRuntime()->IsFullAccessDisabled();
        OVLayoutsListData::RowsRead();
    }
};

TEST_F(FolderListTest, AFolderTheUserMayOnlyViewOpensAndClosesForThatUserAlone) {
    ReopenAsClerk();
    ScriptRuntime runtime(nullptr);
    // The runtime is a local object, so the global pointer to it must be cleared before the test
    // returns. From here on the body uses EXPECT only; an ASSERT that failed would return early
    // and leave the pointer dangling.
    SetScriptRuntime(&runtime);
    OVLayoutCatalog& layouts = Layouts();
    WatchedLayoutsList list(&layouts, nullptr, true);
    list.Reload();
    EXPECT_TRUE(list.readWithFullAccessOff);
    // Full access is off only for the length of the read: it was seen off in RowsRead and is back
    // once Reload has returned.
    EXPECT_FALSE(runtime.IsFullAccessDisabled());
    EXPECT_TRUE(list.IsFolderViewOnly(Key("F1")));
    EXPECT_FALSE(list.IsFolderViewOnly(Key("F2")));

    // The folder may only be viewed: the stored state stays, the user's changes.
    list.ToggleContainer(list.FindItemByKey(Key("F1")));
    EXPECT_TRUE(list.readInLocalStateMode);
    EXPECT_FALSE(layouts.IsLocalStateMode());
    // GetFolderState answers with what this user sees, true meaning closed, while GetMemberFlags
    // shows what the file stores. The two differ here because the clerk's change was kept out of
    // the file.
    EXPECT_TRUE(layouts.GetFolderState(Key("F1")));
    EXPECT_FALSE(layouts.GetMemberFlags(Key("F1")) & DBCatalog::kFolderCollapsed);
    EXPECT_EQ(list.FindItemByKey(Key("B")), -1);
    list.ToggleContainer(list.FindItemByKey(Key("F1")));
    EXPECT_GE(list.FindItemByKey(Key("B")), 0);

    // A folder the user may change keeps its state in the file.
    list.ToggleContainer(list.FindItemByKey(Key("F2")));
    // The same flag was true after F1 was toggled. F2 may be changed, so its toggle reads the rows
    // outside local state mode and writes the collapsed flag.
    EXPECT_FALSE(list.readInLocalStateMode);
    EXPECT_TRUE(layouts.GetMemberFlags(Key("F2")) & DBCatalog::kFolderCollapsed);

    // Collecting with the access checked leaves out the layout it may only view.
    CWinListCtrl control(&list);
    Select(list, {"F1"});
    Keys keys;
    // The error reports an incomplete result, not an empty one: keys holds what could be
    // collected. F1 being view-only does not keep B and D out, as access is judged per member, and
    // F2 being closed does not matter.
    EXPECT_EQ(list.CollectExpandedKeys(keys, true, true, nullptr),
              DBError(OVFolderCatalogListData::kMembersLeftOut));
    EXPECT_EQ(Labels(keys), (std::vector<std::string>{"B", "D"}));
    SetScriptRuntime(nullptr);
}

TEST_F(FolderListTest, ASharedFileKeepsFolderStatesForTheUserAlone) {
    ASSERT_FALSE(user->SetShareable(true).IsError());
    OVLayoutCatalog& layouts = Layouts();
    OVLayoutsListData list(&layouts, nullptr, true);
    // This account could change F1 in an unshared file. Sharing alone makes the toggle a private
    // one: the row of B goes, while the stored flag stays clear.
    list.ToggleContainer(list.FindItemByKey(Key("F1")));
    EXPECT_EQ(list.FindItemByKey(Key("B")), -1);
    EXPECT_FALSE(layouts.GetMemberFlags(Key("F1")) & DBCatalog::kFolderCollapsed);
    // Once the file is no longer shared, a change is stored and is what the user sees.
    ASSERT_FALSE(user->SetShareable(false).IsError());
    // Ending the sharing does not discard the private state, so F1 still looks closed. The toggle
    // below therefore opens it, and the collapse after that is the first change to set the stored
    // flag.
    EXPECT_TRUE(layouts.GetFolderState(Key("F1")));
    list.ToggleContainer(list.FindItemByKey(Key("F1")));
    EXPECT_FALSE(layouts.GetFolderState(Key("F1")));
    list.SetStateOfContainers({Key("F1")}, OVFolderCatalogListData::kCollapse);
    EXPECT_TRUE(layouts.GetMemberFlags(Key("F1")) & DBCatalog::kFolderCollapsed);
    EXPECT_TRUE(layouts.GetFolderState(Key("F1")));
}

TEST_F(FolderListTest, SeparatorTextAndRowsFollowTheNameAndTheFlag) {
    OVLayoutCatalog& layouts = Layouts();
    KTSerialKey<9> separator, begin, end;
    ASSERT_FALSE(layouts.CreateMember(u"-", separator).IsError());
    ASSERT_FALSE(M_DBCustomList(&layouts).CreateFolder(u"-", begin, end).IsError());
    const std::u16string dashes(12, u'\u2014');
    struct Case {
        bool showSeparators;
        KTSerialKey<9> key;
        std::u16string name, other;
        bool separatorRow, textSeparator;
    };
    // The text test depends on the entry alone: a member named "-" passes and a folder of that
    // name does not. A separator row needs showSeparators as well. Dashes replace the name only
    // for the member, in columns 0 and 2.
    const Case cases[] = {
        {true, separator, dashes, u"", true, true},
        // Without separators shown the row keeps the text but is no separator.
        {false, separator, dashes, u"", false, true},
        // A folder named "-" is a folder.
        {true, begin, u"-", u"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.showSeparators) + " " + std::to_string(c.key.GetValue()));
        OVLayoutsListData list(&layouts, nullptr, c.showSeparators);
        const int32_t row = list.FindItemByKey(c.key);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.GetItemText(row, 0), c.name);
        EXPECT_EQ(list.GetItemText(row, 2), c.name);
        EXPECT_EQ(list.GetItemText(row, 3), c.other);
        EXPECT_EQ(list.IsItemSeparator(row), c.separatorRow);
        EXPECT_EQ(list.IsItemTextSeparator(row), c.textSeparator);
    }
}

TEST_F(FolderListTest, TheWalkerReadsOnlyAsFarAsAskedAndPlacesEachEntryInItsFolder) {
    // Closed folders do not stop the walker from going inside them. They are closed here so that
    // CollectCollapsedAncestors has something to report for the cases below.
    for (const char* folder : {"F1", "F2", "G"})
        ASSERT_FALSE(Layouts().SetFolderState(Key(folder), true).IsError());
    DBByCustomOrderWithFolders walker(Layouts());
    EXPECT_EQ(walker.GetRecordedCount(), 0u);
    // Nothing read yet: from the end back there is nothing to reach.
    walker.Reset(1);
    EXPECT_FALSE(walker.Prev());

    // Finding a member reads up to it; one read already, or the very next, reads no more.
    ASSERT_TRUE(walker.FindMember(Key("B")));
    const uint32_t b = walker.GetCurrent();
    // Positions count from one, so after reading just as far as B the recorded count equals B's
    // position. With n entries before A, that is n + 3.
    EXPECT_EQ(walker.GetRecordedCount(), b);
    ASSERT_TRUE(walker.FindMember(Key("A")));
    EXPECT_EQ(walker.GetRecordedCount(), b);
    // The walker stands on A by now, but F2 follows the last entry recorded, so exactly one more
    // is read.
    ASSERT_TRUE(walker.FindMember(Key("F2")));
    EXPECT_EQ(walker.GetCurrent(), b + 1);
    EXPECT_EQ(walker.GetRecordedCount(), b + 1);
    walker.Reset(1);
    // Going back from the end starts at the last entry recorded so far, F2, and not at the last
    // entry of the catalog.
    ASSERT_TRUE(walker.Prev());
    EXPECT_EQ(Labels({walker.CurrentEntryKey()}), std::vector<std::string>{"F2"});

    struct Case {
        std::string label;
        int32_t depth;
        std::string parent; // "" at the top level
        std::vector<std::string> collapsedAround;
    };
    // An end marker has the depth of its folder but counts as inside it: /F2 has depth 1, parent
    // F2, and F2 among its closed ancestors. A begin marker counts as outside, so F2 lists F1
    // alone. Ancestors run from the innermost outwards.
    const Case cases[] = {
        {"A", 0, "", {}},
        {"F1", 0, "", {}},
        {"B", 1, "F1", {"F1"}},
        {"F2", 1, "F1", {"F1"}},
        {"C", 2, "F2", {"F2", "F1"}},
        {"/F2", 1, "F2", {"F2", "F1"}},
        // After an end marker the folder it closed is left.
        {"D", 1, "F1", {"F1"}},
        {"/F1", 0, "F1", {"F1"}},
        {"E", 0, "", {}},
        {"G", 0, "", {}},
        {"/G", 0, "G", {"G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(walker.FindMember(Key(c.label)));
        EXPECT_EQ(walker.GetDepth(), c.depth);
        const KTSerialKey<9> parent = walker.GetParentKey();
        // Labels would turn the unknown key into "?", so the top level is mapped to the empty
        // string by hand.
        EXPECT_EQ(parent == KUnknown ? "" : Labels({parent}).front(), c.parent);
        Keys around;
        walker.CollectCollapsedAncestors(around);
        EXPECT_EQ(Labels(around), c.collapsedAround);
    }
    struct Skip {
        std::string from;
        bool skips;
        std::string to;
    };
    // The skip works from a begin marker only and lands on the matching end marker. From a member
    // or an end marker it returns false and leaves the position as it was.
    for (const Skip& c : {Skip{"F1", true, "/F1"}, Skip{"F2", true, "/F2"}, Skip{"G", true, "/G"},
                          Skip{"B", false, "B"}, Skip{"/F1", false, "/F1"}}) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(walker.FindMember(Key(c.from)));
        EXPECT_EQ(walker.SkipToFolderEnd(), c.skips);
        EXPECT_EQ(Labels({walker.CurrentEntryKey()}), std::vector<std::string>{c.to});
    }
    // A search for a key that is not in the order runs to the end and leaves the walker without a
    // current entry.
    EXPECT_FALSE(walker.FindMember(KTSerialKey<9>(uint64_t{999})));
    EXPECT_FALSE(walker.IsValid());

    // A catalog without entries.
    OVScriptCatalog& scripts = dynamic_cast<OVFileUser&>(*user).GetScriptCatalog();
    // The checks below need a catalog with no entries; this stops the test if a new file should
    // ever come with scripts.
    ASSERT_EQ(scripts.GetOrderCount(KCustomList), 0u);
    DBByCustomOrderWithFolders empty(scripts);
    EXPECT_FALSE(empty.Next());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Prev());
    EXPECT_FALSE(empty.FindMember(Key("A")));
    EXPECT_EQ(empty.GetDepth(), 0);
}

TEST_F(FolderListTest, AFolderNeverClosedHoldsNothingButItsMarker) {
    OVLayoutCatalog& layouts = Layouts();
    KTSerialKey<9> broken, brokenEnd, after;
    ASSERT_FALSE(M_DBCustomList(&layouts).CreateFolder(u"Broken", broken, brokenEnd).IsError());
    ASSERT_FALSE(layouts.CreateMember(u"After", after).IsError());
    // Deleting the end marker alone leaves a begin marker that nothing closes, with After standing
    // behind it as though it were inside.
    ASSERT_FALSE(layouts.DeleteMember(brokenEnd).IsError());
    labels[broken] = "Broken";
    labels[after] = "After";

    DBByCustomOrderWithFolders walker(layouts);
    ASSERT_TRUE(walker.FindMember(broken));
    EXPECT_FALSE(walker.SkipToFolderEnd());
    EXPECT_EQ(walker.CurrentEntryKey(), broken);

    OVLayoutsListData list(&layouts, nullptr, true);
    CWinListCtrl control(&list);
    Select(list, {"Broken"});
    Keys keys;
    // The damage is reported, yet the folder's own key is still delivered. After is not taken in,
    // because without an end marker nothing shows where the folder stops.
    EXPECT_EQ(list.CollectExpandedKeys(keys, false, false, nullptr), DBError(DBError::kFileDamaged));
    EXPECT_EQ(Labels(keys), std::vector<std::string>{"Broken"});
    // The folders before it are whole still.
    Select(list, {"F2"});
    EXPECT_FALSE(list.CollectExpandedKeys(keys, false, false, nullptr).IsError());
    EXPECT_EQ(Labels(keys), (std::vector<std::string>{"F2", "C", "/F2"}));
}

/// The labels of the list's rows, top down.
std::vector<std::string> RowLabels(const OVFolderCatalogListData& list,
                                   const std::map<KTSerialKey<9>, std::string>& labels) {
    // Like Shape, this leaves out rows without a label, but it gives no indents or folder signs.
    std::vector<std::string> rows;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        KTSerialKey<9> key;
        if (list.GetMemberKey(row, key) && labels.contains(key)) rows.push_back(labels.at(key));
    }
    return rows;
}

TEST_F(FolderListTest, ASearchOpensTheFoldersAroundWhatItFindsAndKeepsTheSelection) {
    struct Case {
        std::u16string text;
        std::vector<std::string> rows;
        bool foldersOpen;
    };
    // Top-level folder markers stay whatever the text is, so G appears even for u"zzz". F2 matches
    // u"Folder" too but has no row, as F1 around it remains closed.
    const Case cases[] = {
        // Inside two closed folders: both open.
        {u"c", {"F1", "F2", "C", "/F2", "/F1", "G", "/G"}, true},
        // Only folders have the name: nothing opens.
        {u"Folder", {"F1", "G", "/G"}, false},
        {u"zzz", {"F1", "G", "/G"}, false},
        {u"", {"A", "F1", "E", "G", "/G"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.text).ToUTF8());
        OVLayoutsListData list(&Layouts(), nullptr, true);
        CWinListCtrl control(&list);
        // An earlier case may have opened the folders, and the catalog keeps that state, so each
        // case closes both again before it searches.
        list.SetStateOfContainers(KeysOf({"F1", "F2"}), OVFolderCatalogListData::kCollapse);
        Select(list, {"F1"});
        list.SearchByName(c.text);
        EXPECT_EQ(RowLabels(list, labels), c.rows);
        EXPECT_EQ(!Layouts().GetFolderState(Key("F1")) && !Layouts().GetFolderState(Key("F2")), c.foldersOpen);
        Keys selected;
        // With its default arguments GetSelectedKeys leaves folders unexpanded, so F1 comes back
        // alone; GetCheckedKeys expands them by default.
        list.GetSelectedKeys(selected);
        EXPECT_EQ(Labels(selected), std::vector<std::string>{"F1"});
    }
    // Within the folder shown, only what lies inside it is found.
    OVLayoutsListData list(&Layouts(), nullptr, true);
    list.ShowFolder(Key("F2"));
    list.SearchByName(u"b");
    // B lies in F1 but outside F2, so it is not found. No folder markers remain either, since F2
    // contains no folders.
    EXPECT_TRUE(RowLabels(list, labels).empty());
}

TEST_F(FolderListTest, APickersTableNarrowsTheLayoutsButNotTheFoldersAndSeparators) {
    OVFileUser& file = dynamic_cast<OVFileUser&>(*user);
    KTSerialKey<9> items, others, itemsOccurrence, secondOccurrence, othersOccurrence;
    ASSERT_FALSE(file.GetTableCatalog().CreateTable(u"Items", items).IsError());
    ASSERT_FALSE(file.GetTableCatalog().CreateTable(u"Others", others).IsError());
    ASSERT_FALSE(file.GetTableAliasCatalog().CreateTableAlias(u"Items", items, itemsOccurrence).IsError());
    ASSERT_FALSE(file.GetTableAliasCatalog().CreateTableAlias(u"Items 2", items, secondOccurrence).IsError());
    ASSERT_FALSE(file.GetTableAliasCatalog().CreateTableAlias(u"Others", others, othersOccurrence).IsError());
    const auto layoutOf = [&](const char16_t* name, const KTSerialKey<9>& occurrence, const std::string& label) {
        OVLayout layout(Layouts());
        ASSERT_FALSE(layout.Create(name).IsError());
        // The occurrence is set before Commit so that it is stored with the layout; the key for
        // the label is read once the commit has succeeded.
        layout.SetTableAliasKey(occurrence);
        ASSERT_FALSE(layout.Commit().IsError());
        labels[layout.GetKey()] = label;
    };
    layoutOf(u"Item Form", itemsOccurrence, "IF");
    layoutOf(u"Other Form", othersOccurrence, "OF");
    layoutOf(u"Item List", secondOccurrence, "IL");
    KTSerialKey<9> separator;
    ASSERT_FALSE(Layouts().CreateMember(u"-", separator).IsError());
    labels[separator] = "-";

    struct Case {
        KTSerialKey<9> table;
        std::vector<std::string> rows;
    };
    // Layouts are matched by table, not by occurrence: IF and IL use different occurrences of
    // Items and both appear. A to E were given no occurrence, so they drop out as soon as a table
    // is asked for. An unknown table narrows nothing.
    const Case cases[] = {
        {items, {"F1", "F2", "/F2", "/F1", "G", "/G", "IF", "IL", "-"}},
        {others, {"F1", "F2", "/F2", "/F1", "G", "/G", "OF", "-"}},
        {KTSerialKey<9>(KUnknown),
         {"A", "F1", "B", "F2", "C", "/F2", "D", "/F1", "E", "G", "/G", "IF", "OF", "IL", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.GetValue());
        // The list receives the picker's address, so the picker is declared first and outlives it.
        LayoutPickerModel picker{&file, c.table, KTSerialKey<9>(KUnknown)};
        OVLayoutsListData list(&Layouts(), nullptr, true, &picker);
        EXPECT_EQ(RowLabels(list, labels), c.rows);
    }
    // The occurrence column names each layout's occurrence.
    OVLayoutsListData list(&Layouts(), nullptr, true);
    EXPECT_EQ(list.GetItemText(list.FindItemByKey(Key("IL")), 1000), u"Items 2");
    EXPECT_EQ(list.GetItemText(list.FindItemByKey(Key("F1")), 1000), u"");
    // The separator is passed over for the nearest row that may be chosen.
    const int32_t last = list.FindItemByKey(separator);
    // The separator is the last row, so the search can only go upwards and stops at IL just above
    // it. Row 0 may be chosen itself and is returned unchanged.
    EXPECT_EQ(list.NearestSelectableRow(last), last - 1);
    EXPECT_EQ(list.NearestSelectableRow(0), 0);
}

TEST_F(FolderListTest, ANewMemberGoesAfterTheSelectionOrAtTheEndOfTheFolderShown) {
    struct Case {
        std::vector<std::string> selected;
        std::string shown;     // the folder the list shows; "" for all
        bool collapseF2;
        std::string before;    // the entry the new member follows
    };
    // With several rows selected the last one counts. After an open folder's begin marker the new
    // member becomes the folder's first entry; a closed one is passed as a whole. With nothing
    // selected it goes before the end marker of the folder shown: after D in F1, or directly after
    // G in the empty G.
    const Case cases[] = {
        {{"B"}, "", false, "B"},
        {{"A", "F2"}, "", false, "F2"},
        // A closed folder selected: after its end.
        {{"F2"}, "", true, "/F2"},
        {{}, "F1", false, "D"},
        {{}, "G", false, "G"},
        {{"/G"}, "", false, "/G"},
        {{}, "", false, "/G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected) + " in " + c.shown);
        OVLayoutsListData list(&Layouts(), nullptr, true);
        CWinListCtrl control(&list);
        // Sets the state in both directions, because the collapse from an earlier case would
        // otherwise remain in the catalog.
        list.SetStateOfContainers({Key("F2")}, c.collapseF2 ? OVFolderCatalogListData::kCollapse
                                                            : OVFolderCatalogListData::kExpand);
        if (!c.shown.empty()) list.ShowFolder(Key(c.shown));
        Select(list, c.selected);
        const int32_t shift = list.GetNewMemberShift();
        EXPECT_LE(shift, 0);
        // The temporary is gone before DuplicateMember runs, so the shift has to outlast the
        // object it was set through.
        M_DBCustomList(&Layouts()).SetNewItemShiftCount(shift);
        KTSerialKey<9> made;
        ASSERT_FALSE(Layouts().DuplicateMember(Key("A"), u"New", made).IsError());
        const Keys order = M_DBCustomList(&Layouts()).GetCustomOrder();
        const auto at = std::find(order.begin(), order.end(), made);
        // Both checks protect the look at the entry before the new one: the key must be found, and
        // it must not be the first in the order.
        ASSERT_NE(at, order.end());
        ASSERT_NE(at, order.begin());
        EXPECT_EQ(Labels({*(at - 1)}), std::vector<std::string>{c.before});
        // Removing the copy gives the next case the same order to start from.
        ASSERT_FALSE(Layouts().DeleteMember(made).IsError());
    }
}

TEST_F(FolderListTest, DeletingAFolderTakesItsContentsOnceAndADamagedOneItsMarkerAlone) {
    OVLayoutCatalog& layouts = Layouts();
    ManageFoldersModel model(layouts);
    const auto order = [&] {
        std::vector<std::string> names;
        for (const std::string& label : Labels(M_DBCustomList(&layouts).GetCustomOrder()))
            if (label != "?") names.push_back(label);
        return names;
    };
    // A member inside the folder selected before it goes once.
    EXPECT_TRUE(model.DeleteMembers(KeysOf({"C", "F2"})).empty());
    EXPECT_EQ(order(), (std::vector<std::string>{"A", "F1", "B", "D", "/F1", "E", "G", "/G"}));
    EXPECT_TRUE(model.DeleteMembers(KeysOf({"G", "A"})).empty());
    EXPECT_EQ(order(), (std::vector<std::string>{"F1", "B", "D", "/F1", "E"}));

    KTSerialKey<9> broken, brokenEnd, after;
    ASSERT_FALSE(M_DBCustomList(&layouts).CreateFolder(u"Broken", broken, brokenEnd).IsError());
    ASSERT_FALSE(layouts.CreateMember(u"After", after).IsError());
    ASSERT_FALSE(layouts.DeleteMember(brokenEnd).IsError());
    labels[broken] = "Broken";
    labels[after] = "After";
    // The marker is deleted in spite of the error, and After survives, as its place behind the
    // marker does not prove that it belongs to the folder.
    EXPECT_EQ(model.DeleteMembers({broken}), std::vector<DBError>{DBError(DBError::kFileDamaged)});
    EXPECT_EQ(order(), (std::vector<std::string>{"F1", "B", "D", "/F1", "E", "After"}));
}

TEST_F(FolderListTest, CopiesStandAfterWhatTheyCopyUnderUniqueNames) {
    OVLayoutCatalog& layouts = Layouts();
    ManageFoldersModel model(layouts);
    Keys made;
    // The copied keys come back in custom order: begin marker, contents, end marker. The copy is
    // placed after /F2, not after F2, so it becomes a neighbour inside F1 instead of nesting in
    // its source.
    EXPECT_TRUE(model.Duplicate(KeysOf({"F2"}), made, false).empty());
    ASSERT_EQ(made.size(), 3u);
    labels[made[0]] = "F2'";
    labels[made[1]] = "C'";
    labels[made[2]] = "/F2'";
    EXPECT_TRUE(model.Duplicate(KeysOf({"B"}), made, false).empty());
    ASSERT_EQ(made.size(), 1u);
    labels[made[0]] = "B'";
    std::vector<std::string> names;
    for (const std::string& label : Labels(M_DBCustomList(&layouts).GetCustomOrder()))
        if (label != "?") names.push_back(label);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "F1", "B", "B'", "F2", "C", "/F2", "F2'", "C'", "/F2'", "D",
                                               "/F1", "E", "G", "/G"}));
    // The copied folder and member have names of their own; the end marker keeps the folder's.
    EXPECT_NE(layouts.GetMemberName(Key("F2'")), u"Folder");
    EXPECT_NE(layouts.GetMemberName(Key("C'")), u"C");
    EXPECT_NE(layouts.GetMemberName(Key("B'")), u"B");
    EXPECT_EQ(layouts.GetMemberName(Key("/F2'")), u"Folder");
    // The walker sees the copy as a folder of its own, inside F1.
    DBByCustomOrderWithFolders walker(layouts);
    // This walker is created after the copies were made and so reads the new order. Finding F2' as
    // the parent of C' shows that the copied markers enclose the copied member.
    ASSERT_TRUE(walker.FindMember(Key("C'")));
    EXPECT_EQ(walker.GetParentKey(), Key("F2'"));
    ASSERT_TRUE(walker.FindMember(Key("F2'")));
    EXPECT_EQ(walker.GetParentKey(), Key("F1"));

    // A folder's copy is named apart from the other folders.
    EXPECT_TRUE(model.Duplicate(KeysOf({"F2'"}), made, false).empty());
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NE(layouts.GetMemberName(made[0]), layouts.GetMemberName(Key("F2'")));
    EXPECT_NE(layouts.GetMemberName(made[0]), u"Folder");

    // A name as long as names go: the copy's is cut to stay within the limit.
    const unistring longName(DBCatalog::kMaxNameLength, u'x');
    KTSerialKey<9> longKey;
    ASSERT_FALSE(layouts.CreateMember(longName, longKey).IsError());
    // The second and third copies are made while an earlier shortened name is already taken, so
    // cutting and keeping names unique have to work together.
    for (int copy = 0; copy < 3; ++copy) {
        EXPECT_TRUE(model.Duplicate({longKey}, made, false).empty());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_LE(layouts.GetMemberName(made[0]).size(), DBCatalog::kMaxNameLength);
    }

    // A folder renamed "-" would pass for a separator: nothing changes.
    EXPECT_FALSE(model.RenameFolder(Key("F1"), u"-").IsError());
    EXPECT_EQ(layouts.GetMemberName(Key("F1")), u"Folder");
    EXPECT_FALSE(model.RenameFolder(Key("F1"), u"Outer").IsError());
    EXPECT_EQ(layouts.GetMemberName(Key("F1")), u"Outer");
    EXPECT_EQ(layouts.GetMemberName(Key("/F1")), u"Outer");
}

TEST(FolderWalkerTest, EachEntryKnowsItsFolderDepthAndWhereItsFolderEnds) {
    // As in the fixture, the declaration order matters: user is released before session, and the
    // folder on disk goes last.
    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    DBError error;
    ASSERT_FALSE(
        session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("w.ovp12")), {})
            .IsError());
    OVLayoutCatalog& layouts = dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog();
    M_DBCustomList custom(&layouts);
    KTSerialKey<9> outer, outerEnd, inner, innerEnd, member;
    ASSERT_FALSE(custom.CreateFolder(u"Outer", outer, outerEnd).IsError());
    ASSERT_FALSE(custom.CreateFolder(u"Inner", inner, innerEnd).IsError());
    ASSERT_FALSE(layouts.CreateMember(u"M", member).IsError());
    ASSERT_FALSE(custom.RebuildOrdering({outer, inner, member, innerEnd, outerEnd}).IsError());
    ASSERT_FALSE(layouts.SetFolderState(outer, true).IsError());
    ASSERT_FALSE(layouts.SetFolderState(inner, true).IsError());

    DBByCustomOrderWithFolders walker(layouts);
    struct Case {
        KTSerialKey<9> key;
        int32_t depth;
        KTSerialKey<9> parent;
        Keys collapsedAround;
    };
    // From member outwards the closed folders are inner, then outer, and the comparison below
    // checks that order too. Each end marker names its own folder as parent.
    const Case cases[] = {
        {outer, 0, KTSerialKey<9>(KUnknown), {}},
        {inner, 1, outer, {outer}},
        {member, 2, inner, {inner, outer}},
        {innerEnd, 1, inner, {inner, outer}},
        {outerEnd, 0, outer, {outer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.GetValue());
        ASSERT_TRUE(walker.FindMember(c.key));
        EXPECT_EQ(walker.GetDepth(), c.depth);
        EXPECT_EQ(walker.GetParentKey(), c.parent);
        Keys around;
        walker.CollectCollapsedAncestors(around);
        EXPECT_EQ(around, c.collapsedAround);
    }
    // The skip from outer has to pass the end marker of the nested folder: it lands on outerEnd,
    // not on innerEnd.
    ASSERT_TRUE(walker.FindMember(outer));
    ASSERT_TRUE(walker.SkipToFolderEnd());
    EXPECT_EQ(walker.CurrentEntryKey(), outerEnd);
    EXPECT_FALSE(walker.SkipToFolderEnd());
    // outerEnd is the last entry, so moving on leaves no current entry, and the key and depth fall
    // back to KUnknown and 0.
    EXPECT_FALSE(walker.Next());
    EXPECT_EQ(walker.CurrentEntryKey(), KTSerialKey<9>(KUnknown));
    EXPECT_EQ(walker.GetDepth(), 0);
    EXPECT_FALSE(walker.FindMember(KTSerialKey<9>(uint64_t{999})));
}

} // namespace
