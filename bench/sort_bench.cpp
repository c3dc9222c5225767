// 100,000 records sorted through DBFileUser::SortRecords by a text field, and
// by the text then a number, against the same orders read by one plain SQLite
// query over the fields' value rows in the same file. The sort reads no
// index rows, and the plain side orders the stored value bytes
// (the text's code units, not its collation), which is cheaper than what the
// engine does. The last lines give how many times slower the engine is.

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
#include <random>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

constexpr uint32_t kRecords = 100000;

/// One file of kRecords records with a name (few of them repeat) and a
/// number, made once and removed at exit.
class PeopleFile {
public:
    PeopleFile() {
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
        std::mt19937 random(7);
        static const char* const kSyllables[] = {"an", "ber", "cal", "dör", "el",
                                                 "fa", "Gö",  "ha",  "ïs",  "jo"};
        KTTransaction transaction(*mUser->GetMainFile());
        for (uint32_t i = 0; i < kRecords; ++i) {
            std::string name;
            for (int s = 0; s < 4; ++s)
                name += kSyllables[random() % std::size(kSyllables)];
            DBData text, number;
            text.SetAsText(unistring::FromUTF8(name));
            number.SetAsNumber(double(random() % 1000));
            DBRecord record(*mUser, mTable);
            if (record.SetFieldData(mName, text).IsError() || record.SetFieldData(mCount, number).IsError() ||
                record.Commit().IsError())
                return;
        }
        mReady = !transaction.Commit().IsError();
    }
    ~PeopleFile() {
        mUser = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool IsReady() const { return mReady; }
    const std::string& GetPath() const { return mPath; }
    DBFileUser& GetUser() const { return *mUser; }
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
    std::filesystem::path mFolder;
    std::string mPath;
    DBSession mSession;
    RefCountedObjPtr<DBFileUser> mUser;
    KTSerialKey<9> mTable, mAlias, mName, mCount;
    bool mReady{false};
};

PeopleFile& GetFile() {
    static PeopleFile file;
    return file;
}

void Sort(benchmark::State& state, bool thenCount) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    DBFileUser& user = GetFile().GetUser();
    const DBSortSpec order = GetFile().ByName(thenCount);
    for (auto _ : state) {
        RefCountedObjPtr<DBRowSet> rows;
        if (user.FindAll(GetFile().GetAlias(), rows).IsError() || user.SortRecords(*rows, order).IsError())
            return state.SkipWithError("the sort failed");
        benchmark::DoNotOptimize(rows->GetRowKey(1));
    }
}

void SortRecordsByText(benchmark::State& state) {
    Sort(state, false);
}
void SortRecordsByTextThenNumber(benchmark::State& state) {
    Sort(state, true);
}

/// The key bytes of the table's records node, the parent of the records' rows.
std::vector<uint8_t> RecordsPrefix() {
    const KTKey<255> key = KTAbstractKey::Concat(KRecords, GetFile().GetTable());
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

void PlainSQLite(benchmark::State& state, bool thenCount) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(GetFile().GetPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the file");
    const std::vector<uint8_t> prefix = RecordsPrefix();
    Bench::AddPackedValueFunction(db);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       thenCount
                           ? "SELECT key FROM kt WHERE parent = ?1 AND key > x'04' AND length(?2) > 0 "
                             "ORDER BY ov_value(value, ?3), ov_value(value, ?4)"
                           : "SELECT key FROM kt WHERE parent = ?1 AND key > x'04' AND length(?2) > 0 "
                             "ORDER BY ov_value(value, ?3)",
                       -1, &query, nullptr);
    const KTSerialKey<9>& name = GetFile().GetName();
    const KTSerialKey<9>& count = GetFile().GetCount();
    for (auto _ : state) {
        size_t rows = 0;
        sqlite3_bind_blob(query, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_STATIC);
        sqlite3_bind_int(query, 2, static_cast<int>(prefix.size()));
        sqlite3_bind_int64(query, 3, sqlite3_int64(name.GetValue()));
        if (thenCount) sqlite3_bind_int64(query, 4, sqlite3_int64(count.GetValue()));
        while (sqlite3_step(query) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(query);
        if (rows < kRecords) return state.SkipWithError("the query missed rows");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}

void PlainSQLiteByText(benchmark::State& state) {
    PlainSQLite(state, false);
}
void PlainSQLiteByTextThenNumber(benchmark::State& state) {
    PlainSQLite(state, true);
}

BENCHMARK(SortRecordsByText)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSQLiteByText)->Unit(benchmark::kMillisecond);
BENCHMARK(SortRecordsByTextThenNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSQLiteByTextThenNumber)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* order : {"ByText", "ByTextThenNumber"}) {
        const double engine = reporter.Time(std::string("SortRecords") + order);
        const double plain = reporter.Time(std::string("PlainSQLite") + order);
        if (engine > 0 && plain > 0)
            std::printf("%s: SortRecords / plain SQLite: %.2f\n", order, engine / plain);
    }
    benchmark::Shutdown();
    return 0;
}
