/*
 * Paints a styled box through a graphics context: background colour, background layers from back
 * to front, an optional content view, borders, then a focus ring. The geometry comes from a few
 * shared getters for rectangle, radii and side widths, which apply the override rectangle, hidden
 * sides and repetition borders. EmitOuterPath and EmitInnerPath turn that geometry into outlines,
 * and fills, clips and masks are built on them, so they agree on the shape. Flags and overrides
 * are read at paint time and must be set before the paint call; some are switched briefly while
 * painting.
 */
#include "layout/render/boxes/CSSBoxRenderer.h"

#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/svg/SVGDocument.h"
#include "viewkit/IView.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::CoordSize;
using Quarn::OVStyle;

namespace {

constexpr double kSqrt2 = 1.414213562373095;
// Keeps borders at least a device pixel wide when a layout is zoomed out.
constexpr float kHairline = 0.45f;

// The focus ring: a white solid line under a black dotted one.
const BorderSide& FocusRingUnder() {
    static const BorderSide side{igColor::kWhite, 1, OVStyle::kBorderSolid};
    return side;
}
const BorderSide& FocusRingOver() {
    static const BorderSide side{igColor::kBlack, 1, OVStyle::kBorderDotted};
    return side;
}

} // namespace

// Dividing both sides by the square root of 2 puts the corners exactly on the ellipse. A 100 by 50
// rectangle yields about 70.7 by 35.4, inset by 14.6 and 7.3.
CoordRect InscribedEllipseRect(const CoordRect& rect) {
    const double w = rect.width / kSqrt2, h = rect.height / kSqrt2;
    return {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
}

// The box is kept by pointer, not copied, so it must outlive the renderer.
CSSBoxRenderer::CSSBoxRenderer(IGraphics* context, const StyleImagedBox* box, bool uniform, bool noHairline,
                               bool noUniform, bool keep)
    : graphics(context), styleBox(box), uniformBorder(uniform), noHairlineInset(noHairline), keepColors(keep),
      noUniformBorder(noUniform) {}

CSSBoxRenderer::~CSSBoxRenderer() = default;

// The override lasts for this call alone. One that the caller had set before is gone afterwards,
// and later calls use the box's own rectangle.
void CSSBoxRenderer::PaintInRect(const CoordRect& rect) {
    rectOverride = rect;
    Paint();
    rectOverride.reset();
}

void CSSBoxRenderer::PaintBoxRect() {
    rectOverride.reset();
    Paint();
}

// The box argument supplies just the shadow that sets the outer extent; the interior still follows
// the renderer's own style box.
void CSSBoxRenderer::FillShadowMaskInRect(const CoordRect& rect, bool withShadowExtent,
                                          const StyleImagedBox* box) {
    rectOverride = rect;
    FillShadowMask(withShadowExtent, box);
    rectOverride.reset();
}

void CSSBoxRenderer::FillShadowMaskInBoxRect(bool withShadowExtent, const StyleImagedBox* box) {
    rectOverride.reset();
    FillShadowMask(withShadowExtent, box);
}

// A corner stays square when either side that meets there is hidden or replaced by the repetition
// border, because a curve needs both of its sides. The other three getters follow the same rule.
CoordSize CSSBoxRenderer::TopLeftRadius() const {
    if (!roundCorners || hideLeft || hideTop) return {};
    return GetStyleBox()->topLeftRadius;
}

CoordSize CSSBoxRenderer::TopRightRadius() const {
    if (!roundCorners || hideTop || hideRight || rightIsRepetitionBorder) return {};
    return GetStyleBox()->topRightRadius;
}

CoordSize CSSBoxRenderer::BottomRightRadius() const {
    if (!roundCorners || hideRight || hideBottom || rightIsRepetitionBorder || bottomIsRepetitionBorder)
        return {};
    return GetStyleBox()->bottomRightRadius;
}

CoordSize CSSBoxRenderer::BottomLeftRadius() const {
    if (!roundCorners || hideBottom || hideLeft || bottomIsRepetitionBorder) return {};
    return GetStyleBox()->bottomLeftRadius;
}

// PaintContentView switches to the clip box for a moment; without one, the normal box answers. The
// radii, widths and rectangle all read through here, so they change together.
const StyleImagedBox* CSSBoxRenderer::GetStyleBox() const {
    return useClipStyleBox && clipStyleBox ? clipStyleBox : styleBox;
}

CoordRect CSSBoxRenderer::GetRect() const {
    return rectOverride ? *rectOverride : GetStyleBox()->rect;
}

igColor CSSBoxRenderer::GetBorderColor(const BorderSide& side) const {
    return useBorderColorOverride ? borderColorOverride : side.color;
}

bool CSSBoxRenderer::IsEllipse() const {
    return GetStyleBox()->shape == StyleImagedBox::kEllipseShape;
}

// When true, background and border colours are replaced by black, unless keepColors asks for the
// real ones.
bool CSSBoxRenderer::IsMonochrome() const {
    return graphics->IsMonochrome() && !keepColors;
}

// Sides are numbered clockwise from the top, the order that the corner and clip arithmetic depends
// on. A hidden side comes back with style none, and the width has already passed through
// UsableWidth, so callers can use it directly.
BorderSide CSSBoxRenderer::GetSideBorder(int32_t index) const {
    const StyleImagedBox& box = *GetStyleBox();
    BorderSide side{igColor::kWhite, 0, OVStyle::kBorderNone};
    switch (index) {
    case 0:
        if (!hideTop) side = box.borders.top;
        break;
    case 1:
        if (!hideRight) side = rightIsRepetitionBorder ? box.repetitionBorder : box.borders.right;
        break;
    case 2:
        if (!hideBottom) side = bottomIsRepetitionBorder ? box.repetitionBorder : box.borders.bottom;
        break;
    case 3:
        if (!hideLeft) side = box.borders.left;
        break;
    default:
        break;
    }
    side.width = box.borders.UsableWidth(side);
    return side;
}

// The forced outline comes before the hidden test, so the focus ring gets a width of 1 even along
// hidden sides.
float CSSBoxRenderer::EffectiveWidth(const BorderSide& side, bool hidden) const {
    if (forcedOutline) return 1;
    if (hidden) return 0;
    return GetStyleBox()->borders.UsableWidth(side);
}

float CSSBoxRenderer::EffectiveTopWidth() const {
    return EffectiveWidth(GetStyleBox()->borders.top, hideTop);
}

float CSSBoxRenderer::EffectiveRightWidth() const {
    const StyleImagedBox& box = *GetStyleBox();
    return EffectiveWidth(rightIsRepetitionBorder ? box.repetitionBorder : box.borders.right, hideRight);
}

float CSSBoxRenderer::EffectiveBottomWidth() const {
    const StyleImagedBox& box = *GetStyleBox();
    return EffectiveWidth(bottomIsRepetitionBorder ? box.repetitionBorder : box.borders.bottom, hideBottom);
}

float CSSBoxRenderer::EffectiveLeftWidth() const {
    return EffectiveWidth(GetStyleBox()->borders.left, hideLeft);
}

// A radius counts only if a side with some width meets it: corner 0 looks at sides 0 and 3.
// Between two sides of zero width no line bends, so the border code can take its simpler straight
// route.
bool CSSBoxRenderer::HasRoundedBorderCorner() const {
    if (IsEllipse()) return true;
    const CoordSize radii[4] = {TopLeftRadius(), TopRightRadius(), BottomRightRadius(), BottomLeftRadius()};
    // Widths by side index: top, right, bottom, left; corner i joins sides i - 1 and i.
    const float widths[4] = {EffectiveTopWidth(), EffectiveRightWidth(), EffectiveBottomWidth(),
                             EffectiveLeftWidth()};
    for (int corner = 0; corner < 4; ++corner) {
        const bool round = radii[corner].width != 0 || radii[corner].height != 0;
        if (round && (widths[corner] != 0 || widths[(corner + 3) % 4] != 0)) return true;
    }
    return false;
}

// Works in layout units and separately for x and y. At scaling 0.5 the inset is 0.45 / 0.5 = 0.9,
// so a border of width 1 becomes 1.9 units, or 0.95 device pixels. At scaling 1 and above, or when
// printing, nothing is added.
CoordSize CSSBoxRenderer::GetHairlineInset() const {
    if (graphics->IsPrintEnvironment() || noHairlineInset) return {};
    const CoordSize scaling = graphics->GetEffectiveScaling();
    CoordSize inset;
    if (scaling.width < 1 && scaling.width > 0) inset.width = kHairline / scaling.width;
    if (scaling.height < 1 && scaling.height > 0) inset.height = kHairline / scaling.height;
    return inset;
}

void CSSBoxRenderer::EmitOuterPath() {
    const CoordRect rect = GetRect();
    if (IsEllipse()) {
        graphics->AddEllipseInRect(rect);
        return;
    }
    graphics->EmitRoundedRectPath(rect, TopLeftRadius(), TopRightRadius(), BottomRightRadius(),
                                  BottomLeftRadius());
}

// Appends the outline inside the borders to the current path, so the caller begins the path and
// decides whether to fill or clip.
void CSSBoxRenderer::EmitInnerPath(bool forFill) {
    const CoordSize h = GetHairlineInset();
    const double l = EffectiveLeftWidth() + h.width, t = EffectiveTopWidth() + h.height;
    const double r = EffectiveRightWidth() + h.width, b = EffectiveBottomWidth() + h.height;
    const CoordRect rect = GetRect();
    if (IsEllipse()) {
        graphics->AddEllipseInRect({rect.x + l, rect.y + t, rect.width - l - r, rect.height - t - b});
        return;
    }
    // Under a uniform solid border, a fill extends to the outer outline so that the background
    // runs beneath the border ring. Masks and clips pass false and keep the real inner edge.
    if (forFill && uniformBorder && !noUniformBorder && GetSideBorder(1).style == OVStyle::kBorderSolid) {
        EmitOuterPath();
        return;
    }
    graphics->EmitRoundedRectPathInsideBorder(rect, l, t, r, b, TopLeftRadius(), TopRightRadius(),
                                              BottomRightRadius(), BottomLeftRadius());
}

// Returns a part of the box that no rounded corner reaches, and on request no border either. Radii
// and widths are both measured from the outer edge, so the larger one counts, not the sum: left
// radii 8 and 4 with a border of 10 give 10.
CoordRect CSSBoxRenderer::GetHomogeneousRect(bool includeBorders) const {
    const CoordRect rect = GetRect();
    if (IsEllipse()) return InscribedEllipseRect(rect);
    const CoordSize tl = TopLeftRadius(), tr = TopRightRadius(), br = BottomRightRadius(),
                    bl = BottomLeftRadius();
    double left = std::max(tl.width, bl.width), right = std::max(br.width, tr.width);
    double top = std::max(tr.height, tl.height), bottom = std::max(br.height, bl.height);
    if (includeBorders) {
        left = std::max<double>(left, EffectiveLeftWidth());
        right = std::max<double>(right, EffectiveRightWidth());
        top = std::max<double>(top, EffectiveTopWidth());
        bottom = std::max<double>(bottom, EffectiveBottomWidth());
    }
    CoordRect result{rect.x + left, rect.y + top, (rect.Right() - right) - (rect.x + left),
                     (rect.Bottom() - bottom) - (rect.y + top)};
    // If either extent turns negative, both become zero, so callers never get a rectangle with one
    // valid side.
    if (result.width < 0 || result.height < 0) result.width = result.height = 0;
    return result;
}

void CSSBoxRenderer::Paint() {
    graphics->SetAntiAlias(!classicTheme);
    // A colour override paints even with paintBackground off, which lets a caller tint a box whose
    // own background is not wanted.
    if (paintBackground || useBackgroundColorOverride) PaintBackground();
    PaintContentView();
    if (paintBorders) PaintBorders();
    if (paintFocusRing) {
        // The flag gives all sides a width of 1, whatever the box's borders are. It must be
        // cleared again, or later inner paths would be inset by 1 as well. The white ring passes
        // wholePath because the straight branch would draw the box's own borders instead.
        forcedOutline = true;
        StrokeBorder(FocusRingUnder(), 1, true);
        StrokeBorder(FocusRingOver(), 1, false);
        forcedOutline = false;
    }
    // What the caller draws next (a row's text) keeps its smooth edges.
    if (classicTheme) graphics->SetAntiAlias(true);
}

void CSSBoxRenderer::PaintBackground() {
    igColor color = useBackgroundColorOverride ? backgroundColorOverride
                                               : GetStyleBox()->backgroundLayers.backgroundColor;
    if (IsMonochrome()) color = igColor::kBlack;
    const CoordRect rect = GetRect();
    if (color.alpha > 0 && !rect.IsEmpty()) {
        graphics->SaveState();
        graphics->BeginPath();
        EmitInnerPath(true);
        graphics->ClosePath();
        graphics->SetFillColor(color);
        graphics->FillPathEvenOdd();
        graphics->RestoreState();
    }
    // The override stands in for the entire background, so images and gradients are skipped too.
    if (useBackgroundColorOverride) return;
    const auto& layers = GetStyleBox()->backgroundLayers.layers;
    // The first layer listed lies on top, so it is painted last.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (*it) PaintBackgroundLayer(**it);
}

void CSSBoxRenderer::PaintBackgroundLayer(const BackgroundLayer& layer) {
    const CoordRect rect = GetRect();
    if (layer.image || layer.svgPicture) {
        graphics->SaveState();
        graphics->BeginPath();
        EmitInnerPath(true);
        graphics->ClosePath();
        graphics->IntersectClipWithCurrentPath();
        CoordRect tile{layer.originRect.x + layer.position.x, layer.originRect.y + layer.position.y,
                       layer.size.width, layer.size.height};
        // The area can reach beyond the box; the inner-path clip set just before limits what
        // shows. The repeat modes below may cut it down further.
        CoordRect area = layer.clipRect.Union(rect);
        if (layer.image) {
            CoordRect source{0, 0, double(layer.image->GetWidth()), double(layer.image->GetHeight())};
            // One axis at a time: x with the tile's x and width, then y.
            const auto adjust = [&](int32_t repeat, bool horizontal) {
                Quarn::Coord& tilePos = horizontal ? tile.x : tile.y;
                Quarn::Coord& tileExtent = horizontal ? tile.width : tile.height;
                Quarn::Coord& areaPos = horizontal ? area.x : area.y;
                Quarn::Coord& areaExtent = horizontal ? area.width : area.height;
                Quarn::Coord& sourceExtent = horizontal ? source.width : source.height;
                const double origin = horizontal ? layer.originRect.width : layer.originRect.height;
                const double originPos = horizontal ? layer.originRect.x : layer.originRect.y;
                const auto cutToFirstTile = [&] {
                    areaPos = tilePos;
                    areaExtent = tileExtent;
                };
                if (repeat == OVStyle::kRepeatSpace) {
                    // At least two tiles must fit, which also keeps n - 1 from being zero. Origin
                    // 100 with tile 30 gives n = 3 and spacing (100 - 90) / 2 = 5: tiles start at
                    // 0, 35 and 70, and the last picture ends at 100. If fewer fit, a single tile
                    // is drawn.
                    if (tileExtent > 0 && tileExtent <= origin / 2) {
                        const double n = std::trunc(origin / tileExtent);
                        const double spacing = (origin - n * tileExtent) / (n - 1);
                        tilePos = originPos;
                        // The tile grows by the spacing; the picture keeps its scale.
                        sourceExtent = sourceExtent * (tileExtent + spacing) / tileExtent;
                        tileExtent = tileExtent + spacing;
                    } else {
                        cutToFirstTile();
                    }
                } else if (repeat == OVStyle::kRepeatRound) {
                    if (tileExtent > 0) {
                        // The tile is resized so that a whole number fits: 30 in 100 becomes three
                        // of 33.3. A tile of 250 rounds to a count of zero, which the minimum of 1
                        // turns into one tile of 100.
                        const double count = std::max(1.0, std::round(origin / tileExtent));
                        tileExtent = origin / count;
                    }
                } else if (repeat == OVStyle::kNoRepeat) {
                    cutToFirstTile();
                }
            };
            adjust(layer.repeatX, true);
            adjust(layer.repeatY, false);
            graphics->BeginPath();
            graphics->AddRect(area);
            graphics->IntersectClipWithCurrentPath();
            graphics->DrawTiledImageFromRect(area, layer.image.get(), source, tile);
        }
        if (layer.svgPicture && !layer.image) {
            // One picture in its tile, in the box's icon paint.
            graphics->ClipToRect(area);
            SVGFillPaint paint;
            paint.color = GetStyleBox()->iconColor;
            layer.svgPicture->DrawInRect(graphics, tile, &paint);
        }
        graphics->RestoreState();
    }
    // Independent of the branch above: a layer with both an image and a gradient gets the gradient
    // on top.
    if (layer.gradient) {
        graphics->SaveState();
        graphics->BeginPath();
        EmitInnerPath(true);
        graphics->IntersectClipWithCurrentPath();
        if (layer.gradient->radial) {
            graphics->SetRadialGradient(*layer.gradient, layer.gradient->start, layer.gradient->end);
            graphics->FillRadialGradientRect(rect);
        } else {
            graphics->SetLinearGradient(*layer.gradient, layer.gradient->start, layer.gradient->end);
            graphics->FillLinearGradientRect(rect);
        }
        graphics->RestoreState();
    }
}

void CSSBoxRenderer::PaintContentView() {
    if (!paintBackground || !contentView) return;
    graphics->SaveState();
    // The clip box applies just while the outline is built. It has to be off again before anything
    // else asks for radii or the rectangle.
    useClipStyleBox = true;
    graphics->BeginPath();
    EmitInnerPath(false);
    useClipStyleBox = false;
    graphics->IntersectClipWithCurrentPath();
    graphics->SaveState();
    // Drawing starts in the coordinates of contextView or, without one, of the topmost ancestor.
    // The content's origin is converted to that view and the difference becomes the translation:
    // an origin of (0, 0) that maps to (30, 20) moves the drawing by 30 and 20.
    IView* top = contextView;
    if (!top) {
        top = contentView;
        while (top->GetParent())
            top = top->GetParent();
    }
    const CoordRect bounds = contentView->GetBounds();
    const CoordPoint origin = contentView->ConvertPointToView(bounds.Origin(), top);
    graphics->Translate(origin.x - bounds.x, origin.y - bounds.y);
    // A content view is often hidden so that the tree does not draw it a second time.
    if (contentView->IsVisible())
        contentView->Draw(*graphics, bounds);
    else
        contentView->DrawView(*graphics, bounds);
    graphics->RestoreState();
    graphics->RestoreState();
}

// The larger offset is used on all four sides, so the result is symmetric and covers a shadow
// falling either way. Offsets 3 and -5, spread 2 and blur padding 6 give 5 + 2 + 6 + 1 = 14. An
// inner shadow adds one more and shrinks the rectangle instead. A null rect means the renderer's
// own.
CoordRect CSSBoxRenderer::GetShadowRect(const BoxShadow& shadow, const CoordRect* rect, bool inner) const {
    const CoordRect base = rect ? *rect : GetRect();
    const double blurPadding =
        GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(float(shadow.blurRadius));
    double distance =
        std::max(std::fabs(shadow.offsetX), std::fabs(shadow.offsetY)) + shadow.spread + blurPadding + 1;
    if (inner) distance += 1;
    return inner ? base.Inset(distance, distance) : base.Outset(distance, distance);
}

// The flag reverses the mask. Without the extent, the path holds the inner outline alone and the
// interior is filled. With it, the even-odd rule makes the interior a hole, and the surroundings
// out to the shadow's reach are filled.
void CSSBoxRenderer::FillShadowMask(bool withShadowExtent, const StyleImagedBox* box) {
    graphics->BeginPath();
    if (withShadowExtent) {
        const CoordRect rect = GetRect();
        graphics->AddRect(GetShadowRect((box ? box : GetStyleBox())->shadow, &rect, false));
    }
    EmitInnerPath(false);
    graphics->ClosePath();
    graphics->SetFillColor(igColor::kBlack);
    graphics->FillPathEvenOdd();
}
