/*
 * Lays out the pages of a printout or preview one after another, and can stop and take up again
 * where it left off. Arrange has a table of the layout's parts built in two halves, then RunPages
 * sets up each page and hands it to PageBuilder. The position between pages lives in members such
 * as the cursor, the half and slot reached and the record number. TransferCheckpoint saves and
 * restores that position, so state added to it must be added there too. When a preview's pages all
 * follow one pattern, the wanted page is computed instead of reached page by page.
 */
#include "print/DSDocPageArranger.h"

#include "basekit/Task.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "layout/window/DSDocPreviewController.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutPart;

namespace {

/// Where a part type stands in the table: its half and slot, or half -1
/// for types that are never printed.
struct SlotPlace {
    int32_t half;
    int16_t slot;
};

// Half 1 holds the title parts of page 1 and the leading summaries, half 0 the rest. Slot 1 only
// marks a sub-summary as one; BuildPartTable replaces it with the level of the break field.
SlotPlace PlaceOfType(int32_t type) {
    switch (type) {
    case LayoutPart::kTitleHeaderPart: return {1, DSDocPageArranger::kHeaderSlot};
    case LayoutPart::kHeaderPart: return {0, DSDocPageArranger::kHeaderSlot};
    case LayoutPart::kLeadingGrandSummaryPart: return {1, DSDocPageArranger::kGrandSummarySlot};
    case LayoutPart::kLeadingSubSummaryPart: return {1, 1};
    case LayoutPart::kBodyPart: return {0, DSDocPageArranger::kBodySlot};
    case LayoutPart::kTrailingSubSummaryPart: return {0, 1};
    case LayoutPart::kTrailingGrandSummaryPart: return {0, DSDocPageArranger::kGrandSummarySlot};
    case LayoutPart::kFooterPart: return {0, DSDocPageArranger::kFooterSlot};
    case LayoutPart::kTitleFooterPart: return {1, DSDocPageArranger::kFooterSlot};
    default: return {-1, 0};
    }
}

uint8_t SlotFlagsOf(const LayoutPart& part) {
    uint8_t flags = 0;
    if (part.HasOptions(LayoutPart::kPageBreakBeforeOption)) flags |= PartSlot::kBreakBefore;
    if (part.HasOptions(LayoutPart::kPageBreakAfterOption)) flags |= PartSlot::kBreakAfter;
    if (part.HasOptions(LayoutPart::kRestartPageNumbersOption)) flags |= PartSlot::kRestartNumbers;
    if (part.HasOptions(LayoutPart::kAllowBreakOption)) flags |= PartSlot::kMayBreak;
    // The height of such a part depends on its content, which is why IsUniform turns down a layout
    // that has one.
    if (part.HasOptions(LayoutPart::kShrinkToContentOption)) flags |= PartSlot::kMeasured;
    if (part.HasOptions(LayoutPart::kDiscardRemainderOption)) flags |= PartSlot::kDiscardRest;
    return flags;
}

/// The layout object options that make objects slide when printed: those of
/// printing less the one that leaves an object off the page, which moves nothing.
constexpr uint32_t kSlidingOptions = 0x8270 & ~0x200u;

void PutRect(Quarn::SwapOStream& out, const CoordRect& rect) {
    for (Coord value : {rect.x, rect.y, rect.width, rect.height})
        out.Put(value.Value());
}

void GetCoord(Quarn::SwapIStream& in, Coord& value) {
    double number = 0;
    in.Get(number);
    value = number;
}

void GetRect(Quarn::SwapIStream& in, CoordRect& rect) {
    GetCoord(in, rect.x);
    GetCoord(in, rect.y);
    GetCoord(in, rect.width);
    GetCoord(in, rect.height);
}

} // namespace

DSDocPageArranger::DSDocPageArranger(Quarn::OVWindowModel& window, IDocPreviewController& controller,
                                     bool forPreview)
    : mWindow(window), mController(controller), mForPreview(forPreview) {
    // A cursor of its own lets paging move through the records without moving the window's. It
    // starts on the window's current row, and stays there when the print type is not
    // kPrintBrowsed.
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    mCursor = Quarn::RefCountedObjPtr<Quarn::DBRecordCursor>(
        new Quarn::DBRecordCursor(window.GetRowSet(), cursor ? cursor->GetRowOffset() : 0));
}

DSDocPageArranger::~DSDocPageArranger() = default;

// The margins come in the order A, C, B, D, which a caller can easily mix up. EndArrangement runs
// even when Prepare fails, so that it pairs with BeginArrangement.
void DSDocPageArranger::Arrange(Coord marginA, Coord marginC, Coord marginB, Coord marginD, const CoordRect& pageRect) {
    mMarginA = marginA;
    mMarginB = marginB;
    mMarginC = marginC;
    mMarginD = marginD;
    mPageRect = pageRect;
    BeginArrangement(mPageRect, 0x7FFFFFFF);
    if (Prepare()) RunPages();
    EndArrangement(mPageRect, 0x7FFFFFFF);
}

void DSDocPageArranger::BuildPartTable() {
    for (auto& half : mSlots)
        half.fill(PartSlot());
    mHighestSlot = 0;
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return;
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    const Quarn::DBSortSpec* sort = rows ? &rows->GetSortSpec() : nullptr;
    const Quarn::LayoutPartList& parts = layout->GetPartList();
    for (int32_t index = 0; index < static_cast<int32_t>(parts.GetCount()); ++index) {
        const LayoutPart& part = *parts.GetPart(index);
        SlotPlace place = PlaceOfType(part.GetType());
        if (place.half < 0 || part.IsHidden()) continue;
        if (part.HasOptions(LayoutPart::kNotInTableViewOption) && mWindow.IsTableView()) continue;
        if (place.slot > 0) {
            // Sub-summary levels count from the first sort field, so that the
            // outer groups' summaries come first before a group and last after it.
            const int32_t level = sort ? sort->FindEntryLevel(part.GetBreakField()) : 0;
            // A sub-summary whose break field is not in the sort order is left out; without a row
            // set that goes for all of them.
            if (level == 0) continue;
            // Raised before the depth check below, so a level too deep for the table still counts.
            // Above zero means that sort values must be read and that the pages are not uniform.
            mHighestSlot = static_cast<int16_t>(std::max<int32_t>(mHighestSlot, std::min(level, 32767)));
            if (level > kMaxLevelSlot) continue;
            place.slot = static_cast<int16_t>(level);
        }
        // Sub-summary levels are above zero and the other slots are not, so 3 is added to get an
        // index. When two parts share a half and slot, the later one in the list wins.
        PartSlot& slot = mSlots[place.half][place.slot + 3];
        slot.partIndex = static_cast<int16_t>(index);
        slot.top = part.GetTop();
        slot.bottom = part.GetBottom();
        slot.flags = SlotFlagsOf(part);
        slot.breakCount = part.GetBreakCount();
    }
    // Page 1 reads half 1, so a missing title header or footer is filled with the ordinary one. A
    // title part that exists but is empty stays. The counters are reset afterwards, so that the
    // copies get theirs too.
    PartSlot& titleHeader = mSlots[1][kHeaderSlot + 3];
    if (titleHeader.partIndex < 0) titleHeader = mSlots[0][kHeaderSlot + 3];
    PartSlot& titleFooter = mSlots[1][kFooterSlot + 3];
    if (titleFooter.partIndex < 0) titleFooter = mSlots[0][kFooterSlot + 3];
    ResetBreakCounters();
}

void DSDocPageArranger::ResetBreakCounters() {
    for (auto& half : mSlots)
        for (PartSlot& slot : half)
            slot.counter = (slot.flags & PartSlot::kBreakAfter) && slot.breakCount > 0 ? 1 : 0;
}

bool DSDocPageArranger::Prepare() {
    mError = Quarn::DBError();
    mController.BeginPagination();
    // On a resumed run the table comes from the checkpoint, which RunPages reads later.
    if (!mController.TestFlags(IDocPreviewController::kPaginationResume)) BuildPartTable();
    mPageCount = 9999;
    if (!mController.TestFlags(IDocPreviewController::kPaginationResume)) {
        // Page 2 stands for all later pages. Page 1 comes last because StartPage(1) also resets
        // the walk through the records, and its limits should be the ones left in the members.
        StartPage(2);
        CheckPageSize(2);
        if (mError.IsError()) {
            mController.SetFlags(0, IDocPreviewController::kPaginationFailed);
            return false;
        }
        StartPage(1);
        CheckPageSize(1);
    }
    if (mError.IsError()) {
        mController.SetFlags(0, IDocPreviewController::kPaginationFailed);
        return false;
    }
    return true;
}

// Needs the limits that StartPage has just set for the same page. With columns the body must fit
// the room whole. Otherwise a later page needs more than 18: a height of 700 less a header of 400
// and a footer of 285 leaves 15, which fails.
void DSDocPageArranger::CheckPageSize(int32_t page) {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const Coord room = mPageLimit - mContentTop;
    if (layout && layout->HasLayoutFlag(Quarn::OVLayout::kPrintColumnsFlag) &&
        GetSlot(0, kBodySlot).GetHeight() > room)
        mError = Quarn::DBError(kBodyTallerThanColumn);
    else if (page > 1 && room <= 18)
        mError = Quarn::DBError(kPageTooSmall);
}

// The room is worked out for each page, since page 1 may have another header and footer. With y 0,
// height 700, header 50 and footer 40 the content runs from 50 to 660. A later page keeps the
// position the one before it left; page 1 resets it.
bool DSDocPageArranger::StartPage(int32_t page) {
    mPageLimit = mPageRect.y + mPageRect.height;
    const int32_t half = page == 1 ? 1 : 0;
    const PartSlot& footer = GetSlot(half, kFooterSlot);
    if (footer.partIndex >= 0) mPageLimit -= footer.GetHeight();
    const PartSlot& header = GetSlot(half, kHeaderSlot);
    mContentTop = mPageRect.y + (header.IsEmpty() ? Coord() : header.GetHeight());
    mBodyArea = mPageRect;
    mBodyArea.SetTop(mContentTop);
    mContinuationArea = mBodyArea;
    mContinuationArea.height = mPageLimit - mContinuationArea.y;
    mEntryIndex = 0;
    if (page != 1) return mCursor->IsValid();
    if (mPrintType == kPrintBrowsed) mCursor->Get(1);
    mDone = mSplit = mRestart = false;
    mCurrentSlot = kGrandSummarySlot;
    mCurrentHalf = 1;
    mRecordNumber = 1;
    mPrinted = mPushDown = Coord();
    mBreakLevel = 1;
    mNoMoreRecords = !mCursor->IsValid();
    if (mCursor->IsValid() && mHighestSlot > 0) mSortValues = ReadSortValues();
    ResetBreakCounters();
    return mCursor->IsValid();
}

bool DSDocPageArranger::IsSorted() const {
    const Quarn::DBRowSet* rows = mCursor->GetRowSet();
    return rows && rows->GetRowOrder() != 0;
}

std::vector<Quarn::DBData> DSDocPageArranger::ReadSortValues() const {
    std::vector<Quarn::DBData> values;
    const Quarn::DBRowSet* rows = mCursor->GetRowSet();
    if (!rows || !mCursor->IsValid()) return values;
    Quarn::DBRecord record(mWindow.GetFileUser(), rows->GetTableKey(), mCursor->GetRowKey());
    for (const auto& entry : rows->GetSortSpec().GetEntryVector()) {
        // A field that cannot be read still gets an entry, so that the value at index n belongs to
        // sort level n + 1.
        Quarn::DBData value;
        (void)record.GetFieldData(entry.field.GetFieldKey(), value);
        values.push_back(std::move(value));
    }
    return values;
}

bool DSDocPageArranger::AdvanceRecord() {
    // Outside browsed printing there is one record and no next one. At the end the level is 1, as
    // if the outermost sort field had changed.
    if (mPrintType != kPrintBrowsed || mCursor->GetNext().IsError()) {
        mNoMoreRecords = true;
        mBreakLevel = 1;
        return false;
    }
    // Break levels matter only to sub-summaries; without them no value is read.
    if (IsSorted() && mHighestSlot > 0) {
        // The level is the first sort field whose value changed, counted from 1. Sorted by country
        // and city, going from France, Paris to France, Lyon gives 2; a record equal in both gives
        // 3, one past the last field.
        std::vector<Quarn::DBData> values = ReadSortValues();
        int16_t level = 1;
        while (static_cast<size_t>(level) <= values.size() && static_cast<size_t>(level) <= mSortValues.size() &&
               values[level - 1] == mSortValues[level - 1])
            ++level;
        mBreakLevel = level;
        mSortValues = std::move(values);
    }
    return true;
}

void DSDocPageArranger::RunPages() {
    Quarn::Task task(GetTaskNumber(), nullptr, true);
    // The task is a local object, so mTask must be null again on each way out.
    mTask = &task;
    task.Continue();
    if (mController.TestFlags(IDocPreviewController::kPaginationComplete)) {
        mTask = nullptr;
        return;
    }
    int64_t pages = 1;
    // Normally one page is arranged, the one after those stored. With kArrangeToLast, 3 pages
    // stored and a last page of 8, it is 8 - 3 = 5 pages, and at least one even when all are
    // stored.
    int64_t wanted = mController.GetStoredPageCount() + 1;
    if (mController.TestFlags(IDocPreviewController::kArrangeToLast)) {
        mController.SetFlags(IDocPreviewController::kArrangeToLast, 0);
        pages = std::max<int64_t>(1, mController.GetLastPage() - mController.GetStoredPageCount());
        wanted = mController.GetLastPage();
    }
    if (mController.TestFlags(IDocPreviewController::kPaginationResume)) {
        TransferCheckpoint(false);
    } else {
        mBreakBefore = false;
        mPageNumber = 1;
        mWindowPageCounter = 1;
    }
    // A damaged checkpoint sets this flag, and going on would lay out pages from a state that was
    // only partly read.
    if (mController.TestFlags(IDocPreviewController::kPaginationFailed)) {
        mTask = nullptr;
        return;
    }
    // A uniform layout's page is computed from its number alone: the pages
    // before it are not arranged unless asked for.
    if (mForPreview && mPrintType == kPrintBrowsed && IsUniform(mPageRect)) {
        const UniformPages uniform = CountUniformPages();
        mPageCount = static_cast<int32_t>(std::min<int64_t>(uniform.pageCount, INT32_MAX));
        const int64_t page = std::clamp<int64_t>(wanted, 1, uniform.pageCount);
        // A run already at the wanted page needs no move. Page 1 goes through StartPage, because
        // SeekUniformPage works out records from page 2 on.
        if (page != mPageNumber) {
            if (page == 1) {
                mPageNumber = 1;
                mWindowPageCounter = 1;
                StartPage(1);
            } else {
                SeekUniformPage(static_cast<int32_t>(page));
            }
        }
        pages = 1;
    }
    const bool facing = mWindow.GetLayout() && mWindow.GetLayout()->HasLayoutFlag(Quarn::OVLayout::kFixedMarginsFlag) &&
                        mWindow.GetLayout()->HasLayoutFlag(Quarn::OVLayout::kMirroredMarginsFlag);
    if (facing) mPageRect.x = (mPageNumber % 2) ? mMarginB - mMarginA : mMarginD - mMarginC;
    while (!mDone && pages > 0) {
        if (!task.Continue()) {
            Cancel();
            break;
        }
        StartPage(mPageNumber);
        PageBuilder(*this, mPageLimit - mContentTop).ArrangePage();
        if (mError.IsError()) break;
        // Advanced before the checkpoint is written, so the number saved is that of the next page.
        // After an error it stays at the page that failed.
        ++mPageNumber;
        mWindowPageCounter = mRestart ? 1 : mWindowPageCounter + 1;
        mRestart = false;
        --pages;
    }
    // A finished run has nothing to resume, so it writes no checkpoint and takes the number of
    // stored pages as the page count.
    if (mDone) {
        mPageCount = static_cast<int32_t>(mController.GetStoredPageCount());
        mController.SetFlags(0, IDocPreviewController::kPaginationComplete);
    } else {
        TransferCheckpoint(true);
    }
    mTask = nullptr;
}

// True when bodies of one height follow each other and nothing can shift a break, so that a page's
// first record follows from its number. Sub-summaries, columns, page breaks, shrinking parts and
// sliding objects each rule that out.
bool DSDocPageArranger::IsUniform(const CoordRect& pageRect) const {
    if (mHighestSlot > 0) return false;
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout || layout->HasLayoutFlag(Quarn::OVLayout::kPrintColumnsFlag)) return false;
    if (GetSlot(0, kBodySlot).IsEmpty()) return false;
    constexpr uint8_t kOrderedFlags = PartSlot::kBreakBefore | PartSlot::kBreakAfter | PartSlot::kRestartNumbers |
                                      PartSlot::kMayBreak | PartSlot::kMeasured;
    // Every part but headers and footers may land on page 1 or on a later
    // page, so it must fit the smaller room of the two.
    Coord room = pageRect.height;
    for (int32_t half = 0; half < 2; ++half) {
        const PartSlot& header = GetSlot(half, kHeaderSlot);
        const PartSlot& footer = GetSlot(half, kFooterSlot);
        room = std::min<double>(room, pageRect.height - (header.IsEmpty() ? Coord() : header.GetHeight()) -
                                          (footer.partIndex >= 0 ? footer.GetHeight() : Coord()));
    }
    for (int32_t half = 0; half < 2; ++half) {
        for (int16_t slot = kHeaderSlot; slot <= kMaxLevelSlot; ++slot) {
            const PartSlot& part = GetSlot(half, slot);
            if (part.partIndex < 0) continue;
            if (slot > 0 || (part.flags & kOrderedFlags)) return false;
            if (slot != kHeaderSlot && slot != kFooterSlot && part.GetHeight() > room) return false;
        }
    }
    for (const auto& object : layout->GetObjectStore())
        if (object->HasFlag(kSlidingOptions)) return false;
    return true;
}

DSDocPageArranger::UniformPages DSDocPageArranger::CountUniformPages() const {
    // The same sums, in the same order, as the page builder's own, so that
    // a page computed here breaks where one pass breaks it.
    auto geometry = [this](int32_t half, Coord& top, Coord& limit) {
        const PartSlot& header = GetSlot(half, kHeaderSlot);
        const PartSlot& footer = GetSlot(half, kFooterSlot);
        limit = mPageRect.y + mPageRect.height;
        if (footer.partIndex >= 0) limit -= footer.GetHeight();
        top = mPageRect.y + (header.IsEmpty() ? Coord() : header.GetHeight());
    };
    // A part at the top of the content fits however tall it is, so a later page takes at least one
    // body and laterPageBodies can be divided by. With top 50, limit 650 and a body of 100, six
    // fit: the sixth starts at 550 and ends right at the limit.
    auto fits = [](Coord y, Coord top, Coord limit, Coord height) { return !(y != top && y > limit - height); };
    const Coord body = GetSlot(0, kBodySlot).GetHeight();
    UniformPages result;
    Coord top1, limit1, top0, limit0;
    geometry(1, top1, limit1);
    geometry(0, top0, limit0);
    Coord y = top1;
    const PartSlot& leading = GetSlot(1, kGrandSummarySlot);
    if (leading.partIndex >= 0 && !leading.IsEmpty()) y += leading.GetHeight();
    const uint64_t records = mCursor->GetRowSet() ? mCursor->GetRowSet()->GetRowCount() : 0;
    result.firstPageBodies = 0;
    while (result.firstPageBodies < records && fits(y, top1, limit1, body)) {
        y += body;
        ++result.firstPageBodies;
    }
    Coord later = top0;
    result.laterPageBodies = 0;
    while (fits(later, top0, limit0, body)) {
        later += body;
        ++result.laterPageBodies;
    }
    int64_t pages = 1;
    Coord lastTop = top1, lastLimit = limit1;
    if (records > result.firstPageBodies) {
        const uint64_t rest = records - result.firstPageBodies;
        // Rounds up. With 20 records, 5 on page 1 and 6 on each later page, 15 are left: (15 + 5)
        // / 6 = 3, so 4 pages. The last one holds 15 - 2 * 6 = 3 bodies.
        pages = 1 + static_cast<int64_t>((rest + result.laterPageBodies - 1) / result.laterPageBodies);
        y = top0;
        for (uint64_t n = rest - (static_cast<uint64_t>(pages) - 2) * result.laterPageBodies; n > 0; --n)
            y += body;
        lastTop = top0;
        lastLimit = limit0;
    }
    // The trailing grand summary shares the last page if it fits below the bodies. Otherwise it
    // takes one more page without any record, the case at the end of SeekUniformPage.
    const PartSlot& trailing = GetSlot(0, kGrandSummarySlot);
    if (trailing.partIndex >= 0 && !trailing.IsEmpty() && !fits(y, lastTop, lastLimit, trailing.GetHeight()))
        ++pages;
    result.pageCount = pages;
    return result;
}

// Puts the members into the state a pass over the earlier pages would leave. The page must be 2 or
// more, because page - 2 is converted to unsigned. With 5 bodies on page 1 and 6 on later ones,
// page 4 starts at record 5 + 2 * 6 + 1 = 18.
bool DSDocPageArranger::SeekUniformPage(int32_t page) {
    const UniformPages uniform = CountUniformPages();
    const uint64_t records = mCursor->GetRowSet() ? mCursor->GetRowSet()->GetRowCount() : 0;
    const uint64_t first = uniform.firstPageBodies + static_cast<uint64_t>(page - 2) * uniform.laterPageBodies + 1;
    mPageNumber = page;
    // Equal to the page number, because a uniform layout has no part that restarts the numbering.
    mWindowPageCounter = page;
    mRestart = mBreakBefore = mSplit = mDone = false;
    mPrinted = mPushDown = Coord();
    mBreakLevel = 1;
    mCurrentHalf = 0;
    if (first <= records) {
        mCursor->Get(first);
        mCurrentSlot = kBodySlot;
        mCurrentHeight = GetSlot(0, kBodySlot).GetHeight();
        mRecordNumber = first;
        mNoMoreRecords = false;
        return true;
    }
    // The page of the trailing grand summary alone.
    mCursor->GetEnd();
    mCurrentSlot = kGrandSummarySlot;
    mCurrentHeight = GetSlot(0, kGrandSummarySlot).GetHeight();
    mRecordNumber = std::max<uint64_t>(records, 1);
    mNoMoreRecords = true;
    return false;
}

// Both directions handle the same fields in the same order and width, so a change to one needs the
// same change to the other. With an unanchored store the call does nothing and reports no error.
void DSDocPageArranger::TransferCheckpoint(bool write) {
    Quarn::KTPosition store;
    mController.AnchorStore(store);
    if (!store.IsAnchored()) return;
    if (write) {
        Quarn::NodeRecordWriter writer;
        Quarn::SwapOStream& out = writer.Stream();
        writer.PutKey(Quarn::KNull);
        out.Put(static_cast<uint8_t>(mDone));
        out.Put(static_cast<uint8_t>(mNoMoreRecords));
        out.Put(mCurrentSlot);
        out.Put(static_cast<uint8_t>(mSplit));
        for (Coord value : {mCurrentHeight, mPrinted, mPushDown})
            out.Put(value.Value());
        out.Put(mCurrentHalf);
        out.Put(mBreakLevel);
        out.Put(mWindowPageCounter);
        out.Put(mPageNumber);
        out.Put(static_cast<uint8_t>(mBreakBefore));
        out.Put(static_cast<uint8_t>(mRestart));
        out.Put(mHighestSlot);
        out.Put(mContentTop.Value());
        out.Put(mPageLimit.Value());
        out.Put(mRecordNumber);
        PutRect(out, mBodyArea);
        PutRect(out, mContinuationArea);
        // The whole row key: a key cut short would resume at another record.
        writer.PutKey(mCursor->GetRowKey());
        for (int32_t slot = 0; slot < kSlotsPerHalf; ++slot)
            for (int32_t half = 0; half < 2; ++half) {
                const PartSlot& part = mSlots[half][slot];
                out.Put(part.partIndex);
                out.Put(part.top.Value());
                out.Put(part.bottom.Value());
                out.Put(part.flags);
                out.Put(part.breakCount);
                out.Put(part.counter);
            }
        // The resume flag is raised once the record is in the store. Without it the next run
        // builds the table anew and starts at page 1.
        if (!writer.PutAt(store, Quarn::KTemp).IsError())
            mController.SetFlags(0, IDocPreviewController::kPaginationResume);
        return;
    }
    Quarn::NodeRecordReader reader;
    if (!reader.ReadFrom(store, Quarn::KTemp)) {
        mError = Quarn::DBError(Quarn::DBError::kDataMissing);
        return;
    }
    Quarn::SwapIStream& in = reader.Stream();
    Quarn::KTKey<255> empty;
    reader.GetKey(empty);
    uint8_t byte = 0;
    in.Get(byte);
    mDone = byte != 0;
    in.Get(byte);
    mNoMoreRecords = byte != 0;
    in.Get(mCurrentSlot);
    in.Get(byte);
    mSplit = byte != 0;
    GetCoord(in, mCurrentHeight);
    GetCoord(in, mPrinted);
    GetCoord(in, mPushDown);
    in.Get(mCurrentHalf);
    in.Get(mBreakLevel);
    in.Get(mWindowPageCounter);
    in.Get(mPageNumber);
    in.Get(byte);
    mBreakBefore = byte != 0;
    in.Get(byte);
    mRestart = byte != 0;
    in.Get(mHighestSlot);
    GetCoord(in, mContentTop);
    GetCoord(in, mPageLimit);
    in.Get(mRecordNumber);
    GetRect(in, mBodyArea);
    GetRect(in, mContinuationArea);
    Quarn::KTKey<255> row;
    reader.GetKey(row);
    for (int32_t slot = 0; slot < kSlotsPerHalf; ++slot)
        for (int32_t half = 0; half < 2; ++half) {
            PartSlot& part = mSlots[half][slot];
            in.Get(part.partIndex);
            GetCoord(in, part.top);
            GetCoord(in, part.bottom);
            in.Get(part.flags);
            in.Get(part.breakCount);
            in.Get(part.counter);
        }
    // Half and slot serve as table indexes, so values out of range are refused, as is a record
    // that could not be read whole.
    if (!reader.IsGood() || mCurrentSlot < kHeaderSlot || mCurrentSlot > kMaxLevelSlot || mCurrentHalf < 0 ||
        mCurrentHalf > 1) {
        mError = Quarn::DBError(Quarn::DBError::kFileDamaged);
        mController.SetFlags(0, IDocPreviewController::kPaginationFailed);
        return;
    }
    // A checkpoint without a row key leaves the cursor where it was. The sort values are not part
    // of the record and are read again from the row, as the base for the next break level.
    if (!row.IsEmpty() && !(row == Quarn::KUnknown)) mCursor->Set(row);
    if (mCursor->IsValid() && mHighestSlot > 0) mSortValues = ReadSortValues();
}
