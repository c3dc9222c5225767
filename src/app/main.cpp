// The platform entry: the one application object runs its stages, and its end
// ends the process.
#include "app/COVProApp.h"
#include "testing/ScriptedUser.h"

int main(int argc, char** argv) {
    // Headless: whatever the user would have been shown is written to standard output.
    Testing::ScriptedUser::SetEcho(true);
    COVProApp app;
    return AfxWinMain(argc, argv);
}
