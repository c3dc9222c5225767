/*
 * Lets print code find the front document window, or null when another kind is in front, through
 * one host object.
 */
#include "app/AppServices.h"

#include "docwindow/WindowList.h"
#include "docwindow/OVDocWindow.h"
#include "print/PrintHost.h"

namespace {

class AppPrintHost final : public PrintHost {
public:
    HWND GetActiveDocumentWindow(bool hiddenToo) override {
        const auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel(hiddenToo, true));
        return window ? window->GetPlatformWindow() : nullptr;
    }
};

} // namespace

void InstallPrintHost() {
    // Static, so the address handed over stays valid after this call returns.
    static AppPrintHost host;
    SetPrintHost(&host);
}
