// The picture header readers: type by content, size and the EXIF block, on any bytes.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "basekit/PictureHeader.h"

#include <span>

using namespace Quarn;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)PictureHeader::DetectType(bytes);
    (void)PictureHeader::IsExif(bytes);
    const PictureHeader::Dimensions dimensions = PictureHeader::ReadDimensions(bytes);
    if (!dimensions.IsEmpty() && (dimensions.width <= 0 || dimensions.height <= 0)) Fuzz::Fail("negative size read");
    const PictureHeader::ExifInfo exif = PictureHeader::ReadExif(bytes);
    // The thumbnail is handed to the JPEG decoder as a span of the same bytes.
    if (exif.thumbnailLength != 0 &&
        (exif.thumbnailOffset > size || exif.thumbnailLength > size - exif.thumbnailOffset))
        Fuzz::Fail("EXIF thumbnail reaches beyond the bytes");
    if (exif.thumbnailLength != 0) {
        const std::span<const uint8_t> thumbnail = bytes.subspan(exif.thumbnailOffset, exif.thumbnailLength);
        (void)PictureHeader::DetectType(thumbnail);
        (void)PictureHeader::ReadDimensions(thumbnail);
    }
    return 0;
}
