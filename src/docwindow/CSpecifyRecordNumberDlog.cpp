/*
 * Asks for one number in a classic modal dialog, either how many records to omit or which record,
 * page or layout to go to. DoModal picks the form; both share the helpers that open and close the
 * window and loop until the entry is accepted or cancelled. Omitting refuses a number above the
 * maximum, whereas going to one pulls it into range. The caller's number changes only on
 * acceptance.
 */
#include "docwindow/CSpecifyRecordNumberDlog.h"

#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/OVDocWindow.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "layout/window/DSDocPreviewController.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"

#include "basekit/WholeNumberText.h"

#include <algorithm>
#include <string>

namespace {

// Indexed by the window's user mode, so the order matters: mode 2 takes text 563 and mode 3 takes
// 562.
constexpr int kPromptTexts[] = {560, 561, 563, 562}; // browse, find, layout, preview
constexpr int kCountText = 564;
// "Only ^1 records can be omitted."
constexpr int32_t kTooManyToOmit = 405;


// Both forms ask for one number: OK is item 1, Cancel item 2, and the dialog
// is modal until CloseModal.
HWND OpenNumberDialog(int templateId, int64_t number) {
    HWND dialog = OpenClassicDialog(templateId, 0);
    // Nothing has gone modal yet, so a caller that gets null returns -1 without calling
    // CloseNumberDialog.
    if (!dialog) return nullptr;
    SetClassicItemText(dialog, CSpecifyRecordNumberDlog::kNumberItem, Quarn::unistring::FromUTF8(std::to_string(number)));
    SetClassicCancelItem(dialog, 1, 2);
    ShowClassicDialog(dialog);
    EnterClassicModal();
    return dialog;
}

// Undoes OpenNumberDialog in reverse: modal state ends before the window goes.
void CloseNumberDialog(HWND dialog) {
    LeaveClassicModal();
    CloseClassicDialog(dialog);
}

} // namespace

// The limit is read once, when the dialog object is built.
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
        // Text that is no whole number, or a negative one, gets a beep and another try. Zero is
        // accepted.
        if (!Quarn::ReadWholeNumber(GetClassicItemText(dialog, kNumberItem), number) || number < 0) {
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
        // With a maximum of 40, an entry of 50 brings up the alert and then puts 40 in the field;
        // OK must be pressed again to accept it.
        SetAlertParams(most);
        ReportError(Quarn::DBError(kTooManyToOmit));
        const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
        if (runtime && runtime->IsRunning() && runtime->CaptureErrors()) {
            // A running script that captures errors gets the cancel result instead of a dialog
            // waiting for a corrected entry.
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
    // In preview the maximum may be the last-page marker instead of a real count, so the count
    // text is left empty.
    const bool paginating =
        mode == Quarn::DataEntryView::kPreviewMode && mMaximum == DSDocPreviewControllerBase::kLastPage;
    if (!paginating) {
        count = XGetResString(129, kCountText);
        const Quarn::unistring maximum = Quarn::unistring::FromUTF8(std::to_string(mMaximum));
        const size_t at = count.find(u"^2");
        if (at != Quarn::unistring::npos) count.replace(at, 2, maximum);
    }
    // A mode outside the table gives an empty prompt instead of reading past its end.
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
        if (Quarn::ReadWholeNumber(GetClassicItemText(dialog, kNumberItem), number)) {
            // With a maximum of 40, 0 becomes 1 and 99 becomes 40. The upper bound is at least 1,
            // because std::clamp needs its limits in order even when the maximum is 0.
            mNumber = std::clamp<int64_t>(number, 1, std::max<int64_t>(mMaximum, 1));
            break;
        }
        // Not a whole number: the dialog stays for another try.
        XSound::SysBeep(1);
    }
    CloseNumberDialog(dialog);
    return item;
}
