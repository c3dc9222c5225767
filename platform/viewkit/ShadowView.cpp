#include "viewkit/ShadowView.h"

#include "viewkit/RasterGraphics.h"

#include <cmath>

using Quarn::CoordRect;

void ShadowView::SetShadow(const CoordRect& rect, const igColor& color, Quarn::CoordPoint offset,
                           double blurRadius) {
    NeedsDisplayInRect(GetShadowBounds());
    mRect = rect;
    mColor = color;
    mOffset = offset;
    mBlurRadius = std::max(0.0, blurRadius);
    mPicture = nullptr;
    NeedsDisplayInRect(GetShadowBounds());
}

CoordRect ShadowView::GetShadowBounds() const {
    if (mRect.IsEmpty()) return {};
    const int padding = GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(mBlurRadius);
    return CoordRect{mRect.x + mOffset.x, mRect.y + mOffset.y, mRect.width, mRect.height}.Outset(padding,
                                                                                                 padding);
}

void ShadowView::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect area = GetShadowBounds();
    if (area.IsEmpty()) return;
    const double scale = GetBackingScaleFactor();
    if (!mPicture || mPictureScale != scale) {
        mPicture =
            IImage::CreateWithSize(int(std::ceil(area.width * scale)), int(std::ceil(area.height * scale)));
        if (!mPicture) return;
        mPictureScale = scale;
        {
            RasterGraphics painter(mPicture.get(), scale);
            painter.SetFillColor(mColor);
            painter.FillRect(
                {mRect.x + mOffset.x - area.x, mRect.y + mOffset.y - area.y, mRect.width, mRect.height});
        }
        // The blur works on device pixels, so its radius does too.
        BlurImageWithCSSGaussianBlur(*mPicture, mBlurRadius * scale);
    }
    graphics.DrawImage(mPicture.get(),
                       {area.x, area.y, mPicture->GetWidth() / scale, mPicture->GetHeight() / scale});
}

IView* ShadowView::HitTest(Quarn::CoordPoint point) {
    IView* hit = IView::HitTest(point);
    return hit == this ? nullptr : hit;
}
