#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVStyle.h"

#include <memory>

class CSSBoxRenderer;
class IGraphics;
class IView;
class StyleConverter;

/// What a cached picture of an object's box is made from.
class IImageCacheEntryDelegate {
public:
    virtual ~IImageCacheEntryDelegate() = default;
    virtual Quarn::CoordRect GetBounds() const = 0;
    virtual Quarn::OVStyle::Component GetComponent() const = 0;
    virtual IView* GetView() const = 0;
    virtual IView* GetSecondView() const = 0;
    virtual bool KeepsColors() const = 0;
    virtual const Quarn::IStyle* GetStyle() const = 0;
    virtual Quarn::OVStyle::State GetState() const = 0;
    virtual bool SuppressesUniformBorder() const = 0;
    virtual bool SuppressesHairlineInset() const = 0;
    virtual bool UsesUniformBorder() const = 0;
    virtual bool ShowsShadows() const = 0;
    /// StyleConverter's fill kinds, or 3 when the fill is cached elsewhere.
    virtual int32_t GetFillKind(const StyleConverter& converter) const = 0;
    virtual IView* GetRenderView() const = 0;
};

/// The common base of the object views' image-cache delegates: builds a box
/// renderer from the answers to classify what the picture holds.
class AbstractImageCacheEntryDelegate : public IImageCacheEntryDelegate {
public:
    /// A renderer of the style box of the delegate's view, none when it has
    /// none; `graphics` may be null for geometry alone.
    std::unique_ptr<CSSBoxRenderer> BuildRenderer(IGraphics* graphics) const;
    /// The fill kind of the style for the answers' component, state and bounds.
    int32_t ClassifyFill() const;

    // Whether a picture of the box made at one size may be stretched to
    // another, keeping its borders and corners and stretching the middle.
    /// 1 when the background's gradient runs at a multiple of 180 degrees, 2
    /// at another multiple of 90, else 0.
    static int32_t GetStretchDirection(const StyleConverter& converter);
    /// No fill, a colour, or a gradient along one of the box's axes.
    static bool CanStretchBackground(const StyleConverter& converter);
    /// The background is a border picture.
    static bool HasBorderImageBackground(const StyleConverter& converter);
    /// Every side, top, bottom, left, right, keeps its look when stretched:
    /// no dotted, dashed or effect-drawn side, and a drawn side has a width.
    static bool CanStretchBorders(const StyleConverter& converter);

    /// The bands along each side of a picture of the box that a stretch
    /// must leave as they are, in whole units.
    struct StretchInsets {
        double top{0};
        double right{0};
        double bottom{0};
        double left{0};
        bool operator==(const StretchInsets&) const = default;
    };
    /// The insets of the box the delegate's view draws; none without a box.
    virtual StretchInsets GetStretchInsets() const;
    /// Per side the wider of its two corners' radii and its stroke, rounded
    /// down: a forced outline strokes 1, an open side nothing, and the top
    /// and left sides take the style box's usable border width.
    static StretchInsets ComputeStretchInsets(const CSSBoxRenderer& painter);
};
