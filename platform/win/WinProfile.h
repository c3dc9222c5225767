#pragma once

// The Windows profile (win.ini): sections of named text values. Here it is a
// real file, "win.ini" in the program's settings folder (the registry store's
// folder), read on every call and rewritten whole on every change (temporary
// file, then rename), so that another process's change is seen and a crash
// leaves the old or the new file. Section and value names compare without
// regard to ASCII case. A file that cannot be read counts as empty.

#include "win/WinUser.h"

#include <optional>
#include <string>

/// The value read as a decimal number (leading blanks and a sign allowed,
/// reading stops at the first other character); `fallback` when the value is
/// missing or does not start with a number.
UINT GetProfileIntW(LPCWSTR section, LPCWSTR key, int fallback);
/// Copies the value (else `fallback`) into the buffer, cut to fit with its
/// terminating zero; answers the number of characters copied.
DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR buffer, DWORD size);
/// Sets the value; a null value removes it, a null key the whole section.
/// FALSE when the file could not be written.
BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value);

namespace Win {
/// The profile file's path.
std::string GetProfilePath();
/// The value as it stands, none when missing.
std::optional<std::u16string> ReadProfileValue(std::u16string_view section, std::u16string_view key);
} // namespace Win
