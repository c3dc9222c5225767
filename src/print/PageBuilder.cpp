/*
 * Arranges one page of a printout: stacks header, parts and footer, and stores an entry for what
 * it places. ArrangePage runs the loop: MeasurePart decides whether the current part fits, splits
 * or ends the page, PlaceCurrentPart or PlaceContinuation places it, and NextPart moves on to the
 * next part and record. Position, cursor and split progress live in the arranger and so carry over
 * to the next page, while the column and the page-full mark belong to the builder. A part must be
 * measured before it is placed, since placing advances by the height left in mCurrentHeight.
 */
#include "dbcore/DBRowSet.h"
#include "ovengine/DataAccessFilter.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "print/DSDocPageArranger.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/PageEntry.h"
#include "print/PartMeasurer.h"
#include "print/SlideRecorder.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {

/// Below this much room on page 1 a part is not split: the page ends instead.
constexpr double kSmallestSplitRoom = 18;

} // namespace

// Page 1 takes its header and footer from half 1 of the slots, later pages from half 0.
PageBuilder::PageBuilder(DSDocPageArranger& arranger, Coord pageHeight)
    : mArranger(arranger), mHalf(arranger.mPageNumber == 1 ? 1 : 0), mPageHeight(pageHeight) {}

bool PageBuilder::InColumns() const {
    const Quarn::OVLayout* layout = mArranger.mWindow.GetLayout();
    return layout && layout->HasLayoutFlag(Quarn::OVLayout::kPrintColumnsFlag);
}

bool PageBuilder::ColumnsDown() const {
    return InColumns() && mArranger.mWindow.GetLayout()->HasLayoutFlag(Quarn::OVLayout::kColumnsDownFlag);
}

PartSlot& PageBuilder::CurrentSlot() {
    // Slot numbers may be negative, down to -3; adding 3 turns them into array indexes.
    return mArranger.mSlots[mArranger.mCurrentHalf][mArranger.mCurrentSlot + 3];
}

void PageBuilder::ArrangePage() {
    DSDocPageArranger& a = mArranger;
    Quarn::DataAccessFilter filter(a.mWindow);
    PlaceHeader();
    // A part split on the page before keeps the height measured then; measuring it again could
    // reset mPrinted and start it over.
    if (!a.mSplit) MeasurePart();
    while (!a.mError.IsError()) {
        if (a.mSplit) {
            PlaceContinuation();
            CheckPageBreaks(false);
        } else {
            a.mBreakBefore = CheckPageBreaks(true);
            if (!a.mBreakBefore) {
                PlaceCurrentPart();
                CheckPageBreaks(false);
            }
        }
        if (!a.mSplit && !a.mBreakBefore) {
            // Parts without height are passed over here, so the loop comes round with a part to
            // place unless the records ran out or an error came up.
            do {
                NextPart();
                MeasurePart();
            } while (!a.mError.IsError() && !a.mDone && a.mCurrentHeight <= 0);
        }
        if (a.mDone || mPageFull || a.mBreakBefore) break;
    }
    PlaceFooter();
    if (a.mError.IsError()) return;
    if (a.mSlots[mHalf][DSDocPageArranger::kFooterSlot + 3].flags & PartSlot::kRestartNumbers) a.mRestart = true;
    // Facing pages: the next page's printable area lies at its own side's margins.
    const Quarn::OVLayout* layout = a.mWindow.GetLayout();
    if (layout && layout->HasLayoutFlag(Quarn::OVLayout::kFixedMarginsFlag) &&
        layout->HasLayoutFlag(Quarn::OVLayout::kMirroredMarginsFlag))
        a.mPageRect.x = (a.mPageNumber % 2) ? a.mMarginD - a.mMarginC : a.mMarginB - a.mMarginA;
}

void PageBuilder::PlaceHeader() {
    DSDocPageArranger& a = mArranger;
    a.mCurrentY = a.mPageRect.y;
    PartSlot& header = a.mSlots[mHalf][DSDocPageArranger::kHeaderSlot + 3];
    Coord height;
    PlacePart(header, 0, a.mPageRect, height, Coord(), Coord(), true);
    a.mCurrentY += height;
    // Later columns on this page start below the header, so its height is kept.
    mHeaderHeight = height;
    if (ColumnsDown()) mColumn = 1;
    if (header.flags & PartSlot::kRestartNumbers) a.mRestart = true;
}

void PageBuilder::MeasurePart() {
    DSDocPageArranger& a = mArranger;
    if (a.mError.IsError() || a.mDone) return;
    PartSlot& slot = CurrentSlot();
    const bool keepTogether = !(slot.flags & PartSlot::kMayBreak);
    const bool discard = (slot.flags & PartSlot::kDiscardRest) != 0;
    if (InColumns() && discard && a.mCurrentY > a.mPageLimit) mPageFull = true;
    // A part other than the body closes a row of records begun across the columns: it starts below
    // the tallest of them and takes the full width.
    if (InColumns() && !ColumnsDown() && a.mCurrentSlot != DSDocPageArranger::kBodySlot) {
        a.mCurrentY = std::max<double>(a.mCurrentY, mRowBottom);
        mColumn = 0;
        mRowBottom = Coord();
    }
    Coord height;
    if (!slot.IsEmpty()) PlacePart(slot, mColumn, a.mBodyArea, height, Coord(), Coord(), false);
    a.mCurrentHeight = height;
    // With the limit at 700 and the part starting at 650, a height of 80 does not fit (650 > 620).
    // The first part on a page is exempt, or one that is too tall would be put off page after
    // page.
    if (a.mCurrentY != a.mContentTop && a.mCurrentY > a.mPageLimit - height &&
        (keepTogether || (ColumnsDown() && !discard)))
        mPageFull = true;
    // No room left at all: a part that may break would leave an empty piece here.
    if (height > 0 && a.mCurrentY != a.mContentTop && a.mCurrentY >= a.mPageLimit) mPageFull = true;
    // A part taller than the page is split even if it should stay together, but it first moves to
    // a fresh page when this one already holds something.
    if ((height > mPageHeight && !mPageFull) ||
        (!mPageFull && !keepTogether && a.mCurrentY > a.mPageLimit - height)) {
        a.mSplit = true;
        a.mPrinted = Coord();
    }
    if (a.mSplit && a.mPageNumber == 1 && mPageHeight < kSmallestSplitRoom) {
        a.mSplit = false;
        mPageFull = true;
    } else if (a.mSplit && InColumns() && discard) {
        // The rest is dropped rather than continued, so the part is placed once and PlacePart cuts
        // its entry at the page limit.
        a.mSplit = false;
    }
    // The last leading part before a record goes to the next page with the
    // record when the record's body does not fit after it.
    const int16_t lastLeading = std::min<int16_t>(a.mHighestSlot, DSDocPageArranger::kMaxLevelSlot);
    if (height > 0 && a.mCurrentY != a.mContentTop && !mPageFull && a.mCurrentHalf == 1 && a.mCurrentSlot > 0 &&
        a.mCurrentSlot == lastLeading) {
        // From 600, a leading part of 30 and a body of 100 reach 730, past a limit of 700, so both
        // wait for the next page. If the body gives up 40 when measured, they end at 690 and stay.
        Coord body = a.GetSlot(0, DSDocPageArranger::kBodySlot).GetHeight();
        PartSlot& bodySlot = a.mSlots[0][DSDocPageArranger::kBodySlot + 3];
        // Measured as it will print: the record's body may give up room.
        if (a.mCurrentY + height + body > a.mPageLimit && (bodySlot.flags & PartSlot::kMeasured))
            PlacePart(bodySlot, mColumn, a.mBodyArea, body, Coord(), Coord(), false);
        if (a.mCurrentY + height + body > a.mPageLimit) mPageFull = true;
    }
    // While a column is left, a full page only means a full column. This also catches a break
    // after the previous part, which then moves on to the next column instead of the next page.
    if (ColumnsDown() && mPageFull && mColumn < a.mWindow.GetLayout()->GetColumnCount()) {
        mPageFull = false;
        a.mBreakBefore = false;
        ++mColumn;
        a.mCurrentY = a.mPageRect.y + mHeaderHeight;
    }
}

bool PageBuilder::CheckPageBreaks(bool beforePlacing) {
    DSDocPageArranger& a = mArranger;
    if (a.mCurrentHeight <= 0) return false;
    PartSlot& slot = CurrentSlot();
    bool result = false;
    if (!mPageFull) {
        if (beforePlacing) {
            // mBreakBefore is still set from the page that this break ended, which keeps the same
            // part from breaking again on the new page.
            if (!a.mBreakBefore && a.mCurrentY != a.mContentTop && (slot.flags & PartSlot::kBreakBefore)) {
                mPageFull = true;
                result = true;
            }
        } else if (slot.flags & PartSlot::kBreakAfter) {
            // With breakCount 3 and the counter at 1, two placings raise the counter to 3 and the
            // third ends the page. A count of 0 or 1 ends it every time.
            if (slot.breakCount > 1 && slot.breakCount > slot.counter) {
                ++slot.counter;
            } else {
                a.ResetBreakCounters();
                mPageFull = true;
            }
        }
        if ((slot.flags & PartSlot::kRestartNumbers) && mPageFull) a.mRestart = true;
    }
    if (!beforePlacing && (slot.flags & PartSlot::kRestartNumbers) && !a.mSplit) a.mRestart = true;
    return result;
}

void PageBuilder::PlaceCurrentPart() {
    DSDocPageArranger& a = mArranger;
    const bool across = InColumns() && !ColumnsDown();
    if (across && a.mCurrentSlot == DSDocPageArranger::kBodySlot) ++mColumn;
    Coord height;
    PlacePart(CurrentSlot(), mColumn, a.mBodyArea, height, Coord(), Coord(), true);
    a.mCurrentY += a.mCurrentHeight;
    // With two columns and a row at 100, a record 40 high sets mRowBottom to 140 and the position
    // returns to 100. A second one 30 high ends at 130, so the next row starts at 140.
    if (across && mColumn > 0) {
        if (mColumn >= a.mWindow.GetLayout()->GetColumnCount()) {
            a.mCurrentY = std::max<double>(a.mCurrentY, mRowBottom);
            mColumn = 0;
            mRowBottom = Coord();
        } else {
            mRowBottom = std::max<double>(mRowBottom, a.mCurrentY);
            a.mCurrentY -= a.mCurrentHeight;
        }
    }
}

void PageBuilder::PlaceContinuation() {
    DSDocPageArranger& a = mArranger;
    PartSlot& slot = CurrentSlot();
    Coord height;
    // The piece is placed before mPushDown changes below, because its entry resumes by the
    // push-down of the piece before.
    mPlacingSplit = true;
    PlacePart(slot, mColumn, a.mContinuationArea, height, a.mPrinted, Coord(), true);
    mPlacingSplit = false;
    // What the part measured when it was first placed, which the checkpoint keeps.
    const Coord whole = a.mCurrentHeight;
    if (whole - a.mPrinted > a.mPageLimit - a.mCurrentY) {
        // A line of text the break would cut waits for the next page, which
        // takes the part up that much earlier.
        const CoordRect& area = a.mContinuationArea;
        mBreak.SetBreak(area.y, area.y + area.height, area.y + a.mPushDown);
        // The top passed is where the part would start if its printed pieces stood above this one
        // on the page.
        if (a.mPrintType < DSDocPageArranger::kPrintBlank)
            LayOutPartTextsAgainstBreak(a.mWindow, *a.mCursor, slot.partIndex, a.mCurrentY - a.mPrinted, mBreak);
        a.mPushDown = mBreak.GetLargestPush();
        mBreak.ClearBreak();
        // With 600 of room and a push-down of 11, only 589 counts as printed, so the held line
        // comes again at the top of the next piece.
        a.mPrinted += a.mPageLimit - a.mCurrentY - a.mPushDown;
        a.mCurrentY = a.mPageLimit;
        mPageFull = true;
    } else {
        a.mCurrentY += whole - a.mPrinted;
        a.mSplit = false;
        a.mPrinted = Coord();
        a.mPushDown = Coord();
    }
    if (slot.flags & PartSlot::kDiscardRest) {
        a.mSplit = false;
        a.mPrinted = Coord();
        a.mPushDown = Coord();
    }
}

void PageBuilder::EnterTrailingGrandSummary() {
    DSDocPageArranger& a = mArranger;
    a.mCurrentSlot = DSDocPageArranger::kGrandSummarySlot;
    a.mCurrentHalf = 0;
    // The summary shows the last record, so a cursor that ran off the end is brought back to it.
    if (!a.mCursor->IsValid()) a.mCursor->GetEnd();
    // A page ended by a break after the last part is opened again; MeasurePart then decides
    // whether the summary still fits.
    mPageFull = false;
}

// Half 1 holds leading parts and half 0 trailing ones and the body. With highest 3 and a break at
// level 2, the body is followed by trailing 3 and 2, then leading 2 and 3, then the next record's
// body.
void PageBuilder::NextPart() {
    DSDocPageArranger& a = mArranger;
    const int16_t highest = std::min<int16_t>(a.mHighestSlot, DSDocPageArranger::kMaxLevelSlot);
    const bool grouped = a.IsSorted() && a.mPrintType == DSDocPageArranger::kPrintBrowsed;
    if (a.mCurrentSlot == DSDocPageArranger::kBodySlot) {
        const bool found = a.AdvanceRecord();
        if (found && (!grouped || highest < a.mBreakLevel)) {
            ++a.mRecordNumber;
        } else if (found) {
            // The group ended: its trailing summaries show its last record.
            a.mCurrentSlot = highest;
            a.mCurrentHalf = 0;
            a.mCursor->GetPrev();
        } else if (grouped && highest > 0) {
            a.mCurrentSlot = highest;
            a.mCurrentHalf = 0;
            if (!a.mCursor->IsValid()) a.mCursor->GetEnd();
        } else {
            EnterTrailingGrandSummary();
        }
        return;
    }
    if (a.mCurrentSlot == DSDocPageArranger::kGrandSummarySlot) {
        if (a.mCurrentHalf == 0) {
            mPageFull = true;
            a.mDone = true;
        } else if (a.mNoMoreRecords) {
            EnterTrailingGrandSummary();
        } else if (grouped && highest > 0) {
            a.mCurrentSlot = 1;
            a.mBreakLevel = 1;
        } else {
            a.mCurrentSlot = DSDocPageArranger::kBodySlot;
            a.mCurrentHalf = 0;
        }
        return;
    }
    if (a.mCurrentHalf == 1) {
        if (a.mCurrentSlot < highest) {
            ++a.mCurrentSlot;
        } else {
            a.mCurrentSlot = DSDocPageArranger::kBodySlot;
            a.mCurrentHalf = 0;
        }
        return;
    }
    if (a.mCurrentSlot > a.mBreakLevel) {
        --a.mCurrentSlot;
    } else if (!a.mNoMoreRecords) {
        a.mCurrentSlot = std::min<int16_t>(a.mBreakLevel, highest);
        a.mCurrentHalf = 1;
        // Counted here and not when the group ended, so the trailing summaries keep the number of
        // the record they show.
        ++a.mRecordNumber;
        a.mCursor->GetNext();
    } else {
        EnterTrailingGrandSummary();
    }
}

// Without recording this only works out the height, as MeasurePart needs; with it, an entry is
// stored too. An empty slot gives height zero and stores nothing.
void PageBuilder::PlacePart(PartSlot& slot, int32_t column, const CoordRect& area, Coord& height, Coord printed,
                            Coord footerGap, bool recording) {
    DSDocPageArranger& a = mArranger;
    height = slot.bottom - (printed + slot.top);
    if (slot.bottom <= slot.top) {
        height = Coord();
        return;
    }
    CoordRect place = area;
    if (column > 0) {
        const Coord width = a.mWindow.GetLayout()->GetColumnWidth();
        place.x += (column - 1) * width;
        // With columns 200 wide, an area at 36 and a page edge at 576, column 3 starts at 436 and
        // is cut to 140.
        place.width = std::min<double>(place.x + width, a.mPageRect.Right()) - place.x;
    }
    const bool footer = &slot == &a.mSlots[mHalf][DSDocPageArranger::kFooterSlot + 3];
    const bool header = &slot == &a.mSlots[mHalf][DSDocPageArranger::kHeaderSlot + 3];
    if ((slot.flags & PartSlot::kMeasured) && a.mPrintType < DSDocPageArranger::kPrintBlank && !header && !footer) {
        // Only a placed part keeps its steps, under the entry it is placed
        // with: a part measured and then left for the next page stores none.
        SlideRecorder recorder(recording ? static_cast<IDocPreviewController&>(a.mController)
                                         : NullDocPreviewController::GetShared(),
                               a.mPageNumber, static_cast<int16_t>(a.mEntryIndex + 1),
                               GetPrintRenderFlags(a.mPrintType));
        // What the contents give up comes off the slot's height: 80 less 20, with nothing printed
        // yet, leaves 60.
        height = slot.GetHeight() - MeasurePartContents(a.mWindow, *a.mCursor, slot.partIndex, recorder) - printed;
    }
    if (!recording) return;
    PageEntry entry;
    entry.partIndex = slot.partIndex;
    // NextPart may already have moved the cursor to a record for the next page, so the footer
    // takes the row of the last part placed here.
    entry.rowKey = footer ? mLastRow : a.mCursor->GetRowKey();
    entry.rowOffset = footer ? mLastRowOffset : a.mCursor->GetRowOffset();
    entry.y = a.mCurrentY;
    entry.printed = printed;
    entry.footerGap = footerGap;
    entry.pageNumber = a.mWindowPageCounter;
    entry.printRecordNumber = a.mRecordNumber;
    entry.highestSlot = a.mHighestSlot;
    // The footer starts at the page limit or runs past it, so cutting it there would leave it no
    // height.
    entry.destination = {place.x, a.mCurrentY, place.width,
                         footer ? height : Coord(std::min<double>(height, a.mPageLimit - a.mCurrentY))};
    entry.measured = (slot.flags & PartSlot::kMeasured) != 0;
    entry.breakPartTop = a.mContinuationArea.y;
    entry.breakPosition = a.mContinuationArea.y + a.mContinuationArea.height;
    entry.breakPartHeight = slot.GetHeight();
    entry.split = mPlacingSplit;
    entry.resumePosition = a.mContinuationArea.y + (mPlacingSplit ? a.mPushDown : Coord());
    IDocPreviewController::PageEntryBytes bytes = entry.ToBytes();
    // This must match the mEntryIndex + 1 given to the recorder above, so that the steps and the
    // entry share one number.
    ++a.mEntryIndex;
    a.mController.StorePageEntry(a.mPageNumber, a.mEntryIndex, bytes);
    if (!footer) {
        mLastRow = a.mCursor->GetRowKey();
        mLastRowOffset = a.mCursor->GetRowOffset();
    }
}

void PageBuilder::PlaceFooter() {
    DSDocPageArranger& a = mArranger;
    PartSlot& footer = a.mSlots[mHalf][DSDocPageArranger::kFooterSlot + 3];
    Coord gap;
    if (a.mPageLimit == a.mPageRect.Bottom()) {
        // No footer part: the footer's place runs from the end of content to the page bottom.
        footer.top = a.mCurrentY;
        footer.bottom = a.mPageRect.Bottom();
        gap = -a.mCurrentY;
    } else {
        gap = a.mPageLimit - a.mCurrentY;
        a.mCurrentY = a.mPageLimit;
    }
    Coord height;
    // Without a footer part, content that reaches the page bottom leaves the slot empty, and no
    // entry is stored.
    PlacePart(footer, 0, a.mPageRect, height, Coord(), gap, true);
}
