/*
 * Shows the guide menu with check marks for the guide's global and locked states, then sends the
 * chosen command to the main window as a WM_COMMAND message.
 */
#include "layoutmode/commands/LayoutContextMenu.h"

#include "ui/dialogs/MenuItems.h"
#include "docwindow/OVDocWindow.h"
#include "platkit/XMenu.h"
#include "win/AfxApp.h"
#include "win/AfxWin.h"

void ShowGuideContextMenu(OVDocWindow& window, Quarn::CoordPoint, bool global, bool locked) {
    window.FlushPendingUpdates();
    const std::unique_ptr<XMenu> menu = XMenu::Create(kGuideMenu);
    CWnd* target = AfxGetMainWnd();
    if (!menu || !target || !target->GetSafeHwnd()) return;
    TrimMenuSeparators(*menu);
    menu->CheckCommand(kGuideGlobalCommand, global);
    menu->CheckCommand(kGuideLockCommand, locked);
    window.UpdateViewsNow(false);
    const UINT chosen = menu->Track(target->GetSafeHwnd());
    // Zero means that nothing was chosen, so no message is sent.
    if (chosen) ::SendMessageW(target->GetSafeHwnd(), WM_COMMAND, chosen, 0);
}
