#pragma once

#include <cstdint>

namespace Quarn {
class OVWindowModel;
}

/// The process-wide custom-menu manager.
class CustomMenuManager {
public:
    static CustomMenuManager& Instance();

    /// True when the window uses a custom menu set that replaces the command with
    /// an enabled replacement, which has then run. No custom menu sets exist yet.
    bool ExecuteOverride(Quarn::OVWindowModel* window, uint32_t commandId);
    void RegisterStandardMenus() { mStandardMenusRegistered = true; }
    bool AreStandardMenusRegistered() const { return mStandardMenusRegistered; }

private:
    CustomMenuManager() = default;
    bool mStandardMenusRegistered{false};
};
