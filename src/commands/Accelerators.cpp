/*
 * Reads the main window's shortcuts from the accelerator table in the resource module, spells them
 * as text and turns key presses into commands. The table is fetched and decoded anew at each call,
 * so nothing is kept between calls. A key press is offered first to the custom menu items and then
 * to the table, and the first enabled command that fits goes to the main window as a WM_COMMAND
 * message.
 */
#include "commands/Accelerators.h"

#include "commands/BuiltCommands.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "platkit/XDialog.h"
#include "win/WinKeyState.h"

#include <string>

namespace {

Quarn::unistring KeyName(uint16_t key) {
    struct Named {
        uint16_t key;
        const char16_t* name;
    };
    constexpr Named kNames[] = {
        {VK_INSERT, u"Insert"}, {0x2E, u"Delete"}, {VK_UP, u"Up"}, {VK_DOWN, u"Down"}};
    for (const Named& n : kNames)
        if (n.key == key) return n.name;
    // The function keys run from 0x70 to 0x7B, so 0x74 gives 0x74 - 0x6F = 5 and the text F5.
    if (key >= 0x70 && key <= 0x7B) return u"F" + Quarn::unistring::FromNumber(key - 0x6F);
    // The virtual key codes of letters and digits equal their character codes, so 0x5A gives Z.
    return Quarn::unistring(1, static_cast<char16_t>(key));
}

bool IsInside(HWND window, HWND outer) {
    for (HWND w = window; w; w = ::GetParent(w))
        if (w == outer) return true;
    return false;
}

uint16_t HeldModifiers() {
    using Quarn::AcceleratorKey;
    return static_cast<uint16_t>((XKeyIsDown(VK_CONTROL) ? AcceleratorKey::kCtrl : 0) |
                                 (XKeyIsDown(VK_SHIFT) ? AcceleratorKey::kShift : 0) |
                                 (XKeyIsDown(VK_MENU) ? AcceleratorKey::kAlt : 0));
}

} // namespace

std::vector<Quarn::AcceleratorKey> GetMainAccelerators() {
    std::vector<Quarn::AcceleratorKey> keys;
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data =
        module ? module->Find(Quarn::ResourceModule::Kind::kAccelerator, 0, kMainAcceleratorTable) : nullptr;
    // A missing module, a missing table or one that does not decode gives an empty list, not the
    // keys read so far.
    if (!data || !Quarn::AcceleratorKey::DecodeTable(*data, keys)) return {};
    std::erase_if(keys, [](const Quarn::AcceleratorKey& key) { return !IsCommandBuilt(key.command); });
    return keys;
}

Quarn::unistring GetShortcutText(uint32_t command) {
    using Quarn::AcceleratorKey;
    for (const AcceleratorKey& key : GetMainAccelerators()) {
        if (key.command != command) continue;
        Quarn::unistring text;
        if (key.modifiers & AcceleratorKey::kShift) text += u"Shift+";
        if (key.modifiers & AcceleratorKey::kCtrl) text += u"Ctrl+";
        if (key.modifiers & AcceleratorKey::kAlt) text += u"Alt+";
        return text + KeyName(key.key);
    }
    return {};
}

bool TranslateMainAccelerator(HWND mainWindow, const MSG& message) {
    if (message.message != WM_KEYDOWN || !mainWindow) return false;
    // Dialogs and other windows of their own keep their keys.
    if (!IsInside(message.hwnd, mainWindow)) return false;
    const uint16_t held = HeldModifiers();
    // The custom items' shortcuts come first: the designer chose them for this bar.
    const uint8_t flags = ShortcutAccel::kVirtKey | ((held & Quarn::AcceleratorKey::kCtrl) ? ShortcutAccel::kControl : 0) |
                          ((held & Quarn::AcceleratorKey::kShift) ? ShortcutAccel::kShift : 0) |
                          ((held & Quarn::AcceleratorKey::kAlt) ? ShortcutAccel::kAlt : 0);
    // Zero means that no custom item has this shortcut. A custom item that is disabled does not
    // use up the key: the search goes on in the main table below.
    if (const uint32_t custom = CustomMenuManager::Instance().FindAccelerator(static_cast<uint16_t>(message.wParam), flags);
        custom && IsCommandEnabled(ChooseCommandWindow(nullptr), custom, false)) {
        ::SendMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(custom, 1), 0);
        return true;
    }
    for (const Quarn::AcceleratorKey& key : GetMainAccelerators()) {
        // The modifiers must match exactly, so Ctrl+Shift+Z does not run a command listed as
        // Ctrl+Z.
        if (key.key != message.wParam || key.modifiers != held) continue;
        // A key that two commands share goes to the one that can run now.
        if (!IsCommandEnabled(ChooseCommandWindow(nullptr), key.command, false)) continue;
        // Notification code 1 marks a command that came from an accelerator.
        ::SendMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(key.command, 1), 0);
        return true;
    }
    return false;
}
