// Dragging in layout mode over a layout of 2,000 objects: one move step and
// one resize step with 1, 100 and 1,000 of them selected; one SnapRect with
// dynamic guides over 50 and over 5,000 other objects; and the grid drawn for
// a small dirty rectangle against the whole 32,000-point view at 10 % zoom.
// Medians of several runs; the ratios come last.

#include "BenchContacts.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionLayer.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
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
constexpr int kRuns = 15;

using Clock = std::chrono::steady_clock;
using Quarn::CoordPoint;
using Quarn::CoordRect;

/// Where the bench's objects lie: fifty columns of small boxes.
CoordRect ObjectRect(int i) {
    return {double(10 + i % 50 * 12), double(20 + i / 50 * 8), 10, 6};
}

struct Drag {
    OVDocWindow& window;
    SelectionViewManager& manager;
    LayoutView& layout;
    std::vector<Quarn::LayoutObject*> objects;

    void Select(size_t count) {
        manager.ClearSelection();
        for (size_t i = 0; i < count; ++i)
            if (LayoutObjectView* view = layout.FindViewForObjectKey(objects[i]->GetKey(), 1, true))
                (void)view->SetSelected(true, false);
        Viewkit::DeliverPostedMessages();
    }

    /// One move step of the selection, 10 points right and back, turn about.
    double MoveStep() {
        const CoordPoint press = manager.GetSelectionBounds().Origin();
        manager.BeginMove(press);
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            const CoordPoint to{press.x + (run % 2 ? 0 : 10), press.y};
            const Clock::time_point start = Clock::now();
            manager.TrackMove(press, to, 0);
            times.push_back(Milliseconds(start, Clock::now()));
            Viewkit::DeliverPostedMessages();
        }
        manager.EndMove();
        return Median(times);
    }

    /// One resize step by the bottom-right knob, 10 and 20 points out, turn about.
    double ResizeStep() {
        SelectionKnobView* knob = manager.GetKnob(7);
        if (!manager.AreKnobsShown() || !knob) return -1;
        const CoordRect bounds = manager.GetSelectionBounds();
        const CoordPoint corner{bounds.Right(), bounds.Bottom()};
        manager.OnKnobMouseDown(*knob, corner);
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            const double by = run % 2 ? 20 : 10;
            const Clock::time_point start = Clock::now();
            (void)manager.ResizeSelection(7, corner, {corner.x + by, corner.y + by}, 0, false);
            times.push_back(Milliseconds(start, Clock::now()));
            Viewkit::DeliverPostedMessages();
        }
        // Released where it began: the objects get their sizes back.
        (void)manager.ResizeSelection(7, corner, corner, 0, false);
        manager.OnKnobMouseUp(knob, corner, corner, 0);
        return Median(times);
    }
};

/// One SnapRect of a 40 by 20 rectangle moving right among `count` other
/// objects, a hundred to a row, each at a left edge of its own, with only
/// dynamic guides on.
double SnapTime(SelectionViewManager& manager, int count) {
    GridView grid;
    LayoutSnapper snapper(grid);
    std::vector<CoordRect> others;
    for (int i = 0; i < count; ++i)
        others.push_back({double(i * 61 % 6000), double(i / 100 * 30), 40, 20});
    snapper.CollectDynamicGuideTargets(others, std::vector<uint32_t>(others.size(), 0x3F), {});
    std::vector<double> times;
    Quarn::Coord sink{0};
    for (int run = 0; run < kRuns; ++run) {
        const CoordRect rect{1203, 615, 40, 20};
        const Clock::time_point start = Clock::now();
        const CoordPoint out = snapper.SnapRect(manager, 0x3F, rect, 0, {double(3 + run % 3), 1}, false);
        times.push_back(Milliseconds(start, Clock::now()));
        sink = sink + out.x;
    }
    if (sink == Quarn::Coord{-1}) std::printf("\n");
    return Median(times);
}

/// The grid of a 32,000-point view at 10 % zoom drawn for the rectangle.
double GridTime(const CoordRect& dirty) {
    BaseView* zoomed = new BaseView;
    zoomed->SetFrame({0, 0, 3200, 3200});
    ViewAffineTransform transform = zoomed->GetAffineTransform();
    transform.sx = transform.sy = 0.1;
    zoomed->SetAffineTransform(transform);
    auto* grid = new GridView;
    grid->Init(104, 8);
    zoomed->AddChild(grid);
    grid->SetFrame({0, 0, 32000, 32000});
    IImage::Ptr image = IImage::CreateWithSize(3200, 3200);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        RasterGraphics graphics(image.get());
        graphics.Scale(0.1, 0.1);
        const Clock::time_point start = Clock::now();
        grid->DrawView(graphics, dirty);
        times.push_back(Milliseconds(start, Clock::now()));
    }
    grid->RemoveFromParent();
    grid->Release();
    zoomed->Release();
    return Median(times);
}

} // namespace

int main() {
    Bench::OpenedContacts opened("drag_bench", 100);
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    std::vector<Quarn::LayoutObject*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(
            window->GetLayout()->AddObject(Quarn::LayoutObject::kRectangleObject, ObjectRect(i)));
    if (window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError()) {
        std::fprintf(stderr, "drag_bench: the window would not change its mode\n");
        return 1;
    }
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    Viewkit::ForceFlushAutoReleasedViews();
    SelectionViewManager* manager = window->GetDocViewController()->GetSelectionViewManager();
    ProLayoutViewController* controller = manager ? manager->GetLayoutViewController() : nullptr;
    LayoutView* layout = controller ? controller->GetLayoutView() : nullptr;
    if (!layout) {
        std::fprintf(stderr, "drag_bench: layout mode has no layout view\n");
        return 1;
    }
    Drag drag{*window, *manager, *layout, objects};
    const size_t counts[] = {1, 100, 1000};
    double moves[3], resizes[3];
    for (size_t i = 0; i < 3; ++i) {
        drag.Select(counts[i]);
        moves[i] = drag.MoveStep();
        resizes[i] = drag.ResizeStep();
    }
    manager->ClearSelection();

    window->SetGuideFlag(LayoutSnapper::kDynamicGuidesFlag, true);
    const double snapFew = SnapTime(*manager, 50), snapMany = SnapTime(*manager, 5000);
    const double gridDirty = GridTime({1000, 1000, 200, 150}), gridWhole = GridTime({0, 0, 32000, 32000});
    opened.GetProgram().Close(*window);

    for (size_t i = 0; i < 3; ++i)
        std::printf("%4zu of %d selected: move step %8.3f ms, resize step %8.3f ms\n", counts[i], kObjects,
                    moves[i], resizes[i]);
    std::printf("SnapRect among   50 objects: %8.4f ms\n", snapFew);
    std::printf("SnapRect among 5000 objects: %8.4f ms\n", snapMany);
    std::printf("grid for a 200 x 150 dirty rectangle: %8.3f ms\n", gridDirty);
    std::printf("grid for the whole 32000-point view:  %8.3f ms\n", gridWhole);
    std::printf("1,000 to 1 selected: move %.1f times, resize %.1f times\n", moves[2] / moves[0],
                resizes[2] / resizes[0]);
    std::printf("5,000 to 50 targets: SnapRect %.1f times\n", snapMany / snapFew);
    std::printf("whole view to dirty rectangle: grid %.1f times\n", gridWhole / gridDirty);
    return 0;
}
