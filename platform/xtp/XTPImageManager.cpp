/*
 * Holds a picture's variants for a control and makes the missing ones from the normal picture.
 * GetVariant prefers a given variant, then makes a lit or greyed one on demand and keeps it until
 * SetVariant replaces the normal picture. Holders share the object through its reference count.
 * The pixel loops work on 32-bit values with alpha in the top byte, followed by red, green and
 * blue.
 */
#include "xtp/XTPImageManager.h"

#include "basekit/ResourceModule.h"

#include <algorithm>

namespace {

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Each premultiplied pixel moved a share of the way to the warm highlight of
// a control under the pointer (as much of it as shows).
IImage::Ptr Lit(const IImage& normal, double share) {
    // An opaque black pixel at share 0.4 turns into 102, 84, 49: each highlight channel (255, 211,
    // 122) times 0.4, rounded by the added 0.5.
    constexpr uint32_t kHighlight = 0xFFD37A;
    IImage::Ptr lit = IImage::CreateWithSize(normal.GetWidth(), normal.GetHeight());
    if (!lit) return lit;
    const uint32_t* from = normal.GetBits();
    uint32_t* to = lit->GetBits();
    for (size_t i = 0; i < size_t(normal.GetWidth()) * size_t(normal.GetHeight()); ++i) {
        const uint32_t a = Channel(from[i], 24);
        uint32_t out = a << 24;
        for (int shift : {16, 8, 0}) {
            // The target is scaled by alpha because the pixels are premultiplied; the cap at alpha
            // below keeps each colour valid for that format.
            const double c = Channel(from[i], shift), target = Channel(kHighlight, shift) * a / 255.0;
            out |= uint32_t(std::min<double>(a, c + (target - c) * share + 0.5)) << shift;
        }
        to[i] = out;
    }
    return lit;
}

// Greys of the pixels' luminance at half their opacity.
IImage::Ptr Greyed(const IImage& normal) {
    IImage::Ptr grey = IImage::CreateWithSize(normal.GetWidth(), normal.GetHeight());
    if (!grey) return grey;
    const uint32_t* from = normal.GetBits();
    uint32_t* to = grey->GetBits();
    for (size_t i = 0; i < size_t(normal.GetWidth()) * size_t(normal.GetHeight()); ++i) {
        const uint32_t p = from[i];
        // Alpha is halved first, so the grey is capped at the new alpha. Opaque black gives alpha
        // 127 and grey 31, a visible dark grey; opaque white reaches the cap of 127.
        const uint32_t a = Channel(p, 24) / 2;
        const double luminance = 0.299 * Channel(p, 16) + 0.587 * Channel(p, 8) + 0.114 * Channel(p, 0);
        const uint32_t g = uint32_t(std::min<double>(a, luminance / 2 + a * 0.25));
        to[i] = a << 24 | g << 16 | g << 8 | g;
    }
    return grey;
}

} // namespace

void CXTPImageManagerIcon::SetVariant(Variant variant, IImage::Ptr image) {
    mVariants[variant] = std::move(image);
    // What was made from the normal variant goes with it.
    if (variant == kNormal)
        for (IImage::Ptr& made : mMade)
            made = IImage::Ptr();
}

// The pointer is borrowed from the icon. A pressed variant that was not given falls back to the
// normal picture. If making a variant fails, the result is null and the next request tries again.
const IImage* CXTPImageManagerIcon::GetVariant(Variant variant) const {
    if (mVariants[variant]) return mVariants[variant].get();
    const IImage* normal = mVariants[kNormal].get();
    if (!normal) return nullptr;
    if (variant == kHot) {
        if (!mMade[kHot]) mMade[kHot] = Lit(*normal, 0.4);
        return mMade[kHot].get();
    }
    if (variant == kDisabled) {
        if (!mMade[kDisabled]) mMade[kDisabled] = Greyed(*normal);
        return mMade[kDisabled].get();
    }
    return normal;
}

void CXTPImageManagerIcon::InternalRelease() {
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' earlier writes visible before the delete.
    if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

IImage::Ptr CXTPImageManagerIcon::LoadBitmapFromResource(UINT number, bool* alpha) {
    // Set before any return, so the caller's flag is defined even when no picture is found or
    // decoded.
    if (alpha) *alpha = false;
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* bytes = module ? module->Find(Quarn::ResourceModule::Kind::kImage, 0, number) : nullptr;
    if (!bytes) return {};
    IImage::Ptr image = IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size());
    if (!image) return image;
    if (alpha) {
        const uint32_t* bits = image->GetBits();
        *alpha = std::any_of(bits, bits + size_t(image->GetWidth()) * size_t(image->GetHeight()),
                             [](uint32_t p) { return (p >> 24) != 0xFF; });
    }
    return image;
}

IImage::Ptr CXTPTransparentBitmap::ConvertToIcon(const IImage* bitmap) {
    // An empty bitmap has no top-left pixel to take the key colour from.
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return {};
    IImage::Ptr icon = IImage::CreateWithSize(bitmap->GetWidth(), bitmap->GetHeight());
    if (!icon) return icon;
    const uint32_t* from = bitmap->GetBits();
    // The whole 32-bit value is compared, so a pixel of the same colour but another alpha is kept.
    const uint32_t key = from[0];
    uint32_t* to = icon->GetBits();
    for (size_t i = 0; i < size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()); ++i)
        to[i] = from[i] == key ? 0 : from[i];
    return icon;
}
