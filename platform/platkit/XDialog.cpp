/*
 * Turns key presses into window commands through an accelerator table, and passes control
 * notifications to a dialog's broadcasters before the dialog handles them itself.
 */
#include "platkit/XDialog.h"

#include "platkit/XUIBehavior.h"

#include "basekit/ResourceModule.h"

std::shared_ptr<const XAccelTable> XAccelTable::Load(uint32_t templateId) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data =
        module ? module->Find(Quarn::ResourceModule::Kind::kAccelerator, 0, templateId) : nullptr;
    auto table = std::make_shared<XAccelTable>();
    if (!data || !Quarn::AcceleratorKey::DecodeTable(*data, table->mKeys)) return nullptr;
    return table;
}

bool XKeyIsDown(int virtualKey) {
    // GetKeyState sets the high bit of its SHORT while the key is down, which makes the result
    // negative.
    return ::GetKeyState(virtualKey) < 0;
}

bool XAccelTable::Translate(HWND window, const MSG& msg) const {
    if (msg.message != WM_KEYDOWN) return false;
    const uint16_t held = static_cast<uint16_t>((XKeyIsDown(VK_CONTROL) ? Quarn::AcceleratorKey::kCtrl : 0) |
                                                (XKeyIsDown(VK_SHIFT) ? Quarn::AcceleratorKey::kShift : 0) |
                                                (XKeyIsDown(VK_MENU) ? Quarn::AcceleratorKey::kAlt : 0));
    for (const Quarn::AcceleratorKey& key : mKeys) {
        // Modifiers must match exactly: with Shift also held, a Ctrl+S entry does not fire. The
        // first matching entry wins.
        if (key.key != msg.wParam || key.modifiers != held) continue;
        // Notification code 1 marks a command that came from an accelerator.
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(key.command, 1), 0);
        return true;
    }
    return false;
}
size_t XAccelTable::GetKeyCount() const {
    return mKeys.size();
}

BOOL XDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only what a control sends: menus and accelerators carry no control.
    if (lParam != 0) {
        // Loops over a copy, because a broadcaster may add or remove entries in mBroadcasters
        // while it handles the command.
        const std::vector<XWndBroadcaster*> broadcasters = mBroadcasters;
        for (XWndBroadcaster* broadcaster : broadcasters)
            broadcaster->OnCommand(wParam, lParam);
    }
    return WPFCDialog::OnCommand(wParam, lParam);
}
