/*
 * Decides whether a cached picture of a popover's box may be stretched, along which axis, and
 * which bands at its ends keep their size. Mode and insets both hang on the edge the popover was
 * last placed at, read from its view at each call, so they agree only while that edge stays the
 * same. IsUsable is a separate check on the box's block, which the popover view makes before it
 * hands the delegate out.
 */
#include "layout/objects/PopoverImageCacheEntryDelegate.h"

#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/LOWithContentsImageCacheEntryDelegate.h"
#include "layout/render/boxes/StyleConverter.h"

#include <cmath>

using Quarn::CoordRect;

namespace {

/// An arrow at the left or right.
bool IsSideEdge(int32_t edge) {
    return edge == 0 || edge == 2;
}

bool IsPlainFill(const StyleConverter& converter) {
    return LOWithContentsImageCacheEntryDelegate::IsPlainFill(converter);
}

} // namespace

PopoverImageCacheEntryDelegate::PopoverImageCacheEntryDelegate(Quarn::LayoutObject* object,
                                                               PopoverLayoutObjectView* view)
    : LayoutObjectImageCacheEntryDelegate(object, view), mPopover(view) {}

bool PopoverImageCacheEntryDelegate::IsUsable() const {
    const CSSBlockView* block = GetOuterBlockView();
    return block && !block->GetShadowView();
}

bool PopoverImageCacheEntryDelegate::IsGradientAlongEdge(const StyleConverter& converter, int32_t edge) {
    return converter.GetBackgroundFillKind() == StyleConverter::kGradientFill &&
           converter.GetGradientDirectionKind() ==
               (IsSideEdge(edge) ? StyleConverter::kHorizontalGradient : StyleConverter::kVerticalGradient);
}

int32_t PopoverImageCacheEntryDelegate::StretchModeFor(int32_t edge, const StyleConverter& own,
                                                       const StyleConverter& contents) {
    const bool plain = IsPlainFill(own) && IsPlainFill(contents);
    // One fill or both may be a gradient, as long as it runs the way the edge allows. With a plain
    // box and a horizontal gradient in the contents, edge 0 gives 2, while the same fills at edge
    // 1 give 3.
    const bool withGradient =
        (IsPlainFill(own) && IsGradientAlongEdge(contents, edge)) ||
        (IsGradientAlongEdge(own, edge) && (IsPlainFill(contents) || IsGradientAlongEdge(contents, edge)));
    if (!plain && !withGradient) return 3;
    return IsSideEdge(edge) ? 2 : 1;
}

int32_t PopoverImageCacheEntryDelegate::GetStretchMode(const StyleConverter& converter) const {
    // `converter` describes the box alone; the contents' fill needs a converter of its own, for
    // the same bounds, style and state.
    const StyleConverter contents(GetBounds(), GetStyle(), Quarn::OVStyle::kContents, GetState());
    return StretchModeFor(mPopover ? mPopover->GetPlacedEdge() : 1, converter, contents);
}

AbstractImageCacheEntryDelegate::StretchInsets
PopoverImageCacheEntryDelegate::InsetsForEdge(int32_t edge, const CoordRect& inner, const CoordRect& bounds) {
    // Only the pair along the stretch is set; the other two keep their defaults. For edge 0,
    // bounds from y 0 to 100 and an inner rectangle from 10 to 85 give top 10 and bottom 15.
    StretchInsets insets;
    if (IsSideEdge(edge)) {
        insets.top = std::fabs(double(inner.y) - double(bounds.y));
        insets.bottom = std::fabs(double(bounds.Bottom()) - double(inner.Bottom()));
    } else {
        insets.left = std::fabs(double(inner.x) - double(bounds.x));
        insets.right = std::fabs(double(bounds.Right()) - double(inner.Right()));
    }
    return insets;
}

AbstractImageCacheEntryDelegate::StretchInsets PopoverImageCacheEntryDelegate::GetStretchInsets() const {
    if (!mPopover) return {};
    return InsetsForEdge(mPopover->GetPlacedEdge(), mPopover->GetContentRect(nullptr, false),
                         mPopover->GetBounds());
}
