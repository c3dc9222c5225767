#include "layoutmode/commands/FormatPainter.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"

namespace {
PalettePlace sPalettePlace{0, 0};
}

namespace {

constexpr uint32_t kCopyObjectStyleCommand = 51407, kPasteObjectStyleCommand = 51408;
constexpr int32_t kBackToPointer = 0, kTextTool = 2;

bool HasSelection(OVDocWindow& window) {
    if (const Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) return true;
    return false;
}

bool IsEditingLayoutText(OVDocWindow& window) {
    const DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    return layout && layout->GetTextEditor().IsEditing();
}

} // namespace

void CFormatPainter::CopyFromSelection(OVDocWindow& window) {
    PerformLayoutStyleCommand(&window, kCopyObjectStyleCommand, true);
}

void CFormatPainter::PasteOnSelection(OVDocWindow& window) {
    // A click that selected nothing has nothing to paint: it only ends the painting.
    if (HasSelection(window)) PerformLayoutStyleCommand(&window, kPasteObjectStyleCommand, true);
    if (!window.GetOperations().IsToolSticky())
        window.SetCurrentTool(IsEditingLayoutText(window) ? kTextTool : kBackToPointer, false);
}

void PlacePalettesDefault() {
    SetCurrentModelessDialog(nullptr);
    RECT frame{};
    if (CWnd* main = AfxGetMainWnd()) GetWindowRect(main->GetSafeHwnd(), &frame);
    sPalettePlace = {frame.right - 230, frame.bottom - 170};
}

PalettePlace GetDefaultPalettePlace() {
    return sPalettePlace;
}
