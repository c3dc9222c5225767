// Where a popover opens beside its button: the side asked for when it fits,
// the other sides in turn, clear of web viewers, its arrow at the button.
#include "layout/objects/PopoverPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using P = PopoverPlacement;

namespace {

// Checks placement as plain arithmetic, with no window. InsetArea takes 5 off each side of the
// visible area, AnchorRect brings the button into it and may change the side, Compute picks side,
// rectangle and arrow, and SplitFrame divides the result into frame and box. A rectangle with an
// arrow is 11 longer on that axis: 300 by 200 below a button ending at 120 gives 300 by 211 at y
// 120. Centring it at 130 - 150 = -20 is pulled in to x 5.
TEST(PopoverPlacement, TheSideAskedForElseTheOthersInTurnElseTheCorner) {
    const CoordRect screen{0, 0, 800, 600};
    struct Case {
        const char* what;
        CoordRect visible;
        Quarn::CoordSize size;
        int32_t asked;
        CoordRect anchor;
        // Web viewers to keep clear of. One starting at 250 cuts a popover at y 120 to 130 high;
        // one starting at 115, above the button's lower edge at 120, leaves no room below.
        std::vector<CoordRect> obstacles;
        int32_t edge;
        CoordRect rect;
        bool noArrow;
    };
    const Case cases[] = {
        {"below fits", screen, {300, 200}, P::kBottom, {100, 100, 60, 20}, {}, P::kBottom, {5, 120, 300, 211}, false},
        {"100 above the bottom: above", screen, {300, 200}, P::kBottom, {400, 475, 60, 20}, {}, P::kTop,
         {280, 264, 300, 211}, false},
        {"neither below nor above: right", {0, 0, 800, 310}, {300, 200}, P::kBottom, {100, 150, 60, 20}, {},
         P::kRight, {160, 60, 311, 200}, false},
        {"then left", {0, 0, 800, 310}, {300, 200}, P::kBottom, {600, 150, 60, 20}, {}, P::kLeft,
         {289, 60, 311, 200}, false},
        {"nothing fits: the corner, 5 in, no arrow", {0, 0, 210, 160}, {300, 200}, P::kBottom, {80, 60, 40, 20}, {},
         P::kLeft, {5, 5, 200, 150}, true},
        // Taller than the area: clamped to it, while the arrow's side keeps its width.
        {"too tall beside the button", screen, {300, 800}, P::kRight, {100, 300, 40, 20}, {}, P::kRight,
         {140, 5, 311, 590}, false},
        {"a web viewer further down shortens it", screen, {300, 200}, P::kBottom, {100, 100, 60, 20},
         {{0, 250, 800, 100}}, P::kBottom, {5, 120, 300, 130}, false},
        {"a web viewer at the button's edge: another side", screen, {300, 200}, P::kBottom, {100, 100, 60, 20},
         {{0, 115, 190, 100}}, P::kRight, {160, 10, 311, 105}, false},
        {"origin in whole points", screen, {300, 200}, P::kBottom, {100.4, 100.3, 60, 20}, {}, P::kBottom,
         {5, 120, 300, 211}, false},
        {"no button: no arrow", screen, {300, 200}, P::kBottom, {}, {}, P::kBottom, {5, 5, 300, 200}, true},
    };
    for (const Case& c : cases) {
        const P::Result placed = P::Compute(c.size, c.asked, c.anchor, P::InsetArea(c.visible), c.obstacles);
        EXPECT_EQ(placed.edge, c.edge) << c.what;
        EXPECT_EQ(placed.noArrow, c.noArrow) << c.what;
        EXPECT_DOUBLE_EQ(double(placed.rect.x), double(c.rect.x)) << c.what;
        EXPECT_DOUBLE_EQ(double(placed.rect.y), double(c.rect.y)) << c.what;
        EXPECT_NEAR(double(placed.rect.width), double(c.rect.width), 1e-9) << c.what;
        EXPECT_NEAR(double(placed.rect.height), double(c.rect.height), 0.5) << c.what;
    }
}

// The arrow is relative to the popover: with the button's middle at 130 and the rectangle at x 5
// it sits at 125. With no button both coordinates are the negative arrow size.
TEST(PopoverPlacement, TheArrowPointsAtTheMiddleOfTheButtonItFaces) {
    const CoordRect area = P::InsetArea({0, 0, 800, 600});
    const P::Result below = P::Compute({300, 200}, P::kBottom, {100, 100, 60, 20}, area, {});
    EXPECT_EQ(below.arrow, (CoordPoint{125, -P::kArrowSize}));
    const P::Result right = P::Compute({300, 200}, P::kRight, {100, 300, 40, 20}, area, {});
    EXPECT_EQ(right.arrow, (CoordPoint{-P::kArrowSize, 310 - double(right.rect.y)}));
    const P::Result corner = P::Compute({300, 200}, P::kBottom, {}, area, {});
    EXPECT_EQ(corner.arrow, (CoordPoint{-P::kArrowSize, -P::kArrowSize}));
}

// Only a button wholly outside changes the side and shrinks to a 1 by 1 point. The area ends at
// 800 - 5 = 795, so beyond the right gives x 794, level with the button's middle at 110, opening
// to the left.
TEST(PopoverPlacement, AButtonScrolledOutGivesAPointOnTheNearestEdge) {
    const CoordRect area = P::InsetArea({0, 0, 800, 600});
    struct Case {
        const char* what;
        std::optional<CoordRect> button;
        CoordRect anchor;
        int32_t edge;
    };
    const Case cases[] = {
        {"inside", CoordRect{100, 100, 60, 20}, {100, 100, 60, 20}, P::kRight},
        {"partly out: the part inside", CoordRect{100, 0, 60, 20}, {100, 5, 60, 15}, P::kRight},
        {"above", CoordRect{100, -50, 60, 20}, {130, 5, 1, 1}, P::kBottom},
        {"below", CoordRect{100, 700, 60, 20}, {130, 594, 1, 1}, P::kTop},
        {"beyond the right", CoordRect{900, 100, 60, 20}, {794, 110, 1, 1}, P::kLeft},
        {"no button", std::nullopt, {}, P::kRight},
    };
    for (const Case& c : cases) {
        int32_t edge = P::kRight;
        EXPECT_EQ(P::AnchorRect(c.button, area, edge), c.anchor) << c.what;
        EXPECT_EQ(edge, c.edge) << c.what;
    }
}

// The box is relative to the frame. Below a button the frame starts 11 lower, so the box starts at
// -11; to its left the arrow is on the far side, so the box starts at 0 and is 11 wider.
TEST(PopoverPlacement, TheFrameLeavesTheArrowAndTheShadowToTheBox) {
    P::Result placed;
    placed.rect = {100, 120, 300, 211};
    placed.edge = P::kBottom;
    CoordRect frame, box;
    P::SplitFrame(placed, frame, box);
    EXPECT_EQ(frame, (CoordRect{100, 131, 300, 200}));
    EXPECT_EQ(box, (CoordRect{0, -P::kArrowSize, 300, 211}));
    placed.edge = P::kLeft;
    placed.rect = {100, 120, 311, 200};
    P::SplitFrame(placed, frame, box);
    EXPECT_EQ(frame, (CoordRect{100, 120, 300, 200}));
    EXPECT_EQ(box, (CoordRect{0, 0, 311, 200}));
    // A shadow reaching 4 out, moved 2 right and 3 down, widens the box.
    P::SplitFrame(placed, frame, box, 4.0, {2, 3});
    // The origin is -4 + 2 = -2 and -4 + 3 = -1; the size grows by 4 on both sides, to 311 + 8 and
    // 200 + 8.
    EXPECT_EQ(box, (CoordRect{-2, -1, 319, 208}));
    placed.noArrow = true;
    // Without an arrow the frame takes the whole rectangle, though edge is still kLeft.
    P::SplitFrame(placed, frame, box);
    EXPECT_EQ(frame, placed.rect);
}

} // namespace
