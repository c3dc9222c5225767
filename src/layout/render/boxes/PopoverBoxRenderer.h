#pragma once

#include "constants/ViewConstants.h"
#include "layout/render/boxes/CSSBoxRenderer.h"

#include <array>
#include <cstdint>

/// Where a popover's arrow points from: the side of the popover it stands on
/// (0 left, 1 top, 2 right, 3 bottom) and the point it aims at, relative to
/// the popover's frame.
struct PopoverArrowPlacement {
    int32_t edge{1};
    Quarn::CoordPoint point;
};

/// The outline of a popover: a rounded rectangle with an arrow on one side.
struct PopoverOutline {
    static constexpr double kArrowLength = kPopoverArrowSize.height;
    static constexpr double kArrowHalfBase = kPopoverArrowSize.width / 2;

    /// The arrow's two base points and its tip, in outline order; `has` is
    /// false for an arrow of no side or one that lies beyond its side.
    struct Arrow {
        bool has{false};
        std::array<Quarn::CoordPoint, 3> points{};
    };

    /// Radii of the corners top-left, top-right, bottom-right, bottom-left,
    /// one length each.
    static Arrow ComputeArrow(const Quarn::CoordRect& rect, const std::array<double, 4>& radii,
                              const PopoverArrowPlacement& arrow);
    /// Adds the closed outline, starting on the left side kArrowLength above the bottom.
    static void Emit(IGraphics& graphics, const Quarn::CoordRect& rect, const std::array<double, 4>& radii,
                     const PopoverArrowPlacement& arrow);
    /// Whether the point lies in the arrow's triangle; never without an arrow.
    static bool IsPointInArrow(Quarn::CoordPoint point, const Quarn::CoordRect& rect,
                               const std::array<double, 4>& radii, const PopoverArrowPlacement& arrow);
};

/// Paints a popover's box: the outline with its arrow, filled, then the own
/// box's border ring and, inside it, the inner-border box's (in the tint
/// colour when one is set).
class PopoverBoxRenderer : public CSSBoxRenderer {
public:
    PopoverBoxRenderer(IGraphics* graphics, const StyleImagedBox* ownBox, const StyleImagedBox* innerBox,
                       const PopoverArrowPlacement& arrow);

    void EmitOuterPath() override;
    void EmitInnerPath(bool forFill) override;
    Quarn::CoordRect GetHomogeneousRect(bool includeBorders) const override;
    void PaintBorders() override;
    /// Over the paint bounds, so that the shadow takes the arrow in.
    Quarn::CoordRect GetShadowRect(const BoxShadow& shadow, const Quarn::CoordRect* rect,
                                   bool inner) const override;
    void Paint() override;
    const StyleImagedBox* GetStyleBox() const override;
    igColor GetBorderColor(const BorderSide& side) const override;
    /// The inner outline's rectangle grown by the arrow's length all round,
    /// so that arrow and shadow fit.
    Quarn::CoordRect GetPaintBounds() const;

private:
    /// The rectangle and radii of the outline for the pass; `inner` goes on
    /// inside the current box's borders.
    Quarn::CoordRect PathRect(bool inner) const;
    std::array<double, 4> PathRadii(bool inner) const;

    const StyleImagedBox* mInnerBox;
    PopoverArrowPlacement mArrow;
    bool mInnerPass{false};
};
