#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <map>

class IView;
class FieldBitmapCache;

/// What a field view's finished picture depends on. The drawing view composes
/// it; the cache only orders and copies it. Keys order field by field in the
/// order declared, each field by its own order (the words unsigned, the colours
/// component by component).
struct FieldBitmapKey {
    /// The render flags the key carries to the render context.
    static constexpr uint32_t kRenderFlagsMask = 0x000FF000;
    static constexpr int kRenderFlagsShift = 12;

    Quarn::KTSerialKey<9> objectKey;
    /// What the picture shows of the data (a hash of the text and whether it is
    /// the placeholder): the rows of a list, and a field whose value changed,
    /// show one object with other data and must not share its picture.
    uint64_t contentHash{0};
    uint32_t stateWord{0};
    /// The view's size times the window's scale factor.
    double width{0};
    double height{0};
    /// Multiplies the visible rectangle when rendering; 1 from the field views.
    double renderScale{1.0};
    /// The screen's device pixels per view unit.
    double pixelRatio{1.0};
    igColor firstColor{0, 0, 0, 0};
    igColor secondColor{0, 0, 0, 0};
    /// Bits 12-19 are the render flags.
    uint32_t flagWord{0};

    uint32_t GetRenderFlags() const { return (flagWord & kRenderFlagsMask) >> kRenderFlagsShift; }

    /// Negative, 0 or positive as this key orders before, with or after the other.
    int Compare(const FieldBitmapKey& other) const;
    bool operator<(const FieldBitmapKey& other) const { return Compare(other) < 0; }
    bool operator==(const FieldBitmapKey& other) const { return Compare(other) == 0; }
};
using FieldBitmapCacheKey = FieldBitmapKey;

/// One cached picture and its holders: the cache keeps one reference while it
/// keeps the entry, each view drawing from it one more.
struct FieldBitmapEntry {
    static constexpr uint32_t kRendered = 0x1;
    static constexpr uint32_t kEvicted = 0x2;
    static constexpr uint32_t kKept = 0x4;

    /// In the coordinates of the view that rendered it.
    Quarn::CoordRect rect;
    IImage::Ptr image;
    uint32_t refCount{0};
    int64_t chargedBytes{0};
    int64_t neededBytes{0};
    /// Of the last drawing from the entry; 0 until first drawn.
    uint64_t useStamp{0};
    FieldBitmapKey key;
    FieldBitmapCache* cache{nullptr};
    uint32_t flags{0};

    bool IsRendered() const { return flags & kRendered; }
    bool IsEvicted() const { return flags & kEvicted; }
    bool IsKept() const { return flags & kKept; }
    /// Ready to draw from: rendered and holding its picture.
    bool IsReady() const { return IsRendered() && image; }
    /// A view draws from the entry: stamps it with the next value of the
    /// process-wide use counter, so that eviction takes the oldest drawing first.
    void StampDrawn();
};

/// The pictures of field views, shared between views that ask for the same
/// key, under one memory budget per window. A view that cannot be cached (too
/// large, not visible, no room) draws itself directly.
class FieldBitmapCache {
public:
    static constexpr int64_t kBudgetBytes = 0x2000000;
    /// (w + 5) x (h + 5) x 4 above this refuses a new entry.
    static constexpr int64_t kEntryLimitBytes = 0x50000;

    /// How Render makes room: 0 only if there is room already, 1 evict at most
    /// one entry, 2 evict as many as needed.
    enum RoomMode : int32_t { kNoEviction = 0, kEvictOne = 1, kEvictAsNeeded = 2 };

    FieldBitmapCache() = default;
    ~FieldBitmapCache();
    FieldBitmapCache(const FieldBitmapCache&) = delete;
    FieldBitmapCache& operator=(const FieldBitmapCache&) = delete;

    /// An entry with one more reference for the caller; null when the view is
    /// too large or its picture cannot be made.
    /// `under` is the graphics the view is being drawn with, if any.
    FieldBitmapEntry* Acquire(IView& view, const FieldBitmapKey& key, const IGraphics* under = nullptr);
    void ReleaseEntry(FieldBitmapEntry* entry);
    /// Renders the entry again when it is stale and there is room; its rectangle.
    Quarn::CoordRect GetEntryRect(FieldBitmapEntry& entry, IView& view);
    /// Renders the view's visible part into the entry's picture. `under` is
    /// the graphics the view is being drawn with now, if any: where it is the
    /// window's pass, what lies under the view is taken from it.
    void Render(FieldBitmapEntry& entry, IView& view, RoomMode mode, const IGraphics* under = nullptr);

    /// Whether the free budget is now at least `bytes`.
    bool EnsureRoom(int64_t bytes, RoomMode mode);
    /// Lets go of every entry that only the cache still holds.
    void PurgeIdle();
    /// Drops the entry's picture; the entry and its holders stay.
    void Evict(FieldBitmapEntry& entry);
    /// The object's entries render again when next used.
    void InvalidateObject(const Quarn::KTAbstractKey& objectKey);
    void InvalidateAll();

    int64_t GetTotalBytes() const { return mTotalBytes; }
    int64_t GetFreeBytes() const { return kBudgetBytes - mTotalBytes; }
    uint32_t GetIdleCount() const { return mIdleCount; }
    size_t GetEntryCount() const { return mEntries.size(); }
    /// The entry kept under the key; null.
    FieldBitmapEntry* Find(const FieldBitmapKey& key) const;
    const Quarn::KTSerialKey<9>& GetInvalidateKey() const { return mInvalidateKey; }

    /// The part of the view a picture at `renderScale` holds (its visible
    /// part, out to whole units at that scale); false when none shows.
    static bool GetPictureRect(IView& view, double renderScale, Quarn::CoordRect& rect);
    /// Device pixels per view unit of the screen the view shows on.
    static double GetPixelRatio(IView& view);
    /// Whether a field's picture is being drawn now, in any window.
    static bool IsRendering();
    /// The view whose picture is being drawn now (the innermost); null.
    static IView* GetRenderingView();

private:
    void DropImage(FieldBitmapEntry& entry);
    /// The least recently drawn entry that still holds a picture; null.
    FieldBitmapEntry* OldestRenderedEntry() const;

    std::map<FieldBitmapKey, FieldBitmapEntry*> mEntries;
    int64_t mTotalBytes{0};
    uint32_t mIdleCount{0};
    Quarn::KTSerialKey<9> mInvalidateKey;
};
