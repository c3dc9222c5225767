/*
 * Reads a PNG's leading chunks from memory through libpng, without decoding pixels, and turns the
 * stated pixel density into dots per inch.
 */
#include "viewkit/PNGResolution.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct PNGResolutionSource {
    const unsigned char* bytes;
    size_t length;
    size_t offset;
};

void ReadPNGResolutionBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PNGResolutionSource*>(png_get_io_ptr(png));
    // `offset` never passes `length`, so the subtraction cannot wrap; png_error does not return
    // but jumps to the reader's setjmp.
    if (count > source->length - source->offset) png_error(png, "the PNG ends early");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

} // namespace

bool ReadPNGResolution(const void* bytes, size_t length, double& horizontalDPI, double& verticalDPI) {
    if (!bytes || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PNGResolutionSource source{static_cast<const unsigned char*>(bytes), length, 0};
    bool found = false;
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // A libpng failure comes back here with a non-zero value and skips the block, leaving `found`
    // false; both paths then reach the one destroy call.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, ReadPNGResolutionBytes);
        png_read_info(png, info);
        // With an unknown unit, pHYs gives only the pixels' aspect ratio.
        found = png_get_pHYs(png, info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!found) return false;
    constexpr double kMetresPerInch = 0.0254;
    // Pixels per metre times metres per inch: 2835 gives about 72.01.
    horizontalDPI = double(x) * kMetresPerInch;
    verticalDPI = double(y) * kMetresPerInch;
    return true;
}
