#pragma once

#include <cstdint>

class OVDocWindow;
namespace Quarn {
class OVWindowModel;
}

/// The align and distribute codes of a command: horizontal and vertical,
/// 1 to 3 align (left or top, centre, right or bottom), 4 distribute, 0 none.
struct AlignDistributeCodes {
    int32_t horizontal{0};
    int32_t vertical{0};
    bool operator==(const AlignDistributeCodes&) const = default;
};
AlignDistributeCodes GetAlignDistributeCodes(uint32_t command);
/// The work of an align or distribute command; true when the layout changed.
bool PerformAlignDistributeCommand(OVDocWindow& window, uint32_t command);

/// Runs the layout-mode Arrange, style or Edit command the id names and
/// reports what the user must hear of it; the flag is not used.
void PerformLayoutStyleCommand(Quarn::OVWindowModel* window, uint32_t command, bool flag);

/// What the enablers of the layout commands judge by.
struct LayoutCommandState {
    bool writable{false};
    /// The account's access to the layout (3 full).
    int32_t layoutAccess{0};
    bool layoutMode{false};
    /// No script holds the commands back and the window takes them.
    bool commandsAllowed{false};
    // The selection.
    int32_t selectedObjects{0};
    /// The styles act on the selected part, or on the layout's background
    /// with nothing selected.
    bool partOrBackgroundStyled{false};
    int32_t selectedSegments{0};
    int32_t selectedSegmentsOutsideGroups{0};
    int32_t selectedButtonBars{0};
    bool popoverSelected{false};
    /// The objects selected at the top (not within a selected group) lie in
    /// one container: they can become one group.
    bool topSelectionInOneContainer{true};
    /// One bit for each type of object selected (1 << type).
    uint32_t kindFlags{0};
    bool containsLocked{false};
    bool containsUnlocked{false};
    // The styles.
    bool singleItem{false};
    bool styleStateChosen{false};
    bool editingText{false};
    bool objectStyleCopied{false};
    bool selectionHasLocalStyles{false};
    bool selectionHasNamedStyles{false};
    bool selectionMixesStyles{false};
    bool selectionMixesTypes{false};
    bool classicTheme{false};
    bool layoutHasLocalStyles{false};
    bool themeIsCustom{false};
    /// One bit for each kind of content on the clipboard.
    uint32_t clipboardContent{0};
};
LayoutCommandState GetLayoutCommandState(OVDocWindow& window);
bool IsLayoutArrangeCommandEnabled(const LayoutCommandState& state, uint32_t command);
bool IsLayoutStyleCommandEnabled(const LayoutCommandState& state, uint32_t command);
bool IsLayoutArrangeCommandEnabled(OVDocWindow& window, uint32_t command);
bool IsLayoutStyleCommandEnabled(OVDocWindow& window, uint32_t command);
