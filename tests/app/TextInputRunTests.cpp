// Text typed through the input method, as a Japanese user types it into a
// field: the composition shown underlined at the caret, then committed and
// kept by the record. Only the written pictures and the file are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <string>

namespace {

bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The longest run of inked pixels along a row, between two columns.
int LongestInkRun(const IImage& image, int y, int left, int right) {
    int longest = 0;
    int run = 0;
    for (int x = left; x < right; ++x) {
        run = IsInk(image.GetPixel(x, y)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class TextInputRun : public SampleRunFixture {};

// samples/runs/text-input.txt: "にほん" composed after the text of Notes, then
// committed as "日本".
TEST_F(TextInputRun, TheCompositionIsUnderlinedAtTheCaretAndTheCommittedTextIsKept) {
    ASSERT_EQ(Play("text-input.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"Notes"), u"Prefers calls in the morning.\u65E5\u672C");

    const IImage::Ptr composing = Picture("ime-preedit.png");
    const IImage::Ptr committed = Picture("ime-commit.png");
    ASSERT_TRUE(composing);
    ASSERT_TRUE(committed);
    // The first line of Notes: the old text ends before kTypedFrom, the composition follows it.
    constexpr int kTop = 512, kBottom = 536, kTypedFrom = 196, kRight = 300;
    // Under the composition one row is inked without a break across its three
    // characters; no row of the committed text is.
    int underline = 0;
    for (int y = kTop; y < kBottom; ++y)
        underline = std::max(underline, LongestInkRun(*composing, y, kTypedFrom, kRight));
    EXPECT_GT(underline, 30) << "the composition is underlined";
    int plain = 0;
    for (int y = kTop; y < kBottom; ++y)
        plain = std::max(plain, LongestInkRun(*committed, y, kTypedFrom, kRight));
    EXPECT_LT(plain, 20) << "the committed text is not";
    int committedInk = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kTypedFrom; x < kRight; ++x)
            committedInk += IsInk(committed->GetPixel(x, y)) ? 1 : 0;
    EXPECT_GT(committedInk, 60) << "the committed characters are drawn after the old text";
}

} // namespace
