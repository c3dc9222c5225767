// Pages from 100,000 contacts: the program opens the file and arranges pages
// of its list layout as preview asks for them, and pages of the layout with a
// sub-summary by category, the found set sorted by category. The file is
// made first, in a temporary folder.
//
// Printed: the median time to arrange page 1 and page 1000 of the list (each
// alone, from a controller that holds no page) and how many times longer page
// 1000 takes, which should stay near 1: the list's pages are uniform, so page
// n is computed from n. Then page 1000 of the sub-summary layout, which takes
// every page before it; pages per second of that run; and the bytes the
// temporary store keeps per page.

#include "BenchContacts.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/ProDocPreviewController.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Milliseconds;
using Bench::Median;

constexpr uint64_t kRecords = 100'000;
constexpr int kRuns = 9;
/// A letter page within half-inch margins.
constexpr Quarn::CoordRect kPage{0, 0, 540, 720};

using Clock = std::chrono::steady_clock;

/// Arranges the page from a controller that holds none; false on an error.
bool ArrangePage(OVDocWindow& window, DSDocPreviewControllerBase& controller, int64_t page) {
    controller.SetLastPage(page);
    controller.SetFlags(0, IDocPreviewController::kArrangeToLast);
    DSDocPageArranger arranger(window, controller, true);
    arranger.Arrange(0, 0, 0, 0, kPage);
    return !arranger.GetError().IsError() && controller.GetStoredPageCount() == page;
}

/// The bytes of every node below the controller's place in the store.
uint64_t StoredBytes(DSDocPreviewControllerBase& controller) {
    Quarn::KTPosition root;
    controller.AnchorStore(root);
    uint64_t bytes = 0;
    root.ForEachChild(Quarn::KNull, [&](Quarn::KTPosition::Bytes, Quarn::KTPosition::Bytes data) {
        bytes += data.size();
        return true;
    });
    root.ForEachBelowChildren(Quarn::KNull,
                              [&](Quarn::KTPosition::Bytes, Quarn::KTPosition::Bytes, Quarn::KTPosition::Bytes data) {
                                  bytes += data.size();
                                  return true;
                              });
    return bytes;
}

/// The median time of arranging the page alone.
double TimePage(OVDocWindow& window, int64_t page, bool& ok) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        ProDocPreviewControllerWin controller(&window);
        const auto start = Clock::now();
        ok = ArrangePage(window, controller, page) && ok;
        times.push_back(Milliseconds(start, Clock::now()));
        controller.Reset(true);
    }
    return Median(times);
}

bool SortByCategory(OVDocWindow& window) {
    Quarn::DBRowSet* rows = window.GetRowSet();
    Quarn::KTSerialKey<9> category;
    Quarn::DBFieldCatalog* fields = window.GetFileUser().GetFieldCatalog(rows->GetTableKey());
    if (!fields || !fields->GetKeyByName(u"Category", category)) return false;
    Quarn::DBSortSpec order;
    order.AddEntry({Quarn::DBFieldSpec(rows->GetTableAliasKey(), category), true, {}, 0});
    return !window.SortRecords(false, &order).IsError() && rows->GetRowOrder() == 1;
}

} // namespace

int main() {
    Bench::OpenedContacts opened("pagination_bench", kRecords, u"Contact List");
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    bool ok = true;
    const double first = TimePage(*window, 1, ok);
    const double thousandth = TimePage(*window, 1000, ok);
    std::printf("list, page    1 alone: %8.3f ms\n", first);
    std::printf("list, page 1000 alone: %8.3f ms (%.2f times page 1)\n", thousandth, thousandth / first);

    if (!Bench::GotoLayoutNamed(*window, u"Contacts by Category") || !SortByCategory(*window)) {
        std::fprintf(stderr, "pagination_bench: the sub-summary layout could not be shown sorted\n");
        return 1;
    }
    ProDocPreviewControllerWin ordered(window);
    const auto start = Clock::now();
    ok = ArrangePage(*window, ordered, 1000) && ok;
    const double all = Milliseconds(start, Clock::now());
    std::printf("sub-summary layout, page 1000 with the pages before it: %8.1f ms, %.0f pages a second\n", all,
                1000 / (all / 1000));
    std::printf("temporary store: %.0f bytes a page\n", double(StoredBytes(ordered)) / 1000);
    ordered.Reset(true);
    opened.GetProgram().Close(*window);
    if (!ok) std::fprintf(stderr, "pagination_bench: a page was not arranged\n");
    return ok ? 0 : 1;
}
