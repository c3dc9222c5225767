/*
 * Checks drawing into memory by looking at the pixels it leaves. View trees and text go through a
 * PNG file and are read back with cairo, while the other tests read the image or the caller's
 * buffer directly. Most expectations are exact: a picture is compared with what plain cairo
 * composes from the same start, and a repeated text drawing with its first. Pixels are
 * premultiplied 32-bit words with alpha in the top byte, so a value of 0 means that nothing was
 * painted there.
 */
#include "viewkit/RasterGraphics.h"
#include "viewkit/CVComposite.h"
#include "viewkit/TextRendering.h"
#include "viewkit/TextShaping.h"
#include "viewkit/Viewkit.h"

#include "basekit/Error.h"
#include "basekit/File.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "testing/Testing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::UniversalPath;

// Fills its whole bounds and ignores the dirty rectangle, so the pixels depend only on the frame
// and the colour.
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

// On failure cairo hands back a surface in an error state, not null, so the status has to be asked
// for. The check does not stop the caller, which still gets that surface.
Surface ReadPNG(const std::string& path) {
    Surface surface(cairo_image_surface_create_from_png(path.c_str()));
    EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS) << path;
    return surface;
}

// The stride counts bytes, so the row is found through a byte pointer before the cast to 32-bit
// pixels. x and y must lie inside the surface, as nothing here checks them.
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
    // Views passed to AutoReleaseView in Add are let go here, so the tests delete none themselves.
    void TearDown() override { Viewkit::ForceFlushAutoReleasedViews(); }

    // The view is handed to auto-release before anything else, and the returned pointer owns
    // nothing. A null parent leaves the view as the root of its own tree.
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
        // Both scales write to the same path, so the second picture has to replace the first. The
        // size checks below would notice a file left from the pass before.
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
            // Cutting off the fraction gives the pixel that holds the point. At scale 2 the red
            // box covers columns 10 to 49: 24.9 becomes 49, its last column, while 25 becomes 50
            // and 4.9 becomes 9, both outside.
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
    // The missing folder must be reported, not created, and no partial or temporary file may stay
    // in the parent folder either.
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
    // The box runs from 30 to 70 across and from 24 to 44 down: its top is the baseline at 40 less
    // the ascent of 16, and its height is ascent plus descent.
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
            // No background was painted, so each pixel that is not 0 is ink, however faint.
            if (PixelAt(png.get(), x, y) == 0) continue;
            const bool inBox = x >= kBox.x && x < kBox.Right() && y >= kBox.y && y < kBox.Bottom();
            EXPECT_TRUE(inBox) << "painted at " << x << "," << y;
            // This must come before the search for the cell: x below 70 is what keeps that loop
            // inside kCellEnds.
            if (!inBox) continue;
            int cell = 0;
            // Steps past each cell that ends at or before x. For x = 45 the end at 40 is passed
            // and the one at 50 is not, which gives cell 1, the "g".
            while (x >= kCellEnds[cell])
                ++cell;
            ++inkPerCell[cell];
        }
    }
    // Ink in each of the three cells shows that no grapheme was dropped or painted over its
    // neighbour.
    for (int ink : inkPerCell)
        EXPECT_GT(ink, 5);
}

// Text drawn again reuses what its first drawing worked out; it must paint
// the same pixels, and what was worked out under one scale must not serve
// another.
TEST(RasterGraphics, TextDrawnAgainPaintsTheSamePixelsAtEachScale) {
    const Quarn::unistring text(u"Quill\u00E9 fj\u6F22");
    // Each call starts with a fresh target, so the only thing that can carry over from one drawing
    // to the next is what the text code keeps. The pixels are copied out because g ends with the
    // call.
    const auto draw = [&](double scale) {
        RasterGraphics g(160, 60, scale);
        g.SetFillColor({0.2f, 0.1f, 0.6f, 1});
        g.DrawText(text, {5.25, 20.5}, 13);
        const IImage* image = g.GetImage();
        const uint32_t* pixels = image->GetBits();
        return std::vector<uint32_t>(pixels, pixels + size_t(image->GetWidth()) * size_t(image->GetHeight()));
    };
    // Every scale is drawn once before any is repeated. Each repeat therefore follows drawings at
    // other scales, and a kept result used for the wrong scale would change its pixels.
    const std::vector<uint32_t> doubled = draw(2);
    const std::vector<uint32_t> plain = draw(1);
    // A scale that is no power of two leaves every grapheme's place inexact.
    const std::vector<uint32_t> odd = draw(1.37);
    // Two blank images would also compare equal, so this makes sure that there is ink to compare.
    EXPECT_NE(std::count(plain.begin(), plain.end(), 0u), std::ptrdiff_t(plain.size())) << "the text shows";
    EXPECT_EQ(draw(2), doubled);
    EXPECT_EQ(draw(1), plain);
    EXPECT_EQ(draw(1.37), odd);
}

// The user's choice of text drawing changes how text turns into pixels and
// nothing else: grey edges (standard), coloured edges at the subpixels
// (smoothed), outlines fitted to the pixel grid (sharp), edges of whole pixels
// without smoothing. The text measures the same under every choice.
TEST(RasterGraphics, TextDrawingChoicesChangeOnlyHowTextTurnsIntoPixels) {
    // The settings reach beyond this test, so the destructor puts back fixed values, standard
    // quality with smoothing and the font model, however the test ends.
    struct Restore {
        ~Restore() {
            igSetTextRendering(true, igTextQuality::kStandard);
            igSetTextBackend(igTextBackend::kFontModel);
        }
    } restore;
    igSetTextBackend(igTextBackend::kFonts);
    const Quarn::unistring text(u"Quillfeather Lane 12");
    struct Drawn {
        int ink{0};
        int grey{0};     // between black and white, no colour
        int coloured{0}; // one channel well apart from another
        std::vector<uint32_t> pixels;
        double width{0};
    };
    const auto draw = [&](bool smoothing, igTextQuality quality) {
        // The choice is set before the paragraph is built, so both measuring and painting happen
        // under it.
        igSetTextRendering(smoothing, quality);
        RasterGraphics g(220, 40);
        // An opaque white ground lets every other pixel count as ink, and black text on it has
        // colour only where the channels were covered by different amounts.
        g.SetFillColor({1, 1, 1, 1});
        g.FillRect({0, 0, 220, 40});
        igTextSpan span;
        span.length = text.size();
        span.size = 13;
        const igTextParagraph paragraph(text, {span}, 0, igTextParagraph::kLeft);
        g.DrawTextLine(paragraph, 0, {4.3, 25});
        Drawn drawn;
        drawn.width = paragraph.GetLines().front().width;
        const IImage* image = g.GetImage();
        drawn.pixels.assign(image->GetBits(),
                            image->GetBits() + size_t(image->GetWidth()) * image->GetHeight());
        for (const uint32_t pixel : drawn.pixels) {
            const int r = int((pixel >> 16) & 0xFF), gr = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
            if (pixel == kWhitePixel) continue;
            ++drawn.ink;
            // Sorts ink by how far its channels lie apart. 0xFFC08040 has a spread of 192 - 64 =
            // 128 and counts as coloured; 0xFF808080 has none and counts as grey. Solid black adds
            // to ink alone, so ink may exceed the other two together.
            const int spread = std::max({r, gr, b}) - std::min({r, gr, b});
            if (spread > 24)
                ++drawn.coloured;
            else if (r > 8 && r < 247)
                ++drawn.grey;
        }
        return drawn;
    };
    const Drawn standard = draw(true, igTextQuality::kStandard);
    const Drawn smoothed = draw(true, igTextQuality::kSmoothed);
    const Drawn sharp = draw(true, igTextQuality::kSharp);
    const Drawn unsmoothed = draw(false, igTextQuality::kStandard);
    // Standard is drawn again after the other choices, so anything they left behind in kept glyphs
    // or settings would show here.
    EXPECT_EQ(draw(true, igTextQuality::kStandard).pixels, standard.pixels) << "back to standard";

    EXPECT_GT(standard.grey, 40);
    EXPECT_EQ(standard.coloured, 0);
    EXPECT_GT(smoothed.coloured, 40);
    EXPECT_EQ(sharp.coloured, 0);
    EXPECT_NE(sharp.pixels, standard.pixels);
    EXPECT_GT(unsmoothed.ink, 40);
    // With no pixel in either group, all ink is within a few levels of full black or white, which
    // means no edge was blended.
    EXPECT_EQ(unsmoothed.grey + unsmoothed.coloured, 0);
    // The widths must be equal to the last bit, since a line could otherwise break or align
    // differently when the user changes the setting.
    for (const Drawn* other : {&smoothed, &sharp, &unsmoothed})
        EXPECT_EQ(other->width, standard.width);
}

// Clipping, text and filled rectangles build paths of their own: the path the
// caller was building survives them whole, and an empty one stays empty.
TEST(RasterGraphics, StepsWithPathsOfTheirOwnKeepTheCallersPath) {
    struct Case {
        const char* name;
        std::function<void(RasterGraphics&)> step;
    };
    // The steps cannot disturb what is checked later: the clip covers the whole target, and the
    // text and the small rectangle are black and lie clear of the square from 2 to 12.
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
            // Without these calls no path has been begun, so the fill further down must find
            // nothing, not even the outline a step made for itself.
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
            // Pixel 7, 7 is inside the square, and 100 is exactly its 10 by 10 pixels. A lost
            // corner would lower the count, and a path left over from the step would raise it: the
            // rectangle alone would add 16.
            EXPECT_EQ(pixels[7 * 40 + 7], withPath ? kRedPixel : kWhitePixel);
            EXPECT_EQ(std::count(pixels, pixels + 40 * 40, kRedPixel), withPath ? 100 : 0);
        }
    }
}

} // namespace

namespace {

// Premultiplied pixels of every kind a picture or a target holds: clear,
// opaque, faint, nearly opaque, and colours up to their alpha.
uint32_t MixedPixel(int x, int y, unsigned salt) {
    static constexpr uint8_t kAlphas[] = {0, 0xFF, 0x80, 0x01, 0xFE, 0x33, 0xFF, 0xC4, 0x7F, 0xFF, 0x10};
    // The result depends only on position and salt, so a failing pixel can be worked out by hand.
    // MixedPixel(0, 0, 1) has n = 1, alpha 0xFF and channels 32, 58 and 90, which gives
    // 0xFF203A5A.
    const unsigned n = unsigned(x) * 7 + unsigned(y) * 13 + salt;
    const uint32_t a = kAlphas[n % std::size(kAlphas)];
    // The remainder by a + 1 keeps each channel at or below its alpha, as premultiplied pixels
    // require; a clear pixel gets no colour at all.
    const auto channel = [&](unsigned k) { return a == 0 ? 0u : (n * k + salt) % (a + 1); };
    return a << 24 | channel(31) << 16 | channel(57) << 8 | channel(89);
}

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

} // namespace

// However a picture reaches the target (one on one or not, moved, clipped,
// over the edges, faded), the pixels are those the drawing library itself
// composes for it: a picture set up as its source and painted through the
// same transformation and clip.
TEST(RasterGraphics, PicturesComposeAsTheDrawingLibraryComposesThem) {
    constexpr int kWidth = 30, kHeight = 20, kStridePixels = 33;
    struct Case {
        const char* name;
        double scale;
        Quarn::CoordPoint shift;
        std::vector<CoordRect> clips; // several: one clip of their even-odd union
        CoordRect rect;
        // Opaque whole, in some of its rows (see below), or mixed throughout.
        enum { kMixed, kOpaque, kOpaqueRows } kind;
        double alpha;
    };
    // Sizes in view units that come to 13 by 9 pixels at a scale of 1.5. With the origin at 2,
    // which lands on pixel 3, the picture still lies one on one.
    const double third = 13 / 1.5, twoThirds = 9 / 1.5;
    // The usual picture is 13 by 9 pixels, so a case is one on one when its rectangle comes to
    // that size on whole pixels. {1.5, 1, 6.5, 4.5} at scale 2 does, as 3, 2, 13, 9; a width of 14
    // or an origin of 3.5 does not. The rectangles of a two-part clip never overlap, so the
    // even-odd rule gives their plain union.
    const Case kCases[] = {
        {"inside", 1, {0, 0}, {}, {3, 2, 13, 9}, Case::kMixed, 1},
        {"moved by the user space", 1, {4, -1}, {}, {3, 2, 13, 9}, Case::kMixed, 1},
        {"over the top left edges", 1, {0, 0}, {}, {-4, -3, 13, 9}, Case::kMixed, 1},
        {"over the bottom right edges", 1, {0, 0}, {}, {24, 15, 13, 9}, Case::kMixed, 1},
        {"through a clip", 1, {0, 0}, {{5, 4, 6, 3}}, {3, 2, 13, 9}, Case::kMixed, 1},
        {"through a clip of two rectangles", 1, {0, 0}, {{0, 0, 6, 20}, {9, 5, 30, 3}}, {3, 2, 13, 9}, Case::kMixed, 1},
        {"through a clip it does not meet", 1, {0, 0}, {{0, 0, 3, 20}, {16, 0, 3, 20}}, {3, 2, 13, 9}, Case::kMixed, 1},
        {"opaque through a clip", 1, {0, 0}, {{5, 4, 6, 3}}, {3, 2, 13, 9}, Case::kOpaque, 1},
        {"opaque over all of the target", 1, {0, 0}, {}, {-1, -1, 32, 22}, Case::kOpaque, 1},
        {"opaque rows", 1, {0, 0}, {}, {3, 2, 13, 9}, Case::kOpaqueRows, 1},
        {"opaque rows over the top edge", 1, {0, 0}, {}, {3, -4, 13, 9}, Case::kOpaqueRows, 1},
        {"opaque rows clipped into", 1, {0, 0}, {{4, 6, 20, 2}}, {3, 2, 13, 9}, Case::kOpaqueRows, 1},
        {"opaque rows clipped short of the last column", 1, {0, 0}, {{0, 0, 14, 20}}, {3, 2, 13, 9},
         Case::kOpaqueRows, 1},
        {"opaque rows through a clip of two rectangles", 1, {0, 0}, {{0, 0, 6, 20}, {9, 5, 30, 3}},
         {3, 2, 13, 9}, Case::kOpaqueRows, 1},
        {"opaque rows at twice the scale", 2, {0, 0}, {}, {1.5, 1, 6.5, 4.5}, Case::kOpaqueRows, 1},
        {"at twice the scale", 2, {0, 0}, {{2, 1.5, 4, 3}}, {1.5, 1, 6.5, 4.5}, Case::kMixed, 1},
        {"at one and a half times", 1.5, {0, 0}, {}, {2, 2, third, twoThirds}, Case::kMixed, 1},
        {"at a fraction of a pixel", 1, {0, 0}, {}, {3.5, 2, 13, 9}, Case::kMixed, 1},
        {"through a clip at a fraction of a pixel", 1, {0, 0}, {{5.5, 4, 6, 3}}, {3, 2, 13, 9}, Case::kMixed, 1},
        {"stretched", 1, {0, 0}, {}, {3, 2, 14, 9}, Case::kMixed, 1},
        {"faded", 1, {0, 0}, {}, {3, 2, 13, 9}, Case::kMixed, 0.5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        IImage::Ptr picture = IImage::CreateWithSize(13, 9);
        // Placed at -1, -1 this size reaches one pixel past the 30 by 20 target on every side.
        if (c.kind == Case::kOpaque) picture = IImage::CreateWithSize(32, 22);
        // Opaque rows: 3 to 6, row 2 but for its last pixel, and row 8 after
        // a row that is not.
        const auto opaqueAt = [&](int x, int y) {
            return c.kind == Case::kOpaque ||
                   (c.kind == Case::kOpaqueRows && ((y >= 3 && y < 7) || (y == 2 && x < 12) || y == 8));
        };
        // Setting the alpha bits to 0xFF keeps the pixel valid, because its channels were already
        // no larger than the smaller alpha. The opaque rows thus keep the varied colours of the
        // mixed ones.
        for (int y = 0; y < picture->GetHeight(); ++y)
            for (int x = 0; x < picture->GetWidth(); ++x)
                picture->SetPixel(x, y, MixedPixel(x, y, 1) | (opaqueAt(x, y) ? 0xFF000000 : 0));
        // Rows longer than the target, so that a road forgetting the stride shows.
        std::vector<uint32_t> start(size_t(kStridePixels) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kStridePixels; ++x)
                start[size_t(y) * kStridePixels + x] = MixedPixel(x, y, 5);
        // One rectangle goes through the call for rectangles and several go through a path, so
        // both ways of clipping are exercised. With no clips neither function runs.
        const auto clipTo = [&](auto clipRect, auto clipPath) {
            if (c.clips.size() == 1) clipRect(c.clips[0]);
            if (c.clips.size() > 1) clipPath();
        };

        std::vector<uint32_t> drawn = start;
        {
            // Draws straight into the caller's buffer, with the stride given in bytes: 33 * 4 =
            // 132. The block ends g before the buffer is compared.
            RasterGraphics g(drawn.data(), kWidth, kHeight, kStridePixels * 4, c.scale);
            g.Translate(c.shift.x, c.shift.y);
            clipTo([&](const CoordRect& r) { g.ClipToRect(r); },
                   [&] {
                       g.BeginPath();
                       for (const CoordRect& r : c.clips) {
                           g.MoveToPoint({r.x, r.y});
                           g.AddLineToPoint({r.Right(), r.y});
                           g.AddLineToPoint({r.Right(), r.Bottom()});
                           g.AddLineToPoint({r.x, r.Bottom()});
                           g.ClosePath();
                       }
                       g.IntersectClipWithCurrentPath();
                   });
            g.SetAlpha(c.alpha);
            g.DrawImage(picture.get(), c.rect);
        }

        std::vector<uint32_t> expected = start;
        {
            // The reference: cairo alone, on a second copy of the same starting pixels.
            Surface target(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(expected.data()),
                                                               CAIRO_FORMAT_ARGB32, kWidth, kHeight,
                                                               kStridePixels * 4));
            Cairo cr(cairo_create(target.get()));
            // Scale comes before shift, so the shift counts in view units, as it does for g, which
            // has its scale from the start.
            cairo_scale(cr.get(), c.scale, c.scale);
            cairo_translate(cr.get(), c.shift.x, c.shift.y);
            cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
            for (const CoordRect& r : c.clips)
                cairo_rectangle(cr.get(), r.x, r.y, r.width, r.height);
            if (!c.clips.empty()) cairo_clip(cr.get());
            cairo_translate(cr.get(), c.rect.x, c.rect.y);
            // Makes one unit equal one picture pixel, so the source can be set at 0, 0. In the
            // stretched case the factor across is 14 / 13.
            cairo_scale(cr.get(), c.rect.width / picture->GetWidth(), c.rect.height / picture->GetHeight());
            // A paint fills the whole clip, so the clip is first narrowed to the picture.
            // Otherwise the repeated edge pixels would run on across the target.
            cairo_rectangle(cr.get(), 0, 0, picture->GetWidth(), picture->GetHeight());
            cairo_clip(cr.get());
            Surface source(cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(picture->GetBits()), CAIRO_FORMAT_ARGB32, picture->GetWidth(),
                picture->GetHeight(), picture->GetWidth() * 4));
            cairo_set_source_surface(cr.get(), source.get(), 0, 0);
            // This changes the current source, so it has to follow the call that sets it.
            // Repeating the edge pixels keeps a scaled or shifted picture from blending with clear
            // pixels at its border.
            cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cr.get(), c.alpha);
            // Cairo may hold drawing back, so it is flushed before the buffer is read directly.
            cairo_surface_flush(target.get());
        }
        // The padding past each row is no pixel of the target and stays as it was.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kStridePixels; ++x)
                ASSERT_EQ(drawn[size_t(y) * kStridePixels + x], expected[size_t(y) * kStridePixels + x])
                    << "at " << x << "," << y;
    }
}

// Cairo keeps track of a target it cleared and skips clearing it again:
// pixels composed behind its back must not be left standing by that.
TEST(RasterGraphics, APictureComposedOnAClearedTargetIsClearedWithIt) {
    Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
    Cairo cr(cairo_create(target.get()));
    // The operator goes back to OVER afterwards, or the picture drawn through the same context
    // would erase instead of paint.
    const auto clear = [&] {
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    };
    // This first clear is what cairo remembers. If it still believed in it after the picture was
    // drawn, the second clear would do nothing.
    clear();
    IImage::Ptr picture = IImage::CreateWithSize(4, 4);
    // Half-transparent red, premultiplied. Over a clear target it comes out unchanged, so the same
    // value can be expected below.
    std::fill_n(picture->GetBits(), 16, 0x80400000u);
    {
        RasterGraphics g(cr.get(), false);
        g.DrawImage(picture.get(), {2, 2, 4, 4});
    }
    cairo_surface_flush(target.get());
    EXPECT_EQ(PixelAt(target.get(), 3, 3), 0x80400000u);
    clear();
    cairo_surface_flush(target.get());
    // Pixel 3, 3 lies under the picture, which covers 2 to 5 both ways, so 0 here means that the
    // second clear really ran.
    EXPECT_EQ(PixelAt(target.get(), 3, 3), 0u);
}

// A picture drawn around a hole: where its pixels lie one on one on the
// target's, the whole pixels under the hole keep what was there and every
// other pixel is what drawing the whole picture makes; a picture sampled
// otherwise (scaled, between pixels) and a target nothing painted yet take
// the whole picture.
TEST(RasterGraphics, APictureDrawnAroundAHoleLeavesOnlyTheHolesWholePixels) {
    IImage::Ptr picture = IImage::CreateWithSize(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            picture->SetPixel(x, y, MixedPixel(x, y, 3));
    struct Case {
        const char* name;
        double scale;
        Quarn::CoordPoint shift;
        std::vector<CoordRect> clips; // several: one clip of their union
        CoordRect rect;
        CoordRect hole;
        // painted says whether a white ground is laid first; leavesOut says whether the hole is
        // expected to be kept free or the whole picture drawn.
        bool painted;
        bool leavesOut;
    };
    // A hole only counts by the pixels it covers completely. From 10.2 to 10.9 there is none, so
    // that case takes the whole picture, while at scale 2 a hole from 6.3 to 11.3 becomes 12.6 to
    // 22.6 and covers columns 13 to 21.
    const Case kCases[] = {
        {"on whole pixels", 1, {0, 0}, {}, {4, 4, 24, 16}, {10, 8, 8, 6}, true, true},
        {"at the window's scale", 2, {0, 0}, {}, {4, 4, 12, 8}, {6.3, 5, 5, 3.6}, true, true},
        {"hole at fractions of a pixel", 1, {0, 0}, {}, {4, 4, 24, 16}, {9.6, 7.2, 8.3, 6.1}, true, true},
        {"hole reaching past the picture", 1, {0, 0}, {}, {4, 4, 24, 16}, {20, 0, 30, 40}, true, true},
        {"moved by the user space", 1, {3, -2}, {}, {4, 4, 24, 16}, {10, 8, 8, 6}, true, true},
        {"through a clip of two rectangles", 1, {0, 0}, {{0, 0, 14, 40}, {14, 10, 46, 5}}, {4, 4, 24, 16},
         {10, 8, 8, 6}, true, true},
        {"hole narrower than a pixel", 1, {0, 0}, {}, {4, 4, 24, 16}, {10.2, 8, 0.7, 6}, true, false},
        {"between pixels", 1, {0.3, 0.6}, {}, {4.25, 4.5, 24, 16}, {9.6, 7.2, 8.3, 6.1}, true, false},
        {"scaled", 1.5, {0.2, 0}, {}, {4, 4, 24, 16}, {9, 8, 9, 5}, true, false},
        {"on a target nothing painted", 1, {0, 0}, {}, {4, 4, 24, 16}, {10, 8, 8, 6}, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both targets get the same ground, shift and clip, so any difference between them comes
        // from the final drawing call.
        RasterGraphics whole(60, 40, c.scale), around(60, 40, c.scale);
        for (RasterGraphics* g : {&whole, &around}) {
            if (c.painted) {
                g->SetFillColor(kWhite);
                g->FillRect({0, 0, 60, 40});
            }
            g->Translate(c.shift.x, c.shift.y);
            if (!c.clips.empty()) {
                g->BeginPath();
                for (const CoordRect& r : c.clips)
                    g->AddRect(r);
                g->IntersectClipWithCurrentPath();
            }
        }
        whole.DrawImage(picture.get(), c.rect);
        around.DrawImageAroundHole(picture.get(), c.rect, c.hole);
        // Shift first, then scale, the same order in which the context maps user space to pixels.
        const auto device = [&](double v, double shift) { return (v + shift) * c.scale; };
        // Near edges round up and far edges round down, which leaves only whole pixels. A hole
        // from 9.6 to 17.9 across and 7.2 to 13.3 down gives columns 10 to 16 and rows 8 to 12.
        const double left = std::ceil(device(c.hole.x, c.shift.x)), top = std::ceil(device(c.hole.y, c.shift.y));
        const double right = std::floor(device(c.hole.x + c.hole.width, c.shift.x));
        const double bottom = std::floor(device(c.hole.y + c.hole.height, c.shift.y));
        bool leftOut = false;
        for (int y = 0; y < whole.GetPixelHeight(); ++y)
            for (int x = 0; x < whole.GetPixelWidth(); ++x) {
                // x + 1 is the far edge of the pixel, so a pixel only partly under the hole
                // belongs to the picture.
                const bool inHole = c.leavesOut && x >= left && x + 1 <= right && y >= top && y + 1 <= bottom;
                const uint32_t drawn = whole.GetImage()->GetPixel(x, y);
                // Notes that the picture would have changed at least one pixel under the hole.
                // Without this a case would pass even if its hole lay where the picture paints
                // nothing.
                leftOut = leftOut || (inHole && drawn != kWhitePixel);
                // White is the right value under a hole because each case that leaves one out also
                // paints the ground first.
                ASSERT_EQ(around.GetImage()->GetPixel(x, y), inHole ? kWhitePixel : drawn) << "at " << x << ", " << y;
            }
        EXPECT_EQ(leftOut, c.leavesOut) << "pixels the picture paints left out";
    }
}
