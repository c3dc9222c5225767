// The text engine on the installed fonts: clusters, mixed directions, shaped
// drawing, local edits and text that is not well formed.
#include "platkit/XText.h"

#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/TextShaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

class XTextFontTest : public ::testing::Test {
protected:
    void SetUp() override { igSetTextBackend(igTextBackend::kFonts); }
    void TearDown() override { igSetTextBackend(igTextBackend::kFontModel); }

    static XCharStyle Style(double size = 14) {
        XCharStyle style;
        style.size = size;
        return style;
    }
};

bool IsSurrogateSplit(const std::u16string& text, size_t offset) {
    return offset > 0 && offset < text.size() && text[offset] >= 0xDC00 && text[offset] <= 0xDFFF &&
           text[offset - 1] >= 0xD800 && text[offset - 1] <= 0xDBFF;
}

int DarkPixels(const IImage& image, int x0, int x1, int y0, int y1) {
    int dark = 0;
    for (int y = std::max(0, y0); y < std::min(y1, image.GetHeight()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, image.GetWidth()); ++x)
            dark += ((image.GetPixel(x, y) >> 8) & 0xff) < 160 ? 1 : 0;
    return dark;
}

} // namespace

TEST_F(XTextFontTest, TheCaretStopsOnClustersAndMovesInVisualOrder) {
    // `right` lists the offsets the caret visits from the text's start with
    // Right, `left` those it visits from the end with Left (none: `right`
    // backwards). The mixed text is shown "abc12" then Bet, Alef (the Hebrew
    // runs right to left, the digits inside it left to right). Moving right:
    // after "c" (3), between the digits (6), between Bet and Alef (4), the
    // line's end (7). Moving left the same spots come back, the one after "c"
    // reached as the offset before the digits (5), whose caret stands there too.
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<size_t> right;
        std::vector<size_t> left;
    };
    const Case cases[] = {
        {"e and a combining acute", u"e\u0301x", {0, 2, 3}, {}},
        {"a regional-indicator flag", u"a\U0001F1EB\U0001F1F7b", {0, 1, 5, 6}, {}},
        {"a family emoji", u"\U0001F468\u200D\U0001F469\u200D\U0001F467z", {0, 8, 9}, {}},
        {"Hangul jamo making two syllables", u"\u1100\u1161\u11A8\u1102\u1161", {0, 3, 5}, {}},
        {"abc, Hebrew and digits", u"abc\u05D0\u05D112", {0, 1, 2, 3, 6, 4, 7}, {7, 4, 6, 5, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        XInteractiveText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(c.text);
        text.SetDestRect({0, 0, 400, 100});
        const std::vector<size_t> left = c.left.empty() ? std::vector<size_t>(c.right.rbegin(), c.right.rend()) : c.left;
        for (const auto& [stops, command] : {std::pair{c.right, XInteractiveText::kCharRight},
                                             std::pair{left, XInteractiveText::kCharLeft}}) {
            for (size_t i = 0; i + 1 < stops.size(); ++i) {
                text.SetSelection(stops[i], stops[i]);
                text.InputCommand(command, true);
                EXPECT_EQ(text.GetSelectionStart(), stops[i + 1])
                    << c.what << (command == XInteractiveText::kCharRight ? ", Right from " : ", Left from ")
                    << stops[i];
            }
            // At the text's end the caret stays.
            text.SetSelection(stops.back(), stops.back());
            text.InputCommand(command, true);
            EXPECT_EQ(text.GetSelectionStart(), stops.back()) << c.what;
        }
        // Deleting backward from each stop takes the whole cluster before it.
        for (size_t i = 1; i < c.right.size(); ++i) {
            const size_t stop = c.right[i];
            text.SetCharacters(c.text);
            text.SetSelection(stop, stop);
            text.InputCommand(XInteractiveText::kDeleteBackward, true);
            const size_t removed = c.text.size() - text.GetCharacters().size();
            EXPECT_EQ(c.text.substr(0, text.GetSelectionStart()) + c.text.substr(stop),
                      text.GetCharacters())
                << c.what << ", backspace at " << stop;
            EXPECT_GT(removed, 0u) << c.what;
        }
    }
}

TEST_F(XTextFontTest, ASelectionAcrossADirectionChangeHighlightsWhereItsCharactersAre) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"abc\u05D0\u05D1\u05D2 def");
    text.SetDestRect({0, 0, 400, 100});
    // "c" and the first Hebrew letter: the letter is drawn at the Hebrew's
    // right end, so the highlight is two pieces with the other letters between.
    text.SetSelection(2, 4);
    const std::vector<CoordRect> rects = text.GetSelectionRects();
    ASSERT_EQ(rects.size(), 2u);
    const double cLeft = text.GetCaretRect(2).x;
    EXPECT_NEAR(rects[0].x, cLeft, 0.5);
    EXPECT_GT(rects[1].x, rects[0].x + rects[0].width + 1);
    // The whole word highlights as one piece.
    text.SetSelection(3, 6);
    EXPECT_EQ(text.GetSelectionRects().size(), 1u);
}

TEST_F(XTextFontTest, WidthsAreProportionalAndFollowBoldAndTheFace) {
    const XFontTextMetrics& metrics = XFontTextMetrics::Shared();
    XCharStyle plain = Style(20);
    XCharStyle bold = plain;
    bold.bold = true;
    XCharStyle mono = plain;
    mono.fontName = u"Monospace";
    EXPECT_GT(metrics.MeasureWidth(u"mmmm", plain), 1.5 * metrics.MeasureWidth(u"iiii", plain));
    EXPECT_GT(metrics.MeasureWidth(u"Heading", bold), metrics.MeasureWidth(u"Heading", plain));
    EXPECT_NEAR(metrics.MeasureWidth(u"mmmm", mono), metrics.MeasureWidth(u"iiii", mono), 0.01);
    // A face the machine lacks falls back to the list's first family.
    XCharStyle missing = plain;
    missing.fontName = u"No Such Face";
    EXPECT_NEAR(metrics.MeasureWidth(u"Fallback", missing), metrics.MeasureWidth(u"Fallback", plain), 0.01);
    EXPECT_GT(metrics.GetAscent(plain), metrics.GetDescent(plain));
}

// The faces Japanese, Chinese and Korean input falls back to are the
// installed faces of each script and style: measured as those, not as the
// face a name the machine lacks falls back to.
TEST_F(XTextFontTest, TheInputFallbackFacesAreTheInstalledFacesOfTheirScript) {
    const XFontTextMetrics& metrics = XFontTextMetrics::Shared();
    const std::u16string sample = u"Wide 2026 \uD55C\uAD6D \u65E5\u672C";
    const auto width = [&](const char16_t* face) {
        XCharStyle style = Style(20);
        style.fontName = face;
        return metrics.MeasureWidth(sample, style);
    };
    struct Case {
        const char16_t* name;
        const char16_t* installed;
        const char16_t* otherStyle;
    };
    constexpr Case kCases[] = {
        {u"Gulim", u"Noto Sans CJK KR", u"Noto Serif CJK KR"},
        {u"Batang", u"Noto Serif CJK KR", u"Noto Sans CJK KR"},
        {u"JhengHei", u"Noto Sans CJK TC", u"Noto Serif CJK TC"},
        {u"PMingLiU", u"Noto Serif CJK TC", u"Noto Sans CJK TC"},
        {u"MS-PGothic", u"Noto Sans CJK JP", u"Noto Serif CJK JP"},
        {u"SimSun", u"Noto Serif CJK SC", u"Noto Sans CJK SC"},
    };
    const double missing = width(u"No Such Face");
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        const double named = width(c.name);
        EXPECT_NEAR(named, width(c.installed), 0.01) << "case " << i;
        EXPECT_GT(std::abs(named - width(c.otherStyle)), 0.5) << "case " << i;
        EXPECT_GT(std::abs(named - missing), 0.5) << "case " << i;
    }
}

TEST_F(XTextFontTest, TheRasterBackendDrawsTheLinesWhereTheyWereMeasured) {
    XText text;
    XCharStyle red = Style(16);
    red.color = {1, 0, 0, 1};
    text.SetDefaultCharStyle(Style(16));
    text.SetCharacters(u"Wide words wrap\rعربي");
    text.SetCharStyle(0, 4, red);
    text.SetDestRect({10, 5, 90, 200});
    ASSERT_GE(text.GetLineCount(), 3u);
    RasterGraphics graphics(200, 120);
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect({0, 0, 200, 120});
    text.Draw(graphics);
    const IImage& image = *graphics.GetImage();
    for (size_t i = 0; i < text.GetLineCount(); ++i) {
        const XText::Line& line = text.GetLine(i);
        const CoordPoint origin = text.GetLineOrigin(i);
        const int top = int(5 + line.top);
        const int bottom = int(5 + line.top + line.height);
        EXPECT_GT(DarkPixels(image, int(origin.x), int(origin.x + line.width) + 1, top, bottom), 10) << i;
        EXPECT_EQ(DarkPixels(image, int(origin.x + line.width) + 2, 200, top, bottom), 0) << i;
    }
    // The red run is red.
    const uint32_t* bits = image.GetBits();
    bool redInk = false;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
        const uint32_t p = bits[i];
        redInk = redInk || (((p >> 16) & 0xff) > 180 && ((p >> 8) & 0xff) < 80);
    }
    EXPECT_TRUE(redInk);
}

TEST_F(XTextFontTest, AnEditLaysOutOnlyItsParagraphAndTheSameLinesAsAFreshLayout) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"one two three four five six\rseven eight nine ten\r\rשלום עולם abc\rend");
    text.SetCharStyle(8, 5, Style(24));
    text.SetDestRect({0, 0, 90, 400});
    text.UpdateLayout();
    struct Edit {
        const char* what;
        size_t start, end;
        std::u16string typed;
    };
    const Edit edits[] = {
        {"a letter in the first word", 1, 1, u"x"},
        {"a break", 20, 20, u"\r"},
        {"the break taken out again", 20, 21, u""},
        {"a paragraph's break taken out", 28, 29, u""},
        {"into the Hebrew", 52, 52, u"\u05D0"},
        {"a line feed after a return", 48, 48, u"\n"},
        {"everything", 0, 66, u""},
        {"into the empty text", 0, 0, u"fresh words\rto wrap once more"},
    };
    for (const Edit& e : edits) {
        ASSERT_LE(e.end, text.GetCharacters().size()) << e.what;
        // Paragraphs the edit does not touch keep their shaped layout.
        std::vector<const igTextParagraph*> before;
        for (size_t i = 0; i < text.GetLineCount(); ++i)
            before.push_back(text.GetLine(i).paragraph.get());
        const std::shared_ptr<const igTextParagraph> last = text.GetLine(text.GetLineCount() - 1).paragraph;
        text.SetSelection(e.start, e.end);
        text.InsertText(e.typed);
        if (std::string(e.what) != "everything" && std::string(e.what) != "into the empty text") {
            EXPECT_EQ(text.GetLine(text.GetLineCount() - 1).paragraph, last) << e.what;
        }

        XText fresh;
        fresh.SetDefaultCharStyle(Style());
        fresh.CopyFrom(text);
        fresh.SetDestRect(text.GetDestRect());
        ASSERT_EQ(text.GetLineCount(), fresh.GetLineCount()) << e.what;
        for (size_t i = 0; i < fresh.GetLineCount(); ++i) {
            const XText::Line& a = text.GetLine(i);
            const XText::Line& b = fresh.GetLine(i);
            EXPECT_EQ(a.start, b.start) << e.what << " line " << i;
            EXPECT_EQ(a.length, b.length) << e.what << " line " << i;
            EXPECT_DOUBLE_EQ(a.top, b.top) << e.what << " line " << i;
            EXPECT_DOUBLE_EQ(a.width, b.width) << e.what << " line " << i;
            EXPECT_EQ(a.endsParagraph, b.endsParagraph) << e.what << " line " << i;
        }
        EXPECT_DOUBLE_EQ(text.GetTextHeight(), fresh.GetTextHeight()) << e.what;
    }
}

TEST_F(XTextFontTest, TextThatIsNotWellFormedIsShownAndEditedWithoutHarm) {
    struct Case {
        const char* what;
        std::u16string text;
    };
    const Case cases[] = {
        {"a lone lead surrogate", u"ab\xD83D" u"cd"},
        {"a lone trail surrogate", u"ab\xDE00" u"cd"},
        {"a pair reversed", u"a\xDE00\xD83D" u"b"},
        {"lone combining marks", u"\u0301\u0302\u0303 x \u0308"},
        {"control characters", std::u16string(u"a\u0000b\u0001\u0007\u001B\u007F\u0085\tz", 10)},
        {"a million characters in one line", std::u16string(1000000, u'w')},
        {"a million characters of words", [] {
             std::u16string words;
             while (words.size() < 1000000)
                 words += u"word\u05D0\u05D1 ";
             return words;
         }()},
    };
    for (const Case& c : cases) {
        XInteractiveText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(c.text);
        text.SetDestRect({0, 0, 300, 100000000});
        text.SetViewport({0, 0, 300, 200});
        ASSERT_GT(text.GetLineCount(), 0u) << c.what;
        RasterGraphics graphics(300, 200);
        text.Draw(graphics);
        // Shown is not stored: the text keeps its units as they were.
        EXPECT_EQ(text.GetCharacters(), c.text) << c.what;

        // Every caret move and click lands on a stop outside any pair.
        text.SetSelection(0, 0);
        for (int i = 0; i < 8; ++i) {
            text.InputCommand(i < 5 ? XInteractiveText::kCharRight : XInteractiveText::kExtendCharLeft, true);
            EXPECT_FALSE(IsSurrogateSplit(c.text, text.GetSelectionStart())) << c.what;
            EXPECT_FALSE(IsSurrogateSplit(c.text, text.GetSelectionEnd())) << c.what;
        }
        for (double x = 0; x < 60; x += 3) {
            text.MouseClick({x, 5}, 1, 0);
            EXPECT_FALSE(IsSurrogateSplit(c.text, text.GetSelectionStart())) << c.what << " click " << x;
        }
        // Edits never leave half of a pair that was whole.
        for (size_t at : {size_t(1), size_t(2), size_t(3), c.text.size() / 2}) {
            text.SetSelection(at, at + 1);
            text.InsertText(u"Q");
            text.SetSelection(at, at);
            text.InputCommand(XInteractiveText::kDeleteForward, true);
            text.InputCommand(XInteractiveText::kDeleteBackward, true);
            const std::u16string& after = text.GetCharacters();
            for (size_t i = 0; i + 1 < after.size(); ++i) {
                const bool lead = after[i] >= 0xD800 && after[i] <= 0xDBFF;
                const bool trail = after[i + 1] >= 0xDC00 && after[i + 1] <= 0xDFFF;
                if (lead && !trail) {
                    EXPECT_NE(c.text.find(after.substr(i, 2)), std::u16string::npos) << c.what;
                }
            }
        }
        text.SetSelection(0, text.GetCharacters().size());
        text.InsertText(u"");
        EXPECT_TRUE(text.GetCharacters().empty()) << c.what;
    }
}

TEST_F(XTextFontTest, UnpairedSurrogatesAreDrawnAsReplacementCharacters) {
    // The replacement character's ink, drawn from the stored lone unit.
    const auto inkOf = [](const std::u16string& characters) {
        XText text;
        text.SetDefaultCharStyle(XTextFontTest::Style(20));
        text.SetCharacters(characters);
        text.SetDestRect({0, 0, 100, 40});
        RasterGraphics graphics(100, 40);
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect({0, 0, 100, 40});
        text.Draw(graphics);
        std::vector<uint32_t> pixels(graphics.GetImage()->GetBits(), graphics.GetImage()->GetBits() + 4000);
        return pixels;
    };
    EXPECT_EQ(inkOf(std::u16string(1, char16_t(0xD800))), inkOf(u"\uFFFD"));
    EXPECT_EQ(inkOf(std::u16string(1, char16_t(0xDC01))), inkOf(u"\uFFFD"));
}

TEST_F(XTextFontTest, EmojiAreOneColourPictureEachFromTheEmojiFace) {
    // Each emoji sequence, even in a face that draws some emoji in outline,
    // comes out as one glyph in colour, inside the advance the layout gives it.
    struct Case {
        const char* what;
        std::u16string emoji;
    };
    const Case cases[] = {
        {"a face", u"\U0001F600"},
        {"a rainbow flag joined by ZWJ", u"\U0001F3F3\uFE0F\u200D\U0001F308"},
        {"a woman at a computer with a skin tone", u"\U0001F469\U0001F3FD\u200D\U0001F4BB"},
        {"a thumb with a skin tone", u"\U0001F44D\U0001F3FD"},
        {"a flag", u"\U0001F1EB\U0001F1F7"},
        {"a heart asked for as a picture", u"\u2764\uFE0F"},
    };
    for (const Case& c : cases) {
        XText text;
        text.SetDefaultCharStyle(Style(32));
        text.SetCharacters(u"a" + c.emoji + u"b");
        text.SetDestRect({0, 0, 300, 60});
        const XText::Line& line = text.GetLine(0);
        ASSERT_TRUE(line.paragraph) << c.what;
        size_t glyphs = 0;
        for (const igTextParagraph::GlyphBox& box : line.paragraph->GetGlyphBoxes())
            glyphs += box.offset >= 1 && box.offset < 1 + c.emoji.size() ? 1 : 0;
        EXPECT_EQ(glyphs, 1u) << c.what;

        const double left = text.GetCaretRect(1).x;
        const double right = text.GetCaretRect(1 + c.emoji.size()).x;
        EXPECT_GT(right - left, 20) << c.what;
        RasterGraphics graphics(300, 60);
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect({0, 0, 300, 60});
        text.Draw(graphics);
        const IImage& image = *graphics.GetImage();
        int coloured = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = int(left); x < int(right); ++x) {
                const uint32_t p = image.GetPixel(x, y);
                const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 80 ? 1 : 0;
            }
        EXPECT_GT(coloured, 50) << c.what;
    }
}

// A paragraph longer than the piece the shaper takes at a time lays out as
// one paragraph: unwrapped it is one line, whose caret, hits, keys and ink
// run on over each piece's end; wrapped, every line is as full as the box
// lets it be, wherever the pieces end.
TEST_F(XTextFontTest, APieceOfALongParagraphJoinsTheNextOnItsLine) {
    std::u16string words;
    for (size_t i = 0; words.size() < 10'000; ++i)
        words += (i % 3 == 0) ? u"paragraph " : (i % 3 == 1) ? u"of " : u"joined ";
    struct Case {
        const char* what;
        double width;
    };
    const Case cases[] = {{"unwrapped", 0}, {"wrapped", 260}, {"wrapped in a very wide box", 40'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XInteractiveText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(words);
        text.SetDestRect({0, 0, c.width, 400});
        const size_t count = text.GetLineCount();
        ASSERT_GT(count, 0u);
        EXPECT_EQ(text.GetLine(0).start, 0u);
        std::vector<size_t> joins;
        for (size_t i = 0; i < count; ++i) {
            const XText::Line& line = text.GetLine(i);
            for (const XText::Line::Continuation& part : line.continuations)
                joins.push_back(part.start);
            if (i + 1 == count) {
                EXPECT_EQ(line.start + line.length, words.size());
                EXPECT_TRUE(line.endsParagraph);
                continue;
            }
            const XText::Line& next = text.GetLine(i + 1);
            ASSERT_EQ(line.start + line.length, next.start) << "line " << i;
            ASSERT_DOUBLE_EQ(line.top + line.height, next.top) << "line " << i;
            EXPECT_FALSE(line.endsParagraph) << "line " << i;
            // The line broke because the next word did not fit on it.
            const size_t wordEnd = words.find(u' ', next.start);
            XText probe;
            probe.SetDefaultCharStyle(Style());
            probe.SetCharacters(words.substr(line.start, wordEnd - line.start));
            EXPECT_GT(probe.GetTextWidth(), c.width) << "line " << i << " ends short";
            EXPECT_LE(line.width, c.width) << "line " << i;
        }
        // 10,000 characters are shaped in two pieces at least.
        if (c.width == 0) {
            EXPECT_EQ(count, 1u);
        }
        if (c.width == 0 || c.width > 1000) {
            EXPECT_FALSE(joins.empty());
        }

        // Across each join the caret moves on along the same line, a
        // character's width at a time, and a click there finds the offset.
        for (const size_t join : joins) {
            SCOPED_TRACE(join);
            const CoordRect before = text.GetCaretRect(join - 1);
            const CoordRect at = text.GetCaretRect(join);
            const CoordRect after = text.GetCaretRect(join + 1);
            EXPECT_EQ(before.y, at.y);
            EXPECT_EQ(at.y, after.y);
            EXPECT_GT(at.x, before.x);
            EXPECT_GT(after.x, at.x);
            EXPECT_LT(at.x - before.x, 14.0);
            EXPECT_LT(after.x - at.x, 14.0);
            EXPECT_EQ(text.GetOffsetAtPoint({at.x + 0.5, at.y + 1}), join);
            text.SetSelection(join - 1, join - 1);
            text.InputCommand(XInteractiveText::kCharRight, true);
            EXPECT_EQ(text.GetSelectionStart(), join);
            text.InputCommand(XInteractiveText::kCharRight, true);
            EXPECT_EQ(text.GetSelectionStart(), join + 1);
            text.InputCommand(XInteractiveText::kCharLeft, true);
            text.InputCommand(XInteractiveText::kCharLeft, true);
            EXPECT_EQ(text.GetSelectionStart(), join - 1);
            // A selection over the join is one band on the line.
            const std::vector<CoordRect> rects = text.GetRangeRects(join - 2, join + 2);
            ASSERT_FALSE(rects.empty());
            EXPECT_NEAR(rects.front().x, text.GetCaretRect(join - 2).x, 0.5);
            EXPECT_NEAR(rects.back().x + rects.back().width, text.GetCaretRect(join + 2).x, 0.5);

            // Ink on either side of the join, without a gap there.
            constexpr int kHalf = 120;
            const double left = at.x - kHalf;
            text.SetViewport({left, at.y, 2 * kHalf, at.height});
            RasterGraphics graphics(2 * kHalf, int(at.height) + 20);
            graphics.SetFillColor(igColor::kWhite);
            graphics.FillRect({0, 0, 2 * kHalf, at.height + 20});
            graphics.Translate(-left, -at.y);
            text.Draw(graphics);
            const IImage& image = *graphics.GetImage();
            const int band = int(at.height);
            EXPECT_GT(DarkPixels(image, 0, kHalf, 0, band), 30);
            EXPECT_GT(DarkPixels(image, kHalf, 2 * kHalf, 0, band), 30);
            EXPECT_GT(DarkPixels(image, kHalf - 10, kHalf + 10, 0, band), 0) << "no gap at the join";
            text.SetViewport({});
        }

        // Typing near the start shapes that piece again, not the pieces
        // after it, and the line is the one a fresh layout gives.
        const struct {
            size_t at;
            size_t removed;
            std::u16string typed;
        } edits[] = {{12, 0, u"XY"}, {12, 2, u""}, {20, 5, u"é"}};
        for (const auto& edit : edits) {
            const XText::Line before = text.GetLine(text.GetLineCount() - 1);
            text.SetSelection(edit.at, edit.at + edit.removed);
            text.InsertText(edit.typed);
            const size_t lines = text.GetLineCount();
            const XText::Line& line = text.GetLine(lines - 1);
            // Where a full line pushed a word to the next, the lines after
            // it break anew and are laid out again.
            const bool breaksAsBefore = line.start == before.start + edit.typed.size() - edit.removed;
            if (!before.continuations.empty() && breaksAsBefore) {
                ASSERT_FALSE(line.continuations.empty());
                EXPECT_EQ(line.continuations.back().paragraph, before.continuations.back().paragraph);
            }
            XText fresh;
            fresh.SetDefaultCharStyle(Style());
            fresh.CopyFrom(text);
            fresh.SetDestRect(text.GetDestRect());
            ASSERT_EQ(fresh.GetLineCount(), lines);
            for (size_t i = 0; i < lines; ++i) {
                EXPECT_EQ(text.GetLine(i).start, fresh.GetLine(i).start) << "line " << i;
                EXPECT_EQ(text.GetLine(i).length, fresh.GetLine(i).length) << "line " << i;
                EXPECT_NEAR(text.GetLine(i).width, fresh.GetLine(i).width, 0.5) << "line " << i;
            }
        }
    }
}

// An edit in the middle of a paragraph many pieces long lays out again only
// around it, and the lines wrap and draw as a fresh layout of the same text
// gives them; every piece of a right-to-left paragraph runs right to left,
// whatever word it starts with.
TEST_F(XTextFontTest, AnEditInTheMiddleOfALongParagraphWrapsAndDrawsAsAFreshLayout) {
    const auto paragraph = [](std::initializer_list<const char16_t*> words) {
        std::u16string text;
        for (size_t i = 0; text.size() < 6'000; ++i)
            text += std::data(words)[i % words.size()];
        return text;
    };
    struct Case {
        const char* what;
        std::u16string text;
        bool rightToLeft;
        bool breaksAsBefore;
    };
    const Case cases[] = {
        {"left to right", paragraph({u"middle ", u"of ", u"a ", u"long ", u"paragraph "}), false, true},
        {"right to left with Latin words",
         paragraph({u"שלום ", u"word ", u"עולם ", u"Latin ", u"and "}), true, false},
    };
    struct Edit {
        const char* what;
        size_t removed;
        std::u16string typed;
    };
    const Edit edits[] = {{"a word typed", 0, u"typed "}, {"a few letters deleted", 9, u""}, {"a letter", 0, u"x"}};
    for (const Case& c : cases) {
        XInteractiveText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(c.text);
        text.SetDestRect({0, 0, 260, 400});
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(c.what) + ", " + e.what);
            const size_t at = text.GetCharacters().size() / 2;
            const XText::Line before = text.GetLine(text.GetLineCount() - 1);
            text.SetSelection(at, at + e.removed);
            text.InsertText(e.typed);
            // Where the lines after the edit break as before (the words of
            // the left-to-right text make a line each), the pieces far from
            // it keep their shaped layout.
            const XText::Line& after = text.GetLine(text.GetLineCount() - 1);
            if (c.breaksAsBefore) {
                EXPECT_EQ(after.start, before.start + e.typed.size() - e.removed);
                EXPECT_EQ(after.paragraph, before.paragraph);
            }

            XText fresh;
            fresh.SetDefaultCharStyle(Style());
            fresh.CopyFrom(text);
            fresh.SetDestRect(text.GetDestRect());
            ASSERT_EQ(text.GetLineCount(), fresh.GetLineCount());
            for (size_t i = 0; i < fresh.GetLineCount(); ++i) {
                const XText::Line& a = text.GetLine(i);
                const XText::Line& b = fresh.GetLine(i);
                ASSERT_EQ(a.start, b.start) << "line " << i;
                ASSERT_EQ(a.length, b.length) << "line " << i;
                EXPECT_DOUBLE_EQ(a.top, b.top) << "line " << i;
                EXPECT_DOUBLE_EQ(a.width, b.width) << "line " << i;
                EXPECT_EQ(a.paragraph->IsRightToLeft(), c.rightToLeft) << "line " << i;
            }
            // The lines around the edit draw the same pixels.
            const CoordRect caret = text.GetCaretRect(at);
            const CoordRect band{0, caret.y - 60, 260, 120};
            std::vector<uint32_t> drawn[2];
            XText* const texts[] = {&text, &fresh};
            for (int i = 0; i < 2; ++i) {
                texts[i]->SetViewport(band);
                RasterGraphics graphics(260, 120);
                graphics.SetFillColor(igColor::kWhite);
                graphics.FillRect({0, 0, 260, 120});
                graphics.Translate(0, -band.y);
                texts[i]->Draw(graphics);
                const IImage& image = *graphics.GetImage();
                for (int y = 0; y < image.GetHeight(); ++y)
                    for (int x = 0; x < image.GetWidth(); ++x)
                        drawn[i].push_back(image.GetPixel(x, y));
                texts[i]->SetViewport({});
            }
            EXPECT_TRUE(drawn[0] == drawn[1]);
            EXPECT_GT(std::count_if(drawn[0].begin(), drawn[0].end(),
                                    [](uint32_t p) { return ((p >> 8) & 0xff) < 160; }),
                      500);
        }
    }
}

TEST_F(XTextFontTest, TabStopsPlaceTheTextAfterATabAndIndentsMoveTheLines) {
    // Where the characters after the tab stand against a stop at 120, from
    // the text's left edge whatever the indents.
    struct Case {
        int32_t type;
        std::u16string text;
        double left, first;
        /// The offset whose caret stands at the stop, and the one after it
        /// for a centred tab (the stop lies half way between them).
        size_t atStop, after;
    };
    const Case cases[] = {
        {XTabStop::kLeft, u"ab\tcd", 0, 0, 3, 3},
        {XTabStop::kLeft, u"ab\tcd", 30, 0, 3, 3},
        {XTabStop::kLeft, u"ab\tcd", 30, 20, 3, 3},
        {XTabStop::kLeft, u"ab\tcd", 40, -30, 3, 3},
        {XTabStop::kRight, u"ab\t1234", 0, 0, 7, 7},
        {XTabStop::kCenter, u"ab\tWW", 20, 0, 3, 5},
        // The decimal character is centred on its stop.
        {XTabStop::kDecimal, u"ab\t12.75", 0, 0, 5, 6},
    };
    for (const Case& c : cases) {
        XText text;
        text.SetMetrics(&XFontTextMetrics::Shared());
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(c.text);
        text.SetDestRect({5, 0, 300, 100});
        text.SetIndents(c.left, 0, c.first);
        text.SetTabStops({{120, c.type, u'.'}});
        const double at = (text.GetCaretRect(c.atStop).x + text.GetCaretRect(c.after).x) / 2;
        EXPECT_NEAR(at, 125, 1) << c.type << " " << c.left << " " << c.first;
        EXPECT_NEAR(text.GetCaretRect(0).x, 5 + c.left + c.first, 0.01);
    }
    // A paragraph's first line takes the indent, its other lines the left margin.
    XText text;
    text.SetMetrics(&XFontTextMetrics::Shared());
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"one two three four five six seven eight nine ten\nnext");
    text.SetDestRect({0, 0, 160, 200});
    text.SetIndents(24, 10, 30);
    ASSERT_GE(text.GetLineCount(), 3u);
    EXPECT_NEAR(text.GetCaretRect(0).x, 54, 0.01);
    for (size_t i = 0; i + 1 < text.GetLineCount(); ++i) {
        const XText::Line& line = text.GetLine(i);
        const double start = text.GetCaretRect(line.start).x;
        EXPECT_NEAR(start, i == 0 ? 54 : 24, 0.01) << i;
        EXPECT_LE(start + line.width, 150.01) << i;
    }
    EXPECT_NEAR(text.GetCaretRect(text.GetCharacters().size() - 4).x, 54, 0.01);
    EXPECT_EQ(text.GetOffsetAtPoint({54.5, 5}), 0u);
}

// A long text laid out around an edit at its end holds only the lines there;
// scrolled to just above them, it lays out the lines before them (though the
// text before them is far denser in lines than they are) and draws them,
// every line within the text.
TEST_F(XTextFontTest, ALongParagraphEditedAtItsEndLaysOutAndDrawsThePlaceJustAboveItsLines) {
    std::u16string characters;
    while (characters.size() < 40'000)
        characters += u"ab\r";
    while (characters.size() < 100'000)
        characters += u"word ";
    XInteractiveText text;
    text.SetDefaultCharStyle(Style(12));
    text.SetCharacters(characters);
    text.SetDestRect({0, 0, 100, 20});
    text.SetViewport({0, 0, 100, 20});
    text.SetSelection(characters.size(), characters.size());
    text.InsertText(u"typed");
    (void)text.GetCaretRect(text.GetSelectionStart());
    const size_t firstLaid = text.GetLine(0).start;
    ASSERT_GT(firstLaid, 0u);
    const Quarn::Coord above = text.GetLine(0).top - 30;
    text.SetViewport({0, above, 100, 20});
    RecordingGraphics graphics;
    ASSERT_NO_THROW(text.Draw(graphics));
    EXPECT_LT(text.GetLine(0).start, firstLaid);
    const size_t size = text.GetCharacters().size();
    for (size_t i = 0; i < text.GetLineCount(); ++i)
        ASSERT_LE(text.GetLine(i).start + text.GetLine(i).length, size) << "line " << i;
}
