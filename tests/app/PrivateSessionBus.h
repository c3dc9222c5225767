#pragma once

#include "sessionbus/SessionBus.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/// A session bus of the test's own (dbus-daemon), named to this process and to
/// the programs it starts through DBUS_SESSION_BUS_ADDRESS, so that no two
/// tests, and no test and the user's desktop, ever meet on one bus. Stopped,
/// and the name taken back, when the object goes.
class PrivateSessionBus {
public:
    /// Who may connect: the bus's own user, as on a desktop, or every user
    /// of the machine (so that another user's call reaches the program, and
    /// only the program's own check refuses it).
    enum class Users { kOwn, kEveryone };

    explicit PrivateSessionBus(Users users = Users::kOwn) {
        std::string config;
        if (users == Users::kEveryone) {
            config = WriteOpenConfig();
            if (config.empty()) return;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        mDaemon = fork();
        if (mDaemon == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            // What the daemon says about its own limits is not the test's business.
            if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
            const std::string printTo = "--print-address=" + std::to_string(fds[1]);
            const std::string configFile = "--config-file=" + config;
            execlp("dbus-daemon", "dbus-daemon", config.empty() ? "--session" : configFile.c_str(), "--nofork",
                   "--nopidfile", printTo.c_str(), static_cast<char*>(nullptr));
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
        if (!mFolder.empty()) std::filesystem::remove_all(mFolder);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool IsRunning() const { return !mAddress.empty(); }
    const std::string& GetAddress() const { return mAddress; }

    /// What a program this test started said and how it ended.
    struct ChildEnd {
        bool ended{false};
        int status{0};
        std::string output;
        std::string errors;
    };

    /// Runs a program (argv[0] found on PATH) in `folder` with `setup` run in
    /// the child first, and serves this process's bus objects while it runs, as
    /// the program's own pump would; what it wrote and how it ended.
    static ChildEnd RunServing(const std::vector<std::string>& argv, const std::string& folder = ".",
                               void (*setup)() = nullptr) {
        ChildEnd end;
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            dup2(fileno(out), 1);
            dup2(fileno(err), 2);
            if (setup) setup();
            std::vector<const char*> args;
            for (const std::string& a : argv)
                args.push_back(a.c_str());
            args.push_back(nullptr);
            execvp(args[0], const_cast<char**>(args.data()));
            _exit(127);
        }
        g_child_watch_add(
            child,
            [](GPid, gint status, gpointer data) {
                auto* e = static_cast<ChildEnd*>(data);
                e->ended = true;
                e->status = status;
            },
            &end);
        // The child waits in its call for this process's answer.
        while (!end.ended)
            g_main_context_iteration(nullptr, TRUE);
        end.output = ReadAll(out);
        end.errors = ReadAll(err);
        return end;
    }

private:
    // A bus configuration that lets every user connect, with its socket in a
    // folder of its own that every user may enter; the configuration's path.
    std::string WriteOpenConfig() {
        char folder[] = "/tmp/ov-bus-XXXXXX";
        if (!mkdtemp(folder)) return {};
        mFolder = folder;
        chmod(folder, 0755);
        const std::string path = mFolder + "/bus.conf";
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file) return {};
        std::fprintf(file,
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig>\n"
                     "  <type>session</type>\n"
                     "  <listen>unix:dir=%s</listen>\n"
                     "  <auth>EXTERNAL</auth>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow user=\"*\"/>\n"
                     "    <allow send_destination=\"*\"/>\n"
                     "    <allow receive_sender=\"*\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n",
                     mFolder.c_str());
        std::fclose(file);
        return path;
    }

    static std::string ReadAll(FILE* file) {
        std::string text;
        std::rewind(file);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
        return text;
    }

    pid_t mDaemon{0};
    std::string mAddress;
    std::string mFolder;
};
