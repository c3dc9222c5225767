#pragma once

#include "layout/render/boxes/CSSBoxRenderer.h"

#include <cstdint>

/// What a tab panel's box is drawn from, in the panel view's coordinates:
/// the panel's bounds, its control's bounds, the control's tab strip, the
/// panel's tab along it and whether the panel is in front.
struct TabShape {
    /// Corner flags the tab layout sets beside the tab's place.
    static constexpr uint8_t kSquareTopRightCorner = 0x1;
    static constexpr uint8_t kSquareTopLeftCorner = 0x2;

    Quarn::CoordRect panelBounds;
    Quarn::CoordRect controlBounds;
    Quarn::Coord stripHeight{0};
    /// From the control's left edge.
    Quarn::Coord tabLeft{0};
    Quarn::Coord tabWidth{0};
    bool front{true};
    /// The classic theme draws the tabs behind a little lower.
    bool classicTheme{false};
    uint8_t cornerFlags{0};
};

/// Paints a tab panel's box: its tab and its body below the tab strip as one
/// outline, a folder tab joined to its page, with one border of the top
/// border's colour, width and style all round. A panel behind paints only
/// its tab. The outer pass paints the panel's own box, the inner pass the
/// inner-border box just inside it.
class TabBoxRenderer : public CSSBoxRenderer {
public:
    /// The control point of a quarter-circle Bézier arc, as a part of the radius from the corner.
    static constexpr double kArcControl = 0.448;
    /// How much lower the tabs behind sit in the classic theme.
    static constexpr double kClassicBackTabDrop = 2;

    TabBoxRenderer(IGraphics* graphics, const StyleImagedBox* outerBox, const StyleImagedBox* innerBox,
                   const TabShape& shape);

    void EmitOuterPath() override;
    void EmitInnerPath(bool forFill) override;
    /// The body inset on each side by the larger of the two corner radii on it.
    Quarn::CoordRect GetHomogeneousRect(bool includeBorders) const override;
    void PaintBorders() override;
    /// The sides are those of the body.
    void ClipToSideRange(int32_t from, int32_t to) override;
    void Paint() override;
    const StyleImagedBox* GetStyleBox() const override;
    igColor GetBorderColor(const BorderSide& side) const override;

    /// The tab's and the body's rectangles; `inner` insets them by the current
    /// box's border, as the inner pass does by the outer box's.
    Quarn::CoordRect TabRect(bool inner) const;
    Quarn::CoordRect PanelRect(bool inner) const;
    /// The outline EmitOuterPath (false) and EmitInnerPath (true) add.
    void EmitTabPath(bool inner);
    void SetInnerPass(bool on) { mInnerPass = on; }
    bool IsInnerPass() const { return mInnerPass; }
    const TabShape& GetShape() const { return mShape; }

    /// A box's border width for the outline: its top border's, none for a
    /// top border of style none or hidden.
    static double BorderWidthOf(const StyleImagedBox* box);

private:
    Quarn::CoordSize AdjustRadius(Quarn::CoordSize radius, bool inner) const;
    Quarn::CoordRect InsetForPass(Quarn::CoordRect rect, bool inner, bool growDown) const;

    const StyleImagedBox* mInnerBox;
    TabShape mShape;
    bool mInnerPass{false};
};
