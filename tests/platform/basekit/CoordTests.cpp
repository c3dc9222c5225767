/*
 * Pins how rectangles without area behave: lines and points count in a union by their place, while
 * a null rectangle adds nothing.
 */
#include "basekit/Coord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quarn::CoordRect;

// Comparing text makes a failure print both rectangles in full.
std::string Describe(const CoordRect& r) {
    return std::to_string(double(r.x)) + "," + std::to_string(double(r.y)) + " " +
           std::to_string(double(r.width)) + "x" + std::to_string(double(r.height));
}

TEST(CoordRectUnion, ALineCountsByItsPlaceAndANeverSetRectAddsNothing) {
    // The field spans 140 to 400 by 80 to 100, and the line across runs from 100 to 300 at 200.
    // Together they span 100 to 400 by 80 to 200, which is 300x120 from 100,80.
    const CoordRect field{140, 80, 260, 20};
    const CoordRect across{100, 200, 200, 0}; // a horizontal line
    const CoordRect down{500, 40, 0, 60};     // a vertical line
    const struct {
        const char* name;
        CoordRect a, b, united;
    } kCases[] = {
        {"two areas", field, {20, 80, 110, 20}, {20, 80, 380, 20}},
        {"a field and a line below it", field, across, {100, 80, 300, 120}},
        {"a line and a field, the other way round", across, field, {100, 80, 300, 120}},
        {"two lines", across, down, {100, 40, 400, 160}},
        {"a line in a field's span", {150, 90, 50, 0}, field, field},
        {"a point", field, {420, 300, 0, 0}, {140, 80, 280, 220}},
        {"never set, then a line", CoordRect{}, across, across},
        {"a line, then never set", across, CoordRect{}, across},
        {"never set, twice", CoordRect{}, CoordRect{}, CoordRect{}},
        {"a negative extent adds nothing", field, {0, 0, -5, 10}, field},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Describe(c.a.Union(c.b)), Describe(c.united)) << c.name;
}

TEST(CoordRectUnion, OnlyTheNeverSetRectIsNull) {
    EXPECT_TRUE(CoordRect{}.IsNull());
    EXPECT_TRUE(CoordRect::kZero.IsNull());
    EXPECT_TRUE((CoordRect{10, 10, -1, 5}.IsNull()));
    // One coordinate or extent other than zero is enough to be placed: {0, 10, 0, 0} is a point,
    // empty but not null.
    for (const CoordRect& placed :
         {CoordRect{0, 0, 100, 0}, CoordRect{0, 10, 0, 0}, CoordRect{5, 5, 0, 30}}) {
        EXPECT_FALSE(placed.IsNull()) << Describe(placed);
        EXPECT_TRUE(placed.IsEmpty()) << Describe(placed) << ": no area all the same";
    }
}

} // namespace
