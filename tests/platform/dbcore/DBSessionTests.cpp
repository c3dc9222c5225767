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
#include <vector>

using namespace Quarn;

namespace {

const DBAuthenticationInfo kAdmin{u"Admin", u"s3cret"};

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
    struct Finish {
        DBFileUser* fileUser;
        bool isNew;
    };
    struct Asked {
        int32_t previous;
        uint32_t flags;
    };

    DBError CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out) override {
        explicitOpens.push_back(IsExplicitOpen());
        out = new TrackedFileUser(*this, file, storage, alive);
        return {};
    }
    DBError FinishFileUserObject(DBFileUser& fileUser, bool isNew) override {
        finished.push_back({&fileUser, isNew});
        return finishResult;
    }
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
    UniversalPath MakeFile(const std::string& name, const DBAuthenticationInfo& owner = kAdmin) {
        DBSession maker;
        DBError error;
        RefCountedObjPtr<DBFileUser> user;
        EXPECT_FALSE(maker.CreateFileUser(error, user, PathOf(name), owner).IsError()) << error.GetError();
        return PathOf(name);
    }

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
    ASSERT_FALSE(session.CreateFileUser(error, made, PathOf("new.ovk"), kAdmin).IsError());
    ASSERT_NE(dynamic_cast<TrackedFileUser*>(made.get()), nullptr);
    ASSERT_EQ(session.finished.size(), 1u);
    EXPECT_EQ(session.finished[0].fileUser, made.get());
    EXPECT_TRUE(session.finished[0].isNew);

    ASSERT_FALSE(session.CloseFileUser(error, made.get()).IsError());
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_FALSE(made->IsOpen());
    EXPECT_EQ(made->GetMainFile(), nullptr);
    made.reset();
    EXPECT_EQ(session.alive, 0) << "closing dropped the session's reference";

    RefCountedObjPtr<DBFileUser> opened;
    ASSERT_FALSE(Open(session, PathOf("new.ovk"), kAdmin, opened).IsError());
    ASSERT_EQ(session.finished.size(), 2u);
    EXPECT_FALSE(session.finished[1].isNew);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 1u);

    RefCountedObjPtr<DBFileUser> again;
    EXPECT_EQ(
        Open(session, UniversalPath::FromPlatform(folder.Append("./new.ovk")), kAdmin, again).GetError(),
        DBError::kInUse);
    EXPECT_EQ(again, opened) << "a file open already is the same file user";
    EXPECT_EQ(session.finished.size(), 2u);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 1u);

    UniversalPath referred = MakeFile("referred.ovk");
    RefCountedObjPtr<DBFileUser> other;
    ASSERT_FALSE(Open(session, referred, kAdmin, other, opened.get()).IsError());
    EXPECT_EQ(session.explicitOpens, (std::vector<bool>{true, true, false}));

    EXPECT_FALSE(session.CloseAllFileUsers().IsError());
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_FALSE(opened->IsOpen());
    EXPECT_FALSE(other->IsOpen());
    EXPECT_EQ(session.CloseFileUser(error, other.get()).GetError(), DBError::kInvalidRequest);
}

TEST_F(DBSessionTest, AFailedFinishLeavesTheFileClosedAndUnlisted) {
    UniversalPath path = MakeFile("finish.ovk");
    RecordingSession session;
    session.finishResult = 1;
    RefCountedObjPtr<DBFileUser> user;
    EXPECT_EQ(Open(session, path, kAdmin, user).GetError(), 1);
    EXPECT_FALSE(user);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_EQ(session.alive, 0);
    session.finishResult = 0;
    EXPECT_FALSE(Open(session, path, kAdmin, user).IsError());
}

TEST_F(DBSessionTest, FilesThatCannotOpenGiveClearErrors) {
    std::ofstream(folder.Append("noise.ovk")) << "not a database file at all, not even close";
    UniversalPath older = MakeFile("older.ovk");
    {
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
    const Case cases[] = {
        {PathOf("missing.ovk"), DBError::kFileNotFound},
        {PathOf("noise.ovk"), DBError::kFileDamaged},
        {older, DBError::kNeedsConversion},
        {hosted, DBError::kFileIOError},
    };
    DBSession session;
    for (const auto& test : cases) {
        RefCountedObjPtr<DBFileUser> user;
        DBError result = Open(session, test.path, kAdmin, user);
        EXPECT_EQ(result.GetError(), test.error) << test.path.GetPlatformFormat();
        EXPECT_EQ(result.GetFileName(), test.path.GetName());
        EXPECT_FALSE(user);
    }
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);

    KTFile converting;
    EXPECT_FALSE(converting.Open(older, true).IsError()) << "the conversion reads the older file";
}

TEST_F(DBSessionTest, CredentialsAreCheckedAgainstTheFilesAccounts) {
    UniversalPath path = MakeFile("accounts.ovk");
    struct Case {
        DBAuthenticationInfo info;
        int32_t error;
    };
    const Case cases[] = {
        {{u"admin", u"s3cret"}, 0},
        {{u"Admin", u"S3CRET"}, DBError::kInvalidLogin},
        {{u"Nobody", u"s3cret"}, DBError::kInvalidLogin},
        {{u"Admin", u""}, DBError::kInvalidLogin},
        // The one account has a password, so there is no default login.
        {{}, DBError::kInvalidLogin},
    };
    for (const auto& test : cases) {
        DBSession session;
        RefCountedObjPtr<DBFileUser> user;
        EXPECT_EQ(Open(session, path, test.info, user).GetError(), test.error)
            << test.info.GetAccountName().ToUTF8();
        EXPECT_EQ(bool(user), test.error == 0);
        EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), test.error == 0 ? 1u : 0u);
        if (user) {
            EXPECT_EQ(user->GetAuthenticationInfo().GetAccountName(), u"admin");
        }
    }
}

TEST_F(DBSessionTest, WithoutCredentialsTheDefaultAccountLogsIn) {
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    UniversalPath open = MakeFile("open.ovk", DBAuthenticationInfo(u"Owner", u""));
    ASSERT_FALSE(Open(session, open, {}, user).IsError()) << "a full-access account without password";
    EXPECT_EQ(user->GetAuthenticationInfo().GetAccountName(), u"Owner");

    UniversalPath kiosk = MakeFile("kiosk.ovk");
    ASSERT_FALSE(Open(session, kiosk, kAdmin, user).IsError());
    KTSerialKey<9> kioskKey;
    DBUserAccountCatalog& accounts = user->GetUserAccountCatalog();
    ASSERT_FALSE(accounts.CreateAccount(u"Kiosk", u"k10sk", KUnknown, kioskKey).IsError());
    ASSERT_FALSE(DBUserAccount(accounts, kioskKey).SetAutoLogin(true).IsError());
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    ASSERT_FALSE(Open(session, kiosk, {}, user).IsError()) << "the account marked for automatic login";
    EXPECT_EQ(user->GetUserAccountKey(), kioskKey);

    UniversalPath free = MakeFile("free.ovk", {});
    ASSERT_FALSE(Open(session, free, {}, user).IsError()) << "a file without accounts";
    EXPECT_EQ(user->GetUserAccountKey(), KUnknown);
}

TEST_F(DBSessionTest, AuthenticateIsAskedUntilTheCredentialsFitOrTheAttemptsRunOut) {
    UniversalPath path = MakeFile("ask.ovk");
    RecordingSession session;
    session.answers = {{u"Admin", u"wrong"}, kAdmin};
    RefCountedObjPtr<DBFileUser> user;
    ASSERT_FALSE(Open(session, path, {}, user).IsError());
    ASSERT_EQ(session.asked.size(), 2u);
    EXPECT_EQ(session.asked[0].previous, 0);
    EXPECT_EQ(session.asked[0].flags, DBSession::kAuthNoGuest);
    EXPECT_EQ(session.asked[1].previous, DBError::kInvalidLogin);
    EXPECT_EQ(session.asked[1].flags, DBSession::kAuthNoGuest | DBSession::kAuthContinue);
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());

    session.asked.clear();
    session.answers.assign(10, {u"Admin", u"wrong"});
    EXPECT_EQ(Open(session, path, {u"Admin", u"guess"}, user).GetError(), DBError::kTooManyLoginAttempts);
    EXPECT_EQ(session.asked.size(), size_t(DBSession::kMaxLoginAttempts - 1));

    session.answers.clear();
    EXPECT_EQ(Open(session, path, {}, user).GetError(), Error::kUserCancel);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);

    // A password changed while logging in is the account's from then on.
    session.answers = {kAdmin};
    session.answerNewPassword = u"n3w";
    ASSERT_FALSE(Open(session, path, {}, user).IsError());
    EXPECT_EQ(user->GetAuthenticationInfo().GetPassword(), u"n3w");
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
    DBSession plain;
    EXPECT_EQ(Open(plain, path, kAdmin, user).GetError(), DBError::kInvalidLogin);
    EXPECT_FALSE(Open(plain, path, {u"Admin", u"n3w"}, user).IsError());
}

TEST_F(DBSessionTest, PasswordsAreNeverWrittenInTheClear) {
    UniversalPath path = MakeFile("secret.ovk");
    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(folder.Append(std::string("secret.ovk") + suffix), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("s\0003\000c\000r", 7)), std::string::npos);
}
