#pragma once

#include "viewkit/Forward.h"

// Shared between the view tree and the view system's queues; not for callers.
namespace ViewkitInternal {
void ForgetTimersOfView(ViewID view);
}
