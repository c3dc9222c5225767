#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

/// A tab stop of a text's lines, its position from the text's left edge.
struct XTabStop {
    enum Type : int32_t { kLeft = 1, kCenter = 2, kRight = 3, kDecimal = 4 };
    double position{0};
    int32_t type{kLeft};
    /// The character a decimal tab lines up on.
    char16_t alignment{u'.'};

    bool operator==(const XTabStop&) const = default;
};

/// The character style of a run of text. Every attribute is measured and
/// drawn by both metrics (the installed fonts and the fixed model).
struct XCharStyle {
    /// Superscript and subscript set the characters at kScriptScale of the
    /// size, raised by kSuperscriptRise or lowered by kSubscriptDrop of it.
    enum Script : uint8_t { kNoScript, kSuperscript, kSubscript };
    static constexpr double kScriptScale = 2.0 / 3.0;
    static constexpr double kSuperscriptRise = 1.0 / 3.0;
    static constexpr double kSubscriptDrop = 1.0 / 6.0;

    Quarn::unistring fontName{u"Sans"};
    double size{12};
    bool bold{false};
    bool italic{false};
    igColor color{igColor::kBlack};
    igUnderline underline{igUnderline::kNone};
    bool strikethrough{false};
    /// Extra advance after every character (negative: condensed), in user units.
    double letterSpacing{0};
    /// Raises the characters from the baseline (negative: lowers), in user
    /// units; added to the script's own shift.
    double baselineShift{0};
    Script script{kNoScript};
    /// A marker's colour behind the characters.
    bool highlight{false};

    /// The face bits of a layout's character style that the text engine
    /// draws; small caps and letter case are not among them.
    enum FaceBits : uint16_t {
        kFaceStrikethrough = 0x1,
        kFaceSuperscript = 0x4,
        kFaceSubscript = 0x8,
        kFaceWordUnderline = 0x40,
        kFaceDoubleUnderline = 0x80,
        kFaceBold = 0x100,
        kFaceItalic = 0x200,
        kFaceUnderline = 0x400,
        kFaceHighlight = 0x1000,
        kFaceCondensed = 0x2000,
        kFaceExtended = 0x4000,
    };
    /// What condensed takes from and extended adds to every character's advance.
    static constexpr double kCondensedSpacing = -1;
    static constexpr double kExtendedSpacing = 1;

    bool operator==(const XCharStyle&) const = default;

    /// Sets bold, italic, the underline, strike-through, script and letter
    /// spacing from face bits (a plain face clears them). Of the underlines
    /// the single one wins over double, and double over words; superscript
    /// over subscript; condensed over extended.
    void SetFace(uint16_t face);
    /// The face bits the style draws (the inverse of SetFace).
    uint16_t GetFace() const;

    /// The size the characters are set in (smaller for a script).
    double EffectiveSize() const { return script == kNoScript ? size : size * kScriptScale; }
    /// How far above the baseline the characters sit, script and shift together.
    double Rise() const {
        const double scriptRise =
            script == kSuperscript ? size * kSuperscriptRise : script == kSubscript ? -size * kSubscriptDrop : 0;
        return scriptRise + baselineShift;
    }
};

/// Where the text engine takes its character widths and line metrics from.
class IXTextMetrics {
public:
    virtual ~IXTextMetrics() = default;
    /// Advance width of the characters set in the style.
    virtual double MeasureWidth(std::u16string_view characters, const XCharStyle& style) const = 0;
    virtual double GetAscent(const XCharStyle& style) const = 0;
    virtual double GetDescent(const XCharStyle& style) const = 0;
    /// Distance from one baseline to the next.
    virtual double GetLineHeight(const XCharStyle& style) const = 0;
    /// True when the text engine lays paragraphs out with the installed fonts
    /// (igTextParagraph) rather than adding up widths.
    virtual bool ShapesParagraphs() const { return false; }
};

/// The program's font model (igFontModel), which every backend draws by: an
/// ordinary character is 0.5 of the size wide (East Asian wide ones 1, combining
/// marks 0), the ascent is 0.8 and the descent 0.2 of the size, and baselines lie
/// one size apart. A 10-point "abc" is 15 wide; a line of it is 10 high. Letter
/// spacing widens every grapheme cluster; a script's smaller size and a rise
/// move the ascent and descent with the characters.
class XFixedTextMetrics final : public IXTextMetrics {
public:
    double MeasureWidth(std::u16string_view characters, const XCharStyle& style) const override;
    double GetAscent(const XCharStyle& style) const override;
    double GetDescent(const XCharStyle& style) const override;
    double GetLineHeight(const XCharStyle& style) const override;

    static const XFixedTextMetrics& Shared();
};

/// The installed fonts, through the same shaping the raster backend draws
/// with: proportional widths, faces, bold and italic, fallback fonts, joined
/// scripts and bidirectional order.
class XFontTextMetrics final : public IXTextMetrics {
public:
    double MeasureWidth(std::u16string_view characters, const XCharStyle& style) const override;
    double GetAscent(const XCharStyle& style) const override;
    double GetDescent(const XCharStyle& style) const override;
    double GetLineHeight(const XCharStyle& style) const override;
    bool ShapesParagraphs() const override { return true; }

    static const XFontTextMetrics& Shared();
};

/// The metrics of the process's text backend (igGetTextBackend): the ones a
/// text starts with.
const IXTextMetrics& XDefaultTextMetrics();

/// What a text tells the view that shows it. Sizes carry a sequence number that
/// grows with each report, so that a report applied late can be told stale.
class ITextNotifications {
public:
    virtual ~ITextNotifications() = default;
    /// `rect` in text coordinates.
    virtual void TextInvalidateRect(const Quarn::CoordRect& rect) = 0;
    virtual void TextHeightChanged(Quarn::Coord height, uint64_t sequence) = 0;
    virtual void TextWidthChanged(Quarn::Coord width, uint64_t sequence) = 0;
    virtual void TextCaretOrSelectionMoved() = 0;
    /// A drag went outside the visible rect toward the point.
    virtual void TextAutoscrollTowardPoint(Quarn::CoordPoint point) = 0;
    virtual Quarn::CoordRect TextGetVisibleRect() = 0;
    virtual igColor TextGetBackgroundColor() = 0;
    virtual void TextSelectionChanged() = 0;
    virtual void TextCaretStart() = 0;
    virtual void TextCaretStop() = 0;
};

/// What a printed text asks about the page break it is laid out against:
/// whether a line is drawn on this page, and whether there is a break at all.
class IPageBreakFunctor {
public:
    enum Operation : int32_t {
        /// With the line's top and bottom (in the text's coordinates): true draws it.
        kDrawLine = 1,
        /// True when a break position is set.
        kHasBreak = 2,
    };
    virtual ~IPageBreakFunctor() = default;
    virtual bool operator()(int32_t operation, Quarn::Coord lineTop, Quarn::Coord lineBottom) = 0;
};

/// A styled text laid out into lines by word wrap within the width of its
/// destination rect. Coordinates are the destination's: the first line's top is
/// the destination's top (moved down by vertical justification when the text is
/// shorter than the destination).
class XText {
public:
    enum Alignment : int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignJustified = 3 };
    enum VerticalJustification : int32_t { kVJustifyTop = 0, kVJustifyCenter = 1, kVJustifyBottom = 2 };

    struct Run {
        size_t start{0};
        size_t length{0};
        XCharStyle style;
    };
    /// One laid-out line: its characters (a trailing break or the spaces at a
    /// wrap are counted in `length` but not in `width`), its top, ascent and height.
    struct Line {
        size_t start{0};
        size_t length{0};
        Quarn::Coord top{0};
        Quarn::Coord ascent{0};
        Quarn::Coord height{0};
        Quarn::Coord width{0};
        /// The paragraph's last line (a justified text does not stretch it).
        bool endsParagraph{true};
        /// With the installed fonts: the shaped paragraph the line belongs
        /// to, its index there and its start in the paragraph's characters.
        std::shared_ptr<const igTextParagraph> paragraph;
        size_t paragraphLine{0};
        size_t paragraphOffset{0};
        /// A line longer than a shaped piece (a long paragraph that does not
        /// wrap, or wraps in a very wide box) runs on into the pieces after
        /// its first: the first line of each, from its start in the text, at
        /// its x from the line's start.
        struct Continuation {
            std::shared_ptr<const igTextParagraph> paragraph;
            size_t start{0};
            Quarn::Coord x{0};
        };
        std::vector<Continuation> continuations;
    };

    XText();
    virtual ~XText();
    XText(const XText&) = delete;
    XText& operator=(const XText&) = delete;

    virtual bool IsInteractive() const { return false; }

    /// None: the process's (XDefaultTextMetrics).
    void SetMetrics(const IXTextMetrics* metrics);
    const IXTextMetrics& GetMetrics() const { return *mMetrics; }
    void SetNotifications(ITextNotifications* sink) { mSink = sink; }
    ITextNotifications* GetNotifications() const { return mSink; }

    // Content.
    /// Replaces the characters, all in the default style.
    void SetCharacters(const Quarn::unistring& characters);
    /// Where the characters changed since the last ResetChangedRange, summed up
    /// over every edit: [start, start + inserted) of the text now stands where
    /// [start, start + removed) stood then. False when nothing changed.
    bool GetChangedRange(size_t& start, size_t& removed, size_t& inserted) const;
    void ResetChangedRange() { mClientChanges.Reset(mCharacters.size()); }
    /// Copies characters, runs, alignment and justification of the other text.
    void CopyFrom(const XText& other);
    const Quarn::unistring& GetCharacters() const { return mCharacters; }
    /// The style of new text and of an empty text; setting it restyles the whole text.
    void SetDefaultCharStyle(const XCharStyle& style);
    const XCharStyle& GetDefaultCharStyle() const { return mDefaultStyle; }
    /// Sets the default style and gives it to the characters that had the
    /// old one; characters styled otherwise keep their own style.
    void ReplaceDefaultCharStyle(const XCharStyle& style);
    /// Gives the characters [start, start + length) the style.
    void SetCharStyle(size_t start, size_t length, const XCharStyle& style);
    const XCharStyle& GetCharStyleAt(size_t offset) const;
    const std::vector<Run>& GetRuns() const { return mRuns; }
    void SetAlignment(int32_t alignment);
    int32_t GetAlignment() const { return mAlignment; }
    /// The distance between lines as a multiple of their own height (1 single, 2 double).
    void SetLineSpacing(double lines);
    double GetLineSpacing() const { return mLineSpacing; }
    /// Every paragraph's lines start `left` into the destination and end
    /// `right` before its right edge; a paragraph's first line starts
    /// `first` right of the others (negative: left of them, a hanging
    /// indent, never left of the destination).
    void SetIndents(double left, double right, double first);
    double GetLeftIndent() const { return mLeftIndent; }
    double GetRightIndent() const { return mRightIndent; }
    double GetFirstIndent() const { return mFirstIndent; }
    /// The tab stops of the text, in order of position. The installed fonts
    /// set a tab's characters by its stop's type; the fixed model gives a
    /// tab a character's width.
    void SetTabStops(std::vector<XTabStop> tabs);
    const std::vector<XTabStop>& GetTabStops() const { return mTabStops; }
    void SetVerticalJustification(int32_t justification);
    int32_t GetVerticalJustification() const { return mVJustification; }
    /// Raises every line by `offset` (negative: lowers) from where vertical
    /// justification puts it; caret, hit tests and drawing move alike.
    void SetBaselineOffset(int16_t offset);
    int16_t GetBaselineOffset() const { return mBaselineOffset; }
    void SetWantsVerticalScrollbar(bool on) { mWantsVerticalScrollbar = on; }
    /// While printed: drawing leaves out the lines the functor holds back
    /// for another page. None (the default) draws every line.
    void SetPageBreakFunction(IPageBreakFunctor* functor) { mPageBreak = functor; }
    IPageBreakFunctor* GetPageBreakFunction() const { return mPageBreak; }
    bool WantsVerticalScrollbar() const { return mWantsVerticalScrollbar; }

    // Geometry.
    /// The width lines wrap in and the box vertical justification works in.
    void SetDestRect(const Quarn::CoordRect& rect);
    const Quarn::CoordRect& GetDestRect() const { return mFrame; }
    /// The part of the text shown; drawing leaves out lines outside it.
    void SetViewport(const Quarn::CoordRect& rect) { mViewport = FromScreen(rect); }
    Quarn::CoordRect GetViewport() const { return ToScreen(mViewport); }
    /// Vertical writing: lines run down the destination as columns, the
    /// first at its right edge; East Asian characters stand upright, others
    /// lie on their side. Every coordinate the text takes or gives (caret,
    /// hit tests, selection, extent) stays the destination's.
    void SetVerticalWriting(bool on);
    bool GetVerticalWriting() const { return mVertical; }

    // Layout. Lines are laid out on demand; a change marks them stale. An
    // edit of the characters lays out again only the lines from the one
    // before the edit until the lines meet the old ones again.
    //
    // A text longer than kWholeLayoutLength is laid out only where it is
    // looked at: from its top down to a screen below what shows at first,
    // then further when a viewport, a point or an offset (the caret, a
    // selection's end) asks for lines below. What is asked far from the
    // lines laid out is laid out afresh around it, from the start of its
    // paragraph (or a little before it in a paragraph without end), its top
    // estimated from the density of the lines laid so far; and the lines
    // kept never span more than kLaidWindowLength characters. The text's
    // height is the laid lines' and that estimate for the rest. So a value
    // of any length costs about what its visible part costs.
    static constexpr size_t kWholeLayoutLength = 64 * 1024;
    static constexpr size_t kLaidWindowLength = 256 * 1024;
    /// Whether every line of the text is laid out (after UpdateLayout).
    bool IsLaidOutWhole() const { return mReachesEnd && mWindowStart == 0; }
    void MarkNeedsLayout() { mNeedsLayout = true; }
    /// Lays out when stale and reports a changed height or width.
    void UpdateLayout();
    size_t GetLineCount();
    const Line& GetLine(size_t index);
    /// Height of all lines.
    Quarn::Coord GetTextHeight();
    /// Width of the widest line.
    Quarn::Coord GetTextWidth();
    /// Baseline distance of the default style.
    Quarn::Coord GetDefaultLineHeight() const;
    /// Width of the first `count` characters of the string in the default style.
    Quarn::Coord MeasurePrefix(std::u16string_view characters, size_t count) const;
    /// The caret before the character at `offset`: width 0, the line's height.
    Quarn::CoordRect GetCaretRect(size_t offset);
    /// The character boundary nearest the point.
    size_t GetOffsetAtPoint(Quarn::CoordPoint point);
    /// One rect per line a range of characters covers; none for an empty range.
    std::vector<Quarn::CoordRect> GetRangeRects(size_t start, size_t end);

    /// The left end of the line's baseline.
    Quarn::CoordPoint GetLineOrigin(size_t index);

    // Character boundaries are those of grapheme clusters (a letter with its
    // combining marks, a flag, an emoji sequence, a Hangul syllable's jamo):
    // no caret or edit falls inside one, nor inside a surrogate pair.
    size_t NextCharBoundary(size_t offset) const;
    size_t PreviousCharBoundary(size_t offset) const;
    /// The offset itself, or the start of the character it falls inside.
    size_t CharBoundaryAtOrBefore(size_t offset) const;
    /// The first line's baseline start; false for an empty layout.
    bool GetFirstBaseline(Quarn::CoordPoint& baseline);

    /// Draws the lines that meet the viewport (every line without one).
    virtual void Draw(IGraphics& graphics);

protected:
    /// `rect` in the text's own frame (see LogicalDest).
    void NotifyInvalidate(const Quarn::CoordRect& rect);
    /// The destination in the frame the lines are laid out in: the
    /// destination itself, or for vertical writing turned a quarter so that
    /// its height is the lines' length (origin at the top right corner).
    const Quarn::CoordRect& LogicalDest() const { return mDestRect; }
    /// Lays out what the viewport shows and paints the marker's colour behind
    /// highlighted characters: the first layer, under a selection's.
    void DrawMarkers(IGraphics& graphics);
    /// The characters over what lies under them, their marker painted already.
    void DrawCharacters(IGraphics& graphics);
    Quarn::CoordRect ToScreen(const Quarn::CoordRect& rect) const;
    Quarn::CoordPoint ToScreen(Quarn::CoordPoint point) const;
    Quarn::CoordRect FromScreen(const Quarn::CoordRect& rect) const;
    Quarn::CoordPoint FromScreen(Quarn::CoordPoint point) const;
    Quarn::CoordRect LogicalCaretRect(size_t offset);
    size_t LogicalOffsetAt(Quarn::CoordPoint point);
    /// The underlines and strike-throughs of a line the fixed model lays out
    /// (shaped lines carry their own).
    /// A line of vertical writing the fixed model lays out.
    void DrawModelColumn(IGraphics& graphics, const Line& line, Quarn::Coord top);
    void DrawModelDecorations(IGraphics& graphics, const Line& line, size_t visibleEnd, Quarn::Coord baseline);
    /// Left edge of the line's characters given its alignment.
    Quarn::Coord LineStartX(const Line& line) const;
    /// Whether a line starting at the offset is its paragraph's first.
    bool StartsParagraph(size_t offset) const;
    /// Where a line starting at the offset begins, from the destination's left.
    Quarn::Coord LineIndentAt(size_t offset) const;
    /// The width a line starting at the offset may fill (0: no wrap).
    Quarn::Coord LineRoomAt(size_t offset) const;
    /// x of the character boundary at `offset` within the line.
    Quarn::Coord XOfOffset(const Line& line, size_t offset) const;
    size_t LineOfOffset(size_t offset);
    /// The caret stop next to `offset` on screen, to the right or the left:
    /// visual order in mixed-direction text.
    size_t VisualNeighbour(size_t offset, bool right);
    /// How far vertical justification moves the lines down in the destination.
    Quarn::Coord VerticalOffset() const;
    /// Lays out more of a partly laid text after its lines: at least down
    /// to `bottom` (from the text's top) and past the line that holds `offset`.
    void ExtendLayout(Quarn::Coord bottom, size_t offset);
    /// Makes sure the lines laid out hold the offset, or reach the point
    /// `y` (from the text's top) and a screen below it.
    void LayOutAroundOffset(size_t offset);
    void LayOutAroundY(Quarn::Coord y, Quarn::Coord below);
    /// For a partly laid text: the laid lines where the range [start, end)
    /// meets them (laying out around `end` when it meets none); false for a
    /// text laid out whole.
    bool LinesCover(size_t start, size_t end, size_t& first, size_t& last);
    /// Whether a line comes before the one at the index, which holds the
    /// offset; laying it out moves the lines, and `index` with them.
    bool HasLineBefore(size_t offset, size_t& index);
    /// Whether a line follows the one at the index, laying it out if needed.
    bool HasLineAfter(size_t index);
    /// Extra width each space of a justified line gets.
    Quarn::Coord JustifyExtra(const Line& line) const;
    /// Keeps runs covering the characters after an edit of [start, start + removed) by `inserted`.
    void ReplaceCharacters(size_t start, size_t removed, std::u16string_view inserted);
    /// The first place in (from, to], at changeEnd or past it, where an old
    /// piece of a line run on started before an edit that moved the text
    /// after changeEnd by delta; 0 for none.
    size_t OldPieceStartIn(size_t from, size_t to, size_t changeEnd, ptrdiff_t delta) const;
    /// Ends a line run on past an edit (as far as `pos`, a piece's start,
    /// where the old text stood at `pos` - `delta`) with the old line's
    /// pieces from there, when an old piece started there: the index of the
    /// old line after it, else 0.
    size_t RunOnAsBefore(Line& line, size_t pos, ptrdiff_t delta) const;
    /// How far a piece laid out as one line reaches, where the next piece
    /// of a line that runs on starts.
    Quarn::Coord RunOnAdvance(const igTextParagraph& paragraph) const;
    /// One shaped piece of a line: its paragraph and line there, where the
    /// paragraph's characters start in the text, the piece's characters in
    /// the line [from, to) and its x from the line's start.
    struct ShapedPart {
        const igTextParagraph* paragraph{nullptr};
        size_t paragraphLine{0};
        size_t paragraphStart{0};
        size_t from{0};
        size_t to{0};
        Quarn::Coord x{0};
    };
    /// The part of a shaped line that holds the offset (a part's start
    /// belongs to it), or that lies under x (from the line's start).
    ShapedPart PartAt(const Line& line, size_t offset) const;
    ShapedPart PartAtX(const Line& line, Quarn::Coord x) const;
    ShapedPart PartOf(const Line& line, size_t index) const;

protected:
    /// Ranges of characters marked as questionable words (start, length),
    /// sorted and apart. Edits move them with their characters; an edit inside
    /// one widens it, text typed just after one stays outside it.
    struct SpellingRun {
        size_t start;
        size_t length;
    };
    std::vector<SpellingRun> mSpellingRuns;

private:
    /// The unchanged start and end of the text since a point, so that any
    /// number of edits sums up to one changed range.
    struct ChangeSpan {
        size_t baseSize{0};
        size_t prefix{0};
        size_t suffix{0};
        bool changed{false};

        void Reset(size_t size) { *this = ChangeSpan{size}; }
        void Note(size_t start, size_t removed, size_t sizeBefore);
    };
    /// Where the line starting at an offset ends.
    struct LineEnd {
        /// The next line's start.
        size_t next{0};
        bool endsParagraph{false};
        /// The break's characters at the line's end (CR LF is one break).
        size_t breakLength{0};
    };

    void Layout();
    /// Whether the text is long enough to be laid out only as far as it shows.
    bool LaysOutInPart() const { return mCharacters.size() > kWholeLayoutLength; }
    /// How far down (from the text's top) a partial layout goes: the
    /// viewport's bottom (the destination's without one), and a screen.
    Quarn::Coord ShownBottom() const;
    /// The text's height: the laid lines' and, for a partial layout, an
    /// estimate of the lines not laid out.
    void UpdateTextHeight();
    /// Height per character of the lines laid out.
    double LaidDensity() const;
    /// Lays out afresh from a line start at or before `target` near it, down
    /// past the target.
    void LayOutFrom(size_t target);
    /// Forgets the lines before `index`, which becomes the first laid.
    void DropLinesBefore(size_t index);
    /// Sets what the laid lines reach after they changed.
    void NoteLaidLines(bool reachesEnd, Quarn::Coord bottom);
    /// Tells the sink a changed height or width.
    void ReportExtent();
    /// Lays out the lines the edits since the last layout touched; `inPart`
    /// when the lines laid out are a part of the text's.
    void RelayoutChanged(bool inPart = false);
    /// Appends the lines from `start` (a line start) at `top` to `lines`.
    /// With `resync`, stops where a line would start at an old line's start
    /// past the change (shifted by `delta`), and says at which old line.
    /// Without `resync`, stops before a line that would start at or below
    /// `stopBottom` past `stopOffset` (`stopped` says so); with it and
    /// `stopped`, before a line past the change at or past `stopOffset`.
    size_t LayOutLines(size_t start, Quarn::Coord& top, std::vector<Line>& lines, size_t changeEnd,
                       ptrdiff_t delta, size_t firstOld, bool resync, Quarn::Coord stopBottom = 0,
                       size_t stopOffset = SIZE_MAX, bool* stopped = nullptr) const;
    LineEnd FindLineEnd(size_t lineStart) const;
    Line MakeLine(size_t start, size_t end, bool endsParagraph, Quarn::Coord top) const;
    void CountWidestLines();
    /// Takes a line's width into the text's width and the count of widest lines.
    void NoteLineWidth(Quarn::Coord width);
    Quarn::Coord MeasureRange(size_t start, size_t end) const;
    /// Letter spacing pads a cluster by half on either side, as shaped
    /// paragraphs do; a line leaves out its outer halves.
    Quarn::Coord SpacingTrim(size_t offset) const;
    /// Whether [start, end) is wider than `width`, measuring a long range in
    /// growing pieces so that a long word costs about a line.
    bool IsWiderThan(size_t start, size_t end, Quarn::Coord width) const;
    bool Shapes() const { return mMetrics->ShapesParagraphs(); }
    /// Lays out the paragraph [start, end) with the installed fonts, wrapped
    /// in `wrapWidth` (0: one line).
    std::shared_ptr<const igTextParagraph> ShapeParagraph(size_t start, size_t end, Quarn::Coord wrapWidth) const;
    /// Where a piece of a long paragraph that starts at `pos` ends (before `limit`).
    size_t PieceEnd(size_t pos, size_t limit) const;
    /// The width of a shaped line, less the spaces at its end when it wraps.
    Quarn::Coord ShapedLineWidth(const igTextParagraph& paragraph, size_t index, size_t paragraphStart,
                                 bool endsParagraph) const;
    /// The characters of the break at `offset` (CR LF is one break), 0 for none.
    size_t BreakLengthAt(size_t offset) const;
    void NormalizeRuns();

    const IXTextMetrics* mMetrics;
    ITextNotifications* mSink{nullptr};
    IPageBreakFunctor* mPageBreak{nullptr};
    Quarn::unistring mCharacters;
    XCharStyle mDefaultStyle;
    std::vector<Run> mRuns;
    std::vector<Line> mLines;
    /// The destination as given, and in the lines' frame (LogicalDest).
    Quarn::CoordRect mFrame;
    Quarn::CoordRect mDestRect;
    Quarn::CoordRect mViewport;
    bool mVertical{false};
    int32_t mAlignment{kAlignLeft};
    double mLineSpacing{1};
    double mLeftIndent{0};
    double mRightIndent{0};
    double mFirstIndent{0};
    std::vector<XTabStop> mTabStops;
    int32_t mVJustification{kVJustifyTop};
    int16_t mBaselineOffset{0};
    Quarn::Coord mTextHeight{0};
    Quarn::Coord mTextWidth{0};
    size_t mWidestLines{0};
    Quarn::Coord mReportedHeight{-1};
    Quarn::Coord mReportedWidth{-1};
    /// Shared by every text, so that a view that changes texts still sees
    /// its reports numbered in order.
    static inline uint64_t sSequence{0};
    bool mNeedsLayout{true};
    bool mWantsVerticalScrollbar{false};
    /// The lines laid out run from mWindowStart (mWindowTop down, exact when
    /// it is 0, else estimated) to mLaidEnd (mLaidHeight down), or to the
    /// text's end.
    bool mReachesEnd{true};
    size_t mWindowStart{0};
    Quarn::Coord mWindowTop{0};
    size_t mLaidEnd{0};
    Quarn::Coord mLaidHeight{0};
    /// Edits since the last layout, and since the client last asked.
    ChangeSpan mLayoutChanges;
    ChangeSpan mClientChanges;
};

/// An editable text: a selection (the caret when empty) and the editing
/// operations. Offsets are UTF-16 code units; the selection's ends, the caret
/// moves and the deletions never fall inside a surrogate pair.
class XInteractiveText : public XText {
public:
    /// The input commands of the keyboard: breaks, deletions, caret moves (the
    /// Shift forms extend the selection from its anchor).
    enum InputCommandCode : int32_t {
        kLineBreak = 1,
        kParagraphBreak = 2,
        kDeleteBackward = 3,
        kDeleteWordBackward = 4,
        kDeleteForward = 5,
        kDeleteWordForward = 6,
        kLineUp = 8,
        kLineDown = 9,
        kCharLeft = 10,
        kCharRight = 11,
        kExtendLineUp = 12,
        kExtendLineDown = 13,
        kExtendCharLeft = 14,
        kExtendCharRight = 15,
        kWordLeft = 16,
        kWordRight = 17,
        kExtendWordLeft = 18,
        kExtendWordRight = 19,
        kLineStart = 22,
        kLineEnd = 23,
        kExtendLineStart = 24,
        kExtendLineEnd = 25,
        kTextStart = 26,
        kTextEnd = 27,
        kExtendTextStart = 28,
        kExtendTextEnd = 29,
    };
    /// Border modes of SetTextBorder.
    static constexpr int32_t kBorderFrame = 1;
    static constexpr int32_t kBorderInset = 3;
    /// The engine's internal errors go to this function with its context.
    using ErrorFunction = void (*)(void* context, int32_t code);
    /// Asked while the mouse drags a selection: the scroll step toward the point.
    using MouseClickFunction = Quarn::CoordPoint (*)(Quarn::CoordPoint mouse, void* context);

    bool IsInteractive() const override { return true; }

    /// Carries out an input command; false for a code that is none. Commands
    /// typed by the user are interactive: they end any input in progress first.
    bool InputCommand(int32_t command, bool interactive);
    /// Replaces the selection with typed characters (smart quotes already
    /// converted by the caller).
    void InputSelection(const Quarn::unistring& characters) { InsertText(characters); }
    /// Ends an input in progress: an input method's composition stays as typed text.
    void FinishInput() { UnmarkText(); }

    /// An input method's composition in progress, shown underlined in place of
    /// the previous composition (or of the selection when there is none), with
    /// the caret `cursor` characters into it (-1: at its end). An empty text
    /// takes the composition out. Text inserted while one is shown replaces it.
    void SetMarkedText(const Quarn::unistring& characters, int32_t cursor);
    void UnmarkText() { mMarkedStart = mMarkedEnd = 0; }
    bool HasMarkedText() const { return mMarkedEnd > mMarkedStart; }
    size_t GetMarkedStart() const { return mMarkedStart; }
    size_t GetMarkedEnd() const { return mMarkedEnd; }

    /// Typed straight quotes become the pair that suits their place: opening
    /// after a space, a break, an opening bracket or at the text's start.
    void SetSmartQuotes(bool on) { mSmartQuotes = on; }
    bool UsesSmartQuotes() const { return mSmartQuotes; }
    /// Two characters each: opening and closing.
    void SetSingleQuotes(const Quarn::unistring& pair) { mSingleQuotes = pair; }
    void SetDoubleQuotes(const Quarn::unistring& pair) { mDoubleQuotes = pair; }
    /// The characters with their straight quotes converted for insertion at
    /// the selection; unchanged while smart quotes are off.
    Quarn::unistring ConvertToSmartQuotes(const Quarn::unistring& characters) const;

    /// Internal errors are held until the owner asks for them to be handled.
    void SetErrorFunction(ErrorFunction function, void* context);
    void PostError(int32_t code) { mPendingError = code; }
    /// Hands a held error to the error function; true when there was one.
    bool HandlePendingError();

    void SetMouseClickFunction(MouseClickFunction function, void* context);
    /// The scroll step for a drag at the point; (0, 0) without a function.
    Quarn::CoordPoint AutoScrollStep(Quarn::CoordPoint mouse) const;
    /// 0 keeps the frame; 2 lets the text grow its frame downward.
    void SetExpansionOption(int32_t option) { mExpansionOption = option; }
    int32_t GetExpansionOption() const { return mExpansionOption; }
    /// The text's border: its rectangle, the insets (left, top, right, bottom)
    /// and the mode (1 the frame itself, 3 inset from it).
    void SetTextBorder(const Quarn::CoordRect& border, const Quarn::CoordRect& insets, int32_t mode);
    const Quarn::CoordRect& GetBorderRect() const { return mBorder; }
    const Quarn::CoordRect& GetBorderInsets() const { return mBorderInsets; }
    int32_t GetBorderMode() const { return mBorderMode; }

    /// The caret shows while the text is active and nothing is selected;
    /// the blink toggles it on the caret-blink time.
    bool IsCaretShown() const { return mActive && mSelStart == mSelEnd && mCaretOn; }
    void BlinkCaret();

    void SetSelection(size_t start, size_t end);
    size_t GetSelectionStart() const { return mSelStart; }
    size_t GetSelectionEnd() const { return mSelEnd; }
    void SelectAll();
    /// Replaces the selection by the characters (in the style at the selection)
    /// and puts the caret after them.
    void InsertText(const Quarn::unistring& characters);
    void DeleteSelection();
    /// The caret at the selection's end.
    Quarn::CoordRect GetSelectionCaretRect();
    /// One rect per line the selection covers; none for a caret.
    std::vector<Quarn::CoordRect> GetSelectionRects() { return GetRangeRects(mSelStart, mSelEnd); }
    /// The scroll position, nearest to `visible`'s, that shows the selection's
    /// caret: moves just enough to show its top or bottom edge.
    Quarn::CoordPoint ScrollSelectionIntoView(const Quarn::CoordRect& visible);

    /// The caret shows while the text is active.
    void Activate();
    void Deactivate();
    bool IsActive() const { return mActive; }

    // Mouse editing; points in text coordinates.
    /// An odd count places the caret (Shift extends), an even one selects the word.
    void MouseClick(Quarn::CoordPoint point, int32_t clickCount, uint64_t modifiers);
    /// Extends the selection from the click to the point; outside the visible
    /// rect asks the view to autoscroll toward it.
    void MouseDrag(Quarn::CoordPoint point);
    void MouseUp(Quarn::CoordPoint point);

    // Questionable words, shown with a red wavy underline.
    /// Marks (or, with `mark` false, unmarks) the characters from start.
    void MarkMisspelling(size_t start, size_t length, bool mark);
    /// Takes every mark away; the text is redrawn unless `quiet`.
    void ClearMisspellings(bool quiet);
    bool HasMisspellingAtPosition(size_t offset) const;
    /// The marked range holding the offset; false when none does.
    bool GetMisspellingRange(size_t offset, size_t& start, size_t& end) const;
    /// Text typed from the offset on is not part of the mark that ends there:
    /// a mark running over it is cut there.
    void InsertEndSpellingStyle(size_t offset);
    /// The marked ranges, in order (start, length).
    std::vector<std::pair<size_t, size_t>> GetMisspellings() const;
    /// Asked to check a range of the text (start, end) and mark its questionable words.
    using SpellingCheckFunction = void (*)(XInteractiveText& text, size_t start, size_t end, void* context);
    void SetSpellingCheckFunction(SpellingCheckFunction function, void* context);
    /// Checks the whole text again (the visible part is the text here, which
    /// lays out only what it shows): clears the marks and asks the check function.
    void CheckVisibleTextSpelling(bool clear);

    void Draw(IGraphics& graphics) override;

private:
    SpellingCheckFunction mSpellingCheck{nullptr};
    void* mSpellingCheckContext{nullptr};
    void SelectionMoved(size_t oldStart, size_t oldEnd);
    /// Moves the caret (or the selection's moving end, when extending).
    void MoveTo(size_t offset, bool extend);
    size_t WordBoundary(size_t offset, bool forward) const;
    size_t VerticalNeighbour(size_t offset, bool down);
    /// The moving end of the selection: the end that is not the anchor.
    size_t MovingEnd() const { return mAnchor == mSelStart ? mSelEnd : mSelStart; }

    size_t mSelStart{0};
    size_t mSelEnd{0};
    size_t mAnchor{0};
    size_t mMarkedStart{0};
    size_t mMarkedEnd{0};
    bool mActive{false};
    bool mCaretOn{true};
    bool mSmartQuotes{false};
    Quarn::unistring mSingleQuotes{u"\u2018\u2019"};
    Quarn::unistring mDoubleQuotes{u"\u201C\u201D"};
    ErrorFunction mErrorFunction{nullptr};
    void* mErrorContext{nullptr};
    int32_t mPendingError{0};
    MouseClickFunction mMouseClickFunction{nullptr};
    void* mMouseClickContext{nullptr};
    int32_t mExpansionOption{0};
    Quarn::CoordRect mBorder;
    Quarn::CoordRect mBorderInsets;
    int32_t mBorderMode{0};
};

/// The system caret blink time in milliseconds; -1 when the caret does not blink.
int32_t GetCaretBlinkTime();
/// Set by the platform from the user's settings (and by tests).
void SetCaretBlinkTime(int32_t milliseconds);
