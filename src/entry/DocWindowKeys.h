#pragma once

#include <cstdint>

class ActiveObject;
struct ViewEvent;

/// The keys the window takes before the active object sees them: Tab and
/// Enter leave a field that asks for it (field flags 32 and 128) for the next
/// object, Enter elsewhere commits the record. True when the key was taken.
bool HandleDocWindowKeyDown(ActiveObject& active, const ViewEvent& event);
/// Enters the next field in layout order after the active one (before it
/// when `forward` is false), wrapping at the end; the active object is left
/// first, keeping its changes. Error 101 when no field can be entered.
int32_t GotoNextObject(ActiveObject& active, bool forward);
