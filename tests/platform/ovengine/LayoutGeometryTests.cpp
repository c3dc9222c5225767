// Turned bounds, a group fitted to its members and an object moved with
// what lies in it: the geometry the layout edits share.
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::LayoutObjectFactory;
using Quarn::LayoutObjectStore;

// The result is the upright box around the turned rectangle, so its sides change with the angle
// while its centre stays put.
TEST(LayoutGeometry, TurnedBoundsKeepTheirCentre) {
    struct Case {
        double degrees;
        CoordRect turned;
    };
    // The centre is (100 + 20, 50 + 5) = (120, 55). A quarter turn swaps the sides to 10 by 40, so
    // the corner moves to (120 - 5, 55 - 20) = (115, 35). At 45 degrees both sides become (40 +
    // 10) / √2 = 25√2, and the corner lies half of that from the centre.
    const CoordRect rect{100, 50, 40, 10};
    const Case cases[] = {
        {0, rect},
        {90, {115, 35, 10, 40}},
        {180, rect},
        {270, {115, 35, 10, 40}},
        {-90, {115, 35, 10, 40}},
        {360, rect},
        {45,
         {120 - 12.5 * std::sqrt(2.0), 55 - 12.5 * std::sqrt(2.0), 25 * std::sqrt(2.0), 25 * std::sqrt(2.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const CoordRect turned = rect.GetRotatedBounds(c.degrees);
        // A tolerance is needed because the slanted case goes through irrational numbers.
        EXPECT_NEAR(turned.x.Value(), c.turned.x.Value(), 1e-9);
        EXPECT_NEAR(turned.y.Value(), c.turned.y.Value(), 1e-9);
        EXPECT_NEAR(turned.width.Value(), c.turned.width.Value(), 1e-9);
        EXPECT_NEAR(turned.height.Value(), c.turned.height.Value(), 1e-9);
    }
    // Four quarter turns give the rectangle back exactly.
    CoordRect turned = {10.25, 3.5, 7, 2};
    // Exact equality holds only if a quarter turn swaps the sides without rounding. Otherwise
    // objects would drift a little with every turn.
    for (int turn = 0; turn < 4; ++turn)
        turned = turned.GetRotatedBounds(90);
    EXPECT_EQ(turned, (CoordRect{10.25, 3.5, 7, 2}));
}

TEST(LayoutGeometry, AGroupFitsItsMembersAndAnOffsetMovesWhatLiesInside) {
    LayoutObjectStore store;
    LayoutObject& group = store.Add(LayoutObjectFactory::Create(LayoutObject::kGroupObject));
    group.SetBounds({0, 0, 500, 500});
    // The references are kept and used after later calls of Add, so the store must not move its
    // objects when it grows.
    const auto member = [&](int32_t type, CoordRect bounds, const LayoutObject& parent) -> LayoutObject& {
        LayoutObject& object = store.Add(LayoutObjectFactory::Create(type));
        object.SetBounds(bounds);
        object.SetParentKey(parent.GetKey());
        return object;
    };
    LayoutObject& text = member(LayoutObject::kTextObject, {20, 30, 40, 10}, group);
    // A line has no height; its edges count all the same.
    LayoutObject& line = member(LayoutObject::kLineObject, {10, 80, 100, 0}, group);
    auto& fitted = static_cast<Quarn::GroupLayoutObject&>(group);
    EXPECT_TRUE(fitted.UpdateBoundsBasedOnChildren(store));
    EXPECT_EQ(group.GetBounds(), (CoordRect{10, 30, 100, 50}));
    EXPECT_FALSE(fitted.UpdateBoundsBasedOnChildren(store)) << "already fitted";

    LayoutObject& empty = store.Add(LayoutObjectFactory::Create(LayoutObject::kGroupObject));
    empty.SetBounds({1, 2, 3, 4});
    // With no members there is nothing to fit to, so the group keeps its bounds and reports no
    // change.
    EXPECT_FALSE(static_cast<Quarn::GroupLayoutObject&>(empty).UpdateBoundsBasedOnChildren(store));
    EXPECT_EQ(empty.GetBounds(), (CoordRect{1, 2, 3, 4}));

    // Only the group is named, yet its members move by the same amount, while the unrelated empty
    // group stays where it was.
    store.Offset(group, 5, -10);
    EXPECT_EQ(group.GetBounds(), (CoordRect{15, 20, 100, 50}));
    EXPECT_EQ(text.GetBounds(), (CoordRect{25, 20, 40, 10}));
    EXPECT_EQ(line.GetBounds(), (CoordRect{15, 70, 100, 0}));
    EXPECT_EQ(empty.GetBounds(), (CoordRect{1, 2, 3, 4}));

    // Parents set into a loop: each object moves once.
    group.SetParentKey(text.GetKey());
    // The way down goes from the text to the group, then to the line and back to the text, which
    // has moved already and ends the walk.
    store.Offset(text, 1, 1);
    EXPECT_EQ(text.GetBounds(), (CoordRect{26, 21, 40, 10}));
    EXPECT_EQ(group.GetBounds(), (CoordRect{16, 21, 100, 50}));
    EXPECT_EQ(line.GetBounds(), (CoordRect{16, 71, 100, 0}));
}

} // namespace
