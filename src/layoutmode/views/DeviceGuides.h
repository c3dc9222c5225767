#pragma once

#include "basekit/Coord.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <vector>

struct DeviceGuidePrefs;

/// The outline of one screen or device size from the layout's top-left
/// corner: orange, one device pixel wide, inside its frame.
class DeviceGuideView : public BaseBackedView {
public:
    static constexpr igColor kColor{1.0f, 0.6f, 0.0039f, 1};
    DeviceGuideView() { SetDoesDrawContent(true); }
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }
};

/// What holds the outlines: beside the layout view in the document view, at
/// the layout's origin and as large as any layout, so that an outline wider
/// than the layout shows whole. It draws nothing and takes no clicks.
class DeviceGuideHost : public BaseView {
public:
    DeviceGuideHost() { SetDoesDrawContent(false); }
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }
};

/// The device guide menu of the layout bar and its commands.
constexpr int kDeviceGuideMenu = 231;
/// The switch that shows or hides the outlines, and the custom size's item.
constexpr uint32_t kShowDeviceGuidesCommand = 51396, kCustomDeviceGuideCommand = 51401;

/// Whether the preference shows device guides (its bit 31).
bool AreDeviceGuidesShown();
/// The command's bit is set in the preference; a command of no size stands
/// for the switch (bit 31).
bool IsDeviceGuideChecked(uint32_t command);
/// The bit a command stands for.
uint32_t DeviceGuideBit(uint32_t command);
/// The custom size, -1 each when unset; there is one when both are positive.
Quarn::CoordSize GetCustomDeviceGuideSize();
bool HasCustomDeviceGuideSize();
/// The outlines the preference asks for, all at (0, 0), in the order drawn;
/// none while the switch is off.
std::vector<Quarn::CoordRect> DeviceGuideRects(const DeviceGuidePrefs& prefs);
/// Takes the host's children away and adds an outline for each rectangle
/// of the preference read now.
void BuildDeviceGuides(IView& host);
IView* NewDeviceGuideView(const Quarn::CoordRect& rect, IView& host);
/// The command of the device guide menu: flips its bit in the preference; a
/// size turned on turns the outlines on too, so that the choice shows.
/// False when the preference could not be written.
bool ToggleDeviceGuide(uint32_t command);
