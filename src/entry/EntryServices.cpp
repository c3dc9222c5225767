/*
 * Passes spelling start, stop, readiness and per-file setup straight on to the spelling options
 * code.
 */
#include "entry/EntryServices.h"

#include "entry/SpellOptions.h"
#include "layout/window/DSActiveObjectBase.h"
#include "ovengine/OVFileUser.h"

namespace {
// Only ever grows and is never reset, so compare counts before and after a call.
int sLockHolderMessageRequests = 0;
} // namespace

void StartSpelling() {
    InitSpelling();
}
void StopSpelling() {
    ShutDownSpelling();
}
bool IsSpellingReady() {
    return IsSpellingAvailable();
}
void InitKeyboardLayoutSupport() {}

void SetUpFileSpelling(Quarn::OVFileUser& file) {
    InitFileSpelling(file);
}

void SendMessageToLockHolder(const Quarn::Error&) {
    ++sLockHolderMessageRequests;
}
int GetLockHolderMessageRequestCount() {
    return sLockHolderMessageRequests;
}
