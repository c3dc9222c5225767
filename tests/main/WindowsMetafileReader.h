#pragma once

#include "viewkit/IImage.h"

#include <cstdint>
#include <vector>

/// Draws a Windows metafile as another program reads it, with libwmf, into a
/// picture of the given size in pixels; null when libwmf refuses the bytes.
/// The tests' independent check of the metafiles the program writes.
IImage::Ptr RenderWindowsMetafile(const std::vector<uint8_t>& bytes, unsigned width, unsigned height);
