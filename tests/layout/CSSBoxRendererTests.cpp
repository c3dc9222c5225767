/*
 * Checks how boxes are painted and when their cached pictures may be stretched. Most painting
 * tests fill a StyleImagedBox, let a CSSBoxRenderer draw it into a RecordingGraphics and compare
 * the operations, kept as lines of text in call order. The pixel tests draw into a RasterGraphics
 * instead and probe single pixels. Renderers hold a pointer to their box and see changes made
 * after construction, so a test may alter the box between calls, and the box must outlive its
 * renderer. The stretch tests start from styles or boxes and compare the answers of the cache
 * delegates, with no drawing at all.
 */
#include "layout/render/boxes/AbstractImageCacheEntryDelegate.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/LOWithContentsImageCacheEntryDelegate.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace Quarn;

namespace {

constexpr igColor kRed{1, 0, 0, 1};
constexpr uint32_t kOpaqueRed = 0xFFFF0000;

void SetSides(StyleImagedBox& box, const BorderSide& side) {
    box.borders.left = box.borders.right = box.borders.top = box.borders.bottom = side;
}

void SetRadii(StyleImagedBox& box, double r) {
    box.topLeftRadius = box.topRightRadius = box.bottomRightRadius = box.bottomLeftRadius = {r, r};
}

// Searching backwards from position 0 can match only at the start of a line, so this is a plain
// prefix test. The order of the recording is kept, which lets callers check what was painted
// first. Prefixes can overlap: "clip" would also collect the "clippolygon" lines, so a caller
// wanting only rectangles must pass "clip " with the space.
std::vector<std::string> LinesStartingWith(const RecordingGraphics& g, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : g.Lines())
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// The end point serves as a tag: it shows up as the last number of the recorded "lineargradient"
// line, so a test can tell which layer was painted when.
std::unique_ptr<BackgroundLayer> GradientLayer(double endY) {
    auto layer = std::make_unique<BackgroundLayer>();
    layer->gradient = std::make_unique<igGradient>();
    layer->gradient->end = {0, endY};
    return layer;
}

IImage::Ptr SolidImage(int w, int h, uint32_t pixel) {
    IImage::Ptr image = IImage::CreateWithSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, pixel);
    return image;
}

} // namespace

TEST(CSSBoxRenderer, PaintsTheColourThenLayersLastListedFirst) {
    StyleImagedBox box;
    box.rect = {0, 0, 40, 20};
    box.backgroundLayers.backgroundColor = kRed;
    box.backgroundLayers.layers.push_back(GradientLayer(1));
    box.backgroundLayers.layers.push_back(GradientLayer(2));
    RecordingGraphics g;
    CSSBoxRenderer renderer(&g, &box);
    renderer.PaintBoxRect();
    const std::vector<std::string> lines = g.Lines();
    EXPECT_EQ(lines.front(), "antialias 1");
    // A missing fill would leave this at the end of the list, and the position check further down
    // would then fail, since no index lies beyond the end.
    const auto fill = std::find(lines.begin(), lines.end(), "fillcolor 1 0 0 1");
    const auto gradients = LinesStartingWith(g, "lineargradient");
    ASSERT_EQ(gradients.size(), 2u);
    // The layer pushed second, with end 2, must be recorded first. Later operations cover earlier
    // ones, so the front of the list ends up nearest the viewer.
    EXPECT_EQ(gradients[0], "lineargradient 0 0 0 2") << "the first layer lies on top";
    EXPECT_EQ(gradients[1], "lineargradient 0 0 0 1");
    EXPECT_LT(fill - lines.begin(), std::find(lines.begin(), lines.end(), gradients[0]) - lines.begin());
    // Each saved graphics state must have been restored, or clips and colours of this box would
    // leak into whatever is painted next.
    EXPECT_EQ(g.GetStateDepth(), 0);

    // Without clearing, the red fill and both gradients of the first paint would still be in the
    // recording and spoil the two checks below.
    g.Clear();
    renderer.paintBackground = false;
    // The override has to be painted even though the background is switched off, and it must be
    // the only fill: neither the box's own red nor a layer may appear.
    renderer.useBackgroundColorOverride = true;
    renderer.backgroundColorOverride = {0, 1, 0, 1};
    renderer.PaintBoxRect();
    EXPECT_EQ(LinesStartingWith(g, "fillcolor"), std::vector<std::string>{"fillcolor 0 1 0 1"});
    EXPECT_TRUE(LinesStartingWith(g, "lineargradient").empty()) << "an override colour hides the layers";
}

TEST(CSSBoxRenderer, HairlineInsetMovesTheInnerPathOnlyWhenZoomedOutOnScreen) {
    struct Case {
        const char* what;
        double scale;
        bool print;
        bool noInset;
        const char* inner;
    };
    // With sides of 2 the plain inner path is 2 in from each edge: 40 - 4 = 36 by 20 - 4 = 16. The
    // inset adds 0.9 per edge, so 2.9 in, 40 - 5.8 = 34.2 and 20 - 5.8 = 14.2. The other rows each
    // change one condition and must fall back to the plain path.
    constexpr Case kCases[] = {
        {"zoomed out", 0.5, false, false, "roundedrect 2.9 2.9 34.2 14.2 r 0 0 0 0 0 0 0 0"},
        {"printing", 0.5, true, false, "roundedrect 2 2 36 16 r 0 0 0 0 0 0 0 0"},
        {"no inset asked", 0.5, false, true, "roundedrect 2 2 36 16 r 0 0 0 0 0 0 0 0"},
        {"full size", 1, false, false, "roundedrect 2 2 36 16 r 0 0 0 0 0 0 0 0"},
    };
    StyleImagedBox box;
    box.rect = {0, 0, 40, 20};
    SetSides(box, {kRed, 2, OVStyle::kBorderSolid});
    for (const Case& c : kCases) {
        RecordingGraphics g;
        // Scaling and print mode are set before the renderer is built, so the expectations hold
        // whether it reads them at construction or while emitting the path.
        g.SetEffectiveScaling({c.scale, c.scale});
        g.SetPrintEnvironment(c.print);
        CSSBoxRenderer renderer(&g, &box, false, c.noInset);
        g.BeginPath();
        renderer.EmitInnerPath(false);
        EXPECT_EQ(g.Lines().back(), c.inner) << c.what;
    }
}

TEST(CSSBoxRenderer, AnswersGeometryOfEllipsesRadiiShadowsAndRepetitions) {
    StyleImagedBox box;
    box.rect = {0, 0, 100, 40};
    RecordingGraphics g;
    CSSBoxRenderer renderer(&g, &box);

    box.shape = StyleImagedBox::kEllipseShape;
    // The largest rectangle inside an ellipse has the sides of its bounding box divided by the
    // root of 2: about 70.71 wide here, starting near 14.64 so that its centre stays at 50.
    const CoordRect inscribed = renderer.GetHomogeneousRect(false);
    EXPECT_NEAR(inscribed.width, 100 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(inscribed.x + inscribed.width / 2, 50, 1e-9);
    EXPECT_TRUE(renderer.HasRoundedBorderCorner());

    box.shape = 0;
    SetRadii(box, 30);
    // Two radii of 30 exceed the height of 40, which would leave -20. The result is then empty in
    // both directions, although 100 - 60 = 40 would remain across, and its origin stays at the
    // corner radius.
    EXPECT_EQ(renderer.GetHomogeneousRect(false), (CoordRect{30, 30, 0, 0})) << "radii beyond the size";
    box.topLeftRadius = box.bottomLeftRadius = {5, 5};
    box.topRightRadius = box.bottomRightRadius = {};
    box.borders.right = {kRed, 8, OVStyle::kBorderSolid};
    // Each edge moves in by the larger of its radii and its side. The right has no radii but a
    // side of 8, so the width is 100 - 5 - 8 = 87; the height is 40 - 5 - 5 = 30.
    EXPECT_EQ(renderer.GetHomogeneousRect(true), (CoordRect{5, 5, 87, 30}));

    box.repetitionBorder = {kRed, 3, OVStyle::kBorderDotted};
    box.topRightRadius = {5, 5};
    // Where the box is cut for a repetition, the repetition border stands in for the right side, 3
    // wide instead of 8, and the corner next to it turns square although a radius of 5 is set.
    renderer.rightIsRepetitionBorder = true;
    EXPECT_EQ(renderer.TopRightRadius(), CoordSize{});
    // Sides are numbered clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. The clip tests
    // below use the same numbers.
    EXPECT_EQ(renderer.GetSideBorder(1), box.repetitionBorder);
    EXPECT_EQ(renderer.EffectiveRightWidth(), 3);
    renderer.hideLeft = true;
    EXPECT_EQ(renderer.TopLeftRadius(), CoordSize{});
    EXPECT_EQ(renderer.GetSideBorder(3).style, OVStyle::kBorderNone);

    // Blur 4 needs a margin of 6: 3 + 2 + 6 + 1 = 12 out, one more in.
    const BoxShadow shadow{igColor::kBlack, -3, 2, 4, 2, false};
    // The larger offset, 3, counts regardless of its sign and on all four edges. Outwards that
    // gives 100 + 24 = 124 by 40 + 24 = 64; inwards, at 13 per edge, 100 - 26 = 74 by 40 - 26 =
    // 14.
    EXPECT_EQ(renderer.GetShadowRect(shadow, nullptr, false), (CoordRect{-12, -12, 124, 64}));
    EXPECT_EQ(renderer.GetShadowRect(shadow, nullptr, true), (CoordRect{13, 13, 74, 14}));
}

TEST(CSSBoxRenderer, ShadowMaskFillsTheFrameAroundTheBoxOrItsInterior) {
    StyleImagedBox box;
    box.rect = {0, 0, 20, 10};
    box.shadow = {igColor::kBlack, 1, 1, 0, 0, false};
    RecordingGraphics g;
    CSSBoxRenderer renderer(&g, &box);
    renderer.FillShadowMaskInBoxRect(true, nullptr);
    // The outer rectangle reaches 2 beyond the box, 1 for the offset and 1 spare, hence 20 + 4 by
    // 10 + 4. The even-odd fill is what leaves the box itself empty: a point inside both outlines
    // counts as outside.
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"beginpath", "addrect -2 -2 24 14",
                                                   "roundedrect 0 0 20 10 r 0 0 0 0 0 0 0 0", "closepath",
                                                   "fillcolor 0 0 0 1", "eofillpath"}));
    g.Clear();
    renderer.FillShadowMaskInRect({5, 5, 4, 4}, false, nullptr);
    // For the interior the rounded path follows the start of the path directly, with no outer
    // rectangle before it, and it uses the rectangle passed in, not the box's.
    EXPECT_EQ(g.Lines()[1], "roundedrect 5 5 4 4 r 0 0 0 0 0 0 0 0");
}

TEST(CSSBoxRenderer, EqualSidesStrokeOnceAndDifferentSidesAreClippedEachToItsShare) {
    struct Case {
        const char* what;
        double radius;
        bool differ;
        const char* clipOp;
        size_t clips;
        size_t strokes;
    };
    // The strokes column counts outlines, not "strokepath" lines: the last row expects 4 * 4 = 16
    // lines, because each of its four clipped passes draws four edges. The trailing space in its
    // "clip " keeps polygon clips out of the count.
    constexpr Case kCases[] = {
        {"equal rounded", 6, false, "clippolygon", 0, 1},
        {"differing rounded", 6, true, "clippolygon", 4, 4},
        {"differing square", 0, true, "clip ", 4, 4},
    };
    for (const Case& c : kCases) {
        StyleImagedBox box;
        box.rect = {0, 0, 60, 40};
        SetRadii(box, c.radius);
        SetSides(box, {kRed, 2, OVStyle::kBorderDashed});
        // One side of another colour is enough to give up the single stroke; the three sides that
        // still match are then clipped and stroked separately too.
        if (c.differ) box.borders.left.color = {0, 0, 1, 1};
        RecordingGraphics g;
        CSSBoxRenderer renderer(&g, &box);
        renderer.PaintBorders();
        EXPECT_EQ(LinesStartingWith(g, c.clipOp).size(), c.clips) << c.what;
        // Rounded boxes stroke the whole outline; square ones each edge as a line.
        const size_t perStroke = c.radius > 0 ? 1 : 4;
        EXPECT_EQ(LinesStartingWith(g, "strokepath").size(), c.strokes * perStroke) << c.what;
        EXPECT_EQ(g.GetStateDepth(), 0);
    }
}

TEST(CSSBoxRenderer, SideClipsRunAlongTheCornerDiagonals) {
    StyleImagedBox box;
    box.rect = {0, 0, 40, 20};
    RecordingGraphics g;
    CSSBoxRenderer renderer(&g, &box);
    renderer.ClipToSideRange(0, 0);
    // l = 10, H = 10000: outer top-left and top-right, inner top-right and top-left.
    EXPECT_EQ(g.Lines().back(), "clippolygon -10000 -10000 10040 -10000 30 10 10 10");
    // A range may wrap past 3: from 1 to 0 it covers 1, 2, 3 and 0. No diagonal is left to cut
    // along, so the plain box rectangle is used.
    renderer.ClipToSideRange(1, 0);
    EXPECT_EQ(g.Lines().back(), "clip 0 0 40 20") << "all four sides";
    renderer.ClipToLoneSide(2);
    // The clip for a side without neighbours starts at half the height, y = 10, and runs 10 beyond
    // the box to the left, the right and below, so its ends are cut straight, not slanted.
    EXPECT_EQ(g.Lines().back(), "clippolygon -10 10 50 10 50 30 -10 30");
    box.borders.top = {kRed, 3, OVStyle::kBorderSolid};
    box.borders.bottom = {kRed, 5, OVStyle::kBorderSolid};
    box.borders.left = {kRed, 2, OVStyle::kBorderSolid};
    renderer.ClipToStraightSide(3);
    // The left side starts below the top side of 3 and ends above the bottom side of 5: 20 - 3 - 5
    // = 12 high.
    EXPECT_EQ(g.Lines().back(), "clip 0 3 2 12") << "corners belong to the top and bottom";
    renderer.cornersToHorizontalSides = false;
    renderer.ClipToStraightSide(2);
    // With the flag off the corners go to the vertical sides. The bottom starts after the left
    // side of 2 and is 40 - 2 = 38 long, as the right side has no width.
    EXPECT_EQ(g.Lines().back(), "clip 2 15 38 5");
}

TEST(CSSBoxRenderer, FocusRingAndBorderImageReplaceTheStyledSides) {
    StyleImagedBox box;
    box.rect = {0, 0, 20, 20};
    box.backgroundLayers.backgroundColor = {0, 0, 0, 0};
    SetSides(box, {kRed, 4, OVStyle::kBorderSolid});
    RecordingGraphics g;
    CSSBoxRenderer renderer(&g, &box);
    renderer.paintBorders = false;
    renderer.paintFocusRing = true;
    renderer.PaintBoxRect();
    const auto fills = LinesStartingWith(g, "fillcolor");
    // Stops the test here if nothing was filled, because front() on an empty list is undefined.
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front(), "fillcolor 1 1 1 1") << "a white ring under the dots";
    EXPECT_EQ(LinesStartingWith(g, "strokecolor").back(), "strokecolor 0 0 0 1");
    // Inset by 1 on each edge, 20 - 2 = 18 remains. Had the styled sides of 4 been used, the inner
    // path would start at 4 and measure 12.
    EXPECT_NE(std::find(g.Lines().begin(), g.Lines().end(), "roundedrect 1 1 18 18 r 0 0 0 0 0 0 0 0"),
              g.Lines().end())
        << "the ring is one unit wide whatever the sides say";
    // The outline flag must be off once painting is over. Left on, it would give each side a
    // stroke of one unit in later calls, as the inset test further down shows.
    EXPECT_FALSE(renderer.forcedOutline);

    g.Clear();
    box.borders.borderImage.picture = IImage::CreateWithSize(9, 9);
    renderer.paintFocusRing = false;
    renderer.paintBorders = true;
    renderer.PaintBorders();
    // Comparing the whole recording proves that the picture is drawn once and that none of the
    // four solid sides is stroked as well.
    EXPECT_EQ(g.Lines(), std::vector<std::string>{"imagedbox 0 0 20 20 9x9"});
}

// The widths the renderer takes from a border set and whether it has
// anything to draw: none and hidden sides take no width unless a border
// picture replaces them.
TEST(BoxBorderSetTest, WidthsAndVisibilityFollowStyleAndBorderPicture) {
    struct Case {
        const char* name;
        int32_t style;
        double width;
        bool picture;
        float usedWidth;
        bool visible;
    };
    // Used width and visibility are separate answers, so neither may be derived from the other: a
    // hidden side of 3 takes no width yet counts as visible. With a picture the style no longer
    // matters, and the set width is used as it stands.
    const Case kCases[] = {
        {"default: style none, width 1", OVStyle::kBorderNone, 1, false, 0, false},
        {"hidden, width 3", OVStyle::kBorderHidden, 3, false, 0, true},
        {"solid, width 3", OVStyle::kBorderSolid, 3, false, 3, true},
        {"solid, width 0", OVStyle::kBorderSolid, 0, false, 0, false},
        {"none with a picture", OVStyle::kBorderNone, 2, true, 2, true},
        {"hidden with a picture", OVStyle::kBorderHidden, 4, true, 4, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BoxBorderSet set;
        if (c.picture) set.borderImage.picture = IImage::CreateWithSize(9, 9);
        for (BorderSide* side : {&set.left, &set.right, &set.top, &set.bottom}) {
            side->style = c.style;
            side->width = c.width;
        }
        EXPECT_EQ(set.LeftWidth(), c.usedWidth);
        EXPECT_EQ(set.RightWidth(), c.usedWidth);
        EXPECT_EQ(set.TopWidth(), c.usedWidth);
        EXPECT_EQ(set.BottomWidth(), c.usedWidth);
        EXPECT_EQ(set.HasVisibleBorder(), c.visible);
    }
    // One visible side is enough, whichever it is.
    BoxBorderSet oneSide;
    oneSide.bottom = {{0, 0, 0, 1}, 2, OVStyle::kBorderDotted};
    EXPECT_TRUE(oneSide.HasVisibleBorder());
    EXPECT_EQ(oneSide.LeftWidth(), 0);
    EXPECT_EQ(oneSide.BottomWidth(), 2);
}

// When a cached picture of a box may be stretched to another size: its
// background must keep its look along the stretch, and so must every side.
TEST(ImageCacheStretch, BackgroundsAndSidesThatKeepTheirLookMayStretch) {
    using Delegate = AbstractImageCacheEntryDelegate;
    const OVStyle::Color blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    const auto gradient = [&](double angle) {
        OVStyle::Image image;
        image.type = OVStyle::kGradientImage;
        image.gradient = OVStyle::Gradient::Linear(angle, {{blue, 0}, {white, 1}});
        return std::vector{image};
    };
    // Style and width are written together because the border answer depends on both: solid with
    // width 0 is refused below, while none with width 0 is accepted.
    const auto allSides = [](OVStyle& style, int32_t borderStyle, double width) {
        for (auto [s, w] : {std::pair{OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth},
                            {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth},
                            {OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth},
                            {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth}}) {
            style.Set(s, borderStyle);
            style.Set(w, OVStyle::Length::Pixels(width));
        }
    };
    struct Case {
        const char* name;
        std::function<void(OVStyle&)> make;
        int32_t direction;
        bool background, borders;
    };
    // Direction 0 by itself does not forbid a stretch: the plain colour gets 0 and may stretch,
    // the 45 degree gradient gets 0 and may not. Gradients at 0 and 180 degrees share direction 1,
    // the one at 90 degrees gets 2. The last row shows that a fill effect blocks the sides while
    // leaving the background answer alone.
    const Case kCases[] = {
        {"a colour and solid sides",
         [&](OVStyle& s) {
             s.Set(OVStyle::kBackgroundColor, blue);
             allSides(s, OVStyle::kBorderSolid, 1);
         },
         0, true, true},
        {"a gradient at 45 degrees", [&](OVStyle& s) { s.Set(OVStyle::kBackgroundImage, gradient(45)); }, 0,
         false, true},
        {"a gradient at 180 degrees", [&](OVStyle& s) { s.Set(OVStyle::kBackgroundImage, gradient(180)); }, 1,
         true, true},
        {"a gradient at 0 degrees", [&](OVStyle& s) { s.Set(OVStyle::kBackgroundImage, gradient(0)); }, 1,
         true, true},
        {"a gradient at 90 degrees", [&](OVStyle& s) { s.Set(OVStyle::kBackgroundImage, gradient(90)); }, 2,
         true, true},
        {"solid sides of no width", [&](OVStyle& s) { allSides(s, OVStyle::kBorderSolid, 0); }, 0, true,
         false},
        {"sides of style none and no width", [&](OVStyle& s) { allSides(s, OVStyle::kBorderNone, 0); }, 0,
         true, true},
        {"one dashed side",
         [&](OVStyle& s) {
             allSides(s, OVStyle::kBorderSolid, 1);
             s.Set(OVStyle::kBorderLeftStyle, int32_t(OVStyle::kBorderDashed));
         },
         0, true, false},
        {"dotted sides", [&](OVStyle& s) { allSides(s, OVStyle::kBorderDotted, 2); }, 0, true, false},
        {"fill effect 4", [&](OVStyle& s) { s.Set(OVStyle::kFillEffect, 4); }, 0, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ObjectStyle style(OVStyle::kField);
        c.make(style.GetOwnStyle());
        const StyleConverter converter({0, 0, 100, 40}, &style, OVStyle::kSelf, OVStyle::kNormal);
        EXPECT_EQ(Delegate::GetStretchDirection(converter), c.direction);
        EXPECT_EQ(Delegate::CanStretchBackground(converter), c.background);
        EXPECT_EQ(Delegate::CanStretchBorders(converter), c.borders);
        EXPECT_FALSE(Delegate::HasBorderImageBackground(converter));
    }
}

// The bands a stretch leaves alone: per side the wider of its corners' radii
// and its stroke as the painter draws it, rounded down.
TEST(ImageCacheStretch, InsetsKeepTheCornersAndStrokesOfEverySide) {
    using Insets = AbstractImageCacheEntryDelegate::StretchInsets;
    const auto solid = [](double width) { return BorderSide{{0, 0, 0, 1}, width, OVStyle::kBorderSolid}; };
    struct Case {
        const char* name;
        std::function<void(StyleImagedBox&, CSSBoxRenderer&)> make;
        Insets insets;
    };
    // Insets are listed top, right, bottom, left. Left and right look at the horizontal radii, top
    // and bottom at the vertical ones: a corner of {9, 2} with sides of 3.7 gives max(9, 3.7) = 9
    // on the left, but max(2, 3.7) = 3.7, rounded down to 3, at the top. With the top open, left
    // and right still keep 5 because of their bottom corners.
    const Case kCases[] = {
        {"solid 1-unit sides, square corners",
         [&](StyleImagedBox& b, CSSBoxRenderer&) {
             b.borders.left = b.borders.right = b.borders.top = b.borders.bottom = solid(1);
         },
         {1, 1, 1, 1}},
        {"round corners wider than the sides",
         [&](StyleImagedBox& b, CSSBoxRenderer&) {
             b.borders.left = b.borders.right = b.borders.top = b.borders.bottom = solid(2.5);
             b.topLeftRadius = b.topRightRadius = b.bottomRightRadius = b.bottomLeftRadius = {6, 4};
         },
         {4, 6, 4, 6}},
        {"sides wider than one corner, rounded down",
         [&](StyleImagedBox& b, CSSBoxRenderer&) {
             b.borders.left = b.borders.right = b.borders.top = b.borders.bottom = solid(3.7);
             b.topLeftRadius = {9, 2};
         },
         {3, 3, 3, 9}},
        {"a hidden side takes no width",
         [&](StyleImagedBox& b, CSSBoxRenderer&) {
             b.borders.top = {{0, 0, 0, 1}, 4, OVStyle::kBorderHidden};
             b.borders.bottom = solid(2);
         },
         {0, 0, 2, 0}},
        {"a forced outline strokes every side",
         [&](StyleImagedBox&, CSSBoxRenderer& painter) { painter.forcedOutline = true; },
         {1, 1, 1, 1}},
        {"an open top has neither stroke nor the corners beside it",
         [&](StyleImagedBox& b, CSSBoxRenderer& painter) {
             b.borders.left = b.borders.right = b.borders.top = b.borders.bottom = solid(3);
             b.topLeftRadius = b.topRightRadius = b.bottomRightRadius = b.bottomLeftRadius = {5, 5};
             painter.hideTop = true;
         },
         {0, 5, 5, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StyleImagedBox box;
        // The insets follow from the box and the painter's flags alone, so the painter gets no
        // graphics. It is built before the case runs because some cases set flags on it.
        CSSBoxRenderer painter(nullptr, &box);
        c.make(box, painter);
        const Insets insets = AbstractImageCacheEntryDelegate::ComputeStretchInsets(painter);
        EXPECT_EQ(insets.top, c.insets.top);
        EXPECT_EQ(insets.right, c.insets.right);
        EXPECT_EQ(insets.bottom, c.insets.bottom);
        EXPECT_EQ(insets.left, c.insets.left);
    }
}

// A box with a contents area stretches only when its own fill and its
// contents' fill both keep their look along the stretch, and so do the
// sides of both.
TEST(ImageCacheStretch, ABoxAndItsContentsStretchTogetherOrNotAtAll) {
    using Delegate = LOWithContentsImageCacheEntryDelegate;
    const OVStyle::Color blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    const auto colour = [&](OVStyle& s) { s.Set(OVStyle::kBackgroundColor, blue); };
    const auto gradient = [&](double angle) {
        // The angle is captured by value because the returned function outlives this call and its
        // parameter. The colours may be captured by reference, as they live as long as the test
        // body.
        return [&, angle](OVStyle& s) {
            OVStyle::Image image;
            image.type = OVStyle::kGradientImage;
            image.gradient = OVStyle::Gradient::Linear(angle, {{blue, 0}, {white, 1}});
            s.Set(OVStyle::kBackgroundImage, std::vector{image});
        };
    };
    const auto nothing = [](OVStyle&) {};
    const auto dashed = [](OVStyle& s) {
        s.Set(OVStyle::kBorderLeftStyle, int32_t(OVStyle::kBorderDashed));
        s.Set(OVStyle::kBorderLeftWidth, OVStyle::Length::Pixels(1));
    };
    struct Case {
        const char* name;
        std::function<void(OVStyle&)> own, contents;
        bool background, borders;
    };
    // The answer for the pair is stricter than for a box alone: a gradient at 90 degrees may
    // stretch by itself in the test above, but not as the contents of a plain box here. Two
    // gradients pass when they run along one axis, even in opposite directions.
    const Case kCases[] = {
        {"both plain", colour, nothing, true, true},
        {"a colour over a gradient at 180 degrees", colour, gradient(180), true, true},
        {"a gradient at 0 degrees over a colour", gradient(0), colour, true, true},
        {"two gradients along the same axis", gradient(0), gradient(180), true, true},
        {"a colour over a gradient at 90 degrees", colour, gradient(90), false, true},
        {"a gradient at 45 degrees over a colour", gradient(45), colour, false, true},
        {"dashed contents", colour, dashed, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ObjectStyle own(OVStyle::kField), contents(OVStyle::kField);
        c.own(own.GetOwnStyle());
        c.contents(contents.GetOwnStyle());
        const StyleConverter a({0, 0, 100, 40}, &own, OVStyle::kSelf, OVStyle::kNormal);
        const StyleConverter b({0, 0, 100, 40}, &contents, OVStyle::kSelf, OVStyle::kNormal);
        EXPECT_EQ(Delegate::CanStretchBackground(a, b), c.background);
        EXPECT_EQ(Delegate::CanStretchBorders(a, b), c.borders);
    }
}

TEST(BorderDashes, StyledLinesCentreTheirDotsAndPathsFitWholePeriods) {
    struct Case {
        int32_t style;
        float width;
        double length;
        const char* dash;
    };
    // A dot is as long as the line is wide, a dash three times that, with gaps of equal length; r
    // is the rest and n the number of whole segments. In the last row 40 = 3 * 12 + 4, and phase
    // 10 leaves 2 of the first dash: 0 to 2, 14 to 26 and 38 to 40, the same from both ends.
    constexpr Case kCases[] = {
        {OVStyle::kBorderDotted, 3, 10, "dash 3 3 phase 2"}, // r 1, n 3
        {OVStyle::kBorderDotted, 3, 12, "dash 3 3 phase 1"}, // r 0, n 4 even: b / 2
        {OVStyle::kBorderDotted, 1, 7, "dash 1 1 phase 0"},  // single-unit dots need no phase
        {OVStyle::kBorderDashed, 2, 40, "dash 6 6 phase 1"}, // r 4, n 6 even: (6 - 4) / 2
        {OVStyle::kBorderDashed, 4, 40, "dash 12 12 phase 10"},
    };
    for (const Case& c : kCases) {
        RecordingGraphics g;
        StrokeStyledLine(g, c.style, kRed, {0, 0}, {c.length, 0}, false, c.width);
        const auto dashes = LinesStartingWith(g, "dash");
        ASSERT_EQ(dashes.size(), 1u) << c.length;
        EXPECT_EQ(dashes[0], c.dash) << c.length;
    }

    RecordingGraphics g;
    // The period is a dot of 2 plus a gap of 2, so two of them need 8 and a path of 7 is too
    // short.
    SetPathDash(g, OVStyle::kBorderDotted, 2, 7);
    EXPECT_TRUE(g.Lines().empty()) << "shorter than two periods stays solid";
    // The dash stays 3 and the gap absorbs the rest: 15 holds two whole periods of 6, each is
    // widened to 7.5, and 7.5 - 3 = 4.5.
    SetPathDash(g, OVStyle::kBorderDashed, 1, 15);
    EXPECT_EQ(g.Lines().back(), "dash 3 4.5 phase 0");
    // Here the dot is adjusted as well as the gap: 20 / 11 = 1.81818, eleven equal pieces in place
    // of ten of 2.
    ComputeBorderDashLayout(g, OVStyle::kBorderDotted, 2, 20, 1, true);
    EXPECT_EQ(g.Lines().back(), "dash 1.81818 1.81818 phase 1");
}

namespace {

// Paints a 40 unit box with 4 unit red sides of one style at 10, 10.
IImage::Ptr PaintSides(int32_t style, double radius = 0) {
    IImage::Ptr image = IImage::CreateWithSize(60, 60);
    RasterGraphics g(image.get());
    StyleImagedBox box;
    box.rect = {10, 10, 40, 40};
    // A clear background lets the callers tell unpainted pixels by their zero alpha.
    box.backgroundLayers.backgroundColor = {0, 0, 0, 0};
    SetSides(box, {kRed, 4, style});
    SetRadii(box, radius);
    CSSBoxRenderer renderer(&g, &box);
    renderer.PaintBoxRect();
    g.GetImage();
    return image;
}

// Pixels hold alpha in the top byte and red in the next one, so 0xFFFF0000 gives 255.
uint32_t Red(uint32_t pixel) {
    return (pixel >> 16) & 0xFF;
}

} // namespace

TEST(CSSBoxRendererPixels, EveryBorderStyleIsPaintedAsItShouldLook) {
    struct Probe {
        int x, y;
        int red; // expected red channel; -1: clear
    };
    struct Case {
        const char* what;
        int32_t style;
        std::vector<Probe> probes;
    };
    // The box covers 10 to 50 and its sides are 4 wide, so 12 and 47 lie within the bands and 15
    // just past the top one. Inset halves the red of the top and left sides to 128, outset that of
    // the bottom and right. The dash phase of 10 is the one computed for width 4 and length 40 in
    // the dash test above.
    const Case cases[] = {
        {"none", OVStyle::kBorderNone, {{30, 12, -1}, {12, 30, -1}}},
        {"solid",
         OVStyle::kBorderSolid,
         {{30, 12, 255}, {12, 30, 255}, {47, 30, 255}, {30, 30, -1}, {30, 15, -1}}},
        {"double", OVStyle::kBorderDouble, {{30, 12, 255}, {30, 47, 255}}},
        {"groove", OVStyle::kBorderGroove, {{30, 12, 255}, {47, 30, 255}}},
        {"ridge", OVStyle::kBorderRidge, {{12, 30, 255}, {30, 47, 255}}},
        {"inset", OVStyle::kBorderInset, {{30, 12, 128}, {12, 30, 128}, {30, 47, 255}, {47, 30, 255}}},
        {"outset", OVStyle::kBorderOutset, {{30, 12, 255}, {12, 30, 255}, {30, 47, 128}, {47, 30, 128}}},
        // Dots of 4 start 2 into the pattern along the 40 unit top edge: dots at 16, 24, 32 ...
        {"dotted",
         OVStyle::kBorderDotted,
         {{11, 11, 255}, {17, 12, 255}, {21, 12, -1}, {26, 12, 255}, {30, 12, -1}}},
        // Dashes of 12 start 10 into the pattern: 10..12, a gap to 24, a dash to 36.
        {"dashed", OVStyle::kBorderDashed, {{18, 12, -1}, {30, 12, 255}, {40, 12, -1}, {12, 30, 255}}},
    };
    for (const Case& c : cases) {
        const IImage::Ptr image = PaintSides(c.style);
        for (const Probe& p : c.probes) {
            const uint32_t pixel = image->GetPixel(p.x, p.y);
            if (p.red < 0)
                EXPECT_EQ(pixel >> 24, 0u) << c.what << " at " << p.x << "," << p.y;
            else
                EXPECT_NEAR(int(Red(pixel)), p.red, 2) << c.what << " at " << p.x << "," << p.y;
        }
        EXPECT_EQ(image->GetPixel(30, 30), 0u) << c.what << ": the inside stays clear";
    }
}

TEST(CSSBoxRendererPixels, DotsFollowRoundedSidesInsideTheRing) {
    const IImage::Ptr image = PaintSides(OVStyle::kBorderDotted, 10);
    int painted = 0, clear = 0;
    // Only 20 to 40 is straight on the top edge: the corners of radius 10 take 10 to 20 and 40 to
    // 50. More than half alpha counts as painted, so pixels touched lightly by smoothing count as
    // gaps.
    for (int x = 20; x < 40; ++x)
        (image->GetPixel(x, 12) >> 24) > 128 ? ++painted : ++clear;
    EXPECT_GT(painted, 4) << "dots along the straight top";
    EXPECT_GT(clear, 4) << "gaps between them";
    // Along the top-left arc, at 45 degrees just inside the outline.
    const double c = 20 - 10 * std::sqrt(0.5) + 1.2;
    // The point lies near 14.1 on both axes. A 3 by 3 neighbourhood is searched, and one painted
    // pixel suffices, because a dot need not be centred exactly there.
    bool arcPainted = false;
    for (int dy = -1; dy <= 1 && !arcPainted; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            arcPainted = arcPainted || (image->GetPixel(int(c) + dx, int(c) + dy) >> 24) > 128;
    EXPECT_TRUE(arcPainted) << "the dotted stroke follows the corner";
    // This pixel is about 12 from the corner's centre at (20, 20), beyond the radius of 10. With
    // square corners the same pixel is painted, as the dotted case above expects.
    EXPECT_EQ(image->GetPixel(11, 11) >> 24, 0u) << "nothing outside the rounded corner";
}

TEST(CSSBoxRendererPixels, BackgroundsFillTheInnerPathAndPictureLayersTile) {
    RasterGraphics g(60, 40);
    StyleImagedBox box;
    box.rect = {0, 0, 60, 40};
    box.backgroundLayers.backgroundColor = {0, 0, 1, 1};
    auto layer = std::make_unique<BackgroundLayer>();
    layer->image = SolidImage(10, 10, kOpaqueRed);
    layer->size = {10, 10};
    layer->originRect = box.rect;
    layer->clipRect = box.rect;
    layer->repeatY = OVStyle::kNoRepeat;
    box.backgroundLayers.layers.push_back(std::move(layer));
    CSSBoxRenderer renderer(&g, &box);
    renderer.PaintBoxRect();
    const IImage* image = g.GetImage();
    EXPECT_EQ(image->GetPixel(5, 5), kOpaqueRed);
    // The tile is 10 wide, so x = 55 lies in the sixth copy; y = 25 is below the only row, where
    // the blue has to show.
    EXPECT_EQ(image->GetPixel(55, 5), kOpaqueRed) << "repeats across";
    EXPECT_EQ(image->GetPixel(5, 25), 0xFF0000FFu) << "not down: the colour shows";

    // Space repeat: 60 / 25 fits two tiles, spaced 10 apart, from the left edge.
    RecordingGraphics rec;
    box.backgroundLayers.layers[0]->size = {25, 25};
    box.backgroundLayers.layers[0]->position = {7, 0};
    box.backgroundLayers.layers[0]->repeatX = OVStyle::kRepeatSpace;
    // A renderer is tied to the graphics it was given, so recording the same box takes a second
    // one.
    CSSBoxRenderer recorder(&rec, &box);
    recorder.PaintBackgroundLayer(*box.backgroundLayers.layers[0]);
    // The leftover is 60 - 2 * 25 = 10, so tiles repeat every 35, and the set position of 7 has no
    // effect across. The gap becomes part of the source: 10 pixels on 25 units is 0.4 per unit, so
    // 10 units add 4 pixels and the source is 14 wide for a picture of 10.
    EXPECT_EQ(LinesStartingWith(rec, "tiledimage"),
              std::vector<std::string>{"tiledimage 0 0 60 25 src 0 0 14 10 tile 0 0 35 25 10x10"});
}
