#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/AppPreferenceStore.h"

#include <cstdint>
#include <vector>

/// The application preferences that live in the user's registry rather than in
/// a file: one process-wide record, loaded with its defaults at start-up and
/// written back value by value, only what changed. Every reader of one of these
/// settings reads the record (CurrentAppPreferences), never the registry.
struct AppPreferences {
    uint16_t flags{0};
    uint8_t saveInterval{0}; // a choice 0-4, stored as minutes
    Quarn::unistring userName;
    Quarn::unistring text2;
    uint32_t cacheSize{0}; // kilobytes
    int32_t value10057{0};
    uint16_t textRendering{0}; // 0, 1 or 2
    uint16_t value10066{0};
    uint16_t value10067{0};
    uint16_t value10071{0};
    bool operator==(const AppPreferences&) const = default;
};

/// The record's flag bits that have readers.
enum AppPreferenceFlag : uint16_t {
    kPrefLayoutModeOnOpen = 0x0001,
    kPrefAutoPlaceNewFields = 0x0004,
    kPrefWindowOperations = 0x0010,
    kPrefSaveThemeChanges = 0x0008,
    kPrefDragText = 0x0080,
    kPrefRecentFiles = 0x0800,
    kPrefSaveLayoutChanges = 0x2000,
    kPrefTextRendering = 0x4000,
};
static_assert(kSaveLayoutChangesWithoutAsking == kPrefSaveLayoutChanges);
static_assert(kSaveThemeChangesWithoutAsking == kPrefSaveThemeChanges);

constexpr uint16_t kDefaultPreferenceFlags = 0x0880;
constexpr uint32_t kDefaultCacheSize = 0x20000;
constexpr uint32_t kLeastCacheSize = 65536;
constexpr uint16_t kDefaultSeparateValue = 10;

/// What LoadAppPreferences and WriteAppPreferences are asked to do.
enum AppPreferenceKind : int {
    kPrefsRecord = 0,   // the record and the separate value
    kPrefsPlugins = 8,  // the list of enabled plug-ins only
    kPrefsFlagsOnly = 9 // writing: the flag bits and value 10066, nothing else
};

/// A plug-in's four-byte identifier, first byte highest.
using PluginID = uint32_t;
/// The plug-ins enabled when no list is stored.
std::vector<PluginID> DefaultPluginList();

/// Loads into the record (all defaults first) and the separate value (kind 0),
/// or into the plug-in list (kind 8). A value that is stored but cannot be used
/// (a wrong type, a number out of its range, a text far longer than any the
/// program writes) keeps its default; its name is added to unreadable when given.
void LoadAppPreferences(int kind, AppPreferences* record, uint16_t* separate, std::vector<PluginID>* plugins,
                        std::vector<Quarn::unistring>* unreadable = nullptr);
/// Writes each value that differs between now and old (kind 0), or only the
/// flag bits and value 10066 (kind 9). False when a write failed.
bool WriteAppPreferences(int kind, const AppPreferences& now, uint16_t nowSeparate, const AppPreferences& old,
                         uint16_t oldSeparate);
bool WritePluginList(const std::vector<PluginID>& plugins);
/// Whether a list of enabled plug-ins was ever stored (else every plug-in is on).
bool IsPluginListStored();

/// The process-wide record; loaded from the store on first use when start-up
/// has not loaded it yet.
const AppPreferences& CurrentAppPreferences();
uint16_t CurrentSeparatePreference();
/// Makes record the process-wide one and writes what changed against the one
/// held before (kind 0 or 9). False when the store could not be written; the
/// record is taken all the same, for this run.
bool StoreAppPreferences(const AppPreferences& record, uint16_t separate, int kind = kPrefsRecord);

/// The save interval: minutes as stored to the choice, and back.
uint8_t SaveIntervalChoice(int32_t minutes);
int32_t SaveIntervalMinutes(uint8_t choice);
/// The engine's cache flush delay for a save interval choice, in seconds.
int32_t CacheFlushDelaySeconds(uint8_t choice);
void SetCacheFlushDelay(uint8_t choice);
/// The flush delay last handed to the engine, in seconds.
int32_t CurrentCacheFlushDelay();

/// Reads the application preferences and gives the cache size the engine starts with.
uint32_t GetCacheSizePreference();
/// The user name of the preferences, empty when there is none.
Quarn::unistring GetPreferenceUserName();
/// Asks for the user name on the first run.
void AskUserNameAtFirstRun();
/// Loads the process-wide record (kind 0) and sets the cache flush delay from it.
/// Unreadable values are reported once, on stderr.
void LoadPreferencesAtStartup(int kind);
void ApplyTextQualityPreference();

/// The record's flag bits.
uint32_t GetAppPreferenceFlags();
/// Stores the flag bits; false when the registry could not be written.
bool WriteAppPreferenceFlags(uint32_t flags);
/// Whether a press on selected text in a field being edited drags the text
/// rather than selecting anew (flag bit kPrefDragText, on by default).
bool IsTextDraggingOn();
/// Stores the text-dragging preference; false when the registry could not be written.
bool WriteTextDraggingPreference(bool on);

/// Reads the device guides preference: missing values read as their defaults, a custom
/// size of 0 or below as none, one beyond the largest as the largest.
DeviceGuidePrefs ReadDeviceGuidePrefs();
/// Writes it; a custom size outside 1..32000 is written as none. False when
/// the registry could not be written.
bool WriteDeviceGuidePrefs(const DeviceGuidePrefs& prefs);
