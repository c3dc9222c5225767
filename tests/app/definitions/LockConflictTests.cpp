// A field's options committed while a second file user of the same file holds
// its schema lock: the count-down dialog names the holder, tries again when its
// time runs out, and its Cancel gives the commit up with the sheet still up.

#include "EntryFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "definitions/CDefFieldsOptionsSheet.h"
#include "docwindow/OVDocWindow.h"
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ui/dialogs/LockConflictHandler.h"
#include "win/AfxDialog.h"

namespace {

using Quarn::DBField;
using Quarn::DBLockMgr;
using Quarn::KTSerialKey;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

// The sheet opens on page 0, so RunCityWith has to press this tab before it can tick "not empty".
constexpr int kLockTestValidationTab = CPropertySheet::kPageTabBase + 1;
constexpr UINT kLockTestConflictDialog = LockConflictHdlrDlg::kTemplate;

// Every test starts in conflict: SetUp opens the program's own file a second time as Pat and
// leaves Pat's file user holding the schema lock. The tests then script the user's answers to the
// sheet and to the count-down dialog, and read the outcome from the field catalog, the transcript
// and the lock manager.
class LockConflictTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ScriptedUser::Reset();
        // The start page is set on the class and not on one sheet, so a page chosen earlier in the
        // process could otherwise make the scripted tab press start from somewhere else.
        CDefFieldsOptionsSheet::SetStartPage(0);
        // The same file a second time, by another user of this process.
        mOther.SetSessionName(u"Pat");
        Quarn::DBError error;
        mOther.OpenFileUser(error, mTheirs, File().GetPath(), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError()) << error.GetError();
        // Two distinct file users are the precondition for everything below: if the second open
        // returned the program's own, the lock would belong to the user who commits and no
        // conflict could arise.
        ASSERT_NE(mTheirs.get(), static_cast<Quarn::DBFileUser*>(&File()));
        // Pat changes the fields of Contacts.
        ASSERT_FALSE(DBLockMgr::sLockMgr.LockSchema(*mTheirs, Fields().GetBaseTableKey()).IsError());
    }
    void TearDown() override {
        // TearDown also runs when an assertion ended SetUp early, and then there may be no second
        // file user to close. Otherwise it is closed through the session that opened it, before
        // the base fixture takes the program down.
        if (mTheirs) {
            Quarn::DBError error;
            mOther.CloseFileUser(error, mTheirs.get());
            mTheirs = nullptr;
        }
        EntryFixture::TearDown();
    }
    Quarn::OVFileUser& File() const { return Window()->GetFileUser(); }
    Quarn::DBFieldCatalog& Fields() const {
        KTSerialKey<9> alias;
        // EXPECT and not ASSERT, because an ASSERT can only return from a void function.
        EXPECT_TRUE(File().GetTableAliasCatalog().GetKeyByName(u"Contacts", alias));
        return *File().GetFieldCatalog(File().GetTableAliasCatalog().GetBaseTableKey(alias));
    }
    uint32_t StoredValidation() const {
        KTSerialKey<9> key;
        EXPECT_TRUE(Fields().GetKeyByName(u"City", key));
        // A new DBField is built from the catalog, so this reads what was committed and not the
        // object the sheet was editing. It gives 0 as long as no validation option has been
        // stored.
        return DBField(Fields(), key).GetValidationOptions();
    }
    /// City's options sheet: "not empty" ticked and OK pressed, then the answers given.
    bool RunCityWith(const std::vector<Answer>& after) {
        for (const Answer& answer : {Answer::Button(kLockTestValidationTab), Answer::Button(CValidationOptionsPage::kNotEmpty),
                                     Answer::Button(IDOK)})
            ScriptedUser::Queue(answer);
        for (const Answer& answer : after)
            ScriptedUser::Queue(answer);
        KTSerialKey<9> key;
        EXPECT_TRUE(Fields().GetKeyByName(u"City", key));
        DBField field(Fields(), key);
        const bool ok = RunFieldOptionsSheet(field, 0, nullptr);
        // Answers left over mean that an expected dialog never came up, so this ties the number of
        // conflicts to the script each test passes in.
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        return ok;
    }
    static std::vector<Testing::Shown> ConflictsShown() {
        std::vector<Testing::Shown> shown;
        for (const auto& entry : ScriptedUser::GetTranscript())
            if (entry.shown.id == int(kLockTestConflictDialog)) shown.push_back(entry.shown);
        return shown;
    }

    // Declared before mTheirs so that, with members destroyed in reverse order, the session
    // outlives the pointer to its file user.
    Quarn::DBSession mOther;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> mTheirs;
};

} // namespace

TEST_F(LockConflictTest, LeftAloneTheDialogTriesAgainAndCancelGivesTheCommitUpWithTheSheetStillUp) {
    const int64_t start = Testing::Clock::GetMilliseconds();
    // The first conflict is left to run out; the second is cancelled, and then the sheet.
    EXPECT_FALSE(RunCityWith({Answer::Button(0), Answer::Button(IDCANCEL), Answer::Button(IDCANCEL)}));
    const std::vector<Testing::Shown> conflicts = ConflictsShown();
    // An ASSERT, since the next check indexes the first entry. Two entries show that the retry ran
    // into the lock again and did not give up silently.
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_NE(conflicts[0].text.find(u"\"Contacts\" is being changed by another user"), unistring::npos);
    // The second dialog is cancelled by its button, so a full count-down on the test clock can
    // only come from the first one being left alone.
    EXPECT_GE(Testing::Clock::GetMilliseconds() - start, LockConflictHdlrDlg::kCountDownMs);
    // The sheet took the answer after the cancelled commit: it was still up.
    EXPECT_EQ(ScriptedUser::GetTranscript().back().shown.id, int(CValidationOptionsPage::kTemplate));
    EXPECT_EQ(StoredValidation(), 0u);
    // Neither the failed tries nor the cancel may take the lock from Pat or release it.
    EXPECT_EQ(DBLockMgr::sLockMgr.GetHolder(DBLockMgr::FileIdOf(File())), mTheirs.get());
}

TEST_F(LockConflictTest, ALockLetGoDuringTheCountDownIsCommittedWhenTheTimeRunsOut) {
    const int64_t start = Testing::Clock::GetMilliseconds();
    // The release has to fall inside the count-down: 10,000 ms must stay below kCountDownMs, or
    // the retry would meet the lock again and ask for an answer that was not queued.
    Testing::Clock::CallAt(start + 10'000, [this] { DBLockMgr::sLockMgr.UnlockSchema(*mTheirs); });
    EXPECT_TRUE(RunCityWith({Answer::Button(0)}));
    EXPECT_EQ(ConflictsShown().size(), 1u);
    // Letting go of the lock does not end the dialog early; the commit still waits until the
    // count-down is over.
    EXPECT_GE(Testing::Clock::GetMilliseconds() - start, LockConflictHdlrDlg::kCountDownMs);
    EXPECT_EQ(StoredValidation() & DBField::kValidNotEmpty, uint32_t(DBField::kValidNotEmpty));
    // Nobody holds the lock once the sheet is gone.
    EXPECT_EQ(DBLockMgr::sLockMgr.GetHolder(DBLockMgr::FileIdOf(File())), nullptr);
}

TEST_F(LockConflictTest, TheHolderIsSentWhatTheUserWritesAtMostThreeHundredCharacters) {
    // The length has to exceed kMessageLimit, or the substr in the last comparison would return
    // the whole text and the cut would go untested.
    const unistring longer(310, u'w');
    // The conflict dialog stays up through three presses of Send. The first two messages are
    // confirmed and the third is cancelled in the message dialog; the last two cancels then close
    // the conflict dialog and the sheet, hence the false result.
    EXPECT_FALSE(RunCityWith({Answer::Button(LockConflictHdlrDlg::kSendButton),
                              Answer::Button(IDOK).SetItem(CSendMsgDlog::kMessageEdit, u"Please close Field Options"),
                              Answer::Button(LockConflictHdlrDlg::kSendButton),
                              Answer::Button(IDOK).SetItem(CSendMsgDlog::kMessageEdit, longer),
                              Answer::Button(LockConflictHdlrDlg::kSendButton), Answer::Button(IDCANCEL),
                              Answer::Button(IDCANCEL), Answer::Button(IDCANCEL)}));
    const std::vector<Quarn::DBNotifyPkg> notices = DBLockMgr::sLockMgr.TakeNotices(*mTheirs);
    // Three presses of Send but two notices: a message dialog that is cancelled sends nothing.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].GetSender(), File().GetSession().GetSessionName());
    EXPECT_EQ(notices[0].GetMessage(), u"Please close Field Options");
    EXPECT_EQ(notices[1].GetMessage(), longer.substr(0, CSendMsgDlog::kMessageLimit));
    EXPECT_EQ(StoredValidation(), 0u);
}

TEST(LockConflictNames, EachPieceBetweenReturnsIsARowAndATrailingEmptyOneIsLeftOut) {
    struct Case {
        unistring names;
        std::vector<unistring> rows;
    };
    // Only the last piece is dropped when empty. "A\r\rB" keeps its blank middle row and gives
    // three rows, "A\rB\r" gives two, and an empty string gives none instead of one blank row.
    const Case cases[] = {
        {u"", {}},
        {u"A", {u"A"}},
        {u"A\r\rB", {u"A", u"", u"B"}},
        {u"A\rB\r", {u"A", u"B"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockConflictHdlrDlg::SplitNames(c.names), c.rows) << Quarn::ToUTF8(c.names);
}
