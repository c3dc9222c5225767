/*
 * Checks that list controls in a dialog, the row data behind them and the dialog's behaviour stay
 * in step. Control notices and changes of the row data travel through two broadcasters into one
 * Update method, which refreshes the name field and the count line. The dialogs copy what they
 * show into plain members in OnOK, since the tests read the results after DoModal has returned and
 * the controls are gone. Input comes from queued answers, most of them parsed from one line of a
 * run script. The second half does the same for a picker that moves rows between two lists by its
 * buttons.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "platkit/XListData.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVDialog.h"

#include <string>
#include <vector>

using Quarn::DialogItemKind;
using Quarn::DialogTemplate;

namespace {

constexpr uint32_t kListTemplate = 30201;
// The broadcaster in FieldsDialog is given the first and the last of these as a range, so the
// numbers have to run on without a gap and kClearButton has to stay last. The run script lines
// below use the same numbers as text.
enum : int { kListItem = 13, kCountItem = 14, kNameItem = 15, kClearButton = 16 };

DialogTemplate ListTemplate() {
    return {300,
            200,
            "Fields",
            {{kListItem, DialogItemKind::kList, 0, true, true, ""},
             {kCountItem, DialogItemKind::kStatic, 0, true, true, ""},
             {kNameItem, DialogItemKind::kEdit, 0, true, true, ""},
             {kClearButton, DialogItemKind::kButton, 0, true, true, "Clear"},
             {1, DialogItemKind::kDefaultButton, 0, true, true, "OK"},
             {2, DialogItemKind::kButton, 0, true, true, "Cancel"}}};
}

// Rows of field names; the separator row cannot be selected, nor can the last
// row, which is greyed.
class FieldRows : public XListData {
public:
    FieldRows() {
        // Inserting at the current count adds each name at the end, so the rows keep this order:
        // Phone is row 3 and Photo is row 4.
        for (const char16_t* name : {u"First Name", u"Last Name", u"-", u"Phone", u"Photo"})
            InsertItem(GetItemCount(), name);
    }
    bool IsItemSeparator(int32_t row) const override { return GetItemText(row, 0) == u"-"; }
    // The row is fixed by its number, so a name added before Photo would grey another row.
    bool IsItemEnabled(int32_t row) const override { return row != 4; }
};

// The dialog's behaviour: the count line follows the selection, the name
// field shows the selected row, Clear empties the list.
class FieldsBehaviour : public XUIBehavior {
public:
    // In the count text ^1 is the number of rows and ^2 the number selected: one row picked out of
    // five reads "1 of 5 selected".
    FieldsBehaviour(XWndView& view, FieldRows& rows, CWinListCtrl& list)
        : XUIBehavior(view), mRows(rows), mList(list), mCount(view, kCountItem, rows, u"^2 of ^1 selected") {}
    void Update(const XAspect& aspect) override {
        // Notices of two kinds arrive here, so the signature is compared before the cast. A
        // static_cast does no check of its own and would read the wrong type.
        if (aspect.GetSigniture() == XWndNotification::kSigniture) {
            const auto& note = static_cast<const XWndNotification&>(aspect);
            kinds.push_back(note.GetKind());
            if (note.GetControlId() == kListItem) {
                // The search starts after the given row, so -1 starts at the first one. It gives
                // -1 back when no row is selected, and the name field is then emptied.
                const int32_t row = mList.GetNextSelection(-1);
                GetView().SetCtlText(kNameItem, row < 0 ? Quarn::unistring() : mRows.GetItemText(row, 0));
            }
            if (note.GetControlId() == kClearButton) {
                mRows.DeleteAllItems();
                // Deleting the rows does not count as a reload by itself. This call tells the
                // dependents, and as the behaviour is one of them, Update is entered again before
                // this call of it is done.
                mRows.NotifyDependents(XListDataNotification::kReloaded);
            }
        } else if (aspect.GetSigniture() == XListDataAspect::kSigniture) {
            reloads += static_cast<const XListDataAspect&>(aspect).GetType() == XListDataNotification::kReloaded;
        }
        // Runs for both kinds of notice, so the count follows a new selection as well as a change
        // of the rows.
        mCount.UpdateItemCount();
    }
    std::vector<int32_t> kinds;
    int reloads{0};

private:
    // The behaviour keeps references to the rows and the list and owns neither, so both have to
    // outlive it.
    FieldRows& mRows;
    CWinListCtrl& mList;
    XListItemCountDisplay mCount;
};

class FieldsDialog : public COVDialog {
public:
    FieldsDialog() : COVDialog(kListTemplate) {}
    BOOL OnInitDialog() override {
        // The base class goes first, as the list control has to exist before the list can be
        // attached to it.
        const BOOL result = COVDialog::OnInitDialog();
        EXPECT_NE(AttachListCtrl(*this, kListItem, mList), nullptr);
        // The dialog has no item 99, so attaching fails with null. The list must stay attached to
        // its real control after that, as the rest of the dialog goes on using it.
        EXPECT_EQ(AttachListCtrl(*this, 99, mList), nullptr);
        // The behaviour is made before the two broadcasters, because both are given a reference to
        // it.
        mBehaviour = std::make_unique<FieldsBehaviour>(*this, mRows, mList);
        mControls = std::make_unique<XWndBroadcaster>(kListItem, kClearButton, *mBehaviour);
        mListChanges = std::make_unique<XListDataBroadcaster>(mRows, *mBehaviour);
        // The dialog gets a plain pointer and mControls stays the owner.
        AddBroadcaster(mControls.get());
        rowsShown = GetItemRows(kListItem);
        return result;
    }
    // Copies the state while the controls still exist; EndDialog comes last for that reason.
    void OnOK() override {
        selected = mList.GetNextSelection(-1);
        name = GetDlgItemText(kNameItem);
        count = GetDlgItemText(kCountItem);
        kinds = mBehaviour->kinds;
        reloads = mBehaviour->reloads;
        EndDialog(IDOK);
    }

    std::vector<std::u16string> rowsShown;
    // -2 is neither a row nor the -1 for no selection, so a test can tell when OnOK did not run.
    int32_t selected{-2};
    std::u16string name;
    std::u16string count;
    std::vector<int32_t> kinds;
    int reloads{0};

private:
    // Order matters here: the list takes the address of the rows, and destruction runs backwards,
    // so the broadcasters go before the behaviour they tell, and the rows go last.
    FieldRows mRows;
    CWinListCtrl mList{&mRows};
    std::unique_ptr<FieldsBehaviour> mBehaviour;
    std::unique_ptr<XWndBroadcaster> mControls;
    std::unique_ptr<XListDataBroadcaster> mListChanges;
};

class DialogListTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseModule({DialogTest::Template(kListTemplate, ListTemplate())});
    }
};

TEST_F(DialogListTest, ARunScriptsAnswerSelectsTheListControlsRow) {
    struct Case {
        const char* answer;
        int32_t selected;
        const char16_t* name;
        const char16_t* count;
        std::vector<int32_t> kinds;
    };
    // An answer sets its items in the order written and then presses the button. In the second
    // case Note is typed first and the list notice then replaces it with First Name. The kinds
    // also show that a name set by the behaviour itself brings no notice of changed text. Row 9
    // lies past the end and is treated like a row that cannot be selected.
    const Case cases[] = {
        {"answer 1 item 13 3", 3, u"Phone", u"1 of 5 selected", {XWndNotification::kListNotification}},
        {"answer 1 item 15 Note item 13 0", 0, u"First Name", u"1 of 5 selected",
         {XWndNotification::kTextChanged, XWndNotification::kListNotification}},
        // The separator and the greyed row are not taken: nothing is selected.
        {"answer 1 item 13 2", -1, u"", u"0 of 5 selected", {XWndNotification::kListNotification}},
        {"answer 1 item 13 4", -1, u"", u"0 of 5 selected", {XWndNotification::kListNotification}},
        {"answer 1 item 13 9", -1, u"", u"0 of 5 selected", {XWndNotification::kListNotification}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Drops the answers and the transcript of the case before, so each dialog meets just its
        // own script.
        Testing::ScriptedUser::Reset();
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(c.answer, "list.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers)
            Testing::ScriptedUser::Queue(answer);
        FieldsDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.rowsShown,
                  (std::vector<std::u16string>{u"First Name", u"Last Name", u"-", u"Phone", u"Photo"}));
        EXPECT_EQ(dialog.selected, c.selected);
        EXPECT_EQ(dialog.name, c.name);
        EXPECT_EQ(dialog.count, c.count);
        EXPECT_EQ(dialog.kinds, c.kinds);
    }
}

TEST_F(DialogListTest, ButtonsAndListChangesReachTheBehaviour) {
    Testing::ScriptedUser::Queue(Testing::Answer::Button(kClearButton));
    FieldsDialog dialog;
    // Clear does not end the dialog: the default button does, after it.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.kinds, std::vector<int32_t>{XWndNotification::kButtonClicked});
    // Clear deletes all rows but tells the dependents once, so there is one reload and not one for
    // each row.
    EXPECT_EQ(dialog.reloads, 1);
    EXPECT_EQ(dialog.count, u"0 of 0 selected");
}

TEST_F(DialogListTest, AListThatOutlivesItsBroadcasterTellsNobody) {
    FieldRows rows;
    CWinListCtrl list(&rows);
    class Counting : public XUIBehavior {
    public:
        using XUIBehavior::XUIBehavior;
        void Update(const XAspect&) override { ++heard; }
        int heard{0};
    };
    // The dialog is never opened. It is there because a view needs a window object, and the view
    // in turn is what the behaviour is built on.
    CDialog host;
    XWndView view(host);
    Counting behaviour(view);
    {
        // The broadcaster joins the rows' dependents when it is made and leaves them at the end of
        // this block. The notice inside is heard and the one after it is not; a broadcaster left
        // behind would be called after its end.
        XListDataBroadcaster broadcaster(rows, behaviour);
        rows.NotifyDependents(XListDataNotification::kRowsMoved);
    }
    rows.NotifyDependents(XListDataNotification::kRowsMoved);
    EXPECT_EQ(behaviour.heard, 1);
}

} // namespace

namespace {

constexpr uint32_t kPickerTemplate = 30202;
enum : int { kSourceItem = 20, kDestinationItem = 21, kMoveButton = 22, kClearButtonId = 23, kClearAllButton = 24 };

// Fields to pick from (First, Last, City) and the picked ones (Phone).
class PickerDialog : public COVDialog {
public:
    PickerDialog() : COVDialog(kPickerTemplate) {
        for (const char16_t* name : {u"First", u"Last", u"City"})
            mSource.InsertItem(mSource.GetItemCount(), name);
        mDestination.InsertItem(0, u"Phone");
    }
    BOOL OnInitDialog() override {
        // The base class goes first, then Initialize ties the picker to this dialog, and last the
        // picker's own OnInitDialog connects the two lists with its controls.
        const BOOL result = COVDialog::OnInitDialog();
        mPicker.Initialize(*this);
        EXPECT_TRUE(mPicker.OnInitDialog(mSource, mDestination));
        EXPECT_EQ(mPicker.GetOwnerWnd(), static_cast<XWndView*>(this));
        return result;
    }
    void OnOK() override {
        // Writes each list as one line with commas between the rows, the source first. An empty
        // list gives an empty text and still takes its place in the result.
        for (XListData* list : {&mSource, &mDestination}) {
            std::u16string rows;
            for (int32_t row = 0; row < list->GetItemCount(); ++row)
                rows += (row ? u"," : u"") + list->GetItemText(row, 0);
            shown.push_back(rows);
        }
        // One digit for each button in the order Move, Clear, Clear All: "011" means that Move is
        // greyed and the other two can be pressed.
        for (int id : {kMoveButton, kClearButtonId, kClearAllButton})
            enabled += ::IsWindowEnabled(GetDlgItem(id)->m_hWnd) ? u'1' : u'0';
        EndDialog(IDOK);
    }
    std::vector<std::u16string> shown; // source rows, destination rows
    std::u16string enabled;            // Move, Clear, Clear All

private:
    // Both lists are declared before the picker that works on them and so are destroyed after it.
    XListData mSource;
    XListData mDestination;
    XStdListPicker mPicker{kSourceItem, kDestinationItem, kMoveButton, kClearButtonId, kClearAllButton};
};

TEST_F(DialogListTest, APickerInADialogMovesWhatTheUserPicksWithItsButtons) {
    UseModule({DialogTest::Template(
        kPickerTemplate, {400,
                          200,
                          "Pick Fields",
                          {{kSourceItem, DialogItemKind::kList, 0, true, true, ""},
                           {kDestinationItem, DialogItemKind::kList, 0, true, true, ""},
                           {kMoveButton, DialogItemKind::kButton, 0, true, true, "Move"},
                           {kClearButtonId, DialogItemKind::kButton, 0, true, true, "Clear"},
                           {kClearAllButton, DialogItemKind::kButton, 0, true, true, "Clear All"},
                           {1, DialogItemKind::kDefaultButton, 0, true, true, "OK"}}})});
    struct Case {
        const char* answer;
        const char16_t* source;
        const char16_t* destination;
        const char16_t* enabled; // Move, Clear, Clear All once it ran
    };
    // In the first case City, row 2, moves behind Phone. Nothing is selected in the source any
    // more, so Move goes grey, while Clear and Clear All can be pressed. Clearing Phone empties
    // the destination and greys both clear buttons. Pressing 23 with nothing picked changes
    // nothing, whereas 24 needs no selection.
    const Case cases[] = {
        {"answer 22 item 20 2", u"First,Last", u"Phone,City", u"011"},
        // Nothing picked: Move is greyed and cannot be pressed.
        {"answer 22", u"First,Last,City", u"Phone", u"001"},
        // Rows put back stand selected in the source, ready to be moved again.
        {"answer 23 item 21 0", u"First,Last,City,Phone", u"", u"100"},
        {"answer 23", u"First,Last,City", u"Phone", u"001"},
        {"answer 24", u"First,Last,City,Phone", u"", u"100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Testing::ScriptedUser::Reset();
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(c.answer, "picker.txt", script, error)) << error;
        // Each script here holds a single answer, so the first is all there is. Its button does
        // not end the dialog; the default button does afterwards, and OnOK then records the lists
        // and the buttons.
        Testing::ScriptedUser::Queue(script.answers.front());
        PickerDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.shown, (std::vector<std::u16string>{c.source, c.destination}));
        EXPECT_EQ(dialog.enabled, c.enabled);
    }
}

} // namespace
