#pragma once

#include "basekit/Coord.h"
#include "basekit/Coord3x3Matrix.h"
#include "viewkit/IGraphics.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One row of the colour-name table: a zero-padded name and red, green, blue
/// and alpha from 0 to 255.
struct SVGNamedColor {
    char name[22];
    uint16_t red, green, blue, alpha;
};
extern const SVGNamedColor kSVGColorTable[];
extern const size_t kSVGColorTableSize;

/// The first number of the value; a value with "%" anywhere gives a fraction
/// (50% is 0.5). Units are not read: 12px is 12.
bool ParseSVGNumber(const std::string& value, double& number);
/// The first four numbers as x, y, width and height.
bool ParseSVGViewBox(const std::string& value, Quarn::CoordRect& box);
/// Every number of the value, in order; false when there is none.
bool ParseSVGNumberList(const std::string& value, std::vector<double>& numbers);
/// "#rgb", "#rrggbb", rgb() with three numbers or percentages, or a colour
/// keyword, in any case. Anything else fails and leaves `color` as it was; a
/// "#" with any other count of digits is no colour (url(#id) is a reference).
bool ParseSVGColor(const std::string& value, igColor& color);
/// A transform list, its first item outermost; none when an item lacks a
/// number it needs.
std::optional<Quarn::Coord3x3Matrix> ParseSVGTransform(const std::string& value);

/// The numbers of the value by the number pattern, read as atof reads them.
std::vector<double> FindSVGNumbers(const std::string& value);
/// The value read as a decimal number, trailing text ignored (atof).
double ReadSVGDecimal(const std::string& value);
