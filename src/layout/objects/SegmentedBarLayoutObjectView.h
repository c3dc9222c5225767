#pragma once

#include "layout/objects/LayoutObjectView.h"

#include <vector>

namespace Quarn {
class OVLayout;
}

/// The view of a button bar that holds buttons.
class SegmentedBarLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// The segment view that a view lies in (the view itself included); none
    /// outside button bars.
    static LayoutObjectView* FindSegmentView(IView* view);
    /// The keys of the segments before and after one of this bar's segments;
    /// the null key at either end or for a key that is not a segment here.
    const Quarn::KTSerialKey<9>& GetPreviousSegmentKey(const Quarn::KTAbstractKey& key) {
        return GetAdjacentSegmentKey(key, -1);
    }
    const Quarn::KTSerialKey<9>& GetNextSegmentKey(const Quarn::KTAbstractKey& key) {
        return GetAdjacentSegmentKey(key, 1);
    }

    /// Where a segment of a bar lies, in layout coordinates as the window's
    /// size places the bar: the bar's box divided evenly among its segments,
    /// left to right (top to bottom for a bar with kVerticalBarFlag). Empty
    /// for an object that is no segment of a bar.
    static Quarn::CoordRect GetSegmentRect(const Quarn::OVLayout& layout, const Quarn::LayoutObject& segment);
    /// Segments stacked top to bottom.
    static constexpr uint32_t kVerticalBarFlag = 0x1;
    /// One segment shows checked at a time: the others of the bar are cleared.
    void RefreshSegments(LayoutObjectView& checked);

    /// Presses on segments bracket a change of the chosen segment: while one
    /// lasts, new data waits; new contents reach every segment; a segment
    /// shown or hidden lays the bar out again.
    void HandleViewMessage(uint64_t message) override;
    /// Segments that count in the bar: shown ones, and all in layout mode, in
    /// the bar's order.
    std::vector<LayoutObjectView*> GetMappedSegmentViews();
    /// The segment's place among the bar's counted segments ("2 of 3") for
    /// assistive tools; empty for a segment that does not count.
    Quarn::unistring GetSegmentPositionText(const LayoutObjectView& segment);
    int32_t GetPressCount() const { return mPressCount; }
    bool IsUpdatePending() const { return mUpdatePending; }

private:
    /// Shows the segments' checked looks as the bar's data now has them.
    void ApplySegments();
    int32_t mPressCount{0};
    bool mUpdatePending{false};
    const Quarn::KTSerialKey<9>& GetAdjacentSegmentKey(const Quarn::KTAbstractKey& key, int32_t step);
};
