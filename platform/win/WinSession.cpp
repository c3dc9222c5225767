/*
 * Answers session and COM calls without doing anything, and looks up the account name for
 * GetUserNameW. The name comes from the password database by effective user id, else from the
 * environment, and is converted to UTF-16 before its length is measured.
 */
#include "win/WinSession.h"

#include "basekit/unistring.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

BOOL WTSRegisterSessionNotification(HWND, DWORD) {
    return TRUE;
}
BOOL WTSUnRegisterSessionNotification(HWND) {
    return TRUE;
}
void CoUninitialize() {}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(DWORD(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    std::string name;
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r puts the entry's strings in this buffer. If they do not fit, it fails and the
    // environment is tried.
    std::vector<char> room(16384);
    if (getpwuid_r(geteuid(), &entry, room.data(), room.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    // An account the password database does not list (a container's) still has its name in the environment.
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(variable); name.empty() && value) name = value;
    if (name.empty()) {
        SetLastError(DWORD(ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    const std::u16string text = Quarn::unistring::FromUTF8(name);
    // Counted in UTF-16 units with the NUL: "root" needs 5.
    const DWORD needed = DWORD(text.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    *size = needed;
    return TRUE;
}
