/*
 * Decides whether one cached picture can be stretched when two fills, the box's and its contents',
 * lie in it. The member tests take the box's converter from the caller and pair it with the
 * contents converter held here; the static ones do the work on any pair. Fills are judged
 * together, borders one by one.
 */
#include "layout/render/boxes/LOWithContentsImageCacheEntryDelegate.h"

#include "layout/render/boxes/StyleConverter.h"

// The base is built first, so its bounds, style and state can be read for the contents converter,
// which is made once and kept.
LOWithContentsImageCacheEntryDelegate::LOWithContentsImageCacheEntryDelegate(CSSBlockView* block)
    : CSSBlockViewImageCacheEntryDelegate(block),
      mContents(
          std::make_unique<StyleConverter>(GetBounds(), GetStyle(), Quarn::OVStyle::kContents, GetState())) {}

// Defined where StyleConverter is complete, as unique_ptr needs to delete it.
LOWithContentsImageCacheEntryDelegate::~LOWithContentsImageCacheEntryDelegate() = default;

bool LOWithContentsImageCacheEntryDelegate::CanStretchBackground(const StyleConverter& converter) const {
    return CanStretchBackground(converter, *mContents);
}

bool LOWithContentsImageCacheEntryDelegate::CanStretchBorders(const StyleConverter& converter) const {
    return CanStretchBorders(converter, *mContents);
}

bool LOWithContentsImageCacheEntryDelegate::CanStretchBackground(const StyleConverter& own,
                                                                 const StyleConverter& contents) {
    return BothFillsPlain(own, contents) || FillsCombineWithGradient(own, contents);
}

bool LOWithContentsImageCacheEntryDelegate::CanStretchBorders(const StyleConverter& own,
                                                              const StyleConverter& contents) {
    // The overloads of this class hide the base's test of a single converter, hence the qualified
    // name.
    return AbstractImageCacheEntryDelegate::CanStretchBorders(own) &&
           AbstractImageCacheEntryDelegate::CanStretchBorders(contents);
}

bool LOWithContentsImageCacheEntryDelegate::IsPlainFill(const StyleConverter& converter) {
    const int32_t fill = converter.GetBackgroundFillKind();
    return fill == StyleConverter::kNoFill || fill == StyleConverter::kColorFill;
}

bool LOWithContentsImageCacheEntryDelegate::IsStretchableGradientFill(const StyleConverter& converter) {
    return converter.GetBackgroundFillKind() == StyleConverter::kGradientFill &&
           converter.GetGradientDirectionKind() == StyleConverter::kVerticalGradient;
}

bool LOWithContentsImageCacheEntryDelegate::BothFillsPlain(const StyleConverter& a, const StyleConverter& b) {
    return IsPlainFill(a) && IsPlainFill(b);
}

// Two plain fills give false here, so the caller has to test BothFillsPlain as well. A colour with
// a vertical gradient passes in either order; a gradient of another direction fails with every
// partner.
bool LOWithContentsImageCacheEntryDelegate::FillsCombineWithGradient(const StyleConverter& a,
                                                                     const StyleConverter& b) {
    return (IsPlainFill(a) && IsStretchableGradientFill(b)) ||
           (IsStretchableGradientFill(a) && (IsPlainFill(b) || IsStretchableGradientFill(b)));
}
