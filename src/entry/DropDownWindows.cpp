/*
 * Chooses the popup by display type; the result is null when MakeValueListWindow opens nothing, so
 * callers must check.
 */
#include "entry/DropDownWindows.h"

#include "entry/PopupCalendarWindow.h"
#include "ovengine/FieldDrawing.h"

std::unique_ptr<PopupWindow> MakeDropDownWindow(ActiveObject& active, int32_t displayType) {
    if (displayType == Quarn::FieldLayoutObject::kDropDownCalendar)
        return std::make_unique<PopupCalendarWindow>(active);
    return MakeValueListWindow(active);
}
