// The application object's command entry: every program command reaches the
// command controller through these handlers.
#include "app/COVProApp.h"
#include "app/CloseAndQuit.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "docwindow/WindowList.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"
#include "win/WinKeyState.h"

namespace {

constexpr UINT kFirstWindowArrangeCommand = 57649;
constexpr UINT kLastWindowArrangeCommand = 57652;
constexpr UINT kExitCommand = 57665;
constexpr UINT kHelpCommand = 0xC01F;
constexpr UINT kHelpOverrideCommand = 57670;

bool IsFrameworkHelpCommand(UINT id) {
    return id == 57666 || id == 57669 || id == 57670 || id == 57671;
}

bool IsMouseButtonDown() {
    return (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
}

} // namespace

BOOL COVProApp::OnAppCommand(UINT id) {
    // Commands that arrive while the user holds a mouse button are dropped; a
    // running script's commands pass.
    ScriptRuntime* runtime = GetScriptRuntime();
    if (IsMouseButtonDown() && !(runtime && runtime->IsRunning())) return TRUE;
    if (id >= kFirstWindowArrangeCommand && id <= kLastWindowArrangeCommand) return FALSE;
    if (id == kExitCommand) {
        if (!IsMainFrameClosing()) OnAppExit();
        return TRUE;
    }
    if (IsFrameworkHelpCommand(id)) {
        Quarn::OVWindowModel* model = GetVisibleActiveChildModel();
        if (!(model && CustomMenuManager::Instance().ExecuteOverride(model, kHelpOverrideCommand)))
            ExecuteCommand(nullptr, kHelpCommand, 1);
        return TRUE;
    }
    ExecuteCommand(nullptr, id, 1);
    return TRUE;
}

void COVProApp::OnIndexedCommand(UINT id) {
    ExecuteCommand(nullptr, id, 1);
}

void COVProApp::OnUpdateAppCommand(CCmdUI* commandUI) {
    UpdateCommandUI(nullptr, commandUI, 0);
}

BOOL COVProApp::OnMDIWindowListCommand(UINT id) {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!frame) return FALSE;
    CMDIChildWnd* child = FindMDIChildById(*frame, id);
    if (!child) return FALSE;
    if (ShowCardWindowOf(*child)) return TRUE;
    // The active child needs nothing; any other is activated by the framework.
    return child == frame->MDIGetActive() && !IsIconic(child->GetSafeHwnd());
}

void RunHelpCommand() {
    ExecuteCommand(nullptr, kHelpCommand, 1);
}
