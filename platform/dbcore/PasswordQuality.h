#pragma once

#include "basekit/unistring.h"

namespace Quarn {

/// The engine's own words for how hard a password is to guess, shown while a
/// new password is typed: empty for an empty password, else one of "Weak",
/// "Fair", "Good" and "Strong", by its length and the kinds of characters it
/// mixes (lower case, upper case, digits, others).
unistring EARPaswordQualityDescription(const unistring& password);

} // namespace Quarn
