#pragma once

// A whole number typed into a dialog's field.

#include "basekit/unistring.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace Quarn {

/// The whole number the text holds, blanks around it allowed; false for
/// anything else (no digits, other characters, a number too large).
inline bool ReadWholeNumber(const unistring& text, int64_t& number) {
    std::string digits;
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        digits.push_back(char(c));
    }
    const size_t first = digits.find_first_not_of(' ');
    const size_t last = digits.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    const char* begin = digits.data() + first;
    const char* end = digits.data() + last + 1;
    const auto [stop, failed] = std::from_chars(begin, end, number);
    return failed == std::errc() && stop == end;
}

} // namespace Quarn
