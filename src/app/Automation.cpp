#include "app/Automation.h"

#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<AutomationDocuments> sDocuments;
}

// There is no automation server on this platform: nothing is published and the
// program goes on without it.
void StartAutomationServerOnly() {}

bool StartAutomationObjects(COVProApp&) {
    sDocuments = std::make_unique<AutomationDocuments>();
    return true;
}

void TerminateAutomationModule() {
    sDocuments.reset();
}

AutomationDocuments* GetAutomationDocuments() {
    return sDocuments.get();
}

uint32_t AutomationDocuments::Register(Quarn::OVWindowModel& window) {
    const uint32_t cookie = ++mLastCookie;
    Quarn::unistring path;
    if (!window.GetFileUser().GetPath().MakePlatformSpec(path)) path = window.GetFileUser().GetFileName();
    mDocuments.push_back({cookie, path});
    return cookie;
}

void AutomationDocuments::Remove(const Quarn::unistring& path) {
    auto it = std::find_if(mDocuments.begin(), mDocuments.end(), [&](const Document& d) { return d.path == path; });
    if (it != mDocuments.end()) mDocuments.erase(it);
}
