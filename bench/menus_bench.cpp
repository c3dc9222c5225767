// The custom menus: a bar built from a set of 100 menus of 100 items each,
// against the program's standard bar built from its resources; the window's
// context menu with that bar in force, against the same menu under the standard
// menus; a full menu-bar refresh with custom bars of 100 menus of 10 and of 100
// items in force; and one with 10 and with 1,000 windows open.
//
// Printed: the median time of each, the custom bar's ratio to the standard
// one, how many times longer a refresh takes with menus ten times as long (near
// ten: each item's state is set once, without a search through its menu), and
// how many times longer it takes with a hundred times the windows (it should
// stay far below a hundred: a refresh touches the front window's menus, and the
// Window menu lists only a screenful).

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "commands/CommandController.h"
#include "commands/CustomMenuManager.h"
#include "commands/FieldContextMenu.h"
#include "commands/MenuBar.h"
#include "dbcore/DBFile.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVCustomMenu.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMenu.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kRuns = 15;
constexpr int kMenus = 100, kItems = 100;

// A set of kMenus menus of `items` standard commands each, written into the window's file.
Quarn::KTSerialKey<9> MakeBigSet(Quarn::OVFileUser& file, int items = kItems) {
    Quarn::OVCustomMenuCatalog catalog(file);
    const uint32_t commands[] = {57634, 57635, 57637, 50157, 50158, 50196, 49155, 49157, 57643, 57642};
    std::vector<Quarn::KTSerialKey<9>> keys;
    for (int m = 0; m < kMenus; ++m) {
        Quarn::OVCustomMenu menu(catalog, Quarn::KUnknown);
        const std::string name = "Bench " + std::to_string(items) + " " + std::to_string(m);
        if (menu.Create(Quarn::unistring::FromUTF8(name)).IsError()) return {};
        menu.SetTitleCalc(Quarn::unistring::FromUTF8("\"Menu " + std::to_string(m) + "\""));
        for (int i = 0; i < items; ++i) {
            Quarn::CustomMenuItem item;
            item.command = commands[i % std::size(commands)];
            item.name = Quarn::unistring::FromUTF8("\"Item " + std::to_string(i) + "\"");
            // Every tenth item runs an action of its own, under a custom number.
            if (i % 10 == 0) item.flags = Quarn::CustomMenuItem::kReplacesCommand;
            menu.GetItemList().Add(std::move(item));
        }
        if (menu.Commit().IsError()) return {};
        keys.push_back(menu.GetKey());
    }
    Quarn::OVCustomMenuSetCatalog sets(file);
    Quarn::OVCustomMenuSet set(sets, Quarn::KUnknown);
    if (set.Create(Quarn::unistring::FromUTF8("Bench Set " + std::to_string(items))).IsError()) return {};
    set.SetMenuKeys(keys);
    if (set.Commit().IsError()) return {};
    return set.GetKey();
}

template <typename Work> double MedianOf(Work work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    std::string error;
    const std::string path = Bench::MakeContactsFile(folder.GetPath(), 100, error);
    if (path.empty()) {
        std::fprintf(stderr, "menus_bench: %s\n", error.c_str());
        return 1;
    }
    Bench::Program program;
    OVDocWindow* window = program.IsRunning() ? program.Open(path) : nullptr;
    if (!window) {
        std::fprintf(stderr, "menus_bench: the program did not start on the file\n");
        return 1;
    }
    const Quarn::KTSerialKey<9> setKey = MakeBigSet(window->GetFileUser());
    Quarn::OVCustomMenuSetCatalog sets(*window->GetFileUser().GetMainFile());
    Quarn::OVCustomMenuCatalog menus(*window->GetFileUser().GetMainFile());
    auto set = std::make_shared<Quarn::OVCustomMenuSet>(sets, setKey);
    if (set->Open().IsError()) {
        std::fprintf(stderr, "menus_bench: the set of %d menus was not made\n", kMenus);
        return 1;
    }
    set->LoadMenus(menus);

    const double standard = MedianOf([] { (void)BuildStandardMenuBar(nullptr); });
    const double custom = MedianOf([&] {
        OVCustomMenuBar bar(*window, 0, set);
        (void)bar.BuildMenus();
    });
    std::printf("standard bar: %.3f ms\ncustom bar of %d menus of %d items: %.3f ms (%.1f times the standard)\n",
                standard, kMenus, kItems, custom, custom / standard);

    const double standardMenu = MedianOf([&] { (void)BuildDocWindowContextMenu(*window, -1); });
    if (CustomMenuManager::Instance().SelectMenuSet(window, setKey, false).IsError()) return 1;
    RefreshMenuBar(nullptr, 0);
    const double customMenu = MedianOf([&] { (void)BuildDocWindowContextMenu(*window, -1); });
    std::printf("window menu: %.3f ms under the standard menus, %.3f ms under the custom bar (%.1f times)\n",
                standardMenu, customMenu, customMenu / standardMenu);

    // The refresh with a bar of short menus in force, then with one of long menus.
    const Quarn::KTSerialKey<9> shortSetKey = MakeBigSet(window->GetFileUser(), kItems / 10);
    double barRefreshes[2] = {0, 0};
    const Quarn::KTSerialKey<9> refreshed[2] = {shortSetKey, setKey};
    for (int i = 0; i < 2; ++i) {
        if (CustomMenuManager::Instance().SelectMenuSet(window, refreshed[i], false).IsError()) return 1;
        RefreshMenuBar(nullptr, 0);
        barRefreshes[i] = MedianOf([] { RefreshMenuBar(nullptr, 0); });
    }
    std::printf("refresh with %d menus of %d items: %.3f ms, of %d items: %.3f ms (%.1f times)\n", kMenus,
                kItems / 10, barRefreshes[0], kItems, barRefreshes[1], barRefreshes[1] / barRefreshes[0]);
    CustomMenuManager::Instance().SelectMenuSet(window, Quarn::KStandardMenuSet, false);

    // More windows on the file, as Window > New Window opens them.
    double refreshes[2] = {0, 0};
    const int counts[2] = {10, 1000};
    int open = 1;
    for (int i = 0; i < 2; ++i) {
        for (; open < counts[i]; ++open)
            (void)ExecuteCommand(window, 57648, 0);
        refreshes[i] = MedianOf([] { RefreshMenuBar(nullptr, 0); });
    }
    std::printf("refresh with %d windows: %.3f ms, with %d: %.3f ms (%.1f times)\n", counts[0], refreshes[0],
                counts[1], refreshes[1], refreshes[1] / refreshes[0]);
    return 0;
}
