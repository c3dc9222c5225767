#include "app/SharingListener.h"

#include "basekit/Directory.h"
#include "dbcore/DBError.h"
#include "platkit/XRegistry.h"
#include "platkit/XApp.h"
#include "ui/dialogs/ErrorReporting.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

constexpr const char16_t* kListenerName = u"ovxdbc_listener";
constexpr const char16_t* kSharingSection = u"XDBCSharing";
constexpr const char16_t* kEnabledValue = u"Enabled";
constexpr const char kStopLine[] = "stop\n";

enum class SharingState { kNotRead, kDisabled, kEnabled };

struct Listener {
    SharingState state{SharingState::kNotRead};
    bool running{false};
    bool saidMissing{false};
    pid_t child{0};
    int input{-1};  // the program's end of the listener's standard input
    int output{-1}; // the program's end of the listener's standard output
};

Listener& TheListener() {
    static Listener listener;
    return listener;
}

void CloseEnds(Listener& l) {
    for (int* fd : {&l.input, &l.output}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

// The listener's input and output are socket pairs: writing the stop line to
// a listener that has gone then fails instead of ending the program.
Quarn::DBError StartListener(Listener& l, const std::string& path) {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return Quarn::DBError(-1);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, output) != 0) {
        close(input[0]);
        close(input[1]);
        return Quarn::DBError(-1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[0], 1);
    posix_spawn_file_actions_adddup2(&actions, output[0], 2);
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    // The listener's own path, never looked up: nothing on PATH can stand in for it.
    const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[0]);
    if (failed != 0) {
        close(input[1]);
        close(output[1]);
        Quarn::DBError error(Quarn::DBError::kFileNotFound);
        error.AttachFileName(Quarn::unistring::FromUTF8(path));
        return error;
    }
    l.child = child;
    l.input = input[1];
    l.output = output[1];
    return {};
}

} // namespace

std::string SharingListenerPath() {
    return Quarn::Directory::GetDirectory(Quarn::Directory::kApplication).Append(kListenerName).GetPlatformFormat();
}

bool IsSharingListenerInstalled() {
    struct stat info {};
    return stat(SharingListenerPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool StartSharingListener() {
    Listener& l = TheListener();
    if (l.state == SharingState::kNotRead) {
        int32_t enabled = 0;
        (void)XGetAppRegistry().Read(kSharingSection, kEnabledValue, enabled, 0);
        l.state = enabled != 0 ? SharingState::kEnabled : SharingState::kDisabled;
    }
    if (l.state != SharingState::kEnabled || l.running) return l.running;
    if (!IsSharingListenerInstalled()) {
        // The listener is a program of its own, not part of this one: its
        // absence is said once and the start not tried again.
        if (!l.saidMissing)
            std::fprintf(stderr, "orvel: sharing is on, but its listener %s is not installed\n",
                         SharingListenerPath().c_str());
        l.saidMissing = true;
        return false;
    }
    const Quarn::DBError error = StartListener(l, SharingListenerPath());
    l.running = !error.IsError();
    if (error.IsError() && error.GetError() != -1) ReportError(error);
    return l.running;
}

void StopSharingListener() {
    Listener& l = TheListener();
    if (l.running && l.input >= 0) (void)send(l.input, kStopLine, sizeof kStopLine - 1, MSG_NOSIGNAL);
    CloseEnds(l);
    // The program does not wait for the listener; one that ended already is reaped.
    if (l.child > 0) (void)waitpid(l.child, nullptr, WNOHANG);
    l.child = 0;
    l.running = false;
    // The setting counts for one run: the next start reads it again.
    l.state = SharingState::kNotRead;
}
