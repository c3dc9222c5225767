#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "layout/render/LayoutViewBuilder.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class MultiRowViewManager;
class ScrollableViewStack;
class ScrollView;

/// The builder of list and table view: instead of one parts view the layout
/// view holds a stack of row views that a row manager supplies record by
/// record, so that only the rows in sight have views. The refresh
/// coordinator's row update keeps the stack in line with what the window
/// shows; the builder keeps the document's size in step with the rows and
/// tells the record cursor which way the user scrolls.
class MultiRowViewBuilder : public LayoutViewBuilder {
public:
    /// The extent of a window that scrolls without a scroll view of its own.
    static constexpr Quarn::Coord kVirtualDistance = 1000000.0;
    /// Rows read ahead when the body has no height to count screens by.
    static constexpr int32_t kReadAheadWithoutBody = 50;

    MultiRowViewBuilder(DSDocWindow* window, LayoutView* layoutView, LayoutObjectViewFactory* factory,
                        LayoutObjectRenderProxyManager* proxyManager);
    ~MultiRowViewBuilder() override;

    void Build() override;
    /// Rows share their objects, so no view of theirs stands for an object.
    void RegisterObjectView(const Quarn::LayoutObject&, int16_t, LayoutObjectView*) override {}

    /// Brings the rows in line with the window's visible rectangle.
    void UpdateRows();
    /// Redraws the row of the record at `offset` (from 1; 0 is no record).
    void RefreshRow(uint64_t offset);
    /// Redraws the loaded rows that became, or stopped being, the current
    /// record's since they were drawn: only the current row shows as current.
    void RefreshCurrentRowStates();
    /// The record's rows; empty without rows or for no record.
    Quarn::CoordRect GetRowRect(uint64_t offset) const;
    /// Sizes the layout view and the window's document to the rows.
    void UpdateLayoutSize();
    /// The scroll position corrected after the found set shrank under it.
    Quarn::Coord AdjustScrollPosition(Quarn::Coord position);
    /// Whether a loaded row shows the record.
    bool ShowsRecord(const Quarn::KTAbstractKey& recordKey) const;
    /// The records the loaded rows show, each once, top to bottom.
    std::vector<Quarn::KTSerialKey<9>> GetShownRecords() const;
    /// Forgets the rows; another builder fills the layout view.
    void DropRows();

    /// A sort field of the record at the offset changed: its group rows are
    /// worked out again and the rows placed afresh at the next update.
    void NoteRecordChanged(uint64_t offset);
    void SetResetPending() { mResetPending = true; }
    void SetRebuildPending() { mRebuildPending = true; }
    bool IsRebuildPending() const { return mRebuildPending; }
    bool GetFollowActiveRow() const { return mFollowActiveRow; }
    MultiRowViewManager* GetRowManager() const { return mRowManager.get(); }
    ScrollableViewStack* GetRowStack() const { return mRowStack.get(); }

private:
    ScrollView* GetScrollView() const;
    /// In the layout view's coordinates, which are the rows'.
    Quarn::CoordRect GetVisibleRect() const;
    void LoadRows(const Quarn::CoordRect& visible, bool reload);
    void NoteScrollDirection(const Quarn::CoordRect& visible);

    // The stack goes first: its rows' views were made by the manager's window.
    std::unique_ptr<MultiRowViewManager> mRowManager;
    std::unique_ptr<ScrollableViewStack> mRowStack;
    bool mResetPending{false};
    bool mRebuildPending{false};
    bool mReloadPending{false};
    bool mFollowActiveRow{false};
    Quarn::Coord mInitialDistance{std::numeric_limits<double>::infinity()};
    Quarn::Coord mLastVisibleTop{0};
};
