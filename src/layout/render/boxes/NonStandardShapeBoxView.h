#pragma once

#include "layout/render/boxes/CSSBlockView.h"

#include <memory>

/// A styled box view of a box that is not a rectangle with rounded corners
/// (tab panels, popovers): it brings its own renderer and shape, and takes
/// its outline from the host's inner-border box.
class NonStandardShapeBoxView : public CSSBlockView {
public:
    bool HasStandardShape() const override { return false; }
    /// A renderer of the box's own shape for the graphics.
    virtual std::unique_ptr<CSSBoxRenderer> MakeBoxRenderer(IGraphics* graphics) = 0;

    /// The box the host gives for the inner border in its current state, for
    /// the view's bounds in its parent; none when it gives none.
    const StyleImagedBox* GetInnerBorderBox();

    /// The own box's paddings, whether or not the block applies paddings:
    /// the shape is drawn inside them.
    Quarn::Coord GetPaddingTop() override;
    Quarn::Coord GetPaddingBottom() override;
    Quarn::Coord GetPaddingLeft() override;
    Quarn::Coord GetPaddingRight() override;
    /// The inner border's width on the side over the block's own.
    Quarn::Coord GetBorderTop() override;
    Quarn::Coord GetBorderBottom() override;
    Quarn::Coord GetBorderLeft() override;
    Quarn::Coord GetBorderRight() override;

    /// Nothing without the own and the inner-border box, or while the block
    /// is not to be drawn; else the shape's renderer, configured as the
    /// block's and shaded as the host asks for the inner border, paints.
    void DrawBox(IGraphics& graphics) override;
};
