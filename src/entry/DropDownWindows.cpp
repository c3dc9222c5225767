#include "entry/DropDownWindows.h"

#include "ovengine/FieldDrawing.h"

std::unique_ptr<PopupWindow> MakeDropDownWindow(ActiveObject& active, int32_t displayType) {
    // The calendar comes with the drop-down calendar.
    if (displayType == Quarn::FieldLayoutObject::kDropDownCalendar) return nullptr;
    return MakeValueListWindow(active);
}
