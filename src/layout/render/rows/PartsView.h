#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "viewkit/CVComposite.h"

#include <cstdint>
#include <vector>

class DSDocWindow;
class LayoutObjectRenderProxyManager;
class LayoutView;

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
    RowContext* GetRow() const { return mRow; }
    /// Takes the record of a recycled row view; ignored without an own row.
    void SetRow(const RowContext& row);
    /// Makes the next SetRow take the row even when it is the one shown.
    void SetRowForced() { mRowForced = true; }
    /// Whether the body shows in its alternate style for the row.
    bool IsAltRow() const;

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

    void BuildPartBlockViews() {}
    void UpdatePartBlocks() {}
    void RefreshDirtyPartBlocks() {}
    /// The height of the shown parts; sub-summaries count only when asked
    /// for, since they show only in sorted previews.
    Quarn::Coord CalcHeight(bool withSubSummaries = false) const;

private:
    DSDocWindow& mWindow;
    LayoutObjectRenderProxyManager* mProxyManager;
    RowContext* mRow;
    LayoutView* mOwningLayoutView{nullptr};
    bool mIsLayoutViewPartsView{false};
    bool mStackedFlag{false};
    bool mRowForced{false};
    std::vector<int32_t> mShownParts;
};
