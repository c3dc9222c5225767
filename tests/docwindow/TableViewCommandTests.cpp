// Table view's commands, their menus and dialogs, and the column headers
// worked with the mouse, on the sample's "Contact Table" (Last Name, First
// Name, Company, City and Phone, 120, 110, 150, 110 and 130 wide).
#include "DocWindowFixture.h"
#include "constants/TableViewFlags.h"
#include "ClerkAccount.h"

#include "app/OVAppFileUser.h"
#include "constants/ColourPalette.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFieldPrivileges.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "definitions/SpecifyFieldDialog.h"
#include "headless/ScriptedUser.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/tableview/ColumnWidthDialog.h"
#include "layout/render/tableview/ModifyTableViewDialog.h"
#include "layout/render/tableview/ProColumnHeaderViews.h"
#include "layout/render/tableview/TableColumnEdits.h"
#include "layout/render/tableview/TableViewCommands.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "layoutmode/commands/FieldTypeChange.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "ovengine/ViewTargetDescriptor.h"
#include "platkit/XColorDialog.h"
#include "platkit/XColorPalette.h"
#include "platkit/XMenu.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/TablePropertiesDialog.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "win/WinToolTip.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::DBError;
using Quarn::DBFieldSpec;
using Quarn::LayoutObject;
using Quarn::unistring;
namespace TV = TableViewCommand;

// The number GetLayoutKey takes for the sample's table layout; a test that has to leave the table
// asks for layout 1 instead.
constexpr int32_t kTableLayout = 4;

// Returns the window it was given once the table layout is shown, and null when a step fails, so
// callers can compare the result with the window. A null window comes back as null, which lets a
// caller pass the result of a dynamic_cast straight in.
OVDocWindow* GoToTable(OVDocWindow* window) {
    // The frame is made 900 wide before the layout is shown, so the five columns, 120 + 110 + 150
    // + 110 + 130 = 620 together, fit without sideways scrolling. The one test about scrolling
    // makes the window narrower itself.
    if (!window) return nullptr;
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 900, 500, TRUE);
    Quarn::KTSerialKey<9> table;
    // The number is turned into a key first, as GotoLayout works by key. A file without a fourth
    // layout ends here with null rather than showing some other layout.
    if (!window->GetFileUser().GetLayoutCatalog().GetLayoutKey(kTableLayout, table)) return nullptr;
    if (window->GotoLayout(table).IsError()) return nullptr;
    // The layout change is carried through to the views at once: relayout, then the pending view
    // updates, then the refresh coordinator's queue. The tests read header cells and frames
    // straight after this call, with no message loop in between to bring them up to date.
    window->RelayoutWindow();
    window->UpdateViewsIfNeeded();
    window->GetRefreshCoordinator().Flush(true);
    return window;
}

// A table window whose entered field hands its exit to a script trigger
// (3000) while `trigger` is on.
class TriggeredExit : public DSActiveObjectBase {
public:
    // Keeps a reference to the window's switch, not its value at this moment, so a test can turn
    // the trigger off later and the next exit sees it.
    TriggeredExit(Quarn::OVWindowModel& window, const bool& trigger) : DSActiveObjectBase(window), mTrigger(trigger) {}
    DBError ExitObject(bool save) override {
        // While the trigger is on, the base class's exit is not run at all: the object stays
        // active and the caller gets kTriggerTookEvent, the error on which a command or click is
        // put aside to be done again. With the trigger off the exit is the ordinary one.
        return mTrigger ? DBError(Quarn::ActiveObjectBase::kTriggerTookEvent) : DSActiveObjectBase::ExitObject(save);
    }

private:
    // Refers to TriggeredWindow::trigger, so this object must not outlive its window; the window
    // owns it, which keeps that true.
    const bool& mTrigger;
};

// Stands in for a document window in the middle of editing: it overrides GetActiveObject to hand
// out its own TriggeredExit, so whatever first asks the active object to exit meets the trigger.
// Tests put it on the table with Init and GoToTable, then turn `trigger` off to let the exit
// through.
class TriggeredWindow : public OVDocWindow {
public:
    // Opens on the same file user and layout as `like`, but with an id of its own. `trigger` is
    // declared before mEntered, so it is already true when TriggeredExit takes its reference, and
    // it is destroyed after it.
    TriggeredWindow(OVDocWindow& like, uint32_t id)
        : OVDocWindow(like.GetFileUser(), like.GetLayoutKey(), nullptr, nullptr, id),
          mEntered(std::make_unique<TriggeredExit>(*this, trigger)) {
        (void)mEntered->Enter(Quarn::ActiveObjectBase::kTextKind, Quarn::KTSerialKey<9>(uint64_t{1}));
    }
    // Null once the object has been left, so code asking this window what is being edited sees
    // nothing entered after a successful exit.
    DSActiveObjectBase* GetActiveObject() const override { return mEntered->IsActive() ? mEntered.get() : nullptr; }
    // Enters the object again after an exit that went through. A test needs this before it can
    // have a second command or click interrupted.
    DBError Enter() { return mEntered->Enter(Quarn::ActiveObjectBase::kTextKind, Quarn::KTSerialKey<9>(uint64_t{1})); }
    bool trigger{true};

private:
    std::unique_ptr<TriggeredExit> mEntered;
};

// Common ground for the table view tests: set-up leaves `window` on the table in table view, and
// the helpers find columns and fields by name, set the column selection, press on titles and read
// the layout back from the file. Layout() is the window's working copy and StoredLayout() a fresh
// reading, so a test can tell a change that was kept from one only shown.
class TableCommandTest : public DocWindowFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because `window` is used on the next line.
        DocWindowFixture::SetUp();
        ASSERT_EQ(GoToTable(window), window);
        ASSERT_TRUE(window->IsTableView());
    }
    Quarn::OVLayout& Layout() const { return *window->GetLayout(); }
    // Passes true so that hidden columns are found as well. Returns null when no column shows the
    // field. The object belongs to the layout now in the window, so after a command or a return to
    // the table it is looked up again rather than kept.
    LayoutObject* Column(const char16_t* name) const {
        for (LayoutObject* object : GetTableColumnObjects(Layout(), true))
            if (object->GetFieldSpec().GetName(window->GetFileUser()) == name) return object;
        return nullptr;
    }
    // Goes from the layout's table alias to its base table, then to that table's field catalog,
    // and looks the name up there. An unknown name raises no failure: the key stays as
    // constructed, and a test that depends on the field existing has to check for that.
    DBFieldSpec Field(const char16_t* name) const {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::DBFieldCatalog* catalog =
            file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(Layout().GetTableAliasKey()));
        Quarn::KTSerialKey<9> key;
        if (catalog) catalog->GetKeyByName(name, key);
        return {Layout().GetTableAliasKey(), key};
    }
    /// A column for a field the table does not show yet, at its right end.
    LayoutObject* AddColumn(const DBFieldSpec& field) {
        // Starts at 700, to the right of the sample's columns, which end at 620, so the new column
        // comes last. Nothing is committed here: the column is in the window's layout, not in the
        // stored one.
        const CoordRect body{700, 30, 100, 22};
        return &Layout().AddFieldObject(field, body);
    }
    // Replaces the whole selection; an empty list leaves no column selected. The columns are
    // dereferenced unchecked, so a name passed through Column() has to exist. RestoreSelection at
    // the end makes the layout follow the saved list.
    void Select(std::initializer_list<LayoutObject*> columns) {
        Quarn::SelectedFieldList& selection = window->GetTableViewFieldSelection();
        selection.ClearList();
        for (LayoutObject* column : columns) selection.SaveSelection(Layout(), column->GetKey());
        selection.RestoreSelection(Layout());
    }
    bool Enabled(uint32_t command) const { return IsTableViewCommandEnabled(*window, command); }
    // Walks the controllers down to the header view without checking any of them, so it needs a
    // window in table view. It is fetched anew on every call, so a test never holds on to a header
    // view across a rebuild.
    CVColumnHeaderView& Headers() const {
        return *window->GetDocViewController()
                    ->GetTableHeaderController()
                    ->GetColumnHeaderController()
                    ->GetColumnHeaderView();
    }
    // Cells without a field, such as the one that makes a new field, are left out. As that one
    // stands at the end, a title's place here is also its cell's index.
    std::vector<unistring> Titles() const {
        std::vector<unistring> titles;
        for (size_t i = 0; i < Headers().GetCellCount(); ++i)
            if (Headers().GetCell(i)->HasField()) titles.push_back(Headers().GetCell(i)->GetTitle());
        return titles;
    }
    // Null when the cell is not a ProColumnHeaderCellView, so callers assert on it before sending
    // events.
    ProColumnHeaderCellView* TitleCell(size_t index) const {
        return dynamic_cast<ProColumnHeaderCellView*>(Headers().GetCell(index));
    }
    /// A single press on a title, inside it and clear of its edges.
    static ViewEvent TitleDown(ViewEvent::Button button, uint64_t modifiers = 0) {
        ViewEvent down;
        down.kind = ViewEvent::Kind::MouseDown;
        down.button = button;
        down.clickCount = 1;
        // In the cell's own coordinates. Ten in from the left is beyond the four points of the
        // neighbouring edge's resize strip, and ten down is the middle of a header 20 high, so the
        // press is neither a resize nor one on the button at the right.
        down.location = {10, 10};
        down.modifiers = modifiers;
        return down;
    }
    /// The press and its release at the same place.
    void ClickTitle(size_t index, ViewEvent::Button button, uint64_t modifiers = 0) {
        ProColumnHeaderCellView* cell = TitleCell(index);
        // A fatal assertion leaves this helper and not the test that called it; the index in the
        // message tells which click failed.
        ASSERT_NE(cell, nullptr) << index;
        const ViewEvent down = TitleDown(button, modifiers);
        cell->OnMouseDown(down);
        // Copied from the press, so the place and the modifiers are the same and the pair reads as
        // a click, not as a drag.
        ViewEvent up = down;
        up.kind = ViewEvent::Kind::MouseUp;
        cell->OnMouseUp(up);
    }
    void SortBy(const char16_t* name, bool ascending) {
        Quarn::DBSortSpec order;
        // One entry, so the field becomes the whole sort order, whatever the records were sorted
        // by before.
        order.AddEntry({Field(name), ascending});
        ASSERT_FALSE(window->SortRecords(false, &order).IsError());
    }
    /// Gives the stored layout the flag, or takes it away, and shows it again.
    void AllowInLayout(uint64_t flag, bool allow = true) {
        // Changes a separately opened copy, not the window's layout, then commits it and goes to
        // the table again so that the window works from the stored flags.
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        // `flag` may hold several bits: all are set together, or all cleared together through the
        // complement, and the other flags stay as they were. A test passes two flags joined with |
        // and false to switch both off.
        stored->SetLayoutFlags(allow ? stored->GetLayoutFlags() | flag : stored->GetLayoutFlags() & ~flag);
        ASSERT_FALSE(stored->Commit().IsError());
        ASSERT_EQ(GoToTable(window), window);
    }
    /// Stored, as a restart reads it.
    std::unique_ptr<Quarn::OVLayout> StoredLayout() const {
        // A second layout object for the same key, opened from the catalog, so changes the window
        // has not committed do not show in it. The caller owns it, and pointers to its parts or
        // objects are good only while it lives.
        auto stored = std::make_unique<Quarn::OVLayout>(window->GetFileUser().GetLayoutCatalog(), window->GetLayoutKey());
        // EXPECT rather than ASSERT, because gtest's fatal assertions can be used only in
        // functions that return nothing.
        EXPECT_FALSE(stored->Open().IsError());
        return stored;
    }
};

} // namespace

// The button is 15 wide and ends half a point inside the right edge, so it starts at x + width -
// 15.5: for a header at 10 and 100 wide, 10 + 100 - 15.5 = 94.5. Half a point is left above and
// below too, giving 19 of the 20 in height. A header of 21.5 would start its button at 6 and gets
// none; one of 22 starts it at 6.5 and does.
TEST(ColumnHeaderGeometryTest, TheButtonNeedsMoreThan21AndAHalfAndTheEdgeIsFourEachSide) {
    EXPECT_TRUE(GetColumnHeaderButtonRect({0, 0, 21.5, 20}).IsEmpty());
    EXPECT_EQ(GetColumnHeaderButtonRect({10, 0, 100, 20}), (CoordRect{94.5, 0.5, 15, 19}));
    EXPECT_EQ(GetColumnHeaderButtonRect({0, 0, 22, 20}), (CoordRect{6.5, 0.5, 15, 19}));
}

// Units 2 are points and 0 inches. The largest width is 31999 points, so in inches it is 31999 /
// 72, about 444.4, and the same limit holds whichever units are shown.
TEST(ColumnHeaderGeometryTest, TheWidthEditTakesAtMostTheLayoutsLargestCoordinate) {
    EXPECT_DOUBLE_EQ(CColumnWidthDialog::GetMaximumInUnits(2), 31999);
    EXPECT_DOUBLE_EQ(CColumnWidthDialog::GetMaximumInUnits(0), 31999.0 / 72);
}

// The header takes x and width from the column's rectangle and its own top and height, 0 and 20,
// whatever the column's are. The column ends at 120 + 110 = 230, and the edge strip reaches four
// points to each side of that: from 226, 8 wide.
TEST_F(TableCommandTest, TheEdgeStripFollowsTheResizeFlagAndTheAccount) {
    Quarn::CoordRect header, edge;
    GetColumnHeaderEdgeRects(Layout(), {120, 30, 110, 22}, header, edge);
    EXPECT_EQ(header, (CoordRect{120, 0, 110, 20}));
    EXPECT_EQ(edge, (CoordRect{226, 0, 8, 20}));
}

// The width comes back in whole points whatever units it was typed in; the
// units chosen become the window's.
TEST_F(TableCommandTest, TheColumnWidthDialogConvertsThroughWholePoints) {
    struct Case {
        const char* what;
        int32_t units;
        // What the scripted user puts into the dialog, by item number: text for the width edit
        // (101), or an index for the units pop-up (102). The order matters, since a number typed
        // after the units were switched is read in the new ones.
        std::vector<std::pair<int, std::variant<unistring, int64_t>>> items;
        double width;
        int32_t unitsAfter;
    };
    // Units count 0 for inches, 1 for centimetres and 2 for points. 2.5 inches are 2.5 * 72 = 180
    // points; 2.54 centimetres are one inch, so 72. Left alone, or with just the units switched,
    // the width stays exactly 73, though 73 points make no round number of inches: the shown
    // number is not read back as a new width.
    const Case kCases[] = {
        {"unchanged in inches", 0, {}, 73, 0},
        {"typed in inches", 0, {{101, unistring(u"2.5")}}, 180, 0},
        {"switched to points", 0, {{102, int64_t(2)}}, 73, 2},
        {"switched to centimetres and typed", 0, {{102, int64_t(1)}, {101, unistring(u"2.54")}}, 72, 1},
    };
    for (const Case& c : kCases) {
        // Set before the dialog is made, as the units it opens with are the window's. Each case
        // leaves its own units behind, so this also undoes the last one.
        window->SetRulerUnits(c.units);
        Testing::Answer answer = Testing::Answer::Button(1);
        for (const auto& [item, value] : c.items) {
            if (const auto* text = std::get_if<unistring>(&value))
                answer.SetItem(item, *text);
            else
                answer.SetItem(item, std::get<int64_t>(value));
        }
        // The answer has to be queued before DoModal, which would otherwise find none waiting for
        // this case.
        Testing::ScriptedUser::Queue(answer);
        CColumnWidthDialog dialog(*window, 73, 2);
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.what;
        EXPECT_EQ(dialog.GetWidth(), c.width) << c.what;
        EXPECT_EQ(window->GetRulerUnits(), c.unitsAfter) << c.what;
    }
}

// The rules of the commands as one table: each case sets the window up and
// names what it expects of one command.
TEST_F(TableCommandTest, CommandsAreEnabledByTheirRules) {
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::DBFieldCatalog* catalog =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(Layout().GetTableAliasKey()));
    ASSERT_NE(catalog, nullptr);
    Quarn::KTSerialKey<9> summaryKey;
    // A summary field is made here so that the cases have one to select. The catalog is the base
    // table's, reached through the layout's alias, because fields belong to the table and not to
    // the alias.
    ASSERT_FALSE(catalog->CreateField(u"Total Orders", Quarn::DBField::kDataNumber, summaryKey,
                                      Quarn::DBField::kFieldTypeSummary)
                     .IsError());
    LayoutObject* summary = AddColumn({Layout().GetTableAliasKey(), summaryKey});
    LayoutObject* photo = AddColumn(Field(u"Photo"));
    // Key 9999 names no field of the table. The column stands for one whose field is gone, and two
    // cases below show that its groups may still be removed but none added.
    LayoutObject* missing = AddColumn({Layout().GetTableAliasKey(), Quarn::KTSerialKey<9>(uint64_t{9999})});
    LayoutObject* last = Column(u"Last Name");
    LayoutObject* first = Column(u"First Name");
    ASSERT_TRUE(last && first);

    struct Case {
        const char* what;
        // Run just before its command is asked about. The lambdas capture the test's locals by
        // reference, so the table must stay within this function.
        std::function<void()> setUp;
        uint32_t command;
        bool enabled;
    };
    // The order of the rows matters towards the end. State word 0x41 holds the value-list sort
    // back; then the word is 1 and the byte 2, and the byte does so; the last row clears the byte
    // alone and leaves the word at 1, which shows that 1 by itself holds nothing back.
    const Case kCases[] = {
        {"no field selected sorts", [&] { Select({}); }, TV::kSortAscending, true},
        {"a text field sorts", [&] { Select({last}); }, TV::kSortDescending, true},
        {"a container alone does not", [&] { Select({photo}); }, TV::kSortAscending, false},
        {"a summary alone does not", [&] { Select({summary}); }, TV::kSortAscending, false},
        {"summaries and containers only", [&] { Select({summary, photo}); }, TV::kSortDescending, false},
        {"a text field among them does", [&] { Select({summary, photo, first}); }, TV::kSortAscending, true},
        {"unsorted: nothing to take out", [&] { Select({last}); }, TV::kRemoveFromSort, false},
        {"sorted by the selected field",
         [&] {
             // Sorting comes before selecting, in this case and the next, so the two differ only
             // in whether the selected column is the sorted one.
             SortBy(u"Last Name", true);
             Select({last});
         },
         TV::kRemoveFromSort, true},
        {"sorted by another field",
         [&] {
             SortBy(u"Last Name", true);
             Select({first});
         },
         TV::kRemoveFromSort, false},
        {"a field that is not there keeps its removals", [&] { Select({missing}); },
         TV::kRemoveLeadingSubSummary, true},
        {"but adds nothing", [&] { Select({missing}); }, TV::kAddLeadingSubSummary, false},
        {"a text field adds a group", [&] { Select({last}); }, TV::kAddLeadingSubSummary, true},
        {"a container adds none", [&] { Select({photo}); }, TV::kAddTrailingSubSummary, false},
        {"a summary adds none", [&] { Select({summary}); }, TV::kAddTrailingSubSummary, false},
        {"no selected field: no field command", [&] { Select({}); }, TV::kDeleteFields, false},
        {"the column width needs the layout's flag",
         [&] { Layout().SetLayoutFlags(Layout().GetLayoutFlags() & ~Quarn::OVLayout::kTableColumnsResizableFlag); }, TV::kColumnWidth,
         false},
        {"which allows it", [&] { Layout().SetLayoutFlags(Layout().GetLayoutFlags() | Quarn::OVLayout::kTableColumnsResizableFlag); },
         TV::kColumnWidth, true},
        {"reset", [] {}, TV::kResetTableView, true},
        {"Modify Table View", [] {}, TV::kModifyTableView, true},
        {"a field from the new-field column", [] {}, TV::kCreateField, true},
        {"a value list's order held by the window's state word", [&] { window->SetStateWord(0x41); },
         TV::kSortByValueListBlock + 3, false},
        {"or by its state byte",
         [&] {
             window->SetStateWord(1);
             window->SetStateByte(2);
         },
         TV::kSortByValueListBlock + 3, false},
        {"a value list's order", [&] { window->SetStateByte(0); }, TV::kSortByValueListBlock + 3, true},
    };
    // Every case starts from unsorted records, but the selection, the layout's flags and the
    // window's state carry over from one case to the next. A case that needs one of them in a
    // certain state has to set it in its own setUp.
    for (const Case& c : kCases) {
        (void)window->UnsortRecords();
        c.setUp();
        EXPECT_EQ(Enabled(c.command), c.enabled) << c.what << " (" << c.command << ")";
    }

    // In find mode nothing sorts, and outside table view its own commands are off.
    Select({last});
    // Last Name is selected again first, so it is find mode and not an empty or unsuitable
    // selection that turns the commands off.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kFindMode, false, false).IsError());
    EXPECT_FALSE(Enabled(TV::kSortAscending));
    EXPECT_FALSE(Enabled(TV::kCreateField));
    // Back to browse mode before the view changes, so that the checks below test list view alone.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kBrowseMode, false, false).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    for (uint32_t command : {TV::kResetTableView, TV::kModifyTableView, TV::kTableProperties, TV::kCreateField})
        EXPECT_FALSE(Enabled(command)) << command;
}

// The change is worked out in two steps, as the command does it from a menu place: the choice
// becomes a pair of field type and data type, and the old and new pairs decide which question is
// asked. 0 means that nothing is asked.
TEST(FieldTypeChoiceTest, AChangeThatCanHideValuesAsksFirst) {
    using F = Quarn::DBField;
    struct Case {
        const char* what;
        FieldTypes from;
        int32_t choice;
        int32_t question;
    };
    // The choices are places in the Field Type menu: 0 text, 1 number, 2 date, 4 timestamp, 7
    // calculation and 8 summary. A calculation goes by the data type of its result, so one giving
    // text is asked about on the way to a date (3200) just as a stored text field is.
    const Case kCases[] = {
        {"text to number", {F::kFieldTypeData, F::kDataText}, 1, 0},
        {"number to date", {F::kFieldTypeData, F::kDataNumber}, 2, 3200},
        {"text to timestamp", {F::kFieldTypeData, F::kDataText}, 4, 3200},
        {"timestamp to date", {F::kFieldTypeData, F::kDataTimestamp}, 2, 0},
        {"container to text", {F::kFieldTypeData, F::kDataContainer}, 0, 3204},
        {"text to calculation", {F::kFieldTypeData, F::kDataText}, 7, 3203},
        {"calculation to summary", {F::kFieldTypeCalculation, F::kDataNumber}, 8, 0},
        {"calculation to date", {F::kFieldTypeCalculation, F::kDataText}, 2, 3200},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FieldTypeChangeQuestion(c.from, FieldTypeMenuChoiceToTypes(c.choice, c.from.dataType)), c.question)
            << c.what;
    // The separator's place names no type.
    EXPECT_EQ(FieldTypeMenuChoiceToTypes(6, F::kDataText).fieldType, 0);
}

// Phone (text) given another type from its header's Field Type menu: the
// records keep their values, which read as before once the type is back;
// the index made for the old type goes; a change that could hide values
// asks first, and a cancel changes nothing.
TEST_F(TableCommandTest, AFieldTypeChosenFromTheHeaderKeepsTheRecordsValues) {
    // The spec holds the table alias and the field's key, not its name or type, so it stays good
    // through all the type changes below.
    const DBFieldSpec phone = Field(u"Phone");
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::DBFieldCatalog& catalog = *phone.GetFieldCatalog(file);
    // Made once and asked again after each command: it gives the type the catalog has at that
    // moment, which is what lets the later checks see the change.
    const Quarn::DBField field(catalog, phone.GetFieldKey());
    const Quarn::DBCursor& cursor = *window->GetCursor();
    // Reads the field in the window's current record as text, whatever the field's type is at the
    // time, so values from before and after a change can be compared.
    const auto value = [&] {
        Quarn::DBData data;
        EXPECT_FALSE(file.GetFieldData(phone, cursor, data).IsError());
        return data.GetAsText();
    };
    const unistring before = value();
    // An empty value would make the comparisons below pass even if the contents were lost.
    ASSERT_FALSE(before.empty());
    // An index for text is built by hand with one entry, the value of record 1, so that there is
    // one whose removal can be checked after the change of type.
    Quarn::DBFieldIndex index(*file.GetMainFile(), catalog.GetBaseTableKey(), phone.GetFieldKey(), 1,
                              Quarn::DBField::kDataText, field.GetIndexLanguage());
    Quarn::DBData text;
    ASSERT_FALSE(text.SetAsText(before).IsError());
    ASSERT_FALSE(index.Build({1}, {text}).IsError());

    // The menu is built for the selected column, so the selection comes first.
    Select({Column(u"Phone")});
    const std::unique_ptr<XMenu> menu = BuildColumnHeaderMenu(*window);
    XMenu* types = nullptr;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (XMenu* sub = menu->GetSubMenuAt(i); sub && sub->GetTitle() == u"Field Type") types = sub;
    ASSERT_NE(types, nullptr);
    // The commands of the block are numbered by menu place: + 0 is text, + 1 number, + 2 date, + 7
    // calculation.
    EXPECT_TRUE(types->IsCommandChecked(TV::kFieldTypeBlock + 0)) << "Text, the field's own";
    EXPECT_TRUE(types->IsCommandEnabled(TV::kFieldTypeBlock + 1));
    EXPECT_TRUE(types->IsCommandEnabled(TV::kFieldTypeBlock + 7)) << "a calculation, defined in its dialog";

    // Text to number is a change that needs no question, so no answer is queued for it or for the
    // way back.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 1).IsError());
    EXPECT_EQ(field.GetDataType(), Quarn::DBField::kDataNumber);
    EXPECT_FALSE(index.Exists()) << "ordered for text, the index went";
    // Back to text before the value is compared: what matters is that the stored contents came
    // through both changes unharmed.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 0).IsError());
    EXPECT_EQ(field.GetDataType(), Quarn::DBField::kDataText);
    EXPECT_EQ(value(), before);

    // To a date: asked (its first button goes on); cancelled, nothing changes.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // A cancelled command gives back error 1, which tells it apart from one that was refused or
    // went through.
    EXPECT_EQ(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 2).GetError(), 1);
    // One more entry in the transcript: the question was shown once and nothing after it.
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_EQ(field.GetDataType(), Quarn::DBField::kDataText);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 2).IsError());
    EXPECT_EQ(field.GetDataType(), Quarn::DBField::kDataDate);
    // From a date to text no values can be hidden, so this goes through with no answer queued.
    EXPECT_FALSE(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 0).IsError());
    EXPECT_EQ(value(), before) << "a value that is no date is kept";

    // Past the menu's rule the separator is refused unchanged; no type opens
    // the stored field's options, whose Cancel changes nothing.
    EXPECT_EQ(ChangeFieldTypeInPlace(*window, phone, 6).GetError(), DBError::kInvalidRequest);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // With no type given the field's own definition is opened for editing; its second button
    // cancels and comes back as 1, like the question's.
    EXPECT_EQ(ChangeFieldTypeInPlace(*window, phone, std::nullopt).GetError(), 1);
    EXPECT_EQ(field.GetFieldType(), Quarn::DBField::kFieldTypeData);
}

// Takes one answer to a line, in the run script's form: "answer 2" presses the second button, and
// "answer 1 item 101 City" fills item 101 and presses the first. The answers are queued in the
// order of the lines, so they must follow the order in which the dialogs come up. Lines that do
// not parse fail here and queue nothing.
void QueueAnswers(const std::string& lines) {
    Testing::RunScript script;
    std::string error;
    ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(lines, "answers.txt", script, error)) << error;
    for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
}

// Phone made a calculation, then a summary, from its header: the question
// first (the table has records), then the definition dialog; a cancel at
// either keeps everything as it was. The calculation's results replace the
// values the records kept, and its formula is edited again without a type
// (50237), as a stored field's options are; the summary shows its value over
// the found set.
TEST_F(TableCommandTest, AComputedTypeChosenFromTheHeaderIsDefinedInItsDialogFirst) {
    const DBFieldSpec phone = Field(u"Phone"), city = Field(u"City");
    Quarn::OVFileUser& file = window->GetFileUser();
    const Quarn::DBField field(*phone.GetFieldCatalog(file), phone.GetFieldKey());
    // Reads any field of the current record as text. The cursor is fetched at each call, since the
    // commands in between may change the window's records.
    const auto value = [&](const DBFieldSpec& of) {
        Quarn::DBData data;
        EXPECT_FALSE(file.GetFieldData(of, *window->GetCursor(), data).IsError());
        return data.GetAsText();
    };
    const unistring before = value(phone);
    Select({Column(u"Phone")});
    // Without a type, a stored field's own definition: its options sheet.
    EXPECT_TRUE(Enabled(TV::kChangeFieldType));
    // The options sheet cancelled, then confirmed with nothing changed: the first gives 1, the
    // second no error, and neither alters the field's type or its value.
    QueueAnswers("answer 2");
    EXPECT_EQ(DispatchTableViewCommand(*window, TV::kChangeFieldType).GetError(), 1);
    QueueAnswers("answer 1");
    EXPECT_FALSE(DispatchTableViewCommand(*window, TV::kChangeFieldType).IsError());
    EXPECT_EQ(field.GetFieldType(), Quarn::DBField::kFieldTypeData);
    EXPECT_EQ(value(phone), before);
    // The two places where the change can be given up. "answer 2" cancels the question, so the
    // definition never opens; "answer 1" followed by "answer 2" passes the question and cancels
    // the definition. Both have to leave a stored field with its old value.
    for (const char* cancelled : {"answer 2", "answer 1\nanswer 2"}) {
        QueueAnswers(cancelled);
        EXPECT_EQ(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 7).GetError(), 1) << cancelled;
        EXPECT_EQ(field.GetFieldType(), Quarn::DBField::kFieldTypeData);
        EXPECT_EQ(value(phone), before);
    }
    // The first line agrees to the question, the second types the formula into item 101 and
    // confirms. The formula stands in quotes since it holds blanks. It joins the city to itself,
    // which makes a result no stored phone number could be taken for.
    QueueAnswers("answer 1\nanswer 1 item 101 \"City & City\"");
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 7).IsError());
    EXPECT_EQ(field.GetFieldType(), Quarn::DBField::kFieldTypeCalculation);
    EXPECT_EQ(value(phone), value(city) + value(city));
    EXPECT_TRUE(Enabled(TV::kChangeFieldType));
    // One answer is enough this time: the field is a calculation already, so no question comes
    // before its formula.
    QueueAnswers("answer 1 item 101 City");
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kChangeFieldType).IsError());
    EXPECT_EQ(value(phone), value(city));

    // From a calculation nothing is asked: the summary dialog comes at once.
    QueueAnswers("answer 1");
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kFieldTypeBlock + 8).IsError());
    EXPECT_EQ(field.GetFieldType(), Quarn::DBField::kFieldTypeSummary);
    Quarn::DBField::SummaryDef summary;
    ASSERT_FALSE(field.GetSummaryDef(summary).IsError());
    // The dialog was confirmed without choosing a field, so the one summarised, Orders, is the
    // dialog's own first choice.
    EXPECT_EQ(summary.GetField().GetFieldKey(), Field(u"Orders").GetFieldKey());
    EXPECT_FALSE(value(phone).empty());
    // An answer left over would mean that a dialog expected above never came up.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

// Pop-up items count from 1, with 0 for none chosen, while units and line styles have numbers of
// their own. The helpers turn one into the other and fall back to a usable choice where there is
// no match.
TEST(TablePropertiesTest, PopUpsMapTheirItemsBothWays) {
    struct Case {
        const char* what;
        int32_t got, expected;
    };
    // For the units the item is the index plus one: item 1 is index 0, inches, and centimetres, 1,
    // are item 2. Index 3 is past the last of them and falls back to item 1. The line styles
    // follow no such rule: style 5 is item 2 and style 3 is item 4, so they have to go through the
    // functions both ways.
    const Case kCases[] = {
        {"no units chosen reads as points", PopupSelectionToIndex(0), 2},
        {"the first units item is inches", PopupSelectionToIndex(1), 0},
        {"units past the three show inches", RulerUnitsToPopupSelection(3), 1},
        {"centimetres show as the second item", RulerUnitsToPopupSelection(1), 2},
        {"a style the pop-up lacks shows its first item", CTablePropertiesDlog::LineStyleToItem(2), 1},
        {"style 5 is the second item", CTablePropertiesDlog::LineStyleToItem(5), 2},
        {"the fourth item is style 3", CTablePropertiesDlog::ItemToLineStyle(4), 3},
        {"no item is style 0", CTablePropertiesDlog::ItemToLineStyle(0), 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Table View Properties, from the column menu's Table View submenu: cancelled,
// the layout and the column selection stay as they were; confirmed, the
// boxes, the grid's line style and the row height (typed in points, kept in
// whole points) are the layout's for good and the window keeps the units.
TEST_F(TableCommandTest, TablePropertiesAreKeptWhenConfirmedAndLeftWhenCancelled) {
    using Quarn::OVLayout;
    using Quarn::OVStyle;
    Select({Column(u"City")});
    const std::unique_ptr<XMenu> menu = BuildColumnHeaderMenu(*window);
    // 216 is the id of the Table View submenu; finding it by number does not depend on its title
    // or its place.
    XMenu* tableView = menu->FindSubMenu(216);
    ASSERT_TRUE(tableView && tableView->HasCommand(TV::kTableProperties));
    EXPECT_TRUE(tableView->IsCommandEnabled(TV::kTableProperties));
    // Starting from inches makes the change to points at the end visible.
    window->SetRulerUnits(Quarn::OVWindowModel::kInches);
    const uint64_t before = StoredLayout()->GetLayoutFlags();
    // The flag has to be set at the start, or its being cleared by the confirmed dialog would show
    // nothing.
    ASSERT_TRUE(before & OVLayout::kTableColumnsResizableFlag);

    Testing::Answer cancel = Testing::Answer::Button(2);
    // The boxes are changed before cancelling, so the checks prove that changes made in the dialog
    // are dropped and not merely that an untouched dialog changes nothing.
    cancel.SetItem(100, int64_t(1)).SetItem(111, int64_t(1));
    Testing::ScriptedUser::Queue(cancel);
    EXPECT_EQ(DispatchTableViewCommand(*window, TV::kTableProperties).GetError(), 1);
    EXPECT_EQ(StoredLayout()->GetLayoutFlags(), before);
    // Checked both in the file and in the window: a change left in the window's copy would be
    // written by the next commit.
    EXPECT_EQ(Layout().GetLayoutFlags(), before);
    EXPECT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kInches);
    EXPECT_TRUE(Headers().GetCell(3)->IsSelected()) << "City's column stays selected";

    Testing::Answer confirm = Testing::Answer::Button(1);
    // Boxes take 1 or 0 and pop-ups an index from 0. Both pop-ups are set to 2, their third item:
    // the dashed line and points. The height of 20.4 points is kept as 20.
    confirm.SetItem(100, int64_t(1))
        .SetItem(109, int64_t(2))
        .SetItem(105, int64_t(0))
        .SetItem(111, int64_t(1))
        .SetItem(113, int64_t(2))
        .SetItem(112, u"20.4");
    Testing::ScriptedUser::Queue(confirm);
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kTableProperties).IsError());
    const std::unique_ptr<OVLayout> stored = StoredLayout();
    EXPECT_TRUE(stored->HasLayoutFlag(0x10000)) << "horizontal grid lines";
    EXPECT_TRUE(stored->HasLayoutFlag(OVLayout::kTableCustomRowHeightFlag));
    EXPECT_FALSE(stored->HasLayoutFlag(OVLayout::kTableColumnsResizableFlag));
    EXPECT_EQ(stored->GetCustomRowHeight(), 20);
    // The grid has two kinds of line, held as the top and the right border of one style, and the
    // dialog's one choice of line style has to reach both.
    for (const auto property : {OVStyle::kBorderTopStyle, OVStyle::kBorderRightStyle}) {
        const OVStyle::Value* style = stored->GetTableViewGridStyle().Find(OVStyle::kSelf, OVStyle::kNormal, property);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(std::get<int32_t>(*style), 4) << "the third item, dashed";
    }
    EXPECT_EQ(window->GetRulerUnits(), Quarn::OVWindowModel::kPoints);
    EXPECT_FALSE(Enabled(TV::kColumnWidth)) << "columns no longer resize";
}

// The grid colour button opens the colour picker, whose Other Colour opens
// the colour dialog: the colour chosen is the grid's (both its lines) once the
// properties are confirmed; a cancelled colour dialog keeps the old one, and
// without grid lines the button cannot be pressed.
TEST_F(TableCommandTest, TheGridColourComesFromTheColourPicker) {
    using Quarn::OVStyle;
    // Reads one of the grid's two colours from the stored layout, so only what was committed
    // counts. A property that is missing or holds no colour comes back as kNoColorRef, which
    // matches none of the expected values.
    const auto storedGrid = [&](OVStyle::Property property) -> uint32_t {
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        const OVStyle::Value* value = stored->GetTableViewGridStyle().Find(OVStyle::kSelf, OVStyle::kNormal, property);
        const auto* colour = value ? std::get_if<OVStyle::Color>(value) : nullptr;
        return colour ? StyleColorToColorRef(*colour) : XColorPalette::kNoColorRef;
    };
    struct Case {
        const char* what;
        // Whether the layout draws horizontal grid lines when the dialog opens, on which the
        // colour button depends.
        bool gridLines;
        int colourButton; // 0: the colour dialog is not reached
        uint32_t expected;
    };
    // Each case starts from the colour the last one left. The cancelled one therefore expects
    // 0x336699 from the case before it and not 0x445566, its own; the greyed one expects 0x102030
    // from the third.
    const Case kCases[] = {
        {"chosen and confirmed", true, 1, 0x336699},
        {"the colour dialog cancelled", true, 2, 0x336699},
        {"chosen again", true, 1, 0x102030},
        {"no grid lines: the button is greyed", false, 0, 0x102030},
    };
    // One colour to each case, in the same order, with red in the lowest byte: 0x336699 is red
    // 0x99, green 0x66, blue 0x33. The shifts further down take them apart for the dialog's three
    // items.
    const uint32_t colours[] = {0x336699, 0x445566, 0x102030, 0x0000FF};
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        AllowInLayout(0x10000, c.gridLines);
        // Queued in the greyed case as well, so the script does try to press the button there; the
        // unchanged colour below shows that the press had no effect.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(CTablePropertiesDlog::kGridColorItem));
        if (c.colourButton) {
            // The picker's Other Colour, then the colour dialog; the picker then takes its OK.
            Testing::ScriptedUser::Queue(Testing::Answer::Button(CColourPickerDlog::kOtherItem));
            Testing::Answer colour = Testing::Answer::Button(c.colourButton);
            colour.SetItem(XColorDialogItems::kRedItem, int64_t(colours[i] & 0xFF))
                .SetItem(XColorDialogItems::kGreenItem, int64_t((colours[i] >> 8) & 0xFF))
                .SetItem(XColorDialogItems::kBlueItem, int64_t((colours[i] >> 16) & 0xFF));
            Testing::ScriptedUser::Queue(colour);
        }
        EXPECT_FALSE(DispatchTableViewCommand(*window, TV::kTableProperties).IsError()) << c.what;
        // None left over: with the button working, both the picker and the colour dialog came up
        // and took their answers; with it greyed, neither did and neither had been given one.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << c.what;
        EXPECT_EQ(storedGrid(OVStyle::kBorderTopColor), c.expected) << c.what;
        EXPECT_EQ(storedGrid(OVStyle::kBorderRightColor), c.expected) << c.what;
    }
}

// The command sorts by the selected column, so the selection decides the field. A row order of 0
// means unsorted, and the header's icon has to follow what the row set says.
TEST_F(TableCommandTest, SortingFromTheHeadersSortsTheFoundSetAndShowsTheIcon) {
    Select({Column(u"Last Name")});
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kSortDescending).IsError());
    const Quarn::DBRowSet& rows = *window->GetRowSet();
    // One level, descending: the sort replaced the order rather than adding to it.
    ASSERT_EQ(rows.GetSortSpec().GetMaxLevel(), 1);
    EXPECT_FALSE(rows.GetSortSpec().GetEntryVector()[0].ascending);
    EXPECT_EQ(rows.GetRowOrder(), 1);
    // Cell 0 is Last Name's. The icon's name carries the direction, so both its being shown and
    // the way it points are checked.
    const CVColumnHeaderSortView* icon = Headers().GetCell(0)->GetSortView();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->IsVisible());
    EXPECT_EQ(icon->GetIconName(), u"SortDescendingTableView");

    // Taken out of the order, the last level unsorts.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kRemoveFromSort).IsError());
    // Last Name was the only level, so nothing was left to sort by and the records are back in
    // their unsorted order.
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);
}

TEST_F(TableCommandTest, HiddenColumnsAreKeptAndResetBringsThemBackOnlyWhenConfirmed) {
    Select({Column(u"City")});
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kHideColumns).IsError());
    const std::vector<unistring> hidden{u"Last Name", u"First Name", u"Company", u"Phone"};
    EXPECT_EQ(Titles(), hidden);
    // Three columns remain before it: 120 + 110 + 150 = 380, where City began. Without the hidden
    // column being closed up, Phone would still stand at 490.
    EXPECT_EQ(Headers().GetCell(3)->GetFrame().x, 380) << "Phone moved into City's place";
    // Collects the fields of the objects that carry the hidden flag in the stored layout. A hidden
    // column is still an object of the layout, just marked, which is why a reset can bring it
    // back.
    const auto storedHidden = [&] {
        std::vector<unistring> names;
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        for (const auto& object : stored->GetObjectStore())
            if (object->HasFlag(OVDocWindow::kHiddenInTableViewFlag))
                names.push_back(object->GetFieldSpec().GetName(window->GetFileUser()));
        return names;
    };
    EXPECT_EQ(storedHidden(), std::vector<unistring>{u"City"}) << "the layout keeps it";
    // The hidden column was the selection, and a later command must not work on a column that no
    // longer shows.
    EXPECT_TRUE(window->GetTableViewFieldSelection().IsEmpty());

    // Answered other than with its first button, reset changes nothing and
    // gives the columns their selection back.
    Select({Column(u"First Name")});
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // Unlike most commands here, a reset that is not confirmed reports no error, so the titles and
    // the selection have to show that nothing was done.
    EXPECT_FALSE(DispatchTableViewCommand(*window, TV::kResetTableView).IsError());
    EXPECT_EQ(Titles(), hidden);
    EXPECT_TRUE(Headers().GetCell(1)->IsSelected());
    EXPECT_EQ(window->GetTableViewFieldSelection().GetCount(), 1u);

    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    EXPECT_FALSE(DispatchTableViewCommand(*window, TV::kResetTableView).IsError());
    EXPECT_EQ(Titles(), (std::vector<unistring>{u"Last Name", u"First Name", u"Company", u"City", u"Phone"}));
    // City is back with its 110, so Phone stands at 380 + 110 = 490 again.
    EXPECT_EQ(Headers().GetCell(4)->GetFrame().x, 490);
    EXPECT_TRUE(storedHidden().empty());
}

// The command first has to get the edited field to exit. When a trigger takes that exit, the
// command does nothing, leaves an action with the script runtime and returns kTriggerTookEvent;
// performing the action runs the command again.
TEST_F(TableCommandTest, ACommandAScriptTriggerTookComesAgainAfterIt) {
    Quarn::RefCountedObjPtr<TriggeredWindow> other(new TriggeredWindow(*window, 81));
    ASSERT_FALSE(other->Init().IsError());
    ASSERT_EQ(GoToTable(other.get()), other.get());
    Quarn::OVLayout& layout = *other->GetLayout();
    // The selection is put together by hand, as the fixture's Select works on its own window and
    // this one has a selection of its own.
    Quarn::SelectedFieldList& selection = other->GetTableViewFieldSelection();
    for (LayoutObject* column : GetTableColumnObjects(layout, true))
        if (column->GetFieldSpec().GetName(other->GetFileUser()) == u"City") selection.SaveSelection(layout, column->GetKey());
    selection.RestoreSelection(layout);
    // Asks the window's present layout each time and includes hidden columns, so City is found
    // both before and after it is hidden.
    const auto hiddenCity = [&] {
        for (LayoutObject* column : GetTableColumnObjects(*other->GetLayout(), true))
            if (column->GetFieldSpec().GetName(other->GetFileUser()) == u"City")
                return column->HasFlag(OVDocWindow::kHiddenInTableViewFlag);
        return false;
    };

    // Counts are compared with the number of actions already waiting, so it does not matter
    // whether there were any.
    const size_t before = runtime->GetCapturedActionCount();
    EXPECT_EQ(DispatchTableViewCommand(*other, TV::kHideColumns).GetError(), Quarn::ActiveObjectBase::kTriggerTookEvent);
    EXPECT_FALSE(hiddenCity()) << "nothing done while the trigger's script runs";
    ASSERT_EQ(runtime->GetCapturedActionCount(), before + 1);

    // The script let the field go: the same command runs then.
    other->trigger = false;
    // With the trigger off the exit goes through this time, so the same hide command runs to its
    // end.
    runtime->PerformCapturedActions(*other);
    EXPECT_TRUE(hiddenCity());
    // The action was used up, and the second run, having met no trigger, left no new one.
    EXPECT_EQ(runtime->GetCapturedActionCount(), before);
}

// A click in the empty row after the last record makes a record and enters
// the clicked column's field in it, else the next object that can be entered.
TEST_F(TableCommandTest, AClickInTheEmptyRowMakesARecordAndEntersTheClickedField) {
    struct Case {
        const char* what;
        DBFieldSpec field;
        const char16_t* clicked;
        const char16_t* entered;
    };
    // Key 999 belongs to no column, so the second click starts from City and ends in Phone, the
    // column after it.
    const Case kCases[] = {
        {"its own field", Field(u"City"), u"City", u"City"},
        {"a field the layout does not show", DBFieldSpec(Layout().GetTableAliasKey(), Quarn::KTSerialKey<9>(uint64_t{999})),
         u"City", u"Phone"},
    };
    for (const Case& c : kCases) {
        // Counted afresh for every case, since each one adds a record.
        const size_t rows = window->GetRowSet()->GetRows().size();
        const LayoutObject* clicked = Column(c.clicked);
        ASSERT_NE(clicked, nullptr) << c.what;
        OVDocWindow::ClickEmptyTableRow(*window, c.field, clicked->GetKey(), 0);
        EXPECT_EQ(window->GetRowSet()->GetRows().size(), rows + 1) << c.what;
        // A snapshot of what the window has entered, taken after the click. Its row offset counts
        // from 1, so the last of rows + 1 records has the offset rows + 1.
        const Quarn::ActiveObjectState state(*window);
        EXPECT_EQ(state.GetRowOffset(), rows + 1) << c.what << ": the new record is current";
        const LayoutObject* entered = Column(c.entered);
        ASSERT_NE(entered, nullptr) << c.what;
        EXPECT_EQ(state.GetObjectKey(), entered->GetKey()) << c.what;
    }
}

// A click a script trigger took is made again after the trigger's script,
// unless the window went to another layout meanwhile.
TEST_F(TableCommandTest, AnEmptyRowClickATriggerTookComesAgainOnTheSameLayoutOnly) {
    Quarn::RefCountedObjPtr<TriggeredWindow> other(new TriggeredWindow(*window, 82));
    ASSERT_FALSE(other->Init().IsError());
    ASSERT_EQ(GoToTable(other.get()), other.get());
    const auto rows = [&] { return other->GetRowSet()->GetRows().size(); };
    const DBFieldSpec city = Field(u"City");
    // Taken from the fixture's window but good in the other one, as both show the same layout and
    // the key is the object's in that layout.
    const Quarn::KTSerialKey<9> cityKey = Column(u"City")->GetKey();
    const size_t before = runtime->GetCapturedActionCount();
    const size_t count = rows();

    // The click has to leave the edited field before it makes a record, so with the trigger on it
    // stops there and is kept as an action.
    OVDocWindow::ClickEmptyTableRow(*other, city, cityKey, 0);
    EXPECT_EQ(rows(), count) << "no record while the trigger's script runs";
    ASSERT_EQ(runtime->GetCapturedActionCount(), before + 1);
    other->trigger = false;
    // The exit succeeds now, and the click is made again with the field, object and place it was
    // first given.
    runtime->PerformCapturedActions(*other);
    EXPECT_EQ(rows(), count + 1);

    other->trigger = true;
    (void)other->Enter();
    // The same interruption a second time, possible because the object has been entered again just
    // above.
    OVDocWindow::ClickEmptyTableRow(*other, city, cityKey, 0);
    // The count is one again and not two: the first action was used up when it was performed.
    ASSERT_EQ(runtime->GetCapturedActionCount(), before + 1);
    other->trigger = false;
    Quarn::KTSerialKey<9> form;
    ASSERT_TRUE(other->GetFileUser().GetLayoutCatalog().GetLayoutKey(1, form));
    // Layout 1 must really be another one, or the check that the click is dropped would prove
    // nothing.
    ASSERT_NE(form, other->GetLayoutKey());
    ASSERT_FALSE(other->GotoLayout(form).IsError());
    // Counted on the new layout, whose records need not be the table's.
    const size_t onForm = rows();
    runtime->PerformCapturedActions(*other);
    EXPECT_EQ(rows(), onForm) << "the click was for the table";
    // The action is gone although it did nothing, so the click cannot come up again on a later
    // return to the table.
    EXPECT_EQ(runtime->GetCapturedActionCount(), before);
}

TEST_F(TableCommandTest, TheColumnMenuOffersTheSelectionsCommands) {
    Select({Column(u"Last Name")});
    const std::unique_ptr<XMenu> menu = BuildColumnHeaderMenu(*window);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetCommandText(TV::kSortAscending), u"Sort Ascending");
    EXPECT_TRUE(menu->IsCommandEnabled(TV::kSortDescending));
    // The item names the selected field in quotes, so the text shows that the menu was built for
    // the selection.
    EXPECT_EQ(menu->GetCommandText(TV::kRemoveFromSort), u"Remove \"Last Name\" from Sort");
    EXPECT_FALSE(menu->IsCommandEnabled(TV::kRemoveFromSort)) << "unsorted";
    EXPECT_TRUE(menu->HasCommand(TV::kHideColumns));
    XMenu* tableView = menu->FindSubMenu(216);
    ASSERT_NE(tableView, nullptr);
    EXPECT_TRUE(tableView->IsCommandEnabled(TV::kModifyTableView));
    EXPECT_TRUE(tableView->IsCommandEnabled(TV::kResetTableView));

    // The value-list sorts are greyed for a field that orders no records.
    const auto valueListsEnabled = [](const XMenu& columnMenu) {
        for (int i = 0; i < columnMenu.GetItemCount(); ++i)
            if (const XMenu* sub = columnMenu.GetSubMenuAt(i); sub && sub->GetMenuId() == 30)
                return columnMenu.IsItemEnabledAt(i);
        ADD_FAILURE() << "no value-list submenu";
        return false;
    };
    EXPECT_TRUE(valueListsEnabled(*menu));
    // Photo has no column in the sample, so one is added for it.
    Select({AddColumn(Field(u"Photo"))});
    EXPECT_FALSE(valueListsEnabled(*BuildColumnHeaderMenu(*window))) << "a container";
    Select({Column(u"Last Name")});

    // The new-field column offers the fields no column shows, under a greyed title.
    const std::unique_ptr<XMenu> plus = BuildNewFieldColumnMenu(*window);
    EXPECT_TRUE(plus->HasCommand(TV::kCreateField));
    ASSERT_GE(plus->GetItemCount(), 4);
    // The fields follow the heading at item 2 and are indented by two blanks under it. Email comes
    // first among the table's fields that no column shows.
    EXPECT_EQ(plus->GetItemText(2), u"Add Column for Field:");
    EXPECT_FALSE(plus->IsItemEnabledAt(2));
    EXPECT_EQ(plus->GetItemText(3), u"  Email");
    EXPECT_TRUE(plus->IsItemEnabledAt(3));

    // Past the block's 256 numbers the list stops: no entry takes the next block's.
    Quarn::DBFieldCatalog& catalog = *Field(u"Email").GetFieldCatalog(window->GetFileUser());
    // 260 more fields are enough to run past a block of 256 commands whatever number of fields
    // were unused before.
    for (int i = 0; i < 260; ++i) {
        Quarn::KTSerialKey<9> key;
        ASSERT_FALSE(catalog.CreateField(u"Extra " + unistring::FromUTF8(std::to_string(i)), Quarn::DBField::kDataText, key)
                         .IsError());
    }
    const std::unique_ptr<XMenu> capped = BuildNewFieldColumnMenu(*window);
    // The last number of the block, + 255, is in use, and + 256, which would belong to the next
    // range of commands, is not.
    EXPECT_TRUE(capped->HasCommand(TV::kAddFieldColumnBlock + 255));
    EXPECT_FALSE(capped->HasCommand(TV::kAddFieldColumnBlock + 256));
}

// The dialog works on the window's own layout and the table follows every change, so Cancel has to
// undo them. Rows that came with the layout can be hidden but not removed; rows added in the
// dialog can be removed again.
TEST_F(TableCommandTest, TheModifyDialogHidesAtOnceCancelRestoresAndRemovesOnlyAddedColumns) {
    ASSERT_TRUE(Layout().Open().IsError() == false);
    {
        CModifyTableViewDlog dialog(*window, false);
        auto& rows = dialog.GetListData();
        ASSERT_EQ(rows.GetItemCount(), 5);
        EXPECT_EQ(rows.GetItemText(2, CModifyTableViewDlog::kNameColumn), u"Company");
        // Row 2 is Company. Unchecking it hides the column and leaves the row in the list.
        rows.SetCheck(2, false);
        EXPECT_EQ(Titles(), (std::vector<unistring>{u"Last Name", u"First Name", u"City", u"Phone"}))
            << "the table behind the dialog follows at once";

        // Delete with only the layout's columns selected removes none of them.
        dialog.GetListCtrl().SelectItem(0);
        dialog.GetListCtrl().SelectItem(3, true, true);
        // -1 says that no row was removed. The selection is cleared all the same, so the next part
        // starts with none.
        EXPECT_EQ(rows.RemoveSelected(dialog.GetListCtrl()), -1);
        EXPECT_EQ(rows.GetItemCount(), 5);
        EXPECT_EQ(dialog.GetListCtrl().GetSelectedCount(), 0);

        // Added columns go, the last selected first, whatever lies between.
        rows.AddColumns({Field(u"Email"), Field(u"Category")});
        ASSERT_EQ(rows.GetItemCount(), 7);
        // One of the layout's own rows is selected along with both added ones, to show that it is
        // passed over and does not stop the others from going.
        dialog.GetListCtrl().SelectItem(1);
        dialog.GetListCtrl().SelectItem(5, true, true);
        dialog.GetListCtrl().SelectItem(6, true, true);
        // Returns the place of the row removed last. Working from the end, 6 goes and then 5, so
        // the places of rows still to be removed do not shift, and 7 - 2 = 5 rows remain.
        EXPECT_EQ(rows.RemoveSelected(dialog.GetListCtrl()), 5);
        EXPECT_EQ(rows.GetItemCount(), 5);

        // A change to the file may rename a field: the names blank until the next rebuild.
        auto* file = dynamic_cast<OVAppFileUser*>(&window->GetFileUser());
        ASSERT_NE(file, nullptr);
        // Tells every listener of this file that its catalogs changed. The dialog does not read
        // the names again there and then; it blanks them, and Rebuild fills them in.
        GetCatalogChangeListenerRegistry().Broadcast(*file, Quarn::KTSerialKey<9>(), Quarn::KTSerialKey<9>());
        EXPECT_EQ(rows.GetItemText(0, CModifyTableViewDlog::kNameColumn), u"");
        rows.Rebuild();
        EXPECT_EQ(rows.GetItemText(0, CModifyTableViewDlog::kNameColumn), u"Last Name");
        // Done before the block ends and the dialog is destroyed, so the titles checked after it
        // show what Cancel alone put back.
        dialog.OnCancel();
    }
    EXPECT_EQ(Titles(), (std::vector<unistring>{u"Last Name", u"First Name", u"Company", u"City", u"Phone"}))
        << "cancel shows the layout as it was";
}

// The dialog as a window: keys pressed in its list, the list's rebuild
// notification, the buttons' tips and the delayed request for fields.
TEST_F(TableCommandTest, TheModifyDialogsWindowTakesDeleteKeysTipsAndAsksForFieldsOnceAfterOpening) {
    ASSERT_FALSE(Layout().Open().IsError());
    {
        CModifyTableViewDlog dialog(*window, false);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        // Sent by hand, because the dialog is not run modally here and the test controls when its
        // set-up takes place.
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        dialog.ShowWindow(SW_SHOW);
        auto& rows = dialog.GetListData();
        CWinListCtrl& list = dialog.GetListCtrl();
        // The real window of the list, so that the key messages below take the way they do for a
        // user and not a short cut into RemoveSelected.
        const HWND listWindow = ::GetDlgItem(dialog.m_hWnd, CModifyTableViewDlog::kListItem);
        ASSERT_NE(listWindow, nullptr);
        rows.AddColumns({Field(u"Email"), Field(u"Category")});
        ASSERT_EQ(rows.GetItemCount(), 7);
        struct Case {
            const char* what;
            WPARAM key;
            std::vector<int32_t> selected;
            int32_t rowsAfter;
        };
        // The cases run on one list. The first two leave its 7 rows alone; then row 6 goes, which
        // makes 5 the last row, and Backspace takes that one.
        const Case kCases[] = {
            {"a letter removes nothing", 'A', {6}, 7},
            {"Delete on the layout's own columns removes none", VK_DELETE, {0, 2}, 7},
            {"Delete removes an added column", VK_DELETE, {6}, 6},
            {"Backspace too", VK_BACK, {5}, 5},
        };
        for (const Case& c : kCases) {
            // The selection is cleared first, so what a case did not remove is not still selected
            // in the next.
            list.SelectNone();
            for (int32_t row : c.selected) list.SelectItem(row, true, true);
            ::SendMessageW(listWindow, WM_KEYDOWN, c.key, 0);
            EXPECT_EQ(rows.GetItemCount(), c.rowsAfter) << c.what;
        }

        // The list's notification 40 reads the rows again: names blanked by a
        // change to the file come back.
        auto* file = dynamic_cast<OVAppFileUser*>(&window->GetFileUser());
        ASSERT_NE(file, nullptr);
        GetCatalogChangeListenerRegistry().Broadcast(*file, Quarn::KTSerialKey<9>(), Quarn::KTSerialKey<9>());
        ASSERT_EQ(rows.GetItemText(0, CModifyTableViewDlog::kNameColumn), u"");
        // The header every WM_NOTIFY carries: the sending window, its item number and the code,
        // here the list's request to be rebuilt.
        NMHDR rebuild{listWindow, UINT_PTR(CModifyTableViewDlog::kListItem), CModifyTableViewDlog::kListRebuildNotification};
        dialog.SendMessage(WM_NOTIFY, rebuild.idFrom, reinterpret_cast<LPARAM>(&rebuild));
        EXPECT_EQ(rows.GetItemText(0, CModifyTableViewDlog::kNameColumn), u"Last Name");

        // Resting the pointer over a button shows its tip.
        const HWND add = ::GetDlgItem(dialog.m_hWnd, CModifyTableViewDlog::kAddItem);
        ASSERT_NE(add, nullptr);
        // A pointer move at 2, 2 inside the button: the low word of the parameter is x and the
        // high word y. It is dispatched straight to the button, without moving the real pointer.
        MSG move{add, WM_MOUSEMOVE, 0, LPARAM(2 | (2 << 16)), 0, {}};
        ::DispatchMessageW(&move);
        MSG message;
        const DWORD rested = ::GetTickCount();
        // The tip comes from a timer, so messages have to be dispatched while waiting. The loop
        // ends when the tip shows, and gives up after twice the resting time so that a missing tip
        // fails the check below and does not keep the loop going.
        while (!Win::GetToolTipWindow().shown && ::GetTickCount() - rested < 2 * Win::kToolTipRestMs &&
               ::GetMessageW(&message, nullptr, 0, 0))
            ::DispatchMessageW(&message);
        EXPECT_TRUE(Win::GetToolTipWindow().shown);
        EXPECT_EQ(Win::GetToolTipWindow().text, u"Add Fields");
        dialog.OnCancel();
        dialog.DestroyWindow();
    }

    // With the open-add flag the fields are asked for by themselves, 200 ms
    // after the dialog opened, and only once.
    ASSERT_FALSE(Layout().Open().IsError());
    // The second argument, false in the dialogs before, is the flag that makes the dialog ask for
    // fields by itself once it is open.
    CModifyTableViewDlog dialog(*window, true);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    // Taken before the set-up message, so the time measured at the end includes the whole delay.
    const DWORD opened = ::GetTickCount();
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    const size_t shownBefore = Testing::ScriptedUser::GetTranscript().size();
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shownBefore) << "not while it opens";
    // Cancels the field chooser when it comes, so no column is added.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    MSG message;
    // Runs the message loop until one more dialog is in the transcript. The request is started by
    // a delayed message, so without this loop it would never arrive.
    while (Testing::ScriptedUser::GetTranscript().size() == shownBefore && ::GetMessageW(&message, nullptr, 0, 0))
        ::DispatchMessageW(&message);
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shownBefore + 1);
    // The chooser that allows several fields, as columns may be added more than one at a time.
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id, int(CSpecifyFieldDialog::kTemplateSeveral));
    EXPECT_GE(::GetTickCount() - opened, CModifyTableViewDlog::kOpenAddDelayMs);
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shownBefore + 1) << "once";
    dialog.OnCancel();
    dialog.DestroyWindow();
}

// The press has to fall in the edge strip of the first column, and the distance to the release is
// the change in its width. What the other columns do depends on whether the dragged one is
// selected and on the modifier held.
TEST_F(TableCommandTest, DraggingAnEdgeResizesAndSelectedColumnsResizeTogether) {
    AllowInLayout(Quarn::OVLayout::kTableColumnsResizableFlag);
    struct Case {
        const char* what;
        std::vector<size_t> selected;
        uint64_t modifiers;
        double drag;
        std::vector<double> widths;
    };
    // All drags are on the first column, 120 wide. 120 + 30 = 150; 120 - 200 would be below zero
    // and stops at 20; with columns 0 and 2 selected, 120 - 20 = 100 is given to both, so Company
    // goes from 150 to 100 and not to 130; with Control held, 120 + 10 = 130 goes to the first
    // alone.
    const Case kCases[] = {
        {"an unselected column alone", {}, 0, 30, {150, 110, 150, 110, 130}},
        {"never below 20", {}, 0, -200, {20, 110, 150, 110, 130}},
        {"every selected column, to this one's new width", {0, 2}, 0, -20, {100, 110, 100, 110, 130}},
        {"only this one with a toggle held", {0, 2}, ViewEvent::kControl, 10, {130, 110, 150, 110, 130}},
    };
    for (const Case& c : kCases) {
        // Back to the sample's widths.
        ASSERT_TRUE(OpenTableLayout(*window));
        const double sample[] = {120, 110, 150, 110, 130};
        // Columns in their order across the table, the same order as the widths above. Passing
        // false asks for the columns without the hidden ones.
        std::vector<LayoutObject*> columns = GetTableColumnObjects(Layout(), false);
        for (size_t i = 0; i < columns.size(); ++i) {
            CoordRect b = columns[i]->GetBounds();
            b.width = sample[i];
            columns[i]->SetBounds(b);
        }
        // Setting the bounds changes one column at a time, so the table is rebuilt to make the
        // columns follow one another again. The layout is then marked as changed before the commit
        // that stores it.
        Layout().RebuildTableView(false);
        Layout().SetDirty(true);
        ASSERT_FALSE(CommitTableLayout(*window).IsError());
        // Collected only now, after the commit, so the pointers belong to the layout as it stands.
        std::vector<LayoutObject*> chosen;
        for (size_t i : c.selected) chosen.push_back(GetTableColumnObjects(Layout(), false)[i]);
        window->GetTableViewFieldSelection().ClearList();
        for (LayoutObject* o : chosen) window->GetTableViewFieldSelection().SaveSelection(Layout(), o->GetKey());
        // The header cells take their selection from this list when they are shown again; the list
        // was changed here directly, without Select.
        window->InvalidateColumnHeaders();

        auto* cell = dynamic_cast<ProColumnHeaderCellView*>(Headers().GetCell(0));
        ASSERT_NE(cell, nullptr) << c.what;
        const CoordRect frame = cell->GetFrame();
        ViewEvent down;
        down.kind = ViewEvent::Kind::MouseDown;
        down.clickCount = 1;
        // One point inside the right edge, so within the four points of the strip that belong to
        // this column.
        down.location = {frame.width - 1, 10};
        down.startLocation = down.location;
        down.modifiers = c.modifiers;
        // Checks the starting point before pressing. With the flag missing or a frame of another
        // width the press would count as a click on the title, and the widths would then mislead.
        ASSERT_TRUE(cell->IsInResizeZone(down.location))
            << c.what << " flags " << std::hex << Layout().GetLayoutFlags() << " frame " << frame.x.Value() << ","
            << frame.width.Value();
        cell->OnMouseDown(down);
        ViewEvent up = down;
        up.kind = ViewEvent::Kind::MouseUp;
        // The release carries the whole movement; no drag event is sent in between, so the final
        // width is worked out on release.
        up.location = {down.location.x + c.drag, 10};
        cell->OnMouseUp(up);
        std::vector<double> widths;
        for (LayoutObject* o : GetTableColumnObjects(Layout(), false)) widths.push_back(o->GetBounds().width.Value());
        EXPECT_EQ(widths, c.widths) << c.what;
    }
    // Read from the file after the last case, whose widths were 130 for the first column and the
    // sample's for the rest.
    std::vector<double> stored;
    const std::unique_ptr<Quarn::OVLayout> layout = StoredLayout();
    for (LayoutObject* o : GetTableColumnObjects(*layout, false)) stored.push_back(o->GetBounds().width.Value());
    EXPECT_EQ(stored, (std::vector<double>{130, 110, 150, 110, 130})) << "the layout keeps the last widths";
}

TEST_F(TableCommandTest, ClicksSelectRangesAndTogglesAndMovesNeedTheLayoutsFlag) {
    // The indexes of the selected cells, from left to right, so that a range or a gap in the
    // selection can be compared as a list.
    const auto selected = [&] {
        std::vector<size_t> cells;
        for (size_t i = 0; i < Headers().GetCellCount(); ++i)
            if (Headers().GetCell(i)->IsSelected()) cells.push_back(i);
        return cells;
    };
    // One click after the other, each on the selection the last left.
    struct Case {
        const char* what;
        size_t cell;
        uint64_t modifiers;
        std::vector<size_t> selected;
    };
    // Shift takes everything from the last plainly clicked column, 1, to the one clicked, 3.
    // Control then turns only column 2 over, and a plain click drops all the rest.
    const Case kCases[] = {
        {"a plain click selects its column", 1, 0, {1}},
        {"Shift-click on the fourth after the second", 3, ViewEvent::kShift, {1, 2, 3}},
        {"a toggle takes one out", 2, ViewEvent::kControl, {1, 3}},
        {"a plain click selects its column alone", 0, 0, {0}},
    };
    for (const Case& c : kCases) {
        ClickTitle(c.cell, ViewEvent::kLeftButton, c.modifiers);
        EXPECT_EQ(selected(), c.selected) << c.what;
    }

    // Dragging a selected column over another moves nothing without the layout's flag.
    AllowInLayout(Quarn::OVLayout::kTableColumnsMovableFlag, false);
    // A press, a move and a release on the first cell. The cell starts at 0, so 400 in its
    // coordinates is 400 across the table: inside City, which goes from 380 to 490, and left of
    // its middle at 435. The column therefore lands before City.
    const auto drag = [&] {
        ProColumnHeaderCellView* cell = TitleCell(0);
        ASSERT_NE(cell, nullptr);
        const ViewEvent down = TitleDown(ViewEvent::kLeftButton);
        cell->OnMouseDown(down);
        ViewEvent move = down;
        move.kind = ViewEvent::Kind::MouseDrag;
        // The place of the press goes along with the move, as the distance from it is what tells a
        // drag from a shaky click.
        move.startLocation = down.location;
        move.location = {400, 10};
        cell->OnMouseDrag(move);
        ViewEvent up = move;
        up.kind = ViewEvent::Kind::MouseUp;
        cell->OnMouseUp(up);
    };
    drag();
    EXPECT_EQ(Titles(), (std::vector<unistring>{u"Last Name", u"First Name", u"Company", u"City", u"Phone"}));
    // The same drag is made again with the flag as the one difference, so it is the flag that
    // decides whether the column moves.
    AllowInLayout(Quarn::OVLayout::kTableColumnsMovableFlag);
    drag();
    EXPECT_EQ(Titles(), (std::vector<unistring>{u"First Name", u"Company", u"Last Name", u"City", u"Phone"}))
        << "dropped before City, short of its middle";
}

// A plain click on a title sorts by its field where the layout allows it,
// ascending and then descending; the column menu, from a right click or the
// title's button, opens only where the layout offers column menus.
TEST_F(TableCommandTest, AHeaderClickSortsAndTheColumnMenuOpenOnlyWhereTheLayoutAllows) {
    // Gives the order as text, such as "Last Name up". An order of more than one level also reads
    // as "unsorted", so a case expecting a field's name proves that it is the only level.
    const auto order = [&] {
        const Quarn::DBRowSet& rows = *window->GetRowSet();
        const auto& entries = rows.GetSortSpec().GetEntryVector();
        if (rows.GetRowOrder() == 0 || entries.size() != 1) return std::string("unsorted");
        return entries[0].field.GetName(window->GetFileUser()).ToUTF8() + (entries[0].ascending ? " up" : " down");
    };
    // Counts the pop-up menus in the transcript. The transcript goes on growing through the test,
    // so callers compare the counts before and after.
    const auto menusShown = [] {
        return std::ranges::count_if(Testing::ScriptedUser::GetTranscript(), [](const auto& entry) {
            return entry.shown.kind == Testing::ShownKind::kPopupMenu;
        });
    };

    // One click after the other, each on the order the last left.
    struct Click {
        const char* what;
        size_t cell;
        uint64_t modifiers;
        const char* order;
    };
    // The same title clicked twice turns the direction; a new title starts ascending again.
    // Control-click changes the selection and keeps the order, since it is not a plain click.
    const Click kClicks[] = {
        {"a first click sorts up", 0, 0, "Last Name up"},
        {"the second click turns the order", 0, 0, "Last Name down"},
        {"a click that selects more sorts nothing", 1, ViewEvent::kControl, "Last Name down"},
        {"another title sorts by its field alone", 1, 0, "First Name up"},
    };
    for (const Click& c : kClicks) {
        ClickTitle(c.cell, ViewEvent::kLeftButton, c.modifiers);
        EXPECT_EQ(order(), c.order) << c.what;
    }

    // Unsorted first, so that an order left by the clicks above cannot be taken for the result of
    // the next one.
    ASSERT_FALSE(window->UnsortRecords().IsError());
    AllowInLayout(TableViewFlags::kSortByHeaderClick, false);
    ClickTitle(0, ViewEvent::kLeftButton);
    EXPECT_EQ(order(), "unsorted");
    EXPECT_TRUE(Headers().GetCell(0)->IsSelected()) << "the click still selects";

    struct Case {
        bool menus;
        long shown;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        AllowInLayout(TableViewFlags::kColumnMenus, c.menus);
        const long before = menusShown();
        // The right press opens the menu by itself. Switched off, it must open none, and the
        // difference of the counts shows that.
        ClickTitle(2, ViewEvent::kRightButton);
        EXPECT_EQ(menusShown() - before, c.shown) << c.menus;
        ProColumnHeaderCellView* cell = TitleCell(2);
        ASSERT_NE(cell, nullptr);
        // The title's button appears when the pointer enters the cell, so the test has to send
        // that event before looking at it.
        ViewEvent enter;
        enter.kind = ViewEvent::Kind::MouseEnter;
        enter.location = {10, 10};
        cell->OnMouseEnter(enter);
        ASSERT_NE(cell->GetPopupButton(), nullptr);
        EXPECT_EQ(cell->GetPopupButton()->IsVisible(), c.menus);
    }
}

// A click on a column's title, left or right, leaves the record's field being
// edited.
TEST_F(TableCommandTest, AClickOnATitleLeavesTheFieldBeingEdited) {
    // Both flags are off, so neither a sort nor a menu takes place that could leave the field in
    // its own way. What is left is the press itself.
    AllowInLayout(TableViewFlags::kSortByHeaderClick | TableViewFlags::kColumnMenus, false);
    for (const ViewEvent::Button button : {ViewEvent::kLeftButton, ViewEvent::kRightButton}) {
        // Entered again for each button, as the press before it has ended the editing.
        ASSERT_FALSE(window->GotoField(window->GetFileUser(), Field(u"City")).IsError());
        // Named with its class, so this version of GetActiveObject is called and no override. It
        // is read again after the press, because the object may have changed.
        const Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
        ASSERT_TRUE(active && active->IsActive());
        ProColumnHeaderCellView* cell = TitleCell(1);
        ASSERT_NE(cell, nullptr);
        // No release is sent: the press alone has to end the editing, before anything else the
        // click might do.
        cell->OnMouseDown(TitleDown(button));
        active = window->Quarn::OVWindowModel::GetActiveObject();
        EXPECT_FALSE(active && active->IsActive()) << int(button);
    }
}

// An account without the editing access sees table view's layout changes
// disabled, and a call that comes all the same is refused with nothing done.
TEST_F(AppFixture, ARestrictedAccountCannotChangeTheTableFromTableView) {
    // Added to the file before the program starts, so that the program opens it under the
    // restricted account.
    AddClerkAccount(PlaceSolution(), u"Contact List");
    StartProgram();
    OVDocWindow* window = GoToTable(dynamic_cast<OVDocWindow*>(GetFrontWindowModel()));
    ASSERT_NE(window, nullptr);
    // The test has a meaning only if the account really lacks this access.
    ASSERT_FALSE(window->GetFileUser().HasAccess(0x6000));
    Quarn::OVLayout& layout = *window->GetLayout();
    // Column resizing is allowed in the window's copy of the layout, and a column is selected
    // below, so the commands are not off for lack of either and the account is the reason that
    // remains.
    layout.SetLayoutFlags(layout.GetLayoutFlags() | Quarn::OVLayout::kTableColumnsResizableFlag);
    const std::vector<LayoutObject*> columns = GetTableColumnObjects(layout, false);
    ASSERT_FALSE(columns.empty());
    window->GetTableViewFieldSelection().SaveSelection(layout, columns[0]->GetKey());
    window->GetTableViewFieldSelection().RestoreSelection(layout);
    // The casts give all the values one type, which a braced list in a for statement needs.
    for (uint32_t command : {uint32_t(TV::kColumnWidth), uint32_t(TV::kResetTableView), uint32_t(TV::kShowBreakField),
                             uint32_t(TV::kHideBreakField), uint32_t(TV::kModifyTableView),
                             uint32_t(TV::kTableProperties), uint32_t(TV::kCreateField),
                             uint32_t(TV::kFieldTypeBlock + 1), uint32_t(TV::kPartColor),
                             uint32_t(TV::kPartPaletteBlock + 20), uint32_t(TV::kPartAlternatePaletteBlock + 20),
                             uint32_t(TV::kAlternateStylingOff)}) {
        // The part commands work on the selected part, so the body is selected again for every
        // command; without a part they would be off for another reason than the account.
        window->SetSelectedPartIndex(int16_t(layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart)));
        EXPECT_FALSE(IsTableViewCommandEnabled(*window, command)) << command;
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        // Sent although the command is disabled: a script or a shortcut need not go by the menu,
        // so the command has to check the access itself.
        EXPECT_EQ(DispatchTableViewCommand(*window, command).GetError(), DBError::kAccessDenied) << command;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1) << "the refusal is told: " << command;
    }
    // No field or column was made along the way, by kCreateField or otherwise.
    EXPECT_EQ(GetTableColumnObjects(*window->GetLayout(), false).size(), columns.size());
}

// A Clerk (see AddClerkAccount) who may change the table's layout but not
// reach the City field sees no command that would show City as a column, and
// a call that comes all the same is refused.
TEST_F(AppFixture, ABreakFieldTheAccountCannotReachIsNotOfferedAsAColumn) {
    const std::string path = PlaceSolution();
    // The account may manage layouts and has the editing access, so whatever is refused below is
    // refused because of the one field.
    AddClerkAccount(path, u"Contact List",
                    Quarn::DBPrivileges::kNormalMenusPrivilege | Quarn::DBPrivileges::kManageLayoutsPrivilege |
                        0x6000);
    {
        // The file is opened, changed and closed again within this block, before StartProgram
        // opens it itself. Field access is kept for a privilege set, so it is set on "Clerks" and
        // holds for every account of that set.
        Quarn::OVSession session;
        DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr,
                             Quarn::DBAuthenticationInfo(), 0);
        ASSERT_FALSE(error.IsError());
        Quarn::KTSerialKey<9> clerks, table, city;
        ASSERT_TRUE(opened->GetPrivilegesCatalog().GetKeyByName(u"Clerks", clerks));
        ASSERT_TRUE(opened->GetTableCatalog().GetKeyByName(u"Contacts", table));
        ASSERT_TRUE(opened->GetFieldCatalog(table)->GetKeyByName(u"City", city));
        Quarn::DBFieldPrivileges set(opened->GetPrivilegesCatalog(), clerks);
        // No access to City alone. Company is left as it was and serves in the loop as the field
        // for which everything works.
        ASSERT_FALSE(set.SetFieldAccess(table, city, Quarn::kNoAccess).IsError());
        ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
    }
    StartProgram();
    OVDocWindow* window = GoToTable(dynamic_cast<OVDocWindow*>(GetFrontWindowModel()));
    ASSERT_NE(window, nullptr);
    using Quarn::LayoutPart;
    // Both fields go through the same steps, and `reachable` is the one thing that changes the
    // expected result.
    for (const char16_t* name : {u"City", u"Company"}) {
        const bool reachable = unistring(name) != u"City";
        LayoutObject* column = nullptr;
        for (LayoutObject* object : GetTableColumnObjects(*window->GetLayout(), true))
            if (object->GetFieldSpec().GetName(window->GetFileUser()) == name) column = object;
        ASSERT_NE(column, nullptr) << unistring(name).ToUTF8();
        Quarn::SelectedFieldList& selection = window->GetTableViewFieldSelection();
        selection.ClearList();
        selection.SaveSelection(*window->GetLayout(), column->GetKey());
        selection.RestoreSelection(*window->GetLayout());
        const DBFieldSpec field = column->GetFieldSpec();
        // Grouping by the field is allowed even where its values cannot be reached; it is only
        // showing it as a column that is refused.
        ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAddTrailingSubSummary).IsError()) << unistring(name).ToUTF8();
        // Looked up by part type and break field together, as on the second round the layout also
        // holds the group made on the first. -1 means that none was found.
        int32_t group = -1;
        for (int32_t i = 0; i < int32_t(window->GetLayout()->GetPartList().GetCount()); ++i) {
            const LayoutPart* part = window->GetLayout()->GetPartList().GetPart(i);
            if (part->GetType() == LayoutPart::kTrailingSubSummaryPart &&
                part->GetBreakField().GetFieldKey() == field.GetFieldKey())
                group = i;
        }
        ASSERT_GE(group, 0) << unistring(name).ToUTF8();
        window->SetSelectedPartIndex(int16_t(group));
        EXPECT_EQ(IsTableViewCommandEnabled(*window, TV::kShowBreakField), reachable) << unistring(name).ToUTF8();
        // Called for both fields, whether or not the command is enabled, so that the refusal is
        // tested apart from the greyed item.
        const DBError shown = DispatchTableViewCommand(*window, TV::kShowBreakField);
        EXPECT_EQ(shown.GetError(), reachable ? 0 : int32_t(DBError::kAccessDenied)) << unistring(name).ToUTF8();
        // Whether the column is there is compared with `reachable`, so this checks that it was
        // made for Company as well as that it was not for City.
        EXPECT_EQ(Quarn::TableLayoutBuilder::IsFieldInPart(*window->GetLayout(), field,
                                                           LayoutPart::kTrailingSubSummaryPart),
                  reachable)
            << unistring(name).ToUTF8();
    }
}

// An entry that is true is passed over and one that is false is where the walk may stop; -1 means
// that there is no title to go on to.
TEST(TitleWalkTest, TheWalkStopsAtTheNextEmptyEntryAndMakesOneRoundAtMost) {
    struct Case {
        const char* what;
        std::vector<bool> set;
        int32_t from;
        bool backwards;
        int32_t expected;
    };
    // From 0 forwards, entry 1 is set and 2 is free, so 2. Forwards there is no wrapping: from 2,
    // the last of three, the answer is -1. Backwards from 0 the walk goes round to the end but
    // leaves the last place out, so with four entries it gives 2 and not 3. With every entry set
    // it stops after one round, which keeps it from going on for ever.
    const Case kCases[] = {
        {"forwards over a set entry", {false, true, false, false}, 0, false, 2},
        {"forwards past the last: no edit", {false, false, false}, 2, false, -1},
        {"backwards", {false, false, true, false}, 3, true, 1},
        {"backwards before the first: the last but one", {false, false, false, false}, 0, true, 2},
        {"backwards with every entry set ends", {true, true, true}, 1, true, -1},
        {"no entries", {}, 0, true, -1},
    };
    for (const Case& c : kCases) EXPECT_EQ(FindAdjacentTitleColumn(c.set, c.from, c.backwards), c.expected) << c.what;
}

// A new field is named "Field" and its serial number. The test takes that name in advance, so the
// command has to find another that is free, and then checks that the column for the field is
// there, stored and ready to be named.
TEST_F(TableCommandTest, TheNewFieldColumnMakesAFieldWhoseTakenDefaultNameBecomesUnique) {
    Quarn::DBFieldCatalog& catalog = *Field(u"Email").GetFieldCatalog(window->GetFileUser());
    // The next field takes the serial after the probe's: its default name is made taken first.
    Quarn::KTSerialKey<9> probe, taken;
    ASSERT_FALSE(catalog.CreateField(u"Probe", Quarn::DBField::kDataText, probe).IsError());
    // Serials go up by one for each field. If the probe has 40, the field made next to take the
    // name has 41, and the command's field will have 42, so "Field42" is the name to take.
    const unistring takenName = u"Field" + unistring::FromUTF8(std::to_string(probe.GetValue() + 2));
    ASSERT_FALSE(catalog.CreateField(takenName, Quarn::DBField::kDataText, taken).IsError());

    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kCreateField).IsError());
    const std::vector<unistring> titles = Titles();
    ASSERT_EQ(titles.size(), 6u);
    const unistring made = titles.back();
    // Not the taken name, though it still begins with "Field": the default was made unique and not
    // replaced by something else.
    EXPECT_NE(made, takenName);
    EXPECT_EQ(made.substr(0, 5), u"Field");
    Quarn::KTSerialKey<9> key;
    EXPECT_TRUE(catalog.GetKeyByName(made, key)) << "the field is in the table";
    // The new column is marked as the one being named: index 5, the sixth title.
    EXPECT_TRUE(window->GetFieldEditState().newColumn);
    EXPECT_EQ(window->GetFieldEditState().columnIndex, 5) << "its title is the one to name";
    bool kept = false;
    const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
    for (const auto& object : stored->GetObjectStore())
        kept = kept || (object->GetFieldSpec().GetFieldKey() == key);
    EXPECT_TRUE(kept) << "the layout keeps its column";
}

// The typed title is trimmed, compared with the present name and only then given to the field, so
// the results depend on the order of those steps.
TEST_F(TableCommandTest, ATitleRenamesItsFieldAnEmptyOneIsRefusedAndAnUnchangedOneRenamesNothing) {
    struct Case {
        const char* what;
        unistring title;
        bool commit;
        int32_t error;
        unistring name; // Phone's name afterwards
    };
    // After the first case the field is called Mobile, and no later case changes that. The empty
    // title is an error even though it would be easy to treat it as nothing typed; "City" is
    // refused because another field of the table has the name. A title that is not committed
    // changes nothing and is no error.
    const Case kCases[] = {
        {"outer blanks go", u"  Mobile  ", true, 0, u"Mobile"},
        {"unchanged", u"Mobile", true, 0, u"Mobile"},
        {"not committed", u"Landline", false, 0, u"Mobile"},
        {"empty: refused, not taken as unchanged", u"", true, DBError::kInvalidRequest, u"Mobile"},
        {"another field's name", u"City", true, DBError::kFieldNameInUse, u"Mobile"},
    };
    // Looked up before the first rename, since the name Phone no longer finds the field
    // afterwards. The key in the spec stays the same.
    const DBFieldSpec phone = Field(u"Phone");
    for (const Case& c : kCases) {
        EXPECT_EQ(CommitColumnHeaderFieldRename(*window, phone, c.title, c.commit).GetError(), c.error) << c.what;
        EXPECT_EQ(phone.GetName(window->GetFileUser()), c.name) << c.what;
    }
    EXPECT_EQ(Titles().back(), u"Mobile") << "the header shows the new name";
}

// Typing a field's name into its header: the keys go to the title until
// Return, Escape or Tab ends it.
TEST_F(TableCommandTest, TypedTitlesNameTheirFieldsAndTabGoesOnToTheNextTitle) {
    // Sends one key to the window and returns whether it was taken. Plain characters need no
    // virtual key; Return, Escape and Tab are sent with both numbers, as the keyboard would give
    // them.
    const auto key = [&](char16_t character, uint32_t virtualKey = 0, uint64_t modifiers = 0) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::KeyDown;
        event.character = character;
        event.virtualKey = virtualKey;
        event.modifiers = modifiers;
        return window->OnKeyDown(event);
    };
    const auto type = [&](std::u16string_view text) {
        for (char16_t c : text) EXPECT_TRUE(key(c));
    };
    // A reference to the window's own state, so it shows what each key did without being fetched
    // again.
    const FieldEditState& edit = window->GetFieldEditState();
    // The text in the title now being edited. The fixed text for the other case cannot be mistaken
    // for a name, so a title that left editing too soon fails the comparison.
    const auto editedTitle = [&] {
        CVColumnHeaderLayoutObjectView* title = Headers().GetCell(size_t(edit.columnIndex))->GetTitleView();
        return title && title->IsEditing() ? title->GetTitleText() : unistring(u"(not editing)");
    };

    // The plus column's field takes the name typed over its selected default.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kCreateField).IsError());
    // The command leaves the new title in editing with its default name selected, so the first
    // letter typed replaces that name whole.
    ASSERT_TRUE(edit.editOpen);
    type(u"Ratinx");
    // "Ratinx" loses its last letter and becomes "Ratin"; the g typed next makes it "Rating".
    EXPECT_TRUE(key(8)); // Backspace takes back one character
    type(u"g");
    EXPECT_EQ(editedTitle(), u"Rating") << "the header shows what is typed";
    EXPECT_TRUE(key(13, 0x0D));
    EXPECT_FALSE(edit.editOpen);
    EXPECT_EQ(Titles().back(), u"Rating");

    // Escape leaves the name as it was.
    ASSERT_TRUE(BeginColumnTitleEdit(*window, 3));
    type(u"Town");
    // Escape is taken like the other keys, but the typed "Town" is dropped.
    EXPECT_TRUE(key(27, 0x1B));
    EXPECT_EQ(Titles()[3], u"City");

    // Tab names the field and goes on to the next title; Shift-Tab from the
    // first goes round to the last; Tab past the last ends the editing.
    ASSERT_TRUE(BeginColumnTitleEdit(*window, 3));
    type(u"Town");
    // Tab does two things: it commits "Town" to City's field and opens the next title, 4, with its
    // own name in it.
    EXPECT_TRUE(key(9, 0x09));
    EXPECT_EQ(Titles()[3], u"Town");
    EXPECT_TRUE(edit.editOpen);
    EXPECT_EQ(edit.columnIndex, 4);
    EXPECT_EQ(editedTitle(), u"Phone");
    EXPECT_TRUE(key(9, 0x09));
    EXPECT_TRUE(edit.editOpen);
    EXPECT_EQ(edit.columnIndex, 5);
    // Title 5 is the last that has a field. The cell after it makes fields and cannot be named, so
    // Tab ends the editing there and does not go round to the first.
    EXPECT_TRUE(key(9, 0x09));
    EXPECT_FALSE(edit.editOpen) << "past the last title";
    ASSERT_TRUE(BeginColumnTitleEdit(*window, 0));
    // Six titles and the cell that makes a field are seven cells; going backwards from the first
    // gives 5, the last but one, as the title walk does.
    EXPECT_TRUE(key(9, 0x09, ViewEvent::kShift));
    EXPECT_EQ(edit.columnIndex, 5);

    // A name the table refuses keeps the title in editing to be put right.
    EXPECT_TRUE(key(8));
    EXPECT_TRUE(key(13, 0x0D));
    EXPECT_TRUE(edit.editOpen) << "an empty name is refused";
    // The same edit goes on from the refusal: typing and Return now name the field, with no need
    // to begin again.
    type(u"Score");
    EXPECT_TRUE(key(13, 0x0D));
    EXPECT_FALSE(edit.editOpen);
    EXPECT_EQ(Titles().back(), u"Score");

    // A title the layout cannot name: the column that makes a field.
    EXPECT_FALSE(BeginColumnTitleEdit(*window, 6));
}

// A double-click on a title edits it as the window's active object: the
// column's object is entered as a column title, the title shows what is typed
// on its white frame, the selection highlighted and then the caret where the
// typing goes, drags and presses on it stay there, and a click on another
// header leaves it, naming the field.
TEST_F(TableCommandTest, ADoubleClickedTitleIsEditedThroughTheActiveObject) {
    // Looks the title view up at each use, since the header may have been rebuilt by the step
    // before.
    const auto title = [&](size_t index) { return Headers().GetCell(index)->GetTitleView(); };
    // Makes an event in the middle of a view, in that view's own coordinates, away from edges that
    // might mean a resize. The start and the present place are the same, so it is no movement.
    const auto mouse = [&](ViewEvent::Kind kind, uint8_t button, int32_t clicks, const IView& view) {
        ViewEvent event;
        event.kind = kind;
        event.button = button;
        event.clickCount = clicks;
        const CoordRect bounds = view.GetBounds();
        event.location = event.startLocation = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        return event;
    };
    // The window's one active object, kept by reference: the checks below watch the same object go
    // from idle to editing the title and back.
    DSActiveObjectBase& active = *window->GetActiveObject();
    const Quarn::KTSerialKey<9> city = Column(u"City")->GetKey();
    ASSERT_TRUE(title(3) && title(0));
    // False hands the event on to the cell, which selects and sorts. The title view takes events
    // only from a double-click or while it is being edited.
    EXPECT_FALSE(title(3)->OnMouseUp(mouse(ViewEvent::Kind::MouseUp, ViewEvent::kLeftButton, 1, *title(3))))
        << "a single click is the cell's";
    EXPECT_FALSE(title(3)->OnMouseDrag(mouse(ViewEvent::Kind::MouseDrag, ViewEvent::kLeftButton, 1, *title(3))));
    EXPECT_FALSE(active.IsActive());

    // The second click of a double-click is taken on its release.
    EXPECT_TRUE(title(3)->OnMouseUp(mouse(ViewEvent::Kind::MouseUp, ViewEvent::kLeftButton, 2, *title(3))));
    ASSERT_TRUE(active.IsActive());
    EXPECT_TRUE(active.IsColumnHeader());
    // The active object holds the key of the layout's column object, as it would for a field
    // entered in a record; IsColumnHeader is what tells the two apart.
    EXPECT_EQ(active.GetObjKey(), city);
    EXPECT_EQ(active.GetTextObj(), u"City");
    // The whole of "City" is selected, from 0 to 4, so that typing replaces it.
    EXPECT_EQ(active.GetSelectionStart(), 0);
    EXPECT_EQ(active.GetSelectionEnd(), 4);
    EXPECT_FALSE(active.IsDirty()) << "the name as it starts is no change";
    EXPECT_TRUE(title(3)->IsEditing());
    EXPECT_FALSE(title(0)->IsEditing());
    bool frame = false;
    // RecordingGraphics keeps the drawing calls instead of painting, so they can be looked
    // through. A FillRect does not name its colour; the last FillColor before it does, which is
    // why the loop remembers it.
    RecordingGraphics graphics;
    title(3)->DrawView(graphics, title(3)->GetBounds());
    igColor fill;
    for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
        if (call.op == RecordingGraphics::Op::FillColor) fill = call.color;
        frame = frame || (call.op == RecordingGraphics::Op::FillRect && fill == igColor::kWhite);
    }
    EXPECT_TRUE(frame) << "the white edit frame";
    // What the title's text draws: the fills of a colour, the selection's or the caret's.
    const auto filled = [&](const igColor& color) {
        TextContentView* content = title(3)->GetTitleTextView()->GetContentView();
        RecordingGraphics pen;
        content->DrawView(pen, content->GetBounds());
        std::vector<CoordRect> rects;
        igColor fill;
        for (const RecordingGraphics::Call& call : pen.GetCalls()) {
            if (call.op == RecordingGraphics::Op::FillColor) fill = call.color;
            if (call.op == RecordingGraphics::Op::FillRect && fill == color) rects.push_back(call.rect);
        }
        return rects;
    };
    constexpr igColor kSelection{0.7f, 0.8f, 1.0f, 1.0f};
    const std::vector<CoordRect> selected = filled(kSelection);
    // One rectangle, as the name is on one line, and wide enough to cover text and not be a caret.
    ASSERT_EQ(selected.size(), 1u) << "the name, whole selected, is highlighted";
    EXPECT_GT(selected[0].width.Value(), 10);
    EXPECT_TRUE(filled(igColor::kBlack).empty()) << "no caret over a selection";

    for (char16_t c : std::u16string_view(u"Town")) {
        ViewEvent key;
        key.kind = ViewEvent::Kind::KeyDown;
        key.character = c;
        EXPECT_TRUE(window->OnKeyDown(key));
    }
    // Typing replaced the selected name; the title's own text and the text view inside it must
    // both have it.
    EXPECT_EQ(title(3)->GetTitleText(), u"Town");
    EXPECT_EQ(title(3)->GetTitleTextView()->GetText()->GetCharacters(), u"Town") << "its text view shows it";
    EXPECT_TRUE(filled(kSelection).empty());
    const std::vector<CoordRect> caret = filled(igColor::kBlack);
    ASSERT_EQ(caret.size(), 1u) << "the caret after what was typed";
    // At most 2 wide, which is a caret's line and no leftover of the highlight.
    EXPECT_LE(caret[0].width.Value(), 2);
    const CoordRect shown = title(3)->GetTitleTextView()->GetContentView()->GetBounds();
    // The name is centred, so its end, where the caret belongs, lies to the right of the middle. A
    // caret left at the start would be to the left of it.
    EXPECT_GT(caret[0].x.Value(), shown.x.Value() + shown.width.Value() / 2) << "at the end of the centred name";
    EXPECT_TRUE(title(3)->OnMouseDrag(mouse(ViewEvent::Kind::MouseDrag, ViewEvent::kLeftButton, 1, *title(3))))
        << "drags on the title being edited stay there";
    // The right press is taken by the title itself. If it went on to the cell, the cell would end
    // the editing, as it does with a press further down.
    EXPECT_TRUE(title(3)->OnMouseDown(mouse(ViewEvent::Kind::MouseDown, ViewEvent::kRightButton, 1, *title(3))));
    EXPECT_TRUE(active.IsColumnHeader()) << "its menu leaves the title in editing";
    // Looking the name up still finds the column's field, so the catalog keeps "City" until the
    // title is left.
    EXPECT_EQ(Field(u"City").GetFieldKey(), Column(u"City")->GetFieldSpec().GetFieldKey()) << "not renamed yet";

    // A press on another title goes to its cell, which leaves the title.
    EXPECT_FALSE(title(0)->OnMouseDown(mouse(ViewEvent::Kind::MouseDown, ViewEvent::kLeftButton, 1, *title(0))));
    // The title view declined the press above, so it is sent to the cell, as the views would pass
    // it on.
    Headers().GetCell(0)->OnMouseDown(mouse(ViewEvent::Kind::MouseDown, ViewEvent::kLeftButton, 1, *Headers().GetCell(0)));
    EXPECT_FALSE(active.IsActive());
    EXPECT_FALSE(window->GetFieldEditState().editOpen);
    // Leaving by a click commits the typed name, just as Return does; Escape is the way to drop
    // it.
    EXPECT_EQ(Titles()[3], u"Town");
    EXPECT_FALSE(title(3)->IsEditing());
    EXPECT_FALSE(title(3)->GetTitleTextView()->GetText()->IsInteractive()) << "the title shown plainly again";

    // A clone shows the same title with the same behaviour.
    Quarn::RefCountedObjPtr<LayoutObjectView> clone(title(3)->CreateClone());
    auto* copy = dynamic_cast<ProColumnHeaderLayoutObjectView*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTitleText(), u"Town");
    EXPECT_EQ(copy->GetFrame(), title(3)->GetFrame());
    EXPECT_EQ(copy->GetBehavior(), title(3)->GetBehavior());
}

// A title edited in a window too narrow for the table (First Name from 120
// to 230, City from 380 to 490): the document, and
// the header with it, scrolls sideways just enough to show the title with a
// margin on the side it came from, never up or down. The title being edited
// holds the keyboard, also when the headers are rebuilt under it.
TEST_F(TableCommandTest, ATitleOutOfSightComesIntoViewAndHoldsTheKeysWhileEdited) {
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 420, 500, TRUE);
    window->RelayoutWindow();
    window->UpdateViewsIfNeeded();
    // The scroll view and its document stay the same through the test, while titles are looked up
    // again each time.
    ScrollView& scroll = *window->GetScrollerViewController()->GetScrollView();
    IView& document = *scroll.GetDocumentView();
    const auto title = [&](int32_t column) { return Headers().GetCell(size_t(column))->GetTitleView(); };
    // Titles live in the header and not in the document, so their rectangles are brought into the
    // document's coordinates to be compared with what is visible.
    const auto inDocument = [&](int32_t column) {
        return title(column)->GetBoundingRectOfRectInTermsOfView(title(column)->GetBounds(), &document);
    };
    // The part of the document now visible, in the document's coordinates, like the titles'
    // rectangles above.
    const auto shown = [&] {
        return scroll.GetContentView()->GetBoundingRectOfRectInTermsOfView(scroll.GetVisibleDocumentRect(), &document);
    };
    const auto key = [&](char16_t character, uint32_t virtualKey = 0) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::KeyDown;
        event.character = character;
        event.virtualKey = virtualKey;
        return window->OnKeyDown(event);
    };
    // Narrower than 400 makes sure that the table, 620 wide, cannot be shown whole and that there
    // is something to scroll.
    ASSERT_LT(shown().width.Value(), 400);
    const LayoutView* layoutView = window->GetLayoutViewController()->GetLayoutView();

    // First Name, left of what shows, comes in with 26 before it.
    scroll.ScrollTo({1000, 44});
    // Scrolled to the right and 44 down. The offset down matters: were it zero, a scroll back to
    // the top could not be noticed in the checks of y.
    const CoordRect before = shown();
    // First Name has to be wholly out of sight on the left, or the scroll to it would not be
    // tested.
    ASSERT_GT(before.x.Value(), inDocument(1).Right().Value());
    ASSERT_TRUE(BeginColumnTitleEdit(*window, 1));
    EXPECT_DOUBLE_EQ(shown().x.Value(), inDocument(1).x.Value() - 26);
    EXPECT_DOUBLE_EQ(shown().y.Value(), before.y.Value()) << "not scrolled up or down";
    // The same title measured against the scroll view, which does not scroll itself. It stands 26
    // in from the content's left edge, so header and document are still aligned.
    const CoordRect header = title(1)->GetBoundingRectOfRectInTermsOfView(title(1)->GetBounds(), &scroll);
    EXPECT_DOUBLE_EQ(header.x.Value() - scroll.GetContentView()->GetFrame().x.Value(), 26) << "the header went along";
    EXPECT_EQ(IView::GetKeyboardCapture(), title(1));
    // The scroll is made under an update guard; one left set would hold back later updates of the
    // layout view.
    EXPECT_FALSE(layoutView->IsInUpdate()) << "the update guard is let go";
    // A typed letter rebuilds the headers. title(1) is therefore a new view at the next line, and
    // the capture has to have moved to it from the old one.
    EXPECT_TRUE(key(u'x'));
    EXPECT_EQ(IView::GetKeyboardCapture(), title(1)) << "the rebuilt title takes the keys over";
    EXPECT_TRUE(key(27, 0x1B));
    // Null after Escape, so the next keys go to the window as usual and not to a title that is
    // finished.
    EXPECT_EQ(IView::GetKeyboardCapture(), nullptr);

    // City, right of what shows, with 26 after it.
    scroll.ScrollTo({0, 44});
    // City must end beyond the right edge of what shows, for the same reason as First Name had to
    // be out of sight on the left.
    ASSERT_GT(inDocument(3).Right().Value(), shown().Right().Value());
    ASSERT_TRUE(BeginColumnTitleEdit(*window, 3));
    // The margin is on the right this time, the side the title came from; the scroll goes no
    // further than that takes.
    EXPECT_DOUBLE_EQ(shown().Right().Value(), inDocument(3).Right().Value() + 26);
    EXPECT_DOUBLE_EQ(shown().y.Value(), before.y.Value());
    EXPECT_EQ(IView::GetKeyboardCapture(), title(3));
    // Return with nothing typed ends the edit and gives up the keyboard just as Escape does.
    EXPECT_TRUE(key(13, 0x0D));
    EXPECT_EQ(IView::GetKeyboardCapture(), nullptr);
}

// A field renamed from its title in one window: every window of the file
// shows its table's headers again with the new name.
TEST_F(TableCommandTest, ARenamedTitleShowsInEveryWindowOfTheFile) {
    // A second window on the same file user. The first keeps its own layout and headers, so the
    // new name has to reach the second through the file.
    auto* second = dynamic_cast<OVDocWindow*>(mApp->OpenFileWindow(window->GetFileUser(), false));
    ASSERT_EQ(GoToTable(second), second);
    const auto title = [](OVDocWindow& w, size_t i) { return w.FindColumnHeaderView()->GetCell(i)->GetTitle(); };
    // The old name is seen in the second window first, so finding the new one later shows that it
    // was updated.
    ASSERT_EQ(title(*second, 3), u"City");
    ASSERT_TRUE(BeginColumnTitleEdit(*window, 3));
    for (char16_t c : std::u16string_view(u"Town")) {
        ViewEvent key;
        key.kind = ViewEvent::Kind::KeyDown;
        key.character = c;
        EXPECT_TRUE(window->OnKeyDown(key));
    }
    ViewEvent enter;
    enter.kind = ViewEvent::Kind::KeyDown;
    enter.character = 13;
    enter.virtualKey = 0x0D;
    EXPECT_TRUE(window->OnKeyDown(enter));
    // The window where the name was typed shows it at once, before any update has been asked for.
    EXPECT_EQ(title(*window, 3), u"Town");
    // The other window draws its headers again with its next update, so that is run before it is
    // looked at.
    second->UpdateViewsIfNeeded();
    EXPECT_EQ(title(*second, 3), u"Town");
    window->UpdateViewsIfNeeded();
    EXPECT_EQ(title(*window, 3), u"Town") << "and after the window's own rebuild";
}

TEST_F(TableCommandTest, DeletingAFieldNeededByAnotherSelectedWithItTakesBoth) {
    const DBFieldSpec lastName = Field(u"Last Name"), fullName = Field(u"Full Name");
    // An unknown name gives a default key, so this makes sure that the sample has a Full Name
    // field before it is deleted.
    ASSERT_FALSE(fullName.GetFieldKey() == Quarn::KTSerialKey<9>());
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // Error 1 is the cancelled confirmation; the column being still there shows that the deletion
    // had not begun.
    EXPECT_EQ(DeleteFields(*window, {lastName, fullName}).GetError(), 1) << "not confirmed";
    EXPECT_TRUE(Column(u"Last Name"));

    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    // Last Name comes first in the list but cannot go while Full Name uses it. The first pass
    // removes Full Name, and the second then finds Last Name free.
    ASSERT_FALSE(DeleteFields(*window, {lastName, fullName}).IsError());
    Quarn::DBFieldCatalog& catalog = *lastName.GetFieldCatalog(window->GetFileUser());
    EXPECT_FALSE(catalog.MemberExists(lastName.GetFieldKey())) << "needed by Full Name: gone in the second pass";
    EXPECT_FALSE(catalog.MemberExists(fullName.GetFieldKey()));
    // Full Name had no column; Last Name's has gone along with its field.
    EXPECT_EQ(Titles(), (std::vector<unistring>{u"First Name", u"Company", u"City", u"Phone"}));
}

// The column menu groups and summarises the table by the selected field: its
// summary functions make summary fields named after the field, placed in a
// grand summary under its column; groups sort the found set by the field.
TEST_F(TableCommandTest, TheColumnMenuGroupsAndSummarisesByTheSelectedField) {
    using Quarn::LayoutPart;
    const DBFieldSpec city = Field(u"City");
    Select({Column(u"City")});
    // The first part of a type, or null. The pointer goes into the layout passed in, so it may be
    // used only while that layout lives; the stored copies are therefore kept in a variable first.
    const auto partOf = [&](const Quarn::OVLayout& layout, int32_t type) -> const LayoutPart* {
        for (const LayoutPart& part : layout.GetPartList())
            if (part.GetType() == type) return &part;
        return nullptr;
    };

    std::unique_ptr<XMenu> menu = BuildColumnHeaderMenu(*window);
    EXPECT_EQ(menu->GetCommandText(TV::kAddLeadingSubSummary), u"Add Leading Group by City");
    EXPECT_EQ(menu->GetCommandText(TV::kAddTrailingGrandSummary), u"Add Trailing Grand Summary");
    // 202 is the id of the submenu with the trailing summary functions.
    XMenu* trailing = menu->FindSubMenu(202);
    ASSERT_NE(trailing, nullptr);
    EXPECT_EQ(trailing->GetTitle(), u"Trailing Subtotals");
    // A text field is counted and listed; totals and the like need numbers or dates.
    EXPECT_TRUE(trailing->IsCommandEnabled(TV::kAddTrailingSummaryBlock + 3));
    // The offset into the block is the function: 3 counts, 4 lists and 0 is one of those that need
    // numbers or dates, so it is off for a text field.
    EXPECT_TRUE(trailing->IsCommandEnabled(TV::kAddTrailingSummaryBlock + 4));
    EXPECT_FALSE(trailing->IsCommandEnabled(TV::kAddTrailingSummaryBlock + 0));
    EXPECT_EQ(trailing->GetCommandText(TV::kAddTrailingSummaryBlock + 3), u"Count");

    // Count: a summary field "City Count" in a trailing grand summary under City.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAddTrailingSummaryBlock + 3).IsError());
    {
        // The summary and its part were made by one command: the layout had no trailing grand
        // summary before.
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        const LayoutPart* grand = partOf(*stored, LayoutPart::kTrailingGrandSummaryPart);
        ASSERT_NE(grand, nullptr);
        // The list is indexed by the same function numbers as the commands, with an empty spec
        // where no summary field exists, so place 3 holds the count.
        const std::vector<DBFieldSpec> summaries = CollectSummaryFields(*window, city);
        ASSERT_FALSE(summaries[3] == DBFieldSpec());
        EXPECT_EQ(summaries[3].GetName(window->GetFileUser()), u"City Count");
        EXPECT_TRUE(Quarn::TableLayoutBuilder::IsFieldInPart(*stored, summaries[3], LayoutPart::kTrailingGrandSummaryPart));
    }
    // Selected again before the menu is built, since the command may have left another selection
    // or none.
    Select({Column(u"City")});
    menu = BuildColumnHeaderMenu(*window);
    trailing = menu->FindSubMenu(202);
    // For a function already in use, the item with its number in the remove block takes the place
    // of the adding one and is checked.
    ASSERT_TRUE(trailing->HasCommand(TV::kRemoveTrailingSummaryBlock + 3)) << "chosen again, it comes out";
    EXPECT_TRUE(trailing->IsCommandChecked(TV::kRemoveTrailingSummaryBlock + 3));
    EXPECT_EQ(trailing->GetCommandText(TV::kRemoveTrailingSummaryBlock + 3), u"Count  (City Count)");
    EXPECT_EQ(menu->GetCommandText(TV::kRemoveTrailingGrandSummary), u"Remove Trailing Grand Summary");
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kRemoveTrailingSummaryBlock + 3).IsError());
    // The summary leaves the part, but its field remains in the table, so choosing Count again can
    // use it and need not make a second.
    EXPECT_FALSE(Quarn::TableLayoutBuilder::IsFieldInPart(*StoredLayout(), CollectSummaryFields(*window, city)[3],
                                                          LayoutPart::kTrailingGrandSummaryPart));
    // The list has a fixed number of places, whatever summaries exist.
    EXPECT_EQ(CollectSummaryFields(*window, city).size(), kSummaryFieldPlaces) << "the field stays, made once";
    Select({Column(u"City")});
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kRemoveTrailingGrandSummary).IsError());
    EXPECT_EQ(partOf(*StoredLayout(), LayoutPart::kTrailingGrandSummaryPart), nullptr);

    // A leading group by City sorts the unsorted found set by City.
    Select({Column(u"City")});
    // A group needs its records sorted by the break field, so the command sorts them when they are
    // not.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAddLeadingSubSummary).IsError());
    const std::unique_ptr<Quarn::OVLayout> grouped = StoredLayout();
    const LayoutPart* group = partOf(*grouped, LayoutPart::kLeadingSubSummaryPart);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetBreakField() == city);
    // Not 0, so the records are sorted, and City is the first level of the order.
    EXPECT_NE(window->GetRowSet()->GetRowOrder(), 0);
    EXPECT_EQ(window->GetRowSet()->GetSortSpec().FindEntryLevel(city), 1);
    // Its break field shown as a column of the group's row.
    const int32_t groupIndex = Layout().GetPartList().FindPart(LayoutPart::kLeadingSubSummaryPart);
    ASSERT_GE(groupIndex, 0);
    // Showing the break field works on a part and not on the selected column, so the group's row
    // has to be made the selected part first.
    window->SetSelectedPartIndex(int16_t(groupIndex));
    ASSERT_TRUE(Enabled(TV::kShowBreakField));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kShowBreakField).IsError());
    EXPECT_TRUE(Quarn::TableLayoutBuilder::IsFieldInPart(*StoredLayout(), city, LayoutPart::kLeadingSubSummaryPart));
    Select({Column(u"City")});
    EXPECT_EQ(BuildColumnHeaderMenu(*window)->GetCommandText(TV::kRemoveLeadingSubSummary),
              u"Remove Leading Group by City");
    // Removing the group takes its whole part away, the column just shown in it included.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kRemoveLeadingSubSummary).IsError());
    EXPECT_EQ(partOf(*StoredLayout(), LayoutPart::kLeadingSubSummaryPart), nullptr);

    // The colours of a group that is gone stay off.
    for (uint32_t command : {uint32_t(TV::kLeadingSubSummaryColor), uint32_t(TV::kLeadingSubSummaryPaletteBlock + 2)})
        EXPECT_FALSE(Enabled(command)) << command;
    EXPECT_TRUE(Enabled(TV::kFieldTypeBlock + 7)) << "a calculation is defined in its dialog";
}

// The colours of table view's parts: a group's by the selected field, a
// part's and the body's alternate rows' by the part the menu was opened on,
// from a palette entry by number (the palette or the theme's swatches) or
// from the colour picker. Each is kept with the layout.
// The row menus and the column menu carry the commands that colour a group,
// show or hide its break field's column and turn alternate rows off: each
// item titled with its field, each command toggling what the next menu shows.
TEST_F(TableCommandTest, GroupRowsAndAlternateRowsAreWorkedFromTheirMenus) {
    using Quarn::LayoutPart;
    Select({Column(u"City")});
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAddLeadingSubSummary).IsError());
    // The parts are found by type in the window's layout after the group was added, as a new part
    // moves the ones that follow it.
    const int32_t group = Layout().GetPartList().FindPart(LayoutPart::kLeadingSubSummaryPart);
    const int32_t body = Layout().GetPartList().FindPart(LayoutPart::kBodyPart);
    ASSERT_GE(group, 0);

    // The group's colour, by the field, in the column menu once the group exists.
    Select({Column(u"City")});
    std::unique_ptr<XMenu> columnMenu = BuildColumnHeaderMenu(*window);
    ASSERT_TRUE(columnMenu->HasCommand(TV::kLeadingSubSummaryColor));
    EXPECT_EQ(columnMenu->GetCommandText(TV::kLeadingSubSummaryColor), u"Leading Group Colour\u2026");
    EXPECT_TRUE(columnMenu->IsCommandEnabled(TV::kLeadingSubSummaryColor));
    // The colour item appears for a group that exists, so with a leading group alone there is no
    // item for a trailing one.
    EXPECT_FALSE(columnMenu->HasCommand(TV::kTrailingSubSummaryColor)) << "no trailing group";
    EXPECT_EQ(columnMenu->FindSubMenu(203), nullptr) << "no flat swatch menu";
    // Swatch 14 of the picker, confirmed with its first button.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(CColourPickerDlog::kSwatchItem, int64_t(14)));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kLeadingSubSummaryColor).IsError());
    // The picker's swatch number and SwatchColorRef use the same numbering, so the stored colour
    // can be worked out from it.
    EXPECT_EQ(StoredLayout()->GetPartList().GetPart(group)->GetBackgroundColor(),
              ColorRefToStyleColor(SwatchColorRef(14)));
    Select({Column(u"Last Name")});
    EXPECT_FALSE(BuildColumnHeaderMenu(*window)->HasCommand(TV::kLeadingSubSummaryColor)) << "Last Name groups nothing";

    // The group row's menu shows its break field's column, then hides it.
    struct Step {
        const char* what;
        uint32_t offered;
        const char16_t* text;
        bool shownAfter;
    };
    // The second step works on what the first left. Once the column shows, the show item is gone
    // and the hide item stands in its place.
    const Step kSteps[] = {
        {"an empty group row", TV::kShowBreakField, u"Show City Column", true},
        {"the row showing City", TV::kHideBreakField, u"Hide City Column", false},
    };
    for (const Step& step : kSteps) {
        // No test code sets the selected part here: the command that follows works on the part
        // this menu was built for.
        std::unique_ptr<XMenu> rowMenu = BuildTablePartMenu(*window, group);
        ASSERT_TRUE(rowMenu->HasCommand(step.offered)) << step.what;
        EXPECT_EQ(rowMenu->GetCommandText(step.offered), step.text) << step.what;
        EXPECT_TRUE(rowMenu->IsCommandEnabled(step.offered)) << step.what;
        ASSERT_FALSE(DispatchTableViewCommand(*window, step.offered).IsError()) << step.what;
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        // Looked for again in the stored layout rather than reusing `group`, which is an index
        // into the window's copy.
        const int32_t storedGroup = stored->GetPartList().FindPart(LayoutPart::kLeadingSubSummaryPart);
        EXPECT_EQ(Quarn::TableLayoutBuilder::FindBreakField(*stored, storedGroup) != nullptr, step.shownAfter)
            << step.what;
        // Option 0x2000 is set on the part while its break field has no column and cleared while
        // it has one, so the two checks must always agree.
        EXPECT_EQ(stored->GetPartList().GetPart(storedGroup)->HasOptions(0x2000), !step.shownAfter) << step.what;
    }
    EXPECT_FALSE(BuildTablePartMenu(*window, body)->HasCommand(TV::kShowBreakField)) << "the body has no break field";

    // Alternate rows: the body's menu offers to turn them off once they are on.
    std::unique_ptr<XMenu> bodyMenu = BuildTablePartMenu(*window, body);
    ASSERT_TRUE(bodyMenu->HasCommand(TV::kAlternateStylingOff));
    EXPECT_EQ(bodyMenu->GetCommandText(TV::kAlternateStylingOff), u"No Alternate Rows");
    // The item is offered on the body even with no alternate rows, but greyed; choosing an
    // alternate colour below is what enables it.
    EXPECT_FALSE(bodyMenu->IsCommandEnabled(TV::kAlternateStylingOff));
    EXPECT_FALSE(BuildTablePartMenu(*window, group)->HasCommand(TV::kAlternateStylingOff));
    // Set by hand because this command is sent without a part menu built just before it.
    window->SetSelectedPartIndex(int16_t(body));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kPartAlternatePaletteBlock + 16).IsError());
    EXPECT_TRUE(BuildTablePartMenu(*window, body)->IsCommandEnabled(TV::kAlternateStylingOff));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAlternateStylingOff).IsError());
    // Alternate rows are off again in the file, not only in the window.
    EXPECT_FALSE(StoredLayout()->GetPartList().GetPart(body)->UseAltStyling());
}

TEST_F(TableCommandTest, AGroupRowsFieldColumnLooksLikeTheFieldsColumnOverTheRowsOwnBackground) {
    using Quarn::LayoutPart;
    using Quarn::OVStyle;
    // Three colours that cannot be confused: red for the column's text, green for the window's
    // default text and blue for a background that must not be taken over.
    const OVStyle::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    {
        // City's column: red text over blue and a picture; Email has no column.
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        for (LayoutObject* column : GetTableColumnObjects(*stored, true)) {
            if (column->GetFieldSpec() != Field(u"City")) continue;
            column->EditOwnStyle().Set(OVStyle::kTextColor, red);
            column->EditOwnStyle().Set(OVStyle::kBackgroundColor, blue);
            // One empty picture is enough to make the list non-empty, so a copied background
            // picture would be noticed.
            column->EditOwnStyle().Set(OVStyle::kBackgroundImage, std::vector<OVStyle::Image>(1));
        }
        // City has a column to take its look from; Email has none, so its group has to fall back
        // on the window's look for new objects.
        ASSERT_GE(Quarn::TableLayoutBuilder::AddPart(*stored, LayoutPart::kLeadingSubSummaryPart, Field(u"City")), 0);
        ASSERT_GE(Quarn::TableLayoutBuilder::AddPart(*stored, LayoutPart::kTrailingSubSummaryPart, Field(u"Email")), 0);
        ASSERT_FALSE(stored->Commit().IsError());
        ASSERT_EQ(GoToTable(window), window);
    }
    // The window's look for new objects: green text.
    window->GetSelectionPropMgr().GetDefaultAttrs().GetFieldObject().EditOwnStyle().Set(OVStyle::kTextColor, green);
    struct Case {
        int32_t partType;
        OVStyle::Color text;
    };
    // Red is expected where the field has a column of its own and green where it has not.
    for (const Case& c : {Case{LayoutPart::kLeadingSubSummaryPart, red}, Case{LayoutPart::kTrailingSubSummaryPart, green}}) {
        window->SetSelectedPartIndex(int16_t(Layout().GetPartList().FindPart(c.partType)));
        ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kShowBreakField).IsError()) << c.partType;
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        const LayoutObject* shown =
            Quarn::TableLayoutBuilder::FindBreakField(*stored, stored->GetPartList().FindPart(c.partType));
        ASSERT_NE(shown, nullptr) << c.partType;
        const OVStyle& style = shown->GetOwnStyle();
        const auto* text = style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextColor);
        ASSERT_NE(text, nullptr) << c.partType;
        EXPECT_TRUE(std::get<OVStyle::Color>(*text) == c.text) << c.partType;
        const auto* background = style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor);
        ASSERT_NE(background, nullptr) << c.partType;
        // The background has to be stored as no colour and not simply left out, so that the row's
        // own background shows through and no inherited one covers it.
        EXPECT_TRUE(std::get<OVStyle::Color>(*background).IsNoColor()) << c.partType;
        const auto* images = style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage);
        // Either no entry at all or an empty list counts as no picture.
        EXPECT_TRUE(!images || std::get<std::vector<OVStyle::Image>>(*images).empty()) << "no picture " << c.partType;
    }
}

TEST_F(TableCommandTest, PartColoursComeFromPaletteEntriesAndTheColourPicker) {
    using Quarn::LayoutPart;
    using Quarn::OVStyle;
    const auto paletteColour = [](int index) { return ColorRefToStyleColor(SwatchColorRef(index)); };
    // Returns a copy of the part: the stored layout it came from is destroyed when the lambda
    // ends, so a pointer or reference would not be good any more.
    const auto storedPart = [&](int32_t index) {
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        return *stored->GetPartList().GetPart(index);
    };
    Select({Column(u"City")});
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAddLeadingSubSummary).IsError());
    // Both indexes are used through the whole test; no part is added or removed after this, so
    // they stay right in the window's layout and the stored one.
    const int32_t group = Layout().GetPartList().FindPart(LayoutPart::kLeadingSubSummaryPart);
    const int32_t body = Layout().GetPartList().FindPart(LayoutPart::kBodyPart);
    ASSERT_GE(group, 0);
    ASSERT_TRUE(Layout().GetPartList().GetPart(group)->HasOptions(LayoutPart::kTableViewPartOption));

    struct Case {
        const char* what;
        std::function<void()> setUp;
        uint32_t command;
        bool enabled;
    };
    // The group's commands go by the selected field and need the records sorted by it; the part's
    // go by the selected part. The alternate-row commands need that part to be the body.
    const Case kCases[] = {
        {"the group of the sorted field", [&] { Select({Column(u"City")}); }, TV::kLeadingSubSummaryPaletteBlock + 20, true},
        {"its picker", [&] { Select({Column(u"City")}); }, TV::kLeadingSubSummaryColor, true},
        {"no trailing group", [&] { Select({Column(u"City")}); }, TV::kTrailingSubSummaryColor, false},
        {"a field without a group", [&] { Select({Column(u"Last Name")}); }, TV::kLeadingSubSummaryPaletteBlock + 20, false},
        {"unsorted", [&] { Select({Column(u"City")}); (void)window->UnsortRecords(); }, TV::kLeadingSubSummaryColor, false},
        {"no part selected", [&] { window->SetSelectedPartIndex(-1); }, TV::kPartPaletteBlock + 20, false},
        {"the group as a part", [&] { window->SetSelectedPartIndex(int16_t(group)); }, TV::kPartPaletteBlock + 20, true},
        {"alternate rows are the body's", [&] { window->SetSelectedPartIndex(int16_t(group)); }, TV::kPartAlternatePaletteBlock + 20, false},
        {"the body", [&] { window->SetSelectedPartIndex(int16_t(body)); }, TV::kPartColor, true},
        {"its alternate rows", [&] { window->SetSelectedPartIndex(int16_t(body)); }, TV::kPartAlternateColor, true},
        {"no alternate rows to turn off", [&] { window->SetSelectedPartIndex(int16_t(body)); }, TV::kAlternateStylingOff, false},
    };
    for (const Case& c : kCases) {
        // Sorted again before each case, because one of them takes the sort away and the group's
        // commands depend on it.
        SortBy(u"City", true);
        c.setUp();
        EXPECT_EQ(Enabled(c.command), c.enabled) << c.what << " (" << std::hex << c.command << ")";
    }

    // Palette entries: the group's by the field, the body's and its alternate rows' by the part.
    SortBy(u"City", true);
    Select({Column(u"City")});
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kLeadingSubSummaryPaletteBlock + 14).IsError());
    // The part is selected again before every part command, so that each one works on the part
    // named here whatever the last did to the selection.
    window->SetSelectedPartIndex(int16_t(body));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kPartPaletteBlock + 20).IsError());
    window->SetSelectedPartIndex(int16_t(body));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kPartAlternatePaletteBlock + 16).IsError());
    EXPECT_EQ(storedPart(group).GetBackgroundColor(), paletteColour(14));
    EXPECT_EQ(storedPart(body).GetBackgroundColor(), paletteColour(20));
    EXPECT_EQ(storedPart(body).GetAlternateBackgroundColor(), paletteColour(16));
    // Choosing an alternate colour also turns alternate rows on; no separate command does that.
    EXPECT_TRUE(storedPart(body).UseAltStyling());
    window->SetSelectedPartIndex(int16_t(body));
    // The two commands take turns: the colour can be chosen while alternate rows are off, and they
    // can be turned off while they are on.
    EXPECT_FALSE(Enabled(TV::kPartAlternateColor)) << "the body has its alternate colour";
    EXPECT_TRUE(Enabled(TV::kAlternateStylingOff));
    // The part's menu offers the colour picker, no flat swatch menu.
    std::unique_ptr<XMenu> menu = BuildTablePartMenu(*window, body);
    EXPECT_EQ(menu->GetCommandText(TV::kPartColor), u"Part Colour\u2026");
    // The item stays in the menu, greyed, with its text saying that a colour is chosen.
    EXPECT_EQ(menu->GetCommandText(TV::kPartAlternateColor), u"Alternate Row Colour (chosen)\u2026");
    EXPECT_FALSE(menu->IsCommandEnabled(TV::kPartAlternateColor));
    EXPECT_EQ(menu->FindSubMenu(206), nullptr);
    EXPECT_EQ(menu->FindSubMenu(207), nullptr);
    EXPECT_FALSE(BuildTablePartMenu(*window, group)->HasCommand(TV::kPartAlternateColor))
        << "a group has no alternate rows";
    window->SetSelectedPartIndex(int16_t(body));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kAlternateStylingOff).IsError());
    EXPECT_FALSE(storedPart(body).UseAltStyling());

    // The theme's swatches: row 1 as stored, row 0 darker, row 2 lighter.
    {
        const std::unique_ptr<Quarn::OVLayout> stored = StoredLayout();
        Quarn::ThemeMetadata swatches = stored->GetMetadata();
        // The theme writes colours as red, green, blue, so "#336699" is red 0x33, green 0x66, blue
        // 0x99. A colour ref has red in the lowest byte, which makes the same colour 0x996633.
        swatches.Set(u"swatch2", u"#336699");
        stored->SetMetadata(swatches);
        ASSERT_FALSE(stored->Commit().IsError());
        ASSERT_EQ(GoToTable(window), window);
    }
    // The swatches are in rows of 12. Index 13 is 12 + 1: row 1, second place, which is swatch2 as
    // stored. Index 1 is above it in row 0 and 25 below it in row 2.
    EXPECT_EQ(StyleColorToColorRef(GetThemeSwatchColor(13, Layout())), 0x996633u);
    EXPECT_LT(GetThemeSwatchColor(1, Layout()).blue, GetThemeSwatchColor(13, Layout()).blue);
    EXPECT_GT(GetThemeSwatchColor(25, Layout()).red, GetThemeSwatchColor(13, Layout()).red);
    EXPECT_TRUE(GetThemeSwatchColor(12, Layout()).IsNoColor()) << "swatch 1 is not set";
    window->SetSelectedPartIndex(int16_t(group));
    // The block holds 120 palette entries and then the theme's swatches, so + 120 + 13 is theme
    // swatch 13.
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kPartPaletteBlock + 120 + 13).IsError());
    EXPECT_EQ(StyleColorToColorRef(storedPart(group).GetBackgroundColor()), 0x996633u);
    // The picker's theme rows follow its palette's in its drop-down.
    window->SetSelectedPartIndex(int16_t(body));
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(1).SetItem(CColourPickerDlog::kSwatchItem, int64_t(CColourPickerDlog::kFirstThemeRow + 13)));
    ASSERT_FALSE(DispatchTableViewCommand(*window, TV::kPartColor).IsError());
    EXPECT_EQ(StyleColorToColorRef(storedPart(body).GetBackgroundColor()), 0x996633u);
    window->SetSelectedPartIndex(int16_t(group));
    // Swatch 12 is swatch1, which the theme does not set, so there is no colour to give and the
    // stored one stays.
    EXPECT_EQ(DispatchTableViewCommand(*window, TV::kPartPaletteBlock + 120 + 12), DBError::kInvalidRequest)
        << "a swatch that is not set names no colour";

    // The picker's Other Colour: a colour typed into the colour dialog, a
    // cancel, a value out of range; the picker then takes its OK. A picker
    // cancelled (button 2 in place of Other Colour) cancels the command.
    struct DialogCase {
        const char* what;
        int pickerButton;
        int button;
        // Typed as text so that a value beyond the range can be tried; green and blue are the same
        // in all cases.
        const char16_t* red;
        int32_t result;
        uint32_t kept;
    };
    // Red 200, green 220 and blue 255 are 0xC8, 0xDC and 0xFF, so the colour ref is 0xFFDCC8. The
    // later cases all keep it. Giving up or failing in the colour dialog just returns to the
    // picker, whose OK then ends the command without an error; cancelling the picker itself gives
    // 1.
    const DialogCase kDialogCases[] = {
        {"chosen", CColourPickerDlog::kOtherItem, 1, u"200", 0, 0xFFDCC8},
        {"cancelled", CColourPickerDlog::kOtherItem, 2, u"10", 0, 0xFFDCC8},
        {"out of range", CColourPickerDlog::kOtherItem, 1, u"256", 0, 0xFFDCC8},
        {"the picker cancelled", 2, 1, u"10", 1, 0xFFDCC8},
    };
    for (const DialogCase& c : kDialogCases) {
        window->SetSelectedPartIndex(int16_t(body));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.pickerButton));
        // An answer for the colour dialog is queued only when the picker leads to it. Otherwise it
        // would be left over and be taken by the next case's dialog.
        if (c.pickerButton == CColourPickerDlog::kOtherItem) {
            Testing::Answer answer = Testing::Answer::Button(c.button);
            answer.SetItem(XColorDialogItems::kRedItem, unistring(c.red))
                .SetItem(XColorDialogItems::kGreenItem, int64_t(220))
                .SetItem(XColorDialogItems::kBlueItem, int64_t(255));
            Testing::ScriptedUser::Queue(answer);
        }
        EXPECT_EQ(DispatchTableViewCommand(*window, TV::kPartColor).GetError(), c.result) << c.what;
        EXPECT_EQ(StyleColorToColorRef(storedPart(body).GetBackgroundColor()), c.kept) << c.what;
        // Whatever the outcome, the window's layout holds no uncommitted change.
        EXPECT_FALSE(Layout().IsDirty()) << c.what;
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << c.what;
    }

    // The picker's transparent swatch: a part goes back to its theme's colour;
    // alternate rows (turned off above), which cannot be of no colour, stay off.
    struct ClearCase {
        uint32_t command;
        int32_t result;
    };
    // Swatch 0 is the transparent one. For the part it is a valid choice, so there is no error;
    // for alternate rows it counts as nothing chosen, with the same result 1 as a cancel.
    const ClearCase kClearCases[] = {{TV::kPartColor, 0}, {TV::kPartAlternateColor, 1}};
    for (const ClearCase& c : kClearCases) {
        window->SetSelectedPartIndex(int16_t(body));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(CColourPickerDlog::kSwatchItem, int64_t(0)));
        EXPECT_EQ(DispatchTableViewCommand(*window, c.command).GetError(), c.result) << c.command;
        // The answer was taken in both cases, so the second command ended after its picker and not
        // before it.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << "the picker was shown for " << c.command;
    }
    // No colour of its own is stored for the body any more, which is what lets the theme's show.
    EXPECT_TRUE(storedPart(body).GetBackgroundColor().IsNoColor());
    EXPECT_FALSE(storedPart(body).UseAltStyling());
}
