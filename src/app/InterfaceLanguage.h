#pragma once

#include "basekit/unistring.h"
#include "win/WinUser.h"

class COVProApp;

/// Chooses the interface language, remembers it for the user, loads that
/// language's resource module and hands it to Platkit. False stops the start,
/// after saying what is wrong on standard error and in an alert.
bool LoadInterfaceLanguage(COVProApp& app);
/// The interface language the user chose, as stored; -1 when none is stored.
int GetStoredInterfaceLanguage();
/// Stores the language the next start loads; false when it could not be stored.
bool StoreInterfaceLanguage(int language);
/// Installs the toolkit's translated texts for the language (none: built-in texts).
void LoadToolkitTranslation(int language);
/// The name of the toolkit translation file for the language; empty when the
/// toolkit's built-in texts serve it.
Quarn::unistring ToolkitTranslationName(int language);
/// The registry application name with the flag set, else resource text (329, 989).
Quarn::unistring GetApplicationName(bool useRegistryName);
/// Copies GetApplicationName into a buffer of `length` characters including the
/// terminating zero; a longer name is cut. No buffer or length 0 does nothing.
void CopyApplicationName(char16_t* buffer, size_t length, bool useRegistryName);
/// Unloads the resource module at exit.
void UnloadResourceModule();
