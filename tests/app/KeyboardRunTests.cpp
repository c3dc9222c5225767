// The keyboard alone (samples/runs/keyboard.txt): Space opens a popover from
// its button and Escape closes it, Right rings the next segment of a button
// bar and Space presses it, Right rings the next tab and Space brings it in
// front, and the formatting bar's B makes the selected first name bold in
// the record and on the screen at once. The pictures and the file are read.
#include "AppFixture.h"

#include "dbcore/DBData.h"
#include "viewkit/IImage.h"

#include <string>

namespace {

int Red(uint32_t pixel) {
    return (pixel >> 16) & 0xFF;
}
int Green(uint32_t pixel) {
    return (pixel >> 8) & 0xFF;
}
int Blue(uint32_t pixel) {
    return pixel & 0xFF;
}

bool IsInk(uint32_t pixel) {
    return Red(pixel) < 0x60 && Green(pixel) < 0x60 && Blue(pixel) < 0x60;
}
/// The chosen segment's text, the theme's #C8553D.
bool IsChosenText(uint32_t pixel) {
    return Red(pixel) > 0xA0 && Green(pixel) < 0x80 && Blue(pixel) < 0x70;
}

int Count(const IImage& image, int left, int top, int right, int bottom, bool (*test)(uint32_t)) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += test(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

/// Ink along the edges of a box, a pixel or two inside it: a ring drawn there.
int RingInk(const IImage& image, int left, int top, int right, int bottom) {
    return Count(image, left, top, right, top + 2, IsInk) +
           Count(image, left, bottom - 2, right, bottom, IsInk) +
           Count(image, left, top, left + 2, bottom, IsInk) +
           Count(image, right - 2, top, right, bottom, IsInk);
}

using KeyboardRun = SampleRunFixture;

TEST_F(KeyboardRun, KeysOpenAndClosePopoversPressSegmentsSwitchTabsAndTheBarSetsBold) {
    ASSERT_EQ(Play("keyboard.txt"), 0);
    const char* names[] = {"keyboard-1-popover.png", "keyboard-2-closed.png", "keyboard-3-segment.png",
                           "keyboard-4-next.png",    "keyboard-5-tab.png",    "keyboard-6-web.png",
                           "keyboard-7-bold.png"};
    IImage::Ptr pictures[7];
    for (int i = 0; i < 7; ++i) {
        pictures[i] = Picture(names[i]);
        ASSERT_TRUE(pictures[i]) << names[i];
    }
    const IImage& popover = *pictures[0];
    const IImage& closed = *pictures[1];
    const IImage& segment = *pictures[2];
    const IImage& next = *pictures[3];
    const IImage& tab = *pictures[4];
    const IImage& web = *pictures[5];
    const IImage& bold = *pictures[6];

    // The popover's title "Contact Details" over the slide, gone once closed.
    EXPECT_GT(Count(popover, 70, 102, 200, 116, IsInk), 40);
    EXPECT_EQ(Count(closed, 70, 102, 200, 116, IsInk), 0);

    // The ring on the Next segment (x 260 to 360), none on Previous; pressed,
    // Next is the bar's chosen segment and the slide shows Bram Oakhollow.
    EXPECT_GT(RingInk(segment, 260, 60, 360, 86), 100);
    EXPECT_EQ(RingInk(segment, 160, 60, 260, 86), 0);
    EXPECT_EQ(Count(segment, 290, 64, 330, 82, IsChosenText), 0);
    EXPECT_GT(Count(next, 290, 64, 330, 82, IsChosenText), 20);
    EXPECT_NE(Count(segment, 40, 130, 200, 146, IsInk), Count(next, 40, 130, 200, 146, IsInk));

    // The Details tabs: the ring on Web (x 80 to 130) while Notes is in front
    // with Bram's note; then Web in front, its Website field right of x 110.
    EXPECT_GT(RingInk(tab, 80, 488, 130, 514), 80);
    EXPECT_EQ(RingInk(tab, 20, 488, 79, 514), 0);
    EXPECT_GT(Count(tab, 30, 518, 105, 532, IsInk), 20) << "the note, from the body's left";
    EXPECT_EQ(Count(web, 30, 518, 105, 532, IsInk), 0);
    EXPECT_GT(Count(web, 112, 518, 300, 532, IsInk), 20) << "the website";

    // The bar over the form (26 high): its B shows checked, unlike I; the
    // record keeps "Bram" bold, the whole of it and nothing else.
    EXPECT_NE(bold.GetPixel(288, 18) & 0xFFFFFF, bold.GetPixel(311, 18) & 0xFFFFFF);
    EXPECT_GT(Count(bold, 5, 4, 60, 20, IsInk), 10) << "the font's name";
    // Shown at once, with the field still entered after the bar moved the
    // form down: "Bram" in First Name carries more ink than the same word,
    // regular, in Full Name below it.
    const int boldInk = Count(bold, 140, 106, 179, 124, IsInk);
    const int plainInk = Count(bold, 140, 376, 179, 394, IsInk);
    EXPECT_GT(plainInk, 40) << "the full name's first word";
    EXPECT_GT(boldInk * 4, plainInk * 5) << boldInk << " against " << plainInk;
    const Quarn::DBData first = ContactData(Copy(), u"First Name", 2);
    EXPECT_EQ(first.GetAsText(), u"Bram");
    const Quarn::DBTextStyles& styles = first.GetTextStyles();
    ASSERT_EQ(styles.runs.size(), 1u);
    EXPECT_EQ(styles.runs[0].start, 0u);
    EXPECT_EQ(styles.runs[0].length, 4u);
    EXPECT_NE(styles.runs[0].face & 0x100, 0) << "bold";
}

} // namespace
