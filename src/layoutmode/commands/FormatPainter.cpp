#include "layoutmode/commands/FormatPainter.h"

#include "app/AppUIState.h"
#include "win/AfxWin.h"

namespace {
PalettePlace sPalettePlace{0, 0};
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
