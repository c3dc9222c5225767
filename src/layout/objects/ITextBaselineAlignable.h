#pragma once

#include "basekit/Coord.h"

/// A layout-object view whose first line of text others may line up with.
class ITextBaselineAlignable {
public:
    virtual ~ITextBaselineAlignable() = default;
    /// The first text baseline in this view's coordinates; false without one.
    virtual bool GetFirstBaseline(Quarn::CoordPoint& point) = 0;
};
