#pragma once

#include "basekit/QuadChar.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class OVWindowModel;
class ScriptStep;
struct ScriptStepOptions;
} // namespace Quarn

/// Lets the user state an Import Records step's source while the step is
/// defined, starting from what the step keeps: a file (chosen, its first row
/// answered, its columns mapped onto the window's table in the mapping
/// dialog, whose map, action and options the step then keeps), a folder
/// (with the folder options dialog), an ODBC source (`profileFlags` go to
/// its profile) or XML sources (document and style sheet: file lists,
/// addresses or calculations). OK replaces what the step kept and marks the step as
/// keeping its own options; any cancel leaves the step as it was, with the
/// user's cancel. The window's file and table are those the step imports
/// into; nothing is imported.
Quarn::DBError SpecifyImportSourceForStep(Quarn::OVWindowModel& window, Quarn::QuadChar type, Quarn::ScriptStep& step,
                                          Quarn::ScriptStepOptions& options, uint32_t profileFlags);
