/*
 * Keeps one borrowed store pointer and tests it on every call, so callers need no check of their
 * own.
 */
#include "ui/dialogs/AppPreferenceStore.h"

namespace {
AppPreferenceStore* sStore = nullptr;
} // namespace

AppPreferenceStore* GetAppPreferenceStore() {
    return sStore;
}

void SetAppPreferenceStore(AppPreferenceStore* store) {
    sStore = store;
}

uint32_t ReadPreferenceFlags() {
    return sStore ? sStore->ReadFlags() : 0;
}

// False means either no store or a failed write; the result does not tell which.
bool WritePreferenceFlags(uint32_t flags) {
    return sStore && sStore->WriteFlags(flags);
}

DeviceGuidePrefs ReadStoredDeviceGuides() {
    return sStore ? sStore->ReadDeviceGuides() : DeviceGuidePrefs{};
}

bool WriteStoredDeviceGuides(const DeviceGuidePrefs& prefs) {
    return sStore && sStore->WriteDeviceGuides(prefs);
}
