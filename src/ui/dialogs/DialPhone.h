#pragma once

// Dialing a telephone number: letters become their keypad digits, and the
// number goes to the desktop's program for tel: addresses. A small dialog
// may show the number first for the user to check.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/COVDialog.h"

/// The error of a number that cannot be dialled: no program takes tel:
/// addresses, or the number holds more than dial characters.
inline constexpr int32_t kCannotDialError = 3;
/// Numbers this long or longer are not dialled (and that is no error).
inline constexpr size_t kLongestDialledNumber = 79;

/// Letters to keypad digits (Q and Z, not on the keypad, stay); "\n" or "\N"
/// becomes CR LF, any other backslash is dropped; all else stays.
Quarn::unistring PhoneLettersToDigits(const Quarn::unistring& text);
/// The tel: address of a number; empty when the number holds anything but
/// digits, "+", "*", "#", pauses ("," ";" "p" "w") and the visual separators
/// (blanks, "-", ".", "(" and ")"), which are left out.
std::string PhoneNumberAddress(const Quarn::unistring& number);
/// Hands the number to the desktop's dialer; a number of 80 characters or
/// more is not dialled and gives no error.
Quarn::DBError MakePhoneCall(const Quarn::unistring& number);
Quarn::DBError DialPhoneNumber(const Quarn::unistring& number);

/// The number (item 102) to check before it is dialled; item 104, the dialing
/// preferences, stays hidden.
class CDialPhoneDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5503;
    static constexpr int kNumberItem = 102, kPreferencesItem = 104;
    static constexpr int kTextLimit = 30000;

    CDialPhoneDlog(Quarn::unistring& number, bool& usePreferences);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    Quarn::unistring& mNumber;
    bool& mUsePreferences;
};
