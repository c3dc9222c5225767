// Slide controls: the dot row, dragging a dot to reorder the slides and
// swiping between slides.
#include "layout/objects/DotLayoutObjectView.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SlideControl, SwipesMoveOneSlideAndBounceAtEitherEnd) {
    struct Case {
        const char* what;
        size_t front, count;
        bool forward;
        std::optional<size_t> target;
    };
    const Case cases[] = {
        {"second of three, next", 1, 3, true, 2},
        {"last, next: bounce, the last stays", 2, 3, true, std::nullopt},
        {"second, previous", 1, 3, false, 0},
        {"first, previous: bounce", 0, 3, false, std::nullopt},
        {"a single slide", 0, 1, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DotLayoutObjectView::SwipeTarget(c.front, c.count, c.forward), c.target) << c.what;
}

TEST(SlideControl, ADotDraggedFarEnoughTakesTheNearestPlaceWithinTheRow) {
    struct Case {
        const char* what;
        double dx;
        size_t count;
        bool locked;
        bool begins;
        size_t start, index; // index: where it lands with a step of 20
    };
    const Case cases[] = {
        {"4 units: nothing", 4, 3, false, false, 0, 0},
        {"4.9 units: still nothing", 4.9, 3, false, false, 0, 0},
        {"5 units", 5, 3, false, true, 0, 0},
        {"1.5 steps right: two places", 30, 3, false, true, 0, 2},
        {"1.5 steps left: two places", -30, 3, false, true, 2, 0},
        {"never past the last", 200, 3, false, true, 1, 2},
        {"never before the first", -200, 3, false, true, 1, 0},
        {"a locked control", 30, 3, true, false, 0, 2},
        {"a single dot", 30, 1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DotLayoutObjectView::DotDragBegins(c.dx, c.count, c.locked), c.begins) << c.what;
        EXPECT_EQ(DotLayoutObjectView::DotDragIndex(c.start, c.dx, 20, c.count), c.index) << c.what;
    }
    EXPECT_EQ(DotLayoutObjectView::DotDragIndex(1, 30, 0, 3), 1u) << "no step moves nothing";
}

TEST(SlideControl, TheDotRowIsCentredWhenItFits) {
    EXPECT_DOUBLE_EQ(double(DotLayoutObjectView::DotRowStart(100, 3, 20)), 20);
    EXPECT_DOUBLE_EQ(double(DotLayoutObjectView::DotRowStart(50, 3, 20)), 0) << "too wide: from the left";
    EXPECT_DOUBLE_EQ(double(DotLayoutObjectView::DotRowStart(60, 3, 20)), 0);
}

} // namespace
