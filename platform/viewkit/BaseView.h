#pragma once

#include "viewkit/IView.h"
#include "viewkit/ImageCacheEntry.h"

/// The base of ordinary views.
class BaseView : public IView {
public:
    /// A new, empty entry for the view's backing picture; a subclass may hand
    /// back an entry of its own making.
    virtual ImageCacheEntry::Ptr CreateImageCacheForView();
};

/// A view without children of its own making.
class CVBasic : public BaseView {};

/// A view drawn into a backing picture of its own (or one shared through its
/// image-cache key) and then copied to the screen. DrawView runs again only
/// when the content changed (NeedsDisplay with true), the size or the window's
/// scale changed, or the picture was never drawn; otherwise the picture is
/// copied. Views that share a key show one picture: a content change of any of
/// them redraws it for all. Children are drawn over the picture as usual.
/// When printing, the view draws directly so that the printer gets its vectors.
class BaseBackedView : public BaseView {
public:
    using IView::NeedsDisplayInRect;
    void NeedsDisplayInRect(const Quarn::CoordRect& rect, bool contentChanged = true) override;

protected:
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    ImageCacheEntry* AcquireEntry();

    ImageCacheEntry::Ptr mEntry;
};
