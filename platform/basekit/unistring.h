#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quarn {

/// The UTF-16 string of every engine interface. It is a std::u16string with the
/// conversions and helpers the engine's callers use.
class unistring : public std::u16string {
public:
    using std::u16string::u16string;
    unistring() = default;
    unistring(const std::u16string& s) : std::u16string(s) {}
    unistring(std::u16string&& s) noexcept : std::u16string(std::move(s)) {}
    unistring(std::u16string_view s) : std::u16string(s) {}

    /// Malformed UTF-8 becomes U+FFFD; nothing is dropped silently.
    static unistring FromUTF8(std::string_view utf8);
    static unistring FromNumber(long long value);
    std::string ToUTF8() const;

    /// Splits at every occurrence of the separator; empty parts are kept.
    std::vector<unistring> GetTokens(char16_t separator) const;
};

std::string ToUTF8(std::u16string_view text);

/// The text with letter case folded away (ICU's default full folding), so
/// that texts differing only in case compare equal; the text itself when
/// ICU cannot fold it.
unistring FoldCase(const unistring& text);

} // namespace Quarn
