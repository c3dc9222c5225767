/*
 * Re-encodes picture bytes through a decoded image. A picture type is first mapped to a MIME type,
 * and the MIME type then picks the encoder. The two tables are separate, so a type can have a name
 * here without being a possible target.
 */
#include "layout/render/PictureConversion.h"

#include "basekit/StreamTypes.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"

using Quarn::QuadChar;

namespace {

struct MimeEntry {
    QuadChar type;
    const char* mime;
};
const MimeEntry kMimeTypes[] = {
    {QuadChar::kType_PNG, "image/png"},         {QuadChar::kType_JPEG, "image/jpeg"},
    {Quarn::StreamTypes::kType_BMP, "image/bmp"}, {QuadChar::kType_GIFf, "image/gif"},
    {Quarn::StreamTypes::kType_TIFF, "image/tiff"},
};

struct Encoder {
    const char* mime;
    std::vector<uint8_t> (*encode)(const IImage&);
};
// A table row needs a plain function pointer, which IImage's member function is not.
std::vector<uint8_t> EncodePNG(const IImage& image) { return image.EncodePNG(); }
std::vector<uint8_t> EncodeJPEG(const IImage& image) { return PictureCodecs::EncodeJPEG(image); }
const Encoder kEncoders[] = {
    {"image/png", EncodePNG},
    {"image/jpeg", EncodeJPEG},
    {"image/gif", PictureCodecs::EncodeGIF},
};

} // namespace

bool GetMimeTypeForPictureType(QuadChar type, std::string& mime) {
    // When no entry matches, the caller's string keeps what it held.
    for (const MimeEntry& entry : kMimeTypes)
        if (entry.type == type) {
            mime = entry.mime;
            return true;
        }
    return false;
}

bool ConvertPictureBytes(const std::string& mime, const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    if (input.empty()) return false;
    const Encoder* encoder = nullptr;
    for (const Encoder& candidate : kEncoders)
        if (mime == candidate.mime) encoder = &candidate;
    if (!encoder) return false;
    const IImage::Ptr image = PictureCodecs::Decode(input);
    if (!image) return false;
    // The result goes into a local first, so an encoder that returns nothing leaves the caller's
    // output as it was.
    std::vector<uint8_t> encoded = encoder->encode(*image);
    if (encoded.empty()) return false;
    output = std::move(encoded);
    return true;
}

bool ConvertPictureToType(QuadChar type, const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    std::string mime;
    // An unknown type stops at the first call, before any decoding.
    return GetMimeTypeForPictureType(type, mime) && ConvertPictureBytes(mime, input, output);
}
