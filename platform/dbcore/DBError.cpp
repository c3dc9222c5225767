/*
 * Builds the one-line log text, such as "error 802 (Name)" with a name attached.
 */
#include "dbcore/DBError.h"

namespace Quarn {

unistring DBError::GetErrorString() const {
    unistring text = u"error " + unistring::FromNumber(GetError());
    if (HasFileName()) text += u" (" + GetFileName() + u")";
    return text;
}

} // namespace Quarn
