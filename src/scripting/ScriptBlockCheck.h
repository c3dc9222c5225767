#pragma once

#include "dbcore/DBError.h"
#include "ovengine/ScriptStep.h"

#include <cstddef>
#include <vector>

/// A block step where it does not belong (an End If outside an If, an Else
/// after an Else, an End Loop inside an If, ...).
inline constexpr int32_t kMisplacedBlockStep = 3702;
/// A block still open at the end of the script.
inline constexpr int32_t kBlockLeftOpen = 3703;

/// Checks that the script's If chains and loops nest properly and links them
/// in the same walk: each block step learns where execution goes on (its
/// branch target), Else If and the Go to steps that can leave a loop their
/// parameter. Disabled steps take no part.
Quarn::DBError ValidateScriptBlocks(std::vector<Quarn::ScriptStep>& steps);
/// The same from `position`, which is left where the walk stopped: just after
/// a misplaced step, or at the end for a block left open.
Quarn::DBError CheckScriptBlocksAt(std::vector<Quarn::ScriptStep>& steps, size_t& position);
