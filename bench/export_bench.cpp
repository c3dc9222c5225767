// A comma file of every contact of a file, exported through the export
// manager as File > Export Records runs it (the field order dialog answered
// with Move All); against Debian's sqlite3 shell writing a plain table of the
// same contacts with `-csv`, and against the shell writing what the export
// writes: the plain table joined, through an index, to a table of calls
// matched by e-mail address (the first call's date and note, as the form's
// portal shows them), the full name worked out, and the form's empty fields.
//
// Run with the numbers of contacts (default 100 and 100000):
//     export_bench 100 1000000
// Printed: each time, how many times longer the export takes than the
// shell, and how the export grows from the first size to the last. Without
// the sqlite3 program (scripts/deps.sh installs it for benchmark builds) only
// our own numbers are printed.

#include "ContactsFile.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBRowSet.h"
#include "exchange/export/CExportMapDialog.h"
#include "exchange/export/OVExportManagerUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"
#include "BenchTiming.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bench::Milliseconds;

class FixedExport : public OVExportManagerUI {
public:
    explicit FixedExport(const std::string& path) : mPath(Quarn::UniversalPath::FromPlatform(path)) {}
    bool AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t, bool) override {
        path = mPath;
        info.SetForeignFileType(Quarn::OVTranslationData::FTCommaSep);
        return true;
    }

private:
    Quarn::UniversalPath mPath;
};

/// The export of every contact of a file of `count`; its time in ms, or a
/// negative number when it could not be run.
double EngineExport(const std::string& folder, uint64_t count) {
    const std::string path = folder + "/contacts " + std::to_string(count) + ".ovp12";
    std::string error;
    if (!std::filesystem::copy_file(std::string(OV_BENCH_BIN_DIR) + "/Orvel Sample.ovp12", path) ||
        !ContactsFile::Fill(path, count, error)) {
        std::fprintf(stderr, "export_bench: cannot make the contacts: %s\n", error.c_str());
        return -1;
    }
    Quarn::OVSession session;
    Quarn::DBError opened;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
    session.OpenFileUser(opened, user, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = dynamic_cast<Quarn::OVFileUser*>(user.get());
    Quarn::OVWindowModel* window = file ? session.OpenWindow(*file, true, false) : nullptr;
    if (!window || window->ShowAllRecords().IsError() || window->GetRowSet()->GetRowCount() != count) return -1;
    const std::string exported = folder + "/exported " + std::to_string(count) + ".csv";
    FixedExport exporter(exported);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CExpFieldListPicker::kMoveAll));
    const auto start = Clock::now();
    const Quarn::DBError result = exporter.PerformExport(*window);
    const double time = Milliseconds(start, Clock::now());
    if (result.IsError() || exporter.GetRecordsExported() != int64_t(count)) {
        std::fprintf(stderr, "export_bench: the export failed (error %d)\n", int(result.GetError()));
        return -1;
    }
    return time;
}

/// A plain table of contacts with the same columns, for the shell to write.
bool MakePlainTable(const std::string& path, uint64_t count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    const auto run = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool good = run("CREATE TABLE contacts(first TEXT, last TEXT, company TEXT, email TEXT, phone TEXT, city TEXT,"
                    " category TEXT, orders INTEGER, since TEXT)") &&
                run("BEGIN");
    sqlite3_stmt* insert = nullptr;
    good = good && sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES('Ada', ?1, 'Company ' || ?3,"
                                          " 'ada' || ?3 || '@example.org', '555 0100', 'City ' || (?3 % 997),"
                                          " 'Customer', ?3 % 50, '2020-01-01')",
                                      -1, &insert, nullptr) == SQLITE_OK;
    for (uint64_t i = 1; i <= count && good; ++i) {
        const std::string last = ContactsFile::LastNameOf(i);
        sqlite3_bind_text(insert, 1, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, int64_t(i));
        good = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The sample's calls, none of them a made contact's.
    good = good && run("CREATE TABLE calls(email TEXT, called_on TEXT, note TEXT)") &&
           run("WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM n WHERE value < 9)"
               " INSERT INTO calls SELECT 'caller' || value || '@example.net', '2024-05-0' || value, 'Call ' || value"
               " FROM n") &&
           run("CREATE INDEX calls_email ON calls(email)");
    good = good && run("COMMIT");
    sqlite3_close(db);
    return good;
}

// Every column the export writes, in its order: the form's fields, its
// portal's first call, the full name as its calculation joins it.
constexpr const char* kLayoutQuery =
    "select first, last, company, email, phone, city, category, orders, since, trim(first || ' ' || last),"
    " '', '', '', '', (select called_on from calls k where k.email = c.email order by k.rowid limit 1),"
    " (select note from calls k where k.email = c.email order by k.rowid limit 1), '', '' from contacts c";

/// The shell's time to write the query's rows of the plain file of `count`
/// (made on first use) as a comma file, in ms; negative when it failed.
double ShellExport(const std::string& folder, uint64_t count, const std::string& query) {
    const std::string db = folder + "/plain " + std::to_string(count) + ".sqlite";
    if (!std::filesystem::exists(db) && !MakePlainTable(db, count)) return -1;
    const auto start = Clock::now();
    const std::string command =
        "sqlite3 -csv '" + db + "' \"" + query + "\" > '" + folder + "/shell " + std::to_string(count) + ".csv'";
    if (std::system(command.c_str()) != 0) return -1;
    return Milliseconds(start, Clock::now());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
    if (counts.empty()) counts = {100, 100'000};
    // The field order dialog's template comes from the language module.
    std::shared_ptr<const Quarn::ResourceModule> english;
    const auto module = Quarn::UniversalPath::FromPlatform(std::string(OV_BENCH_BIN_DIR) + "/English/OVRsrc.DLL");
    if (Quarn::ResourceModule::Load(module, english).GetError() != 0) {
        std::fprintf(stderr, "export_bench: cannot load the language module (build ov_resources)\n");
        return 1;
    }
    Quarn::ResourceModule::SetCurrent(english);
    const bool shell = std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
    if (!shell) std::printf("sqlite3 is not installed: no comparison (scripts/deps.sh installs it for benchmark builds)\n");
    Testing::TemporaryFolder folder;
    std::vector<double> exports;
    for (const uint64_t count : counts) {
        const double plain = shell ? ShellExport(folder.GetPath(), count, "select * from contacts") : 0;
        const double joined = shell ? ShellExport(folder.GetPath(), count, kLayoutQuery) : 0;
        const double ours = EngineExport(folder.GetPath(), count);
        if (ours < 0 || plain < 0 || joined < 0) {
            std::fprintf(stderr, "export_bench: a run failed\n");
            return 1;
        }
        exports.push_back(ours);
        std::printf("%9llu contacts: export %10.1f ms", static_cast<unsigned long long>(count), ours);
        if (shell)
            std::printf(", sqlite3 -csv of the plain table %8.1f ms (%.1f times as long), of the same columns"
                        " joined %8.1f ms (%.1f times as long)",
                        plain, ours / plain, joined, ours / joined);
        std::printf("\n");
    }
    if (counts.size() > 1)
        std::printf("growth from %llu to %llu contacts: %.1f times the time for %.0f times the records\n",
                    static_cast<unsigned long long>(counts.front()), static_cast<unsigned long long>(counts.back()),
                    exports.back() / exports.front(), double(counts.back()) / double(counts.front()));
    return 0;
}
