#include "viewkit/PictureCodecs.h"
#include "basekit/StreamTypes.h"

#include "basekit/PictureHeader.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::QuadChar;

namespace {

bool SizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= IImage::kMaxSide && height <= IImage::kMaxSide &&
           width * height <= IImage::kMaxPixels;
}

uint32_t Premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
    return a << 24 | (r * a + 127) / 255 << 16 | (g * a + 127) / 255 << 8 | (b * a + 127) / 255;
}

// A little-endian number of up to 4 bytes; 0 when the bytes are not all held
// (the offset, read from the picture, is weighed in 64 bits).
uint32_t LE(std::span<const uint8_t> b, uint64_t at, size_t n) {
    if (at > b.size() || n > b.size() - at) return 0;
    uint32_t v = 0;
    for (size_t i = n; i-- > 0;) v = v << 8 | b[size_t(at) + i];
    return v;
}

// JPEG ------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
/// A warning means damaged data (a file cut short, a corrupt segment): the
/// picture is not whole, and a picture here decodes whole or not at all.
void JpegQuiet(j_common_ptr info, int level) {
    if (level < 0) JpegFail(info);
}
void JpegNoOutput(j_common_ptr) {}

bool ReadJPEGDensity(std::span<const uint8_t> bytes, double& horizontalDPI, double& verticalDPI) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    error.manager.output_message = JpegNoOutput;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    // Unit 0 states only the pixels' aspect ratio; 1 dots per inch, 2 per centimetre.
    constexpr double kCentimetresPerInch = 2.54;
    const double perUnit = info.density_unit == 1 ? 1.0 : info.density_unit == 2 ? kCentimetresPerInch : 0.0;
    const bool stated = read && info.saw_JFIF_marker && perUnit > 0 && info.X_density > 0 && info.Y_density > 0;
    if (stated) {
        horizontalDPI = double(info.X_density) * perUnit;
        verticalDPI = double(info.Y_density) * perUnit;
    }
    jpeg_destroy_decompress(&info);
    return stated;
}

IImage::Ptr DecodeJPEG(std::span<const uint8_t> bytes) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    error.manager.output_message = JpegNoOutput;
    // Declared before the jump point, so that a failure releases them: a jump
    // from inside the library passes over the destructors of anything made after it.
    IImage::Ptr image;
    std::vector<uint8_t> row;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !SizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // The library turns YCCK into CMYK but neither into RGB: those pictures
    // come out as CMYK and are converted here. Print programs write the inks
    // inverted (0 is full ink) and mark such files with their APP14 segment.
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool invertedInks = inks && info.saw_Adobe_marker;
    info.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t components = size_t(info.output_components);
    if (components != (inks ? 4u : 3u)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    image = IImage::CreateWithSize(int(info.output_width), int(info.output_height));
    if (!image) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // Every row is written before the picture is handed out, and a failure
    // drops it: its memory is not cleared first, so that a picture whose data
    // ends early costs the rows it held, not the size it claims.
    image->PrepareForDrawing(true);
    row.resize(size_t(info.output_width) * components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            jpeg_destroy_decompress(&info);
            return {};
        }
        uint32_t* out = image->GetStorage() + size_t(y) * info.output_width;
        if (!inks) {
            for (size_t x = 0; x < info.output_width; ++x)
                out[x] = Premultiply(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255);
            continue;
        }
        for (size_t x = 0; x < info.output_width; ++x) {
            // What is left of white after each ink and the black: (1 - c)(1 - k).
            const uint8_t* p = &row[x * 4];
            uint32_t paper[4];
            for (int i = 0; i < 4; ++i) paper[i] = invertedInks ? p[i] : 255u - p[i];
            out[x] = Premultiply((paper[0] * paper[3] + 127) / 255, (paper[1] * paper[3] + 127) / 255,
                                 (paper[2] * paper[3] + 127) / 255, 255);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    const int orientation = Quarn::PictureHeader::ReadExif(bytes).orientation;
    if (orientation >= 2 && orientation <= 8) return PictureCodecs::Orient(*image, orientation);
    return image;
}

// GIF -------------------------------------------------------------------------

struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t at{0};
};

int GifRead(GifFileType* gif, GifByteType* buffer, int length) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(size_t(length), in->bytes.size() - in->at);
    std::memcpy(buffer, in->bytes.data() + in->at, n);
    in->at += n;
    return int(n);
}

// Only the first frame shows, so only it is read: the frames after it are
// never decoded. Its size is weighed against the logical screen and the
// picture limits before a single row of it is decoded, so a frame that claims
// more than the screen (or a screen beyond the limits) costs nothing.
IImage::Ptr DecodeGIF(std::span<const uint8_t> bytes) {
    MemoryInput in{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, GifRead, &error);
    if (!gif) return {};
    IImage::Ptr image;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    bool done = !SizeAllowed(gif->SWidth, gif->SHeight);
    while (!done) {
        GifRecordType record = TERMINATE_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
            // The graphic control block before the frame names its transparent colour.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &control);
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    done = true;
                    break;
                }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) break;
        done = true;
        if (DGifGetImageDesc(gif) != GIF_OK) break;
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 ||
            int64_t(d.Left) + d.Width > gif->SWidth || int64_t(d.Top) + d.Height > gif->SHeight)
            break;
        // The frame's colour indices are read first, a byte a pixel, and the
        // screen is made only once the frame is whole: a frame whose data ends
        // early costs the rows it held, not the screen it claims.
        const size_t width = size_t(d.Width);
        const auto indices = std::make_unique_for_overwrite<GifPixelType[]>(width * size_t(d.Height));
        // An interlaced frame sends every eighth row from 0, every eighth from
        // 4, every fourth from 2, then every second from 1.
        static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        bool whole = true;
        for (int pass = 0; whole && pass < passes; ++pass) {
            const int first = d.Interlace ? kPassStart[pass] : 0, step = d.Interlace ? kPassStep[pass] : 1;
            for (int y = first; whole && y < d.Height; y += step)
                whole = DGifGetLine(gif, indices.get() + size_t(y) * width, d.Width) == GIF_OK;
        }
        if (!whole) break;
        IImage::Ptr frame = IImage::CreateWithSize(gif->SWidth, gif->SHeight);
        if (!frame) break;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = indices[size_t(y) * width + size_t(x)];
                if (index == control.TransparentColor || index >= map->ColorCount) continue;
                const GifColorType c = map->Colors[index];
                frame->SetPixel(d.Left + x, d.Top + y, Premultiply(c.Red, c.Green, c.Blue, 255));
            }
        image = frame;
    }
    DGifCloseFile(gif, &error);
    return image;
}

// TIFF ------------------------------------------------------------------------

tsize_t TiffRead(thandle_t h, tdata_t buffer, tsize_t length) {
    auto* in = static_cast<MemoryInput*>(h);
    const size_t n = std::min(size_t(length), in->bytes.size() - std::min(in->at, in->bytes.size()));
    std::memcpy(buffer, in->bytes.data() + in->at, n);
    in->at += n;
    return tsize_t(n);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(h);
    const uint64_t base = whence == SEEK_CUR ? in->at : whence == SEEK_END ? in->bytes.size() : 0;
    in->at = size_t(base + offset);
    return toff_t(in->at);
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return toff_t(static_cast<MemoryInput*>(h)->bytes.size()); }
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

IImage::Ptr DecodeTIFF(std::span<const uint8_t> bytes) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    MemoryInput in{bytes};
    TIFF* tiff = TIFFClientOpen("picture", "rm", &in, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap);
    if (!tiff) return {};
    uint32_t width = 0, height = 0;
    IImage::Ptr image;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (SizeAllowed(width, height)) {
        // libtiff writes every pixel of a picture it reads whole, so its
        // rows go straight into the picture's memory, uncleared, and are
        // turned into our byte order in place: a picture costs its pixels
        // once, and one whose data ends early only the rows it held.
        image = IImage::CreateWithSize(int(width), int(height));
        uint32_t* out = image->GetStorage();
        if (TIFFReadRGBAImageOriented(tiff, width, height, out, ORIENTATION_TOPLEFT, 1)) {
            image->PrepareForDrawing(true);
            for (size_t i = 0; i < size_t(width) * height; ++i) {
                const uint32_t p = out[i];
                // libtiff's RGBA is already premultiplied when the file says so; straight alpha is rare.
                out[i] = TIFFGetA(p) << 24 | TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p);
            }
        } else {
            image = IImage::Ptr();
        }
    }
    TIFFClose(tiff);
    return image;
}

// BMP -------------------------------------------------------------------------

// A channel's bit-field mask. A mask may claim all 32 bits or leave gaps
// between its bits: the channel's top value is worked out in 64 bits and its
// level is kept to 0..255 whatever the pixel holds.
struct Mask {
    uint32_t mask{0};
    int shift{0};
    int bits{0};
    explicit Mask(uint32_t m) : mask(m) {
        if (!m) return;
        while (!(m & 1)) m >>= 1, ++shift;
        while (m & 1) m >>= 1, ++bits;
    }
    uint32_t Get(uint32_t pixel, uint32_t missing = 0) const {
        if (!mask) return missing;
        const uint64_t v = (pixel & mask) >> shift;
        const uint64_t top = (uint64_t(1) << bits) - 1;
        return uint32_t(std::min<uint64_t>(255, v * 255 / top));
    }
};

IImage::Ptr DecodeBMP(std::span<const uint8_t> b) {
    if (b.size() < 26) return {};
    const uint32_t pixelOffset = LE(b, 10, 4);
    const uint32_t headerSize = LE(b, 14, 4);
    if (headerSize < 12 || 14 + uint64_t(headerSize) > b.size()) return {};
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, used = 0;
    if (headerSize == 12) {
        width = LE(b, 18, 2);
        height = int16_t(LE(b, 20, 2));
        bits = LE(b, 24, 2);
    } else {
        if (headerSize < 40) return {};
        width = int32_t(LE(b, 18, 4));
        height = int32_t(LE(b, 22, 4));
        bits = LE(b, 28, 2);
        compression = LE(b, 30, 4);
        used = LE(b, 46, 4);
    }
    const bool topDown = height < 0;
    height = height < 0 ? -height : height;
    if (!SizeAllowed(width, height)) return {};
    if (compression != 0 && compression != 3) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};

    uint32_t masks[4] = {0, 0, 0, 0};
    if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3) {
        if (bits != 16 && bits != 32) return {};
        // Version 4 and 5 headers hold the masks; a 40-byte one has them after it.
        const size_t at = 14 + 40;
        if (at + 12 > b.size()) return {};
        for (int i = 0; i < 3; ++i) masks[i] = LE(b, at + size_t(i) * 4, 4);
        if (headerSize >= 56) masks[3] = LE(b, at + 12, 4);
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const size_t entries = used ? used : size_t(1) << bits;
        const size_t entrySize = headerSize == 12 ? 3 : 4;
        const size_t at = 14 + headerSize;
        if (entries > 256 || at + entries * entrySize > b.size()) return {};
        for (size_t i = 0; i < entries; ++i) {
            const size_t p = at + i * entrySize;
            palette.push_back(Premultiply(b[p + 2], b[p + 1], b[p], 255));
        }
    }
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (pixelOffset > b.size() || stride * uint64_t(height) > b.size() - pixelOffset) return {};

    const Mask r(masks[0]), g(masks[1]), bl(masks[2]), a(masks[3]);
    IImage::Ptr image = IImage::CreateWithSize(int(width), int(height));
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* line = b.data() + pixelOffset + size_t(stride * uint64_t(row));
        const int y = int(topDown ? row : height - 1 - row);
        uint32_t* out = image->GetBits() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                const uint32_t index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                pixel = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                const uint8_t* p = line + x * 3;
                pixel = Premultiply(p[2], p[1], p[0], 255);
            } else {
                const uint32_t v = bits == 16 ? LE({line, size_t(stride)}, size_t(x) * 2, 2)
                                              : LE({line, size_t(stride)}, size_t(x) * 4, 4);
                pixel = Premultiply(r.Get(v), g.Get(v), bl.Get(v), a.Get(v, 255));
            }
            out[x] = pixel;
        }
    }
    return image;
}

IImage::Ptr DecodeRecordedDrawing(std::span<const uint8_t> bytes) {
    int32_t width = 0, height = 0;
    if (!XWinMetafileRecorder::ReadPageSize(bytes, width, height) || !SizeAllowed(width, height)) return {};
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    RasterGraphics graphics(image.get());
    if (!XWinMetafileRecorder::Replay(bytes, graphics)) return {};
    return image;
}

} // namespace

namespace PictureCodecs {

namespace {
std::atomic<uint64_t> sDecodedPictures{0};
std::atomic<uint64_t> sDecodedPixels{0};

IImage::Ptr DecodeDetected(std::span<const uint8_t> bytes, QuadChar detected) {
    if (detected == QuadChar::kType_PNG) return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    if (detected == QuadChar::kType_JPEG) return DecodeJPEG(bytes);
    if (detected == QuadChar::kType_GIFf) return DecodeGIF(bytes);
    if (detected == StreamTypes::kType_TIFF) return DecodeTIFF(bytes);
    if (detected == StreamTypes::kType_BMP) return DecodeBMP(bytes);
    if (detected == QuadChar::kType_META) return DecodeRecordedDrawing(bytes);
    return {};
}
} // namespace

DecodeStatistics GetDecodeStatistics() { return {sDecodedPictures.load(), sDecodedPixels.load()}; }

IImage::Ptr Orient(const IImage& image, int orientation) {
    const int w = image.GetWidth(), h = image.GetHeight();
    const bool turned = orientation >= 5 && orientation <= 8;
    IImage::Ptr out = IImage::CreateWithSize(turned ? h : w, turned ? w : h);
    if (!out) return {};
    const int ow = out->GetWidth(), oh = out->GetHeight();
    const uint32_t* in = image.GetBits();
    uint32_t* to = out->GetBits();
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            // The stored pixel that shows at (x, y) once the mark is applied.
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;                    // mirrored left to right
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;    // turned half round
            case 4: sy = h - 1 - y; break;                    // mirrored top to bottom
            case 5: sx = y, sy = x; break;                    // mirrored along the diagonal
            case 6: sx = y, sy = h - 1 - x; break;            // turned a quarter clockwise
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;    // mirrored along the other diagonal
            case 8: sx = w - 1 - y, sy = x; break;            // turned a quarter anticlockwise
            default: break;
            }
            to[size_t(y) * size_t(ow) + size_t(x)] = in[size_t(sy) * size_t(w) + size_t(sx)];
        }
    return out;
}

IImage::Ptr Decode(std::span<const uint8_t> bytes, QuadChar type) {
    const QuadChar detected = Quarn::PictureHeader::DetectType(bytes);
    if (type != QuadChar::kType_None && type != detected) return {};
    IImage::Ptr image = DecodeDetected(bytes, detected);
    if (image) {
        ++sDecodedPictures;
        sDecodedPixels += uint64_t(image->GetWidth()) * uint64_t(image->GetHeight());
    }
    return image;
}

bool ReadJPEGResolution(std::span<const uint8_t> bytes, double& horizontalDPI, double& verticalDPI) {
    return !bytes.empty() && ReadJPEGDensity(bytes, horizontalDPI, verticalDPI);
}

std::vector<uint8_t> EncodeJPEG(const IImage& image, int quality) {
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return {};
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    error.manager.output_message = JpegNoOutput;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row; // before the jump point, as in DecodeJPEG
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.GetWidth());
    info.image_height = JDIMENSION(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    row.resize(size_t(image.GetWidth()) * 3);
    while (info.next_scanline < info.image_height) {
        const uint32_t* in = image.GetBits() + size_t(info.next_scanline) * size_t(image.GetWidth());
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Premultiplied colour over white: c + (255 - a).
            const uint32_t p = in[x];
            const uint32_t blank = 255 - (p >> 24);
            row[size_t(x) * 3] = uint8_t(std::min<uint32_t>(255, ((p >> 16) & 0xFF) + blank));
            row[size_t(x) * 3 + 1] = uint8_t(std::min<uint32_t>(255, ((p >> 8) & 0xFF) + blank));
            row[size_t(x) * 3 + 2] = uint8_t(std::min<uint32_t>(255, (p & 0xFF) + blank));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

namespace {

int GifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Premultiplied colour over white, as 0xRRGGBB.
uint32_t OverWhite(uint32_t p) {
    const uint32_t blank = 255 - (p >> 24);
    const auto channel = [&](int shift) { return std::min<uint32_t>(255, ((p >> shift) & 0xFF) + blank); };
    return channel(16) << 16 | channel(8) << 8 | channel(0);
}

} // namespace

std::vector<uint8_t> EncodeGIF(const IImage& image) {
    const int width = image.GetWidth(), height = image.GetHeight();
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return {};
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint32_t> colours(count);
    for (size_t i = 0; i < count; ++i) colours[i] = OverWhite(image.GetBits()[i]);
    std::vector<uint32_t> palette(colours);
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    std::vector<GifByteType> indices(count);
    if (palette.size() <= 256) {
        for (size_t i = 0; i < count; ++i)
            indices[i] = GifByteType(std::lower_bound(palette.begin(), palette.end(), colours[i]) - palette.begin());
    } else {
        palette.clear();
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t g = 0; g < 7; ++g)
                for (uint32_t b = 0; b < 6; ++b) palette.push_back((r * 51) << 16 | (g * 255 / 6) << 8 | (b * 51));
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = colours[i];
            const uint32_t r = (((c >> 16) & 0xFF) * 5 + 127) / 255, g = (((c >> 8) & 0xFF) * 6 + 127) / 255,
                           b = ((c & 0xFF) * 5 + 127) / 255;
            indices[i] = GifByteType((r * 7 + g) * 6 + b);
        }
    }
    int bits = 1;
    while ((size_t(1) << bits) < palette.size()) ++bits;
    std::vector<GifColorType> entries(size_t(1) << bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        entries[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(1 << bits, entries.data());
    bool ok = map && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(width), width) == GIF_OK;
    if (map) GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : std::vector<uint8_t>();
}

std::vector<uint8_t> EncodeBMP(const IImage& image) {
    const uint32_t width = uint32_t(image.GetWidth()), height = uint32_t(image.GetHeight());
    const uint32_t pixels = width * height * 4;
    std::vector<uint8_t> out{'B', 'M'};
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put(54 + pixels, 4), put(0, 4), put(54, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(32, 2), put(0, 4), put(pixels, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (uint32_t row = height; row-- > 0;)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = image.GetBits()[size_t(row) * width + x];
            const uint32_t a = p >> 24;
            auto straight = [&](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
            out.push_back(uint8_t(straight(p & 0xFF)));
            out.push_back(uint8_t(straight((p >> 8) & 0xFF)));
            out.push_back(uint8_t(straight((p >> 16) & 0xFF)));
            out.push_back(uint8_t(a));
        }
    return out;
}

std::vector<uint8_t> MakeBitmapFileFromDIB(std::span<const uint8_t> dib) {
    if (dib.size() < 12) return {};
    const uint32_t headerSize = LE(dib, 0, 4);
    if (headerSize != 12 && (headerSize < 40 || headerSize > dib.size())) return {};
    uint32_t bits = 0, compression = 0, used = 0;
    if (headerSize == 12) {
        bits = LE(dib, 8, 2) * LE(dib, 10, 2);
    } else {
        bits = LE(dib, 12, 2) * LE(dib, 14, 2);
        compression = LE(dib, 16, 4);
        used = LE(dib, 32, 4);
    }
    uint64_t entries = used;
    if (entries == 0 && bits <= 8) entries = uint64_t(1) << bits;
    const uint64_t entrySize = headerSize == 12 ? 3 : 4;
    // Bit-field masks follow a 40-byte header; larger headers hold them.
    const uint64_t masks = (headerSize == 40 && compression == 3 && bits > 8) ? 12 : 0;
    const uint64_t offset = 14 + headerSize + masks + entries * entrySize;
    if (offset - 14 > dib.size() || dib.size() + 14 > UINT32_MAX) return {};
    std::vector<uint8_t> out{'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put32(uint32_t(dib.size() + 14));
    put32(0);
    put32(uint32_t(offset));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

} // namespace PictureCodecs
