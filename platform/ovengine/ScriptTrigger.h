#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

/// A script that an event on an object, a layout or a file's windows starts.
/// The script is named as the file that holds it names it; an empty file
/// reference means the window's own file.
struct ScriptTrigger {
    int32_t event{0};
    unistring scriptName;
    unistring fileReference;
    /// The text the script is given as its parameter; empty for none.
    unistring parameter;

    /// The words for an object's events (1 to 7), a layout's (101 to 113) and
    /// a file's windows' (201 to 206); "Unknown event" for any other number.
    static unistring GetEventNameStr(int32_t event);
};

} // namespace Quarn
