/*
 * Runs a private slapd whose configuration, schema, database and log all lie in one temporary
 * folder. The constructor writes the files, picks a port, starts the server and then loads the
 * entries over LDAP with ldapadd. The pid file named in the configuration is the link to the
 * destructor, which reads it to find the process to stop.
 */
#include "testing/SlapdServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Testing {

namespace {

constexpr const char* kSlapd = "/usr/sbin/slapd";
constexpr const char* kLdapAdd = "/usr/bin/ldapadd";
// The attribute types come before the object class because its MAY list refers to them by name.
constexpr const char* kSchema =
    "attributetype ( 1.3.6.1.4.1.32473.1.1 NAME 'serviceBindingInformation' EQUALITY caseIgnoreMatch "
    "SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )\n"
    "attributetype ( 1.3.6.1.4.1.32473.1.2 NAME 'keywords' EQUALITY caseIgnoreMatch "
    "SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )\n"
    "objectclass ( 1.3.6.1.4.1.32473.2.1 NAME 'ovHostPoint' SUP top STRUCTURAL MUST cn "
    "MAY ( serviceBindingInformation $ keywords ) )\n";

// A port nothing listens on now: the system's pick for a socket bound to port 0.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding only reserves a number for the moment; the socket is closed so that slapd can take
    // the port. A failure leaves 0, which the constructor checks.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

pid_t ReadPid(const std::string& file) {
    std::ifstream in(file);
    // A missing or unreadable file leaves 0, which the destructor takes as no process.
    pid_t pid = 0;
    in >> pid;
    return pid;
}

} // namespace

SlapdServer::SlapdServer(const std::string& entries) {
    if (!std::filesystem::exists(kSlapd) || !std::filesystem::exists(kLdapAdd)) {
        mReason = "no slapd or ldapadd (scripts/deps.sh installs them)";
        return;
    }
    const std::string folder = mFolder.GetPath();
    // slapd does not create its database folder, so it must exist before the start.
    std::filesystem::create_directory(folder + "/db");
    // Each of these streams is a temporary that closes at the end of its statement, so the files
    // are complete before slapd and ldapadd read them.
    std::ofstream(folder + "/ovhost.schema") << kSchema;
    std::ofstream(folder + "/slapd.conf") << "include /etc/ldap/schema/core.schema\n"
                                          << "include " << folder << "/ovhost.schema\n"
                                          << "pidfile " << folder << "/slapd.pid\n"
                                          << "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
                                          << "database mdb\nmaxsize 10485760\nsuffix \"" << GetBase() << "\"\n"
                                          << "rootdn \"cn=admin," << GetBase() << "\"\nrootpw secret\n"
                                          << "directory " << folder << "/db\n";
    // The base entry goes first, as LDAP refuses an entry whose parent does not exist. The
    // caller's entries must likewise list parents before children.
    std::ofstream(folder + "/entries.ldif") << "dn: " << GetBase()
                                            << "\nobjectClass: dcObject\nobjectClass: organization\ndc: example\n"
                                               "o: Example\n\n"
                                            << entries;
    mPort = FreePort();
    const std::string url = "ldap://127.0.0.1:" + std::to_string(mPort) + "/";
    // slapd moves itself to the background, so the command returns while the server goes on
    // running. Port 0 skips the start altogether.
    if (mPort == 0 || std::system((std::string(kSlapd) + " -f " + folder + "/slapd.conf -h " + url + " > " + folder +
                                   "/slapd.log 2>&1")
                                      .c_str()) != 0) {
        mReason = "slapd did not start";
        return;
    }
    // Set before the entries are loaded, so that the destructor stops the server even if ldapadd
    // fails; mReason then tells of the failure while IsStarted is true.
    mStarted = true;
    if (std::system((std::string(kLdapAdd) + " -x -H " + url + " -D cn=admin," + GetBase() + " -w secret -f " +
                     folder + "/entries.ldif > " + folder + "/ldapadd.log 2>&1")
                        .c_str()) != 0)
        mReason = "the entries could not be added";
}

SlapdServer::~SlapdServer() {
    if (!mStarted) return;
    const pid_t pid = ReadPid(mFolder.Append("slapd.pid"));
    // The pid must be positive, since kill takes 0 and negative numbers as process groups and
    // could signal the test itself.
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return;
    // slapd writes its directory back before it ends; the folder goes after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Signal 0 only asks whether the process exists. slapd has detached and is no child of the
    // test, so waitpid cannot be used; the wait ends after ten seconds at the latest.
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace Testing
