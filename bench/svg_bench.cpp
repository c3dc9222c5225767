// SVG pictures and nested styled boxes:
// - parsing the field icons from their text, and drawing them from the parsed
//   documents as every repaint does;
// - a path of 10,000 segments parsed once and drawn through the document,
//   against the same path drawn by direct calls;
// - the box layout of 1,000 nested blocks, 200 of them floats;
// - a container field 160 points wide showing a 1600 x 1200 camera photo:
//   from the thumbnail the photo carries, and from the whole photo.
//
// Printed: how many times longer the path takes through the document than
// drawn directly, a layout's time per block, and how many times longer the
// whole photo takes than its thumbnail.

#include "RatioReporter.h"

#include "layout/render/ContainerRenderer.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/svg/SVGParser.h"
#include "ovengine/FieldDrawing.h"
#include "viewkit/PictureCodecs.h"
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

// Builds the path data as one move and 9,999 segments: odd i add a line, even i a quadratic curve
// whose control point comes first and whose end point follows. So i = 1 gives " L1 7" and i = 2
// gives " Q2 14 2 2". The remainders keep x at or below 96 and y at or below 88, inside the 100 x
// 100 picture.
std::string LongPath() {
    std::string d = "M0 0";
    for (int i = 1; i < kSegments; ++i)
        d += (i % 2 ? " L" : " Q") + std::to_string(i % 97) + " " + std::to_string((i * 7) % 89) +
             (i % 2 ? "" : " " + std::to_string(i % 53) + " " + std::to_string(i % 61));
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><path fill='red' d='" + d +
           "'/></svg>";
}

void ParseIcons(benchmark::State& state) {
    // DoNotOptimize keeps the compiler from dropping a parse whose result is not used. Each
    // document is freed at once, so the time includes its destruction.
    for (auto _ : state)
        for (const char* icon : kIcons) benchmark::DoNotOptimize(SVGParser(icon).Parse());
}
BENCHMARK(ParseIcons);

void DrawIcons(benchmark::State& state) {
    std::vector<std::unique_ptr<SVGDocument>> documents;
    // Parsed before the timed loop, so that only drawing is measured.
    for (const char* icon : kIcons) documents.push_back(SVGParser(icon).Parse());
    RasterGraphics graphics(64, 64);
    SVGFillPaint paint;
    for (auto _ : state)
        for (const auto& document : documents) document->DrawInRect(&graphics, {0, 0, 16, 16}, &paint);
}
BENCHMARK(DrawIcons);

// The rectangle has the document's own size of 100 x 100, and no fill paint is passed because the
// path names its own colour.
void PathThroughDocument(benchmark::State& state) {
    const std::unique_ptr<SVGDocument> document = SVGParser(LongPath()).Parse();
    RasterGraphics graphics(100, 100);
    for (auto _ : state) document->DrawInRect(&graphics, {0, 0, 100, 100}, nullptr);
}
BENCHMARK(PathThroughDocument);

void PathDrawnDirectly(benchmark::State& state) {
    RasterGraphics graphics(100, 100);
    for (auto _ : state) {
        // Each pass saves and restores the state, so the red fill does not carry over into the
        // next one. The path is built anew inside the timed loop.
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

// A stand-alone host that gives each block its style from a map keyed by component number. The map
// owns the boxes and hands out bare pointers, so an entry must stay in place while blocks use it.
class FlowHost : public IBlockHostView {
public:
    Quarn::CoordRect GetBlockRect() override { return {0, 0, 800, 600}; }
    State GetBlockState() override { return Quarn::OVStyle::kNormal; }
    void UpdateBlocks(bool, bool) override {}
    const StyleImagedBox* GetStyleBoxForUpdate(const Quarn::CoordRect& r, Component c, State s) override {
        return GetStyleBox(r, c, s);
    }
    const StyleImagedBox* GetStyleBox(const Quarn::CoordRect&, Component component, State) override {
        // A component without a box makes at() throw, so a box has to be entered before its block
        // asks for one.
        return boxes.at(component).get();
    }
    void PlaceShadowView(IView*, CSSBlockView*) override {}
    bool PositionsComponent(Component) override { return false; }
    std::map<int32_t, std::unique_ptr<StyleImagedBox>> boxes;
};

// Builds a root, 100 sections under it and 9 blocks in each section: 1,000 blocks below the root,
// with the first two of every nine floating. The tree is built once and only the repeated layout
// is timed.
void LayoutBlocks(benchmark::State& state) {
    FlowHost host;
    int32_t next = 0;
    auto make = [&](CSSBlockView* parent, bool floats) {
        const auto component = static_cast<Quarn::OVStyle::Component>(next++);
        auto& box = host.boxes[component];
        box = std::make_unique<StyleImagedBox>();
        // Here next is already one past the component. In the first section the floats are
        // components 2 and 3, so they get 1 + 3 % 2 = 2 and 1 + 4 % 2 = 1; each section takes ten
        // numbers, so this repeats in all of them.
        box->floatValue = floats ? 1 + next % 2 : 3;
        box->width = floats ? BoxLength::Absolute(60) : BoxLength::Auto();
        box->height = BoxLength::Absolute(12);
        box->marginTop = BoxLength::Absolute(2);
        auto* block = new CSSBlockView;
        block->Init(&host, component, {}, nullptr, false);
        if (parent) {
            parent->AddChild(block);
            // Gives up the creator's reference, leaving the block to its parent. The root has no
            // parent, so its reference is kept until the end.
            block->Release();
        }
        return block;
    };
    CSSBlockView* root = make(nullptr, false);
    // The root is component 0. Automatic height replaces the fixed 12, so that it follows its
    // content.
    host.boxes[0]->height = BoxLength::Auto();
    for (int group = 0; group < 100; ++group) {
        CSSBlockView* section = make(root, false);
        // The section was the last block made, so its component is next - 1; this must run before
        // its children advance the counter.
        host.boxes[next - 1]->height = BoxLength::Auto();
        for (int i = 0; i < 9; ++i) make(section, i < 2);
    }
    for (auto _ : state) {
        root->MarkNeedsLayout();
        root->Relayout();
    }
    root->Release();
    // Flushed here while the host, whose address the blocks were given, still exists.
    Viewkit::ForceFlushAutoReleasedViews();
}
BENCHMARK(LayoutBlocks);

std::vector<uint8_t> SolidJPEG(int width, int height, uint32_t argb) {
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, argb);
    return PictureCodecs::EncodeJPEG(*image);
}

// The photo with an EXIF block holding a 160 x 120 thumbnail, as cameras write it.
std::vector<uint8_t> CameraPhoto() {
    const std::vector<uint8_t> whole = SolidJPEG(1600, 1200, 0xFF3060A0), thumbnail = SolidJPEG(160, 120, 0xFF3060A0);
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint32_t v) { tiff.push_back(uint8_t(v)), tiff.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    // Offsets count from the start of tiff. The first directory starts at 8 and takes 2 + 12 + 4
    // bytes, so the second is at 26; that one takes 2 + 24 + 4, which puts the thumbnail at 56.
    // Adding or removing an entry shifts these numbers.
    put16(1), put16(0x0112), put16(3), put32(1), put16(1), put16(0), put32(26);
    put16(2), put16(0x0201), put16(4), put32(1), put32(56);
    put16(0x0202), put16(4), put32(1), put32(uint32_t(thumbnail.size())), put32(0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    // The segment length counts its own two bytes, the six of the Exif mark and the tiff block. It
    // is written high byte first, unlike the values inside tiff, and must fit in 16 bits.
    const size_t length = 8 + tiff.size();
    std::vector<uint8_t> photo = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    photo.insert(photo.end(), tiff.begin(), tiff.end());
    // Skips the start marker of the whole photo, since the new header already begins with one.
    photo.insert(photo.end(), whole.begin() + 2, whole.end());
    return photo;
}

// Feeds the renderer a prepared source in place of one read from a field. The source points at the
// object held beside it, so a copy of the renderer would still point into the first one.
class FieldRenderer : public ProContainerRenderer {
public:
    explicit FieldRenderer(std::vector<uint8_t> photo) : ProContainerRenderer(nullptr) {
        source.object = &object;
        source.isField = true;
        source.pictureFormat = 1; // reduce to fit
        source.objectRect = {0, 0, 160, 120};
        source.data.AddStream(Quarn::QuadChar::kType_JPEG, std::move(photo));
    }
    Quarn::FieldLayoutObject object;
    Source source;

protected:
    void ReadSource(Source& out, bool) override { out = source; }
};

void PhotoFieldByThumbnail(benchmark::State& state) {
    FieldRenderer renderer(CameraPhoto());
    RasterGraphics graphics(160, 120);
    for (auto _ : state) {
        // Without the reset, later passes could reuse the picture of the first.
        renderer.Reset();
        renderer.Draw(graphics);
    }
    // A width of 160 shows that the thumbnail was drawn; the whole photo would be 1600 wide.
    if (!renderer.GetPicture() || renderer.GetPicture()->GetWidth() != 160) state.SkipWithError("no thumbnail");
}
BENCHMARK(PhotoFieldByThumbnail);

void PhotoFieldWhole(benchmark::State& state) {
    // This photo is passed without the added EXIF block, so there is no thumbnail from CameraPhoto
    // to fall back on.
    FieldRenderer renderer(SolidJPEG(1600, 1200, 0xFF3060A0));
    RasterGraphics graphics(160, 120);
    for (auto _ : state) {
        renderer.Reset();
        renderer.Draw(graphics);
    }
}
BENCHMARK(PhotoFieldWhole);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double document = reporter.Time("PathThroughDocument"), direct = reporter.Time("PathDrawnDirectly");
    // Both times must be above zero, which also keeps the divisor from being zero.
    if (document > 0 && direct > 0)
        std::printf("10,000-segment path through the document / drawn directly: %.2f\n", document / direct);
    if (const double layout = reporter.Time("LayoutBlocks"); layout > 0)
        std::printf("box layout of 1,000 blocks (200 floats): %.1f ns a block\n", layout / 1001);
    const double whole = reporter.Time("PhotoFieldWhole"), thumbnail = reporter.Time("PhotoFieldByThumbnail");
    if (whole > 0 && thumbnail > 0)
        std::printf("160-point field from a 1600 x 1200 photo, whole / by its thumbnail: %.1f\n", whole / thumbnail);
    benchmark::Shutdown();
    return 0;
}
