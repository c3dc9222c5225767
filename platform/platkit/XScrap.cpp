#include "platkit/XScrap.h"
#include "testing/CallTrace.h"

namespace {
HWND sOwner = nullptr;
}

void XScrap::Init(HWND mainWindow, void*) {
    Testing::CallTrace::Note("XScrap::Init");
    sOwner = mainWindow;
}
void XScrap::StopWinScrap() {
    sOwner = nullptr;
}
HWND XScrap::GetOwnerWindow() {
    return sOwner;
}
