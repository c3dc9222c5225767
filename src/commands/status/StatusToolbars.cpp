#include "commands/status/StatusToolbars.h"

#include "platkit/XResource.h"
#include "platkit/XSound.h"

IMPLEMENT_DYNCREATE(CStatusToolBar, CXTPToolBar)

bool CStatusNavDialog::CreateInFrame(CWnd& frame) {
    if (HasWindow()) return true;
    return CreateDialogWindow(frame.GetSafeHwnd(), WS_CHILD | WS_VISIBLE) != FALSE;
}

CXTPToolBar* CreateStatusToolBar(CXTPCommandBars& bars, UINT id, CStatusNavDialog* first, UINT firstTemplate,
                                 CStatusNavDialog* second, UINT secondTemplate, OVDocWindow* window,
                                 bool visible) {
    const uint32_t titleText = first ? kNavigationBarTitleText : kStatusBarTitleText;
    CXTPToolBar* bar = bars.AddToolBar(XGetResString(kStatusTextGroup, titleText), id, xtpBarTop);
    if (!bar) return nullptr;
    bar->EnableDocking(xtpFlagAlignTop | xtpFlagAlignBottom);
    bar->SetCloseable(false);
    bar->SetContextMenuPresent(false);
    bar->SetShowCustomizeButton(false);
    bar->ShowGripper(false);
    bar->SetVisible(visible);
    if (first) {
        first->SetDocWindow(window);
        bar->GetControls()->Add(std::make_unique<CXTPControlCustom>(int(firstTemplate), u""), 0);
    }
    if (second) {
        second->SetDocWindow(window);
        bar->GetControls()->Add(std::make_unique<CXTPControlCustom>(int(secondTemplate), u""));
    }
    return bar;
}

void AttachToolbarCustomControls(CXTPToolBar& bar, CStatusNavDialog* dialog, UINT dialogTemplate,
                                 CStatusNavDialog* second, UINT secondTemplate, OVDocWindow* window) {
    CWnd* frame = bar.GetCommandBars() ? bar.GetCommandBars()->GetSite() : nullptr;
    const auto attach = [&](CStatusNavDialog* d, UINT templateId) {
        if (!d) return;
        d->SetDocWindow(window);
        if (frame && !d->CreateInFrame(*frame)) return;
        if (auto* custom = dynamic_cast<CXTPControlCustom*>(bar.GetControls()->FindControl(int(templateId))))
            custom->SetControl(d);
    };
    attach(dialog, dialogTemplate);
    attach(second, secondTemplate);
}

namespace {
// The status toolbars, which the user may customise.
constexpr UINT kStatusToolbars[] = {1102, 1106, 1113};
} // namespace

void BeginStatusToolbarCustomization(CXTPCommandBars& bars) {
    for (UINT id : kStatusToolbars)
        if (CXTPToolBar* bar = bars.GetToolBar(id)) bar->SetCustomizable(true);
}

void EndStatusToolbarCustomization(CXTPCommandBars& bars) {
    for (UINT id : kStatusToolbars)
        if (CXTPToolBar* bar = bars.GetToolBar(id)) bar->SetCustomizable(false);
}

bool RunStatusCommand(OVDocWindow&, UINT) {
    XSound::SysBeep(1);
    return false;
}

void UpdateStatusCommand(OVDocWindow&, CCmdUI* commandUI) {
    if (commandUI) commandUI->Enable(FALSE);
}
