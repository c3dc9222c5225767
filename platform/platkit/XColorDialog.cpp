/*
 * Asks the user for a colour, first through the display's chooser, then, if there is no display or
 * it answers with a negative number, through a modal dialog built in code. The dialog splits the
 * COLORREF into three channel fields when it opens and joins them again on OK. The caller's colour
 * is written only after acceptance.
 */
#include "platkit/XColorDialog.h"

#include "basekit/ResourceModule.h"
#include "basekit/unistring.h"
#include "platkit/XColorPalette.h"
#include "platkit/XDialog.h"
#include "win/WinDisplay.h"

#include <array>
#include <optional>

namespace {

// The three arrays run in step: index 0, 1, 2 is red, green, blue, and also the channel's byte
// position in the COLORREF.
constexpr int kLabelItems[] = {103, 104, 105};
constexpr const char16_t* kLabels[] = {u"Red:", u"Green:", u"Blue:"};
constexpr int kValueItems[] = {XColorDialogItems::kRedItem, XColorDialogItems::kGreenItem,
                               XColorDialogItems::kBlueItem};

/// A channel as typed: a whole number from 0 to 255, blanks around it allowed.
std::optional<uint32_t> ParseChannel(const std::u16string& text) {
    size_t start = text.find_first_not_of(u' ');
    const size_t end = text.find_last_not_of(u' ');
    if (start == std::u16string::npos) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = start; i <= end; ++i) {
        const char16_t c = text[i];
        // Testing value before it grows keeps it at 2559 or less, so long input cannot overflow.
        // "256" passes the loop and fails the check after it; "1 2" fails on the inner blank.
        if (c < u'0' || c > u'9' || value > 255) return std::nullopt;
        value = value * 10 + uint32_t(c - u'0');
    }
    if (value > 255) return std::nullopt;
    return value;
}

class ColorDialog : public XDialog {
public:
    explicit ColorDialog(uint32_t colorRef, CWnd* parent) : XDialog(0, nullptr, parent), mColorRef(colorRef) {}

    uint32_t GetColorRef() const { return mColorRef; }

    BOOL OnInitDialog() override {
        SetWindowText(u"Colour");
        const uint32_t start = mColorRef == XColorPalette::kNoColorRef ? 0 : mColorRef;
        for (size_t i = 0; i < 3; ++i) {
            AddItem(Quarn::DialogItemKind::kStatic, kLabelItems[i], kLabels[i], WS_VISIBLE);
            // Red is the lowest byte: 0x00336699 fills the fields with 153, 102 and 51.
            const uint32_t channel = (start >> (8 * i)) & 0xFF;
            AddItem(Quarn::DialogItemKind::kEdit, kValueItems[i],
                    Quarn::unistring::FromNumber(static_cast<long long>(channel)), WS_VISIBLE);
        }
        AddItem(Quarn::DialogItemKind::kDefaultButton, IDOK, u"OK", WS_VISIBLE);
        AddItem(Quarn::DialogItemKind::kButton, IDCANCEL, u"Cancel", WS_VISIBLE);
        return XDialog::OnInitDialog();
    }

    void OnOK() override {
        // Collected in a local, so a bad field leaves mColorRef as it was. The first bad field
        // gets the alert and the focus, and returning without EndDialog keeps the dialog open.
        uint32_t colorRef = 0;
        for (size_t i = 0; i < 3; ++i) {
            const std::optional<uint32_t> channel = ParseChannel(GetDlgItemText(kValueItems[i]));
            if (!channel) {
                const std::u16string text = std::u16string(u"The ") + kLabels[i] +
                                            u" value must be a whole number from 0 to 255.";
                ::MessageBoxW(m_hWnd, text.c_str(), u"Colour", MB_OK);
                GotoDlgCtrl(kValueItems[i]);
                return;
            }
            colorRef |= *channel << (8 * i);
        }
        mColorRef = colorRef;
        EndDialog(IDOK);
    }

private:
    uint32_t mColorRef;
};

} // namespace

bool XDoColorDialog(uint32_t& colorRef, CWnd* parent) {
    // On the desktop a person picks in the desktop's own colour chooser.
    if (Win::IDisplay* display = Win::GetDisplay()) {
        uint32_t chosen = colorRef == XColorPalette::kNoColorRef ? 0 : colorRef;
        const int answer = display->ChooseColor(parent ? parent->m_hWnd : ::GetActiveWindow(), chosen);
        if (answer == 1) colorRef = chosen;
        // 1 is a choice and 0 a cancel; a negative answer falls through to the dialog below.
        if (answer >= 0) return answer == 1;
    }
    ColorDialog dialog(colorRef, parent);
    if (dialog.DoModal() != IDOK) return false;
    colorRef = dialog.GetColorRef();
    return true;
}
