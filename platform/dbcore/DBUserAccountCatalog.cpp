#include "dbcore/DBUserAccountCatalog.h"

namespace Quarn {

namespace {
int32_t sMaxConnections = 0;
} // namespace

void DBUserAccountCatalog::SetMaxConnections(int32_t count) {
    sMaxConnections = count;
}

int32_t DBUserAccountCatalog::GetMaxConnections() {
    return sMaxConnections;
}

} // namespace Quarn
