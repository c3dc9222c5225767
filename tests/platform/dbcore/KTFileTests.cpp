/*
 * Exercises key trees stored in SQLite databases: KTFile opens and closes them and brackets writes
 * in transactions, while KTPosition reads and writes the nodes. The tests that work on disk use a
 * temporary folder of their own, and several put nodes in, close or lose the file, then open it
 * again and compare what is read. Others first lay down foreign or half-moved bytes and check
 * whether Open refuses or recovers them. Failures come back as DBError values, so steps the rest
 * depends on are asserted with IsError().
 */
#include "dbcore/DBSchema.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "main/WithoutFileRightOverride.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quarn;

namespace {

UniversalPath PathOf(const Testing::TemporaryFolder& folder, const std::string& name) {
    return UniversalPath::FromPlatform(folder.Append(name));
}

std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is flushed and closed on return, so a read right
// after sees the bytes.
void WriteWhole(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Makes a root position for each call, so it can be used on a KTFile that was closed and opened
// again in between.
bool Has(KTFile& file, const KTAbstractKey& key) {
    KTPosition root = file.GetRootPosition();
    return root.NodeExists(key);
}

} // namespace

// The writes run in a forked child that kills itself. Node 1 is put outside a transaction, node 2
// in a committed one, and node 3 goes with the deletion of node 1 into one left open. After
// reopening, 1 and 2 must be there and 3 not, which shows that the open transaction was undone as
// a whole, its deletion included.
TEST(KTFile, ACrashLosesOnlyWhatWasNotCommitted) {
    Testing::TemporaryFolder folder;
    {
        // Made in a block that ends before the fork, because a SQLite connection must not be
        // carried into a child process.
        KTFile file;
        ASSERT_FALSE(file.Create(PathOf(folder, "crash.ovk")).IsError());
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain exits here: the child must not run the test framework.
        KTFile file;
        // Each step has its own exit code, which the parent prints if the child was not killed by
        // a signal: 3, for example, means the first put failed.
        if (file.Open(PathOf(folder, "crash.ovk")).IsError()) ::_exit(2);
        KTPosition root = file.GetRootPosition();
        if (root.PutSwapped(KTSerialKey<5>(1), uint32_t{1}).IsError()) ::_exit(3);
        if (file.BeginTransaction().IsError() || root.PutSwapped(KTSerialKey<5>(2), uint32_t{2}).IsError() ||
            file.CommitTransaction().IsError())
            ::_exit(4);
        if (file.BeginTransaction().IsError() || root.PutSwapped(KTSerialKey<5>(3), uint32_t{3}).IsError() ||
            root.Delete(KTSerialKey<5>(1)).IsError())
            ::_exit(5);
        // SIGKILL cannot be caught, so no destructor or exit handler gets to close the file or
        // roll back.
        std::raise(SIGKILL);
        ::_exit(6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

    KTFile file;
    ASSERT_FALSE(file.Open(PathOf(folder, "crash.ovk")).IsError());
    EXPECT_TRUE(Has(file, KTSerialKey<5>(1)));
    EXPECT_TRUE(Has(file, KTSerialKey<5>(2)));
    EXPECT_FALSE(Has(file, KTSerialKey<5>(3)));
}

TEST(KTFile, FilesThatAreNotKeyTreesAreRefusedAndLeftAlone) {
    Testing::TemporaryFolder folder;
    std::string noise;
    // A fixed formula instead of random bytes, so a failure repeats: it gives 13, then 7932 % 251
    // = 151, and so on.
    for (int i = 0; i < 5000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251);
    WriteWhole(folder.Append("noise.ovk"), noise);
    // SQLite itself takes an empty file for a new, empty database, so this refusal has to come
    // from KTFile's own checks.
    WriteWhole(folder.Append("empty.ovk"), "");
    // Databases of SQLite that are not key trees, some with both of our marks.
    const std::string marks = "PRAGMA application_id=1330072404;"
                              "CREATE TABLE ktmeta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) "
                              "WITHOUT ROWID; INSERT INTO ktmeta VALUES('format', 1);";
    const std::string keyTable = "CREATE TABLE kt(parent BLOB NOT NULL, key BLOB NOT NULL, value BLOB, "
                                 "PRIMARY KEY(parent, key)) WITHOUT ROWID;";
    // The rows come closer to a key tree step by step: no marks, marks without a kt table, a kt
    // without its value column, and last a complete kt with a trigger that would run on inserts.
    const struct {
        const char* name;
        std::string sql;
    } databases[] = {
        {"other.db", "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Ann');"},
        {"marks-only.ovk", marks},
        {"marks-only-wal.ovk", "PRAGMA journal_mode=WAL;" + marks},
        {"narrow-key-table.ovk",
         marks + "CREATE TABLE kt(parent BLOB NOT NULL, key BLOB NOT NULL, PRIMARY KEY(parent, key));"},
        {"with-a-trigger.ovk",
         marks + keyTable +
             "CREATE TABLE log(x); CREATE TRIGGER t AFTER INSERT ON kt BEGIN INSERT INTO log "
             "VALUES(1); END;"},
    };
    for (const auto& d : databases) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder.Append(d.name).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, d.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << d.name;
        // Closing the only connection makes SQLite remove the log of the WAL database, so a side
        // file found further down was left by Open.
        sqlite3_close(db);
    }
    for (const char* name : {"noise.ovk", "empty.ovk", "other.db", "marks-only.ovk", "marks-only-wal.ovk",
                             "narrow-key-table.ovk", "with-a-trigger.ovk"}) {
        std::string before = ReadWhole(folder.Append(name));
        KTFile file;
        DBError error = file.Open(PathOf(folder, name));
        EXPECT_EQ(error.GetError(), DBError::kFileDamaged) << name;
        // The error carries the bare name, without the folder.
        EXPECT_EQ(error.GetFileName(), unistring::FromUTF8(name));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadWhole(folder.Append(name)), before) << name;
        for (const char* beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(folder.Append(std::string(name) + beside)))
                << name << beside;
    }
}

// An import commits many pages into the log; the disk fills while they are
// moved into the file, after the first page (which holds the file's size) went
// in and before the file could grow. The file alone then looks cut short, but
// with its log it is whole, and it opens with every record.
TEST(KTFile, WritesStillInTheLogOpenAfterACheckpointStoppedByAFullDisk) {
    Testing::TemporaryFolder folder;
    const std::string imported = folder.Append("imported.ovk");
    const std::string value(2000, 'v');
    KTFile writer;
    ASSERT_FALSE(writer.Create(PathOf(folder, "live.ovk")).IsError());
    KTPosition root = writer.GetRootPosition();
    ASSERT_FALSE(writer.BeginTransaction().IsError());
    for (uint32_t i = 1; i <= 300; ++i)
        ASSERT_FALSE(root.Put(KTSerialKey<5>(i), value.data(), uint32_t(value.size())).IsError());
    ASSERT_FALSE(writer.CommitTransaction().IsError());
    // The file and its log as the stopped program left them.
    const std::string log = ReadWhole(folder.Append("live.ovk-wal"));
    ASSERT_GT(log.size(), 32u);
    // Read, like the log above, while writer is still open: closing the last connection would move
    // the log into the file and delete it.
    std::string file = ReadWhole(folder.Append("live.ovk"));
    // Reads a big-endian 32-bit number from the log: the bytes 00 00 10 00 give 4096. Going
    // through uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher ones.
    const auto word = [&](size_t at) {
        return uint32_t(uint8_t(log[at])) << 24 | uint32_t(uint8_t(log[at + 1])) << 16 |
               uint32_t(uint8_t(log[at + 2])) << 8 | uint32_t(uint8_t(log[at + 3]));
    };
    const size_t pageSize = word(8);
    std::string firstPage;
    // After its 32-byte header the log is a row of frames, each a 24-byte header and one page;
    // with pages of 4096 bytes they start at 32, 4152, 8272. A frame header begins with its page
    // number, and the last match wins because later frames hold newer copies. The loop condition
    // leaves out a frame that is cut short.
    for (size_t frame = 32; frame + 24 + pageSize <= log.size(); frame += 24 + pageSize)
        if (word(frame) == 1) firstPage = log.substr(frame + 24, pageSize);
    ASSERT_EQ(firstPage.size(), pageSize);
    // With pages of 4096 bytes, 300 values of 2000 bytes need at least 147 pages, so a file under
    // 100 pages cannot hold them.
    ASSERT_LT(file.size(), 100 * pageSize) << "the records must lie in the log only";
    // Swaps in as many bytes as it takes out, so the file keeps its short length while its header
    // already gives the full one.
    file.replace(0, pageSize, firstPage);
    WriteWhole(imported, file);
    // SQLite finds a log only by the database's name with "-wal" added, so the copy has to be
    // named after the copied file.
    WriteWhole(imported + "-wal", log);
    writer.Close();

    KTFile reopened;
    ASSERT_FALSE(reopened.Open(UniversalPath::FromPlatform(imported)).IsError());
    KTPosition read = reopened.GetRootPosition();
    for (uint32_t i : {1u, 150u, 300u}) {
        std::vector<uint8_t> bytes;
        read.Get(KTSerialKey<5>(i), bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), value) << i;
    }
}

// A file that may not be written, or whose folder may not, opens read-only:
// everything reads, a write is refused, and the file and its folder stay as
// they were. The test holds itself to permission bits as an ordinary account.
TEST(KTFile, FilesInReadOnlyPlacesOpenReadOnly) {
    namespace fs = std::filesystem;
    Testing::TemporaryFolder folder;
    const struct {
        const char* name;
        bool fileReadOnly;
        bool folderReadOnly;
    } places[] = {{"file", true, false}, {"folder", false, true}, {"both", true, true}, {"neither", false, false}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        const std::string inside = folder.Append(place.name);
        fs::create_directory(inside);
        const UniversalPath path = UniversalPath::FromPlatform(inside + "/kept.ovk");
        {
            // The node is written before any right is taken away, and the block lets go of the
            // file before the permissions change.
            KTFile made;
            ASSERT_FALSE(made.Create(path).IsError());
            KTPosition root = made.GetRootPosition();
            ASSERT_FALSE(root.PutSwapped(KTSerialKey<5>(1), uint32_t{7}).IsError());
        }
        if (place.fileReadOnly) fs::permissions(path.GetPlatformFormat(), fs::perms::owner_read);
        // Without write permission on the folder SQLite cannot create its side files there, even
        // if the file itself is writable. The exec bit stays so that the path can still be
        // reached.
        if (place.folderReadOnly) fs::permissions(inside, fs::perms::owner_read | fs::perms::owner_exec);
        const std::string before = ReadWhole(path.GetPlatformFormat());
        const bool readOnly = place.fileReadOnly || place.folderReadOnly;
        {
            WithoutFileRightOverride ordinary;
            KTFile file;
            ASSERT_FALSE(file.Open(path).IsError());
            EXPECT_EQ(file.IsReadOnly(), readOnly);
            KTPosition root = file.GetRootPosition();
            uint32_t value = 0;
            EXPECT_TRUE(root.GetSwapped(KTSerialKey<5>(1), value));
            EXPECT_EQ(value, 7u);
            // On the "neither" row the put must succeed, which shows that the refusals on the
            // other rows come from the permissions.
            EXPECT_EQ(root.PutSwapped(KTSerialKey<5>(2), uint32_t{8}).IsError(), readOnly);
            file.Close();
        }
        if (readOnly) {
            EXPECT_EQ(ReadWhole(path.GetPlatformFormat()), before);
        }
        if (place.folderReadOnly) {
            // The one entry is kept.ovk itself: opening and reading left no log or other side
            // file.
            EXPECT_EQ(std::distance(fs::directory_iterator(inside), fs::directory_iterator()), 1);
        }
        // Removing an entry needs write permission on its folder, so the rights are given back
        // before the temporary folder goes.
        fs::permissions(inside, fs::perms::owner_all);
        fs::permissions(path.GetPlatformFormat(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// In SQLite's URI file names "?" starts the parameters, "#" the fragment, and "%20" stands for a
// space. A name passed on unescaped in that form would reach another file: "a%20b.ovk" would
// become "a b.ovk".
TEST(KTFile, FilesWhoseNamesHoldSignsOfAddressesOpen) {
    Testing::TemporaryFolder folder;
    for (const char* name : {"50% off?.ovk", "#1 list.ovk", "a%20b.ovk"}) {
        KTFile made;
        ASSERT_FALSE(made.Create(PathOf(folder, name)).IsError()) << name;
        made.Close();
        KTFile file;
        EXPECT_FALSE(file.Open(PathOf(folder, name)).IsError()) << name;
    }
}

TEST(KTFile, MissingAndExistingFilesGiveClearErrors) {
    Testing::TemporaryFolder folder;
    KTFile file;
    DBError missing = file.Open(PathOf(folder, "missing.ovk"));
    EXPECT_EQ(missing.GetError(), DBError::kFileNotFound);
    EXPECT_EQ(missing.GetErrorString(), u"error 100 (missing.ovk)");

    WriteWhole(folder.Append("taken.ovk"), "keep me");
    EXPECT_EQ(file.Create(PathOf(folder, "taken.ovk")).GetError(), DBError::kFileExists);
    // The refused Create must leave the existing bytes alone, though they are no key tree.
    EXPECT_EQ(ReadWhole(folder.Append("taken.ovk")), "keep me");
    // Create makes no missing folders; a path through one ends as file not found.
    EXPECT_EQ(file.Create(PathOf(folder, "no/such/folder.ovk")).GetError(), DBError::kFileNotFound);
}

// Each of four nodes meets its own end: KStatus is put at the outer level, KItems in an inner
// level that is aborted, KList in an inner level that is committed, and KIndex in a transaction
// still open at Close. After reopening only KStatus and KList may be there.
TEST(KTFile, TransactionsNestAndAbortOnlyTheirOwnWrites) {
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(PathOf(folder, "nest.ovk")).IsError());
    KTPosition root = file.GetRootPosition();
    uint64_t count = file.GetModCount();

    ASSERT_FALSE(file.BeginTransaction().IsError());
    ASSERT_FALSE(root.Put(KStatus).IsError());
    ASSERT_FALSE(file.BeginTransaction().IsError());
    ASSERT_FALSE(root.Put(KItems).IsError());
    ASSERT_FALSE(file.AbortTransaction().IsError());
    ASSERT_FALSE(file.BeginTransaction().IsError());
    ASSERT_FALSE(root.Put(KList).IsError());
    ASSERT_FALSE(file.CommitTransaction().IsError());
    // The inner commit only steps the depth from 2 to 1; the outer level is still open.
    EXPECT_EQ(file.GetTransactionDepth(), 1);
    ASSERT_FALSE(file.CommitTransaction().IsError());
    EXPECT_GT(file.GetModCount(), count);
    // With no transaction open, a commit is an error and not a silent success.
    EXPECT_EQ(file.CommitTransaction().GetError(), DBError::kInvalidRequest);

    // Closing with a transaction open rolls it back.
    ASSERT_FALSE(file.BeginTransaction().IsError());
    ASSERT_FALSE(root.Put(KIndex).IsError());
    ASSERT_FALSE(file.Close().IsError());

    ASSERT_FALSE(file.Open(PathOf(folder, "nest.ovk")).IsError());
    EXPECT_TRUE(Has(file, KStatus));
    EXPECT_FALSE(Has(file, KItems));
    EXPECT_TRUE(Has(file, KList));
    EXPECT_FALSE(Has(file, KIndex));
}

TEST(KTFile, TheTemporaryStoreIsNeverAFileOnDisk) {
    KTFile temporary;
    ASSERT_FALSE(temporary.CreateTemporary().IsError());
    EXPECT_TRUE(temporary.IsTemporary());
    EXPECT_EQ(temporary.GetType(), KTFile::kTypeLocal);
    KTPosition root = temporary.GetRootPosition();
    ASSERT_FALSE(root.Put(KStatus).IsError());
    ASSERT_FALSE(temporary.Close().IsError());
    EXPECT_EQ(temporary.GetType(), KTFile::kTypeNone);
    // The same object starts over with an empty tree, so KStatus from the first store must be
    // gone.
    ASSERT_FALSE(temporary.CreateTemporary().IsError());
    EXPECT_FALSE(Has(temporary, KStatus));
}

// Three passes make the same edit and end it differently: way 0 commits, way 1 aborts, and way 2
// leaves it to the destructor of schema. Only way 0 may leave the entry behind.
TEST(DBSchemaEdit, CommitKeepsAbortUndoesAndAnEditLeftOpenIsAborted) {
    Quarn::KTFile file;
    ASSERT_FALSE(file.CreateTemporary().IsError());
    const Quarn::KTKey<2> entry(Quarn::KTNamedKeyValue("KType"));
    const uint8_t value = 7;
    const auto has = [&] {
        Quarn::KTPosition root = file.GetRootPosition();
        return root.NodeExists(entry);
    };
    for (int way = 0; way < 3; ++way) {
        {
            Quarn::DBSchema schema(file);
            ASSERT_FALSE(schema.Begin().IsError());
            // A second Begin is refused without spoiling the first: the put and the commit below
            // still have to work.
            EXPECT_EQ(schema.Begin(), Quarn::DBError::kInvalidRequest);
            Quarn::KTPosition root = file.GetRootPosition();
            ASSERT_FALSE(root.Put(entry, &value, 1).IsError());
            if (way == 0) {
                ASSERT_FALSE(schema.Commit().IsError());
            } else if (way == 1) {
                ASSERT_FALSE(schema.Abort().IsError());
            }
        }
        // Asked after the inner block, since on way 2 the edit is only undone when schema is
        // destroyed.
        EXPECT_EQ(has(), way == 0) << way;
        EXPECT_EQ(file.GetTransactionDepth(), 0);
        // Takes the committed entry out again, so that in the next passes has() answers for their
        // own write alone.
        if (way == 0) {
            Quarn::KTPosition root = file.GetRootPosition();
            ASSERT_FALSE(root.Delete(entry).IsError());
        }
    }
}

// The nodes read and written are kept for the reads that follow, up to a
// bound past which the kept ones are dropped at once: across that bound, over
// rewrites and after a roll-back, every read gives what the file holds.
TEST(KTFile, ReadsAfterManyWritesGiveWhatTheFileHolds) {
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(PathOf(folder, "many.ovk")).IsError());
    KTPosition items;
    ASSERT_FALSE(items.PutAnchor(file, KItems).IsError());
    // More nodes than the reads keep, so that the keeping starts over on the way.
    constexpr uint32_t kNodes = 80'000;
    // The value tells both node and round: node 7 gives 21, 22 or 23, and node 8 starts at 24, so
    // a stale or misplaced value cannot pass for the right one.
    const auto valueOf = [](uint32_t node, uint32_t round) { return node * 3 + round; };
    ASSERT_FALSE(file.BeginTransaction().IsError());
    for (uint32_t node = 1; node <= kNodes; ++node)
        ASSERT_FALSE(items.PutSwapped(KTSerialKey<9>(node), valueOf(node, 0)).IsError());
    ASSERT_FALSE(file.CommitTransaction().IsError());
    // Every seventh node rewritten and kept; every eleventh rewritten, then rolled back.
    ASSERT_FALSE(file.BeginTransaction().IsError());
    for (uint32_t node = 7; node <= kNodes; node += 7)
        ASSERT_FALSE(items.PutSwapped(KTSerialKey<9>(node), valueOf(node, 1)).IsError());
    ASSERT_FALSE(file.CommitTransaction().IsError());
    ASSERT_FALSE(file.BeginTransaction().IsError());
    // Multiples of 77 were rewritten in both rounds. Node 77 must fall back to 232 from round 1,
    // neither staying at 233 nor returning to 231.
    for (uint32_t node = 11; node <= kNodes; node += 11)
        ASSERT_FALSE(items.PutSwapped(KTSerialKey<9>(node), valueOf(node, 2)).IsError());
    ASSERT_FALSE(file.AbortTransaction().IsError());
    // The first pass itself reads more nodes than are kept, so the second checks the reads again
    // after that turnover.
    for (int pass = 0; pass < 2; ++pass) {
        // Wrong reads are counted and reported once per pass, instead of printing up to 80,000
        // failures.
        uint32_t wrong = 0;
        for (uint32_t node = 1; node <= kNodes; ++node) {
            uint32_t value = 0;
            // Only multiples of 7 expect round 1: node 14 gives 43, while node 11, whose rewrite
            // was rolled back, gives 33.
            if (!items.GetSwapped(KTSerialKey<9>(node), value) || value != valueOf(node, node % 7 == 0 ? 1 : 0))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << "pass " << pass;
        EXPECT_FALSE(items.NodeExists(KTSerialKey<9>(kNodes + 1)));
    }
}
