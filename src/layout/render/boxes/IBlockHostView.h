#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "ovengine/OVStyle.h"
#include "viewkit/IGraphics.h"

class CSSBlockView;
class IView;
class StyleConverter;
class StyleImagedBox;

/// Answers the image-cache questions of a host's blocks, per component.
class IBlockImageCacheSource {
public:
    virtual ~IBlockImageCacheSource() = default;
    /// Empty: the block keeps a picture of its own.
    virtual Quarn::unistring GetImageCacheKey(Quarn::OVStyle::Component component) const = 0;
    virtual bool CanRenderIntoAncestorNativeView(Quarn::OVStyle::Component component) const = 0;
    virtual const Quarn::IStyle* GetStyle(Quarn::OVStyle::Component component) const = 0;
    /// Whether the cached picture takes the uniform-border shortcut.
    virtual bool UsesUniformBorder() const = 0;
    /// The source keeps the component's fill in a picture of its own.
    virtual bool CachesFill(Quarn::OVStyle::Component component) const = 0;
};

/// The owner of styled box views: it supplies their style boxes, their state
/// and every policy that depends on the object they show. Operations without
/// a body here are the ones every host must answer.
class IBlockHostView {
public:
    using Component = Quarn::OVStyle::Component;
    using State = Quarn::OVStyle::State;

    virtual ~IBlockHostView() = default;

    /// The containing rectangle of the host's top-level blocks.
    virtual Quarn::CoordRect GetBlockRect() = 0;
    virtual Quarn::CoordRect GetBlockBounds() { return GetBlockRect(); }
    virtual State GetBlockState() = 0;
    virtual void UpdateBlocks(bool recompute, bool redraw) = 0;
    virtual const StyleImagedBox* GetStyleBoxForUpdate(const Quarn::CoordRect& rect, Component component,
                                                       State state) = 0;
    /// None when no style applies; the host may keep the box in a cache.
    virtual const StyleImagedBox* GetStyleBox(const Quarn::CoordRect& rect, Component component,
                                              State state) = 0;
    virtual const Quarn::CoordRect* GetComponentRect(Component /*component*/, State /*state*/) {
        return nullptr;
    }
    virtual void SetComponentRect(const Quarn::CoordRect& /*rect*/) {}
    virtual bool ShowsFocusRing() { return false; }
    /// Whether the box's background and borders are painted.
    virtual bool DrawsComponentBox(Component /*component*/) { return true; }
    virtual bool DrawsInnerShadow(Component component) { return DrawsComponentBox(component); }
    virtual bool DrawsOuterShadow(Component /*component*/) { return true; }
    virtual bool RoundsCorners() { return true; }
    /// Every side of the self box is at least 1 wide.
    virtual bool ForcesBorderOutline(bool /*bottomSide*/) { return false; }
    virtual bool ForcesInnerBorderOutline() { return false; }
    virtual bool DrawsContent() { return true; }
    /// A shadow even when the box is not painted.
    virtual bool ForcesShadow(CSSBlockView* /*block*/) { return false; }
    /// Puts the block's outer shadow view into the host's hierarchy, or with
    /// null takes it out.
    virtual void PlaceShadowView(IView* view, CSSBlockView* block) = 0;
    virtual bool ShowsShadows(CSSBlockView* /*block*/) { return true; }
    virtual bool GetBackgroundColorOverride(Component /*component*/, State /*state*/, igColor& /*color*/) {
        return false;
    }
    virtual bool HasBorderColorOverride(Component /*component*/, State /*state*/) { return false; }
    virtual igColor GetBorderColorOverride(Component /*component*/, State /*state*/) {
        return igColor::kWhite;
    }
    /// A colour for SVG background pictures.
    virtual bool GetIconColorOverride(Component /*component*/, State /*state*/, igColor& /*color*/) {
        return false;
    }
    /// Whether the boxes of other shapes (tab panels) are shaded in the
    /// component's state, and with which colour.
    virtual bool HasTintColor(Component /*component*/, State /*state*/) { return false; }
    virtual igColor GetTintColor(Component /*component*/, State /*state*/) { return igColor::kBlack; }
    /// In the focus state no border is drawn thinner than in the normal state.
    virtual bool KeepsFocusBorderWidth(Component /*component*/) { return false; }
    /// The component's box is drawn in the classic theme's look.
    virtual bool DrawsClassicLook(Component /*component*/) { return false; }
    virtual bool UsesUniformBorder() { return false; }
    virtual bool SuppressesUniformBorder() { return false; }
    virtual bool ForcesShadowRebuild() { return false; }
    /// The host places this component itself (otherwise the box layout does).
    virtual bool PositionsComponent(Component /*component*/) { return true; }
    virtual bool ClipsBorderSides() { return false; }
    virtual IBlockImageCacheSource* GetImageCacheSource() { return nullptr; }
};
