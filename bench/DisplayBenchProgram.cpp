#include "DisplayBenchProgram.h"

#include "app/COVProApp.h"
#include "docwindow/WindowList.h"
#include "basekit/Directory.h"
#include "display/DesktopDisplay.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/TemporaryFolder.h"
#include "testing/Testing.h"
#include "viewkit/TextShaping.h"
#include "win/AfxWin.h"
#include "win/RegistryStore.h"
#include "win/WinDisplay.h"
#include "win/WinHost.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace DisplayBench {

namespace {

struct Program {
    Testing::TemporaryFolder config;
    Testing::TemporaryFolder folder;
    std::unique_ptr<COVProApp> app;
    OVDocWindow* window{nullptr};
};

std::unique_ptr<Program> sProgram;

bool EnterCity(OVDocWindow& window) {
    for (const auto& object : window.GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window.GetFileUser()) == u"City")
            return !window.GotoObject(object->GetKey()).IsError();
    return false;
}

} // namespace

bool Start(std::string& error) {
    igUseProjectFonts();
    igSetTextBackend(igTextBackend::kFonts);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    if (!Display::InstallDesktopDisplay(error)) return false;
    sProgram = std::make_unique<Program>();
    Program& p = *sProgram;
    // A user past the first start: its question of the user's name would
    // wait for a person on the display before the window opens.
    std::ofstream(p.config.Append("registry.txt"))
        << "orvel-registry 1\n"
           "key HKEY_CURRENT_USER \"Software\" \"Orvel\" \"Orvel Pro\" \"14.0\" \"Settings\"\n"
           "value \"User Name\" sz \"\"\n";
    Win::RegistryStore::Get().SetFolder(p.config.GetPath());
    Win::SetTerminateHook([](int) {});
    const std::string built = OV_BENCH_BIN_DIR;
    std::filesystem::create_symlink(built + "/English", p.folder.Append("English"));
    // The spelling dictionaries beside the program, as the build places them:
    // without them opening the sample stops at an alert that waits for a
    // person, and the keys typed go to it instead of the field.
    std::filesystem::create_directories(p.folder.Append("Plug-ins"));
    std::filesystem::create_directory_symlink(built + "/Plug-ins/Dictionaries", p.folder.Append("Plug-ins/Dictionaries"));
    std::filesystem::copy_file(built + "/Orvel Sample.ovp12", p.folder.Append("Orvel Sample.ovp12"));
    const std::string program = p.folder.Append("orvel");
    const char* argv[] = {program.c_str(), nullptr};
    p.app = std::make_unique<COVProApp>();
    Win::SetCommandLineFromArgs(1, argv);
    Win::SetModuleFileName(Quarn::unistring::FromUTF8(program));
    Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(program).GetParent());
    p.app->SetCurrentHandles();
    if (!p.app->InitApplication() || !p.app->InitInstance()) {
        error = "the program did not start";
        return false;
    }
    p.window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    if (!p.window || !EnterCity(*p.window)) {
        error = "the sample's City field could not be entered";
        return false;
    }
    // The keyboard is the document's view host's, as after a click into it.
    CTopLevelView* host = p.window->GetWindowController() ? p.window->GetWindowController()->GetTopLevelView() : nullptr;
    if (!host) {
        error = "the document has no view host";
        return false;
    }
    SetFocus(host->GetSafeHwnd());
    return true;
}

void PumpOnce() {
    // Each message through the program's own pump, as its loop takes them: the
    // windows' PreTranslateMessage (where the view host routes its keys and
    // clicks), then the view system's posted messages and timers, which draw.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!sProgram || !sProgram->app || !sProgram->app->PumpMessage()) break;
    // The idle work the program's own loop does when its queue is empty (a
    // script finishing, windows brought up to date).
    if (sProgram && sProgram->app)
        for (LONG count = 0; count < 100 && sProgram->app->OnIdle(count); ++count) {
        }
    Win::FollowRealTime();
    if (Win::IDisplay* display = Win::GetDisplay()) display->Wait(1);
}

void ResizeMain(int width, int height) {
    HWND main = AfxGetMainWnd()->m_hWnd;
    RECT window{}, client{};
    GetWindowRect(main, &window);
    GetClientRect(main, &client);
    // The frame around the client area stays as it is.
    const int extraWidth = (window.right - window.left) - client.right;
    const int extraHeight = (window.bottom - window.top) - client.bottom;
    SetWindowPos(main, nullptr, 0, 0, width + extraWidth, height + extraHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void DamageAll() {
    HWND main = AfxGetMainWnd()->m_hWnd;
    RECT client{};
    GetClientRect(main, &client);
    if (Win::IDisplay* display = Win::GetDisplay()) display->Damaged(main, client);
}

const uint32_t* DocumentPixels(int& width, int& height) {
    width = height = 0;
    if (!sProgram || !sProgram->window) return nullptr;
    return Win::PeekWindowSurface(sProgram->window->GetPlatformWindow(), width, height);
}

void Stop() {
    if (!sProgram) return;
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    if (sProgram->app) sProgram->app->ExitInstance();
    sProgram.reset();
    Win::SetTerminateHook(nullptr);
}

} // namespace DisplayBench
