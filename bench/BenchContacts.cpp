/*
 * Builds the fixture the benchmarks run on: a sample file refilled with contacts, a program
 * instance started in temporary folders, and a document window opened on the file. OpenedContacts
 * ties these together, making the file, opening it through Program and keeping the window only if
 * it has a layout. The drawing functions then work on such a window, while the memory functions
 * read the process's own figures from /proc and need none of this. Program resets process-wide
 * state (window system, registry folder, terminate hook) when it starts and again when it ends, so
 * two instances must not overlap.
 */
#include "BenchContacts.h"

#include "ContactsFile.h"
#include "app/CloseAndQuit.h"
#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/Testing.h"
#include "win/AfxWin.h"
#include "win/RegistryStore.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Bench {

namespace {

/// The built sample: the program's own folder of the build.
std::string BuiltSample() {
    return std::string(OV_BENCH_BIN_DIR) + "/Orvel Sample.ovp12";
}

} // namespace

std::string MakeContactsFile(const std::string& folder, uint64_t count, std::string& error) {
    const std::string path = folder + "/Contacts " + std::to_string(count) + ".ovp12";
    std::error_code copied;
    // copy_file without options fails on an existing target, so a file left from an earlier call
    // with the same count goes first. A missing file is no error here, and the copy overwrites the
    // code anyway.
    std::filesystem::remove(path, copied);
    if (!std::filesystem::copy_file(BuiltSample(), path, copied)) {
        error = "cannot copy the sample " + BuiltSample();
        return {};
    }
    return ContactsFile::Fill(path, count, error) ? path : std::string();
}

bool ReadContactsLayout(const std::string& path, ContactsLayout& layout) {
    ContactsFile::FieldKeys keys;
    if (!ContactsFile::ReadFieldKeys(path, keys)) return false;
    layout.occurrence = keys.occurrence;
    const Quarn::KTKey<255> records = Quarn::KTAbstractKey::Concat(Quarn::KRecords, keys.table);
    // The key is binary and may hold zero bytes, so its length is passed instead of relying on a
    // terminator.
    layout.recordsPath.assign(reinterpret_cast<const char*>(records.GetContent()), records.GetLength());
    layout.listFields = {keys.last, keys.first, keys.company, keys.city, keys.phone};
    return true;
}

// The registry folder, command line and application directory are set before InitInstance runs.
// The filesystem calls here take no error code, so a failed link or copy throws, whereas a failed
// start only leaves mStarted false.
Program::Program() {
    Testing::ResetAll();
    Win::ResetWindowSystem();
    Win::RegistryStore::Get().SetFolder(mConfig.GetPath());
    Win::SetTerminateHook([](int) {});
    const std::string built = OV_BENCH_BIN_DIR;
    std::filesystem::create_symlink(built + "/English", mProgram.Append("English"));
    std::filesystem::copy_file(BuiltSample(), mProgram.Append("Orvel Sample.ovp12"));
    const std::string program = mProgram.Append("orvel");
    const char* argv[] = {program.c_str(), nullptr};
    mApp = std::make_unique<COVProApp>();
    Win::SetCommandLineFromArgs(1, argv);
    Win::SetModuleFileName(Quarn::unistring::FromUTF8(program));
    Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(program).GetParent());
    mApp->SetCurrentHandles();
    mStarted = mApp->InitApplication() && mApp->InitInstance();
}

// The main window goes while the application object still exists, and ExitInstance runs before
// that object is freed. The temporary folders are members, so they outlast this whole body.
Program::~Program() {
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    if (mApp) mApp->ExitInstance();
    mApp.reset();
    Win::ResetWindowSystem();
    Win::SetTerminateHook(nullptr);
}

OVDocWindow* Program::Open(const std::string& path) {
    Quarn::DBError error;
    Quarn::OVWindowModel* window =
        mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error, {}, {}, false, false, false);
    return error.IsError() ? nullptr : dynamic_cast<OVDocWindow*>(window);
}

OVDocWindow* Program::OpenOnLayout(const std::string& path, const char16_t* layout) {
    OVDocWindow* window = mStarted ? Open(path) : nullptr;
    return window && GotoLayoutNamed(*window, layout) ? window : nullptr;
}

OpenedContacts::OpenedContacts(const char* bench, uint64_t count, const char16_t* layout) {
    std::string error;
    mPath = MakeContactsFile(mFolder.GetPath(), count, error);
    if (mPath.empty()) {
        std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
        return;
    }
    // mProgram is a member, so its start was already attempted before this body ran. A null layout
    // name keeps whatever layout the file opens on.
    mWindow = !mProgram.IsRunning() ? nullptr : layout ? mProgram.OpenOnLayout(mPath, layout) : mProgram.Open(mPath);
    if (!mWindow || !mWindow->GetLayout()) {
        mWindow = nullptr;
        std::fprintf(stderr, "%s: the sample's contacts cannot be shown\n", bench);
    }
}

bool GotoLayoutNamed(OVDocWindow& window, const char16_t* layout) {
    Quarn::KTSerialKey<9> key;
    return window.GetFileUser().GetLayoutCatalog().GetKeyByName(layout, key) && !window.GotoLayout(key).IsError();
}

void Program::Close(OVDocWindow& window) {
    CloseDocumentWindow(window);
}

// Marks the whole view first, so everything is redrawn even if nothing changed. A pass may
// schedule further rectangles, hence the loop; the limit of five ends it if they keep coming.
uint64_t DrawWindow(OVDocWindow& window) {
    CTopLevelView* host = window.GetWindowController()->GetTopLevelView();
    if (!host) return 0;
    TopLevelViewWin32* top = host->GetTopLevelView();
    top->NeedsDisplay();
    for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
        top->DisplayIfNeeded();
    return Win::WindowSurfacePixelCount(host->GetSafeHwnd());
}

// Without the marking step, a window with nothing scheduled runs no pass, yet the picture's full
// pixel count is still returned.
uint64_t DrawScheduled(OVDocWindow& window) {
    CTopLevelView* host = window.GetWindowController()->GetTopLevelView();
    if (!host) return 0;
    TopLevelViewWin32* top = host->GetTopLevelView();
    for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
        top->DisplayIfNeeded();
    return Win::WindowSurfacePixelCount(host->GetSafeHwnd());
}

namespace {

uint64_t StatusValue(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        // The colon in the prefix stops a longer name from matching. For "VmRSS:  1234 kB", stoull
        // skips the blanks and stops at " kB", giving 1234 * 1024 = 1263616 bytes.
        if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

} // namespace

uint64_t ResidentMemory() {
    return StatusValue("VmRSS");
}

uint64_t PeakMemory() {
    return StatusValue("VmHWM");
}

void ResetPeakMemory() {
    // Linux forgets the high-water mark of resident memory when told "5".
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace Bench
