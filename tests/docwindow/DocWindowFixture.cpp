#include "DocWindowFixture.h"

#include "app/WindowList.h"
#include "docwindow/OVDocWindow.h"
#include "scripting/ScriptRuntime.h"

void DocWindowFixture::SetUp() {
    AppFixture::SetUp();
    PlaceSolution();
    StartProgram();
    window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
}

void DocWindowFixture::TearDown() {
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
