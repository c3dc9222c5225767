#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

namespace Quarn {
class OVLayout;
class OVWindowModel;
} // namespace Quarn

/// How far the layout's printed objects reach beyond a page whose printable
/// area is `printableWidth` wide (layout points): 0 when everything fits.
/// Printing cuts a part at the printable area's right edge; what this
/// answers is what the cut loses. Objects kept off the page and those that
/// start beyond the layout's own width never print and do not count.
Quarn::Coord GetWidthBeyondPage(const Quarn::OVLayout& layout, Quarn::Coord printableWidth);

/// The same for the window's layout on its file's page: 0 without either.
Quarn::Coord GetWidthBeyondPage(const Quarn::OVWindowModel& window);

/// The words for a width beyond the page: whole points, with the inches.
Quarn::unistring DescribeWidth(Quarn::Coord width);

/// Before a print: tells the user that the window's layout is wider than
/// the page, by how much, and that the excess is cut off; true to print
/// on (OK, or nothing to tell), false when the user cancels.
bool ConfirmWidthBeyondPage(Quarn::OVWindowModel& window);
