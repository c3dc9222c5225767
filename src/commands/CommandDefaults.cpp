/*
 * Converts shortcuts between the menu's key codes and Windows virtual keys, spells them as text,
 * and fills OVCustomMenu's table of default titles, shortcuts and menus. The conversions in both
 * directions read the same two key tables, so an entry added there changes both.
 * RegisterCommandDefaults walks the given menu bar and pairs its items with the main accelerators,
 * passing each match through AccelFromResource and AcceleratorToShortcut before storing it. The
 * records live in OVCustomMenu, so HasCommandDefaults reflects what has been registered there so
 * far.
 */
#include "commands/CommandDefaults.h"

#include "commands/Accelerators.h"
#include "commands/CommandController.h"
#include "dbcore/DBResource.h"
#include "ovengine/OVCustomMenu.h"
#include "platkit/XMenu.h"

#include <algorithm>
#include <iterator>

namespace {

using Quarn::MenuShortcut;
using Quarn::OVCustomMenu;
using Quarn::unistring;

constexpr int32_t kDefaultsTexts = 329;
constexpr uint16_t kFirstNamedKey = 0xE000;
// One past the last code in kNamedVirtualKeys, which has 32 entries (0xE000 to 0xE01F). This key
// therefore has a name text, 1430 + 32 = 1462, but no virtual key in the table.
constexpr uint16_t kNumEnterKey = 0xE020;
constexpr uint16_t kUnnamedKey = 0xE021;
constexpr int32_t kFirstKeyName = 1430;
constexpr int32_t kCtrlText = 1463, kShiftText = 1465, kAltText = 1466;

// The named keys' virtual keys, by code from 0xE000.
constexpr uint16_t kNamedVirtualKeys[] = {
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E, 0x2F, // Page Up ... Help
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, // F1-F15
    0x08, 0x0C, 0x1B, 0x09, 0x20, 0x0D, // Backspace, Clear, Escape, Tab, Space, Return
};

// The virtual keys of the punctuation keys, as a US keyboard places them.
constexpr std::pair<char16_t, uint16_t> kPunctuationKeys[] = {
    {u';', 0xBA}, {u'=', 0xBB}, {u',', 0xBC}, {u'-', 0xBD}, {u'.', 0xBE}, {u'/', 0xBF},
    {u'`', 0xC0}, {u'[', 0xDB}, {u'\\', 0xDC}, {u']', 0xDD}, {u'\'', 0xDE},
};

// The standard menus whose titles are registered, in order, and those of
// them whose commands are.
constexpr int kTitledMenus[] = {1,  2,   3,   4,   5,  6,   10,  7,   8,   9,   51,  32,  155, 168, 161, 22,
                                157, 149, 18, 24, 156, 172, 159, 38, 20, 19, 21, 181, 198, 199, 200, 209};
// The scan does not descend into submenus, so the items of a submenu are registered only when its
// own id is listed here.
constexpr int kScannedMenus[] = {1, 2, 3, 4, 5, 7, 9, 10, 19, 51, 149, 155, 156, 159, 168, 172, 198, 200};

// A key of 0 stands for no shortcut, and the menu titles are stored with menu 0.
void RegisterDefaults(uint32_t number, const unistring& title, uint16_t key, uint16_t modifiers, uint16_t menu) {
    OVCustomMenu::RegisterCommandDefaults(number, {title, {key, modifiers}, menu});
}

// Item text can carry its shortcut after a tab: "Copy\tCtrl+C" gives "Copy". Text without a tab is
// returned whole.
unistring CutTitleAtTab(const unistring& text) {
    const size_t tab = text.find(u'\t');
    return tab == unistring::npos ? text : unistring(text.substr(0, tab));
}

// Resource accelerators name their modifiers in bits of their own.
ShortcutAccel AccelFromResource(const Quarn::AcceleratorKey& key) {
    using Quarn::AcceleratorKey;
    ShortcutAccel accel;
    // kVirtKey is set on every result, which makes AcceleratorToShortcut look the key up in the
    // tables instead of taking it as a character.
    accel.flags = ShortcutAccel::kVirtKey | ((key.modifiers & AcceleratorKey::kCtrl) ? ShortcutAccel::kControl : 0) |
                  ((key.modifiers & AcceleratorKey::kShift) ? ShortcutAccel::kShift : 0) |
                  ((key.modifiers & AcceleratorKey::kAlt) ? ShortcutAccel::kAlt : 0);
    accel.key = key.key;
    accel.command = key.command;
    return accel;
}

} // namespace

// The code's offset from 0xE000 is the table index: 0xE00B is index 11, giving 0x70 (F1). Any code
// outside the table returns false and leaves virtualKey as it was.
bool KeyCodeToVirtualKey(uint16_t keyCode, uint16_t& virtualKey) {
    if (keyCode < kFirstNamedKey || keyCode >= kFirstNamedKey + std::size(kNamedVirtualKeys)) return false;
    virtualKey = kNamedVirtualKeys[keyCode - kFirstNamedKey];
    return true;
}

// The reverse lookup, by linear search: 0x70 is found at index 11 and gives 0xE00B. On failure
// keyCode is untouched, which AcceleratorToShortcut relies on.
bool VirtualKeyToKeyCode(uint16_t virtualKey, uint16_t& keyCode) {
    const auto it = std::ranges::find(kNamedVirtualKeys, virtualKey);
    if (it == std::end(kNamedVirtualKeys)) return false;
    keyCode = static_cast<uint16_t>(kFirstNamedKey + (it - std::begin(kNamedVirtualKeys)));
    return true;
}

// Overwrites the flags and key but leaves accel.command alone, so the caller has to set that.
void ShortcutToAccelerator(ShortcutAccel& accel, uint16_t keyCode, uint16_t modifiers) {
    accel.flags = ShortcutAccel::kVirtKey;
    if (modifiers & MenuShortcut::kAlt) accel.flags |= ShortcutAccel::kAlt;
    if (modifiers & MenuShortcut::kCtrl) accel.flags |= ShortcutAccel::kControl;
    if (modifiers & MenuShortcut::kShift) accel.flags |= ShortcutAccel::kShift;
    uint16_t virtualKey = 0;
    if (KeyCodeToVirtualKey(keyCode, virtualKey)) {
        accel.key = virtualKey;
    } else if (keyCode >= u'a' && keyCode <= u'z') {
        // Virtual keys of letters equal the upper-case characters, so 'a' (0x61) becomes 0x41.
        accel.key = static_cast<uint16_t>(keyCode - u'a' + u'A');
    } else if (const auto it = std::ranges::find(kPunctuationKeys, keyCode, &std::pair<char16_t, uint16_t>::first);
               it != std::end(kPunctuationKeys)) {
        accel.key = it->second;
    } else {
        // Digits and upper-case letters already equal their virtual keys. Any other unmatched code
        // also passes through unchanged.
        accel.key = keyCode;
    }
}

// Letters come back in upper case, so a shortcut stored with 'a' returns as 'A' after a round trip
// through ShortcutToAccelerator.
void AcceleratorToShortcut(const ShortcutAccel& accel, uint16_t& keyCode, uint16_t& modifiers) {
    modifiers = 0;
    if (accel.flags & ShortcutAccel::kAlt) modifiers |= MenuShortcut::kAlt;
    if (accel.flags & ShortcutAccel::kControl) modifiers |= MenuShortcut::kCtrl;
    if (accel.flags & ShortcutAccel::kShift) modifiers |= MenuShortcut::kShift;
    // Set before the lookups as the fallback: a key found in neither table keeps its own value.
    keyCode = accel.key;
    // Without kVirtKey the key is a character and must skip the tables: character 0x2E is a full
    // stop, while virtual key 0x2E is Delete.
    if (!(accel.flags & ShortcutAccel::kVirtKey)) return;
    if (VirtualKeyToKeyCode(accel.key, keyCode)) return;
    if (const auto it = std::ranges::find(kPunctuationKeys, accel.key, &std::pair<char16_t, uint16_t>::second);
        it != std::end(kPunctuationKeys))
        keyCode = it->first;
}

// Appends to text rather than replacing it. Named codes take a resource string, so 0xE00B reads
// text 1430 + 11 = 1441; other codes are appended as the character itself, and kUnnamedKey adds
// nothing.
void KeyCodeName(uint16_t keyCode, unistring& text) {
    if (keyCode >= kFirstNamedKey && keyCode <= kNumEnterKey)
        text += Quarn::DBResource::GetResourceString(kDefaultsTexts, kFirstKeyName + (keyCode - kFirstNamedKey));
    else if (keyCode != kUnnamedKey)
        text += static_cast<char16_t>(keyCode);
}

void FormatShortcutText(uint16_t modifiers, uint16_t keyCode, unistring& text) {
    // With no key there is no shortcut, so the modifiers are not written either.
    if (keyCode == 0) return;
    // Ctrl, then the modifier this system has no key for (no text), Shift, Alt.
    if (modifiers & MenuShortcut::kCtrl) text += Quarn::DBResource::GetResourceString(kDefaultsTexts, kCtrlText) + u"+";
    if (modifiers & MenuShortcut::kShift) text += Quarn::DBResource::GetResourceString(kDefaultsTexts, kShiftText) + u"+";
    if (modifiers & MenuShortcut::kAlt) text += Quarn::DBResource::GetResourceString(kDefaultsTexts, kAltText) + u"+";
    KeyCodeName(keyCode, text);
}

// The return value only tells whether the question applies: it is false for custom-menu numbers,
// and *hasDefaults is then not written. The answer itself goes through hasDefaults, which may be
// null.
bool HasCommandDefaults(uint32_t command, bool* hasDefaults) {
    if (command >= Commands::kFirstCustomMenuItem && command <= Commands::kLastCustomMenuItem) return false;
    if (hasDefaults) *hasDefaults = OVCustomMenu::HasCommandDefaults(command);
    return true;
}

void RegisterCommandDefaults(const XMenuBar& bar) {
    // Menu ids share the number space of commands in the defaults table. A menu missing from the
    // bar is still registered, with an empty title.
    for (const int id : kTitledMenus) {
        const XMenu* menu = bar.FindMenu(id);
        RegisterDefaults(static_cast<uint32_t>(id), menu ? menu->GetTitle() : unistring(), 0, 0, 0);
    }
    RegisterDefaults(57670, Quarn::DBResource::GetResourceString(kDefaultsTexts, 1482), 0, 0, 51);
    const std::vector<Quarn::AcceleratorKey> accelerators = GetMainAccelerators();
    for (const int id : kScannedMenus) {
        const XMenu* menu = bar.FindMenu(id);
        if (!menu) continue;
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            const UINT command = menu->GetItemCommand(i);
            if (!command || menu->GetSubMenuAt(i)) continue;
            // Only 49152 to 61439 are taken, less two exceptions, one of them the exit command.
            // Smaller numbers, such as the menu ids registered above, cannot be overwritten from
            // here.
            if (command < 0xC000 || command > 0xEFFF || command == 50279 || command == 57665) continue;
            // The shortcut of the command, or of the alias it is stored under: the
            // first one, which its menu item shows.
            const uint32_t stored = UnmapCommandAlias(command);
            // Both stay 0 when no accelerator matches, which registers the command without a
            // shortcut.
            uint16_t key = 0, modifiers = 0;
            // One pass tests both numbers, so the accelerators' order decides which wins, not
            // whether it is the alias or the base.
            const auto first = std::ranges::find_if(accelerators, [&](const Quarn::AcceleratorKey& accelerator) {
                return accelerator.command == stored || accelerator.command == command;
            });
            if (first != accelerators.end()) AcceleratorToShortcut(AccelFromResource(*first), key, modifiers);
            // Undo and Redo retitle themselves as they go: their defaults are the plain words.
            const int32_t special = command == 49321 ? 2199 : (command == 49320 || command == 57643) ? 2198 : 0;
            const unistring title = special ? Quarn::DBResource::GetResourceString(kDefaultsTexts, special)
                                            : CutTitleAtTab(menu->GetItemText(i));
            RegisterDefaults(command, title, key, modifiers, static_cast<uint16_t>(id));
        }
    }
    // Has to follow the scan, because it copies the whole record stored for 49320, shortcut and
    // menu included, to 57643. If 49320 has no record, nothing is copied.
    OVCustomMenu::CommandDefaults undo;
    if (OVCustomMenu::GetCommandDefaults(49320, &undo)) OVCustomMenu::RegisterCommandDefaults(57643, undo);
    // Quick find is on no menu but may stand in a custom one.
    RegisterDefaults(49330, Quarn::DBResource::GetResourceString(kDefaultsTexts, 770), 0, 0, 0);
}
