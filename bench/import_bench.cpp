// Records in and out of text files, against Debian's sqlite3 shell:
// - a comma file of 200,000 rows (or as many as asked) of 10 columns (quoted values, line breaks
//   inside quotes, UTF-8 beyond ASCII) imported into a new table of a fresh
//   file, its dialogs taken with their defaults; against `.import --csv` of the same file into a
//   fresh database by the shell;
// - those records exported again as a comma file (the field order dialog
//   answered with Move All); against the shell writing
//   the table with `.mode csv`.
//
// Run with the number of rows (default 200000):
//     import_bench 1000000
// Printed: rows per second of each and how many times longer ours takes;
// then the same from the processor time each took (ours its own, the shell's
// as its child's), which holds when other work shares the core.
// Without the sqlite3 program (scripts/deps.sh installs it for benchmark
// builds) only our own numbers are printed.

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBRowSet.h"
#include "exchange/export/CExportMapDialog.h"
#include "exchange/export/OVExportManagerUI.h"
#include "exchange/import/OVImportManagerUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

/// The rows of the comma file; the first argument sets another number.
int64_t gRows = 200'000;
constexpr int kColumns = 10;

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

void WriteSource(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int64_t row = 0; row < gRows; ++row) {
        line.clear();
        for (int column = 0; column < kColumns; ++column) {
            if (column) line += ',';
            switch (column % 4) {
            case 0: line += "plain" + std::to_string(row); break;
            case 1: line += "\"with, a comma and \"\"quotes\"\"\""; break;
            case 2: line += "\"two\r\nlines " + std::to_string(column) + "\""; break;
            default: line += "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC"; break;
            }
        }
        out << line << "\r\n";
    }
}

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

bool HaveShell() {
    return std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
}

/// Processor seconds (user and system) of this process or of its ended children.
double ProcessorSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double TimeShell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return Seconds(start, Clock::now());
}

void Print(const char* what, double ours, double shell) {
    std::printf("%-8s ours %10.0f rows/s (%.2f s)", what, double(gRows) / ours, ours);
    if (shell > 0)
        std::printf("   sqlite3 %10.0f rows/s (%.2f s)   ratio %.1fx\n", double(gRows) / shell, shell, ours / shell);
    else
        std::printf("\n");
}

void PrintProcessor(const char* what, double ours, double shell) {
    std::printf("%-8s processor: ours %.2f s", what, ours);
    if (shell > 0)
        std::printf("   sqlite3 %.2f s   ratio %.1fx\n", shell, ours / shell);
    else
        std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) gRows = std::max<int64_t>(1, std::strtoll(argv[1], nullptr, 10));
    // The import shows its mapping, options and summary dialogs, answered
    // with their defaults: their templates come from the language module.
    std::shared_ptr<const Quarn::ResourceModule> english;
    const auto module = Quarn::UniversalPath::FromPlatform(std::string(OV_BENCH_BIN_DIR) + "/English/OVRsrc.DLL");
    if (Quarn::ResourceModule::Load(module, english).GetError() != 0) {
        std::fprintf(stderr, "cannot load the language module (build ov_resources)\n");
        return 1;
    }
    Quarn::ResourceModule::SetCurrent(english);
    Testing::TemporaryFolder folder;
    const std::string source = folder.Append("source.csv");
    WriteSource(source);

    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> created;
    const auto target = Quarn::UniversalPath::FromPlatform(folder.Append("Fresh.ovp12"));
    if (session.CreateFileUser(error, created, target, Quarn::DBAuthenticationInfo()).IsError()) {
        std::fprintf(stderr, "cannot make the fresh file (error %d)\n", error.GetError());
        return 1;
    }
    auto* file = dynamic_cast<Quarn::OVFileUser*>(created.get());
    Quarn::OVWindowModel* window = file ? session.OpenWindow(*file, true, false) : nullptr;
    if (!window) {
        std::fprintf(stderr, "cannot open a window on the fresh file\n");
        return 1;
    }

    const auto importStart = Clock::now();
    const double importProcessorStart = ProcessorSeconds(RUSAGE_SELF);
    OVImportManagerUI importer(*window);
    (void)importer.SetupImport(Quarn::UniversalPath::FromPlatform(source), true, false);
    error = importer.PerformImport(Quarn::OVTranslationData::FTNone);
    const double importSeconds = Seconds(importStart, Clock::now());
    const double importProcessor = ProcessorSeconds(RUSAGE_SELF) - importProcessorStart;
    if (error.IsError() || importer.GetRecordsImported() != gRows) {
        std::fprintf(stderr, "the import failed (error %d, %lld records)\n", error.GetError(),
                     static_cast<long long>(importer.GetRecordsImported()));
        return 1;
    }

    const std::string exported = folder.Append("exported.csv");
    const auto exportStart = Clock::now();
    const double exportProcessorStart = ProcessorSeconds(RUSAGE_SELF);
    FixedExport exporter(exported);
    // The field order dialog follows the save dialog: Move All takes the
    // table's fields in their order, as the run scripts answer it.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CExpFieldListPicker::kMoveAll));
    error = exporter.PerformExport(*window);
    const double exportSeconds = Seconds(exportStart, Clock::now());
    const double exportProcessor = ProcessorSeconds(RUSAGE_SELF) - exportProcessorStart;
    if (error.IsError() || exporter.GetRecordsExported() != gRows || Testing::ScriptedUser::GetPendingCount() != 0) {
        std::fprintf(stderr, "the export failed (error %d)\n", error.GetError());
        return 1;
    }

    double shellImport = 0, shellExport = 0, shellImportProcessor = 0, shellExportProcessor = 0;
    if (HaveShell()) {
        const std::string db = folder.Append("fresh.sqlite");
        const double childrenBefore = ProcessorSeconds(RUSAGE_CHILDREN);
        shellImport = TimeShell("sqlite3 '" + db + "' 'create table t(a,b,c,d,e,f,g,h,i,j)' '.import --csv " + source + " t' 2>/dev/null");
        const double childrenBetween = ProcessorSeconds(RUSAGE_CHILDREN);
        shellExport = TimeShell("sqlite3 -csv '" + db + "' 'select * from t' > '" + folder.Append("shell.csv") + "'");
        shellImportProcessor = childrenBetween - childrenBefore;
        shellExportProcessor = ProcessorSeconds(RUSAGE_CHILDREN) - childrenBetween;
    } else {
        std::printf("sqlite3 is not installed: no comparison (scripts/deps.sh installs it for benchmark builds)\n");
    }
    Print("import", importSeconds, shellImport);
    Print("export", exportSeconds, shellExport);
    PrintProcessor("import", importProcessor, shellImportProcessor);
    PrintProcessor("export", exportProcessor, shellExportProcessor);
    return 0;
}
