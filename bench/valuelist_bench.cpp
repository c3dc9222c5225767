// A value list of a field's values over 10,000 and 100,000 records of
// mostly different cities: one keystroke of auto-complete (the typed prefix
// narrowed to at most 100 values, the first one read and its matched length
// found), and opening the list (the values read, collated and the first
// screen of 20 read), against the same prefix query and the same distinct
// ordered read as plain SQLite statements over the field's value rows in the
// same file. The plain side compares stored bytes (case and accents count,
// no collation), which is cheaper than what the engine does. The last lines
// give how many times slower the engine is.

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTTransaction.h"

#include "PackedValueSql.h"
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

// Measures two value list operations of the engine, a typed prefix and the opening of the list,
// each paired with a SQLite statement on the same file. The four benchmarks share one CitiesFile
// per record count through GetFile, so both sides of a pair see the same rows and the same
// prefixes. A failed setup is not reported where it happens: it leaves a flag false or a statement
// null, which the benchmarks check before their timed loops and turn into a skip. After the run,
// main looks the times up by benchmark name and divides them.
constexpr size_t kScreenRows = 20;

/// A file of `records` places, each with a city name made of syllables, and
/// a value list of the City field's values; removed at exit.
class CitiesFile {
public:
    // An error on the way returns early and leaves mReady false, so a half-made file is never
    // measured.
    explicit CitiesFile(uint32_t records) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's writable
        // buffer.
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        mPath = (mFolder / "cities.ovk").string();
        DBError error;
        if (mSession.CreateFileUser(error, mUser, UniversalPath::FromPlatform(mPath), {}).IsError()) return;
        KTSerialKey<9> alias;
        if (mUser->GetTableCatalog().CreateTable(u"Places", mTable).IsError() ||
            mUser->GetTableAliasCatalog().CreateTableAlias(u"Places", mTable, alias).IsError() ||
            mUser->GetFieldCatalog(mTable)->CreateField(u"City", DBData::kTypeText, mCity).IsError() ||
            mUser->GetValueListCatalog().CreateFieldValueList(u"Cities", alias, mCity, mList).IsError())
            return;
        // The fixed seed gives the same names on every run, and the larger file begins with the
        // names of the smaller. Five picks from 16 syllables allow 16^5 = 1,048,576 sequences, so
        // 100,000 records repeat few names.
        std::mt19937 random(11);
        static const char* const kSyllables[] = {"Qu", "il", "ford", "Mar", "row", "by", "Dun", "car",
                                                 "Ost", "en", "dale", "Vel", "mo", "ra",  "Fair", "holm"};
        // One transaction spans all the records. It has to be committed before the plain queries
        // run, since they read through a connection of their own, which sees only committed rows.
        KTTransaction transaction(*mUser->GetMainFile());
        for (uint32_t i = 0; i < records; ++i) {
            std::string name;
            for (int s = 0; s < 5; ++s)
                name += kSyllables[random() % std::size(kSyllables)];
            // Lengths cycle through 1, 2, 3, 4 as i grows. The shortest syllable has two letters,
            // so a name has at least ten and the prefix is never cut short. Taken from a stored
            // name, it should match at least that one.
            mPrefixes.push_back(name.substr(0, 1 + i % 4));
            DBData text;
            text.SetAsText(unistring::FromUTF8(name));
            DBRecord record(*mUser, mTable);
            if (record.SetFieldData(mCity, text).IsError() || record.Commit().IsError()) return;
        }
        // The min keeps resize from padding a shorter list with empty prefixes. With 10,000 or
        // 100,000 records, the first 1,000 stay, the same ones for both sizes.
        mPrefixes.resize(std::min<size_t>(mPrefixes.size(), 1000));
        mReady = !transaction.Commit().IsError();
    }
    ~CitiesFile() {
        // The file user is let go before its folder is deleted; mSession is still alive here, as
        // members are destroyed after this body.
        mUser = nullptr;
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from a destructor.
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool IsReady() const { return mReady; }
    const std::string& GetPath() const { return mPath; }
    DBFileUser& GetUser() const { return *mUser; }
    const KTSerialKey<9>& GetList() const { return mList; }
    const KTSerialKey<9>& GetTable() const { return mTable; }
    const KTSerialKey<9>& GetCity() const { return mCity; }
    /// Texts typed: one to four characters of the cities' names.
    const std::vector<std::string>& GetPrefixes() const { return mPrefixes; }

private:
    std::filesystem::path mFolder;
    std::string mPath;
    DBSession mSession;
    RefCountedObjPtr<DBFileUser> mUser;
    KTSerialKey<9> mTable, mCity, mList;
    std::vector<std::string> mPrefixes;
    bool mReady{false};
};

// Builds the file on the first request for a size and keeps it until exit, outside the timed
// loops. One that failed to build is kept too, so its benchmarks skip without trying again.
CitiesFile& GetFile(uint32_t records) {
    static std::map<uint32_t, std::unique_ptr<CitiesFile>> files;
    auto& file = files[records];
    if (!file) file = std::make_unique<CitiesFile>(records);
    return *file;
}

void AutoCompleteKeystroke(benchmark::State& state) {
    CitiesFile& file = GetFile(static_cast<uint32_t>(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    DBValueListIter iter;
    // Loaded once before the loop, so a keystroke's time leaves out reading the list; OpenList
    // measures that.
    if (iter.Load(file.GetUser(), file.GetList()).IsError()) return state.SkipWithError("cannot read the list");
    std::vector<unistring> typed;
    for (const std::string& prefix : file.GetPrefixes())
        typed.push_back(unistring::FromUTF8(prefix));
    size_t next = 0;
    for (auto _ : state) {
        // Wraps around when the prefixes run out: with 1,000 of them, iteration 1,000 types the
        // first one again.
        const unistring& text = typed[next++ % typed.size()];
        bool exact = false;
        if (!iter.MatchPrefix(text, DBValueListIter::kTypingSubsetLimit, exact))
            return state.SkipWithError("a prefix matched nothing");
        unistring first;
        iter.GetSubsetEntryText(0, first);
        benchmark::DoNotOptimize(DBValueListIter::GetPrefixMatchLength(text, first));
    }
}

void OpenList(benchmark::State& state) {
    CitiesFile& file = GetFile(static_cast<uint32_t>(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    for (auto _ : state) {
        // A new iterator for each pass makes every opening load the list afresh.
        DBValueListIter iter;
        if (iter.Load(file.GetUser(), file.GetList()).IsError()) return state.SkipWithError("cannot read the list");
        unistring text;
        for (size_t row = 0; row < kScreenRows; ++row)
            iter.GetEntryText(row, text);
        benchmark::DoNotOptimize(text);
    }
}

/// The statement over the City values of the table's records, with the
/// records node's key bytes bound as ?1 (and their length as ?2) and the
/// field's key as ?3.
struct PlainQuery {
    // `where` is appended directly to the statement, so it must start with a space; it may carry
    // further conditions, an order and a limit. If opening or preparing fails, `query` stays null,
    // which callers must check.
    PlainQuery(CitiesFile& file, const char* where) {
        if (sqlite3_open_v2(file.GetPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        const KTKey<255> records = KTAbstractKey::Concat(KRecords, file.GetTable());
        prefix.assign(records.GetContent(), records.GetContent() + records.GetLength());
        field = file.GetCity();
        // Must come before the prepare, where SQLite resolves function names.
        Bench::AddPackedValueFunction(db);
        const std::string sql = std::string("SELECT DISTINCT ov_value(value, ?3) AS city FROM kt WHERE parent = ?1 "
                                            "AND key > x'04' AND length(?2) > 0 AND city IS NOT NULL") +
                                where;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // Both calls accept null, so a failed constructor is covered.
    ~PlainQuery() {
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    // SQLITE_STATIC makes SQLite keep a pointer to the bytes, so `prefix` must not change while
    // bound. The statement must be fresh or reset, or the binds are refused.
    void Bind() {
        sqlite3_bind_blob(query, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_STATIC);
        sqlite3_bind_int(query, 2, static_cast<int>(prefix.size()));
        sqlite3_bind_int64(query, 3, sqlite3_int64(field.GetValue()));
    }
    sqlite3* db{nullptr};
    sqlite3_stmt* query{nullptr};
    std::vector<uint8_t> prefix;
    KTSerialKey<9> field;
};

void PlainSQLitePrefix(benchmark::State& state) {
    CitiesFile& file = GetFile(static_cast<uint32_t>(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    PlainQuery plain(file, " AND city >= ?4 AND city < ?5 ORDER BY city LIMIT 100");
    if (!plain.query) return state.SkipWithError("cannot prepare the query");
    // A stored text is its type byte and its (here plain ASCII) SCSU bytes.
    std::vector<std::pair<std::string, std::string>> ranges;
    for (const std::string& prefix : file.GetPrefixes()) {
        // The prefix becomes a half-open byte range: for "Qu", from the type byte and "Qu" up to,
        // but not including, the type byte and "Qv".
        std::string from = std::string(1, char(DBData::kTypeText)) + prefix;
        std::string to = from;
        ++to.back();
        ranges.emplace_back(std::move(from), std::move(to));
    }
    size_t next = 0;
    for (auto _ : state) {
        // References into `ranges`, not copies, so the bytes bound below outlive the stepping.
        const auto& [from, to] = ranges[next++ % ranges.size()];
        plain.Bind();
        sqlite3_bind_blob(plain.query, 4, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
        sqlite3_bind_blob(plain.query, 5, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
        size_t rows = 0;
        while (sqlite3_step(plain.query) == SQLITE_ROW)
            ++rows;
        // Needed before the next pass can bind again.
        sqlite3_reset(plain.query);
        if (rows == 0) return state.SkipWithError("a prefix matched nothing");
        benchmark::DoNotOptimize(rows);
    }
}

// Steps through all the distinct values, while OpenList fetches the text of just the first 20
// after its load.
void PlainSQLiteOpen(benchmark::State& state) {
    CitiesFile& file = GetFile(static_cast<uint32_t>(state.range(0)));
    if (!file.IsReady()) return state.SkipWithError("cannot make the file");
    PlainQuery plain(file, " ORDER BY city");
    if (!plain.query) return state.SkipWithError("cannot prepare the query");
    for (auto _ : state) {
        plain.Bind();
        size_t rows = 0;
        while (sqlite3_step(plain.query) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(plain.query);
        benchmark::DoNotOptimize(rows);
    }
}

// main finds the results by function name and argument, as in "OpenList/10000", so a renamed
// benchmark or changed size must be changed there too.
BENCHMARK(AutoCompleteKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainSQLitePrefix)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSQLiteOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"10000", "100000"}) {
        const double keystroke = reporter.Time(std::string("AutoCompleteKeystroke/") + size);
        const double prefix = reporter.Time(std::string("PlainSQLitePrefix/") + size);
        const double open = reporter.Time(std::string("OpenList/") + size);
        const double plainOpen = reporter.Time(std::string("PlainSQLiteOpen/") + size);
        // A ratio is printed only when both times are positive, which also avoids dividing by
        // zero.
        if (keystroke > 0 && prefix > 0)
            std::printf("%s values: keystroke / plain SQLite prefix query: %.2f\n", size, keystroke / prefix);
        if (open > 0 && plainOpen > 0)
            std::printf("%s values: opening the list / plain SQLite distinct read: %.2f\n", size, open / plainOpen);
    }
    benchmark::Shutdown();
    return 0;
}
