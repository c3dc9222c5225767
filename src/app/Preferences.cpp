#include "app/Preferences.h"

#include "app/COVProApp.h"

namespace {
// The engine's cache size when no preference says otherwise, in kilobytes.
constexpr uint32_t kDefaultCacheSize = 0x20000;
} // namespace

uint32_t GetCacheSizePreference() {
    return CacheSizeFromPreference(kDefaultCacheSize);
}
Quarn::unistring GetPreferenceUserName() {
    return {};
}
void AskUserNameAtFirstRun() {}
void LoadPreferencesAtStartup(int) {}
void ApplyTextQualityPreference() {}
