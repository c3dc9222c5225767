// The layout and script pickers over a file whose layouts and scripts stand
// in folders, played as a user plays them: rows picked, names searched,
// buttons pressed, questions answered.
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/M_DBCustomList.h"
#include "definitions/ScriptPickerExtended.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/DataSourceUIModel.h"
#include "win/WinComboBox.h"
#include "win/WinSysColors.h"
#include "ui/dialogs/lists/FolderPopup.h"
#include "ui/dialogs/lists/LayoutPicker.h"
#include "ui/dialogs/lists/ScriptPicker.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
#include "win/WinToolTip.h"

#include <map>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

using Keys = std::vector<KTSerialKey<9>>;
using Kind = DialogItemKind;

// Items 1 and 2 carry the Windows ids IDOK and IDCANCEL, so the tests can press them and ask for
// the default button by those names. Item 102 is looked up by its number in the magnifying glass
// test, and the script picker's plain template uses the same number for its picture, so the two
// must stay equal.
DialogTemplate LayoutPickerTemplate() {
    return {380,
            360,
            "Specify Layout",
            {{101, Kind::kCombo, 0, true, true, ""},
             {102, Kind::kPicture, 0, true, true, ""},
             {104, Kind::kEdit, 0, true, true, ""},
             {105, Kind::kList, 0, true, true, ""},
             {2, Kind::kButton, 0, true, true, "Cancel"},
             {1, Kind::kDefaultButton, 0, true, true, "OK"}}};
}

// Gives both script pickers their template. The extended one takes a second combo, a parameter
// field and its button in place of picture 102; all the rest is shared, so a change to the common
// items reaches both dialogs.
DialogTemplate ScriptPickerTemplate(bool extended = false) {
    DialogTemplate t{400,
                     400,
                     "Specify Script",
                     {{105, Kind::kCombo, 0, true, true, ""},
                      {122, Kind::kEdit, 0, true, true, ""},
                      {106, Kind::kList, 0, true, true, ""}}};
    if (extended) {
        t.items.push_back({107, Kind::kCombo, 0, true, true, ""});
        t.items.push_back({109, Kind::kEdit, 0, true, true, ""});
        t.items.push_back({110, Kind::kButton, 0, true, true, "Edit"});
    } else {
        t.items.push_back({102, Kind::kPicture, 0, true, true, ""});
    }
    // Every one of these buttons is captioned "B" because the tests press them by id and never by
    // caption. Id 2 is IDCANCEL; 112 to 116 are the buttons that the test of viewing without
    // editing expects to be hidden.
    for (uint32_t id : {112u, 116u, 113u, 114u, 115u, 111u, 2u})
        t.items.push_back({id, Kind::kButton, 0, true, true, "B"});
    t.items.push_back({1, Kind::kDefaultButton, 0, true, true, "OK"});
    return t;
}

/// A small red square: the module's magnifying glass for these tests.
std::string RedSquare() {
    // Four pixels a side is deliberately less than the icon's 16 x 16 square: only a picture
    // stretched to fill the square can turn pixel (15, 15) red. The colour is opaque red, with
    // alpha in the top byte.
    IImage::Ptr image = IImage::CreateWithSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image->SetPixel(x, y, 0xFFFF0000);
    // The module entry takes its content as a string, so the PNG's bytes are copied by iterator
    // pair; building from a C string would stop at the first zero byte.
    const std::vector<uint8_t> png = image->EncodePNG();
    return std::string(png.begin(), png.end());
}

/// The script pickers' menu of the list's commands.
std::string CommandsMenu() {
    // The commands reuse ids 114 and 115, which are also buttons in the script picker's template.
    // The ampersands mark the access keys, and the tests choose a command by its name without
    // them, as in "Edit".
    MenuTemplate menu;
    menu.title = "Script";
    menu.items = {{MenuItemTemplate::Kind::kCommand, 114, "&Edit"}, {MenuItemTemplate::Kind::kCommand, 115, "&Duplicate"}};
    return menu.Encode();
}

// Item 100 is the name field that the renaming tests fill through SetItem(100, ...); 1 and 2 are
// again OK and Cancel.
DialogTemplate NewNameTemplate() {
    return {300,
            120,
            "Name",
            {{100, Kind::kEdit, 0, true, true, ""},
             {1, Kind::kDefaultButton, 0, true, true, "OK"},
             {2, Kind::kButton, 0, true, true, "Cancel"}}};
}

/// A file whose layouts and scripts, after those it began with, stand in this
/// custom order, both folders closed:
///   A, F1 [ B, F2 [ C ], D ], E, -
class PickerDialogsTest : public DialogTest::Fixture {
protected:
    // The base fixture goes first, then the module, then the file, and the members last. Each test
    // therefore starts with its resources in place and the same tree in both catalogs, with both
    // folders closed.
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // The texts given here are the ones the tests expect word for word: "New Script" as a new
        // member's name, "All" and "No folders" in the folder pop-up, and the three tips. A
        // wording changed here must be changed in those expectations too. Template 5041 is the
        // name dialog used for renaming.
        UseModule({DialogTest::Template(LayoutPickerDialogWin::kTemplate, LayoutPickerTemplate()),
                   DialogTest::Template(ScriptPickerDialogWin::kTemplate, ScriptPickerTemplate()),
                   DialogTest::Template(ScriptPickerExtendedDialogWin::kTemplate, ScriptPickerTemplate(true)),
                   {ResourceModule::Kind::kImage, 0, CSearchIconCtl::kImageId, {}, RedSquare()},
                   DialogTest::Template(5041, NewNameTemplate()),
                   DialogTest::Template(2600, DialogTest::AlertTemplate("", 2)),
                   DialogTest::Text(329, 324, "New Script"),
                   DialogTest::Text(329, 1944, "New Folder"),
                   DialogTest::Text(329, 342, "All"),
                   DialogTest::Text(329, 869, "No folders"),
                   DialogTest::Text(329, 1928, "Find by name"),
                   DialogTest::Text(329, 1930, "New script"),
                   DialogTest::Text(329, 1938, "Delete"),
                   {ResourceModule::Kind::kMenu, 0, ScriptPickerDialogWin::kCommandsMenu, {}, CommandsMenu()}});
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("p.ovp12")), {})
                .IsError());
        // Layouts and scripts get the same labels, so a label alone does not identify a member;
        // that is why Key() also asks for the catalog.
        Build(File().GetLayoutCatalog());
        Build(File().GetScriptCatalog());
    }
    // The fixture's hold on the file is dropped before the base tears down, and so also before the
    // session and the temporary folder, which as members live until the fixture itself is
    // destroyed.
    void TearDown() override {
        user = nullptr;
        DialogTest::Fixture::TearDown();
    }
    // The cast is to a reference, so a user of another type throws std::bad_cast instead of
    // handing a null pointer on to the tests.
    OVFileUser& File() { return dynamic_cast<OVFileUser&>(*user); }
    // Fills one catalog in three steps: the plain members are made, then the folders as pairs of
    // begin and end markers, and last the whole custom order is laid down in one go. Only that
    // order puts anything inside a folder.
    void Build(DBCatalog& catalog) {
        M_DBCustomList custom(&catalog);
        // The order is read before anything is made, so the members the file began with stay in
        // front and the new keys are appended behind them. Reading it later would list the new
        // keys twice once they are appended below.
        Keys order = custom.GetCustomOrder();
        std::map<std::string, KTSerialKey<9>> made;
        for (const char* name : {"A", "B", "C", "D", "E", "-"}) {
            // The pair of pointers makes a one-character string, which is why each plain name here
            // must be exactly one character long. The folder names below take two in the same way.
            ASSERT_FALSE(catalog.CreateMember(unistring(name, name + 1), made[name]).IsError());
            labels[made[name]] = name;
        }
        for (const char* name : {"F1", "F2"}) {
            // A folder is two members of the catalog. The begin marker gets the folder's name as
            // its label and the end marker the same name after a slash, so F1 gives "F1" and
            // "/F1".
            KTSerialKey<9> begin, end;
            ASSERT_FALSE(custom.CreateFolder(unistring(name, name + 2), begin, end).IsError());
            made[name] = begin;
            made[std::string("/") + name] = end;
            labels[begin] = name;
            labels[end] = std::string("/") + name;
        }
        // Nesting comes from position alone: what stands between a begin and its end marker is
        // inside that folder. C stands between F2 and /F2, which both stand between F1 and /F1, so
        // C is two folders deep. The list has ten entries, six members and four markers.
        for (const char* label : {"A", "F1", "B", "F2", "C", "/F2", "D", "/F1", "E", "-"})
            order.push_back(made[label]);
        ASSERT_FALSE(custom.RebuildOrdering(order).IsError());
        // A state of true means closed: a picker opened on this tree shows only A, F1, E and the
        // separator until something opens the folders.
        ASSERT_FALSE(catalog.SetFolderState(made["F1"], true).IsError());
        ASSERT_FALSE(catalog.SetFolderState(made["F2"], true).IsError());
    }
    // Walks the labels and returns the first key with this label that still exists in the given
    // catalog. Once a member is deleted, or if the label was never given, the answer is KUnknown,
    // so a test must take the key before it deletes the member.
    KTSerialKey<9> Key(const DBCatalog& catalog, const std::string& label) const {
        for (const auto& [key, name] : labels)
            if (name == label && catalog.MemberExists(key)) return key;
        return KTSerialKey<9>(KUnknown);
    }
    // A key the fixture has not labelled gives "?", so a wrong selection shows up as a failed
    // comparison and not as an empty text.
    std::string Label(const KTAbstractKey& key) const {
        const auto found = labels.find(KTSerialKey<9>(key));
        return found == labels.end() ? "?" : found->second;
    }
    /// The list's rows among the fixture's members, top down.
    std::vector<std::string> Rows(const FolderPickerDialog& dialog) const {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < dialog.GetListData().GetItemCount(); ++row) {
            KTSerialKey<9> key;
            // Rows without a member key and members without a label are left out, so scripts or
            // layouts the file began with do not disturb the expected lists. It also means that a
            // member made during a test appears here only after the test has put its key into
            // labels.
            if (dialog.GetListData().GetMemberKey(row, key) && labels.contains(key))
                rows.push_back(Label(key));
        }
        return rows;
    }
    /// Picks the member's row as a click on it does (a separator straight in
    /// the list control, where a click could not reach it).
    static void Pick(FolderPickerDialog& dialog, int list, const KTAbstractKey& key) {
        // A member without a row gives a negative number. The selection is then left empty, and
        // the dialog is still told of a change, so picking a hidden member amounts to picking
        // nothing.
        const int32_t row = dialog.GetListData().FindItemByKey(key);
        dialog.GetListCtrl().SelectNone();
        if (row >= 0) dialog.GetListCtrl().SelectItem(row);
        // The notice is sent by hand after the selection is made: the low word holds the control's
        // id, the high word the notification code 1. The dialog updates its buttons in answer to
        // it, so it must come last.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(UINT(list), 1), 0);
    }
    // The text is set before EN_CHANGE is sent, so that a handler reading the field finds the new
    // text and not the one before it.
    static void Type(FolderPickerDialog& dialog, int field, const unistring& text) {
        dialog.SetDlgItemText(field, text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(UINT(field), EN_CHANGE), 0);
    }
    // For an id the dialog does not have, GetDlgItem gives null and IsWindowEnabled then gives
    // false, so an absent item reads as a disabled one. Keep that in mind when expecting false.
    static bool Enabled(const CDialog& dialog, int id) {
        return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, id));
    }

    // Members are destroyed from the last to the first, so the folder on disk, declared first,
    // outlives the session and the file that use it.
    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    // Covers both catalogs at once. Tests add the keys of members they make, such as "N" or "NF",
    // so that Rows() and Label() can name them.
    std::map<KTSerialKey<9>, std::string> labels;
};

// Drives the dialog without a modal run: it is created, initialised by message and then told of
// each pick, so the state of OK and the default button can be read between steps.
TEST_F(PickerDialogsTest, OnlyAMembersRowCanBeConfirmedAndOtherwiseCancelIsTheDefault) {
    // KUnknown for the keys means that no layout is preselected, which is what leaves OK disabled
    // when the dialog opens.
    LayoutPickerModel model{&File(), KTSerialKey<9>(KUnknown), KTSerialKey<9>(KUnknown)};
    LayoutPickerDialogWin dialog(model);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    // Creating the window this way does not stand in for the modal run's start, so the tests send
    // WM_INITDIALOG themselves before they look at the list or the buttons.
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    const OVLayoutCatalog& layouts = File().GetLayoutCatalog();
    // The expected rows depend on the custom order, the only one with folders in it, so the test
    // stops here if the list opens in another.
    ASSERT_EQ(dialog.GetListData().GetSortSubItem(), DBCatalog::kOrderCustom);
    // Nothing picked yet: OK waits.
    EXPECT_FALSE(Enabled(dialog, IDOK));
    EXPECT_EQ(dialog.GetDefaultButton(), IDCANCEL);
    struct Case {
        std::string row;
        bool choosable;
    };
    // F1 is opened so that its end marker has a row to pick. The change is made in the catalog
    // behind the dialog's back, hence the reload.
    File().GetLayoutCatalog().SetFolderState(Key(layouts, "F1"), false);
    dialog.GetListData().Reload();
    // A and E are layouts; the folder's two markers and the separator are members too but cannot
    // be chosen. E comes last so that OK is also seen to come back after rows that disabled it.
    for (const Case& c :
         {Case{"A", true}, Case{"F1", false}, Case{"/F1", false}, Case{"-", false}, Case{"E", true}}) {
        SCOPED_TRACE(c.row);
        Pick(dialog, LayoutPickerDialogWin::kLayoutList, Key(layouts, c.row));
        EXPECT_EQ(Enabled(dialog, IDOK), c.choosable);
        EXPECT_EQ(dialog.GetDefaultButton(), c.choosable ? IDOK : IDCANCEL);
    }
    // Return in the list confirms a layout's row, and only such a row.
    const HWND list = ::GetDlgItem(dialog.m_hWnd, LayoutPickerDialogWin::kLayoutList);
    // F1 goes first and A second: Return on the folder's row must leave the dialog running for A's
    // Return to end it. The checks after the loop then want IDOK and A's key in the model. 0x0D is
    // the Return key.
    for (const char* row : {"F1", "A"}) {
        Pick(dialog, LayoutPickerDialogWin::kLayoutList, Key(layouts, row));
        ::SendMessageW(list, WM_KEYDOWN, 0x0D, 0);
    }
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetModalResult(), IDOK);
    EXPECT_EQ(Label(model.layoutKey), "A");
    dialog.DestroyWindow();
}

// C is inside F2, which is inside F1, so showing its row means opening both folders, not just the
// nearest one.
TEST_F(PickerDialogsTest, APreselectedMemberInsideTwoClosedFoldersOpensThemAndIsWhatOKGives) {
    const OVLayoutCatalog& layouts = File().GetLayoutCatalog();
    // The layout picker: OK as it opens gives the preselected layout.
    KTSerialKey<9> layout = Key(layouts, "C");
    // The answer is queued before the call because the picker runs modally and does not return
    // until it has been answered.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
    ASSERT_EQ(RunLayoutPicker(File(), KUnknown, layout), IDOK);
    EXPECT_EQ(Label(layout), "C");
    // The folders are opened in the catalog itself, so they are still open after the dialog has
    // gone.
    EXPECT_FALSE(layouts.GetFolderState(Key(layouts, "F1")));
    EXPECT_FALSE(layouts.GetFolderState(Key(layouts, "F2")));

    // The script picker the same; Cancel leaves the caller's key alone.
    const OVScriptCatalog& scripts = File().GetScriptCatalog();
    KTSerialKey<9> script = Key(scripts, "C");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    EXPECT_FALSE(RunScriptPicker(File(), script));
    EXPECT_EQ(Label(script), "C");
    // The run was cancelled, yet F2 stays open: Cancel protects the caller's key, not the folder
    // states changed while showing the preselected row.
    EXPECT_FALSE(scripts.GetFolderState(Key(scripts, "F2")));
    // A row picked and OK: that script.
    const int32_t rowOfD = 6; // A, F1, B, F2, C, /F2, D
    // Rows count from 0, and D is row 6 only because the cancelled run above left both folders
    // open. With them closed the list would have four rows and D would have none.
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(IDOK).SetItem(ScriptPickerDialogWin::kScriptList, rowOfD));
    EXPECT_TRUE(RunScriptPicker(File(), script));
    EXPECT_EQ(Label(script), "D");
}

// Follows one dialog through its two filters, the search text and the folder chosen in the pop-up,
// and checks what each leaves in the list as the other changes.
TEST_F(PickerDialogsTest, SearchingNarrowsTheListAndAnEmptySearchShowsTheFolderChosenAgain) {
    LayoutPickerModel model{&File(), KTSerialKey<9>(KUnknown), KTSerialKey<9>(KUnknown)};
    LayoutPickerDialogWin dialog(model);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    const OVLayoutCatalog& layouts = File().GetLayoutCatalog();
    // A closed folder hides what it holds, its end included.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"A", "F1", "E", "-"}));
    // The folder pop-up: everything, a separator, then each folder (nested ones indented).
    const std::vector<std::u16string> popup = dialog.GetItemRows(LayoutPickerDialogWin::kFolderPopup);
    ASSERT_EQ(popup.size(), 4u);
    EXPECT_EQ(popup[0], u"All");
    EXPECT_EQ(popup[2], u"F1");
    EXPECT_EQ(popup[3], u"   F2");

    // The lower-case "c" finds C, so case does not count. The markers of the folders around a
    // match stay in the list to show where it stands, while B and D go; the closed folders do not
    // hide the match.
    Type(dialog, LayoutPickerDialogWin::kSearchField, u"c");
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"F1", "F2", "C", "/F2", "/F1"}));
    // The separator row of the pop-up cannot be chosen: the list stays as it was.
    dialog.SetItemSelection(LayoutPickerDialogWin::kFolderPopup, 1);
    // Row 1 is the separator. After the notice the pop-up is back on row 0, the last valid choice,
    // so the selection must be read again after the dialog has handled it.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(LayoutPickerDialogWin::kFolderPopup, 1), 0);
    EXPECT_EQ(dialog.GetItemSelection(LayoutPickerDialogWin::kFolderPopup), 0);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"F1", "F2", "C", "/F2", "/F1"}));
    // F2 chosen: its contents; the search emptied: all of them.
    dialog.SetItemSelection(LayoutPickerDialogWin::kFolderPopup, 3);
    // F2 is chosen while "c" is still in the search field; emptying the field then leaves the
    // folder as the only filter. The list holds just C, without F2's own markers.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(LayoutPickerDialogWin::kFolderPopup, 1), 0);
    Type(dialog, LayoutPickerDialogWin::kSearchField, u"");
    EXPECT_EQ(Rows(dialog), std::vector<std::string>{"C"});
    dialog.SetItemSelection(LayoutPickerDialogWin::kFolderPopup, 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(LayoutPickerDialogWin::kFolderPopup, 1), 0);
    // Ten rows are the six members and four markers, which can all be seen only while both folders
    // are open. The folders began this test closed, so choosing among them and searching has left
    // them open.
    EXPECT_EQ(Rows(dialog).size(), 10u);
    EXPECT_FALSE(layouts.GetFolderState(Key(layouts, "F2")));
    dialog.DestroyWindow();
}

// Works on the folder pop-up directly through its own control object, without the dialog's
// notices, so that return values and model rows can be checked.
TEST_F(PickerDialogsTest, TheFolderPopUpOfACatalogWithoutFoldersOffersOnlyTheWholeCatalog) {
    KTSerialKey<9> script;
    DBCatalog& scripts = File().GetScriptCatalog();
    // The last argument allows editing; with false the same dialog comes up for choosing only.
    ScriptPickerDialogWin dialog(std::make_unique<ScriptPickerModel>(File(), script, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    COVFolderPopupCtl popup(dialog, ScriptPickerDialogWin::kFolderPopup);
    popup.FillFromCatalog(&scripts);
    // A folder gone: it cannot be selected any more.
    const KTSerialKey<9> inner = Key(scripts, "F2");
    ASSERT_TRUE(popup.SelectFolder(inner));
    // The markers are ordinary members and are deleted one by one, leaving B, C and D in the
    // catalog outside any folder. F2's key was taken above because Key() no longer finds it
    // afterwards.
    ASSERT_FALSE(scripts.DeleteMember(Key(scripts, "/F2")).IsError());
    ASSERT_FALSE(scripts.DeleteMember(inner).IsError());
    ASSERT_FALSE(scripts.DeleteMember(Key(scripts, "/F1")).IsError());
    ASSERT_FALSE(scripts.DeleteMember(Key(scripts, "F1")).IsError());
    // The pop-up is filled again so that its rows reflect the deletions. Selecting the lost folder
    // then returns false and leaves no row selected, which reads as -1.
    popup.FillFromCatalog(&scripts);
    EXPECT_FALSE(popup.SelectFolder(inner));
    EXPECT_EQ(dialog.GetItemSelection(ScriptPickerDialogWin::kFolderPopup), -1);
    const auto& rows = popup.GetModel().GetRows();
    // The three rows are the whole catalog, a separator and the greyed text that takes the place
    // of the folders.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].selectable);
    EXPECT_TRUE(rows[1].separator);
    EXPECT_EQ(rows[2].text, u"No folders");
    EXPECT_FALSE(rows[2].selectable);
    // The greyed row cannot be chosen either.
    popup.SelectFolder(KUnknown);
    dialog.SetItemSelection(ScriptPickerDialogWin::kFolderPopup, 2);
    // Row 2 is set straight in the control, as a click would. The refusal returns false and the
    // selected folder stays KUnknown, the value for the whole catalog, so a caller need not
    // refresh its list.
    EXPECT_FALSE(popup.OnSelectionChanged());
    EXPECT_EQ(popup.GetSelectedFolder(), KUnknown);
    dialog.DestroyWindow();
}

// Each step builds on the last: the new script becomes the selection, the new folder goes after
// that script, and the folder is then the one renamed. The steps cannot be reordered without
// changing the expected rows.
TEST_F(PickerDialogsTest, NewScriptsAndFoldersGoAfterTheSelectionAndNewClearsTheSearch) {
    KTSerialKey<9> script;
    OVScriptCatalog& scripts = File().GetScriptCatalog();
    ScriptPickerDialogWin dialog(std::make_unique<ScriptPickerModel>(File(), script, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    Pick(dialog, ScriptPickerDialogWin::kScriptList, Key(scripts, "A"));
    // "New Script" has no "a" in it, so under this search the new row would be filtered out. That
    // is why the New button has to empty the field before it can show and select what it made.
    Type(dialog, ScriptPickerDialogWin::kSearchField, u"a");

    dialog.PressButton(ScriptPickerDialogWin::kNewButton);
    KTSerialKey<9> made = dialog.GetSelectedKey();
    EXPECT_EQ(scripts.GetMemberName(made), u"New Script");
    // Without this label Rows() would leave the new script out of the list compared below.
    labels[made] = "N";
    EXPECT_EQ(dialog.GetDlgItemText(ScriptPickerDialogWin::kSearchField), u"");
    EXPECT_TRUE(Enabled(dialog, IDOK));

    // A folder after it: its two markers side by side, its row selected, OK waiting.
    dialog.PressButton(ScriptPickerDialogWin::kNewFolderButton);
    made = dialog.GetSelectedKey();
    ASSERT_TRUE(scripts.MemberIsFolderBegin(made));
    labels[made] = "NF";
    const Keys order = M_DBCustomList(&scripts).GetCustomOrder();
    const auto at = std::find(order.begin(), order.end(), made);
    // The second test keeps the lines below from reading past the end if the begin marker were the
    // last entry of the order.
    ASSERT_TRUE(at != order.end() && at + 1 != order.end());
    labels[*(at + 1)] = "/NF";
    EXPECT_TRUE(scripts.MemberIsFolderEnd(*(at + 1)));
    // The new folder is open, since its end marker has a row, while F1 is still closed. N stands
    // after A, which was selected, and NF after N.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"A", "N", "NF", "/NF", "F1", "E", "-"}));
    EXPECT_FALSE(Enabled(dialog, IDOK));
    // On a folder's row Edit is available because it changes the folder's name; Duplicate works on
    // scripts only.
    EXPECT_TRUE(Enabled(dialog, ScriptPickerDialogWin::kEditCommand));
    EXPECT_FALSE(Enabled(dialog, ScriptPickerDialogWin::kDuplicateCommand));
    // Renamed through the name dialog; "-" would pass for a separator and changes nothing.
    for (const char16_t* name : {u"Kept", u"-"}) {
        // The answer fills field 100 of the name dialog and presses OK. On the second pass "-" is
        // refused, so the name is "Kept" after both.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(100, name));
        dialog.PressButton(ScriptPickerDialogWin::kEditCommand);
        EXPECT_EQ(scripts.GetMemberName(made), u"Kept");
    }
    // The folder pop-up lists it in its place, before F1.
    EXPECT_EQ(dialog.GetItemRows(ScriptPickerDialogWin::kFolderPopup),
              (std::vector<std::u16string>{u"All", u"-", u"Kept", u"F1", u"   F2"}));
    dialog.DestroyWindow();
}

// First the button is pressed and answered in both ways, with the member count as the measure;
// then the model alone is asked for its question, so the numbers in it can be read without an
// alert.
TEST_F(PickerDialogsTest, DeletingAsksFirstAndTakesAFolderWithEverythingInsideIt) {
    KTSerialKey<9> script;
    OVScriptCatalog& scripts = File().GetScriptCatalog();
    ScriptPickerDialogWin dialog(std::make_unique<ScriptPickerModel>(File(), script, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    // Taken before the first press, as the count of members includes folder markers and any
    // scripts the file began with; the test compares differences only.
    const uint32_t before = scripts.GetMemberCount();
    Pick(dialog, ScriptPickerDialogWin::kScriptList, Key(scripts, "F1"));
    // Cancel: nothing goes.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    dialog.PressButton(ScriptPickerDialogWin::kDeleteButton);
    EXPECT_EQ(scripts.GetMemberCount(), before);
    const Testing::TranscriptEntry& asked = LastShown();
    EXPECT_EQ(asked.shown.kind, Testing::ShownKind::kAlert);

    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    dialog.PressButton(ScriptPickerDialogWin::kDeleteButton);
    // Seven members go with F1: its two markers, B, D, F2's two markers and C. F1 was closed, so
    // what is deleted follows the catalog's order and not the visible rows.
    EXPECT_EQ(scripts.GetMemberCount(), before - 7);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"A", "E", "-"}));
    // The row that took the folder's place is selected.
    EXPECT_EQ(Label(dialog.GetSelectedKey()), "E");

    // The question counts the members, a folder's end aside, and says when a folder goes.
    ScriptPickerModel model(File(), script, true);
    struct Case {
        Keys keys;
        int64_t text;
        int64_t count;
    };
    const KTSerialKey<9> a = Key(scripts, "A"), e = Key(scripts, "E");
    KTSerialKey<9> begin, end;
    // The earlier folders have been deleted, so a new one supplies the pair of markers for the
    // second case.
    ASSERT_FALSE(M_DBCustomList(&scripts).CreateFolder(u"G", begin, end).IsError());
    // In the second case three keys are passed and the count is 2: the begin marker stands for the
    // folder, A counts as itself, and the end marker is not counted. The presence of a folder also
    // selects the other text.
    for (const Case& c : {Case{{a, e}, ScriptPickerModel::kDeleteMembersText, 2},
                          Case{{begin, a, end}, ScriptPickerModel::kDeleteWithFolderText, 2}}) {
        const DBError question = model.DeleteConfirmation(c.keys);
        EXPECT_EQ(question.GetError(), ScriptPickerModel::kDeleteQuestion);
        // The question travels as an error value: its number says that it is the delete question,
        // the first count holds the id of the text and the second the number of members.
        EXPECT_EQ(question.GetCount(), c.text);
        EXPECT_EQ(question.GetCount2(), c.count);
    }
    dialog.DestroyWindow();
}

// The copy is recognised by the selection, since the dialog selects it once made; its name is only
// required to differ from the original's, whatever suffix it gets.
TEST_F(PickerDialogsTest, ADuplicateStandsAfterItsScriptUniquelyNamedAndSelected) {
    KTSerialKey<9> script;
    OVScriptCatalog& scripts = File().GetScriptCatalog();
    ScriptPickerDialogWin dialog(std::make_unique<ScriptPickerModel>(File(), script, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    Pick(dialog, ScriptPickerDialogWin::kScriptList, Key(scripts, "A"));
    dialog.PressButton(ScriptPickerDialogWin::kDuplicateCommand);
    const KTSerialKey<9> copy = dialog.GetSelectedKey();
    ASSERT_NE(copy, Key(scripts, "A"));
    EXPECT_NE(scripts.GetMemberName(copy), u"A");
    labels[copy] = "A2";
    // A is row 0, so the copy has to be row 1, directly after it. The use of at() makes a list
    // that is too short throw instead of reading past its end.
    EXPECT_EQ(Rows(dialog).at(1), "A2");
    // Without editing the buttons are hidden and a picked script is all it gives.
    dialog.DestroyWindow();
    ScriptPickerDialogWin viewing(std::make_unique<ScriptPickerModel>(File(), script, false));
    ASSERT_TRUE(viewing.CreateDialogWindow(nullptr));
    viewing.SendMessage(WM_INITDIALOG, 0, 0);
    for (int id : {112, 113, 114, 115, 116})
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(viewing.m_hWnd, id))) << id;
    viewing.DestroyWindow();
}

TEST_F(PickerDialogsTest, BothPickersShowTheMagnifyingGlassBesideTheirSearch) {
    LayoutPickerModel model{&File(), KTSerialKey<9>(KUnknown), KTSerialKey<9>(KUnknown)};
    LayoutPickerDialogWin layouts(model);
    KTSerialKey<9> script;
    ScriptPickerDialogWin scripts(std::make_unique<ScriptPickerModel>(File(), script, true));
    // The casts give both entries the same base pointer type, which the braced list needs, and let
    // one loop body check the two dialogs through what they share.
    for (FolderPickerDialog* dialog :
         {static_cast<FolderPickerDialog*>(&layouts), static_cast<FolderPickerDialog*>(&scripts)}) {
        ASSERT_TRUE(dialog->CreateDialogWindow(nullptr));
        dialog->SendMessage(WM_INITDIALOG, 0, 0);
        const HWND item = ::GetDlgItem(dialog->m_hWnd, 102);
        // The permanent map yields only an object really attached to the window, and the cast then
        // checks its class. Null means that the dialog did not put its icon control on the item.
        const auto* icon = dynamic_cast<const CSearchIconCtl*>(CWnd::FromHandlePermanent(item));
        ASSERT_NE(icon, nullptr);
        // The module's picture fills the icon's 16 x 16 square at the item's top-left, nothing beyond it.
        RasterGraphics g(20, 20);
        icon->DrawFace(g, RECT{0, 0, 20, 20});
        EXPECT_EQ(g.GetImage()->GetPixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(g.GetImage()->GetPixel(15, 15) & 0xFFFFFF, 0xFF0000u);
        EXPECT_NE(g.GetImage()->GetPixel(17, 17) & 0xFFFFFF, 0xFF0000u);
        // A face drawn elsewhere takes it as the item's picture.
        EXPECT_NE(::SendMessageW(item, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        dialog->DestroyWindow();
    }
}

// The cases run the picker modally through its public function; the part after them calls OnOK on
// a dialog of its own, because the selection in the field can be read only while the window
// exists.
TEST_F(PickerDialogsTest, TheParameterIsCheckedBeforeTheChoiceAndTheFileItselfGivesKNull) {
    const OVScriptCatalog& scripts = File().GetScriptCatalog();
    struct Case {
        const char16_t* typed;
        bool confirmed;
    };
    // A formula at fault keeps the picker open (its default pressed again
    // brings the fault again, and the run ends cancelled); the caller's
    // variables then stay as they were.
    for (const Case& c : {Case{u"", true}, Case{u"\"Lead\" & 1", true}, Case{u"1 +", false}}) {
        SCOPED_TRACE(Quarn::unistring(c.typed).ToUTF8());
        // D preselected: the picker opens on it.
        KTSerialKey<9> script = Key(scripts, "D"), reference(KUnknown);
        // The starting values differ from every possible result: no case types "kept", and
        // KUnknown is not the KNull that a confirmed choice in the current file gives. Any write
        // to the caller's variables therefore shows.
        Quarn::unistring parameter = u"kept";
        Testing::ScriptedUser::Queue(
            Testing::Answer::Button(IDOK).SetItem(ScriptPickerExtendedDialogWin::kParameterField, c.typed));
        EXPECT_EQ(RunScriptPickerExtended(File(), script, reference, parameter, true), c.confirmed);
        EXPECT_EQ(Label(script), "D");
        EXPECT_EQ(reference, c.confirmed ? KTSerialKey<9>(KNull) : KTSerialKey<9>(KUnknown));
        // What comes back is the formula as typed, not its value: "Lead" & 1 returns with its
        // quotes. An empty formula is accepted too and gives an empty parameter.
        EXPECT_EQ(parameter, c.confirmed ? Quarn::unistring(c.typed) : Quarn::unistring(u"kept"));
    }

    // The faulty part of the formula is selected in the field.
    KTSerialKey<9> script(KUnknown), reference(KUnknown);
    Quarn::unistring parameter;
    ScriptPickerExtendedDialogWin dialog(
        std::make_unique<ScriptPickerExtendedModel>(File(), script, reference, parameter, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    Pick(dialog, ScriptPickerDialogWin::kScriptList, Key(scripts, "D"));
    dialog.SetDlgItemText(ScriptPickerExtendedDialogWin::kParameterField, u"1 + Nowhere::Field");
    // Calling OnOK directly makes one attempt and returns with the dialog still open. The script
    // is still KUnknown although D was picked, since the choice is handed over only once the
    // parameter has passed.
    dialog.OnOK();
    EXPECT_EQ(script, KTSerialKey<9>(KUnknown));
    DWORD begin = 0, end = 0;
    ::SendMessageW(::GetDlgItem(dialog.m_hWnd, ScriptPickerExtendedDialogWin::kParameterField), EM_GETSEL,
                   WPARAM(&begin), LPARAM(&end));
    EXPECT_LT(begin, end);
    // In "1 + Nowhere::Field" the unknown name begins at position 4, counted from 0. The selection
    // must start there or later and not be empty; its exact end is left open.
    EXPECT_GE(begin, 4u);
    dialog.DestroyWindow();
}

TEST_F(PickerDialogsTest, TheFilePopupListsTheDataSourcesAndAFileSourcesScriptsAreChosenThere) {
    // The source "Orders" names a file beside this one, with a script of its own.
    DBError error;
    RefCountedObjPtr<DBFileUser> ordersFile;
    ASSERT_FALSE(session
                     .CreateFileUser(error, ordersFile, UniversalPath::FromPlatform(folder.Append("Orders.ovp12")), {})
                     .IsError());
    // The script is committed so that it is stored in the other file before the picker lists that
    // file's scripts.
    OVScript ship(dynamic_cast<OVFileUser&>(*ordersFile).GetScriptCatalog());
    ASSERT_FALSE(ship.Create(u"Ship").IsError());
    ASSERT_FALSE(ship.Commit().IsError());
    Quarn::DBFileRefCatalog refs(*File().GetMainFile());
    KTSerialKey<9> orders, ledger;
    // Creation order sets the row order: row 0 is the current file, 1 the separator, 2 Orders and
    // 3 Ledger. The path is given by file name alone and finds the file in the same folder. Ledger
    // is turned into an ODBC source, so it has a row but cannot be chosen.
    ASSERT_FALSE(refs.CreateFileRef(u"Orders", {u"file:Orders.ovp12"}, orders).IsError());
    ASSERT_FALSE(refs.CreateFileRef(u"Ledger", {}, ledger).IsError());
    ASSERT_FALSE(Quarn::DBFileRef(refs, ledger).SetKind(Quarn::DBFileRef::kODBC).IsError());
    const OVScriptCatalog& scripts = File().GetScriptCatalog();
    KTSerialKey<9> script(KUnknown), reference(KUnknown);
    Quarn::unistring parameter;
    ScriptPickerExtendedDialogWin dialog(
        std::make_unique<ScriptPickerExtendedModel>(File(), script, reference, parameter, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    CWnd* files = dialog.GetDlgItem(ScriptPickerExtendedDialogWin::kFilePopup);
    ASSERT_NE(files, nullptr);
    // The current file, the separator, then both sources.
    EXPECT_EQ(files->SendMessage(LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(dialog.GetItemSelection(ScriptPickerExtendedDialogWin::kFilePopup), 0);
    // The pop-up greys what cannot be chosen (rows from 1): the separator and
    // the ODBC source, which the arrow keys and a pick pass over.
    auto* popup = dynamic_cast<COVExternalPopupCtl*>(CWnd::FromHandlePermanent(files->m_hWnd));
    ASSERT_NE(popup, nullptr);
    // Two ways of counting meet here. The control's own methods count from 1, so the separator is
    // item 2, Orders 3 and Ledger 4; the window messages and the dialog's item functions count
    // from 0, so the same rows are 1, 2 and 3.
    EXPECT_TRUE(popup->IsItemSeparator(2));
    EXPECT_TRUE(popup->IsItemEnabled(3));
    EXPECT_FALSE(popup->IsItemEnabled(4));
    // Here the numbers count from 0: 3 is Ledger and 1 the separator. Both are refused with
    // LB_ERR.
    EXPECT_EQ(files->SendMessage(LB_SETCURSEL, 3, 0), LB_ERR);
    EXPECT_EQ(files->SendMessage(LB_SETCURSEL, 1, 0), LB_ERR);
    popup->SetSelectedItem(3);
    files->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(popup->GetSelectedItem(), 3) << "nothing below Orders may be chosen";
    files->SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(popup->GetSelectedItem(), 1) << "up passes the separator";
    // The last applied row counts from 0 while the selected item counts from 1, so item 1 and row
    // 0 are the same row, the current file.
    EXPECT_EQ(popup->GetLastApplied(), 0);
    constexpr UINT kSelectionChanged = 1;
    // Sets the row, counted from 0, and then sends the notice the pop-up would send, with the
    // control's handle as its second parameter. Setting the selection alone would not make the
    // dialog change its list.
    const auto choose = [&](int row) {
        dialog.SetItemSelection(ScriptPickerExtendedDialogWin::kFilePopup, row);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ScriptPickerExtendedDialogWin::kFilePopup, kSelectionChanged),
                           reinterpret_cast<LPARAM>(files->m_hWnd));
    };
    // The separator and the ODBC source leave the current file chosen.
    for (int row : {1, 3}) {
        SCOPED_TRACE(row);
        choose(row);
        EXPECT_EQ(dialog.GetItemSelection(ScriptPickerExtendedDialogWin::kFilePopup), 0);
        EXPECT_TRUE(Enabled(dialog, ScriptPickerDialogWin::kNewButton));
    }
    // The file source lists its file's scripts, which are only chosen here.
    Type(dialog, ScriptPickerDialogWin::kSearchField, u"D");
    choose(2);
    EXPECT_EQ(dialog.GetItemSelection(ScriptPickerExtendedDialogWin::kFilePopup), 2);
    ASSERT_EQ(dialog.GetListData().GetItemCount(), 1);
    KTSerialKey<9> listed;
    ASSERT_TRUE(dialog.GetListData().GetMemberKey(0, listed));
    EXPECT_EQ(listed, ship.GetKey());
    EXPECT_TRUE(dialog.GetDlgItemText(ScriptPickerDialogWin::kSearchField).empty());
    for (int id : {ScriptPickerDialogWin::kNewButton, ScriptPickerDialogWin::kMenuButton,
                   ScriptPickerDialogWin::kNewFolderButton})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    // Changing the file drops the earlier selection, so OK waits until a script of the new list is
    // picked.
    EXPECT_FALSE(Enabled(dialog, IDOK));
    // Back to the current file: its scripts again.
    choose(0);
    EXPECT_TRUE(dialog.GetListData().FindItemByKey(Key(scripts, "A")) >= 0);
    dialog.DestroyWindow();

    // The other file's script confirmed: the source stands as the reference,
    // and the picker opens on it again.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK)
                                     .SetItem(ScriptPickerExtendedDialogWin::kFilePopup, int64_t(2))
                                     .SetItem(ScriptPickerDialogWin::kScriptList, int64_t(0)));
    // The file is set before the script in the queued answer, because row 0 of the list is Ship
    // only once Orders is chosen. The reference comes back as the key of the data source, not of
    // anything in the other file.
    ASSERT_TRUE(RunScriptPickerExtended(File(), script, reference, parameter, true));
    EXPECT_EQ(script, ship.GetKey());
    EXPECT_EQ(reference, orders);
    ScriptPickerExtendedDialogWin again(
        std::make_unique<ScriptPickerExtendedModel>(File(), script, reference, parameter, true));
    ASSERT_TRUE(again.CreateDialogWindow(nullptr));
    again.SendMessage(WM_INITDIALOG, 0, 0);
    // The reference filled in by the run above is passed back in, and from it the dialog finds row
    // 2 and then the script in that file.
    EXPECT_EQ(again.GetItemSelection(ScriptPickerExtendedDialogWin::kFilePopup), 2);
    EXPECT_EQ(again.GetSelectedKey(), ship.GetKey());
    again.DestroyWindow();

    // The current file picked before OK gives KNull.
    script = Key(scripts, "D");
    reference = KTSerialKey<9>(KNull);
    // Row 0 is already the chosen file here, so picking it must not lose the preselected D.
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(IDOK).SetItem(ScriptPickerExtendedDialogWin::kFilePopup, int64_t(0)));
    EXPECT_TRUE(RunScriptPickerExtended(File(), script, reference, parameter, true));
    EXPECT_EQ(Label(script), "D");
    EXPECT_EQ(reference, KTSerialKey<9>(KNull));
}

/// The picker with a parameter that counts what its file pop-up tells it.
class CountingPicker : public ScriptPickerExtendedDialogWin {
public:
    using ScriptPickerExtendedDialogWin::ScriptPickerExtendedDialogWin;
    // Counts by control id whatever the notification code, and then passes the message on, so the
    // dialog behaves as usual while the test can tell how often the pop-up spoke.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kFilePopup) ++notices;
        return ScriptPickerExtendedDialogWin::OnCommand(wParam, lParam);
    }
    int notices{0};
};

// The first half follows one pop-up through a series of drops and closings, with a running total
// of notices, so a step added in the middle shifts all later counts. The second half checks how
// rows and the selection field are drawn.
TEST_F(PickerDialogsTest, TheFilePopupAppliesAChangeWhenItsListClosesAndDrawsItsRowsInTheSystemsColours) {
    DBError error;
    RefCountedObjPtr<DBFileUser> stockFile;
    ASSERT_FALSE(session
                     .CreateFileUser(error, stockFile, UniversalPath::FromPlatform(folder.Append("Stock.ovp12")), {})
                     .IsError());
    Quarn::DBFileRefCatalog refs(*File().GetMainFile());
    KTSerialKey<9> stock;
    ASSERT_FALSE(refs.CreateFileRef(u"Stock", {u"file:Stock.ovp12"}, stock).IsError());
    // KNull as the reference opens the picker on the current file, item 1 of the pop-up. The items
    // after it are the separator and Stock, which is item 3.
    KTSerialKey<9> script(KUnknown), reference(KNull);
    Quarn::unistring parameter;
    CountingPicker dialog(std::make_unique<ScriptPickerExtendedModel>(File(), script, reference, parameter, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    CWnd* files = dialog.GetDlgItem(ScriptPickerExtendedDialogWin::kFilePopup);
    auto* popup = dynamic_cast<COVExternalPopupCtl*>(CWnd::FromHandlePermanent(files->m_hWnd));
    ASSERT_NE(popup, nullptr);
    // Tells which file is listed by looking for the current file's script A: a negative row means
    // that it is gone and the other file's scripts have taken its place.
    const auto listsStock = [&] { return dialog.GetListData().FindItemByKey(Key(File().GetScriptCatalog(), "A")) < 0; };

    // Dropped, a key's move tells nothing; the list's closing applies it.
    files->SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(popup->IsDropped());
    files->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    // One press moves from item 1 to item 3, because the separator at 2 is passed over.
    EXPECT_EQ(popup->GetSelectedItem(), 3);
    // While the list is down the value is the moved-to row 2 plus one, that is 3. The closing
    // below turns it into plain row 2, so the value can be read as a row only when the list is
    // closed.
    EXPECT_EQ(popup->GetLastApplied(), 3) << "the row moved to, plus one";
    EXPECT_EQ(dialog.notices, 0);
    EXPECT_FALSE(listsStock());
    files->SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(popup->IsDropped());
    EXPECT_EQ(dialog.notices, 1);
    EXPECT_TRUE(listsStock());
    EXPECT_EQ(popup->GetLastApplied(), 2);

    // Closed where it dropped: nothing, unless Enter chose that row again.
    files->SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
    files->SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(dialog.notices, 1);
    files->SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
    // Enter marks the row as chosen on purpose, so the closing applies it even though it is the
    // row already applied. The count goes from 1 to 2 while the listed file stays the same.
    files->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    files->SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(dialog.notices, 2);
    EXPECT_TRUE(listsStock());
    // The Enter flag went with that closing.
    files->SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
    files->SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(dialog.notices, 2);

    // A row picked in the dropped list by the pointer is applied when it closes.
    files->SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
    // Item 1 is the current file. Setting it sends nothing by itself; the notice comes with the
    // closing, and the applied row is then 0.
    popup->SetSelectedItem(1);
    files->SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(dialog.notices, 3);
    EXPECT_FALSE(listsStock());
    EXPECT_EQ(popup->GetLastApplied(), 0);
    // Not dropped, a key's move is applied at once.
    files->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(dialog.notices, 4);
    EXPECT_TRUE(listsStock());

    // How rows are drawn: (row, drawn selected, row enabled, separator,
    // control enabled, drawn disabled) and the look it gives.
    using Look = COVExternalPopupCtl::RowLook;
    // The fields stand in the order in which LookOf takes its arguments, so a case reads as one
    // call followed by its result.
    struct Case {
        int32_t row;
        bool selected, rowEnabled, separator, controlEnabled, drawnDisabled;
        Look look;
    };
    const Case cases[] = {
        {2, true, true, false, true, false, {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, false, false}},
        {2, false, true, false, true, false, {COLOR_WINDOW, COLOR_WINDOWTEXT, false, false}},
        {0, false, true, false, true, false, {COLOR_WINDOW, COLOR_WINDOWTEXT, false, true}},
        {3, true, false, false, true, false, {COLOR_WINDOW, COLOR_WINDOWTEXT, true, true}},
        {1, true, true, true, true, false, {COLOR_WINDOW, COLOR_WINDOWTEXT, true, true}},
        {2, true, true, false, false, true, {COLOR_BTNFACE, COLOR_WINDOWTEXT, true, true}},
    };
    // LookOf needs no control or window, so combinations that are awkward to bring about on screen
    // are checked as plain values. Four cases have the row drawn selected, but only the first gets
    // the highlight: a row that is not enabled, a separator and a disabled control each lose it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(COVExternalPopupCtl::LookOf(c.row, c.selected, c.rowEnabled, c.separator, c.controlEnabled,
                                              c.drawnDisabled),
                  c.look);
    }
    // The selection field: the highlight while it has the keyboard, the
    // window's colour without it, the button face while disabled.
    const auto fieldColour = [&] {
        // Draws the face anew on each call, so it shows the control's state at that moment. One
        // pixel towards the right end stands for the field's colour, with the alpha byte masked
        // off.
        RasterGraphics g(120, 20);
        popup->DrawFace(g, RECT{0, 0, 120, 20});
        return g.GetImage()->GetPixel(110, 10) & 0xFFFFFF;
    };
    ::SetFocus(files->m_hWnd);
    EXPECT_EQ(fieldColour(), 0x0078D7u);
    ::SetFocus(dialog.GetDlgItem(ScriptPickerDialogWin::kSearchField)->m_hWnd);
    EXPECT_EQ(fieldColour(), 0xFFFFFFu);
    ::EnableWindow(files->m_hWnd, FALSE);
    EXPECT_EQ(fieldColour(), 0xC0C0C0u);
    dialog.DestroyWindow();
}

} // namespace

// The cases share one dialog and one file, so each starts from what the one before left behind.
// Every press of the menu button is answered from the queue, first the menu and then any dialog it
// opens.
TEST_F(PickerDialogsTest, TheMenuButtonEditsAFoldersNameOrDuplicatesAScriptAndTheButtonsHaveTips) {
    KTSerialKey<9> script;
    OVScriptCatalog& scripts = File().GetScriptCatalog();
    ScriptPickerDialogWin dialog(std::make_unique<ScriptPickerModel>(File(), script, true));
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    const size_t before = scripts.GetOrdered(DBCatalog::kOrderByCreation).size();
    struct Case {
        const char* row;
        const char16_t* choice;
        std::vector<Testing::Answer> more;
        // Counted from the start and not per case: the duplicate made in the first case is still
        // there in the later ones, so all four expect 1.
        size_t added;
        const char16_t* folderName;
    };
    // Edit is a folder's (its name), Duplicate a script's: the other is greyed and does nothing.
    const Case cases[] = {
        {"A", u"Duplicate", {}, 1, u"F1"},
        {"A", u"Edit", {}, 1, u"F1"},
        {"F1", u"Duplicate", {}, 1, u"F1"},
        {"F1", u"Edit", {Testing::Answer::Button(IDOK).SetItem(100, u"Renamed")}, 1, u"Renamed"},
    };
    // In this test the name means F1's key, not the fixture's temporary folder.
    const KTSerialKey<9> folder = Key(scripts, "F1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + Quarn::ToUTF8(c.choice));
        // The comparison goes through std::string because two plain character pointers would be
        // compared by address.
        Pick(dialog, ScriptPickerDialogWin::kScriptList, c.row == std::string("A") ? Key(scripts, "A") : folder);
        Testing::ScriptedUser::Queue(Testing::Answer::Choice(c.choice));
        for (const Testing::Answer& answer : c.more)
            Testing::ScriptedUser::Queue(answer);
        dialog.PressButton(ScriptPickerDialogWin::kMenuButton);
        // An empty queue shows that the menu took its choice and that exactly the expected dialogs
        // followed. For F1 with Edit that includes the name dialog; for a greyed command nothing
        // more may open.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        EXPECT_EQ(scripts.GetOrdered(DBCatalog::kOrderByCreation).size(), before + c.added);
        EXPECT_EQ(scripts.GetMemberName(folder), c.folderName);
    }
    // The expected tips are the texts the fixture put into the module, so the check also covers
    // which text each control is given.
    const std::pair<int, const char16_t*> kTips[] = {{ScriptPickerDialogWin::kSearchField, u"Find by name"},
                                                     {ScriptPickerDialogWin::kNewButton, u"New script"},
                                                     {ScriptPickerDialogWin::kDeleteButton, u"Delete"}};
    for (const auto& [id, tip] : kTips)
        EXPECT_EQ(Win::GetToolTipText(::GetDlgItem(dialog.m_hWnd, id), POINT{1, 1}), tip) << id;
    dialog.DestroyWindow();
}
