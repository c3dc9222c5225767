// samplepictures: draws the sample's camera photo and its GIF picture.
//
//   samplepictures <folder>
//
// corin-halvane.jpg is a 1600 x 1200 landscape (sky, sun, hills) written by
// libjpeg with an Exif block that carries a 320 x 240 JPEG thumbnail, as a
// camera writes its photos; orvel-stamp.gif is a 120 x 36 stamp written by
// giflib, with a second frame in other colours (only the first is shown).
// The files are kept in the repository; run this to make them again.

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct RGB {
    uint8_t r, g, b;
};

// The landscape at (u, v) in 0..1.
RGB Landscape(double u, double v) {
    const double sunX = 0.72, sunY = 0.28, sunR = 0.09;
    const double dx = (u - sunX) * 4.0 / 3.0, dy = v - sunY;
    if (dx * dx + dy * dy <= sunR * sunR) return {250, 214, 90};
    const double hill = 0.62 + 0.08 * std::sin(u * 7.0) + 0.04 * std::sin(u * 19.0 + 1.0);
    if (v >= hill) {
        const double depth = (v - hill) / (1.0 - hill);
        return {uint8_t(60 + 40 * depth), uint8_t(130 - 40 * depth), uint8_t(60 + 10 * depth)};
    }
    return {uint8_t(110 + 90 * v), uint8_t(160 + 60 * v), uint8_t(230 - 10 * v)};
}

std::vector<uint8_t> EncodeJPEG(int width, int height, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const double v = (info.next_scanline + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const RGB c = Landscape((x + 0.5) / width, v);
            row[size_t(x) * 3] = c.r, row[size_t(x) * 3 + 1] = c.g, row[size_t(x) * 3 + 2] = c.b;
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

// The photo with an Exif block after its start marker: IFD0 with the
// orientation (1, upright), IFD1 pointing at the thumbnail.
std::vector<uint8_t> WithExifThumbnail(const std::vector<uint8_t>& photo, const std::vector<uint8_t>& thumbnail) {
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put16 = [&](uint32_t v) { tiff.push_back(uint8_t(v)), tiff.push_back(uint8_t(v >> 8)); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(1);
    put16(0x0112), put16(3), put32(1), put16(1), put16(0);
    put32(26);
    put16(2);
    put16(0x0201), put16(4), put32(1), put32(56);
    put16(0x0202), put16(4), put32(1), put32(uint32_t(thumbnail.size()));
    put32(0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    const size_t length = 2 + 6 + tiff.size();
    if (length > 0xFFFF) return {};
    std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), photo.begin() + 2, photo.end());
    return out;
}

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Two frames of 120 x 36: an orange stamp with three blue bars, then the
// same in grey and green.
std::vector<uint8_t> EncodeStamp() {
    constexpr int kWidth = 120, kHeight = 36;
    GifColorType colours[4] = {{242, 165, 65}, {43, 79, 122}, {150, 150, 150}, {60, 159, 74}};
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 2, 0, map) == GIF_OK;
    for (int frame = 0; ok && frame < 2; ++frame) {
        const GifByteType control[4] = {0, 50, 0, 0}; // half a second, no transparency
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
        std::vector<GifByteType> line(kWidth);
        for (int y = 0; ok && y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool bar = y >= 8 && y < 28 && (x % 36) >= 12 && (x % 36) < 28;
                line[size_t(x)] = GifByteType(frame == 0 ? (bar ? 1 : 0) : (bar ? 3 : 2));
            }
            ok = EGifPutLine(gif, line.data(), kWidth) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : std::vector<uint8_t>();
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return !bytes.empty() && bool(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplepictures <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::vector<uint8_t> photo = WithExifThumbnail(EncodeJPEG(1600, 1200, 70), EncodeJPEG(320, 240, 75));
    bool ok = Write(folder / "corin-halvane.jpg", photo);
    ok = Write(folder / "orvel-stamp.gif", EncodeStamp()) && ok;
    if (!ok) std::fprintf(stderr, "samplepictures: cannot write the pictures into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
