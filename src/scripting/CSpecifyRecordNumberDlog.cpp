/*
 * Asks for one number in a classic modal dialog, either how many records to omit or which record,
 * layout or page to go to. Both forms share opening, parsing and closing helpers and loop until
 * the entry is usable or the user cancels. They treat a number above the maximum differently:
 * omitting reports it and offers the maximum for confirmation, while going to a number silently
 * clamps it. The caller's number changes only on an accepted OK; the result is 1 for OK, 2 for
 * Cancel and -1 if no dialog opened.
 */
#include "scripting/CSpecifyRecordNumberDlog.h"

#include "docwindow/OVDocWindow.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "print/DSDocPreviewController.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// Indexed by the window's user mode, so the order must follow the modes and not the resource ids.
constexpr int kPromptTexts[] = {560, 561, 563, 562}; // browse, find, layout, preview
constexpr int kCountText = 564;
// "Only ^1 records can be omitted."
constexpr int32_t kTooManyToOmit = 405;

// A whole number, blanks around it allowed; false for anything else.
bool ReadNumber(const Quarn::unistring& text, int64_t& number) {
    std::string digits;
    for (char16_t c : text) {
        // Refused before the narrowing to char, which could otherwise turn a wide character into a
        // digit.
        if (c > 0x7F) return false;
        digits.push_back(char(c));
    }
    const size_t first = digits.find_first_not_of(' ');
    const size_t last = digits.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    const char* begin = digits.data() + first;
    const char* end = digits.data() + last + 1;
    // The whole text between the outer blanks must be consumed: " 12 " gives 12, but "1 2" stops
    // at the inner blank and fails. A minus sign is accepted, a plus sign is not, and a number too
    // large for 64 bits fails too.
    const auto [stop, failed] = std::from_chars(begin, end, number);
    return failed == std::errc() && stop == end;
}

// Both forms ask for one number: OK is item 1, Cancel item 2, and the dialog
// is modal until CloseModal.
HWND OpenNumberDialog(int templateId, int64_t number) {
    HWND dialog = OpenClassicDialog(templateId, 0);
    if (!dialog) return nullptr;
    SetClassicItemText(dialog, CSpecifyRecordNumberDlog::kNumberItem, Quarn::unistring::FromUTF8(std::to_string(number)));
    SetClassicCancelItem(dialog, 1, 2);
    ShowClassicDialog(dialog);
    EnterClassicModal();
    return dialog;
}

// Undoes OpenNumberDialog's modal state. Both loops leave by break, not return, so that this runs
// on each way out.
void CloseNumberDialog(HWND dialog) {
    LeaveClassicModal();
    CloseClassicDialog(dialog);
}

} // namespace

CSpecifyRecordNumberDlog::CSpecifyRecordNumberDlog(OVDocWindow& window, int64_t& number)
    : mWindow(window), mNumber(number), mMaximum(int64_t(window.GetOmitMaximum())), mOmit(true) {}

int CSpecifyRecordNumberDlog::RunOmit() {
    HWND dialog = OpenNumberDialog(kOmitTemplate, mNumber);
    if (!dialog) return -1;
    int item = 0;
    for (;;) {
        ClassicModalDialog(dialog, item);
        if (item == 2) break;
        if (item != 1) continue;
        int64_t number = 0;
        // Zero passes here and is stored as the number to omit; only negative or unreadable
        // entries are refused.
        if (!ReadNumber(GetClassicItemText(dialog, kNumberItem), number) || number < 0) {
            XSound::SysBeep(1);
            AskClassicDialogAgain(dialog);
            continue;
        }
        if (number <= mMaximum) {
            mNumber = number;
            break;
        }
        // More than the found set holds from here: the user hears how many may
        // go, and that number waits in the field to be confirmed.
        const Quarn::unistring most = Quarn::unistring::FromUTF8(std::to_string(mMaximum));
        SetAlertParams(most);
        ReportError(Quarn::DBError(kTooManyToOmit));
        const ScriptRuntime* runtime = GetScriptRuntime();
        // A running script that captures errors gets no second try: the dialog ends as if
        // cancelled, with mNumber unchanged.
        if (runtime && runtime->IsRunning() && runtime->CaptureErrors()) {
            item = 2;
            break;
        }
        SetClassicItemText(dialog, kNumberItem, most);
        AskClassicDialogAgain(dialog);
    }
    CloseNumberDialog(dialog);
    return item;
}

int CSpecifyRecordNumberDlog::DoModal() {
    if (mOmit) return RunOmit();
    const int32_t mode = mWindow.GetUserMode();
    Quarn::unistring count;
    // In preview a maximum equal to kLastPage is not shown as a count, so the count text stays
    // empty, though the entry is still clamped to it.
    const bool paginating =
        mode == Quarn::DataEntryView::kPreviewMode && mMaximum == DSDocPreviewControllerBase::kLastPage;
    if (!paginating) {
        count = XGetResString(129, kCountText);
        const Quarn::unistring maximum = Quarn::unistring::FromUTF8(std::to_string(mMaximum));
        const size_t at = count.find(u"^2");
        if (at != Quarn::unistring::npos) count.replace(at, 2, maximum);
    }
    const Quarn::unistring prompt =
        mode >= 0 && mode < int32_t(std::size(kPromptTexts)) ? XGetResString(129, kPromptTexts[mode]) : Quarn::unistring();
    SetClassicParamText(prompt, {}, count);
    HWND dialog = OpenNumberDialog(kGoToTemplate, mNumber);
    if (!dialog) return -1;
    int item = 0;
    for (;;) {
        ClassicModalDialog(dialog, item);
        if (item == 2) break;
        if (item != 1) continue;
        int64_t number = 0;
        if (ReadNumber(GetClassicItemText(dialog, kNumberItem), number)) {
            // With a maximum of 40, an entry of 0 becomes 1 and 99 becomes 40. The inner max keeps
            // the upper bound at 1 or more, as std::clamp is undefined when the bounds are
            // reversed.
            mNumber = std::clamp<int64_t>(number, 1, std::max<int64_t>(mMaximum, 1));
            break;
        }
        // Not a whole number: the dialog stays for another try.
        XSound::SysBeep(1);
    }
    CloseNumberDialog(dialog);
    return item;
}
