#pragma once

#include "basekit/unistring.h"

#include <cstddef>
#include <cstdint>

/// The plug-ins the program knows, as the Preferences sheet lists and switches
/// them. Plug-in loading fills it; until then the program knows none.
class PlugInList {
public:
    virtual ~PlugInList() = default;

    virtual size_t Count() const = 0;
    /// The plug-in's four-byte identifier, first byte highest.
    virtual uint32_t GetID(size_t index) const = 0;
    virtual Quarn::unistring GetName(size_t index) const = 0;
    virtual Quarn::unistring GetDescription(size_t index) const = 0;
    /// Plug-ins hidden at level 1 or more are not listed.
    virtual int GetHiddenLevel(size_t index) const = 0;
    virtual bool IsEnabled(size_t index) const = 0;
    /// Switches the plug-in on or off at once; false when it refused and stays as it was.
    virtual bool SetEnabled(size_t index, bool enabled) = 0;
    /// Whether the plug-in has settings of its own for the whole program.
    virtual bool HasApplicationPreferences(size_t index) const = 0;
    /// Runs the plug-in's own settings dialog.
    virtual void ShowApplicationPreferences(size_t index) = 0;
};

/// The program's plug-ins; an empty list until plug-in loading installs one.
PlugInList& GetPlugInList();
/// Installs the list plug-in loading keeps (none: the empty one again). The
/// list stays the installer's.
void SetPlugInList(PlugInList* list);
