#pragma once

#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"

#include <array>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
// The library's own TRUE and FALSE would stand in the way of the platform layer's.
#undef TRUE
#undef FALSE

/// The files the container tests store: the sample's own pictures and
/// pictures made here.
namespace ContainerPictures {

inline std::string SamplePath(const char* name) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    return std::string(runs ? runs : "samples/runs") + "/../pictures/" + name;
}

inline std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void Write(const std::string& path, const std::string& text) {
    Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline IImage::Ptr Square(uint32_t colour = 0xFF3366CCu) {
    IImage::Ptr image = IImage::CreateWithSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image->SetPixel(x, y, colour);
    return image;
}

/// A JPEG with an EXIF block: APP1 "Exif" in place of the usual APP0.
inline std::vector<uint8_t> ExifJpeg() {
    std::vector<uint8_t> jpeg = PictureCodecs::EncodeJPEG(*Square());
    // The encoder's APP0 (FF E0, its length 16) becomes an APP1 of the same length.
    jpeg[3] = 0xE1;
    const char exif[] = "Exif\0\0";
    std::copy(exif, exif + 6, jpeg.begin() + 6);
    return jpeg;
}

/// How a JPEG made by MakeJpeg keeps its colours.
enum class JpegInks {
    kRGB,           ///< red, green and blue, as cameras write them
    kInvertedCMYK,  ///< CMYK marked by an APP14 segment, the inks inverted (0 is full ink)
    kPlainCMYK,     ///< CMYK with no APP14 segment, 255 is full ink
    kInvertedYCCK,  ///< the inverted inks stored as YCCK
};

/// A JPEG of the size made by libjpeg, its pixels from `pixel` (x, y) as
/// four bytes (red, green, blue and unused, or the four inks, not inverted),
/// with no chroma subsampling, so that every 8 by 8 block keeps its colour;
/// an EXIF block with the orientation mark when it is not 0.
inline std::vector<uint8_t> MakeJpeg(int width, int height, JpegInks inks,
                                     const std::function<std::array<uint8_t, 4>(int, int)>& pixel,
                                     int orientation = 0) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    const bool cmyk = inks != JpegInks::kRGB;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    if (inks == JpegInks::kInvertedYCCK) jpeg_set_colorspace(&info, JCS_YCCK);
    if (inks == JpegInks::kPlainCMYK) info.write_Adobe_marker = boolean(0);
    for (int i = 0; i < info.num_components; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_set_quality(&info, 95, boolean(1));
    jpeg_start_compress(&info, boolean(1));
    if (orientation != 0) {
        // "Exif", then a little-endian TIFF header whose first IFD holds the one mark.
        const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                1, 0, 0, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<uint8_t> row(size_t(width) * size_t(info.input_components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 4> p = pixel(x, y);
            for (int i = 0; i < info.input_components; ++i) {
                const bool inverted = inks == JpegInks::kInvertedCMYK || inks == JpegInks::kInvertedYCCK;
                row[size_t(x * info.input_components + i)] = inverted ? uint8_t(255 - p[size_t(i)]) : p[size_t(i)];
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

/// A DOS EPS: its 28-byte header, the PostScript, then the preview sections.
inline std::vector<uint8_t> Eps(const std::vector<uint8_t>& wmf, const std::vector<uint8_t>& tiff) {
    const std::string postscript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 6 4\nshowpage\n";
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t psStart = 28, wmfStart = psStart + uint32_t(postscript.size());
    const uint32_t tiffStart = wmfStart + uint32_t(wmf.size());
    put(0xC6D3D0C5u), put(psStart), put(uint32_t(postscript.size()));
    put(wmf.empty() ? 0 : wmfStart), put(uint32_t(wmf.size()));
    put(tiff.empty() ? 0 : tiffStart), put(uint32_t(tiff.size()));
    out.insert(out.end(), postscript.begin(), postscript.end());
    out.insert(out.end(), wmf.begin(), wmf.end());
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

/// The start of a placeable Windows metafile, which nothing here decodes.
inline std::vector<uint8_t> Wmf() {
    std::vector<uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A};
    wmf.resize(64, 0);
    return wmf;
}

} // namespace ContainerPictures
