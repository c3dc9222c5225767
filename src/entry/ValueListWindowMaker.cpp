#include "entry/DropDownWindows.h"

#include "entry/ActiveObject.h"
#include "entry/ValueListPopup.h"

std::unique_ptr<PopupWindow> MakeValueListWindow(ActiveObject& active) {
    // Nothing to list and nothing to offer instead: no list.
    if (!active.HasValueListToShow()) return nullptr;
    return std::make_unique<OVValueListPopupWindowWin>(active.GetValueListIter(), active);
}
