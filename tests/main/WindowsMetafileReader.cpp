/*
 * Plays a metafile through libwmf's gd device into a temporary PNG and decodes that into a
 * picture. The scan must come before the play, as it yields the bounding box that both the device
 * and the play use.
 */
#include "main/WindowsMetafileReader.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cstdio>
#include <memory>

IImage::Ptr RenderWindowsMetafile(const std::vector<uint8_t>& bytes, unsigned width, unsigned height) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None) return nullptr;
    // Destroys the API object on each return below.
    const std::unique_ptr<wmfAPI, decltype(&wmf_api_destroy)> owned(api, wmf_api_destroy);
    std::vector<uint8_t> copy = bytes; // libwmf reads from memory it may not change, but takes it non-const
    wmfD_Rect box{};
    if (wmf_mem_open(api, copy.data(), long(copy.size())) != wmf_E_None) return nullptr;
    if (wmf_scan(api, 0, &box) != wmf_E_None) return nullptr;
    // The gd device writes a PNG; a temporary file carries it to the picture reader.
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(std::tmpfile(), std::fclose);
    if (!file) return nullptr;
    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->file = file.get();
    device->bbox = box;
    device->width = width;
    device->height = height;
    if (wmf_play(api, 0, &box) != wmf_E_None) return nullptr;
    // A stdio stream switched from writing to reading needs a flush or a reposition in between,
    // and reading must start at the first byte.
    std::fflush(file.get());
    std::rewind(file.get());
    std::vector<uint8_t> png;
    // An int keeps EOF apart from a 0xFF byte.
    for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) png.push_back(uint8_t(c));
    wmf_mem_close(api);
    return IImage::CreateFromEncodedRawBits(png.data(), png.size());
}
