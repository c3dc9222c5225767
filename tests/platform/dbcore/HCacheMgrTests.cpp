#include "dbcore/HCacheMgr.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"

#include "headless/Clock.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

using namespace Quarn;

namespace {

// The engine's cache is the process's: each test leaves it as it found it.
class HCacheMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::Clock::Reset();
        ASSERT_FALSE(mFile.Create(UniversalPath::FromPlatform(mFolder.Append("cache.ovk"))).IsError());
    }
    void TearDown() override {
        mFile.Close();
        mCache.SetCacheSize(mSize);
        mCache.SetFlushDelay(mDelay);
        Testing::Clock::Reset();
    }

    /// Commits `count` nodes of 2000 bytes from serial `first` on.
    void Commit(uint32_t first, uint32_t count = 1) {
        const std::string value(2000, 'v');
        KTPosition root = mFile.GetRootPosition();
        ASSERT_FALSE(mFile.BeginTransaction().IsError());
        for (uint32_t i = first; i < first + count; ++i)
            ASSERT_FALSE(root.Put(KTSerialKey<5>(i), value.data(), uint32_t(value.size())).IsError());
        ASSERT_FALSE(mFile.CommitTransaction().IsError());
    }

    uintmax_t LogSize() const {
        std::error_code failed;
        const uintmax_t size = std::filesystem::file_size(mFolder.Append("cache.ovk-wal"), failed);
        return failed ? 0 : size;
    }

    /// The nodes the file itself holds, read without its log: a copy of the
    /// file alone is read, as after a crash that lost the log too.
    int64_t NodesInTheFileAlone() const {
        const std::string copy = mFolder.Append("alone.db");
        std::filesystem::copy_file(mFolder.Append("cache.ovk"), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        int64_t nodes = -1;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kt WHERE length(value) = 2000", -1, &count, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                nodes = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
        }
        sqlite3_close(db);
        std::filesystem::remove(copy);
        return nodes;
    }

    Testing::TemporaryFolder mFolder;
    HCacheMgr& mCache = *HCacheMgr::theHCacheMgr();
    const uint32_t mSize = mCache.GetCacheSize();
    const int32_t mDelay = mCache.GetFlushDelay();
    KTFile mFile;
};

} // namespace

// What waits in the log is saved into the file at idle time, or once its
// delay has passed since the oldest change waiting; the log is empty after.
TEST_F(HCacheMgrTest, TheLogIsSavedIntoTheFileAtIdleTimeOrAfterTheDelay) {
    struct Case {
        const char* what;
        int32_t delay;
        int64_t idleAfterMs;
        bool saved;
    };
    const Case kCases[] = {
        {"idle time", 0, 0, true},
        {"before ten minutes", 600, 599'000, false},
        {"after ten minutes", 600, 600'000, true},
        {"an hour, after half of it", 3600, 1'800'000, false},
    };
    uint32_t serial = 1;
    for (const Case& c : kCases) {
        mCache.SetFlushDelay(c.delay);
        Commit(serial++);
        ASSERT_GT(LogSize(), 0u) << c.what;
        ASSERT_NE(mFile.GetUnsavedSince(), 0) << c.what;
        // A later change does not put the save off.
        Testing::Clock::Advance(c.idleAfterMs / 2);
        Commit(serial++);
        Testing::Clock::Advance(c.idleAfterMs - c.idleAfterMs / 2);
        mCache.OnIdle();
        EXPECT_EQ(LogSize() == 0, c.saved) << c.what;
        EXPECT_EQ(mFile.GetUnsavedSince() == 0, c.saved) << c.what;
        EXPECT_EQ(NodesInTheFileAlone() == serial - 1, c.saved) << c.what;
        // Whatever the case, the next test starts from a saved file.
        ASSERT_FALSE(mCache.FlushEntireCache().IsError()) << c.what;
        EXPECT_EQ(LogSize(), 0u) << c.what;
    }
}

// The cache size bounds the log too: a change bigger than the cache is saved
// into the file as it is committed, whatever the delay; a size set while the
// file is open holds for it at once.
TEST_F(HCacheMgrTest, AChangeBiggerThanTheCacheIsSavedAtOnce) {
    mCache.SetFlushDelay(3600);
    mCache.SetCacheSize(32768);
    Commit(1, 100);
    EXPECT_EQ(NodesInTheFileAlone(), 0);
    EXPECT_NE(mFile.GetUnsavedSince(), 0);

    mCache.SetCacheSize(64);
    Commit(101, 100);
    EXPECT_EQ(NodesInTheFileAlone(), 200);
    EXPECT_EQ(mFile.GetUnsavedSince(), 0);
}

// Saving waits while the file is in the middle of a transaction, and a file
// that closed is no longer the cache's.
TEST_F(HCacheMgrTest, NothingIsSavedInsideATransactionOrAfterTheFileClosed) {
    mCache.SetFlushDelay(0);
    Commit(1);
    ASSERT_FALSE(mFile.BeginTransaction().IsError());
    mCache.OnIdle();
    EXPECT_GT(LogSize(), 0u);
    EXPECT_TRUE(mFile.SaveLog().IsError());
    ASSERT_FALSE(mFile.CommitTransaction().IsError());
    mCache.OnIdle();
    EXPECT_EQ(NodesInTheFileAlone(), 1);

    Commit(2);
    mFile.Close();
    mCache.OnIdle();
    EXPECT_FALSE(mCache.FlushEntireCache().IsError());
}
