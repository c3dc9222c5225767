// The platform entry: the one application object runs its stages, and its end
// ends the process.
#include "app/COVProApp.h"
#include "app/InspectFromRunScript.h"
#include "app/OtherFileUser.h"
#include "app/ScriptClipboard.h"
#include "app/SingleInstance.h"
#include "app/StartupFiles.h"
#include "app/WindowPictures.h"
#include "docwindow/host/AccessibleTree.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/ProWebViewerView.h"
#include "display/DesktopDisplay.h"
#include "viewkit/TextShaping.h"
#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Two fronts: a person at a desktop gets real windows; a run script, --headless
// or no display at all runs the program headless, as every test does.
bool ChooseDesktop(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) return false;
    if (const char* script = std::getenv("OV_RUN_SCRIPT"); script && *script) return false;
    if (!Display::IsDisplayNamed()) {
        std::printf("orvel: no display; running headless\n");
        std::fflush(stdout);
        return false;
    }
    std::string error;
    if (Display::InstallDesktopDisplay(error)) return true;
    std::printf("orvel: %s; running headless\n", error.c_str());
    std::fflush(stdout);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever the user would have been shown and was not (headless: all of it)
    // is written to standard output; what the user does comes from the run
    // script, when one is given, or from the desktop.
    Testing::ScriptedUser::SetEcho(true);
    // Text is measured and drawn with the fonts the project installs.
    igUseProjectFonts();
    igSetTextBackend(igTextBackend::kFonts);
    Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
    // A desktop shows the faces the pictures draw for windows without surfaces, and their tips.
    Win::SetFacePainter(PaintWindowFace);
    Win::SetToolTipPainter(PaintToolTipFace);
    Testing::ScriptedUser::SetAccessibleTreeWriter(WriteFrontWindowAccessibleTree);
    // A desktop front with an accessibility bus hands the windows' trees to it.
    InstallAccessibleSource();
    Testing::ScriptedUser::SetAddressReceiver(ReceiveHandedOverAddress);
    Testing::ScriptedUser::SetOtherUserActor(ActAsOtherFileUser);
    Testing::ScriptedUser::SetInspector(InspectFromRunScript);
    // Web viewers show their pages through the browser control where a
    // display lets it render them.
    static ProWebViewerChildFactory webViewers;
    IExternalChildFactory::Register(&webViewers);
    Testing::ScriptedUser::SetClipboardFiller(FillClipboardAsAnotherProgram);
    const bool desktop = ChooseDesktop(argc, argv);
    if (const char* script = std::getenv("OV_RUN_SCRIPT"); script && *script) {
        // A run works on its own copy of the solution, so that no run changes
        // the file beside the program or depends on the runs before it.
        std::string error;
        if (!BeginScriptedRun(script, error)) {
            std::fprintf(stderr, "orvel: %s\n", error.c_str());
            return 2;
        }
    }
    // A headless run whose user never ends it must still end: after this long on
    // the program's clock without anything to do, it stops waiting.
    int64_t limit = 10 * 60 * 1000;
    if (const char* value = std::getenv("OV_WAIT_LIMIT_MS"); value && *value)
        limit = std::strtoll(value, nullptr, 10);
    if (!desktop) Win::SetWaitLimit(limit);
    COVProApp app;
    return AfxWinMain(argc, argv);
}
