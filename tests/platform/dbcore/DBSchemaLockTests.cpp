// The schema lock between two file users of one file: the holder's lock is met
// by the other's schema commits until it lets go, and the handler given to the
// commit settles each meeting.
#include "basekit/InteractiveErrorHandler.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBValueListCatalog.h"
#include "DBSampleFile.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quarn;

namespace {

// Answers each conflict with the code the test gives, after the test's own step.
class AnsweringHandler : public InteractiveErrorHandler {
public:
    AnsweringHandler(int32_t answer, std::function<void()> step = {}) : mAnswer(answer), mStep(std::move(step)) {}
    void Process(Error& error) override {
        ++calls;
        seen = error.GetError();
        if (const DBLockError* lock = DBLockError::Retrieve(error)) names = lock->GetConflictNameList();
        if (mStep) mStep();
        error.Override(mAnswer);
    }
    int calls{0};
    int32_t seen{0};
    unistring names;

private:
    int32_t mAnswer;
    std::function<void()> mStep;
};

class SchemaLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBSample::BuildFile(path, keys);
        DBError error;
        ASSERT_FALSE(first.OpenFileUser(error, mine, path, nullptr, DBSample::kAdmin, 0).IsError());
        // The same file a second time, by another session of the process.
        other.SetSessionName(u"Pat");
        ASSERT_FALSE(other.OpenFileUser(error, theirs, path, nullptr, DBSample::kAdmin, 0).IsError());
        ASSERT_NE(mine.get(), theirs.get());
    }

    /// A schema change of this file user: a value list made, counted by the commit.
    DBError Commit(InteractiveErrorHandler* handler) {
        return DBLockMgr::sLockMgr.CommitUnderLock(*mine, handler, [this] {
            ++commits;
            KTSerialKey<9> key;
            return mine->GetValueListCatalog().CreateMember(u"Regions", key);
        });
    }
    bool Committed() const {
        KTSerialKey<9> key;
        return theirs->GetValueListCatalog().GetKeyByName(u"Regions", key);
    }

    Testing::TemporaryFolder folder;
    UniversalPath path = UniversalPath::FromPlatform(folder.Append("sample.ovk"));
    DBSample::Keys keys;
    DBSession first;
    DBSession other;
    RefCountedObjPtr<DBFileUser> mine;
    RefCountedObjPtr<DBFileUser> theirs;
    int commits{0};
};

} // namespace

TEST_F(SchemaLockTest, AHeldLockIsMetUntilItsHolderLetsGoAndTheHandlerSettlesEachMeeting) {
    ASSERT_FALSE(DBLockMgr::sLockMgr.LockSchema(*theirs).IsError());
    // Takes by the holder nest.
    ASSERT_FALSE(DBLockMgr::sLockMgr.LockSchema(*theirs).IsError());
    EXPECT_EQ(DBLockMgr::sLockMgr.GetHolder(DBLockMgr::FileIdOf(*mine)), theirs.get());

    // Without a handler the conflict is the answer: the holder named, nothing committed.
    DBError error = Commit(nullptr);
    ASSERT_EQ(error.GetError(), DBLockMgr::kSchemaLocked);
    ASSERT_NE(DBLockError::Retrieve(error), nullptr);
    EXPECT_EQ(DBLockError::Retrieve(error)->GetConflictNameList(), u"Pat");
    ASSERT_NE(DBLockError::Retrieve(error)->GetLock(), nullptr);
    EXPECT_EQ(DBLockError::Retrieve(error)->GetLock()->GetFileId(), DBLockMgr::FileIdOf(*theirs));

    // Cancelled: the commit reports the user's cancel and commits nothing.
    AnsweringHandler cancel(Error::kUserCancel);
    EXPECT_EQ(Commit(&cancel).GetError(), Error::kUserCancel);
    EXPECT_EQ(cancel.calls, 1);
    EXPECT_EQ(cancel.seen, DBLockMgr::kSchemaLocked);
    EXPECT_EQ(cancel.names, u"Pat");
    EXPECT_EQ(commits, 0);

    // Tried again while held (one take let go, one still held), then again
    // after the holder let go of the last: the second try commits.
    AnsweringHandler retry(DBLockMgr::kTryAgain, [&] { DBLockMgr::sLockMgr.UnlockSchema(*theirs); });
    EXPECT_FALSE(Commit(&retry).IsError());
    EXPECT_EQ(retry.calls, 2);
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(Committed());
    // The commit let go of its own take.
    EXPECT_EQ(DBLockMgr::sLockMgr.GetHolder(DBLockMgr::FileIdOf(*mine)), nullptr);

    // A handler that leaves the error as it is gives it back.
    ASSERT_FALSE(DBLockMgr::sLockMgr.LockSchema(*theirs).IsError());
    AnsweringHandler unchanged(DBLockMgr::kSchemaLocked);
    EXPECT_EQ(Commit(&unchanged).GetError(), DBLockMgr::kSchemaLocked);
    EXPECT_EQ(commits, 1);
}

TEST_F(SchemaLockTest, ClosingTheHolderLetsGoAndMessagesReachOnlyAHolder) {
    // The lock of the file's definitions as a whole is no table's.
    ASSERT_FALSE(DBLockMgr::sLockMgr.LockSchema(*theirs).IsError());
    EXPECT_FALSE(DBLockMgr::sLockMgr.IsTableLock(*DBLockError::Retrieve(Commit(nullptr))));
    DBLockMgr::sLockMgr.UnlockSchema(*theirs);
    ASSERT_FALSE(DBLockMgr::sLockMgr.LockSchema(*theirs, KTSerialKey<9>(7)).IsError());
    DBError error = Commit(nullptr);
    ASSERT_EQ(error.GetError(), DBLockMgr::kSchemaLocked);
    const DBLock lock = *DBLockError::Retrieve(error)->GetLock();
    EXPECT_TRUE(DBLockMgr::sLockMgr.IsTableLock(*DBLockError::Retrieve(error)));

    ASSERT_FALSE(DBLockMgr::sLockMgr.NotifyOfConflict(lock, DBLockMgr::kTableLockNotice,
                                                      DBNotifyPkg(u"Sam", u"Please close the dialog"))
                     .IsError());
    const std::vector<DBNotifyPkg> notices = DBLockMgr::sLockMgr.TakeNotices(*theirs);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].GetSender(), u"Sam");
    EXPECT_EQ(notices[0].GetMessage(), u"Please close the dialog");
    EXPECT_TRUE(DBLockMgr::sLockMgr.TakeNotices(*theirs).empty());
    EXPECT_TRUE(DBLockMgr::sLockMgr.TakeNotices(*mine).empty());

    DBError closing;
    ASSERT_FALSE(other.CloseFileUser(closing, theirs.get()).IsError());
    theirs = nullptr;
    EXPECT_EQ(DBLockMgr::sLockMgr.GetHolder(lock.GetFileId()), nullptr);
    // Nobody holds the lock: the message has nobody to go to.
    EXPECT_EQ(DBLockMgr::sLockMgr
                  .NotifyOfConflict(lock, DBLockMgr::kTableLockNotice, DBNotifyPkg(u"Sam", u"Too late"))
                  .GetError(),
              DBError::kDataMissing);
    EXPECT_FALSE(Commit(nullptr).IsError());
    EXPECT_EQ(commits, 1);
}
