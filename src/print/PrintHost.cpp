/*
 * Keeps the one installed print host, not owned here and null until set.
 */
#include "print/PrintHost.h"

namespace {
PrintHost* sPrintHost = nullptr;
} // namespace

PrintHost* GetPrintHost() {
    return sPrintHost;
}
void SetPrintHost(PrintHost* host) {
    sPrintHost = host;
}
