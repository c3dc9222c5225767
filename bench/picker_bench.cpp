// Layouts in folders: the Layouts menu built, the layout picker's list read,
// and one keystroke of its search, over 500 and over 5,000 layouts in folders
// of ten, against a bare pass over the custom order (each entry's key and
// flags, as the walker reads them).
//
// Printed: the median time of each, its ratio to the bare pass, and how many
// times longer each takes over ten times the layouts (near ten: each entry is
// read once, and the walker finds a member without a search).

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "app/OVAppFileUser.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/M_DBCustomList.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/lists/OVFolderListData.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kRuns = 9;

template <typename Work> double MedianOf(Work work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

/// Adds layouts until the catalog holds `total` made here, in folders of ten
/// after the file's own layouts.
bool Grow(Quarn::OVLayoutCatalog& catalog, int& made, int total, std::vector<Quarn::KTSerialKey<9>>& order) {
    Quarn::M_DBCustomList custom(&catalog);
    for (; made < total; made += 10) {
        Quarn::KTSerialKey<9> begin, end;
        if (custom.CreateFolder(Quarn::unistring::FromUTF8("Folder " + std::to_string(made / 10)), begin, end)
                .IsError())
            return false;
        order.push_back(begin);
        for (int i = made; i < made + 10; ++i) {
            Quarn::KTSerialKey<9> key;
            if (catalog.CreateMember(Quarn::unistring::FromUTF8("Layout " + std::to_string(i)), key).IsError())
                return false;
            order.push_back(key);
        }
        order.push_back(end);
    }
    return !custom.RebuildOrdering(order).IsError();
}

struct Times {
    double bare, menu, picker, search;
};

Times Measure(OVAppFileUser& file) {
    Quarn::OVLayoutCatalog& catalog = file.GetLayoutCatalog();
    Times times{};
    times.bare = MedianOf([&] {
        uint64_t flags = 0;
        for (const Quarn::KTSerialKey<9>& key : catalog.GetOrder(Quarn::KCustomList))
            flags ^= catalog.GetMemberFlags(key);
        if (flags == 0xFFFFFFFF) std::puts("");
    });
    times.menu = MedianOf([&] {
        XMenu menu(1);
        file.BuildLayoutsMenu(menu);
    });
    times.picker = MedianOf([&] {
        OVLayoutsListData list(&catalog, nullptr, true);
        (void)list.GetItemCount();
    });
    OVLayoutsListData list(&catalog, nullptr, true);
    int keystroke = 0;
    times.search = MedianOf([&] {
        // Alternating texts, so every keystroke narrows the list anew.
        list.SearchByName(++keystroke % 2 ? u"Layout 4" : u"Layout 42");
    });
    return times;
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    std::string error;
    const std::string path = Bench::MakeContactsFile(folder.GetPath(), 100, error);
    if (path.empty()) {
        std::fprintf(stderr, "picker_bench: %s\n", error.c_str());
        return 1;
    }
    Bench::Program program;
    OVDocWindow* window = program.IsRunning() ? program.Open(path) : nullptr;
    auto* file = window ? dynamic_cast<OVAppFileUser*>(&window->GetFileUser()) : nullptr;
    if (!file) {
        std::fprintf(stderr, "picker_bench: the program did not start on the file\n");
        return 1;
    }
    Quarn::OVLayoutCatalog& catalog = file->GetLayoutCatalog();
    std::vector<Quarn::KTSerialKey<9>> order = catalog.GetOrder(Quarn::KCustomList);
    int made = 0;
    Times small{}, large{};
    for (const int total : {500, 5000}) {
        if (!Grow(catalog, made, total, order)) {
            std::fprintf(stderr, "picker_bench: %d layouts were not made\n", total);
            return 1;
        }
        const Times times = Measure(*file);
        std::printf("%d layouts in folders of ten:\n", total);
        std::printf("  bare pass over the custom order: %.3f ms\n", times.bare);
        std::printf("  Layouts menu: %.3f ms (%.1f times the bare pass)\n", times.menu, times.menu / times.bare);
        std::printf("  layout picker's list: %.3f ms (%.1f times)\n", times.picker, times.picker / times.bare);
        std::printf("  one search keystroke: %.3f ms (%.1f times)\n", times.search, times.search / times.bare);
        (total == 500 ? small : large) = times;
    }
    std::printf("growth over ten times the layouts: bare %.1f, menu %.1f, picker %.1f, search %.1f\n",
                large.bare / small.bare, large.menu / small.menu, large.picker / small.picker,
                large.search / small.search);
    program.Close(*window);
    return 0;
}
