#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class DBData;
}

/// Loads the plug-ins of the program's, the shared and the user's plug-in
/// folders (each "Plug-ins", resource text (329, 480)), and only of those.
void LoadPlugIns();
/// Loads every plug-in library lying in one folder, in name order; those whose
/// identifiers the enabled list lacks start disabled.
void LoadPlugInsFromFolder(const Quarn::UniversalPath& folder, const std::vector<uint32_t>& enabled);
/// The folders plug-ins are loaded from, in loading order; the shared one only
/// when it exists.
std::vector<Quarn::UniversalPath> GetPlugInFolders();

/// What the Preferences' Plug-ins page shows and changes.
struct PlugInListEntry {
    uint32_t id{0}; ///< four characters, first byte highest
    Quarn::unistring name;
    Quarn::UniversalPath path;
    bool enabled{false};
};
std::vector<PlugInListEntry> GetLoadedPlugIns();
/// Turns a loaded plug-in on or off now and in the stored list of enabled
/// plug-ins; false when no plug-in has that identifier or the list could not be
/// written.
bool SetPlugInEnabled(uint32_t id, bool enabled);

/// The two services plug-ins get (their C interface calls them): runs a
/// script of an open file; evaluates a formula in the front window. 0, 5 (an
/// argument missing), 100 (no such file or window), 104 (no such script), else
/// the script call's error.
int32_t PluginStartScript(const Quarn::unistring& fileName, const Quarn::unistring& scriptName, int32_t control,
                          const Quarn::DBData* parameter);
