#pragma once

#include "viewkit/BaseView.h"
#include "viewkit/IImage.h"

class LayoutObjectView;

/// The find badge: a 12 by 12 magnifying glass that a field view shows in its
/// empty fields in find mode. The owner makes it once and then only shows or
/// hides it.
class SearchGlassView : public BaseBackedView {
public:
    static constexpr Quarn::Coord kSize = 12;

    /// Keeps the owner (not owned), loads the badge image "FindBadge_SearchGlass"
    /// of the resource module and takes its 12 by 12 bounds, visible.
    void Init(LayoutObjectView* owner);
    const IImage* GetImage() const { return mImage.get(); }
    LayoutObjectView* GetOwner() const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    Quarn::unistring GetImageCacheKey() const override { return u"SearchGlassView"; }

private:
    ViewID mOwner{kNullViewID};
    IImage::Ptr mImage;
};
