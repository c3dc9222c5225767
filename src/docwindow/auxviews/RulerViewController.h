#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

/// A ruler along the top (horizontal) or the left (vertical) of the content.
class RulerViewController : public AuxRulerViewController {
public:
    static constexpr Quarn::Coord kThickness{22};

    RulerViewController(OVDocWindowProxy* proxy, bool horizontal);

    bool IsHorizontal() const { return mHorizontal; }
    int32_t GetViewPartKind() const override { return kNoPartKind; }
    int32_t GetEdge() const override { return mHorizontal ? kTopEdge : kLeftEdge; }
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;
    /// Lays the ruler out again where it stands; false when it is not attached.
    bool UpdateLayout();
    /// Draws what the ruler shows again (its units changed, say).
    void Redraw();

private:
    bool mHorizontal{true};
    Quarn::CoordRect mLastContentRect;
};
