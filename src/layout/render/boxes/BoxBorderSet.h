#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVStyle.h"
#include "viewkit/IGraphics.h"

#include <deque>
#include <memory>

class SVGDocument;

/// One border side: colour, width and style (OVStyle::BorderStyleValue).
struct BorderSide {
    igColor color{0, 0, 0, 0};
    Quarn::Coord width{1};
    int32_t style{Quarn::OVStyle::kBorderNone};

    bool operator==(const BorderSide& o) const {
        return color == o.color && width.Value() == o.width.Value() && style == o.style;
    }
    bool IsNoneOrHidden() const {
        return style == Quarn::OVStyle::kBorderNone || style == Quarn::OVStyle::kBorderHidden;
    }
};

/// The four sides of a box, in the order left, right, top, bottom, and the
/// picture that replaces them when it is set.
struct BoxBorderSet {
    BorderSide left;
    BorderSide right;
    BorderSide top;
    BorderSide bottom;
    IGraphics::ImagedBox borderImage;

    bool HasBorderImage() const { return borderImage.HasPicture(); }
    /// The width the side takes up: 0 for a side of style none or hidden
    /// unless a border picture is set.
    float UsableWidth(const BorderSide& side) const {
        return side.IsNoneOrHidden() && !HasBorderImage() ? 0.0f : static_cast<float>(side.width.Value());
    }
    float LeftWidth() const { return UsableWidth(left); }
    float RightWidth() const { return UsableWidth(right); }
    float TopWidth() const { return UsableWidth(top); }
    float BottomWidth() const { return UsableWidth(bottom); }
    /// Some side, taken left, right, top, bottom, has a width and either a
    /// style other than none or a border picture in its place; a hidden side
    /// with a width counts, though it takes up no width.
    bool HasVisibleBorder() const {
        for (const BorderSide* side : {&left, &right, &top, &bottom})
            if (static_cast<float>(side->width.Value()) != 0 &&
                (HasBorderImage() || side->style != Quarn::OVStyle::kBorderNone))
                return true;
        return false;
    }
};

/// One background layer: a gradient, or a picture (raster or SVG) with its
/// geometry. The SVG picture is shared with the SVG document cache.
struct BackgroundLayer {
    IImage::Ptr image;
    std::shared_ptr<const SVGDocument> svgPicture;
    std::unique_ptr<igGradient> gradient;
    /// The offset of the first tile inside the origin rectangle.
    Quarn::CoordPoint position;
    Quarn::CoordSize size;
    Quarn::CoordRect originRect;
    Quarn::CoordRect clipRect;
    int32_t repeatX{Quarn::OVStyle::kRepeat};
    int32_t repeatY{Quarn::OVStyle::kRepeat};

    virtual ~BackgroundLayer() = default;
};

/// A box's background layers, the first listed on top, and its colour.
struct BoxBackgroundLayers {
    std::deque<std::unique_ptr<BackgroundLayer>> layers;
    igColor backgroundColor{0, 0, 0, 1};
    BorderSide defaultSide{{0, 0, 0, 1}, 1, Quarn::OVStyle::kBorderNone};

    void Clear() { layers.clear(); }
};
