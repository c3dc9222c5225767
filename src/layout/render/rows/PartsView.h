#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "layout/render/rows/LayoutPartBlockView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "viewkit/CVComposite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DSDocWindow;
class LayoutPartBlockViewController;
class LayoutObjectRenderProxyManager;
class LayoutView;
namespace Quarn {
class LayoutPart;
}

/// The record a row view of a list or table view shows.
struct RowContext {
    Quarn::KTSerialKey<9> key;
    /// From 1 in the found set.
    uint64_t offset{0};
};

/// The stack of one record's layout parts: in form view the layout view's
/// own one, in list and table view one per row. Its parts' blocks come with
/// the parts' styling; here it keeps which parts it shows and their extent,
/// and the object views of the record lie in it at their layout positions.
class PartsView : public CVComposite, public IStackedViewObject {
public:
    /// View message that tells a row's object views their record's state changed.
    static constexpr uint64_t kRowStateChangedMessage = 10005;

    /// `row` is none in form view; the view owns it.
    PartsView(DSDocWindow& window, LayoutObjectRenderProxyManager* manager, RowContext* row)
        : mWindow(window), mProxyManager(manager), mRow(row) {}
    ~PartsView() override;

    DSDocWindow& GetWindow() const { return mWindow; }
    LayoutObjectRenderProxyManager* GetRenderProxyManager() const { return mProxyManager; }
    /// The row of a list or table row view; none for a view that follows the
    /// window's current record (form view, bands).
    RowContext* GetOwnRow() const { return mRow; }
    /// The record the view shows: its own row, else the window's current row.
    RowContext GetRow() const;
    const Quarn::KTSerialKey<9>& GetRecordID() const;
    uint64_t GetRowOffset() const { return GetRow().offset; }
    /// Whether the view shows the window's current record.
    bool IsCurrentRow() const;
    /// Whether the view shows the current record and the object being edited
    /// lies in it: an active view is held, or a text is being entered.
    bool HasActiveObjectInRow() const;
    /// Takes the record of a recycled row view when it differs from the one
    /// shown, or when the row was forced; ignored without an own row. A row
    /// that keeps its record is still redrawn when it became, or stopped
    /// being, the current one.
    void SetRowRecord(const RowContext& row);
    /// Redraws the row's blocks when whether it shows the current record
    /// changed since they were last drawn; whether it did. Rows keep their
    /// record when another row becomes current, so the row left learns of it
    /// only here.
    bool UpdateCurrentRowState();
    /// Makes the next SetRowRecord take the row even when it is the one shown.
    void SetRowForced() { mRowForced = true; }
    /// Whether the part (none: the layout's body) shows in its alternate
    /// style for the row: it styles alternate rows and the row is even.
    bool IsAltRow(const Quarn::LayoutPart* part = nullptr) const;
    /// The layout top of the first part shown; 0 without one.
    Quarn::Coord GetFirstPartTop() const;
    /// The last part shown; none without parts.
    const Quarn::LayoutPart* GetLastPart() const;

    /// A click on the row's empty area goes to the row's record.
    bool OnMouseDown(const ViewEvent& event) override;
    /// The release ends the row's active state.
    bool OnMouseUp(const ViewEvent& event) override;
    /// Active while a mouse button is held on the row (or on its gutter
    /// cell): a change has the row's browsing views redraw, unless the window
    /// is to reload its layout or has view messages off.
    void SetRowActive(bool active);
    bool IsRowActive() const { return mRowActive; }

    bool IsInReusePool() const override { return mStackedFlag; }
    void SetInReusePool(bool inPool) override { mStackedFlag = inPool; }

    void SetOwningLayoutView(LayoutView* layoutView) { mOwningLayoutView = layoutView; }
    LayoutView* GetOwningLayoutView() const { return mOwningLayoutView; }
    /// Marks the parts view that the layout view holds itself (not a row's).
    void SetIsLayoutViewPartsView(bool on) { mIsLayoutViewPartsView = on; }
    bool IsLayoutViewPartsView() const { return mIsLayoutViewPartsView; }

    /// The indexes of the layout's parts it shows, top to bottom.
    void AddShownPart(int32_t partIndex) { mShownParts.push_back(partIndex); }
    const std::vector<int32_t>& GetShownParts() const { return mShownParts; }
    bool IsPartShown(int32_t partIndex) const;

    /// The first shown part of the index (-1: any) that the layout still has
    /// and does not hide.
    const Quarn::LayoutPart* FindShownPart(int32_t partIndex) const;
    const Quarn::LayoutPart* FindBodyPart() const;

    /// Makes the styled background block of every shown part, once.
    void BuildPartBlockViews();
    void ReleasePartBlockViews();
    void UpdatePartBlocks(bool recompute = true, bool redraw = true);
    /// Lays out again the blocks whose layout is out of date.
    void RefreshDirtyPartBlocks();
    /// The part's block in this view's coordinates: its band of the layout
    /// across the view.
    Quarn::CoordRect ComputePartBlockRect(int32_t partIndex) const;
    /// The state the part's block shows: a list's current row shows the body checked.
    Quarn::OVStyle::State GetPartStyleState(int32_t partIndex) const;
    /// The shown part whose block holds the point (in this view), else the
    /// first shown part; -1 when none is shown.
    int32_t FindPartIndexAt(Quarn::CoordPoint point) const;
    /// The part's block view; none for a part without one.
    IView* GetPartBlockView(int32_t partIndex) const;

    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;
    /// The blocks follow the view's size: a row gets its width after it is made.
    void SetFrame(const Quarn::CoordRect& frame) override;
    /// A table row shows the layout's grid lines in front of its objects.
    void AddTableGrid();
    /// The height of the shown parts; sub-summaries count only when asked
    /// for, since they show only in sorted previews.
    Quarn::Coord CalcHeight(bool withSubSummaries = false) const;

private:
    /// The row's look changed (current or not, alternate or not): its blocks
    /// are drawn again, and so are the pictures of the views on them, which
    /// hold the block's colour where they let it show (a field's corners).
    void RedrawRowLook();

    DSDocWindow& mWindow;
    LayoutObjectRenderProxyManager* mProxyManager;
    RowContext* mRow;
    LayoutView* mOwningLayoutView{nullptr};
    bool mIsLayoutViewPartsView{false};
    bool mStackedFlag{false};
    bool mRowForced{false};
    bool mRowActive{false};
    /// Whether the blocks were last drawn for the current record.
    bool mShownAsCurrent{false};
    std::vector<int32_t> mShownParts;
    std::map<int16_t, std::unique_ptr<LayoutPartBlockViewController>> mBlocks;
    bool mBlocksBuilt{false};
    ViewID mGridID{0};
};
