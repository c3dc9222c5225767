/*
 * Classifies how a cached picture of a styled box may be reused at another size and works out
 * which edge bands must stay unstretched. The static checks read a StyleConverter the caller has
 * set up: background and borders are judged separately, and nothing here combines the answers. The
 * insets come from a CSSBoxRenderer instead, built from the delegate's own view and flags, so they
 * follow what is drawn rather than the raw style values.
 */
#include "layout/render/boxes/AbstractImageCacheEntryDelegate.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleConverter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// A null result covers a missing view, a view that is no CSSBlockView and a block without a style
// box for this state; callers have to test for it.
std::unique_ptr<CSSBoxRenderer> AbstractImageCacheEntryDelegate::BuildRenderer(IGraphics* graphics) const {
    auto* block = dynamic_cast<CSSBlockView*>(GetView());
    const StyleImagedBox* box = block ? block->GetStyleBox(GetState()) : nullptr;
    if (!box) return nullptr;
    auto renderer =
        std::make_unique<CSSBoxRenderer>(graphics, box, UsesUniformBorder(), SuppressesHairlineInset(),
                                         SuppressesUniformBorder(), KeepsColors());
    block->ConfigureRenderer(*renderer);
    return renderer;
}

int32_t AbstractImageCacheEntryDelegate::ClassifyFill() const {
    const StyleConverter converter(GetBounds(), GetStyle(), GetComponent(), GetState());
    return GetFillKind(converter);
}

int32_t AbstractImageCacheEntryDelegate::GetStretchDirection(const StyleConverter& converter) {
    switch (converter.GetGradientDirectionKind()) {
    case StyleConverter::kVerticalGradient:
        return 1;
    case StyleConverter::kHorizontalGradient:
        return 2;
    default:
        return 0;
    }
}

// A fill that is neither none, colour nor gradient passes only if the converter still reports an
// axis direction for it.
bool AbstractImageCacheEntryDelegate::CanStretchBackground(const StyleConverter& converter) {
    const int32_t fill = converter.GetBackgroundFillKind();
    if (fill == StyleConverter::kNoFill || fill == StyleConverter::kColorFill) return true;
    return GetStretchDirection(converter) != 0;
}

bool AbstractImageCacheEntryDelegate::HasBorderImageBackground(const StyleConverter& converter) {
    return converter.GetBackgroundFillKind() == StyleConverter::kPictureFill &&
           converter.GetBackgroundImageSizing() == 3;
}

bool AbstractImageCacheEntryDelegate::CanStretchBorders(const StyleConverter& converter) {
    using Quarn::OVStyle;
    struct Side {
        OVStyle::Property style;
        OVStyle::Property width;
    };
    static constexpr Side kSides[] = {
        {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth},
        {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth},
        {OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth},
        {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth},
    };
    // Mode 0 counts as stretchable whatever its width, while another accepted mode with a width of
    // 0 or less refuses the whole box.
    for (const Side& side : kSides) {
        const int32_t mode = converter.GetFillDisplayMode(side.style);
        // Dots, dashes and the fill effects' drawn edges follow the side's length.
        if (mode == 2 || mode == 3 || mode == 6) return false;
        if (mode != 0 && double(converter.GetBorderWidth(side.width)) <= 0) return false;
    }
    return true;
}

AbstractImageCacheEntryDelegate::StretchInsets AbstractImageCacheEntryDelegate::GetStretchInsets() const {
    // Null graphics is enough because the insets need only radii and stroke widths.
    const std::unique_ptr<CSSBoxRenderer> painter = BuildRenderer(nullptr);
    return painter ? ComputeStretchInsets(*painter) : StretchInsets{};
}

AbstractImageCacheEntryDelegate::StretchInsets
AbstractImageCacheEntryDelegate::ComputeStretchInsets(const CSSBoxRenderer& painter) {
    if (!painter.GetStyleBox()) return {};
    // The painter's corners and strokes are those it draws: an open side has
    // neither, a forced outline strokes every side 1 wide.
    const Quarn::CoordSize topLeft = painter.TopLeftRadius(), topRight = painter.TopRightRadius(),
                           bottomRight = painter.BottomRightRadius(), bottomLeft = painter.BottomLeftRadius();
    // Radii of 7.6 and 4 with a stroke of 2 give a band of 7: the widest value wins first, then
    // the fraction is dropped.
    const auto widest = [](std::initializer_list<double> values) { return std::floor(std::max(values)); };
    StretchInsets insets;
    // Top and bottom bands take the corners' vertical radii, left and right bands the horizontal
    // ones, so an elliptical corner can give different insets on its two sides.
    insets.top = widest({topRight.height, topLeft.height, painter.EffectiveTopWidth()});
    insets.right = widest({bottomRight.width, topRight.width, painter.EffectiveRightWidth()});
    insets.bottom = widest({bottomRight.height, bottomLeft.height, painter.EffectiveBottomWidth()});
    insets.left = widest({bottomLeft.width, topLeft.width, painter.EffectiveLeftWidth()});
    return insets;
}
