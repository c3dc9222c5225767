#pragma once

#include "layout/render/boxes/CSSBlockViewImageCacheEntryDelegate.h"

#include <memory>

/// The image-cache answers for the box of an object whose style also fills a
/// contents area (a popover's body under its own frame): a picture of the
/// box stretches only when both fills keep their look along the stretch.
class LOWithContentsImageCacheEntryDelegate : public CSSBlockViewImageCacheEntryDelegate {
public:
    /// `block` is the object's own block; the contents are read in its
    /// host's state over its bounds.
    explicit LOWithContentsImageCacheEntryDelegate(CSSBlockView* block);
    ~LOWithContentsImageCacheEntryDelegate() override;

    const StyleConverter& GetContentsConverter() const { return *mContents; }

    /// Both fills plain, or plain and gradient fills that stretch together.
    bool CanStretchBackground(const StyleConverter& converter) const;
    /// The sides of both the box and its contents keep their look.
    bool CanStretchBorders(const StyleConverter& converter) const;
    static bool CanStretchBackground(const StyleConverter& own, const StyleConverter& contents);
    static bool CanStretchBorders(const StyleConverter& own, const StyleConverter& contents);

    /// No fill or a colour.
    static bool IsPlainFill(const StyleConverter& converter);
    /// A gradient at a multiple of 180 degrees, which a stretch keeps.
    static bool IsStretchableGradientFill(const StyleConverter& converter);
    static bool BothFillsPlain(const StyleConverter& a, const StyleConverter& b);
    /// A plain fill with a stretchable gradient, or a stretchable gradient
    /// with a plain fill or another such gradient.
    static bool FillsCombineWithGradient(const StyleConverter& a, const StyleConverter& b);

private:
    std::unique_ptr<StyleConverter> mContents;
};
