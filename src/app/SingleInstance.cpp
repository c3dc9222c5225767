#include "app/SingleInstance.h"

// A second instance is not detected yet: every start is the only instance, and
// nothing is handed over.
bool EnsureSingleInstance(COVProApp&) {
    return true;
}
bool WriteHandedOverCommandLine(XRegistry&, const Quarn::unistring&) {
    return false;
}
void OpenHandedOverFiles(COVProApp&) {}
