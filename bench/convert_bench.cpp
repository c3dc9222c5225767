// A file of version 1204 converted, and copies and a recovery of the same file,
// each against a raw sqlite3_backup of the file: over 50 layouts and 10,000
// contacts, and over 500 layouts and 100,000 contacts.
//
// Printed: the median time of each, its ratio to the raw backup, and how many
// times longer each takes on the large file than on the small (near the
// backup's own growth: each is one pass over the file's pages).

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "dbcore/DBDamagedFile.h"
#include "dbcore/DBFileConverter.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTFile.h"
#include "files/SaveCopy.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "testing/TemporaryFolder.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;
using Quarn::UniversalPath;

constexpr int kRuns = 5;

/// Times the work, with `after` (not timed) cleaning up after each run.
template <typename Work, typename After> double MedianOf(Work work, After after) {
    // The clock is read before `after` runs, so cleaning up never counts. `after` also runs when
    // the work failed, so a half-written target is gone before the -1 is returned in place of a
    // median.
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        const bool done = work();
        times.push_back(Milliseconds(start, Clock::now()));
        after();
        if (!done) return -1;
    }
    return Median(times);
}

// The side files go with the database: SQLite could take a leftover journal or log as belonging to
// the next file of that name. Names that don't exist are no error here, since the error_code
// overload doesn't throw.
void RemoveFile(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

/// The sample with `contacts` contacts and `layouts` layouts more, stamped
/// as a file of version 1204; the current file beside it, for the copies.
bool MakeFiles(const std::string& folder, uint64_t contacts, int layouts, std::string& older, std::string& current) {
    std::string error;
    current = Bench::MakeContactsFile(folder, contacts, error);
    // An empty path is how a failure to make the sample shows; the reason is then in `error`.
    if (current.empty()) {
        std::fprintf(stderr, "convert_bench: %s\n", error.c_str());
        return false;
    }
    {
        Quarn::KTFile file;
        if (file.Open(UniversalPath::FromPlatform(current)).IsError()) return false;
        Quarn::OVLayoutCatalog catalog(file);
        for (int i = 0; i < layouts; ++i) {
            Quarn::KTSerialKey<9> key;
            if (catalog.CreateMember(Quarn::unistring::FromUTF8("Layout " + std::to_string(i)), key).IsError())
                return false;
        }
        // Closed before the copy below, which takes the main file alone: changes still waiting in
        // a side log would not be in it.
        file.Close();
    }
    older = folder + "/Contacts " + std::to_string(contacts) + ".ovp";
    std::filesystem::copy_file(current, older, std::filesystem::copy_options::overwrite_existing);
    // The layouts are already in both files, so the stamp is the one change made to the older
    // file, and all the measurements work on the same contents.
    Quarn::KTFile file;
    if (file.Open(UniversalPath::FromPlatform(older), true).IsError()) return false;
    const bool stamped = !file.SetFormatVersion(1204).IsError();
    file.Close();
    return stamped;
}

bool RawBackup(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    int result = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK) result = sqlite3_open_v2(to.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        // A step of -1 copies all remaining pages in one call. Success is then SQLITE_DONE, not
        // SQLITE_OK, hence the mapping below. The backup has to be finished before the connections
        // close, as sqlite3_close refuses one with an unfinished backup.
        result = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
        if (backup) sqlite3_backup_finish(backup);
        if (result == SQLITE_DONE) result = SQLITE_OK;
    }
    // Both handles are closed on every path: a failed open can still leave a handle to release,
    // and closing a null one does nothing.
    sqlite3_close(copy);
    sqlite3_close(source);
    return result == SQLITE_OK;
}

// Medians in milliseconds, or -1 where a run failed. `main` reads the fields through member
// pointers.
struct Times {
    double raw, convert, asIs, compacted, clone, recover;
};

bool Measure(uint64_t contacts, int layouts, Times& times) {
    Testing::TemporaryFolder folder;
    std::string older, current;
    if (!MakeFiles(folder.GetPath(), contacts, layouts, older, current)) return false;
    const std::string target = folder.Append("Target.ovp12");
    // Run after each timed run, so that each one creates the target anew instead of overwriting
    // the last.
    const auto removeTarget = [&] { RemoveFile(target); };

    times.raw = MedianOf([&] { return RawBackup(older, target); }, removeTarget);
    times.convert = MedianOf(
        [&] {
            return !Quarn::DBFileConverter(UniversalPath::FromPlatform(older), UniversalPath::FromPlatform(target), {})
                        .Run()
                        .IsError();
        },
        removeTarget);
    times.recover = MedianOf(
        [&] {
            Quarn::HRecoverStats stats;
            return !Quarn::DBDamagedFile(UniversalPath::FromPlatform(current))
                        .Recover(UniversalPath::FromPlatform(target), stats, nullptr, nullptr)
                        .IsError();
        },
        removeTarget);

    // Opened only now, so the recovery runs above read the file without this session holding it
    // open. The three kinds of copy share the one opened file, and opening it is not timed.
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, UniversalPath::FromPlatform(current), nullptr, {}, 0);
    if (error.IsError()) {
        std::fprintf(stderr, "convert_bench: the file does not open (%d)\n", int(error.GetError()));
        return false;
    }
    // Indexed by the copy kind itself, so the order here must follow the constants from kCopyAsIs,
    // as 0, to kCopyClone.
    double* const kinds[] = {&times.asIs, &times.compacted, &times.clone};
    for (int32_t kind = kCopyAsIs; kind <= kCopyClone; ++kind)
        *kinds[kind] = MedianOf(
            [&] {
                // Path and kind are made afresh for each run, so nothing the call may write to
                // them reaches the next run or the loop's counter.
                UniversalPath path = UniversalPath::FromPlatform(target);
                int32_t chosen = kind;
                return !SaveCopyOfFile(*opened, path, chosen, kSaveCopyPerform).IsError();
            },
            removeTarget);
    (void)session.CloseFileUser(error, opened.get());
    return true;
}

} // namespace

int main() {
    Times small{}, large{};
    // The large file is not measured once the small one has failed.
    if (!Measure(10000, 50, small) || !Measure(100000, 500, large)) return 1;
    const struct {
        const char* name;
        double Times::*time;
    } rows[] = {
        {"raw sqlite3_backup", &Times::raw},      {"convert from 1204", &Times::convert},
        {"save a copy, as is", &Times::asIs},     {"save a copy, compacted", &Times::compacted},
        {"save a copy, clone", &Times::clone},    {"recover", &Times::recover},
    };
    std::printf("%-26s %12s %8s %12s %8s %8s\n", "", "50 / 10,000", "ratio", "500 / 100,000", "ratio", "growth");
    for (const auto& row : rows) {
        // With raw at 20 and 240 ms and a row at 50 and 600 ms, the ratios are 2.50 and 2.50 and
        // the growth 12.00. The raw row's own ratios are 1.00.
        const double s = small.*row.time, l = large.*row.time;
        std::printf("%-26s %9.1f ms %8.2f %10.1f ms %8.2f %8.2f\n", row.name, s, s / small.raw, l, l / large.raw,
                    l / s);
    }
    return 0;
}
