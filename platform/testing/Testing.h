#pragma once

// The test harness, namespace Testing. Its machine and user (the clock, the host's
// state, the scripted user, the run copy) stand in platform/headless, which the
// headless program runs on too; the aids here serve only tests and tools.
//
//   Clock            (headless/Clock.h)          the one source of time; moves only when told,
//                                                runs due callbacks (timers) in time order
//   KeyState         (headless/HostState.h)      keys and mouse buttons that are down
//   Screen           (headless/HostState.h)      the screen's DPI (96) and size (1920 x 1080) unless set
//   Random           (headless/HostState.h)      seeded random numbers
//   Mouse            (headless/HostState.h)      whether the machine has a mouse (it has, unless set)
//   Faults           (headless/HostState.h)      what the machine refuses when a test asks it to
//   ScriptedUser     (headless/ScriptedUser.h)   queued answers for dialogs, alerts and file
//                                                choosers, and the transcript of what was shown
//   RunCopy          (headless/RunCopy.h)        the database file a headless run works on
//   TemporaryFolder  (testing/TemporaryFolder.h) a scratch folder that cleans up after itself

#include "headless/Clock.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "testing/TemporaryFolder.h"

namespace Testing {

/// Puts the clock, keys, screen, mouse, random numbers, faults and scripted user back to their
/// starting state, as a test fixture does before each test.
void ResetAll();

} // namespace Testing
