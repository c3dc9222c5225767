#pragma once

// The test harness, namespace Testing. The headless program runs on it too: it
// is the machine and the user that a desktop session would have.
//
//   Clock            (testing/Clock.h)           the one source of time; moves only when told,
//                                                runs due callbacks (timers) in time order
//   KeyState         (testing/HostState.h)       keys and mouse buttons that are down
//   Screen           (testing/HostState.h)       the screen's DPI (96) and size (1920 x 1080) unless set
//   Random           (testing/HostState.h)       seeded random numbers
//   Mouse            (testing/HostState.h)       whether the machine has a mouse (it has, unless set)
//   Faults           (testing/HostState.h)       what the machine refuses when a test asks it to
//   ScriptedUser     (testing/ScriptedUser.h)    queued answers for dialogs, alerts and file
//                                                choosers, and the transcript of what was shown
//   TemporaryFolder  (testing/TemporaryFolder.h) a scratch folder that cleans up after itself
//   RunCopy          (testing/RunCopy.h)         the database file a headless run works on

#include "testing/Clock.h"
#include "testing/HostState.h"
#include "testing/ScriptedUser.h"
#include "testing/TemporaryFolder.h"

namespace Testing {

/// Puts the clock, keys, screen, mouse, random numbers, faults and scripted user back to their
/// starting state, as a test fixture does before each test.
void ResetAll();

} // namespace Testing
