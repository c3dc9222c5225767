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
};
