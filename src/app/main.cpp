// The platform entry: the one application object runs its stages, and its end
// ends the process.
#include "app/COVProApp.h"
#include "app/StartupFiles.h"
#include "app/WindowPictures.h"
#include "testing/ScriptedUser.h"
#include "viewkit/TextShaping.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Headless: whatever the user would have been shown is written to standard
    // output, and what the user does comes from the run script, when one is given.
    Testing::ScriptedUser::SetEcho(true);
    // Text is measured and drawn with the fonts the project installs.
    igUseProjectFonts();
    igSetTextBackend(igTextBackend::kFonts);
    Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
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
    Win::SetWaitLimit(limit);
    COVProApp app;
    return AfxWinMain(argc, argv);
}
