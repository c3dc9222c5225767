// A view that scales its content (a zoomed document) draws, hits, converts
// and invalidates at its scale, and a scroll view shows a scaled document
// point by point at that scale.
#include "ViewTestSupport.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IScrollViewDelegate.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ScrollView.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;

using ViewTransformTest = ViewTest;

// A view that paints its bounds black.
class Filled : public CVComposite {
public:
    Filled() { SetDoesDrawContent(true); }
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        graphics.SetFillColor({0, 0, 0, 1});
        graphics.FillRect(GetBounds());
    }
};

// A root with a view at (20, 10) that shows its content twice as large, and
// two boxes in it: one inside it, one half beyond its right edge.
struct ZoomedTree {
    IView* root = MakeView({0, 0, 200, 200});
    IView* zoomed = MakeView({20, 10, 120, 60}, root);
    Filled* box = MakeView<Filled>({10, 5, 20, 10}, zoomed);
    Filled* edge = MakeView<Filled>({50, 20, 20, 20}, zoomed);
    ZoomedTree() {
        root->SetIsWindowRoot(true);
        zoomed->SetAffineTransform({2, 2, {}});
    }
};

TEST_F(ViewTransformTest, AScaledViewConvertsHitsAndInvalidatesAtItsScale) {
    ZoomedTree t;
    EXPECT_EQ(t.zoomed->GetBounds(), (CoordRect{0, 0, 60, 30})) << "the frame in its own, halved units";
    EXPECT_EQ(t.box->GetBoundingRectOfRectInTermsOfView(t.box->GetBounds(), t.root),
              (CoordRect{40, 20, 40, 20}));
    EXPECT_EQ(t.root->ConvertPointToView({40, 20}, t.box), (CoordPoint{0, 0}));
    EXPECT_EQ(t.box->GetScaleToTopLevel(), (Quarn::CoordSize{2, 2}));

    struct Hit {
        CoordPoint point;
        IView* expected;
    };
    for (const Hit& hit : {Hit{{45, 25}, t.box}, Hit{{85, 25}, t.zoomed}, Hit{{15, 25}, t.root}})
        EXPECT_EQ(t.root->HitTest(hit.point), hit.expected) << hit.point.x << "," << hit.point.y;

    // Only the part inside the zoomed view's bounds shows.
    EXPECT_EQ(t.edge->GetVisibleBounds(), (CoordRect{0, 0, 10, 10}));

    t.root->ClearDirty();
    t.box->NeedsDisplay();
    EXPECT_EQ(t.root->GetDirtyRect(), (CoordRect{40, 20, 40, 20}));

    // A translation shifts the content inside the frame.
    t.zoomed->SetAffineTransform({2, 2, {5, 0}});
    EXPECT_EQ(t.box->ConvertPointToView({0, 0}, t.root), (CoordPoint{45, 20}));
    t.zoomed->SetAffineTransform({0, 2, {}});
    EXPECT_EQ(t.zoomed->GetAffineTransform().sx, 2) << "a scale of 0 is refused";
}

TEST_F(ViewTransformTest, AScaledViewIsDrawnAtItsScale) {
    ZoomedTree t;
    RasterGraphics graphics(200, 200);
    t.root->Draw(graphics, t.root->GetBounds());
    const IImage& picture = *graphics.GetImage();
    EXPECT_EQ(picture.GetPixel(41, 21), 0xFF000000u);
    EXPECT_EQ(picture.GetPixel(78, 38), 0xFF000000u) << "twice as wide and high";
    EXPECT_EQ(picture.GetPixel(82, 25), 0u);
    EXPECT_EQ(picture.GetPixel(38, 25), 0u);
    // The box beyond the edge is cut at the zoomed view's frame (x 140).
    EXPECT_EQ(picture.GetPixel(138, 55), 0xFF000000u);
    EXPECT_EQ(picture.GetPixel(142, 55), 0u);
}

// A view turned by quarter turns: its content, 60 wide and 20 high, shown in
// a footprint at (50, 40); a black box marks its content's top-left corner.
TEST_F(ViewTransformTest, ATurnedViewDrawsHitsAndConvertsItsContentTurned) {
    const struct {
        double degrees;
        CoordRect footprint;
        CoordRect corner; // the marked corner box, in the root
    } cases[] = {{-90, {50, 40, 20, 60}, {60, 40, 10, 10}},
                 {-180, {50, 40, 60, 20}, {100, 50, 10, 10}},
                 {-270, {50, 40, 20, 60}, {50, 90, 10, 10}},
                 {0, {50, 40, 60, 20}, {50, 40, 10, 10}}};
    for (const auto& c : cases) {
        IView* root = MakeView({0, 0, 200, 200});
        root->SetIsWindowRoot(true);
        IView* turned = MakeView({}, root);
        turned->SetFrame(c.footprint, {0, 0, 60, 20}, c.degrees);
        Filled* corner = MakeView<Filled>({0, 0, 10, 10}, turned);
        EXPECT_EQ(turned->GetBounds(), (CoordRect{0, 0, 60, 20})) << c.degrees;
        EXPECT_EQ(corner->GetBoundingRectOfRectInTermsOfView(corner->GetBounds(), root), c.corner) << c.degrees;
        const CoordPoint middle{c.corner.x + 5, c.corner.y + 5};
        EXPECT_EQ(root->HitTest(middle), corner) << c.degrees;
        EXPECT_EQ(root->ConvertPointToView(middle, corner), (CoordPoint{5, 5})) << c.degrees;
        // The far corner of the content is inside the footprint but not the box.
        EXPECT_EQ(root->HitTest(turned->ConvertPointToView({55, 15}, root)), turned) << c.degrees;

        root->ClearDirty();
        corner->NeedsDisplay();
        EXPECT_EQ(root->GetDirtyRect(), c.corner) << c.degrees;

        RasterGraphics graphics(200, 200);
        root->Draw(graphics, root->GetBounds());
        const IImage& picture = *graphics.GetImage();
        EXPECT_EQ(picture.GetPixel(int(middle.x), int(middle.y)), 0xFF000000u) << c.degrees;
        const CoordPoint far = turned->ConvertPointToView({55, 15}, root);
        EXPECT_EQ(picture.GetPixel(int(far.x), int(far.y)), 0u) << c.degrees;
        root->RemoveFromParent();
    }
}

// Counts the scroll view's reports of a new position.
class CountingDelegate : public IScrollViewDelegate {
public:
    IViewScroller* CreateNativeScroller(IView*, bool) override { return nullptr; }
    CVScrollableContent* CreateScrollableContent(IView*) override { return nullptr; }
    bool CanScroll() const override { return true; }
    bool WantsAnimatedScrolling() const override { return false; }
    bool WantsElasticScrolling() const override { return false; }
    void ScrollerStyleChanged() override {}
    void DidScrollByUser() override {}
    void ScrollPositionChanged() override { ++changes; }
    void DidResize() override {}
    CoordPoint GetLineScrollAmount() const override { return {}; }
    CoordPoint GetPageScrollOverlap() const override { return {}; }
    bool PrefersDrawnScrollers() const override { return true; }
    bool GetScrollIndicatorInsets(Quarn::Coord&, Quarn::Coord&, Quarn::Coord&, Quarn::Coord&) const override {
        return false;
    }
    int changes{0};
};

TEST_F(ViewTransformTest, AScrollViewShowsAScaledDocumentAndTellsItsOwnerOfEveryMove) {
    IView* root = MakeView({0, 0, 300, 300});
    root->SetIsWindowRoot(true);
    ScrollView* scroller = MakeView<ScrollView>({10, 20, 100, 50}, root);
    IView* document = MakeView({});
    IView* item = MakeView({100, 50, 10, 10}, document);
    CountingDelegate owner;
    scroller->SetDelegate(&owner);
    document->SetAffineTransform({2, 2, {}});
    scroller->SetDocumentView(document);
    // A document of 200 by 150 of its own units, at twice its size.
    scroller->SetDocumentBounds({0, 0, 400, 300});
    EXPECT_EQ(document->GetBounds(), (CoordRect{0, 0, 200, 150}));

    scroller->ScrollTo({190, 80});
    EXPECT_EQ(owner.changes, 1);
    // Document (100, 50) lies at content (200, 100): scroll view (10, 20), root (20, 40).
    EXPECT_EQ(item->ConvertPointToView({0, 0}, root), (CoordPoint{20, 40}));
    EXPECT_EQ(root->HitTest({25, 45}), item);
    scroller->ScrollTo({190, 80});
    EXPECT_EQ(owner.changes, 1) << "standing still is no move";

    // Room taken from the content by its owner is room the document scrolls into.
    EXPECT_EQ(scroller->GetMaxScrollPos(), (CoordPoint{300, 250}));
    scroller->GetContentView()->SetFrame({0, 0, 80, 30});
    EXPECT_EQ(scroller->GetMaxScrollPos(), (CoordPoint{320, 270}));
    EXPECT_EQ(scroller->GetVisibleDocumentRect(), (CoordRect{190, 80, 80, 30}));
    // A content that grows pulls the position back into the document.
    scroller->ScrollTo({320, 270});
    scroller->GetContentView()->SetFrame({0, 0, 100, 50});
    EXPECT_EQ(scroller->GetCurScrollPos(), (CoordPoint{300, 250}));
    scroller->SetDelegate(nullptr);
}

} // namespace
