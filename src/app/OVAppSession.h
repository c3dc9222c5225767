#pragma once

#include "ovengine/OVSession.h"

/// The program's session: the factory of file users, windows and the script
/// runtime, and the engine's way to the user.
class OVAppSession : public Quarn::OVSession {
public:
    OVAppSession() = default;

    /// Checks the hosts of open files; none are open yet.
    void CheckHostConnections() {}
    /// The session's idle hook: under modal interface it flushes the running
    /// script's pending update; otherwise it re-checks kiosk mode when asked to.
    void OnIdle(bool modal);
    /// Tells every open file that its foreign-format state is stale.
    void ResetForeignFormatOfFiles() {}

protected:
    Quarn::ScriptRuntimeBase* CreateScriptRuntime() override;
};

/// Resource text (329, 479): the application's display name.
Quarn::unistring GetApplicationDisplayName();
