#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {
class OVWindowModel;
}

/// What a Scripts menu entry answers when it cannot run its script.
constexpr int32_t kScriptNotRun = 3;

/// Brings the window to the front and runs the script in it, without a
/// parameter; the error is shown (a missing script shows error 3) and returned.
Quarn::DBError RunScriptFromMenu(Quarn::OVWindowModel* window, const Quarn::KTAbstractKey& scriptKey);
