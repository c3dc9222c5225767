#pragma once

namespace Quarn {

/// The engine's diagnostics switch. Release debugging lets a shipped program
/// keep the engine's own consistency checks on; here it is only remembered,
/// since the checks report through the ordinary error values.
class Debugger {
public:
    void StartReleaseDebug() { mReleaseDebug = true; }
    bool IsReleaseDebugOn() const { return mReleaseDebug; }

private:
    bool mReleaseDebug{false};
};

/// The one diagnostics switch of the process.
extern Debugger gDebugger;

} // namespace Quarn
