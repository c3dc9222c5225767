#include "dbcore/DBPlugIn.h"
#include "testing/CallTrace.h"

namespace Quarn {

namespace {
int32_t sShutdownAllCount = 0;
} // namespace

void DBPlugIn::ShutdownAll() {
    Testing::CallTrace::Note("DBPlugIn::ShutdownAll");
    ++sShutdownAllCount;
}

int32_t DBPlugIn::GetShutdownAllCount() {
    return sShutdownAllCount;
}

} // namespace Quarn
