#include "entry/EntryServices.h"

#include "app/WindowList.h"
#include "docwindow/DSActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"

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
void* CloseFrontWindowPopup(int flag) {
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    auto* active = window ? dynamic_cast<DSActiveObjectBase*>(window->GetActiveObject()) : nullptr;
    if (active) active->CloseDropDown(flag != 0, false);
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
