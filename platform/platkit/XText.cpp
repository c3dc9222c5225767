/*
 * Lays out, draws and edits styled text, in horizontal lines or vertical columns. Style runs cover
 * the characters; an edit shifts the runs and spelling marks and notes the changed span, and
 * UpdateLayout later lays out again what the span touches. Lines come from a fixed width model or
 * from shaped paragraphs cut into pieces, and a long text may have just a window of its lines laid
 * out, with the rest of its height estimated. Layout uses logical coordinates, turned for the
 * screen in vertical writing. Line indexes and references hold only until the next layout.
 */
#include "platkit/XText.h"

#include "platkit/XScrap.h"

#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <optional>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

/// The most characters of a long paragraph shaped as one piece: an edit
/// lays out its piece again, so this is what a keystroke in a paragraph
/// of any length costs at most (a paragraph up to twice it is one piece).
constexpr size_t kShapedPiece = 512;

// A line separator counts as a break just as a return does, so the text after it is laid out as a
// new paragraph, with the first-line indent.
bool IsBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028';
}

// Whatever is not a space, tab or break belongs to a word, punctuation and no-break spaces
// included. A double click on the last word of a sentence therefore takes its full stop too.
bool IsWordChar(char16_t c) {
    return c != u' ' && c != u'\t' && !IsBreak(c);
}

bool IsLeadSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsTrailSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Start and length count from the beginning of the text being shaped. Callers that want just a
// style's metrics or a width leave both at zero.
igTextSpan SpanOf(const XCharStyle& style, size_t start = 0, size_t length = 0) {
    return {start,        length,          style.fontName,          style.EffectiveSize(),
            style.bold,   style.italic,    style.color,             style.underline,
            style.strikethrough, style.letterSpacing, style.Rise()};
}

/// The marker's colour behind highlighted characters: a light yellow.
constexpr igColor kHighlightColor{1.0f, 0.93f, 0.35f, 1.0f};

/// Where the fixed model draws a run's lines, in fractions of the size the
/// characters are set in, down from their (raised) baseline: the top of each
/// line and its thickness. The lines stay inside the model's line box.
struct ModelDecoration {
    static constexpr double kThickness = 0.04;
    static constexpr double kUnderline = 0.06;
    static constexpr double kDoubleUnderline[2] = {0.05, 0.16};
    // Negative, so the line lies above the baseline: at size 20 its top is 6 units up and it is
    // 0.8 thick.
    static constexpr double kStrikethrough = -0.3;
};

/// Grapheme cluster boundaries by ICU, over the text in place.
class Graphemes {
public:
    explicit Graphemes(std::u16string_view text) : mChars(text), mSize(text.size()) {
        UErrorCode status = U_ZERO_ERROR;
        // One iterator serves all the objects of a thread, because creating one is costly. The
        // constructor binds it to its own text, so an older Graphemes on the same thread must not
        // be used after a newer one was made.
        static thread_local std::unique_ptr<icu::BreakIterator> iterator(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        utext_openUChars(&mText, text.data(), static_cast<int64_t>(text.size()), &status);
        mIterator = iterator.get();
        if (mIterator && U_SUCCESS(status)) mIterator->setText(&mText, status);
        // Without an iterator the methods still work, but they step by single UTF-16 units instead
        // of clusters.
        if (U_FAILURE(status)) mIterator = nullptr;
    }
    ~Graphemes() { utext_close(&mText); }
    Graphemes(const Graphemes&) = delete;
    Graphemes& operator=(const Graphemes&) = delete;

    size_t Following(size_t offset) {
        if (offset >= mSize) return mSize;
        if (!mIterator) return offset + 1;
        const int32_t next = mIterator->following(static_cast<int32_t>(offset));
        return next == icu::BreakIterator::DONE ? mSize : size_t(next);
    }
    // Take a surrogate pair at 4 and 5 that is a cluster of its own. Asked at 5, ICU would first
    // go back to 4 and then answer with the cluster before; moving on to 6 makes it answer 4, the
    // pair's start.
    size_t Preceding(size_t offset) {
        if (offset == 0) return 0;
        if (!mIterator) return offset - 1;
        // ICU moves an offset inside a pair to the pair's start first.
        if (SplitsPair(offset)) ++offset;
        const int32_t previous = mIterator->preceding(static_cast<int32_t>(std::min(offset, mSize)));
        return previous == icu::BreakIterator::DONE ? 0 : size_t(previous);
    }
    size_t AtOrBefore(size_t offset) {
        offset = std::min(offset, mSize);
        if (offset == 0 || offset == mSize || !mIterator) return offset;
        // An offset between the halves of a pair goes back to the pair's start before the test, as
        // it can never be a boundary itself.
        if (SplitsPair(offset)) --offset;
        return mIterator->isBoundary(static_cast<int32_t>(offset)) ? offset : Preceding(offset);
    }

private:
    bool SplitsPair(size_t offset) const {
        return offset > 0 && offset < mSize && IsTrailSurrogate(mChars[offset]) &&
               IsLeadSurrogate(mChars[offset - 1]);
    }

    std::u16string_view mChars;
    UText mText = UTEXT_INITIALIZER;
    icu::BreakIterator* mIterator{nullptr};
    size_t mSize;
};

// In milliseconds. BlinkCaret takes a negative value to mean that the caret does not blink.
int32_t gCaretBlinkTime = 530;

} // namespace

int32_t GetCaretBlinkTime() {
    return gCaretBlinkTime;
}

void SetCaretBlinkTime(int32_t milliseconds) {
    gCaretBlinkTime = milliseconds;
}

void XCharStyle::SetFace(uint16_t face) {
    bold = (face & kFaceBold) != 0;
    italic = (face & kFaceItalic) != 0;
    strikethrough = (face & kFaceStrikethrough) != 0;
    highlight = (face & kFaceHighlight) != 0;
    // Bits that exclude each other are settled by order: single underline wins over double and
    // double over words. Superscript likewise wins over subscript below, and condensed over
    // extended. A face with both underline bits comes back from GetFace with the single one alone.
    underline = (face & kFaceUnderline)         ? igUnderline::kSingle
                : (face & kFaceDoubleUnderline) ? igUnderline::kDouble
                : (face & kFaceWordUnderline)   ? igUnderline::kWords
                                                : igUnderline::kNone;
    script = (face & kFaceSuperscript) ? kSuperscript : (face & kFaceSubscript) ? kSubscript : kNoScript;
    letterSpacing = (face & kFaceCondensed) ? kCondensedSpacing : (face & kFaceExtended) ? kExtendedSpacing : 0;
}

uint16_t XCharStyle::GetFace() const {
    uint16_t face = 0;
    if (bold) face |= kFaceBold;
    if (italic) face |= kFaceItalic;
    if (strikethrough) face |= kFaceStrikethrough;
    if (highlight) face |= kFaceHighlight;
    if (underline == igUnderline::kSingle) face |= kFaceUnderline;
    if (underline == igUnderline::kDouble) face |= kFaceDoubleUnderline;
    if (underline == igUnderline::kWords) face |= kFaceWordUnderline;
    if (script == kSuperscript) face |= kFaceSuperscript;
    if (script == kSubscript) face |= kFaceSubscript;
    // Only the two spacings that SetFace itself sets have a bit. Any other letter spacing is lost
    // in a face, so a style cannot be rebuilt from its face alone.
    if (letterSpacing == kCondensedSpacing) face |= kFaceCondensed;
    if (letterSpacing == kExtendedSpacing) face |= kFaceExtended;
    return face;
}

double XFixedTextMetrics::MeasureWidth(std::u16string_view characters, const XCharStyle& style) const {
    double width = igFontModel::Measure(characters) * style.EffectiveSize();
    if (style.letterSpacing != 0 && !characters.empty()) {
        // The spacing is added once for each cluster, not for each UTF-16 unit, so a letter with a
        // combining accent is widened once. With a spacing of 2, three clusters add 6.
        Graphemes clusters(characters);
        size_t count = 0;
        for (size_t pos = 0; pos < characters.size(); pos = clusters.Following(pos))
            ++count;
        width += style.letterSpacing * static_cast<double>(count);
    }
    return width;
}

double XFixedTextMetrics::GetAscent(const XCharStyle& style) const {
    // A raised style reaches higher above the line's baseline and less far below it, a lowered one
    // the other way round. Neither value goes below zero, however far the characters are moved.
    return std::max(0.0, igFontModel::kAscent * style.EffectiveSize() + style.Rise());
}

double XFixedTextMetrics::GetDescent(const XCharStyle& style) const {
    return std::max(0.0, igFontModel::kDescent * style.EffectiveSize() - style.Rise());
}

double XFixedTextMetrics::GetLineHeight(const XCharStyle& style) const {
    return GetAscent(style) + GetDescent(style);
}

const XFixedTextMetrics& XFixedTextMetrics::Shared() {
    static const XFixedTextMetrics metrics;
    return metrics;
}

double XFontTextMetrics::MeasureWidth(std::u16string_view characters, const XCharStyle& style) const {
    return igMeasureText(characters, SpanOf(style));
}

double XFontTextMetrics::GetAscent(const XCharStyle& style) const {
    return std::max(0.0, igGetFontMetrics(SpanOf(style)).ascent + style.Rise());
}

double XFontTextMetrics::GetDescent(const XCharStyle& style) const {
    return std::max(0.0, igGetFontMetrics(SpanOf(style)).descent - style.Rise());
}

double XFontTextMetrics::GetLineHeight(const XCharStyle& style) const {
    return GetAscent(style) + GetDescent(style);
}

const XFontTextMetrics& XFontTextMetrics::Shared() {
    static const XFontTextMetrics metrics;
    return metrics;
}

// The backend is asked at each call, but a text keeps the metrics it got when it was built.
// SetMetrics with null makes it look again.
const IXTextMetrics& XDefaultTextMetrics() {
    if (igGetTextBackend() == igTextBackend::kFonts) return XFontTextMetrics::Shared();
    return XFixedTextMetrics::Shared();
}

// ---------------------------------------------------------------------------

XText::XText() : mMetrics(&XDefaultTextMetrics()) {}

XText::~XText() = default;

// The metrics are kept by pointer, so an object passed in has to outlive the text or be replaced
// first. Null stands for the default of the backend in use now.
void XText::SetMetrics(const IXTextMetrics* metrics) {
    const IXTextMetrics* next = metrics ? metrics : &XDefaultTextMetrics();
    if (next == mMetrics) return;
    mMetrics = next;
    mNeedsLayout = true;
}

// Several edits are folded into one span, kept as the number of untouched characters at the start
// and at the end. Replacing 2 of 10 characters at 3 gives prefix 3 and suffix 5. If 2 were put in
// and an insertion at 1 follows, the prefix drops to 1 and the suffix stays 5, since 9 characters
// lie after that edit.
void XText::ChangeSpan::Note(size_t start, size_t removed, size_t sizeBefore) {
    const size_t after = sizeBefore - start - removed;
    prefix = changed ? std::min(prefix, start) : start;
    suffix = changed ? std::min(suffix, after) : after;
    changed = true;
}

// Both counts come from the same untouched ends. With a base size of 10, prefix 3, suffix 5 and 12
// characters now, 2 were removed and 4 inserted. Separate edits come out as one range that covers
// them all.
bool XText::GetChangedRange(size_t& start, size_t& removed, size_t& inserted) const {
    if (!mClientChanges.changed) return false;
    start = mClientChanges.prefix;
    removed = mClientChanges.baseSize - mClientChanges.prefix - mClientChanges.suffix;
    inserted = mCharacters.size() - mClientChanges.prefix - mClientChanges.suffix;
    return true;
}

size_t XText::NextCharBoundary(size_t offset) const {
    if (offset >= mCharacters.size()) return mCharacters.size();
    // A break is a stop of its own whatever follows it (CR LF stays one).
    if (IsBreak(mCharacters[offset])) return offset + BreakLengthAt(offset);
    return Graphemes(mCharacters).Following(offset);
}

// No case for breaks is needed here: by the Unicode cluster rules CR LF is one cluster and any
// other break stands alone, so a step back never lands between the two.
size_t XText::PreviousCharBoundary(size_t offset) const {
    offset = std::min(offset, mCharacters.size());
    if (offset == 0) return 0;
    return Graphemes(mCharacters).Preceding(offset);
}

// Brings an offset from outside, such as a selection's end or a shaper's answer, to a place where
// the caret may stand. The text's start and end always qualify.
size_t XText::CharBoundaryAtOrBefore(size_t offset) const {
    offset = std::min(offset, mCharacters.size());
    if (offset == 0 || offset == mCharacters.size()) return offset;
    const size_t at = Graphemes(mCharacters).AtOrBefore(offset);
    // A surrogate pair is never split, even where the clusters would allow it.
    if (at == offset && IsTrailSurrogate(mCharacters[offset]) && IsLeadSurrogate(mCharacters[offset - 1]))
        return offset - 1;
    return at;
}

// Zero where no break stands, the end of the text included, so that callers can add the result
// without a test of their own.
size_t XText::BreakLengthAt(size_t offset) const {
    if (offset >= mCharacters.size() || !IsBreak(mCharacters[offset])) return 0;
    return mCharacters[offset] == u'\r' && offset + 1 < mCharacters.size() && mCharacters[offset + 1] == u'\n' ? 2
                                                                                                            : 1;
}

void XText::SetCharacters(const Quarn::unistring& characters) {
    // Noted before the characters are replaced, since the span is counted against the old size.
    mClientChanges.Note(0, mCharacters.size(), mCharacters.size());
    mCharacters = characters;
    mRuns.clear();
    mSpellingRuns.clear();
    // With no runs left this makes one run in the default style over the whole text, or none for
    // an empty text.
    NormalizeRuns();
    mNeedsLayout = true;
    // The view showing the text learns now that all of it changed, even when
    // nothing else about the text (its height, its selection) moves with it.
    NotifyInvalidate(mDestRect);
}

void XText::CopyFrom(const XText& other) {
    mClientChanges.Note(0, mCharacters.size(), mCharacters.size());
    mCharacters = other.mCharacters;
    mDefaultStyle = other.mDefaultStyle;
    mRuns = other.mRuns;
    mAlignment = other.mAlignment;
    mLineSpacing = other.mLineSpacing;
    mLeftIndent = other.mLeftIndent;
    mRightIndent = other.mRightIndent;
    mFirstIndent = other.mFirstIndent;
    mTabStops = other.mTabStops;
    mVJustification = other.mVJustification;
    mBaselineOffset = other.mBaselineOffset;
    // Assigning the flag alone would leave the logical rectangle lying the old way. The setter
    // turns the rectangle too and has both extents reported again.
    if (other.mVertical != mVertical) SetVerticalWriting(other.mVertical);
    mNeedsLayout = true;
}

void XText::SetDefaultCharStyle(const XCharStyle& style) {
    mDefaultStyle = style;
    // Every style set on a part of the text goes with the runs. ReplaceDefaultCharStyle is the
    // variant that keeps them.
    mRuns.clear();
    NormalizeRuns();
    mNeedsLayout = true;
}

// Just the runs equal to the old default in every respect follow the change. Characters that
// differ in one point, say colour, keep their whole style, font and size included.
void XText::ReplaceDefaultCharStyle(const XCharStyle& style) {
    if (style == mDefaultStyle) return;
    for (Run& run : mRuns)
        if (run.style == mDefaultStyle) run.style = style;
    mDefaultStyle = style;
    NormalizeRuns();
    mNeedsLayout = true;
}

void XText::SetLineSpacing(double lines) {
    lines = std::clamp(lines, 0.5, 10.0);
    if (lines == mLineSpacing) return;
    mLineSpacing = lines;
    mNeedsLayout = true;
    NotifyInvalidate(mDestRect);
}

// Runs that overlap the range are cut at its ends and the new style fills the gap. Styling 4
// characters at 3 inside a run over 0 to 10 leaves runs 0 to 3, 3 to 7 and 7 to 10. A range past
// the end is cut to the text, and an empty one changes nothing.
void XText::SetCharStyle(size_t start, size_t length, const XCharStyle& style) {
    start = std::min(start, mCharacters.size());
    const size_t end = std::min(mCharacters.size(), start + length);
    if (start >= end) return;
    std::vector<Run> runs;
    for (const Run& run : mRuns) {
        const size_t runEnd = run.start + run.length;
        if (runEnd <= start || run.start >= end) {
            runs.push_back(run);
            continue;
        }
        if (run.start < start) runs.push_back({run.start, start - run.start, run.style});
        if (runEnd > end) runs.push_back({end, runEnd - end, run.style});
    }
    runs.push_back({start, end - start, style});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    mRuns = std::move(runs);
    NormalizeRuns();
    mNeedsLayout = true;
    NotifyInvalidate(mDestRect);
}

// The result refers into the runs or to the default style, so it is good only until one of them
// changes. Code that goes on to edit the runs has to copy it, as ReplaceCharacters does.
const XCharStyle& XText::GetCharStyleAt(size_t offset) const {
    for (const Run& run : mRuns)
        if (offset >= run.start && offset < run.start + run.length) return run.style;
    // Past the end: the style typing would continue with.
    return mRuns.empty() ? mDefaultStyle : mRuns.back().style;
}

void XText::SetAlignment(int32_t alignment) {
    const int32_t before = mAlignment;
    // Left, centre and right alignment just move a line's start, which LineStartX works out when
    // it is needed. The fixed model spreads justified lines the same way, so lines are broken
    // again for shaped text alone.
    mAlignment =
        std::clamp(alignment, static_cast<int32_t>(kAlignLeft), static_cast<int32_t>(kAlignJustified));
    // Shaped paragraphs stretch justified lines themselves.
    if (Shapes() && (before == kAlignJustified) != (mAlignment == kAlignJustified)) mNeedsLayout = true;
    NotifyInvalidate(mDestRect);
}

void XText::SetIndents(double left, double right, double first) {
    left = std::max(0.0, left);
    right = std::max(0.0, right);
    // A first line may hang out to the left by no more than the left indent. With a left indent of
    // 20, a first indent of -30 becomes -20 and the line starts at the rectangle's edge.
    first = std::max(-left, first);
    if (left == mLeftIndent && right == mRightIndent && first == mFirstIndent) return;
    mLeftIndent = left;
    mRightIndent = right;
    mFirstIndent = first;
    mNeedsLayout = true;
    NotifyInvalidate(mDestRect);
}

void XText::SetTabStops(std::vector<XTabStop> tabs) {
    // Sorted before the comparison, so that the same stops at distinct positions, handed over in
    // another order, cause no new layout.
    std::sort(tabs.begin(), tabs.end(), [](const XTabStop& a, const XTabStop& b) { return a.position < b.position; });
    if (tabs == mTabStops) return;
    mTabStops = std::move(tabs);
    if (Shapes()) mNeedsLayout = true;
    NotifyInvalidate(mDestRect);
}

bool XText::StartsParagraph(size_t offset) const {
    return offset == 0 || (offset <= mCharacters.size() && IsBreak(mCharacters[offset - 1]));
}

// Measured from the rectangle's left edge. Only a line that starts its paragraph gets the first
// indent on top of the left one.
Coord XText::LineIndentAt(size_t offset) const {
    return mLeftIndent + (StartsParagraph(offset) ? mFirstIndent : 0);
}

Coord XText::LineRoomAt(size_t offset) const {
    if (mDestRect.width <= 0) return 0;
    // However wide the indents, a line keeps room for a character or so.
    return std::max<double>(1, mDestRect.width - LineIndentAt(offset) - mRightIndent);
}

void XText::SetVerticalJustification(int32_t justification) {
    mVJustification =
        std::clamp(justification, static_cast<int32_t>(kVJustifyTop), static_cast<int32_t>(kVJustifyBottom));
    NotifyInvalidate(mDestRect);
}

void XText::SetBaselineOffset(int16_t offset) {
    if (offset == mBaselineOffset) return;
    // The area has to cover the text where it was and where it goes, above and below the
    // rectangle. Going from 3 to -5 gives a reach of 8 on both sides, which is enough for either
    // place.
    const Coord reach = std::abs(Coord(offset)) + std::abs(Coord(mBaselineOffset));
    mBaselineOffset = offset;
    NotifyInvalidate({mDestRect.x, mDestRect.y - reach, mDestRect.width, mDestRect.height + 2 * reach});
}

void XText::SetDestRect(const CoordRect& rect) {
    if (rect == mFrame) return;
    mFrame = rect;
    // Vertical writing lays its columns out as lines as long as the frame is
    // high, stacked from the frame's right edge.
    const CoordRect logical = mVertical ? CoordRect{0, 0, rect.height, rect.width} : rect;
    // Where lines break depends on the width alone. A rectangle that was moved or made taller just
    // places the same lines elsewhere.
    if (logical.width != mDestRect.width) mNeedsLayout = true;
    mDestRect = logical;
}

void XText::SetVerticalWriting(bool on) {
    if (on == mVertical) return;
    // Sent before the flag changes, because NotifyInvalidate turns the rectangle by the current
    // flag and the area meant is the one the text covers now.
    NotifyInvalidate(mDestRect);
    mVertical = on;
    const CoordRect frame = mFrame;
    // SetDestRect returns at once for a frame it already has. Emptying the frame first makes it
    // work out the logical rectangle for the new direction.
    mFrame = {};
    SetDestRect(frame);
    mNeedsLayout = true;
    // Width and height change places with the direction. No real extent is negative, so the next
    // ReportExtent reports both, even if a number happens to be the same.
    mReportedHeight = -1;
    mReportedWidth = -1;
}

void XText::NormalizeRuns() {
    // Runs cover every character exactly once, and neighbours differ in style.
    std::vector<Run> runs;
    // The runs must come in sorted by start. pos is the end of what is covered so far: a gap
    // before a run is filled with the default style, an overlap goes to the earlier run, and parts
    // past the text or of no length fall away. For 10 characters and one run over 2 to 5, the
    // result is default 0 to 2, the run, and default 5 to 10.
    size_t pos = 0;
    for (const Run& run : mRuns) {
        if (run.start > pos) runs.push_back({pos, run.start - pos, mDefaultStyle});
        const size_t end = std::min(run.start + run.length, mCharacters.size());
        if (end > std::max(run.start, pos))
            runs.push_back({std::max(run.start, pos), end - std::max(run.start, pos), run.style});
        pos = std::max(pos, end);
    }
    if (pos < mCharacters.size()) runs.push_back({pos, mCharacters.size() - pos, mDefaultStyle});
    mRuns.clear();
    for (const Run& run : runs) {
        if (!mRuns.empty() && mRuns.back().style == run.style)
            mRuns.back().length += run.length;
        else
            mRuns.push_back(run);
    }
}

// The range must lie inside the text, as neither Note nor the arithmetic below checks it. The
// lines are not brought up to date here: the edit is noted, and the next UpdateLayout deals with
// it.
void XText::ReplaceCharacters(size_t start, size_t removed, std::u16string_view inserted) {
    // New characters take the style of the character at the edit's start, which is the first one
    // replaced or the one that follows. At the end of the text they take that of the last
    // character. The style is copied because the runs it comes from are replaced below.
    const XCharStyle style = GetCharStyleAt(start > 0 && start >= mCharacters.size() ? start - 1 : start);
    std::vector<Run> runs;
    for (const Run& run : mRuns) {
        const size_t runEnd = run.start + run.length;
        // The part before the edit, then the part after it, shifted.
        if (run.start < start) runs.push_back({run.start, std::min(runEnd, start) - run.start, run.style});
        if (runEnd > start + removed) {
            const size_t from = std::max(run.start, start + removed);
            // What follows the edit shifts by the difference in length. If 2 characters at 3 give
            // way to 5, a run over 5 to 10 starts at 8 and keeps its length of 5.
            runs.push_back({from - removed + inserted.size(), runEnd - from, run.style});
        }
    }
    // For a pure deletion this run is empty, and NormalizeRuns drops it.
    runs.push_back({start, inserted.size(), style});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    // The two spans serve different readers and are cleared at different times: the first tells
    // UpdateLayout which lines to redo, the second answers GetChangedRange. Both need the size
    // from before the edit.
    mLayoutChanges.Note(start, removed, mCharacters.size());
    mClientChanges.Note(start, removed, mCharacters.size());
    mCharacters.replace(start, removed, inserted);
    mRuns = std::move(runs);
    NormalizeRuns();
    // The marks of questionable words move with their characters.
    std::vector<SpellingRun> marks;
    for (const SpellingRun& mark : mSpellingRuns) {
        const size_t markEnd = mark.start + mark.length;
        if (markEnd <= start) {
            marks.push_back(mark);
        } else if (mark.start >= start + removed && !(removed == 0 && mark.start < start)) {
            marks.push_back({mark.start - removed + inserted.size(), mark.length});
        } else {
            // A mark that the edit cuts into grows or shrinks with it. One character typed at 6
            // inside a mark over 4 to 9 makes it 4 to 10. A mark deleted whole, with nothing put
            // in its place, disappears.
            const size_t from = std::min(mark.start, start);
            const size_t to = markEnd > start + removed ? markEnd - removed + inserted.size() : start + inserted.size();
            if (to > from) marks.push_back({from, to - from});
        }
    }
    mSpellingRuns = std::move(marks);
}

// Half of a character's letter spacing stands on each side of it. This is the half that is taken
// off at the two ends of a line.
Coord XText::SpacingTrim(size_t offset) const {
    return GetCharStyleAt(offset).letterSpacing / 2;
}

// Each stretch of one style is measured by itself and the widths are added up, letter spacing
// included. Nothing is trimmed here; MakeLine and XOfOffset take off the halves at a line's ends.
Coord XText::MeasureRange(size_t start, size_t end) const {
    Coord width = 0;
    for (const Run& run : mRuns) {
        const size_t from = std::max(start, run.start);
        const size_t to = std::min(end, run.start + run.length);
        if (from < to)
            width +=
                mMetrics->MeasureWidth(std::u16string_view(mCharacters).substr(from, to - from), run.style);
    }
    return width;
}

size_t XText::PieceEnd(size_t pos, size_t limit) const {
    // Just after a space near the piece's size, or between clusters.
    const size_t cut = std::min(limit, pos + kShapedPiece);
    for (size_t i = cut; i > pos + kShapedPiece * 3 / 4; --i)
        if (mCharacters[i - 1] == u' ') return i;
    const size_t boundary = CharBoundaryAtOrBefore(cut);
    return boundary > pos ? boundary : NextCharBoundary(pos);
}

Coord XText::ShapedLineWidth(const igTextParagraph& paragraph, size_t index, size_t paragraphStart,
                             bool endsParagraph) const {
    const igTextParagraph::LineInfo& info = paragraph.GetLines()[index];
    // The spaces at a wrap are not part of the line's width.
    size_t visibleEnd = info.start + info.length;
    while (!endsParagraph && visibleEnd > info.start && !IsWordChar(mCharacters[paragraphStart + visibleEnd - 1]))
        --visibleEnd;
    // Lines without spaces at their end keep the shaper's width, and so do the lines of a
    // paragraph that runs right to left.
    if (visibleEnd == info.start + info.length || paragraph.IsRightToLeft()) return info.width;
    Coord width = 0;
    // Where the direction changes, the visible characters can lie in several stretches, and the
    // last one in the text need not be the one farthest right. The largest right edge therefore
    // counts.
    for (const auto& range : paragraph.XRanges(index, info.start, visibleEnd))
        width = std::max<Coord>(width, range.second);
    return width;
}

// Returns the first old piece start after `from` that lies past the change and not beyond `to`, in
// new offsets. Zero means none, which no real result can be. With delta 1, from 500, to 1524,
// changeEnd 560 and old pieces at 512 and 1024, the search begins at old offset 559 and gives
// 1025.
size_t XText::OldPieceStartIn(size_t from, size_t to, size_t changeEnd, ptrdiff_t delta) const {
    from = std::max(from + 1, changeEnd);
    if (from > to) return 0;
    const size_t oldFrom = size_t(ptrdiff_t(from) - delta);
    const auto after = std::upper_bound(mLines.begin(), mLines.end(), oldFrom,
                                        [](size_t value, const Line& each) { return value < each.start; });
    if (after == mLines.begin()) return 0;
    const Line& old = *(after - 1);
    const auto part =
        std::lower_bound(old.continuations.begin(), old.continuations.end(), oldFrom,
                         [](const Line::Continuation& each, size_t value) { return each.start < value; });
    if (part == old.continuations.end()) return 0;
    const size_t start = size_t(ptrdiff_t(part->start) + delta);
    return start <= to ? start : 0;
}

// Finishes a line with the old line's remaining pieces, if one of them started at just this
// character. The shaped pieces are shared, not shaped again, so an edit in a very long unwrapped
// line costs its own piece. Returns the index of the old line that follows, which is at least 1,
// so that zero can mean that nothing fitted.
size_t XText::RunOnAsBefore(Line& line, size_t pos, ptrdiff_t delta) const {
    const size_t oldPos = size_t(ptrdiff_t(pos) - delta);
    const auto after = std::upper_bound(mLines.begin(), mLines.end(), oldPos,
                                        [](size_t value, const Line& each) { return value < each.start; });
    if (after == mLines.begin()) return 0;
    const Line& old = *(after - 1);
    const auto part =
        std::lower_bound(old.continuations.begin(), old.continuations.end(), oldPos,
                         [](const Line::Continuation& each, size_t value) { return each.start < value; });
    if (part == old.continuations.end() || part->start != oldPos) return 0;
    // The old pieces keep their distances from each other and move together. If the piece stood at
    // 300 and the line is 312 wide by now, all of them move by 12.
    const Coord shift = line.width - part->x;
    for (auto each = part; each != old.continuations.end(); ++each) {
        line.continuations.push_back({each->paragraph, size_t(ptrdiff_t(each->start) + delta), each->x + shift});
        const igTextParagraph::LineInfo& info = each->paragraph->GetLines().front();
        // These are the shaper's heights, before line spacing. The caller passes the finished line
        // to endLine, which applies the spacing once.
        line.ascent = std::max<Coord>(line.ascent, info.ascent);
        line.height = std::max<Coord>(line.height, info.height);
    }
    line.width = old.width + shift;
    line.length = size_t(ptrdiff_t(old.start + old.length) + delta) - line.start;
    line.endsParagraph = old.endsParagraph;
    return size_t(after - mLines.begin());
}

Coord XText::RunOnAdvance(const igTextParagraph& paragraph) const {
    // Where the caret stands after the last character, past any spaces there.
    const Coord width = paragraph.GetLines().front().width;
    if (paragraph.IsRightToLeft()) return width;
    return std::max<Coord>(width, paragraph.XOfOffset(paragraph.GetLength()));
}

XText::ShapedPart XText::PartOf(const Line& line, size_t index) const {
    const size_t lineEnd = line.start + line.length;
    // Part 0 is the line's own piece, which may start lines before this one, hence the subtraction
    // of paragraphOffset. Part n is continuation n - 1, of which always the first shaped line is
    // used. x counts from the line's start, not from the rectangle.
    if (index == 0) {
        const size_t to = line.continuations.empty() ? lineEnd : line.continuations.front().start;
        return {line.paragraph.get(), line.paragraphLine, line.start - line.paragraphOffset, line.start, to, 0};
    }
    const Line::Continuation& part = line.continuations[index - 1];
    const size_t to = index < line.continuations.size() ? line.continuations[index].start : lineEnd;
    return {part.paragraph.get(), 0, part.start, part.start, to, part.x};
}

// An offset at which a piece starts belongs to that piece and not to the end of the one before it.
XText::ShapedPart XText::PartAt(const Line& line, size_t offset) const {
    const auto after =
        std::upper_bound(line.continuations.begin(), line.continuations.end(), offset,
                         [](size_t value, const Line::Continuation& part) { return value < part.start; });
    return PartOf(line, size_t(after - line.continuations.begin()));
}

// x counts from the line's start. Points left of the first continuation, negative ones too, give
// part 0, and points past the line's end give the last part.
XText::ShapedPart XText::PartAtX(const Line& line, Coord x) const {
    const auto after =
        std::upper_bound(line.continuations.begin(), line.continuations.end(), x,
                         [](Coord value, const Line::Continuation& part) { return value < part.x; });
    return PartOf(line, size_t(after - line.continuations.begin()));
}

bool XText::IsWiderThan(size_t start, size_t end, Coord width) const {
    // Tries the first 256 characters, then 512, then 1024 and so on, so that a huge word is found
    // too wide without being measured whole. This relies on the width not shrinking as characters
    // are added.
    for (size_t probe = 256; start + probe < end; probe *= 2)
        if (MeasureRange(start, start + probe) > width) return true;
    return MeasureRange(start, end) > width;
}

std::shared_ptr<const igTextParagraph> XText::ShapeParagraph(size_t start, size_t end, Coord wrapWidth) const {
    std::vector<igTextSpan> spans;
    for (const Run& run : mRuns) {
        const size_t from = std::max(start, run.start);
        const size_t to = std::min(end, run.start + run.length);
        if (from < to) spans.push_back(SpanOf(run.style, from - start, to - from));
    }
    // An empty paragraph still needs one span, of length zero, so that its line gets the height of
    // the style that typing there would have.
    if (spans.empty()) spans.push_back(SpanOf(GetCharStyleAt(start)));
    const igTextParagraph::Alignment alignment =
        mAlignment == kAlignJustified ? igTextParagraph::kJustified : igTextParagraph::kLeft;
    // The piece that starts a paragraph gives its first line the indent;
    // its lines' x and its tab stops are from where its other lines start.
    igParagraphFormat format;
    // The point, from the rectangle's edge, at which the shaper's x is zero. Tab stops are set
    // from that edge and are converted to it below.
    Coord left = mLeftIndent;
    if (!StartsParagraph(start)) {
        // A piece runs in its paragraph's direction, not in that of its
        // own first strong character.
        size_t paragraphStart = start;
        while (paragraphStart > 0 && !IsBreak(mCharacters[paragraphStart - 1]))
            --paragraphStart;
        // The text before the piece decides the direction, since the paragraph's first strong
        // character lies there if there is one so far. If it holds none, the format stays as it
        // is.
        const UBiDiDirection direction = ubidi_getBaseDirection(
            reinterpret_cast<const UChar*>(mCharacters.data() + paragraphStart), int32_t(start - paragraphStart));
        if (direction != UBIDI_NEUTRAL) format.rightToLeft = direction == UBIDI_RTL;
    } else if (mFirstIndent != 0) {
        format.indent = mFirstIndent;
        if (mFirstIndent < 0) {
            // A hanging first line starts left of the others, so the zero point moves out to it
            // and the room grows by as much. With a left indent of 40, a first indent of -20 and
            // 300 to wrap to, zero lies at 20, the room is 320 and a tab at 100 is passed on as
            // 80.
            left += mFirstIndent;
            if (wrapWidth > 0) wrapWidth -= mFirstIndent;
        }
    }
    for (const XTabStop& tab : mTabStops) {
        // A stop at or left of the zero point can never be reached, so it is left out.
        if (tab.position - left <= 0) continue;
        constexpr igTabStop::Kind kKinds[] = {igTabStop::kLeft, igTabStop::kCenter, igTabStop::kRight,
                                              igTabStop::kDecimal};
        // Tab types count from 1, in the order of the array. The clamp keeps the index inside it:
        // a type of 0 acts as a left stop and a type of 9 as a decimal one.
        format.tabs.push_back({tab.position - left, kKinds[std::clamp(tab.type, 1, 4) - 1], tab.alignment});
    }
    return std::make_shared<const igTextParagraph>(std::u16string_view(mCharacters).substr(start, end - start),
                                                   spans, wrapWidth, alignment, mVertical, format);
}

XText::Line XText::MakeLine(size_t start, size_t end, bool endsParagraph, Coord top) const {
    // The spaces and the break at the end of a line belong to it, but do not count towards its
    // width. Otherwise centred and right-aligned lines would stand too far left.
    size_t visibleEnd = end;
    while (visibleEnd > start && !IsWordChar(mCharacters[visibleEnd - 1]))
        --visibleEnd;
    Line line;
    line.start = start;
    line.length = end - start;
    line.width = MeasureRange(start, visibleEnd);
    // With a letter spacing of 4 the measured width has 2 too many before the first character and
    // 2 after the last, so that the line's edges would not meet those of unspaced lines.
    if (visibleEnd > start) line.width -= SpacingTrim(start) + SpacingTrim(visibleEnd - 1);
    Coord ascent = 0;
    Coord descent = 0;
    Coord height = 0;
    auto take = [&](const XCharStyle& style) {
        ascent = std::max<Coord>(ascent, mMetrics->GetAscent(style));
        descent = std::max<Coord>(descent, mMetrics->GetDescent(style));
        height = std::max<Coord>(height, mMetrics->GetLineHeight(style));
    };
    // The empty line at the end of a text touches no run, so it gets its height from the style
    // that typing there would continue with.
    if (start == end) take(GetCharStyleAt(start));
    for (const Run& run : mRuns)
        if (run.start < end && run.start + run.length > start) take(run.style);
    line.ascent = ascent;
    // The highest ascent and the deepest descent can come from different styles. One of 20 and 2
    // next to one of 10 and 8 needs 28, more than either line height.
    line.height = std::max<Coord>(height, ascent + descent);
    line.top = top;
    line.endsParagraph = endsParagraph;
    return line;
}

// Returns where the next line starts, whether the paragraph ends there, and how long its break is.
// An end of paragraph with a break length of zero is the end of the text.
XText::LineEnd XText::FindLineEnd(size_t lineStart) const {
    // Words are taken while they fit; the spaces after a word stay on its line.
    // Only the characters up to the first word that does not fit are read, so
    // that a line costs its own length and not its paragraph's.
    const bool wrap = mDestRect.width > 0;
    const Coord room = LineRoomAt(lineStart);
    const size_t size = mCharacters.size();
    size_t pos = lineStart;
    while (pos < size && !IsBreak(mCharacters[pos])) {
        // A word is read a piece at a time: a word of any length that is
        // wider than the line breaks within its first piece, and one that
        // is not goes on in the next.
        size_t wordEnd = pos;
        const size_t wordLimit = std::min(size, pos + kShapedPiece);
        while (wordEnd < wordLimit && IsWordChar(mCharacters[wordEnd]))
            ++wordEnd;
        size_t spaceEnd = wordEnd;
        while (spaceEnd < size && !IsWordChar(mCharacters[spaceEnd]) && !IsBreak(mCharacters[spaceEnd]))
            ++spaceEnd;
        if (wrap && IsWiderThan(lineStart, wordEnd, room)) {
            // Something already stands on the line, so the word that does not fit starts the next
            // one.
            if (pos > lineStart) return {pos, false, 0};
            // A word wider than the line is broken between characters.
            size_t fit = NextCharBoundary(lineStart);
            Coord width = MeasureRange(lineStart, fit);
            while (fit < wordEnd) {
                const size_t next = NextCharBoundary(fit);
                width += MeasureRange(fit, next);
                if (width > room) break;
                fit = next;
            }
            // If just the break, or nothing, is left after the characters that fit, it stays on
            // this line instead of making an empty line of its own.
            if (fit < size && !IsBreak(mCharacters[fit])) return {fit, false, 0};
            pos = fit;
            break;
        }
        pos = spaceEnd;
    }
    // The paragraph ends at pos; its break belongs to its last line.
    size_t breakLength = 0;
    if (pos < size)
        breakLength = (mCharacters[pos] == u'\r' && pos + 1 < size && mCharacters[pos + 1] == u'\n') ? 2 : 1;
    return {pos + breakLength, true, breakLength};
}

// Lays out lines from `start`, moving `top` to the bottom of the last one. With resync set, mLines
// holds the lines from before the edit, and the result is the index of the first that can be kept;
// the text past changeEnd then equals the old text moved by delta. mLines.size() means that none
// is kept. Nothing in the object changes: the caller joins the new lines with the old ones.
size_t XText::LayOutLines(size_t start, Coord& top, std::vector<Line>& lines, size_t changeEnd,
                          ptrdiff_t delta, size_t firstOld, bool resync, Coord stopBottom, size_t stopOffset,
                          bool* stopped) const {
    const size_t size = mCharacters.size();
    size_t old = firstOld;
    size_t pos = start;
    const bool shapes = Shapes();
    // Past the change the text is the old one moved by delta: a line that
    // starts where an old line started lays out as that one did (a shaped
    // one: where an old line started its shaped piece, which depends on
    // nothing before it; or, in wrapped text that runs left to right only,
    // before the change and after it, any old line of a piece, whose words
    // break from its start as they did, and whose characters' order nothing
    // before it changes).
    bool shapedLeftToRight = true;
    bool shapedAny = false;
    const auto resumesOld = [&](size_t lineStart) {
        if (!resync || lineStart < changeEnd) return false;
        // The index only moves forward, as line starts rise on both sides. All the comparisons of
        // one layout together walk the old lines once.
        while (old < mLines.size() && ptrdiff_t(mLines[old].start) + delta < ptrdiff_t(lineStart))
            ++old;
        if (old >= mLines.size() || ptrdiff_t(mLines[old].start) + delta != ptrdiff_t(lineStart)) return false;
        const Line& line = mLines[old];
        return !shapes || line.paragraphOffset == 0 ||
               (mDestRect.width > 0 && shapedAny && shapedLeftToRight && line.continuations.empty() &&
                line.paragraph && line.paragraph->IsLeftToRightOnly());
    };
    // A line of a long paragraph that runs on past its shaped piece.
    std::optional<Line> runOn;
    const auto endLine = [&](Line&& line) {
        // Spacing beyond single adds room below each line's characters.
        if (mLineSpacing != 1) line.height = Coord(double(line.height) * mLineSpacing);
        top += line.height;
        lines.push_back(std::move(line));
    };
    if (stopped) *stopped = false;
    while (true) {
        // A line that still runs on is not in the result yet. Stopping or going over to the old
        // lines has to wait until it is finished, or its characters would be on no line.
        if (!runOn) {
            // A stop needs both limits: the bottom reached and, if an offset is given, a line
            // start beyond it. A caller that cares for one limit passes a value for the other that
            // is met from the start.
            if (!resync && stopped && top >= stopBottom && (stopOffset == SIZE_MAX || pos > stopOffset)) {
                *stopped = true;
                break;
            }
            // Lines laid out again in a part of a text stop where the old
            // lines stopped, past the change.
            if (resync && stopped && pos >= changeEnd && pos >= stopOffset) {
                *stopped = true;
                break;
            }
            if (resumesOld(pos)) return old;
        }
        if (!shapes) {
            const LineEnd end = FindLineEnd(pos);
            endLine(MakeLine(pos, end.next, end.endsParagraph, top));
            // A text that ends with a break has an empty last line after it.
            if (end.next >= size && end.breakLength == 0) break;
            // After a break at the very end pos equals the size, and one more pass makes the empty
            // line on which the caret stands there.
            pos = end.next;
            continue;
        }
        // A line that does not wrap goes on past the change as the old one
        // did from the piece of it that started at the same place.
        if (runOn && resync && pos >= changeEnd && mDestRect.width <= 0) {
            if (const size_t resumed = RunOnAsBefore(*runOn, pos, delta); resumed != 0) {
                endLine(std::move(*runOn));
                return resumed;
            }
        }
        // A paragraph is shaped in pieces of a few thousand characters at
        // most, so that a huge one costs its length and an edit its piece.
        // The pieces join into the paragraph's lines: a piece's last line is
        // laid out again with the next piece, but when it is the piece's
        // only line, which runs on into the next piece's first.
        const size_t limit = std::min(size, pos + 2 * kShapedPiece);
        size_t end = pos;
        while (end < limit && !IsBreak(mCharacters[end]))
            ++end;
        const bool wholeParagraph = end >= size || IsBreak(mCharacters[end]);
        const bool wraps = mDestRect.width > 0;
        if (!wholeParagraph) {
            // Past an edit a line that does not wrap is cut where an old
            // piece started, so that it can go on with the old pieces.
            const size_t oldStart = resync && !wraps ? OldPieceStartIn(pos, limit, changeEnd, delta) : 0;
            end = oldStart ? oldStart : PieceEnd(pos, limit);
        }
        const size_t breakLength = wholeParagraph ? BreakLengthAt(end) : 0;
        // A line run on takes the room it leaves.
        const Coord textRoom = wraps ? std::max<Coord>(1, mDestRect.width - mLeftIndent - mRightIndent) : Coord(0);
        const Coord room = runOn && wraps ? Coord(textRoom - runOn->width) : textRoom;
        // The line is full up to its edge. It is ended here, and the same piece is taken up again
        // from pos as the start of a new line, with the full width.
        if (runOn && wraps && room <= 0) {
            endLine(std::move(*runOn));
            runOn.reset();
            continue;
        }
        std::shared_ptr<const igTextParagraph> paragraph = ShapeParagraph(pos, end, wraps ? room : Coord(0));
        shapedAny = true;
        shapedLeftToRight = shapedLeftToRight && paragraph->IsLeftToRightOnly();
        const std::vector<igTextParagraph::LineInfo>& infos = paragraph->GetLines();
        const size_t next = end + breakLength;
        // False for a text that ends with a break, so that another pass lays out the empty last
        // line.
        const bool textEnds = next >= size && breakLength == 0;
        if (runOn) {
            const igTextParagraph::LineInfo& first = infos.front();
            const size_t firstEnd = pos + first.start + first.length;
            // A word that does not fit the room left (or was broken to fit
            // it) goes to the next line, which starts with this piece.
            const bool broken = infos.size() > 1 && firstEnd > pos && firstEnd < size &&
                                IsWordChar(mCharacters[firstEnd - 1]) && IsWordChar(mCharacters[firstEnd]);
            // The shaped piece is thrown away here, because it was wrapped to the room left over.
            // pos has not moved, so the next pass shapes it again as the start of a line.
            if (wraps && (first.length == 0 || first.width > room || broken)) {
                endLine(std::move(*runOn));
                runOn.reset();
                continue;
            }
            const bool last = infos.size() == 1 && wholeParagraph;
            // The piece stands where the line has ended so far, so it has to be recorded before
            // the width grows. The length takes in the piece's first shaped line and, at the
            // paragraph's end, its break.
            runOn->continuations.push_back({paragraph, pos, runOn->width});
            runOn->length += first.length + (last ? breakLength : 0);
            runOn->ascent = std::max<Coord>(runOn->ascent, first.ascent);
            runOn->height = std::max<Coord>(runOn->height, first.height);
            // The whole piece fitted on the line and the paragraph goes on, so the line stays open
            // for the next piece. Its width takes in the spaces at the end, after which that piece
            // will stand.
            if (infos.size() == 1 && !wholeParagraph) {
                runOn->width += RunOnAdvance(*paragraph);
                pos = end;
                continue;
            }
            runOn->width += ShapedLineWidth(*paragraph, 0, pos, last);
            runOn->endsParagraph = last;
            endLine(std::move(*runOn));
            runOn.reset();
            if (last) {
                if (textEnds) break;
                pos = next;
            } else {
                // The rest of the piece was wrapped in the room left: it is
                // laid out again at the full width.
                pos += infos[1].start;
            }
            continue;
        }
        // Without its last line (laid out again from its start with the
        // next piece), or that line run on into the next piece.
        const size_t count = wholeParagraph ? infos.size() : std::max<size_t>(infos.size() - 1, 1);
        const bool runsOn = !wholeParagraph && infos.size() == 1;
        bool resumed = false;
        for (size_t i = 0; i < count; ++i) {
            const igTextParagraph::LineInfo& info = infos[i];
            const bool last = i + 1 == infos.size();
            const bool endsParagraph = last && wholeParagraph;
            // The first line needs no test, because the head of the loop made it before the piece
            // was shaped. On a match pos alone is moved; the head of the loop then ends the
            // layout.
            if (i > 0 && resumesOld(pos + info.start)) {
                pos += info.start;
                resumed = true;
                break;
            }
            Line line;
            line.start = pos + info.start;
            line.length = info.length + (endsParagraph ? breakLength : 0);
            line.top = top;
            line.ascent = info.ascent;
            line.height = info.height;
            // A line run on is as wide as its characters reach, spaces and all.
            line.width = runsOn ? RunOnAdvance(*paragraph) : ShapedLineWidth(*paragraph, i, pos, endsParagraph);
            line.endsParagraph = endsParagraph;
            line.paragraph = paragraph;
            line.paragraphLine = i;
            line.paragraphOffset = info.start;
            if (runsOn)
                runOn = std::move(line);
            else
                endLine(std::move(line));
        }
        if (resumed) continue;
        if (wholeParagraph) {
            if (textEnds) break;
            pos = next;
        } else {
            // After a run-on piece the next one starts at the cut. Otherwise it starts with the
            // last line, which was left out above.
            pos = runsOn ? end : pos + infos.back().start;
        }
    }
    return mLines.size();
}

void XText::Layout() {
    mNeedsLayout = false;
    std::vector<Line> lines;
    Coord top = 0;
    bool stopped = false;
    // From the top as far as shows there; a viewport further down is laid
    // out around when it is drawn.
    const Coord near = mDestRect.height + 2 * std::max<Coord>(mDestRect.height, 256);
    if (LaysOutInPart())
        LayOutLines(0, top, lines, 0, 0, 0, false, std::min<Coord>(ShownBottom(), near), SIZE_MAX, &stopped);
    else
        LayOutLines(0, top, lines, 0, 0, 0, false);
    mLines = std::move(lines);
    // Set before NoteLaidLines, whose estimate of the height counts from the window's start.
    mWindowStart = 0;
    mWindowTop = 0;
    NoteLaidLines(!stopped, top);
    CountWidestLines();
}

// Records how far the lines in mLines reach. mLines, mWindowStart and mWindowTop must already be
// the new ones, as the end and the density are taken from them. `bottom` is measured from the top
// of the whole text, not of the window.
void XText::NoteLaidLines(bool reachesEnd, Coord bottom) {
    mReachesEnd = reachesEnd;
    mLaidHeight = bottom;
    mLaidEnd = mLines.empty() ? mWindowStart : mLines.back().start + mLines.back().length;
    UpdateTextHeight();
}

Coord XText::ShownBottom() const {
    // Vertical justification is left out here, since it depends on the text height that the layout
    // has yet to find.
    const Coord textTop = mDestRect.y - mBaselineOffset;
    // A viewport says what shows of a destination that may be far higher.
    Coord bottom = mDestRect.height;
    if (!mViewport.IsEmpty()) bottom = mViewport.y + mViewport.height - textTop;
    const Coord screen = mViewport.IsEmpty() ? mDestRect.height : mViewport.height;
    // Goes one screen further than what shows, at least 256, so that a small scroll finds its
    // lines ready. A viewport of height 400 at 1000, over a text that starts at 0, gives 1800.
    return bottom + std::max<Coord>(screen, 256);
}

double XText::LaidDensity() const {
    const size_t characters = mLaidEnd - mWindowStart;
    if (characters == 0) return GetDefaultLineHeight().Value() / 64;
    return double(mLaidHeight - mWindowTop) / double(characters);
}

void XText::UpdateTextHeight() {
    mTextHeight = mLaidHeight;
    // The lines not laid out are as dense as those that are.
    if (!mReachesEnd) mTextHeight += std::ceil(LaidDensity() * double(mCharacters.size() - mLaidEnd));
}

// Adds lines after the last one until both `bottom` and `offset` are passed. Callers that want one
// limit pass 0 for the other. Existing lines keep their index, but references to them do not
// survive the insertion.
void XText::ExtendLayout(Coord bottom, size_t offset) {
    if (mNeedsLayout || mLayoutChanges.changed) UpdateLayout();
    if (mReachesEnd) return;
    std::vector<Line> more;
    Coord top = mLaidHeight;
    bool stopped = false;
    LayOutLines(mLaidEnd, top, more, 0, 0, 0, false, bottom, offset, &stopped);
    if (more.empty()) return;
    const Coord oldHeight = mTextHeight;
    mLines.insert(mLines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    NoteLaidLines(!stopped, top);
    for (const Line& line : more)
        NoteLineWidth(line.width);
    // The new lines showed as nothing before; a text moved by vertical
    // justification moves whole.
    const Coord textTop = mDestRect.y + VerticalOffset();
    if (mTextHeight != oldHeight && mVJustification != kVJustifyTop)
        NotifyInvalidate(mDestRect);
    else
        NotifyInvalidate({mDestRect.x, textTop + more.front().top, std::max(mDestRect.width, mTextWidth),
                          top - more.front().top});
    ReportExtent();
}

// The lines that stay keep their tops, so nothing moves on the screen; just their indexes drop by
// `index`. At least one line always stays, and the width is counted afresh because a dropped line
// may have been the widest.
void XText::DropLinesBefore(size_t index) {
    if (index == 0 || index >= mLines.size()) return;
    mLines.erase(mLines.begin(), mLines.begin() + ptrdiff_t(index));
    mWindowStart = mLines.front().start;
    mWindowTop = mLines.front().top;
    CountWidestLines();
}

// Throws the present lines away and builds a new window that ends just past the target. For a
// target near the text's start the window begins at 0, where tops are exact; further down, the top
// of its first line is an estimate.
void XText::LayOutFrom(size_t target) {
    target = std::min(target, mCharacters.size());
    const double density = LaidDensity();
    size_t restart = 0;
    if (target > kWholeLayoutLength / 2) {
        // The start of the target's paragraph, when it is near; else a
        // place a little before the target, just after a space if one is
        // near. Lines that do not wrap start only at a paragraph's start.
        const size_t reach = mDestRect.width > 0 ? target - kWholeLayoutLength / 2 : 0;
        size_t at = target;
        const auto startsParagraph = [&](size_t i) {
            return IsBreak(mCharacters[i - 1]) &&
                   !(mCharacters[i - 1] == u'\r' && i < mCharacters.size() && mCharacters[i] == u'\n');
        };
        while (at > reach && !startsParagraph(at))
            --at;
        if (at > reach || mDestRect.width <= 0) {
            restart = at;
        } else {
            // A quarter of kWholeLayoutLength before the target. A paragraph that is too long to
            // start from its beginning is entered here, so the lines may break elsewhere than they
            // would if laid out from its start.
            restart = reach + kWholeLayoutLength / 4;
            for (size_t space = restart; space > restart - 256; --space)
                if (mCharacters[space - 1] == u' ') {
                    restart = space;
                    break;
                }
            restart = CharBoundaryAtOrBefore(restart);
        }
    }
    std::vector<Line> lines;
    // Places the window where the lines would lie if all the text before it were as dense: at 0.2
    // for a character, a window that starts at 50000 gets a top of 10000.
    Coord top = restart == 0 ? Coord(0) : Coord(std::floor(density * double(restart)));
    const Coord windowTop = top;
    bool stopped = false;
    // A bottom of 0 is met from the start, so the target alone decides when to stop.
    LayOutLines(restart, top, lines, 0, 0, 0, false, 0, target, &stopped);
    mLines = std::move(lines);
    mWindowStart = restart;
    mWindowTop = windowTop;
    NoteLaidLines(!stopped, top);
    CountWidestLines();
    NotifyInvalidate(mDestRect);
    ReportExtent();
}

void XText::LayOutAroundOffset(size_t offset) {
    UpdateLayout();
    // After the text's last character no more lines can follow, so once the end is laid out every
    // offset from the window's start on is covered.
    if (IsLaidOutWhole() || (offset >= mWindowStart && (offset < mLaidEnd || mReachesEnd))) return;
    // A short way ahead is bridged by adding lines, which leaves the present ones and their tops
    // in place. Anything further, or before the window, gets a window of its own.
    if (offset >= mLaidEnd && offset - mLaidEnd <= kWholeLayoutLength)
        ExtendLayout(0, offset);
    else
        LayOutFrom(offset);
    // Lines far before the offset are let go.
    if (mLaidEnd - mWindowStart > kLaidWindowLength) {
        // Half of the allowed window is kept before the offset, so that moving back a little finds
        // its lines still there.
        const size_t keepFrom = offset > kLaidWindowLength / 2 ? offset - kLaidWindowLength / 2 : 0;
        const auto first =
            std::upper_bound(mLines.begin(), mLines.end(), keepFrom,
                             [](size_t value, const Line& line) { return value < line.start; });
        // upper_bound finds the first line that starts after keepFrom. The line before it holds
        // that character and is kept, hence the 1 taken off.
        if (first != mLines.begin()) DropLinesBefore(size_t(first - mLines.begin()) - 1);
    }
}

// y counts from the top of the text, and `below` is how much has to be covered from there on.
// Callers have to look up their line after this call, since the lines may be entirely different
// ones.
void XText::LayOutAroundY(Coord y, Coord below) {
    UpdateLayout();
    if (IsLaidOutWhole()) return;
    const double density = LaidDensity();
    if (y < mWindowTop) {
        // The text above the lines was placed at the density of the lines
        // laid out when they were, which may be far from theirs: a point
        // above them lies before their first character in that measure.
        const double above = double(mWindowStart) / std::max(mWindowTop.Value(), 1e-6);
        LayOutFrom(std::min(mWindowStart, size_t(std::max(0.0, y.Value()) * above)));
    } else if (y >= mLaidHeight && !mReachesEnd &&
               double(y - mLaidHeight) > density * double(kWholeLayoutLength)) {
        // Turns the distance past the last line into characters: 3000 units at a density of 0.2
        // are 15000 characters on from the end of the lines.
        const double ahead = double(y - mLaidHeight) / std::max(density, 1e-6);
        LayOutFrom(std::min(mCharacters.size(), mLaidEnd + size_t(ahead)));
    }
    // Covers the rest of the shown part, also when the jump above ended short of the point because
    // its estimate was off.
    if (!mReachesEnd && y + below >= mLaidHeight) ExtendLayout(y + below, 0);
    // Lines far above the point are let go.
    if (mLaidEnd - mWindowStart > kLaidWindowLength) {
        // Four times the shown height stays above the point, at least 1024, so that scrolling back
        // a little needs no new layout.
        const Coord keepFrom = y - std::max<Coord>(below, 256) * 4;
        const auto first =
            std::upper_bound(mLines.begin(), mLines.end(), keepFrom,
                             [](Coord value, const Line& line) { return value < line.top + line.height; });
        if (first != mLines.begin()) DropLinesBefore(size_t(first - mLines.begin()));
    }
}

// Gives the first and last line of a range without moving the window for each end. LineOfOffset
// may lay out again at every call, which would make the first index stale once the second is
// found. False tells the caller that the whole text is laid out and LineOfOffset can be used.
bool XText::LinesCover(size_t start, size_t end, size_t& first, size_t& last) {
    UpdateLayout();
    if (IsLaidOutWhole()) return false;
    // Only the lines laid out show: the range is taken where it meets them,
    // and lines are laid out around its end when it meets none.
    if (end < mWindowStart || (!mReachesEnd && start >= mLaidEnd)) LayOutAroundOffset(end);
    const auto lineAt = [&](size_t offset) {
        const auto after =
            std::upper_bound(mLines.begin(), mLines.end(), offset,
                             [](size_t value, const Line& line) { return value < line.start; });
        return after == mLines.begin() ? size_t(0) : size_t(after - mLines.begin()) - 1;
    };
    // The offset at mLaidEnd already belongs to a line that is not there yet, so the range is cut
    // to the last character that is.
    last = lineAt(mReachesEnd ? end : std::min(end, mLaidEnd - 1));
    first = std::min(lineAt(start), last);
    return true;
}

// Index 0 is the first line laid out, which need not be the text's first. Laying out further up
// renumbers the lines, so `index` is looked up again from the offset and handed back.
bool XText::HasLineBefore(size_t offset, size_t& index) {
    if (index > 0) return true;
    UpdateLayout();
    if (mWindowStart == 0) return false;
    LayOutAroundOffset(mWindowStart - 1);
    index = LineOfOffset(offset);
    return index > 0;
}

bool XText::HasLineAfter(size_t index) {
    UpdateLayout();
    // The layout stops only at a line start beyond mLaidEnd, so this call adds one line at least.
    if (index + 1 >= mLines.size() && !mReachesEnd) ExtendLayout(0, mLaidEnd);
    return index + 1 < mLines.size();
}

void XText::CountWidestLines() {
    mTextWidth = 0;
    mWidestLines = 0;
    for (const Line& line : mLines)
        NoteLineWidth(line.width);
}

void XText::NoteLineWidth(Coord width) {
    // Widths of 300, 280 and 300 leave a text width of 300 with a count of 2. One of those lines
    // can then go without a search for the new widest.
    if (width > mTextWidth) {
        mTextWidth = width;
        mWidestLines = 0;
    }
    if (width == mTextWidth) ++mWidestLines;
}

void XText::RelayoutChanged(bool inPart) {
    const ChangeSpan& change = mLayoutChanges;
    const size_t start = change.prefix;
    const size_t oldEnd = change.baseSize - change.suffix;
    const size_t newEnd = mCharacters.size() - change.suffix;
    // How far the text after the edit moved. With a base size of 1000, prefix 400, suffix 590 and
    // 995 characters now, the old range ended at 410, the new one ends at 405, and delta is -5.
    const ptrdiff_t delta = ptrdiff_t(newEnd) - ptrdiff_t(oldEnd);

    // From the line of the character before the edit (a line feed typed after
    // a return joins the return's break). A line broke before its successor's
    // first word because that word did not fit: when the edit touches that
    // word, the line before is laid out again too.
    const size_t anchor = start > 0 ? start - 1 : 0;
    auto after = std::upper_bound(mLines.begin(), mLines.end(), anchor,
                                  [](size_t offset, const Line& line) { return offset < line.start; });
    size_t first = after == mLines.begin() ? 0 : size_t(after - mLines.begin()) - 1;
    size_t wordStart = start;
    while (wordStart > 0 && IsWordChar(mCharacters[wordStart - 1]))
        --wordStart;
    // Goes back over lines of the same paragraph for as long as the line starts inside the word
    // being edited. A long word broken over several lines is thus redone from its beginning.
    while (first > 0 && !mLines[first - 1].endsParagraph && mLines[first].start >= wordStart)
        --first;
    // A shaped piece of a paragraph is laid out again from its start.
    if (Shapes())
        while (first > 0 && mLines[first].paragraphOffset != 0)
            --first;

    const Coord oldHeight = mTextHeight;
    const Coord oldWidth = mTextWidth;
    Coord top = mLines[first].top;
    std::vector<Line> fresh;
    // Lines laid out in part go again as far as the old ones went, at most.
    bool stopped = false;
    const size_t oldLaidEnd = size_t(ptrdiff_t(mLaidEnd) + delta);
    // In part, the layout ends where the old lines ended, but not before the end of the edit. A
    // bottom of 0 plays no part, as a layout that looks for old lines stops by offset alone.
    const size_t resumed = inPart ? LayOutLines(mLines[first].start, top, fresh, newEnd, delta, first + 1, true, 0,
                                                std::max(oldLaidEnd, newEnd), &stopped)
                                  : LayOutLines(mLines[first].start, top, fresh, newEnd, delta, first + 1, true);
    const bool reachedEnd = resumed >= mLines.size();
    // If old lines are kept at the end, they reach as far as they did. If none is kept, the new
    // lines tell whether the end of the text was reached.
    const bool reachesEnd = !inPart || (reachedEnd ? !stopped : mReachesEnd);

    // Lines of the widest width are counted, so that the text's width is
    // looked for again only when the last of them went.
    for (size_t i = first; i < resumed; ++i)
        if (mLines[i].width == mTextWidth) --mWidestLines;
    // The kept lines move by the distance between where the new lines end and where the first kept
    // line used to start. One extra line of 20 moves them by 20; an edit that changes no height
    // moves nothing.
    const Coord shift = reachedEnd ? 0 : top - mLines[resumed].top;
    for (size_t i = resumed; i < mLines.size(); ++i) {
        // Starts count from the beginning of the text and move with it. paragraphOffset counts
        // from the shaped piece, so it stays right as it is.
        mLines[i].start = size_t(ptrdiff_t(mLines[i].start) + delta);
        for (Line::Continuation& part : mLines[i].continuations)
            part.start = size_t(ptrdiff_t(part.start) + delta);
        mLines[i].top += shift;
    }
    const size_t replaced = resumed - first;
    // The usual keystroke replaces lines by as many new ones, which can be copied into place
    // without moving the rest of the vector.
    if (fresh.size() == replaced) {
        std::copy(fresh.begin(), fresh.end(), mLines.begin() + ptrdiff_t(first));
    } else {
        mLines.erase(mLines.begin() + ptrdiff_t(first), mLines.begin() + ptrdiff_t(resumed));
        mLines.insert(mLines.begin() + ptrdiff_t(first), fresh.begin(), fresh.end());
    }

    if (inPart)
        NoteLaidLines(reachesEnd, mLines.back().top + mLines.back().height);
    else
        mTextHeight = mLines.back().top + mLines.back().height;
    for (const Line& line : fresh)
        NoteLineWidth(line.width);
    // Every line of the largest width was replaced, and none of the new ones is as wide, so the
    // width has to be looked for among all lines.
    if (mWidestLines == 0) CountWidestLines();

    // Only the lines laid out again change, unless the lines after them moved
    // or the whole text moved with its height.
    if (mTextHeight != oldHeight && mVJustification != kVJustifyTop) {
        NotifyInvalidate(mDestRect);
        return;
    }
    const Coord bandTop = fresh.empty() ? top : fresh.front().top;
    // If the lines below did not move, only the new ones are repainted. Otherwise the area goes
    // down to the lower of the old and the new bottom, so that lines that no longer exist are
    // cleared.
    const Coord bandBottom = !reachedEnd && shift == 0 ? top : std::max(oldHeight, mTextHeight);
    const Coord width = std::max({mDestRect.width, oldWidth, mTextWidth});
    NotifyInvalidate({mDestRect.x, mDestRect.y + VerticalOffset() + bandTop, width, bandBottom - bandTop});
}

// Brings the lines up to date by the cheapest way that fits the edits noted. Methods that read
// lines call it first, and it returns at once when nothing changed. mNeedsLayout outranks the
// noted edits, because a full layout covers them.
void XText::UpdateLayout() {
    if (mNeedsLayout || mLines.empty()) {
        Layout();
        NotifyInvalidate(mDestRect);
    } else if (mLayoutChanges.changed) {
        // A partial layout is laid out again from where its lines start,
        // as far as they went, or from the top when the edit lies before
        // them; an edit past its lines leaves them as they are.
        const bool whole = IsLaidOutWhole();
        // The edit lies beyond what is laid out. No line changes, and just the estimate of the
        // remaining height is made again.
        if (!whole && mLayoutChanges.prefix > mLaidEnd) {
            UpdateTextHeight();
        } else if (!whole && mLayoutChanges.prefix > mWindowStart && !mLines.empty()) {
            // An edit among the lines laid out lays out again only the
            // lines it touches, as in a text laid out whole.
            RelayoutChanged(true);
        } else if (!whole && mWindowStart > 0 && mLayoutChanges.prefix >= mWindowStart) {
            // The edit is right at the window's first character, so there is no line before it to
            // start from. The window is built again from the same start, down to where it reached.
            std::vector<Line> lines;
            Coord top = mWindowTop;
            bool stopped = false;
            LayOutLines(mWindowStart, top, lines, 0, 0, 0, false,
                        mLaidHeight, SIZE_MAX, &stopped);
            mLines = std::move(lines);
            NoteLaidLines(!stopped, top);
            CountWidestLines();
            NotifyInvalidate(mDestRect);
        } else if (!whole || LaysOutInPart()) {
            Layout();
            NotifyInvalidate(mDestRect);
        } else {
            RelayoutChanged();
        }
    } else {
        return;
    }
    // The present size becomes the base against which later edits are counted.
    mLayoutChanges.Reset(mCharacters.size());
    ReportExtent();
}

void XText::ReportExtent() {
    if (!mSink) return;
    // Columns of vertical writing stand side by side: the text is as wide
    // as its lines are high, and as high as its longest line.
    const Coord height = mVertical ? mTextWidth : mTextHeight;
    const Coord width = mVertical ? mTextHeight : mTextWidth;
    // The value is stored before the sink is called. A sink that asks for the text's size while it
    // handles the news therefore does not set off the same report again.
    if (height != mReportedHeight) {
        mReportedHeight = height;
        mSink->TextHeightChanged(height, ++sSequence);
    }
    if (width != mReportedWidth) {
        mReportedWidth = width;
        mSink->TextWidthChanged(width, ++sSequence);
    }
}

// Counts the lines laid out, which for a long text are just those of the window. Line indexes in
// this class count from the window's first line too.
size_t XText::GetLineCount() {
    UpdateLayout();
    return mLines.size();
}

// The reference holds until the next layout, and asking for another line by offset may already
// cause one. An index past the last line throws.
const XText::Line& XText::GetLine(size_t index) {
    UpdateLayout();
    return mLines.at(index);
}

Coord XText::GetTextHeight() {
    UpdateLayout();
    return mVertical ? mTextWidth : mTextHeight;
}

Coord XText::GetTextWidth() {
    UpdateLayout();
    return mVertical ? mTextHeight : mTextWidth;
}

Coord XText::GetDefaultLineHeight() const {
    return mMetrics->GetLineHeight(mDefaultStyle);
}

Coord XText::MeasurePrefix(std::u16string_view characters, size_t count) const {
    return mMetrics->MeasureWidth(characters.substr(0, std::min(count, characters.size())), mDefaultStyle);
}

Coord XText::VerticalOffset() const {
    const Coord room = mDestRect.height - mTextHeight;
    constexpr double kShare[] = {0, 0.5, 1};
    // Room left over is shared out by the justification: a text 120 high in a rectangle of 200
    // moves down by 40 when centred and by 80 at the bottom. A text higher than its rectangle
    // starts at the top. A positive baseline offset raises the text.
    return (room > 0 ? room * kShare[mVJustification] : 0) - mBaselineOffset;
}

// How much each space of a justified line widens in the fixed model; the shaper has already
// stretched shaped lines. With room for 300, a width of 270 and 6 spaces each gets 5. Spaces at
// the line's end do not count, just as they are left out of the width.
Coord XText::JustifyExtra(const Line& line) const {
    if (line.paragraph) return 0;
    if (mAlignment != kAlignJustified || line.endsParagraph || mDestRect.width <= 0) return 0;
    size_t spaces = 0;
    size_t visibleEnd = line.start + line.length;
    while (visibleEnd > line.start && !IsWordChar(mCharacters[visibleEnd - 1]))
        --visibleEnd;
    for (size_t i = line.start; i < visibleEnd; ++i)
        spaces += mCharacters[i] == u' ' ? 1 : 0;
    return spaces == 0 ? 0 : (LineRoomAt(line.start) - line.width) / static_cast<double>(spaces);
}

Coord XText::LineStartX(const Line& line) const {
    // Never negative, so a line wider than its room starts at the left edge and runs over on the
    // right, whatever the alignment.
    const Coord room = std::max<Coord>(0, LineRoomAt(line.start) - line.width);
    const Coord left = mDestRect.x + LineIndentAt(line.start);
    switch (mAlignment) {
    case kAlignCenter:
        return left + room / 2;
    case kAlignRight:
        return left + room;
    default:
        return left;
    }
}

// The x of the caret before the character at `offset`, in logical coordinates. Offsets outside the
// line are brought to its nearer end.
Coord XText::XOfOffset(const Line& line, size_t offset) const {
    offset = std::clamp(offset, line.start, line.start + line.length);
    if (line.paragraph) {
        const ShapedPart part = PartAt(line, offset);
        // The break at a paragraph's end is not part of the shaped text, so an offset past it
        // stands at the end of the characters.
        const size_t inParagraph = std::min(offset - part.paragraphStart, part.paragraph->GetLength());
        return LineStartX(line) + part.x + part.paragraph->XOfOffset(inParagraph);
    }
    Coord x = LineStartX(line) + MeasureRange(line.start, offset);
    if (offset > line.start) {
        // Drawing starts with the first character itself, without the half spacing before it. The
        // half after the last character goes too once the offset has reached the line's end, which
        // matches the width MakeLine gives.
        x -= SpacingTrim(line.start);
        size_t end = line.start + line.length;
        while (end > line.start && IsBreak(mCharacters[end - 1]))
            --end;
        if (offset >= end) x -= SpacingTrim(end - 1);
    }
    if (const Coord extra = JustifyExtra(line); extra > 0)
        for (size_t i = line.start; i < offset; ++i)
            x += mCharacters[i] == u' ' ? extra : Coord(0);
    return x;
}

// May lay out lines around the offset and drop others, so an index or line reference taken before
// the call is no longer good after it.
size_t XText::LineOfOffset(size_t offset) {
    LayOutAroundOffset(std::min(offset, mCharacters.size()));
    // Lines follow each other without gaps: an offset at a wrap belongs to the
    // next line, one before a break to the break's line, and the end of a text
    // that ends with a break to the empty line after it.
    auto after = std::upper_bound(mLines.begin(), mLines.end(), offset,
                                  [](size_t value, const Line& line) { return value < line.start; });
    return after == mLines.begin() ? 0 : size_t(after - mLines.begin()) - 1;
}

CoordRect XText::GetCaretRect(size_t offset) {
    return ToScreen(LogicalCaretRect(offset));
}

size_t XText::GetOffsetAtPoint(CoordPoint point) {
    return LogicalOffsetAt(FromScreen(point));
}

CoordRect XText::ToScreen(const CoordRect& rect) const {
    if (!mVertical) return rect;
    // Logical x runs down the column, and logical y counts from the frame's right edge to the
    // left. In a frame at 100 with width 200, a line at y 30 with height 20 covers 250 to 270 on
    // the screen.
    return {mFrame.x + mFrame.width - rect.y - rect.height, mFrame.y + rect.x, rect.height, rect.width};
}

CoordPoint XText::ToScreen(CoordPoint point) const {
    if (!mVertical) return point;
    return {mFrame.x + mFrame.width - point.y, mFrame.y + point.x};
}

// The inverse of ToScreen: how far the point lies down the frame becomes x, and its distance from
// the right edge becomes y.
CoordPoint XText::FromScreen(CoordPoint point) const {
    if (!mVertical) return point;
    return {point.y - mFrame.y, mFrame.x + mFrame.width - point.x};
}

CoordRect XText::FromScreen(const CoordRect& rect) const {
    if (!mVertical) return rect;
    return {rect.y - mFrame.y, mFrame.x + mFrame.width - rect.x - rect.width, rect.height, rect.width};
}

CoordRect XText::LogicalCaretRect(size_t offset) {
    UpdateLayout();
    if (mLines.empty()) return {};
    offset = std::min(offset, mCharacters.size());
    // The line is looked up before VerticalOffset is read, because finding it can change the lines
    // and with them the text height.
    const Line& line = mLines[LineOfOffset(offset)];
    return {XOfOffset(line, offset), mDestRect.y + VerticalOffset() + line.top, 0, line.height};
}

size_t XText::LogicalOffsetAt(CoordPoint point) {
    UpdateLayout();
    if (mLines.empty()) return 0;
    const Coord y = point.y - mDestRect.y - VerticalOffset();
    if (!IsLaidOutWhole()) LayOutAroundY(y, 1);
    // The last line is kept out of the search, so a point below the text gives that line and never
    // the end of the vector. A point above the text gives the first line.
    auto below = std::upper_bound(mLines.begin(), mLines.end() - 1, y, [](Coord value, const Line& line) {
        return value < line.top + line.height;
    });
    const Line& line = *below;
    // `last` is the final place on this line where the caret may stand: before the break at a
    // paragraph's end, and otherwise one cluster before the wrap.
    size_t last = line.start + line.length;
    if (line.endsParagraph) {
        while (last > line.start && IsBreak(mCharacters[last - 1]))
            --last;
    } else if (last > line.start) {
        last = PreviousCharBoundary(last); // the wrap's end is the next line's start
    }
    if (line.paragraph) {
        const Coord x = point.x - LineStartX(line);
        const ShapedPart part = PartAtX(line, x);
        const size_t offset = part.paragraphStart + part.paragraph->OffsetAtX(part.paragraphLine, x - part.x);
        return CharBoundaryAtOrBefore(std::clamp(offset, line.start, last));
    }
    // Tries each caret place of the line and keeps the nearest. Halfway between two the earlier
    // one wins, as a later one has to be strictly nearer.
    size_t best = line.start;
    Coord bestDistance = std::abs(point.x - XOfOffset(line, line.start));
    for (size_t offset = line.start; offset < last;) {
        offset = NextCharBoundary(offset);
        const Coord distance = std::abs(point.x - XOfOffset(line, offset));
        if (distance < bestDistance) {
            best = offset;
            bestDistance = distance;
        }
    }
    return best;
}

CoordPoint XText::GetLineOrigin(size_t index) {
    const Line& line = GetLine(index);
    return ToScreen(CoordPoint{LineStartX(line), mDestRect.y + VerticalOffset() + line.top + line.ascent});
}

// One caret step as seen on the screen. In text that runs right to left a step to the right lowers
// the offset, so the shaper has to be asked there. The result is always a cluster boundary, or the
// offset itself when no step was found.
size_t XText::VisualNeighbour(size_t offset, bool right) {
    UpdateLayout();
    if (mLines.empty()) return offset;
    const Line& line = mLines[LineOfOffset(offset)];
    if (!line.paragraph) return right ? NextCharBoundary(offset) : PreviousCharBoundary(offset);
    // A line run on over several shaped pieces moves within the piece of
    // the offset, and on into the next or the one before past its ends.
    const ShapedPart part = PartAt(line, offset);
    const igTextParagraph* paragraph = part.paragraph;
    // Where visual order is the characters' own the caret steps by clusters,
    // without asking the shaper for every stop of the line (which costs the
    // line's length at each).
    if (paragraph->IsLeftToRightOnly()) return right ? NextCharBoundary(offset) : PreviousCharBoundary(offset);
    const size_t paragraphStart = part.paragraphStart;
    size_t at = std::min(offset - paragraphStart, paragraph->GetLength());
    // The shaper's stops and the clusters' agree but for odd sequences: a stop
    // inside a cluster is stepped over.
    for (size_t tries = 0; tries < paragraph->GetLength() + 1; ++tries) {
        size_t moved = 0;
        bool leftStart = false;
        if (!paragraph->MoveVisually(at, right, moved, leftStart)) {
            // The caret leaves the piece at the end where its text starts. It goes to the
            // character before, or, if a break stands there, in front of that break, with CR LF
            // counted as one.
            if (leftStart) {
                if (paragraphStart == 0) return 0;
                size_t before = paragraphStart - 1;
                if (!IsBreak(mCharacters[before])) return PreviousCharBoundary(paragraphStart);
                if (before > 0 && mCharacters[before] == u'\n' && mCharacters[before - 1] == u'\r') --before;
                return before;
            }
            // The caret leaves at the end of the piece's text: into the next piece of the same
            // paragraph, or past the break into the next paragraph.
            const size_t end = paragraphStart + paragraph->GetLength();
            if (end < mCharacters.size() && !IsBreak(mCharacters[end])) return NextCharBoundary(end);
            return std::min(mCharacters.size(), end + BreakLengthAt(end));
        }
        const size_t candidate = paragraphStart + moved;
        if (CharBoundaryAtOrBefore(candidate) == candidate && candidate != offset) return candidate;
        at = moved;
    }
    return offset;
}

bool XText::GetFirstBaseline(CoordPoint& baseline) {
    UpdateLayout();
    if (mLines.empty()) return false;
    // Lines laid out from further down stand in for the first by their ascent.
    const Line& line = mLines.front();
    const Coord top = mWindowStart == 0 ? line.top : Coord(0);
    baseline = ToScreen(CoordPoint{LineStartX(line), mDestRect.y + VerticalOffset() + top + line.ascent});
    return true;
}

void XText::NotifyInvalidate(const CoordRect& rect) {
    if (mSink && !rect.IsEmpty()) mSink->TextInvalidateRect(ToScreen(rect));
}

void XText::Draw(IGraphics& graphics) {
    DrawMarkers(graphics);
    DrawCharacters(graphics);
}

// Also brings the layout up to date and lays out the lines the viewport needs. DrawCharacters does
// neither, so this has to be called first, even for a text without highlights.
void XText::DrawMarkers(IGraphics& graphics) {
    UpdateLayout();
    if (!IsLaidOutWhole()) {
        if (mViewport.IsEmpty())
            LayOutAroundY(0, mDestRect.height);
        else
            LayOutAroundY(mViewport.y - mDestRect.y - VerticalOffset(), mViewport.height);
    }
    // Highlighted characters stand on the marker's colour.
    bool highlighted = false;
    for (const Run& run : mRuns)
        highlighted = highlighted || (run.style.highlight && run.length > 0);
    if (highlighted) {
        graphics.SaveState();
        graphics.SetFillColor(kHighlightColor);
        for (const Run& run : mRuns)
            if (run.style.highlight && run.length > 0)
                for (const CoordRect& rect : GetRangeRects(run.start, run.start + run.length))
                    graphics.FillRect(rect);
        graphics.RestoreState();
    }
}

void XText::DrawCharacters(IGraphics& graphics) {
    const Coord top = mDestRect.y + VerticalOffset();
    // Lines above the viewport are skipped without a look at each.
    auto line0 = mLines.begin();
    if (!mViewport.IsEmpty())
        line0 =
            std::upper_bound(mLines.begin(), mLines.end(), mViewport.y - top,
                             [](Coord value, const Line& line) { return value < line.top + line.height; });
    for (auto it = line0; it != mLines.end(); ++it) {
        const Line& line = *it;
        // At least as wide as the rectangle, but wider for a line that runs out of it, so that
        // such a line is still drawn when just its far end shows.
        const CoordRect box{mDestRect.x, top + line.top, std::max(mDestRect.width, line.width), line.height};
        if (!mViewport.IsEmpty() && box.y >= mViewport.y + mViewport.height) break;
        if (!mViewport.IsEmpty() && !box.DoesIntersect(mViewport)) continue;
        // The functor is asked about each line that would be drawn, with its top and bottom. A
        // line it refuses is left out whole, its decorations included.
        if (mPageBreak && !(*mPageBreak)(IPageBreakFunctor::kDrawLine, box.y, box.y + box.height)) continue;
        const Coord baseline = top + line.top + line.ascent;
        if (line.paragraph) {
            // Of a line run on over shaped pieces, those the viewport meets.
            const Coord startX = LineStartX(line);
            for (size_t i = 0; i <= line.continuations.size(); ++i) {
                const ShapedPart part = PartOf(line, i);
                const Coord right = i < line.continuations.size() ? line.continuations[i].x : line.width;
                // A margin of one line height on both sides keeps pieces that end or begin just
                // outside the viewport.
                if (!mViewport.IsEmpty() && (startX + part.x > mViewport.x + mViewport.width + line.height ||
                                             startX + right < mViewport.x - line.height))
                    continue;
                graphics.DrawTextLine(*part.paragraph, part.paragraphLine,
                                      ToScreen(CoordPoint{startX + part.x, baseline}));
            }
            continue;
        }
        if (mVertical) {
            DrawModelColumn(graphics, line, top);
            size_t end = line.start + line.length;
            while (end > line.start && IsBreak(mCharacters[end - 1]))
                --end;
            DrawModelDecorations(graphics, line, end, baseline);
            continue;
        }
        size_t visibleEnd = line.start + line.length;
        while (visibleEnd > line.start && IsBreak(mCharacters[visibleEnd - 1]))
            --visibleEnd;
        const bool byWord = JustifyExtra(line) > 0;
        // Pieces of one style; justified lines also break at spaces, which
        // widen, and spaced characters are placed one cluster at a time.
        size_t pos = line.start;
        while (pos < visibleEnd) {
            const XCharStyle& style = GetCharStyleAt(pos);
            size_t end = pos + 1;
            if (style.letterSpacing != 0) {
                end = std::min(NextCharBoundary(pos), visibleEnd);
            } else {
                // On justified lines a piece ends after each space, so that the next one is placed
                // by XOfOffset, which counts the widened spaces.
                while (end < visibleEnd && GetCharStyleAt(end) == style &&
                       !(byWord && mCharacters[end - 1] == u' '))
                    ++end;
            }
            const Quarn::unistring piece = mCharacters.substr(pos, end - pos);
            // XOfOffset has taken off the half spacing at the line's start, and here each later
            // cluster gets its own half in front. With characters 10 wide and a spacing of 4, the
            // second one stands at 12 + 2 = 14: after the first and a full gap.
            const Coord pad = pos > line.start ? SpacingTrim(pos) : Coord(0);
            graphics.DrawStyledText(piece, {XOfOffset(line, pos) + pad, baseline - style.Rise()},
                                    {style.fontName, style.EffectiveSize(), style.bold, style.italic},
                                    style.color);
            pos = end;
        }
        DrawModelDecorations(graphics, line, visibleEnd, baseline);
    }
}

void XText::DrawModelColumn(IGraphics& graphics, const Line& line, Coord top) {
    // The model stands every cluster upright at the start of its advance
    // down the column, centred across it.
    size_t end = line.start + line.length;
    while (end > line.start && IsBreak(mCharacters[end - 1]))
        --end;
    for (size_t pos = line.start; pos < end;) {
        const size_t next = std::min(NextCharBoundary(pos), end);
        const XCharStyle& style = GetCharStyleAt(pos);
        const Quarn::unistring piece = mCharacters.substr(pos, next - pos);
        // Turned for the screen, the advance along the line becomes the cell's height, and the
        // line's height becomes its width.
        const CoordRect cell =
            ToScreen(CoordRect{XOfOffset(line, pos), top + line.top, XOfOffset(line, next) - XOfOffset(line, pos), line.height});
        const Coord width = mMetrics->MeasureWidth(piece, style);
        // A character 10 wide in a column 24 wide is moved in by 7, which leaves as much on its
        // other side.
        graphics.DrawStyledText(piece, {cell.x + (cell.width - width) / 2, cell.y + mMetrics->GetAscent(style)},
                                {style.fontName, style.EffectiveSize(), style.bold, style.italic}, style.color);
        pos = next;
    }
}

void XText::DrawModelDecorations(IGraphics& graphics, const Line& line, size_t visibleEnd, Coord baseline) {
    for (const Run& run : mRuns) {
        const size_t from = std::max(run.start, line.start);
        const size_t to = std::min(run.start + run.length, visibleEnd);
        const XCharStyle& style = run.style;
        if (from >= to || (style.underline == igUnderline::kNone && !style.strikethrough)) continue;
        const Coord size = style.EffectiveSize();
        const Coord runBaseline = baseline - style.Rise();
        graphics.SaveState();
        graphics.SetFillColor(style.color);
        // The position is a fraction of the run's own size, counted down from its raised or
        // lowered baseline. At size 20 an underline starts 1.2 below it and is 0.8 thick.
        const auto stroke = [&](size_t start, size_t end, double position) {
            const Coord left = XOfOffset(line, start);
            const Coord right = XOfOffset(line, end);
            if (right > left)
                graphics.FillRect(ToScreen(CoordRect{left, runBaseline + position * size, right - left,
                                                     ModelDecoration::kThickness * size}));
        };
        if (style.strikethrough) stroke(from, to, ModelDecoration::kStrikethrough);
        if (style.underline == igUnderline::kSingle) stroke(from, to, ModelDecoration::kUnderline);
        if (style.underline == igUnderline::kDouble)
            for (double position : ModelDecoration::kDoubleUnderline)
                stroke(from, to, position);
        if (style.underline == igUnderline::kWords) {
            // Draws one stroke for each word and leaves the gaps free. The search stays inside the
            // run, so a word that changes style halfway gets a stroke from each of its runs.
            for (size_t word = from; word < to;) {
                while (word < to && !IsWordChar(mCharacters[word]))
                    ++word;
                size_t wordEnd = word;
                while (wordEnd < to && IsWordChar(mCharacters[wordEnd]))
                    ++wordEnd;
                if (wordEnd > word) stroke(word, wordEnd, ModelDecoration::kUnderline);
                word = wordEnd;
            }
        }
        graphics.RestoreState();
    }
}

// ---------------------------------------------------------------------------

void XInteractiveText::SetSelection(size_t start, size_t end) {
    // Both ends are first brought to cluster boundaries and into order, so mSelStart is never
    // behind mSelEnd. The anchor is reset to the start; callers that extend a selection have to
    // put their own anchor back afterwards.
    start = CharBoundaryAtOrBefore(start);
    end = CharBoundaryAtOrBefore(end);
    if (start > end) std::swap(start, end);
    const size_t oldStart = mSelStart;
    const size_t oldEnd = mSelEnd;
    mSelStart = start;
    mSelEnd = end;
    mAnchor = start;
    // Setting the selection it already has sends no news, which spares the sink repeated calls
    // during a drag.
    if (oldStart != start || oldEnd != end) SelectionMoved(oldStart, oldEnd);
}

void XInteractiveText::SelectAll() {
    SetSelection(0, GetCharacters().size());
}

void XInteractiveText::InsertText(const Quarn::unistring& characters) {
    // A composition shown is what the committed text replaces.
    if (HasMarkedText()) {
        // The marked range is cut to the text, in case the text became shorter since it was
        // marked.
        mSelEnd = std::min(mMarkedEnd, GetCharacters().size());
        mSelStart = std::min(mMarkedStart, mSelEnd);
        UnmarkText();
    }
    const size_t start = mSelStart;
    ReplaceCharacters(start, mSelEnd - mSelStart, characters);
    const size_t oldStart = mSelStart;
    const size_t oldEnd = mSelEnd;
    // The selection collapses to a caret behind the inserted characters. An empty insertion
    // therefore leaves it where the deleted text began.
    mSelStart = mSelEnd = mAnchor = start + characters.size();
    UpdateLayout();
    // The old offsets can lie past the end of a text that just became shorter. LogicalCaretRect,
    // which SelectionMoved asks, brings them back to the end.
    SelectionMoved(oldStart, oldEnd);
}

void XInteractiveText::DeleteSelection() {
    if (mSelStart == mSelEnd) return;
    InsertText({});
}

CoordRect XInteractiveText::GetSelectionCaretRect() {
    return GetCaretRect(mSelEnd);
}

void XInteractiveText::SetMarkedText(const Quarn::unistring& characters, int32_t cursor) {
    // InsertText replaces the composition shown before, if there is one, and otherwise the
    // selection. With empty characters this is how a composition is taken away.
    InsertText(characters);
    if (characters.empty()) return;
    mMarkedEnd = mSelEnd;
    mMarkedStart = mMarkedEnd - characters.size();
    if (cursor >= 0 && size_t(cursor) < characters.size()) {
        const size_t oldStart = mSelStart;
        const size_t oldEnd = mSelEnd;
        // The cursor counts from the composition's start: with 4 characters composed at 10, a
        // cursor of 1 puts the caret at 11. A negative cursor, or one at or past the end, leaves
        // the caret behind the composition.
        mSelStart = mSelEnd = mAnchor = CharBoundaryAtOrBefore(mMarkedStart + size_t(cursor));
        SelectionMoved(oldStart, oldEnd);
    }
}

// The screen rectangles of a range, at least one for each line that shows some of it. In a long
// text only the part on lines laid out is covered, so the result may leave out the rest of the
// range.
std::vector<CoordRect> XText::GetRangeRects(size_t rangeStart, size_t rangeEnd) {
    std::vector<CoordRect> rects;
    if (rangeStart >= rangeEnd) return rects;
    size_t first = 0;
    size_t last = 0;
    if (!LinesCover(rangeStart, rangeEnd, first, last)) {
        first = LineOfOffset(rangeStart);
        last = LineOfOffset(rangeEnd);
    }
    for (size_t i = first; i <= last && i < GetLineCount(); ++i) {
        const Line& line = GetLine(i);
        if (line.paragraph) {
            // Over a change of direction the selected characters may lie
            // apart; a line run on over shaped pieces has them piece by piece.
            const Coord y = LogicalDest().y + VerticalOffset() + line.top;
            const Coord startX = LineStartX(line);
            for (size_t part = 0; part <= line.continuations.size(); ++part) {
                const ShapedPart shaped = PartOf(line, part);
                const size_t from = std::max(rangeStart, shaped.from);
                const size_t to = std::min(rangeEnd, shaped.to);
                if (from >= to) continue;
                for (const auto& [left, right] : shaped.paragraph->XRanges(
                         shaped.paragraphLine, from - shaped.paragraphStart, to - shaped.paragraphStart))
                    if (right > left)
                        rects.push_back(
                            ToScreen(CoordRect{startX + shaped.x + left, y, right - left, line.height}));
            }
            continue;
        }
        const CoordRect caret = LogicalCaretRect(std::max(rangeStart, line.start));
        // On the fixed model's lines the first one is filled from the range's start and the last
        // one to its end. Lines between them are filled over the rectangle's full width.
        const Coord left = i == first ? caret.x : LogicalDest().x;
        const Coord right =
            i == last ? XOfOffset(line, rangeEnd) : Coord(LogicalDest().x + LogicalDest().width);
        if (right > left) rects.push_back(ToScreen(CoordRect{left, caret.y, right - left, line.height}));
    }
    return rects;
}

// Gives the origin the visible area should have, moved no further than needed, and scrolls nothing
// itself. With a visible area 200 high at 100 and a caret 20 high at 310, it becomes 330 - 200 =
// 130. Sideways the caret counts as 1 wide.
CoordPoint XInteractiveText::ScrollSelectionIntoView(const CoordRect& visible) {
    const CoordRect caret = GetSelectionCaretRect();
    CoordPoint position = visible.Origin();
    if (caret.y < visible.y)
        position.y = caret.y;
    else if (caret.y + caret.height > visible.y + visible.height)
        position.y = caret.y + caret.height - visible.height;
    if (caret.x < visible.x)
        position.x = caret.x;
    else if (caret.x + 1 > visible.x + visible.width)
        position.x = caret.x + 1 - visible.width;
    return position;
}

void XInteractiveText::Activate() {
    if (mActive) return;
    // Besides starting the caret, this flag lets selected text go to the desktop's selection and
    // lets BlinkCaret work.
    mActive = true;
    if (ITextNotifications* sink = GetNotifications()) sink->TextCaretStart();
}

void XInteractiveText::Deactivate() {
    if (!mActive) return;
    mActive = false;
    if (ITextNotifications* sink = GetNotifications()) sink->TextCaretStop();
}

void XInteractiveText::MouseClick(CoordPoint point, int32_t clickCount, uint64_t modifiers) {
    const size_t offset = GetOffsetAtPoint(point);
    // Even click counts take the word and odd ones place the caret, so a third click ends the word
    // selection. A click in a gap between two spaces selects nothing.
    if (clickCount > 0 && clickCount % 2 == 0) {
        // The word under the point.
        const Quarn::unistring& chars = GetCharacters();
        size_t start = offset;
        size_t end = offset;
        while (start > 0 && IsWordChar(chars[start - 1]))
            --start;
        while (end < chars.size() && IsWordChar(chars[end]))
            ++end;
        SetSelection(start, end);
        return;
    }
    if ((modifiers & ViewEvent::kShift) != 0) {
        // SetSelection moves the anchor to the lower end, so the old one is kept and put back.
        // With the anchor at 8, a shift click at 3 selects 3 to 8, and the next one still extends
        // from 8.
        const size_t anchor = mAnchor;
        SetSelection(std::min(anchor, offset), std::max(anchor, offset));
        mAnchor = anchor;
        return;
    }
    SetSelection(offset, offset);
}

void XInteractiveText::MouseDrag(CoordPoint point) {
    ITextNotifications* sink = GetNotifications();
    // Scrolling is asked for before the point is turned into an offset, so the offset is taken
    // from the layout as it is after the scroll.
    if (sink) {
        const CoordRect visible = sink->TextGetVisibleRect();
        if (!visible.IsEmpty() && !visible.Contains(point)) sink->TextAutoscrollTowardPoint(point);
    }
    const size_t offset = GetOffsetAtPoint(point);
    const size_t anchor = mAnchor;
    SetSelection(std::min(anchor, offset), std::max(anchor, offset));
    mAnchor = anchor;
}

void XInteractiveText::MouseUp(CoordPoint) {}

void XInteractiveText::SelectionMoved(size_t oldStart, size_t oldEnd) {
    // The lines the old selection covered, whole: the highlight may span them.
    const CoordRect first = LogicalCaretRect(oldStart);
    const CoordRect last = LogicalCaretRect(oldEnd);
    NotifyInvalidate({LogicalDest().x - 1, first.y, LogicalDest().width + 2, last.y + last.height - first.y});
    // What the user selects in a text being edited is the desktop's selection.
    if (mActive && mSelStart < mSelEnd && mSelEnd <= GetCharacters().size())
        XScrap::PutSelectedText(GetCharacters().substr(mSelStart, mSelEnd - mSelStart));
    if (ITextNotifications* sink = GetNotifications()) {
        sink->TextCaretOrSelectionMoved();
        sink->TextSelectionChanged();
    }
}

void XInteractiveText::Draw(IGraphics& graphics) {
    // The marker first, the selection over it, the characters over both: a
    // selection of highlighted text still shows.
    DrawMarkers(graphics);
    std::vector<CoordRect> rects = GetSelectionRects();
    if (!rects.empty()) {
        graphics.SaveState();
        graphics.SetFillColor({0.7f, 0.8f, 1.0f, 1.0f});
        for (const CoordRect& rect : rects)
            graphics.FillRect(rect);
        graphics.RestoreState();
    }
    DrawCharacters(graphics);
    // Questionable words: a red wavy line under their characters.
    if (!mSpellingRuns.empty()) {
        graphics.SaveState();
        graphics.SetStrokeColor({0.86f, 0.0f, 0.0f, 1.0f});
        graphics.SetStrokeWidth(1.0);
        for (const SpellingRun& mark : mSpellingRuns) {
            for (const CoordRect& rect : GetRangeRects(mark.start, mark.start + mark.length)) {
                const double bottom = double(rect.y + rect.height) - 1.5;
                const double from = double(rect.x);
                const double to = double(rect.x + rect.width);
                graphics.BeginPath();
                graphics.MoveToPoint({Coord(from), Coord(bottom)});
                // The wave moves 2 units across at each step, between 2 above the base and the
                // base itself. The 0.01 in the loop's limit allows for rounding, so that the last
                // step is not lost.
                int step = 0;
                for (double x = from + 2; x <= to + 0.01; x += 2, ++step)
                    graphics.AddLineToPoint({Coord(x), Coord(step % 2 == 0 ? bottom - 2 : bottom)});
                graphics.StrokePath();
            }
        }
        graphics.RestoreState();
    }
    // The composition in progress is underlined under its characters.
    if (HasMarkedText()) {
        graphics.SaveState();
        graphics.SetFillColor({0.0f, 0.0f, 0.0f, 1.0f});
        for (const CoordRect& rect : GetRangeRects(mMarkedStart, mMarkedEnd))
            graphics.FillRect({rect.x, rect.y + rect.height - 1, rect.width, 1});
        graphics.RestoreState();
    }
}

// Input ---------------------------------------------------------------------------

namespace {

constexpr char16_t kLineSeparator = u'\u2028';
constexpr char16_t kParagraphSeparator = u'\r';

/// Characters after which a typed quote opens.
bool OpensQuote(char16_t before) {
    // Opening brackets and opening quotes are in the list too, so that a quote typed directly
    // inside another one opens as well.
    constexpr std::u16string_view kOpeners = u" \t\r\n\u2028([{<\u2018\u201C";
    return kOpeners.find(before) != std::u16string_view::npos;
}

} // namespace

// Forward it passes any gap and stops at the end of the word after it; backward it stops at a
// word's start. In "one two" it goes from 3 to 7 forward and from 4 to 0 backward. Breaks count as
// gaps, so a step can cross into another paragraph.
size_t XInteractiveText::WordBoundary(size_t offset, bool forward) const {
    const Quarn::unistring& chars = GetCharacters();
    if (forward) {
        while (offset < chars.size() && !IsWordChar(chars[offset]))
            ++offset;
        while (offset < chars.size() && IsWordChar(chars[offset]))
            ++offset;
        return offset;
    }
    while (offset > 0 && !IsWordChar(chars[offset - 1]))
        --offset;
    while (offset > 0 && IsWordChar(chars[offset - 1]))
        --offset;
    return offset;
}

size_t XInteractiveText::VerticalNeighbour(size_t offset, bool down) {
    size_t line = LineOfOffset(offset);
    // With no line above, the caret goes to the text's start, and with none below to its end.
    // HasLineBefore may renumber the lines and then corrects `line`.
    if (!down && line == 0 && !HasLineBefore(offset, line)) return 0;
    if (down && !HasLineAfter(line)) return GetCharacters().size();
    const CoordRect caret = LogicalCaretRect(offset);
    const Line& next = GetLine(down ? line + 1 : line - 1);
    // Aims at the middle of the neighbouring line, at the x of the present offset, so that
    // rounding at a line's edge cannot hit the wrong line.
    return LogicalOffsetAt({caret.x, LogicalDest().y + VerticalOffset() + next.top + next.height / 2});
}

void XInteractiveText::MoveTo(size_t offset, bool extend) {
    const size_t anchor = extend ? mAnchor : offset;
    SetSelection(std::min(anchor, offset), std::max(anchor, offset));
    // SetSelection made the lower end the anchor. Putting the real one back keeps the fixed end of
    // the selection when the caret moves across it.
    mAnchor = anchor;
    // The caret shows at once after a move, whatever phase its blinking was in.
    mCaretOn = true;
}

// True means that the command is known, even if there was nothing to do, as for a deletion at the
// text's start. False leaves the command to the caller.
bool XInteractiveText::InputCommand(int32_t command, bool interactive) {
    if (interactive) FinishInput();
    // In vertical writing the arrows follow the columns: up and down along
    // one, left to the next column and right back to the one before.
    if (GetVerticalWriting()) {
        constexpr std::pair<int32_t, int32_t> kTurned[] = {
            {kLineUp, kCharLeft},         {kLineDown, kCharRight},         {kCharLeft, kLineDown},
            {kCharRight, kLineUp},        {kExtendLineUp, kExtendCharLeft}, {kExtendLineDown, kExtendCharRight},
            {kExtendCharLeft, kExtendLineDown}, {kExtendCharRight, kExtendLineUp},
        };
        for (const auto& [from, to] : kTurned)
            if (command == from) {
                command = to;
                // The search must end at the first match. Going on, a line up turned into a
                // character left would meet the entry for character left and turn again, into a
                // line down.
                break;
            }
    }
    const size_t size = GetCharacters().size();
    const size_t moving = MovingEnd();
    const bool selected = mSelStart != mSelEnd;
    const auto lineOf = [this](size_t offset) -> const Line& { return GetLine(LineOfOffset(offset)); };
    const auto lineEnd = [&](size_t offset) {
        // The end lies before the break, so that text typed there stays on this line.
        const Line& line = lineOf(offset);
        size_t end = line.start + line.length;
        while (end > line.start && IsBreak(GetCharacters()[end - 1]))
            --end;
        return end;
    };
    switch (command) {
    case kLineBreak:
        InsertText(Quarn::unistring(1, kLineSeparator));
        return true;
    case kParagraphBreak:
        InsertText(Quarn::unistring(1, kParagraphSeparator));
        return true;
    case kDeleteBackward:
    case kDeleteWordBackward:
        if (!selected) {
            if (mSelStart == 0) return true;
            // With no selection the character or word to delete is selected first, so that both
            // cases go through DeleteSelection. The sink hears of the selection and then of the
            // deletion.
            const size_t from =
                command == kDeleteBackward ? PreviousCharBoundary(mSelStart) : WordBoundary(mSelStart, false);
            SetSelection(from, mSelEnd);
        }
        DeleteSelection();
        return true;
    case kDeleteForward:
    case kDeleteWordForward:
        if (!selected) {
            if (mSelEnd >= size) return true;
            const size_t to =
                command == kDeleteForward ? NextCharBoundary(mSelEnd) : WordBoundary(mSelEnd, true);
            SetSelection(mSelStart, to);
        }
        DeleteSelection();
        return true;
    case kCharLeft:
        // With a selection, an arrow without extension goes to its edge on that side and no
        // further. Only a bare caret takes a step.
        MoveTo(selected ? mSelStart : VisualNeighbour(mSelStart, false), false);
        return true;
    case kCharRight:
        MoveTo(selected ? mSelEnd : VisualNeighbour(mSelEnd, true), false);
        return true;
    case kExtendCharLeft:
        MoveTo(VisualNeighbour(moving, false), true);
        return true;
    case kExtendCharRight:
        MoveTo(VisualNeighbour(moving, true), true);
        return true;
    case kWordLeft:
    case kExtendWordLeft:
        // A plain move starts from the selection's edge on the side it goes to, an extending one
        // from the end that moves. The line commands below choose in the same way.
        MoveTo(WordBoundary(command == kWordLeft ? mSelStart : moving, false), command == kExtendWordLeft);
        return true;
    case kWordRight:
    case kExtendWordRight:
        MoveTo(WordBoundary(command == kWordRight ? mSelEnd : moving, true), command == kExtendWordRight);
        return true;
    case kLineUp:
    case kExtendLineUp:
        MoveTo(VerticalNeighbour(command == kLineUp ? mSelStart : moving, false), command == kExtendLineUp);
        return true;
    case kLineDown:
    case kExtendLineDown:
        MoveTo(VerticalNeighbour(command == kLineDown ? mSelEnd : moving, true), command == kExtendLineDown);
        return true;
    case kLineStart:
    case kExtendLineStart:
        MoveTo(lineOf(command == kLineStart ? mSelStart : moving).start, command == kExtendLineStart);
        return true;
    case kLineEnd:
    case kExtendLineEnd:
        MoveTo(lineEnd(command == kLineEnd ? mSelEnd : moving), command == kExtendLineEnd);
        return true;
    case kTextStart:
    case kExtendTextStart:
        MoveTo(0, command == kExtendTextStart);
        return true;
    case kTextEnd:
    case kExtendTextEnd:
        MoveTo(size, command == kExtendTextEnd);
        return true;
    default:
        return false;
    }
}

Quarn::unistring XInteractiveText::ConvertToSmartQuotes(const Quarn::unistring& characters) const {
    // Each setting needs an opening and a closing character. If either is shorter, the text goes
    // in as it was typed.
    if (!mSmartQuotes || mSingleQuotes.size() < 2 || mDoubleQuotes.size() < 2) return characters;
    Quarn::unistring converted = characters;
    const Quarn::unistring& text = GetCharacters();
    // The character before the selection decides the first quote, as the selection is about to be
    // replaced. At the text's start a space stands in for it, so a quote there opens.
    char16_t before = mSelStart > 0 ? text[mSelStart - 1] : u' ';
    for (char16_t& c : converted) {
        if (c == u'\'' || c == u'"') {
            const Quarn::unistring& pair = c == u'"' ? mDoubleQuotes : mSingleQuotes;
            c = OpensQuote(before) ? pair[0] : pair[1];
        }
        // Takes the converted character, so that a quote right after an opening one opens as well.
        // For a quoted letter after a space, the first quote opens and the second, which follows
        // the letter, closes.
        before = c;
    }
    return converted;
}

void XInteractiveText::SetErrorFunction(ErrorFunction function, void* context) {
    mErrorFunction = function;
    mErrorContext = context;
}

bool XInteractiveText::HandlePendingError() {
    const int32_t code = mPendingError;
    // Cleared before the function is called, so that an error raised while it runs stays pending
    // for the next call. The result tells whether there was an error, also when no function is
    // set.
    mPendingError = 0;
    if (code == 0) return false;
    if (mErrorFunction) mErrorFunction(mErrorContext, code);
    return true;
}

void XInteractiveText::SetMouseClickFunction(MouseClickFunction function, void* context) {
    mMouseClickFunction = function;
    mMouseClickContext = context;
}

CoordPoint XInteractiveText::AutoScrollStep(CoordPoint mouse) const {
    // Without a function the step is zero, so nothing scrolls.
    return mMouseClickFunction ? mMouseClickFunction(mouse, mMouseClickContext) : CoordPoint{};
}

void XInteractiveText::SetTextBorder(const CoordRect& border, const CoordRect& insets, int32_t mode) {
    mBorder = border;
    mBorderInsets = insets;
    mBorderMode = mode;
}

void XInteractiveText::BlinkCaret() {
    if (!mActive || GetCaretBlinkTime() < 0) return;
    mCaretOn = !mCaretOn;
    // The caret's rectangle has no width of its own, so it is widened by one on each side to give
    // an area that can be repainted.
    NotifyInvalidate(GetSelectionCaretRect().Outset(1, 0));
}

// Questionable words ------------------------------------------------------------

void XInteractiveText::MarkMisspelling(size_t start, size_t length, bool mark) {
    // With `mark` false the same steps take marks away. Unmarking 6 to 8 inside a mark over 4 to
    // 12 leaves 4 to 6 and 8 to 12. Marks that touch are not joined, so each keeps its own range.
    const size_t end = std::min(start + length, GetCharacters().size());
    if (start >= end) return;
    std::vector<SpellingRun> marks;
    for (const SpellingRun& run : mSpellingRuns) {
        const size_t runEnd = run.start + run.length;
        if (runEnd <= start || run.start >= end) {
            marks.push_back(run);
            continue;
        }
        // What lies outside the range stays marked.
        if (run.start < start) marks.push_back({run.start, start - run.start});
        if (runEnd > end) marks.push_back({end, runEnd - end});
    }
    if (mark) marks.push_back({start, end - start});
    // GetMisspellingRange searches the marks by halves and needs them sorted by start and free of
    // overlaps, which the cutting above ensures.
    std::sort(marks.begin(), marks.end(), [](const SpellingRun& a, const SpellingRun& b) { return a.start < b.start; });
    mSpellingRuns = std::move(marks);
    // A little more than the characters is repainted, because the wavy line may reach past their
    // edges.
    for (const CoordRect& rect : GetRangeRects(start, end))
        NotifyInvalidate({rect.x - 1, rect.y, rect.width + 2, rect.height + 2});
}

void XInteractiveText::ClearMisspellings(bool quiet) {
    if (mSpellingRuns.empty()) return;
    mSpellingRuns.clear();
    // Quiet leaves the old lines on the screen until something else repaints the text.
    if (!quiet) NotifyInvalidate(LogicalDest());
}

bool XInteractiveText::HasMisspellingAtPosition(size_t offset) const {
    size_t start = 0, end = 0;
    return GetMisspellingRange(offset, start, end);
}

// Finds the last mark that starts at or before the offset and checks that it reaches there. The
// end is exclusive: a mark over 4 to 9 holds 8 but not 9. On false, start and end keep their
// values.
bool XInteractiveText::GetMisspellingRange(size_t offset, size_t& start, size_t& end) const {
    auto it = std::upper_bound(mSpellingRuns.begin(), mSpellingRuns.end(), offset,
                               [](size_t at, const SpellingRun& run) { return at < run.start; });
    if (it == mSpellingRuns.begin()) return false;
    --it;
    if (offset >= it->start + it->length) return false;
    start = it->start;
    end = it->start + it->length;
    return true;
}

// Cuts a mark that runs across the offset and drops its part behind it: with 7, a mark over 4 to
// 12 becomes 4 to 7. A mark that begins or ends just there is left alone, and no repaint is asked
// for.
void XInteractiveText::InsertEndSpellingStyle(size_t offset) {
    for (SpellingRun& run : mSpellingRuns)
        if (run.start < offset && run.start + run.length > offset) run.length = offset - run.start;
}

// The pairs are start and length, unlike GetMisspellingRange, which gives start and end.
std::vector<std::pair<size_t, size_t>> XInteractiveText::GetMisspellings() const {
    std::vector<std::pair<size_t, size_t>> out;
    for (const SpellingRun& run : mSpellingRuns)
        out.emplace_back(run.start, run.length);
    return out;
}

void XInteractiveText::SetSpellingCheckFunction(SpellingCheckFunction function, void* context) {
    mSpellingCheck = function;
    mSpellingCheckContext = context;
}

void XInteractiveText::CheckVisibleTextSpelling(bool clear) {
    if (clear) ClearMisspellings(false);
    // The function is given the whole text as its range, not just the lines that show. Marks are
    // not set here; without a function, a call with `clear` only takes the old ones away.
    if (mSpellingCheck) mSpellingCheck(*this, 0, GetCharacters().size(), mSpellingCheckContext);
}
