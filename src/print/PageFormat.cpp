#include "print/PageFormat.h"

#include "basekit/Coord.h"
#include "basekit/SwapStream.h"

#include <istream>
#include <ostream>

namespace {

constexpr uint8_t kPageFormatVersion = 1;

} // namespace

PageFormat::PageFormat(Quarn::SwapIStream& stream) {
    uint8_t version = 0;
    PageFormat read;
    uint8_t orientation = 0;
    stream.Get(version);
    stream.GetInRange(read.mPaperWidth, 0, Quarn::Coord::kMaximum);
    stream.GetInRange(read.mPaperHeight, 0, Quarn::Coord::kMaximum);
    stream.Get(orientation);
    stream.Get(read.mScale);
    for (double* margin :
         {&read.mMargins.left, &read.mMargins.top, &read.mMargins.right, &read.mMargins.bottom})
        stream.GetInRange(*margin, 0, Quarn::Coord::kMaximum);
    // A format that cannot be read is no format: printing starts from the defaults.
    if (stream->fail() || version != kPageFormatVersion || orientation > kLandscape || read.mScale <= 0)
        return;
    read.mOrientation = static_cast<Orientation>(orientation);
    *this = read;
}

void PageFormat::Write(Quarn::SwapOStream& stream) const {
    stream.Put(kPageFormatVersion);
    stream.Put(mPaperWidth);
    stream.Put(mPaperHeight);
    stream.Put(static_cast<uint8_t>(mOrientation));
    stream.Put(mScale);
    stream.Put(mMargins.left);
    stream.Put(mMargins.top);
    stream.Put(mMargins.right);
    stream.Put(mMargins.bottom);
}

void PageFormat::SetPaperSize(double width, double height) {
    if (width == mPaperWidth && height == mPaperHeight) return;
    mPaperWidth = width;
    mPaperHeight = height;
    SetModified(true);
}

void PageFormat::SetOrientation(Orientation orientation) {
    if (orientation == mOrientation) return;
    mOrientation = orientation;
    SetModified(true);
}

void PageFormat::SetScale(int32_t percent) {
    if (percent == mScale) return;
    mScale = percent;
    SetModified(true);
}

void PageFormat::SetMargins(const Margins& margins) {
    if (margins == mMargins) return;
    mMargins = margins;
    SetModified(true);
}
