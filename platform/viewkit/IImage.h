#pragma once

#include "basekit/RefCountedObj.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// A picture of whole pixels, reference counted. Each pixel is one 32-bit value
/// 0xAARRGGBB with the colour premultiplied by alpha, the layout the raster
/// backend paints into, so an image can be drawn and drawn into without copies.
/// Encoded pictures are PNG (8 bits per channel, straight alpha).
class IImage : public Quarn::RefCountedObj {
public:
    using Ptr = Quarn::RefCountedObjPtr<IImage>;

    /// Larger sides are refused, so that a damaged header cannot ask for gigabytes.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    /// A transparent image; null for a negative or oversized size. A side may be
    /// 0 (an empty image draws nothing and does not encode). Its memory is
    /// cleared only when something first reads or writes the pixels.
    static Ptr CreateWithSize(int width, int height);
    /// Decodes a PNG; null when the bytes are not a whole, valid PNG within the size limits.
    static Ptr CreateFromEncodedRawBits(const void* bytes, size_t length);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    /// 0 outside the image.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t premultipliedARGB);
    /// Rows of GetWidth() pixels, top first, without padding.
    uint32_t* GetBits() {
        PrepareForDrawing();
        return mPixels.get();
    }
    const uint32_t* GetBits() const {
        const_cast<IImage*>(this)->PrepareForDrawing();
        return mPixels.get();
    }

    /// False while nothing has read or written the pixels since the image was
    /// made: it is wholly transparent then, though its memory was not cleared.
    bool IsWritten() const { return mWritten; }
    /// The pixels' memory as it stands, uncleared while IsWritten is false: for
    /// a drawing surface made over the image, which calls PrepareForDrawing
    /// before every step that paints.
    uint32_t* GetStorage() { return mPixels.get(); }
    /// Clears the memory if nothing wrote it yet; `overwritesAll` says that the
    /// caller's next step sets every pixel without reading it (an opaque fill
    /// over the whole image), so that clearing it first would be wasted.
    void PrepareForDrawing(bool overwritesAll = false);

    /// The picture as PNG; empty when the image is empty or encoding fails.
    std::vector<uint8_t> EncodePNG() const;

private:
    IImage(int width, int height);

    int mWidth{0};
    int mHeight{0};
    bool mWritten{false};
    std::unique_ptr<uint32_t[]> mPixels;
};

/// The margin on every side that an image blurred as by a CSS blur of `radius`
/// needs around its content. A CSS blur radius r is a Gaussian with standard
/// deviation r / 2, and three standard deviations hold all but a trace of it,
/// so the margin is ceil(1.5 r); 0 for no blur.
int GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(double radius);

/// Blurs the image in place as a CSS blur of `radius` (a Gaussian of standard
/// deviation radius / 2, cut at the padding above). Content nearer the edge
/// than that padding loses the part of its blur that falls outside.
void BlurImageWithCSSGaussianBlur(IImage& image, double radius);
