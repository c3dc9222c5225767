#pragma once

#include <cstdint>

struct ViewEvent;

/// The kinds Platkit sorts a key-down into, numbered as the windows and the
/// text engine compare them: a key that types text is 0; navigation, editing
/// and the keys the windows act on have kinds of their own; any other key is 1.
enum XKeyDownType : int32_t {
    kKeyCharacter = 0,
    kKeyNone = 1,
    kKeyPageUp = 2,
    kKeyPageDown = 3,
    kKeyEnd = 4,
    kKeyHome = 5,
    kKeyLeftArrow = 6,
    kKeyUpArrow = 7,
    kKeyRightArrow = 8,
    kKeyDownArrow = 9,
    kKeyInsert = 10,
    kKeyForwardDelete = 11,
    kKeyBackspace = 12,
    kKeyClear = 13,
    kKeyEscape = 14,
    kKeyEnter = 15,
    kKeyReturn = 16,
    kKeyTab = 17,
    kKeySpace = 18,
    kKeyHelp = 19,
    kKeyFunction = 20,
    kKeyPause = 21,
    kKeyModifier = 22,
};

/// The kind of a key-down event, from its virtual key, else its character.
XKeyDownType XGetKeyDownType(const ViewEvent& event);
