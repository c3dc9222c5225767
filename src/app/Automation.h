#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <map>
#include <string>

class COVProApp;
namespace Quarn {
class OVWindowModel;
}

/// "/regserver": nothing is registered by the program on this platform (the
/// bus needs no registration); the program then ends.
void StartAutomationServerOnly();
/// Makes the documents collection and, when the program is on the session bus,
/// publishes the application and documents objects (src/app/bus/org.orvel.Orvel.xml).
bool StartAutomationObjects(COVProApp& app);
void TerminateAutomationModule();

/// The automation objects of the open document windows, by number. Each open
/// document window has one while it is open; on the session bus each is the
/// object /org/orvel/Orvel/Documents/<number>.
class AutomationDocuments {
public:
    AutomationDocuments() = default;
    ~AutomationDocuments();
    AutomationDocuments(const AutomationDocuments&) = delete;
    AutomationDocuments& operator=(const AutomationDocuments&) = delete;

    /// A document object for the window; its number (from 1, never 0, never
    /// given out again).
    uint32_t Register(Quarn::OVWindowModel& window);
    /// Drops the document object of that number (the window is closing).
    void Remove(uint32_t number);
    size_t GetCount() const { return mDocuments.size(); }

    struct Document {
        Quarn::OVWindowModel* window{nullptr};
        Quarn::unistring fullName;
        Quarn::unistring path;
        unsigned busObject{0};
    };
    const std::map<uint32_t, Document>& GetDocuments() const { return mDocuments; }
    /// The document of a window; 0 when the window has none.
    uint32_t NumberOf(const Quarn::OVWindowModel* window) const;

private:
    std::map<uint32_t, Document> mDocuments;
    uint32_t mLastNumber{0};
};

/// The application's collection while its automation objects are registered; none otherwise.
AutomationDocuments* GetAutomationDocuments();
/// The bus path of a document object.
std::string AutomationDocumentPath(uint32_t number);
