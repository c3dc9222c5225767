#include "entry/DropDownWindows.h"

std::unique_ptr<PopupWindow> MakeValueListWindow(ActiveObject&) {
    return nullptr;
}
