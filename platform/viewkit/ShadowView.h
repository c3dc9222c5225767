#pragma once

#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"

/// Draws the blurred shadow of a rectangle: the rectangle in the shadow's
/// colour, moved by the offset and blurred as a CSS blur of the radius (see
/// GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur for how far the blur
/// reaches; the frame should leave that much room). The shadow takes no clicks.
class ShadowView : public BaseView {
public:
    /// `rect` in the view's own coordinates, before the offset.
    void SetShadow(const Quarn::CoordRect& rect, const igColor& color, Quarn::CoordPoint offset,
                   double blurRadius);
    /// The area the shadow paints, in the view's coordinates.
    Quarn::CoordRect GetShadowBounds() const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint point) override;

private:
    Quarn::CoordRect mRect;
    igColor mColor{0, 0, 0, 0.5f};
    Quarn::CoordPoint mOffset;
    double mBlurRadius{0};
    // The blurred picture, made again when the shadow or the window's scale changes.
    IImage::Ptr mPicture;
    double mPictureScale{0};
};
