// Logging in to protected files: the session's login steps, its dialogs, the
// full-access prompt, asking again for an open file, and locating a referred
// file that failed.
#include "AppFixture.h"

#include "app/Authentication.h"
#include "ui/dialogs/LoginDialogs.h"
#include "app/OVAppSession.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "headless/Clock.h"
#include "headless/HostState.h"
#include "ovengine/OVSession.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ModalState.h"

#include <string>

namespace {

using Quarn::DBAuthenticationInfo;
using Quarn::DBError;
using Quarn::DBSession;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

// Every later request of a login in these tests adds kContinue and hands in the error that the
// previous credentials met; the first request has neither.
constexpr uint32_t kNoGuest = DBSession::kAuthNoGuest;
constexpr uint32_t kContinue = DBSession::kAuthContinue;

// Each test begins with a running program and a scripted user whose queue is empty. Answers have
// to be queued before the call that shows the dialogs, in the order in which alerts and dialogs
// come up. What was shown is read back afterwards by index, alerts and dialogs counted alike.
class Login : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        StartProgram();
        // Resetting after the start drops whatever the start itself showed, so Shown(0) is the
        // first dialog of the test.
        ScriptedUser::Reset();
        // This flag is set through a free function and not through the session, so it is put into
        // a known state here.
        SetAccountLeftEmpty(false);
        mSession = mApp->GetSession();
        // This is the name that the login dialog offers when the request brings no account of its
        // own that counts.
        mSession->SetSessionName(u"Ada");
    }
    void TearDown() override {
        // One test holds Shift down. If it stops at a failed ASSERT the key would stay down for
        // the tests after it.
        Testing::KeyState::SetDown(VK_SHIFT, false);
        // An answer left in the queue means that a dialog the test counted on never came up.
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        AppFixture::TearDown();
    }

    /// One request of the engine for credentials of the file "Ledger".
    DBError Ask(const DBError& previous, uint32_t flags, DBAuthenticationInfo& info, unistring& newPassword) {
        // The tests put no file at this path. The login dialog's texts name it without its
        // extension, as "Ledger".
        return mSession->Authenticate(
            previous, flags, Quarn::UniversalPath::FromPlatform("/files/Ledger.ovp12"), info, newPassword, 0);
    }
    // An index past the end throws from at(), which fails the test instead of reading beyond the
    // transcript.
    static const Testing::TranscriptEntry& Shown(size_t index) {
        return ScriptedUser::GetTranscript().at(index);
    }
    static size_t ShownCount() { return ScriptedUser::GetTranscript().size(); }

    /// A file of its own with the full-access account Admin ("s3cret") and
    /// Clerk ("c1erk"), whose set grants less; closed again.
    std::string MakeFileWithClerk() {
        const std::string path = mFiles.Append("Ledger.ovp12");
        Quarn::OVSession maker;
        DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
        maker.CreateFileUser(error, user, Quarn::UniversalPath::FromPlatform(path), {u"Admin", u"s3cret"});
        EXPECT_FALSE(error.IsError());
        // CreateMember fills in the key of the new privilege set and CreateAccount needs that key,
        // so the set has to be made before the Clerk account.
        Quarn::KTSerialKey<9> limited;
        EXPECT_FALSE(user->GetPrivilegesCatalog().CreateMember(u"Data Entry", limited).IsError());
        Quarn::KTSerialKey<9> clerk;
        EXPECT_FALSE(
            user->GetUserAccountCatalog().CreateAccount(u"Clerk", u"c1erk", limited, clerk).IsError());
        maker.CloseFileUser(error, user.get());
        return path;
    }
    // A failure is recorded here but does not stop the test, so callers must ASSERT on the
    // returned pointer before they use it. Empty credentials are enough for the sample files.
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> OpenAs(const std::string& path,
                                                      const DBAuthenticationInfo& info) {
        DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
        mSession->OpenFileUser(error, user, Quarn::UniversalPath::FromPlatform(path), nullptr, info, 0);
        EXPECT_FALSE(error.IsError()) << error.GetError();
        return user;
    }

    OVAppSession* mSession{nullptr};
};

// The three requests share info and newPassword, as one login that goes on: first a plain login,
// then a failure followed by a second try, then a failure that the user answers with Cancel.
TEST_F(Login, TheDialogIsPrefilledWithTheSessionsNameAndAFailureIsToldBeforeItAsksAgain) {
    DBAuthenticationInfo info;
    unistring newPassword;
    // Only the password, item 103, is typed. The account that comes out is therefore the one the
    // dialog was prefilled with.
    ScriptedUser::Queue(Answer::Button(1).SetItem(103, u"pa55"));
    ASSERT_EQ(Ask({}, kNoGuest, info, newPassword).GetError(), 0);
    EXPECT_EQ(info.GetAccountName(), u"Ada");
    EXPECT_EQ(info.GetPassword(), u"pa55");
    EXPECT_TRUE(newPassword.empty());
    EXPECT_EQ(GetLoginStep(), LoginStep::kAfterLogin);
    ASSERT_EQ(ShownCount(), 1u);
    EXPECT_EQ(Shown(0).shown.id, CAskPasswordDlog::kTemplate);
    EXPECT_EQ(Shown(0).shown.title, u"Open \"Ledger\"");
    EXPECT_EQ(Shown(0).shown.text, u"Log in to \"Ledger\" with:");
    // Whatever the dialogs added to the busy count while they were up has to be taken off again by
    // the time the request returns.
    EXPECT_EQ(sModalBusyCount, 0);

    // The engine found them wrong: the user reads why, and the dialog shows
    // what was typed before (OK without a change gives it back).
    ScriptedUser::Queue(Answer::Button(1));
    ScriptedUser::Queue(Answer::Button(1));
    ASSERT_EQ(Ask(DBError(DBError::kInvalidLogin), kNoGuest | kContinue, info, newPassword).GetError(), 0);
    // The first request left one entry, and this one adds the alert and the dialog: 1 + 2 = 3.
    ASSERT_EQ(ShownCount(), 3u);
    EXPECT_EQ(Shown(1).shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(Shown(1).shown.text, u"The account name or password you entered is not correct.");
    EXPECT_EQ(Shown(2).shown.id, CAskPasswordDlog::kTemplate);
    EXPECT_EQ(info.GetAccountName(), u"Ada");
    EXPECT_EQ(info.GetPassword(), u"pa55");

    // Cancel.
    ScriptedUser::Queue(Answer::Button(1));
    // The first answer closes the alert and this one presses Cancel in the dialog. The request
    // then returns error 1, not the invalid login it was given.
    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_EQ(Ask(DBError(DBError::kInvalidLogin), kNoGuest | kContinue, info, newPassword).GetError(), 1);
    // By now the transcript holds five entries, and "pa55" was typed in the first. The printed
    // form of an entry must not give a password away.
    for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
        EXPECT_EQ(ScriptedUser::FormatLine(entry).find("pa55"), std::string::npos);
}

// Where the file allows automatic login, single sign-on and the keychain come
// first; neither exists here, so the dialog asks, prefilled with the session's
// name. Shift, or credentials that ask for a prompt, go to the dialog at once.
TEST_F(Login, TheStepsBeforeTheDialogGiveNothingHere) {
    struct Case {
        uint32_t flags;
        bool shift;
        bool prompt;
        // Only the password is typed in each case, so the account handed back is the one the
        // dialog showed.
        const char16_t* accountShown;
    };
    const Case cases[] = {
        {kNoGuest, false, false, u"Ada"},
        {kNoGuest | DBSession::kAuthAutoLogin, false, false, u"Ada"},
        {kNoGuest | DBSession::kAuthAutoLogin, true, false, u"Ada"},
        {kNoGuest | DBSession::kAuthAutoLogin, false, true, u"Kim"},
        {kNoGuest | DBSession::kAuthNoKeychain | DBSession::kAuthAutoLogin, false, false, u"Ada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.flags << (c.shift ? " shift" : "") << (c.prompt ? " prompt" : ""));
        // Clearing the transcript for each case lets the count of one dialog below stand for that
        // case alone.
        ScriptedUser::Reset();
        Testing::KeyState::SetDown(VK_SHIFT, c.shift);
        // The request comes in with the account Kim. It survives only where the credentials
        // themselves ask for a prompt; in the other four cases the session's name replaces it.
        DBAuthenticationInfo info(u"Kim", u"");
        info.SetPromptForAuth(c.prompt);
        unistring newPassword;
        ScriptedUser::Queue(Answer::Button(1).SetItem(103, u"pw"));
        ASSERT_EQ(Ask({}, c.flags, info, newPassword).GetError(), 0);
        EXPECT_EQ(ShownCount(), 1u);
        EXPECT_EQ(info.GetAccountName(), c.accountShown);
        EXPECT_EQ(GetLoginStep(), LoginStep::kAfterLogin);
    }
}

// Error 211 leads to the password change dialog. It normally opens without an alert before it,
// unlike an invalid login, which is why the dialog is entry 1 of the transcript.
TEST_F(Login, AnExpiredPasswordIsChangedAndACancelledChangeBringsTheDialogBack) {
    DBAuthenticationInfo info;
    unistring newPassword;
    ScriptedUser::Queue(Answer::Button(1).SetItem(103, u"old"));
    ASSERT_EQ(Ask({}, kNoGuest, info, newPassword).GetError(), 0);

    // Item numbers belong to the dialog that is up: here 100 is the old password and 101 and 102
    // are the new one typed twice, while in the login dialog 102 is the account and 103 the
    // password.
    ScriptedUser::Queue(Answer::Button(1).SetItem(100, u"typed").SetItem(101, u"n3w").SetItem(102, u"n3w"));
    ASSERT_EQ(Ask(DBError(211), kNoGuest | kContinue, info, newPassword).GetError(), 0);
    EXPECT_EQ(Shown(1).shown.id, CChangePasswordDlog::kTemplate);
    EXPECT_EQ(Shown(1).shown.title, u"Change Password to Log In");
    EXPECT_EQ(Shown(1).shown.text.ToUTF8(), "Change the password of the account \"Ada\".");
    EXPECT_TRUE(Shown(1).answer.items.empty()) << "every item of the dialog is a password";
    EXPECT_EQ(newPassword, u"n3w");
    // The old password typed in the change dialog replaces the one from the login dialog, so
    // "typed" comes back and not "old".
    EXPECT_EQ(info.GetPassword(), u"typed");
    EXPECT_EQ(GetLoginStep(), LoginStep::kAfterLogin);

    // The new password typed twice differently: the dialog says so and stays;
    // the user gives up, the login goes on, and the next failure asks again.
    newPassword.clear();
    // newPassword was emptied just before this; otherwise "n3w" from the last request would still
    // be in it and hide whether a mismatch hands on a new password.
    ScriptedUser::Queue(Answer::Button(1).SetItem(101, u"one").SetItem(102, u"two"));
    ScriptedUser::Queue(Answer::Button(1));
    ScriptedUser::Queue(Answer::Button(1));
    ASSERT_EQ(Ask(DBError(211), kNoGuest | kContinue, info, newPassword).GetError(), 0);
    // Entries 0 and 1 belong to the two requests before. Entry 2 is the change dialog opened
    // again, and entry 3 is its complaint about "one" and "two".
    EXPECT_EQ(Shown(3).shown.text,
              u"The new password and its confirmation do not match. Please type them again.");
    EXPECT_TRUE(newPassword.empty());
    // The request reports no error although nothing was changed. It is the step, set back to the
    // login dialog, that makes the next failure with the same error 211 open the login dialog and
    // not the change dialog.
    EXPECT_EQ(GetLoginStep(), LoginStep::kLoginDialog);
    // The count so far is also the index of the next entry, so the check below does not depend on
    // how many entries the mismatch took.
    const size_t before = ShownCount();
    ScriptedUser::Queue(Answer::Button(1));
    ASSERT_EQ(Ask(DBError(211), kNoGuest | kContinue, info, newPassword).GetError(), 0);
    ASSERT_EQ(ShownCount(), before + 1);
    EXPECT_EQ(Shown(before).shown.id, CAskPasswordDlog::kTemplate);
}

TEST_F(Login, WhatTheDialogTakesFromTheUser) {
    struct Case {
        // Zero lets guests log in; kNoGuest does not.
        uint32_t flags;
        // Item 100 is the guest box, 102 the account and 103 the password. Items not listed keep
        // what the dialog put there.
        std::vector<Testing::ItemValue> items;
        unistring account;
        unistring password;
        bool leftEmpty;
    };
    // Both fields keep 100 characters: of the 130 typed here the last 30 are dropped from the name
    // and from the password.
    const unistring longName(130, u'n');
    const Case cases[] = {
        {kNoGuest, {{102, u"Bo"}, {103, u"x"}}, u"Bo", u"x", false},
        // No account name: the password is taken as the name as well.
        {kNoGuest, {{102, u""}, {103, u"kim"}}, u"kim", u"kim", true},
        // The guest account where guests may log in, not otherwise.
        {0, {{100, int64_t{1}}}, u"[Guest]", u"[Guest]", false},
        {kNoGuest, {{100, int64_t{1}}, {102, u"Bo"}, {103, u"x"}}, u"Bo", u"x", false},
        {kNoGuest,
         {{102, longName}, {103, longName}},
         longName.substr(0, 100),
         longName.substr(0, 100),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.ToUTF8());
        DBAuthenticationInfo info;
        unistring newPassword;
        Answer answer = Answer::Button(1);
        answer.items = c.items;
        ScriptedUser::Queue(answer);
        ASSERT_EQ(Ask({}, c.flags, info, newPassword).GetError(), 0);
        EXPECT_EQ(info.GetAccountName(), c.account);
        EXPECT_EQ(info.GetPassword(), c.password);
        // The flag follows the latest login. The second case sets it and the third expects it to
        // be false, with no reset between them.
        EXPECT_EQ(IsAccountLeftEmpty(), c.leftEmpty);
    }
}

// What the dialog shows as it opens.
TEST_F(Login, TheDialogOpensWithWhatTheSituationAllows) {
    struct Case {
        unistring account;
        unistring password;
        bool leftEmpty;
        bool guestAllowed;
        bool keychain;
        unistring accountShown;
        bool guestChecked;
        bool changeEnabled;
    };
    // In the second case the account is only a copy of the password, made because the name was
    // left empty. The dialog must not show it, since that would put the password on the screen in
    // plain text. In all four cases the change button is enabled just where an account name is
    // shown.
    const Case cases[] = {
        {u"Kim", u"pw", false, false, false, u"Kim", false, true},
        {u"kim", u"kim", true, false, false, u"", false, false},
        {u"[Guest]", u"", false, false, true, u"", false, false},
        {u"[Guest]", u"", false, true, false, u"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.ToUTF8());
        SetAccountLeftEmpty(c.leftEmpty);
        // The table is const, and the dialog is handed variables it can write to, so each case
        // works on copies.
        unistring account = c.account;
        unistring password = c.password;
        unistring newPassword;
        CAskPasswordDlog dialog(Quarn::UniversalPath::FromPlatform("/files/Ledger.ovp12"), account, password,
                                newPassword, c.guestAllowed, c.keychain, 2);
        // The window is made without running the dialog modally, and WM_INITDIALOG is sent by
        // hand. The controls can then be read in their opening state, with no scripted answer.
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        EXPECT_EQ(dialog.GetCtlText(CAskPasswordDlog::kAccountItem), c.accountShown);
        EXPECT_EQ(dialog.IsDlgButtonChecked(CAskPasswordDlog::kGuestItem) == 1, c.guestChecked);
        EXPECT_EQ(::IsWindowEnabled(dialog.GetDlgItem(CAskPasswordDlog::kGuestItem)->m_hWnd) != FALSE,
                  c.guestAllowed);
        // The two options are withheld in different ways: the guest box stays in view but is
        // disabled, while the remember box is hidden.
        EXPECT_EQ(::IsWindowVisible(dialog.GetDlgItem(CAskPasswordDlog::kRememberItem)->m_hWnd) != FALSE,
                  c.keychain);
        EXPECT_EQ(::IsWindowEnabled(dialog.GetDlgItem(CAskPasswordDlog::kChangePasswordItem)->m_hWnd) !=
                      FALSE,
                  c.changeEnabled);
        EXPECT_EQ(dialog.GetSecurityIcon(), 1539);
        dialog.DestroyWindow();
    }
}

TEST_F(Login, ChangingThePasswordFromTheDialogLogsInWithTheOldOneAndHandsOnTheNew) {
    DBAuthenticationInfo info;
    unistring newPassword;
    // Pressing the change button counts as the answer to the login dialog, and the account typed
    // there goes along to the change dialog, which takes the second answer.
    ScriptedUser::Queue(Answer::Button(CAskPasswordDlog::kChangePasswordItem).SetItem(102, u"Admin"));
    ScriptedUser::Queue(Answer::Button(1).SetItem(100, u"s3cret").SetItem(101, u"n3w").SetItem(102, u"n3w"));
    ASSERT_EQ(Ask({}, kNoGuest, info, newPassword).GetError(), 0);
    // A change that the user asks for has the plain title; the one forced by error 211 adds "to
    // Log In".
    EXPECT_EQ(Shown(1).shown.title, u"Change Password");
    EXPECT_EQ(info.GetAccountName(), u"Admin");
    EXPECT_EQ(info.GetPassword(), u"s3cret");
    EXPECT_EQ(newPassword, u"n3w");
}

TEST_F(Login, ThePasswordChangeDialogTellsQualityAndMismatchAsTheUserTypes) {
    unistring oldPassword;
    unistring newPassword;
    {
        // The dialog lives in a block of its own so that it is gone when the flag is checked at
        // the end. A long account name is cut for display: of the 40 letters 33 are shown,
        // followed by an ellipsis.
        CChangePasswordDlog dialog(unistring(40, u'a'), oldPassword, newPassword, false);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        EXPECT_TRUE(IsChangePasswordDialogUp());
        EXPECT_EQ(dialog.GetWindowText(), u"Change Password");
        EXPECT_EQ(dialog.GetMainText(),
                  u"Change the password of the account \"" + unistring(33, u'a') + u"\u2026\".");
        // Sets the text and then sends the EN_CHANGE notice itself, as if the user had typed. The
        // dialog's quality and mismatch texts are brought up to date in answer to that notice.
        const auto type = [&dialog](int item, const unistring& text) {
            dialog.SetDlgItemText(item, text);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(item), EN_CHANGE),
                               reinterpret_cast<LPARAM>(dialog.GetDlgItem(item)->m_hWnd));
        };
        type(CChangePasswordDlog::kNewItem, u"Quill&Ink2024");
        EXPECT_EQ(dialog.GetCtlText(CChangePasswordDlog::kQualityItem), u"Strong");
        // The second field is still empty at this point, so it differs from the first and the
        // mismatch is told at once.
        EXPECT_EQ(dialog.GetCtlText(CChangePasswordDlog::kMismatchItem), u"The new passwords do not match.");
        type(CChangePasswordDlog::kAgainItem, u"Quill&Ink2024");
        EXPECT_EQ(dialog.GetCtlText(CChangePasswordDlog::kMismatchItem), u"");
        type(CChangePasswordDlog::kNewItem, u"ink");
        EXPECT_EQ(dialog.GetCtlText(CChangePasswordDlog::kQualityItem), u"Weak");
        dialog.DestroyWindow();
    }
    EXPECT_FALSE(IsChangePasswordDialogUp());
}

// Clerk's file is open without full access, so the prompt has to find another account. The three
// parts cover three wrong guesses, a right password of an account that may do too little, and the
// two ways in which no attempt is made.
TEST_F(Login, TheFullAccessPromptGivesUpAfterThreeAttempts) {
    const std::string path = MakeFileWithClerk();
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> clerk = OpenAs(path, {u"Clerk", u"c1erk"});
    ASSERT_TRUE(clerk);
    // Passed in as the account to start from, and replaced by the account that was accepted when
    // the prompt succeeds.
    unistring account = u"Clerk";
    const int64_t start = Testing::Clock::GetMilliseconds();
    for (int i = 0; i < 3; ++i) {
        // In this prompt 102 is the account and 101 the password.
        ScriptedUser::Queue(Answer::Button(1).SetItem(102, u"Admin").SetItem(101, u"guess"));
        ScriptedUser::Queue(Answer::Button(1));
    }
    EXPECT_FALSE(mSession->AskFullAccessAccount(*clerk, account));
    // Each attempt takes two entries, the prompt and an alert, so 3 × 2 = 6. After the third
    // failure the notice of too many attempts takes the place of the usual alert and does not come
    // on top of it.
    ASSERT_EQ(ShownCount(), 6u);
    EXPECT_EQ(Shown(0).shown.title, u"Full Access to \"Ledger\"");
    EXPECT_EQ(Shown(0).shown.text,
              u"Type the name and password of an account with full access to \"Ledger\".");
    EXPECT_EQ(Shown(1).shown.text, u"The account name or password you entered is not correct.");
    EXPECT_EQ(Shown(5).shown.text, u"Too many attempts to log in. The file will now close.");
    // Every failed attempt costs at least the login delay, and the time is read from the test's
    // clock.
    EXPECT_GE(Testing::Clock::GetMilliseconds() - start, 3 * DBSession::kLoginDelayMs);

    // An account without full access is told so; Admin's password is enough.
    ScriptedUser::Reset();
    ScriptedUser::Queue(Answer::Button(1).SetItem(102, u"Clerk").SetItem(101, u"c1erk"));
    ScriptedUser::Queue(Answer::Button(1));
    ScriptedUser::Queue(Answer::Button(1).SetItem(102, u"Admin").SetItem(101, u"s3cret"));
    // Clerk's password is right, yet it ends in an alert like a wrong one. Admin is then accepted,
    // which makes prompt, alert and prompt: three entries.
    EXPECT_TRUE(mSession->AskFullAccessAccount(*clerk, account));
    EXPECT_EQ(account, u"Admin");
    EXPECT_EQ(ShownCount(), 3u);
    EXPECT_EQ(Shown(1).shown.kind, Testing::ShownKind::kAlert);

    // Cancel gives up at once; a file opened with full access needs no prompt.
    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_FALSE(mSession->AskFullAccessAccount(*clerk, account));
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> admin = OpenAs(CopyOfSample("Other.ovp12"), {});
    ASSERT_TRUE(admin);
    const size_t shown = ShownCount();
    EXPECT_TRUE(mSession->AskFullAccessAccount(*admin, account));
    EXPECT_EQ(account, u"Admin");
    EXPECT_EQ(ShownCount(), shown);
}

TEST_F(Login, AnOpenFileAsksForItsAccountAgain) {
    DBAuthenticationInfo info;
    ScriptedUser::Queue(Answer::Button(1));
    // The numbers are the other way round from the full-access prompt: here 101 is the account and
    // 102 the password.
    ScriptedUser::Queue(Answer::Button(1).SetItem(101, u"Admin").SetItem(102, u"s3cret"));
    ASSERT_EQ(mSession
                  ->Reauthenticate(DBError(DBError::kInvalidLogin), 0,
                                   Quarn::UniversalPath::FromPlatform("/files/Ledger.ovp12"), info)
                  .GetError(),
              0);
    ASSERT_EQ(ShownCount(), 2u);
    EXPECT_EQ(Shown(0).shown.kind, Testing::ShownKind::kAlert) << "the failure is told first";
    // This dialog names the file with its extension, unlike the login dialog.
    EXPECT_EQ(Shown(1).shown.text, u"Please log in to \"Ledger.ovp12\" again.");
    EXPECT_EQ(ScriptedUser::FormatLine(Shown(1)).find("s3cret"), std::string::npos);
    EXPECT_EQ(info.GetAccountName(), u"Admin");
    EXPECT_EQ(info.GetPassword(), u"s3cret");

    ScriptedUser::Queue(Answer::Button(2));
    // No previous error is passed, so no alert comes first and one answer is enough. Cancel
    // returns error 1 and must leave the credentials in info as they were.
    EXPECT_EQ(mSession->Reauthenticate({}, 0, Quarn::UniversalPath::FromPlatform("/files/Ledger.ovp12"), info)
                  .GetError(),
              1);
    EXPECT_EQ(info.GetAccountName(), u"Admin");
}

// A file that another refers to failed to open: the user is told, and where
// finding the file could help, asked where it is.
TEST_F(Login, AReferredFileThatFailedIsReportedAndOfferedToBeLocated) {
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> referring = OpenAs(CopyOfSample("Main.ovp12"), {});
    ASSERT_TRUE(referring);
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    // The file name attached to the error is what the open dialog's prompt quotes. The
    // damaged-file error below carries no name, and its prompt is empty.
    DBError missing(DBError::kFileIOError);
    missing.AttachFileName(u"Parts.ovp12");
    Quarn::DBFileError::Attach(missing, 20405, u"not there");
    struct Case {
        DBError error;
        // While a script captures errors the user is neither told nor asked, even for an error
        // that would otherwise bring up both.
        bool capture;
        bool reported;
        bool located;
        const char16_t* prompt;
    };
    // Error 1, which a cancelled login returns, passes without a word. Error 825 is silent as
    // well, but it is left as the script's last error.
    const Case cases[] = {
        {missing, false, true, true, u"The file \"Parts.ovp12\" could not be found. Where is it?"},
        {DBError(DBError::kFileDamaged), false, true, true, u""},
        {DBError(DBError::kNeedsConversion), false, true, false, u""},
        {DBError(1), false, false, false, u""},
        {DBError(20604), false, true, false, u""},
        {DBError(825), false, false, false, u""},
        {missing, true, false, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.error.GetError() << (c.capture ? " captured" : ""));
        ScriptedUser::Reset();
        runtime->SetCaptureErrors(c.capture);
        runtime->SetLastError(0);
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> out;
        // Answers are queued only for what the case expects to see. One that is not used stays
        // pending and fails the test in TearDown.
        if (c.reported) ScriptedUser::Queue(Answer::Button(1));
        if (c.located) ScriptedUser::Queue(Answer::Button(2));
        const DBError result = mSession->OpenFileUserFailed(c.error, Quarn::KNull, *referring, out);
        size_t next = 0;
        if (c.reported) {
            EXPECT_EQ(Shown(next++).shown.kind, Testing::ShownKind::kAlert);
        }
        if (c.located) {
            EXPECT_EQ(Shown(next).shown.kind, Testing::ShownKind::kOpenFile);
            EXPECT_EQ(Shown(next).shown.id, 24002); // the open dialog
            EXPECT_EQ(Shown(next++).shown.text, c.prompt);
            // Declining to locate the file gives "file not found" whatever the first error was.
            // Where nobody is asked, the first error comes back unchanged.
            EXPECT_EQ(result.GetError(), DBError::kFileNotFound) << "declined";
        } else {
            EXPECT_EQ(result.GetError(), c.error.GetError());
        }
        EXPECT_EQ(ShownCount(), next);
        EXPECT_EQ(runtime->GetLastError(), c.error == 825 ? 825 : 0);
        EXPECT_FALSE(out);
    }
    // Capturing has to be off for the next part, because the last case of the table has just shown
    // that it keeps the user from being asked.
    runtime->SetCaptureErrors(false);

    // The file chosen opens with the referring file's credentials.
    const std::string parts = mFiles.Append("Parts.ovp12");
    {
        // The block closes the new file and ends the session that made it before the session under
        // test opens it.
        Quarn::OVSession maker;
        DBError made;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
        maker.CreateFileUser(made, user, Quarn::UniversalPath::FromPlatform(parts), {});
        ASSERT_FALSE(made.IsError());
        maker.CloseFileUser(made, user.get());
    }
    ScriptedUser::Queue(Answer::Button(1));
    // The first answer closes the alert; this one picks the file in the open dialog.
    ScriptedUser::Queue(Answer::Path(parts));
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> out;
    EXPECT_EQ(mSession->OpenFileUserFailed(missing, Quarn::KNull, *referring, out).GetError(), 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetPath().GetName(), u"Parts.ovp12");
    EXPECT_EQ(out->GetAuthenticationInfo().GetAccountName(),
              referring->GetAuthenticationInfo().GetAccountName());
    EXPECT_EQ(runtime->GetLastError(), 0);
    EXPECT_EQ(sModalBusyCount, 0);
}

TEST_F(Login, TheUserNameDialogTakesAtMost31Characters) {
    unistring name = u"Ada";
    ScriptedUser::Queue(Answer::Button(1).SetItem(100, unistring(40, u'z')).For(CUserNameDialog::kTemplate));
    CUserNameDialog dialog(name);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The dialog writes its result into the variable it was given, and of the 40 letters typed the
    // first 31 are kept.
    EXPECT_EQ(name, unistring(31, u'z'));
    EXPECT_EQ(Shown(0).shown.title, u"Orvel");
}

} // namespace
