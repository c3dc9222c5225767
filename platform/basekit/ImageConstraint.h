#pragma once

#include "basekit/Coord.h"
#include "basekit/QuadChar.h"

namespace Quarn {

/// The program's limits on decoded pictures: image decoding asks it before it
/// makes a bitmap, so that a huge picture is scaled down instead of exhausting
/// memory. Image2D owns the installed one.
class ImageConstraint {
public:
    virtual ~ImageConstraint() = default;

    /// The size to decode a picture of this size and type at; scaled says
    /// whether it differs from the size given.
    virtual CoordSize ConstrainImageSize(const CoordSize& size, QuadChar imageType, bool& scaled) const = 0;
    virtual CoordSize GetMaxImageSize(QuadChar imageType) const = 0;
    /// Whether a picture of this size can be drawn at all: neither side beyond
    /// the largest size for its type.
    virtual bool ImageSizeCanBeRendered(const CoordSize& size, QuadChar imageType) const {
        const CoordSize max = GetMaxImageSize(imageType);
        return size.width <= max.width && size.height <= max.height;
    }
    virtual double GetImageScaleFactor() const = 0;
};

} // namespace Quarn
