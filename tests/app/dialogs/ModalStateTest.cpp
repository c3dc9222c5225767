/*
 * Pins down which counters, windows and script states make IsInModalState true, and that an alert
 * by itself does not. These states are shared globals, so the fixture resets them around a test,
 * and a condition once entered has to be left again before the next is tried.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "app/StartupFiles.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "win/AfxWnd.h"

#include <functional>

namespace {

constexpr uint16_t kClassicTemplate = 31501;

class ModalStateTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseModule({DialogTest::Template(
            kClassicTemplate,
            {200, 100, "Classic", {{1, Quarn::DialogItemKind::kDefaultButton, 0, true, true, "4OK"}}})});
        StartClassicDialogs();
        ResetAppUIState();
        ResetStartupFilesState();
        SetScriptRuntime(&mRuntime);
    }
    // The runtime pointer is cleared while mRuntime still exists; otherwise the global would go on
    // pointing into a destroyed fixture.
    void TearDown() override {
        SetScriptRuntime(nullptr);
        ShutdownClassicDialogs();
        ResetAppUIState();
        ResetStartupFilesState();
        DialogTest::Fixture::TearDown();
    }

    ScriptRuntime mRuntime{nullptr};
};

TEST_F(ModalStateTest, EachConditionAloneMakesTheStateModal) {
    CWnd other;
    // A real handle is needed: with a null one, two conditions below would enter with the same
    // value they use to leave.
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    HWND classic = nullptr;
    struct Condition {
        const char* what;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    // The classic dialog's lambdas capture by reference, so the handle stored on entering is the
    // one closed on leaving.
    const Condition conditions[] = {
        {"a dialog runs", [] { ++sDialogModalCount; }, [] { --sDialogModalCount; }},
        {"a managed dialog runs", [] { ++sManagedDialogModalCount; }, [] { --sManagedDialogModalCount; }},
        {"a property sheet runs", [] { ++sSheetModalCount; }, [] { --sSheetModalCount; }},
        {"the busy counter is up", [] { ++sModalBusyCount; }, [] { --sModalBusyCount; }},
        {"a classic dialog is open", [&] { classic = OpenClassicDialog(kClassicTemplate, 0); },
         [&] { CloseClassicDialog(classic); }},
        {"a print progress window disabled a window", [&] { SetModalDisabledWindow(other.m_hWnd); },
         [] { SetModalDisabledWindow(nullptr); }},
        {"a modeless dialog is up", [&] { SetCurrentModelessDialog(other.m_hWnd); },
         [] { SetCurrentModelessDialog(nullptr); }},
        {"a script runs", [this] { mRuntime.SetRunning(true); }, [this] { mRuntime.SetRunning(false); }},
        {"a script is paused", [this] { mRuntime.SetPaused(true); }, [this] { mRuntime.SetPaused(false); }},
        {"a document window is window-modal", [] { EnterModalWindowCount(); },
         [] { LeaveModalWindowCount(); }},
    };
    EXPECT_FALSE(IsInModalState());
    for (const Condition& c : conditions) {
        c.enter();
        // EXPECT, unlike ASSERT, carries on after a failure, so leave still runs and the next
        // condition is tested alone.
        EXPECT_TRUE(IsInModalState()) << c.what;
        c.leave();
        EXPECT_FALSE(IsInModalState()) << "after " << c.what;
    }
}

TEST_F(ModalStateTest, AnAlertAloneIsNotModal) {
    ++sAlertModalCount;
    // The answer has to stay false while the alert count is raised by one; the count drops back
    // even if this check fails.
    EXPECT_FALSE(IsInModalState());
    --sAlertModalCount;
}

} // namespace
