#include "platkit/XEvt.h"

#include "testing/Clock.h"

int64_t XEvt::TickCount() {
    return Testing::Clock::GetTicks();
}
