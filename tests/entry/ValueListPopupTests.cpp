// The value-list drop-down under a field: its rows, its size and place, the
// keys and clicks that close it, what it selects when it opens, and the
// other-value dialog.

#include "DropDownFixture.h"

#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/SpecifyTextDialog.h"
#include "entry/ValueListPopup.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/CWinKeyDownEvent.h"
#include "win/WinKeyState.h"

#include <string>
#include <vector>

namespace {

using Quarn::unistring;

// These are the Win32 virtual-key codes for the keys the cases press. The modifier codes VK_SHIFT,
// VK_CONTROL and VK_MENU used further down come from an included header.
constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_DELETE = 0x2E;

/// The drop-down's rules without its windows: its list control is a plain one
/// and its widest row is as many pixels as the row's text has characters × 7.
class ListOnly : public OVValueListPopupWindow_Base {
public:
    // The base is built first, so its model already exists when the list control is pointed at it.
    // The control is a member of this class and is destroyed before the base, so its pointer to
    // the model never outlives the model.
    ListOnly(Quarn::DBValueListIter* iter, ActiveObject& object)
        : OVValueListPopupWindow_Base(iter, object) {
        mList.SetModel(&GetModel());
    }
    void Redraw(int32_t, int32_t) override {}
    bool CreatePopupWindow(const Quarn::CoordRect&, RECT&, bool&) override { return false; }
    bool CreateListControl(const RECT&, bool) override { return false; }
    void FitToRowHeight(const Quarn::CoordRect&) override {}
    CWinListCtrl* GetListControl() override { return &mList; }
    // Measures only the first `rows` rows and returns 0 when there are none. "Value 40" has 8
    // characters and so measures 56 pixels, which lets the placement cases state exact widths
    // without depending on a font.
    int32_t MeasureWidestItem(int32_t rows) const override {
        int32_t widest = 0;
        for (int32_t row = 0; row < rows; ++row)
            widest = std::max<int32_t>(widest, int32_t(GetModel().GetItemText(row, 0).size()) * 7);
        return widest;
    }
    // A fixed width, so that the cases can add it to the expected right edge when a scroll bar is
    // due.
    int32_t GetScrollBarWidth() const override { return 16; }
    // Stands in for the row height a real list control would supply. ComputePlacement works in
    // rows, so a test sets this before asking for a placement.
    void SetRowHeight(int32_t height) { SetRowHeightValue(height); }

protected:
    // Nothing to destroy: the two Create methods above make no window, and the list control is a
    // plain member.
    void DestroyWindows() override {}

private:
    CWinListCtrl mList;
};

/// A value list of its own for the tests, its values given.
class ValueListPopupTest : public DropDownFixture {
protected:
    // The reset comes after the fixture's own set-up, so that answers queued or windows shown on
    // the way there do not count in the test.
    void SetUp() override {
        DropDownFixture::SetUp();
        Testing::ScriptedUser::Reset();
    }
    // Creates a new list in the open file's catalog on each call and returns an iterator over it.
    // The running number gives each list a name of its own ("Test 1", "Test 2"). The check is an
    // EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    Quarn::DBValueListIter* MakeIter(const std::vector<unistring>& values) {
        Quarn::KTSerialKey<9> key;
        auto& catalog = Window()->GetFileUser().GetValueListCatalog();
        EXPECT_FALSE(
            catalog.CreateValueList(u"Test " + unistring::FromNumber(++mLists), values, key).IsError());
        // The fixture keeps a counted reference, so the raw pointer handed back stays valid while
        // the test body runs.
        mIters.emplace_back(new Quarn::DBValueListIter(Quarn::DBValueList(catalog, key)));
        return mIters.back().get();
    }
    // Makes the named field the active object, which the lists are then built on. An ASSERT that
    // fails here leaves only this helper; the calling test goes on with the failure recorded.
    void Enter(const char16_t* name) {
        const Quarn::LayoutObject* object = Field(name);
        ASSERT_NE(object, nullptr);
        ASSERT_FALSE(Window()->GotoObject(object->GetKey()).IsError());
    }
    // The event carries the key alone. Modifiers that are to be held with it are set through
    // Testing::KeyState around the call.
    static CWinKeyDownEvent Key(UINT virtualKey) { return CWinKeyDownEvent(WM_KEYDOWN, virtualKey, 0); }

    // Numbers the lists made in one test, both "Test n" and "Menu n". GoogleTest builds a new
    // fixture object for each test, so the count starts at 0 again.
    int mLists{0};
    std::vector<Quarn::RefCountedObjPtr<Quarn::DBValueListIter>> mIters;
};

// Build takes the number of values, then whether to add the show-all, other-value and edit-list
// rows, which follow in that order. With 3 values in rows 0 to 2, the special rows land on 3, 4
// and 5. The dash takes up a row of its own and keeps its text, so it counts towards the positions
// after it.
TEST_F(ValueListPopupTest, RowsAreTheValuesThenTheSpecialRowsAndADashIsASeparator) {
    Enter(u"Category");
    OVValueDataListData model(MakeIter({u"Friend", u"-", u"Partner"}));
    model.Build(3, true, true, true);
    ASSERT_EQ(model.GetItemCount(), 6);
    EXPECT_EQ(model.GetShowAllRow(), 3);
    EXPECT_EQ(model.GetOtherValueRow(), 4);
    EXPECT_EQ(model.GetEditListRow(), 5);
    const unistring expected[] = {u"Friend",
                                  u"-",
                                  u"Partner",
                                  Quarn::DBResource::GetResourceString(329, 879),
                                  Quarn::DBResource::GetResourceString(129, 68),
                                  Quarn::DBResource::GetResourceString(329, 878)};
    for (int32_t row = 0; row < 6; ++row) {
        // Without this check a resource string that failed to load would be empty on both sides,
        // and the comparison below would still pass.
        EXPECT_FALSE(expected[row].empty());
        EXPECT_EQ(model.GetItemText(row, 0), expected[row]) << row;
        EXPECT_EQ(model.GetItemText(row, 1), u"") << row;
        EXPECT_EQ(model.IsItemSeparator(row), row == 1) << row;
    }
    // The depth must be back at zero once building and reading are over.
    EXPECT_EQ(model.GetCallbackDepth(), 0);

    // Without the special rows only the values are listed.
    model.Build(3, false, false, false);
    EXPECT_EQ(model.GetItemCount(), 3);
    // A row that was not asked for is reported as -1, which no real row can equal.
    EXPECT_EQ(model.GetOtherValueRow(), -1);
}

// The width is the widest text plus 12 pixels, plus 16 with a scroll bar, but at least the field's
// width and at most the area's. The list starts 2 pixels below the field: 120 + 2 = 122, and 5
// rows of 20 end at 222. Five rows are shown even for one or two values.
TEST_F(ValueListPopupTest, SizeAndPlaceFollowTheValuesTheFieldAndTheArea) {
    Enter(u"Category");
    std::vector<unistring> forty;
    for (int i = 1; i <= 40; ++i)
        forty.push_back(u"Value " + unistring::FromNumber(i));
    const unistring wide(200, u'w'); // 1,400 pixels
    struct Case {
        const char* what;
        std::vector<unistring> values;
        RECT area;
        RECT anchor;
        int32_t rows;
        bool scrollBar;
        RECT expected;
    };
    // In the second case 56 + 12 + 16 = 84 is wider than the 50-pixel field, so the right edge is
    // 184; ten rows are the most shown, though the 478 pixels below would hold 23. In the third,
    // 1,400 pixels are cut to 800 and the left edge moves to 0. In the last, 522 + 100 passes 600,
    // so the list ends at 500 - 2 = 498 and starts at 398.
    const Case cases[] = {
        {"2 values: 5 rows, no scroll bar, as wide as the field",
         {u"A", u"B"},
         {0, 0, 800, 600},
         {100, 100, 300, 120},
         5,
         false,
         {100, 122, 300, 222}},
        {"40 values in 600 pixels: 10 rows and a scroll bar",
         forty,
         {0, 0, 800, 600},
         {100, 100, 150, 120},
         10,
         true,
         {100, 122, 100 + 8 * 7 + 12 + 16, 322}},
        {"a very long value: up to the area's width",
         {wide},
         {0, 0, 800, 600},
         {100, 100, 300, 120},
         5,
         false,
         {0, 122, 800, 222}},
        {"no room below: above the field",
         {u"A", u"B"},
         {0, 0, 800, 600},
         {100, 500, 300, 520},
         5,
         false,
         {100, 398, 300, 498}},
    };
    for (const Case& c : cases) {
        ListOnly list(MakeIter(c.values), Active());
        // The rows must be built before the placement is computed, since both the row count and
        // the widest text come from the model.
        list.GetModel().Build(int32_t(c.values.size()), false, false, false);
        list.SetRowHeight(20);
        const auto placed = list.ComputePlacement(c.area, c.anchor);
        EXPECT_EQ(placed.rows, c.rows) << c.what;
        EXPECT_EQ(placed.scrollBar, c.scrollBar) << c.what;
        EXPECT_EQ(placed.rect.left, c.expected.left) << c.what;
        EXPECT_EQ(placed.rect.top, c.expected.top) << c.what;
        EXPECT_EQ(placed.rect.right, c.expected.right) << c.what;
        EXPECT_EQ(placed.rect.bottom, c.expected.bottom) << c.what;
    }
}

// The key handler does not close the list itself. It sets a flag on the active object for the idle
// pass, and leaves the exit move and any event to replay in the list. No idle pass runs here, so
// all three can be read straight after the call.
TEST_F(ValueListPopupTest, KeysCloseThroughTheIdlePassWithTheirMoveAndTheKeyToReplay) {
    Enter(u"Category");
    struct Case {
        const char* what;
        UINT key;
        std::vector<int> held;
        int32_t move;
        bool keepsEvent;
        // The selection is what a close would commit, so a key that must not commit has to clear
        // it.
        bool keepsSelection;
        bool tabMoves = false;
    };
    const Case cases[] = {
        {"Return commits and moves on", VK_RETURN, {}, kPopupNextObject, false, true},
        {"Shift+Return moves back", VK_RETURN, {VK_SHIFT}, kPopupPreviousObject, false, true},
        {"Control+Return stays", VK_RETURN, {VK_CONTROL}, kPopupStay, false, true},
        {"Alt+Return stays", VK_RETURN, {VK_MENU}, kPopupStay, false, true},
        {"Escape drops the choice", VK_ESCAPE, {}, kPopupStay, false, false},
        {"Backspace closes and is replayed", VK_BACK, {}, kPopupStay, true, false},
        {"Delete closes and is replayed", VK_DELETE, {}, kPopupStay, true, false},
        {"Tab closes, not replayed without the field's Tab option", VK_TAB, {}, kPopupStay, false, false},
        {"Tab closes and is replayed with it", VK_TAB, {}, kPopupStay, true, false, true},
    };
    Quarn::FieldLayoutObject* field = Active().GetFieldLayoutObj();
    ASSERT_NE(field, nullptr);
    const uint32_t flags = field->GetFieldFlags();
    for (const Case& c : cases) {
        // The field object is shared by all the cases, so the option is set or cleared explicitly
        // each time rather than left as the case before had it.
        field->SetFieldFlags(c.tabMoves ? flags | Quarn::FieldLayoutObject::kTabMovesFlag
                                        : flags & ~Quarn::FieldLayoutObject::kTabMovesFlag);
        ListOnly list(MakeIter({u"A", u"B"}), Active());
        list.GetModel().Build(2, false, false, false);
        // One row is selected beforehand, so that a count of 0 afterwards proves the key dropped
        // the choice.
        list.GetListControl()->SelectItem(1);
        // Cleared for each case, because the active object outlives the list; otherwise the flag
        // left by the previous key would satisfy the check.
        Active().SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, false);
        for (int key : c.held)
            Testing::KeyState::SetDown(key, true);
        list.OnListKeyDown(Key(c.key));
        // Released before the checks, so that a held modifier cannot reach the next case.
        for (int key : c.held)
            Testing::KeyState::SetDown(key, false);
        EXPECT_TRUE(Active().HasFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag)) << c.what;
        EXPECT_EQ(list.GetExitMove(), c.move) << c.what;
        // Taking the input hands over the events kept for the field: one for a key to be replayed,
        // none for a key the list used up.
        EXPECT_EQ(list.TakePendingInput().size(), c.keepsEvent ? 1u : 0u) << c.what;
        EXPECT_EQ(list.GetListControl()->GetSelectedCount(), c.keepsSelection ? 1 : 0) << c.what;
    }
    field->SetFieldFlags(flags);
    // The lists are gone by now, so no request to close one may be left for a later idle pass.
    Active().SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, false);
}

// A fast typist's keys and characters come back to back, before the idle
// pass that closes the list: the field gets every one of them, in order.
TEST_F(ValueListPopupTest, KeysTypedBeforeTheListClosesReachTheFieldInOrder) {
    using Testing::Input;
    struct Case {
        const char* what;
        std::vector<Input> typed;
        const char16_t* value;
    };
    // The text starts as "Customer" with the caret after it. Case one: "Custome", "Customexy",
    // "Customex". In case two Escape only closes the list, so both characters are appended. In
    // case three the character beyond U+FFFF takes two UTF-16 units, and a single Backspace must
    // remove both, leaving "Custome" before the z.
    const Case cases[] = {
        {"backspace, characters, backspace", {Input::Key(VK_BACK), Input::Type(u"xy"), Input::Key(VK_BACK)},
         u"Customex"},
        {"escape, then characters", {Input::Key(VK_ESCAPE), Input::Type(u"s!")}, u"Customers!"},
        {"backspace, a character beyond U+FFFF, backspace, a character",
         {Input::Key(VK_BACK), Input::Type(u"\U0001F600"), Input::Key(VK_BACK), Input::Type(u"z")}, u"Customez"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ClickInto(u"Category")) << c.what;
        ASSERT_FALSE(Active().SetText(u"Customer").IsError()) << c.what;
        // An empty range at 8, the length of "Customer", puts the caret at the end, where the
        // expected values assume the typing happens.
        ASSERT_FALSE(Active().SelectTextRange(8, 8).IsError()) << c.what;
        auto* list = dynamic_cast<OVValueListPopupWindow_Base*>(Active().GetDropDownWindow());
        ASSERT_NE(list, nullptr) << c.what;
        ASSERT_TRUE(list->IsVisible()) << c.what;
        // Everything is queued before any of it is played, which is what puts the later keys ahead
        // of the idle pass.
        for (const Input& input : c.typed)
            Testing::ScriptedUser::QueueInput(input);
        PlayUserThenIdle();
        // The active object has let go of the window here, so `list` must not be used from this
        // point on.
        EXPECT_EQ(Active().GetDropDownWindow(), nullptr) << c.what;
        EXPECT_EQ(Active().GetTextObj(), c.value) << c.what;
        // Drops the edit, so that the next case clicks into the field afresh and gets a new list.
        ASSERT_FALSE(Window()->Abort().IsError()) << c.what;
    }
}

// OnListClick is given only the modifiers, so the row clicked is the one already selected. With
// two values and no other-value row, show-all is row 2 and edit-values is row 3.
TEST_F(ValueListPopupTest, ClicksWithControlOrShiftOnlySelectAndSpecialRowsNeverMoveOn) {
    Enter(u"Category");
    struct Case {
        const char* what;
        bool shift, control, alt;
        int32_t row;
        bool closes;
        int32_t move;
    };
    const Case cases[] = {
        {"a plain click commits and moves on", false, false, false, 0, true, kPopupNextObject},
        {"Alt+click commits and stays", false, false, true, 0, true, kPopupStay},
        {"Control+click only selects", false, true, false, 0, false, kPopupStay},
        {"Shift+click only selects", true, false, false, 0, false, kPopupStay},
        {"a click on the edit-values row stays", false, false, false, 3, true, kPopupStay},
        {"a click on the show-all row stays", false, false, false, 2, true, kPopupStay},
    };
    for (const Case& c : cases) {
        // A new list for each case starts with no exit move, so kPopupStay in the cases that do
        // not close means that the click set none.
        ListOnly list(MakeIter({u"A", u"B"}), Active());
        list.GetModel().Build(2, true, false, true);
        list.GetListControl()->SelectItem(c.row);
        Active().SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, false);
        list.OnListClick(c.shift, c.control, c.alt);
        EXPECT_EQ(Active().HasFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag), c.closes) << c.what;
        EXPECT_EQ(list.GetExitMove(), c.move) << c.what;
    }
    Active().SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, false);
}

// Refresh splits the field's text at each carriage return and selects the row of every value
// found. Values not found share the other-value row, which is row 3 after A, B and C: "C\rZ"
// selects 2 for C and 3 for Z.
TEST_F(ValueListPopupTest, OpensWithTheFieldsValuesSelectedAndAnyOtherOnTheOtherValueRow) {
    Enter(u"Category");
    struct Case {
        const char* what;
        unistring text;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {"a value of the list", u"B", {1}},
        {"two values, one a line", u"A\rC", {0, 2}},
        {"a value outside the list", u"Z", {3}},
        {"one in, one outside", u"C\rZ", {2, 3}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(Active().SetText(c.text).IsError());
        ListOnly list(MakeIter({u"A", u"B", u"C"}), Active());
        list.GetModel().Build(3, false, true, false);
        list.Refresh();
        std::vector<int32_t> selected;
        // Starting at -1 asks for the first selected row, and a negative result ends the walk, so
        // the rows come out in ascending order.
        for (int32_t row = list.GetListControl()->GetNextSelection(-1); row >= 0;
             row = list.GetListControl()->GetNextSelection(row))
            selected.push_back(row);
        EXPECT_EQ(selected, c.selected) << c.what;
    }
}

TEST_F(ValueListPopupTest, ChosenValuesAreWrittenAllOrNone) {
    const Quarn::LayoutObject* object = Field(u"Category");
    ASSERT_NE(object, nullptr);
    Quarn::KTSerialKey<9> key;
    auto& catalog = Window()->GetFileUser().GetValueListCatalog();
    ASSERT_FALSE(catalog.CreateValueList(u"Chosen", {u"A", u"B", u"C"}, key).IsError());
    Enter(u"Category");
    Quarn::FieldLayoutObject* field = Active().GetFieldLayoutObj();
    ASSERT_NE(field, nullptr);
    field->SetValueListKey(key);
    // The field keeps an iterator over its value list, so it is reset after the key changes; the
    // same is done below after the list's values change.
    Active().ResetValueListIter();
    const unistring before = Active().GetTextObj();

    // The list lost its last value while it was shown: nothing is written.
    Active().OpenDropDown(true);
    auto* window = dynamic_cast<OVValueListPopupWindow_Base*>(Active().GetDropDownWindow());
    ASSERT_NE(window, nullptr);
    // The two extra arguments add the row to the selection instead of replacing it, so A and C end
    // up selected together.
    window->GetListControl()->SelectItem(0, true, true);
    window->GetListControl()->SelectItem(2, true, true);
    // Row 2 is still selected in the open list, but its value C no longer exists. A could still be
    // written, yet must not be without C.
    ASSERT_FALSE(Quarn::DBValueList(catalog, key).SetCustomValues({u"A", u"B"}).IsError());
    Active().ResetValueListIter();
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    // The result is true here as well as in the successful commit below, so it does not tell
    // whether anything was written; the field's text and the alert do.
    EXPECT_TRUE(Active().CommitDropDownSelection());
    EXPECT_EQ(Active().GetTextObj(), before);
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kAlert);
    Active().ClosePopupWindow(false, false);

    // Both values are there: both are written, one a line.
    Active().OpenDropDown(true);
    // Closing and opening again makes the earlier pointer stale, so the window is fetched anew.
    window = dynamic_cast<OVValueListPopupWindow_Base*>(Active().GetDropDownWindow());
    ASSERT_NE(window, nullptr);
    // Opening may already have selected rows to match the field's text. They are cleared so that
    // exactly A and B are committed.
    window->GetListControl()->SelectNone();
    window->GetListControl()->SelectItem(0, true, true);
    window->GetListControl()->SelectItem(1, true, true);
    EXPECT_TRUE(Active().CommitDropDownSelection());
    EXPECT_EQ(Active().GetTextObj(), u"A\rB");
    Active().ClosePopupWindow(false, false);
    EXPECT_EQ(Active().GetDropDownWindow(), nullptr);
}

// The other-value row's dialog: the record must take an edit before it
// opens; it shows the field's text, at most 30,000 characters of it, and what
// it holds on OK becomes the field's one value whether the list holds it or not.
TEST_F(ValueListPopupTest, TheOtherValueDialogNeedsWriteAccessAndKeepsAtMost30000Characters) {
    struct Case {
        const char* what;
        const char16_t* field;
        unistring held; // the field's text first; empty: as the record has it
        unistring typed; // empty: the dialog's text is left as it opened
        bool opens;
        unistring written;
    };
    // 30,001 characters, one past the limit: the cut must keep the y and lose only the z.
    const unistring longText = unistring(29999, u'x') + u"yz";
    const Case cases[] = {
        {"a value the list does not hold", u"Category", u"", u"Zed", true, u"Zed"},
        {"a field's text past the limit is cut", u"Category", longText, u"", true, longText.substr(0, 30000)},
        {"a field that takes no edit", u"Full Name", u"", u"Zed", false, u""},
    };
    for (const Case& c : cases) {
        Enter(c.field);
        if (!c.held.empty()) {
            ASSERT_FALSE(Active().SetText(c.held).IsError()) << c.what;
        }
        // Read after any held text is set, so that it is what a refused dialog must leave in
        // place.
        const unistring before = Active().GetTextObj();
        Testing::Answer answer = Testing::Answer::Button(1);
        // With no text item in the answer, OK returns what the dialog itself loaded, which is how
        // the second case sees the cut.
        if (!c.typed.empty()) answer.SetItem(CSpecifyTextDlog::kTextItem, c.typed);
        Testing::ScriptedUser::Queue(answer);
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        const int result = RunSpecifyTextDialog(Active());
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        // Exactly one thing is shown in every case: the dialog, or an alert in its place.
        ASSERT_EQ(transcript.size(), shown + 1) << c.what;
        if (c.opens) {
            EXPECT_EQ(result, IDOK) << c.what;
            EXPECT_EQ(transcript.back().shown.id, CSpecifyTextDlog::kTemplate) << c.what;
            EXPECT_EQ(Active().GetTextObj(), c.written) << c.what;
        } else {
            EXPECT_NE(result, IDOK) << c.what;
            EXPECT_EQ(transcript.back().shown.kind, Testing::ShownKind::kAlert) << c.what;
            EXPECT_EQ(Active().GetTextObj(), before) << c.what;
            // The queued answer was meant for a dialog that never opened, so the script is cleared
            // before another case could pick it up.
            Testing::ScriptedUser::Reset();
        }
    }
}

// A pop-up-menu field opens its menu when clicked into: the values (a "-"
// parts them), the rows its options add, the field's values checked, or only
// the greyed "no values" text for an empty list; the item chosen is written.
TEST_F(ValueListPopupTest, APopUpMenuFieldClickedIntoShowsItsValuesAndWritesTheChoice) {
    using FieldObject = Quarn::FieldLayoutObject;
    const unistring other = Quarn::DBResource::GetResourceString(129, 68);
    const unistring edit = Quarn::DBResource::GetResourceString(329, 878);
    struct Case {
        const char* what;
        std::vector<unistring> values;
        uint32_t flags;
        const char16_t* choice;
        unistring menu;
        unistring written;
    };
    // The expected menu text joins the items with " | " and leaves out the dash, which is no item
    // of its own. The empty list has nothing to choose, so no answer is queued and the field keeps
    // "Customer".
    const Case cases[] = {
        {"an empty list", {}, 0, nullptr, Quarn::DBResource::GetResourceString(129, 69), u"Customer"},
        {"values and both rows", {u"Red", u"-", u"Blue"}, FieldObject::kOtherValueFlag | FieldObject::kEditValuesFlag,
         u"Blue",
         u"Red | Blue | " + other + u" | " + edit, u"Blue"},
    };
    const Quarn::LayoutObject* category = Field(u"Category");
    ASSERT_NE(category, nullptr);
    for (const Case& c : cases) {
        Quarn::KTSerialKey<9> key;
        auto& catalog = Window()->GetFileUser().GetValueListCatalog();
        ASSERT_FALSE(catalog.CreateValueList(u"Menu " + unistring::FromNumber(++mLists), c.values, key).IsError());
        // Ends the editing begun by the previous case before the field is changed, so that the
        // click below enters it anew.
        ASSERT_FALSE(Window()->CommitRecord().IsError()) << c.what;
        for (const auto& object : Window()->GetLayout()->GetObjectStore())
            if (auto* field = dynamic_cast<FieldObject*>(object.get()); field && field->GetKey() == category->GetKey()) {
                field->SetDisplayType(FieldObject::kPopUpMenu);
                field->SetValueListKey(key);
                // Replaces all the field's flags, so a case has just the extra rows it names.
                field->SetFieldFlags(c.flags);
            }
        // Queued before the click, because the menu opens and is answered while ClickInto runs.
        if (c.choice) Testing::ScriptedUser::Queue(Testing::Answer::Choice(c.choice));
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        ASSERT_NO_FATAL_FAILURE(ClickInto(u"Category")) << c.what;
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(transcript.size(), shown + 1) << c.what;
        EXPECT_EQ(transcript.back().shown.kind, Testing::ShownKind::kPopupMenu) << c.what;
        EXPECT_EQ(transcript.back().shown.text, c.menu) << c.what;
        EXPECT_EQ(Active().GetTextObj(), c.written) << c.what;
    }
}

} // namespace
