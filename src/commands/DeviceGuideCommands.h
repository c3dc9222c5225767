#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// The device guide menu's Custom Size...: command 51400.
constexpr uint32_t kCustomDeviceSizeCommand = 51400;

/// A side of the custom device size as typed: a whole number of points from
/// 1 to 32000, blanks around it allowed; false for anything else.
bool ReadDeviceGuideSide(const Quarn::unistring& text, int32_t& side);

/// Asks for the custom device size (template 51400: width in item 100,
/// height in item 101), starting from the size kept. OK with two sides
/// ReadDeviceGuideSide takes keeps them in the preferences and turns the
/// custom outline on; a side it refuses brings an alert naming the bounds
/// and the dialog stays for another try. True when a size was kept.
bool AskCustomDeviceGuideSize();
