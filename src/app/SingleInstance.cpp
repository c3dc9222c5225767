#include "app/SingleInstance.h"

#include "app/AppBus.h"
#include "app/COVProApp.h"
#include "app/CommandLinePaths.h"
#include "app/OpenBatch.h"
#include "app/StartupFiles.h"
#include "dbcore/KTEngine.h"
#include "entry/EntryServices.h"
#include "platkit/XRegistry.h"
#include "sessionbus/SessionBus.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxWin.h"
#include "win/WinUser.h"

#include <array>
#include <cstdlib>

namespace {

constexpr UINT kSectionTextId = 24072;
constexpr UINT kValueTextId = 10043;
constexpr UINT kBringForwardMessage = 0x5F7;
constexpr UINT kOpenHandedOverFilesMessage = 0x5F4;
constexpr int kBusyCursorKind = 4;
// A hand-over waits at most this long for the first instance's answer.
constexpr int kHandOverTimeoutMs = 25000;

Quarn::unistring HandOverResourceText(UINT id) {
    std::array<char16_t, 256> text{};
    const int length = LoadStringW(GetResourceModuleHandle(), id, text.data(), static_cast<int>(text.size()));
    return Quarn::unistring(std::u16string(text.data(), static_cast<size_t>(std::max(length, 0))));
}

// Quoted as the command line reader splits it back: blanks inside double
// quotes, a quote of the text itself escaped with a backslash.
Quarn::unistring QuotedHandOverWord(const Quarn::unistring& word) {
    Quarn::unistring quoted = u"\"";
    for (char16_t c : word) {
        if (c == u'"') quoted.push_back(u'\\');
        quoted.push_back(c);
    }
    quoted.push_back(u'"');
    return quoted;
}

// What a second start hands over: an address as it was given, or the full
// paths of its files, so that the first instance reads them from no working
// folder of its own.
Quarn::unistring HandOverText(const Quarn::unistring& commandLine) {
    size_t start = 0;
    while (start < commandLine.size() && commandLine[start] == u' ')
        ++start;
    const Quarn::unistring rest(commandLine.substr(start));
    if (rest.empty() || IsProductAddressCommandLine(rest)) return rest;
    Quarn::unistring text;
    for (const CommandLinePath& path : ExtractCommandLinePaths(rest)) {
        if (!path.valid) continue;
        if (!text.empty()) text.push_back(u' ');
        text += QuotedHandOverWord(path.FullPath());
    }
    return text;
}

HWND HandOverFrame() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

void BringInstanceForward(HWND frame) {
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(frame);
    SendMessageW(frame, kBringForwardMessage, 0, 0);
}

// The instance object's one method: a second start's hand-over. The text is
// checked before anything is done with it; what it names is opened later, by
// the hand-over message, as if it had been given at this instance's start.
SessionBus::Reply OnInstanceCall(const SessionBus::Call& call) {
    if (call.interfaceName != AppBus::kInstanceInterface || call.member != "HandOver")
        return SessionBus::Reply::Failure("org.freedesktop.DBus.Error.UnknownMethod", call.member);
    const std::string* text = call.args.size() == 1 ? std::get_if<std::string>(&call.args[0]) : nullptr;
    if (!text) return SessionBus::Reply::Failure("org.freedesktop.DBus.Error.InvalidArgs", "one text expected");
    if (text->size() > AppBus::kMaxHandOverBytes || text->find('\0') != std::string::npos)
        return SessionBus::Reply::Failure("org.freedesktop.DBus.Error.LimitsExceeded",
                                          "the command line handed over is too long");
    if (!ReceiveHandedOverCommandLine(Quarn::unistring::FromUTF8(*text)))
        return SessionBus::Reply::Failure("org.freedesktop.DBus.Error.Failed", "the command line was not taken");
    return {};
}

void PublishInstanceObject() {
    (void)SessionBus::ExportObject(AppBus::kRootPath, AppBus::InterfaceXml(), {AppBus::kInstanceInterface},
                                   OnInstanceCall, nullptr);
}

bool IsScriptedRunStart() {
    const char* script = std::getenv("OV_RUN_SCRIPT");
    return script && *script;
}

} // namespace

bool EnsureSingleInstance(COVProApp& app) {
    // A scripted run plays a user of its own on its own copy of the solution:
    // it never meets the instance a person runs.
    if (IsScriptedRunStart() || !AppBus::Connect()) return true;
    const std::string name =
        AppBus::InstanceName(COVProApp::kApplicationId, Quarn::KTEngine::GetDefaultExtension());
    switch (SessionBus::RequestName(name)) {
    case SessionBus::NameRequest::kOwned:
        PublishInstanceObject();
        return true;
    case SessionBus::NameRequest::kFailed:
        return true;
    case SessionBus::NameRequest::kOwnedElsewhere:
        break;
    }
    const Quarn::unistring commandLine = app.m_lpCmdLine ? Quarn::unistring(app.m_lpCmdLine) : Quarn::unistring();
    std::string text = HandOverText(commandLine).ToUTF8();
    // Too much for one hand-over: the first instance is still brought forward.
    if (text.size() > AppBus::kMaxHandOverBytes) text.clear();
    (void)SessionBus::CallMethod(name, AppBus::kRootPath, AppBus::kInstanceInterface, "HandOver", {text},
                                 kHandOverTimeoutMs);
    return false;
}

bool ReceiveHandedOverCommandLine(const Quarn::unistring& commandLine) {
    COVProApp* app = COVProApp::GetApp();
    HWND frame = HandOverFrame();
    if (!app || !frame) return false;
    BringInstanceForward(frame);
    // Without arguments a second start only brings the first forward.
    if (commandLine.empty()) return true;
    if (!WriteHandedOverCommandLine(app->GetRegistry(), commandLine)) return false;
    PostMessageW(frame, kOpenHandedOverFilesMessage, 0, 0);
    return true;
}

void ReceiveHandedOverAddress(const Quarn::unistring& address) {
    (void)ReceiveHandedOverCommandLine(QuotedHandOverWord(address));
}

bool WriteHandedOverCommandLine(XRegistry& registry, const Quarn::unistring& commandLine) {
    size_t start = 0;
    while (start < commandLine.size() && commandLine[start] == u' ')
        ++start;
    if (start == commandLine.size()) return false;
    const Quarn::unistring section = HandOverResourceText(kSectionTextId);
    const Quarn::unistring value = HandOverResourceText(kValueTextId);
    if (section.empty() || value.empty()) return false;
    // Several hand-overs before the first is read add up; never beyond the bound.
    Quarn::unistring stored;
    (void)registry.Read(section, value, stored);
    if (stored.size() + (commandLine.size() - start) > AppBus::kMaxHandOverBytes) return false;
    return registry.Append(section, value, Quarn::unistring(commandLine.substr(start)));
}

void OpenHandedOverFiles(COVProApp& app) {
    if (IsInModalState() || !app.GetOpenBatches().levels.empty() || !IsSpellingReady()) return;
    const Quarn::unistring section = HandOverResourceText(kSectionTextId);
    const Quarn::unistring value = HandOverResourceText(kValueTextId);
    if (section.empty() || value.empty()) return;
    PushCursor(kBusyCursorKind);
    Quarn::unistring text;
    (void)app.GetRegistry().ReadAndClear(section, value, text);
    if (text.size() >= 2) {
        std::u16string buffer(text);
        LPWSTR previous = app.m_lpCmdLine;
        app.m_lpCmdLine = buffer.data();
        OpenStartupFiles(0);
        app.m_lpCmdLine = previous;
    }
    PopCursor();
}
