#include "entry/EntryServices.h"

#include "docwindow/WindowList.h"
#include "entry/SpellOptions.h"
#include "layout/window/DSActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"

namespace {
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
void* CloseFrontWindowPopup(int flag) {
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    auto* active = window ? dynamic_cast<DSActiveObjectBase*>(window->GetActiveObject()) : nullptr;
    if (active) active->CloseDropDown(flag != 0, false);
    return nullptr;
}

void SetUpFileSpelling(Quarn::OVFileUser& file) {
    InitFileSpelling(file);
}

void SendMessageToLockHolder(const Quarn::Error&) {
    ++sLockHolderMessageRequests;
}
int GetLockHolderMessageRequestCount() {
    return sLockHolderMessageRequests;
}
