#include "basekit/Image2D.h"

#include "basekit/ImageConstraint.h"

#include <memory>

namespace Quarn {

namespace {
std::unique_ptr<ImageConstraint> sConstraint;
} // namespace

void Image2D::SetConstraint(ImageConstraint* constraint) {
    if (constraint == sConstraint.get()) return; // installing it again must not delete it
    sConstraint.reset(constraint);
}

ImageConstraint* Image2D::GetConstraint() {
    return sConstraint.get();
}

} // namespace Quarn
