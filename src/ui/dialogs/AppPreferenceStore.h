#pragma once

#include <cstdint>

/// Layout changes are saved without asking when the layout is left (a bit of the
/// preference flags).
constexpr uint32_t kSaveLayoutChangesWithoutAsking = 0x2000;
/// Style changes are saved to the theme without asking.
constexpr uint32_t kSaveThemeChangesWithoutAsking = 0x0008;

/// The device guides of layout mode: which outlines are shown (a mask of
/// the bits below) and the custom size (-1 each when there is none).
struct DeviceGuidePrefs {
    uint32_t mask{0};
    int32_t customWidth{-1};
    int32_t customHeight{-1};
    bool operator==(const DeviceGuidePrefs&) const = default;
};
/// Bit 31 shows the device guides at all; bit 0 the custom size.
constexpr uint32_t kDeviceGuidesShownBit = 0x80000000u, kCustomDeviceGuideBit = 0x1u;
/// The largest custom size kept; a larger one stored is taken as this.
constexpr int32_t kLargestDeviceGuide = 32000;

/// The application's preferences that the layers below it read and write: the
/// flag bits of its preferences record and the device guides. The program
/// implements it over its preferences and installs it when its application
/// object is made; with none installed no flag is set, the guides are the
/// defaults and nothing can be written.
class AppPreferenceStore {
public:
    virtual uint32_t ReadFlags() = 0;
    /// False when the store could not be written.
    virtual bool WriteFlags(uint32_t flags) = 0;
    virtual DeviceGuidePrefs ReadDeviceGuides() = 0;
    virtual bool WriteDeviceGuides(const DeviceGuidePrefs& prefs) = 0;

protected:
    ~AppPreferenceStore() = default;
};

AppPreferenceStore* GetAppPreferenceStore();
void SetAppPreferenceStore(AppPreferenceStore* store);

/// The installed store's answers, neutral without one.
uint32_t ReadPreferenceFlags();
bool WritePreferenceFlags(uint32_t flags);
DeviceGuidePrefs ReadStoredDeviceGuides();
bool WriteStoredDeviceGuides(const DeviceGuidePrefs& prefs);
