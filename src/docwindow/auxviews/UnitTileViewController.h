#pragma once

#include "basekit/Coord.h"

#include <cstdint>

class CVUnitTileView;
namespace Quarn {
class OVWindowModel;
}

/// The tile in the corner between the two rulers, which shows the rulers'
/// unit; it shows while the vertical ruler is attached. A click on it moves
/// the window's rulers to the next unit.
class UnitTileViewController {
public:
    /// The tile's units: 0 inches, 1 points, 2 centimetres.
    enum Unit : int32_t { kInches = 0, kPoints = 1, kCentimeters = 2 };
    static constexpr double kLabelSize = 9;

    explicit UnitTileViewController(Quarn::OVWindowModel& window);
    ~UnitTileViewController();
    UnitTileViewController(const UnitTileViewController&) = delete;
    UnitTileViewController& operator=(const UnitTileViewController&) = delete;

    /// Takes the window's ruler units; `redraw` shows the change at once.
    void UpdateUnits(bool redraw);
    int32_t GetUnit() const { return mUnit; }
    /// The window's rulers go inches, centimetres, points and round again;
    /// units outside those stay. The rulers and the tile follow either way.
    void CycleUnits();
    /// The rulers' units menu at a point of the window.
    void ShowRulerMenu(Quarn::CoordPoint point);
    void SetTileShown(bool shown);
    bool IsTileShown() const { return mShown; }
    CVUnitTileView* GetTile() const { return mTile; }

private:
    Quarn::OVWindowModel& mWindow;
    CVUnitTileView* mTile{nullptr};
    int32_t mUnit{kInches};
    bool mShown{false};
};
