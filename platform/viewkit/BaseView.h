#pragma once

#include "viewkit/IView.h"
#include "viewkit/ImageCacheEntry.h"

/// The base of ordinary views.
class BaseView : public IView {
public:
    /// A new, empty entry for the view's backing picture; a subclass may hand
    /// back an entry of its own making.
    virtual ImageCacheEntry::Ptr CreateImageCacheForView();

    // Drags that begin in this view, made and run by its window's back end.
    /// Makes a drag (the platform's drag reference) for the view's window;
    /// false when the view is in no window that can drag. Whoever made it
    /// disposes of it with the platform's call after BeginDrag: by then the
    /// view may have left its window.
    bool CreateDragObject(void*& drag);
    /// Runs the drag that `event`, given to this view, began, until the user
    /// lets go; the drag's promised flavours are asked of this view. `offset`
    /// and `image` are the picture that follows the mouse. The drag takes the
    /// button's release, so the view gets no mouse-up for it. True when a
    /// target took the drop.
    bool BeginDrag(const ViewEvent& event, void* drag, Quarn::CoordPoint offset, IImage* image);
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
    /// The entry holding the view's picture; none before the first drawing
    /// and while the view draws directly.
    const ImageCacheEntry* GetImageCacheEntry() const { return mEntry.get(); }

protected:
    /// Views whose CreateImageCacheForView answers none are drawn directly,
    /// asked again at each drawing.
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// Lets the picture go; the next drawing asks for an entry again.
    void ReleaseImageCacheEntry() { mEntry = nullptr; }

private:
    ImageCacheEntry* AcquireEntry();

    ImageCacheEntry::Ptr mEntry;
};
