#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace Quarn {

/// Errors of hosts and hosted files.
enum : int32_t {
    /// The host wants an account to log on with.
    kHostNeedsLogon = 18,
    /// The host refused the account name or password.
    kHostRefusedLogon = 9,
    /// Another client of a hosted file holds the record or definition.
    kHostLockConflict = 8003,
    /// The host answered with a condition of its own in place of files.
    kHostCondition = 8550,
    /// The host would take the password without encryption or without SCRAM
    /// bound to the encrypted connection: it was not sent.
    kHostNotSecure = 8551,
    /// No server answered at the host's address.
    kHostUnreachable = 1626,
    /// Another client changed what a commit changes since this client read it:
    /// the commit is refused so that the other client's change is not lost.
    kHostChangedMeanwhile = 307,
};

/// What a role may change in a hosted file, as the host enforces it.
enum : int {
    kHostMayRead = 0,
    kHostMayChangeRecords = 1,
    kHostMayChangeAll = 2,
};

/// A client's name as a connection's application name: cut to what the
/// server keeps, control characters made spaces.
std::string HostApplicationName(std::string_view name);

/// A server that hosts files: a host name or address with a port, or the
/// folder of the server's Unix socket (a text starting with '/').
struct HostAddress {
    std::string host;
    /// Empty for the server's default port.
    std::string port;

    bool IsEmpty() const { return host.empty(); }
    /// A socket folder: the connection stays on this computer.
    bool IsSocketFolder() const { return !host.empty() && host.front() == '/'; }
    /// "host:port", the host alone without a port, or the socket folder.
    std::string GetText() const;
    /// Reads "host", "host:port" or a socket folder; false for a text that
    /// is no host (empty, overlong, control characters, a bad port).
    bool SetText(std::string_view text);
    bool operator==(const HostAddress&) const = default;
};

/// Who logs on to a host. An empty account logs on as the process's own user
/// (a trusted local connection); the password is never logged or shown.
struct HostLogon {
    std::string account;
    std::string password;
};

/// Whether a name that came from a server, a directory or the user may stand
/// for a hosted file or a host: not empty, at most 63 bytes of UTF-8 (what
/// the server keeps of a name) and no control characters.
bool IsAcceptableHostedName(std::string_view name);

/// Splits "ovnet:/host:port/name" (or "ovnet://socket/folder/name") into the
/// host and the hosted file's name; false for any other path or a bad name.
bool SplitHostedPath(const UniversalPath& path, HostAddress& host, std::string& name);
UniversalPath MakeHostedPath(const HostAddress& host, const std::string& name);

/// One connection to a database of a host, through libpq. Everything a
/// caller sends is a parameter of a statement; database names go through
/// the server's own quoting of identifiers (QuoteIdentifier).
class HostConnection {
public:
    HostConnection();
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    /// Connects (PQconnectdbParams, never a connection string) with the
    /// session's name as the application name. kHostNeedsLogon when the host
    /// wants a password that was not given, kHostRefusedLogon when it refused
    /// the one given, kHostCondition for another answer of the server,
    /// kFileIOError when no server answers.
    DBError Connect(const HostAddress& host, const std::string& database, const HostLogon& logon,
                    const std::string& applicationName);
    void Close();
    bool IsOpen() const { return mConnection != nullptr; }
    pg_conn* Get() const { return mConnection; }
    /// Waits at most `timeoutMs` for the server to send something this client
    /// did not ask for (a notification); nothing is read. False when nothing came.
    bool WaitForInput(int timeoutMs) const;
    /// The server's last message (for logs and the condition shown to users).
    const std::string& GetMessage() const { return mMessage; }

    /// Runs a statement with text parameters (nullptr for NULL); the result is
    /// kept until the next call. Binary parameters are given as lengths > 0 in
    /// `lengths` with `binary` true.
    DBError Exec(const char* sql, std::span<const char* const> values = {}, std::span<const int> lengths = {},
                 bool binary = false, bool binaryResult = false);
    int GetRows() const;
    /// The rows the last INSERT, UPDATE or DELETE touched.
    int64_t GetAffectedRows() const;
    /// The value of a row's column; empty for NULL.
    std::string_view GetValue(int row, int column) const;
    bool IsNull(int row, int column) const;
    /// An identifier quoted by the server's rules (PQescapeIdentifier).
    std::string QuoteIdentifier(const std::string& name) const;
    /// The SQLSTATE of the last failure ("" when none).
    const std::string& GetState() const { return mState; }
    /// Whether the connection's role owns the database it is connected to
    /// (or is a superuser): for a hosted file, as read when it opened.
    bool OwnsDatabase() const { return mOwnsDatabase; }
    void NoteOwnsDatabase(bool owns) { mOwnsDatabase = owns; }

private:
    DBError FailFromResult();
    pg_conn* mConnection{nullptr};
    pg_result* mResult{nullptr};
    std::string mMessage;
    std::string mState;
    bool mOwnsDatabase{false};
};

/// A notice between the clients of a hosted file, carried by the server's
/// notifications on the file's channel: a commit (kind 0), a request to close
/// the file (64) or all files of the connection (80), an idle limit in
/// seconds (48), or a message (any other kind).
struct HostNotice {
    enum : int32_t { kCommitted = 0, kIdleLimit = 48, kCloseFile = 64, kCloseConnection = 80, kMessage = 1 };
    int32_t kind{kMessage};
    std::string sender;
    std::string text;
    int64_t number{0};
    /// Sent by a connection of the role that owns the hosted file: only
    /// such a notice may ask for a close or set a limit.
    bool fromHost{false};

    /// "kind<TAB>sender<TAB>number<TAB>text"; the text is the rest.
    std::string ToPayload() const;
    /// False for a payload that is not one (a kind or number that is no
    /// number, control characters in the sender, overlong parts).
    bool FromPayload(std::string_view payload);
};

/// The comment on a database that names it a hosted file of ours (beside the
/// marker table inside it).
inline constexpr const char* kHostedFileMark = "ovhosted key tree";

/// The names of the hosted files of a host that the account may connect to,
/// sorted; names that are not acceptable are left out.
DBError ListHostedFiles(const HostAddress& host, const HostLogon& logon, const std::string& applicationName,
                        std::vector<std::string>& names);

} // namespace Quarn
