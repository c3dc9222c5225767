#pragma once

#include <cstdint>

class ActiveObject;
namespace Quarn {
class KTAbstractKey;
class OVWindowModel;
} // namespace Quarn
struct ViewEvent;

/// No object could be entered.
inline constexpr int32_t kNoObjectToEnter = 101;

/// The keys the window takes before the active object sees them: Tab, Return
/// and Enter leave a field that asks for it (field flags 32, 64 and 128) for
/// the next object; Enter elsewhere commits the record (in find mode it
/// performs the find, as Return does there but on a button or a panel).
/// True when the key was taken.
bool HandleDocWindowKeyDown(ActiveObject& active, const ViewEvent& event);
/// Enters the next field in layout order after the active one (before it
/// when `forward` is false), wrapping at the end; the active object is left
/// first, keeping its changes. Error 101 when no field can be entered.
int32_t GotoNextObject(ActiveObject& active, bool forward);
/// Enters the first field in tab order of the current record that can be
/// entered. Error 101 when none can be entered.
int32_t GotoFirstField(Quarn::OVWindowModel& window);
/// Enters the first object in layout order after the given one that can be
/// entered, wrapping at the end. Error 101 when none can be entered.
int32_t GotoNextObjectAfter(Quarn::OVWindowModel& window, const Quarn::KTAbstractKey& objectKey);
