#pragma once

#include "testing/TemporaryFolder.h"

#include <string>

namespace Testing {

/// A PostgreSQL server of the test's own: a cluster made by initdb in a
/// temporary folder and started listening on a Unix socket in that folder
/// (on the default port), or on a free TCP port of 127.0.0.1 as well, which
/// its socket then carries in its name (GetPort); TLS is on, with a
/// certificate of its own made by openssl. It is stopped and removed with
/// the object. On the socket it
/// has one trusted role (GetTrustedRole) and one role that logs on with a
/// SCRAM password (GetPasswordRole, GetPassword); over TCP every role logs on
/// with SCRAM but GetClearTextRole, whom the host asks for a clear-text
/// password (the same password). The server refuses to run as root: a root
/// test runs it as the postgres user. IsStarted is false, and the test is to
/// skip, when the server's programs are missing.
class PostgresServer {
public:
    enum class Listening { kSocket, kSocketAndTCP };
    explicit PostgresServer(Listening listening = Listening::kSocket);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool IsStarted() const { return mStarted; }
    /// Why the server did not start (for the test's skip message).
    const std::string& GetReason() const { return mReason; }
    /// The folder of the server's socket: the host to connect to.
    std::string GetSocketFolder() const { return mFolder.Append("pg"); }
    /// The trusted role is named as the user the test runs as, so that a
    /// connection without an account name logs on as it.
    static std::string GetTrustedRole();
    static const char* GetPasswordRole() { return "keeper"; }
    /// What the clients of a hosted file are told of a user of this machine.
    static std::string ClientName(const std::string& user);
    static const char* GetPassword() { return "s3cret-Keeper"; }
    static const char* GetClearTextRole() { return "plain"; }
    /// The TCP port the server listens on at 127.0.0.1 (and localhost), and
    /// its socket's; empty for the socket alone on the default port.
    const std::string& GetPort() const { return mPort; }
    /// The server's certificate, which is its own authority: a client that
    /// trusts it checks the host's name (PGSSLROOTCERT).
    std::string GetCertificate() const { return mFolder.Append("root.crt"); }
    /// Runs SQL through psql as the trusted role on a database; 0 on success.
    int RunSQL(const std::string& database, const std::string& sql) const;
    /// The first column of the first row of a query, through psql ("" on failure).
    std::string QueryText(const std::string& database, const std::string& sql) const;

private:
    int Run(const std::string& command) const;
    std::string PortOption() const;

    TemporaryFolder mFolder;
    std::string mBin;
    std::string mAs;
    std::string mReason;
    std::string mPort;
    bool mStarted{false};
};

} // namespace Testing
