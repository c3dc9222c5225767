#pragma once

#include "testing/TemporaryFolder.h"

#include <string>

namespace Testing {

/// A PostgreSQL server of the test's own: a cluster made by initdb in a
/// temporary folder and started listening only on a Unix socket in that
/// folder (no TCP), stopped and removed with the object. It has one trusted
/// role (GetTrustedRole) and one role that logs on with a SCRAM password
/// (GetPasswordRole, GetPassword). The server refuses to run as root: a root
/// test runs it as the postgres user. IsStarted is false, and the test is to
/// skip, when the server's programs are missing.
class PostgresServer {
public:
    PostgresServer();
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
    /// Runs SQL through psql as the trusted role on a database; 0 on success.
    int RunSQL(const std::string& database, const std::string& sql) const;
    /// The first column of the first row of a query, through psql ("" on failure).
    std::string QueryText(const std::string& database, const std::string& sql) const;

private:
    int Run(const std::string& command) const;

    TemporaryFolder mFolder;
    std::string mBin;
    std::string mAs;
    std::string mReason;
    bool mStarted{false};
};

} // namespace Testing
