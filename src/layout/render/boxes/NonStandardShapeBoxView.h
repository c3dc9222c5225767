#pragma once

#include "layout/render/boxes/CSSBlockView.h"

#include <memory>

/// A styled box view of a box that is not a rectangle with rounded corners
/// (tab panels, popovers): it brings its own renderer and shape.
class NonStandardShapeBoxView : public CSSBlockView {
public:
    bool HasStandardShape() const override { return false; }
    /// A renderer of the box's own shape for the graphics.
    virtual std::unique_ptr<CSSBoxRenderer> MakeBoxRenderer(IGraphics* graphics) = 0;
};
