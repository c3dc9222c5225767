#include "layout/render/FieldBitmapCache.h"

#include "docwindow/host/TopLevelViewWin32.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/IView.h"
#include "viewkit/RasterGraphics.h"

#include <cmath>
#include <vector>

using Quarn::CoordRect;

namespace {

// Plain and process-wide: everything here runs on the UI thread.
uint64_t sUseCounter = 0;
int sRenderDepth = 0;
IView* sRenderingView = nullptr;

template <typename T> int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareColors(const igColor& a, const igColor& b) {
    if (int c = CompareValues(a.red, b.red)) return c;
    if (int c = CompareValues(a.green, b.green)) return c;
    if (int c = CompareValues(a.blue, b.blue)) return c;
    return CompareValues(a.alpha, b.alpha);
}

} // namespace

int FieldBitmapKey::Compare(const FieldBitmapKey& other) const {
    if (int c = objectKey.Compare(other.objectKey)) return c;
    if (int c = CompareValues(contentHash, other.contentHash)) return c;
    if (int c = CompareValues(stateWord, other.stateWord)) return c;
    if (int c = CompareValues(width, other.width)) return c;
    if (int c = CompareValues(height, other.height)) return c;
    if (int c = CompareValues(renderScale, other.renderScale)) return c;
    if (int c = CompareValues(pixelRatio, other.pixelRatio)) return c;
    if (int c = CompareColors(firstColor, other.firstColor)) return c;
    if (int c = CompareColors(secondColor, other.secondColor)) return c;
    return CompareValues(flagWord, other.flagWord);
}

void FieldBitmapEntry::StampDrawn() {
    useStamp = ++sUseCounter;
}

// Entries still held by views go too: views do not outlive their window's manager.
FieldBitmapCache::~FieldBitmapCache() {
    PurgeIdle();
    for (auto& [key, entry] : mEntries)
        delete entry;
}

FieldBitmapEntry* FieldBitmapCache::Find(const FieldBitmapKey& key) const {
    const auto found = mEntries.find(key);
    return found == mEntries.end() ? nullptr : found->second;
}

FieldBitmapEntry* FieldBitmapCache::Acquire(IView& view, const FieldBitmapKey& key, const IGraphics* under) {
    if (FieldBitmapEntry* entry = Find(key)) {
        // The caller's reference comes first, so that making room while
        // rendering cannot purge the entry as idle.
        if (entry->IsKept() && entry->refCount == 1 && mIdleCount > 0) --mIdleCount;
        ++entry->refCount;
        if (entry->IsEvicted()) {
            if (GetFreeBytes() >= entry->neededBytes) Render(*entry, view, kNoEviction, under);
        } else if (!entry->IsRendered()) {
            Render(*entry, view, kEvictAsNeeded, under);
        }
        return entry;
    }

    const CoordRect bounds = view.GetBounds();
    const int64_t w = int64_t(bounds.width);
    const int64_t h = int64_t(bounds.height);
    if ((w + 5) * (h + 5) * 4 > kEntryLimitBytes) return nullptr;

    auto* entry = new FieldBitmapEntry;
    entry->key = key;
    entry->cache = this;
    Render(*entry, view, kEvictAsNeeded, under);
    if (!entry->IsRendered()) {
        mTotalBytes -= entry->chargedBytes;
        delete entry;
        return nullptr;
    }
    const auto [kept, inserted] = mEntries.emplace(key, entry);
    if (!inserted) {
        // A view drawn into this picture had the same key and made its entry
        // first (empty portal rows look alike): share that one, or this
        // entry would be held by the view yet owned by no one.
        DropImage(*entry);
        delete entry;
        FieldBitmapEntry* shared = kept->second;
        if (shared->IsKept() && shared->refCount == 1 && mIdleCount > 0) --mIdleCount;
        ++shared->refCount;
        return shared;
    }
    entry->flags |= FieldBitmapEntry::kKept;
    entry->refCount = 2;
    return entry;
}

void FieldBitmapCache::ReleaseEntry(FieldBitmapEntry* entry) {
    if (!entry || entry->refCount == 0) return;
    --entry->refCount;
    if (entry->refCount == 1 && entry->IsKept()) ++mIdleCount;
    if (entry->refCount > 0) return;
    if (entry->IsKept() && mIdleCount > 0) --mIdleCount;
    const auto found = mEntries.find(entry->key);
    if (found != mEntries.end() && found->second == entry) mEntries.erase(found);
    DropImage(*entry);
    delete entry;
}

CoordRect FieldBitmapCache::GetEntryRect(FieldBitmapEntry& entry, IView& view) {
    if (!entry.IsRendered()) {
        if (!entry.IsEvicted())
            Render(entry, view, kEvictOne);
        else if (GetFreeBytes() >= entry.neededBytes)
            Render(entry, view, kNoEviction);
    }
    return entry.rect;
}

bool FieldBitmapCache::EnsureRoom(int64_t bytes, RoomMode mode) {
    if (GetFreeBytes() >= bytes || mode == kNoEviction) return GetFreeBytes() >= bytes;
    PurgeIdle();
    if (mode == kEvictOne) {
        if (FieldBitmapEntry* oldest = OldestRenderedEntry()) Evict(*oldest);
        return GetFreeBytes() >= bytes;
    }
    while (GetFreeBytes() < bytes) {
        FieldBitmapEntry* oldest = OldestRenderedEntry();
        if (!oldest) break;
        Evict(*oldest);
    }
    return GetFreeBytes() >= bytes;
}

void FieldBitmapCache::PurgeIdle() {
    if (mIdleCount == 0) return;
    std::vector<FieldBitmapEntry*> idle;
    for (const auto& [key, entry] : mEntries)
        if (entry->IsKept() && entry->refCount == 1) idle.push_back(entry);
    for (FieldBitmapEntry* entry : idle)
        ReleaseEntry(entry);
    mIdleCount = 0;
}

void FieldBitmapCache::Evict(FieldBitmapEntry& entry) {
    entry.flags = (entry.flags & ~FieldBitmapEntry::kRendered) | FieldBitmapEntry::kEvicted;
    DropImage(entry);
}

void FieldBitmapCache::InvalidateObject(const Quarn::KTAbstractKey& objectKey) {
    mInvalidateKey = objectKey;
    for (auto& [key, entry] : mEntries)
        if (key.objectKey == objectKey) entry->flags &= ~FieldBitmapEntry::kRendered;
}

void FieldBitmapCache::InvalidateAll() {
    for (auto& [key, entry] : mEntries)
        entry->flags &= ~FieldBitmapEntry::kRendered;
}

bool FieldBitmapCache::IsRendering() {
    return sRenderDepth > 0;
}

IView* FieldBitmapCache::GetRenderingView() {
    return sRenderingView;
}

double FieldBitmapCache::GetPixelRatio(IView& view) {
    IView* top = view.GetTopLevelView();
    if (!top) return 1;
    if (auto* host = dynamic_cast<TopLevelViewWin32*>(top)) return host->GetPhysicalToLogicalPixelRatio();
    return top->GetBackingScaleFactor();
}

void FieldBitmapCache::DropImage(FieldBitmapEntry& entry) {
    mTotalBytes -= entry.chargedBytes;
    entry.chargedBytes = 0;
    entry.image = nullptr;
}

FieldBitmapEntry* FieldBitmapCache::OldestRenderedEntry() const {
    FieldBitmapEntry* oldest = nullptr;
    for (const auto& [key, entry] : mEntries) {
        if (entry->IsEvicted()) continue;
        if (!oldest || entry->useStamp < oldest->useStamp) oldest = entry;
    }
    return oldest;
}

bool FieldBitmapCache::GetPictureRect(IView& view, double renderScale, CoordRect& rect) {
    CoordRect visible;
    if (!view.IsVisibleInHierarchy() || !view.GetVisibleBounds_Accurate(visible) || visible.IsEmpty()) return false;
    // Whole units at the rendering scale, so that the picture's pixels line up.
    const double scale = renderScale > 0 ? renderScale : 1.0;
    const double left = std::floor(visible.x * scale);
    const double topEdge = std::floor(visible.y * scale);
    const double right = std::ceil(visible.Right() * scale);
    const double bottom = std::ceil(visible.Bottom() * scale);
    rect = {left / scale, topEdge / scale, (right - left) / scale, (bottom - topEdge) / scale};
    return true;
}

void FieldBitmapCache::Render(FieldBitmapEntry& entry, IView& view, RoomMode mode, const IGraphics* under) {
    CoordRect rect;
    if (!GetPictureRect(view, entry.key.renderScale, rect)) return;
    IView* top = view.GetTopLevelView();
    if (!top) return;

    const double r = GetPixelRatio(view);
    // The picture holds the view as the window shows it: a zoomed layout
    // shows it larger than its own units, and the picture has that many pixels.
    const CoordRect inTop = view.GetBoundingRectOfRectInTermsOfView(rect, nullptr);
    const int pixelWidth = int(std::ceil(inTop.width * r - 1e-9));
    const int pixelHeight = int(std::ceil(inTop.height * r - 1e-9));
    if (pixelWidth <= 0 || pixelHeight <= 0 || inTop.width <= 0 || inTop.height <= 0) return;
    entry.neededBytes = int64_t(pixelWidth) * 4 * pixelHeight;

    DropImage(entry);
    if (!EnsureRoom(entry.neededBytes, mode)) {
        Evict(entry);
        return;
    }

    IImage::Ptr image = IImage::CreateWithSize(pixelWidth, pixelHeight);
    if (!image) {
        Evict(entry);
        return;
    }
    entry.rect = rect;
    // Drawn in the window's pass, the window under the view is already in the
    // pass's target, drawn by this very pass: its pixels are taken from there
    // and only the view and what lies above it are drawn.
    const auto* pass = dynamic_cast<const RasterGraphics*>(under);
    const bool taken = pass && sRenderDepth == 0 && !pass->IsPrintEnvironment() && !pass->IsMonochrome() &&
                       ITopLevelViewBackEnd::IsDrawingWholeNow(view, rect, *pass) &&
                       pass->CopyOpaquePixelsUnder(rect, *image);
    // Whether the drawing reached the view (always, drawing the whole window).
    const auto draw = [&](IImage& target, bool fromView) {
        RasterGraphics graphics(&target);
        // The window's area of the view fills the picture exactly, whole
        // pixels or not, as the picture is drawn back over the view.
        const double sx = pixelWidth / double(inTop.width), sy = pixelHeight / double(inTop.height);
        graphics.Scale(sx, sy);
        graphics.Translate(-inTop.x, -inTop.y);
        graphics.ClipToRect(inTop);
        // The view stands for its descendants on screen; here they draw themselves.
        const uint32_t excluded = view.GetDescendentsExcludedFromRenderByUserFlags();
        view.SetDescendentsExcludedFromRenderByUserFlags(0);
        IView* outer = sRenderingView;
        sRenderingView = &view;
        ++sRenderDepth;
        bool reached = true;
        if (fromView)
            reached = DrawViewTreeFrom(*top, graphics, inTop, view);
        else
            top->Draw(graphics, inTop);
        --sRenderDepth;
        sRenderingView = outer;
        view.SetDescendentsExcludedFromRenderByUserFlags(excluded);
        return reached;
    };
    if (!draw(*image, taken)) {
        // What lies above the view was drawn without the view: drawn whole
        // instead, as the window is drawn anywhere else.
        image = IImage::CreateWithSize(pixelWidth, pixelHeight);
        if (!image) {
            Evict(entry);
            return;
        }
        draw(*image, false);
    }

    entry.image = image;
    mTotalBytes += entry.neededBytes;
    entry.chargedBytes = entry.neededBytes;
    entry.flags = (entry.flags & ~FieldBitmapEntry::kEvicted) | FieldBitmapEntry::kRendered;
}
