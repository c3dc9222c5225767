#pragma once

#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"

/// Draws the blurred shadow of a rectangle: the rectangle in the shadow's
/// colour, moved by the offset and blurred as a CSS blur of the radius (see
/// GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur for how far the blur
/// reaches; the frame should leave that much room). The shadow takes no clicks.
///
/// Or, after Init, the shadow of a source view: the source's silhouette (what
/// it draws into a monochrome context, as alpha only) scaled about its centre,
/// moved by the offset, in the shadow's colour and blurred. The source may be
/// hidden or outside the tree; it is drawn where it lies in this view's
/// coordinates when the two share a tree, else at this view's origin. The
/// picture is kept until InvalidateShadowImage or a change of size or scale.
class ShadowView : public BaseView {
public:
    /// `fullHierarchy`: the source's children cast the shadow too.
    void Init(ViewID source, bool fullHierarchy);
    ViewID GetSourceViewID() const { return mSource; }
    /// `scale` stretches the silhouette about its centre (a CSS spread).
    void SetAutoUpdateShadowSpreadAndOffset(bool on, Quarn::CoordSize scale, Quarn::CoordPoint offset);
    void SetBlurRadius(int radius);
    void SetShadowColor(const igColor& color);
    void InvalidateShadowImage();
    /// What the source paints opaque over its own shadow, drawing at the
    /// effective scaling given: a rectangle of the source's coordinates, empty
    /// where it paints none. When the source is drawn after this view, the
    /// shadow's pixels wholly under it are left undrawn.
    using OpaqueCover = Quarn::CoordRect (*)(IView& source, Quarn::CoordSize scaling);
    void SetOpaqueCover(OpaqueCover cover) { mCover = cover; }
    Quarn::CoordSize GetSpreadScale() const { return mSpreadScale; }
    Quarn::CoordPoint GetOffset() const { return mOffset; }
    double GetBlurRadius() const { return mBlurRadius; }
    const igColor& GetShadowColor() const { return mColor; }

    /// `rect` in the view's own coordinates, before the offset.
    void SetShadow(const Quarn::CoordRect& rect, const igColor& color, Quarn::CoordPoint offset,
                   double blurRadius);
    /// The area the shadow paints, in the view's coordinates.
    Quarn::CoordRect GetShadowBounds() const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint point) override;

private:
    void DrawSourceShadow(IGraphics& graphics);
    /// The part of this view (its coordinates) that the source paints over
    /// after it, opaque; empty when none is known.
    Quarn::CoordRect CoveredBySource(IView& source, const IGraphics& graphics) const;

    ViewID mSource{0};
    bool mFullHierarchy{false};
    Quarn::CoordSize mSpreadScale{1, 1};
    Quarn::CoordRect mPictureArea;
    Quarn::CoordRect mRect;
    igColor mColor{0, 0, 0, 0.5f};
    Quarn::CoordPoint mOffset;
    double mBlurRadius{0};
    // The blurred picture, made again when the shadow or the window's scale changes.
    IImage::Ptr mPicture;
    double mPictureScale{0};
    OpaqueCover mCover{nullptr};
};
