// Copying a table of 10, 100 and 1,000 fields from one file into another
// (the item lists: create, fill, one transaction per table), and pasting 10
// and 100 themes through the clipboard document, against a bare copy of the
// same number of catalog rows with SQLite in the same run. The last lines give
// how many times slower the transfer is, and how that grows with the count.

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "exchange/schema/ItemImportFromFile.h"
#include "exchange/schema/XMLItemExList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVThemeCatalog.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// A source file of three tables (10, 100 and 1,000 fields, every tenth a
/// calculation) and 100 themes, and an empty destination; removed at exit.
class TransferFiles {
public:
    // Builds in dependency order: files, then each table with its occurrence and fields, then the
    // themes. Any failure returns with ready still false, and CopyTable and PasteThemes then skip
    // instead of timing a half-made source.
    TransferFiles() {
        // mkdtemp writes the unique name over the X's in place, so it needs the string's own
        // writable buffer. The folder must be set before Create runs, which builds its paths from
        // it.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        source = Create("source.ovp12");
        destination = Create("destination.ovp12");
        if (!source || !destination) return;
        for (int fields : {10, 100, 1000}) {
            KTSerialKey<9> table, occurrence;
            const unistring name = u"T" + unistring::FromNumber(fields);
            if (source->GetTableCatalog().CreateTable(name, table).IsError() ||
                source->GetTableAliasCatalog().CreateTableAlias(name, table, occurrence).IsError())
                return;
            DBFieldCatalog& catalog = *source->GetFieldCatalog(table);
            for (int i = 0; i < fields; ++i) {
                KTSerialKey<9> key;
                // The last field of every ten is the calculation: F9 in the table of 10 fields, F9
                // to F999 (100 of them) in the table of 1,000.
                const bool calc = i % 10 == 9;
                // Data fields cycle through types 1 to 6 by their index: F0 gets 1, F5 gets 6 and
                // F6 gets 1 again. Calculations are always numbers.
                if (catalog.CreateField(u"F" + unistring::FromNumber(i), calc ? DBField::kDataNumber : 1 + i % 6, key,
                                        calc ? DBField::kFieldTypeCalculation : DBField::kFieldTypeData)
                        .IsError())
                    return;
                // The formula names a field made eight passes earlier: F9 is "F1 * 2" and F19 is
                // "F11 * 2". That index always ends in 1, so it is a data field that already
                // exists and never another calculation.
                if (calc && DBField(catalog, key)
                                .SetCalculation(DBField::kCalcFormula, occurrence, u"F" + unistring::FromNumber(i - 8) + u" * 2",
                                                0, {})
                                .IsError())
                    return;
            }
            // Pushed in the order 10, 100, 1,000, which TableIndex relies on.
            tables.push_back(table);
        }
        for (int i = 0; i < 100; ++i) {
            KTSerialKey<9> key;
            if (source->GetThemeCatalog().CreateMember(u"Theme " + unistring::FromNumber(i), key).IsError()) return;
            themes.push_back(key);
        }
        ready = true;
    }
    // Both files are closed through the session, which as a member still lives during this body,
    // and only then is the folder with their data removed.
    ~TransferFiles() {
        DBError error;
        if (source) (void)session.CloseFileUser(error, source.get());
        if (destination) (void)session.CloseFileUser(error, destination.get());
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    std::string Path(const char* name) const { return (mFolder / name).string(); }

    // Declared before the file pointers because members are destroyed in reverse order: the
    // pointers let go of their files before the session ends.
    OVSession session;
    RefCountedObjPtr<OVFileUser> source, destination;
    std::vector<KTSerialKey<9>> tables, themes;
    bool ready{false};

private:
    // The error is dropped and the result alone tells of failure: a null pointer, or a file user
    // of another class, comes out of the cast as null, which the constructor tests for.
    RefCountedObjPtr<OVFileUser> Create(const char* name) {
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        (void)session.CreateFileUser(error, created, UniversalPath::FromPlatform(Path(name)), DBAuthenticationInfo());
        return RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
    }

    std::filesystem::path mFolder;
};

// The static is built by the first benchmark that asks for it and destroyed after main returns, so
// all benchmarks and their repeated calibration calls share one set of files.
TransferFiles& Files() {
    static TransferFiles files;
    return files;
}

// Maps a benchmark argument to its place in TransferFiles::tables. Anything but 10 or 100 gives
// the table of 1,000, so a new argument needs a case here and a table in the constructor.
int TableIndex(int64_t fields) { return fields == 10 ? 0 : fields == 100 ? 1 : 2; }

void CopyTable(benchmark::State& state) {
    TransferFiles& files = Files();
    if (!files.ready) return state.SkipWithError("cannot make the files");
    const KTSerialKey<9> table = files.tables[size_t(TableIndex(state.range(0)))];
    for (auto _ : state) {
        std::vector<KTSerialKey<9>> made;
        const DBError error = ImportTablesFromFile(files.source->GetTableCatalog(), {table},
                                                   files.destination->GetTableCatalog(), &made, false, false);
        // A report that a field name needs quoting does not count as a failed copy; any other
        // error ends the benchmark.
        if (error.IsError() && error.GetError() != DBError::kFieldNameNeedsQuoting)
            return state.SkipWithError("the copy failed");
        // With the clock stopped, the destination is emptied again, so that each pass copies into
        // the same state as the first. All occurrences in the destination go, not just those of
        // this pass, since nothing but these copies puts any there.
        state.PauseTiming();
        for (const KTSerialKey<9>& key : made) (void)files.destination->GetTableCatalog().DeleteMember(key);
        DBTableAliasCatalog& occurrences = files.destination->GetTableAliasCatalog();
        for (const KTSerialKey<9>& key : occurrences.GetOrder(KList)) (void)occurrences.DeleteMember(key);
        state.ResumeTiming();
    }
}

void PasteThemes(benchmark::State& state) {
    TransferFiles& files = Files();
    if (!files.ready) return state.SkipWithError("cannot make the files");
    // Takes the first themes in the order they were made, so the argument must not exceed the 100
    // that the constructor creates.
    const std::vector<KTSerialKey<9>> keys(files.themes.begin(), files.themes.begin() + state.range(0));
    for (auto _ : state) {
        CopyThemesToClipboard(files.source->GetThemeCatalog(), keys);
        std::vector<KTSerialKey<9>> made;
        // Copy and paste are timed together, and the number of themes made is compared with the
        // number asked for, so a paste that drops some is not reported as a fast one.
        if (PasteThemesFromClipboard(files.destination->GetThemeCatalog(), &made).IsError() ||
            made.size() != keys.size())
            return state.SkipWithError("the paste failed");
        state.PauseTiming();
        for (const KTSerialKey<9>& key : made) (void)files.destination->GetThemeCatalog().DeleteMember(key);
        state.ResumeTiming();
    }
}

/// The same number of rows (a name, a type and a definition of the size a
/// field's keeps) copied from one SQLite table to another in one transaction.
void BareSQLiteCopy(benchmark::State& state) {
    // The database lies in the shared folder, so it is removed with the other files. It is reused
    // by every call of this function, hence the IF NOT EXISTS and the emptying of src below.
    const std::string path = Files().Path("bare.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return state.SkipWithError("cannot open SQLite");
    // In WAL mode with synchronous=FULL SQLite syncs the log at each commit, so the timed copy
    // includes the cost of a durable commit.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS src(name TEXT, type INTEGER, def BLOB);"
                 "CREATE TABLE IF NOT EXISTS dst(name TEXT, type INTEGER, def BLOB); DELETE FROM src;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO src VALUES(?1, ?2, zeroblob(64))", -1, &insert, nullptr);
    // These inserts commit one by one, but none of that is measured: the clock starts only when
    // the state loop begins.
    for (int64_t i = 0; i < state.range(0); ++i) {
        const std::string name = "F" + std::to_string(i);
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, i % 6);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    for (auto _ : state) {
        // A single commit covers all rows. Emptying dst is left out of the time and keeps it from
        // growing from pass to pass.
        sqlite3_exec(db, "BEGIN; INSERT INTO dst SELECT * FROM src; COMMIT;", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM dst;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(db);
}

} // namespace

// Each argument becomes part of the reported name, such as "CopyTable/10", by which main looks the
// time up. The counts here and in main must therefore agree.
BENCHMARK(CopyTable)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PasteThemes)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSQLiteCopy)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double previous = 0;
    for (int count : {10, 100, 1000}) {
        const double copy = reporter.Time("CopyTable/" + std::to_string(count));
        const double bare = reporter.Time("BareSQLiteCopy/" + std::to_string(count));
        // A count without a time for both sides, for example when a filter left one out, prints
        // nothing and does not become the base of the next comparison.
        if (copy <= 0 || bare <= 0) continue;
        const double ratio = copy / bare;
        std::printf("table of %d fields / bare SQLite copy: %.1f", count, ratio);
        // If the ratio is 5.0 at 10 fields and 6.0 at 100, the second line ends in x1.20. A value
        // near 1 means the transfer grows with the count as the bare copy does.
        if (previous > 0) std::printf(" (x%.2f the ratio at a tenth of the fields)", ratio / previous);
        std::printf("\n");
        previous = ratio;
    }
    for (int count : {10, 100}) {
        const double paste = reporter.Time("PasteThemes/" + std::to_string(count));
        const double bare = reporter.Time("BareSQLiteCopy/" + std::to_string(count));
        if (paste > 0 && bare > 0) std::printf("%d themes pasted / bare SQLite copy: %.1f\n", count, paste / bare);
    }
    benchmark::Shutdown();
    return 0;
}
