#pragma once

#include "layout/objects/LayoutObjectView.h"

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

private:
    const Quarn::KTSerialKey<9>& GetAdjacentSegmentKey(const Quarn::KTAbstractKey& key, int32_t step);
};
