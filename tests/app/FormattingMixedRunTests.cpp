// samples/runs/formatting-mixed.txt: the record navigation bar stands on the
// toolbar's face; the formatting bar's B shows a name bold in part as mixed,
// and a click makes the whole name bold, which the record keeps.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "dbcore/DBData.h"
#include "viewkit/IImage.h"

#include <cstdlib>

namespace {

using FormattingMixedRun = SampleRunFixture;

int Red(uint32_t p) {
    return int(p >> 16 & 0xFF);
}
int Green(uint32_t p) {
    return int(p >> 8 & 0xFF);
}
int Blue(uint32_t p) {
    return int(p & 0xFF);
}
/// The face's blue-grey: blue well above red, not white.
bool IsFace(uint32_t p) {
    return Blue(p) - Red(p) >= 8 && Red(p) < 250;
}
/// The mixed state's dash.
bool IsDash(uint32_t p) {
    return std::abs(Red(p) - 0x2E) < 24 && std::abs(Green(p) - 0x6F) < 24 && std::abs(Blue(p) - 0xBF) < 24;
}
/// A sunk (checked) face: a middle grey.
bool IsSunk(uint32_t p) {
    return Red(p) < 0xD4 && Red(p) > 0x90 && std::abs(Red(p) - Blue(p)) < 6;
}

TEST_F(FormattingMixedRun, TheBarShowsAMixedSelectionAndTheNavigationBarItsFace) {
    ASSERT_EQ(Play("formatting-mixed.txt"), 0);
    const IImage::Ptr mixed = Picture("formatting-mixed.png");
    const IImage::Ptr bold = Picture("formatting-mixed-bold.png");
    ASSERT_TRUE(mixed && bold);
    // The navigation bar's foot, beside its controls, is the face's blue-grey.
    EXPECT_GT(CountWhere(*mixed, 0, 24, 200, 29, IsFace), 600);
    // B (the formatting bar's, under the status area) mixed: the dash; I beside it has none.
    constexpr int kTop = 56, kBottom = 80, kBoldLeft = 276, kBoldRight = 300, kItalicRight = 324;
    EXPECT_GT(CountWhere(*mixed, kBoldLeft, kTop, kBoldRight, kBottom, IsDash), 8);
    EXPECT_EQ(CountWhere(*mixed, kBoldRight, kTop, kItalicRight, kBottom, IsDash), 0);
    // The whole name bold: B stands checked, sunk in, without the dash.
    EXPECT_EQ(CountWhere(*bold, kBoldLeft, kTop, kBoldRight, kBottom, IsDash), 0);
    EXPECT_GT(CountWhere(*bold, kBoldLeft, kTop, kBoldRight, kBottom, IsSunk),
              CountWhere(*bold, kBoldRight, kTop, kItalicRight, kBottom, IsSunk) + 100);
    // The record keeps "Ada" bold, the whole of it.
    const Quarn::DBData first = ContactData(Copy(), u"First Name", 1);
    EXPECT_EQ(first.GetAsText(), u"Ada");
    const Quarn::DBTextStyles& styles = first.GetTextStyles();
    ASSERT_EQ(styles.runs.size(), 1u);
    EXPECT_EQ(styles.runs[0].start, 0u);
    EXPECT_EQ(styles.runs[0].length, 3u);
    EXPECT_NE(styles.runs[0].face & 0x100, 0) << "bold";
}

} // namespace
