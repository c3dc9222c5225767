// A view that paints beyond its frame (a box's shadow) says so through its
// display rect: its parent clips it to that area, and invalidation reaches it.
#include "ViewTestSupport.h"
#include "viewkit/BaseView.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ShadowView.h"

#include <gtest/gtest.h>

#include <vector>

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

// A view asks, as it draws, whether the pass under way shows all of an area:
// the rectangle drawn now, or one the pass draws later, must hold it whole.
TEST_F(DisplayRectTest, APassShowsWhatOneOfItsRectanglesHoldsWhole) {
    class Asking : public CVBasic {
    public:
        void DrawView(IGraphics&, const CoordRect&) override {
            answers.push_back(ITopLevelViewBackEnd::IsUpdatingWhole(*this, GetBounds()));
        }
        std::vector<bool> answers;
    };
    IView* root = MakeView({0, 0, 100, 100});
    root->SetIsWindowRoot(true);
    Asking* view = MakeView<Asking>({20, 20, 10, 10}, root);
    struct Case {
        const char* what;
        std::vector<CoordRect> rects;
        std::vector<bool> answers;
    };
    const Case kCases[] = {
        {"one rectangle holds it", {{10, 10, 30, 30}}, {true}},
        {"a part now, all of it later", {{25, 0, 50, 25}, {0, 0, 50, 50}}, {true, true}},
        {"all of it, then a part", {{0, 0, 50, 50}, {25, 0, 50, 25}}, {true, false}},
        {"two halves", {{0, 0, 25, 100}, {25, 0, 75, 100}}, {false, false}},
    };
    for (const Case& c : kCases) {
        view->answers.clear();
        RecordingGraphics graphics;
        ITopLevelViewBackEnd::UpdateRectList(*root, graphics, c.rects);
        EXPECT_EQ(view->answers, c.answers) << c.what;
    }
    // Drawn outside a pass, nothing is shown by one.
    RecordingGraphics graphics;
    view->answers.clear();
    root->Draw(graphics, root->GetBounds());
    EXPECT_EQ(view->answers, std::vector<bool>{false});
}

} // namespace
