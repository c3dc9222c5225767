#pragma once

#include "viewkit/IImage.h"

#include <string>

/// A named image of the current resource module, decoded anew; null when no
/// module is loaded or it has no such image.
IImage::Ptr LoadImageFromResourceModule(const std::string& name);
