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

/// The function key's number (1 for F1), carried beside kKeyFunction; 0 for any other key.
int32_t XGetFunctionKeyNumber(const ViewEvent& event);

/// A key kind as the windows' key rules number it. Those rules number the kinds
/// as this enum does up to 19, but give every function key its own number
/// from 20 (F1) to 38 (F19), where the enum has one kind and the key's number.
struct XKeyKindNumber {
    int32_t number;
    XKeyDownType kind;
    int32_t functionKey; // 1 for F1; 0 for a kind that is not a function key
};

inline constexpr int32_t kFirstFunctionKeyNumber = 20;
inline constexpr int32_t kFunctionKeyNumbers = 19;

/// The rules' kind numbers that name one kind of their own.
inline constexpr XKeyKindNumber kKeyKindNumbers[] = {
    {0, kKeyCharacter, 0},   {1, kKeyNone, 0},           {2, kKeyPageUp, 0},        {3, kKeyPageDown, 0},
    {4, kKeyEnd, 0},         {5, kKeyHome, 0},           {6, kKeyLeftArrow, 0},     {7, kKeyUpArrow, 0},
    {8, kKeyRightArrow, 0},  {9, kKeyDownArrow, 0},      {10, kKeyInsert, 0},       {11, kKeyForwardDelete, 0},
    {12, kKeyBackspace, 0},  {13, kKeyClear, 0},         {14, kKeyEscape, 0},       {15, kKeyEnter, 0},
    {16, kKeyReturn, 0},     {17, kKeyTab, 0},           {18, kKeySpace, 0},        {19, kKeyHelp, 0},
};

/// The key a rule's kind number means; the number itself is -1 for a number no key has.
constexpr XKeyKindNumber XKeyKindOfNumber(int32_t number) {
    for (const XKeyKindNumber& k : kKeyKindNumbers)
        if (k.number == number) return k;
    if (number >= kFirstFunctionKeyNumber && number < kFirstFunctionKeyNumber + kFunctionKeyNumbers)
        return {number, kKeyFunction, number - kFirstFunctionKeyNumber + 1};
    return {-1, kKeyNone, 0};
}

/// The rules' kind number of a key-down event: -1 for a key they give no number
/// (Pause, the modifier keys, function keys past F19).
int32_t XGetKeyDownNumber(const ViewEvent& event);
