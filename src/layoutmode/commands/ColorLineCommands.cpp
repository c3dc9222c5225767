/*
 * Turns the numbered menu commands for colours, line widths and line patterns into changes of the
 * selection's props, and tells the menus which item to enable and mark. A command holds its block
 * in the high byte and the item's index in the low byte. Performing and updating both bring the
 * props up to date with the selection first, then split the command and branch on the block. A
 * line's colour or width goes through SetLineProp, since it may have to switch the line style on
 * within the same undo step; the other props are set directly.
 */
#include "layoutmode/commands/ColorLineCommands.h"

#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropertyManagers.h"

#include "constants/ColourPalette.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "win/AfxCmdTarget.h"

#include <algorithm>
#include <functional>
#include <vector>
#include <string>

using Quarn::OVStyle;

namespace {

// The low byte of each block is 0 to leave room for the index: 0xA203 splits into block 0xA200 and
// index 3, the line colour of swatch 3.
constexpr uint32_t kLineWidthBlock = 0xA000;
constexpr uint32_t kFillColorBlock = 0xA100;
constexpr uint32_t kLineColorBlock = 0xA200;
constexpr uint32_t kTextColorBlock = 0xA300;
constexpr uint32_t kLinePatternBlock = 0xA400;

// The widths of the line width menu, by index; -1 the hairline.
constexpr double kLineWidths[] = {-1, 0, 1, 2, 3, 4, 6, 8, 10, 12};
// The thinnest line a printer draws, in points.
constexpr double kHairlineWidth = 0.25;
// The patterns of the line style menu, by index: none, solid, dashed, dotted.
constexpr int kLinePatterns = 4;

// The result of GetProp is dereferenced at once, so the key must be one the manager holds a prop
// for.
Prop& SelectionProp(OVDocWindow& window, const Quarn::unistring& key) {
    return *window.GetSelectionPropMgr().GetProp(key);
}

// Choosing a line colour or width makes an invisible line visible.
void ShowLine(OVDocWindow& window) {
    // Reads the props as they stand, so it has to run after the new colour or width is set.
    Prop& style = SelectionProp(window, PropKeys::LineStyle);
    // Style 0 becomes 1 (solid) only when the line has both a colour and a width. A colour chosen
    // while the width is 0 leaves the style alone; choosing width 2 afterwards turns it on.
    if (!SelectionProp(window, PropKeys::LineColor).GetColor().IsNoColor() &&
        SelectionProp(window, PropKeys::LineThickness).GetDouble() != 0 && style.GetInt() == 0)
        style.SetInt(1);
}

// Sets a line's colour or width and, where that shows a line that was not
// drawn, its style too: one choice, one step to undo. A choice that changes
// no object takes no step.
void SetLineProp(OVDocWindow& window, const std::function<void()>& set) {
    // This stays a live reference, but its value is needed before set() runs: it decides whether
    // ShowLine may have a second prop to change.
    const Prop& style = SelectionProp(window, PropKeys::LineStyle);
    Quarn::OVLayout* layout = window.GetLayout();
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    if (!layout || style.GetInt() != 0 || style.IsMixed() || !manager.IsSnapshotEnabled() ||
        !CanEditLayout(window, false)) {
        set();
        ShowLine(window);
        return;
    }
    // Copies of the styles from before the change, to be compared with the objects afterwards. The
    // object pointers are used again after set(), so set() must not remove objects from the
    // layout.
    std::vector<std::pair<const Quarn::LayoutObject*, Quarn::OVStyle>> before;
    for (const auto& object : layout->GetObjectStore())
        if (object->IsSelected()) before.emplace_back(object.get(), object->GetOwnStyle());
    // Without a snapshot the choice is still carried out, only not grouped into one step.
    if (PushLayoutUndoSnapshot(window, Quarn::kUndoFormat).IsError()) {
        set();
        ShowLine(window);
        return;
    }
    // The step just pushed covers both changes, so snapshots are off while the props are set.
    // Turning them on again afterwards restores the state found, because the test above lets only
    // enabled snapshots get this far.
    manager.SetEnableSnapshot(false);
    set();
    ShowLine(window);
    manager.SetEnableSnapshot(true);
    // With nothing selected the list is empty and all_of is true, so the step is dropped in that
    // case too.
    if (std::ranges::all_of(before, [](const auto& entry) { return entry.first->GetOwnStyle() == entry.second; }))
        manager.DeleteLastCommand(true, false);
}

} // namespace

bool IsThemeColorMenuIndex(uint32_t index) {
    // Block bits are ignored: 0xA178 has the low byte 120 and counts as the first theme cell,
    // while 156 is already past the last one.
    const uint32_t low = index & 0xFF;
    return low >= uint32_t(kFirstThemeColorMenuIndex) && low < uint32_t(kFirstThemeColorMenuIndex + kThemeColorCells);
}

bool HasThemeSwatches(const Quarn::OVLayout& layout) {
    // Only cells 0 to kColumns - 1 are looked at, and the first one with a colour settles the
    // answer.
    for (int32_t cell = 0; cell < ColorPickerModel::kColumns; ++cell)
        if (!GetThemeSwatchColor(cell, layout).IsNoColor()) return true;
    return false;
}

OVStyle::Color PaletteIndexToColor(uint32_t index, const Quarn::OVLayout* layout) {
    // The whole index is compared here, but only its low byte for theme cells below. A palette
    // index must therefore come without its block bits, or it yields no colour. Index 124 is theme
    // cell 4 and needs a layout.
    if (index < uint32_t(kSwatchCount)) return ColorRefToStyleColor(SwatchColorRef(int(index)));
    if (!layout || !IsThemeColorMenuIndex(index)) return OVStyle::kNoColor;
    return GetThemeSwatchColor(int32_t(index & 0xFF) - kFirstThemeColorMenuIndex, *layout);
}

int32_t ColorToMenuIndex(const OVStyle::Color& color, const Quarn::OVLayout* layout, bool themeGrid) {
    if (themeGrid && layout && !color.IsNoColor()) {
        // Both sides are compared as ColorRefs. The theme is searched before the palette, so a
        // colour found in both marks its theme cell, and of equal cells the first wins: cell 4
        // gives 124.
        const uint32_t wanted = StyleColorToColorRef(color);
        for (int32_t cell = 0; cell < kThemeColorCells; ++cell) {
            const OVStyle::Color swatch = GetThemeSwatchColor(cell, *layout);
            if (!swatch.IsNoColor() && StyleColorToColorRef(swatch) == wanted) return kFirstThemeColorMenuIndex + cell;
        }
    }
    return SwatchIndexOfColorRef(StyleColorToColorRef(color));
}

// An index out of its block's range returns before a prop is touched, and an unknown block falls
// through without effect.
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
        // Index 0 gives -1 and becomes 0.25 points, index 1 gives width 0, index 4 gives 3 points.
        const double width = kLineWidths[index];
        SetLineProp(window, [&window, width] {
            SelectionProp(window, PropKeys::LineThickness).SetDouble(width < 0 ? kHairlineWidth : width);
        });
        window.InvalidateStatusArea();
    } else if ((block == kFillColorBlock || block == kLineColorBlock) && index == kPickColorIndex) {
        // The picker's index has to be caught before the plain swatch branch, which would drop
        // 0xFF as out of range.
        const Quarn::unistring& key = block == kFillColorBlock ? PropKeys::FillColor : PropKeys::LineColor;
        const Prop& current = SelectionProp(window, key);
        // A mixed selection has no single colour to start from, so the picker opens with none. The
        // variable then also receives the choice.
        OVStyle::Color color = current.IsMixed() ? OVStyle::kNoColor : current.GetColor();
        Quarn::OVLayout* layout = window.GetLayout();
        const auto snapshot = [&window, layout] {
            if (layout) PushThemeChangeUndoSnapshot(window, layout->GetThemeKey());
        };
        // The callback lets the picker record an undo step for a change to the layout's theme.
        // When the picker answers false, the selection keeps its colour.
        if (!RunColourPicker(color, layout, snapshot)) return;
        // A line has no transparent colour: the transparent swatch takes its colour away.
        if (block == kLineColorBlock && color.alpha <= 0) color = OVStyle::kNoColor;
        if (block == kLineColorBlock)
            SetLineProp(window, [&window, &key, color] { SelectionProp(window, key).SetColor(color); });
        else
            SelectionProp(window, key).SetColor(color);
        window.InvalidateStatusArea();
    } else if (block == kFillColorBlock || block == kLineColorBlock) {
        if (index >= kSwatchCount) return;
        // Swatch 0 is no colour, so 0xA100 takes the fill away and 0xA200 the line's colour;
        // ShowLine then leaves the style as it is.
        const OVStyle::Color color = ColorRefToStyleColor(SwatchColorRef(index));
        if (block == kLineColorBlock)
            SetLineProp(window, [&window, color] { SelectionProp(window, PropKeys::LineColor).SetColor(color); });
        else
            SelectionProp(window, PropKeys::FillColor).SetColor(color);
        window.InvalidateStatusArea();
    } else if (block == kTextColorBlock) {
        // Index 0 would leave the text without a colour, so it is refused here and disabled in the
        // menu.
        if (index == 0 || index >= kSwatchCount) return;
        SelectionProp(window, PropKeys::TextColor).SetColor(ColorRefToStyleColor(SwatchColorRef(index)));
        window.InvalidateStatusArea();
    } else if (block == kLinePatternBlock) {
        if (index >= kLinePatterns) return;
        // The pattern is the line style itself, so ShowLine is not needed; calling it would turn a
        // chosen 0 back into 1.
        SelectionProp(window, PropKeys::LineStyle).SetInt(index);
        window.InvalidateStatusArea();
    }
}

int UpdateColorLineCommandUI(OVDocWindow& window, CCmdUI& ui, uint32_t command) {
    SelectionPropMgr& props = window.GetSelectionPropMgr();
    props.Update(Quarn::LayoutObject::kNoObjectKey, false);
    const uint32_t block = command & 0xFF00;
    const int index = int(command & 0xFF);
    // No index is -1, so a mixed prop or a colour outside the palette leaves every item unmarked.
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
    } else if (block == kLineColorBlock) {
        markColor(PropKeys::LineColor);
    } else if (block == kLineWidthBlock) {
        const Prop& prop = SelectionProp(window, PropKeys::LineThickness);
        enabled = enabled && size_t(index) < std::size(kLineWidths) && PropReachesSelection(window, prop);
        if (enabled && !prop.IsMixed()) {
            const double width = kLineWidths[index];
            const double shown = prop.GetDouble();
            // The hairline is any width below a point.
            if (width < 0 ? shown > 0 && shown < 1 : shown == width) marked = index;
        }
    } else if (block == kLinePatternBlock) {
        const Prop& prop = SelectionProp(window, PropKeys::LineStyle);
        enabled = enabled && index < kLinePatterns && PropReachesSelection(window, prop);
        if (enabled && !prop.IsMixed()) marked = prop.GetInt();
    } else {
        enabled = false;
    }
    // Colour indexes past the palette are disabled, except the picker's in the fill and line
    // blocks. Widths and patterns have had their own, narrower range test above.
    enabled = enabled && (index < kSwatchCount || ((block == kFillColorBlock || block == kLineColorBlock) && index == kPickColorIndex));
    ui.Enable(enabled);
    ui.SetRadio(marked == index);
    return 0;
}

Quarn::KTSerialKey<9> GetFirstSelectedObjectKey(OVDocWindow& window) {
    // The order of the object store decides which object is first; a window without a layout gives
    // kNoObjectKey.
    if (const Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) return object->GetKey();
    return Quarn::LayoutObject::kNoObjectKey;
}
