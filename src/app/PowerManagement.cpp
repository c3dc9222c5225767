/*
 * Closes open files that live on the network before the machine sleeps, after asking the user.
 * StartPowerManagement registers a callback with the session bus; for each sleep it makes a fresh
 * OVPowerMng, which collects the files, runs the count-down dialog and closes the files if the
 * answer says so. The dialog counts against a deadline in ticks, and its own timer serves only to
 * refresh the text.
 */
#include "app/PowerManagement.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "basekit/Unicode.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFileUser.h"
#include "platkit/XEvt.h"
#include "sessionbus/SessionBus.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdio>

namespace {

// File systems of the network, by statfs's magic numbers: NFS, SMB, CIFS,
// SMB2, Coda, AFS, 9P and FUSE (sshfs and the desktop's network mounts).
constexpr long kNetworkFileSystems[] = {0x6969, 0x517B, static_cast<long>(0xFF534D42), static_cast<long>(0xFE534D42),
                                        0x73757245, 0x5346414F, 0x01021997, 0x65735546};

bool IsOnRemoteVolume(const Quarn::UniversalPath& path) {
    struct statfs info {};
    // A path that cannot be examined counts as not remote, so a failed statfs alone never puts a
    // file at risk.
    if (!path.IsLocal() || statfs(path.GetPlatformFormat().c_str(), &info) != 0) return false;
    for (long magic : kNetworkFileSystems)
        if (static_cast<long>(info.f_type) == magic) return true;
    return false;
}

void CloseFilesBeforeSleep(int seconds) {
    OVPowerMng power;
    power.BeforeSleep(seconds);
}

// The dialog's deadline is in these ticks. For 45 seconds the wait is cut to 30: the base class
// gets 30000 ms and the deadline lies 1800 ticks ahead.
constexpr int64_t kTicksPerSecond = 60;
// The display is looked at six times a second (10 ticks).
constexpr UINT kDisplayIntervalMs = 166;

} // namespace

bool OVPowerMng::CollectFilesAtRisk() {
    mFiles.clear();
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return false;
    for (const auto& file : session->GetFileUserList().AtomicCopy()) {
        if (!file->GetMainFile()) continue;
        // The file system is asked last, only for files not already known to be remote or hosted.
        if (file->IsRemote() || file->GetPath().IsHosted() || IsOnRemoteVolume(file->GetPath()))
            mFiles.push_back(file);
    }
    return !mFiles.empty();
}

void OVPowerMng::BeforeSleep(int seconds) {
    // With nothing at risk no dialog appears.
    if (!CollectFilesAtRisk()) return;
    if (AskAllowSleep(seconds) == CAllowSleepDlg::kCloseFiles) CloseFilesAtRisk();
    mFiles.clear();
}

int OVPowerMng::AskAllowSleep(int seconds) {
    CAllowSleepDlg dialog(seconds);
    return dialog.DoModal();
}

void OVPowerMng::CloseFilesAtRisk() {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return;
    for (const auto& file : mFiles) {
        if (!file) continue;
        // Each file gets its own error, and a failure does not keep the remaining files from being
        // closed.
        Quarn::DBError ignored;
        (void)session->CloseFileUser(ignored, file.get());
    }
    mFiles.clear();
}

bool StartPowerManagement() {
    static bool saidNoLogind = false;
    std::string error;
    if (SessionBus::WatchSleep(CloseFilesBeforeSleep, error)) return true;
    if (!saidNoLogind)
        std::fprintf(stderr, "orvel: %s; files on the network are not closed before the machine sleeps\n",
                     error.c_str());
    saidNoLogind = true;
    return false;
}

void StopPowerManagement() {
    SessionBus::StopWatchingSleep();
}

BEGIN_MESSAGE_MAP(CAllowSleepDlg, COVCountDownDlog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAllowSleepDlg::CAllowSleepDlg(int seconds)
    : COVCountDownDlog(kTemplate, std::clamp(seconds, 1, kLongestWait) * 1000, 0, kCloseFiles),
      mSeconds(std::clamp(seconds, 1, kLongestWait)),
      mDeadline(XEvt::TickCount() + mSeconds * kTicksPerSecond) {}

CAllowSleepDlg::~CAllowSleepDlg() {
    // OnDestroy clears the flag, so this acts only when the window is still there with its timer
    // running.
    if (mDisplayTimer && m_hWnd) KillTimer(kDisplayTimerId);
}

BOOL CAllowSleepDlg::OnInitDialog() {
    const BOOL result = COVCountDownDlog::OnInitDialog();
    // No parameter texts are set: the item still shows its ^1.
    mTemplateText = GetDlgItemText(kTextItem);
    mDisplayTimer = SetTimer(kDisplayTimerId, kDisplayIntervalMs) != 0;
    SetDefaultButton(kCloseFiles);
    ShowRemaining();
    SetForegroundWindow();
    return result;
}

void CAllowSleepDlg::OnTimer(UINT_PTR id) {
    if (id != kDisplayTimerId) {
        COVCountDownDlog::OnTimer(id);
        return;
    }
    // Worked out from the deadline rather than counted down, so late timer messages add no drift.
    // The division drops the fraction: 1559 ticks left give 25, so 25 is shown from just under 26
    // seconds on.
    mSeconds = static_cast<int>((mDeadline - XEvt::TickCount()) / kTicksPerSecond);
    if (mSeconds % 5 == 0) ShowRemaining();
}

void CAllowSleepDlg::OnDestroy() {
    if (mDisplayTimer) KillTimer(kDisplayTimerId);
    mDisplayTimer = false;
    COVCountDownDlog::OnDestroy();
}

void CAllowSleepDlg::ShowRemaining() {
    // Zero is a multiple of five too; without this the text would end on 0 or a negative number
    // instead of keeping the last count shown.
    if (mSeconds < 1) return;
    SetDlgItemText(kTextItem, Quarn::Unicode::ParamText(mTemplateText, Quarn::unistring::FromNumber(mSeconds)));
}
