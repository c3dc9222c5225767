// SVG pictures and nested styled boxes:
// - parsing the field icons from their text, and drawing them from the parsed
//   documents as every repaint does;
// - a path of 10,000 segments parsed once and drawn through the document,
//   against the same path drawn by direct calls;
// - the box layout of 1,000 nested blocks, 200 of them floats.
//
// Printed: how many times longer the path takes through the document than
// drawn directly, and a layout's time per block.

#include "RatioReporter.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/svg/SVGParser.h"
#include "ovengine/FieldDrawing.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/Viewkit.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Field = Quarn::FieldLayoutObject;
const char* const kIcons[] = {Field::kUpArrowSVG,  Field::kDropDownArrowSVG, Field::kCalendarSVG,
                              Field::kClassicXSVG, Field::kRadioSVG,         Field::kModernCheckSVG,
                              Field::kModernXSVG};
constexpr int kSegments = 10000;

std::string LongPath() {
    std::string d = "M0 0";
    for (int i = 1; i < kSegments; ++i)
        d += (i % 2 ? " L" : " Q") + std::to_string(i % 97) + " " + std::to_string((i * 7) % 89) +
             (i % 2 ? "" : " " + std::to_string(i % 53) + " " + std::to_string(i % 61));
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><path fill='red' d='" + d +
           "'/></svg>";
}

void ParseIcons(benchmark::State& state) {
    for (auto _ : state)
        for (const char* icon : kIcons) benchmark::DoNotOptimize(SVGParser(icon).Parse());
}
BENCHMARK(ParseIcons);

void DrawIcons(benchmark::State& state) {
    std::vector<std::unique_ptr<SVGDocument>> documents;
    for (const char* icon : kIcons) documents.push_back(SVGParser(icon).Parse());
    RasterGraphics graphics(64, 64);
    SVGFillPaint paint;
    for (auto _ : state)
        for (const auto& document : documents) document->DrawInRect(&graphics, {0, 0, 16, 16}, &paint);
}
BENCHMARK(DrawIcons);

void PathThroughDocument(benchmark::State& state) {
    const std::unique_ptr<SVGDocument> document = SVGParser(LongPath()).Parse();
    RasterGraphics graphics(100, 100);
    for (auto _ : state) document->DrawInRect(&graphics, {0, 0, 100, 100}, nullptr);
}
BENCHMARK(PathThroughDocument);

void PathDrawnDirectly(benchmark::State& state) {
    RasterGraphics graphics(100, 100);
    for (auto _ : state) {
        graphics.SaveState();
        graphics.SetFillColor({1, 0, 0, 1});
        graphics.BeginPath();
        graphics.MoveToPoint({0, 0});
        for (int i = 1; i < kSegments; ++i) {
            const Quarn::CoordPoint end{double(i % 97), double((i * 7) % 89)};
            if (i % 2) {
                graphics.AddLineToPoint(end);
            } else {
                const Quarn::CoordPoint q{double(i % 53), double(i % 61)};
                graphics.AddCurveToPoint(q, q, {double(i % 53), double(i % 61)});
            }
        }
        graphics.FillPath();
        graphics.RestoreState();
    }
}
BENCHMARK(PathDrawnDirectly);

class FlowHost : public IBlockHostView {
public:
    Quarn::CoordRect GetBlockRect() override { return {0, 0, 800, 600}; }
    State GetBlockState() override { return Quarn::OVStyle::kNormal; }
    void UpdateBlocks(bool, bool) override {}
    const StyleImagedBox* GetStyleBoxForUpdate(const Quarn::CoordRect& r, Component c, State s) override {
        return GetStyleBox(r, c, s);
    }
    const StyleImagedBox* GetStyleBox(const Quarn::CoordRect&, Component component, State) override {
        return boxes.at(component).get();
    }
    void PlaceShadowView(IView*, CSSBlockView*) override {}
    bool PositionsComponent(Component) override { return false; }
    std::map<int32_t, std::unique_ptr<StyleImagedBox>> boxes;
};

void LayoutBlocks(benchmark::State& state) {
    FlowHost host;
    int32_t next = 0;
    auto make = [&](CSSBlockView* parent, bool floats) {
        const auto component = static_cast<Quarn::OVStyle::Component>(next++);
        auto& box = host.boxes[component];
        box = std::make_unique<StyleImagedBox>();
        box->floatValue = floats ? 1 + next % 2 : 3;
        box->width = floats ? BoxLength::Absolute(60) : BoxLength::Auto();
        box->height = BoxLength::Absolute(12);
        box->marginTop = BoxLength::Absolute(2);
        auto* block = new CSSBlockView;
        block->Init(&host, component, {}, nullptr, false);
        if (parent) {
            parent->AddChild(block);
            block->Release();
        }
        return block;
    };
    CSSBlockView* root = make(nullptr, false);
    host.boxes[0]->height = BoxLength::Auto();
    for (int group = 0; group < 100; ++group) {
        CSSBlockView* section = make(root, false);
        host.boxes[next - 1]->height = BoxLength::Auto();
        for (int i = 0; i < 9; ++i) make(section, i < 2);
    }
    for (auto _ : state) {
        root->MarkNeedsLayout();
        root->Relayout();
    }
    root->Release();
    Viewkit::ForceFlushAutoReleasedViews();
}
BENCHMARK(LayoutBlocks);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double document = reporter.Time("PathThroughDocument"), direct = reporter.Time("PathDrawnDirectly");
    if (document > 0 && direct > 0)
        std::printf("10,000-segment path through the document / drawn directly: %.2f\n", document / direct);
    if (const double layout = reporter.Time("LayoutBlocks"); layout > 0)
        std::printf("box layout of 1,000 blocks (200 floats): %.1f ns a block\n", layout / 1001);
    benchmark::Shutdown();
    return 0;
}
