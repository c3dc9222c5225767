/*
 * Sorts key-down events into kinds and finds the number the windows' key rules use for them. The
 * virtual key is looked up first and the character only when that finds nothing, so an event
 * carrying just a character can still be sorted. XGetKeyDownNumber builds on that kind and
 * searches the rules' numbers for it.
 */
#include "platkit/XKeyDown.h"

#include "viewkit/ViewEvent.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"

namespace {

struct KeyKind {
    int virtualKey;
    XKeyDownType kind;
};

constexpr KeyKind kKeyKinds[] = {
    {VK_PRIOR, kKeyPageUp},
    {VK_NEXT, kKeyPageDown},
    {VK_END, kKeyEnd},
    {VK_HOME, kKeyHome},
    {VK_LEFT, kKeyLeftArrow},
    {VK_UP, kKeyUpArrow},
    {VK_RIGHT, kKeyRightArrow},
    {VK_DOWN, kKeyDownArrow},
    {VK_TAB, kKeyTab},
    {VK_BACK, kKeyBackspace},
    {VK_DELETE, kKeyForwardDelete},
    {VK_INSERT, kKeyInsert},
    {VK_ESCAPE, kKeyEscape},
    {VK_RETURN, kKeyReturn},
    {VK_SEPARATOR, kKeyEnter},
    {VK_CLEAR, kKeyClear},
    {VK_HELP, kKeyHelp},
    {VK_PAUSE, kKeyPause},
    {VK_SHIFT, kKeyModifier},
    {VK_CONTROL, kKeyModifier},
    {VK_MENU, kKeyModifier},
    {VK_CAPITAL, kKeyModifier},
    {VK_LWIN, kKeyModifier},
    {VK_RWIN, kKeyModifier},
    {VK_NUMLOCK, kKeyModifier},
    {VK_SPACE, kKeySpace},
};

// A key-down known only by its character: the control characters of the keys
// above, and the space.
struct CharacterKind {
    char16_t character;
    XKeyDownType kind;
};

constexpr CharacterKind kCharacterKinds[] = {
    {8, kKeyBackspace}, {9, kKeyTab},    {10, kKeyEnter},          {13, kKeyReturn},
    {27, kKeyEscape},   {32, kKeySpace}, {127, kKeyForwardDelete},
};

} // namespace

XKeyDownType XGetKeyDownType(const ViewEvent& event) {
    const int key = int(event.virtualKey);
    for (const KeyKind& k : kKeyKinds)
        if (k.virtualKey == key) return k.kind;
    if (key >= VK_F1 && key <= VK_F24) return kKeyFunction;
    // Reached only when the virtual key is in neither the table nor the F1 to F24 range: character
    // 10 then gives kKeyEnter, and 13 gives kKeyReturn.
    for (const CharacterKind& c : kCharacterKinds)
        if (c.character == event.character) return c.kind;
    if (event.character >= 0x20) return kKeyCharacter;
    if (key != 0) return kKeyCharacter;
    return kKeyNone;
}

int32_t XGetFunctionKeyNumber(const ViewEvent& event) {
    const int key = int(event.virtualKey);
    return key >= VK_F1 && key <= VK_F24 ? key - VK_F1 + 1 : 0;
}

int32_t XGetKeyDownNumber(const ViewEvent& event) {
    const XKeyDownType kind = XGetKeyDownType(event);
    const int32_t functionKey = kind == kKeyFunction ? XGetFunctionKeyNumber(event) : 0;
    // Tries 0 to 38 and compares both kind and function key, since all function keys share one
    // kind. F3 has functionKey 3 and matches 22 (22 - 20 + 1 = 3); F20 matches nothing and gives
    // -1.
    for (int32_t number = 0; number < kFirstFunctionKeyNumber + kFunctionKeyNumbers; ++number) {
        const XKeyKindNumber k = XKeyKindOfNumber(number);
        if (k.kind == kind && k.functionKey == functionKey) return number;
    }
    return -1;
}
