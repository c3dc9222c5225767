/*
 * Shows a timed farewell at quit when the start-up settings ask for one. ShowClosingSplashIfDue
 * fetches options and delay, then runs the dialog modally, so the caller goes on only after it has
 * closed.
 */
#include "app/ClosingSplash.h"

#include "app/StartupFiles.h"
#include "dbcore/DBResource.h"

#include <algorithm>

namespace {

constexpr int kTitleText = 989;
constexpr int kFarewellText = 1925;
constexpr int kDetailItem = 101;

} // namespace

// The clamp comes before the change to milliseconds, so the product fits 32 bits: 0 becomes 1000,
// and 7200 is cut to 3600 and gives 3600000.
RuntimeClosingSplashDialog::RuntimeClosingSplashDialog(uint32_t options, int32_t delaySeconds)
    : COVCountDownDlog(kTemplate, std::clamp<int32_t>(delaySeconds, 1, 3600) * 1000, 0, int(kTemplate)),
      mOptions(options) {}

BOOL RuntimeClosingSplashDialog::OnInitDialog() {
    const BOOL result = COVCountDownDlog::OnInitDialog();
    const Quarn::unistring title = Quarn::DBResource::GetResourceString(329, kTitleText);
    SetWindowText(title.c_str());
    SetDlgItemText(kFarewellItem, Quarn::DBResource::GetResourceString(329, kFarewellText));
    // The resource file carries no picture of a solution's own: the standard
    // content stays, whatever the options say.
    for (const int item : {kStandardItem, kDetailItem, kFarewellItem})
        if (CWnd* shown = GetDlgItem(item)) shown->ShowWindow(SW_SHOW);
    return result;
}

void ShowClosingSplashIfDue() {
    uint32_t options = 0;
    int32_t delay = 0;
    if (!GetClosingSplash(options, delay)) return;
    RuntimeClosingSplashDialog splash(options, delay);
    (void)splash.DoModal();
}
