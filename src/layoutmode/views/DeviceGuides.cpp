/*
 * Turns a stored preference mask into outline views. Menu commands map to mask bits,
 * DeviceGuideRects turns the set bits into rectangles, and BuildDeviceGuides replaces the host's
 * children with one view per rectangle. The preference is read afresh on each call and nothing is
 * cached here, so after a toggle the outlines change only when BuildDeviceGuides runs again.
 */
#include "layoutmode/views/DeviceGuides.h"

#include "ui/dialogs/AppPreferenceStore.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::CoordRect;

namespace {

struct DeviceSize {
    uint32_t command;
    uint32_t bit;
    double width;
    double height;
};
// In the order the outlines are added.
constexpr DeviceSize kDeviceSizes[] = {
    {51392, 1u << 30, 640, 480},   {51393, 1u << 29, 1024, 768}, {51394, 1u << 28, 1280, 960},
    {51395, 1u << 27, 1600, 1200}, {51422, 1u << 22, 320, 460},  {51423, 1u << 21, 568, 252},
    {51398, 1u << 24, 768, 916},   {51399, 1u << 23, 1024, 660},
};

} // namespace

void DeviceGuideView::DrawView(IGraphics& graphics, const CoordRect&) {
    const double z = std::max(double(GetScaleToTopLevel().width), 1e-6);
    graphics.SaveState();
    graphics.SetStrokeColor(kColor);
    graphics.SetStrokeWidth(1 / z);
    graphics.SetAntiAlias(false);
    // The stroke is centred on its path, so half a device pixel of inset keeps it inside the
    // frame: at scale 2 the line is 0.5 wide and inset by 0.25.
    graphics.StrokeRect(GetBounds().Inset(0.5 / z, 0.5 / z));
    graphics.RestoreState();
}

uint32_t DeviceGuideBit(uint32_t command) {
    if (command == kCustomDeviceGuideCommand) return kCustomDeviceGuideBit;
    for (const DeviceSize& size : kDeviceSizes)
        if (size.command == command) return size.bit;
    return kDeviceGuidesShownBit;
}

bool AreDeviceGuidesShown() {
    return (ReadStoredDeviceGuides().mask & kDeviceGuidesShownBit) != 0;
}

bool IsDeviceGuideChecked(uint32_t command) {
    return (ReadStoredDeviceGuides().mask & DeviceGuideBit(command)) != 0;
}

Quarn::CoordSize GetCustomDeviceGuideSize() {
    const DeviceGuidePrefs prefs = ReadStoredDeviceGuides();
    return {double(prefs.customWidth), double(prefs.customHeight)};
}

bool HasCustomDeviceGuideSize() {
    const DeviceGuidePrefs prefs = ReadStoredDeviceGuides();
    return prefs.customWidth > 0 && prefs.customHeight > 0;
}

std::vector<CoordRect> DeviceGuideRects(const DeviceGuidePrefs& prefs) {
    std::vector<CoordRect> rects;
    if (!(prefs.mask & kDeviceGuidesShownBit)) return rects;
    // Table order decides the drawing order, not bit order; the custom size comes last.
    for (const DeviceSize& size : kDeviceSizes)
        if (prefs.mask & size.bit) rects.push_back({0, 0, size.width, size.height});
    // An unset size of -1 fails the test even with its bit set. Each side is capped on its own, so
    // the proportions may change.
    if ((prefs.mask & kCustomDeviceGuideBit) && prefs.customWidth > 0 && prefs.customHeight > 0)
        rects.push_back({0, 0, double(std::min(prefs.customWidth, kLargestDeviceGuide)),
                         double(std::min(prefs.customHeight, kLargestDeviceGuide))});
    return rects;
}

IView* NewDeviceGuideView(const CoordRect& rect, IView& host) {
    auto* view = new DeviceGuideView;
    Viewkit::AutoReleaseView(view);
    view->SetFrame(rect);
    host.AddChild(view);
    return view;
}

void BuildDeviceGuides(IView& host) {
    while (!host.GetChildren().empty())
        host.GetChildren().back()->RemoveFromParent();
    for (const CoordRect& rect : DeviceGuideRects(ReadStoredDeviceGuides()))
        (void)NewDeviceGuideView(rect, host);
}

bool ToggleDeviceGuide(uint32_t command) {
    DeviceGuidePrefs prefs = ReadStoredDeviceGuides();
    const uint32_t bit = DeviceGuideBit(command);
    prefs.mask ^= bit;
    // With an empty mask, 51393 sets bit 29 and then bit 31. Toggling it again clears bit 29 but
    // leaves the switch on. Turning the switch off keeps the size bits, so the same outlines
    // return later.
    if (bit != kDeviceGuidesShownBit && (prefs.mask & bit)) prefs.mask |= kDeviceGuidesShownBit;
    return WriteStoredDeviceGuides(prefs);
}
