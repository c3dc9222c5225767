#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

/// Turns a file of another kind (comma or tab text, a workbook) into a new
/// database file and opens it: one table named after the source, a field for
/// each of its columns (named from the first row when that row looks like
/// names) and its rows as records. The new file goes into `destination` (a
/// folder) under a free name, nobody asked; without one the user names it, the
/// source's folder and a free name proposed. `closeAfter` closes the new
/// window once the records are in. A source that cannot be read is refused
/// before anything is made; a file whose table or import fails is closed and
/// removed again. 1 when the user refused to name the file.
Quarn::DBError OpenForeignFileAsDatabase(Quarn::UniversalPath path, Quarn::QuadChar type,
                                         const Quarn::UniversalPath* destination, bool closeAfter);

/// The path of the new database file made from `path`: the database extension
/// in place of the source's, in `destination` when given (else beside the
/// source), numbered when the name is taken.
bool MakeNewDatabasePath(Quarn::UniversalPath& path, const Quarn::UniversalPath* destination);
