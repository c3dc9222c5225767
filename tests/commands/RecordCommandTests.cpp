// The record and file commands: which engine operation a command number runs
// and with what question, how its errors reach the user, and the file
// commands' own work (closing, Save a Copy, Change Password).
#include "DocWindowFixture.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CommandHandlers.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "win/WinKeyState.h"

#include <filesystem>
#include <string>

namespace {

using Quarn::DBError;

/// A window of the file, outside the session's lists, whose record operations
/// note what they were asked and answer what the test sets (once; then 0).
class FakeRecordWindow : public Quarn::OVWindowModel {
public:
    // Built on the file user and layout of the real window; the overrides below keep the
    // operations they note from reaching its records.
    explicit FakeRecordWindow(Quarn::OVWindowModel& like)
        : OVWindowModel(like.GetFileUser(), like.GetLayoutKey(), nullptr, nullptr, 0x7778) {}

    std::string call;  // the operation last run, empty for none
    bool confirm{false};
    int calls{0};
    DBError answer;
    bool portal{false};

    DBError CreateRow(bool c, bool duplicate, bool inPortal, bool) override {
        return Note(duplicate ? "duplicate" : (inPortal ? "new portal row" : "new record"), c);
    }
    // Says whether the delete is meant for a portal row, by the test's portal flag. It does not go
    // through Note, so call and calls show the delete that follows and not this question.
    DBError ResolveAmbiguousDelete(bool, bool& inPortal) override {
        inPortal = portal;
        return DBError();
    }
    DBError DeleteRow(bool c) override { return Note("delete record", c); }
    DBError DeletePortalRow(bool c) override { return Note("delete portal row", c); }
    DBError DeleteAllRows(bool c) override { return Note("delete found set", c); }
    using DataEntryView::Abort;
    DBError Abort(bool c) override { return Note("revert", c); }
    DBError OmitRecords(bool current, bool) override { return Note(current ? "omit" : "omit several", false); }
    DBError FindOmittedRecords() override { return Note("show omitted", false); }
    DBError ShowAllRecords() override { return Note("show all", false); }
    // The override notes the mode and changes nothing. A test that wants the real change calls
    // DataEntryView::SetUserMode by its full name, which bypasses this one.
    DBError SetUserMode(int32_t mode, bool, bool) override {
        return Note("mode " + std::to_string(mode), false);
    }
    DBError SetViewStyle(int32_t style) override { return Note("view " + std::to_string(style), false); }

private:
    DBError Note(const std::string& what, bool c) {
        call = what;
        confirm = c;
        ++calls;
        return std::exchange(answer, DBError());
    }
};

class RecordCommandTest : public DocWindowFixture {
protected:
    // Keys and the confirmation setting are not part of the fixture and would carry over into the
    // next test. runtime is null when a test has ended the program itself, as the one that looks
    // into the closed file does.
    void TearDown() override {
        Testing::KeyState::SetDown(VK_SHIFT, false);
        Testing::KeyState::SetDown(VK_MENU, false);
        if (runtime) runtime->SetConfirmation(true);
        DocWindowFixture::TearDown();
    }
    // before is the transcript's size noted before the action. Null means nothing was shown since;
    // otherwise the last entry counts, so with two new ones the first goes unseen. The pointer
    // leads into the transcript and should be used before anything more is shown.
    static const Testing::TranscriptEntry* LastShown(size_t before) {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        return transcript.size() > before ? &transcript.back() : nullptr;
    }
    uint64_t FoundCount() const { return window->GetRowSet() ? window->GetRowSet()->GetRowCount() : 0; }
};

} // namespace

TEST_F(RecordCommandTest, OneTableFromCommandToEngineCall) {
    constexpr int32_t kFind = 1, kLayout = 2;
    const Quarn::unistring cannotChange = XGetResString(329, 9), noAccess = XGetResString(329, 58);
    struct Case {
        const char* what;
        uint32_t command;
        // The mode the window is put into and out of again first, so that command 49326 has a mode
        // to go back to; 0 skips this.
        int32_t previousMode{0};
        bool shift{false};
        bool confirmationsOff{false};
        bool triggerState{false};
        bool portal{false};
        int32_t answer{0};
        const char* call{""};
        bool confirm{false};
        const Quarn::unistring* alert{nullptr};
        // No row sets this, so each command must leave the beep count as it was, including those
        // that end in an alert.
        bool beeps{false};
    };
    // Rows that differ in one condition belong together: 50158 asks, with Shift it does not; 50159
    // asks, within a trigger or with Shift it does not. In the last three rows a delete that asks
    // fails with 301, 200 or 1, giving one alert, another and none at all.
    const Case cases[] = {
        {"back to find mode", 49326, kFind, false, false, false, false, 0, "mode 1"},
        // Only a document window in front may enter layout mode: this one is none.
        {"back to layout mode", 49326, kLayout, false, false, false, false, 0, ""},
        {"delete: the record", 50158, 0, false, false, false, false, 0, "delete record", true},
        {"delete: the portal row", 50158, 0, false, false, false, true, 0, "delete portal row", true},
        {"delete without asking", 50191, 0, false, false, false, false, 0, "delete record", false},
        {"delete all asks", 50159, 0, false, false, false, false, 0, "delete found set", true},
        {"delete all within a trigger", 50159, 0, false, false, true, false, 0, "delete found set", false},
        {"delete with Shift", 50158, 0, true, false, false, false, 0, "delete record", false},
        {"delete all with Shift", 50159, 0, true, false, false, false, 0, "delete found set", false},
        {"revert with Shift", 50160, 0, true, false, false, false, 0, "revert", false},
        {"revert, confirmations off", 50224, 0, false, true, false, false, 0, "revert", false},
        {"revert asks", 50160, 0, false, false, false, false, 0, "revert", true},
        {"new record", 50157, 0, false, false, false, false, 0, "new record", true},
        {"duplicate", 50161, 0, false, false, false, false, 0, "duplicate", false},
        {"omit", 50162, 0, false, false, false, false, 0, "omit"},
        {"show all", 50164, 0, false, false, false, false, 0, "show all"},
        {"show omitted", 50165, 0, false, false, false, false, 0, "show omitted"},
        {"view as list", 50198, 0, false, false, false, false, 0, "view 1"},
        {"view as table", 50199, 0, false, false, false, false, 0, "view 2"},
        {"a record in use", 50235, 0, false, false, false, false, 301, "delete record", true, &cannotChange},
        {"no access", 50211, 0, false, false, false, false, 200, "delete record", true, &noAccess},
        {"user cancel shows nothing", 50211, 0, false, false, false, false, 1, "delete record", true},
    };
    for (const Case& c : cases) {
        // A new fake for each row starts with an empty call and confirm false, so a command that
        // runs nothing, like the way back to layout mode, shows as an empty string.
        FakeRecordWindow fake(*window);
        if (c.previousMode) {
            // Called by its full name to get past the fake's override: the mode really changes,
            // and call stays empty for the check after the command.
            ASSERT_FALSE(fake.DataEntryView::SetUserMode(c.previousMode).IsError()) << c.what;
            ASSERT_FALSE(fake.DataEntryView::SetUserMode(0).IsError()) << c.what;
        }
        fake.portal = c.portal;
        fake.answer = DBError(c.answer);
        fake.SetActiveTriggerState(c.triggerState);
        // Set for each row in both directions, so the Shift of one row is released for the next.
        Testing::KeyState::SetDown(VK_SHIFT, c.shift);
        runtime->SetConfirmation(!c.confirmationsOff);
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        const int beeps = XSound::GetBeepCount();

        DoRecordCommand(&fake, c.command, true);

        EXPECT_EQ(fake.call, c.call) << c.what;
        EXPECT_EQ(fake.confirm, c.confirm) << c.what;
        const Testing::TranscriptEntry* alert = LastShown(shown);
        if (c.alert) {
            ASSERT_NE(alert, nullptr) << c.what;
            EXPECT_EQ(alert->shown.text, *c.alert) << c.what;
        } else {
            EXPECT_EQ(alert, nullptr) << c.what;
        }
        EXPECT_EQ(XSound::GetBeepCount(), beeps + (c.beeps ? 1 : 0)) << c.what;
    }
}

TEST_F(RecordCommandTest, ACommandThatATriggerTookRunsAgainAfterTheTriggersScript) {
    FakeRecordWindow fake(*window);
    // Makes the delete report that a trigger took the event, which DoRecordCommand must treat
    // neither as done nor as an error to show: it keeps the command for later, seen as one more
    // captured action.
    fake.answer = DBError(Quarn::ActiveObjectBase::kTriggerTookEvent);
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    const size_t captured = runtime->GetCapturedActionCount();

    DoRecordCommand(&fake, 50191, true);
    EXPECT_EQ(fake.calls, 1);
    EXPECT_EQ(runtime->GetCapturedActionCount(), captured + 1);
    EXPECT_EQ(LastShown(shown), nullptr); // the trigger has its say, not an alert

    // After the script, the command comes again as the mapped number, through
    // the controller's enabling rules, which only a document window passes:
    // on the real window it deletes the current record without asking.
    const size_t found = FoundCount();
    // The captured command is now run against the real window, not the fake it came from: calls
    // stays 1 while the real found set loses one record.
    runtime->PerformCapturedActions(*window);
    EXPECT_EQ(fake.calls, 1);
    EXPECT_EQ(FoundCount(), found - 1);
    EXPECT_EQ(LastShown(shown), nullptr);
    EXPECT_EQ(runtime->GetCapturedActionCount(), 0u);
}

TEST_F(RecordCommandTest, RecordsChangeThroughTheMenuCommands) {
    ASSERT_EQ(FoundCount(), 50u);
    ASSERT_TRUE(ExecuteCommand(window, 50157, 1)); // new record
    EXPECT_EQ(FoundCount(), 51u);
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 51u);

    // Delete asks; the answer 1 deletes it, and the record before it follows.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    ASSERT_TRUE(ExecuteCommand(window, 50158, 1));
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_EQ(FoundCount(), 50u);

    // Delete All names the found records once fewer than all are found.
    const Quarn::unistring all = XGetResString(329, 809), found = XGetResString(329, 810);
    // The text depends on the found set: with 50 of 50 it is the one for all, after omitting one
    // (49 of 50) the one for the found records, and after Show All the first again.
    EXPECT_EQ(UpdateDeleteAllText(*window), all);
    ASSERT_TRUE(ExecuteCommand(window, 50162, 1)); // omit
    EXPECT_EQ(FoundCount(), 49u);
    EXPECT_EQ(UpdateDeleteAllText(*window), found);
    ASSERT_TRUE(ExecuteCommand(window, 50165, 1)); // show omitted only
    EXPECT_EQ(FoundCount(), 1u);
    ASSERT_TRUE(ExecuteCommand(window, 50164, 1)); // show all
    EXPECT_EQ(FoundCount(), 50u);
    EXPECT_EQ(UpdateDeleteAllText(*window), all);

    // View as list and back: the window shows its view style, and the menu marks it.
    ASSERT_TRUE(ExecuteCommand(window, 50198, 1));
    EXPECT_TRUE(window->IsListView());
    ASSERT_TRUE(ExecuteCommand(window, 50199, 1));
    EXPECT_TRUE(window->IsTableView());
    ASSERT_TRUE(ExecuteCommand(window, 50197, 1));
    EXPECT_FALSE(window->IsMultiRowView());

    // A new record stays in the file: opened again, it is there after the others.
    ASSERT_TRUE(ExecuteCommand(window, 50157, 1));
    // The path is read while the window still exists, since the program is ended before the file
    // is looked into again.
    const std::string path = window->GetFileUser().GetPath().GetPlatformFormat();
    EndProgram();
    window = nullptr;
    // TearDown sees the null and leaves the ended program's runtime alone.
    runtime = nullptr;
    // 50 records were left after Show All, so the new one is number 51, with a blank name; asking
    // for 52 proves that nothing more was added.
    EXPECT_EQ(ContactText(path, u"First Name", 51), u"");
    EXPECT_EQ(ContactText(path, u"First Name", 52), u"<no record>");
}

TEST_F(RecordCommandTest, ARestrictedAccountsDeleteIsRefusedAsNoAccess) {
    // The fixture's own program has to end first, so that the file can be placed anew, changed
    // through a session of the test's own and then opened by a new program.
    EndProgram();
    runtime = nullptr;
    const std::string path = PlaceSolution();
    {
        // The account "Reader" may view every layout's records but change none.
        using namespace Quarn;
        OVSession session;
        DBError error;
        RefCountedObjPtr<DBFileUser> opened;
        session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr, DBAuthenticationInfo(),
                             0);
        ASSERT_FALSE(error.IsError()) << error.GetError();
        auto& file = static_cast<OVFileUser&>(*opened);
        KTSerialKey<9> readers, reader;
        ASSERT_FALSE(file.GetPrivilegesCatalog().CreateMember(u"Readers", readers).IsError());
        DBPrivileges set(file.GetPrivilegesCatalog(), readers);
        ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kNormalMenusPrivilege).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {kModifyAccess, kViewOnlyAccess}).IsError());
        DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
        // The account the file was opened with gives up auto-login and Reader takes it, so the
        // program started below comes in as Reader without a login being answered.
        ASSERT_FALSE(DBUserAccount(accounts, file.GetUserAccountKey()).SetAutoLogin(false).IsError());
        ASSERT_FALSE(accounts.CreateAccount(u"Reader", u"", readers, reader).IsError());
        ASSERT_FALSE(DBUserAccount(accounts, reader).SetAutoLogin(true).IsError());
        ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
    }
    StartProgram();
    runtime = GetScriptRuntime();
    // The window member belongs to the program that was ended, so the new one's front window is
    // used.
    auto* clerk = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(clerk, nullptr);
    const uint64_t before = clerk->GetRowSet()->GetRowCount();
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();

    // No answer is queued: the refusal shows as the no-access alert. ExecuteCommand still gives
    // true, so its result says nothing about whether the delete took place.
    ASSERT_TRUE(ExecuteCommand(clerk, 50158, 1));

    const Testing::TranscriptEntry* alert = LastShown(shown);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->shown.text, XGetResString(329, 58));
    EXPECT_EQ(clerk->GetRowSet()->GetRowCount(), before);
}

TEST_F(RecordCommandTest, CloseWithAltClosesEveryWindowAndWithoutItOne) {
    ASSERT_TRUE(ExecuteCommand(window, 57648, 1)); // a second window
    Quarn::OVSession& session = *mApp->GetSession();
    auto windows = [&session] {
        int count = 0;
        // Returning false keeps FindWindowIf going, so the search visits all windows and serves as
        // a count.
        session.FindWindowIf([&count](Quarn::OVWindowModel&) {
            ++count;
            return false;
        });
        return count;
    };
    ASSERT_EQ(windows(), 2);
    ASSERT_TRUE(ExecuteCommand(nullptr, 57602, 1));
    EXPECT_EQ(windows(), 1);

    // Asks for the front window again, because the close may have taken the window the test knew.
    ASSERT_TRUE(ExecuteCommand(GetFrontWindowModel(), 57648, 1));
    ASSERT_EQ(windows(), 2);
    Testing::KeyState::SetDown(VK_MENU, true);
    ASSERT_TRUE(ExecuteCommand(nullptr, 57602, 1));
    EXPECT_EQ(windows(), 0);
    window = nullptr;
}

// Window > New Window copies the front window as it is shown: the formatting
// bar and the system's formats only where the window it came from has them.
TEST_F(RecordCommandTest, ANewWindowShowsItsFormattingBarAndFormatsAsItsModelDoes) {
    auto* model = dynamic_cast<OVDocWindow*>(window);
    ASSERT_NE(model, nullptr);
    Quarn::OVSession& session = *mApp->GetSession();
    constexpr uint32_t kShown[] = {OVDocWindow::kFormattingBarFlag, OVDocWindow::kLayoutFormattingBarFlag,
                                   OVDocWindow::kSystemFormatsFlag};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        for (const uint32_t flag : kShown)
            model->SetFlag(flag, on);
        const int before = session.GetVisibleWindowCount();
        // The command is given model itself. In the second pass the front window is the copy from
        // the first, whose flags are off, so copying that one would fail the checks for on.
        ASSERT_TRUE(ExecuteCommand(model, 57648, 1));
        ASSERT_EQ(session.GetVisibleWindowCount(), before + 1);
        auto* copy = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, model);
        EXPECT_EQ(copy->IsFormattingBarVisible(), on);
        for (const uint32_t flag : kShown)
            EXPECT_EQ(copy->HasFlag(flag), on) << flag;
        EXPECT_EQ(&copy->GetFileUser(), &model->GetFileUser());
    }
}

TEST_F(RecordCommandTest, OpenAsksForTheFileAndOpensItsWindow) {
    const std::string other = CopyOfSample("Other.ovp12");
    Testing::ScriptedUser::Queue(Testing::Answer::Path(other));
    ASSERT_TRUE(IsCommandEnabled(window, 57601, false));
    ASSERT_TRUE(ExecuteCommand(window, 57601, 1));
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetFileUser().GetPath().GetPlatformFormat(), other);

    // Cancelled, nothing more opens.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    ASSERT_TRUE(ExecuteCommand(window, 57601, 1));
    EXPECT_EQ(GetFrontWindowModel(), front);
}

TEST_F(RecordCommandTest, SaveACopyWritesTheWholeFileWhereTheUserSaysAndNeverOverItself) {
    // Adds a record the file did not have when it was opened; the 51 counted in the copy shows
    // that the copy holds the current state, not the opening one.
    ASSERT_TRUE(ExecuteCommand(window, 50157, 1)); // 51 records in the copy too
    const std::string copy = mFiles.GetPath() + "/Copy of Sample.ovp12";
    Testing::ScriptedUser::Queue(Testing::Answer::Path(copy));
    ASSERT_TRUE(ExecuteCommand(window, 49224, 1));
    EXPECT_EQ(ContactText(copy, u"City", 1), u"Marrowby");
    Quarn::OVSession reader;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    reader.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(copy), nullptr,
                        Quarn::DBAuthenticationInfo(), 0);
    ASSERT_FALSE(error.IsError()) << error.GetError();
    auto& copyFile = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
    // The table key comes from the original's window and is used on the copy, which works because
    // a copy keeps the keys of its tables.
    ASSERT_FALSE(copyFile.FindAll(window->GetRowSet()->GetTableAliasKey(), all).IsError());
    EXPECT_EQ(all->GetRowCount(), 51u);
    (void)reader.CloseFileUser(error, opened.get());

    // The open file itself is refused and left as it was; so is a folder that is not there.
    const std::string self = window->GetFileUser().GetPath().GetPlatformFormat();
    const std::string before = FileBytes(self);
    for (const std::string& target : {self, mFiles.GetPath() + "/no folder/copy.ovp12"}) {
        Testing::ScriptedUser::Queue(Testing::Answer::Path(target));
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        ASSERT_TRUE(ExecuteCommand(window, 49224, 1));
        EXPECT_EQ(FileBytes(self), before) << target;
        // The save dialog, then the alert that says why.
        ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 2) << target;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kAlert);
    }
    // No half-made copy is left beside a copy that failed.
    for (const auto& entry : std::filesystem::directory_iterator(mFiles.GetPath()))
        EXPECT_EQ(entry.path().filename().string().find(".building"), std::string::npos) << entry.path();

    // A cancelled save dialog writes nothing and says nothing.
    const std::string cancelled = mFiles.GetPath() + "/cancelled.ovp12";
    // A path is filled in although button 2 cancels, so a program that looked at the path alone
    // would write the file.
    Testing::ScriptedUser::Queue(Testing::Answer::Path(cancelled, 2));
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    ASSERT_TRUE(ExecuteCommand(window, 49224, 1));
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1); // the dialog only
}

TEST_F(RecordCommandTest, ChangePasswordChangesItOnlyForTheRightOldPasswordAndStopsAfterFiveAttempts) {
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::DBUserAccount account(file.GetUserAccountCatalog(), file.GetUserAccountKey());
    ASSERT_FALSE(account.SetPassword(u"old").IsError());
    // Items 100, 101 and 102 take the old password and the new one twice. Button 1 confirms, so a
    // wrong old password reaches the check.
    auto answer = [](const char16_t* oldPassword, const char16_t* newPassword) {
        Testing::Answer a = Testing::Answer::Button(1);
        a.SetItem(100, oldPassword).SetItem(101, newPassword).SetItem(102, newPassword);
        return a;
    };
    // Counts the password dialog by its id 1526; the alerts between the attempts are entries of
    // the transcript too and must not count as attempts.
    auto dialogs = [] {
        size_t count = 0;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            count += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 1526;
        return count;
    };
    ASSERT_TRUE(IsCommandEnabled(window, 50152, false));

    // Five wrong old passwords: five dialogs, each told so, then no more.
    for (int i = 0; i < 6; ++i) {
        // Six rounds of dialog and alert are queued, 12 answers, but five attempts use up 10. The
        // 2 left over prove that no sixth dialog came, though its answer was ready.
        Testing::ScriptedUser::Queue(answer(u"wrong", u"new"));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // the alert
    }
    size_t before = dialogs();
    ASSERT_TRUE(ExecuteCommand(window, 50152, 1));
    EXPECT_EQ(dialogs(), before + 5);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 2u);
    // The two answers left over would otherwise go to the next dialog. The dialog count is taken
    // anew below, so it does not matter what the reset does to the transcript.
    Testing::ScriptedUser::Reset();
    EXPECT_FALSE(account.TestOVPassword(u"old").IsError());

    // A wrong one, then the right one: changed on the second attempt.
    Testing::ScriptedUser::Queue(answer(u"wrong", u"new"));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    Testing::ScriptedUser::Queue(answer(u"old", u"new"));
    before = dialogs();
    ASSERT_TRUE(ExecuteCommand(window, 50152, 1));
    EXPECT_EQ(dialogs(), before + 2);
    EXPECT_FALSE(account.TestOVPassword(u"new").IsError());

    // A password that must be changed is changed too, and need not be changed again.
    ASSERT_FALSE(account.SetFlags(account.GetFlags() | Quarn::DBUserAccount::kMustChangePassword).IsError());
    // The right password is answered with the demand to change it, a wrong one with the ordinary
    // login error, so the password is checked before the flag.
    EXPECT_EQ(account.TestOVPassword(u"new").GetError(), DBError::kPasswordMustChange);
    EXPECT_EQ(account.TestOVPassword(u"wrong").GetError(), DBError::kInvalidLogin);
    Testing::ScriptedUser::Queue(answer(u"new", u"newer"));
    ASSERT_TRUE(ExecuteCommand(window, 50152, 1));
    // No error means more than a match: with the flag still set, the right password would give
    // kPasswordMustChange as above.
    EXPECT_FALSE(account.TestOVPassword(u"newer").IsError());

    // An answer meant for the dialog that the alert takes instead, then Cancel,
    // which ends it at once.
    Testing::ScriptedUser::Queue(answer(u"wrong", u"secret"));
    // The first dialog gets the wrong password, the alert uses up this second answer, and the
    // second dialog gets button 2. So newer, though correct, does not count as an attempt, and the
    // password stays as it was.
    Testing::ScriptedUser::Queue(answer(u"newer", u"secret"));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    before = dialogs();
    ASSERT_TRUE(ExecuteCommand(window, 50152, 1));
    EXPECT_EQ(dialogs(), before + 2);
    EXPECT_FALSE(account.TestOVPassword(u"newer").IsError());
    // No password is ever written to the transcript.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        // old and new are searched for with their quotes, since the bare words could turn up in
        // ordinary dialog text; the other words are searched for as they stand.
        const std::string line = Testing::ScriptedUser::FormatLine(entry);
        for (const char* secret : {"wrong", "newer", "secret", "\"old\"", "\"new\""})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}
