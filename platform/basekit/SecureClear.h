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

/// Cuts a secret text to at most `length` characters, wiping what is cut off.
inline void SecureTruncate(unistring& text, size_t length) {
    volatile char16_t* unit = text.data();
    for (size_t i = length; i < text.size(); ++i)
        unit[i] = 0;
    if (text.size() > length) text.resize(length);
}

} // namespace Quarn
