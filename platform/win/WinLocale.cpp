/*
 * Answers locale questions through ICU: LocaleName decides whether a Windows locale number is
 * known, and both public functions rest on it. GetLocaleInfoW gives a code page in digits or a
 * language's name for itself, with one length protocol for the two.
 */
#include "win/WinLocale.h"
#include "win/WinKeyboard.h"
#include "win/WinUser.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// ICU's name for the Windows locale number; empty when it has none.
std::string LocaleName(LCID locale) {
    std::array<char, ULOC_FULLNAME_CAPACITY> name{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(locale, name.data(), int32_t(name.size()), &status);
    if (U_FAILURE(status) || length <= 0) return {};
    // Built from the length, since ICU may fill the buffer without a terminating zero.
    return std::string(name.data(), size_t(length));
}

} // namespace

BOOL IsValidLocale(LCID locale, DWORD) {
    return LocaleName(locale).empty() ? FALSE : TRUE;
}

int GetLocaleInfoW(LCID locale, DWORD type, WCHAR* buffer, int length) {
    if (length < 0) return 0;
    if (type == LOCALE_IDEFAULTANSICODEPAGE) {
        if (LocaleName(locale).empty()) return 0;
        // The low word is the language: 1041 gives "932", so 4 characters are needed with the
        // zero.
        const std::string digits = std::to_string(Win::DefaultAnsiCodePage(WORD(locale & 0xFFFF)));
        const int needed = int(digits.size()) + 1;
        if (length == 0) return needed;
        if (!buffer || length < needed) return 0;
        std::copy(digits.begin(), digits.end(), buffer);
        buffer[needed - 1] = 0;
        return needed;
    }
    if (type != LOCALE_SNATIVELANGNAME) return 0;
    const std::string name = LocaleName(locale);
    if (name.empty()) return 0;
    const icu::Locale icuLocale(name.c_str());
    icu::UnicodeString native;
    // The locale is also the display language, so 1031 gives "Deutsch" and needs 8.
    icuLocale.getDisplayLanguage(icuLocale, native);
    if (native.isEmpty()) return 0;
    const int needed = native.length() + 1;
    if (length == 0) return needed;
    if (!buffer || length < needed) return 0;
    native.extract(0, native.length(), buffer);
    buffer[needed - 1] = 0;
    return needed;
}
