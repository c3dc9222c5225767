#include "entry/EntryServices.h"

namespace {
bool sSpellingReady = false;
int sLockHolderMessageRequests = 0;
} // namespace

// The spelling engine is not built yet: starting it only marks it ready.
void StartSpelling() {
    sSpellingReady = true;
}
void StopSpelling() {
    sSpellingReady = false;
}
bool IsSpellingReady() {
    return sSpellingReady;
}
void InitKeyboardLayoutSupport() {}
void* CloseFrontWindowPopup(int) {
    return nullptr;
}

// Files carry no spelling options yet.
void SetUpFileSpelling(Quarn::OVFileUser&) {}

void SendMessageToLockHolder(const Quarn::Error&) {
    ++sLockHolderMessageRequests;
}
int GetLockHolderMessageRequestCount() {
    return sLockHolderMessageRequests;
}
