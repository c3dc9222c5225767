// A card window in a run of the program: the list's button opens the
// current contact's card, which fades in with its close button at its
// corner and goes with a click on it. Only the pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

namespace {

/// The sample's header blue, at its darkest (the gradient's end).
bool IsHeaderBlue(uint32_t pixel) {
    const int r = int(pixel >> 16 & 0xFF), b = int(pixel & 0xFF);
    return b > 100 && b - r > 40 && r < 80;
}

class DetailsCardRun : public SampleRunFixture {};

// samples/runs/details-card.txt
TEST_F(DetailsCardRun, TheListsButtonOpensACardThatFadesInAndItsCloseButtonClosesIt) {
    ASSERT_EQ(Play("details-card.txt"), 0);
    const IImage::Ptr fading = Picture("details-card-fading.png");
    const IImage::Ptr card = Picture("details-card.png");
    const IImage::Ptr closed = Picture("details-card-closed.png");
    ASSERT_TRUE(fading && card && closed);

    // The card is the front window while it shows: the card layout's width
    // with its scroll bar, far narrower than the list's window.
    EXPECT_LT(card->GetWidth(), 420);
    EXPECT_GT(card->GetWidth(), 360);
    EXPECT_EQ(fading->GetWidth(), card->GetWidth());
    EXPECT_GT(closed->GetWidth(), 700) << "the list in front again";

    // Its header shows in the theme's blue once faded in, paler while fading.
    EXPECT_TRUE(IsHeaderBlue(card->GetPixel(200, 30)));
    EXPECT_FALSE(IsHeaderBlue(fading->GetPixel(200, 30)));

    // The close button: a dark round mark in the card's top-left corner.
    int dark = 0;
    for (int y = 8; y < 25; ++y)
        for (int x = 8; x < 25; ++x) dark += (card->GetPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
    EXPECT_GT(dark, 60) << "the round button at the corner";
}

} // namespace
