#include "viewkit/BaseView.h"

#include "viewkit/DragSystem.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/RasterGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

ImageCacheEntry::Ptr BaseView::CreateImageCacheForView() {
    return ImageCacheEntry::Ptr(new ImageCacheEntry);
}

namespace {

// Pixels are premultiplied: a transparent one is all zeros. Most pictures
// are clear for long stretches before their first ink, so the pixels are
// or-ed together a block at a time, which the compiler does many at once.
bool IsTransparent(const IImage& image) {
    // A picture that nothing drew into has not even been cleared.
    if (!image.IsWritten()) return true;
    constexpr size_t kBlock = 64;
    const uint32_t* bits = image.GetBits();
    size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (; count >= kBlock; count -= kBlock, bits += kBlock) {
        uint32_t ink = 0;
        for (size_t i = 0; i < kBlock; ++i)
            ink |= bits[i];
        if (ink != 0) return false;
    }
    return std::all_of(bits, bits + count, [](uint32_t pixel) { return pixel == 0; });
}

ITopLevelViewBackEnd* BackEndOf(BaseView& view) {
    return dynamic_cast<ITopLevelViewBackEnd*>(view.GetTopLevelView());
}

} // namespace

bool BaseView::CreateDragObject(void*& drag) {
    drag = nullptr;
    ITopLevelViewBackEnd* backEnd = BackEndOf(*this);
    return backEnd && backEnd->CreateDragObjectForView(this, drag);
}

bool BaseView::BeginDrag(const ViewEvent& event, void* drag, Quarn::CoordPoint offset, IImage* image) {
    ITopLevelViewBackEnd* backEnd = BackEndOf(*this);
    if (!backEnd || !drag) return false;
    // While the drag runs the program goes on: the view or its whole window
    // may close meanwhile, and both must outlive the call.
    const Quarn::RefCountedObjPtr<IView> keepView(this);
    const Quarn::RefCountedObjPtr<IView> keepTop(GetTopLevelView());
    DragSystem::TrackingScope tracking;
    const bool taken = backEnd->BeginDragForView(this, event, drag, offset, image);
    // The press that began the drag ended inside it.
    CleanupEventSystem();
    return taken;
}

void BaseBackedView::NeedsDisplayInRect(const Quarn::CoordRect& rect, bool contentChanged) {
    // Even a hidden view's picture is out of date once its content changed.
    if (contentChanged && mEntry) mEntry->Invalidate();
    IView::NeedsDisplayInRect(rect, contentChanged);
}

ImageCacheEntry* BaseBackedView::AcquireEntry() {
    const Quarn::unistring key = GetImageCacheKey();
    if (mEntry && mEntry->GetKey() == key) return mEntry.get();
    mEntry = nullptr;
    if (ImageCacheEntry* shared = key.empty() ? nullptr : ImageCacheEntry::FindShared(key)) {
        mEntry = shared;
        return shared;
    }
    mEntry = CreateImageCacheForView();
    if (!mEntry) return nullptr;
    mEntry->ShareUnder(key);
    return mEntry.get();
}

void BaseBackedView::RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) {
    const Quarn::CoordRect bounds = GetBounds();
    if (graphics.IsPrintEnvironment() || bounds.IsEmpty()) {
        // Paper gets vectors. Views that share a picture on screen draw the
        // same there: a document holds that drawing once, by the same name
        // and size, and shows it for each of them.
        const Quarn::unistring key = bounds.IsEmpty() ? Quarn::unistring() : GetImageCacheKey();
        if (!key.empty()) {
            char size[64];
            const int written = std::snprintf(size, sizeof size, " drawn:%.17g %.17g %.17g %.17g", double(bounds.x),
                                              double(bounds.y), double(bounds.width), double(bounds.height));
            Quarn::unistring name = key;
            name += Quarn::unistring::FromUTF8(std::string_view(size, size_t(std::max(written, 0))));
            if (graphics.DrawNamed(name, [this, bounds](IGraphics& recorder) { DrawView(recorder, bounds); }))
                return;
        }
        DrawView(graphics, dirty);
        return;
    }
    ImageCacheEntry* entry = AcquireEntry();
    if (!entry) {
        DrawView(graphics, dirty);
        return;
    }
    // Drawn at the resolution it is shown at, zoom included, so that a zoomed
    // view stays sharp.
    const Quarn::CoordSize zoom = GetScaleToTopLevel();
    const double scale = GetBackingScaleFactor() * std::max(zoom.width, zoom.height);
    const int width = int(std::ceil(bounds.width * scale - 1e-9));
    const int height = int(std::ceil(bounds.height * scale - 1e-9));
    IImage* image = entry->GetImage();
    if (!image || image->GetWidth() != width || image->GetHeight() != height) {
        IImage::Ptr fresh = IImage::CreateWithSize(width, height);
        // A picture beyond the image limits is not kept: the view draws directly.
        if (!fresh) {
            DrawView(graphics, dirty);
            return;
        }
        {
            RasterGraphics backing(fresh.get(), scale);
            backing.Translate(-bounds.x, -bounds.y);
            DrawView(backing, bounds);
        }
        // Many a view draws nothing at all in some modes (a layout's backdrop
        // in browse mode); its picture is then left out of every pass.
        entry->SetImage(fresh.get(), IsTransparent(*fresh));
        image = fresh.get();
    }
    if (entry->IsBlank()) return;
    graphics.DrawImage(image, {bounds.x, bounds.y, width / scale, height / scale});
}
