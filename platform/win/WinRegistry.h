#pragma once

#include "win/WinTypes.h"

// The registry calls, with Win32's results and buffer rules: a buffer that is too
// small gives ERROR_MORE_DATA and the size it needs (bytes for data, characters
// with the terminating NUL for names) and is left as it was; a NULL data buffer
// with a size pointer asks for the size alone. Key paths split on "\", names
// compare without regard to case. The keys and values live in Win::RegistryStore.
//
// Handles carry the access they were opened with: reading needs KEY_QUERY_VALUE,
// writing KEY_SET_VALUE, creating below a handle KEY_CREATE_SUB_KEY, listing
// subkeys KEY_ENUMERATE_SUB_KEYS; the predefined roots allow everything.
// Enumeration gives no class names and no write times (both empty).

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
/// Deletes a key without subkeys; an empty path deletes the handle's own key.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classLength, PFILETIME lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegCloseKey(HKEY key);

#include "basekit/unistring.h"

#include <vector>

/// A text as REG_SZ data: UTF-16 little-endian with its terminating NUL.
std::vector<BYTE> RegTextBytes(const Quarn::unistring& text);

/// The current user's root key; the handle needs no closing.
LONG RegOpenCurrentUser(REGSAM access, PHKEY result);
