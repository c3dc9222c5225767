#include "dbcore/DBPlugIn.h"

namespace Quarn {

void DBPlugIn::ShutdownAll() {}

} // namespace Quarn
