#pragma once

#include "basekit/unistring.h"

#include <cstdint>

class XMenuBar;

/// A shortcut as the window system's accelerator tables hold it: flag bits,
/// a virtual key and the command it sends.
struct ShortcutAccel {
    enum : uint8_t { kVirtKey = 0x01, kShift = 0x04, kControl = 0x08, kAlt = 0x10 };
    uint8_t flags{0};
    uint16_t key{0};
    uint32_t command{0};
    bool operator==(const ShortcutAccel&) const = default;
};

/// A portable shortcut (key code, modifier flags of Quarn::MenuShortcut) as an
/// accelerator; the caller sets the command.
void ShortcutToAccelerator(ShortcutAccel& accel, uint16_t keyCode, uint16_t modifiers);
/// The other way: an accelerator as a key code and modifier flags.
void AcceleratorToShortcut(const ShortcutAccel& accel, uint16_t& keyCode, uint16_t& modifiers);
/// The named keys (codes 0xE000-0xE01F) and their virtual keys; false for a
/// key outside the table (0xE020 and 0xE021 have none).
bool KeyCodeToVirtualKey(uint16_t keyCode, uint16_t& virtualKey);
bool VirtualKeyToKeyCode(uint16_t virtualKey, uint16_t& keyCode);
/// The key's name: the resource text of a named key, nothing for 0xE021, the
/// character itself for any other code.
void KeyCodeName(uint16_t keyCode, Quarn::unistring& text);
/// Appends the shortcut's text ("Ctrl+Shift+S") to `text`; nothing for key 0.
void FormatShortcutText(uint16_t modifiers, uint16_t keyCode, Quarn::unistring& text);

/// Registers, once the standard menu bar exists, every standard menu's title
/// and every command of the scanned menus with its title and shortcut, so that
/// custom menus can name them.
void RegisterCommandDefaults(const XMenuBar& standardBar);
/// False for a custom item number (53152-54151); otherwise true, with
/// `hasDefaults` telling whether the command's defaults are registered.
bool HasCommandDefaults(uint32_t command, bool* hasDefaults);
