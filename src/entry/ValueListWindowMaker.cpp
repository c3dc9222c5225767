#include "entry/DropDownWindows.h"

#include "entry/ActiveObject.h"
#include "entry/ValueListPopup.h"
#include "dbcore/DBValueListCatalog.h"

std::unique_ptr<PopupWindow> MakeValueListWindow(ActiveObject& active) {
    // Nothing to list and nothing to offer instead: no list.
    // Unless the user is typing ahead, the whole list is shown.
    Quarn::DBValueListIter* iter = active.GetValueListIter();
    if (iter && !active.HasFlag(Quarn::ActiveObjectBase::kValueListIterFlag)) iter->ClearSubset();
    if (!active.HasValueListToShow()) return nullptr;
    return std::make_unique<OVValueListPopupWindowWin>(active.GetValueListIter(), active);
}
