// The process: its command line and path, resource modules loaded as libraries,
// errors, message boxes and ending the process.

#include "basekit/File.h"
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "headless/ScriptedUser.h"
#include "win/RunningDialogs.h"
#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinUserState.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Win::Detail {

namespace {

// Implements the process-level calls over one shared ProcessState: the command line, the program's
// path and a table of resource modules with use counts. A load resolves its path to a key, reuses
// a matching entry or adds one under a fresh handle, and string lookups reach the module through
// that handle. Many failures leave their reason in a per-thread last error. Message boxes try the
// desktop first, then an unseen ending, then a scripted answer. Ending the process goes through a
// hook when one is set and otherwise exits directly.
struct LoadedModule {
    std::u16string path;
    std::string key; // the resolved path: loading a file again finds it
    std::shared_ptr<const Quarn::ResourceModule> module;
    // Loads not yet matched by a FreeLibrary: an entry starts at 1 and is erased when this reaches
    // 0.
    int count{1};
};

struct ProcessState {
    std::u16string commandLine;
    std::optional<std::u16string> moduleFileName; // none: the running program's
    std::map<HMODULE, LoadedModule> modules;
    // Advanced by 0x10000 before each use, so the first handle is 0x10010000. ResetProcess leaves
    // it alone, so a handle kept from before a reset does not match a module loaded after it.
    uintptr_t lastModule{0x10000000};
    UINT errorMode{0};
    std::function<void(int)> terminateHook;
};

ProcessState& Process() {
    static ProcessState* state = new ProcessState; // outlives the program's own static objects
    return *state;
}

// Each thread has its own value, so a failure on one thread cannot overwrite the code another is
// about to read.
thread_local DWORD tLastError{ERROR_SUCCESS};

// The program's own instance handle, where an executable is usually loaded.
HMODULE ProgramInstance() {
    return reinterpret_cast<HMODULE>(uintptr_t{0x400000});
}

std::u16string RunningProgramPath() {
    std::array<char, PATH_MAX> path{};
    // readlink adds no terminator, so the text is cut by the returned length. A failure gives an
    // empty path.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    return Quarn::unistring::FromUTF8(std::string_view(path.data(), size_t(length)));
}

std::string ResolvedPath(const std::string& path) {
    // realpath allocates its result, which is freed below. When it fails, for instance because the
    // file does not exist, the path is kept as given and the load itself reports the failure.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// What LoadLibraryW reports for each way a module fails to load.
struct LoadFailure {
    int32_t error;
    DWORD lastError;
};
constexpr std::array<LoadFailure, 2> kLoadFailures{{
    {Quarn::File::kFileNotFound, ERROR_MOD_NOT_FOUND},
    {Quarn::ResourceModule::kDamagedModule, ERROR_BAD_EXE_FORMAT},
}};

DWORD LastErrorOf(int32_t error) {
    for (const LoadFailure& f : kLoadFailures) {
        if (f.error == error) return f.lastError;
    }
    return DWORD(ERROR_ACCESS_DENIED); // the file is there but cannot be read
}

// A message box's buttons in order, for each MB_ type.
struct BoxButtons {
    UINT type;
    std::array<int, 3> buttons;
    // Slots past this count are zero-filled and are not buttons.
    size_t count;
};
constexpr std::array<BoxButtons, 6> kBoxButtons{{
    {MB_OK, {IDOK}, 1},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, 2},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 3},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, 3},
    {MB_YESNO, {IDYES, IDNO}, 2},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, 2},
}};

void EndProcess(int exitCode) {
    // Nothing is destroyed one by one, but what was printed is not lost.
    std::fflush(nullptr);
    std::quick_exit(exitCode);
}

// One argument as the command line splitter reads it back.
std::u16string QuoteArgument(const std::u16string& argument) {
    // An argument without blanks, line breaks or quotes goes through unchanged, backslashes
    // included. An empty one has to be quoted or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) return argument;
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known, since they act as escapes
        // only before a quote. There the run is doubled, plus one for the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before anything else the run
        // is written as it was.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote follows, so a trailing run is doubled to keep it from escaping that quote:
    // two backslashes become four.
    quoted.append(backslashes * 2, u'\\');
    quoted.push_back(u'"');
    return quoted;
}

} // namespace

void ResetProcess() {
    ProcessState& p = Process();
    p.commandLine.clear();
    p.moduleFileName.reset();
    // Drops only the table's references: a module someone still holds through GetResourceModule
    // stays alive.
    p.modules.clear();
    p.errorMode = 0;
    p.terminateHook = nullptr;
    tLastError = ERROR_SUCCESS;
}

} // namespace Win::Detail

using namespace Win::Detail;

// The pointer goes into the stored string, so a later SetCommandLine can invalidate it.
LPWSTR GetCommandLineW() {
    return Process().commandLine.data();
}

// No name is looked up, not even that of a module LoadLibraryW loaded; only a null name succeeds.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return ProgramInstance();
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    ProcessState& p = Process();
    std::u16string path;
    if (!module || module == ProgramInstance()) {
        // Read once and kept until SetModuleFileName replaces it or ResetProcess clears it.
        if (!p.moduleFileName) p.moduleFileName = RunningProgramPath();
        path = *p.moduleFileName;
    } else if (const auto it = p.modules.find(module); it != p.modules.end()) {
        path = it->second.path;
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A cut copy is recognised by its length. For a path of 10 characters and a size of 8,
    // CopyText writes 7 and a NUL, and the call returns 8 with ERROR_INSUFFICIENT_BUFFER.
    const DWORD copied = DWORD(CopyText(path, buffer, int(std::min<DWORD>(size, INT_MAX))));
    if (copied < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return copied;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string joined(fileName);
    if (joined.front() != u'/') {
        std::array<char, PATH_MAX> folder{};
        if (!getcwd(folder.data(), folder.size())) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return 0;
        }
        joined = Quarn::unistring::FromUTF8(folder.data()) + u"/" + joined;
    }
    // Resolved by the text alone, as the platform does: ".." of the root is the root.
    std::vector<std::u16string> parts;
    // The text begins with a separator, so the walk starts after it. Empty parts and single dots
    // are dropped: /a/./b/../c/ leaves a and c, which become /a/c/.
    for (size_t start = 1; start <= joined.size();) {
        size_t end = joined.find(u'/', start);
        if (end == std::u16string::npos) end = joined.size();
        const std::u16string part = joined.substr(start, end - start);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::u16string full;
    for (const std::u16string& part : parts)
        full += u"/" + part;
    // A name that ends with the separator keeps it: it names a folder.
    if (full.empty() || joined.back() == u'/') full += u"/";
    // A buffer that is missing or too small is left untouched and the needed size is returned with
    // the NUL counted, while success returns the length without it: a result of 5 characters asks
    // for 6 and then returns 5.
    if (!buffer || bufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
    std::copy(full.begin(), full.end(), buffer);
    buffer[full.size()] = u'\0';
    if (filePart) {
        const size_t last = full.find_last_of(u'/');
        *filePart = last + 1 < full.size() ? buffer + last + 1 : nullptr;
    }
    return static_cast<DWORD>(full.size());
}

HMODULE LoadLibraryW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ProcessState& p = Process();
    const std::string utf8 = Quarn::ToUTF8(path);
    // Links and different spellings of one file resolve to the same key, so a second load raises
    // the count and returns the first handle.
    const std::string key = ResolvedPath(utf8);
    for (auto& [handle, loaded] : p.modules) {
        if (loaded.key != key) continue;
        ++loaded.count;
        return handle;
    }
    std::shared_ptr<const Quarn::ResourceModule> module;
    const Quarn::Error error = Quarn::ResourceModule::Load(Quarn::UniversalPath::FromPlatform(utf8), module);
    if (error.IsError() || !module) {
        SetLastError(LastErrorOf(error.GetError()));
        return nullptr;
    }
    p.lastModule += 0x10000;
    const auto handle = reinterpret_cast<HMODULE>(p.lastModule);
    p.modules.emplace(handle, LoadedModule{path, key, std::move(module)});
    return handle;
}

BOOL FreeLibrary(HMODULE module) {
    ProcessState& p = Process();
    const auto it = p.modules.find(module);
    if (it == p.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (--it->second.count == 0) p.modules.erase(it);
    return TRUE;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // Emptied first, so a caller that ignores the result still reads a valid empty string when the
    // lookup fails.
    buffer[0] = 0;
    const std::shared_ptr<const Quarn::ResourceModule> module = Win::GetResourceModule(instance);
    Quarn::unistring text;
    if (!module || !module->FindString(Quarn::ResourceModule::kStringTable, id, text)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return CopyText(text, buffer, maxCount);
}

UINT SetErrorMode(UINT mode) {
    return std::exchange(Process().errorMode, mode);
}

UINT GetErrorMode() {
    return Process().errorMode;
}

DWORD GetLastError() {
    return tLastError;
}

void SetLastError(DWORD error) {
    tLastError = error;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const BoxButtons* box = nullptr;
    for (const BoxButtons& b : kBoxButtons) {
        if (b.type == (type & MB_TYPEMASK)) box = &b;
    }
    if (!box) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The default-button bits become an index: MB_DEFBUTTON2, 0x100, gives 1. An index past the
    // box's buttons falls back to the first, as MB_DEFBUTTON3 does on a Yes/No box.
    const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    const int defaultButton = box->buttons[defaultIndex < box->count ? defaultIndex : 0];

    Testing::Shown shown;
    shown.kind = Testing::ShownKind::kAlert;
    shown.title = caption ? caption : u"Error"; // the system's caption for a box without one
    shown.text = text ? text : u"";
    // Zero or less means the desktop gave no answer, and the call goes on to the next way of
    // getting one.
    if (const int pressed = Win::RunBoxOnDesktop(owner, shown.text, shown.title, box->buttons.data(), box->count,
                                                 defaultButton);
        pressed > 0)
        return pressed;
    if (Win::EndsUnseenOnDesktop(shown)) {
        // Cancel where the box has it, else No, else Abort; a box with OK alone can only be acknowledged.
        const auto end = box->buttons.begin() + static_cast<std::ptrdiff_t>(box->count);
        for (const int cancel : {IDCANCEL, IDNO, IDABORT})
            if (std::find(box->buttons.begin(), end, cancel) != end) return cancel;
        return box->buttons[0];
    }
    return Testing::ScriptedUser::Take(shown, Testing::Answer::Button(defaultButton)).button;
}

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(intptr_t{-1});
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    if (process != GetCurrentProcess()) {
        SetLastError(DWORD(ERROR_INVALID_HANDLE)); // no other process is known here
        return FALSE;
    }
    // Its display gone, the program ends in error however it ends.
    if (exitCode == 0 && Win::WasDisplayLost()) exitCode = 1;
    // Called through a copy: a hook that installs another hook or resets the process would
    // otherwise destroy the function object it is running from.
    const std::function<void(int)> hook = Process().terminateHook;
    if (hook)
        hook(int(exitCode));
    else
        EndProcess(int(exitCode));
    return TRUE;
}

namespace Win {

void SetCommandLine(const std::u16string& commandLine) {
    Process().commandLine = commandLine;
}

void SetCommandLineFromArgs(int argc, const char* const* argv) {
    std::u16string commandLine;
    // A null argv, or a null entry before argc is reached, ends the walk.
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        if (i > 0) commandLine.push_back(u' ');
        commandLine += QuoteArgument(Quarn::unistring::FromUTF8(argv[i]));
    }
    SetCommandLine(commandLine);
}

void SetModuleFileName(const std::u16string& path) {
    Process().moduleFileName = path;
}

// Shared ownership lets a caller go on using the module after FreeLibrary erased its entry. An
// unknown handle, the program's own among them, gives null and sets no error.
std::shared_ptr<const Quarn::ResourceModule> GetResourceModule(HMODULE module) {
    const ProcessState& p = Process();
    const auto it = p.modules.find(module);
    return it == p.modules.end() ? nullptr : it->second.module;
}

// An empty function brings back the direct exit through EndProcess.
void SetTerminateHook(std::function<void(int)> hook) {
    Process().terminateHook = std::move(hook);
}

} // namespace Win
