#include "dbcore/DBSession.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

class TrackedFileUser : public DBFileUser {
public:
    explicit TrackedFileUser(bool& gone) : mGone(gone) {}
    ~TrackedFileUser() override { mGone = true; }

private:
    bool& mGone;
};

} // namespace

TEST(DBSession, FileUserListHoldsEachFileOnceAndLetsRemovedOnesGo) {
    DBSession session;
    DBFileUserList& list = session.GetFileUserList();
    bool firstGone = false, secondGone = false;
    auto* first = new TrackedFileUser(firstGone);
    auto* second = new TrackedFileUser(secondGone);

    EXPECT_TRUE(list.AtomicAdd(first));
    EXPECT_TRUE(list.AtomicAdd(second));
    EXPECT_FALSE(list.AtomicAdd(first)) << "a file is listed once";
    EXPECT_EQ(list.AtomicCountOfItems(), 2u);

    std::vector<DBFileUser*> walked;
    {
        Mutex::Locker lock(list.GetLock());
        for (const auto& user : list)
            walked.push_back(user.get());
    }
    EXPECT_EQ(walked, (std::vector<DBFileUser*>{first, second}));

    EXPECT_TRUE(list.AtomicRemove(first));
    EXPECT_TRUE(firstGone) << "the list held the last reference";
    EXPECT_FALSE(list.AtomicRemove(first));
    EXPECT_EQ(list.AtomicCountOfItems(), 1u);
    EXPECT_FALSE(secondGone);
}
