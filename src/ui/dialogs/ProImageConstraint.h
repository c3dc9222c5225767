#pragma once

#include "basekit/ImageConstraint.h"

/// The program's limit on decoded pictures: the larger side at most 8192, or 1600
/// on a machine with less than 2048 MB, keeping the aspect ratio.
class ProImageConstraint : public Quarn::ImageConstraint {
public:
    Quarn::CoordSize ConstrainImageSize(const Quarn::CoordSize& size, Quarn::QuadChar imageType,
                                        bool& scaled) const override;
    Quarn::CoordSize GetMaxImageSize(Quarn::QuadChar imageType) const override;
    double GetImageScaleFactor() const override { return 1.0; }

    /// The limit on the larger side for a machine with this much memory.
    static double LimitFor(int64_t physicalMemoryMB) { return physicalMemoryMB < 2048 ? 1600 : 8192; }
};
