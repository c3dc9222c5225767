/*
 * Puts the summary text into the alert and opens the log from its button. Both dialogs share this
 * through one base and differ in template and button number, so each has its own message map
 * leading to OpenPath.
 */
#include "ui/dialogs/RecoverySummaries.h"

#include "dbcore/DBError.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/WinShellExecute.h"

namespace {
constexpr int32_t kFileNotFoundError = 100;
constexpr int kShowNormal = 1;
} // namespace

BOOL CSummaryAlertDlg::OnInitDialog() {
    const BOOL result = COVAlertDialog::OnInitDialog();
    SetCtlText(kSummaryItem, mSummary);
    return result;
}

void CSummaryAlertDlg::OpenPath() {
    Quarn::unistring file;
    const bool local = mPath.MakePlatformSpec(file);
    // ShellExecuteW reports success by a value above 32. A path with no platform form skips the
    // call and ends in the same error.
    if (local && ShellExecuteW(m_hWnd, u"open", file.c_str(), nullptr, nullptr, kShowNormal) > 32) return;
    // The file stays named to the user, so that they can find it themselves.
    SetAlertParams(mPath.GetName().empty() ? XGetResString(129, 152) : mPath.GetName());
    ReportError(Quarn::DBError(kFileNotFoundError));
}

BEGIN_MESSAGE_MAP(CRecoverSummaryDlg, COVAlertDialog)
ON_COMMAND(CRecoverSummaryDlg::kOpenButton, OpenPath)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CConsistencyCheckSummaryDlg, COVAlertDialog)
ON_COMMAND(CConsistencyCheckSummaryDlg::kOpenButton, OpenPath)
END_MESSAGE_MAP()
