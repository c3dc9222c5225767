#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

/// The controller of the view behind a window's content, which fills the
/// content area outside preview.
class BackgroundViewController : public AuxRulerViewController {
public:
    explicit BackgroundViewController(OVDocWindowProxy* proxy);

    int32_t GetViewPartKind() const override { return kNoPartKind; }
    int32_t GetEdge() const override { return kNoEdge; }
    /// In browse, find and layout mode.
    bool IsShown() const override;
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;
};
