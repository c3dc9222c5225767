// samples/runs/no-access.txt: the sample's Viewer account logs in to the
// protected copy and goes to the Contact List, which its privilege set keeps
// from it: the window shows the layout's "<No access>" message over a grey
// veil and none of the list's records; Ctrl+L is refused.
#include "AppFixture.h"
#include "PictureProbes.h"

#include <cstdlib>

namespace {

/// The veil: grey at half strength over the window, its channels alike.
bool IsVeil(uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
    return std::abs(red - green) < 8 && std::abs(green - blue) < 8 && red > 0x80 && red < 0xE0;
}

using NoAccessRun = SampleRunFixture;

TEST_F(NoAccessRun, ALayoutTheAccountMayNotSeeShowsOnlyItsMessage) {
    PlaceProtectedSolution();
    ASSERT_EQ(Play("no-access.txt"), 0);
    const IImage::Ptr picture = Picture("no-access.png");
    ASSERT_TRUE(picture);
    // The veil covers the window where the list's rows would stand.
    EXPECT_GT(CountWhere(*picture, 20, 200, 1000, 600, IsVeil), (980 * 400) * 9 / 10);
    // The message's line of text, 100 points into the body under the list's
    // header, and no record written below it.
    EXPECT_GE(InkIn(*picture, 90, 145, 220, 168), 20);
    EXPECT_EQ(InkIn(*picture, 20, 200, 1000, 600), 0);
}

} // namespace
