/*
 * Resets the harness's process-wide state piece by piece, and releases the run copy last.
 */
#include "testing/Testing.h"

#include "headless/RunCopy.h"

namespace Testing {

void ResetAll() {
    Clock::Reset();
    KeyState::Reset();
    Screen::Reset();
    Random::Reset();
    Mouse::Reset();
    Faults::Reset();
    ScriptedUser::Reset();
    RunCopy::Release();
}

} // namespace Testing
