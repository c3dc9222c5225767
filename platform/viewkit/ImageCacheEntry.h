#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "viewkit/IImage.h"

/// The picture a backed view draws itself into, and the views that share it.
/// An entry made under a non-empty key is found again by every view that
/// answers that key, for as long as one of them holds it: the table of shared
/// entries is process-wide and forgets an entry with its last holder. Callers
/// make keys unique to what they show (window, layout, object, state).
class ImageCacheEntry : public Quarn::RefCountedObj {
public:
    using Ptr = Quarn::RefCountedObjPtr<ImageCacheEntry>;

    ImageCacheEntry() = default;
    ~ImageCacheEntry() override;
    ImageCacheEntry(const ImageCacheEntry&) = delete;
    ImageCacheEntry& operator=(const ImageCacheEntry&) = delete;

    /// The shared entry of the key, or null.
    static ImageCacheEntry* FindShared(const Quarn::unistring& key);
    /// Makes the entry the shared one of the key, unless the key is empty or
    /// another entry already has it (the entry then stays private).
    void ShareUnder(const Quarn::unistring& key);
    const Quarn::unistring& GetKey() const { return mKey; }

    /// The picture, when it is still current; null after Invalidate.
    IImage* GetImage() const { return mValid ? mImage.get() : nullptr; }
    /// `blank`: the picture is transparent throughout, so drawing it changes nothing.
    void SetImage(IImage* image, bool blank = false) {
        mImage = image;
        mValid = image != nullptr;
        mBlank = mValid && blank;
    }
    bool IsBlank() const { return mValid && mBlank; }
    void Invalidate() { mValid = false; }

private:
    Quarn::unistring mKey;
    IImage::Ptr mImage;
    bool mValid{false};
    bool mBlank{false};
};
