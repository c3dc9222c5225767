// The sample's Showcase layout as a user meets it (samples/runs/showcase.txt):
// a popover opens below its button with its title and keeps what was typed
// into it as Escape closes it, a button bar's popover segment stays checked
// while its popover is open, a swipe moves the slides on and fills the next
// dot, and the check boxes and radio buttons keep their choices. A dot under
// the pointer shades darker, and the chart beside the slides draws its bars
// and shows its tip to a resting pointer.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <cstdlib>
#include <string>

namespace {

int Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
int Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
int Blue(uint32_t pixel) { return pixel & 0xFF; }

bool IsWhite(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }
/// Dark ink of text: black or near it.
bool IsInk(uint32_t pixel) { return Red(pixel) < 0x60 && Green(pixel) < 0x60 && Blue(pixel) < 0x60; }
/// The chosen segment's text, the theme's #C8553D.
bool IsChosenText(uint32_t pixel) { return Red(pixel) > 0xA0 && Green(pixel) < 0x80 && Blue(pixel) < 0x70; }
/// The front slide's dot: a strong blue.
bool IsFrontDot(uint32_t pixel) { return Blue(pixel) > 0x90 && Red(pixel) < 0x60 && Blue(pixel) > Red(pixel) + 0x50; }

/// The chart's bars' blue.
bool IsBar(uint32_t pixel) {
    return std::abs(Red(pixel) - 69) <= 2 && std::abs(Green(pixel) - 120) <= 2 && std::abs(Blue(pixel) - 191) <= 2;
}
/// The tip's pale yellow face.
bool IsTipFace(uint32_t pixel) { return Red(pixel) > 0xF0 && Green(pixel) > 0xF0 && Blue(pixel) < 0xF0 && Blue(pixel) > 0xC0; }
/// A dot under the pointer, the theme's #8FA9CF: darker than the others' light blue-grey.
bool IsHoveredDot(uint32_t pixel) {
    return std::abs(Red(pixel) - 0x8F) <= 6 && std::abs(Green(pixel) - 0xA9) <= 6 && std::abs(Blue(pixel) - 0xCF) <= 6;
}

int Count(const IImage& image, int left, int top, int right, int bottom, bool (*test)(uint32_t)) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += test(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

using ShowcaseRun = SampleRunFixture;

TEST_F(ShowcaseRun, PopoversSegmentsSlidesAndChoicesActAndKeepWhatTheUserDid) {
    ASSERT_EQ(Play("showcase.txt"), 0);
    const IImage::Ptr shown = Picture("showcase-1-shown.png");
    const IImage::Ptr popover = Picture("showcase-2-popover.png");
    const IImage::Ptr segment = Picture("showcase-3-segment.png");
    const IImage::Ptr slide = Picture("showcase-4-slide.png");
    ASSERT_TRUE(shown && popover && segment && slide);

    // The popover lies below the Details button (20,60 120 by 26), its arrow
    // rising to the button's middle, its box on the layout's background left
    // of the slides, its title in dark ink over its strip.
    EXPECT_FALSE(IsWhite(shown->GetPixel(10, 150))) << "the layout's background before";
    EXPECT_TRUE(IsWhite(popover->GetPixel(10, 150))) << "the popover's box";
    EXPECT_TRUE(IsWhite(popover->GetPixel(80, 93))) << "its arrow under the button";
    EXPECT_FALSE(IsWhite(popover->GetPixel(30, 93))) << "beside the arrow";
    EXPECT_GT(Count(*popover, 60, 100, 210, 118, IsInk), 40) << "the title";
    EXPECT_EQ(Count(*shown, 60, 100, 210, 118, IsInk), 0) << "no title before it opens";

    // The Notes segment (360 to 460) is checked while its popover is open;
    // Next (260 to 360) is not.
    EXPECT_GT(Count(*segment, 362, 62, 458, 84, IsChosenText), 20);
    EXPECT_EQ(Count(*segment, 262, 62, 358, 84, IsChosenText), 0);
    EXPECT_EQ(Count(*shown, 362, 62, 458, 84, IsChosenText), 0);

    // The dots under the slides: the first filled at first, the second once
    // the swipe moved on.
    const int dotY = 234, dotBottom = 244;
    EXPECT_GT(Count(*shown, 147, dotY, 157, dotBottom, IsFrontDot), 20);
    EXPECT_EQ(Count(*shown, 165, dotY, 175, dotBottom, IsFrontDot), 0);
    EXPECT_EQ(Count(*slide, 147, dotY, 157, dotBottom, IsFrontDot), 0);
    EXPECT_GT(Count(*slide, 165, dotY, 175, dotBottom, IsFrontDot), 20);

    // The third dot (183 to 193) under the pointer, and no other; the chart's
    // bars stand right of the slides, its tip shows only while the pointer rests.
    const IImage::Ptr dotHover = Picture("showcase-7-dot-hover.png");
    const IImage::Ptr chartTip = Picture("showcase-8-chart-tip.png");
    ASSERT_TRUE(dotHover && chartTip);
    EXPECT_GT(Count(*dotHover, 183, dotY, 193, dotBottom, IsHoveredDot), 20);
    EXPECT_EQ(Count(*dotHover, 147, dotY, 157, dotBottom, IsHoveredDot), 0);
    EXPECT_EQ(Count(*slide, 183, dotY, 193, dotBottom, IsHoveredDot), 0);
    EXPECT_GT(Count(*shown, 340, 100, 620, 260, IsBar), 500);
    EXPECT_EQ(Count(*shown, 0, 100, 330, 260, IsBar), 0);
    EXPECT_EQ(Count(*dotHover, 0, 0, int(dotHover->GetWidth()), int(dotHover->GetHeight()), IsTipFace), 0);
    EXPECT_GT(Count(*chartTip, 0, 0, int(chartTip->GetWidth()), int(chartTip->GetHeight()), IsTipFace), 500);

    // What was typed into the popover, checked and chosen is the first
    // contact's; the second one's stays as it was.
    EXPECT_EQ(ContactText(Copy(), u"Phone"), u"555-0101 ext. 9");
    // A box checked adds its value after those kept.
    EXPECT_EQ(ContactText(Copy(), u"Interests"), u"Books\rTravel\rMusic");
    EXPECT_EQ(ContactText(Copy(), u"Contact By"), u"Letter");
    EXPECT_EQ(ContactText(Copy(), u"Interests", 2), u"Gardening");
}

// samples/runs/popover-delete.txt: the record a popover is open over is
// deleted; the popover closes with it and does not stay over the next record.
TEST_F(ShowcaseRun, APopoverClosesWithTheRecordItWasOpenOver) {
    ASSERT_EQ(Play("popover-delete.txt"), 0);
    const IImage::Ptr open = Picture("popover-delete-1-open.png");
    const IImage::Ptr deleted = Picture("popover-delete-2-deleted.png");
    ASSERT_TRUE(open && deleted);
    EXPECT_TRUE(IsWhite(open->GetPixel(10, 150))) << "the popover's box";
    EXPECT_GT(Count(*open, 60, 100, 210, 118, IsInk), 40) << "its title";
    EXPECT_FALSE(IsWhite(deleted->GetPixel(10, 150))) << "the layout's background again";
    EXPECT_EQ(Count(*deleted, 60, 100, 210, 118, IsInk), 0) << "no title";
    EXPECT_EQ(ContactText(Copy(), u"Last Name").ToUTF8(), "Oakhollow") << "the first record went";
}

} // namespace
