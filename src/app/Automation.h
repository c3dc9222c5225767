#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

class COVProApp;
namespace Quarn {
class OVWindowModel;
}

/// "/regserver": starts the automation server only; the program then ends.
void StartAutomationServerOnly();
/// Registers the automation class objects and the active application object.
bool StartAutomationObjects(COVProApp& app);
void TerminateAutomationModule();

/// The automation objects of the open document windows, by cookie. No automation
/// client can reach them on this platform; the windows still register and remove
/// themselves so that the collection always matches what is open.
class AutomationDocuments {
public:
    /// A document object for the window; its cookie (from 1, never 0).
    uint32_t Register(Quarn::OVWindowModel& window);
    /// Drops the document object of the window's file at `path` registered first.
    void Remove(const Quarn::unistring& path);
    size_t GetCount() const { return mDocuments.size(); }

private:
    struct Document {
        uint32_t cookie;
        Quarn::unistring path;
    };
    std::vector<Document> mDocuments;
    uint32_t mLastCookie{0};
};

/// The application's collection while its automation objects are registered; none otherwise.
AutomationDocuments* GetAutomationDocuments();
