#pragma once

// The toolkit's images: one picture in the variants a control shows it in
// (normal, pressed, hot, disabled), shared by reference count, and the
// loading of a numbered bitmap of the resource module.

#include "viewkit/IImage.h"
#include "win/WinTypes.h"

#include <atomic>

class CXTPImageManagerIcon {
public:
    enum Variant : int { kNormal = 0, kPressed = 1, kHot = 2, kDisabled = 3 };

    /// A new image starts with one reference, its maker's.
    CXTPImageManagerIcon(int width, int height) : mWidth(width), mHeight(height) {}
    CXTPImageManagerIcon(const CXTPImageManagerIcon&) = delete;
    CXTPImageManagerIcon& operator=(const CXTPImageManagerIcon&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    void SetVariant(Variant variant, IImage::Ptr image);
    /// The variant as given; a hot variant not given is the normal one lit
    /// with a warm highlight, a disabled one the normal one greyed and faded. Each
    /// made variant is made once, on its first request. None without a normal variant.
    const IImage* GetVariant(Variant variant) const;
    bool HasVariant(Variant variant) const { return bool(mVariants[variant]); }

    /// One more holder; the increment is atomic.
    void InternalAddRef() { mReferences.fetch_add(1, std::memory_order_relaxed); }
    /// One holder fewer; the last one deletes the image.
    void InternalRelease();
    long GetReferenceCount() const { return mReferences.load(std::memory_order_relaxed); }

    /// The module's picture of that number (straight from its PNG); none when
    /// the module has no picture of that number. `alpha` tells whether any of
    /// its pixels is less than opaque.
    static IImage::Ptr LoadBitmapFromResource(UINT number, bool* alpha);

private:
    ~CXTPImageManagerIcon() = default;

    int mWidth;
    int mHeight;
    IImage::Ptr mVariants[4];
    // The hot and disabled variants made from the normal one.
    mutable IImage::Ptr mMade[4];
    std::atomic<long> mReferences{1};
};

/// A bitmap without an alpha channel as an image: the colour of its top-left
/// pixel is transparent throughout.
class CXTPTransparentBitmap {
public:
    static IImage::Ptr ConvertToIcon(const IImage* bitmap);
};
