#include "basekit/Locale.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace Quarn {

namespace {

std::optional<Locale> sSystemLocale;

// The language of the environment's locale name ("en_GB.UTF-8" gives "en"),
// in the order the C library gives the variables precedence for formats.
std::string_view EnvironmentLanguage() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view name(value);
        return name.substr(0, name.find_first_of("_.@"));
    }
    return {};
}

Locale ReadSystemLocale() {
    const std::string_view language = EnvironmentLanguage();
    // The portable C locale formats the English way; languages without a number
    // of their own here fall back to the default locale.
    if (language.empty() || language == "C" || language == "POSIX" || language == "en")
        return Locale(Locale::kEnglish);
    return Locale(Locale::kDefault);
}

} // namespace

Locale Locale::GetSystemLocale() {
    if (!sSystemLocale) sSystemLocale = ReadSystemLocale();
    return *sSystemLocale;
}

void Locale::ClearCachedSystemLocale() {
    sSystemLocale.reset();
}

} // namespace Quarn
