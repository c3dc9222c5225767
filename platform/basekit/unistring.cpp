/*
 * Converts text between UTF-8 and UTF-16, splits it at a separator and folds its case. Decoding
 * takes one code point at a time from the bytes and appends it as one or two UTF-16 units;
 * encoding joins surrogate pairs back into a code point and writes one to four bytes. Both
 * directions put U+FFFD in place of what they cannot represent, so neither reports an error. Case
 * folding is left to ICU.
 */
#include "basekit/unistring.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstddef>

namespace Quarn {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF, which DecodeUTF8 ensures. Above 0xFFFF it becomes a
// surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
void AppendUTF16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Decodes one UTF-8 sequence at text[i]; advances i past what it consumed.
char32_t DecodeUTF8(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t c;
    // The smallest value this length may encode; a smaller one is an overlong form, as C0 80 for
    // zero, and is refused below.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(text[i]);
        // The offending byte is not consumed, so it is decoded anew: C3 41 gives U+FFFD and then
        // A.
        if ((b & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

void AppendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

unistring unistring::FromUTF8(std::string_view utf8) {
    unistring out;
    // Most texts (keys, names, numbers) are ASCII, whose bytes are their own
    // code units: those are widened in one go.
    size_t i = 0;
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80)
        ++i;
    // Enough for any input, as no sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    out.assign(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(i));
    while (i < utf8.size())
        AppendUTF16(out, DecodeUTF8(utf8, i));
    return out;
}

unistring unistring::FromNumber(long long value) {
    const std::string digits = std::to_string(value);
    return unistring(digits.begin(), digits.end());
}

std::string ToUTF8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement; // a lone surrogate has no UTF-8 form
        }
        AppendUTF8(out, c);
    }
    return out;
}

std::string unistring::ToUTF8() const {
    return Quarn::ToUTF8(*this);
}

// A text without the separator, even an empty one, gives one part; "a,,b" split at the comma gives
// "a", "" and "b".
std::vector<unistring> unistring::GetTokens(char16_t separator) const {
    std::vector<unistring> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = find(separator, start);
        parts.emplace_back(std::u16string_view(*this).substr(start, at == npos ? npos : at - start));
        if (at == npos) break;
        start = at + 1;
    }
    return parts;
}

unistring FoldCase(const unistring& text) {
    if (text.empty()) return text;
    UErrorCode status = U_ZERO_ERROR;
    // The first call only measures: with no buffer ICU reports an overflow and returns the length
    // needed, which can differ from the original, as the German sharp s folds to ss.
    const int32_t length = u_strFoldCase(nullptr, 0, text.data(), static_cast<int32_t>(text.size()),
                                         U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text;
    unistring folded(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    // The capacity leaves no room for a terminator; ICU then gives a warning, which U_SUCCESS
    // accepts.
    u_strFoldCase(folded.data(), length, text.data(), static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT,
                  &status);
    return U_SUCCESS(status) ? folded : text;
}

} // namespace Quarn
