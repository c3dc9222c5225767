#pragma once

#include "sessionbus/SessionBus.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

/// A session bus of the test's own (dbus-daemon), named to this process and to
/// the programs it starts through DBUS_SESSION_BUS_ADDRESS, so that no two
/// tests, and no test and the user's desktop, ever meet on one bus. Stopped,
/// and the name taken back, when the object goes.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        int fds[2];
        if (pipe(fds) != 0) return;
        mDaemon = fork();
        if (mDaemon == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            // What the daemon says about its own limits is not the test's business.
            if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
            const std::string printTo = "--print-address=" + std::to_string(fds[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", printTo.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            mAddress += c;
        close(fds[0]);
        if (!mAddress.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
    }
    ~PrivateSessionBus() {
        SessionBus::Disconnect();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (mDaemon > 0) {
            kill(mDaemon, SIGTERM);
            waitpid(mDaemon, nullptr, 0);
        }
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool IsRunning() const { return !mAddress.empty(); }
    const std::string& GetAddress() const { return mAddress; }

private:
    pid_t mDaemon{0};
    std::string mAddress;
};
