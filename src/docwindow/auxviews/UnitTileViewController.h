#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// The tile in the corner between the two rulers, which shows the rulers'
/// unit; it shows while the vertical ruler is attached.
class UnitTileViewController {
public:
    /// The tile's units: 0 inches, 1 points, 2 centimetres.
    enum Unit : int32_t { kInches = 0, kPoints = 1, kCentimeters = 2 };

    explicit UnitTileViewController(Quarn::OVWindowModel& window) : mWindow(window) {}

    /// Takes the window's ruler units; `redraw` shows the change at once.
    void UpdateUnits(bool redraw);
    int32_t GetUnit() const { return mUnit; }
    void SetTileShown(bool shown) { mShown = shown; }
    bool IsTileShown() const { return mShown; }

private:
    Quarn::OVWindowModel& mWindow;
    int32_t mUnit{kInches};
    bool mShown{false};
};
