#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

/// The row gutter at the left of list and table view.
class GutterViewController : public AuxRulerViewController {
public:
    explicit GutterViewController(OVDocWindowProxy* proxy);

    int32_t GetViewPartKind() const override { return kNoPartKind; }
    int32_t GetEdge() const override { return kLeftEdge; }
    bool IsShown() const override;
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;
    /// Lays the gutter's cells out beside the rows shown now.
    void UpdateCells();
};
