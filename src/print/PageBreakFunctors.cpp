/*
 * Sorts each line of text into drawn now, held for the next page or already printed, measured
 * against the break that SetBreak gave; without a break every line is drawn.
 */
#include "print/PageBreakFunctors.h"

#include <cmath>

using Quarn::Coord;

void DrawPageBreakFunctor::SetBreak(Coord partTop, Coord breakPosition, Coord resumePosition) {
    mHasBreak = true;
    mPartTop = partTop;
    mBreak = breakPosition;
    mResume = resumePosition;
    mLargestPush = Coord();
}

void DrawPageBreakFunctor::ClearBreak() {
    mHasBreak = false;
    mPartTop = mBreak = mResume = mLargestPush = Coord();
}

bool DrawPageBreakFunctor::TestLine(Coord lineTop, Coord lineBottom, bool& heldBack) {
    heldBack = false;
    if (!mHasBreak) return true;
    // In a part starting at 100 with the break at 700, a line from 690 to 704 gives floor(10) + 1
    // = 11: held, pushing 11. A line starting at 720 gives -19: held, but without a push.
    const int64_t overlap = static_cast<int64_t>(std::floor(mBreak - lineTop)) + 1;
    if (overlap < mBreak - mPartTop && overlap <= kLargestHeldOverlap && lineBottom > mBreak) {
        heldBack = true;
        if (overlap > mLargestPush) mLargestPush = static_cast<double>(overlap);
        return false;
    }
    return lineBottom > mResume;
}

bool DrawPageBreakFunctor::operator()(int32_t operation, Coord lineTop, Coord lineBottom) {
    if (operation == kHasBreak) return mHasBreak;
    bool heldBack = false;
    return TestLine(lineTop, lineBottom, heldBack);
}

bool DSDocPrintableBreakFunctor::operator()(int32_t operation, Coord lineTop, Coord lineBottom) {
    if (operation == kHasBreak) return mHasBreak;
    if (mKind < 2 || mKind > 6) return true;
    bool heldBack = false;
    const bool drawn = TestLine(lineTop, lineBottom, heldBack);
    // Lines starting past the break are held too, but the break does not cut them, so they are not
    // noted.
    if (heldBack && lineTop < mBreak) mFirstHeld = lineTop;
    if (drawn && mHasBreak && lineTop >= mResume) {
        if (mFirstHeld == mLastDrawn) mFirstHeld = lineTop;
        mLastDrawn = lineBottom;
    }
    return drawn;
}
