#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class DBFileUser;
}

/// Watches the machine's sleep through systemd-logind (a delay inhibitor on the
/// system bus): before it sleeps, the open files at risk are closed. Without
/// logind this is never entered, and the program says so once in its log.
bool StartPowerManagement();
void StopPowerManagement();

/// One sleep's handling: which open files are at risk, asking the user, and
/// closing them.
class OVPowerMng {
public:
    /// Before the machine sleeps, `seconds` from now: when files are at risk
    /// the user is asked, and they are closed unless the user keeps them open.
    void BeforeSleep(int seconds);
    /// Files that are hosted, remote, or whose main file lies on a network
    /// volume; true when there is at least one.
    bool CollectFilesAtRisk();
    /// The count-down dialog's answer (CAllowSleepDlg).
    int AskAllowSleep(int seconds);
    void CloseFilesAtRisk();
    const std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>>& GetFilesAtRisk() const { return mFiles; }

private:
    std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> mFiles;
};

/// Asks, while the machine waits to sleep, whether the files at risk are
/// closed first: item 101 counts the seconds down (its ^1), refreshed at each
/// multiple of five. The system sleeps whatever the answer, so the answer of an
/// absent user, when the time runs out, is the one that keeps the files whole:
/// they are closed.
class CAllowSleepDlg : public COVCountDownDlog {
public:
    static constexpr UINT kTemplate = 8012;
    static constexpr int kTextItem = 101;
    static constexpr int kCloseFiles = 1;
    static constexpr int kKeepOpen = 2;
    /// The longest count-down, however long the system would wait.
    static constexpr int kLongestWait = 30;

    /// Counts down from `seconds` (at least 1, at most kLongestWait).
    explicit CAllowSleepDlg(int seconds);
    ~CAllowSleepDlg() override;
    BOOL OnInitDialog() override;

protected:
    static constexpr UINT_PTR kDisplayTimerId = 128;
    void OnTimer(UINT_PTR id);
    void OnDestroy();

private:
    void ShowRemaining();

    int mSeconds;
    int64_t mDeadline;
    Quarn::unistring mTemplateText;
    bool mDisplayTimer{false};

    DECLARE_MESSAGE_MAP()
};
