#include "viewkit/IImage.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <mutex>

namespace {

uint8_t Premultiply(uint8_t channel, uint8_t alpha) {
    return uint8_t((channel * alpha + 127) / 255);
}

uint8_t Unpremultiply(uint8_t channel, uint8_t alpha) {
    if (alpha == 0) return 0;
    return uint8_t(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

// A pixel of straight alpha as 0xAARRGGBB, premultiplied.
uint32_t PremultiplyARGB(uint32_t p) {
    const uint8_t a = uint8_t(p >> 24);
    if (a == 255) return p;
    return uint32_t(a) << 24 | uint32_t(Premultiply(uint8_t(p >> 16), a)) << 16 |
           uint32_t(Premultiply(uint8_t(p >> 8), a)) << 8 | Premultiply(uint8_t(p), a);
}

void ToRGBA(uint32_t pixel, uint8_t* p) {
    const uint8_t a = uint8_t(pixel >> 24);
    p[0] = Unpremultiply(uint8_t(pixel >> 16), a);
    p[1] = Unpremultiply(uint8_t(pixel >> 8), a);
    p[2] = Unpremultiply(uint8_t(pixel), a);
    p[3] = a;
}

bool SizeAllowed(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= IImage::kMaxSide && height <= IImage::kMaxSide &&
           width * height <= IImage::kMaxPixels;
}

} // namespace

IImage::IImage(int width, int height)
    : mWidth(width), mHeight(height),
      // Never a null buffer, so that a drawing surface can always be made over it.
      // Many a view's picture receives nothing, or is covered whole by its first
      // fill: the zeros are written when they are first needed.
      mPixels(std::make_unique_for_overwrite<uint32_t[]>(std::max<size_t>(1, size_t(width) * size_t(height)))) {}

void IImage::PrepareForDrawing(bool overwritesAll) {
    if (mWritten) return;
    mWritten = true;
    if (!overwritesAll) std::fill_n(mPixels.get(), std::max<size_t>(1, size_t(mWidth) * size_t(mHeight)), 0u);
}

IImage::Ptr IImage::CreateWithSize(int width, int height) {
    if (!SizeAllowed(width, height)) return {};
    return Ptr(new IImage(width, height));
}

IImage::Ptr IImage::CreateFromEncodedRawBits(const void* bytes, size_t length) {
    if (!bytes || length == 0) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // The simplified reader reports every failure (truncation, bad checksums,
    // garbage) as a zero result and never prints or jumps out of this frame.
    if (!png_image_begin_read_from_memory(&png, bytes, length)) return {};
    if (png.width == 0 || png.height == 0 || !SizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return {};
    }
    // The rows are read straight into the picture's own memory, in the byte
    // order that makes each pixel one 0xAARRGGBB value, and premultiplied in
    // place: a picture costs its pixels once, and a stream that ends early
    // costs only the rows it held (memory nothing wrote is never touched).
    png.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    Ptr image(new IImage(int(png.width), int(png.height)));
    if (!png_image_finish_read(&png, nullptr, image->mPixels.get(), 0, nullptr)) return {};
    image->PrepareForDrawing(true);
    for (size_t i = 0; i < size_t(png.width) * png.height; ++i)
        image->mPixels[i] = PremultiplyARGB(image->mPixels[i]);
    return image;
}

uint32_t IImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !mWritten) return 0;
    return mPixels[size_t(y) * mWidth + x];
}

void IImage::SetPixel(int x, int y, uint32_t premultipliedARGB) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    PrepareForDrawing();
    mPixels[size_t(y) * mWidth + x] = premultipliedARGB;
}

std::vector<uint8_t> IImage::EncodePNG() const {
    if (mWidth <= 0 || mHeight <= 0) return {};
    std::vector<uint8_t> rgba(size_t(mWidth) * mHeight * 4);
    const uint32_t* pixels = GetBits();
    for (size_t i = 0; i < size_t(mWidth) * mHeight; ++i)
        ToRGBA(pixels[i], &rgba[i * 4]);

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(mWidth);
    png.height = png_uint_32(mHeight);
    png.format = PNG_FORMAT_RGBA;
    // Asking the writer for the size first would compress the picture twice:
    // it is written once into room for the largest PNG it can make.
    std::vector<uint8_t> encoded(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = encoded.size();
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    encoded.resize(size);
    return encoded;
}

int GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(double radius) {
    if (!(radius > 0)) return 0;
    // No image is wider than kMaxSide, so a wider margin could never be made; the cap
    // also keeps a damaged radius from overflowing the conversion.
    return int(std::min(std::ceil(1.5 * radius), double(IImage::kMaxSide)));
}

namespace {

// The latest blurs, the newest last: windows show the same shadows again each
// time they are opened or rebuilt, and a picture compared costs far less than
// one blurred.
struct Blurred {
    int width;
    int height;
    double radius;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
};
constexpr size_t kRememberedPixels = size_t(1) << 20;
std::mutex sBlurredLock;
std::deque<Blurred> sBlurred;
size_t sBlurredPixels = 0;

bool RecallBlur(IImage& image, double radius) {
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    const std::lock_guard<std::mutex> lock(sBlurredLock);
    for (auto it = sBlurred.rbegin(); it != sBlurred.rend(); ++it) {
        if (it->width != image.GetWidth() || it->height != image.GetHeight() || it->radius != radius ||
            !std::equal(it->before.begin(), it->before.end(), image.GetBits()))
            continue;
        std::copy_n(it->after.data(), count, image.GetBits());
        return true;
    }
    return false;
}

void RememberBlur(std::vector<uint32_t> before, const IImage& image, double radius) {
    const size_t count = before.size();
    if (count > kRememberedPixels / 4) return;
    const std::lock_guard<std::mutex> lock(sBlurredLock);
    sBlurred.push_back({image.GetWidth(), image.GetHeight(), radius, std::move(before),
                        std::vector<uint32_t>(image.GetBits(), image.GetBits() + count)});
    sBlurredPixels += count;
    while (sBlurredPixels > kRememberedPixels) {
        sBlurredPixels -= sBlurred.front().before.size();
        sBlurred.pop_front();
    }
}

void Blur(IImage& image, double radius, int padding);

} // namespace

void BlurImageWithCSSGaussianBlur(IImage& image, double radius) {
    const int padding = GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(radius);
    const int width = image.GetWidth(), height = image.GetHeight();
    if (padding == 0 || width == 0 || height == 0) return;
    if (RecallBlur(image, radius)) return;
    std::vector<uint32_t> before(image.GetBits(), image.GetBits() + size_t(width) * size_t(height));
    Blur(image, radius, padding);
    RememberBlur(std::move(before), image, radius);
}

namespace {

void Blur(IImage& image, double radius, int padding) {
    const int width = image.GetWidth(), height = image.GetHeight();
    const double sigma = radius / 2;
    const auto weight = [sigma](int i) { return std::exp(-double(i) * i / (2 * sigma * sigma)); };
    double sum = 0;
    for (int i = -padding; i <= padding; ++i)
        sum += weight(i);
    // Beyond the image's own size the kernel only meets transparent pixels, so only
    // that much of it is kept, weighted as the whole kernel.
    const int reach = std::min(padding, std::max(width, height));
    std::vector<double> kernel(size_t(2 * reach + 1));
    for (int i = -reach; i <= reach; ++i)
        kernel[size_t(i + reach)] = weight(i) / sum;

    // Premultiplied channels blur independently; outside the image is transparent.
    using Channels = std::array<double, 4>;
    const size_t count = size_t(width) * height;
    std::vector<Channels> planes(count);
    uint32_t* bits = image.GetBits();
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            planes[i][size_t(c)] = (bits[i] >> (24 - 8 * c)) & 0xFF;

    // Each source pixel is spread over the outputs within reach, the sources
    // taken in ascending order: every output still sums its taps nearest the
    // start first, as a gather over the kernel would, so the sums are the
    // same to the last bit; transparent sources add exactly nothing and are
    // passed over, and that is most of a shadow's margin.
    const auto isClear = [](const Channels& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0; };
    const auto spread = [&](const Channels& source, double weight, Channels& target) {
        for (size_t c = 0; c < 4; ++c)
            target[c] += source[c] * weight;
    };
    std::vector<Channels> pass(count);
    for (int y = 0; y < height; ++y) {
        const Channels* from = &planes[size_t(y) * width];
        Channels* to = &pass[size_t(y) * width];
        if (y > 0 && std::equal(from, from + width, from - width)) {
            // A row like the one above blurs to the same row.
            std::copy_n(to - width, width, to);
            continue;
        }
        for (int sx = 0; sx < width; ++sx) {
            if (isClear(from[sx])) continue;
            for (int x = std::max(0, sx - reach), last = std::min(width - 1, sx + reach); x <= last; ++x)
                spread(from[sx], kernel[size_t(sx - x + reach)], to[x]);
        }
    }
    std::fill(planes.begin(), planes.end(), Channels{});
    const auto at = [width](int x, int y) { return size_t(y) * size_t(width) + size_t(x); };
    for (int x = 0; x < width; ++x) {
        bool likeTheLeft = x > 0;
        for (int y = 0; likeTheLeft && y < height; ++y)
            likeTheLeft = pass[at(x, y)] == pass[at(x - 1, y)];
        if (likeTheLeft) {
            // A column like the one to its left blurs to the same column.
            for (int y = 0; y < height; ++y)
                planes[at(x, y)] = planes[at(x - 1, y)];
            continue;
        }
        for (int sy = 0; sy < height; ++sy) {
            const Channels& source = pass[at(x, sy)];
            if (isClear(source)) continue;
            for (int y = std::max(0, sy - reach), last = std::min(height - 1, sy + reach); y <= last; ++y)
                spread(source, kernel[size_t(sy - y + reach)], planes[at(x, y)]);
        }
    }

    // Rounds half away from zero as std::lround does, for the non-negative
    // sums here, without its call per channel; negatives come out at most 0
    // and are clamped to 0 either way.
    const auto nearest = [](double v) {
        auto whole = static_cast<long>(v);
        if (v - double(whole) >= 0.5) ++whole;
        return whole;
    };
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && planes[i] == planes[i - 1]) {
            bits[i] = bits[i - 1];
            continue;
        }
        uint32_t pixel = 0;
        const auto alpha = uint32_t(std::clamp(nearest(planes[i][0]), 0L, 255L));
        pixel |= alpha << 24;
        for (int c = 1; c < 4; ++c) {
            // Rounding must not leave a colour channel above its alpha.
            const auto v = uint32_t(std::clamp(nearest(planes[i][size_t(c)]), 0L, long(alpha)));
            pixel |= v << (24 - 8 * c);
        }
        bits[i] = pixel;
    }
}

} // namespace
