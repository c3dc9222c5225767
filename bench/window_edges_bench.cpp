// The edges of the document window: the selection glow of layout mode with
// 10, 1,000 and 5,000 selected objects (marking the glows for drawing, and
// drawing them) against a bare pass that only looks up the same view ids;
// and the text of 5,000 text objects with a merge field fetched by a browse
// build against 5,000 plain texts. Medians of several runs, with the ratios
// and how each time grows from one count to the next.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/Viewkit.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Bench::Median;
using Bench::Milliseconds;
using Clock = std::chrono::steady_clock;

// An odd number, so the sorted times have one in the middle.
constexpr int kRuns = 9;
constexpr int kTexts = 5000;

// Calls the work once untimed, which keeps first-use costs out of the median, then kRuns times on
// the clock. The work therefore runs ten times in a row and has to leave things so that the next
// call does the same job again.
double Time(const std::function<void()>& work) {
    work(); // warm
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

// Marks the view controller before asking it to update, so that a repeated call has work to do
// even though the layout didn't change. The flush belongs to the build: views released by one run
// are not left over for the next to carry.
void Build(OVDocWindow& window) {
    window.GetDocViewController()->SetNeedsUpdate(0);
    window.GetDocViewController()->UpdateIfNeeded();
    Viewkit::ForceFlushAutoReleasedViews();
}

// Searches depth first, testing the view itself before its children, and gives back the first
// match. Null means the whole tree holds no such layer, which the caller has to check.
SelectionGlowLayer* FindGlowLayer(IView& view) {
    if (auto* layer = dynamic_cast<SelectionGlowLayer*>(&view)) return layer;
    for (IView* child : view.GetChildren())
        if (SelectionGlowLayer* found = FindGlowLayer(*child)) return found;
    return nullptr;
}

/// Removes the objects the bench added, from the end.
void RemoveAdded(Quarn::OVLayout& layout, size_t keep) {
    // The first `keep` objects stay, so this relies on added objects standing after the form's
    // own. The count is read afresh on each turn because the store shrinks underneath the loop.
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    while (store.GetCount() > keep) store.Remove(store.GetAt(store.GetCount() - 1)->GetKey());
}

// One line of the printed table, its times in milliseconds. The count is what the marquee really
// selected, which need not equal the number of boxes added.
struct GlowTimes {
    int count;
    double bare, invalidate, draw;
};

} // namespace

int main() {
    Bench::OpenedContacts opened("window_edges_bench", 100);
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    Quarn::OVLayout& layout = *window->GetLayout();
    // Taken before anything is added; each later RemoveAdded goes back to this count.
    const size_t own = layout.GetObjectStore().GetCount();

    std::vector<GlowTimes> glows;
    for (const int count : {10, 1000, 5000}) {
        // Without this the boxes would pile up, and the pass for 1,000 would hold 1,010.
        RemoveAdded(layout, own);
        // Small boxes in 100 columns over the form's body.
        for (int i = 0; i < count; ++i)
            layout.AddObject(Quarn::LayoutObject::kRectangleObject,
                             {double(10 + i % 100 * 6), double(62 + i / 100 * 6), 5, 4});
        // The boxes are added before the change of mode, so the build that follows finds them in
        // the layout.
        if (window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError()) return 1;
        Build(*window);
        // The manager, host and glow layer are looked up anew on each pass, after the build, and
        // not kept across changes of mode.
        SelectionViewManager* selection = window->GetDocViewController()->GetSelectionViewManager();
        CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
        SelectionGlowLayer* glow = host ? FindGlowLayer(*host->GetTopLevelView()) : nullptr;
        if (!selection || !glow) {
            std::fprintf(stderr, "window_edges_bench: no selection or glow layer in layout mode\n");
            return 1;
        }
        selection->ClearSelection();
        selection->BeginMarquee();
        // The height follows the rows of boxes. With 1,000 boxes the last row starts at 62 + 9 * 6
        // = 116 and ends at 120, while the marquee runs from 60 to 60 + 67 = 127.
        selection->SelectViewsInRect({5, 60, 600, 6.0 * (count / 100 + 1) + 1}, 0);
        selection->EndMarquee();
        // Held by reference, so the selection must stay as it is until the timings below are done.
        const std::set<ViewID>& ids = selection->GetSelectedViewIDs();

        GlowTimes t{int(ids.size()), 0, 0, 0};
        t.bare = Time([&] {
            size_t found = 0;
            // Counting the hits gives the look-ups a result that is used, so they can't be
            // optimised away. Each id adds at most one, so the abort below is never reached.
            for (ViewID id : ids) found += IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(id) ? 1 : 0;
            if (found > ids.size()) std::abort();
        });
        t.invalidate = Time([&] { (void)glow->InvalidateSelectedViews(); });
        const Quarn::CoordRect bounds = glow->GetBounds();
        const int width = int(bounds.width), height = int(bounds.height);
        // Allocated outside the timed work, so the draw time leaves out the buffer; wrapping it in
        // a RasterGraphics is counted. A pixel takes four bytes, hence the stride of width * 4.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        t.draw = Time([&] {
            RasterGraphics graphics(pixels.data(), width, height, width * 4);
            glow->DrawView(graphics, bounds);
        });
        glows.push_back(t);
        selection->ClearSelection();
        // Back to browse mode, so that the next count enters layout mode afresh and the text
        // builds after the loop run in browse mode.
        if (window->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError()) return 1;
    }

    // The same texts with a merge field and without.
    double texts[2]{};
    // Plain texts go first, into texts[0], and merge fields into texts[1]. Both sets have the same
    // number, places and sizes, which leaves the content as the difference.
    for (const bool merge : {false, true}) {
        RemoveAdded(layout, own);
        for (int i = 0; i < kTexts; ++i) {
            Quarn::LayoutObject* text = layout.AddObject(
                Quarn::LayoutObject::kTextObject, {double(10 + i % 100 * 6), double(62 + i / 100 * 6), 5, 5});
            if (text) text->SetText(merge ? u"<<First Name>>" : u"First Name");
        }
        texts[merge ? 1 : 0] = Time([&] { Build(*window); });
    }
    RemoveAdded(layout, own);
    opened.GetProgram().Close(*window);

    std::printf("%-10s %12s %14s %12s %12s %12s\n", "selected", "bare (ms)", "invalidate", "draw", "inv./bare",
                "draw/bare");
    for (size_t i = 0; i < glows.size(); ++i) {
        const GlowTimes& g = glows[i];
        std::printf("%-10d %12.3f %14.3f %12.3f %12.1f %12.1f\n", g.count, g.bare, g.invalidate, g.draw,
                    g.invalidate / g.bare, g.draw / g.bare);
    }
    // Starts at the second entry, since each line compares with the one before. From 10 to 1,000
    // selected is x100, so a time that also grows about x100 is linear in the selection.
    for (size_t i = 1; i < glows.size(); ++i)
        std::printf("from %d to %d selected (x%.0f): invalidate grows x%.1f, draw x%.1f, bare x%.1f\n",
                    glows[i - 1].count, glows[i].count, double(glows[i].count) / glows[i - 1].count,
                    glows[i].invalidate / glows[i - 1].invalidate, glows[i].draw / glows[i - 1].draw,
                    glows[i].bare / glows[i - 1].bare);
    std::printf("browse build of %d texts, plain:        %8.2f ms\n", kTexts, texts[0]);
    std::printf("browse build of %d texts, merge field:  %8.2f ms\n", kTexts, texts[1]);
    std::printf("the merge-field texts take %.2f times as long\n", texts[1] / texts[0]);
    return 0;
}
