// Character attributes of styled runs (underline, strike-through, letter
// spacing, scripts and baseline shift), measured and drawn alike by both text
// backends: every check reads positions from the text's own layout and finds
// the ink there, never at fixed pixels.
#include "platkit/XFontMetric.h"
#include "platkit/XText.h"

#include "viewkit/RasterGraphics.h"
#include "viewkit/TextShaping.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {

class XTextStyleTest : public ::testing::TestWithParam<igTextBackend> {
protected:
    void SetUp() override { igSetTextBackend(GetParam()); }
    void TearDown() override { igSetTextBackend(igTextBackend::kFontModel); }

    static XCharStyle Style(double size = 20) {
        XCharStyle style;
        style.size = size;
        return style;
    }
};

std::string BackendName(const ::testing::TestParamInfo<igTextBackend>& info) {
    return info.param == igTextBackend::kFonts ? "Fonts" : "FontModel";
}

/// The text drawn black on white, at the scale of its coordinates.
struct Picture {
    explicit Picture(XText& text, int width = 320, int height = 100) : graphics(width, height) {
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect({0, 0, double(width), double(height)});
        text.Draw(graphics);
    }
    bool Dark(int x, int y) const {
        const IImage& image = *graphics.GetImage();
        if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
        return ((image.GetPixel(x, y) >> 8) & 0xff) < 160;
    }
    /// Dark pixels in [x0, x1) x [y0, y1).
    int Ink(Coord x0, Coord x1, Coord y0, Coord y1) const {
        int dark = 0;
        for (int y = int(std::ceil(y0)); y < int(std::floor(y1)); ++y)
            for (int x = int(std::ceil(x0)); x < int(std::floor(x1)); ++x)
                dark += Dark(x, y) ? 1 : 0;
        return dark;
    }
    /// Separate stretches of ink down the column between the rows.
    int InkBands(int x, Coord y0, Coord y1) const {
        int bands = 0;
        bool inside = false;
        for (int y = int(std::ceil(y0)); y < int(std::floor(y1)); ++y) {
            const bool dark = Dark(x, y);
            bands += dark && !inside ? 1 : 0;
            inside = dark;
        }
        return bands;
    }
    /// The lowest and highest rows with ink in the columns; false for none.
    bool InkRows(Coord x0, Coord x1, int& top, int& bottom) const {
        top = INT32_MAX;
        bottom = -1;
        for (int y = 0; y < graphics.GetImage()->GetHeight(); ++y)
            for (int x = int(std::ceil(x0)); x < int(std::floor(x1)); ++x)
                if (Dark(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom >= 0;
    }
    RasterGraphics graphics;
};

} // namespace

TEST_P(XTextStyleTest, UnderlinesAndStrikeThroughsInkTheirOwnBands) {
    // "ab", four spaces, "cd": letters without descenders, so that below the
    // baseline only an underline leaves ink, and between the words only a line.
    struct Case {
        const char* what;
        std::function<void(XCharStyle&)> set;
        bool belowWords;
        int belowGapBands;
        bool throughGap;
    };
    const Case cases[] = {
        {"plain", [](XCharStyle&) {}, false, 0, false},
        {"underline", [](XCharStyle& s) { s.underline = igUnderline::kSingle; }, true, 1, false},
        {"double underline", [](XCharStyle& s) { s.underline = igUnderline::kDouble; }, true, 2, false},
        {"word underline", [](XCharStyle& s) { s.underline = igUnderline::kWords; }, true, 0, false},
        {"strike-through", [](XCharStyle& s) { s.strikethrough = true; }, false, 0, true},
    };
    for (const Case& c : cases) {
        XText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(u"ab    cd");
        XCharStyle style = Style();
        c.set(style);
        text.SetCharStyle(0, 8, style);
        text.SetDestRect({10, 10, 300, 80});
        Quarn::CoordPoint origin;
        ASSERT_TRUE(text.GetFirstBaseline(origin));
        const XText::Line& line = text.GetLine(0);
        const Coord baseline = origin.y;
        const Coord descent = line.height - line.ascent;
        const Coord wordLeft = text.GetCaretRect(0).x + 1;
        const Coord wordRight = text.GetCaretRect(2).x - 1;
        const Coord gapLeft = text.GetCaretRect(2).x + 2;
        const Coord gapRight = text.GetCaretRect(6).x - 2;
        ASSERT_GT(gapRight - gapLeft, 10) << c.what;
        const Picture picture(text);

        // Round letters reach a little below the baseline.
        const Coord below = baseline + 0.3;
        EXPECT_EQ(picture.Ink(wordLeft, wordRight, below, baseline + descent + 1) > 0, c.belowWords) << c.what;
        EXPECT_EQ(picture.InkBands(int((gapLeft + gapRight) / 2), below, baseline + descent + 1),
                  c.belowGapBands)
            << c.what;
        EXPECT_EQ(picture.Ink(gapLeft, gapRight, baseline - line.ascent, baseline - 1) > 0, c.throughGap)
            << c.what;
        // Nothing reaches past the text's own characters.
        EXPECT_EQ(picture.Ink(text.GetCaretRect(8).x + 2, 320, 0, 100), 0) << c.what;
    }
}

TEST_P(XTextStyleTest, LetterSpacingWidensEveryClusterAsMeasuredAndDrawn) {
    // Four clusters, one of two characters. The spacing lies half before and
    // half after each cluster, so clusters stand a whole spacing further
    // apart, and the line's outer halves are left out.
    const std::u16string characters = u"mie\u0301w";
    const size_t stops[] = {0, 1, 2, 4, 5};
    const double spacing = 4;
    const double gains[] = {spacing / 2, spacing, spacing, spacing / 2};
    XText plain;
    plain.SetDefaultCharStyle(Style());
    plain.SetCharacters(characters);
    plain.SetDestRect({0, 0, 300, 60});
    XText spaced;
    XCharStyle style = Style();
    style.letterSpacing = spacing;
    spaced.SetDefaultCharStyle(style);
    spaced.SetCharacters(characters);
    spaced.SetDestRect({0, 0, 300, 60});

    EXPECT_NEAR(spaced.GetTextWidth() - plain.GetTextWidth(), 3 * spacing, 0.05);
    EXPECT_NEAR(spaced.GetDefaultLineHeight(), plain.GetDefaultLineHeight(), 0.01);
    for (size_t i = 0; i + 1 < std::size(stops); ++i) {
        const Coord plainAdvance = plain.GetCaretRect(stops[i + 1]).x - plain.GetCaretRect(stops[i]).x;
        const Coord spacedAdvance = spaced.GetCaretRect(stops[i + 1]).x - spaced.GetCaretRect(stops[i]).x;
        EXPECT_NEAR(spacedAdvance - plainAdvance, gains[i], 0.05) << "cluster at " << stops[i];
    }
    // Each cluster's ink lies within its own advance: the last one's within
    // the spaced text's last cluster, past where the plain text ends.
    const Picture picture(spaced);
    int top = 0;
    int bottom = 0;
    EXPECT_TRUE(picture.InkRows(spaced.GetCaretRect(4).x, spaced.GetCaretRect(5).x, top, bottom));
    EXPECT_NEAR(spaced.GetCaretRect(4).x, plain.GetCaretRect(4).x + 2.5 * spacing, 0.05);
    EXPECT_EQ(picture.Ink(spaced.GetCaretRect(5).x + 1, 300, 0, 60), 0);
}

TEST_P(XTextStyleTest, ScriptsAndBaselineShiftsRaiseTheirInkAndTheLine) {
    // "x" sits on the baseline: the styled one's ink ends `rise` above it.
    struct Case {
        const char* what;
        std::function<void(XCharStyle&)> set;
        double rise;
        bool smaller;
    };
    const double size = 24;
    const Case cases[] = {
        {"superscript", [](XCharStyle& s) { s.script = XCharStyle::kSuperscript; },
         size * XCharStyle::kSuperscriptRise, true},
        {"subscript", [](XCharStyle& s) { s.script = XCharStyle::kSubscript; }, -size * XCharStyle::kSubscriptDrop,
         true},
        {"raised", [](XCharStyle& s) { s.baselineShift = 6; }, 6, false},
        {"lowered", [](XCharStyle& s) { s.baselineShift = -5; }, -5, false},
        {"raised superscript", [](XCharStyle& s) { s.script = XCharStyle::kSuperscript; s.baselineShift = 2; },
         size * XCharStyle::kSuperscriptRise + 2, true},
    };
    for (const Case& c : cases) {
        XText reference;
        reference.SetDefaultCharStyle(Style(size));
        reference.SetCharacters(u"x x");
        reference.SetDestRect({10, 10, 300, 100});
        XText text;
        text.SetDefaultCharStyle(Style(size));
        text.SetCharacters(u"x x");
        XCharStyle style = Style(size);
        c.set(style);
        text.SetCharStyle(2, 1, style);
        text.SetDestRect({10, 10, 300, 100});

        // The line makes room for what moves out of it, so the plain "x"
        // moves down by what the raised one gains above.
        const XText::Line& line = text.GetLine(0);
        const XText::Line& plainLine = reference.GetLine(0);
        EXPECT_GE(line.ascent, plainLine.ascent - 0.01) << c.what;
        EXPECT_GE(line.height - line.ascent, plainLine.height - plainLine.ascent - 0.01) << c.what;
        if (c.rise > 0 && !c.smaller) {
            EXPECT_GT(line.ascent, plainLine.ascent + 1) << c.what;
        }
        if (c.rise < 0) {
            EXPECT_GT(line.height - line.ascent, plainLine.height - plainLine.ascent + 1) << c.what;
        }

        const Picture picture(text, 320, 120);
        const Picture plainPicture(reference, 320, 120);
        int plainTop = 0, plainBottom = 0, top = 0, bottom = 0, refTop = 0, refBottom = 0;
        ASSERT_TRUE(picture.InkRows(text.GetCaretRect(0).x, text.GetCaretRect(1).x, plainTop, plainBottom))
            << c.what;
        ASSERT_TRUE(picture.InkRows(text.GetCaretRect(2).x, text.GetCaretRect(3).x, top, bottom)) << c.what;
        ASSERT_TRUE(plainPicture.InkRows(reference.GetCaretRect(2).x, reference.GetCaretRect(3).x, refTop,
                                         refBottom))
            << c.what;
        EXPECT_NEAR(plainBottom - bottom, c.rise, 1.5) << c.what;
        if (c.smaller) {
            EXPECT_LT(bottom - top, 0.8 * (refBottom - refTop)) << c.what;
        } else {
            EXPECT_NEAR(bottom - top, refBottom - refTop, 1) << c.what;
        }
    }
}

TEST_P(XTextStyleTest, TheTextsBaselineOffsetMovesCaretHitsAndInkTogether) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"Hello\rworld");
    text.SetDestRect({10, 20, 200, 80});
    const CoordRect caret = text.GetCaretRect(7);
    int top = 0, bottom = 0;
    ASSERT_TRUE(Picture(text).InkRows(10, 200, top, bottom));
    for (int16_t offset : {int16_t(7), int16_t(-5)}) {
        text.SetBaselineOffset(offset);
        const CoordRect moved = text.GetCaretRect(7);
        EXPECT_NEAR(moved.y, caret.y - offset, 0.01);
        EXPECT_EQ(text.GetOffsetAtPoint({moved.x, moved.y + moved.height / 2}), 7u);
        int movedTop = 0, movedBottom = 0;
        ASSERT_TRUE(Picture(text).InkRows(10, 200, movedTop, movedBottom));
        EXPECT_NEAR(movedTop, top - offset, 1);
        EXPECT_NEAR(movedBottom, bottom - offset, 1);
    }
}

TEST_P(XTextStyleTest, AFontMetricGivesTheLineATextOfItsStyleIsLaidOutIn) {
    // Boxes sized by the metric (a new text object, the chrome bar) fit the
    // text drawn in them.
    struct Case {
        const char* what;
        std::function<void(XCharStyle&)> set;
    };
    const Case cases[] = {
        {"plain", [](XCharStyle&) {}},
        {"bold and large", [](XCharStyle& s) { s.bold = true; s.size = 30; }},
        {"a face the machine lacks", [](XCharStyle& s) { s.fontName = u"No Such Face"; }},
        {"superscript", [](XCharStyle& s) { s.script = XCharStyle::kSuperscript; }},
        {"lowered", [](XCharStyle& s) { s.baselineShift = -4; }},
    };
    for (const Case& c : cases) {
        XCharStyle style = Style();
        c.set(style);
        const XFontMetric metric(XMetricsEmulation(), style);
        XText text;
        text.SetDefaultCharStyle(style);
        text.SetCharacters(u"Line");
        text.SetDestRect({0, 0, 300, 100});
        const XText::Line& line = text.GetLine(0);
        EXPECT_NEAR(metric.GetAscent(), line.ascent, 0.01) << c.what;
        EXPECT_NEAR(metric.GetHeightForLine(false), line.height, 0.01) << c.what;
        EXPECT_GE(metric.GetHeightForLine(true), metric.GetHeightForLine(false)) << c.what;
        EXPECT_NEAR(metric.MeasureWidth(u"Line"), text.GetTextWidth(), 0.01) << c.what;
    }
}

TEST_P(XTextStyleTest, AnUnderlineInVerticalWritingRunsDownItsColumn) {
    // Between two cells of U+4E00 (a thin stroke across each cell's middle)
    // only the underline leaves ink: down the column, on its descent side.
    for (const bool underlined : {false, true}) {
        XText text;
        XCharStyle style = Style();
        if (underlined) style.underline = igUnderline::kSingle;
        text.SetDefaultCharStyle(style);
        text.SetCharacters(u"\u4E00\u4E00\u4E00\u4E00");
        text.SetVerticalWriting(true);
        text.SetDestRect({10, 10, 60, 200});
        const XText::Line& line = text.GetLine(0);
        Quarn::CoordPoint baseline;
        ASSERT_TRUE(text.GetFirstBaseline(baseline));
        const Picture picture(text, 100, 240);
        for (size_t i = 1; i < 4; ++i) {
            const Coord y = text.GetCaretRect(i).y;
            const Coord descentSide = baseline.x - (line.height - line.ascent);
            EXPECT_EQ(picture.Ink(descentSide, baseline.x, y - 1, y + 1) > 0, underlined) << i;
            EXPECT_EQ(picture.Ink(baseline.x + 0.5, baseline.x + line.ascent, y - 1, y + 1), 0) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, XTextStyleTest,
                         ::testing::Values(igTextBackend::kFontModel, igTextBackend::kFonts), BackendName);

TEST_P(XTextStyleTest, VerticalWritingRunsInColumnsFromTheRightWithCaretsHitsAndKeysAlongThem) {
    // Two paragraphs: a column of four East Asian characters at the
    // destination's right edge, then one of Latin letters left of it.
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"\u4E00\u6F22\u5B57\u304B\rlll");
    text.SetVerticalWriting(true);
    const CoordRect dest{10, 10, 120, 200};
    text.SetDestRect(dest);
    ASSERT_EQ(text.GetLineCount(), 2u);
    const XText::Line& first = text.GetLine(0);
    const XText::Line& second = text.GetLine(1);
    // The extent turns with the columns.
    EXPECT_NEAR(text.GetTextWidth(), first.height + second.height, 0.01);
    EXPECT_NEAR(text.GetTextHeight(), std::max(first.width, second.width), 0.01);

    // Carets lie across the columns, stepping down each, the first column at
    // the right edge and the second left of it.
    const CoordRect start = text.GetCaretRect(0);
    EXPECT_NEAR(start.x + start.width, dest.x + dest.width, 0.01);
    EXPECT_NEAR(start.y, dest.y, 0.01);
    EXPECT_NEAR(start.width, first.height, 0.01);
    EXPECT_NEAR(start.height, 0, 0.01);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GT(text.GetCaretRect(i + 1).y, text.GetCaretRect(i).y + 5) << i;
    const CoordRect secondStart = text.GetCaretRect(5);
    EXPECT_NEAR(secondStart.x + secondStart.width, start.x, 0.01);
    EXPECT_NEAR(secondStart.y, dest.y, 0.01);
    // A click just below a stop finds it.
    for (size_t i : {size_t(0), size_t(1), size_t(3), size_t(5), size_t(7)}) {
        const CoordRect caret = text.GetCaretRect(i);
        EXPECT_EQ(text.GetOffsetAtPoint({caret.x + caret.width / 2, caret.y + 1}), i) << i;
    }
    // Down and Up move along a column, Left to the next column, Right back.
    struct Key {
        int32_t command;
        size_t from, to;
    };
    for (const Key& key : {Key{XInteractiveText::kLineDown, 1, 2}, Key{XInteractiveText::kLineUp, 2, 1},
                           Key{XInteractiveText::kCharLeft, 0, 5}, Key{XInteractiveText::kCharRight, 5, 0}}) {
        text.SetSelection(key.from, key.from);
        text.InputCommand(key.command, true);
        EXPECT_EQ(text.GetSelectionStart(), key.to) << "command " << key.command << " from " << key.from;
    }
    // A selection in a column highlights down it.
    text.SetSelection(1, 3);
    const std::vector<CoordRect> rects = text.GetSelectionRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].y, text.GetCaretRect(1).y, 0.01);
    EXPECT_NEAR(rects[0].Bottom(), text.GetCaretRect(3).y, 0.01);

    // The ink lies in the columns: the horizontal stroke of U+4E00 stands
    // upright, so it is wider than high; the Latin letters lie on their side
    // with the installed fonts, so their column's ink is wider than a letter
    // is thick.
    text.SetSelection(0, 0);
    const Picture picture(text, 160, 240);
    EXPECT_EQ(picture.Ink(0, secondStart.x - 1, 0, 240), 0);
    EXPECT_EQ(picture.Ink(0, 160, text.GetTextHeight() + dest.y + 2, 240), 0);
    int top = 0, bottom = 0;
    ASSERT_TRUE(picture.InkRows(start.x, start.x + start.width, top, bottom));
    EXPECT_GE(top, dest.y - 1);
    int strokeTop = 0, strokeBottom = 0;
    const CoordRect stroke{start.x, text.GetCaretRect(0).y, start.width, text.GetCaretRect(1).y - start.y};
    ASSERT_TRUE(picture.InkRows(stroke.x, stroke.Right(), strokeTop, strokeBottom));
    int strokeLeft = INT32_MAX, strokeRight = -1;
    for (int y = int(stroke.y); y < int(stroke.Bottom()); ++y)
        for (int x = int(stroke.x); x < int(stroke.Right()); ++x)
            if (picture.Dark(x, y)) {
                strokeLeft = std::min(strokeLeft, x);
                strokeRight = std::max(strokeRight, x);
            }
    int strokeRows = 0;
    for (int y = int(stroke.y); y < int(stroke.Bottom()); ++y)
        strokeRows += picture.Ink(stroke.x, stroke.Right(), y, y + 1) > 0 ? 1 : 0;
    EXPECT_GT(strokeRight - strokeLeft + 1, 3 * strokeRows);
    if (GetParam() == igTextBackend::kFonts) {
        int latinRows = 0;
        int latinLeft = INT32_MAX, latinRight = -1;
        for (int y = int(secondStart.y); y < int(text.GetCaretRect(8).y); ++y) {
            const int ink = picture.Ink(secondStart.x, secondStart.Right(), y, y + 1);
            latinRows += ink > 0 ? 1 : 0;
            for (int x = int(secondStart.x); ink > 0 && x < int(secondStart.Right()); ++x)
                if (picture.Dark(x, y)) {
                    latinLeft = std::min(latinLeft, x);
                    latinRight = std::max(latinRight, x);
                }
        }
        // Three "l" on their side: three short strokes across, each a few
        // rows thick, a glyph's height wide.
        EXPECT_GT(latinRight - latinLeft, 8);
        EXPECT_LT(latinRows, int(text.GetCaretRect(8).y - secondStart.y));
    }
}

namespace {

/// The selection's light blue, and the marker's yellow, as the text paints them.
bool IsSelectionBlue(uint32_t p) {
    return (p >> 16 & 0xff) < 0xd0 && (p >> 8 & 0xff) > 0xc0 && (p & 0xff) > 0xf0;
}
bool IsMarkerYellow(uint32_t p) {
    return (p >> 16 & 0xff) > 0xf0 && (p >> 8 & 0xff) > 0xd0 && (p & 0xff) < 0x80;
}

} // namespace

TEST_P(XTextStyleTest, ASelectionOverHighlightedCharactersShowsOverTheMarker) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"mmmm mmmm");
    text.SetDestRect({10, 10, 300, 60});
    XCharStyle marked = Style();
    marked.highlight = true;
    text.SetCharStyle(0, 9, marked);
    const CoordRect firstWord = text.GetRangeRects(0, 4).front();
    const CoordRect secondWord = text.GetRangeRects(5, 9).front();
    const auto count = [](const Picture& picture, const CoordRect& rect, bool (*test)(uint32_t)) {
        const IImage& image = *picture.graphics.GetImage();
        int found = 0;
        for (int y = int(std::ceil(rect.y)); y < int(std::floor(rect.Bottom())); ++y)
            for (int x = int(std::ceil(rect.x)); x < int(std::floor(rect.Right())); ++x)
                found += test(image.GetPixel(x, y)) ? 1 : 0;
        return found;
    };
    // The first word selected: its marker is under the selection, the
    // second word's shows.
    text.SetSelection(0, 4);
    const Picture selected(text);
    EXPECT_GT(count(selected, firstWord, IsSelectionBlue), 20);
    EXPECT_EQ(count(selected, firstWord, IsMarkerYellow), 0);
    EXPECT_GT(count(selected, secondWord, IsMarkerYellow), 20);
    EXPECT_EQ(count(selected, secondWord, IsSelectionBlue), 0);
    // The characters still stand over both.
    EXPECT_GT(selected.Ink(firstWord.x, firstWord.Right(), firstWord.y, firstWord.Bottom()), 0);
}
