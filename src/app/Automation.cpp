/*
 * Lets other programs drive this one over the session bus, through an application object, a
 * documents collection and one object for each registered window. StartAutomationObjects makes the
 * registry and publishes the two fixed objects; Register then adds a document object, and Remove
 * withdraws it. The callbacks of a document object carry its number, not a pointer, and look the
 * entry up on each request, so a request that comes after the window has gone gets an error
 * instead of reaching a dead window. Requests are answered with values or with named failures.
 * TerminateAutomationModule withdraws all of it.
 */
#include "app/Automation.h"

#include "app/AppBus.h"
#include "app/COVProApp.h"
#include "app/CloseAndQuit.h"
#include "app/InterfaceLanguage.h"
#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "scripting/ScriptRuntime.h"
#include "sessionbus/SessionBus.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxWin.h"
#include "win/WinUser.h"

#include <array>
#include <memory>
#include <unistd.h>
#include <vector>

using SessionBus::ObjectPath;
using SessionBus::Reply;
using SessionBus::Value;

namespace {

// Null before StartAutomationObjects and after TerminateAutomationModule; whoever uses it must
// check.
std::unique_ptr<AutomationDocuments> sDocuments;
// The bus ids of the two fixed objects. Those of the document objects are kept in their registry
// entries.
std::vector<unsigned> sPublished;

constexpr const char* kInvalidIndex = "org.orvel.Orvel.Error.InvalidIndex";
constexpr const char* kNoSuchDocument = "org.orvel.Orvel.Error.NoSuchDocument";
constexpr const char* kScriptNotFound = "org.orvel.Orvel.Error.ScriptNotFound";
constexpr const char* kScriptFailed = "org.orvel.Orvel.Error.ScriptFailed";
constexpr const char* kOpenFailed = "org.orvel.Orvel.Error.OpenFailed";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr int kScriptStatusNone = 0, kScriptStatusPaused = 1, kScriptStatusRunning = 2, kScriptStatusQueued = 3;

HWND AutomationFrame() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

std::string ErrorText(const Quarn::DBError& error) {
    // Callers get the number alone: error 5 gives "error 5".
    return "error " + std::to_string(error.GetError());
}

// Null both for a missing argument and for one of another type, so one check covers the two.
// Surplus arguments go unnoticed here; callers compare the count themselves.
const std::string* TextArg(const SessionBus::Call& call, size_t index) {
    return index < call.args.size() ? std::get_if<std::string>(&call.args[index]) : nullptr;
}

// ---- The application object ----

std::optional<Value> ApplicationProperty(const std::string& property) {
    if (property == "Name") return Value{GetApplicationDisplayName().ToUTF8()};
    if (property == "FullName") {
        std::array<char16_t, 4096> path{};
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        return Value{Quarn::unistring(std::u16string(path.data(), length)).ToUTF8()};
    }
    if (property == "Caption") {
        std::array<char16_t, 512> caption{};
        const HWND frame = AutomationFrame();
        const int length = frame ? GetWindowTextW(frame, caption.data(), static_cast<int>(caption.size())) : 0;
        // A negative length would turn into a huge size in the cast, so it is raised to 0 first.
        return Value{Quarn::unistring(std::u16string(caption.data(), static_cast<size_t>(std::max(length, 0)))).ToUTF8()};
    }
    if (property == "DefaultFilePath") {
        std::array<char, 4096> folder{};
        // An empty text when the working folder cannot be read or does not fit the buffer.
        return Value{std::string(getcwd(folder.data(), folder.size()) ? folder.data() : "")};
    }
    if (property == "Version") return Value{std::string("14.0")};
    if (property == "Visible") {
        const HWND frame = AutomationFrame();
        return Value{bool(frame && IsWindowVisible(frame))};
    }
    if (property == "ScriptStatus") {
        const ScriptRuntime* runtime = GetScriptRuntime();
        int32_t status = kScriptStatusNone;
        // The order decides when several states hold: a paused script gives 1 even if it also
        // counts as running, and a queued one gives 3 only while nothing runs or is paused. With
        // one script running and another waiting the answer is 2.
        if (runtime && runtime->IsRunning() && !runtime->IsPaused()) status = kScriptStatusRunning;
        else if (runtime && runtime->IsPaused()) status = kScriptStatusPaused;
        else if (runtime && runtime->IsQueued()) status = kScriptStatusQueued;
        return Value{status};
    }
    // The answer is the path of the collection object, which the caller then addresses itself.
    if (property == "Documents") return Value{ObjectPath{AppBus::kDocumentsPath}};
    return std::nullopt;
}

Reply OnApplicationCall(const SessionBus::Call& call) {
    if (call.member != "Quit") return Reply::Failure(kUnknownMethod, call.member);
    // Never in the middle of a script or of a dialog: then the call does nothing.
    const ScriptRuntime* runtime = GetScriptRuntime();
    const bool scriptRuns = runtime && (runtime->IsRunning() || runtime->IsPaused());
    // Posted, not sent: this handler returns before the frame deals with WM_CLOSE. The caller gets
    // an empty success reply whether or not the message was posted.
    if (!scriptRuns && !IsInModalState() && !GetCurrentModelessDialog())
        if (const HWND frame = AutomationFrame()) PostMessageW(frame, WM_CLOSE, 0, 0);
    return {};
}

// ---- The documents collection ----

std::vector<ObjectPath> DocumentPaths() {
    std::vector<ObjectPath> paths;
    if (sDocuments)
        for (const auto& [number, document] : sDocuments->GetDocuments())
            paths.push_back(ObjectPath{AutomationDocumentPath(number)});
    return paths;
}

bool IsFrontDocument(const AutomationDocuments::Document& document) {
    // Without the first test, an entry with no window would count as the front one whenever there
    // is no front window.
    return document.window && document.window == GetFrontWindowModel();
}

Reply CloseDocument(uint32_t number);

Reply OnDocumentsCall(const SessionBus::Call& call) {
    if (!sDocuments) return Reply::Failure(kNoSuchDocument, "no documents");
    if (call.member == "List") return Reply{{Value{DocumentPaths()}}, {}, {}};
    if (call.member == "Item") {
        const int32_t* index = call.args.size() == 1 ? std::get_if<int32_t>(&call.args[0]) : nullptr;
        if (!index) return Reply::Failure(kInvalidArgs, "one number expected");
        // Counted from 1 at the end of the collection's order.
        const std::vector<ObjectPath> paths = DocumentPaths();
        // The test for less than 1 comes first, as a negative index cast to size_t would become a
        // very large number.
        if (*index < 1 || static_cast<size_t>(*index) > paths.size())
            return Reply::Failure(kInvalidIndex, "no document has the index " + std::to_string(*index));
        // With three paths, index 1 gives paths[2] and index 3 gives paths[0].
        return Reply{{Value{paths[paths.size() - static_cast<size_t>(*index)]}}, {}, {}};
    }
    if (call.member == "ItemByName") {
        const std::string* name = TextArg(call, 0);
        if (!name || call.args.size() != 1) return Reply::Failure(kInvalidArgs, "one text expected");
        // The full name must match exactly, case included. Windows are what is registered, so two
        // windows on one file share a name, and the first in the collection's order is answered.
        for (const auto& [number, document] : sDocuments->GetDocuments())
            if (document.fullName.ToUTF8() == *name) return Reply{{Value{ObjectPath{AutomationDocumentPath(number)}}}, {}, {}};
        return Reply::Failure(kNoSuchDocument, "no document has that name");
    }
    if (call.member == "Open") {
        const std::string* path = TextArg(call, 0);
        const std::string* account = TextArg(call, 1);
        const std::string* password = TextArg(call, 2);
        if (!path || !account || !password || call.args.size() != 3)
            return Reply::Failure(kInvalidArgs, "a path, an account and a password expected");
        // The caller's working folder is not the program's: only a full path names a file.
        if (path->empty() || (*path)[0] != '/') return Reply::Failure(kInvalidArgs, "the path must be a full path");
        Quarn::unistring accountName = Quarn::unistring::FromUTF8(*account);
        Quarn::unistring passwordText = Quarn::unistring::FromUTF8(*password);
        // Only when both are empty is the guest name used, for the account and the password alike.
        // An account given with an empty password is passed on as it is.
        if (accountName.empty() && passwordText.empty())
            accountName = passwordText = Quarn::DBUserAccount::sGuestAccountName;
        COVProApp* app = COVProApp::GetApp();
        if (!app) return Reply::Failure(kOpenFailed, "not started");
        Quarn::DBError error;
        Quarn::OVWindowModel* window = app->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(*path), error,
                                                             accountName, passwordText, false, true, false);
        if (!window) {
            // The failure is reported within the program as well; the caller gets only its number.
            ReportError(error);
            return Reply::Failure(kOpenFailed, ErrorText(error));
        }
        // NumberOf gives 0 for a window that is not registered. The answer is then "/", because an
        // object path on the bus may not be empty.
        const uint32_t number = sDocuments->NumberOf(GetFrontWindowModel());
        return Reply{{Value{ObjectPath{number ? AutomationDocumentPath(number) : "/"}}}, {}, {}};
    }
    if (call.member == "Close") {
        // The numbers are copied first: closing a window can take its entry out of the registry,
        // which would break a loop running over it. CloseDocument looks each number up again and
        // passes over those already gone.
        std::vector<uint32_t> numbers;
        for (const auto& [number, document] : sDocuments->GetDocuments())
            numbers.push_back(number);
        for (uint32_t number : numbers)
            (void)CloseDocument(number);
        return {};
    }
    return Reply::Failure(kUnknownMethod, call.member);
}

std::optional<Value> DocumentsProperty(const std::string& property) {
    if (!sDocuments) return std::nullopt;
    if (property == "Count") return Value{static_cast<int32_t>(sDocuments->GetCount())};
    if (property == "Active") {
        for (const auto& [number, document] : sDocuments->GetDocuments())
            if (IsFrontDocument(document)) return Value{ObjectPath{AutomationDocumentPath(number)}};
        // No registered window is in front; "/" stands for none.
        return Value{ObjectPath{"/"}};
    }
    return std::nullopt;
}

// ---- One document ----

const AutomationDocuments::Document* FindDocument(uint32_t number) {
    // The pointer leads into the registry and holds only until the entry is removed, so it must
    // not be used after a step that may close the window.
    if (!sDocuments) return nullptr;
    const auto it = sDocuments->GetDocuments().find(number);
    return it == sDocuments->GetDocuments().end() ? nullptr : &it->second;
}

Reply CloseDocument(uint32_t number) {
    const AutomationDocuments::Document* document = FindDocument(number);
    // A document that is already gone counts as closed, so closing twice is no error.
    if (!document || !document->window) return {};
    // As the user closes it: with its last window the file closes too.
    if (!CloseDocumentWindow(*document->window))
        return Reply::Failure("org.orvel.Orvel.Error.CloseFailed", "the window did not close");
    return {};
}

Reply OnDocumentCall(uint32_t number, const SessionBus::Call& call) {
    const AutomationDocuments::Document* document = FindDocument(number);
    if (!document) return Reply::Failure(kNoSuchDocument, "the document is closed");
    if (call.member == "DoScript") {
        const std::string* name = TextArg(call, 0);
        const std::string* parameter = TextArg(call, 1);
        if (!name || !parameter || call.args.size() != 2)
            return Reply::Failure(kInvalidArgs, "a script name and a parameter expected");
        if (!document->window) return Reply::Failure(kScriptNotFound, "the document has no window");
        Quarn::OVFileUser& file = document->window->GetFileUser();
        Quarn::KTSerialKey<9> scriptKey;
        // The name is looked up among the file's scripts; nothing else is run.
        if (!file.GetScriptCatalog().GetKeyByName(Quarn::unistring::FromUTF8(*name), scriptKey))
            return Reply::Failure(kScriptNotFound, "error 104: the file has no script \"" + *name + "\"");
        ScriptRuntime* runtime = GetScriptRuntime();
        if (!runtime) return Reply::Failure(kScriptFailed, "no script runtime");
        Quarn::DBData value;
        // An empty parameter leaves the value as it was constructed instead of setting it to an
        // empty text.
        if (!parameter->empty()) (void)value.SetAsText(Quarn::unistring::FromUTF8(*parameter));
        const Quarn::DBError error = runtime->CallScript(document->window, file, scriptKey, value);
        if (error.IsError()) return Reply::Failure(kScriptFailed, ErrorText(error));
        return {};
    }
    // Every committed change is in the file already (the engine writes through
    // its journal): there is nothing held back to write out.
    if (call.member == "Save") return {};
    if (call.member == "Close") return CloseDocument(number);
    if (call.member == "Activate") {
        // A document already in front is left alone, and the call still succeeds.
        if (document->window && !IsFrontDocument(*document)) OVDocWindow::ActivateWindowOrFront(document->window);
        return {};
    }
    return Reply::Failure(kUnknownMethod, call.member);
}

std::optional<Value> DocumentProperty(uint32_t number, const std::string& property) {
    const AutomationDocuments::Document* document = FindDocument(number);
    // A closed document has no properties, whereas a method call on it gets a named failure.
    if (!document) return std::nullopt;
    if (property == "FullName") return Value{document->fullName.ToUTF8()};
    if (property == "Path") return Value{document->path.ToUTF8()};
    // Constant for the same reason that Save has nothing to do.
    if (property == "Saved") return Value{true};
    if (property == "Active") return Value{IsFrontDocument(*document)};
    return std::nullopt;
}

void PublishApplication() {
    // Without a bus nothing is published, but the registry still exists and hands out numbers to
    // windows.
    if (!SessionBus::IsConnected()) return;
    const char* xml = AppBus::InterfaceXml();
    // The id is kept because withdrawing the object later needs it. The property callback ignores
    // its first two arguments and goes by the property name alone.
    sPublished.push_back(SessionBus::ExportObject(
        AppBus::kRootPath, xml, {AppBus::kApplicationInterface}, OnApplicationCall,
        [](const std::string&, const std::string&, const std::string& property) { return ApplicationProperty(property); }));
    sPublished.push_back(SessionBus::ExportObject(
        AppBus::kDocumentsPath, xml, {AppBus::kDocumentsInterface}, OnDocumentsCall,
        [](const std::string&, const std::string&, const std::string& property) { return DocumentsProperty(property); }));
}

} // namespace

// Nothing is registered with the system: the bus needs no registration.
void StartAutomationServerOnly() {}

bool StartAutomationObjects(COVProApp&) {
    // The registry comes before the objects, whose callbacks read it.
    sDocuments = std::make_unique<AutomationDocuments>();
    PublishApplication();
    return true;
}

void TerminateAutomationModule() {
    // The fixed objects go first. Resetting the registry then withdraws the document objects
    // through its destructor, and a window that closes later finds no registry and has nothing to
    // remove.
    for (unsigned id : sPublished)
        SessionBus::UnexportObject(id);
    sPublished.clear();
    sDocuments.reset();
}

AutomationDocuments* GetAutomationDocuments() {
    return sDocuments.get();
}

std::string AutomationDocumentPath(uint32_t number) {
    // Number 3 gives the collection's path followed by "/3".
    return std::string(AppBus::kDocumentsPath) + "/" + std::to_string(number);
}

AutomationDocuments::~AutomationDocuments() {
    for (auto& [number, document] : mDocuments)
        SessionBus::UnexportObject(document.busObject);
}

uint32_t AutomationDocuments::Register(Quarn::OVWindowModel& window) {
    // The count goes on after a Remove instead of reusing the freed number, so a path kept by a
    // caller does not come to mean another window.
    const uint32_t number = ++mLastNumber;
    Document document;
    // Not owned. The window must be removed from the registry before it is destroyed, because
    // requests call into it through this pointer.
    document.window = &window;
    // A file whose path has no platform form is listed under its bare file name.
    if (!window.GetFileUser().GetPath().MakePlatformSpec(document.fullName))
        document.fullName = window.GetFileUser().GetFileName();
    const size_t separator = document.fullName.find_last_of(u'/');
    // "/data/a/b" gives "/data/a"; "b" and "/b" both give an empty path.
    document.path = separator == Quarn::unistring::npos ? Quarn::unistring() : document.fullName.substr(0, separator);
    // The callbacks capture the number by value, as the local document is moved into the registry
    // afterwards. A document registered without a bus gets no object, and none is added for it
    // later.
    if (SessionBus::IsConnected())
        document.busObject = SessionBus::ExportObject(
            AutomationDocumentPath(number), AppBus::InterfaceXml(), {AppBus::kDocumentInterface},
            [number](const SessionBus::Call& call) { return OnDocumentCall(number, call); },
            [number](const std::string&, const std::string&, const std::string& property) {
                return DocumentProperty(number, property);
            });
    mDocuments.emplace(number, std::move(document));
    return number;
}

void AutomationDocuments::Remove(uint32_t number) {
    const auto it = mDocuments.find(number);
    // A number that is unknown or already removed is passed over.
    if (it == mDocuments.end()) return;
    // Withdrawn before the erase, since the bus id is held in the entry itself.
    SessionBus::UnexportObject(it->second.busObject);
    mDocuments.erase(it);
}

uint32_t AutomationDocuments::NumberOf(const Quarn::OVWindowModel* window) const {
    // The test for null keeps a null argument from matching an entry that has no window; it gives
    // 0, as an unregistered window does.
    for (const auto& [number, document] : mDocuments)
        if (window && document.window == window) return number;
    return 0;
}
