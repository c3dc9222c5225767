/*
 * Finds the virtual key for a key symbol in three stages. Symbols that run in unbroken ranges
 * (letters, digits, keypad digits, function keys) are computed by offset, the shifted digit
 * symbols are found by their place in a small array, and the rest are looked up in kKeys. The
 * stages hold no state, and a symbol that none of them knows comes back with virtual key 0.
 */
#include "display/KeyTable.h"

#include "win/WinKeyState.h"
#include "win/WinUser.h"

#include <gdk/gdkkeysyms.h>

#include <array>
#include <cstddef>

namespace Display {

namespace {

// The ten keypad digits follow one another from here, so FindDesktopKey adds the digit to it:
// keypad 7 gives 0x60 + 7 = 0x67.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// Each punctuation key from here on stands in kKeys twice, for its plain and its shifted symbol:
// both ; and : lead to VK_OEM_1, so holding Shift does not change the virtual key.
constexpr int VK_OEM_1 = 0xBA;      // ;
constexpr int VK_OEM_PLUS = 0xBB;   // =
constexpr int VK_OEM_COMMA = 0xBC;  // ,
constexpr int VK_OEM_MINUS = 0xBD;  // -
constexpr int VK_OEM_PERIOD = 0xBE; // .
constexpr int VK_OEM_2 = 0xBF;      // /
constexpr int VK_OEM_3 = 0xC0;      // `
constexpr int VK_OEM_4 = 0xDB;      // [
constexpr int VK_OEM_5 = 0xDC;      // backslash
constexpr int VK_OEM_6 = 0xDD;      // ]
constexpr int VK_OEM_7 = 0xDE;      // '

// Where two physical keys share a virtual key, the last field can tell them apart: Delete in the
// navigation block is extended, Delete on the keypad is not, and both are VK_DELETE. The same
// holds for left and right Control and Alt. The search returns the first match, so a symbol listed
// twice would have its second entry ignored.
constexpr auto kKeys = std::to_array<DesktopKey>({
    {GDK_KEY_BackSpace, VK_BACK, false},
    {GDK_KEY_Tab, VK_TAB, false},
    {GDK_KEY_ISO_Left_Tab, VK_TAB, false}, // Shift+Tab
    {GDK_KEY_Return, VK_RETURN, false},
    {GDK_KEY_KP_Enter, VK_SEPARATOR, true},
    {GDK_KEY_Escape, VK_ESCAPE, false},
    {GDK_KEY_space, VK_SPACE, false},
    {GDK_KEY_Delete, VK_DELETE, true},
    {GDK_KEY_KP_Delete, VK_DELETE, false},
    {GDK_KEY_Insert, VK_INSERT, true},
    {GDK_KEY_KP_Insert, VK_INSERT, false},
    {GDK_KEY_Home, VK_HOME, true},
    {GDK_KEY_KP_Home, VK_HOME, false},
    {GDK_KEY_End, VK_END, true},
    {GDK_KEY_KP_End, VK_END, false},
    {GDK_KEY_Page_Up, VK_PRIOR, true},
    {GDK_KEY_KP_Page_Up, VK_PRIOR, false},
    {GDK_KEY_Page_Down, VK_NEXT, true},
    {GDK_KEY_KP_Page_Down, VK_NEXT, false},
    {GDK_KEY_Left, VK_LEFT, true},
    {GDK_KEY_KP_Left, VK_LEFT, false},
    {GDK_KEY_Up, VK_UP, true},
    {GDK_KEY_KP_Up, VK_UP, false},
    {GDK_KEY_Right, VK_RIGHT, true},
    {GDK_KEY_KP_Right, VK_RIGHT, false},
    {GDK_KEY_Down, VK_DOWN, true},
    {GDK_KEY_KP_Down, VK_DOWN, false},
    {GDK_KEY_KP_Begin, VK_CLEAR, false}, // keypad 5 without Num Lock
    {GDK_KEY_Clear, VK_CLEAR, false},
    {GDK_KEY_Help, VK_HELP, false},
    {GDK_KEY_Pause, VK_PAUSE, false},
    {GDK_KEY_Shift_L, VK_SHIFT, false},
    {GDK_KEY_Shift_R, VK_SHIFT, false},
    {GDK_KEY_Control_L, VK_CONTROL, false},
    {GDK_KEY_Control_R, VK_CONTROL, true},
    {GDK_KEY_Alt_L, VK_MENU, false},
    {GDK_KEY_Alt_R, VK_MENU, true},
    {GDK_KEY_Meta_L, VK_MENU, false},
    {GDK_KEY_Caps_Lock, VK_CAPITAL, false},
    {GDK_KEY_Num_Lock, VK_NUMLOCK, true},
    {GDK_KEY_Super_L, VK_LWIN, true},
    {GDK_KEY_Super_R, VK_RWIN, true},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY, false},
    {GDK_KEY_KP_Add, VK_ADD, false},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT, false},
    {GDK_KEY_KP_Decimal, VK_DECIMAL, false},
    {GDK_KEY_KP_Divide, VK_DIVIDE, true},
    {GDK_KEY_semicolon, VK_OEM_1, false},
    {GDK_KEY_colon, VK_OEM_1, false},
    {GDK_KEY_equal, VK_OEM_PLUS, false},
    {GDK_KEY_plus, VK_OEM_PLUS, false},
    {GDK_KEY_comma, VK_OEM_COMMA, false},
    {GDK_KEY_less, VK_OEM_COMMA, false},
    {GDK_KEY_minus, VK_OEM_MINUS, false},
    {GDK_KEY_underscore, VK_OEM_MINUS, false},
    {GDK_KEY_period, VK_OEM_PERIOD, false},
    {GDK_KEY_greater, VK_OEM_PERIOD, false},
    {GDK_KEY_slash, VK_OEM_2, false},
    {GDK_KEY_question, VK_OEM_2, false},
    {GDK_KEY_grave, VK_OEM_3, false},
    {GDK_KEY_asciitilde, VK_OEM_3, false},
    {GDK_KEY_bracketleft, VK_OEM_4, false},
    {GDK_KEY_braceleft, VK_OEM_4, false},
    {GDK_KEY_backslash, VK_OEM_5, false},
    {GDK_KEY_bar, VK_OEM_5, false},
    {GDK_KEY_bracketright, VK_OEM_6, false},
    {GDK_KEY_braceright, VK_OEM_6, false},
    {GDK_KEY_apostrophe, VK_OEM_7, false},
    {GDK_KEY_quotedbl, VK_OEM_7, false},
});

// The digits' shifted symbols on the keyboard they were made for, so that
// Control+Shift+1 is still the key 1.
constexpr auto kShiftedDigits = std::to_array<uint32_t>({
    GDK_KEY_parenright, GDK_KEY_exclam, GDK_KEY_at, GDK_KEY_numbersign, GDK_KEY_dollar,
    GDK_KEY_percent, GDK_KEY_asciicircum, GDK_KEY_ampersand, GDK_KEY_asterisk, GDK_KEY_parenleft,
});

} // namespace

// The range tests rely on the key symbols of each group being consecutive. Small letters give the
// same virtual key as capitals, which is the capital's character code: both c and C give 'C'.
// Shift therefore has to be learned from elsewhere than the result.
DesktopKey FindDesktopKey(uint32_t keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return {keyval, int('A' + (keyval - GDK_KEY_a)), false};
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return {keyval, int(keyval), false};
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return {keyval, int(keyval), false};
    // These symbols arrive when the keypad types digits; without Num Lock the same keys send
    // symbols such as GDK_KEY_KP_Home, which kKeys maps to the navigation keys.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return {keyval, VK_NUMPAD0 + int(keyval - GDK_KEY_KP_0), false};
    // F5 lies four past F1 in both numberings, so it becomes VK_F1 + 4.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return {keyval, VK_F1 + int(keyval - GDK_KEY_F1), false};
    // The position in the array is the digit itself, so its order must stay 0 to 9: the
    // exclamation mark stands at index 1 and gives '1'.
    for (std::size_t digit = 0; digit < kShiftedDigits.size(); ++digit)
        if (kShiftedDigits[digit] == keyval) return {keyval, int('0' + digit), false};
    for (const DesktopKey& key : kKeys)
        if (key.keyval == keyval) return key;
    // The symbol is kept even though no virtual key was found, so the caller must test virtualKey,
    // not keyval.
    return {keyval, 0, false};
}

} // namespace Display
