// Opening a file of contacts in the running program and drawing the first
// screen of its form, over a file of 100 contacts and one of 1,000,000; beside
// it, plain SQLite opening the same file and reading the first screen of
// records' values. The files are made first, in a temporary folder.
//
// Printed: the time of each open (median of the runs), how many times longer
// the large file takes (it should stay under 1.5: an open reads what it shows,
// not every record), each open against plain SQLite's (goal: under 5), the
// engine's own part of it against plain SQLite, and the memory an open takes
// at its peak, measured in a process of its own (the two should lie within a
// few MB of each other).

#include "BenchContacts.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVSession.h"
#include "testing/TemporaryFolder.h"
#include "BenchTiming.h"

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Milliseconds;
using Bench::Median;

constexpr int kRuns = 10;
constexpr int kScreenRows = 20;

using Clock = std::chrono::steady_clock;

/// Open, draw and close once: the time of the open and the drawing; a
/// negative time when the file did not open.
double OpenAndDraw(Bench::Program& program, const std::string& path) {
    const auto start = Clock::now();
    OVDocWindow* window = program.Open(path);
    if (!window) return -1;
    const uint64_t pixels = Bench::DrawWindow(*window);
    const auto end = Clock::now();
    program.Close(*window);
    return pixels ? Milliseconds(start, end) : -1;
}

/// The memory one open and drawing of the file adds at its peak, in bytes,
/// measured in a child process so that no earlier open's memory hides it.
uint64_t PeakOfOpen(Bench::Program& program, const std::string& path) {
    int channel[2];
    if (::pipe(channel) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        Bench::ResetPeakMemory();
        const uint64_t before = Bench::ResidentMemory();
        OVDocWindow* window = program.Open(path);
        if (window) Bench::DrawWindow(*window);
        const uint64_t peak = window ? Bench::PeakMemory() - std::min(before, Bench::PeakMemory()) : 0;
        (void)!::write(channel[1], &peak, sizeof peak);
        ::_exit(0);
    }
    ::close(channel[1]);
    uint64_t peak = 0;
    if (child < 0 || ::read(channel[0], &peak, sizeof peak) != sizeof peak) peak = 0;
    ::close(channel[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return peak;
}

/// Plain SQLite on the same file: open it, read the first screen of records
/// and their values, close it. Milliseconds; negative when it failed.
double PlainSQLiteScreen(const std::string& path, const Bench::ContactsLayout& layout) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
    sqlite3_stmt* records = nullptr;
    // Records are the 4-byte serial groups below the table's node, each with its values in its row.
    sqlite3_prepare_v2(db, "SELECT key, value FROM kt WHERE parent = ?1 AND key > x'04' ORDER BY key LIMIT ?2", -1,
                       &records, nullptr);
    sqlite3_bind_blob(records, 1, layout.recordsPath.data(), int(layout.recordsPath.size()), SQLITE_STATIC);
    sqlite3_bind_int(records, 2, kScreenRows);
    size_t bytes = 0;
    int rows = 0;
    while (sqlite3_step(records) == SQLITE_ROW) {
        bytes += size_t(sqlite3_column_bytes(records, 1));
        ++rows;
    }
    sqlite3_finalize(records);
    sqlite3_close(db);
    const auto end = Clock::now();
    return rows == kScreenRows && bytes > 0 ? Milliseconds(start, end) : -1;
}

/// The engine alone on the same file: open it, find all records and read
/// the values of the first screen of them, close it. Milliseconds; negative
/// when it failed.
double EngineScreen(const std::string& path, const Bench::ContactsLayout& layout) {
    const auto start = Clock::now();
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
    session.OpenFileUser(error, file, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return -1;
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    size_t values = 0;
    if (!file->FindAll(layout.occurrence, rows).IsError()) {
        Quarn::DBCursor cursor(rows.get());
        Quarn::DBData value;
        for (int row = 0; row < kScreenRows && cursor.IsValid(); ++row, cursor.GetNext()) {
            for (const auto& field : layout.listFields)
                values += !file->GetFieldData(Quarn::DBFieldSpec(layout.occurrence, field), cursor, value)
                               .IsError() &&
                          !value.IsEmpty();
        }
    }
    session.CloseFileUser(error, file.get());
    const auto end = Clock::now();
    return values == kScreenRows * layout.listFields.size() ? Milliseconds(start, end) : -1;
}

struct Size {
    uint64_t records;
    std::string path;
    Bench::ContactsLayout layout;
    std::vector<double> opens;
    std::vector<double> engine;
    std::vector<double> plain;
    uint64_t peak{0};
};

} // namespace

int main(int argc, char** argv) {
    Testing::TemporaryFolder folder;
    // Other sizes may be named on the command line, the small one first.
    std::vector<Size> sizes{{100, {}, {}, {}, {}, {}}, {1'000'000, {}, {}, {}, {}, {}}};
    for (int i = 1; i < argc && i <= 2; ++i)
        sizes[size_t(i - 1)].records = std::stoull(argv[i]);
    for (Size& size : sizes) {
        std::string error;
        const auto start = Clock::now();
        size.path = Bench::MakeContactsFile(folder.GetPath(), size.records, error);
        if (size.path.empty() || !Bench::ReadContactsLayout(size.path, size.layout)) {
            std::fprintf(stderr, "open_bench: %s\n", error.c_str());
            return 1;
        }
        std::printf("made a file of %llu contacts in %.0f ms\n",
                    static_cast<unsigned long long>(size.records), Milliseconds(start, Clock::now()));
    }

    Bench::Program program;
    if (!program.IsRunning()) {
        std::fprintf(stderr, "open_bench: the program did not start\n");
        return 1;
    }
    for (Size& size : sizes)
        size.peak = PeakOfOpen(program, size.path);
    // One open of each warms the caches; then the sizes take turns, so that
    // both meet the same load of the machine.
    for (Size& size : sizes)
        OpenAndDraw(program, size.path);
    for (int run = 0; run < kRuns; ++run) {
        for (Size& size : sizes) {
            const double open = OpenAndDraw(program, size.path);
            const double engine = EngineScreen(size.path, size.layout);
            const double plain = PlainSQLiteScreen(size.path, size.layout);
            if (open < 0 || engine < 0 || plain < 0) {
                std::fprintf(stderr, "open_bench: the file of %llu contacts did not open or draw\n",
                             static_cast<unsigned long long>(size.records));
                return 1;
            }
            size.opens.push_back(open);
            size.engine.push_back(engine);
            size.plain.push_back(plain);
        }
    }
    for (const Size& size : sizes) {
        const double open = Median(size.opens);
        const double plain = Median(size.plain);
        const double engine = Median(size.engine);
        std::printf("open the form and draw, %9llu contacts: %8.2f ms, peak %6.1f MB; plain SQLite %6.3f ms, "
                    "%.1f times as long\n",
                    static_cast<unsigned long long>(size.records), open, double(size.peak) / (1 << 20), plain,
                    open / plain);
        std::printf(
            "  of which the engine's part (open the file, find all, read the screen's values): %6.3f ms, "
            "%.1f times plain SQLite\n",
            engine, engine / plain);
    }
    const double ratio = Median(sizes[1].opens) / Median(sizes[0].opens);
    const auto large = static_cast<unsigned long long>(sizes[1].records);
    const auto small = static_cast<unsigned long long>(sizes[0].records);
    std::printf("%llu contacts take %.2f times as long as %llu (goal: under 1.5)\n", large, ratio, small);
    std::printf("peak memory of the open, %llu against %llu contacts: %+.1f MB\n", large, small,
                (double(sizes[1].peak) - double(sizes[0].peak)) / (1 << 20));
    return 0;
}
