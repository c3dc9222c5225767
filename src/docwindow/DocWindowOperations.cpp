#include "docwindow/DocWindowOperations.h"

#include "win/WinUser.h"

void DocWindowOperations::UpdateScreenScale() {
    mScreenScale = double(GetDpiForSystem()) / 96.0;
}
