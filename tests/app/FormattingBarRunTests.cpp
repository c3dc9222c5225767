// samples/runs/formatting-bar.txt: a face and a size chosen from the
// formatting bar's drop-downs and its highlight toggle change the selected
// name, which the record keeps; the bar shows the fill colour in layout
// mode only; the Share drop-down's greyed items run nothing.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "dbcore/DBData.h"
#include "viewkit/IImage.h"

namespace {

using FormattingBarRun = SampleRunFixture;

/// The marker's yellow.
bool IsMarker(uint32_t p) {
    return (p >> 16 & 0xFF) > 0xF0 && (p >> 8 & 0xFF) > 0xD0 && (p & 0xFF) < 0x80;
}
/// The selection's light blue.
bool IsSelectionColour(uint32_t p) {
    return (p >> 16 & 0xFF) < 0xD0 && (p >> 8 & 0xFF) > 0xC0 && (p & 0xFF) > 0xF0;
}
/// Dark ink of a caption.
bool IsCaptionInk(uint32_t p) {
    return (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}
/// A colour button's black frame or white face, which the bar's grey face is not.
bool IsPaletteButton(uint32_t p) {
    const uint32_t rgb = p & 0xFFFFFF;
    return rgb == 0xFFFFFF || rgb == 0x000000;
}

TEST_F(FormattingBarRun, AFaceASizeAndTheMarkerChosenOnTheBarAreKeptOnTheName) {
    ASSERT_EQ(Play("formatting-bar.txt"), 0);
    const IImage::Ptr browse = Picture("formatting-bar.png");
    const IImage::Ptr layout = Picture("formatting-bar-layout.png");
    ASSERT_TRUE(browse && layout);
    // The buttons under the status area name the face and the size.
    constexpr int kBarTop = 56, kBarBottom = 80;
    EXPECT_GT(CountWhere(*browse, 0, kBarTop, 130, kBarBottom, IsCaptionInk), 20) << "Serif";
    EXPECT_GT(CountWhere(*browse, 135, kBarTop, 193, kBarBottom, IsCaptionInk), 20) << "18 pt";
    // The name stands on the marker's yellow in its field, but for its
    // selected first letter, whose selection shows over the marker.
    EXPECT_GT(CountWhere(*browse, 140, 160, 400, 185, IsMarker), 200);
    EXPECT_GT(CountWhere(*browse, 140, 160, 400, 185, IsSelectionColour), 50);
    // The fill colour shows at the bar's right in layout mode only.
    EXPECT_EQ(CountWhere(*browse, 582, kBarTop + 2, 618, kBarBottom - 2, IsPaletteButton), 0);
    EXPECT_GT(CountWhere(*layout, 582, kBarTop + 2, 618, kBarBottom - 2, IsPaletteButton), 50);

    // The record keeps "Ada" in Serif, 18 points, highlighted, the whole of it.
    const Quarn::DBData first = ContactData(Copy(), u"First Name", 1);
    EXPECT_EQ(first.GetAsText(), u"Ada");
    const Quarn::DBTextStyles& styles = first.GetTextStyles();
    ASSERT_EQ(styles.runs.size(), 1u);
    EXPECT_EQ(styles.runs[0].start, 0u);
    EXPECT_EQ(styles.runs[0].length, 3u);
    EXPECT_EQ(styles.runs[0].font, u"Serif");
    EXPECT_EQ(styles.runs[0].size, 18);
    EXPECT_NE(styles.runs[0].face & 0x1000, 0) << "highlighted";
}

} // namespace
