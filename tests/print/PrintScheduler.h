#pragma once

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

/// A print server of the test's own: cupsd in a temporary folder, listening on
/// a socket there, with two queues of the PDF printer driver whose output goes
/// to files in the folder ("DeskA4", the default, on A4 and "DeskLetter" on
/// Letter), and one whose file cannot be written. This process and the programs it starts are pointed at it; the
/// server is stopped by its process id when the object goes. Where cupsd or
/// the driver is missing, IsRunning is false and WhyNot says why.
class PrintScheduler {
public:
    static constexpr const char* kA4Queue = "DeskA4";
    static constexpr const char* kLetterQueue = "DeskLetter";
    /// A queue whose file cannot be written: its jobs are aborted.
    static constexpr const char* kBrokenQueue = "DeskGone";

    PrintScheduler() {
        const char* ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";
        if (access("/usr/sbin/cupsd", X_OK) != 0) {
            mWhy = "cupsd is not installed (package cups-daemon)";
            return;
        }
        if (access("/usr/sbin/lpadmin", X_OK) != 0) {
            mWhy = "lpadmin is not installed (package cups-client)";
            return;
        }
        if (access(ppd, R_OK) != 0) {
            mWhy = "the PDF printer driver is not installed (package printer-driver-cups-pdf)";
            return;
        }
        char pattern[] = "/tmp/ov-print-server-XXXXXX";
        if (!mkdtemp(pattern)) {
            mWhy = "no temporary folder";
            return;
        }
        mFolder = pattern;
        namespace fs = std::filesystem;
        // The filters run as the server's default user, not as root: the
        // folder is theirs to read and write.
        for (const char* sub : {"", "/root", "/root/ppd", "/spool", "/cache", "/state", "/log", "/out"}) {
            fs::create_directories(mFolder + sub);
            fs::permissions(mFolder + sub, fs::perms::all);
        }
        mSocket = mFolder + "/cups.sock";
        Write("/root/cupsd.conf", "Listen " + mSocket +
                                      "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                      "</Policy>\n");
        Write("/root/cups-files.conf", "ServerRoot " + mFolder + "/root\nRequestRoot " + mFolder +
                                           "/spool\nCacheDir " + mFolder + "/cache\nStateDir " + mFolder +
                                           "/state\nTempDir " + mFolder + "/spool\nAccessLog " + mFolder +
                                           "/log/access_log\nErrorLog " + mFolder + "/log/error_log\nPageLog " +
                                           mFolder + "/log/page_log\nFileDevice Yes\n");
        // The driver's description, told to hand the pages on as PDF: the
        // queue's file is the document as the server printed it.
        std::ifstream original(ppd);
        std::stringstream text;
        text << original.rdbuf();
        std::string description = text.str();
        const size_t at = description.find("*DefaultPageSize:");
        if (at == std::string::npos) {
            mWhy = "the PDF printer driver's description names no default size";
            return;
        }
        description.insert(at, "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
        Write("/pdf.ppd", description);

        mDaemon = fork();
        if (mDaemon == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const std::string conf = mFolder + "/root/cupsd.conf", files = mFolder + "/root/cups-files.conf";
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (mDaemon < 0 || !WaitForSocket()) {
            mWhy = "cupsd did not start: " + ReadLog();
            return;
        }
        setenv("CUPS_SERVER", mSocket.c_str(), 1);
        cupsSetServer(mSocket.c_str());
        const std::string description2 = mFolder + "/pdf.ppd";
        if (!Run({"lpadmin", "-p", kA4Queue, "-E", "-v", "file://" + Output(kA4Queue), "-P", description2, "-o",
                  "PageSize=A4"}) ||
            !Run({"lpadmin", "-p", kLetterQueue, "-E", "-v", "file://" + Output(kLetterQueue), "-P", description2,
                  "-o", "PageSize=Letter"}) ||
            !Run({"lpadmin", "-p", kBrokenQueue, "-E", "-v", "file://" + mFolder + "/missing/gone.pdf", "-P",
                  description2, "-o", "printer-error-policy=abort-job"}) ||
            !Run({"lpadmin", "-d", kA4Queue})) {
            mWhy = "lpadmin could not add the queues: " + ReadLog();
            return;
        }
        mRunning = true;
    }

    ~PrintScheduler() {
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        if (mDaemon > 0) {
            kill(mDaemon, SIGTERM);
            waitpid(mDaemon, nullptr, 0);
        }
        std::error_code ec;
        if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ec);
    }
    PrintScheduler(const PrintScheduler&) = delete;
    PrintScheduler& operator=(const PrintScheduler&) = delete;

    bool IsRunning() const { return mRunning; }
    const std::string& WhyNot() const { return mWhy; }
    const std::string& GetSocket() const { return mSocket; }
    const std::string& GetFolder() const { return mFolder; }
    /// The file a queue prints into.
    std::string Output(const std::string& queue) const { return mFolder + "/out/" + queue + ".pdf"; }
    /// Makes a queue refuse new jobs, or take them again.
    bool Reject(const std::string& queue) { return Run({"cupsreject", queue}); }
    bool Accept(const std::string& queue) { return Run({"cupsaccept", queue}); }

private:
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(mFolder + name) << text;
    }

    std::string ReadLog() const {
        std::ifstream log(mFolder + "/log/error_log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }

    bool WaitForSocket() const {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(mDaemon, &status, WNOHANG) == mDaemon) return false;
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            mSocket.copy(address.sun_path, sizeof(address.sun_path) - 1);
            const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            close(fd);
            if (connected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Runs a client program of the server with these arguments (no shell).
    bool Run(const std::vector<std::string>& arguments) const {
        const pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string mFolder;
    std::string mSocket;
    std::string mWhy;
    pid_t mDaemon{-1};
    bool mRunning{false};
};
