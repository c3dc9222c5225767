#pragma once

#include "basekit/unistring.h"

#include <vector>

namespace Quarn {
class OVWindowModel;
}

/// Asks for the name under which a find is kept, offering the given one;
/// true on OK with the name typed, stripped of blanks at either end. Title,
/// prompt and label are texts of group 329.
bool AskFindName(Quarn::unistring& name, int32_t titleId = 2684, int32_t promptId = 2685);
/// Shows the finds' names for the user to keep (OK, true) or not (Cancel).
bool ConfirmKeptFinds(const std::vector<Quarn::unistring>& names, int32_t titleId, int32_t promptId);
