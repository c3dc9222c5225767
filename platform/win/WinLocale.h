#pragma once

#include "win/WinTypes.h"

// The locale names the program asks the system for, by Windows locale number.
using LCID = DWORD;
constexpr DWORD LCID_INSTALLED = 0x1;
constexpr DWORD LOCALE_SNATIVELANGNAME = 0x4;

/// TRUE when the system knows the locale (every locale it can name counts as installed).
BOOL IsValidLocale(LCID locale, DWORD flags);
/// Copies the locale's information into the buffer (with its terminating zero)
/// and answers the characters copied; 0 for an unknown locale or type, or a
/// buffer too small. Without a buffer (length 0) it answers the length needed.
int GetLocaleInfoW(LCID locale, DWORD type, WCHAR* buffer, int length);
