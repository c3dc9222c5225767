// Arranging in layout mode without a window: a part's bottom boundary moved
// over layouts of 1,000 and 5,000 objects (every object below it moving
// along) against a bare pass reading the same objects' bounds; and a text of
// 10,000 characters fitted to its text against laying out the same text in
// the same style with the text engine alone. The last lines give the ratios
// and the growth from 1,000 to 5,000 objects.

#include "dbcore/KTFile.h"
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
    benchmark::Shutdown();
    return 0;
}
