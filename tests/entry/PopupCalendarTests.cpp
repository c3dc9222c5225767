// The drop-down calendar of Customer Since, played as its user plays it: it
// opens under the field on the field's day, its keys and clicks write the
// chosen day (or nothing) and move on or stay, and it never writes a day
// that does not exist.
#include "DropDownFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "entry/PopupCalendarWindow.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "win/WinKeyState.h"
#include "win/WinMonthCal.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends keys, typing and clicks to a date field with its calendar open, then checks whether the
// calendar is still there, which field the user is in and what the date field holds. Calendar()
// asks the active object afresh each time, so a closed calendar shows as null. Expected days count
// from 2015-03-12, the field's value at the start, so the loops over keys and typing abort the
// entry or write that day back before the next case. Other tests commit days directly, pause the
// triggers or shrink the area around the document window.
constexpr const char16_t* kDateField = u"Customer Since";

class PopupCalendarTest : public DropDownFixture {
protected:
    void TearDown() override {
        // One test switches the user calendar. Tear-down also runs after a failed assertion, so
        // putting it back here keeps the setting from reaching the next test.
        Win::SetUserCalendar(CAL_GREGORIAN);
        DropDownFixture::TearDown();
    }
    /// The user clicks into the date field; its calendar opens at the idle pass.
    void ClickDateField() {
        // A fatal failure inside ClickInto returns from that helper alone; the wrapper makes it
        // end this one too.
        ASSERT_NO_FATAL_FAILURE(ClickInto(kDateField));
        ASSERT_NE(Calendar(), nullptr);
        ASSERT_TRUE(Calendar()->IsVisible());
    }
    PopupCalendarWindow* Calendar() const {
        // The cast gives null both when nothing is dropped down and when the window is of another
        // kind, so the tests use null to mean that the calendar has closed.
        return dynamic_cast<PopupCalendarWindow*>(Active().GetDropDownWindow());
    }
    /// The calendar opened again over what the field holds now.
    void ReopenWith(const char16_t* text) {
        // The text has to be in the field before the new calendar opens, because the calendar
        // takes its starting day from it.
        ASSERT_FALSE(Active().SetText(text).IsError());
        Active().CloseDropDown(false, false);
        Active().OpenDropDown(true);
        ASSERT_NE(Calendar(), nullptr);
        ASSERT_TRUE(Calendar()->IsVisible());
    }
    SYSTEMTIME Selected() const {
        SYSTEMTIME selected;
        EXPECT_TRUE(Calendar()->GetCalendar().GetCurSel(selected));
        return selected;
    }
    // The keys in held are down during this one press. The idle pass that follows lets the press
    // take full effect, including closing the calendar, before the next one is sent.
    void Press(uint32_t key, std::vector<uint32_t> held = {}) {
        Testing::ScriptedUser::QueueInput(Testing::Input::Key(key, 0, std::move(held)));
        PlayUserThenIdle();
    }
    /// The entered object's name, as the field the user is in.
    std::u16string EnteredField() const {
        const Quarn::LayoutObject* object = Active().GetLayoutObj();
        // With no entered object the name is empty, which equals none of the expected fields, so
        // the comparison fails cleanly.
        return object ? std::u16string(object->GetFieldSpec().GetName(Window()->GetFileUser())) : u"";
    }
};

TEST_F(PopupCalendarTest, ItOpensUnderTheFieldOnTheFieldsDayWithinItsRange) {
    ClickDateField();
    const SYSTEMTIME selected = Selected();
    EXPECT_EQ(selected.wYear, 2015);
    EXPECT_EQ(selected.wMonth, 3);
    EXPECT_EQ(selected.wDay, 12);
    SYSTEMTIME range[2];
    // The message answers with flags for the limits that are set; both flags together mean that
    // range[0] and range[1] were both filled in.
    ASSERT_EQ(SendMessageW(Calendar()->GetCalendar().GetSafeHwnd(), MCM_GETRANGE, 0, LPARAM(range)),
              LRESULT(GDTR_MIN | GDTR_MAX));
    EXPECT_EQ(range[0].wYear, 1601);
    EXPECT_EQ(range[1].wYear, 4000);
    // The keyboard focus is in the calendar and not in the field, so keys meant for the text
    // arrive here first and have to be passed on.
    EXPECT_EQ(GetFocus(), Calendar()->GetCalendar().GetSafeHwnd());

    // Just under the field, its left edge one pixel left of the field's.
    RECT anchor{};
    RECT monitor{};
    // The anchor is mapped to the screen because GetWindowRect reports the calendar's place in
    // screen coordinates.
    ASSERT_TRUE(Active().MapAnchorToScreen(Active().GetDropDownAnchorRect(), anchor, monitor));
    RECT window{};
    GetWindowRect(Calendar()->GetSafeHwnd(), &window);
    EXPECT_EQ(window.top, anchor.bottom);
    EXPECT_EQ(window.left, anchor.left - 1);
    const RECT least = Win::MonthCalLayout::MinimumRect();
    // The least rectangle's right and bottom are taken as the width and height, so the window must
    // be exactly as large as one month needs.
    EXPECT_EQ(window.right - window.left, least.right);
    EXPECT_EQ(window.bottom - window.top, least.bottom);

    // Days the control does not offer leave its own selection (today).
    SYSTEMTIME today;
    GetLocalTime(&today);
    // Two of the texts lie one year beyond either end of the range 1601 to 4000, and the empty one
    // names no day at all.
    for (const char16_t* outside : {u"1600-05-05", u"4001-01-01", u""}) {
        ReopenWith(outside);
        const SYSTEMTIME shown = Selected();
        EXPECT_EQ(shown.wYear, today.wYear) << Quarn::unistring(outside).ToUTF8();
        EXPECT_EQ(shown.wDay, today.wDay) << Quarn::unistring(outside).ToUTF8();
    }

    // The Japanese era calendar keeps a range of its own.
    Win::SetUserCalendar(3);
    ReopenWith(u"2015-03-12");
    // An answer of 0 means that neither limit was set on the control, in contrast to the two flags
    // above.
    EXPECT_EQ(SendMessageW(Calendar()->GetCalendar().GetSafeHwnd(), MCM_GETRANGE, 0, LPARAM(range)), 0);
}

TEST_F(PopupCalendarTest, ItsKeysWriteTheDayAndMoveOnOrStay) {
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        std::vector<uint32_t> held;
        /// What the date field holds afterwards.
        const char16_t* value;
        /// The field the user is in afterwards.
        const char16_t* field;
    };
    // The keys before the last move the day from 12 March: right to the 13th, down a week to the
    // 19th, page down to 12 April, left to the 11th. Return writes that day, then goes on to
    // Photo, back to Orders with Shift, or stays with Ctrl or Alt. Escape, Tab and Backspace drop
    // the moved day; Backspace also acts on the text, so 2015-03-12 becomes 2015-03-1.
    const Case cases[] = {
        {"return", {VK_RIGHT, VK_RETURN}, {}, u"2015-03-13", u"Photo"},
        {"shift+return", {VK_DOWN, VK_RETURN}, {VK_SHIFT}, u"2015-03-19", u"Orders"},
        {"ctrl+return", {VK_NEXT, VK_RETURN}, {VK_CONTROL}, u"2015-04-12", kDateField},
        {"alt+return", {VK_LEFT, VK_RETURN}, {VK_MENU}, u"2015-03-11", kDateField},
        {"escape", {VK_RIGHT, VK_ESCAPE}, {}, u"2015-03-12", kDateField},
        {"backspace", {VK_RIGHT, VK_BACK}, {}, u"2015-03-1", kDateField},
        {"tab", {VK_RIGHT, VK_TAB}, {}, u"2015-03-12", u"Photo"},
    };
    for (const Case& c : cases) {
        ClickDateField();
        // Puts the caret behind the tenth and last character of the date, so that the backspace
        // case removes its final digit.
        ASSERT_FALSE(Active().SelectTextRange(10, 10).IsError());
        // The arrow moves the day; the last key is pressed with the modifiers.
        for (size_t i = 0; i + 1 < c.keys.size(); ++i)
            Press(c.keys[i]);
        Press(c.keys.back(), c.held);
        EXPECT_EQ(Calendar(), nullptr) << c.name;
        EXPECT_EQ(EnteredField(), std::u16string(c.field)) << c.name;
        // Still in the field, the value is an uncommitted entry: it is read from the active object
        // and then thrown away by Abort. Once the user has moved on it has been committed, so the
        // starting day is written back for the next case.
        if (Active().GetObjKey() == Field(kDateField)->GetKey()) {
            EXPECT_EQ(Active().GetTextObj(), c.value) << c.name;
            ASSERT_FALSE(Window()->Abort().IsError());
        } else {
            EXPECT_EQ(ValueOf(kDateField), c.value) << c.name;
            ASSERT_FALSE(Window()->GotoObject(Field(kDateField)->GetKey()).IsError());
            ASSERT_FALSE(Active().SetText(u"2015-03-12").IsError());
            ASSERT_FALSE(Active().ExitObject(true).IsError());
        }
    }
}

TEST_F(PopupCalendarTest, TypingGoesIntoTheFieldTheCalendarFollowsAndClosingKeepsTheTextTyped) {
    struct Case {
        const char* name;
        const char16_t* typed;
        /// Keys after the typing; the last one closes the calendar.
        std::vector<uint32_t> keys;
        /// The day the calendar shows once typed (year 0: the field's own day).
        int year, month, day;
        /// What the date field holds afterwards.
        const char16_t* value;
    };
    // The unfinished "2020-05" leaves the calendar on the field's old day, and Return keeps the
    // typed text instead of replacing it with that day. In the third case the calendar has
    // followed the typing to the 17th, the right arrow moves it to the 18th, and Return writes the
    // moved day.
    const Case cases[] = {
        {"a date, then return", u"2020-05-17", {VK_RETURN}, 2020, 5, 17, u"2020-05-17"},
        {"no date yet, then return", u"2020-05", {VK_RETURN}, 0, 0, 0, u"2020-05"},
        {"a date, then the calendar's own day", u"2020-05-17", {VK_RIGHT, VK_RETURN}, 2020, 5, 17, u"2020-05-18"},
        {"a date, then escape", u"2019-01-02", {VK_ESCAPE}, 2019, 1, 2, u"2019-01-02"},
    };
    for (const Case& c : cases) {
        ClickDateField();
        // The user types over the field's whole text.
        ASSERT_FALSE(Active().SelectTextRange(0, 10).IsError());
        Testing::ScriptedUser::QueueInput(Testing::Input::Type(c.typed));
        PlayUserThenIdle();
        ASSERT_NE(Calendar(), nullptr) << c.name << ": typing leaves the calendar open";
        EXPECT_EQ(Active().GetTextObj(), c.typed) << c.name;
        const SYSTEMTIME shown = Selected();
        EXPECT_EQ(shown.wYear, c.year ? c.year : 2015) << c.name;
        EXPECT_EQ(shown.wMonth, c.month ? c.month : 3) << c.name;
        EXPECT_EQ(shown.wDay, c.day ? c.day : 12) << c.name;
        for (uint32_t key : c.keys)
            Press(key);
        EXPECT_EQ(Calendar(), nullptr) << c.name;
        if (Active().GetObjKey() == Field(kDateField)->GetKey()) {
            EXPECT_EQ(Active().GetTextObj(), c.value) << c.name;
            ASSERT_FALSE(Window()->Abort().IsError());
        } else {
            EXPECT_EQ(ValueOf(kDateField), c.value) << c.name;
            ASSERT_FALSE(Window()->GotoObject(Field(kDateField)->GetKey()).IsError());
            ASSERT_FALSE(Active().SetText(u"2015-03-12").IsError());
            ASSERT_FALSE(Active().ExitObject(true).IsError());
        }
    }
}

TEST_F(PopupCalendarTest, TabIsReplayedOnlyForAFieldThatTabLeaves) {
    auto* field = dynamic_cast<Quarn::FieldLayoutObject*>(const_cast<Quarn::LayoutObject*>(Field(kDateField)));
    ASSERT_NE(field, nullptr);
    // The flag is cleared before the click, so the field is already one that Tab does not leave
    // when the calendar opens on it.
    field->SetFieldFlags(field->GetFieldFlags() & ~Quarn::FieldLayoutObject::kTabMovesFlag);
    ClickDateField();
    Press(VK_TAB);
    // Tab closes the calendar here as well, but it is not handed on to the field: the user stays,
    // and no tab character appears in the text.
    EXPECT_EQ(Calendar(), nullptr);
    EXPECT_EQ(EnteredField(), std::u16string(kDateField));
    EXPECT_EQ(Active().GetTextObj(), u"2015-03-12");
}

TEST_F(PopupCalendarTest, KeysTypedBeforeTheCalendarClosesReachTheFieldInOrder) {
    struct Case {
        const char* name;
        std::vector<Testing::Input> typed; // back to back, before any idle pass
        const char16_t* value;
    };
    using Testing::Input;
    // The results depend on the order. Two backspaces leave "2015-03-", and the 9 makes
    // "2015-03-9". In the second case one backspace leaves "2015-03-1", the digits make
    // "2015-03-145", and the last backspace leaves "2015-03-14".
    const Case cases[] = {
        {"backspace, backspace, a digit", {Input::Key(VK_BACK), Input::Key(VK_BACK), Input::Type(u"9")}, u"2015-03-9"},
        {"backspace, digits, backspace", {Input::Key(VK_BACK), Input::Type(u"45"), Input::Key(VK_BACK)}, u"2015-03-14"},
    };
    for (const Case& c : cases) {
        ClickDateField();
        ASSERT_FALSE(Active().SelectTextRange(10, 10).IsError());
        // The whole sequence is queued ahead of the single idle pass, so the later keys come in
        // before the calendar closed by the first backspace is gone. None of them may be lost or
        // overtake another.
        for (const Input& input : c.typed)
            Testing::ScriptedUser::QueueInput(input);
        PlayUserThenIdle();
        EXPECT_EQ(Calendar(), nullptr) << c.name;
        EXPECT_EQ(EnteredField(), std::u16string(kDateField)) << c.name;
        EXPECT_EQ(Active().GetTextObj(), c.value) << c.name;
        // Discards the edited text, so the next case starts from the stored date again.
        ASSERT_FALSE(Window()->Abort().IsError());
    }
}

TEST_F(PopupCalendarTest, AClickOnADayWritesItAndMovesOnUnlessAltIsHeld) {
    struct Case {
        std::vector<uint32_t> held;
        const char16_t* field;
    };
    // The Alt case stays in the field and is left by hand. The second then opens on a day of the
    // same month, so the same cell is right for both.
    for (const Case& c : {Case{{VK_MENU}, kDateField}, Case{{}, u"Photo"}}) {
        ClickDateField();
        // 20 March 2015 was a Friday in the month's third week.
        const RECT cell = Win::MonthCalLayout::Cell(2, 5);
        POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        // The cell is given in the calendar control's client coordinates, while a queued click is
        // relative to the document window, so the point is converted by way of the screen.
        ClientToScreen(Calendar()->GetCalendar().GetSafeHwnd(), &point);
        ScreenToClient(Window()->GetPlatformWindow(), &point);
        Testing::ScriptedUser::QueueInput(Testing::Input::Click(point.x, point.y, 0, c.held));
        PlayUserThenIdle();
        EXPECT_EQ(Calendar(), nullptr);
        EXPECT_EQ(EnteredField(), std::u16string(c.field));
        if (Active().GetObjKey() == Field(kDateField)->GetKey()) {
            EXPECT_EQ(Active().GetTextObj(), u"2015-03-20");
            ASSERT_FALSE(Active().ExitObject(true).IsError());
        } else {
            EXPECT_EQ(ValueOf(kDateField), u"2015-03-20");
        }
    }
}

TEST_F(PopupCalendarTest, ATimestampKeepsItsTimeOfDayAndAFindRequestTakesTheDayOnly) {
    ClickDateField();
    const Quarn::KTSerialKey<9> table = Active().GetCursor()->GetRowSet()->GetTableKey();
    Quarn::DBFieldCatalog* fields = Window()->GetFileUser().GetFieldCatalog(table);
    ASSERT_NE(fields, nullptr);
    Quarn::DBField field(*fields, Field(kDateField)->GetFieldSpec().GetFieldKey());
    // The type is changed in the table's field definition while the field is being edited. The
    // calendar opened before this is replaced by ReopenWith, so the commits below go through one
    // opened on a timestamp.
    ASSERT_FALSE(field.SetDataType(Quarn::DBField::kDataTimestamp).IsError());

    ReopenWith(u"2015-03-12 10:30:05");
    // Called directly instead of by key or click, which allows days to be passed that the control
    // itself would not offer.
    Calendar()->CommitDate(2015, 3, 13);
    EXPECT_EQ(Active().GetTextObj(), u"2015-03-13 10:30:05");

    // An empty timestamp takes the time now.
    ReopenWith(u"");
    SYSTEMTIME now;
    GetLocalTime(&now);
    Calendar()->CommitDate(2015, 3, 14);
    const Quarn::unistring written = Active().GetTextObj();
    // Hours are written without a leading zero, as every time the engine writes.
    EXPECT_EQ(written.ToUTF8().substr(0, 11), "2015-03-14 ");
    // The hour starts at position 11, after ten characters of date and a space. Its length with
    // the colon is 2 for "9:" and 3 for "10:". Minutes and seconds are not compared, as they can
    // move on between reading the clock and the commit.
    EXPECT_EQ(written.ToUTF8().substr(11, 2 + (now.wHour >= 10)), std::to_string(now.wHour) + ":");

    // No day (the control had no selection) writes nothing.
    ReopenWith(u"2015-03-12 10:30:05");
    Calendar()->CommitDate(-1, -1, -1);
    // Each number is within its usual range, but February has no 30th, so the date as a whole must
    // be refused and the text left alone.
    Calendar()->CommitDate(2015, 2, 30);
    EXPECT_EQ(Active().GetTextObj(), u"2015-03-12 10:30:05");
    ASSERT_FALSE(Window()->Abort().IsError());

    // In a find request the day goes after the operator typed.
    ASSERT_FALSE(Window()->SetUserMode(Quarn::OVWindowModel::kFindMode).IsError());
    ASSERT_FALSE(Window()->GotoObject(Field(kDateField)->GetKey()).IsError());
    ASSERT_FALSE(Active().SetText(u">").IsError());
    // This calendar is built directly on the active object and is not opened as a drop-down. The
    // field is still a timestamp, yet the request receives the day without a time, and the ">" is
    // kept.
    PopupCalendarWindow calendar(Active());
    calendar.CommitDate(2015, 3, 13);
    EXPECT_EQ(Active().GetTextObj(), u">2015-03-13");
}

TEST_F(PopupCalendarTest, WhileATriggerIsPausedItsKeysOnlyBeep) {
    ClickDateField();
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    // Set once the calendar is open, so the pause affects the two key presses and not the opening.
    runtime->SetTriggerAutoPaused(true);
    XSound::ResetBeepCount();
    Press(VK_RETURN);
    Press(VK_BACK);
    // Lifted before the checks, because an assertion that returns early would otherwise leave the
    // runtime paused.
    runtime->SetTriggerAutoPaused(false);
    EXPECT_EQ(XSound::GetBeepCount(), 2);
    ASSERT_NE(Calendar(), nullptr);
    EXPECT_TRUE(Calendar()->IsVisible());
    EXPECT_EQ(Active().GetTextObj(), u"2015-03-12");
    // Refused keys must not be kept either, since pending input would reach the field later.
    EXPECT_TRUE(Calendar()->TakePendingInput().empty());
}

TEST_F(PopupCalendarTest, WithoutRoomBelowTheFieldItOpensAbove) {
    ClickDateField();
    RECT anchor{};
    RECT monitor{};
    ASSERT_TRUE(Active().MapAnchorToScreen(Active().GetDropDownAnchorRect(), anchor, monitor));
    // The main window's client area ends a little below the field.
    const HWND client = GetParent(Window()->GetPlatformWindow());
    RECT area{};
    GetWindowRect(client, &area);
    POINT origin{area.left, area.top};
    // MoveWindow places a child window relative to its parent, so the screen position is converted
    // first to keep the top left corner where it is.
    ScreenToClient(GetParent(client), &origin);
    // The new height ends 40 pixels below the field: with the area's top at 100 and the field's
    // bottom at 300 it is 300 + 40 - 100 = 240. That is too little for the calendar.
    ASSERT_TRUE(MoveWindow(client, origin.x, origin.y, area.right - area.left, anchor.bottom + 40 - area.top, TRUE));
    // The open calendar was placed while there was still room below, so it is closed and opened
    // again to have its position worked out anew.
    Active().CloseDropDown(false, false);
    Active().OpenDropDown(true);
    ASSERT_NE(Calendar(), nullptr);
    RECT window{};
    GetWindowRect(Calendar()->GetSafeHwnd(), &window);
    // The window's bottom edge meets the field's top edge, so the calendar opens upwards without
    // covering the text.
    EXPECT_EQ(window.bottom, anchor.top);
}

} // namespace
