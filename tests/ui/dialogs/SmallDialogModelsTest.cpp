// The models of the small dialogs: the custom font size, the list message box,
// the automatic-import options and the connection-lost window.
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "headless/Clock.h"
#include "ui/dialogs/AutoImportModel.h"
#include "ui/dialogs/ConnectionLostModel.h"
#include "ui/dialogs/SmallDialogModels.h"

#include <cstdlib>
#include <string>

using Quarn::unistring;

namespace {

// Tests that only call a model's own methods run without a module. Those that open a window or
// provoke an alert call UseProgramModule first, because the texts and templates they check come
// from there.
class SmallDialogModels : public DialogTest::Fixture {
protected:
    /// The program's own texts and templates.
    static void UseProgramModule() {
        UseBuiltModule();
    }
};

/// A session whose lost files come back (or not) as the test says.
class FakeRecovery : public IConnectionRecovery {
public:
    // Nonzero from the start, so a new fake refuses to reconnect until a test sets this to 0.
    int32_t reconnectResult{20602};
    int32_t checkResult{0};
    // One entry per attempt, in call order, holding the interactive flag that the model passed on.
    std::vector<bool> reconnects;
    int checks{0};

    Quarn::DBError ReconnectDeadFiles(bool interactive) override {
        reconnects.push_back(interactive);
        // The result is whatever the test set last, so one fake can fail first and succeed later.
        return Quarn::DBError(reconnectResult);
    }
    Quarn::DBError CheckFilesAfterReconnect(NetworkResilienceModel&) override {
        ++checks;
        return Quarn::DBError(checkResult);
    }
    // The window test looks for this name, in quotes, within the text shown.
    Quarn::unistring GetDeadFileName() override { return u"Sales"; }
};

TEST_F(SmallDialogModels, AFontSizeOutsideOneToFiveHundredIsRefusedWithBothBounds) {
    UseProgramModule();
    int32_t size = 12;
    // The model gets the address of the caller's value but keeps its own working copy until Apply.
    CustomFontSizeModel model(&size);
    struct Case {
        int32_t size;
        bool taken;
    };
    // The order counts: 500 is the last size taken and -3 is refused after it, so reading 500
    // after the loop also proves that a refusal leaves the last accepted size alone.
    for (const Case c : {Case{0, false}, Case{501, false}, Case{1, true}, Case{500, true}, Case{-3, false}}) {
        SCOPED_TRACE(c.size);
        // The transcript keeps growing from case to case, so each case compares against its own
        // starting length: one more entry when refused, none when taken.
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        EXPECT_EQ(model.SetSize(c.size), c.taken);
        // This stops the test on a mismatch, since LastShown would otherwise give the entry of an
        // earlier case.
        ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + (c.taken ? 0 : 1));
        if (!c.taken) { EXPECT_EQ(LastShown().shown.text, u"Please enter a number from 1 to 500."); }
    }
    EXPECT_EQ(model.GetSize(), 500);
    EXPECT_EQ(size, 12); // nothing reaches the caller before Apply
    model.Apply();
    EXPECT_EQ(size, 500);
}

TEST_F(SmallDialogModels, TheListBoxSelectsItsItemsAndEnablesItsButtons) {
    const std::vector<unistring> items = {u"a", u"b", u"c"};
    GenericListMessageBoxModel model(u"Title", u"Pick", &items);
    model.SelectAll();
    // Selecting all again must not add rows twice: the selection stays 0, 1, 2 and not six
    // entries.
    model.SelectAll();
    EXPECT_EQ(model.GetSelection(), (std::vector<int32_t>{0, 1, 2}));
    // With three items, -1 and 3 lie just outside either end; both give an empty text instead of
    // failing.
    EXPECT_EQ(model.GetItemText(-1), u"");
    EXPECT_EQ(model.GetItemText(3), u"");
    EXPECT_EQ(model.GetItemText(2), u"c");
    struct Case {
        int32_t selectable;
        bool whenSelectable, present;
        bool firstEnabled;
    };
    // The selectable state chooses which flag rules the button: 1 goes by whenSelectable, 0 goes
    // by present. The second and third cases hold the same flags (false, true), yet the button is
    // off in one and on in the other.
    const Case cases[] = {{1, true, true, true}, {1, false, true, false}, {0, false, true, true}, {0, true, false, false}};
    for (const Case& c : cases) {
        model.SetSelectable(c.selectable);
        model.SetFirstButton(u"OK", c.whenSelectable, c.present);
        // Starting from the opposite of the expected value makes the check fail if GetFirstButton
        // leaves its output unset.
        bool enabled = !c.firstEnabled;
        EXPECT_EQ(model.GetFirstButton(enabled), u"OK");
        EXPECT_EQ(enabled, c.firstEnabled);
    }
    model.SetSecondButton(u"Later", false);
    bool enabled = true;
    model.SetSelectable(1);
    model.GetSecondButton(enabled);
    EXPECT_FALSE(enabled);
    // The variable is false from the check before, so the true expected next has to be written by
    // GetSecondButton.
    model.SetSelectable(0);
    model.GetSecondButton(enabled);
    EXPECT_TRUE(enabled); // without a list to pick from it always answers
}

TEST_F(SmallDialogModels, TheAutomaticImportNamesStayShortAndReachTheLinkOnlyOnApply) {
    Quarn::OVImportLinkToInfo info;
    info.sourcePath = Quarn::UniversalPath::FromPlatform("/tmp/Contacts.csv");
    // Longer than the limit on purpose, to show that a name already in the link is shortened when
    // the model is built.
    info.layoutName = unistring(150, u'L');
    info.scriptName = u"Import Contacts";
    AutoImportModel model(info);
    // The ellipsis counts towards the limit: the name is exactly kMaxNameLength long and its last
    // character is the ellipsis.
    EXPECT_EQ(model.GetFirstName().size(), AutoImportModel::kMaxNameLength);
    EXPECT_EQ(model.GetFirstName().back(), u'\u2026');
    unistring path;
    model.GetSourcePath(path);
    EXPECT_NE(path.find(u"Contacts.csv"), unistring::npos);

    // The setter's input is too long as well; after Apply its 120 characters have come down to
    // kMaxNameLength.
    model.SetSecondName(unistring(120, u'S'));
    model.SetFlag(true);
    // The model holds on to the link itself, so its fields have to keep their old values while
    // edits are pending.
    EXPECT_EQ(info.scriptName, u"Import Contacts");
    EXPECT_FALSE(info.firstRowHoldsNames);
    model.Apply();
    // No one set the first name, yet Apply writes its shortened form back over the 150 characters.
    EXPECT_EQ(info.layoutName.size(), AutoImportModel::kMaxNameLength);
    EXPECT_EQ(info.scriptName.size(), AutoImportModel::kMaxNameLength);
    EXPECT_TRUE(info.firstRowHoldsNames);

    struct Case {
        unistring text;
        size_t length;
        unistring elided;
    };
    // Lengths are in UTF-16 units with the ellipsis included. Limit 4 on "abcdef" keeps three
    // units and adds the ellipsis. In the last case the third unit is the first half of a
    // surrogate pair, so the cut moves back to "ab" and the result is only three units long.
    const Case cases[] = {
        {u"short", 99, u"short"},
        {u"abcdef", 4, u"abc\u2026"},
        // The pair of a character beyond the first plane is never split.
        {u"ab\U0001F600cd", 4, u"ab\u2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoImportModel::ElideToLength(c.text, c.length), c.elided);
}

TEST_F(SmallDialogModels, TheAutomaticImportWindowHandsItsValuesToTheModel) {
    UseProgramModule();
    Quarn::OVImportLinkToInfo info;
    info.layoutName = u"Contacts";
    info.scriptName = u"Import";
    AutoImportModel model(info);
    // Item 101 is the first name and 103 the flag. The second name is left out of the answer and
    // so has to come back as it was.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(101, u"People").SetItem(103, 1));
    EXPECT_EQ(CreateAutoImportUI(&model)->DoModal(), 1);
    EXPECT_EQ(LastShown().shown.id, int(AutoImportInteropWindow::kTemplate));
    EXPECT_EQ(model.GetFirstName(), u"People");
    EXPECT_EQ(model.GetSecondName(), u"Import");
    EXPECT_TRUE(model.GetFlag());
    // Ending the window with button 1 fills the model only. The link changes on Apply, which this
    // test does not call.
    EXPECT_EQ(info.layoutName, u"Contacts");
}

TEST_F(SmallDialogModels, TheConnectionLostModelAsksTheSessionAndCountsTheTime) {
    FakeRecovery recovery;
    NetworkResilienceModel model(recovery);
    EXPECT_FALSE(model.Reconnect(true));
    recovery.reconnectResult = 0;
    EXPECT_TRUE(model.Reconnect(false));
    // The flag reaches the session unchanged and in order, for the failed attempt as well as the
    // successful one.
    EXPECT_EQ(recovery.reconnects, (std::vector<bool>{true, false}));

    struct Case {
        int32_t check;
        bool sound, resolved;
    };
    // Only 0 counts as sound. Of the failures, 20400 leaves the matter open, while 212 and 1 mark
    // it resolved although the connection is not sound.
    for (const Case c :
         {Case{0, true, false}, Case{20400, false, false}, Case{212, false, true}, Case{1, false, true}}) {
        SCOPED_TRACE(c.check);
        // A new model for each case, so that a resolved state cannot carry over into the next one.
        NetworkResilienceModel fresh(recovery);
        recovery.checkResult = c.check;
        EXPECT_EQ(fresh.CheckConnection(), c.sound);
        EXPECT_EQ(fresh.IsResolved(), c.resolved);
    }

    // Only the difference is checked, as the model may already have counted some time: 90,000 ms
    // on the test clock must add 90.0 seconds.
    const double before = model.GetElapsedSeconds();
    Testing::Clock::Advance(90'000);
    EXPECT_DOUBLE_EQ(model.GetElapsedSeconds() - before, 90.0);
}

TEST_F(SmallDialogModels, TheConnectionLostWindowNamesTheFileAndRetriesThroughTheModel) {
    UseProgramModule();
    FakeRecovery recovery;
    struct Case {
        int button;
        int32_t reconnect;
        int result;
        bool retry;
    };
    const Case cases[] = {
        {1, 20602, 1, true},   // Reconnect: the session tries once the window is gone
        {2, 20602, 2, false},  // Cancel: it gives up
        {102, 0, 1, false},    // Try Now brought the files back: nothing left to retry
        {102, 20602, 1, true}, // Try Now failed: the window stays, its default then reconnects
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        recovery.reconnectResult = c.reconnect;
        recovery.checkResult = 0;
        NetworkResilienceModel model(recovery);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        EXPECT_EQ(CreateNetworkResilienceUI(&model)->DoModal(), c.result);
        EXPECT_EQ(LastShown().shown.id, int(NetworkResilienceInteropWindow::kTemplate));
        EXPECT_NE(LastShown().shown.text.find(u"\"Sales\""), unistring::npos);
        // The window's result cannot tell the cases apart: Reconnect and a successful Try Now both
        // end with 1. Only this flag says whether the caller still has to reconnect.
        EXPECT_EQ(model.IsRetryRequested(), c.retry);
    }
}

// The list message box answers the picked row; its first button ("Cancel",
// 329/91), closing, and OK with nothing picked answer -1.
TEST_F(SmallDialogModels, TheListMessageBoxAnswersThePickedRowOrNone) {
    UseProgramModule();
    const std::vector<unistring> items = {u"AccountName", u"CurrentDate", u"PageNumber"};
    struct Case {
        Testing::Answer answer;
        int32_t picked;
    };
    // Item 101 holds the zero-based row, so 2 stands for "PageNumber". In the last case a row is
    // set too, but button 2 outweighs it and the answer is -1.
    const Case cases[] = {
        {Testing::Answer::Button(1).SetItem(101, 2), 2},
        {Testing::Answer::Button(1), 0}, // the first row is picked when the window opens
        {Testing::Answer::Button(2).SetItem(101, 1), -1},
    };
    for (const Case& c : cases) {
        Testing::ScriptedUser::Queue(c.answer);
        EXPECT_EQ(ShowListMessageBox(u"Insert Symbol", u"Choose:", items, 14059), c.picked);
        EXPECT_EQ(LastShown().shown.id, int(GenericListMessageBoxInteropWindow::kTemplate));
    }
    // An empty list offers nothing to pick: OK stays greyed and the window ends as cancelled.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    EXPECT_EQ(ShowListMessageBox(u"Insert Symbol", u"Choose:", {}, 0), -1);
}

} // namespace
