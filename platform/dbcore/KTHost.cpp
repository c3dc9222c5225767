/*
 * Opens a libpq connection to a server, runs parameterised statements on it and turns its failures
 * into DBError codes. Host text and paths are first parsed into an address and a name, which
 * Connect uses to reach a database. Exec then keeps one result in the connection object, and the
 * row and value getters read that result until the next Exec or Close. ListHostedFiles runs this
 * whole sequence to find marked databases. HostNotice stands apart: it only converts between a
 * notice and its tab-separated payload, and sends nothing itself.
 */
#include "dbcore/KTHost.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace Quarn {

namespace {

// What the server keeps of an identifier (NAMEDATALEN - 1).
constexpr size_t kMaxHostedName = 63;
// A host name, an address or a socket folder.
constexpr size_t kMaxHostText = 255;

bool HasControlCharacters(std::string_view text) {
    // The cast matters where char is signed: bytes of UTF-8 from 0x80 up would be negative there
    // and count as below 0x20.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The certificate authorities libpq checks a host's certificate against.
bool HasTrustedCertificateAuthority() {
    // The error_code overload keeps is_regular_file from throwing; a file that cannot be examined
    // counts as absent.
    std::error_code error;
    // A set PGSSLROOTCERT decides alone: if it names no regular file the answer is false, and the
    // home folder is not tried.
    if (const char* file = std::getenv("PGSSLROOTCERT"); file && *file)
        return std::filesystem::is_regular_file(file, error);
    const char* home = std::getenv("HOME");
    return home && *home &&
           std::filesystem::is_regular_file(std::string(home) + "/.postgresql/root.crt", error);
}

// libpq's answers when the host offers no encryption, a certificate this
// computer does not trust for its name, or a logon that is not bound to the
// encrypted connection.
bool IsInsecureHostMessage(std::string_view message) {
    return message.find("server does not support SSL") != std::string_view::npos ||
           message.find("certificate verify failed") != std::string_view::npos ||
           message.find("does not match host name") != std::string_view::npos ||
           message.find("channel binding required") != std::string_view::npos;
}

} // namespace

// A slash is refused because SplitHostedPath cuts a path at its last slash, so a name holding one
// would be read back as part of the host.
bool IsAcceptableHostedName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxHostedName && !HasControlCharacters(name) &&
           name.find('/') == std::string_view::npos;
}

std::string HostApplicationName(std::string_view name) {
    // Cut to what the server keeps, without control characters.
    std::string application(name.substr(0, kMaxHostedName));
    std::replace_if(
        application.begin(), application.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return application;
}

std::string HostAddress::GetText() const {
    // A port kept beside a socket folder is left out of the text, as SetText reads everything
    // after a leading slash as the folder.
    if (port.empty() || (!host.empty() && host.front() == '/')) return host;
    return host + ":" + port;
}

// The fields are filled while the text is still being checked, so host and port mean something
// only after a true result.
bool HostAddress::SetText(std::string_view text) {
    if (text.empty() || text.size() > kMaxHostText || HasControlCharacters(text)) return false;
    if (text.front() == '/') {
        host.assign(text);
        port.clear();
        return true;
    }
    if (text.find('/') != std::string_view::npos) return false;
    // An address of version 6 in brackets may hold colons of its own.
    size_t colon = text.rfind(':');
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        // The port's colon counts only directly after the bracket. In "[fe80::1]:5432" the bracket
        // closes at 8, so colon is 9 and the host is "fe80::1"; without a port colon is npos.
        colon = close + 1 < text.size() && text[close + 1] == ':' ? close + 1 : std::string_view::npos;
        host.assign(text.substr(1, close - 1));
    } else {
        // With no colon, npos makes substr take the whole text as the host.
        host.assign(text.substr(0, colon));
    }
    port.clear();
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The digits must be used up to their end: "54x2" stops early, "70000" is above the range,
        // and the nothing after "db1:" is an error of from_chars.
        if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) return false;
        port.assign(digits);
    }
    return !host.empty();
}

bool SplitHostedPath(const UniversalPath& path, HostAddress& host, std::string& name) {
    if (path.GetKind() != UniversalPath::kOVNet) return false;
    const std::string text = path.GetPlatformFormat();
    // The last slash separates the name: "db1:5432/orders" has it at 8, giving host "db1:5432" and
    // name "orders".
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    std::string hostText = text.substr(0, slash);
    // A socket folder lost its leading slash among the path's own.
    if (hostText.find('/') != std::string::npos) hostText.insert(hostText.begin(), '/');
    name = text.substr(slash + 1);
    // The name is checked first, so host stays untouched when the name is refused, though name has
    // already been overwritten.
    return IsAcceptableHostedName(name) && host.SetText(hostText);
}

UniversalPath MakeHostedPath(const HostAddress& host, const std::string& name) {
    UniversalPath path;
    // The parts are not checked here; an empty path comes back when UniversalPath refuses the
    // text.
    if (!path.SetUserEntryFormat(unistring::FromUTF8("ovnet:/" + host.GetText() + "/" + name))) return {};
    return path;
}

HostConnection::HostConnection() = default;

HostConnection::~HostConnection() {
    Close();
}

// Resetting the pointers makes a repeated call harmless. The last message and state are kept, so
// they can still be read after closing.
void HostConnection::Close() {
    if (mResult) PQclear(mResult);
    mResult = nullptr;
    if (mConnection) PQfinish(mConnection);
    mConnection = nullptr;
    mOwnsDatabase = false;
}

bool HostConnection::WaitForInput(int timeoutMs) const {
    if (!mConnection) return false;
    // Only the socket is asked: what arrives stays for PQconsumeInput.
    pollfd socket{PQsocket(mConnection), POLLIN, 0};
    // Any event ends the wait, including a hang-up by the server, so true does not promise a
    // notification. A timeout, or a poll that fails or is interrupted, gives false.
    return socket.fd >= 0 && ::poll(&socket, 1, timeoutMs) > 0;
}

DBError HostConnection::Connect(const HostAddress& host, const std::string& database, const HostLogon& logon,
                                const std::string& applicationName) {
    // The old connection goes first, even when the arguments are then refused.
    Close();
    mMessage.clear();
    mState.clear();
    if (host.IsEmpty() || database.empty()) return DBError(DBError::kInvalidRequest);
    // Each value goes in its own slot: none of them is ever read as more keywords.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    const auto add = [&](const char* keyword, const std::string& value) {
        // Empty values are left out so that libpq applies its own environment settings and
        // defaults. The vector holds bare pointers into the strings, so each string passed in must
        // outlive PQconnectdbParams; a temporary would dangle.
        if (value.empty()) return;
        keywords.push_back(keyword);
        values.push_back(value.c_str());
    };
    add("host", host.host);
    add("port", host.port);
    add("dbname", database);
    add("user", logon.account);
    add("password", logon.password);
    const std::string application = HostApplicationName(applicationName);
    add("application_name", application);
    static const std::string kTimeout = "10";
    add("connect_timeout", kTimeout);
    // Over the network the password never travels in the clear: the
    // connection is encrypted (with the host's certificate checked where this
    // computer trusts a certificate authority), and the logon is SCRAM bound
    // to that connection, which a host asking for a clear-text or md5
    // password, or none, cannot give. A socket folder stays on this computer.
    if (!host.IsSocketFolder()) {
        static const std::string kVerify = "verify-full", kRequire = "require";
        add("sslmode", HasTrustedCertificateAuthority() ? kVerify : kRequire);
        add("channel_binding", kRequire);
    }
    // libpq finds the end of both arrays by the null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The final 0 turns off expansion of dbname; otherwise a database name that looks like a
    // connection string would be read as further settings.
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!connection) return DBError(DBError::kOutOfMemory);
    if (PQstatus(connection) == CONNECTION_OK) {
        mConnection = connection;
        return {};
    }
    // The text belongs to the connection, so it is copied before PQfinish frees it.
    mMessage = PQerrorMessage(connection);
    int32_t code = DBError::kFileIOError;
    // The order matters: a refused password also arrives as a "FATAL:" message, so the general
    // FATAL test comes last or it would hide kHostRefusedLogon.
    if (IsInsecureHostMessage(mMessage))
        code = kHostNotSecure;
    else if (PQconnectionNeedsPassword(connection))
        code = kHostNeedsLogon;
    else if (PQconnectionUsedPassword(connection) && mMessage.find("password authentication failed") != std::string::npos)
        code = kHostRefusedLogon;
    else if (mMessage.find("FATAL:") != std::string::npos)
        code = kHostCondition;
    PQfinish(connection);
    return DBError(code);
}

// Message and state are stored before the mapping, so callers can read them whatever code is
// returned. A broken connection outranks any SQLSTATE.
DBError HostConnection::FailFromResult() {
    mMessage = mConnection ? PQerrorMessage(mConnection) : "";
    const char* state = mResult ? PQresultErrorField(mResult, PG_DIAG_SQLSTATE) : nullptr;
    mState = state ? state : "";
    if (mConnection && PQstatus(mConnection) != CONNECTION_OK) return DBError(DBError::kFileIOError);
    // Insufficient privilege.
    if (mState == "42501") return DBError(DBError::kAccessDenied);
    // 42P04 reports a database that already exists, 3D000 one that does not.
    if (mState == "42P04") return DBError(DBError::kFileExists);
    if (mState == "3D000") return DBError(DBError::kFileNotFound);
    // The whole class counts, not one code: 53100 (disk full) and 53200 (out of memory) both
    // become kDiskFull.
    if (mState.starts_with("53")) return DBError(DBError::kDiskFull);
    return DBError(kHostCondition);
}

DBError HostConnection::Exec(const char* sql, std::span<const char* const> values, std::span<const int> lengths,
                             bool binary, bool binaryResult) {
    // Freeing the old result ends every view GetValue returned from it. Copy values that must
    // survive the next statement.
    if (mResult) PQclear(mResult);
    mResult = nullptr;
    mState.clear();
    if (!mConnection) return DBError(DBError::kInvalidRequest);
    // One flag sets the format of all parameters, so text and binary cannot be mixed in a call. If
    // lengths is given, it needs an entry for each value.
    std::vector<int> formats(values.size(), binary ? 1 : 0);
    mResult = PQexecParams(mConnection, sql, static_cast<int>(values.size()), nullptr, values.data(),
                           lengths.empty() ? nullptr : lengths.data(), binary ? formats.data() : nullptr,
                           binaryResult ? 1 : 0);
    const ExecStatusType status = mResult ? PQresultStatus(mResult) : PGRES_FATAL_ERROR;
    // Anything but a finished command or a set of rows is a failure, including an empty statement.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return {};
    return FailFromResult();
}

int HostConnection::GetRows() const {
    return mResult ? PQntuples(mResult) : 0;
}

int64_t HostConnection::GetAffectedRows() const {
    if (!mResult) return 0;
    int64_t rows = 0;
    // For a command without a count this text is empty, from_chars changes nothing and the answer
    // stays 0.
    const std::string_view text = PQcmdTuples(mResult);
    std::from_chars(text.data(), text.data() + text.size(), rows);
    return rows;
}

std::string_view HostConnection::GetValue(int row, int column) const {
    // The view points into mResult. NULL and an empty string look the same here; IsNull tells them
    // apart.
    if (!mResult || row >= PQntuples(mResult) || column >= PQnfields(mResult)) return {};
    return {PQgetvalue(mResult, row, column), static_cast<size_t>(PQgetlength(mResult, row, column))};
}

bool HostConnection::IsNull(int row, int column) const {
    return !mResult || PQgetisnull(mResult, row, column);
}

std::string HostConnection::QuoteIdentifier(const std::string& name) const {
    if (!mConnection) return {};
    // The quoted text includes its surrounding double quotes and doubles inner ones: a"b becomes
    // "a""b". It needs an open connection, and an empty return means failure, so check it before
    // building a statement.
    char* quoted = PQescapeIdentifier(mConnection, name.c_str(), name.size());
    if (!quoted) return {};
    std::string result = quoted;
    PQfreemem(quoted);
    return result;
}

std::string HostNotice::ToPayload() const {
    // The sender must hold no tab, as FromPayload splits at the first three. Kind 1, sender
    // "desk", number 0 and text "Hi" give "1", "desk", "0" and "Hi" with tabs between. fromHost is
    // not written.
    return std::to_string(kind) + "\t" + sender + "\t" + std::to_string(number) + "\t" + text;
}

bool HostNotice::FromPayload(std::string_view payload) {
    // The server bounds a payload at 8000 bytes; a part is bounded the same way here.
    constexpr size_t kMaxSender = 255, kMaxText = 8000;
    std::string_view parts[3];
    // Each pass cuts one field off the front; what remains in payload is the message, which may
    // hold tabs of its own.
    for (std::string_view& part : parts) {
        const size_t tab = payload.find('\t');
        if (tab == std::string_view::npos) return false;
        part = payload.substr(0, tab);
        payload.remove_prefix(tab + 1);
    }
    int32_t readKind = 0;
    int64_t readNumber = 0;
    const auto kindRead = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), readKind);
    const auto numberRead = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), readNumber);
    if (kindRead.ec != std::errc() || kindRead.ptr != parts[0].data() + parts[0].size() ||
        numberRead.ec != std::errc() || numberRead.ptr != parts[2].data() + parts[2].size())
        return false;
    if (parts[1].size() > kMaxSender || HasControlCharacters(parts[1]) || payload.size() > kMaxText) return false;
    // A message may run over lines; nothing else of the control characters.
    if (std::any_of(payload.begin(), payload.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F;
        }))
        return false;
    // Fields are assigned only after every check has passed, so a refused payload leaves the
    // notice as it was.
    kind = readKind;
    number = readNumber;
    sender.assign(parts[1]);
    text.assign(payload);
    // A payload cannot claim the owner's rights: the flag is cleared here, and the receiver has to
    // set it from other evidence.
    fromHost = false;
    return true;
}

DBError ListHostedFiles(const HostAddress& host, const HostLogon& logon, const std::string& applicationName,
                        std::vector<std::string>& names) {
    names.clear();
    HostConnection connection;
    // A connection always needs some database; the catalogs read below are shared by all databases
    // of the server, so "postgres" serves.
    if (DBError error = connection.Connect(host, "postgres", logon, applicationName); error.IsError()) return error;
    const char* mark[] = {kHostedFileMark};
    // The comment on a database is kept in pg_shdescription. The classoid test is needed because
    // an oid is unique only within its catalog, so a role could share the number.
    DBError error = connection.Exec(
        "SELECT d.datname FROM pg_database d JOIN pg_shdescription s ON s.objoid = d.oid "
        "AND s.classoid = 'pg_database'::regclass WHERE s.description = $1 AND d.datallowconn "
        "AND has_database_privilege(d.datname, 'CONNECT') ORDER BY d.datname",
        mark);
    if (error.IsError()) return error;
    for (int row = 0; row < connection.GetRows(); ++row) {
        std::string name(connection.GetValue(row, 0));
        if (IsAcceptableHostedName(name)) names.push_back(std::move(name));
    }
    return {};
}

} // namespace Quarn
