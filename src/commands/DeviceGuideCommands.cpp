/*
 * Runs the modal prompt for a custom device outline: the stored preferences fill two text items,
 * OK passes both through the side parser, and only a valid pair is written back.
 */
#include "commands/DeviceGuideCommands.h"

#include "ui/dialogs/AppPreferenceStore.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"

#include "basekit/WholeNumberText.h"

#include <string>

namespace {

constexpr uint16_t kCustomSizeTemplate = 51400;
constexpr int kWidthItem = 100, kHeightItem = 101;
/// "Please enter a number from ^1 to ^2."
constexpr int32_t kOutOfRangeError = 3351;

} // namespace

bool ReadDeviceGuideSide(const Quarn::unistring& text, int32_t& side) {
    int64_t value = 0;
    // The range is checked on the 64-bit value before narrowing, since 4294967297 cast to 32 bits
    // would become 1 and pass. On refusal side keeps its old value.
    if (!Quarn::ReadWholeNumber(text, value) || value < 1 || value > kLargestDeviceGuide) return false;
    side = int32_t(value);
    return true;
}

bool AskCustomDeviceGuideSize() {
    DeviceGuidePrefs prefs = ReadStoredDeviceGuides();
    HWND dialog = OpenClassicDialog(kCustomSizeTemplate, 0);
    if (!dialog) return false;
    // An unset size starts the dialog from the smallest listed screen.
    SetClassicItemText(dialog, kWidthItem, Quarn::unistring::FromNumber(prefs.customWidth > 0 ? prefs.customWidth : 640));
    SetClassicItemText(dialog, kHeightItem,
                       Quarn::unistring::FromNumber(prefs.customHeight > 0 ? prefs.customHeight : 480));
    SetClassicCancelItem(dialog, 1, 2);
    ShowClassicDialog(dialog);
    EnterClassicModal();
    int item = 0;
    bool kept = false;
    for (;;) {
        ClassicModalDialog(dialog, item);
        if (item == 2) break;
        // Only OK (1) and Cancel (2) act; a hit on another item just waits for the next one.
        if (item != 1) continue;
        int32_t width = 0, height = 0;
        // A refused width skips reading the height, and prefs stays unchanged until both sides
        // pass.
        if (!ReadDeviceGuideSide(GetClassicItemText(dialog, kWidthItem), width) ||
            !ReadDeviceGuideSide(GetClassicItemText(dialog, kHeightItem), height)) {
            SetAlertParams(Quarn::unistring::FromNumber(1), Quarn::unistring::FromNumber(kLargestDeviceGuide));
            ReportError(Quarn::DBError(kOutOfRangeError));
            // The dialog stays for another try, which takes an answer of its own.
            AskClassicDialogAgain(dialog);
            continue;
        }
        prefs.customWidth = width;
        prefs.customHeight = height;
        // A size just given is one the user wants to see.
        prefs.mask |= kCustomDeviceGuideBit | kDeviceGuidesShownBit;
        // A failed write also closes the dialog, so the caller gets false just as after Cancel.
        kept = WriteStoredDeviceGuides(prefs);
        break;
    }
    // Both ways out of the loop arrive here, which balances EnterClassicModal.
    LeaveClassicModal();
    CloseClassicDialog(dialog);
    return kept;
}
