/*
 * Checks how a session creates, opens, logs in to and closes database files, and how account
 * passwords are stored and accepted. Most tests make a file with a short-lived session, then open
 * it with another through the fixture's Open and look at the error, the file user and the
 * session's list. RecordingSession stands in for a program: it logs the engine's callbacks and
 * feeds scripted answers to the login loop. The later tests write password entries byte by byte to
 * reach states that a normal login or password change would not produce.
 */
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/KTFile.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

using namespace Quarn;

namespace {

// The default owner of files from MakeFile. Its password is also the one behind kS3cretHash and
// the text searched for in the raw file, so the three have to change together.
const DBAuthenticationInfo kPasswordAdmin{u"Admin", u"s3cret"};

// Counts its living objects in an integer owned by the session, which lets a test see when the
// last reference to a file user is gone.
class TrackedFileUser : public DBFileUser {
public:
    TrackedFileUser(DBSession& session, DBFile& file, KTFile& tempFile, int& alive)
        : DBFileUser(session, file, tempFile), mAlive(alive) {
        ++mAlive;
    }
    ~TrackedFileUser() override { --mAlive; }

private:
    int& mAlive;
};

/// A program's session: makes its own file users, notes what the engine
/// asks of it and answers logins from a script.
class RecordingSession : public DBSession {
public:
    // What one call of FinishFileUserObject was given. The pointer is kept for comparing and holds
    // no reference.
    struct Finish {
        DBFileUser* fileUser;
        bool isNew;
    };
    // What one call of Authenticate was given: the error code of the attempt before it, 0 on the
    // first call, and the flags.
    struct Asked {
        int32_t previous;
        uint32_t flags;
    };

    // Notes IsExplicitOpen while the open is still running, since the answer belongs to the open
    // in progress. The list therefore gets one entry per object made, and none when an open ends
    // before this call.
    DBError CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out) override {
        explicitOpens.push_back(IsExplicitOpen());
        out = new TrackedFileUser(*this, file, storage, alive);
        return {};
    }
    // Logs the call before giving the result, so a finish that is told to fail is counted too. A
    // finishResult of 0 means success; another value becomes the error of the open.
    DBError FinishFileUserObject(DBFileUser& fileUser, bool isNew) override {
        finished.push_back({&fileUser, isNew});
        return finishResult;
    }
    // Each call uses up one scripted answer, and an empty script acts as a user who cancels. The
    // new password is handed over with every answer; left empty, it asks for no change.
    DBError Authenticate(const DBError& previous, uint32_t flags, const UniversalPath&,
                         DBAuthenticationInfo& info, unistring& newPassword, int32_t) override {
        asked.push_back({previous.GetError(), flags});
        if (answers.empty()) return DBError(Error::kUserCancel);
        info = answers.front();
        answers.pop_front();
        newPassword = answerNewPassword;
        return {};
    }

    int alive = 0;
    std::vector<bool> explicitOpens;
    std::vector<Finish> finished;
    int32_t finishResult = 0;
    std::deque<DBAuthenticationInfo> answers;
    unistring answerNewPassword;
    std::vector<Asked> asked;
};

class DBSessionTest : public ::testing::Test {
protected:
    UniversalPath PathOf(const std::string& name) const {
        return UniversalPath::FromPlatform(folder.Append(name));
    }

    /// A new file made by a session of its own, closed again.
    UniversalPath MakeFile(const std::string& name, const DBAuthenticationInfo& owner = kPasswordAdmin) {
        DBSession maker;
        DBError error;
        RefCountedObjPtr<DBFileUser> user;
        EXPECT_FALSE(maker.CreateFileUser(error, user, PathOf(name), owner).IsError()) << error.GetError();
        return PathOf(name);
    }

    // Opens a file and checks on the way that the returned error and the error parameter carry the
    // same code, so callers need to look at just one. The local error hides the fixture's member
    // of the same name.
    DBError Open(DBSession& session, const UniversalPath& path, const DBAuthenticationInfo& info,
                 RefCountedObjPtr<DBFileUser>& user, DBFileUser* host = nullptr) {
        DBError error;
        DBError result = session.OpenFileUser(error, user, path, host, info, 0);
        EXPECT_EQ(result.GetError(), error.GetError());
        return result;
    }

    Testing::TemporaryFolder folder;
    DBError error;
};

} // namespace

TEST_F(DBSessionTest, TheProgramsFileUserIsMadeAndFinishedOncePerOpen) {
    RecordingSession session;
    RefCountedObjPtr<DBFileUser> made;
    ASSERT_FALSE(session.CreateFileUser(error, made, PathOf("new.ovk"), kPasswordAdmin).IsError());
    ASSERT_NE(dynamic_cast<TrackedFileUser*>(made.get()), nullptr);
    ASSERT_EQ(session.finished.size(), 1u);
    EXPECT_EQ(session.finished[0].fileUser, made.get());
    EXPECT_TRUE(session.finished[0].isNew);

    // The test still holds a reference, so the closed object can be examined: it has left the list
    // and has no main file, yet it lives on until made is reset.
    ASSERT_FALSE(session.CloseFileUser(error, made.get()).IsError());
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_FALSE(made->IsOpen());
    EXPECT_EQ(made->GetMainFile(), nullptr);
    made.reset();
    EXPECT_EQ(session.alive, 0) << "closing dropped the session's reference";

    RefCountedObjPtr<DBFileUser> opened;
    ASSERT_FALSE(Open(session, PathOf("new.ovk"), kPasswordAdmin, opened).IsError());
    ASSERT_EQ(session.finished.size(), 2u);
    EXPECT_FALSE(session.finished[1].isNew);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 1u);

    // Another spelling of the same path must be recognised as the open file. The call reports
    // kInUse but still hands out the existing file user, and neither a second object nor a second
    // finish follows.
    RefCountedObjPtr<DBFileUser> again;
    EXPECT_EQ(
        Open(session, UniversalPath::FromPlatform(folder.Append("./new.ovk")), kPasswordAdmin, again).GetError(),
        DBError::kInUse);
    EXPECT_EQ(again, opened) << "a file open already is the same file user";
    EXPECT_EQ(session.finished.size(), 2u);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 1u);

    UniversalPath referred = MakeFile("referred.ovk");
    RefCountedObjPtr<DBFileUser> other;
    // Passing a file user as host marks this open as one made on behalf of another file, which is
    // why the last noted flag is false. The kInUse attempt added no flag, so three entries cover
    // the create, the open and this one.
    ASSERT_FALSE(Open(session, referred, kPasswordAdmin, other, opened.get()).IsError());
    EXPECT_EQ(session.explicitOpens, (std::vector<bool>{true, true, false}));

    EXPECT_FALSE(session.CloseAllFileUsers().IsError());
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_FALSE(opened->IsOpen());
    EXPECT_FALSE(other->IsOpen());
    // A second close of the same file user is refused rather than ignored.
    EXPECT_EQ(session.CloseFileUser(error, other.get()).GetError(), DBError::kInvalidRequest);
}

TEST_F(DBSessionTest, AFailedFinishLeavesTheFileClosedAndUnlisted) {
    UniversalPath path = MakeFile("finish.ovk");
    RecordingSession session;
    // Any code other than 0 would do; the test expects the same number back from the open.
    session.finishResult = 1;
    RefCountedObjPtr<DBFileUser> user;
    EXPECT_EQ(Open(session, path, kPasswordAdmin, user).GetError(), 1);
    EXPECT_FALSE(user);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_EQ(session.alive, 0);
    session.finishResult = 0;
    // Opening the same path again shows that the failed attempt left nothing behind: a leftover
    // entry would have answered with kInUse.
    EXPECT_FALSE(Open(session, path, kPasswordAdmin, user).IsError());
}

TEST_F(DBSessionTest, FilesThatCannotOpenGiveClearErrors) {
    // The unnamed stream is destroyed at the end of the statement, so the text is in the file
    // before anything opens it.
    std::ofstream(folder.Append("noise.ovk")) << "not a database file at all, not even close";
    UniversalPath older = MakeFile("older.ovk");
    {
        // The block ends this object's life before the session opens the file. Setting the version
        // to 0 makes a sound file look like one of an earlier format.
        KTFile file;
        ASSERT_FALSE(file.Open(older).IsError());
        ASSERT_FALSE(file.SetFormatVersion(0).IsError());
    }
    UniversalPath hosted;
    ASSERT_TRUE(hosted.SetUserEntryFormat(u"ovnet:/host/older.ovk"));
    struct Case {
        UniversalPath path;
        int32_t error;
    };
    // Each way to fail has its own code, so a program can tell a missing file from a damaged one
    // or one that needs converting. The hosted path parses as valid and fails at the open.
    const Case cases[] = {
        {PathOf("missing.ovk"), DBError::kFileNotFound},
        {PathOf("noise.ovk"), DBError::kFileDamaged},
        {older, DBError::kNeedsConversion},
        {hosted, DBError::kFileIOError},
    };
    DBSession session;
    for (const auto& test : cases) {
        RefCountedObjPtr<DBFileUser> user;
        DBError result = Open(session, test.path, kPasswordAdmin, user);
        EXPECT_EQ(result.GetError(), test.error) << test.path.GetPlatformFormat();
        // The error also names the file, which matters when one open leads to others.
        EXPECT_EQ(result.GetFileName(), test.path.GetName());
        EXPECT_FALSE(user);
    }
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);

    // The same file that a plain open turned away is accepted once the second argument is true.
    KTFile converting;
    EXPECT_FALSE(converting.Open(older, true).IsError()) << "the conversion reads the older file";
}

TEST_F(DBSessionTest, CredentialsAreCheckedAgainstTheFilesAccounts) {
    UniversalPath path = MakeFile("accounts.ovk");
    struct Case {
        DBAuthenticationInfo info;
        int32_t error;
    };
    // Account names match whatever their case, passwords do not. An unknown account and a wrong
    // password give the same code, so the answer does not reveal which accounts exist.
    const Case cases[] = {
        {{u"admin", u"s3cret"}, 0},
        {{u"Admin", u"S3CRET"}, DBError::kInvalidLogin},
        {{u"Nobody", u"s3cret"}, DBError::kInvalidLogin},
        {{u"Admin", u""}, DBError::kInvalidLogin},
        // The one account has a password, so there is no default login.
        {{}, DBError::kInvalidLogin},
    };
    for (const auto& test : cases) {
        // A session per case keeps an earlier success out of the list count and stops a later open
        // from meeting kInUse.
        DBSession session;
        RefCountedObjPtr<DBFileUser> user;
        EXPECT_EQ(Open(session, path, test.info, user).GetError(), test.error)
            << test.info.GetAccountName().ToUTF8();
        EXPECT_EQ(bool(user), test.error == 0);
        EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), test.error == 0 ? 1u : 0u);
        if (user) {
            // The file user keeps the name as it was typed, not as the account stores it, which is
            // "Admin".
            EXPECT_EQ(user->GetAuthenticationInfo().GetAccountName(), u"admin");
        }
    }
}

TEST_F(DBSessionTest, WithoutCredentialsTheDefaultAccountLogsIn) {
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    // With an empty password the owner can serve as the default login, unlike the owner in the
    // credentials test above.
    UniversalPath open = MakeFile("open.ovk", DBAuthenticationInfo(u"Owner", u""));
    ASSERT_FALSE(Open(session, open, {}, user).IsError()) << "a full-access account without password";
    EXPECT_EQ(user->GetAuthenticationInfo().GetAccountName(), u"Owner");

    UniversalPath kiosk = MakeFile("kiosk.ovk");
    ASSERT_FALSE(Open(session, kiosk, kPasswordAdmin, user).IsError());
    KTSerialKey<9> kioskKey;
    DBUserAccountCatalog& accounts = user->GetUserAccountCatalog();
    ASSERT_FALSE(accounts.CreateAccount(u"Kiosk", u"k10sk", KUnknown, kioskKey).IsError());
    // This account has a password of its own, yet the mark lets it log in without one. The key
    // compared below shows that it was chosen and not the Admin account.
    ASSERT_FALSE(DBUserAccount(accounts, kioskKey).SetAutoLogin(true).IsError());
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    ASSERT_FALSE(Open(session, kiosk, {}, user).IsError()) << "the account marked for automatic login";
    EXPECT_EQ(user->GetUserAccountKey(), kioskKey);

    // An empty owner leaves the file without accounts, so the login succeeds with no account key
    // to report.
    UniversalPath free = MakeFile("free.ovk", {});
    ASSERT_FALSE(Open(session, free, {}, user).IsError()) << "a file without accounts";
    EXPECT_EQ(user->GetUserAccountKey(), KUnknown);
}

TEST_F(DBSessionTest, AuthenticateIsAskedUntilTheCredentialsFitOrTheAttemptsRunOut) {
    UniversalPath path = MakeFile("ask.ovk");
    RecordingSession session;
    // One wrong answer, then the right one: the first question follows no error, the second
    // reports the failed login and adds kAuthContinue to the flags.
    session.answers = {{u"Admin", u"wrong"}, kPasswordAdmin};
    RefCountedObjPtr<DBFileUser> user;
    ASSERT_FALSE(Open(session, path, {}, user).IsError());
    ASSERT_EQ(session.asked.size(), 2u);
    EXPECT_EQ(session.asked[0].previous, 0);
    EXPECT_EQ(session.asked[0].flags, DBSession::kAuthNoGuest);
    EXPECT_EQ(session.asked[1].previous, DBError::kInvalidLogin);
    EXPECT_EQ(session.asked[1].flags, DBSession::kAuthNoGuest | DBSession::kAuthContinue);
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());

    session.asked.clear();
    // The script must hold at least kMaxLoginAttempts - 1 answers; if it ran out sooner, the open
    // would end as cancelled and not as too many attempts.
    session.answers.assign(10, {u"Admin", u"wrong"});
    EXPECT_EQ(Open(session, path, {u"Admin", u"guess"}, user).GetError(), DBError::kTooManyLoginAttempts);
    // The credentials passed to the open count as the first attempt, which leaves one question
    // fewer than the limit.
    EXPECT_EQ(session.asked.size(), size_t(DBSession::kMaxLoginAttempts - 1));

    session.answers.clear();
    EXPECT_EQ(Open(session, path, {}, user).GetError(), Error::kUserCancel);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);

    // A password changed while logging in is the account's from then on.
    session.answers = {kPasswordAdmin};
    session.answerNewPassword = u"n3w";
    ASSERT_FALSE(Open(session, path, {}, user).IsError());
    EXPECT_EQ(user->GetAuthenticationInfo().GetPassword(), u"n3w");
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    // A plain session has no script to fall back on, so these two opens test just the stored
    // password: the old one fails and the new one fits.
    DBSession plain;
    EXPECT_EQ(Open(plain, path, kPasswordAdmin, user).GetError(), DBError::kInvalidLogin);
    EXPECT_FALSE(Open(plain, path, {u"Admin", u"n3w"}, user).IsError());
}

TEST_F(DBSessionTest, PasswordsAreNeverWrittenInTheClear) {
    UniversalPath path = MakeFile("secret.ovk");
    std::string bytes;
    // Recent writes may still sit in the write-ahead log beside the main file, so both are
    // searched. A log that is absent adds no bytes.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(folder.Append(std::string("secret.ovk") + suffix), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Without this check an unreadable file would pass the searches below with nothing to search.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    // The start of the password in UTF-16 with the low byte first: s, 0, 3, 0, c, 0, r. The length
    // of 7 is needed because a string built from the pointer alone would end at the first zero
    // byte.
    EXPECT_EQ(bytes.find(std::string("s\0003\000c\000r", 7)), std::string::npos);
}

namespace {

/// Writes an account's stored hash as a damaged or crafted file would hold it.
class RawAccount : public DBUserAccount {
public:
    using DBUserAccount::DBUserAccount;
    // Writes the item directly, which gets past the checks that SetStoredPassword makes on format,
    // length and count.
    DBError WriteStored(std::span<const uint8_t> stored) { return WriteItem(KPassword, stored); }
};

/// The stored form of a hash: format 1, the count, 16 bytes of salt, 32 of hash.
std::vector<uint8_t> StoredHash(uint32_t iterations, const std::vector<uint8_t>& hash) {
    // The count goes in with its high byte first: 100,000 is 0x000186A0 and becomes 00 01 86 A0.
    // With the format byte, salt and hash the whole entry has 53 bytes.
    std::vector<uint8_t> stored{1, uint8_t(iterations >> 24), uint8_t(iterations >> 16),
                                uint8_t(iterations >> 8), uint8_t(iterations)};
    for (uint8_t b = 0; b < 16; ++b)
        stored.push_back(b);
    stored.insert(stored.end(), hash.begin(), hash.end());
    return stored;
}

// PBKDF2-HMAC-SHA256 of "s3cret" with the salt 00 01 .. 0f and 100,000 rounds.
const std::vector<uint8_t> kS3cretHash{0xe9, 0x4d, 0x84, 0x5b, 0xf9, 0x3a, 0x4b, 0x2f, 0xf9, 0x96, 0x28,
                                       0x0e, 0x4d, 0x72, 0x9e, 0x71, 0x82, 0x8d, 0x56, 0x32, 0xe2, 0x33,
                                       0x9f, 0xf2, 0xe5, 0xcc, 0xf0, 0x00, 0x94, 0xf5, 0xc7, 0xa1};

} // namespace

// A crafted count would make one login run for hours on the interface thread:
// the entry is damaged, and no hash is computed (a test that computed one
// would not end).
TEST_F(DBSessionTest, AStoredCountOutsideTheAcceptedRangeIsADamagedAccountEntry) {
    struct Case {
        uint32_t iterations;
        int32_t error;
    };
    // The largest 32-bit value and 0 are the extremes; the two built from the defaults lie one
    // step outside either end, so an off-by-one in the range check shows.
    const Case cases[] = {
        {100'000, 0},
        {0xFFFFFFFF, DBError::kFileDamaged},
        {DBUserAccountCatalog::kDefaultMaxHashIterations + 1, DBError::kFileDamaged},
        {DBUserAccountCatalog::kDefaultMinHashIterations - 1, DBError::kFileDamaged},
        {0, DBError::kFileDamaged},
    };
    const UniversalPath path = MakeFile("crafted.ovk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iterations);
        {
            // DBFile opens without a login, so the entry can be rewritten even after the case
            // before left it damaged. It is closed again before the session opens the path.
            DBFile file;
            ASSERT_FALSE(file.Open(path).IsError());
            DBUserAccountCatalog catalog(file);
            KTSerialKey<9> admin;
            ASSERT_TRUE(catalog.GetKeyByName(u"Admin", admin));
            ASSERT_FALSE(
                RawAccount(catalog, admin).WriteStored(StoredHash(c.iterations, kS3cretHash)).IsError());
            file.Close();
        }
        RecordingSession session;
        // An answer is ready, so if the engine did ask, the call would be recorded and the check
        // on asked would fail.
        session.answers = {kPasswordAdmin};
        RefCountedObjPtr<DBFileUser> user;
        const DBError opened = Open(session, path, kPasswordAdmin, user);
        EXPECT_EQ(opened.GetError(), c.error);
        EXPECT_TRUE(session.asked.empty()) << "damage is not the user's to mend";
        if (c.error) {
            EXPECT_EQ(opened.GetFileName(), u"crafted.ovk");
        }
    }
}

TEST_F(DBSessionTest, TheAcceptedRangeIsASettingThatAlwaysHoldsTheCountOfNewHashes) {
    // Both ranges are refused because neither holds 100,000, the count new hashes use: the first
    // ends below it, the second starts above it. A refused call leaves the setting as it was.
    EXPECT_FALSE(DBUserAccountCatalog::SetHashIterationRange(1'000, 50'000));
    EXPECT_FALSE(DBUserAccountCatalog::SetHashIterationRange(200'000, 500'000));
    EXPECT_EQ(DBUserAccountCatalog::GetMaxHashIterations(), DBUserAccountCatalog::kDefaultMaxHashIterations);
    const UniversalPath path = MakeFile("range.ovk");
    // The narrowest range that still works: both ends sit on the count of new hashes, and the file
    // made before the change still opens.
    ASSERT_TRUE(DBUserAccountCatalog::SetHashIterationRange(100'000, 100'000));
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    EXPECT_FALSE(Open(session, path, kPasswordAdmin, user).IsError());
    // The setting is static and shared by the whole process, so it is put back for the tests that
    // follow. The open above uses EXPECT so that a failure there still reaches this line.
    ASSERT_TRUE(DBUserAccountCatalog::SetHashIterationRange(DBUserAccountCatalog::kDefaultMinHashIterations,
                                                            DBUserAccountCatalog::kDefaultMaxHashIterations));
}

TEST_F(DBSessionTest, AHashMadeElsewhereIsKeptOnlyInTheStoredForm) {
    const UniversalPath path = MakeFile("built.ovk", {u"Owner", u"other"});
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    ASSERT_FALSE(Open(session, path, {u"Owner", u"other"}, user).IsError());
    DBUserAccountCatalog& accounts = user->GetUserAccountCatalog();
    KTSerialKey<9> owner;
    ASSERT_TRUE(accounts.GetKeyByName(u"Owner", owner));
    DBUserAccount account(accounts, owner);
    // Three entries that each break one rule: an unknown format byte, a hash one byte short, and a
    // count of 5, below the accepted minimum.
    std::vector<uint8_t> wrongFormat = StoredHash(100'000, kS3cretHash);
    wrongFormat[0] = 2;
    std::vector<uint8_t> cutShort = StoredHash(100'000, kS3cretHash);
    cutShort.pop_back();
    for (const std::vector<uint8_t>& bad : {wrongFormat, cutShort, StoredHash(5, kS3cretHash)})
        EXPECT_EQ(account.SetStoredPassword(bad).GetError(), DBError::kInvalidRequest);
    ASSERT_FALSE(account.SetStoredPassword(StoredHash(100'000, kS3cretHash)).IsError());
    // The file has to be closed first, or the open below would meet the file user still listed in
    // this session.
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    // The owner's password was "other"; logging in with "s3cret" shows that the hash given from
    // outside replaced it.
    EXPECT_FALSE(Open(session, path, {u"Owner", u"s3cret"}, user).IsError());
}
