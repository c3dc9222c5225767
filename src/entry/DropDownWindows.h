#pragma once

#include "entry/PopupWindow.h"

#include <cstdint>
#include <memory>

class ActiveObject;

/// The drop-down window of a field's display type: the calendar for a
/// drop-down calendar, the value list's window for the others.
std::unique_ptr<PopupWindow> MakeDropDownWindow(ActiveObject& active, int32_t displayType);

/// The drop-down list over the active object's value list (a drop-down list,
/// and the type-ahead list of an edit box). None while value lists do not
/// drop down: the field then opens nothing.
std::unique_ptr<PopupWindow> MakeValueListWindow(ActiveObject& active);
