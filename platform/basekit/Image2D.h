#pragma once

namespace Quarn {

class ImageConstraint;

/// Basekit's pictures. So far only the process-wide limits that decoding
/// consults are here.
class Image2D {
public:
    /// Takes ownership; the constraint installed before is deleted. None removes it.
    static void SetConstraint(ImageConstraint* constraint);
    /// None until the program installs one.
    static ImageConstraint* GetConstraint();
};

} // namespace Quarn
