#pragma once

#include "layout/render/boxes/BoxBorderSet.h"

#include <cstdint>
#include <optional>

class IView;
class StyleImagedBox;
struct BoxShadow;

/// Paints one StyleImagedBox into a drawing context: background colour and
/// layers, a content view clipped to the box, borders in every CSS style, a
/// focus ring and shadow masks; and answers geometry questions about it.
/// Sides run clockwise from the top (0 top, 1 right, 2 bottom, 3 left),
/// corners from the top left (0 top-left, 1 top-right, 2 bottom-right,
/// 3 bottom-left); side i runs from corner i to corner i + 1. Owns nothing.
class CSSBoxRenderer {
public:
    CSSBoxRenderer(IGraphics* graphics, const StyleImagedBox* styleBox, bool uniformBorder = false,
                   bool noHairlineInset = false, bool noUniformBorder = false, bool keepColors = false);
    virtual ~CSSBoxRenderer();

    virtual void PaintInRect(const Quarn::CoordRect& rect);
    virtual void PaintBoxRect();
    virtual void FillShadowMaskInRect(const Quarn::CoordRect& rect, bool withShadowExtent,
                                      const StyleImagedBox* styleBox);
    virtual void FillShadowMaskInBoxRect(bool withShadowExtent, const StyleImagedBox* styleBox);
    virtual Quarn::CoordSize TopLeftRadius() const;
    virtual Quarn::CoordSize TopRightRadius() const;
    virtual Quarn::CoordSize BottomRightRadius() const;
    virtual Quarn::CoordSize BottomLeftRadius() const;
    virtual void EmitOuterPath();
    virtual void EmitInnerPath(bool forFill);
    virtual Quarn::CoordRect GetHomogeneousRect(bool includeBorders) const;
    virtual void PaintBackground();
    virtual void PaintBorders();
    /// The rectangle a shadow needs around (or, inner, inside) `rect`.
    virtual Quarn::CoordRect GetShadowRect(const BoxShadow& shadow, const Quarn::CoordRect* rect,
                                           bool inner) const;
    virtual void Paint();
    virtual void PaintContentView();
    virtual void FillShadowMask(bool withShadowExtent, const StyleImagedBox* styleBox);
    virtual const StyleImagedBox* GetStyleBox() const;
    virtual void AddSideRangeClip(int32_t from, int32_t to, const Quarn::CoordRect& rect);
    virtual void ClipToSideRange(int32_t from, int32_t to);
    virtual void ClipToLoneSide(int32_t side);
    virtual void ClipToStraightSide(int32_t side);
    virtual Quarn::CoordRect GetRect() const;
    virtual igColor GetBorderColor(const BorderSide& side) const;
    virtual bool HasRoundedBorderCorner() const;

    BorderSide GetSideBorder(int32_t index) const;
    float EffectiveTopWidth() const;
    float EffectiveRightWidth() const;
    float EffectiveBottomWidth() const;
    float EffectiveLeftWidth() const;
    Quarn::CoordSize GetHairlineInset() const;
    void PaintBackgroundLayer(const BackgroundLayer& layer);
    /// Strokes or fills one side's style along the whole box.
    void StrokeBorder(const BorderSide& side, float lineWidth, bool wholePath);

    IGraphics* graphics{nullptr};
    const StyleImagedBox* styleBox{nullptr};
    std::optional<Quarn::CoordRect> rectOverride;
    igColor backgroundColorOverride{igColor::kBlack};
    igColor borderColorOverride{igColor::kBlack};
    igColor iconColor{igColor::kBlack};
    IView* contentView{nullptr};
    /// The view in whose coordinates the context draws; none: the content
    /// view's top-most view.
    IView* contextView{nullptr};
    const StyleImagedBox* clipStyleBox{nullptr};
    /// The shade the renderers of other shapes (tab panels) lay over their
    /// box; the rectangle's own painting takes none.
    std::optional<igColor> tintColor;

    bool paintBackground{true};
    bool roundCorners{true};
    bool paintBorders{true};
    bool paintFocusRing{false};
    bool hideTop{false};
    bool hideRight{false};
    bool hideBottom{false};
    bool hideLeft{false};
    bool rightIsRepetitionBorder{false};
    bool bottomIsRepetitionBorder{false};
    bool useBackgroundColorOverride{false};
    bool useBorderColorOverride{false};
    bool forcedOutline{false};
    bool useClipStyleBox{false};
    bool uniformBorder{false};
    bool cornersToHorizontalSides{true};
    bool noHairlineInset{false};
    bool keepColors{false};
    bool noUniformBorder{false};
    bool clipSides{false};
    bool iconColorOverride{false};
    /// The classic theme's look: no anti-aliasing, so that fills and rules
    /// keep hard edges on whole device pixels wherever the box lies.
    bool classicTheme{false};

private:
    bool IsEllipse() const;
    bool IsMonochrome() const;
    float EffectiveWidth(const BorderSide& side, bool hidden) const;
    void FillRing(const igColor& color);
};

/// The rectangle of size / sqrt(2) centred in `rect`: the largest that an
/// inscribed ellipse covers.
Quarn::CoordRect InscribedEllipseRect(const Quarn::CoordRect& rect);

/// Sets a dash that fits a whole number of periods along a path of `pathLength`
/// for a dotted or dashed line of width `lineWidth`; a path too short for two
/// periods stays solid.
void SetPathDash(IGraphics& graphics, int32_t style, float lineWidth, double pathLength);
/// Strokes one dotted, dashed or solid line with its ends squared off so that
/// dots and dashes meet the corners evenly.
void StrokeStyledLine(IGraphics& graphics, int32_t style, const igColor& color, Quarn::CoordPoint from,
                      Quarn::CoordPoint to, bool doubled, float lineWidth);
/// Sets a dash of equal dashes and gaps for one edge; with `fit`, stretched so
/// that the edge holds a whole number of them and a half.
void ComputeBorderDashLayout(IGraphics& graphics, int32_t style, float lineWidth, double edgeLength,
                             double phase, bool fit);
