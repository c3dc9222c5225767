// The marks of a drag in layout mode: CollectGuideMarks for a rectangle
// lined up with targets among 50 and 5,000 others (their edges, centres and
// sizes collected once, as a drag does when it begins), against a bare
// visit of the same objects' rectangles. The last lines give the ratios and
// the growth from 50 to 5,000 targets.

#include "layoutmode/views/LayoutSnapper.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using Quarn::CoordRect;

namespace {

/// Objects in rows of 20, 120 by 20 points, 10 apart: equal gaps, equal
/// sizes and shared edges everywhere, as on a form.
std::vector<CoordRect> Targets(int64_t count) {
    std::vector<CoordRect> rects;
    for (int64_t i = 0; i < count; ++i)
        rects.push_back({double(20 + i % 20 * 130), double(20 + i / 20 * 30), 120, 20});
    return rects;
}

/// Between two objects of the first row with equal gaps, its edges on
/// theirs: spacing marks and alignment lines.
constexpr CoordRect kDragged{150, 50, 120, 20};

void CollectGuideMarks(benchmark::State& state) {
    const std::vector<CoordRect> targets = Targets(state.range(0));
    GridView grid;
    LayoutSnapper snapper(grid);
    snapper.CollectDynamicGuideTargets(targets, std::vector<uint32_t>(targets.size(), 0x3F), {});
    std::vector<GuideMark> marks;
    for (auto _ : state) {
        marks.clear();
        snapper.CollectGuideMarks(marks, 0x3F, false, kDragged);
        benchmark::DoNotOptimize(marks.data());
    }
    state.counters["marks"] = double(marks.size());
}

void BareVisit(benchmark::State& state) {
    const std::vector<CoordRect> targets = Targets(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const CoordRect& r : targets)
            sum += double(r.x) + double(r.Bottom());
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(CollectGuideMarks)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareVisit)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* targets : {"50", "5000"}) {
        const double marks = reporter.Time(std::string("CollectGuideMarks/") + targets);
        const double bare = reporter.Time(std::string("BareVisit/") + targets);
        if (marks > 0 && bare > 0)
            std::printf("guide marks / bare visit, %s targets: %.2f\n", targets, marks / bare);
    }
    const double small = reporter.Time("CollectGuideMarks/50"),
                 large = reporter.Time("CollectGuideMarks/5000");
    if (small > 0) std::printf("guide marks growth, 5,000 / 50 targets: %.2f\n", large / small);
    benchmark::Shutdown();
    return 0;
}
