#include "entry/ActiveObject.h"

void ActiveObject::ClosePopupWindow(bool, bool) {
    if (!HasFlag(kPopupOpenFlag)) return;
    if (HasFlag(kReadingListFlag)) return;
    SetFlag(kPopupOpenFlag, false);
}
