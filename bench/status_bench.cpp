// One update of the record navigation bar (count, position, found and total,
// found share, sort text) over a found set of 100 records and one of 1,000,000:
// the program opens a file of one contact more than the found set, shows all
// records and omits the last (as Records > Omit Record does), then moves to records all over the set and updates the bar.
//
// Printed: the median time of an update for each set and how many times longer
// the large one takes; it should stay near 1, since the bar reads counts that
// the found set and the table keep, never the records themselves.

#include "BenchContacts.h"

#include "commands/status/DocWindowStatus.h"
#include "commands/status/NavigationBars.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Median;

constexpr int kUpdates = 200;

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::micro>(end - start).count();
}

struct Size {
    uint64_t found;
    std::string path;
    OVDocWindow* window{nullptr};
    std::vector<double> updates;
};

} // namespace

int main(int argc, char** argv) {
    Testing::TemporaryFolder folder;
    std::vector<Size> sizes{{100, {}, nullptr, {}}, {1'000'000, {}, nullptr, {}}};
    for (int i = 1; i < argc && i <= 2; ++i)
        sizes[size_t(i - 1)].found = std::stoull(argv[i]);
    for (Size& size : sizes) {
        std::string error;
        size.path = Bench::MakeContactsFile(folder.GetPath(), size.found + 1, error);
        if (size.path.empty()) {
            std::fprintf(stderr, "status_bench: %s\n", error.c_str());
            return 1;
        }
    }
    Bench::Program program;
    if (!program.IsRunning()) {
        std::fprintf(stderr, "status_bench: the program did not start\n");
        return 1;
    }
    std::vector<CBrowseNavDialog> bars(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        Size& size = sizes[i];
        size.window = program.Open(size.path);
        if (!size.window || !bars[i].CreateDialogWindow(nullptr)) {
            std::fprintf(stderr, "status_bench: the file of %llu contacts could not be shown\n",
                         static_cast<unsigned long long>(size.found + 1));
            return 1;
        }
        // The found set is found as the user finds it: every record shown,
        // the last one omitted.
        if (size.window->ShowAllRecords().IsError() || size.window->SelectRow(size.found + 1).IsError() ||
            size.window->OmitRecords(true, false).IsError() || size.window->GetRowSet()->GetRowCount() != size.found) {
            std::fprintf(stderr, "status_bench: the found set of %llu was not found\n",
                         static_cast<unsigned long long>(size.found));
            return 1;
        }
        bars[i].Update(*size.window->GetStatusModel());
        if (!size.window->GetStatusModel()->HasFoundSet()) {
            std::fprintf(stderr, "status_bench: no found set of %llu\n", static_cast<unsigned long long>(size.found));
            return 1;
        }
    }
    for (int update = 0; update < kUpdates; ++update) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            Size& size = sizes[i];
            const uint64_t record = 1 + uint64_t(double(size.found - 1) * std::fmod(0.37 * (update + 1), 1.0));
            (void)size.window->SelectRow(record);
            const auto begin = Clock::now();
            bars[i].Update(*size.window->GetStatusModel());
            size.updates.push_back(Microseconds(begin, Clock::now()));
        }
    }
    for (const Size& size : sizes)
        std::printf("one navigation bar update, found set of %9llu: %8.1f us (%s)\n",
                    static_cast<unsigned long long>(size.found), Median(size.updates),
                    std::string(bars[&size - sizes.data()].GetCountText().begin(),
                                bars[&size - sizes.data()].GetCountText().end())
                        .c_str());
    std::printf("%llu records take %.2f times as long as %llu\n", static_cast<unsigned long long>(sizes[1].found),
                Median(sizes[1].updates) / Median(sizes[0].updates), static_cast<unsigned long long>(sizes[0].found));
    for (size_t i = 0; i < sizes.size(); ++i) {
        bars[i].DestroyWindow();
        program.Close(*sizes[i].window);
    }
    return 0;
}
