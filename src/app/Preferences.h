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

/// The application's preference flag bits, kept in the registry under the
/// value named by string 10060 of the section named by string 24072; 0 when
/// none are stored.
uint32_t GetAppPreferenceFlags();
/// Stores the flag bits; false when the registry could not be written.
bool WriteAppPreferenceFlags(uint32_t flags);
/// Whether a press on selected text in a field being edited drags the text
/// rather than selecting anew: the registry value named by string 10035 of
/// the section named by string 24072, on when none is stored.
bool IsTextDraggingOn();
/// Stores the text-dragging preference; false when the registry could not be written.
bool WriteTextDraggingPreference(bool on);
/// Layout changes are saved without asking when the layout is left.
constexpr uint32_t kSaveLayoutChangesWithoutAsking = 0x2000;
