// Text typed through the input method, as a Japanese user types it into a
// field: the composition shown underlined at the caret, then committed and
// kept by the record. Only the written pictures and the file are read.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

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

/// The input method's own composition window: the pixels of its face
/// (inclusive bounds); none when it is not drawn.
struct FaceBox {
    int left{0}, top{0}, right{-1}, bottom{-1};
    bool Found() const { return right >= left; }
    int Height() const { return bottom - top + 1; }
};

FaceBox CompositionWindowIn(const IImage& image) {
    constexpr uint32_t kCompositionFace = 0xFFFAE6;
    FaceBox box{image.GetWidth(), image.GetHeight(), -1, -1};
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if ((image.GetPixel(x, y) & 0xFFFFFF) == kCompositionFace) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box.right >= 0 ? box : FaceBox{};
}

/// The right end of the ink of a row band left of a column; -1 without any.
int InkEndBefore(const IImage& image, int top, int bottom, int left, int before) {
    for (int x = before - 1; x >= left; --x)
        for (int y = top; y < bottom; ++y)
            if (IsInk(image.GetPixel(x, y))) return x;
    return -1;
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
    // The own window stands over the field at the caret; the field itself shows nothing of it.
    const FaceBox window = CompositionWindowIn(*ownWindow);
    ASSERT_TRUE(window.Found()) << "the input method's own window is drawn";
    EXPECT_EQ(InkIn(*ownWindow, kAfterText, kTop, kRight, kBottom) -
                  InkIn(*ownWindow, std::max(kAfterText, window.left - 1), std::max(kTop, window.top - 1),
                        std::min(kRight, window.right + 2), std::min(kBottom, window.bottom + 2)),
              0)
        << "no composition in the field";
}

// samples/runs/ime-window.txt: with the input method's own window the
// composition shows in it, at the caret after the text of Notes, in the
// field's face; at 150% and scrolled it stands at the caret's new place, its
// face grown with the zoom. The commits are kept.
TEST_F(TextInputRun, TheOwnCompositionWindowStandsAtTheCaretInTheFaceAtTheWindowsZoom) {
    ASSERT_EQ(Play("ime-window.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"Notes"), u"Prefers calls in the morning.\u65E5\u672C\u8A9E");

    const IImage::Ptr atCaret = Picture("ime-window-caret.png");
    const IImage::Ptr zoomed = Picture("ime-window-zoomed.png");
    ASSERT_TRUE(atCaret && zoomed);
    struct Case {
        const IImage* picture;
        int lineTop, lineBottom; // the first line of Notes
        int fieldLeft;
    };
    const Case cases[] = {{atCaret.get(), 512, 536, 30}, {zoomed.get(), 570, 606, 45}};
    std::vector<int> heights;
    for (const Case& c : cases) {
        const FaceBox window = CompositionWindowIn(*c.picture);
        ASSERT_TRUE(window.Found());
        // Its left edge is where the text ends, the caret; its top on the caret's line.
        const int textEnd = InkEndBefore(*c.picture, c.lineTop, c.lineBottom, c.fieldLeft, window.left - 1);
        ASSERT_GE(textEnd, 0);
        EXPECT_LE(window.left - textEnd, 6) << "at the caret";
        EXPECT_GE(window.left - textEnd, 1);
        EXPECT_GE(window.top, c.lineTop);
        EXPECT_LE(window.top, c.lineTop + 10);
        // The composition is drawn in it.
        EXPECT_GT(InkIn(*c.picture, window.left, window.top, window.right + 1, window.bottom + 1), 40);
        heights.push_back(window.Height());
    }
    EXPECT_GE(heights[1] * 10, heights[0] * 13) << "the face grows with the zoom";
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

// samples/runs/insert-symbol.txt: Insert/Symbol... types the picked value's
// symbol at the caret of the label being edited; the list shown again and
// left by closing the window changes nothing.
TEST_F(TextInputRun, ASymbolPickedFromTheListIsTypedIntoTheEditedLabel) {
    ASSERT_EQ(Play("insert-symbol.txt"), 0);
    const std::vector<Quarn::unistring> texts = LayoutTexts(Copy(), u"Contacts");
    EXPECT_NE(std::ranges::find(texts, u"City / {{CurrentDate}}"), texts.end());
    EXPECT_EQ(std::ranges::find(texts, u"City"), texts.end());

    const IImage::Ptr list = Picture("insert-symbol-list.png");
    const IImage::Ptr browse = Picture("insert-symbol.png");
    ASSERT_TRUE(list && browse);
    // The label's second line holds the symbol in browse mode.
    EXPECT_GT(InkIn(*browse, 20, 244, 130, 258), 60);
    // In the list the picked row, the sixth, is marked; the row above it is not.
    const auto shade = [&](int y) { return list->GetPixel(700, y) & 0xFFFFFF; };
    EXPECT_NE(shade(188), 0xFFFFFFu);
    EXPECT_EQ(shade(172), 0xFFFFFFu);
}

} // namespace
