// Repainting one screen of the list layout over a file of 1,000 contacts, 100
// times: first as the program does, with the window's box cache and the
// pictures that blocks which look alike share, then building every styled box
// and picture afresh for each frame. The file is made first, in a temporary
// folder.
//
// Printed: the styled boxes built per frame (none after the first when the
// cache works), the time of each run and how many times longer building
// afresh takes.

#include "BenchContacts.h"

#include "docwindow/OVDocWindow.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 100;
constexpr uint64_t kContacts = 1000;

using Clock = std::chrono::steady_clock;

/// The styled boxes the window's blocks draw with now.
std::set<const StyleImagedBox*> BoxesInSight(OVDocWindow& window) {
    std::set<const StyleImagedBox*> boxes;
    std::vector<IView*> pending{window.GetLayoutViewController()->GetLayoutView()};
    while (!pending.empty()) {
        IView* view = pending.back();
        pending.pop_back();
        if (auto* block = dynamic_cast<CSSBlockView*>(view))
            if (const StyleImagedBox* box = block->GetStyleBox()) boxes.insert(box);
        pending.insert(pending.end(), view->GetChildren().begin(), view->GetChildren().end());
    }
    return boxes;
}

struct Run {
    double milliseconds{0};
    std::vector<size_t> builtPerFrame;
};

/// Draws the screen kFrames times; `afresh` throws away every box and picture
/// before each frame.
Run Repaint(OVDocWindow& window, bool afresh) {
    Run run;
    std::set<const StyleImagedBox*> seen;
    LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager();
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        if (afresh) manager->InvalidateAllAppearances();
        window.UpdateViewsIfNeeded();
        window.GetRefreshCoordinator().Flush(true);
        Bench::DrawWindow(window);
        size_t built = 0;
        for (const StyleImagedBox* box : BoxesInSight(window))
            built += seen.insert(box).second ? 1 : 0;
        run.builtPerFrame.push_back(built);
        // Boxes thrown away must not come back at the same address and pass for old ones.
        if (afresh) seen.clear();
    }
    run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return run;
}

} // namespace

int main() {
    Bench::OpenedContacts opened("boxes_bench", kContacts);
    OVDocWindow* window = opened.GetWindow();
    Quarn::KTSerialKey<9> list;
    if (!window || !window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list) ||
        window->GotoLayout(list).IsError() ||
        window->SetViewStyle(Quarn::DataEntryView::kListView).IsError()) {
        std::fprintf(stderr, "boxes_bench: the list of %llu contacts cannot be shown\n",
                     static_cast<unsigned long long>(kContacts));
        return 1;
    }
    const Run cached = Repaint(*window, false);
    const Run fresh = Repaint(*window, true);
    opened.GetProgram().Close(*window);

    const auto print = [](const char* name, const Run& run) {
        size_t later = 0;
        for (size_t i = 1; i < run.builtPerFrame.size(); ++i)
            later += run.builtPerFrame[i];
        std::printf("%-22s boxes built: %zu in the first frame, %.1f per later frame; %d frames in %.1f ms\n",
                    name, run.builtPerFrame.front(), double(later) / double(run.builtPerFrame.size() - 1),
                    kFrames, run.milliseconds);
    };
    print("with the box cache:", cached);
    print("building afresh:", fresh);
    std::printf("building afresh takes %.2f times as long\n",
                cached.milliseconds > 0 ? fresh.milliseconds / cached.milliseconds : 0.0);
    return 0;
}
