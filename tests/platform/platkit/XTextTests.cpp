#include "platkit/XScrap.h"
#include "platkit/XText.h"

#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// With the fixed metrics a 10-point character is 5 wide and a line 12 high.
XCharStyle Style(double size = 10) {
    XCharStyle style;
    style.size = size;
    return style;
}

// The pieces are cut by start and length, so a line's trailing spaces and its break characters
// show up in the result. Joined together, the lines of a text laid out whole give its characters
// back; for a text laid out in part the result covers just the lines laid out so far.
std::vector<std::u16string> LinesOf(XText& text) {
    std::vector<std::u16string> lines;
    for (size_t i = 0; i < text.GetLineCount(); ++i) {
        const XText::Line& line = text.GetLine(i);
        lines.push_back(text.GetCharacters().substr(line.start, line.length));
    }
    return lines;
}

// A sink that stores what the text reports, for the tests to read afterwards. Tests that care
// about redrawing derive from it and override TextInvalidateRect, which here drops its rect.
class SizeRecorder : public ITextNotifications {
public:
    void TextInvalidateRect(const CoordRect&) override {}
    // Height and width reports push into the same sequences vector, so one list shows the order in
    // which both kinds arrived.
    void TextHeightChanged(Quarn::Coord height, uint64_t sequence) override {
        heights.push_back(height);
        sequences.push_back(sequence);
    }
    // The width itself is dropped; just its place in the common order of reports is kept.
    void TextWidthChanged(Quarn::Coord, uint64_t sequence) override { sequences.push_back(sequence); }
    void TextCaretOrSelectionMoved() override { ++moves; }
    void TextAutoscrollTowardPoint(CoordPoint point) override { autoscrolls.push_back(point); }
    CoordRect TextGetVisibleRect() override { return visible; }
    igColor TextGetBackgroundColor() override { return igColor::kWhite; }
    void TextSelectionChanged() override {}
    void TextCaretStart() override { ++caretStarts; }
    void TextCaretStop() override {}

    std::vector<double> heights;
    std::vector<uint64_t> sequences;
    std::vector<CoordPoint> autoscrolls;
    // Answered to the text when it asks what is on screen. The autoscroll test relies on its
    // height of 24: a drag to y 40 lies outside it.
    CoordRect visible{0, 0, 100, 24};
    int moves{0};
    int caretStarts{0};
};

} // namespace

TEST(XTextTest, BreaksLinesAtWordsThenCharactersAndAtBreaks) {
    struct Case {
        const char16_t* characters;
        double width;
        std::vector<std::u16string> lines;
    };
    // A width of 0 means no wrapping, so those rows break at break characters alone. In the third
    // row "ab " ends early because the long word cannot follow it, and that word is then cut after
    // 10 characters. "\r\n" counts as one break and leaves an empty line after it, and an empty
    // text still has one line.
    const Case cases[] = {
        // 10 characters fit in 50; the spaces at a wrap stay on the line they end.
        {u"hello world foo", 50, {u"hello ", u"world foo"}},
        {u"abcdefghijklmno", 50, {u"abcdefghij", u"klmno"}},
        {u"ab cdefghijklmnop", 50, {u"ab ", u"cdefghijkl", u"mnop"}},
        {u"one\ntwo", 0, {u"one\n", u"two"}},
        {u"one\r\n", 0, {u"one\r\n", u""}},
        {u"", 50, {u""}},
        {u"no wrap without a width", 0, {u"no wrap without a width"}},
    };
    for (const Case& c : cases) {
        XText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(c.characters);
        // The width under test goes in as the destination's width; the height of 100 plays no part
        // in where the lines break.
        text.SetDestRect({0, 0, c.width, 100});
        EXPECT_EQ(LinesOf(text), c.lines) << Quarn::ToUTF8(c.characters);
    }
}

TEST(XTextTest, MeasuresWithTheFixedMetrics) {
    XText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"hello world foo");
    text.SetDestRect({0, 0, 50, 100});
    EXPECT_EQ(text.GetLineCount(), 2u);
    EXPECT_DOUBLE_EQ(text.GetTextHeight(), 20);
    EXPECT_DOUBLE_EQ(text.GetTextWidth(), 45); // "world foo"; the trailing space is not counted
    // Measures the given string, not the text's own characters: 2 characters of 5 make 10.
    EXPECT_DOUBLE_EQ(text.MeasurePrefix(u"abcd", 2), 10);
    // A count past the end is cut to the string's length, so 9 asked of "ab" still measures 2
    // characters.
    EXPECT_DOUBLE_EQ(text.MeasurePrefix(u"ab", 9), 10);

    // A larger run makes its line taller and pushes "foo" to a line of its own.
    text.SetCharStyle(6, 5, Style(20));
    // At 20 points a character is 10 wide, so "world" takes 5 * 10 = 50 and fills the line by
    // itself. The space after it hangs past the edge without forcing a wrap, but "foo" no longer
    // fits.
    ASSERT_EQ(LinesOf(text), (std::vector<std::u16string>{u"hello ", u"world ", u"foo"}));
    EXPECT_DOUBLE_EQ(text.GetLine(1).height, 20);
    EXPECT_DOUBLE_EQ(text.GetLine(1).ascent, 16);
    // The tops add up the heights of the lines before: 10 for "hello " and 20 for "world " put
    // "foo" at 30, and its own 10 brings the text to 40.
    EXPECT_DOUBLE_EQ(text.GetLine(2).top, 30);
    EXPECT_DOUBLE_EQ(text.GetTextHeight(), 40);
}

TEST(XTextTest, CaretRectsAndOffsetsFollowLinesAndAlignment) {
    XText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"hello world");
    text.SetDestRect({0, 0, 50, 100});
    // Three characters of 5 put the caret at x 15. A caret rect has no width, and its height is
    // that of its line.
    EXPECT_EQ(text.GetCaretRect(3), (CoordRect{15, 0, 0, 10}));
    // The offset at a wrap starts the next line.
    EXPECT_EQ(text.GetCaretRect(6), (CoordRect{0, 10, 0, 10}));
    EXPECT_EQ(text.GetCaretRect(11), (CoordRect{25, 10, 0, 10}));
    // A point goes to the nearest boundary between characters: 17 / 5 = 3.4 gives 3, and 12 / 5 =
    // 2.4 gives 2.
    EXPECT_EQ(text.GetOffsetAtPoint({17, 5}), 3u);
    EXPECT_EQ(text.GetOffsetAtPoint({12, 5}), 2u);
    // Right of the first line the answer is 5, before the space that ends it, and not 6: offset 6
    // belongs to the next line, so returning it would make the caret jump down a line.
    EXPECT_EQ(text.GetOffsetAtPoint({99, 5}), 5u);
    // y 13 falls in the second line, which starts at offset 6; 7 / 5 = 1.4 adds 1.
    EXPECT_EQ(text.GetOffsetAtPoint({7, 13}), 7u);
    // A point below the last line is taken as one on that line, and x past its end gives the
    // text's end.
    EXPECT_EQ(text.GetOffsetAtPoint({99, 99}), 11u);

    struct Case {
        int32_t alignment;
        double firstX;
    };
    // "abc" is 15 wide in 100, which leaves 85: none of it goes before a left-aligned line, half
    // (42.5) before a centred one and the whole before a right-aligned one. The point 6 past the
    // start checks that hit testing applies the same shift as the caret.
    for (const Case c :
         {Case{XText::kAlignLeft, 0}, Case{XText::kAlignCenter, 42.5}, Case{XText::kAlignRight, 85}}) {
        XText aligned;
        aligned.SetDefaultCharStyle(Style());
        aligned.SetCharacters(u"abc");
        aligned.SetDestRect({0, 0, 100, 40});
        aligned.SetAlignment(c.alignment);
        EXPECT_DOUBLE_EQ(aligned.GetCaretRect(0).x, c.firstX) << c.alignment;
        EXPECT_EQ(aligned.GetOffsetAtPoint({c.firstX + 6, 3}), 1u) << c.alignment;
    }
}

TEST(XTextTest, IndentsMoveAndNarrowEachParagraphsLines) {
    // 10-point characters are 5 wide in a destination 100 wide.
    struct Case {
        double left, right, first;
        std::vector<std::u16string> lines;
        std::vector<double> starts;
    };
    // The first indent is added to the left one for a paragraph's first line and applies again
    // after a break. In the second row the first line starts at 10 + 20 = 30 and has 70 left, just
    // enough for the 14 characters of "aaaa bbbb cccc"; the next starts at 10, and "ee" opens a
    // new paragraph at 30. In the row with -50, 10 - 50 would be -40, which is held at 0.
    const Case cases[] = {
        {0, 0, 0, {u"aaaa bbbb cccc dddd\n", u"ee"}, {0, 0}},
        {10, 0, 20, {u"aaaa bbbb cccc ", u"dddd\n", u"ee"}, {30, 10, 30}},
        // A hanging indent: the first line starts left of the others and is wider.
        {30, 20, -20, {u"aaaa bbbb cccc ", u"dddd\n", u"ee"}, {10, 30, 10}},
        {0, 60, 0, {u"aaaa ", u"bbbb ", u"cccc ", u"dddd\n", u"ee"}, {0, 0, 0, 0, 0}},
        // The first line never starts left of the destination.
        {10, 0, -50, {u"aaaa bbbb cccc dddd\n", u"ee"}, {0, 0}},
        // Indents wider than the destination leave a character's room.
        {80, 80, 0, {u"a", u"a", u"a", u"a", u" ", u"b"}, {80, 80, 80, 80, 80, 80}},
    };
    for (const Case& c : cases) {
        XText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(u"aaaa bbbb cccc dddd\nee");
        text.SetDestRect({0, 0, 100, 200});
        text.SetIndents(c.left, c.right, c.first);
        std::vector<std::u16string> lines = LinesOf(text);
        // The last case lists six of its many one-character lines, so the lines beyond those
        // listed are cut off before comparing. A text with too few lines still fails, since resize
        // is used just to shorten.
        if (lines.size() > c.lines.size()) lines.resize(c.lines.size());
        EXPECT_EQ(lines, c.lines) << c.left << " " << c.right << " " << c.first;
        // Asks for the caret at the line's start offset, so the check covers the indent as the
        // caret sees it. The second bound keeps GetLine within range when the line comparison
        // above has already failed.
        for (size_t i = 0; i < c.starts.size() && i < text.GetLineCount(); ++i)
            EXPECT_DOUBLE_EQ(text.GetCaretRect(text.GetLine(i).start).x, c.starts[i]) << c.left << " line " << i;
    }
    // Right alignment ends the lines at the right indent.
    XText right;
    right.SetDefaultCharStyle(Style());
    right.SetCharacters(u"abc");
    right.SetDestRect({0, 0, 100, 40});
    right.SetAlignment(XText::kAlignRight);
    right.SetIndents(10, 20, 0);
    // The right indent of 20 moves the right edge from 100 to 80, so the 15 wide text runs from 65
    // to 80. The point at 71 is then 6 into it, which rounds to offset 1.
    EXPECT_DOUBLE_EQ(right.GetCaretRect(3).x, 80);
    EXPECT_EQ(right.GetOffsetAtPoint({71, 3}), 1u);
}

TEST(XTextTest, FirstBaselineHonoursVerticalJustification) {
    XText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"abc");
    text.SetDestRect({0, 0, 100, 100});
    CoordPoint baseline;
    ASSERT_TRUE(text.GetFirstBaseline(baseline));
    // The baseline lies 8 below the top of a 10-point line, the same ratio as the ascent of 16 at
    // 20 points.
    EXPECT_EQ(baseline, (CoordPoint{0, 8}));
    text.SetVerticalJustification(XText::kVJustifyCenter);
    ASSERT_TRUE(text.GetFirstBaseline(baseline));
    EXPECT_EQ(baseline, (CoordPoint{0, 53})); // (100 - 10) / 2 + 8
    text.SetVerticalJustification(XText::kVJustifyBottom);
    // The caret follows the justification too: a 10 high text at the bottom of 100 starts at 90.
    EXPECT_DOUBLE_EQ(text.GetCaretRect(0).y, 90);
}

TEST(XTextTest, JustifiedLinesStretchTheirSpacesButNotTheLastLine) {
    XText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"ab cd efghij");
    text.SetDestRect({0, 0, 40, 100});
    text.SetAlignment(XText::kAlignJustified);
    ASSERT_EQ(LinesOf(text), (std::vector<std::u16string>{u"ab cd ", u"efghij"}));
    // "ab cd" is 25 wide; its one inner space takes the 15 left over.
    EXPECT_DOUBLE_EQ(text.GetCaretRect(3).x, 30);
    // The last line is not stretched: offset 8 is two characters into "efghij", so it stays at 2 *
    // 5 = 10.
    EXPECT_DOUBLE_EQ(text.GetCaretRect(8).x, 10);
}

TEST(XTextTest, ReportsSizeChangesWithGrowingSequenceNumbers) {
    XText text;
    SizeRecorder sink;
    text.SetNotifications(&sink);
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"abc");
    text.SetDestRect({0, 0, 50, 100});
    // Layout is brought up to date at this point, after the three setters, and reports one height
    // of 10. The twelve characters set next need two lines in 50, so the second update reports 20.
    text.UpdateLayout();
    text.SetCharacters(u"abcdefghijkl");
    text.UpdateLayout();
    text.UpdateLayout(); // nothing changed: no report
    EXPECT_EQ(sink.heights, (std::vector<double>{10, 20}));
    // Two changed layouts give one height and one width each. The numbers must rise across both
    // kinds, so that a receiver can tell an older report from a newer one.
    ASSERT_EQ(sink.sequences.size(), 4u);
    for (size_t i = 1; i < sink.sequences.size(); ++i)
        EXPECT_GT(sink.sequences[i], sink.sequences[i - 1]);
}

TEST(XTextTest, EditingKeepsStylesAndMovesTheCaret) {
    XInteractiveText text;
    SizeRecorder sink;
    text.SetNotifications(&sink);
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"hello world");
    XCharStyle bold = Style();
    bold.bold = true;
    // Bold covers "world", offsets 6 to 10. Replacing the five characters before it with two moves
    // that run to 3 to 7, so offset 3 below must be bold while the inserted text at 1 is not.
    text.SetCharStyle(6, 5, bold);
    text.SetSelection(0, 5);
    text.InsertText(u"hi");
    EXPECT_EQ(text.GetCharacters(), u"hi world");
    // After an insertion the selection collapses to a caret behind the inserted text.
    EXPECT_EQ(text.GetSelectionStart(), 2u);
    EXPECT_EQ(text.GetSelectionEnd(), 2u);
    EXPECT_FALSE(text.GetCharStyleAt(1).bold);
    EXPECT_TRUE(text.GetCharStyleAt(3).bold);

    text.SelectAll();
    EXPECT_EQ(text.GetSelectionEnd(), 8u);
    text.DeleteSelection();
    EXPECT_EQ(text.GetCharacters(), u"");
    EXPECT_GT(sink.moves, 0);
}

TEST(XTextTest, MouseSelectsWordsExtendsAndAsksForAutoscroll) {
    XInteractiveText text;
    SizeRecorder sink;
    text.SetNotifications(&sink);
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"one two three");
    text.SetDestRect({0, 0, 100, 100});

    // 27 / 5 = 5.4 falls inside "two", which covers offsets 4 to 7. The second argument is the
    // number of clicks and the third the modifier keys.
    text.MouseClick({27, 5}, 2, 0); // a double click in "two"
    EXPECT_EQ(text.GetSelectionStart(), 4u);
    EXPECT_EQ(text.GetSelectionEnd(), 7u);
    // A plain click puts both caret and anchor at offset 1. The Shift click at 35 then moves just
    // the far end to 7, so the selection rect starts at 5 and is 6 * 5 = 30 wide.
    text.MouseClick({5, 5}, 1, 0);
    text.MouseClick({35, 5}, 1, 0x1); // Shift extends from the anchor
    EXPECT_EQ(text.GetSelectionStart(), 1u);
    EXPECT_EQ(text.GetSelectionEnd(), 7u);
    EXPECT_EQ(text.GetSelectionRects(), (std::vector<CoordRect>{{5, 0, 30, 10}}));

    text.MouseDrag({10, 40}); // below the visible rect
    ASSERT_EQ(sink.autoscrolls.size(), 1u);
    EXPECT_EQ(text.GetSelectionEnd(), 2u); // the nearest offset on the last line
}

// What the user selects in the text being edited is the selection a middle
// click pastes; a caret, or a text not being edited, leaves it as it was.
TEST(XTextTest, TheEditedTextsSelectionIsTheTextToPasteWithTheMiddleButton) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"one two three");
    text.SetDestRect({0, 0, 100, 100});
    // The selected text is kept by XScrap and not by the text object, so it is set to a known
    // value first; otherwise the check below could see what an earlier test left there.
    XScrap::PutSelectedText(u"before");
    text.SetSelection(0, 3);
    Quarn::unistring selected;
    ASSERT_TRUE(XScrap::GetSelectedText(selected));
    EXPECT_EQ(selected, u"before") << "a text not being edited selects nothing of the user's";

    // From here on the text counts as being edited, and its selections are passed on to XScrap.
    text.Activate();
    text.MouseClick({27, 5}, 2, 0); // a double click selects "two"
    ASSERT_TRUE(XScrap::GetSelectedText(selected));
    EXPECT_EQ(selected, u"two");
    text.MouseClick({5, 5}, 1, 0); // a caret
    ASSERT_TRUE(XScrap::GetSelectedText(selected));
    EXPECT_EQ(selected, u"two");
    text.SelectAll();
    ASSERT_TRUE(XScrap::GetSelectedText(selected));
    EXPECT_EQ(selected, u"one two three");
}

// An input method's composition: it replaces the selection, changes in
// place, is underlined under its own characters only, and the committed
// text (or an empty composition) takes its place.
TEST(XTextTest, ACompositionIsShownUnderlinedInPlaceUntilTheCommittedTextReplacesIt) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"ab cd");
    text.SetDestRect({0, 0, 200, 20});
    // Selects the "b", which the first composition replaces. Later steps replace the previous
    // composition, so the marked range keeps starting at 1 whatever its length.
    text.SetSelection(1, 2);
    struct Step {
        const char16_t* composing;
        int32_t cursor;
        const char16_t* shown;
        size_t caret;
    };
    // A cursor of -1 puts the caret behind the composition; another value counts units from its
    // start. In the last step a cursor of 1 gives caret 1 + 1 = 2, between the two characters.
    for (const Step& step : {Step{u"n", -1, u"an cd", 2}, Step{u"ni", -1, u"ani cd", 3},
                             Step{u"\u306B\u307B", 1, u"a\u306B\u307B cd", 2}}) {
        text.SetMarkedText(step.composing, step.cursor);
        EXPECT_EQ(text.GetCharacters(), step.shown);
        EXPECT_EQ(text.GetMarkedStart(), 1u);
        EXPECT_EQ(text.GetMarkedEnd(), 1u + std::u16string_view(step.composing).size());
        EXPECT_EQ(text.GetSelectionEnd(), step.caret);
    }
    RecordingGraphics graphics;
    text.Draw(graphics);
    // The composition shown last covers offsets 1 to 3. Its rect gives the place where the
    // underline must be: one unit high along the bottom edge and exactly as wide.
    const std::vector<CoordRect> marked = text.GetRangeRects(1, 3);
    ASSERT_EQ(marked.size(), 1u);
    std::vector<CoordRect> underlines;
    // Underlines are recorded as filled rects, and a height of 1 tells them from other fills.
    for (const RecordingGraphics::Call& call : graphics.GetCalls())
        if (call.op == RecordingGraphics::Op::FillRect && call.rect.height == 1) underlines.push_back(call.rect);
    EXPECT_EQ(underlines, (std::vector<CoordRect>{{marked[0].x, marked[0].Bottom() - 1, marked[0].width, 1}}));

    // While a composition is marked, inserted text replaces the marked range and not merely what
    // is selected, so both characters go although the caret stands between them.
    text.InsertText(u"\u65E5");
    EXPECT_EQ(text.GetCharacters(), u"a\u65E5 cd");
    EXPECT_FALSE(text.HasMarkedText());
    EXPECT_EQ(text.GetSelectionEnd(), 2u);

    text.SetMarkedText(u"xy", -1);
    text.SetMarkedText(u"", -1);
    EXPECT_EQ(text.GetCharacters(), u"a\u65E5 cd") << "an empty composition takes itself out";
    EXPECT_FALSE(text.HasMarkedText());
    // Starts a composition at the caret, offset 2. Finishing it clears the mark but keeps the
    // characters, unlike the empty composition before.
    text.SetMarkedText(u"z", -1);
    text.FinishInput();
    EXPECT_EQ(text.GetCharacters(), u"a\u65E5z cd") << "a finished composition stays as typed";
    EXPECT_FALSE(text.HasMarkedText());
}

TEST(XTextTest, DrawsStyledPiecesOfTheLinesInTheViewport) {
    XText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"ab cd\nsecond");
    XCharStyle red = Style();
    red.color = {1, 0, 0, 1};
    red.fontName = u"Serif";
    red.italic = true;
    // Styles offsets 3 and 4, which splits the first line into two runs. The second run is drawn
    // at 3 * 5 = 15 with the same baseline of 8.
    text.SetCharStyle(3, 2, red);
    text.SetDestRect({0, 0, 100, 100});
    // The second line starts at 10, exactly where this viewport ends, and touching the edge is not
    // enough for it to be drawn.
    text.SetViewport({0, 0, 100, 10}); // the first line only

    RecordingGraphics graphics;
    text.Draw(graphics);
    EXPECT_EQ(graphics.Lines(), (std::vector<std::string>{"styledtext 0 8 10 Sans 0 0 0 1 ab ",
                                                          "styledtext 15 8 10 Serif italic 1 0 0 1 cd"}));
}

/// Holds back the line that starts at a given top, as a page break does.
class HoldBackLine : public IPageBreakFunctor {
public:
    explicit HoldBackLine(double top) : mTop(top) {}
    // The functor is called for two purposes. For kHasBreak it answers that there is a break to
    // respect and records nothing; for a line it records the extent and returns false to hold that
    // line back.
    bool operator()(int32_t operation, Quarn::Coord lineTop, Quarn::Coord lineBottom) override {
        if (operation == kHasBreak) return true;
        asked.push_back({lineTop.Value(), lineBottom.Value()});
        // An exact comparison of doubles, so the top passed to the constructor has to be the very
        // value the text computes.
        return lineTop != mTop;
    }
    std::vector<std::pair<double, double>> asked;

private:
    double mTop;
};

TEST(XTextTest, APrintedTextLeavesOutTheLinesItsPageBreakHoldsBack) {
    XText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"one\ntwo\nthree");
    // The destination starts at 100 rather than 0, so tops counted from the text's start would
    // differ from the ones the functor expects.
    text.SetDestRect({0, 100, 100, 100});
    // Taken from the layout itself, so the expected extents hold whatever height the metrics give
    // a line.
    const double height = text.GetLine(1).top - text.GetLine(0).top;
    HoldBackLine functor(100 + height);
    text.SetPageBreakFunction(&functor);
    RecordingGraphics graphics;
    text.Draw(graphics);
    std::vector<std::string> drawn;
    for (const std::string& line : graphics.Lines())
        drawn.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(drawn, (std::vector<std::string>{"one", "three"}));
    // Lines are asked about where they stand in the destination.
    const std::vector<std::pair<double, double>> asked{
        {100, 100 + height}, {100 + height, 100 + 2 * height}, {100 + 2 * height, 100 + 3 * height}};
    EXPECT_EQ(functor.asked, asked);

    // Taking the functor off makes the text draw its lines without asking, so the held back line
    // returns.
    text.SetPageBreakFunction(nullptr);
    RecordingGraphics all;
    text.Draw(all);
    EXPECT_EQ(all.Lines().size(), 3u);
}

TEST(XTextTest, RasterBackendPaintsGlyphsWhereTheTextMeasuredThem) {
    RasterGraphics graphics(120, 30);
    // The image is painted white first, so that pixels the text does not touch count as light
    // below.
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect({0, 0, 120, 30});

    XText text;
    XCharStyle style = Style(16);
    text.SetDefaultCharStyle(style);
    text.SetCharacters(u"HHHH");
    text.SetDestRect({4, 4, 110, 24});
    const double width = text.GetTextWidth();
    ASSERT_GT(width, 10);
    ASSERT_LT(width, 100);
    text.Draw(graphics);

    // Counts the dark pixels in columns x0 up to but not including x1, over the full height of 30.
    // One colour byte is enough to tell dark text from the white ground.
    auto darkIn = [&](int x0, int x1) {
        int dark = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t pixel = graphics.GetImage()->GetPixel(x, y);
                if (((pixel >> 8) & 0xff) < 128) ++dark;
            }
        return dark;
    };
    // The destination's left edge is 4, so the measured text ends at 4 + width, cut to a whole
    // pixel. The second check starts three columns later, which allows for a little overhang but
    // fails if the glyphs are painted wider than they were measured.
    const int textEnd = 4 + static_cast<int>(width);
    EXPECT_GT(darkIn(4, textEnd), 20);
    EXPECT_EQ(darkIn(textEnd + 3, 120), 0);
}

TEST(XTextTest, CaretMovesAndDeletionsNeverSplitASurrogatePair) {
    // x, space, two characters of two units each, space, y.
    const std::u16string text = u"x \U0001F600\U0001F601 y";
    const std::u16string same = text;
    struct Case {
        const char* what;
        size_t start, end;
        int32_t command;
        std::u16string expected;
        size_t expectedStart, expectedEnd;
    };
    // The pairs stand at offsets 2 to 4 and 4 to 6, so a step over one moves by 2, and the two
    // together behave as one word. A selection's second offset is its moving end: extending left
    // from 2 to 6 shrinks it to 2 to 4. A caret at 3 first goes back to 2, so backspace there
    // removes the space at offset 1 and not half of a pair.
    const Case cases[] = {
        {"backspace", 4, 4, XInteractiveText::kDeleteBackward, u"x \U0001F601 y", 2, 2},
        {"delete", 4, 4, XInteractiveText::kDeleteForward, u"x \U0001F600 y", 4, 4},
        {"word backspace", 6, 6, XInteractiveText::kDeleteWordBackward, u"x  y", 2, 2},
        {"word delete", 2, 2, XInteractiveText::kDeleteWordForward, u"x  y", 2, 2},
        {"left", 4, 4, XInteractiveText::kCharLeft, same, 2, 2},
        {"right", 4, 4, XInteractiveText::kCharRight, same, 6, 6},
        {"shift left", 6, 6, XInteractiveText::kExtendCharLeft, same, 4, 6},
        {"shift right", 2, 2, XInteractiveText::kExtendCharRight, same, 2, 4},
        {"shift left twice from a selection's end", 2, 6, XInteractiveText::kExtendCharLeft, same, 2, 4},
        {"word left", 6, 6, XInteractiveText::kWordLeft, same, 2, 2},
        {"word right", 2, 2, XInteractiveText::kWordRight, same, 6, 6},
        {"shift word right", 2, 2, XInteractiveText::kExtendWordRight, same, 2, 6},
        // A caret put inside a pair stands before it.
        {"backspace from inside", 3, 3, XInteractiveText::kDeleteBackward, u"x\U0001F600\U0001F601 y", 1, 1},
        {"delete from inside", 5, 5, XInteractiveText::kDeleteForward, u"x \U0001F600 y", 4, 4},
        {"right from inside", 3, 3, XInteractiveText::kCharRight, same, 4, 4},
    };
    for (const Case& c : cases) {
        XInteractiveText edited;
        edited.SetCharacters(text);
        edited.SetSelection(c.start, c.end);
        EXPECT_TRUE(edited.InputCommand(c.command, true)) << c.what;
        EXPECT_EQ(edited.GetCharacters(), c.expected) << c.what;
        EXPECT_EQ(edited.GetSelectionStart(), c.expectedStart) << c.what;
        EXPECT_EQ(edited.GetSelectionEnd(), c.expectedEnd) << c.what;
    }

    // A click between the two units of a pair puts the caret beside it.
    XInteractiveText clicked;
    clicked.SetDefaultCharStyle(Style());
    clicked.SetCharacters(u"\U0001F600\U0001F600");
    clicked.SetDestRect({0, 0, 100, 100});
    // The four units span 20, so these steps pass over both middles of a pair. The offsets a caret
    // may take are 0, 2 and 4, which is why an odd one means a split pair.
    for (double x = 0; x <= 20; x += 1) {
        clicked.MouseClick({x, 5}, 1, 0);
        EXPECT_EQ(clicked.GetSelectionStart() % 2, 0u) << x;
    }
    // A word wider than the line breaks between characters, not inside one.
    clicked.SetCharacters(u"\U0001F600\U0001F600\U0001F600");
    // 25 has room for five units, but the third pair would need six, so the line ends after four.
    clicked.SetDestRect({0, 0, 25, 100});
    EXPECT_EQ(LinesOf(clicked), (std::vector<std::u16string>{u"\U0001F600\U0001F600", u"\U0001F600"}));
}

TEST(XTextTest, AnEditLaysOutTheSameLinesAsTheWholeTextLaidOutAgain) {
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(
        u"one two three four five six\rseven eight nine ten\r\rabcdefghijklmnopqrstuvwxyz end");
    // The larger run covers offsets 8 to 12. It gives the lines different heights, so a line kept
    // from before an edit but placed at a wrong top would show.
    text.SetCharStyle(8, 5, Style(20)); // "three" makes its line taller
    text.SetDestRect({0, 0, 60, 400});
    text.UpdateLayout();
    struct Edit {
        const char* what;
        size_t start, end;
        std::u16string typed;
    };
    // The edits build on each other: offsets refer to the text the row before left behind, so
    // adding, removing or reordering a row shifts the ones after it. The line feed at 49 joins the
    // return at 48 into a single break. In the last row "ab cdefghijklm" takes two lines in 60,
    // and cutting two characters leaves 12 * 5 = 60, so the word must move up to the line before
    // the one edited.
    const Edit edits[] = {
        {"a letter in the first word", 1, 1, u"x"},
        {"a space splits a word", 6, 6, u" "},
        {"the space taken out again", 6, 7, u""},
        {"a break", 20, 20, u"\r"},
        {"the break taken out again", 20, 21, u""},
        {"a paragraph's break taken out", 28, 29, u""},
        {"a line feed after a return", 49, 49, u"\n"},
        {"inside the long word", 60, 60, u"ZZZZ"},
        {"the long word shortened", 54, 69, u""},
        {"a break at the end", 70, 70, u"\r"},
        {"everything", 0, 71, u""},
        {"into the empty text", 0, 0, u"fresh words to wrap once more"},
        {"all of it", 0, 29, u"ab cdefghijklm"},
        {"the end of a word that then fits the line before", 12, 14, u""},
    };
    for (const Edit& e : edits) {
        const std::u16string before = text.GetCharacters();
        ASSERT_LE(e.end, before.size()) << e.what;
        // Forgets the changes of earlier rows, so the range read at the end describes this edit
        // alone and can be replayed on the text saved just above.
        text.ResetChangedRange();
        text.SetSelection(e.start, e.end);
        text.InsertText(e.typed);

        // A new text has no earlier lines to reuse, so its layout is the reference for the one the
        // edit updated in place.
        XText fresh;
        fresh.SetDefaultCharStyle(Style());
        fresh.CopyFrom(text);
        fresh.SetDestRect(text.GetDestRect());
        // Stops here on a different count, because the loop reads both texts by the same index.
        ASSERT_EQ(text.GetLineCount(), fresh.GetLineCount()) << e.what;
        for (size_t i = 0; i < fresh.GetLineCount(); ++i) {
            const XText::Line& a = text.GetLine(i);
            const XText::Line& b = fresh.GetLine(i);
            EXPECT_EQ(a.start, b.start) << e.what << " line " << i;
            EXPECT_EQ(a.length, b.length) << e.what << " line " << i;
            EXPECT_EQ(a.top, b.top) << e.what << " line " << i;
            EXPECT_EQ(a.height, b.height) << e.what << " line " << i;
            EXPECT_EQ(a.width, b.width) << e.what << " line " << i;
            EXPECT_EQ(a.endsParagraph, b.endsParagraph) << e.what << " line " << i;
        }
        EXPECT_EQ(text.GetTextHeight(), fresh.GetTextHeight()) << e.what;
        EXPECT_EQ(text.GetTextWidth(), fresh.GetTextWidth()) << e.what;

        // The changed range turns the text before into the text after.
        size_t start = 0, removed = 0, inserted = 0;
        // The range is the start, the number of units taken out and the number now in their place.
        // It may be wider than the edit itself: it has to cover what changed, not match it
        // exactly.
        ASSERT_TRUE(text.GetChangedRange(start, removed, inserted)) << e.what;
        std::u16string replayed = before;
        replayed.replace(start, removed, text.GetCharacters().substr(start, inserted));
        EXPECT_EQ(replayed, text.GetCharacters()) << e.what;
    }
}

// Typing among the lines of a text laid out in part lays out and redraws
// the line it touches, not the lines around it.
TEST(XTextTest, AnEditInALongTextRedrawsOnlyTheLineItChanged) {
    class LongTextInvalidations : public SizeRecorder {
    public:
        void TextInvalidateRect(const CoordRect& rect) override { rects.push_back(rect); }
        std::vector<CoordRect> rects;
    } sink;
    std::u16string paragraphs;
    for (int i = 0; i < 40000; ++i)
        paragraphs += u"ab cd ef\r\n";
    // Paragraphs are 10 units long with their break, so both offsets stand after the first letter
    // of one: 31 in the line at y 30, inside the viewport, and 201 in the line at y 200, well
    // below it.
    for (const size_t at : {size_t(31), size_t(201)}) {
        SCOPED_TRACE(at);
        XInteractiveText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(paragraphs);
        text.SetDestRect({0, 0, 100, 48});
        text.SetViewport({0, 0, 100, 48});
        text.SetNotifications(&sink);
        RecordingGraphics graphics;
        text.Draw(graphics);
        // Read before the edit, for two reasons: it gives the y of the line to be redrawn, and it
        // makes the layout reach offset 201, which drawing the viewport does not need.
        const CoordRect caret = text.GetCaretRect(at);
        ASSERT_FALSE(text.IsLaidOutWhole());
        text.SetSelection(at, at);
        // Drops what drawing and moving the caret asked for, so the first rect left is the one for
        // the edit. Just that one is checked; others may follow it.
        sink.rects.clear();
        text.InsertText(u"x");
        ASSERT_FALSE(sink.rects.empty());
        EXPECT_EQ(sink.rects.front(), (CoordRect{0, caret.y, 100, 10}));
        // The lines laid out are still the text's, the edited one among them.
        size_t edited = 0;
        for (size_t i = 0; i < text.GetLineCount(); ++i) {
            const XText::Line& line = text.GetLine(i);
            const std::u16string shown = text.GetCharacters().substr(line.start, line.length);
            if (shown == u"ab cd ef\r\n") continue;
            EXPECT_EQ(shown, u"axb cd ef\r\n") << "line " << i;
            ++edited;
            if (i + 1 < text.GetLineCount()) {
                // Lines after the edited one must have moved their starts by the inserted unit, or
                // a gap or overlap would appear here.
                ASSERT_EQ(line.start + line.length, text.GetLine(i + 1).start) << "line " << i;
            }
        }
        EXPECT_EQ(edited, 1u);
    }
}

TEST(XTextTest, AnEditRedrawsTheLinesItChangedAndNoOthers) {
    class Invalidations : public SizeRecorder {
    public:
        void TextInvalidateRect(const CoordRect& rect) override { rects.push_back(rect); }
        std::vector<CoordRect> rects;
    } sink;
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(u"first\rsecond\rthird");
    text.SetDestRect({0, 0, 100, 100});
    text.SetNotifications(&sink);
    // Lays the text out before the edit, so that there are lines to compare with and the redraw
    // can be narrowed down to the ones that differ.
    text.UpdateLayout();

    // Typing in the last paragraph redraws its line only (lines are 10 high).
    text.SetSelection(18, 18);
    sink.rects.clear();
    text.InsertText(u"s");
    ASSERT_FALSE(sink.rects.empty());
    EXPECT_EQ(sink.rects.front(), (CoordRect{0, 20, 100, 10}));

    // A break in the first paragraph moves every line after it.
    text.SetSelection(2, 2);
    sink.rects.clear();
    text.InsertText(u"\r");
    ASSERT_FALSE(sink.rects.empty());
    // The three lines become four, so the rect runs from the top of the edited line to the new
    // bottom at 40, as wide as the destination.
    EXPECT_EQ(sink.rects.front(), (CoordRect{0, 0, 100, 40}));
}

TEST(XCharStyleTest, FaceBitsSetTheAttributesTheTextEngineDraws) {
    struct Case {
        uint16_t face;
        bool bold, italic, strikethrough;
        igUnderline underline;
        XCharStyle::Script script;
        double letterSpacing;
    };
    // Some attributes are two-bit fields and not single flags: 0x0040 alone underlines words while
    // 0x00C0 gives a double line, 0x0008 is subscript while 0x000C is superscript, and 0x4000
    // extends while 0x6000 condenses. Testing one bit of such a pair alone would confuse the two
    // values.
    const Case cases[] = {
        {0x0000, false, false, false, igUnderline::kNone, XCharStyle::kNoScript, 0},
        {0x0300, true, true, false, igUnderline::kNone, XCharStyle::kNoScript, 0},
        {0x0401, false, false, true, igUnderline::kSingle, XCharStyle::kNoScript, 0},
        {0x00C0, false, false, false, igUnderline::kDouble, XCharStyle::kNoScript, 0},
        {0x0040, false, false, false, igUnderline::kWords, XCharStyle::kNoScript, 0},
        {0x000C, false, false, false, igUnderline::kNone, XCharStyle::kSuperscript, 0},
        {0x0008, false, false, false, igUnderline::kNone, XCharStyle::kSubscript, 0},
        {0x6000, false, false, false, igUnderline::kNone, XCharStyle::kNoScript, XCharStyle::kCondensedSpacing},
        {0x4000, false, false, false, igUnderline::kNone, XCharStyle::kNoScript, XCharStyle::kExtendedSpacing},
        // Small caps and letter case leave the style as it is; highlight (0x1000) marks it.
        {0x1032, false, false, false, igUnderline::kNone, XCharStyle::kNoScript, 0},
    };
    for (const Case& c : cases) {
        XCharStyle style;
        // Whatever the style had before, the face sets it all.
        style.SetFace(0x7FFF);
        style.SetFace(c.face);
        EXPECT_EQ(style.bold, c.bold) << std::hex << c.face;
        EXPECT_EQ(style.italic, c.italic) << std::hex << c.face;
        EXPECT_EQ(style.strikethrough, c.strikethrough) << std::hex << c.face;
        EXPECT_EQ(style.underline, c.underline) << std::hex << c.face;
        EXPECT_EQ(style.script, c.script) << std::hex << c.face;
        EXPECT_EQ(style.letterSpacing, c.letterSpacing) << std::hex << c.face;
        EXPECT_EQ(style.highlight, (c.face & XCharStyle::kFaceHighlight) != 0) << std::hex << c.face;
        // The face read back sets the same style again.
        XCharStyle again;
        // The styles are compared and not the bits, because bits that leave the style as it is,
        // such as those in the last row, cannot be recovered from it.
        again.SetFace(style.GetFace());
        EXPECT_EQ(again, style) << std::hex << c.face;
    }
}

TEST(XTextTest, ANewDefaultStyleKeepsTheCharactersStyledOnTheirOwnAndSpacingSpreadsTheLines) {
    XText text;
    text.SetMetrics(&XFixedTextMetrics::Shared());
    text.SetDefaultCharStyle(Style(10));
    text.SetCharacters(u"ab\rcd");
    XCharStyle bold = Style(10);
    bold.bold = true;
    text.SetCharStyle(0, 1, bold);
    // Characters that still carry the old default take the new style, while the one at offset 0,
    // which differs from it by being bold, keeps its own size of 10.
    text.ReplaceDefaultCharStyle(Style(20));
    EXPECT_TRUE(text.GetCharStyleAt(0).bold) << "styled on its own";
    EXPECT_EQ(text.GetCharStyleAt(0).size, 10);
    EXPECT_EQ(text.GetCharStyleAt(1), Style(20)) << "the old default became the new one";
    EXPECT_EQ(text.GetCharStyleAt(4), Style(20));

    text.SetDefaultCharStyle(Style(10));
    // The first line starts at 0, so the second line's top is the height of one line at normal
    // spacing.
    const double single = double(text.GetLine(1).top);
    text.SetLineSpacing(2);
    EXPECT_EQ(double(text.GetLine(1).top), 2 * single);
    // Spacing applies to the last line as well: two lines, each twice as high, make four single
    // heights.
    EXPECT_EQ(double(text.GetTextHeight()), 4 * single);
}

// A text far longer than it shows is laid out only down to a screen below
// its viewport, further when a point or an offset below asks, and afresh
// around a place far away (from its paragraph's start, or just after a space
// before it); its lines stay whole lines of the text, a bounded stretch of
// them, and its height is estimated from them.
TEST(XTextTest, ALongTextIsLaidOutWhereItIsLookedAt) {
    std::u16string words;
    for (int i = 0; i < 100000; ++i)
        words += u"word ";
    std::u16string paragraphs;
    for (int i = 0; i < 40000; ++i)
        paragraphs += u"ab cd ef\r\n";
    struct Case {
        const char* name;
        std::u16string characters;
        std::u16string line; // every full line
        size_t lines;        // in the whole text
    };
    // The counts follow from 20 characters to a line of 100: 500000 / 20 = 25000 and 400000 / 20 =
    // 20000. The paragraphs end with a break, which adds an empty line to their 40000.
    const Case cases[] = {
        {"words", words, u"word word word word ", 25000},
        {"one word without end", std::u16string(400000, u'x'), std::u16string(20, u'x'), 20000},
        {"short paragraphs", paragraphs, u"ab cd ef\r\n", 40001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XInteractiveText text;
        text.SetDefaultCharStyle(Style());
        text.SetCharacters(c.characters);
        text.SetDestRect({0, 0, 100, 48});
        text.SetViewport({0, 0, 100, 48});
        RecordingGraphics graphics;
        text.Draw(graphics);
        EXPECT_FALSE(text.IsLaidOutWhole());
        EXPECT_LT(text.GetLineCount(), 100u);
        // Most of the text has not been laid out, so its height is an estimate and is allowed to
        // be off by one percent, for example 2500 in 250000 for the first case.
        EXPECT_NEAR(text.GetTextHeight().Value(), 10.0 * double(c.lines), 10.0 * double(c.lines) / 100);
        // Checks that the lines now laid out form one unbroken stretch of limited length. A failed
        // ASSERT in here leaves just the lambda, so the test goes on to its next place.
        const auto checkLines = [&](const char* where) {
            SCOPED_TRACE(where);
            const size_t count = text.GetLineCount();
            ASSERT_GT(count, 0u);
            const XText::Line& first = text.GetLine(0);
            const XText::Line& last = text.GetLine(count - 1);
            EXPECT_LE(last.start + last.length - first.start, XText::kLaidWindowLength + XText::kWholeLayoutLength);
            for (size_t i = 0; i + 1 < count; ++i) {
                const XText::Line& line = text.GetLine(i);
                const XText::Line& next = text.GetLine(i + 1);
                ASSERT_EQ(line.start + line.length, next.start) << "line " << i;
                ASSERT_EQ(line.top + line.height, next.top) << "line " << i;
                // The first line of the stretch may begin at a place where the whole text would
                // not break, so its characters are not compared. The last line is left out by the
                // loop's bound, as it may be short.
                if (i > 0) {
                    ASSERT_EQ(c.characters.substr(line.start, line.length), c.line) << "line " << i;
                }
            }
        };
        checkLines("the top");
        // A viewport scrolled halfway draws lines there.
        text.SetViewport({0, text.GetTextHeight() / 2, 100, 24});
        RecordingGraphics scrolled;
        text.Draw(scrolled);
        EXPECT_FALSE(scrolled.Lines().empty());
        checkLines("halfway");
        // The text's end, and a point of the lines there, back to its offset.
        const size_t end = c.characters.size();
        const CoordRect caret = text.GetCaretRect(end);
        // Once the last line is laid out, the height must agree exactly with the caret's bottom
        // there, or the end could not be scrolled into view properly.
        EXPECT_EQ(caret.y + caret.height, text.GetTextHeight());
        checkLines("the end");
        // Takes a place at least a line above the end and goes from offset to point and back. With
        // x 0 the answer is the start of that line, which may lie before the offset asked for but
        // must have the same y.
        const CoordRect before = text.GetCaretRect(end - 25);
        const size_t start = text.GetOffsetAtPoint({0, before.y + 1});
        EXPECT_LE(start, end - 25);
        EXPECT_EQ(text.GetCaretRect(start).y, before.y);
        // And back at the top, laid out from there again.
        EXPECT_EQ(text.GetCaretRect(0).y, 0);
        EXPECT_EQ(text.GetLine(0).start, 0u);
        checkLines("the top again");
    }
}

// An edit of a partly laid text lays it out again as far as it shows; an
// edit past its lines leaves them.
TEST(XTextTest, EditingALongTextKeepsItsLayoutBounded) {
    std::u16string words;
    for (int i = 0; i < 100000; ++i)
        words += u"word ";
    XInteractiveText text;
    text.SetDefaultCharStyle(Style());
    text.SetCharacters(words);
    text.SetDestRect({0, 0, 100, 48});
    text.SetViewport({0, 0, 100, 48});
    text.SetSelection(0, 0);
    // "Aword word word word" is 20 characters and fills the 100 exactly; the space after it hangs,
    // so the line still holds four words.
    text.InsertText(u"A");
    EXPECT_FALSE(text.IsLaidOutWhole());
    EXPECT_EQ(LinesOf(text).front(), u"Aword word word word ");
    const size_t laid = text.GetLineCount();
    EXPECT_LT(laid, 100u);
    // Typing at the text's end lays out the lines down to it; a text cut
    // back to a few words is laid out whole again.
    text.SetSelection(text.GetCharacters().size(), text.GetCharacters().size());
    // The insertion point lies far past the lines laid out for the top, so the layout has to reach
    // the end for its last line to show the new letter.
    text.InsertText(u"Z");
    EXPECT_TRUE(LinesOf(text).back().ends_with(u"word Z"));
    // Keeps the first 20 characters, which fit on one line.
    text.SetSelection(20, text.GetCharacters().size());
    text.DeleteSelection();
    EXPECT_TRUE(text.IsLaidOutWhole());
    EXPECT_EQ(LinesOf(text), (std::vector<std::u16string>{u"Aword word word word"}));
}
