#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// Reads the application preferences and gives the cache size the engine starts with.
uint32_t GetCacheSizePreference();
/// The user name of the preferences, empty when there is none.
Quarn::unistring GetPreferenceUserName();
/// Asks for the user name on the first run.
void AskUserNameAtFirstRun();
void LoadPreferencesAtStartup(int option);
void ApplyTextQualityPreference();
