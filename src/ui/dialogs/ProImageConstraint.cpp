/*
 * Fits picture sizes to a limit chosen by the machine's memory, scaling both sides by one factor.
 */
#include "ui/dialogs/ProImageConstraint.h"

#include "basekit/Machine.h"

Quarn::CoordSize ProImageConstraint::ConstrainImageSize(const Quarn::CoordSize& size, Quarn::QuadChar,
                                                        bool& scaled) const {
    const double limit = LimitFor(Quarn::Machine::GetPhysicalMemorySize());
    const double larger = size.width > size.height ? size.width : size.height;
    scaled = larger > limit;
    if (!scaled) return size;
    // With a limit of 8192, 16384 by 4096 gets factor 0.5: 8192 by 2048.
    const double factor = limit / larger;
    return {size.width * factor, size.height * factor};
}

Quarn::CoordSize ProImageConstraint::GetMaxImageSize(Quarn::QuadChar imageType) const {
    bool scaled = false;
    // The square exceeds either limit, so both sides come back as the limit.
    return ConstrainImageSize({32768, 32768}, imageType, scaled);
}
