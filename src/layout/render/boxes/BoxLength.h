#pragma once

#include "basekit/Coord.h"

#include <cstdint>

/// A resolved CSS length of a box.
struct BoxLength {
    enum Unit : int32_t { kAuto = 0, kPercent = 2, kAbsolute = 3 };

    /// 0 for auto; the style's number for a percentage; view units otherwise.
    Quarn::Coord value;
    int32_t unit{kAuto};

    bool operator==(const BoxLength& o) const { return value.Value() == o.value.Value() && unit == o.unit; }
    static BoxLength Auto() { return {0, kAuto}; }
    static BoxLength Percent(double v) { return {v, kPercent}; }
    static BoxLength Absolute(double v) { return {v, kAbsolute}; }
};
