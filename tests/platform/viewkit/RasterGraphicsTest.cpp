#include "viewkit/RasterGraphics.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include "basekit/Error.h"
#include "basekit/File.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "testing/Testing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::UniversalPath;

class Filled : public BaseView {
public:
    explicit Filled(igColor color) : mColor(color) {}
    void DrawView(IGraphics& g, const CoordRect&) override {
        g.SetFillColor(mColor);
        g.FillRect(GetBounds());
    }

private:
    igColor mColor;
};

constexpr igColor kWhite{1, 1, 1, 1};
constexpr igColor kRed{1, 0, 0, 1};
constexpr uint32_t kWhitePixel = 0xFFFFFFFF;
constexpr uint32_t kRedPixel = 0xFFFF0000;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface ReadPNG(const std::string& path) {
    Surface surface(cairo_image_surface_create_from_png(path.c_str()));
    EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS) << path;
    return surface;
}

uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// A 20×10 red view at (5, 5) inside a 40×30 white root.
class RasterTree : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        mRoot = Add(new Filled(kWhite), {0, 0, 40, 30}, nullptr);
        Add(new Filled(kRed), {5, 5, 20, 10}, mRoot);
    }
    void TearDown() override { Viewkit::ForceFlushAutoReleasedViews(); }

    IView* Add(IView* view, CoordRect frame, IView* parent) {
        Viewkit::AutoReleaseView(view);
        view->SetFrame(frame);
        if (parent) parent->AddChild(view);
        return view;
    }

    Testing::TemporaryFolder mFolder;
    IView* mRoot{nullptr};
};

TEST_F(RasterTree, PictureMatchesTheTreeAtEachScale) {
    struct Case {
        double scale;
        int width, height;
    };
    constexpr Case kCases[] = {{1, 40, 30}, {2, 80, 60}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scale);
        const std::string path = mFolder.Append("tree.png");
        ASSERT_EQ(DrawViewTreeToPNG(mRoot, UniversalPath::FromPlatform(path), c.scale).GetError(), 0);
        Surface png = ReadPNG(path);
        ASSERT_EQ(cairo_image_surface_get_width(png.get()), c.width);
        ASSERT_EQ(cairo_image_surface_get_height(png.get()), c.height);

        struct Probe {
            double x, y; // in view units
            uint32_t pixel;
        };
        // The red box's corners, the pixels just outside it, and the root's far corner.
        constexpr Probe kProbes[] = {
            {5, 5, kRedPixel},     {24.9, 14.9, kRedPixel},   {4.9, 5, kWhitePixel},
            {5, 4.9, kWhitePixel}, {25, 14.9, kWhitePixel},   {24.9, 15, kWhitePixel},
            {0, 0, kWhitePixel},   {39.9, 29.9, kWhitePixel},
        };
        for (const Probe& p : kProbes) {
            const int px = static_cast<int>(p.x * c.scale);
            const int py = static_cast<int>(p.y * c.scale);
            EXPECT_EQ(PixelAt(png.get(), px, py), p.pixel) << "at " << px << "," << py;
        }
    }
}

TEST_F(RasterTree, MissingFolderGivesAnErrorAndNoFile) {
    const std::string folder = mFolder.Append("absent");
    const std::string path = folder + "/tree.png";
    const Quarn::Error err = DrawViewTreeToPNG(mRoot, UniversalPath::FromPlatform(path));
    EXPECT_EQ(err.GetError(), Quarn::File::kFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_empty(mFolder.GetPath()));
}

TEST(RasterGraphics, TextPaintsOnlyInsideItsMeasuredBox) {
    Testing::TemporaryFolder folder;
    constexpr int kSize = 100;
    constexpr double kFont = 20;
    // "Wg" plus a wide character: ascent 16 above the baseline, descent 4 below,
    // advances 10 + 10 + 20.
    const Quarn::unistring text(u"Wg\u6F22");
    constexpr CoordRect kBox{30, 40 - 16, 40, 20};

    RasterGraphics g(kSize, kSize);
    g.SetFillColor({0, 0, 0, 1});
    g.DrawText(text, {30, 40}, kFont);
    const std::string path = folder.Append("text.png");
    ASSERT_EQ(g.WritePNG(UniversalPath::FromPlatform(path)).GetError(), 0);

    Surface png = ReadPNG(path);
    // Each grapheme is painted in its own cell of the box.
    constexpr int kCellEnds[] = {40, 50, 70};
    int inkPerCell[3] = {};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (PixelAt(png.get(), x, y) == 0) continue;
            const bool inBox = x >= kBox.x && x < kBox.Right() && y >= kBox.y && y < kBox.Bottom();
            EXPECT_TRUE(inBox) << "painted at " << x << "," << y;
            if (!inBox) continue;
            int cell = 0;
            while (x >= kCellEnds[cell])
                ++cell;
            ++inkPerCell[cell];
        }
    }
    for (int ink : inkPerCell)
        EXPECT_GT(ink, 5);
}

// Text drawn again reuses what its first drawing worked out; it must paint
// the same pixels, and what was worked out under one scale must not serve
// another.
TEST(RasterGraphics, TextDrawnAgainPaintsTheSamePixelsAtEachScale) {
    const Quarn::unistring text(u"Quill\u00E9 fj\u6F22");
    const auto draw = [&](double scale) {
        RasterGraphics g(160, 60, scale);
        g.SetFillColor({0.2f, 0.1f, 0.6f, 1});
        g.DrawText(text, {5.25, 20.5}, 13);
        const IImage* image = g.GetImage();
        const uint32_t* pixels = image->GetBits();
        return std::vector<uint32_t>(pixels, pixels + size_t(image->GetWidth()) * size_t(image->GetHeight()));
    };
    const std::vector<uint32_t> doubled = draw(2);
    const std::vector<uint32_t> plain = draw(1);
    // A scale that is no power of two leaves every grapheme's place inexact.
    const std::vector<uint32_t> odd = draw(1.37);
    EXPECT_NE(std::count(plain.begin(), plain.end(), 0u), std::ptrdiff_t(plain.size())) << "the text shows";
    EXPECT_EQ(draw(2), doubled);
    EXPECT_EQ(draw(1), plain);
    EXPECT_EQ(draw(1.37), odd);
}

// Clipping, text and filled rectangles build paths of their own: the path the
// caller was building survives them whole, and an empty one stays empty.
TEST(RasterGraphics, StepsWithPathsOfTheirOwnKeepTheCallersPath) {
    struct Case {
        const char* name;
        std::function<void(RasterGraphics&)> step;
    };
    const Case cases[] = {
        {"clip", [](RasterGraphics& g) { g.ClipToRect({0, 0, 40, 40}); }},
        {"text", [](RasterGraphics& g) { g.DrawText(u"Wg", {22, 36}, 8); }},
        {"rectangle", [](RasterGraphics& g) { g.FillRect({30, 2, 4, 4}); }},
    };
    for (const Case& c : cases) {
        for (const bool withPath : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withPath ? " over a path" : " over no path"));
            RasterGraphics g(40, 40);
            g.SetFillColor(kWhite);
            g.FillRect({0, 0, 40, 40});
            if (withPath) {
                g.BeginPath();
                g.MoveToPoint({2, 2});
                g.AddLineToPoint({12, 2});
                g.AddLineToPoint({12, 12});
                g.AddLineToPoint({2, 12});
                g.ClosePath();
            }
            g.SetFillColor({0, 0, 0, 1});
            c.step(g);
            g.SetFillColor(kRed);
            g.FillPath();
            const uint32_t* pixels = g.GetImage()->GetBits();
            EXPECT_EQ(pixels[7 * 40 + 7], withPath ? kRedPixel : kWhitePixel);
            EXPECT_EQ(std::count(pixels, pixels + 40 * 40, kRedPixel), withPath ? 100 : 0);
        }
    }
}

} // namespace
