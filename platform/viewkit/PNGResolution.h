#pragma once

#include <cstddef>

/// The resolution a PNG's bytes state (its physical pixel size), in dots per
/// inch on each axis. False, both left alone, when the PNG states none in
/// metres or does not read.
bool ReadPNGResolution(const void* bytes, size_t length, double& horizontalDPI, double& verticalDPI);
