/*
 * Checks unit conversion, the cap on lengths and grid snapping against tables of worked cases. The
 * clamp and snap helpers change their argument in place, so each case starts from a fresh value.
 * The first two tests call the arithmetic directly, while the last goes through a window, whose
 * grid flag and the Alt key decide whether that arithmetic is applied.
 */
#include "LayoutModeFixture.h"

#include "headless/HostState.h"
#include "ui/dialogs/LayoutUnits.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordPoint;

TEST(LayoutUnits, LengthsConvertAndStopAtTheLargestCoordinate) {
    struct Case {
        int32_t units;
        double points, shown, capped;
    };
    // The cap is 31999 points expressed in the ruler's unit: 36000 points read 500 in unit 0 and
    // stop at 31999 / 72 = 444.43. Unit 7 is neither converted nor capped.
    const Case cases[] = {
        {0, 72, 1, 1},
        {1, 72, 2.54, 2.54},
        {2, 72, 72, 72},
        {0, 36000, 500, 444.43055555555554},
        {1, 40000, 40000 / 72.0 * 2.54, 1128.8536111111111},
        {2, 40000, 40000, 31999},
        {7, 40000, 40000, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "units " << c.units << ", points " << c.points);
        double length = ConvertPointsToRulerUnits(c.points, c.units);
        EXPECT_DOUBLE_EQ(length, c.shown);
        EXPECT_NEAR(ConvertRulerUnitsToPoints(length, c.units), c.points, 1e-9);
        ClampToMaxLayoutExtent(c.units, length);
        EXPECT_NEAR(length, c.capped, 1e-9);
    }
}

TEST(LayoutUnits, OffsetsSnapToTheNearestLineHowEverFar) {
    struct Case {
        CoordPoint origin;
        int32_t spacing;
        CoordPoint point, snapped;
    };
    // Halves round away from the origin: 44 lies 6 below origin 50, half a step of 12, and goes to
    // 38. Spacing 0 or 1 leaves the point alone.
    const Case cases[] = {
        {{0, 0}, 12, {5, 6}, {0, 12}},
        {{0, 0}, 12, {-6, 17}, {-12, 12}},
        {{100, 50}, 12, {105, 44}, {100, 38}},
        {{0, 0}, 1, {5, 6}, {5, 6}},
        {{0, 0}, 0, {5, 6}, {5, 6}},
        // Far offsets keep their side of the origin and stay on the layout.
        {{0, 0}, 12, {32000, -32000}, {31999, -31999}},
        {{100, 0}, 12, {32000, 32766}, {31996, 31999}},
        {{0, 0}, 12, {1e12, -1e12}, {31999, -31999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point.x << ", " << c.point.y << " by " << c.spacing);
        CoordPoint point = c.point;
        SnapOffsetToGrid(c.origin, c.spacing, point);
        EXPECT_EQ(point, c.snapped);
    }
}

class LayoutGridSnap : public LayoutModeFixture {
protected:
    void TearDown() override {
        // The key state is static, so an Alt left down would reach later tests.
        Testing::KeyState::Reset();
        LayoutModeFixture::TearDown();
    }
};

TEST_F(LayoutGridSnap, OnlyTheWindowsSnapFlagWithoutAltSnaps) {
    Window()->SetGridSpacing(12, 4);
    struct Case {
        bool snapping, alt;
        CoordPoint snapped;
    };
    const Case cases[] = {{true, false, {0, 12}}, {true, true, {5, 6}}, {false, false, {5, 6}}};
    for (const Case& c : cases) {
        Window()->SetGridFlag(2, c.snapping);
        Testing::KeyState::SetDown(0x12, c.alt);
        CoordPoint point{5, 6};
        SnapPointToGrid(*Window(), {0, 0}, point);
        EXPECT_EQ(point, c.snapped) << "snapping " << c.snapping << ", alt " << c.alt;
    }
}

} // namespace
