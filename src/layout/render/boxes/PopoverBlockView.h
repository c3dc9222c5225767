#pragma once

#include "layout/render/boxes/NonStandardShapeBoxView.h"
#include "layout/render/boxes/PopoverBoxRenderer.h"

class IBlockHostView;

/// What a popover's view tells its box about the arrow.
class IPopoverArrowSource {
public:
    virtual ~IPopoverArrowSource() = default;
    /// The side the arrow stands on and the point it aims at, in the popover
    /// view's coordinates.
    virtual PopoverArrowPlacement GetArrowPlacement() = 0;
};

/// The host's arrow, its point on the window's nearest device pixel; an arrow
/// of no side (edge -1) for a host that has none.
PopoverArrowPlacement GetSnappedArrowPlacement(IBlockHostView& popover);

/// Whether the point (the popover view's coordinates) lies in the arrow of
/// the popover's self box; never for a popover without an arrow.
bool IsPointInPopoverArrow(Quarn::CoordPoint point, IBlockHostView& popover);

/// A popover's self block: it paints the box and its arrow as one outline,
/// and spreads over the whole popover view so that arrow and shadow fit.
class PopoverBlockView : public NonStandardShapeBoxView {
public:
    std::unique_ptr<CSSBoxRenderer> MakeBoxRenderer(IGraphics* graphics) override;
    /// The box keeps its place (its origin is the block's (0, 0)) while the
    /// view spans the host's bounds.
    void ApplyFrame() override;
};
