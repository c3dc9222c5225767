/*
 * Runs ComputePlacement over a table of field rectangles against one fixed window size and area,
 * and compares the rectangle it returns edge by edge with the one expected.
 */
#include "entry/PopupWindow.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 200 x 150 window under a field at (100, 100)-(300, 120) in an area of (0, 0)-(800, 600).
TEST(PopupPlacement, FollowsTheFieldsAlignmentAndStaysInsideTheArea) {
    const RECT window{0, 0, 200, 150};
    const RECT area{0, 0, 800, 600};
    struct Case {
        const char* what;
        RECT anchor;
        int32_t justification;
        RECT expected;
    };
    // Right aligned, the right edge is 400 + 1 = 401 and the left 401 - 200 = 201. Centred, the
    // field's middle is 250, so the left edge is 250 - 100 = 150. Below a field ending at 520 the
    // window would reach 670, past 600, so its bottom goes to the field's top.
    const Case cases[] = {
        {"left aligned: one pixel past the left side, under the field", {100, 100, 300, 120}, 1, {99, 120, 299, 270}},
        {"right aligned: one pixel past the right side", {100, 100, 400, 120}, 3, {201, 120, 401, 270}},
        {"centred", {100, 100, 400, 120}, 2, {150, 120, 350, 270}},
        {"no room below: above the field", {100, 500, 300, 520}, 1, {99, 350, 299, 500}},
        {"no room below nor above: at the area's top", {100, 40, 300, 560}, 1, {99, 0, 299, 150}},
        {"wider than the space to the right: shifted left", {700, 100, 780, 120}, 1, {600, 120, 800, 270}},
        {"left of the area: moved to its left edge", {-50, 100, 100, 120}, 1, {0, 120, 200, 270}},
    };
    for (const Case& c : cases) {
        const RECT placed = ComputePlacement(window, area, c.anchor, c.justification, 1, 0);
        EXPECT_TRUE(Same(placed, c.expected))
            << c.what << ": " << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
    }
}

} // namespace
