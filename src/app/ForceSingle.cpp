/*
 * Runs the dialog that waits for a hosted file's other clients to leave. Guests asks the main file
 * who is connected, and its fresh answer decides whether the dialog opens at all, what the list
 * shows, when the timer ends it and what DoModal returns. The button only sends the close request;
 * that the guests have gone is noticed by the timer.
 */
#include "app/ForceSingle.h"

#include "app/OVAppFileUser.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBSession.h"
#include "ovengine/OVSession.h"
#include "dbcore/KTHost.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "ui/dialogs/BusyCursor.h"

namespace {
constexpr int32_t kCloseRequestText = 836;
constexpr int32_t kTitle = 989;
constexpr int kCloseMinutes = 30;

// Replaces the first ^1 and then the first ^2, so "^1 in ^2" with 3 and Sales gives "3 in Sales".
// A mark the text lacks is skipped, and an empty value just removes its mark.
Quarn::unistring Filled(Quarn::unistring text, const Quarn::unistring& first, const Quarn::unistring& second) {
    for (const auto& [mark, value] : {std::pair{u"^1", first}, std::pair{u"^2", second}}) {
        const size_t at = text.find(mark);
        if (at != Quarn::unistring::npos) text.replace(at, 2, value);
    }
    return text;
}
} // namespace

BEGIN_MESSAGE_MAP(CForceSingleDlog, COVDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CForceSingleDlog::CForceSingleDlog(OVAppFileUser& fileUser) : COVDialog(kTemplate), mFileUser(fileUser) {}

std::vector<std::string> CForceSingleDlog::Guests(OVAppFileUser& fileUser) {
    std::vector<std::string> guests;
    // A file that is absent or not hosted gives an empty list, which the callers read as no
    // guests.
    if (Quarn::DBFile* file = fileUser.GetMainFile(); file && file->IsHosted()) (void)file->GetHostGuests(guests);
    return guests;
}

int CForceSingleDlog::DoModal() {
    if (Guests(mFileUser).empty()) return 1;
    PushCursor(0);
    COVDialog::DoModal();
    PopCursor();
    // The guests are counted again because OnOK ends the dialog with 1 even while some are
    // connected.
    return Guests(mFileUser).empty() ? 1 : 0;
}

BOOL CForceSingleDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(XGetResString(329, kTitle).c_str());
    // Kept before Refresh writes over the item, so later refreshes still find the marks.
    mTemplateText = GetDlgItemText(kTextItem);
    Refresh();
    GotoDlgCtrl(kAskToCloseButton);
    if (m_hWnd) SetTimer(kWatchTimer, kWatchMs);
    return result;
}

void CForceSingleDlog::Refresh() {
    const std::vector<std::string> guests = Guests(mFileUser);
    if (CWnd* list = GetDlgItem(kGuestList)) list->SendMessage(LB_RESETCONTENT, 0, 0);
    for (auto it = guests.rbegin(); it != guests.rend(); ++it) AddItemRow(kGuestList, Quarn::unistring::FromUTF8(*it));
    mShownCount = guests.size();
    SetDlgItemText(kTextItem, Filled(mTemplateText, Quarn::unistring::FromNumber(static_cast<int64_t>(guests.size())),
                                     mFileUser.GetBaseName()));
}

void CForceSingleDlog::OnTimer(UINT_PTR id) {
    if (id != kWatchTimer) {
        Default();
        return;
    }
    const size_t count = Guests(mFileUser).size();
    if (count == 0) {
        KillTimer(kWatchTimer);
        EndDialog(1);
        return;
    }
    if (count != mShownCount) Refresh();
}

BOOL CForceSingleDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kAskToCloseButton && HIWORD(wParam) == BN_CLICKED) {
        // The request goes out on the host's own connection, so the guests obey it.
        const Quarn::unistring sender = mFileUser.GetSession().GetSessionName();
        Quarn::HostNotice notice;
        notice.kind = Quarn::HostNotice::kCloseFile;
        notice.sender = sender.ToUTF8();
        notice.text = Filled(XGetResString(329, kCloseRequestText), sender, {}).ToUTF8();
        notice.number = kCloseMinutes;
        if (Quarn::DBFile* file = mFileUser.GetMainFile(); file && file->IsHosted()) (void)file->SendHostNotice(notice);
        XSound::SysBeep(1);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CForceSingleDlog::OnOK() {
    if (m_hWnd) KillTimer(kWatchTimer);
    EndDialog(1);
}
