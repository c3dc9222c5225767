/*
 * Sets the alert's title and its question, which names the window's file, and then hands over to
 * the base dialog's own initialisation.
 */
#include "docwindow/UseSystemFormatsDialog.h"

#include "basekit/Unicode.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XResource.h"

namespace {
constexpr int kFormatsStrings = 329;
constexpr int kFormatsTitle = 989;
constexpr int kFormatsQuestion = 647;
constexpr int kFormatsButtons = 2;
} // namespace

CUseSystemFormatsDlog::CUseSystemFormatsDlog(Quarn::OVWindowModel& window)
    : COVAlertDialog(kTemplate, kFormatsButtons), mWindow(window) {}

BOOL CUseSystemFormatsDlog::OnInitDialog() {
    SetWindowText(XGetResString(kFormatsStrings, kFormatsTitle).c_str());
    const Quarn::unistring name = mWindow.GetFileUser().GetBaseName();
    // The cut counts graphemes: a name of 75 becomes its first 70 plus an ellipsis, while one of
    // exactly 70 comes back equal and gets none.
    Quarn::unistring shown = Quarn::Unicode::TruncateGraphemes(name, kShownNameLength);
    if (shown != name) shown += u"\u2026";
    SetParamTexts(XGetResString(kFormatsStrings, kFormatsQuestion), shown, {}, {});
    return COVAlertDialog::OnInitDialog();
}
