#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "layout/render/rows/ScrollableViewStack.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class DSDocWindow;
class IView;
class LayoutViewBuilder;
struct RowContext;
namespace Quarn {
class LayoutPartList;
}

/// What the row manager needs of its window: the layout's parts, the found
/// set, and the making and binding of row views. The window's own answer is
/// made by the manager's window constructor; tests give a small one.
class IMultiRowViewSource {
public:
    virtual ~IMultiRowViewSource() = default;
    virtual const Quarn::LayoutPartList* GetPartList() const = 0;
    virtual uint64_t GetRecordCount() const = 0;
    /// `offset` from 1.
    virtual Quarn::KTSerialKey<9> GetRecordKey(uint64_t offset) const = 0;
    virtual Quarn::Coord GetContentWidth() = 0;
    /// Whether an empty row for a new record follows the last record.
    virtual bool HasNewRecordRow() const = 0;
    /// Whether the record's row holds something being edited (an active
    /// object or popover), so that its view must stay bound while out of sight.
    virtual bool IsRecordHeld(uint64_t offset) = 0;
    /// A new, autoreleased view for rows of the part.
    virtual IView* CreateRowView(int32_t partIndex, bool emptyRow) = 0;
    /// The view is to show the record; `firstBind` on the view's first record.
    virtual void BindRowView(IView& view, const RowContext& row, bool firstBind, bool sizeChanged) = 0;
    virtual void RowViewReshown(IView& view, const RowContext& row) = 0;
    /// How high the rows of the part are: the part's height unless the view
    /// gives its rows a height of their own.
    virtual Quarn::Coord GetPartHeight(int32_t partIndex) const;
    /// A sub-summary part shown between the groups of the found set, with the
    /// level of its break field in the set's sort order (from 1).
    struct GroupPart {
        int32_t partIndex{-1};
        int32_t level{0};
        bool leading{true};
    };
    /// The sub-summary parts the found set's order groups it by; none when it
    /// is not sorted by their break fields.
    virtual std::vector<GroupPart> GetGroupParts() const { return {}; }
    /// For each record from `first` (at least 2) to `last`, the first sort
    /// level whose value differs from the record before it (the largest
    /// int32_t when none does): the records from first - 1 to last are read.
    virtual std::vector<int32_t> GetBreakLevels(uint64_t /*first*/, uint64_t /*last*/) const { return {}; }
};

/// How high the window's list or table shows the rows of the part: a
/// table's body takes the layout's own row height where it has one.
Quarn::Coord MultiRowPartHeight(const DSDocWindow& window, int32_t partIndex);

/// The kind of a list or table row: rows share views only when all three agree,
/// so an alternate row never gets a view styled for a plain one.
class MultiRowViewPartViewTypeKey : public IStackedScrollableViewTypeKey {
public:
    MultiRowViewPartViewTypeKey(int16_t partIndex, bool emptyRow, bool altRow)
        : mPartIndex(partIndex), mEmptyRow(emptyRow), mAltRow(altRow) {}
    bool IsLess(const IStackedScrollableViewTypeKey& other) const override;
    IStackedScrollableViewTypeKey* Clone() const override { return new MultiRowViewPartViewTypeKey(*this); }
    Quarn::unistring DebugDescription() const override;

    int16_t GetPartIndex() const { return mPartIndex; }
    bool IsEmptyRow() const { return mEmptyRow; }
    bool IsAltRow() const { return mAltRow; }

private:
    int16_t mPartIndex{0};
    bool mEmptyRow{false};
    bool mAltRow{false};
};

/// One part of one record; the new-record row has no key and offset 0.
class MultiRowViewPartViewInstanceInfo : public IStackedScrollableViewInstanceInfo {
public:
    MultiRowViewPartViewInstanceInfo(const Quarn::KTAbstractKey& recordKey, uint64_t offset, int32_t slot)
        : mRecordKey(recordKey), mOffset(offset), mSlot(slot) {}
    /// Record keys first, then the part's place in the record's rows.
    bool IsLess(const IStackedScrollableViewInstanceInfo& other) const override;
    IStackedScrollableViewInstanceInfo* Clone() const override {
        return new MultiRowViewPartViewInstanceInfo(*this);
    }

    const Quarn::KTSerialKey<9>& GetRecordKey() const { return mRecordKey; }
    uint64_t GetOffset() const { return mOffset; }
    int32_t GetSlot() const { return mSlot; }

private:
    Quarn::KTSerialKey<9> mRecordKey;
    uint64_t mOffset{0};
    int32_t mSlot{0};
};

/// The row supplier of list and table views: the leading grand summary,
/// one body row per record of the found set, the trailing grand summary and,
/// where the table view lets the user add records, an empty row. Every
/// record's rows have the layout's part heights, so the position of any
/// record follows from its offset without measuring the records before it;
/// a found set sorted by a sub-summary part's break field also has group
/// rows before or after the records where that field's value changes. Those
/// changes are read from the records as far down as rows are asked for, a
/// chunk at a time, and the rows' places below what was read are estimated
/// from the body's height; a record whose sort field changed is read again.
class MultiRowViewManager : public IScrollableViewStackProvider {
public:
    static constexpr Quarn::Coord kLoadBudget = 20000.0;
    static constexpr Quarn::Coord kVirtualExtentLimit = 1000000.0;
    /// Records whose group changes are read together.
    static constexpr uint64_t kBreakChunk = 256;

    /// Rows of the window's found set whose object views `builder` builds
    /// (without one, the window's layout view controller's builder).
    explicit MultiRowViewManager(DSDocWindow& window, LayoutViewBuilder* builder = nullptr);
    explicit MultiRowViewManager(std::unique_ptr<IMultiRowViewSource> source);
    ~MultiRowViewManager() override;

    bool GetNextRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) override;
    bool GetPreviousRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) override;
    bool GetRowAtPosition(StackedRowEntry& entry, Quarn::Coord position) override;
    IView* CreateRowView(const IStackedScrollableViewTypeKey& typeKey) override;
    void BindRowView(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                     const IStackedScrollableViewInstanceInfo& instance, bool sizeChanged) override;
    void RowViewReshown(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                        const IStackedScrollableViewInstanceInfo& instance) override;
    bool CanReuseRowView(const IStackedScrollableViewInstanceInfo& instance) override;

    /// The rectangle of all rows; without summaries the grand summaries and
    /// the new-record row are left out. Never taller than the extent limit.
    Quarn::CoordRect CalcDocumentRect(bool withSummaries);
    /// The rows of one record (offset from 1; 0 counts as the last record),
    /// the first record's with the leading summary above it, the last
    /// record's with what follows it; empty for a record not in the found set.
    Quarn::CoordRect CalcRecordRect(uint64_t offset, bool bodyOnly);
    /// False when the record is among the loaded ones; else loads the
    /// records from it on and answers true.
    bool EnsureRecordLoaded(uint64_t offset);
    /// Whether the loaded records no longer fit the found set (records went
    /// away), so that the owner must rebuild and correct its scroll position.
    bool NeedsScrollCorrection() const;
    /// Loads again from the first loaded record, kept inside the found set.
    void RebuildFromTopCursor();
    /// Forgets the loaded records.
    void Reset();
    /// A sort field of the record at the offset changed: the group rows
    /// around it are read again, and the places of the rows from it on.
    void NoteRecordChanged(uint64_t offset);
    /// How many records the group rows' places have been read for.
    uint64_t GetGroupedRecordsRead() const;
    uint64_t GetFirstLoadedRecord() const { return mFirstRecord; }
    uint64_t GetLastLoadedRecord() const { return mLastRecord; }

    void SetFollowActiveRow(bool on) { mFollowActiveRow = on; }
    bool GetFollowActiveRow() const { return mFollowActiveRow; }
    /// The builder sets both when the window scrolls without a scroll view of its own.
    void SetVirtualExtent(bool on) { mVirtualExtent = on; }
    bool IsVirtualExtent() const { return mVirtualExtent; }
    void SetExtentLimit(Quarn::Coord limit) { mExtentLimit = limit; }

private:
    /// Rows of a record, in order: the leading grand summary, the leading
    /// group rows (outer groups first), the body, the trailing group rows
    /// (inner groups first), the trailing grand summary, the new-record row;
    /// a record has those its place in the set gives it.
    enum Slot : int32_t { kLeadingSummary = 0 };
    struct Heights {
        Quarn::Coord leading{0};
        Quarn::Coord body{0};
        Quarn::Coord trailing{0};
        Quarn::Coord newRecord{0};
    };
    /// Where the group rows go: the parts in slot order, the break level
    /// before each record from the second (0 while not read), and the top of
    /// each record's first row (tops[r] for record r, tops[count + 1] below
    /// the last), known from 1 to `topsKnown`.
    struct Groups {
        std::vector<IMultiRowViewSource::GroupPart> leading, trailing;
        std::vector<int32_t> breaks;
        std::vector<double> tops;
        uint64_t count{0};
        uint64_t topsKnown{1};
    };

    Heights GetHeights() const;
    int32_t FindPartIndex(int32_t type) const;
    const Groups* GetGroups();
    int32_t BodySlot() const;
    int32_t TrailingSummarySlot() const;
    int32_t NewRecordSlot() const;
    int32_t SlotPartIndex(int32_t slot) const;
    /// The first sort level whose value changes before the record (1 for the first and past the last).
    int32_t BreakLevelBefore(uint64_t offset);
    bool HasSlot(uint64_t offset, int32_t slot);
    /// The top of the record's first row after the leading summary, and of
    /// the rows after the last record for count + 1.
    Quarn::Coord RecordTop(uint64_t offset, const Heights& heights);
    /// Where the rows after the last record start: exact once every group
    /// change is read, else the read part plus a body's height a record.
    Quarn::Coord EstimatedBottom(const Heights& heights) const;
    /// Reads the tops of records until one starts below the position, or all.
    void ReadTopsPast(Quarn::Coord position, const Heights& heights);
    void ReadTopsTo(uint64_t offset, const Heights& heights);
    Quarn::Coord SlotTop(uint64_t offset, int32_t slot, const Heights& heights);
    Quarn::Coord SlotHeight(int32_t slot, const Heights& heights) const;
    void FillRowEntry(StackedRowEntry& entry, uint64_t offset, int32_t slot, Quarn::Coord rowOffset);
    void NoteLoaded(uint64_t offset);
    void LoadFrom(uint64_t offset);

    std::unique_ptr<IMultiRowViewSource> mSource;
    uint64_t mFirstRecord{0};
    uint64_t mLastRecord{0};
    Quarn::Coord mExtentLimit{std::numeric_limits<double>::infinity()};
    bool mVirtualExtent{false};
    bool mFollowActiveRow{false};
    /// Views that have shown a record, so that a later bind is not the first.
    std::set<uint64_t> mBoundViewIDs;
    /// Made on first use for a grouped found set; dropped with the loaded rows.
    std::unique_ptr<Groups> mGroups;
    bool mGroupsKnown{false};
};
