/*
 * Builds a throwaway PostgreSQL cluster by running the server's own programs through the shell.
 * The constructor works in stages, each needing the one before: find the programs, make the
 * cluster, write the access rules and certificate, start the server, create the roles. A stage
 * that fails with a message leaves it in mReason. Run puts the user switch and program folder
 * before a command, and RunSQL and QueryText reach the server through psql on its socket. The
 * destructor stops the server before the folder holding its files is removed.
 */
#include "testing/PostgresServer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Testing {

namespace {

std::string FindPostgresPrograms() {
    std::error_code error;
    // With the error code given, a missing folder yields an empty loop instead of an exception,
    // and the result is an empty string.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string bin = entry.path().string() + "/bin";
        // Both programs must be there, since a folder may hold only client tools such as psql.
        if (std::filesystem::exists(bin + "/pg_ctl") && std::filesystem::exists(bin + "/initdb")) return bin;
    }
    return {};
}

// A text for a shell command line between single quotes.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added and the quoting reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// A TCP port of this computer's that nothing listens on now.
int FindFreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // Port 0 in the zeroed address lets the system choose, and getsockname reads the choice back.
    // The socket is closed again before the return so that the server can bind the port; 0 means
    // that a step failed.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

} // namespace

std::string PostgresServer::ClientName(const std::string& user) {
    // The buffer is zeroed and its last byte withheld, so the name stays terminated even when it
    // is cut. User ann on machine box gives "ann (box)".
    char machine[256] = {};
    ::gethostname(machine, sizeof machine - 1);
    return user + " (" + machine + ")";
}

std::string PostgresServer::GetTrustedRole() {
    // The effective user counts, as it does for the root checks in the constructor. An account
    // without a passwd entry gets the fixed name.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? entry->pw_name : "tester";
}

PostgresServer::PostgresServer(Listening listening) {
    mBin = FindPostgresPrograms();
    if (mBin.empty()) {
        mReason = "no PostgreSQL server programs (scripts/deps.sh installs them)";
        return;
    }
    const std::string cluster = mFolder.Append("pg");
    // The server, run as another user, reaches its socket folder inside.
    std::filesystem::permissions(mFolder.GetPath(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    if (!std::filesystem::create_directory(cluster)) return;
    // This prefix goes before the server programs that Run and QueryText start; it is empty unless
    // the test runs as root.
    mAs = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // initdb runs as postgres here and creates the data folder inside this one, so it must own it
    // first.
    if (geteuid() == 0 && std::system(("chown postgres " + ShellQuoted(cluster)).c_str()) != 0) {
        mReason = "the postgres user cannot own the cluster folder";
        return;
    }
    // The role named by -U becomes the cluster's superuser, which lets RunSQL create roles later.
    // Syncing to disk is skipped because the cluster does not outlive the object.
    if (Run("/initdb -D " + ShellQuoted(cluster + "/data") + " -A trust -U " + ShellQuoted(GetTrustedRole()) + " --no-sync > " +
            ShellQuoted(cluster + "/initdb.log") + " 2>&1") != 0) {
        mReason = "initdb failed";
        return;
    }
    // The password role must give its password; every other local role is
    // trusted. Over TCP every role logs on with SCRAM inside TLS, but for one
    // that the host asks for a clear-text password.
    {
        // PostgreSQL applies the first line that matches a connection, so the lines for single
        // roles must precede those for all. Truncating keeps the file's owner, and the end of the
        // block closes it before the server reads it.
        std::ofstream hba(cluster + "/data/pg_hba.conf", std::ios::trunc);
        hba << "local all " << GetPasswordRole() << " scram-sha-256\nlocal all all trust\n"
            << "hostssl all " << GetClearTextRole() << " 127.0.0.1/32 password\n"
            << "hostssl all all 127.0.0.1/32 scram-sha-256\n";
    }
    // A certificate of its own for the TLS of TCP connections, made for the
    // names a test connects by; it is its own authority (GetCertificate).
    const std::string data = cluster + "/data";
    if (std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                     "-subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                     ShellQuoted(data + "/server.key") + " -out " + ShellQuoted(data + "/server.crt") +
                     " > /dev/null 2>&1")
                        .c_str()) != 0) {
        mReason = "openssl could not make the server's certificate";
        return;
    }
    // The server refuses to start with a private key that other users can read.
    std::filesystem::permissions(data + "/server.key",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // openssl ran without the mAs prefix, so under root the files belong to root and the server
    // could not read its key.
    if (geteuid() == 0 && std::system(("chown postgres " + ShellQuoted(data + "/server.key") + " " +
                                       ShellQuoted(data + "/server.crt"))
                                          .c_str()) != 0) {
        mReason = "the postgres user cannot own the certificate";
        return;
    }
    // Clients get a copy in the outer folder, because initdb keeps the data folder private to the
    // server's user.
    std::filesystem::copy_file(data + "/server.crt", GetCertificate());
    // The socket's name holds the port: a server on the socket alone keeps
    // the default one, which its clients assume.
    std::string listen = "-c listen_addresses=''";
    if (listening == Listening::kSocketAndTCP) {
        mPort = std::to_string(FindFreePort());
        listen = "-p " + mPort + " -c listen_addresses=127.0.0.1";
    }
    // With -w pg_ctl returns only once the server is ready or has failed, so SQL can follow at
    // once. The -k option puts the socket in the cluster folder, where GetSocketFolder points.
    mStarted = Run("/pg_ctl -D " + ShellQuoted(data) + " -l " + ShellQuoted(cluster + "/server.log") +
                   " -w -o \"-k " + cluster + " " + listen + " -c ssl=on\" start > /dev/null") == 0;
    if (!mStarted) {
        mReason = "pg_ctl could not start the server";
        return;
    }
    // Both statements go in one -c text, which the server runs as one transaction: either both
    // roles exist or neither. mStarted stays true on failure, so the destructor still stops the
    // server.
    if (RunSQL("postgres", std::string("CREATE ROLE ") + GetPasswordRole() + " LOGIN CREATEDB PASSWORD '" +
                               GetPassword() + "'; CREATE ROLE " + GetClearTextRole() + " LOGIN PASSWORD '" +
                               GetPassword() + "'") != 0)
        mReason = "the password role could not be made";
}

PostgresServer::~PostgresServer() {
    const std::string cluster = mFolder.Append("pg");
    // This runs before mFolder is destroyed, and -w waits for the end, so no server is left
    // writing into a folder being deleted. Immediate mode skips the closing checkpoint, which
    // discarded data does not need.
    if (mStarted) Run("/pg_ctl -D " + ShellQuoted(cluster + "/data") + " -m immediate -w stop > /dev/null 2>&1");
}

std::string PostgresServer::PortOption() const {
    return mPort.empty() ? std::string() : " -p " + mPort;
}

int PostgresServer::Run(const std::string& command) const {
    // The command starts with a slash and the program's name, which completes the path in mBin.
    // The result is the status from std::system, 0 on success.
    return std::system((mAs + mBin + command).c_str());
}

int PostgresServer::RunSQL(const std::string& database, const std::string& sql) const {
    // -X ignores the user's psqlrc, which could change the behaviour, and ON_ERROR_STOP turns a
    // failed statement into a nonzero status. A folder given to -h selects the Unix socket in it.
    return Run("/psql -X -q -v ON_ERROR_STOP=1 -h " + ShellQuoted(GetSocketFolder()) + PortOption() + " -U " +
               ShellQuoted(GetTrustedRole()) + " -d " + ShellQuoted(database) + " -c " + ShellQuoted(sql) +
               " > /dev/null 2>&1");
}

std::string PostgresServer::QueryText(const std::string& database, const std::string& sql) const {
    // -A and -t drop the padding, column headings and row count, so only values are left to read.
    // Errors are discarded.
    const std::string command = mAs + mBin + "/psql -X -A -t -h " + ShellQuoted(GetSocketFolder()) +
                                PortOption() + " -U " + ShellQuoted(GetTrustedRole()) + " -d " +
                                ShellQuoted(database) + " -c " + ShellQuoted(sql) + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

} // namespace Testing
