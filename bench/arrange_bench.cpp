// Arranging in layout mode without a window: a part's bottom boundary moved
// over layouts of 1,000 and 5,000 objects (every object below it moving
// along) against a bare pass reading the same objects' bounds; and a text of
// 10,000 characters fitted to its text against laying out the same text in
// the same style with the text engine alone. The last lines give the ratios
// and the growth from 1,000 to 5,000 objects.
//
// Then in the sample's window in layout mode, with 1,000 and 5,000 objects
// added to its form: Select All, align left edges, distribute vertically,
// group and ungroup and a turn (a format code), each run as the menu runs it
// (its undo step included, dropped again after each run), against a bare
// pass over the same object store. Medians of several runs.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "dbcore/KTFile.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "ovengine/CommandManager.h"
#include "layout/render/ObjectTextStyle.h"
#include "layoutmode/commands/LayoutPartOperations.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace Quarn;

namespace {

/// A layout of a 100-point header and a body holding `count` text objects.
class ArrangedLayout {
public:
    explicit ArrangedLayout(int64_t count) {
        mFile->CreateTemporary();
        mCatalog = std::make_unique<OVLayoutCatalog>(*mFile);
        mLayout = std::make_unique<OVLayout>(*mCatalog);
        mLayout->Create(u"Arranged");
        LayoutPartList& parts = mLayout->GetPartList();
        parts.RemoveAll();
        (void)parts.AddPart(LayoutPart::kHeaderPart, 100);
        (void)parts.AddPart(LayoutPart::kBodyPart, 20000);
        for (int64_t i = 0; i < count; ++i) {
            const CoordRect bounds{double(20 + i % 40 * 10), double(120 + i / 40 * 24), 120, 20};
            mLayout->AddTextObject(unistring::FromUTF8("Label " + std::to_string(i)), bounds);
        }
    }
    OVLayout& Layout() { return *mLayout; }

private:
    std::unique_ptr<KTFile> mFile = std::make_unique<KTFile>();
    std::unique_ptr<OVLayoutCatalog> mCatalog;
    std::unique_ptr<OVLayout> mLayout;
};

void PartResize(benchmark::State& state) {
    ArrangedLayout layout(state.range(0));
    double amount = 1;
    for (auto _ : state) {
        // Down and back up: the layout stays the same size run after run.
        ResizeLayoutPart(layout.Layout(), 0, amount, true);
        amount = -amount;
    }
}

void BarePass(benchmark::State& state) {
    ArrangedLayout layout(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const auto& object : layout.Layout().GetObjectStore())
            sum += double(object->GetBounds().y);
        benchmark::DoNotOptimize(sum);
    }
}

unistring LongText() {
    std::string text;
    while (text.size() < 10000)
        text += "The quick brown fox jumps over the lazy dog near the river bank. ";
    text.resize(10000);
    return unistring::FromUTF8(text);
}

void FitText(benchmark::State& state) {
    ArrangedLayout layout(0);
    LayoutObject* object = &layout.Layout().AddTextObject(LongText(), {20, 120, 400, 20});
    for (auto _ : state) {
        object->SetBounds({20, 120, 400, 20});
        LayoutTextEditContext context(layout.Layout(), *object, OVStyle::kNormal);
        benchmark::DoNotOptimize(context.ApplyBounds(false, false, false, false));
    }
}

void EngineText(benchmark::State& state) {
    ArrangedLayout layout(0);
    LayoutObject* object = &layout.Layout().AddTextObject(LongText(), {20, 120, 400, 20});
    const ObjectTextStyle style = ObjectTextStyle::Resolve(*object, nullptr, OVStyle::kNormal);
    for (auto _ : state) {
        XText text;
        style.ApplyTo(text);
        text.SetCharacters(object->GetText());
        text.SetDestRect({0, 0, 400, 20});
        benchmark::DoNotOptimize(text.GetTextHeight());
    }
}

/// The menu's commands over `count` objects added to the sample's form, each
/// against a bare pass over the same store; prints the medians and ratios
/// and returns Select All's time.
struct WindowTimes {
    double selectAll{0}, align{0}, distribute{0}, group{0}, ungroup{0}, turn{0}, bare{0};
};

WindowTimes TimeSelectionCommands(Bench::OpenedContacts& opened, int count) {
    WindowTimes times;
    OVDocWindow* window = opened.GetWindow();
    if (!window || !window->GetLayout() || window->SetUserMode(DataEntryView::kLayoutMode).IsError()) {
        std::fprintf(stderr, "arrange_bench: the sample's form cannot be edited\n");
        return times;
    }
    OVLayout& layout = *window->GetLayout();
    // Added below the form's own objects, rectangles and texts by turns.
    for (int i = 0; i < count; ++i) {
        const int32_t type = i % 2 ? LayoutObject::kTextObject : LayoutObject::kRectangleObject;
        (void)layout.AddObject(type, {double(10 + i % 50 * 12), double(600 + i / 50 * 8), 10, 6});
    }
    CommandManager& undo = window->GetLayoutUndoManager();
    constexpr int kRuns = 7;
    const auto median = [&](uint32_t command, bool keepStep = false) {
        std::vector<double> runs;
        for (int run = 0; run < kRuns; ++run) {
            const Bench::Clock::time_point start = Bench::Clock::now();
            PerformLayoutStyleCommand(window, command, true);
            runs.push_back(Bench::Milliseconds(start, Bench::Clock::now()));
            if (!keepStep) undo.DeleteLastCommand(true, true);
        }
        return Bench::Median(runs);
    };
    constexpr uint32_t kSelectAll = 57642, kAlignLeft = 51286, kDistributeDown = 51293, kGroup = 51176,
                       kUngroup = 51177, kRotate = 51181;
    times.selectAll = median(kSelectAll, true);
    times.align = median(kAlignLeft);
    times.distribute = median(kDistributeDown);
    times.turn = median(kRotate);
    // Grouped and ungrouped by turns, so that each run has its selection to work on.
    std::vector<double> groups, ungroups;
    for (int run = 0; run < kRuns; ++run) {
        Bench::Clock::time_point start = Bench::Clock::now();
        PerformLayoutStyleCommand(window, kGroup, true);
        groups.push_back(Bench::Milliseconds(start, Bench::Clock::now()));
        start = Bench::Clock::now();
        PerformLayoutStyleCommand(window, kUngroup, true);
        ungroups.push_back(Bench::Milliseconds(start, Bench::Clock::now()));
        PerformLayoutStyleCommand(window, kSelectAll, true);
    }
    times.group = Bench::Median(groups);
    times.ungroup = Bench::Median(ungroups);
    std::vector<double> bares;
    for (int run = 0; run < kRuns; ++run) {
        const Bench::Clock::time_point start = Bench::Clock::now();
        double sum = 0;
        for (const auto& object : layout.GetObjectStore())
            sum += double(object->GetBounds().y) + (object->IsSelected() ? 1 : 0);
        benchmark::DoNotOptimize(sum);
        bares.push_back(Bench::Milliseconds(start, Bench::Clock::now()));
    }
    times.bare = Bench::Median(bares);
    return times;
}

void ReportWindowTimes() {
    WindowTimes sizes[2];
    const int counts[2] = {1000, 5000};
    for (int i = 0; i < 2; ++i) {
        Bench::OpenedContacts opened("arrange_bench", 10);
        sizes[i] = TimeSelectionCommands(opened, counts[i]);
        if (OVDocWindow* window = opened.GetWindow()) opened.GetProgram().Close(*window);
    }
    const struct {
        const char* name;
        double WindowTimes::*time;
    } rows[] = {{"Select All", &WindowTimes::selectAll},   {"align left edges", &WindowTimes::align},
                {"distribute vertically", &WindowTimes::distribute}, {"group", &WindowTimes::group},
                {"ungroup", &WindowTimes::ungroup},        {"turn (format code 25)", &WindowTimes::turn}};
    for (int i = 0; i < 2; ++i)
        std::printf("bare pass over the store with %d objects added: %.3f ms\n", counts[i], sizes[i].bare);
    for (const auto& row : rows) {
        const double small = sizes[0].*row.time, large = sizes[1].*row.time;
        std::printf("%-22s %8.2f ms (%d), %8.2f ms (%d); / bare pass: %.1f, %.1f; growth 5,000 / 1,000: %.2f\n",
                    row.name, small, counts[0], large, counts[1], sizes[0].bare > 0 ? small / sizes[0].bare : 0,
                    sizes[1].bare > 0 ? large / sizes[1].bare : 0, small > 0 ? large / small : 0);
    }
}

} // namespace

BENCHMARK(PartResize)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarePass)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FitText)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineText)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* objects : {"1000", "5000"}) {
        const double resize = reporter.Time(std::string("PartResize/") + objects);
        const double bare = reporter.Time(std::string("BarePass/") + objects);
        if (resize > 0 && bare > 0) std::printf("part resize / bare pass, %s objects: %.2f\n", objects, resize / bare);
    }
    const double small = reporter.Time("PartResize/1000"), large = reporter.Time("PartResize/5000");
    if (small > 0) std::printf("part resize growth, 5,000 / 1,000 objects: %.2f\n", large / small);
    const double fit = reporter.Time("FitText"), engine = reporter.Time("EngineText");
    if (fit > 0 && engine > 0) std::printf("fitting a 10,000-character text / the text engine alone: %.2f\n", fit / engine);
    ReportWindowTimes();
    benchmark::Shutdown();
    return 0;
}
