#pragma once

#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
