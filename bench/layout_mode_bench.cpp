// Layout mode on a layout of 2,000 objects: building the window's views in
// layout mode (the objects, the layers over them, the views of the selected
// objects) against building the same layout in browse mode, and one marquee
// step over all those objects. Medians of several runs; the last line gives
// how many times as long the layout-mode build takes.

#include "BenchContacts.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Milliseconds;
using Bench::Median;

constexpr int kObjects = 2000;
constexpr int kRuns = 9;

using Clock = std::chrono::steady_clock;

void Build(OVDocWindow& window) {
    window.GetDocViewController()->SetNeedsUpdate(0);
    window.GetDocViewController()->UpdateIfNeeded();
    Viewkit::ForceFlushAutoReleasedViews();
}

/// The median time of building the window's views in the mode.
double BuildTime(OVDocWindow& window, int32_t mode) {
    if (window.SetUserMode(mode).IsError()) return -1;
    Build(window);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        Build(window);
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main() {
    Bench::OpenedContacts opened("layout_mode_bench", 100);
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    // Fifty columns of small boxes over the form.
    for (int i = 0; i < kObjects; ++i)
        window->GetLayout()->AddObject(Quarn::LayoutObject::kRectangleObject,
                                       {double(10 + i % 50 * 12), double(20 + i / 50 * 8), 10, 6});

    const double browse = BuildTime(*window, Quarn::DataEntryView::kBrowseMode);
    const double layout = BuildTime(*window, Quarn::DataEntryView::kLayoutMode);
    SelectionViewManager* selection = window->GetDocViewController()->GetSelectionViewManager();
    if (browse < 0 || layout < 0 || !selection) {
        std::fprintf(stderr, "layout_mode_bench: the window would not change its mode\n");
        return 1;
    }
    // A marquee that covers half the objects and then all of them, turn about:
    // each step selects or deselects a thousand.
    std::vector<double> steps;
    selection->ClearSelection();
    selection->BeginMarquee();
    for (int run = 0; run < kRuns; ++run) {
        const Quarn::CoordRect rect{0, 0, run % 2 ? 700.0 : 350.0, 400};
        const Clock::time_point start = Clock::now();
        selection->SelectViewsInRect(rect, 0);
        steps.push_back(Milliseconds(start, Clock::now()));
    }
    selection->EndMarquee();
    selection->ClearSelection();
    opened.GetProgram().Close(*window);

    std::printf("build of %d objects, browse mode:  %8.2f ms\n", kObjects, browse);
    std::printf("build of %d objects, layout mode:  %8.2f ms\n", kObjects, layout);
    std::printf("one marquee step over %d objects: %8.2f ms\n", kObjects, Median(steps));
    std::printf("the layout-mode build takes %.2f times as long as the browse build\n", layout / browse);
    return 0;
}
