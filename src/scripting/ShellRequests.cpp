#include "scripting/ShellRequests.h"

#include "platkit/XResource.h"
#include "ui/dialogs/COVAlert.h"
#include "win/AfxApp.h"
#include "win/AfxWnd.h"
#include "win/WinShellExecute.h"

#include "mailkit/DesktopHandoff.h"
#include "sessionbus/StartProgram.h"

#include <cstdio>

namespace {

constexpr int kShowRestore = 9;
constexpr intptr_t kShellFileMissing = 2;
// The shell's answers up to this one are its errors.
constexpr intptr_t kLastShellError = 32;

// The schemes an address may have to be handed to the desktop.
constexpr const char16_t* kHandedSchemes[] = {u"http", u"https", u"mailto", u"tel"};

bool HasHandedScheme(const Quarn::unistring& address) {
    const size_t colon = address.find(u':');
    if (colon == Quarn::unistring::npos) return false;
    Quarn::unistring scheme = address.substr(0, colon);
    for (char16_t& c : scheme)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    for (const char16_t* handed : kHandedSchemes)
        if (scheme == handed) return true;
    return false;
}

const char16_t* TextOrNull(const Quarn::unistring& text) {
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

void ShellExecuteWithError(Quarn::DBError& error, const Quarn::unistring& verb, const Quarn::unistring& file,
                           const Quarn::unistring& parameters, const Quarn::unistring& directory, int show,
                           uint32_t waitMilliseconds) {
    error = Quarn::DBError();
    SHELLEXECUTEINFOW request;
    // The shell shows no error of its own: the caller reports ours.
    request.fMask = SEE_MASK_FLAG_NO_UI;
    // The process is kept only to be waited for; with no wait nothing holds it.
    if (waitMilliseconds != 0) request.fMask |= SEE_MASK_NOCLOSEPROCESS;
    CWnd* main = AfxGetMainWnd();
    request.hwnd = main ? main->GetSafeHwnd() : nullptr;
    request.lpVerb = TextOrNull(verb);
    request.lpFile = file.c_str();
    request.lpParameters = TextOrNull(parameters);
    request.lpDirectory = TextOrNull(directory);
    request.nShow = show;
    // This machine's shell starts no process, so none is ever kept to be
    // waited for and closed.
    (void)ShellExecuteExW(&request);

    const intptr_t answer = reinterpret_cast<intptr_t>(request.hInstApp);
    if (answer == 0 || answer > kLastShellError) return;
    if (answer == kShellFileMissing) {
        SetAlertParams(file.empty() ? XGetResString(129, 152) : file);
        error = Quarn::DBError(kShellFileNotFound);
        return;
    }
    error = Quarn::DBError(kShellFailed);
}

void ShellOpenPath(Quarn::DBError& error, const Quarn::UniversalPath& path,
                   const std::vector<Quarn::unistring>* parameters) {
    Quarn::unistring file;
    if (!path.MakePlatformSpec(file)) {
        SetAlertParams(path.GetName().empty() ? XGetResString(129, 152) : path.GetName());
        error = Quarn::DBError(kShellFileNotFound);
        return;
    }
    Quarn::unistring joined;
    if (parameters) {
        for (const Quarn::unistring& parameter : *parameters) {
            if (!joined.empty()) joined += u' ';
            joined += parameter;
        }
    }
    ShellExecuteWithError(error, u"open", file, joined, {}, kShowRestore, 0);
}

void StartProgramWithError(Quarn::DBError& error, const Quarn::unistring& program,
                           const Quarn::unistring& parameters, const Quarn::unistring& directory) {
    error = Quarn::DBError();
    std::string reason;
    switch (SessionBus::StartProgram(program.ToUTF8(), parameters.ToUTF8(), directory.ToUTF8(), &reason)) {
    case SessionBus::StartResult::kStarted:
        return;
    case SessionBus::StartResult::kNotFound:
        SetAlertParams(program.empty() ? XGetResString(129, 152) : program);
        error = Quarn::DBError(kShellFileNotFound);
        return;
    case SessionBus::StartResult::kBadParameters:
    case SessionBus::StartResult::kFailed:
        // The alert says only that it failed; the reason goes where a developer looks.
        std::fprintf(stderr, "orvel: %s was not started: %s\n", program.ToUTF8().c_str(), reason.c_str());
        error = Quarn::DBError(kShellFailed);
        return;
    }
}

void ShellOpenAddress(Quarn::DBError& error, const Quarn::unistring& address) {
    error = Quarn::DBError();
    if (!HasHandedScheme(address) || Mail::OpenWithDesktop(address.ToUTF8()) != Mail::HandoffResult::kDone)
        error = Quarn::DBError(kShellFailed);
}
