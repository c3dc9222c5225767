#pragma once

#include "basekit/Coord.h"
#include "basekit/RefCountedObj.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "print/PageBreakFunctors.h"

#include <array>
#include <cstdint>
#include <vector>

class IDocPreviewController;
namespace Quarn {
class OVWindowModel;
class Task;
} // namespace Quarn

/// One part's place in the arranger's table: which layout part, its band in
/// the layout, its printing flags and its page-break-after count.
struct PartSlot {
    /// Printing flags, from the part's options.
    static constexpr uint8_t kBreakBefore = 0x01;
    static constexpr uint8_t kBreakAfter = 0x02;
    static constexpr uint8_t kRestartNumbers = 0x04;
    static constexpr uint8_t kMayBreak = 0x08;
    static constexpr uint8_t kMeasured = 0x10;
    static constexpr uint8_t kDiscardRest = 0x20;

    int16_t partIndex{-1};
    Quarn::Coord top;
    Quarn::Coord bottom;
    uint8_t flags{0};
    int16_t breakCount{0};
    int16_t counter{0};

    Quarn::Coord GetHeight() const { return bottom - top; }
    bool IsEmpty() const { return bottom <= top; }
};

/// Turns the records of a window into pages: which parts appear on each page
/// and where, one page entry per placed part, handed to the window's preview
/// controller. It does not draw. Each call arranges the pages its controller
/// asks for and leaves a checkpoint in the temporary store, from which the
/// next call goes on.
class DSDocPageArranger {
public:
    /// What is printed: the found set, the current record, or a blank record.
    enum PrintType : int16_t { kPrintBrowsed = 1, kPrintCurrent = 2, kPrintBlank = 3 };
    /// Page-size errors: no room between header and footer; a body taller
    /// than the room while printing in columns.
    static constexpr int32_t kPageTooSmall = 601;
    static constexpr int32_t kBodyTallerThanColumn = 602;
    /// The user stopped the arrangement.
    static constexpr int32_t kCancelled = 1;
    /// Slot numbers of the single parts; sub-summaries take their sort level.
    static constexpr int16_t kHeaderSlot = -3;
    static constexpr int16_t kBodySlot = -2;
    static constexpr int16_t kGrandSummarySlot = -1;
    static constexpr int16_t kFooterSlot = 0;
    static constexpr int16_t kMaxLevelSlot = 50;
    static constexpr int32_t kSlotsPerHalf = 54;

    /// A preview arranger may arrange a page of a uniform layout without the
    /// pages before it; a printing one arranges every page it is asked for.
    DSDocPageArranger(Quarn::OVWindowModel& window, IDocPreviewController& controller, bool forPreview);
    virtual ~DSDocPageArranger();
    DSDocPageArranger(const DSDocPageArranger&) = delete;
    DSDocPageArranger& operator=(const DSDocPageArranger&) = delete;

    void SetPrintType(int16_t type) { mPrintType = type; }
    int16_t GetPrintType() const { return mPrintType; }

    /// Arranges what the controller asks for on pages whose printable area
    /// is pageRect; margins matter only for facing pages.
    void Arrange(Quarn::Coord marginA, Quarn::Coord marginC, Quarn::Coord marginB, Quarn::Coord marginD,
                 const Quarn::CoordRect& pageRect);

    const Quarn::DBError& GetError() const { return mError; }
    /// 9999 until pagination is complete, then the pages stored.
    int32_t GetPageCount() const { return mPageCount; }
    int16_t GetHighestPartSlot() const { return mHighestSlot; }
    const PartSlot& GetSlot(int32_t half, int16_t slot) const { return mSlots[half][slot + 3]; }

    /// Whether every page of the window's layout holds the same parts at the
    /// same places, page 1 and later pages each their own: then page n can be
    /// arranged without pages 1 to n - 1. Needs the part table (Arrange or
    /// BuildPartTable).
    bool IsUniform(const Quarn::CoordRect& pageRect) const;
    void BuildPartTable();

protected:
    IDocPreviewController& GetController() const { return mController; }
    virtual void BeginArrangement(const Quarn::CoordRect&, int32_t) {}
    virtual void EndArrangement(const Quarn::CoordRect&, int32_t) {}
    virtual void ReportError(const Quarn::DBError&) {}
    virtual bool IsInteractive() const { return false; }
    virtual void Cancel() { mError = Quarn::DBError(kCancelled); }
    virtual int32_t GetTaskNumber() const { return 0; }

private:
    friend class PageBuilder;

    bool Prepare();
    void RunPages();
    bool StartPage(int32_t page);
    void CheckPageSize(int32_t page);
    /// Moves to the next record to print; false when there is none. For a
    /// sorted set it sets the break level: the first sort level whose value
    /// changes (one past the last level when none does, 1 at the end).
    bool AdvanceRecord();
    bool IsSorted() const;
    /// The values of the sort fields of the cursor's record.
    std::vector<Quarn::DBData> ReadSortValues() const;
    void TransferCheckpoint(bool write);
    /// Sets the state that starts page n of a uniform layout; false when it
    /// starts past the records.
    bool SeekUniformPage(int32_t page);
    void ResetBreakCounters();

    /// Bodies on page 1 and on each later page of a uniform layout, and
    /// the number of pages.
    struct UniformPages {
        uint64_t firstPageBodies{0};
        uint64_t laterPageBodies{1};
        int64_t pageCount{1};
    };
    UniformPages CountUniformPages() const;

    Quarn::OVWindowModel& mWindow;
    IDocPreviewController& mController;
    bool mForPreview;
    Quarn::DBError mError;
    int16_t mPrintType{kPrintBrowsed};
    uint64_t mRecordNumber{1};
    Quarn::RefCountedObjPtr<Quarn::DBRecordCursor> mCursor;
    Quarn::CoordRect mPageRect;
    int32_t mPageCount{9999};
    int16_t mHighestSlot{0};
    std::array<std::array<PartSlot, kSlotsPerHalf>, 2> mSlots;
    Quarn::Coord mContentTop;
    Quarn::Coord mPageLimit;
    Quarn::CoordRect mBodyArea;
    Quarn::CoordRect mContinuationArea;
    int16_t mEntryIndex{0};

    // The traversal state.
    int16_t mCurrentSlot{kGrandSummarySlot};
    int32_t mCurrentHalf{1};
    Quarn::Coord mCurrentHeight;
    Quarn::Coord mPrinted;
    Quarn::Coord mPushDown;
    int16_t mBreakLevel{1};
    bool mDone{false};
    bool mNoMoreRecords{false};
    bool mSplit{false};

    bool mRestart{false};
    bool mBreakBefore{false};
    int32_t mPageNumber{1};
    int32_t mWindowPageCounter{1};
    Quarn::Coord mCurrentY;
    Quarn::Coord mMarginA, mMarginB, mMarginC, mMarginD;
    /// The sort values of the record the cursor is on, for the break level.
    std::vector<Quarn::DBData> mSortValues;
    Quarn::Task* mTask{nullptr};
};

/// Arranges the parts of one page on the arranger's state and leaves that
/// state at the first part of the next page.
class PageBuilder {
public:
    PageBuilder(DSDocPageArranger& arranger, Quarn::Coord pageHeight);
    void ArrangePage();

private:
    void PlaceHeader();
    void MeasurePart();
    bool CheckPageBreaks(bool beforePlacing);
    void PlaceCurrentPart();
    void PlaceContinuation();
    void NextPart();
    void EnterTrailingGrandSummary();
    void PlacePart(PartSlot& slot, int32_t column, const Quarn::CoordRect& area, Quarn::Coord& height,
                   Quarn::Coord printed, Quarn::Coord footerGap, bool recording);
    void PlaceFooter();
    bool InColumns() const;
    bool ColumnsDown() const;
    PartSlot& CurrentSlot();

    DSDocPageArranger& mArranger;
    Quarn::KTSerialKey<9> mLastRow;
    uint64_t mLastRowOffset{0};
    int32_t mHalf{0};
    int16_t mColumn{0};
    Quarn::Coord mRowBottom;
    Quarn::Coord mHeaderHeight;
    Quarn::Coord mPageHeight;
    bool mPageFull{false};
    /// The page break a part cut by it is laid out against, and whether the
    /// part being placed is one.
    DrawPageBreakFunctor mBreak;
    bool mPlacingSplit{false};
};
