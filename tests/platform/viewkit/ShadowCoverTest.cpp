// A box's shadow drawn under the box leaves out what the box then paints
// opaque over it, and the window's pixels stay what they were.
#include "ViewTestSupport.h"
#include "viewkit/BaseView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ShadowView.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Quarn::CoordRect;
using Quarn::CoordSize;

class Paint : public BaseView {
public:
    igColor color{1, 1, 1, 1};
    // Off: paints only its silhouette, so that what lies under it shows.
    bool paints{true};
    void DrawView(IGraphics& g, const CoordRect&) override {
        if (!paints && !g.IsMonochrome()) return;
        g.SetFillColor(color);
        g.FillRect(GetBounds());
    }
};

using ShadowCoverTest = ViewTest;

struct Scene {
    Paint* root = MakeView<Paint>({0, 0, 120, 90});
    Paint* box = nullptr;
    ShadowView* shadow = nullptr;
    double scale;

    Scene(double scale, bool shadowUnderBox, bool covered, bool boxPaints) : scale(scale) {
        root->SetIsWindowRoot(true);
        root->SetBackingScaleFactor(scale);
        const CoordRect frame{30, 20, 50, 30};
        box = new Paint;
        Viewkit::AutoReleaseView(box);
        box->SetFrame(frame);
        box->color = {0.2f, 0.4f, 0.9f, 1};
        box->paints = boxPaints;
        shadow = new ShadowView;
        Viewkit::AutoReleaseView(shadow);
        // In the box's coordinates, as a box's outer shadow is.
        shadow->SetFrame(frame.Outset(12, 12));
        shadow->SetBoundsOrigin({-12, -12});
        shadow->Init(box->ID(), false);
        shadow->SetBlurRadius(3);
        shadow->SetShadowColor({0, 0, 0, 0.5f});
        shadow->SetAutoUpdateShadowSpreadAndOffset(true, {1, 1}, {4, 4});
        if (covered) shadow->SetOpaqueCover([](IView&, CoordSize) { return CoordRect{0, 0, 50, 30}; });
        root->AddChild(shadowUnderBox ? static_cast<IView*>(shadow) : box);
        root->AddChild(shadowUnderBox ? static_cast<IView*>(box) : shadow);
    }

    IImage::Ptr Draw() {
        RasterGraphics graphics(int(120 * scale), int(90 * scale), scale);
        root->Draw(graphics, root->GetBounds());
        return IImage::Ptr(graphics.GetImage());
    }
};

bool SamePixels(const IImage& a, const IImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::memcmp(a.GetBits(), b.GetBits(), size_t(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

TEST_F(ShadowCoverTest, TheWindowIsTheSameWithTheCoverLeftOut) {
    for (double scale : {1.0, 1.5})
        for (bool under : {true, false}) {
            IImage::Ptr plain = Scene(scale, under, false, true).Draw();
            IImage::Ptr covered = Scene(scale, under, true, true).Draw();
            EXPECT_TRUE(SamePixels(*plain, *covered)) << "scale " << scale << (under ? ", under" : ", over");
        }
}

// A box that claims to be opaque but paints nothing shows what the shadow
// left out: only a shadow drawn before its box leaves anything out.
TEST_F(ShadowCoverTest, OnlyAShadowDrawnBeforeItsBoxLeavesThePartUnderIt) {
    struct Case {
        const char* name;
        bool under;
        bool covered;
        bool shadowShows;
    };
    const Case cases[] = {
        {"under the box, covered", true, true, false},
        {"under the box, no cover", true, false, true},
        {"over the box, covered", false, true, true},
    };
    for (const Case& c : cases) {
        Scene scene(1, c.under, c.covered, false);
        IImage::Ptr picture = scene.Draw();
        // The middle of the box, well inside the shadow cast 4 down and right.
        const uint32_t middle = picture->GetPixel(60, 40);
        EXPECT_EQ(middle != 0xFFFFFFFFu, c.shadowShows) << c.name << std::hex << ": " << middle;
    }
}

} // namespace
