// 100 and 100,000 records (or the numbers of records given after the
// benchmark flags: sort_bench 100 1000000) sorted through
// DBFileUser::SortRecords by a text field, and by the text then a number,
// against the same orders read by one plain SQLite query over the fields'
// value rows in the same file. The sort reads no index rows, and the plain
// side orders the stored value bytes (the text's code units, not its
// collation), which is cheaper than what the engine does. The last lines give
// how many times slower the engine is at each size, and how the engine's time
// grows from the smallest size to the largest.
//
// Then by the number alone, its field indexed: the engine orders the records
// by the index's entries, against a plain SQLite table of the same names and
// numbers ordered through an index on the number column.

#include "PackedValueSql.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTTransaction.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// One file of records with a name (few of them repeat) and a number, made
/// once and removed at exit.
class PeopleFile {
public:
    // Fills the engine's file and a plain SQLite table side by side from the same random draws.
    // Each early return leaves mReady false, and the benchmarks of that size then skip.
    explicit PeopleFile(uint32_t records) : mRecords(records) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        mPath = (mFolder / "people.ovk").string();
        DBError error;
        if (mSession.CreateFileUser(error, mUser, UniversalPath::FromPlatform(mPath), {}).IsError()) return;
        if (mUser->GetTableCatalog().CreateTable(u"People", mTable).IsError() ||
            mUser->GetTableAliasCatalog().CreateTableAlias(u"People", mTable, mAlias).IsError())
            return;
        DBFieldCatalog& fields = *mUser->GetFieldCatalog(mTable);
        if (fields.CreateField(u"Name", DBData::kTypeText, mName).IsError() ||
            fields.CreateField(u"Count", DBData::kTypeNumber, mCount).IsError())
            return;
        // The fixed seed gives the same names and numbers in every run, so times from different
        // runs are for the same data. The standard fixes this generator's output for a given seed.
        std::mt19937 random(7);
        // Four draws out of ten syllables make 10 * 10 * 10 * 10 = 10,000 possible names. At
        // 100,000 records a name is shared by about ten of them, which gives the second sort field
        // ties to settle.
        static const char* const kSyllables[] = {"an", "ber", "cal", "dör", "el",
                                                 "fa", "Gö",  "ha",  "ïs",  "jo"};
        mPlainPath = (mFolder / "plain.sqlite").string();
        sqlite3* plain = nullptr;
        // SQLite usually hands out a connection even when opening fails, so it is closed on that
        // path too.
        if (sqlite3_open(mPlainPath.c_str(), &plain) != SQLITE_OK) {
            sqlite3_close(plain);
            return;
        }
        // The BEGIN keeps all inserts in one transaction until the COMMIT after the loop; without
        // it each row would be committed, and synced, by itself.
        sqlite3_exec(plain, "CREATE TABLE people(name TEXT, count REAL); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(plain, "INSERT INTO people VALUES (?1, ?2)", -1, &insert, nullptr);
        // Spans all the record commits in the loop and is itself committed only when mReady is
        // worked out. An early return leaves without that commit.
        KTTransaction transaction(*mUser->GetMainFile());
        for (uint32_t i = 0; i < records; ++i) {
            std::string name;
            for (int s = 0; s < 4; ++s)
                name += kSyllables[random() % std::size(kSyllables)];
            DBData text, number;
            text.SetAsText(unistring::FromUTF8(name));
            // Whole numbers from 0 to 999, so at 100,000 records about a hundred share each
            // number.
            number.SetAsNumber(double(random() % 1000));
            // The length is in bytes, not characters, because some syllables hold letters that
            // take two bytes in UTF-8. SQLite copies the text, as the string ends with this pass.
            sqlite3_bind_text(insert, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 2, number.GetAsNumber());
            sqlite3_step(insert);
            sqlite3_reset(insert);
            DBRecord record(*mUser, mTable);
            if (record.SetFieldData(mName, text).IsError() || record.SetFieldData(mCount, number).IsError() ||
                record.Commit().IsError()) {
                // The statement has to be finalized first, since sqlite3_close refuses a
                // connection that still has one. Closing then rolls back the open transaction.
                sqlite3_finalize(insert);
                sqlite3_close(plain);
                return;
            }
        }
        sqlite3_finalize(insert);
        // sqlite3_exec stops at the first statement that fails, so one OK stands for both the
        // commit and the index. Making the index after the rows spares updating it at each insert.
        const bool plainMade = sqlite3_exec(plain, "COMMIT; CREATE INDEX people_count ON people(count)", nullptr,
                                            nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(plain);
        // The number's index, as a first find or value list on it makes it.
        std::vector<unistring> values;
        // The order of the conditions matters: the records are committed first, and only then are
        // the index values asked for. An empty list counts as failure, since every record has a
        // number.
        mReady = plainMade && !transaction.Commit().IsError() &&
                 !mUser->GetIndexValues(DBFieldSpec(mAlias, mCount), false, {}, values).IsError() &&
                 !values.empty();
    }
    ~PeopleFile() {
        // Lets go of the file before its folder is deleted. The session is still alive here,
        // because members are destroyed after this body.
        mUser = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool IsReady() const { return mReady; }
    uint32_t GetRecords() const { return mRecords; }
    const std::string& GetPath() const { return mPath; }
    const std::string& GetPlainPath() const { return mPlainPath; }
    DBFileUser& GetUser() const { return *mUser; }
    // The name is always the first entry, and the number, when asked for, comes second and so
    // decides only among equal names.
    DBSortSpec ByName(bool thenCount) const {
        DBSortSpec order;
        order.AddEntry({DBFieldSpec(mAlias, mName)});
        if (thenCount) order.AddEntry({DBFieldSpec(mAlias, mCount)});
        return order;
    }
    const KTSerialKey<9>& GetAlias() const { return mAlias; }
    const KTSerialKey<9>& GetTable() const { return mTable; }
    const KTSerialKey<9>& GetName() const { return mName; }
    const KTSerialKey<9>& GetCount() const { return mCount; }

private:
    uint32_t mRecords;
    std::filesystem::path mFolder;
    std::string mPath;
    std::string mPlainPath;
    DBSession mSession;
    RefCountedObjPtr<DBFileUser> mUser;
    KTSerialKey<9> mTable, mAlias, mName, mCount;
    bool mReady{false};
};

/// The file of that many records, made on first use.
PeopleFile& GetFile(uint32_t records) {
    static std::map<uint32_t, std::unique_ptr<PeopleFile>> files;
    // A size seen for the first time gets a null pointer here, filled on the next line. A file
    // that could not be made is kept as well, so it is not tried again and each benchmark of that
    // size finds it not ready.
    auto& file = files[records];
    if (!file) file = std::make_unique<PeopleFile>(records);
    return *file;
}

void Sort(benchmark::State& state, bool thenCount) {
    PeopleFile& file = GetFile(uint32_t(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    DBFileUser& user = file.GetUser();
    const DBSortSpec order = file.ByName(thenCount);
    for (auto _ : state) {
        // Every pass finds all records anew, so the sort never starts from a set that is already
        // in order. The time of FindAll is therefore part of the result.
        RefCountedObjPtr<DBRowSet> rows;
        if (user.FindAll(file.GetAlias(), rows).IsError() || user.SortRecords(*rows, order).IsError())
            return state.SkipWithError("the sort failed");
        // Uses the first row of the sorted set, counted from 1, so that the compiler cannot treat
        // the result as unused.
        benchmark::DoNotOptimize(rows->GetRowKey(1));
    }
}

/// By the indexed number alone, through the engine and through the plain
/// table's index.
void SortByIndexedNumber(benchmark::State& state) {
    PeopleFile& file = GetFile(uint32_t(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    DBFileUser& user = file.GetUser();
    DBSortSpec order;
    // The number is the only entry. Its index already exists, since the constructor asked for the
    // field's index values before the file became ready.
    order.AddEntry({DBFieldSpec(file.GetAlias(), file.GetCount())});
    for (auto _ : state) {
        RefCountedObjPtr<DBRowSet> rows;
        if (user.FindAll(file.GetAlias(), rows).IsError() || user.SortRecords(*rows, order).IsError())
            return state.SkipWithError("the sort failed");
        benchmark::DoNotOptimize(rows->GetRowKey(1));
    }
}

void PlainSQLiteByIndexedNumber(benchmark::State& state) {
    PeopleFile& file = GetFile(uint32_t(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.GetPlainPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the plain file");
    sqlite3_stmt* query = nullptr;
    // INDEXED BY makes the preparation fail if the index cannot be used, instead of falling back
    // to a sort. The query would then give no rows and be caught by the count below. An index
    // entry holds the rowid too, so the table itself need not be read.
    sqlite3_prepare_v2(db, "SELECT rowid FROM people INDEXED BY people_count ORDER BY count", -1, &query, nullptr);
    for (auto _ : state) {
        size_t rows = 0;
        // SQLite produces rows as they are stepped, so the time is complete only when all of them
        // have been fetched.
        while (sqlite3_step(query) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(query);
        if (rows < file.GetRecords()) return state.SkipWithError("the query missed rows");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}

/// The key bytes of the table's records node, the parent of the records' rows.
std::vector<uint8_t> RecordsPrefix(const PeopleFile& file) {
    // The records constant followed by the table's key forms the parent value that PlainSQLite
    // searches for.
    const KTKey<255> key = KTAbstractKey::Concat(KRecords, file.GetTable());
    // The two pointers mark the start and end of the bytes, so the braces build the vector as a
    // copy of that range, which outlives the local key.
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

void PlainSQLite(benchmark::State& state, bool thenCount) {
    PeopleFile& file = GetFile(uint32_t(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    sqlite3* db = nullptr;
    // Opens the engine's own file on a second connection while the engine still has it open;
    // read-only, so that this side cannot change what the engine sorts.
    if (sqlite3_open_v2(file.GetPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the file");
    const std::vector<uint8_t> prefix = RecordsPrefix(file);
    // Must come before the query is prepared, because SQLite looks up ov_value at that point and
    // knows it only on the connection where it was registered.
    Bench::AddPackedValueFunction(db);
    sqlite3_stmt* query = nullptr;
    // ov_value is given a row's value and a field's key number. The order is by an expression
    // worked out for each row, so SQLite has to sort the result itself. The second form leaves out
    // ?4, as it sorts by the name alone.
    sqlite3_prepare_v2(db,
                       thenCount
                           ? "SELECT key FROM kt WHERE parent = ?1 AND key > x'04' AND length(?2) > 0 "
                             "ORDER BY ov_value(value, ?3), ov_value(value, ?4)"
                           : "SELECT key FROM kt WHERE parent = ?1 AND key > x'04' AND length(?2) > 0 "
                             "ORDER BY ov_value(value, ?3)",
                       -1, &query, nullptr);
    const KTSerialKey<9>& name = file.GetName();
    const KTSerialKey<9>& count = file.GetCount();
    for (auto _ : state) {
        size_t rows = 0;
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so prefix must stay
        // unchanged until the query is finalized.
        sqlite3_bind_blob(query, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_STATIC);
        sqlite3_bind_int(query, 2, static_cast<int>(prefix.size()));
        sqlite3_bind_int64(query, 3, sqlite3_int64(name.GetValue()));
        // Bound only for the query that has a fourth parameter.
        if (thenCount) sqlite3_bind_int64(query, 4, sqlite3_int64(count.GetValue()));
        while (sqlite3_step(query) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(query);
        // Fewer rows than records means that the query did not do the whole work, so its time
        // would make the engine look too slow.
        if (rows < file.GetRecords()) return state.SkipWithError("the query missed rows");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<uint32_t> sizes;
    // Initialize has already taken the flags it knows out of argv, so what is left is read as
    // record counts.
    for (int i = 1; i < argc; ++i) sizes.push_back(uint32_t(std::strtoul(argv[i], nullptr, 10)));
    if (sizes.empty()) sizes = {100, 100'000};
    const char* const orders[] = {"ByText", "ByTextThenNumber"};
    for (const char* order : orders) {
        const bool thenCount = std::string(order) == "ByTextThenNumber";
        for (const uint32_t size : sizes) {
            // The order's name and the size make up the reported name, such as
            // "SortRecordsByText/100", which the lookups below rebuild. For each size the engine
            // and the plain side are registered one after the other, so both run on the same file.
            benchmark::RegisterBenchmark((std::string("SortRecords") + order).c_str(),
                                         [thenCount](benchmark::State& state) { Sort(state, thenCount); })
                ->Arg(size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("PlainSQLite") + order).c_str(),
                                         [thenCount](benchmark::State& state) { PlainSQLite(state, thenCount); })
                ->Arg(size)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const uint32_t size : sizes) {
        benchmark::RegisterBenchmark("SortRecordsByIndexedNumber", SortByIndexedNumber)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("PlainSQLiteByIndexedNumber", PlainSQLiteByIndexedNumber)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These endings must match the registered names, including the pair for the indexed number
    // registered outside the first loop.
    for (const char* order : {"ByText", "ByTextThenNumber", "ByIndexedNumber"}) {
        for (const uint32_t size : sizes) {
            const std::string arg = "/" + std::to_string(size);
            const double engine = reporter.Time(std::string("SortRecords") + order + arg);
            const double plain = reporter.Time(std::string("PlainSQLite") + order + arg);
            // A pair is printed only if both sides have a time, so a benchmark that was filtered
            // out leaves no line.
            if (engine > 0 && plain > 0)
                std::printf("%s, %u records: SortRecords / plain SQLite: %.2f\n", order, size, engine / plain);
        }
        // Compares the first and last sizes as given, so they should be named from small to large.
        const double small = reporter.Time(std::string("SortRecords") + order + "/" + std::to_string(sizes.front()));
        const double large = reporter.Time(std::string("SortRecords") + order + "/" + std::to_string(sizes.back()));
        // With a single size there is nothing to compare. With 100 and 100,000 records, times of
        // 0.2 ms and 300 ms print as 1500.0 times the time for 1000 times the records.
        if (sizes.size() > 1 && small > 0 && large > 0)
            std::printf("%s: growth from %u to %u records: %.1f times the time for %.0f times the records\n", order,
                        sizes.front(), sizes.back(), large / small, double(sizes.back()) / double(sizes.front()));
    }
    benchmark::Shutdown();
    return 0;
}
