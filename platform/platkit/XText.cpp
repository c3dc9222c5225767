#include "platkit/XText.h"

#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

bool IsBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028';
}

bool IsWordChar(char16_t c) {
    return c != u' ' && c != u'\t' && !IsBreak(c);
}

igFontSpec FontOf(const XCharStyle& style) {
    return {style.fontName, style.size, style.bold, style.italic};
}

int32_t gCaretBlinkTime = 530;

} // namespace

int32_t GetCaretBlinkTime() {
    return gCaretBlinkTime;
}

void SetCaretBlinkTime(int32_t milliseconds) {
    gCaretBlinkTime = milliseconds;
}

double XFixedTextMetrics::MeasureWidth(std::u16string_view characters, const XCharStyle& style) const {
    return igFontModel::Measure(characters) * style.size;
}

const XFixedTextMetrics& XFixedTextMetrics::Shared() {
    static const XFixedTextMetrics metrics;
    return metrics;
}

// ---------------------------------------------------------------------------

XText::XText() : mMetrics(&XFixedTextMetrics::Shared()) {}

XText::~XText() = default;

void XText::SetMetrics(const IXTextMetrics* metrics) {
    const IXTextMetrics* next = metrics ? metrics : &XFixedTextMetrics::Shared();
    if (next == mMetrics) return;
    mMetrics = next;
    mNeedsLayout = true;
}

void XText::SetCharacters(const Quarn::unistring& characters) {
    mCharacters = characters;
    mRuns.clear();
    NormalizeRuns();
    mNeedsLayout = true;
}

void XText::CopyFrom(const XText& other) {
    mCharacters = other.mCharacters;
    mDefaultStyle = other.mDefaultStyle;
    mRuns = other.mRuns;
    mAlignment = other.mAlignment;
    mVJustification = other.mVJustification;
    mNeedsLayout = true;
}

void XText::SetDefaultCharStyle(const XCharStyle& style) {
    mDefaultStyle = style;
    mRuns.clear();
    NormalizeRuns();
    mNeedsLayout = true;
}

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
}

const XCharStyle& XText::GetCharStyleAt(size_t offset) const {
    for (const Run& run : mRuns)
        if (offset >= run.start && offset < run.start + run.length) return run.style;
    // Past the end: the style typing would continue with.
    return mRuns.empty() ? mDefaultStyle : mRuns.back().style;
}

void XText::SetAlignment(int32_t alignment) {
    mAlignment =
        std::clamp(alignment, static_cast<int32_t>(kAlignLeft), static_cast<int32_t>(kAlignJustified));
    NotifyInvalidate(mDestRect);
}

void XText::SetVerticalJustification(int32_t justification) {
    mVJustification =
        std::clamp(justification, static_cast<int32_t>(kVJustifyTop), static_cast<int32_t>(kVJustifyBottom));
    NotifyInvalidate(mDestRect);
}

void XText::SetDestRect(const CoordRect& rect) {
    if (rect == mDestRect) return;
    if (rect.width != mDestRect.width) mNeedsLayout = true;
    mDestRect = rect;
}

void XText::NormalizeRuns() {
    // Runs cover every character exactly once, and neighbours differ in style.
    std::vector<Run> runs;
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

void XText::ReplaceCharacters(size_t start, size_t removed, std::u16string_view inserted) {
    const XCharStyle style = GetCharStyleAt(start > 0 && start >= mCharacters.size() ? start - 1 : start);
    std::vector<Run> runs;
    for (const Run& run : mRuns) {
        const size_t runEnd = run.start + run.length;
        // The part before the edit, then the part after it, shifted.
        if (run.start < start) runs.push_back({run.start, std::min(runEnd, start) - run.start, run.style});
        if (runEnd > start + removed) {
            const size_t from = std::max(run.start, start + removed);
            runs.push_back({from - removed + inserted.size(), runEnd - from, run.style});
        }
    }
    runs.push_back({start, inserted.size(), style});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    mCharacters.replace(start, removed, inserted);
    mRuns = std::move(runs);
    NormalizeRuns();
    mNeedsLayout = true;
}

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

void XText::Layout() {
    mNeedsLayout = false;
    mLines.clear();
    const bool wrap = mDestRect.width > 0;
    const size_t size = mCharacters.size();
    Coord top = 0;

    auto emit = [&](size_t start, size_t end, bool endsParagraph) {
        size_t visibleEnd = end;
        while (visibleEnd > start && !IsWordChar(mCharacters[visibleEnd - 1]))
            --visibleEnd;
        Line line;
        line.start = start;
        line.length = end - start;
        line.width = MeasureRange(start, visibleEnd);
        Coord ascent = 0;
        Coord descent = 0;
        Coord height = 0;
        auto take = [&](const XCharStyle& style) {
            ascent = std::max<Coord>(ascent, mMetrics->GetAscent(style));
            descent = std::max<Coord>(descent, mMetrics->GetDescent(style));
            height = std::max<Coord>(height, mMetrics->GetLineHeight(style));
        };
        if (start == end) take(GetCharStyleAt(start));
        for (const Run& run : mRuns)
            if (run.start < end && run.start + run.length > start) take(run.style);
        line.ascent = ascent;
        line.height = std::max<Coord>(height, ascent + descent);
        line.top = top;
        line.endsParagraph = endsParagraph;
        top += line.height;
        mLines.push_back(line);
    };

    size_t paragraph = 0;
    while (true) {
        size_t paragraphEnd = paragraph;
        while (paragraphEnd < size && !IsBreak(mCharacters[paragraphEnd]))
            ++paragraphEnd;
        // The break belongs to the paragraph's last line; CR LF is one break.
        size_t next = paragraphEnd;
        if (next < size) {
            next += (mCharacters[next] == u'\r' && next + 1 < size && mCharacters[next + 1] == u'\n') ? 2 : 1;
        }

        size_t lineStart = paragraph;
        do {
            size_t end = lineStart;
            size_t pos = lineStart;
            while (pos < paragraphEnd) {
                size_t wordEnd = pos;
                while (wordEnd < paragraphEnd && IsWordChar(mCharacters[wordEnd]))
                    ++wordEnd;
                size_t spaceEnd = wordEnd;
                while (spaceEnd < paragraphEnd && !IsWordChar(mCharacters[spaceEnd]))
                    ++spaceEnd;
                if (wrap && MeasureRange(lineStart, wordEnd) > mDestRect.width) {
                    if (end > lineStart) break;
                    // A word wider than the line is broken between characters.
                    size_t fit = lineStart + 1;
                    while (fit < wordEnd && MeasureRange(lineStart, fit + 1) <= mDestRect.width)
                        ++fit;
                    end = fit;
                    break;
                }
                end = spaceEnd;
                pos = spaceEnd;
            }
            if (end == lineStart) end = paragraphEnd;
            const bool last = end >= paragraphEnd;
            emit(lineStart, last ? next : end, last);
            lineStart = end;
        } while (lineStart < paragraphEnd);

        if (paragraphEnd >= size) break;
        paragraph = next;
        // A text that ends with a break has an empty last line after it.
        if (paragraph >= size) {
            emit(size, size, true);
            break;
        }
    }

    mTextHeight = top;
    mTextWidth = 0;
    for (const Line& line : mLines)
        mTextWidth = std::max(mTextWidth, line.width);
}

void XText::UpdateLayout() {
    if (!mNeedsLayout) return;
    Layout();
    NotifyInvalidate(mDestRect);
    if (!mSink) return;
    if (mTextHeight != mReportedHeight) {
        mReportedHeight = mTextHeight;
        mSink->TextHeightChanged(mTextHeight, ++sSequence);
    }
    if (mTextWidth != mReportedWidth) {
        mReportedWidth = mTextWidth;
        mSink->TextWidthChanged(mTextWidth, ++sSequence);
    }
}

size_t XText::GetLineCount() {
    UpdateLayout();
    return mLines.size();
}

const XText::Line& XText::GetLine(size_t index) {
    UpdateLayout();
    return mLines.at(index);
}

Coord XText::GetTextHeight() {
    UpdateLayout();
    return mTextHeight;
}

Coord XText::GetTextWidth() {
    UpdateLayout();
    return mTextWidth;
}

Coord XText::GetDefaultLineHeight() const {
    return mMetrics->GetLineHeight(mDefaultStyle);
}

Coord XText::MeasurePrefix(std::u16string_view characters, size_t count) const {
    return mMetrics->MeasureWidth(characters.substr(0, std::min(count, characters.size())), mDefaultStyle);
}

Coord XText::VerticalOffset() const {
    const Coord room = mDestRect.height - mTextHeight;
    if (room <= 0) return 0;
    constexpr double kShare[] = {0, 0.5, 1};
    return room * kShare[mVJustification];
}

Coord XText::JustifyExtra(const Line& line) const {
    if (mAlignment != kAlignJustified || line.endsParagraph || mDestRect.width <= 0) return 0;
    size_t spaces = 0;
    size_t visibleEnd = line.start + line.length;
    while (visibleEnd > line.start && !IsWordChar(mCharacters[visibleEnd - 1]))
        --visibleEnd;
    for (size_t i = line.start; i < visibleEnd; ++i)
        spaces += mCharacters[i] == u' ' ? 1 : 0;
    return spaces == 0 ? 0 : (mDestRect.width - line.width) / static_cast<double>(spaces);
}

Coord XText::LineStartX(const Line& line) const {
    const Coord room = std::max<Coord>(0, mDestRect.width - line.width);
    switch (mAlignment) {
    case kAlignCenter:
        return mDestRect.x + room / 2;
    case kAlignRight:
        return mDestRect.x + room;
    default:
        return mDestRect.x;
    }
}

Coord XText::XOfOffset(const Line& line, size_t offset) const {
    offset = std::clamp(offset, line.start, line.start + line.length);
    Coord x = LineStartX(line) + MeasureRange(line.start, offset);
    if (const Coord extra = JustifyExtra(line); extra > 0)
        for (size_t i = line.start; i < offset; ++i)
            x += mCharacters[i] == u' ' ? extra : Coord(0);
    return x;
}

size_t XText::LineOfOffset(size_t offset) {
    UpdateLayout();
    for (size_t i = 0; i < mLines.size(); ++i) {
        const Line& line = mLines[i];
        const size_t end = line.start + line.length;
        // An offset at a wrap belongs to the next line; one before a break to this one.
        if (offset < end ||
            (offset == end && line.endsParagraph && (end == line.start || !IsBreak(mCharacters[end - 1]))))
            return i;
    }
    return mLines.empty() ? 0 : mLines.size() - 1;
}

CoordRect XText::GetCaretRect(size_t offset) {
    UpdateLayout();
    if (mLines.empty()) return {};
    offset = std::min(offset, mCharacters.size());
    const Line& line = mLines[LineOfOffset(offset)];
    return {XOfOffset(line, offset), mDestRect.y + VerticalOffset() + line.top, 0, line.height};
}

size_t XText::GetOffsetAtPoint(CoordPoint point) {
    UpdateLayout();
    if (mLines.empty()) return 0;
    const Coord y = point.y - mDestRect.y - VerticalOffset();
    size_t index = 0;
    while (index + 1 < mLines.size() && y >= mLines[index].top + mLines[index].height)
        ++index;
    const Line& line = mLines[index];
    size_t last = line.start + line.length;
    if (line.endsParagraph) {
        while (last > line.start && IsBreak(mCharacters[last - 1]))
            --last;
    } else if (last > line.start) {
        --last; // the wrap's end is the next line's start
    }
    size_t best = line.start;
    Coord bestDistance = std::abs(point.x - XOfOffset(line, line.start));
    for (size_t offset = line.start + 1; offset <= last; ++offset) {
        const Coord distance = std::abs(point.x - XOfOffset(line, offset));
        if (distance < bestDistance) {
            best = offset;
            bestDistance = distance;
        }
    }
    return best;
}

bool XText::GetFirstBaseline(CoordPoint& baseline) {
    UpdateLayout();
    if (mLines.empty()) return false;
    const Line& line = mLines.front();
    baseline = {LineStartX(line), mDestRect.y + VerticalOffset() + line.top + line.ascent};
    return true;
}

void XText::NotifyInvalidate(const CoordRect& rect) {
    if (mSink && !rect.IsEmpty()) mSink->TextInvalidateRect(rect);
}

void XText::Draw(IGraphics& graphics) {
    UpdateLayout();
    const Coord top = mDestRect.y + VerticalOffset();
    for (const Line& line : mLines) {
        const CoordRect box{mDestRect.x, top + line.top, std::max(mDestRect.width, line.width), line.height};
        if (!mViewport.IsEmpty() && !box.DoesIntersect(mViewport)) continue;
        const Coord baseline = top + line.top + line.ascent;
        size_t visibleEnd = line.start + line.length;
        while (visibleEnd > line.start && IsBreak(mCharacters[visibleEnd - 1]))
            --visibleEnd;
        const bool byWord = JustifyExtra(line) > 0;
        // Pieces of one style; justified lines also break at spaces, which widen.
        size_t pos = line.start;
        while (pos < visibleEnd) {
            const XCharStyle& style = GetCharStyleAt(pos);
            size_t end = pos + 1;
            while (end < visibleEnd && GetCharStyleAt(end) == style &&
                   !(byWord && mCharacters[end - 1] == u' '))
                ++end;
            const Quarn::unistring piece = mCharacters.substr(pos, end - pos);
            graphics.DrawStyledText(piece, {XOfOffset(line, pos), baseline}, FontOf(style), style.color);
            pos = end;
        }
    }
}

// ---------------------------------------------------------------------------

void XInteractiveText::SetSelection(size_t start, size_t end) {
    const size_t size = GetCharacters().size();
    start = std::min(start, size);
    end = std::min(end, size);
    if (start > end) std::swap(start, end);
    const size_t oldStart = mSelStart;
    const size_t oldEnd = mSelEnd;
    mSelStart = start;
    mSelEnd = end;
    mAnchor = start;
    if (oldStart != start || oldEnd != end) SelectionMoved(oldStart, oldEnd);
}

void XInteractiveText::SelectAll() {
    SetSelection(0, GetCharacters().size());
}

void XInteractiveText::InsertText(const Quarn::unistring& characters) {
    const size_t start = mSelStart;
    ReplaceCharacters(start, mSelEnd - mSelStart, characters);
    const size_t oldStart = mSelStart;
    const size_t oldEnd = mSelEnd;
    mSelStart = mSelEnd = mAnchor = start + characters.size();
    UpdateLayout();
    SelectionMoved(oldStart, oldEnd);
}

void XInteractiveText::DeleteSelection() {
    if (mSelStart == mSelEnd) return;
    InsertText({});
}

CoordRect XInteractiveText::GetSelectionCaretRect() {
    return GetCaretRect(mSelEnd);
}

std::vector<CoordRect> XInteractiveText::GetSelectionRects() {
    std::vector<CoordRect> rects;
    if (mSelStart == mSelEnd) return rects;
    const size_t first = LineOfOffset(mSelStart);
    const size_t last = LineOfOffset(mSelEnd);
    for (size_t i = first; i <= last && i < GetLineCount(); ++i) {
        const Line& line = GetLine(i);
        const CoordRect caret = GetCaretRect(std::max(mSelStart, line.start));
        const Coord left = i == first ? caret.x : GetDestRect().x;
        const Coord right =
            i == last ? XOfOffset(line, mSelEnd) : Coord(GetDestRect().x + GetDestRect().width);
        if (right > left) rects.push_back({left, caret.y, right - left, line.height});
    }
    return rects;
}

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
        const size_t anchor = mAnchor;
        SetSelection(std::min(anchor, offset), std::max(anchor, offset));
        mAnchor = anchor;
        return;
    }
    SetSelection(offset, offset);
}

void XInteractiveText::MouseDrag(CoordPoint point) {
    ITextNotifications* sink = GetNotifications();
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
    const CoordRect first = GetCaretRect(oldStart);
    const CoordRect last = GetCaretRect(oldEnd);
    NotifyInvalidate({GetDestRect().x - 1, first.y, GetDestRect().width + 2, last.y + last.height - first.y});
    if (ITextNotifications* sink = GetNotifications()) {
        sink->TextCaretOrSelectionMoved();
        sink->TextSelectionChanged();
    }
}

void XInteractiveText::Draw(IGraphics& graphics) {
    // The selection highlight under the characters.
    std::vector<CoordRect> rects = GetSelectionRects();
    if (!rects.empty()) {
        graphics.SaveState();
        graphics.SetFillColor({0.7f, 0.8f, 1.0f, 1.0f});
        for (const CoordRect& rect : rects)
            graphics.FillRect(rect);
        graphics.RestoreState();
    }
    XText::Draw(graphics);
}

// Input ---------------------------------------------------------------------------

namespace {

constexpr char16_t kLineSeparator = u'\u2028';
constexpr char16_t kParagraphSeparator = u'\r';

/// Characters after which a typed quote opens.
bool OpensQuote(char16_t before) {
    constexpr std::u16string_view kOpeners = u" \t\r\n\u2028([{<\u2018\u201C";
    return kOpeners.find(before) != std::u16string_view::npos;
}

} // namespace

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
    const size_t line = LineOfOffset(offset);
    if (!down && line == 0) return 0;
    if (down && line + 1 >= GetLineCount()) return GetCharacters().size();
    const CoordRect caret = GetCaretRect(offset);
    const Line& next = GetLine(down ? line + 1 : line - 1);
    return GetOffsetAtPoint({caret.x, GetDestRect().y + VerticalOffset() + next.top + next.height / 2});
}

void XInteractiveText::MoveTo(size_t offset, bool extend) {
    const size_t anchor = extend ? mAnchor : offset;
    SetSelection(std::min(anchor, offset), std::max(anchor, offset));
    mAnchor = anchor;
    mCaretOn = true;
}

bool XInteractiveText::InputCommand(int32_t command, bool interactive) {
    if (interactive) FinishInput();
    const size_t size = GetCharacters().size();
    const size_t moving = MovingEnd();
    const bool selected = mSelStart != mSelEnd;
    const auto lineOf = [this](size_t offset) -> const Line& { return GetLine(LineOfOffset(offset)); };
    const auto lineEnd = [&](size_t offset) {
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
            const size_t from = command == kDeleteBackward ? mSelStart - 1 : WordBoundary(mSelStart, false);
            SetSelection(from, mSelEnd);
        }
        DeleteSelection();
        return true;
    case kDeleteForward:
    case kDeleteWordForward:
        if (!selected) {
            if (mSelEnd >= size) return true;
            const size_t to = command == kDeleteForward ? mSelEnd + 1 : WordBoundary(mSelEnd, true);
            SetSelection(mSelStart, to);
        }
        DeleteSelection();
        return true;
    case kCharLeft:
        MoveTo(selected ? mSelStart : (mSelStart > 0 ? mSelStart - 1 : 0), false);
        return true;
    case kCharRight:
        MoveTo(selected ? mSelEnd : std::min(size, mSelEnd + 1), false);
        return true;
    case kExtendCharLeft:
        MoveTo(moving > 0 ? moving - 1 : 0, true);
        return true;
    case kExtendCharRight:
        MoveTo(std::min(size, moving + 1), true);
        return true;
    case kWordLeft:
    case kExtendWordLeft:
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
    if (!mSmartQuotes || mSingleQuotes.size() < 2 || mDoubleQuotes.size() < 2) return characters;
    Quarn::unistring converted = characters;
    const Quarn::unistring& text = GetCharacters();
    char16_t before = mSelStart > 0 ? text[mSelStart - 1] : u' ';
    for (char16_t& c : converted) {
        if (c == u'\'' || c == u'"') {
            const Quarn::unistring& pair = c == u'"' ? mDoubleQuotes : mSingleQuotes;
            c = OpensQuote(before) ? pair[0] : pair[1];
        }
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
    NotifyInvalidate(GetSelectionCaretRect().Outset(1, 0));
}
