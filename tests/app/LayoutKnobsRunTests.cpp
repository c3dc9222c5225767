// The selection's knobs as a user sees them in samples/runs/layout-undo-knobs.txt:
// after a move, its undo and redo, a Format command, a right click and a
// Group that rebuild the layout's views, the eight knobs stand around the
// objects held selected, and nowhere else; a click on one object of the group
// selects the group. Only the written pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <string>

namespace {

int Sum(uint32_t pixel) {
    return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}

/// A knob: a small white square with a black frame (8 points a side, 5 for
/// a small selection), centred on the point. From its white middle the frame
/// lies a few pixels away on all four sides, with only white between.
bool KnobAt(const IImage& image, int cx, int cy) {
    if (Sum(image.GetPixel(cx, cy)) < 740) return false;
    const int directions[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : directions) {
        int step = 1;
        while (step <= 5 && Sum(image.GetPixel(cx + d[0] * step, cy + d[1] * step)) >= 740)
            ++step;
        if (step > 5 || Sum(image.GetPixel(cx + d[0] * step, cy + d[1] * step)) >= 200) return false;
    }
    return true;
}

struct Box {
    int x, y, width, height;
};

/// How many of the eight knobs of the rectangle stand in the picture.
int KnobsAround(const IImage& image, const Box& box) {
    const int xs[] = {box.x, box.x + box.width / 2, box.x + box.width};
    const int ys[] = {box.y, box.y + box.height / 2, box.y + box.height};
    int count = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1) count += KnobAt(image, xs[i], ys[j]) ? 1 : 0;
    return count;
}

using LayoutKnobsRun = SampleRunFixture;

TEST_F(LayoutKnobsRun, TheKnobsStandAroundTheSelectionHeldAfterEveryStepThatRebuildsTheViews) {
    ASSERT_EQ(Play("layout-undo-knobs.txt"), 0);
    // Orders where it starts and where it was dragged; Orders with Company.
    constexpr Box kOrdersBefore{140, 290, 100, 20}, kOrdersMoved{290, 290, 100, 20};
    constexpr Box kBoth{140, 140, 260, 170};
    const struct {
        const char* picture;
        Box selected;
        Box notSelected;
    } steps[] = {
        {"knobs-moved.png", kOrdersMoved, kOrdersBefore},   {"knobs-undone.png", kOrdersBefore, kOrdersMoved},
        {"knobs-redone.png", kOrdersMoved, kOrdersBefore},  {"knobs-formatted.png", kBoth, kOrdersMoved},
        {"knobs-group.png", kBoth, kOrdersMoved},           {"knobs-group-clicked.png", kBoth, kOrdersMoved},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.picture);
        const IImage::Ptr picture = Picture(step.picture);
        ASSERT_TRUE(picture);
        EXPECT_EQ(KnobsAround(*picture, step.selected), 8);
        EXPECT_EQ(KnobsAround(*picture, step.notSelected), 0);
    }

    // The way Orders was dragged along is the layout's own backdrop again:
    // nothing of it, nor of its selection's glow, stays where a step of the
    // drag had put it.
    {
        const IImage::Ptr moved = Picture("knobs-moved.png");
        ASSERT_TRUE(moved);
        const uint32_t backdrop = moved->GetPixel(100, 300) & 0xFFFFFF;
        for (int x = kOrdersBefore.x + 2; x < kOrdersMoved.x - 4; ++x)
            for (int y : {kOrdersBefore.y - 1, kOrdersBefore.y + 10})
                ASSERT_EQ(moved->GetPixel(x, y) & 0xFFFFFF, backdrop) << "at " << x << ", " << y;
    }

    // A click on a selected object that moved nothing left nothing to ask:
    // the Cancel queued for a question never came, and the window left
    // layout mode, its layout on the browse backdrop, no knob left.
    const IImage::Ptr left = Picture("knobs-left.png"), moved = Picture("knobs-moved.png");
    ASSERT_TRUE(left && moved);
    EXPECT_EQ(KnobsAround(*left, kBoth), 0);
    EXPECT_NE(left->GetPixel(900, 300) & 0xFFFFFF, moved->GetPixel(900, 300) & 0xFFFFFF)
        << "browse mode's backdrop beside the layout";
}

// samples/runs/layout-click-labels.txt: a label clicked in its middle, not
// only by its edge, is what the click selects.
TEST_F(LayoutKnobsRun, ALabelClickedInItsMiddleIsSelected) {
    ASSERT_EQ(Play("layout-click-labels.txt"), 0);
    constexpr Box kCityLabel{20, 230, 110, 20}, kPhotoGroup{440, 80, 160, 190};
    const IImage::Ptr city = Picture("labels-city.png"), photo = Picture("labels-photo.png");
    ASSERT_TRUE(city && photo);
    EXPECT_EQ(KnobsAround(*city, kCityLabel), 8);
    EXPECT_EQ(KnobsAround(*city, kPhotoGroup), 0);
    EXPECT_EQ(KnobsAround(*photo, kPhotoGroup), 8);
    EXPECT_EQ(KnobsAround(*photo, kCityLabel), 0);
}

} // namespace
