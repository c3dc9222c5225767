// The picture codecs: JPEG, GIF, PNG, TIFF, BMP and recorded drawings, decoded
// by content as an inserted or stored picture is; the bytes also go through
// the DIB wrapper that clipboard bitmaps take.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "basekit/PictureHeader.h"
#include "basekit/StreamTypes.h"
#include "viewkit/PictureCodecs.h"

#include <span>

using namespace Quarn;

namespace {

void CheckImage(const IImage::Ptr& image) {
    if (!image) return;
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0 || image->GetWidth() > IImage::kMaxSide ||
        image->GetHeight() > IImage::kMaxSide)
        Fuzz::Fail("decoded picture outside the size limits");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CheckImage(PictureCodecs::Decode(bytes));
    const PictureHeader::ExifInfo exif = PictureHeader::ReadExif(bytes);
    if (exif.thumbnailLength != 0)
        CheckImage(PictureCodecs::Decode(bytes.subspan(exif.thumbnailOffset, exif.thumbnailLength)));
    const std::vector<uint8_t> bitmap = PictureCodecs::MakeBitmapFileFromDIB(bytes);
    if (!bitmap.empty()) CheckImage(PictureCodecs::Decode(bitmap, StreamTypes::kType_BMP));
    return 0;
}
