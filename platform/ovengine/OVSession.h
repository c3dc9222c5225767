#pragma once

#include "dbcore/DBSession.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <cstdint>

namespace Quarn {

class OVWindowModel;

/// The session of the window and script engine: besides the open files it
/// has the windows and the one script runtime. The program's session derives
/// from it and answers the engine's requests.
class OVSession : public DBSession {
public:
    OVSession() = default;
    ~OVSession() override = default;

    /// Whether files whose host connection died may be reconnected.
    void SetAllowDeadFileReconnect(bool allow) { mAllowDeadFileReconnect = allow; }
    bool GetAllowDeadFileReconnect() const { return mAllowDeadFileReconnect; }

    /// The session's script runtime, made on first use by CreateScriptRuntime
    /// and kept as long as the session.
    ScriptRuntimeBase* GetScriptRuntime();

    /// No windows exist yet: none are counted and none runs modally.
    int32_t GetVisibleWindowCount() const { return 0; }
    OVWindowModel* GetLastModalDocWnd() const { return nullptr; }

    /// The windows of the session changed: opened, closed, shown or hidden.
    virtual void OnWindowListChange() {}
    virtual void DeleteWindow(OVWindowModel& window);
    /// Recovers lost host connections; true when they are back. The engine
    /// cannot reconnect without the program's help.
    virtual bool HandleReconnect() { return false; }

protected:
    /// Makes the script runtime; the program's session makes its own kind.
    virtual ScriptRuntimeBase* CreateScriptRuntime();

private:
    bool mAllowDeadFileReconnect{false};
    RefCountedObjPtr<ScriptRuntimeBase> mScriptRuntime;
};

} // namespace Quarn
