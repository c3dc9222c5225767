#include "platkit/XScrap.h"

namespace {
HWND sOwner = nullptr;
}

void XScrap::Init(HWND mainWindow, void*) {
    sOwner = mainWindow;
}
void XScrap::StopWinScrap() {
    sOwner = nullptr;
}
HWND XScrap::GetOwnerWindow() {
    return sOwner;
}
