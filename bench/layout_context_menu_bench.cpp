// The layout-mode context menu of a window of the sample in layout mode with
// 500, 1,000 and 2,000 selected objects (the menu built as a right click on
// one of them builds it: every item's enabling read for the selection),
// against a bare walk of the same selection reading each object's kind.
// This program's layouts keep no named styles, so the menu lists none; the
// measure is the selection's cost. Medians of several runs; the last lines
// give the ratios and the growth from 500 to 2,000 objects.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Median;
using Bench::Milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

struct Times {
    double menu{-1};
    double walk{-1};
};

Times Measure(OVDocWindow& window, int objects) {
    Times times;
    Quarn::OVLayout& layout = *window.GetLayout();
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    const size_t before = store.GetCount();
    for (int i = 0; i < objects; ++i)
        layout.AddTextObject(Quarn::unistring::FromUTF8("Label " + std::to_string(i)),
                             {double(10 + i % 40 * 14), double(20 + i / 40 * 10), 12, 8});
    for (size_t i = 0; i < store.GetCount(); ++i)
        store.GetAt(i)->Select(i >= before);
    const Quarn::KTSerialKey<9> clicked = store.GetAt(before)->GetKey();

    std::vector<double> menus, walks;
    int items = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        const std::unique_ptr<XMenu> menu = BuildLayoutContextMenu(window, clicked);
        menus.push_back(Milliseconds(start, Clock::now()));
        if (!menu) return times;
        items = menu->GetItemCount();
    }
    size_t kinds = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < store.GetCount(); ++i)
            if (const Quarn::LayoutObject* object = store.GetAt(i); object->IsSelected())
                kinds += size_t(object->GetType());
        walks.push_back(Milliseconds(start, Clock::now()));
    }
    while (store.GetCount() > before)
        if (!store.Remove(store.GetAt(store.GetCount() - 1)->GetKey())) break;
    std::printf("%d objects: a menu of %d items (%zu)\n", objects, items, kinds);
    times.menu = Median(menus);
    times.walk = Median(walks);
    return times;
}

} // namespace

int main() {
    Bench::OpenedContacts opened("layout_context_menu_bench", 10, u"Contacts");
    OVDocWindow* window = opened.GetWindow();
    if (!window || window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError() || !window->GetLayout()) {
        std::printf("layout_context_menu_bench: no window in layout mode\n");
        return 1;
    }
    std::vector<std::pair<int, Times>> measured;
    for (int objects : {500, 1000, 2000}) measured.emplace_back(objects, Measure(*window, objects));
    for (const auto& [count, t] : measured) {
        if (t.menu < 0 || t.walk <= 0) {
            std::printf("%d objects: not measured\n", count);
            continue;
        }
        std::printf("%d objects: menu %.3f ms, bare walk %.3f ms, ratio %.1f\n", count, t.menu, t.walk, t.menu / t.walk);
    }
    if (measured.front().second.menu > 0 && measured.back().second.menu > 0)
        std::printf("menu growth, 2,000 / 500 objects: %.2f\n", measured.back().second.menu / measured.front().second.menu);
    return 0;
}
