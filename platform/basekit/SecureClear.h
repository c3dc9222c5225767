#pragma once

#include "basekit/unistring.h"

namespace Quarn {

/// Overwrites a secret text with zeros and empties it. The writes go through a
/// volatile pointer, so the compiler cannot drop them as dead stores before the
/// memory is released.
inline void SecureClear(unistring& text) {
    volatile char16_t* unit = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        unit[i] = 0;
    text.clear();
}

} // namespace Quarn
