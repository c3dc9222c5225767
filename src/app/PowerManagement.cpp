#include "app/PowerManagement.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFileUser.h"
#include "sessionbus/SessionBus.h"

#include <sys/vfs.h>

#include <cstdio>

namespace {

// File systems of the network, by statfs's magic numbers: NFS, SMB, CIFS,
// SMB2, Coda, AFS, 9P and FUSE (sshfs and the desktop's network mounts).
constexpr long kNetworkFileSystems[] = {0x6969, 0x517B, static_cast<long>(0xFF534D42), static_cast<long>(0xFE534D42),
                                        0x73757245, 0x5346414F, 0x01021997, 0x65735546};

bool IsOnRemoteVolume(const Quarn::UniversalPath& path) {
    struct statfs info {};
    if (!path.IsLocal() || statfs(path.GetPlatformFormat().c_str(), &info) != 0) return false;
    for (long magic : kNetworkFileSystems)
        if (static_cast<long>(info.f_type) == magic) return true;
    return false;
}

void CloseFilesBeforeSleep() {
    OVPowerMng power;
    if (power.CollectFilesAtRisk()) power.CloseFilesAtRisk();
}

} // namespace

bool OVPowerMng::CollectFilesAtRisk() {
    mFiles.clear();
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return false;
    for (const auto& file : session->GetFileUserList().AtomicCopy()) {
        if (!file->GetMainFile()) continue;
        if (file->IsRemote() || file->GetPath().IsHosted() || IsOnRemoteVolume(file->GetPath()))
            mFiles.push_back(file);
    }
    return !mFiles.empty();
}

void OVPowerMng::CloseFilesAtRisk() {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return;
    for (const auto& file : mFiles) {
        if (!file) continue;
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
