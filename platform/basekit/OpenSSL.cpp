#include "basekit/OpenSSL.h"

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <cstdlib>
#include <string>

namespace Quarn {

namespace {

std::string UserDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.local/share";
    return {};
}

// The version names one folder level: it may not climb out of the data folder.
bool IsFolderName(const unistring& text) {
    return !text.empty() && text != u"." && text != u".." && text.find(u'/') == unistring::npos &&
           text.find(u'\0') == unistring::npos;
}

} // namespace

UniversalPath OpenSSL::GetDefaultPemDirectory(const unistring& versionText, int32_t /*appType*/) {
    const std::string base = UserDataFolder();
    if (base.empty() || !IsFolderName(versionText)) return {};
    return UniversalPath::FromPlatform(base).Append(u"Orvel").Append(versionText).Append(u"Certificates");
}

} // namespace Quarn
