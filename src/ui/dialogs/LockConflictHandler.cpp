/*
 * Runs a schema commit under the lock manager and, when another user's schema lock stops it, asks
 * the user whether to try again. CommitSchemaChange gives the manager a handler, whose Process
 * shows the holders in a count-down dialog and writes the answer back into the error. From that
 * dialog the user can write to the holders in a second, nested dialog, and a count-down that ends
 * meanwhile is put off until the second one is done. The dialogs hold the error and the title by
 * reference, so both must outlive them.
 */
#include "ui/dialogs/LockConflictHandler.h"

#include "basekit/Unicode.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableCatalog.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"

using namespace Quarn;

namespace {

constexpr int kTextGroup = 329;
constexpr int kConflictText = 10;
constexpr int kSendTitleText = 11;
constexpr int kUnknownTableText = 370;

unistring LockText(int number) {
    return DBResource::GetResourceString(kTextGroup, number);
}

} // namespace

unistring LockConflictHandler::LockedTableName(const Error& error) const {
    const DBLockError* details = DBLockError::Retrieve(error);
    const DBLock* lock = details ? details->GetLock() : nullptr;
    // Files here are local: the holder's table is this file user's table of the same key.
    if (!lock || !mFileUser.IsOpen() || DBLockMgr::FileIdOf(mFileUser) != lock->GetFileId())
        return LockText(kUnknownTableText);
    size_t offset = 0;
    KTKeyGroup group;
    // A lock of the file's definitions as a whole is named by the file.
    if (!lock->GetKeyPath().NextGroup(offset, group) || group.isMarker || !group.complete)
        return mFileUser.GetBaseName();
    // The first group of the key path is the table's key; its offset and size cut it out of the
    // path's content.
    const KTKey<255> tableKey = KTKey<255>::FromContent(lock->GetKeyPath().GetContent() + group.offset, group.size);
    const unistring name = mFileUser.GetTableCatalog().GetMemberName(tableKey);
    return name.empty() ? LockText(kUnknownTableText) : name;
}

void LockConflictHandler::Process(Error& error) {
    if (error.GetError() != DBLockMgr::kSchemaLocked) return;
    const DBLockError* details = DBLockError::Retrieve(error);
    // Without a lock there are no holders to show, so the error goes back unchanged.
    if (!details || !details->GetLock()) return;
    const unistring message = Unicode::ParamText(LockText(kConflictText), LockedTableName(error));
    const unistring names = details->GetConflictNameList();
    LockConflictHdlrDlg dialog(error, names, message, mFileUser.GetSession().GetSessionName());
    const int result = dialog.DoModal();
    // Only IDCANCEL counts as giving up. Expire ends the dialog with IDOK, so a count-down that
    // runs out asks for another try.
    error.Override(result == IDCANCEL ? Error::kUserCancel : DBLockMgr::kTryAgain);
}

DBError CommitSchemaChange(DBFileUser* fileUser, const KTAbstractKey& keyPath, const std::function<DBError()>& commit) {
    if (!fileUser) return commit();
    LockConflictHandler handler(*fileUser);
    return DBLockMgr::sLockMgr.CommitUnderLock(*fileUser, &handler, commit, keyPath);
}

void SendLockConflictMessage(const Error& error, const unistring& sender) {
    const DBLockError* details = DBLockError::Retrieve(error);
    if (!details || !details->GetLock()) return;
    const unistring title = LockText(kSendTitleText);
    CSendMsgDlog dialog(title);
    if (!dialog.Run()) return;
    const DBNotifyPkg package(sender, dialog.GetMessage());
    const uint32_t flags = DBLockMgr::sLockMgr.IsTableLock(*details) ? DBLockMgr::kTableLockNotice
                                                                      : DBLockMgr::kRecordLockNotice;
    // Nobody is told whether it arrived.
    DBLockMgr::sLockMgr.NotifyOfConflict(*details->GetLock(), flags, package);
}

BEGIN_MESSAGE_MAP(LockConflictHdlrDlg, COVCountDownDlog)
ON_WM_TIMER()
END_MESSAGE_MAP()

LockConflictHdlrDlg::LockConflictHdlrDlg(const Error& error, const unistring& names, const unistring& message,
                                         const unistring& sender)
    : COVCountDownDlog(kTemplate, kCountDownMs, 0, IDOK), mError(error), mNames(names), mMessage(message),
      mSender(sender) {}

LockConflictHdlrDlg::~LockConflictHdlrDlg() = default;

// "A\rB\r" gives "A" and "B": after the second return start is 4, the text's size, so no last row
// is added. An empty piece in the middle, as in "A\r\rB", still makes a row.
std::vector<unistring> LockConflictHdlrDlg::SplitNames(const unistring& names) {
    std::vector<unistring> rows;
    size_t start = 0;
    for (size_t at = names.find(u'\r'); at != unistring::npos; at = names.find(u'\r', start)) {
        rows.push_back(names.substr(start, at - start));
        start = at + 1;
    }
    if (start < names.size()) rows.push_back(names.substr(start));
    return rows;
}

BOOL LockConflictHdlrDlg::OnInitDialog() {
    const BOOL result = COVCountDownDlog::OnInitDialog();
    mListCtrl = std::make_unique<CWinListCtrl>(&mList);
    AttachListCtrl(*this, kNamesList, *mListCtrl);
    const std::vector<unistring> rows = SplitNames(mNames);
    for (size_t row = 0; row < rows.size(); ++row)
        mList.InsertItem(static_cast<int32_t>(row), rows[row]);
    // The item's own text is the pattern the count is put into, so it has to be read before it is
    // overwritten.
    SetDlgItemText(kCountItem, Unicode::ParamText(GetDlgItemText(kCountItem),
                                                  unistring::FromNumber(static_cast<int64_t>(rows.size()))));
    SetDlgItemText(kMessageItem, mMessage);
    return result;
}

void LockConflictHdlrDlg::Expire() {
    EndDialog(IDOK);
}

void LockConflictHdlrDlg::OnTimer(UINT_PTR id) {
    if (id != kTimerId) {
        COVCountDownDlog::OnTimer(id);
        return;
    }
    // The message being written goes first; the time that ran out meanwhile ends the dialog after it.
    if (mSending) {
        // The timer is left running here; a further tick during the sending only sets the flag
        // again.
        mExpiredWhileSending = true;
        return;
    }
    StopTimer();
    Expire();
}

BOOL LockConflictHdlrDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kSendButton) {
        // The message dialog runs its own modal loop, in which this dialog's timer messages still
        // arrive; the flag lets OnTimer hold back the end until the call below returns.
        mSending = true;
        SendLockConflictMessage(mError, mSender);
        mSending = false;
        // Does what OnTimer put off, now that the nested dialog is gone. If time remains, this
        // dialog stays open and the count-down goes on.
        if (mExpiredWhileSending) {
            StopTimer();
            Expire();
        }
        return TRUE;
    }
    return COVCountDownDlog::OnCommand(wParam, lParam);
}

bool CSendMsgDlog::Run() {
    // OK alone is not enough: without the edit there would be no typed text to send.
    return DoModal() == IDOK && mEditMade;
}

BOOL CSendMsgDlog::OnInitDialog() {
    mEditMade = AttachEditCtl(*this, kMessageEdit, kMessageLimit) != nullptr;
    return COVDialog::OnInitDialog();
}

void CSendMsgDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    // The exchange runs both ways: saving reads the message out of the edit, while the pass that
    // fills the dialog only sets its title.
    if (pDX->m_bSaveAndValidate) {
        // The edit takes no more; a text put there another way is cut the same.
        mMessage = GetDlgItemText(kMessageEdit).substr(0, kMessageLimit);
        return;
    }
    SetWindowText(mTitle.c_str());
}
