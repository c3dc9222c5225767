#include "app/Preferences.h"

#include "app/COVProApp.h"
#include "app/InterfaceLanguage.h"
#include "platkit/XRegistry.h"

#include <algorithm>
#include <array>

namespace {
// The engine's cache size when no preference says otherwise, in kilobytes.
constexpr uint32_t kDefaultCacheSize = 0x20000;
constexpr UINT kSectionTextId = 24072;
constexpr UINT kFlagsValueTextId = 10060;
constexpr UINT kTextDraggingValueTextId = 10035;

Quarn::unistring ModuleText(UINT id) {
    std::array<char16_t, 256> text{};
    const int length = LoadStringW(GetResourceModuleHandle(), id, text.data(), static_cast<int>(text.size()));
    return Quarn::unistring(std::u16string(text.data(), static_cast<size_t>(std::max(length, 0))));
}
} // namespace

uint32_t GetAppPreferenceFlags() {
    int32_t flags = 0;
    if (!XGetAppRegistry().Read(ModuleText(kSectionTextId), ModuleText(kFlagsValueTextId), flags)) return 0;
    return static_cast<uint32_t>(flags);
}

bool WriteAppPreferenceFlags(uint32_t flags) {
    return XGetAppRegistry().Write(ModuleText(kSectionTextId), ModuleText(kFlagsValueTextId),
                                   static_cast<int32_t>(flags));
}

bool IsTextDraggingOn() {
    int32_t on = 1;
    if (!XGetAppRegistry().Read(ModuleText(kSectionTextId), ModuleText(kTextDraggingValueTextId), on))
        return true;
    return on != 0;
}

bool WriteTextDraggingPreference(bool on) {
    return XGetAppRegistry().Write(ModuleText(kSectionTextId), ModuleText(kTextDraggingValueTextId),
                                   int32_t(on ? 1 : 0));
}

uint32_t GetCacheSizePreference() {
    return CacheSizeFromPreference(kDefaultCacheSize);
}
Quarn::unistring GetPreferenceUserName() {
    return {};
}
void AskUserNameAtFirstRun() {}
void LoadPreferencesAtStartup(int) {}
void ApplyTextQualityPreference() {}
