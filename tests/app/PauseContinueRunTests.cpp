// A script that pauses waits for the user, and Continue takes it on to its end:
// what its last steps do shows in the window's picture and stays in the file.
#include "AppFixture.h"

#include "viewkit/IImage.h"

namespace {

/// Text is drawn in near black; the theme's boxes and backgrounds are lighter.
bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return (pixel >> 24) > 0x80 && red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The last inked column of a rectangle of the picture; -1 when none is.
int RightmostInk(const IImage& image, int left, int top, int right, int bottom) {
    for (int x = right - 1; x >= left; --x)
        for (int y = top; y < bottom; ++y)
            if (IsInk(image.GetPixel(x, y))) return x;
    return -1;
}

class PauseContinueRun : public SampleRunFixture {};

// samples/runs/pause-continue.txt: Review First Contact pauses on Ada's record;
// Return goes on, and Company reads "Lumenforge Works (reviewed)".
TEST_F(PauseContinueRun, ContinueTakesAPausedScriptOnToItsLastStep) {
    ASSERT_EQ(Play("pause-continue.txt"), 0);
    const IImage::Ptr paused = Picture("pause-continue-1-paused.png");
    const IImage::Ptr done = Picture("pause-continue-2-done.png");
    ASSERT_TRUE(paused && done);
    // Company's box on the Contacts form: its text reaches further once the
    // script's last steps ran.
    const int before = RightmostInk(*paused, 142, 142, 398, 158);
    const int after = RightmostInk(*done, 142, 142, 398, 158);
    EXPECT_GT(before, 142) << "Company shows its name while the script waits";
    EXPECT_GT(after, before + 30) << "the script's Set Field ran after Continue";
    EXPECT_EQ(ContactText(Copy(), u"Company"), u"Lumenforge Works (reviewed)") << "and its commit";
}

// samples/runs/pause-continue-button.txt: the layout bar's Continue button
// (its text at 1233,42 once the status area shows) goes on with the script as
// Return does, and goes away with the pause.
TEST_F(PauseContinueRun, TheStatusAreasContinueButtonGoesOnToo) {
    ASSERT_EQ(Play("pause-continue-button.txt"), 0);
    const IImage::Ptr paused = Picture("pause-continue-button-1-paused.png");
    const IImage::Ptr done = Picture("pause-continue-button-2-done.png");
    ASSERT_TRUE(paused && done);
    EXPECT_GT(RightmostInk(*paused, 1205, 34, 1262, 50), 1205) << "Continue shows while the script waits";
    EXPECT_EQ(RightmostInk(*done, 1205, 34, 1262, 50), -1) << "and goes once it went on";
    EXPECT_EQ(ContactText(Copy(), u"Company"), u"Lumenforge Works (reviewed)");
}

} // namespace
