/*
 * Runs the classic dialog calls against a small form held in a test module and compares what they
 * report with what the form says. The fixture installs the module, starts the dialogs and sets the
 * two parameter texts; each test then opens a form, or runs it as an alert, and closes what it
 * opened. Input comes by two ways: answers queued with the scripted user, and window messages
 * posted to an item and taken off the queue by a modal loop or by polling. The scripted user, the
 * clock, the key state and the stack of open dialogs are shared state, so tests put back what they
 * change. Alerts are read afterwards from the scripted user's transcript.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "headless/Clock.h"
#include "headless/HostState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "win/AfxDialog.h"
#include "win/WinKeyState.h"

#include <functional>

using Quarn::DialogItemKind;
using Quarn::DialogTemplate;

namespace {

constexpr uint16_t kFormTemplate = 31001;

// Every item type, as the first character of the item's text.
DialogTemplate FormTemplate() {
    // The leading digit gives the classic type and is cut from the text: "4OK" becomes a button
    // named OK. "Plain" has no leading digit and stays a static text with its whole text. Item 9
    // has its first flag false and so starts disabled. The tests name items by these numbers, so a
    // renumbered item breaks them.
    return {300,
            200,
            "Form ^1",
            {{1, DialogItemKind::kDefaultButton, 0, true, true, "4OK"},
             {2, DialogItemKind::kButton, 0, true, true, "4Cancel"},
             {3, DialogItemKind::kEdit, 0, true, true, "9Name"},
             {4, DialogItemKind::kStatic, 0, true, true, "8Hello ^1"},
             {5, DialogItemKind::kStatic, 0, true, true, "0"},
             {6, DialogItemKind::kCheckBox, 0, true, true, "5&Remember ^2"},
             {7, DialogItemKind::kRadio, 0, true, true, "6One"},
             {8, DialogItemKind::kRadio, 0, true, true, "6Two"},
             {9, DialogItemKind::kButton, 0, false, true, "4More"},
             {10, DialogItemKind::kStatic, 0, true, true, "Plain"}}};
}

class ClassicDialogTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // The tests on limits compare the alerts with the last two texts word for word. There ^1
        // and ^2 stand for the limits of the item, so a range of 1 to 10 reads "from 1 to 10"
        // although the parameter texts set below are Ann and me.
        UseModule({DialogTest::Template(kFormTemplate, FormTemplate()), DialogTest::Text(329, 1772, "Cancel"),
                   DialogTest::Template(10000, DialogTest::AlertTemplate("", 1)),
                   DialogTest::Text(329, 77, "Please enter a number from ^1 to ^2."),
                   DialogTest::Text(329, 19, "This text is too long. It can have at most ^1 characters.")});
        StartClassicDialogs();
        // These fill ^1 and ^2 when a form opens: "Form ^1" is titled Form Ann and "5&Remember ^2"
        // reads Remember me.
        SetClassicParamText(u"Ann", u"me");
    }
    void TearDown() override {
        ShutdownClassicDialogs();
        // The parameter texts are cleared here so that Ann and me do not reach the forms of a
        // later test.
        SetClassicParamText({});
        DialogTest::Fixture::TearDown();
    }
    // Posts a key press to an item, as the keyboard would.
    static void PressKey(HWND dialog, int item, int virtualKey) {
        // The key is posted, not sent, so nothing happens until a modal loop or PumpDialog takes
        // the message off the queue. A test that looks at the item before that sees the old text.
        HWND window = nullptr;
        GetClassicItem(dialog, item, &window);
        ::PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
    }
    // The texts of the alerts the user was shown.
    static std::vector<std::u16string> Alerts() {
        // The transcript grows until ScriptedUser::Reset clears it. A test that counts the alerts
        // of one step has to reset just before that step.
        std::vector<std::u16string> texts;
        for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
            if (e.shown.kind == Testing::ShownKind::kAlert) texts.push_back(e.shown.text);
        return texts;
    }
    static void PumpDialog(HWND dialog) {
        int item = 0;
        MSG msg;
        // PM_NOREMOVE leaves the message in the queue, because the poll is what takes it off and
        // handles it. The loop ends when the queue is empty, so it relies on each poll removing a
        // message.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            PollClassicDialogEvent(dialog, item);
    }
};

TEST_F(ClassicDialogTest, ItemTypesComeFromTheFirstCharacterOfTheTemplateText) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int item;
        int type;
        const char16_t* text;
    };
    // Item 5 has nothing after its digit, so its text is empty, and the & of item 6 does not come
    // back in its text. For item 9 the disabled flag is added to the type, so code that compares
    // the type alone has to mask it out first.
    constexpr Case kCases[] = {
        {1, kClassicButton, u"OK"},
        {3, kClassicEditText, u"Name"},
        {4, kClassicStaticText, u"Hello Ann"},
        {5, kClassicUserItem, u""},
        {6, kClassicCheckBox, u"Remember me"},
        {7, kClassicRadioButton, u"One"},
        {9, kClassicButton | kClassicItemDisabled, u"More"},
        {10, kClassicStaticText, u"Plain"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(GetClassicItem(dialog, c.item), c.type);
        EXPECT_EQ(GetClassicItemText(dialog, c.item), Quarn::unistring(c.text));
    }
    // An item number that the form does not have gives -1, which is no type.
    EXPECT_EQ(GetClassicItem(dialog, 99), -1);
    EXPECT_EQ(GetClassicDefaultItem(dialog), 1);
    EXPECT_EQ(GetClassicCancelItem(dialog), 2);
    CloseClassicDialog(dialog);
}

TEST_F(ClassicDialogTest, OpenAndCloseKeepTheStackAndTheDepth) {
    HWND first = OpenClassicDialog(kFormTemplate, 0);
    HWND second = OpenClassicDialog(kFormTemplate, 0);
    // Both forms count as modal and the newest is the front one. Opening the second disables the
    // first, and closing the second must enable it again.
    EXPECT_EQ(GetClassicModalDepth(), 2);
    EXPECT_EQ(GetFrontClassicDialog(), second);
    EXPECT_FALSE(::IsWindowEnabled(first));
    EXPECT_TRUE(IsClassicDialogUp());
    CloseClassicDialog(second);
    // Closing takes the handle by reference and sets it to null, so the caller is not left with
    // the handle of a window that is gone.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(GetFrontClassicDialog(), first);
    EXPECT_TRUE(::IsWindowEnabled(first));
    // The wait cursor is pushed while a dialog is still up, to show that closing the last dialog
    // brings back the arrow. The PopCursor further down balances this push.
    PushCursor(kWaitCursor);
    CloseClassicDialog(first);
    EXPECT_EQ(GetClassicModalDepth(), 0);
    EXPECT_FALSE(IsClassicDialogUp());
    EXPECT_EQ(GetCursorKind(), kArrowCursor);
    PopCursor();
    // The module has no template 4242. A failed open returns null and must leave the depth at 0,
    // or a later dialog would count one too many.
    EXPECT_EQ(OpenClassicDialog(4242, 0), nullptr);
    EXPECT_EQ(GetClassicModalDepth(), 0);
}

TEST_F(ClassicDialogTest, HidingTwiceStaysAndShowingRestoresPlaceAndEnabledState) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    // Item 1 starts enabled and item 9 disabled. With both, showing an item has to bring back the
    // state it had; simply enabling it would fail for item 9.
    for (int item : {1, 9}) {
        SCOPED_TRACE(item);
        HWND window = nullptr;
        RECT before;
        GetClassicItem(dialog, item, &window, &before);
        const BOOL wasEnabled = ::IsWindowEnabled(window);
        HideClassicItem(dialog, item);
        // The second call must not move the item again. The left edge is expected at one offset
        // from its old place, not two, and one show has to undo both calls.
        HideClassicItem(dialog, item);
        RECT hidden;
        GetClassicItem(dialog, item, nullptr, &hidden);
        EXPECT_EQ(hidden.left, before.left + kClassicHiddenOffset);
        EXPECT_FALSE(::IsWindowVisible(window));
        EXPECT_FALSE(::IsWindowEnabled(window));
        ShowClassicItem(dialog, item);
        RECT shown;
        GetClassicItem(dialog, item, nullptr, &shown);
        EXPECT_EQ(shown.left, before.left);
        EXPECT_EQ(::IsWindowEnabled(window), wasEnabled);
    }
    CloseClassicDialog(dialog);
}

TEST_F(ClassicDialogTest, ProgressRangesAreHalvedToFitSixteenBits) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    // 100000 is halved to 50000 and again to 25000, which gives a shift of 2. The value 50000 is
    // shifted by the same amount and becomes 12500, so the bar still stands at the half.
    SetupClassicProgressBar(dialog, 5, 0, 100000);
    SetClassicProgressValue(dialog, 5, 50000, 0, 100000);
    ClassicProgressState bar;
    ASSERT_TRUE(GetClassicProgressState(dialog, 5, bar));
    EXPECT_EQ(bar.shift, 2);
    EXPECT_EQ(bar.maximum, 25000);
    EXPECT_EQ(bar.value, 12500);
    EXPECT_FALSE(bar.activityOnly);

    // With minimum and maximum both 100 there is no range to show a share of, so the bar turns to
    // showing activity only.
    SetClassicProgressValue(dialog, 5, 7, 100, 100);
    ASSERT_TRUE(GetClassicProgressState(dialog, 5, bar));
    EXPECT_TRUE(bar.activityOnly);
    EXPECT_FALSE(GetClassicProgressState(dialog, 4, bar)); // no bar on a static text
    CloseClassicDialog(dialog);
}

TEST_F(ClassicDialogTest, AlertReturnsTheItemTheUserHits) {
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(RunClassicAlert(kFormTemplate, 0), 2);
    EXPECT_EQ(LastShown().shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(LastShown().shown.id, kFormTemplate);
    EXPECT_EQ(LastShown().shown.title, u"Form Ann");
    // The text recorded for the alert is that of item 4 with ^1 filled in. The other static text,
    // Plain, is not part of it.
    EXPECT_EQ(LastShown().shown.text, u"Hello Ann");
    // The alert must leave no trace once it returns: the busy count is back at 0 and no dialog is
    // up, though nothing here closes one.
    EXPECT_EQ(sModalBusyCount, 0);
    EXPECT_FALSE(IsClassicDialogUp());
    // Unanswered, the default item ends it.
    EXPECT_EQ(RunClassicAlert(kFormTemplate, 1), 1);
}

// A window only watched (a progress window) runs on by itself: an answer in
// line is for the window the user waits for next, unless it names the
// watched one; an answer naming another window waits for that one.
TEST_F(ClassicDialogTest, AnswersGoToTheWindowTheyAreMeantFor) {
    // Polling does not wait for a hit, so the number of tries is bounded: eight polls without an
    // item mean that nothing was hit. The cast to int gives both returns the same type, which a
    // lambda without a declared return type needs.
    const auto poll = [](HWND watched) {
        int item = 0;
        for (int n = 0; n < 8; ++n)
            if (PollClassicDialogEvent(watched, item) && item != kClassicNoItem) return item;
        return int(kClassicNoItem);
    };
    HWND watched = OpenClassicDialog(kFormTemplate, kClassicProgressFlags);
    ShowClassicDialog(watched);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(poll(watched), kClassicNoItem);
    // The answer names no window, so it must still be in line after the polls. The alert below
    // then takes it and returns 2 instead of its default item 1.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 1u);
    CloseClassicDialog(watched);
    EXPECT_EQ(RunClassicAlert(kFormTemplate, 0), 2) << "the alert takes the answer the watched window left";

    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).For(kFormTemplate + 1));
    EXPECT_EQ(RunClassicAlert(kFormTemplate, 0), 1) << "an answer for another window waits";
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 1u);
    // The answer for the other window is still in line and has to go, or the count of pending
    // answers at the end would not be 0.
    Testing::ScriptedUser::Reset();

    watched = OpenClassicDialog(kFormTemplate, kClassicProgressFlags);
    ShowClassicDialog(watched);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).For(kFormTemplate));
    EXPECT_EQ(poll(watched), 2) << "a Cancel meant for the watched window reaches it";
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    CloseClassicDialog(watched);
}

// The loop waits for the next message: time passes on the clock until the click
// comes, and nothing spins meanwhile.
TEST_F(ClassicDialogTest, ModalLoopWaitsForTheNextMessage) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    ShowClassicDialog(dialog);
    // The form has no item 0, so this answer hits nothing. It keeps the default item from ending
    // the loop, as it does for an unanswered alert, and leaves that to the click posted below.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    const int64_t start = Testing::Clock::GetMilliseconds();
    // The callback runs when the clock reaches start + 5000, while the loop below is waiting. It
    // posts the same WM_COMMAND a button sends to its parent when it is clicked, with the item
    // number and BN_CLICKED in one word each.
    Testing::Clock::CallAt(start + 5000, [dialog] {
        HWND more = nullptr;
        GetClassicItem(dialog, 7, &more);
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(more));
    });
    int item = 0;
    ClassicModalDialog(dialog, item);
    EXPECT_EQ(item, 7);
    // The time is exactly that of the click: the wait moves the clock to the next thing due and
    // not past it.
    EXPECT_EQ(Testing::Clock::GetMilliseconds(), start + 5000);
    HWND radio = nullptr;
    GetClassicItem(dialog, 7, &radio);
    // The click also has its usual effect on the control, so the radio button is checked by the
    // time the loop reports the item.
    EXPECT_EQ(::SendMessageW(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    CloseClassicDialog(dialog);
}

TEST_F(ClassicDialogTest, ReturnAndEscapeHitTheDefaultAndCancelItems) {
    struct Case {
        int key;
        int item;
    };
    for (const Case c : {Case{VK_RETURN, 1}, Case{VK_ESCAPE, 2}}) {
        SCOPED_TRACE(c.key);
        HWND dialog = OpenClassicDialog(kFormTemplate, 0);
        ShowClassicDialog(dialog);
        // Pressing item 0 hits nothing, so the loop can end only by the key posted next. Each pass
        // opens a new dialog and needs its own answer.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
        // The key goes to the edit item and not to a button, so the dialog has to catch Return and
        // Escape before the edit item makes use of them.
        PressKey(dialog, 3, c.key);
        int item = 0;
        ClassicModalDialog(dialog, item);
        EXPECT_EQ(item, c.item);
        CloseClassicDialog(dialog);
    }
}

TEST_F(ClassicDialogTest, ControlKeysTypeNothingInEditItems) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    ShowClassicDialog(dialog);
    PressKey(dialog, 3, 'A');
    // The typed key is handled before Control goes down. The key state changes at once while
    // posted keys wait in the queue, so without this pump the A would be handled as a control key
    // too.
    PumpDialog(dialog);
    Testing::KeyState::SetDown(VK_CONTROL);
    PressKey(dialog, 3, VK_SPACE);
    PressKey(dialog, 3, 'B');
    PumpDialog(dialog);
    Testing::KeyState::SetDown(VK_CONTROL, false);
    PressKey(dialog, 3, VK_SPACE);
    PumpDialog(dialog);
    // "Name" gains the a typed first and the space typed last. The space and the B pressed with
    // Control down add nothing.
    EXPECT_EQ(GetClassicItemText(dialog, 3), u"Namea ");
    CloseClassicDialog(dialog);
}

TEST_F(ClassicDialogTest, LeavingAnEditItemOutsideItsLimitsTellsThemAndKeepsTheKeyboard) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    ShowClassicDialog(dialog);
    HWND edit = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    GetClassicItem(dialog, 3, &edit);
    GetClassicItem(dialog, 1, &ok);
    GetClassicItem(dialog, 2, &cancel);
    ASSERT_EQ(GetClassicCancelItem(dialog), 2);
    struct Case {
        const char* what;
        // The limits are set through lambdas that capture the dialog variable by reference, so
        // each acts on the form opened last and not on the one open when the table was built.
        std::function<void()> limit;
        const char16_t* text;
        const char16_t* told; // empty: the text passes
    };
    // Real numbers are rounded to two places before the check: 1.504 becomes 1.50 and passes a
    // limit of 1.5, while 1.506 becomes 1.51 and does not. "four" has four characters where three
    // are allowed.
    const Case cases[] = {
        {"a whole number inside", [&] { SetClassicItemIntegerRange(dialog, 3, 1, 10); }, u"10", u""},
        {"a whole number above", [&] { SetClassicItemIntegerRange(dialog, 3, 1, 10); }, u"11",
         u"Please enter a number from 1 to 10."},
        {"no number", [&] { SetClassicItemIntegerRange(dialog, 3, 1, 10); }, u"ten",
         u"Please enter a number from 1 to 10."},
        {"a number rounded into its range", [&] { SetClassicItemRealRange(dialog, 3, 0, 1.5, 2); }, u"1.504",
         u""},
        {"a number rounded out of its range", [&] { SetClassicItemRealRange(dialog, 3, 0, 1.5, 2); },
         u"1.506", u"Please enter a number from 0 to 1.5."},
        {"a text longer than its item takes", [&] { SetClassicItemMaxLength(dialog, 3, 3); }, u"four",
         u"This text is too long. It can have at most 3 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case keeps the limit of one case from acting in the next. The first
        // pass closes the form opened at the top of the test.
        CloseClassicDialog(dialog);
        dialog = OpenClassicDialog(kFormTemplate, 0);
        ShowClassicDialog(dialog);
        GetClassicItem(dialog, 3, &edit);
        GetClassicItem(dialog, 1, &ok);
        c.limit();
        SetClassicItemText(dialog, 3, c.text);
        ::SetFocus(edit);
        // The reset comes after the edit item has the keyboard, so the alerts counted below come
        // from leaving it for OK.
        Testing::ScriptedUser::Reset();

        ::SetFocus(ok);

        if (std::u16string(c.told).empty()) {
            EXPECT_TRUE(Alerts().empty());
            EXPECT_EQ(::GetFocus(), ok);
            continue;
        }
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Alerts()[0], c.told);
        // The keyboard is back in the edit item after the alert, and the item is enabled, so the
        // user can correct the text at once.
        EXPECT_EQ(::GetFocus(), edit);
        EXPECT_TRUE(::IsWindowEnabled(edit));
    }

    // Leaving for the cancel item, or while the program is in the background, checks nothing.
    GetClassicItem(dialog, 2, &cancel);
    // 99 is outside 1 to 10, so a check on either of the two departures below would show an alert.
    // One look at the transcript at the end covers both.
    SetClassicItemIntegerRange(dialog, 3, 1, 10);
    SetClassicItemText(dialog, 3, u"99");
    Testing::ScriptedUser::Reset();
    ::SetFocus(edit);
    ::SetFocus(cancel);
    ::SetFocus(edit);
    // The program counts as in the background just for the move to OK. It is made active again at
    // once, as later tests share this state.
    SetClassicAppActive(false);
    ::SetFocus(ok);
    SetClassicAppActive(true);
    EXPECT_TRUE(Alerts().empty());
    CloseClassicDialog(dialog);
}

TEST_F(ClassicDialogTest, TypingBeyondAnEditItemsLengthIsRefusedAndSaysHowMuchItTakes) {
    HWND dialog = OpenClassicDialog(kFormTemplate, 0);
    ShowClassicDialog(dialog);
    // "Name" has four characters, so the a still fits as the fifth. The b would be the sixth: it
    // is left out of the text and an alert is shown at the moment of typing, without the item
    // losing the keyboard.
    SetClassicItemMaxLength(dialog, 3, 5);
    PressKey(dialog, 3, 'A');
    PumpDialog(dialog);
    EXPECT_TRUE(Alerts().empty());
    PressKey(dialog, 3, 'B');
    PumpDialog(dialog);

    EXPECT_EQ(GetClassicItemText(dialog, 3), u"Namea");
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0], u"This text is too long. It can have at most 5 characters.");
    CloseClassicDialog(dialog);
}

} // namespace
