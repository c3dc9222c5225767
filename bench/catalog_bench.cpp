// 5,000 members of one catalog: walked in name order and read by position
// at random through the catalog's iterators, against the same reads as plain
// SQLite statements on the same file. The last line gives how many times
// slower the catalog is.

#include "dbcore/DBCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTTransaction.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

constexpr uint32_t kMembers = 5000;
constexpr uint32_t kRandomReads = 1000;

/// One file of kMembers members, made once, removed at exit.
class CatalogFile {
public:
    // Every failure returns before mReady is set, and both benchmarks then skip with an error
    // instead of measuring a partial file.
    CatalogFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        mPath = (mFolder / "catalog.ovk").string();
        KTFile file;
        if (file.Create(UniversalPath::FromPlatform(mPath)).IsError()) return;
        DBCatalog catalog(file, KScriptDefs);
        // All 5,000 members are created in a single transaction, committed once after the loop.
        KTTransaction transaction(file);
        std::mt19937 random(7);
        // The fixed seed gives the same names on every run. The loop number at the end keeps names
        // unique even if the random part repeats.
        for (uint32_t i = 0; i < kMembers; ++i) {
            // Names in no particular order, so that name order differs from creation order.
            std::string name = "Member " + std::to_string(random() % 1000000) + " " + std::to_string(i);
            KTSerialKey<9> key;
            if (catalog.CreateMember(unistring::FromUTF8(name), key).IsError()) return;
        }
        // The file counts as ready only if the commit and then the close succeed. Closing it here
        // lets each benchmark open it anew by its path.
        mReady = !transaction.Commit().IsError() && !file.Close().IsError();
    }
    ~CatalogFile() {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool IsReady() const { return mReady; }
    const std::string& GetPath() const { return mPath; }

private:
    std::filesystem::path mFolder;
    std::string mPath;
    bool mReady{false};
};

// Made at the first call, which each benchmark makes before its timed loop, and removed when the
// program ends.
CatalogFile& GetFile() {
    static CatalogFile file;
    return file;
}

// Positions count from 1: a remainder of 0 gives 1, and 4999 gives 5000, the last member. The
// fixed seed makes both sides read the same positions in the same order, and a position may occur
// more than once.
std::vector<int32_t> RandomPositions() {
    std::mt19937 random(11);
    std::vector<int32_t> positions;
    for (uint32_t i = 0; i < kRandomReads; ++i)
        positions.push_back(static_cast<int32_t>(1 + random() % kMembers));
    return positions;
}

void CatalogNameWalkAndRandomReads(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    KTFile file;
    if (file.Open(UniversalPath::FromPlatform(GetFile().GetPath())).IsError())
        return state.SkipWithError("cannot open the file");
    const std::vector<int32_t> positions = RandomPositions();
    for (auto _ : state) {
        // The catalog object is made anew in each iteration, so nothing it holds itself carries
        // over to the next. The open file is shared by all iterations.
        DBCatalog catalog(file, KScriptDefs);
        size_t length = 0;
        auto byName = catalog.MakeIterator(DBCatalog::kOrderByName);
        // Next is called before the first Current, so the iterator starts ahead of the first
        // member.
        while (byName->Next())
            length += byName->Current()->GetName().size();
        auto byCreation = catalog.MakeIterator(DBCatalog::kOrderByCreation);
        for (int32_t position : positions)
            length += byCreation->Get(position)->GetName().size();
        benchmark::DoNotOptimize(length);
    }
}

/// The parent column of the nodes below a path from the catalog's root.
std::vector<uint8_t> Parent(std::initializer_list<const KTAbstractKey*> path) {
    // Starts from the same root key as the catalog and appends the path's parts. The bytes are
    // copied out because the key ends with this function.
    KTKey<255> key(KScriptDefs);
    for (const KTAbstractKey* part : path)
        key.Append(*part);
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

void PlainSQLiteNameWalkAndRandomReads(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(GetFile().GetPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the file");
    const std::vector<int32_t> positions = RandomPositions();
    const std::vector<uint8_t> members = Parent({&KItems});
    const std::vector<uint8_t> creation = Parent({&KIndex, &KList});
    sqlite3_stmt* names = nullptr;
    sqlite3_stmt* at = nullptr;
    // Name order through the collation the catalog uses is not SQLite's;
    // the plain side reads every name and sorts by code units, which is cheaper.
    sqlite3_prepare_v2(db,
                       "SELECT n.value FROM kt n WHERE substr(n.parent, 1, ?2) = ?1 AND n.key = ?3 "
                       "ORDER BY n.value",
                       -1, &names, nullptr);
    // The row "o" is the creation-order entry at the wanted position. Its value without the first
    // byte, appended to the members' path, is the parent of that member's name row. In SQL "||"
    // binds tighter than "=", so the joined path is what gets compared.
    sqlite3_prepare_v2(db,
                       "SELECT n.value FROM kt o JOIN kt n ON n.parent = ?1 || substr(o.value, 2) AND n.key = ?3 "
                       "WHERE o.parent = ?2 AND o.key = ?4",
                       -1, &at, nullptr);
    for (auto _ : state) {
        size_t length = 0;
        // SQLITE_STATIC makes SQLite use the bytes in place without copying them, so the vectors
        // must outlive every step. They live until the function returns.
        sqlite3_bind_blob(names, 1, members.data(), static_cast<int>(members.size()), SQLITE_STATIC);
        sqlite3_bind_int(names, 2, static_cast<int>(members.size()));
        sqlite3_bind_blob(names, 3, KName.GetContent(), KName.GetLength(), SQLITE_STATIC);
        while (sqlite3_step(names) == SQLITE_ROW)
            length += static_cast<size_t>(sqlite3_column_bytes(names, 0));
        sqlite3_reset(names);
        for (int32_t position : positions) {
            // This key is bound in place too. It stays alive through the step, and the next round
            // binds a new one before stepping again.
            KTInt32Key entry(static_cast<uint32_t>(position));
            sqlite3_bind_blob(at, 1, members.data(), static_cast<int>(members.size()), SQLITE_STATIC);
            sqlite3_bind_blob(at, 2, creation.data(), static_cast<int>(creation.size()), SQLITE_STATIC);
            sqlite3_bind_blob(at, 3, KName.GetContent(), KName.GetLength(), SQLITE_STATIC);
            sqlite3_bind_blob(at, 4, entry.GetContent(), entry.GetLength(), SQLITE_STATIC);
            if (sqlite3_step(at) == SQLITE_ROW) length += static_cast<size_t>(sqlite3_column_bytes(at, 0));
            // A reset makes the statement ready to be stepped again; without it the next binding
            // would be refused.
            sqlite3_reset(at);
        }
        // The sum only keeps the reads from being optimised away. It counts bytes here and string
        // units on the catalog side, so the two totals need not agree.
        benchmark::DoNotOptimize(length);
    }
    // Statements are finalized before the connection is closed, because sqlite3_close refuses to
    // close while any remain.
    sqlite3_finalize(names);
    sqlite3_finalize(at);
    sqlite3_close(db);
}

BENCHMARK(CatalogNameWalkAndRandomReads)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSQLiteNameWalkAndRandomReads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // One iteration on either side is a full walk and 1,000 reads, so the times divide directly:
    // 12 ms against 4 ms prints 3.00. The strings must match the registered function names.
    double catalog = reporter.Time("CatalogNameWalkAndRandomReads");
    double plain = reporter.Time("PlainSQLiteNameWalkAndRandomReads");
    if (catalog > 0 && plain > 0) std::printf("catalog / plain SQLite: %.2f\n", catalog / plain);
    benchmark::Shutdown();
    return 0;
}
