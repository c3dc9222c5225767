// Object views whose cost could follow their data rather than what shows:
// a radio-button set laid out over value lists of 10, 1,000 and 10,000
// values, against one bare pass reading every value's text; and a popover
// placed among 1,000 natively drawn views, against one pass intersecting the
// same rectangles; and the sliding pass of a printed part over 500, 5,000
// and 50,000 objects (each measured, shrunk and moved into the room above
// it) against one pass over 5,000 frames. Medians of several runs; the last lines give
// the ratios and how they grow.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "dbcore/DBValueListCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/OptionFieldLayoutObjectView.h"
#include "layout/objects/PopoverPlacement.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SlideMgr.h"
#include "print/PartMeasurer.h"
#include "viewkit/Viewkit.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kRuns = 9;
// The summary in main reads entries 0 and 2 and spells out 10 and 10,000 in its text, so a change
// here must be carried there.
constexpr size_t kSizes[] = {10, 1000, 10000};
constexpr size_t kObstacles = 1000;
// The middle of three sizes: main also runs a tenth of it and ten times it.
constexpr size_t kSlidingObjects = 5000;

// Searches depth first and returns null when no view matches. The class alone is not enough, since
// main adds one more set to the layout for each size, so the object's key must match too. The view
// passed in must not be null.
OptionFieldLayoutObjectView* FindSet(IView* view, const Quarn::LayoutObject& object) {
    if (auto* set = dynamic_cast<OptionFieldLayoutObjectView*>(view); set && set->GetLayoutObjectKey() == object.GetKey())
        return set;
    for (IView* child : view->GetChildren())
        if (OptionFieldLayoutObjectView* found = FindSet(child, object)) return found;
    return nullptr;
}

// Calls work kRuns times with no warm-up, so work must be repeatable, and sums it adds to outside
// variables build up over all the runs.
template <typename Work> double MedianOf(Work work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main() {
    Bench::OpenedContacts opened("object_views_bench", 10);
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    Quarn::OVLayout& layout = *window->GetLayout();
    // The loop does not stop at the first match, so the last field object in the store is used. It
    // only lends its field to the radio sets made below.
    const Quarn::LayoutObject* sample = nullptr;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject) sample = object.get();
    if (!sample) return 1;

    double layoutTimes[std::size(kSizes)]{}, bareTimes[std::size(kSizes)]{};
    for (size_t s = 0; s < std::size(kSizes); ++s) {
        std::vector<Quarn::unistring> values;
        for (size_t i = 0; i < kSizes[s]; ++i) values.push_back(u"Value " + Quarn::unistring::FromNumber(static_cast<long long>(i)));
        Quarn::KTSerialKey<9> list;
        if (window->GetFileUser()
                .GetValueListCatalog()
                .CreateValueList(u"Bench " + Quarn::unistring::FromNumber(static_cast<long long>(s)), values, list)
                .IsError())
            return 1;
        // Ownership moves into the store at Add, which leaves field null; the code goes on with
        // the reference that Add returns.
        auto field = std::make_unique<Quarn::FieldLayoutObject>();
        field->SetFieldSpec(sample->GetFieldSpec());
        field->SetDisplayType(Quarn::FieldLayoutObject::kRadioButtonSet);
        field->SetValueListKey(list);
        field->SetBounds({20, 20, 300, 120});
        const Quarn::LayoutObject& set = layout.GetObjectStore().Add(std::move(field));
        // The new object needs a view before FindSet can find one, so the update runs at once and
        // outside the timed part.
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
        OptionFieldLayoutObjectView* view = FindSet(window->GetLayoutViewController()->GetLayoutView(), set);
        if (!view) return 1;
        // Called before the clock starts, so that first-time building does not weigh on the first
        // run.
        view->BuildSubviewsIfNeeded();
        layoutTimes[s] = MedianOf([&] {
            view->RebuildItems(view->GetBlockRect());
            // The flush belongs to the timed work, so that views let go by a rebuild are charged
            // to the run that caused it.
            Viewkit::ForceFlushAutoReleasedViews();
        });
        bareTimes[s] = MedianOf([&] {
            Quarn::DBValueListIter iter;
            if (iter.Load(window->GetFileUser(), list).IsError()) return;
            Quarn::unistring text;
            size_t length = 0;
            for (size_t i = 0; i < iter.GetCount(); ++i)
                if (iter.GetEntryText(i, text)) length += text.size();
            // Using the sum keeps the compiler from dropping the reading loop. The texts are not
            // empty, so nothing is printed when they are read.
            if (length == 0) std::printf(" ");
        });
        // The item count stands beside the number of values to show how many of them the set
        // really made items for.
        std::printf("radio set over %5zu values: layout %8.3f ms, bare pass %8.3f ms (%zu items made)\n", kSizes[s],
                    layoutTimes[s], bareTimes[s], view->GetItemCount());
    }

    // Native views in a grid below the button, none in the popover's way.
    std::vector<Quarn::CoordRect> obstacles;
    // The division i / 40 is done in whole numbers before the conversion, which gives the row: i =
    // 45 lands at x 100, y 620. The 25 rows run from y 600 to 1095, inside the area below.
    for (size_t i = 0; i < kObstacles; ++i)
        obstacles.push_back({double(i % 40) * 20, 600 + double(i / 40) * 20, 15, 15});
    const Quarn::CoordRect area = PopoverPlacement::InsetArea({0, 0, 800, 1200});
    int32_t edges = 0;
    // Each timed run makes 100 placements, and the pass below also repeats 100 times, so the two
    // medians can be divided directly.
    const double place = MedianOf([&] {
        for (int repeat = 0; repeat < 100; ++repeat)
            edges += PopoverPlacement::Compute({300, 200}, PopoverPlacement::kBottom, {100, 100, 60, 20}, area,
                                               obstacles)
                         .edge;
    });
    double overlap = 0;
    const double pass = MedianOf([&] {
        for (int repeat = 0; repeat < 100; ++repeat)
            for (const Quarn::CoordRect& rect : obstacles)
                overlap += double(rect.Intersection({5, 120, 300, 211}).width);
    });
    // What follows uses only numbers and plain rectangles, so the window and its views are no
    // longer needed.
    opened.GetProgram().Close(*window);

    std::printf("100 placements among %zu native views: %8.3f ms; 100 passes over their frames: %8.3f ms\n",
                kObstacles, place, pass);
    for (size_t s = 0; s < std::size(kSizes); ++s)
        std::printf("layout of %5zu values takes %.2f times the bare pass\n", kSizes[s], layoutTimes[s] / bareTimes[s]);
    std::printf("layout grows %.2f times from 10 to 10,000 values; the bare pass %.2f times\n",
                layoutTimes[2] / layoutTimes[0], bareTimes[2] / bareTimes[0]);
    // The test on edges and overlap gives both sums a use, so the timed loops cannot be optimized
    // away; it adds a blank at most.
    std::printf("placement takes %.2f times one pass over the frames%s\n", place / pass,
                edges + overlap < 0 ? " " : "");

    // 50 columns of 100 objects 20 high, sliding up; each text fills half
    // its frame, a left-aligned one in the even columns.
    std::vector<Quarn::CoordRect> frames;
    // Frame 123 is in column 23, row 2, at x 690, y 40. The smaller passes take the first frames,
    // which are whole rows: 500 objects fill 10 rows, 5,000 fill 100 and 50,000 fill 1,000.
    for (size_t i = 0; i < kSlidingObjects * 10; ++i)
        frames.push_back({double(i % 50) * 30, double(i / 50) * 20, 28, 20});
    // Starts from an empty manager on each call, so runs do not affect one another. The order
    // matters: objects are added, then their shrink is reported, and only then are the slides
    // worked out.
    const auto slideOver = [&](size_t count) {
        Quarn::SlideMgr manager;
        // Keys start at 1, and the second loop must form them in the same way for its updates to
        // reach the same objects.
        for (size_t i = 0; i < count; ++i)
            manager.AddObject(Quarn::KTSerialKey<9>(i + 1), 1, frames[i],
                              Quarn::SlideMgr::kSlideUp | Quarn::SlideMgr::kShrinkPart);
        for (size_t i = 0; i < count; ++i) {
            // An even i means an even column, because a row holds 50. The text needs 14 by 10 of a
            // frame of 28 by 20.
            const TextSlideNeed need = MeasureTextSlideNeed(Quarn::SlideMgr::kSlideUp, 0, i % 2 == 0, false,
                                                            {28, 20}, {14, 10}, false);
            manager.ShrinkUpdate(Quarn::KTSerialKey<9>(i + 1), 1, need.height, need.width, 1, 0);
        }
        manager.CalcSlideDeltas(Quarn::Coord(2000), 0);
        // The total is returned so that the callers can add it up and the work has a visible
        // result.
        return double(manager.GetTotalShrink());
    };
    double given = 0;
    const double slideSmall = MedianOf([&] { given += slideOver(kSlidingObjects / 10); });
    const double slide = MedianOf([&] { given += slideOver(kSlidingObjects); });
    const double slideLarge = MedianOf([&] { given += slideOver(kSlidingObjects * 10); });
    double spread = 0;
    // The base pass covers 5,000 frames only, so just the middle sliding time is divided by it.
    const double framesPass = MedianOf([&] {
        for (size_t i = 0; i < kSlidingObjects; ++i) spread += double(frames[i].y) + double(frames[i].height) / 2;
    });
    std::printf("sliding pass over %zu objects: %8.3f ms; over %zu: %8.3f ms; one pass over their frames: %8.3f ms\n",
                kSlidingObjects, slide, kSlidingObjects / 10, slideSmall, framesPass);
    std::printf("sliding pass over %zu objects: %8.3f ms\n", kSlidingObjects * 10, slideLarge);
    // For n log n, ten times the objects should take about 13.7 times as long from 500 to 5,000
    // and about 12.7 times from 5,000 to 50,000. Quadratic work would show up as a figure near
    // 100.
    std::printf("sliding takes %.2f times one pass over the frames; it grows %.2f times from %zu to %zu objects and "
                "%.2f times from %zu to %zu (n log n grows a little over 10)%s\n",
                slide / framesPass, slide / slideSmall, kSlidingObjects / 10, kSlidingObjects, slideLarge / slide,
                kSlidingObjects, kSlidingObjects * 10, given + spread < 0 ? " " : "");
    return 0;
}
