/*
 * Platkit's tick count is read afresh from the headless clock on each call.
 */
#include "platkit/XEvt.h"

#include "headless/Clock.h"

int64_t XEvt::TickCount() {
    return Testing::Clock::GetTicks();
}
