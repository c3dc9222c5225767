#include "testing/Testing.h"

namespace Testing {

void ResetAll() {
    Clock::Reset();
    KeyState::Reset();
    Screen::Reset();
    Random::Reset();
    ScriptedUser::Reset();
    CallTrace::Clear();
}

} // namespace Testing
