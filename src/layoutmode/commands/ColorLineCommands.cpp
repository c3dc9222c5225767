#include "layoutmode/commands/ColorLineCommands.h"

#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropertyManagers.h"

#include "docwindow/OVDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XColorPalette.h"
#include "win/AfxCmdTarget.h"

#include <algorithm>
#include <cctype>
#include <optional>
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

namespace {

constexpr int32_t kSwatchesPerRow = 12;
constexpr float kSwatchShade = 0.16F;

/// "#rrggbb" (or "#rgb") as a colour; none for any other text.
std::optional<OVStyle::Color> ColorFromCSS(const Quarn::unistring& text) {
    const std::string css = text.ToUTF8();
    if (css.empty() || css[0] != '#' || (css.size() != 7 && css.size() != 4)) return std::nullopt;
    uint32_t digits[6] = {};
    const size_t count = css.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(css[i + 1])));
        if (c >= '0' && c <= '9')
            digits[i] = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digits[i] = uint32_t(c - 'a' + 10);
        else
            return std::nullopt;
    }
    const auto channel = [&](int n) {
        return count == 6 ? uint8_t(digits[2 * n] * 16 + digits[2 * n + 1]) : uint8_t(digits[n] * 17);
    };
    return ColorFromRGBBytes(channel(0), channel(1), channel(2));
}

} // namespace

OVStyle::Color GetThemeSwatchColor(int32_t cell, const Quarn::OVLayout& layout) {
    if (cell < 0 || cell >= kThemeColorCells) return OVStyle::kNoColor;
    const int32_t swatch = cell % kSwatchesPerRow + 1;
    const std::optional<OVStyle::Color> stored =
        ColorFromCSS(layout.GetMetadata().Get(u"swatch" + Quarn::unistring::FromNumber(static_cast<long long>(swatch))));
    if (!stored) return OVStyle::kNoColor;
    OVStyle::Color color = *stored;
    const int32_t row = cell / kSwatchesPerRow;
    for (float* channel : {&color.red, &color.green, &color.blue}) {
        if (row == 0) *channel *= 1.0F - kSwatchShade;
        if (row == 2) *channel += (1.0F - *channel) * kSwatchShade;
    }
    color.alpha = 1;
    return color;
}

bool HasThemeSwatches(const Quarn::OVLayout& layout) {
    for (int32_t cell = 0; cell < kSwatchesPerRow; ++cell)
        if (!GetThemeSwatchColor(cell, layout).IsNoColor()) return true;
    return false;
}

OVStyle::Color PaletteIndexToColor(uint32_t index, const Quarn::OVLayout* layout) {
    if (index < uint32_t(XColorPalette::kColorCount)) return ColorRefToStyleColor(XColorPalette::CmdIndexToColorRef(int(index)));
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
    return XColorPalette::ColorRefToCmdIndex(StyleColorToColorRef(color));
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
    } else if (block == kFillColorBlock || block == kLineColorBlock) {
        if (index >= XColorPalette::kColorCount) return;
        const OVStyle::Color color = ColorRefToStyleColor(XColorPalette::CmdIndexToColorRef(index));
        SelectionProp(window, block == kFillColorBlock ? PropKeys::FillColor : PropKeys::LineColor).SetColor(color);
        if (block == kLineColorBlock) ShowLine(window);
        window.InvalidateStatusArea();
    } else if (block == kTextColorBlock) {
        if (index == 0 || index >= XColorPalette::kColorCount) return;
        SelectionProp(window, PropKeys::TextColor).SetColor(ColorRefToStyleColor(XColorPalette::CmdIndexToColorRef(index)));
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
        if (!prop.IsMixed()) marked = XColorPalette::ColorRefToCmdIndex(StyleColorToColorRef(prop.GetColor()));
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
    enabled = enabled && index < XColorPalette::kColorCount;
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
