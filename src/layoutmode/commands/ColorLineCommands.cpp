#include "layoutmode/commands/ColorLineCommands.h"

#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropertyManagers.h"

#include "constants/ColourPalette.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "win/AfxCmdTarget.h"

#include <algorithm>
#include <string>

using Quarn::OVStyle;

namespace {

constexpr uint32_t kLineWidthBlock = 0xA000;
constexpr uint32_t kFillColorBlock = 0xA100;
constexpr uint32_t kLineColorBlock = 0xA200;
constexpr uint32_t kTextColorBlock = 0xA300;
constexpr uint32_t kLinePatternBlock = 0xA400;

// The widths of the line width menu, by index; -1 the hairline.
constexpr double kLineWidths[] = {-1, 0, 1, 2, 3, 4, 6, 8, 10, 12};
// The thinnest line a printer draws, in points.
constexpr double kHairlineWidth = 0.25;

Prop& SelectionProp(OVDocWindow& window, const Quarn::unistring& key) {
    return *window.GetSelectionPropMgr().GetProp(key);
}

// Choosing a line colour or width makes an invisible line visible.
void ShowLine(OVDocWindow& window) {
    Prop& style = SelectionProp(window, PropKeys::LineStyle);
    if (!SelectionProp(window, PropKeys::LineColor).GetColor().IsNoColor() &&
        SelectionProp(window, PropKeys::LineThickness).GetDouble() != 0 && style.GetInt() == 0)
        style.SetInt(1);
}

} // namespace

bool IsThemeColorMenuIndex(uint32_t index) {
    const uint32_t low = index & 0xFF;
    return low >= uint32_t(kFirstThemeColorMenuIndex) && low < uint32_t(kFirstThemeColorMenuIndex + kThemeColorCells);
}

bool HasThemeSwatches(const Quarn::OVLayout& layout) {
    for (int32_t cell = 0; cell < ColorPickerModel::kColumns; ++cell)
        if (!GetThemeSwatchColor(cell, layout).IsNoColor()) return true;
    return false;
}

OVStyle::Color PaletteIndexToColor(uint32_t index, const Quarn::OVLayout* layout) {
    if (index < uint32_t(kSwatchCount)) return ColorRefToStyleColor(SwatchColorRef(int(index)));
    if (!layout || !IsThemeColorMenuIndex(index)) return OVStyle::kNoColor;
    return GetThemeSwatchColor(int32_t(index & 0xFF) - kFirstThemeColorMenuIndex, *layout);
}

int32_t ColorToMenuIndex(const OVStyle::Color& color, const Quarn::OVLayout* layout, bool themeGrid) {
    if (themeGrid && layout && !color.IsNoColor()) {
        const uint32_t wanted = StyleColorToColorRef(color);
        for (int32_t cell = 0; cell < kThemeColorCells; ++cell) {
            const OVStyle::Color swatch = GetThemeSwatchColor(cell, *layout);
            if (!swatch.IsNoColor() && StyleColorToColorRef(swatch) == wanted) return kFirstThemeColorMenuIndex + cell;
        }
    }
    return SwatchIndexOfColorRef(StyleColorToColorRef(color));
}

void PerformColorLineCommand(OVDocWindow& window, uint32_t command) {
    SelectionPropMgr& props = window.GetSelectionPropMgr();
    // The typed text's selection moves without telling the props.
    props.Update(Quarn::LayoutObject::kNoObjectKey, props.GetTypedText() != nullptr);
    const uint32_t block = command & 0xFF00;
    const int index = int(command & 0xFF);
    // The theme colours (120 on) come with the layout themes' swatches, which
    // are not kept yet: they set nothing.
    if (block == kLineWidthBlock) {
        if (size_t(index) >= std::size(kLineWidths)) return;
        const double width = kLineWidths[index];
        SelectionProp(window, PropKeys::LineThickness).SetDouble(width < 0 ? kHairlineWidth : width);
        ShowLine(window);
    } else if ((block == kFillColorBlock || block == kLineColorBlock) && index == kPickColorIndex) {
        const Quarn::unistring& key = block == kFillColorBlock ? PropKeys::FillColor : PropKeys::LineColor;
        const Prop& current = SelectionProp(window, key);
        OVStyle::Color color = current.IsMixed() ? OVStyle::kNoColor : current.GetColor();
        Quarn::OVLayout* layout = window.GetLayout();
        const auto snapshot = [&window, layout] {
            if (layout) PushThemeChangeUndoSnapshot(window, layout->GetThemeKey());
        };
        if (!RunColourPicker(color, layout, snapshot)) return;
        // A line has no transparent colour: the transparent swatch takes its colour away.
        if (block == kLineColorBlock && color.alpha <= 0) color = OVStyle::kNoColor;
        SelectionProp(window, key).SetColor(color);
        if (block == kLineColorBlock) ShowLine(window);
        window.InvalidateStatusArea();
    } else if (block == kFillColorBlock || block == kLineColorBlock) {
        if (index >= kSwatchCount) return;
        const OVStyle::Color color = ColorRefToStyleColor(SwatchColorRef(index));
        SelectionProp(window, block == kFillColorBlock ? PropKeys::FillColor : PropKeys::LineColor).SetColor(color);
        if (block == kLineColorBlock) ShowLine(window);
        window.InvalidateStatusArea();
    } else if (block == kTextColorBlock) {
        if (index == 0 || index >= kSwatchCount) return;
        SelectionProp(window, PropKeys::TextColor).SetColor(ColorRefToStyleColor(SwatchColorRef(index)));
        window.InvalidateStatusArea();
    } else if (block == kLinePatternBlock) {
        SelectionProp(window, PropKeys::LineStyle).SetInt(index);
    }
}

int UpdateColorLineCommandUI(OVDocWindow& window, CCmdUI& ui, uint32_t command) {
    SelectionPropMgr& props = window.GetSelectionPropMgr();
    props.Update(Quarn::LayoutObject::kNoObjectKey, false);
    const uint32_t block = command & 0xFF00;
    const int index = int(command & 0xFF);
    int marked = -1;
    bool enabled = CanEditLayout(window, false);
    const auto markColor = [&](const Quarn::unistring& key) {
        const Prop& prop = SelectionProp(window, key);
        if (!prop.IsMixed()) marked = SwatchIndexOfColorRef(StyleColorToColorRef(prop.GetColor()));
        enabled = enabled && PropReachesSelection(window, prop);
    };
    if (block == kFillColorBlock) {
        markColor(PropKeys::FillColor);
    } else if (block == kTextColorBlock) {
        markColor(PropKeys::TextColor);
        enabled = enabled && index != 0;
    } else {
        // Lines have no writer yet: their items stay greyed, so that nothing
        // looks as if it changed.
        enabled = false;
    }
    enabled = enabled && (index < kSwatchCount || ((block == kFillColorBlock || block == kLineColorBlock) && index == kPickColorIndex));
    ui.Enable(enabled);
    ui.SetRadio(marked == index);
    return 0;
}

Quarn::KTSerialKey<9> GetFirstSelectedObjectKey(OVDocWindow& window) {
    if (const Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) return object->GetKey();
    return Quarn::LayoutObject::kNoObjectKey;
}
