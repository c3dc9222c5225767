// Text typed through the input method, as a Japanese user types it into a
// field: the composition shown underlined at the caret, then committed and
// kept by the record. Only the written pictures and the file are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <string>
#include <vector>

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

/// The inked pixels of a rectangle of the picture.
int InkIn(const IImage& image, int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ink += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return ink;
}

class TextInputRun : public SampleRunFixture {};

// samples/runs/text-input.txt: "にほん" composed after the text of Notes, then
// committed as "日本".
TEST_F(TextInputRun, TheCompositionIsUnderlinedAtTheCaretAndTheCommittedTextIsKept) {
    ASSERT_EQ(Play("text-input.txt"), 0);
    EXPECT_NE(ContactText(Copy(), u"Notes").find(u"in the morning.\u65E5\u672C"), std::u16string::npos);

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

// Notes' keystroke trigger refuses a "#" committed as it refuses a typed one;
// a composition over a selected word replaces it and its commit tells Notes'
// change trigger; with the input method's own window chosen in File Options
// the composition is not shown in the field, and its commit is kept.
TEST_F(TextInputRun, CommittedTextPassesTheFieldsTriggersAndTheOwnWindowLeavesTheFieldAlone) {
    ASSERT_EQ(Play("text-input.txt"), 0);
    const std::string file = Copy();
    EXPECT_EQ(ContactText(file, u"Notes"), u"Prefers \u96FB\u8A71 in the morning.\u65E5\u672C\u8A9E")
        << "no \"#\" got in, \"calls\" was written over and the own window's commit is kept";
    EXPECT_EQ(ContactText(file, u"Website"), u"notes rewritten") << "the change trigger ran";

    const IImage::Ptr replaced = Picture("ime-replaced.png");
    const IImage::Ptr ownWindow = Picture("ime-window.png");
    ASSERT_TRUE(replaced && ownWindow);
    // After "日本" on the first line of Notes: the composition, shown inline,
    // would be drawn and underlined here; in its own window it is not.
    constexpr int kTop = 512, kBottom = 536, kAfterText = 232, kRight = 300;
    EXPECT_EQ(InkIn(*replaced, kAfterText, kTop, kRight, kBottom), 0);
    EXPECT_EQ(InkIn(*ownWindow, kAfterText, kTop, kRight, kBottom), 0) << "no composition in the field";
}

// The same run then edits labels in place in layout mode: City's gains
// " / Town"; Calls' emptied is gone from the layout until Ctrl+Z takes back
// that one step, and emptied again it is gone from the file.
TEST_F(TextInputRun, ALabelEditedInPlaceIsKeptAndAnEmptiedOneGoesInOneStep) {
    ASSERT_EQ(Play("text-input.txt"), 0);
    const std::vector<Quarn::unistring> texts = LayoutTexts(Copy(), u"Contacts");
    const auto has = [&](const char16_t* text) { return std::ranges::find(texts, text) != texts.end(); };
    EXPECT_TRUE(has(u"City / Town"));
    EXPECT_FALSE(has(u"City"));
    EXPECT_FALSE(has(u"Calls"));
    EXPECT_FALSE(has(u"")) << "no empty text is left behind";

    const IImage::Ptr emptied = Picture("layout-text-emptied.png");
    const IImage::Ptr undone = Picture("layout-text-undone.png");
    ASSERT_TRUE(emptied && undone);
    // The Calls label's place: neither its text nor its knobs are drawn once it is gone.
    constexpr int kLeft = 14, kTop = 385, kRight = 136, kBottom = 415;
    EXPECT_EQ(InkIn(*emptied, kLeft, kTop, kRight, kBottom), 0);
    EXPECT_GT(InkIn(*undone, kLeft, kTop, kRight, kBottom), 20);
    // City's label reads longer in both: its step was not taken back.
    for (const IImage::Ptr& picture : {emptied, undone})
        EXPECT_GT(InkIn(*picture, 62, 228, 100, 248), 20) << "\" / Town\" drawn after \"City\"";
}

} // namespace
