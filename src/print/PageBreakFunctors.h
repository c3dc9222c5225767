#pragma once

#include "basekit/Coord.h"
#include "platkit/XText.h"

#include <cstdint>

/// The page break a part's texts are laid out against while a page is
/// arranged: a line that the break would cut is held back for the next page
/// (pushing what follows down by the overlap), and a line the page before
/// already printed is left out.
class DrawPageBreakFunctor : public IPageBreakFunctor {
public:
    /// Held back at most this far (whole points); a taller overlap is cut instead.
    static constexpr int64_t kLargestHeldOverlap = 125;

    /// The part's top, where the page breaks, and where this page resumes
    /// the part (the previous page's break plus its push-down).
    void SetBreak(Quarn::Coord partTop, Quarn::Coord breakPosition, Quarn::Coord resumePosition);
    void ClearBreak();
    bool HasBreak() const { return mHasBreak; }
    /// The most a held-back line pushed the rest of the part down.
    Quarn::Coord GetLargestPush() const { return mLargestPush; }

    bool operator()(int32_t operation, Quarn::Coord lineTop, Quarn::Coord lineBottom) override;

protected:
    /// Whether the line is drawn on this page; `heldBack` tells a line kept for the next.
    bool TestLine(Quarn::Coord lineTop, Quarn::Coord lineBottom, bool& heldBack);

    bool mHasBreak{false};
    Quarn::Coord mPartTop;
    Quarn::Coord mBreak;
    Quarn::Coord mResume;
    Quarn::Coord mLargestPush;
};

/// The printing top-level view's functor: while a page prints, it draws as
/// arranging decided for the break kinds of parts in the body (2 to 6) and
/// notes where the lines it held back and drew lie; other kinds (headers,
/// footers) draw every line.
class DSDocPrintableBreakFunctor : public DrawPageBreakFunctor {
public:
    void SetBreakKind(int32_t kind) { mKind = kind; }
    int32_t GetBreakKind() const { return mKind; }
    /// The top of the first line held back above the break.
    Quarn::Coord GetFirstHeldLine() const { return mFirstHeld; }
    /// The bottom of the last line drawn below the resume position.
    Quarn::Coord GetLastDrawnLine() const { return mLastDrawn; }

    bool operator()(int32_t operation, Quarn::Coord lineTop, Quarn::Coord lineBottom) override;

private:
    int32_t mKind{0};
    Quarn::Coord mFirstHeld;
    Quarn::Coord mLastDrawn;
};
