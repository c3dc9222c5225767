/*
 * Turns a typed telephone number into a tel: address and hands it to the desktop. DialPhoneNumber
 * converts letters to digits first, while MakePhoneCall takes the number as it stands, builds the
 * address and opens it. The dialog stands apart: it edits the caller's number and dials nothing.
 */
#include "ui/dialogs/DialPhone.h"

#include "mailkit/DesktopHandoff.h"

namespace {

char16_t KeypadDigit(char16_t c) {
    static constexpr const char16_t* kKeys[] = {u"ABC", u"DEF", u"GHI", u"JKL", u"MNO", u"PRS", u"TUV", u"WXY"};
    const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
    for (int key = 0; key < 8; ++key)
        for (const char16_t* letter = kKeys[key]; *letter; ++letter)
            if (*letter == upper) return char16_t(u'2' + key);
    return c;
}

} // namespace

// For example "1-800-FLOWERS" becomes "1-800-3569377"; the hyphens stay, for PhoneNumberAddress to
// leave out.
Quarn::unistring PhoneLettersToDigits(const Quarn::unistring& text) {
    Quarn::unistring digits;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            if (i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u'N')) {
                digits += u"\r\n";
                ++i;
            }
            continue;
        }
        digits += KeypadDigit(text[i]);
    }
    return digits;
}

std::string PhoneNumberAddress(const Quarn::unistring& number) {
    std::string address = "tel:";
    bool any = false;
    for (size_t i = 0; i < number.size(); ++i) {
        const char16_t c = number[i];
        if (c >= u'0' && c <= u'9') {
            address += char(c);
            any = true;
        } else if (c == u'+' && !any && address == "tel:") {
            // A plus is taken only before anything else was kept; a later one falls through to the
            // refusal below.
            address += '+';
        } else if (c == u'*') {
            address += '*';
        } else if (c == u'#') {
            // A bare "#" would begin the fragment part of the address, so it goes in escaped.
            address += "%23";
        } else if (c == u',' || c == u';' || c == u'p' || c == u'P' || c == u'w' || c == u'W') {
            // After PhoneLettersToDigits no p or w is left: they have become 7 and 9.
            address += char(c == u'P' ? 'p' : c == u'W' ? 'w' : c);
        } else if (c != u' ' && c != u'-' && c != u'.' && c != u'(' && c != u')') {
            return {};
        }
    }
    return any ? address : std::string();
}

Quarn::DBError MakePhoneCall(const Quarn::unistring& number) {
    if (number.size() > kLongestDialledNumber) return {};
    const std::string address = PhoneNumberAddress(number);
    if (address.empty() || Mail::OpenWithDesktop(address) != Mail::HandoffResult::kDone)
        return Quarn::DBError(kCannotDialError);
    return {};
}

Quarn::DBError DialPhoneNumber(const Quarn::unistring& number) {
    return MakePhoneCall(PhoneLettersToDigits(number));
}

// Both references are written when the dialog saves, so the caller's variables must outlive it.
CDialPhoneDlog::CDialPhoneDlog(Quarn::unistring& number, bool& usePreferences)
    : COVDialog(kTemplate), mNumber(number), mUsePreferences(usePreferences) {}

BOOL CDialPhoneDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(kNumberItem)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    SetDlgItemText(kNumberItem, mNumber);
    CheckDlgButton(kPreferencesItem, mUsePreferences ? 1 : 0);
    ShowCtl(kPreferencesItem, false);
    GotoDlgCtrl(kNumberItem);
    return result;
}

void CDialPhoneDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) return;
    mNumber = GetDlgItemText(kNumberItem);
    // The hidden item still carries the caller's setting in and out unchanged.
    mUsePreferences = IsDlgButtonChecked(kPreferencesItem) == 1;
}
