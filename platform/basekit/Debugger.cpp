#include "basekit/Debugger.h"

namespace Quarn {

Debugger gDebugger;

} // namespace Quarn
