#pragma once

// Changes of a table layout's columns made through the window: the window's
// layout is its open working copy, changed in place, written in one commit
// and read back into the window.

#include "basekit/Coord.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "ovengine/OVStyle.h"

#include <vector>

class OVDocWindow;
namespace Quarn {
class KTAbstractKey;
class LayoutObject;
class OVLayout;
} // namespace Quarn

/// The narrowest a column is made.
inline constexpr double kMinimumColumnWidth = 20;
/// The width a column added from table view gets.
inline constexpr double kNewColumnWidth = 120;

/// The body's field objects, the table's columns, left to right; hidden ones
/// too when asked.
std::vector<Quarn::LayoutObject*> GetTableColumnObjects(const Quarn::OVLayout& layout, bool withHidden);

/// False when the window shows no table layout that could be opened.
bool OpenTableLayout(OVDocWindow& window);
/// Writes the window's layout and reads it back into the window, the column
/// selection put back on the new objects. A commit that fails drops the
/// changes and answers its error.
Quarn::DBError CommitTableLayout(OVDocWindow& window);
/// Drops the changes and reads the stored layout again.
void AbortTableLayout(OVDocWindow& window);

/// Adds a column for each field at the right end of the table (in the open
/// layout; the caller commits).
Quarn::DBError AddFieldColumns(OVDocWindow& window, const std::vector<Quarn::DBFieldSpec>& fields);

/// The look of the field's column in the body, when the body shows the field.
bool CopyBodyFieldAttributes(const Quarn::OVLayout& layout, const Quarn::DBFieldSpec& field,
                             Quarn::OVStyle& attributes);
/// The look the window gives the objects it makes.
Quarn::OVStyle DefaultColumnAttributes(const OVDocWindow& window);
