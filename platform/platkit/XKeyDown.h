#pragma once

#include <cstdint>

struct ViewEvent;

/// The kinds Platkit sorts a key-down into. Navigation keys and the keys the
/// windows act on have kinds of their own; characters are kind 1.
enum XKeyDownType : int32_t {
    kKeyNone = 0,
    kKeyCharacter = 1,
    kKeyPageUp = 2,
    kKeyPageDown = 3,
    kKeyEnd = 4,
    kKeyHome = 5,
    kKeyLeftArrow = 6,
    kKeyUpArrow = 7,
    kKeyRightArrow = 8,
    kKeyDownArrow = 9,
    kKeyTab = 10,
    kKeyBackspace = 11,
    kKeyForwardDelete = 12,
    kKeyInsert = 13,
    kKeyEscape = 14,
    kKeyReturn = 15,
    kKeyEnter = 16,
    kKeyClear = 17,
    kKeyHelp = 18,
    kKeyFunction = 19,
    kKeyModifier = 20,
    kKeyPause = 21,
};

/// The kind of a key-down event, from its virtual key, else its character.
XKeyDownType XGetKeyDownType(const ViewEvent& event);
