#include "bridgekit/NetworkResilienceInteropWindow.h"

namespace {
// The template's message names the lost file where it says ^1.
constexpr std::u16string_view kNamePlace = u"^1";
} // namespace

BOOL NetworkResilienceInteropWindow::OnInitDialog() {
    const BOOL result = InteropWindow::OnInitDialog();
    Quarn::unistring name;
    if (mModel) mModel->GetFileName(name);
    std::u16string message = GetDlgItemText(kMessageItem);
    if (const size_t at = message.find(kNamePlace); at != std::u16string::npos)
        message.replace(at, kNamePlace.size(), name);
    SetDlgItemText(kMessageItem, message);
    return result;
}

void NetworkResilienceInteropWindow::OnOK() {
    if (mModel) mModel->SetRetryRequested(true);
    EndDialog(IDOK);
}

void NetworkResilienceInteropWindow::OnCancel() {
    if (mModel) mModel->SetRetryRequested(false);
    EndDialog(IDCANCEL);
}

BOOL NetworkResilienceInteropWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kTryNowItem || HIWORD(wParam) != BN_CLICKED)
        return InteropWindow::OnCommand(wParam, lParam);
    // A try that brings the files back and finds them sound ends the window:
    // nothing is left for its caller to retry.
    if (mModel && mModel->Reconnect(false) && (mModel->CheckConnection() || mModel->IsResolved())) {
        mModel->SetRetryRequested(false);
        EndDialog(IDOK);
    } else {
        SetDlgItemText(kStatusItem, GetDlgItemText(kStillLostItem));
    }
    return TRUE;
}
