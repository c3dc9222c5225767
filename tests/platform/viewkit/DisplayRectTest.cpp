// A view that paints beyond its frame (a box's shadow) says so through its
// display rect: its parent clips it to that area, and invalidation reaches it.
#include "ViewTestSupport.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ShadowView.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordRect;

// A box whose shadow child reaches 10 units beyond its frame on every side.
class ShadowedBox : public CVComposite {
public:
    CoordRect GetDisplayRect() override { return GetBounds().Outset(10, 10); }
};

using DisplayRectTest = ViewTest;

struct Scene {
    IView* root = MakeView({0, 0, 100, 100});
    ShadowedBox* box = MakeView<ShadowedBox>({30, 30, 40, 20}, root);
    ShadowView* shadow = MakeView<ShadowView>({-10, -10, 60, 40}, box);
    Scene() {
        root->SetIsWindowRoot(true);
        // The box's own area, seen from the shadow view, cast 6 down and right.
        shadow->SetShadow({10, 10, 40, 20}, {0, 0, 0, 1}, {6, 6}, 0);
    }
};

TEST_F(DisplayRectTest, TheShadowBeyondTheFrameReachesThePicture) {
    Scene scene;
    RasterGraphics graphics(100, 100);
    scene.root->Draw(graphics, scene.root->GetBounds());
    const IImage& picture = *graphics.GetImage();
    // The shadow covers (36, 36) to (76, 56); the box's frame ends at (70, 50).
    EXPECT_EQ(picture.GetPixel(73, 53), 0xFF000000u) << "below and right of the frame";
    EXPECT_EQ(picture.GetPixel(50, 40), 0xFF000000u) << "inside the frame";
    EXPECT_EQ(picture.GetPixel(85, 53), 0u) << "beyond the display rect nothing is drawn";
}

TEST_F(DisplayRectTest, InvalidationReachesTheWholeDisplayRect) {
    Scene scene;
    IView* root = scene.root;
    struct Case {
        const char* name;
        CoordRect asked; // in the box's coordinates
        CoordRect dirty; // what the root gathers
    };
    const Case cases[] = {
        {"outside the frame, inside the display rect", {44, 22, 4, 4}, {74, 52, 4, 4}},
        {"reaching past the display rect", {45, 25, 20, 20}, {75, 55, 5, 5}},
        {"beyond the display rect", {55, 0, 4, 4}, {}},
    };
    for (const Case& c : cases) {
        root->ClearDirty();
        scene.box->NeedsDisplayInRect(c.asked);
        EXPECT_EQ(root->GetDirtyRect(), c.dirty) << c.name;
    }
    // Moving the box redraws where its shadow was and where it is now.
    root->ClearDirty();
    scene.box->SetFrame({0, 0, 40, 20});
    EXPECT_EQ(root->GetDirtyRect(), (CoordRect{0, 0, 80, 60}));
}

} // namespace
