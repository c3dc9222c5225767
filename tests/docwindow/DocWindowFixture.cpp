/*
 * Starts the program on a placed copy of the solution, which PrepareSolution may change first, and
 * hands tests its front document window and script runtime; teardown resets the runtime's states
 * before the base fixture's own teardown runs.
 */
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "scripting/ScriptRuntime.h"
#include "win/WinUser.h"

void DocWindowFixture::SetUp() {
    AppFixture::SetUp();
    PrepareSolution(PlaceSolution());
    if (HasFatalFailure()) return;
    StartProgram();
    window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
}

void DocWindowFixture::ShowContactTable() {
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 900, 500, TRUE);
    Quarn::KTSerialKey<9> table;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(4, table));
    ASSERT_FALSE(window->GotoLayout(table).IsError());
}

void DocWindowFixture::TearDown() {
    // The runtime is still null when SetUp stopped early, for example after a fatal failure in
    // PrepareSolution.
    if (runtime) {
        runtime->SetRunning(false);
        runtime->SetQueued(false);
        runtime->SetPaused(false);
        runtime->SetTriggerAutoPaused(false);
        runtime->SetCurrentStep(0, 0);
        runtime->SetWindowFrozen(false);
    }
    AppFixture::TearDown();
}
