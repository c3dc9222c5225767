#include "files/FileDialogs.h"

int sSaveACopyKindIndex = 0;

// No file dialog of the program's own exists yet.
bool IsFileDialogOpen() {
    return false;
}
