#pragma once

// The test's own SMTP server (smtp_sink.py beside this file) on 127.0.0.1:
// started by the constructor, stopped by the destructor; each message it took
// is read back as the JSON the sink wrote.

#include "testing/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

class SmtpSink {
public:
    /// With an account, the sink asks for it (AUTH PLAIN) before it takes mail;
    /// it listens on the port given, or on a free one for 0.
    explicit SmtpSink(const std::string& account = {}, const std::string& password = {}, int port = 0) {
        const std::string portFile = mFolder.Append("port");
        std::vector<std::string> args = {"python3", OV_SMTP_SINK, "--port-file", portFile, "--out", mFolder.Append("")};
        if (!account.empty()) args.insert(args.end(), {"--account", account, "--password", password});
        if (port) args.insert(args.end(), {"--port", std::to_string(port)});
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&mPid, "python3", nullptr, nullptr, argv.data(), environ) != 0) mPid = 0;
        for (int i = 0; i < 200 && mPid && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(portFile);
        in >> mPort;
    }
    ~SmtpSink() {
        if (!mPid) return;
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int Port() const { return mPort; }
    bool IsRunning() const { return mPid != 0 && mPort != 0; }
    /// The JSON of the nth message taken (from 1), waiting a little for it; none when it did not come.
    std::optional<std::string> Message(int n, int waitMs = 5000) const {
        const std::string path = mFolder.Append("message-" + std::to_string(n) + ".json");
        for (int waited = 0; !std::filesystem::exists(path) && waited < waitMs; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(path);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    Testing::TemporaryFolder mFolder;
    pid_t mPid{0};
    int mPort{0};
};
