#include "dbcore/DBSchema.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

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

void WriteWhole(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

bool Has(KTFile& file, const KTAbstractKey& key) {
    KTPosition root = file.GetRootPosition();
    return root.NodeExists(key);
}

} // namespace

TEST(KTFile, ACrashLosesOnlyWhatWasNotCommitted) {
    Testing::TemporaryFolder folder;
    {
        KTFile file;
        ASSERT_FALSE(file.Create(PathOf(folder, "crash.ovk")).IsError());
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain exits here: the child must not run the test framework.
        KTFile file;
        if (file.Open(PathOf(folder, "crash.ovk")).IsError()) ::_exit(2);
        KTPosition root = file.GetRootPosition();
        if (root.PutSwapped(KTSerialKey<5>(1), uint32_t{1}).IsError()) ::_exit(3);
        if (file.BeginTransaction().IsError() || root.PutSwapped(KTSerialKey<5>(2), uint32_t{2}).IsError() ||
            file.CommitTransaction().IsError())
            ::_exit(4);
        if (file.BeginTransaction().IsError() || root.PutSwapped(KTSerialKey<5>(3), uint32_t{3}).IsError() ||
            root.Delete(KTSerialKey<5>(1)).IsError())
            ::_exit(5);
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
    for (int i = 0; i < 5000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251);
    WriteWhole(folder.Append("noise.ovk"), noise);
    WriteWhole(folder.Append("empty.ovk"), "");
    // Databases of SQLite that are not key trees, some with both of our marks.
    const std::string marks = "PRAGMA application_id=1330072404;"
                              "CREATE TABLE ktmeta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) "
                              "WITHOUT ROWID; INSERT INTO ktmeta VALUES('format', 1);";
    const std::string keyTable = "CREATE TABLE kt(parent BLOB NOT NULL, key BLOB NOT NULL, value BLOB, "
                                 "PRIMARY KEY(parent, key)) WITHOUT ROWID;";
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
        sqlite3_close(db);
    }
    for (const char* name : {"noise.ovk", "empty.ovk", "other.db", "marks-only.ovk", "marks-only-wal.ovk",
                             "narrow-key-table.ovk", "with-a-trigger.ovk"}) {
        std::string before = ReadWhole(folder.Append(name));
        KTFile file;
        DBError error = file.Open(PathOf(folder, name));
        EXPECT_EQ(error.GetError(), DBError::kFileDamaged) << name;
        EXPECT_EQ(error.GetFileName(), unistring::FromUTF8(name));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadWhole(folder.Append(name)), before) << name;
        for (const char* beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(folder.Append(std::string(name) + beside)))
                << name << beside;
    }
}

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
    EXPECT_EQ(ReadWhole(folder.Append("taken.ovk")), "keep me");
    EXPECT_EQ(file.Create(PathOf(folder, "no/such/folder.ovk")).GetError(), DBError::kFileNotFound);
}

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
    EXPECT_EQ(file.GetTransactionDepth(), 1);
    ASSERT_FALSE(file.CommitTransaction().IsError());
    EXPECT_GT(file.GetModCount(), count);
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
    ASSERT_FALSE(temporary.CreateTemporary().IsError());
    EXPECT_FALSE(Has(temporary, KStatus));
}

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
            EXPECT_EQ(schema.Begin(), Quarn::DBError::kInvalidRequest);
            Quarn::KTPosition root = file.GetRootPosition();
            ASSERT_FALSE(root.Put(entry, &value, 1).IsError());
            if (way == 0) {
                ASSERT_FALSE(schema.Commit().IsError());
            } else if (way == 1) {
                ASSERT_FALSE(schema.Abort().IsError());
            }
        }
        EXPECT_EQ(has(), way == 0) << way;
        EXPECT_EQ(file.GetTransactionDepth(), 0);
        if (way == 0) {
            Quarn::KTPosition root = file.GetRootPosition();
            ASSERT_FALSE(root.Delete(entry).IsError());
        }
    }
}
