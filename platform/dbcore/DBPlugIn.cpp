#include "dbcore/DBPlugIn.h"

namespace Quarn {

namespace {
int32_t sShutdownAllCount = 0;
} // namespace

void DBPlugIn::ShutdownAll() {
    ++sShutdownAllCount;
}

int32_t DBPlugIn::GetShutdownAllCount() {
    return sShutdownAllCount;
}

} // namespace Quarn
