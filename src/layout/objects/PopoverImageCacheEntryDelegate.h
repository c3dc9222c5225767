#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"

class PopoverLayoutObjectView;
class StyleConverter;

/// The image-cache answers of a popover's box. The box points its arrow out
/// of one side (the placed edge: 0 left, 1 top, 2 right, 3 bottom), so a
/// picture of it may stretch only along the sides the arrow leaves alone:
/// up and down for an arrow at the left or right, across for one at the top
/// or bottom. A box that casts its shadow through a view of its own is drawn
/// afresh each time.
class PopoverImageCacheEntryDelegate : public LayoutObjectImageCacheEntryDelegate {
public:
    PopoverImageCacheEntryDelegate(Quarn::LayoutObject* object, PopoverLayoutObjectView* view);

    /// False while the box's block has a shadow view.
    bool IsUsable() const;
    /// 3 (kept at its size) unless both the box's and its contents' fills
    /// stretch; then 2 for an arrow at the left or right, 1 at the top or bottom.
    int32_t GetStretchMode(const StyleConverter& converter) const override;
    /// The bands a stretch keeps: along the arrow's axis nothing, across it
    /// what lies between the box's bounds and its inner content rectangle.
    StretchInsets GetStretchInsets() const override;

    /// The stretch mode for the edge, from the box's fill and its contents' fill.
    static int32_t StretchModeFor(int32_t edge, const StyleConverter& own, const StyleConverter& contents);
    /// A gradient fill that a stretch along the edge's free axis keeps: one
    /// running top to bottom for an arrow at the left or right, left to right
    /// for one at the top or bottom.
    static bool IsGradientAlongEdge(const StyleConverter& converter, int32_t edge);
    /// The insets for the edge of a box whose inner content rectangle is
    /// `inner` within `bounds`.
    static StretchInsets InsetsForEdge(int32_t edge, const Quarn::CoordRect& inner,
                                       const Quarn::CoordRect& bounds);

private:
    PopoverLayoutObjectView* mPopover;
};
