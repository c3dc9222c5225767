#pragma once

#include <cstdint>
#include <memory>

class DocWindowStatusController;
class DocWindowStatusModel;
class OVDocWindow;

/// A document window's status area as the window drives it: the model of what the
/// area shows and the state of its commands, both kept by the command subsystem
/// above the window. That subsystem makes one for each window through the maker the
/// program installs when its application object is made; with none installed a
/// window has no status area: there is nothing to refresh and no status command
/// is available.
class WindowStatus {
public:
    virtual ~WindowStatus() = default;

    virtual DocWindowStatusModel* GetModel() const = 0;
    virtual DocWindowStatusController* GetController() const = 0;

    /// Reads everything the area shows again.
    virtual void RefreshAll() = 0;
    virtual void NotifyTogglesChanged() = 0;
    virtual void NotifyRecordChanged() = 0;
    virtual void NotifyFormattingChanged() = 0;
    virtual void NotifyFormattingChanged2() = 0;
    virtual void NotifyScriptStateChanged() = 0;
    virtual bool GetState() const = 0;
    virtual void NotifyValue(int32_t value) = 0;
    virtual bool IsQuickFindAvailable() const = 0;
    /// The status commands' states are read again when next asked for.
    virtual void InvalidateAllCommands() = 0;
    virtual bool IsCommandAvailable(uint32_t command) const = 0;
    /// Whether the window types through the touch keyboard.
    virtual bool IsKeyboardEnabled() const = 0;
};

using WindowStatusMaker = std::unique_ptr<WindowStatus> (*)(OVDocWindow& window);
void SetWindowStatusMaker(WindowStatusMaker maker);
/// The window's status area from the installed maker; one that shows nothing without it.
std::unique_ptr<WindowStatus> MakeWindowStatus(OVDocWindow& window);
