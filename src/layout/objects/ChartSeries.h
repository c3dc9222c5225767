#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ovengine/ExternalLayoutObject.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class DataEntryView;
class DBRowSet;
} // namespace Quarn

/// One point of a chart: what it stands for and its value.
struct ChartPoint {
    Quarn::unistring label;
    double value{0};
};

/// What a chart draws, taken from a window's found set.
struct ChartSeries {
    std::vector<ChartPoint> points;
    /// Records read from the found set.
    uint64_t records{0};
    /// Points were gathered up so that the width can show them.
    bool folded{false};
    /// Not 0 when the data could not be computed: the chart shows why.
    Quarn::DBError error;
};

namespace ChartData {

/// How many points a chart of the kind can show across `width`: a bar needs
/// 6 units (4 and a gap), a line point 2; a pie shows at most 24 slices.
/// Never less than 1.
size_t MaxPoints(uint8_t kind, Quarn::Coord width);

/// The chart's points over the found set, at most `maxPoints` of them.
/// With a category calculation, one point per category value in text
/// order, its value the number of records of that category or the sum of
/// the value calculation; past `maxPoints` the largest keep their points
/// and the others are added up under "Other". Without one, one point per
/// record in found-set order, its value the value calculation's (1 without
/// one); past `maxPoints` consecutive records share a point, which takes
/// their mean. A calculation that does not compile or fails on a record
/// gives the error and no points. No more than `maxPoints` points are ever
/// held for a found set, whatever its size.
ChartSeries Build(const Quarn::DataEntryView& window, const Quarn::DBRowSet* rows,
                  const Quarn::ExternalLayoutObject::Chart& chart, size_t maxPoints);

} // namespace ChartData
