/*
 * Carries a copied layout style from one object to others through the layout style commands, and
 * keeps the palettes' default place and the source of the program's painter. CopyFromSelection and
 * PasteOnSelection run PerformLayoutStyleCommand, while text edited in place is pasted on directly
 * so that the window's defaults for new text can follow. The painter holds no style itself:
 * GetCopiedAttrs asks GetCopiedObjectStyle for it each time.
 */
#include "layoutmode/commands/FormatPainter.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "layoutmode/inspector/StyleReaders.h"
#include "ui/dialogs/ModifierKeys.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ui/dialogs/ErrorReporting.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"

namespace {
PalettePlace sPalettePlace{0, 0};
}

namespace {

constexpr uint32_t kCopyShownStateCommand = 51405, kCopyObjectStyleCommand = 51407,
                   kPasteObjectStyleCommand = 51408;
constexpr int32_t kBackToPointer = 0, kTextTool = 2;
constexpr int kAltKey = 8;

bool HasSelection(OVDocWindow& window) {
    if (const Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) return true;
    return false;
}

// A style state chosen in the inspector: the selection is shown in it.
bool StyleStateChosen(OVDocWindow& window) {
    const SelectionViewManager* views = window.GetSelectionViewManager();
    return views && views->GetStyleState() != Quarn::OVStyle::kNormal;
}

} // namespace

void CFormatPainter::CopyFromSelection(OVDocWindow& window) {
    // Alt counts only while the inspector shows the normal state: then 51405 is sent, and in every
    // other case 51407.
    const bool ofShownState = (GetCurrentModifierKeys() & kAltKey) != 0 && !StyleStateChosen(window);
    PerformLayoutStyleCommand(&window, ofShownState ? kCopyShownStateCommand : kCopyObjectStyleCommand, true);
}

void CFormatPainter::PasteOnSelection(OVDocWindow& window) {
    if (IsEditingLayoutText(window))
        PasteOnActiveText(window);
    // A click that selected nothing has nothing to paint: it only ends the painting.
    else if (HasSelection(window))
        PerformLayoutStyleCommand(&window, kPasteObjectStyleCommand, true);
    // This runs even when nothing was pasted. The editing state is asked again here, so the tool
    // follows how the window stands after the paste, not before it.
    if (!window.GetOperations().IsToolSticky())
        window.SetCurrentTool(IsEditingLayoutText(window) ? kTextTool : kBackToPointer, false);
}

void CFormatPainter::PasteOnActiveText(OVDocWindow& window) {
    const std::optional<Quarn::OVStyle> copied = GetCopiedAttrs();
    // Callers other than PasteOnSelection may come here directly, so the editing state is tested
    // again; before a first copy there is no style to give.
    if (!copied || !IsEditingLayoutText(window)) return;
    if (const Quarn::DBError error = PasteStyleOnEditedText(window); error.IsError()) {
        // Nothing to change is no failure.
        if (error.GetError() != 1) ReportError(error);
        // Any error, 1 included, leaves the defaults for new text as they were.
        return;
    }
    // New text typed in this window takes the settings too.
    TSelectionAttrs& defaults = window.GetSelectionPropMgr().GetDefaultAttrs();
    Quarn::CharacterStyle characters = defaults.GetTextStyle(Quarn::OVStyle::kNormal);
    CompleteCharacterStyle(characters, *copied, Quarn::OVStyle::kNormal);
    characters.EnableAll();
    defaults.SetTextStyle(characters, Quarn::OVStyle::kNormal, false);
}

std::optional<Quarn::OVStyle> CFormatPainter::GetCopiedAttrs() const {
    return GetCopiedObjectStyle();
}

void PlacePalettesDefault() {
    SetCurrentModelessDialog(nullptr);
    RECT frame{};
    if (CWnd* main = AfxGetMainWnd()) GetWindowRect(main->GetSafeHwnd(), &frame);
    // A frame with its right edge at 1200 and its bottom edge at 800 gives 970 and 630.
    sPalettePlace = {frame.right - 230, frame.bottom - 170};
}

PalettePlace GetDefaultPalettePlace() {
    return sPalettePlace;
}

namespace {
CFormatPainter* (*sPainterSource)() = nullptr;
} // namespace

CFormatPainter* GetProgramFormatPainter() {
    // The source is called at each request and its answer is not kept; before one is installed the
    // answer is null.
    return sPainterSource ? sPainterSource() : nullptr;
}

void SetFormatPainterSource(CFormatPainter* (*source)()) {
    sPainterSource = source;
}
