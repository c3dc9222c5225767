#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <vector>

namespace Quarn {
class DBFileUser;
}

class OVAppFileUser;
class OVAppSession;

/// A host asks for files to be closed: the requests, the files, and a count
/// down after which they close as if OK were pressed. Cancel keeps them open
/// and counts as the user's activity.
class CNotifyCloseDlog : public COVCountDownDlog {
public:
    static constexpr UINT kTemplate = 2558;
    static constexpr UINT_PTR kTickTimer = 127;
    static constexpr UINT kTickMs = 10000;

    explicit CNotifyCloseDlog(int minutes);
    ~CNotifyCloseDlog() override;
    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    /// Shows the count-down (when it changed) and the pending files.
    void UpdateDisplay(bool countDown, bool list);
    /// After a tick with secondsRemaining left: the minutes the count-down
    /// text shows now, or -1 when it stays as it is (only multiples of 5
    /// minutes are shown, and never 0).
    static int CountDownAfterTick(int secondsRemaining, int lastShown);

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    int mMinutes;
    int mLastShown{0};
    int mSecondsRemaining;
    Quarn::unistring mCountDownText;
};

/// A message from a user of a shared file, shown with a count down.
class CReceiveMsgDlg : public COVCountDownDlog {
public:
    static constexpr UINT kTemplate = 2560;
    static constexpr UINT_PTR kTickTimer = 126;

    explicit CReceiveMsgDlg(int minutes);
    ~CReceiveMsgDlg() override;
    int DoModal() override;
    BOOL OnInitDialog() override;
    void UpdateDisplay(bool countDown);

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    int mMinutes;
    int mLastShown{0};
    int mSecondsRemaining;
    Quarn::unistring mCountDownText;
    Quarn::unistring mSenderText;
};

/// Notes that a host asked for the file to be closed; the same text for the
/// same file again changes nothing.
void AddCloseNotice(OVAppFileUser& fileUser, const Quarn::unistring& sender, const Quarn::unistring& text);
/// A message for the user, shown by the next check.
void SetPendingHostMessage(const Quarn::unistring& sender, const Quarn::unistring& text);
/// What the notice store holds, for the dialogs and tests.
size_t GetPendingCloseNoticeCount();
Quarn::unistring GetPendingHostMessage();
void ClearHostNotices();
/// The idle limits hosts set: once the session has been idle for nearly a
/// file's limit, a close notice warns of it; once it is past the limit by the
/// same margin, the pending message tells of the disconnect and the file is
/// marked as having lost its host. The result are the files to disconnect.
std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> CheckIdleLimits(OVAppSession& session);
