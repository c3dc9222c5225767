// Putting and walking 10,000 children of one node: through KTPosition, and
// through plain SQLite statements on the same table, in the same process.
// The last line gives how many times slower the key tree is.

#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace Quarn;

namespace {

// Both benchmarks use this count for their puts and for the items processed, so the two rates stay
// comparable.
constexpr uint32_t kChildren = 10000;

/// A fresh file name in a folder of its own, removed at exit.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        // mkdtemp fills in the X's within `pattern` itself and returns null on failure. The folder
        // then stays empty, and NextFile gives plain names relative to the current directory.
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
    }
    ~Scratch() {
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program.
        std::filesystem::remove_all(mFolder, ignored);
    }
    // The count rises with every call, so no iteration of either benchmark meets the rows of an
    // earlier one.
    std::string NextFile() { return (mFolder / ("run" + std::to_string(++mCount) + ".ovk")).string(); }

private:
    std::filesystem::path mFolder;
    int mCount{0};
};

Scratch& GetScratch() {
    // Built on first use and destroyed at normal exit, which is when the folder is removed.
    static Scratch scratch;
    return scratch;
}

void KeyTreePutAndWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        KTFile file;
        if (file.Create(UniversalPath::FromPlatform(GetScratch().NextFile())).IsError()) {
            state.SkipWithError("cannot create the file");
            return;
        }
        state.ResumeTiming();

        KTPosition items;
        items.PutAnchor(file, KItems);
        // All puts share one transaction, so the commit is paid once per iteration and not once
        // per child. The SQLite side does the same.
        file.BeginTransaction();
        for (uint32_t i = 1; i <= kChildren; ++i)
            items.PutSwapped(KTSerialKey<5>(i), i);
        file.CommitTransaction();

        uint64_t sum = 0;
        uint32_t value = 0;
        KTSerialKey<5> key;
        // The walk goes on from the key it is given, so a cleared key makes it start at the first
        // child. Each step then moves `key` and `value` forward.
        key.Clear();
        while (items.GetNextSwapped(key, value))
            sum += value;
        // Keeps the compiler from discarding the sum, and with it the reads that feed it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kChildren);
}

void PlainSQLitePutAndWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open(GetScratch().NextFile().c_str(), &db);
        // WITHOUT ROWID stores the rows in the order of the primary key (parent, key), so the
        // children of one parent lie together and the walk below needs no separate sort.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE kt(parent BLOB NOT NULL, key BLOB NOT NULL, value BLOB, "
                     "PRIMARY KEY(parent, key)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();

        // The same two key bytes that anchor the key tree's items serve as the parent here.
        const uint8_t parent[]{KItems.GetContent()[0], KItems.GetContent()[1]};
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO kt(parent, key, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (uint32_t i = 1; i <= kChildren; ++i) {
            KTSerialKey<5> key(i);
            // The value is laid out with its highest byte first: 10,000 is stored as 00 00 27 10.
            // The walk puts it together in the same order.
            const uint8_t value[]{uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
            sqlite3_bind_blob(insert, 1, parent, sizeof parent, SQLITE_STATIC);
            // SQLITE_STATIC makes SQLite read these bytes in place, so `key` and `value` must stay
            // alive until the step below has run.
            sqlite3_bind_blob(insert, 2, key.GetContent(), key.GetLength(), SQLITE_STATIC);
            sqlite3_bind_blob(insert, 3, value, sizeof value, SQLITE_STATIC);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);

        uint64_t sum = 0;
        sqlite3_stmt* walk = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM kt WHERE parent = ?1 ORDER BY key", -1, &walk,
                           nullptr);
        sqlite3_bind_blob(walk, 1, parent, sizeof parent, SQLITE_STATIC);
        while (sqlite3_step(walk) == SQLITE_ROW) {
            const auto* value = static_cast<const uint8_t*>(sqlite3_column_blob(walk, 1));
            // The length is checked before four bytes are read, so a null or shorter value is left
            // out of the sum.
            if (sqlite3_column_bytes(walk, 1) == 4)
                sum +=
                    uint32_t{value[0]} << 24 | uint32_t{value[1]} << 16 | uint32_t{value[2]} << 8 | value[3];
        }
        // Both statements must be finalized before the close, since sqlite3_close refuses a
        // connection that still has open ones.
        sqlite3_finalize(walk);
        benchmark::DoNotOptimize(sum);

        state.PauseTiming();
        sqlite3_close(db);
        // The timer has to be running again when the loop goes on to its next iteration.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kChildren);
}

// The names registered here are the strings main uses to look up the times, so renaming a function
// means changing both.
BENCHMARK(KeyTreePutAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSQLitePutAndWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double keyTree = reporter.Time("KeyTreePutAndWalk");
    double plain = reporter.Time("PlainSQLitePutAndWalk");
    // 2.00 means the key tree takes twice as long. The line is left out unless both times are
    // positive.
    if (keyTree > 0 && plain > 0) std::printf("key tree / plain SQLite: %.2f\n", keyTree / plain);
    benchmark::Shutdown();
    return 0;
}
