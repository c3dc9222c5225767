#include "commands/status/StatusViewControllers.h"

#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWnd.h"

StatusViewControllerWin32::StatusViewControllerWin32(OVDocWindow& receiver, HWND platformWindow,
                                                     DocWinControllerWin32& controller)
    : PlatformBasedViewControllerWin32(platformWindow), mReceiver(receiver), mController(controller) {
    SetFrame({0, 0, 0, kBarHeight});
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) model->SetReceiver(this);
    mUserMode = mReceiver.GetCoreUserMode();
}

StatusViewControllerWin32::~StatusViewControllerWin32() {
    if (DocWindowStatusModel* model = mReceiver.GetStatusModel()) model->RemoveReceiver(this);
}

OVDocFrameWnd* StatusViewControllerWin32::GetDocFrame() const {
    HWND frame = GetPlatformWindow();
    if (!frame || !::IsWindow(frame)) return nullptr;
    return dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(frame));
}

CNavDialogBase* StatusViewControllerWin32::GetNavigationBar(int32_t mode) const {
    OVDocFrameWnd* frame = GetDocFrame();
    if (!frame) return nullptr;
    switch (mode) {
    case 0:
        return frame->GetBrowseNavigationBar(false) ? frame->GetBrowseNavDialog() : nullptr;
    case 1:
        return frame->GetFindNavigationBar(false) ? frame->GetFindNavDialog() : nullptr;
    case 3:
        return frame->GetPreviewNavigationBar(false) ? frame->GetPreviewNavDialog() : nullptr;
    default:
        return nullptr;
    }
}

CBrowseQuickFindDialog* StatusViewControllerWin32::GetQuickFindBar(int32_t mode) const {
    OVDocFrameWnd* frame = GetDocFrame();
    if (mode != 0 || !frame || !frame->GetBrowseNavigationBar(false)) return nullptr;
    return frame->GetBrowseQuickFindDialog();
}

void StatusViewControllerWin32::StatusRefreshAll(DocWindowStatusModel& model) {
    // A running script's steps each ask for a refresh; the one after it shows the outcome.
    if (const ScriptRuntime* runtime = GetScriptRuntime(); runtime && runtime->IsRunning()) return;
    mUserMode = model.GetCoreUserMode();
}

void StatusViewControllerWin32::Notified(DocWindowStatusModel& model, StatusNotification what) {
    switch (what) {
    case StatusNotification::kRecordChanged:
        if (CNavDialogBase* bar = GetNavigationBar(mUserMode)) bar->Update(model);
        break;
    case StatusNotification::kLayoutChanged:
        if (CBrowseQuickFindDialog* bar = GetQuickFindBar(mUserMode)) bar->Update(model);
        break;
    default:
        break;
    }
}

FormattingViewControllerWin32::FormattingViewControllerWin32(OVDocWindow& receiver, HWND platformWindow)
    : PlatformBasedViewControllerWin32(platformWindow), mReceiver(receiver) {
    SetFrame({0, 0, 0, kBarHeight});
}
