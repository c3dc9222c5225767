#include "ViewTestSupport.h"
#include "viewkit/BaseView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ShadowView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarn::CoordRect;

// A backed view that counts how often it really draws.
class Counted : public BaseBackedView {
public:
    void DrawView(IGraphics& g, const CoordRect&) override {
        ++draws;
        g.SetFillColor(color);
        g.FillRect(GetBounds());
    }
    Quarn::unistring GetImageCacheKey() const override { return key; }

    int draws{0};
    igColor color{1, 0, 0, 1};
    Quarn::unistring key;
};

using BackedViewTest = ViewTest;

// What the view drew, inside the save, translate, clip and restore around it.
std::string DrawnBy(const RecordingGraphics& g) {
    const std::vector<std::string> lines = g.Lines();
    return lines.size() >= 2 ? lines[lines.size() - 2] : std::string();
}

// Two 10x10 views at (0, 0) and (20, 0) sharing the key "badge" under a 40x10 root.
struct SharedPair {
    IView* root = MakeView({0, 0, 40, 10});
    Counted* first = MakeView<Counted>({0, 0, 10, 10}, root);
    Counted* second = MakeView<Counted>({20, 0, 10, 10}, root);
    SharedPair() {
        root->SetIsWindowRoot(true);
        first->key = second->key = u"badge";
    }
    int Draws() const { return first->draws + second->draws; }
    uint32_t Paint(RasterGraphics& g) {
        root->Draw(g, root->GetBounds());
        return g.GetImage()->GetPixel(25, 5);
    }
};

TEST_F(BackedViewTest, ViewsWithOneKeyDrawTheirPictureOnce) {
    SharedPair t;
    RasterGraphics g(40, 10);
    // Both places show the one picture.
    EXPECT_EQ(t.Paint(g), 0xFFFF0000u);
    EXPECT_EQ(g.GetImage()->GetPixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(t.Draws(), 1);
    EXPECT_TRUE(ImageCacheEntry::FindShared(u"badge"));

    // Redrawing what lies over them copies the picture.
    t.second->NeedsDisplay(false);
    t.Paint(g);
    EXPECT_EQ(t.Draws(), 1);

    // A content change of either redraws the shared picture for both.
    t.first->color = {0, 0, 1, 1};
    t.first->NeedsDisplay(true);
    EXPECT_EQ(t.Paint(g), 0xFF0000FFu);
    EXPECT_EQ(t.Draws(), 2);

    // A view with a key of its own gets a picture of its own.
    t.second->key = u"other";
    t.Paint(g);
    EXPECT_EQ(t.Draws(), 3);
}

TEST_F(BackedViewTest, ASharedPictureGoesWithItsLastView) {
    SharedPair t;
    RasterGraphics g(40, 10);
    t.Paint(g);
    // The tree goes; the second view stays with a reference of ours.
    Viewkit::RetainView(t.second);
    Viewkit::ForceFlushAutoReleasedViews();
    EXPECT_TRUE(ImageCacheEntry::FindShared(u"badge"));
    t.second->Release();
    EXPECT_FALSE(ImageCacheEntry::FindShared(u"badge"));
}

TEST_F(BackedViewTest, APictureFollowsSizeAndScaleAndIsSkippedForPrinting) {
    IView* root = MakeView({0, 0, 40, 40});
    root->SetIsWindowRoot(true);
    Counted* view = MakeView<Counted>({0, 0, 10, 10}, root);

    RecordingGraphics recording;
    root->Draw(recording, root->GetBounds());
    EXPECT_EQ(DrawnBy(recording), "image 0 0 10 10 10x10");

    root->SetBackingScaleFactor(2);
    recording.Clear();
    root->Draw(recording, root->GetBounds());
    EXPECT_EQ(DrawnBy(recording), "image 0 0 10 10 20x20");
    view->SetFrame({0, 0, 12, 10});
    root->Draw(recording, root->GetBounds());
    EXPECT_EQ(view->draws, 3);

    class Printer : public RecordingGraphics {
        bool IsPrintEnvironment() const override { return true; }
    } printer;
    root->Draw(printer, root->GetBounds());
    EXPECT_EQ(DrawnBy(printer), "fill 0 0 12 10");
}

// A picture that comes out clear is not composed; once the view's content
// changes to something visible, or it is shared with other views, it shows.
TEST_F(BackedViewTest, AClearPictureIsLeftOutUntilItsContentShows) {
    IView* root = MakeView({0, 0, 40, 10});
    root->SetIsWindowRoot(true);
    Counted* view = MakeView<Counted>({0, 0, 10, 10}, root);
    const auto imagesDrawn = [&] {
        RecordingGraphics recording;
        root->Draw(recording, root->GetBounds());
        std::string images;
        for (const std::string& line : recording.Lines())
            if (line.rfind("image", 0) == 0) images += line + ";";
        return images;
    };
    struct Case {
        const char* what;
        igColor color;
        std::string images;
    };
    const Case kCases[] = {
        {"clear", {1, 0, 0, 0}, ""},
        {"opaque", {1, 0, 0, 1}, "image 0 0 10 10 10x10;"},
        {"faint", {0, 0, 1, 0.01f}, "image 0 0 10 10 10x10;"},
        {"clear again", {0, 0, 0, 0}, ""},
    };
    for (const Case& c : kCases) {
        view->color = c.color;
        view->NeedsDisplay(true);
        EXPECT_EQ(imagesDrawn(), c.images) << c.what;
    }

    // Two views sharing a clear picture both leave it out, and both show it
    // once it is drawn (each in its own coordinates).
    Counted* twin = MakeView<Counted>({20, 0, 10, 10}, root);
    view->key = twin->key = u"clear";
    twin->color = view->color;
    view->NeedsDisplay(true);
    EXPECT_EQ(imagesDrawn(), "");
    view->color = twin->color = {0, 1, 0, 1};
    twin->NeedsDisplay(true);
    EXPECT_EQ(imagesDrawn(), "image 0 0 10 10 10x10;image 0 0 10 10 10x10;");

    RasterGraphics g(40, 10);
    root->Draw(g, root->GetBounds());
    EXPECT_EQ(g.GetImage()->GetPixel(25, 5), 0xFF00FF00u);
}

// One inked pixel anywhere keeps a picture: at the start, on either side of
// where the pixels are read in blocks, and in the short tail after them.
TEST_F(BackedViewTest, APictureWithOnePixelOfInkIsNotClear) {
    class Dot : public BaseBackedView {
    public:
        void DrawView(IGraphics& g, const CoordRect&) override {
            g.SetFillColor({0, 0, 1, 1});
            g.FillRect({double(at % 10), double(at / 10), 1, 1});
        }
        int at{0};
    };
    IView* root = MakeView({0, 0, 10, 10});
    root->SetIsWindowRoot(true);
    Dot* view = MakeView<Dot>({0, 0, 10, 10}, root);
    for (const int at : {0, 63, 64, 99}) {
        view->at = at;
        view->NeedsDisplay(true);
        RecordingGraphics recording;
        root->Draw(recording, root->GetBounds());
        EXPECT_EQ(DrawnBy(recording), "image 0 0 10 10 10x10") << "ink at pixel " << at;
    }
}

TEST_F(BackedViewTest, AShadowIsTheBlurredRectangleMovedByItsOffset) {
    IView* root = MakeView({0, 0, 60, 60});
    auto* shadow = MakeView<ShadowView>({0, 0, 60, 60}, root);
    // Blur 4 reaches 6 units; the rectangle lands at (20, 20)-(40, 40).
    shadow->SetShadow({15, 18, 20, 20}, {0, 0, 0, 1}, {5, 2}, 4);
    EXPECT_EQ(shadow->GetShadowBounds(), (CoordRect{14, 14, 32, 32}));

    RasterGraphics g(60, 60);
    root->Draw(g, root->GetBounds());
    const auto alphaAt = [&g](int x, int y) { return g.GetImage()->GetPixel(x, y) >> 24; };
    EXPECT_EQ(alphaAt(30, 30), 0xFFu);
    EXPECT_GT(alphaAt(18, 30), 0u);    // blurred past the edge
    EXPECT_LT(alphaAt(20, 30), 0xFFu); // and softened inside it
    EXPECT_EQ(alphaAt(12, 30), 0u);    // nothing past the padding
    // The shadow takes no clicks.
    EXPECT_EQ(root->HitTest({30, 30}), root);
}

// A source that casts its whole bounds.
class FilledView : public BaseView {
public:
    void DrawView(IGraphics& g, const CoordRect&) override {
        g.SetFillColor({0, 0, 0, 1});
        g.FillRect(GetBounds());
    }
};

// The pixels of a 40x40 window holding a hidden 20x20 source at (10, 10) and its
// shadow, which lies over it and is clipped to its frame.
std::vector<uint32_t> ShadowPixels(const igColor& color, int blur) {
    IView* root = MakeView({0, 0, 40, 40});
    auto* source = MakeView<FilledView>({10, 10, 20, 20}, root);
    auto* shadow = MakeView<ShadowView>({10, 10, 20, 20}, root);
    source->SetVisible(false);
    shadow->Init(source->ID(), false);
    shadow->SetShadowColor(color);
    shadow->SetBlurRadius(blur);
    RasterGraphics g(40, 40);
    root->Draw(g, root->GetBounds());
    const uint32_t* bits = g.GetImage()->GetBits();
    return {bits, bits + 40 * 40};
}

TEST_F(BackedViewTest, EqualSilhouettesShareAShadowOnlyInTheSameColourAndBlur) {
    const igColor red{1, 0, 0, 0.5f}, blue{0, 0, 1, 0.5f};
    const std::vector<uint32_t> first = ShadowPixels(red, 4);
    EXPECT_EQ(first[20 * 40 + 20], 0x80800000u);
    EXPECT_EQ(ShadowPixels(red, 4), first);
    const std::vector<uint32_t> other = ShadowPixels(blue, 4);
    EXPECT_EQ(other[20 * 40 + 20], 0x80000080u);
    const std::vector<uint32_t> sharper = ShadowPixels(red, 2);
    EXPECT_NE(sharper, first);
    // Just inside the edge the sharper blur keeps more of the colour.
    EXPECT_GT(sharper[20 * 40 + 10] >> 24, first[20 * 40 + 10] >> 24);
}

// A source that casts the picture it draws.
class Pictured : public BaseView {
public:
    void DrawView(IGraphics& g, const CoordRect&) override { g.DrawImage(picture.get(), GetBounds()); }
    IImage::Ptr picture;
};

// The shadow's alpha at (x, 20) of a 40x40 window whose hidden 20x20 source
// at (10, 10) draws the picture.
std::vector<uint32_t> PicturedShadowAlphas(const IImage::Ptr& picture) {
    IView* root = MakeView({0, 0, 40, 40});
    auto* source = MakeView<Pictured>({10, 10, 20, 20}, root);
    auto* shadow = MakeView<ShadowView>({10, 10, 20, 20}, root);
    source->picture = picture;
    source->SetVisible(false);
    shadow->Init(source->ID(), false);
    shadow->SetBlurRadius(2);
    RasterGraphics g(40, 40);
    root->Draw(g, root->GetBounds());
    std::vector<uint32_t> alphas;
    for (int x = 0; x < 40; ++x)
        alphas.push_back(g.GetImage()->GetPixel(x, 20) >> 24);
    return alphas;
}

TEST_F(BackedViewTest, AShadowFollowsThePixelsOfThePictureItsSourceDraws) {
    // The same calls draw the same picture object, whose pixels change in
    // between: the second shadow is cast by the new pixels, not recalled.
    IImage::Ptr picture = IImage::CreateWithSize(20, 20);
    const auto paintHalf = [&picture](bool left) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                picture->SetPixel(x, y, (x < 10) == left ? 0xFF000000u : 0u);
    };
    paintHalf(true);
    const std::vector<uint32_t> leftHalf = PicturedShadowAlphas(picture);
    EXPECT_GT(leftHalf[15], 0x70u);
    EXPECT_LT(leftHalf[25], 0x10u);
    paintHalf(false);
    const std::vector<uint32_t> rightHalf = PicturedShadowAlphas(picture);
    EXPECT_LT(rightHalf[15], 0x10u);
    EXPECT_GT(rightHalf[25], 0x70u);
    paintHalf(true);
    EXPECT_EQ(PicturedShadowAlphas(picture), leftHalf);
    // A picture nothing wrote casts nothing.
    EXPECT_EQ(PicturedShadowAlphas(IImage::CreateWithSize(20, 20)), std::vector<uint32_t>(40, 0u));
}

} // namespace
