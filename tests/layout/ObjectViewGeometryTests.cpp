// Where portal rows fall, how a button places its icon beside its label and
// grows to its text, and how far a line's stroke reaches past its frame.
#include "layout/objects/ObjectViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

TEST(PortalRowGeometry, RowsFallByRowHeightUpToTheLimit) {
    const struct {
        double y, height;
        int64_t limit;
        bool found;
        int64_t index;
        double offset;
    } cases[] = {
        {50, 20, 6, true, 2, -10}, // 2.5 rows: row 2, its top half a row above
        {0, 20, 6, true, 0, 0},    {119, 20, 6, true, 5, -19},
        {120, 20, 6, false, 0, 0}, // at the limit
        {50, 0, 6, false, 0, 0},   // no row height, no row
    };
    for (const auto& c : cases) {
        const auto row = PortalRowGeometry::RowAtPosition(c.y, c.height, c.limit);
        ASSERT_EQ(row.has_value(), c.found) << c.y;
        if (!row) continue;
        EXPECT_EQ(row->index, c.index) << c.y;
        EXPECT_DOUBLE_EQ(row->offset, c.offset) << c.y;
    }
}

TEST(PortalRowGeometry, AlternateRowsFollowTheInitialRow) {
    // From record 1 the second, fourth ... rows alternate; from record 2 the first, third ...
    for (int64_t index = 0; index < 4; ++index) {
        EXPECT_EQ(PortalRowGeometry::IsAlternateRow(1, index), index % 2 == 1) << index;
        EXPECT_EQ(PortalRowGeometry::IsAlternateRow(2, index), index % 2 == 0) << index;
    }
}

ButtonContentLayout Button(uint8_t position, int32_t align, double width = 200, double height = 30) {
    ButtonContentLayout layout;
    layout.contentWidth = width;
    layout.contentHeight = height;
    layout.iconSpacing = 4;
    layout.glyphSize = 20;
    layout.textAlign = align;
    layout.iconPosition = position;
    layout.paddingLeft = 2;
    layout.paddingTop = 1;
    return layout;
}

TEST(ButtonContentLayout, IconAndLabelArePlacedAsAPair) {
    // Icon left, centred: icon box 22, label measured at 60; the pair is 86 wide.
    int measured = 0;
    const auto placed = Button(4, 2).Arrange([&](const CoordRect& box) {
        ++measured;
        EXPECT_DOUBLE_EQ(box.width, 200 - 22 - 4);
        return CoordSize{60, 14};
    });
    EXPECT_EQ(measured, 1);
    EXPECT_DOUBLE_EQ(placed.icon.width, 22);
    EXPECT_DOUBLE_EQ(placed.icon.height, 30); // beside the label it takes the content's height
    EXPECT_DOUBLE_EQ(placed.icon.x, 2 + (200 - 86) / 2.0);
    EXPECT_DOUBLE_EQ(placed.label.x, placed.icon.x + 22 + 4);
    EXPECT_DOUBLE_EQ(placed.label.width, 60);

    // Text wider than the content: no free space, icon at the start.
    const auto wide = Button(4, 2).Arrange([](const CoordRect&) { return CoordSize{400, 14}; });
    EXPECT_DOUBLE_EQ(wide.icon.x, 2);
    EXPECT_DOUBLE_EQ(wide.label.x, 2 + 22 + 4);

    // Aligned to the end, label first for an icon on the right; left alignment measures nothing.
    const auto right = Button(5, 3).Arrange([](const CoordRect&) { return CoordSize{60, 14}; });
    EXPECT_DOUBLE_EQ(right.label.x, 2 + (200 - (174 + 22 + 4)));
    const auto start = Button(4, 1).Arrange([](const CoordRect&) -> CoordSize {
        ADD_FAILURE() << "measured";
        return {};
    });
    EXPECT_DOUBLE_EQ(start.icon.x, 2);
    // While the label is edited it is not measured.
    Button(4, 2).Arrange([](const CoordRect&) -> CoordSize {
        ADD_FAILURE() << "measured while editing";
        return {};
    }, true);
}

TEST(ButtonContentLayout, LabelOnlyAndIconOnlyFillTheContent) {
    const struct {
        uint8_t position;
        bool icon, text;
    } cases[] = {{0, false, true}, {1, true, false}, {2, true, true}, {4, true, true}};
    for (const auto& c : cases) {
        const ButtonContentLayout layout = Button(c.position, 2);
        EXPECT_EQ(layout.HasIconBlock(), c.icon) << int(c.position);
        EXPECT_EQ(layout.HasTextBlock(), c.text) << int(c.position);
    }
    for (uint8_t position : {0, 1}) {
        const auto placed = Button(position, 2).Arrange([](const CoordRect&) -> CoordSize {
            ADD_FAILURE() << "measured";
            return {};
        });
        EXPECT_DOUBLE_EQ(placed.label.width, 200);
        EXPECT_DOUBLE_EQ(placed.label.height, 30);
        EXPECT_DOUBLE_EQ(placed.icon.width, 200);
        EXPECT_DOUBLE_EQ(placed.icon.height, 30);
    }
    // Icon above, vertically centred by its measured label.
    ButtonContentLayout above = Button(2, 2, 100, 60);
    above.textVerticalAlign = 1;
    const auto placed = above.Arrange([](const CoordRect&) { return CoordSize{50, 14}; });
    EXPECT_DOUBLE_EQ(placed.icon.y, 1 + (60 - (22 + 14 + 4)) / 2.0);
    EXPECT_DOUBLE_EQ(placed.label.y, placed.icon.y + 22 + 4);
}

TEST(ButtonContentLayout, FittingToTheTextGrowsAroundTheAlignment) {
    // Designed 80 wide; the text needs 110.5 with 10 of insets, or less than designed.
    const CoordRect frame{100, 10, 80, 20};
    const struct {
        double text;
        int32_t alignment;
        bool layoutMode;
        double x, width;
    } cases[] = {
        {110.5, 1, false, 100, 121},  // left: the left edge stays
        {110.5, 3, false, 59, 121},   // right: grows to the left
        {110.5, 2, false, 79.5, 121}, // centred: grows both ways
        {110.5, 4, false, 100, 121},  // justified keeps the left edge too
        {110.5, 3, true, 100, 80},    // never in layout mode
        {30, 2, false, 100, 80},      // a short text leaves the design as it is
    };
    for (const auto& c : cases) {
        const CoordRect fitted = FitButtonWidthToText(frame, c.text, 10, frame, c.alignment, 0, c.layoutMode);
        EXPECT_DOUBLE_EQ(fitted.x, c.x) << c.alignment << " " << c.text;
        EXPECT_DOUBLE_EQ(fitted.width, c.width) << c.alignment << " " << c.text;
        EXPECT_DOUBLE_EQ(fitted.y, 10);
    }
    // A wider button goes back to its designed width around the same centre.
    const CoordRect back = FitButtonWidthToText({79.5, 10, 121, 20}, 30, 10, frame, 2, 0, false);
    EXPECT_DOUBLE_EQ(back.x, 100);
    EXPECT_DOUBLE_EQ(back.width, 80);
}

TEST(ButtonContentLayout, FittingToTheTextHeightStopsAtTheRow) {
    const CoordRect frame{100, 10, 80, 20};
    const struct {
        double text, maxBottom;
        bool layoutMode;
        double height;
    } cases[] = {
        {40.2, 1000, false, 49}, // grows down, the top stays
        {40.2, 40, false, 30},   // up to the row's bottom
        {40.2, 25, false, 20},   // never below the design, even past the row
        {5, 1000, false, 20},    // a short text leaves the design as it is
        {40.2, 1000, true, 20},  // never in layout mode
    };
    for (const auto& c : cases) {
        const CoordRect fitted = FitButtonHeightToText(frame, c.text, 8, frame, c.maxBottom, 0, c.layoutMode);
        EXPECT_DOUBLE_EQ(fitted.height, c.height) << c.text << " " << c.maxBottom;
        EXPECT_DOUBLE_EQ(fitted.y, 10);
        EXPECT_DOUBLE_EQ(fitted.width, 80);
    }
}

// A turned button grows along its label: a quarter turn makes a wider label
// a taller frame, its kept edge the one the turned label starts or ends at,
// and a taller label a wider frame on the side away from the label's top.
TEST(ButtonContentLayout, ATurnedButtonIsFittedAlongItsLabel) {
    const CoordRect upright{100, 10, 80, 20}, sideways{100, 10, 20, 80};
    const struct {
        int32_t rotation;
        int32_t alignment; // 0: fitting the height
        CoordRect expected;
    } cases[] = {
        // A quarter turn clockwise: the label reads downwards, its top faces right.
        {900, 1, {100, 10, 20, 121}},
        {900, 3, {100, -31, 20, 121}},
        {900, 2, {100, -10.5, 20, 121}},
        {900, 0, {71, 10, 49, 80}},
        // Three quarters: it reads upwards, its top faces left.
        {2700, 1, {100, -31, 20, 121}},
        {2700, 3, {100, 10, 20, 121}},
        {2700, 0, {100, 10, 49, 80}},
        // Upside down: it starts at the right and grows up, past no row.
        {1800, 1, {59, 10, 121, 20}},
        {1800, 3, {100, 10, 121, 20}},
        {1800, 0, {100, -19, 80, 49}},
    };
    for (const auto& c : cases) {
        const bool quarter = c.rotation == 900 || c.rotation == 2700;
        const CoordRect& frame = quarter ? sideways : upright;
        // The row ends 10 below the frame: only an upright label's growth meets it.
        const CoordRect fitted =
            c.alignment == 0 ? FitButtonHeightToText(frame, 40.2, 8, frame, frame.Bottom() + 10, c.rotation, false)
                             : FitButtonWidthToText(frame, 110.5, 10, frame, c.alignment, c.rotation, false);
        EXPECT_EQ(fitted, c.expected) << c.rotation << " " << c.alignment;
        // Fitting again to the same text changes nothing.
        const CoordRect again =
            c.alignment == 0
                ? FitButtonHeightToText(fitted, 40.2, 8, frame, frame.Bottom() + 10, c.rotation, false)
                : FitButtonWidthToText(fitted, 110.5, 10, frame, c.alignment, c.rotation, false);
        EXPECT_EQ(again, fitted) << c.rotation << " " << c.alignment;
    }
}

TEST(LineDisplayRect, TheStrokeReachesPastTheFrame) {
    const double r2 = std::sqrt(2.0);
    const struct {
        CoordRect block;
        double width;
        CoordRect expected;
    } cases[] = {
        // Horizontal, 4 wide: 3 more each way across, then 4 / sqrt(2) all round.
        {{10, 20, 100, 0}, 4, {10 - 4 / r2, 20 - 3 - 4 / r2, 100 + 8 / r2, 6 + 8 / r2}},
        // Width 0 counts as 1: 1 more each way across its thin side.
        {{10, 20, 100, 0}, 0, {10 - 1 / r2, 19 - 1 / r2, 100 + 2 / r2, 2 + 2 / r2}},
        // Wider than the stroke both ways: only the outset all round.
        {{0, 0, 50, 50}, 2.7, {-2 / r2, -2 / r2, 50 + 4 / r2, 50 + 4 / r2}},
    };
    for (const auto& c : cases) {
        const CoordRect r = LineDisplayRect(c.block, c.width);
        EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.width;
        EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.width;
        EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.width;
        EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.width;
    }
}

} // namespace
