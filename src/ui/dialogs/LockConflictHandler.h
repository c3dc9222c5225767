#pragma once

#include "basekit/InteractiveErrorHandler.h"
#include "basekit/unistring.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <functional>
#include <memory>

namespace Quarn {
class DBFileUser;
class Error;
} // namespace Quarn

/// Settles a schema commit that met another user's schema lock: it shows who
/// holds the lock in a count-down dialog and answers the engine, by rewriting
/// the error, with kTryAgain (the dialog's OK, or its time running out) or
/// kUserCancel (its Cancel). Any other error is left as it is. Made on the
/// stack for one commit by the file user that commits.
class LockConflictHandler : public Quarn::InteractiveErrorHandler {
public:
    explicit LockConflictHandler(Quarn::DBFileUser& fileUser) : mFileUser(fileUser) {}
    void Process(Quarn::Error& error) override;

    /// The name of the table the lock covers, as this file user's file names it.
    Quarn::unistring LockedTableName(const Quarn::Error& error) const;

private:
    Quarn::DBFileUser& mFileUser;
};

/// Runs a schema commit of the file user under its file's schema lock; while
/// another file user holds the lock, the user is asked through a
/// LockConflictHandler. kUserCancel (1) when the user gave up: nothing is
/// committed and what was being changed stays open. Without a file user the
/// commit runs as it is.
Quarn::DBError CommitSchemaChange(Quarn::DBFileUser* fileUser, const Quarn::KTAbstractKey& keyPath,
                                  const std::function<Quarn::DBError()>& commit);

/// The lock holders told, through the lock manager, what the user types into
/// the message dialog; nothing when the error carries no lock or the user cancels.
void SendLockConflictMessage(const Quarn::Error& error, const Quarn::unistring& sender);

/// Who holds the lock (list 101, their count in 103), the message (100), and
/// a count-down of half a minute that ends the dialog with OK; Send Message
/// (102) writes to the holders meanwhile.
class LockConflictHdlrDlg : public COVCountDownDlog {
public:
    static constexpr UINT kTemplate = 8310;
    static constexpr int kMessageItem = 100;
    static constexpr int kNamesList = 101;
    static constexpr int kSendButton = 102;
    static constexpr int kCountItem = 103;
    /// Half a minute.
    static constexpr int kCountDownMs = 30'000;

    LockConflictHdlrDlg(const Quarn::Error& error, const Quarn::unistring& names, const Quarn::unistring& message,
                        const Quarn::unistring& sender);
    ~LockConflictHdlrDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// A person may send a message and still wait or cancel afterwards.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// The rows the name list gives: one per piece between carriage returns,
    /// a trailing empty piece left out.
    static std::vector<Quarn::unistring> SplitNames(const Quarn::unistring& names);

protected:
    void OnTimer(UINT_PTR id);
    void Expire();

    const Quarn::Error& mError;
    Quarn::unistring mNames;
    Quarn::unistring mMessage;
    Quarn::unistring mSender;
    XListData mList;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    bool mSending{false};
    bool mExpiredWhileSending{false};

    DECLARE_MESSAGE_MAP()
};

/// Asks for the words sent to the lock holders (edit 101, at most 300 characters).
class CSendMsgDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8407;
    static constexpr int kMessageEdit = 101;
    static constexpr uint32_t kMessageLimit = 300;

    explicit CSendMsgDlog(const Quarn::unistring& title) : COVDialog(kTemplate), mTitle(title) {}
    /// True only when the edit was made and the dialog ended with OK.
    bool Run();
    const Quarn::unistring& GetMessage() const { return mMessage; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    const Quarn::unistring& mTitle;
    Quarn::unistring mMessage;
    bool mEditMade{false};
};
