/*
 * Runs SQL through the ODBC driver manager and edits SQL text by its tokens. One connection object
 * owns an environment, a connection and a single statement handle, which queries and catalogue
 * reads share, so starting a new one closes the cursor of the last. A query goes through
 * PrepareStatement, execution and DescribeResult, then Fetch and GetValue per row, with failures
 * gathered by Fail. The editing functions cut a statement into tokens with offsets, find its
 * clauses outside brackets, and insert text at those offsets. OVODBCValueList joins both halves:
 * it builds a statement, runs it and collects one column.
 */
#include "ovengine/OVSimpleODBC.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <cstring>
#include <string>

namespace Quarn {

namespace {

// Wide and FromWide reinterpret the units in place without converting them, so a driver manager
// with four-byte wide characters must fail to build here instead of yielding garbled text.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

// Gives a pointer into the string itself, so the string must outlive the driver's use of it and
// stay unchanged. The const is cast away because the ODBC signatures lack it; use this for input
// arguments alone.
SQLWCHAR* Wide(const unistring& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

// A text handed to the driver manager as a terminated wide string. Its
// conversion for the driver reads past the terminator (some 60 bytes, seen
// in unixODBC's connect): the copy keeps that much zeroed room after it, so
// the reading stays inside memory of ours.
class WideArg {
public:
    // Room is counted in units, all zeroed first: a text of 3 units gets 3 + 1 + 64 = 68 units,
    // which is 136 bytes. The zero right after the text is the terminator that SQL_NTS relies on.
    explicit WideArg(const unistring& text) : mUnits(text.size() + 1 + kSlack, 0) {
        std::copy(text.begin(), text.end(), mUnits.begin());
    }
    // A password passes through here too: nothing of it stays behind.
    ~WideArg() { explicit_bzero(mUnits.data(), mUnits.size() * sizeof(SQLWCHAR)); }
    // With copying ruled out, a text has one buffer here and one destructor that wipes it.
    WideArg(const WideArg&) = delete;
    WideArg& operator=(const WideArg&) = delete;
    // The pointer is good for as long as the object lives. A WideArg made inside a call's argument
    // list lasts until the whole expression ends, so the driver function has returned before the
    // buffer is wiped.
    operator SQLWCHAR*() { return mUnits.data(); }

private:
    // Counted in units of two bytes, so this is 128 bytes, well over the overrun described above.
    static constexpr size_t kSlack = 64;
    std::vector<SQLWCHAR> mUnits;
};

// Takes a counted text and looks for no terminator, so callers must clamp the count to what their
// buffer really holds; drivers report the full length even when they cut the text.
unistring FromWide(const SQLWCHAR* text, size_t units) {
    return unistring(std::u16string_view(reinterpret_cast<const char16_t*>(text), units));
}

// SQL_SUCCESS_WITH_INFO counts as success: it is also what a driver returns for a text cut to fit
// the buffer, which the reading loops in GetValue depend on.
bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

bool IsWideType(int16_t type) {
    return type == SQL_WCHAR || type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR;
}

// GetValue picks its reading path by this test, and XSqlIsCharColumn counts these types among
// those written in quotes.
bool IsNarrowTextType(int16_t type) {
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR;
}

bool IsAsciiSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// Units above 0x7F all count as part of a word, surrogate halves included, so a name in another
// script, or a character made of two units, is never split into several tokens.
bool IsWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c > 0x7F;
}

// Folds ASCII letters alone, independent of the locale. That is enough for comparing with SQL
// keywords, and other letters pass through unchanged.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// A fixed text column of the catalogue functions' results.
unistring ColumnText(SQLHSTMT statement, SQLUSMALLINT column) {
    // SQLGetData takes its buffer size in bytes, hence sizeof, and reports the length in bytes,
    // hence the division below. A text longer than 511 units is cut there. A length of
    // SQL_NO_TOTAL is negative, turns into a huge size_t and is brought down to 511 by the same
    // min.
    SQLWCHAR buffer[512];
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &length);
    if (!Succeeded(rc) || length == SQL_NULL_DATA) return {};
    const size_t units = std::min<size_t>(size_t(length) / sizeof(SQLWCHAR), std::size(buffer) - 1);
    return FromWide(buffer, units);
}

// NULL and a failed read both give 0, so a caller cannot tell them from a stored zero.
int64_t ColumnInteger(SQLHSTMT statement, SQLUSMALLINT column) {
    SQLBIGINT value = 0;
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(statement, column, SQL_C_SBIGINT, &value, sizeof value, &length);
    return Succeeded(rc) && length != SQL_NULL_DATA ? int64_t(value) : 0;
}

} // namespace

OVSimpleODBC::OVSimpleODBC() = default;

// Handles go from the inside out: Disconnect frees the statement and the connection, and the
// environment they were allocated under goes last.
OVSimpleODBC::~OVSimpleODBC() {
    Disconnect(true);
    if (mEnvironment) SQLFreeHandle(SQL_HANDLE_ENV, mEnvironment);
}

// Makes the environment on first use and keeps it across Disconnect and Connect until the
// destructor. Returns null when it cannot be allocated, which Connect turns into kUnreachable.
void* OVSimpleODBC::GetEnvironmentHandle() {
    if (mEnvironment) return mEnvironment;
    SQLHENV env = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return nullptr;
    // The ODBC version must be set before a connection handle is allocated from the environment;
    // the driver manager refuses that allocation otherwise. The value travels in the pointer
    // argument itself and is not an address.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    mEnvironment = env;
    return mEnvironment;
}

// Collects the driver's messages for a handle into mMessage and records the code in mError. The
// diagnostics belong to the handle and are replaced by the next call on it, so call this right
// after the failure and before freeing the handle. With a null handle the message is left empty
// and just the code is set.
DBError OVSimpleODBC::Fail(int16_t handleType, void* handle, int32_t code) {
    mMessage.clear();
    if (handle) {
        SQLWCHAR state[6];
        SQLINTEGER native = 0;
        SQLWCHAR text[1024];
        SQLSMALLINT length = 0;
        // Diagnostic records count from 1. Up to four are joined by line breaks, and the first one
        // that cannot be read ends the loop.
        for (SQLSMALLINT record = 1; record <= 4; ++record) {
            if (!Succeeded(SQLGetDiagRecW(handleType, handle, record, state, &native, text, SQLSMALLINT(std::size(text)),
                                          &length)))
                break;
            if (!mMessage.empty()) mMessage += u"\n";
            // Here both the buffer size and the length are in characters, not bytes. A message of
            // 3000 characters still reports 3000, so the count is clamped to the 1023 that fit
            // before the terminator.
            mMessage += FromWide(text, std::min<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)), std::size(text) - 1));
        }
    }
    mError = DBError(code);
    return mError;
}

// Drops any earlier connection first, then publishes the new handle in mConnection only after
// sign-in has worked. On a failure the new handle is freed and mConnection stays null, so later
// calls report kInvalidRequest instead of using a dead handle.
DBError OVSimpleODBC::Connect(const unistring& dataSource, const unistring& user, const unistring& password) {
    Disconnect(true);
    mError = DBError();
    SQLHENV env = GetEnvironmentHandle();
    if (!env) return Fail(0, nullptr, OVODBCError::kUnreachable);
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &connection)))
        return Fail(SQL_HANDLE_ENV, env, OVODBCError::kUnreachable);
    // Both timeouts are set before SQLConnectW, since the login timeout has to be known when the
    // connection is made. The number of seconds is passed as the pointer value itself.
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(mLoginTimeout.count())), 0);
    SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(mLoginTimeout.count())), 0);
    // Three arguments, never one connection string: a ";" in a password
    // stays part of the password.
    const SQLRETURN rc = SQLConnectW(connection, WideArg(dataSource), SQL_NTS, WideArg(user), SQL_NTS,
                                      WideArg(password), SQL_NTS);
    if (!Succeeded(rc)) {
        // A source the driver manager does not know, or whose driver is
        // missing, is out of reach; anything else is the source refusing.
        SQLWCHAR state[6] = {};
        // Reads just the five-character state of the first record: with no text buffer the call
        // still fills in the state. Reading does not consume the record, so Fail can fetch the
        // same one again with its text.
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, state, &native, nullptr, 0, &length);
        const unistring sqlState = FromWide(state, 5);
        // The first guess at the cause, which the sign-in test below may replace. A PostgreSQL
        // password refusal arrives as 08001, is taken as kUnreachable here, and becomes
        // kInvalidLogin once its message has been looked at.
        int32_t code = sqlState == u"IM002" || sqlState == u"IM003" || sqlState == u"08001"
                           ? OVODBCError::kUnreachable
                           : OVODBCError::kConnectFailed;
        Fail(SQL_HANDLE_DBC, connection, code);
        // A refused sign-in is said to be one. Some drivers give its state
        // (28000, 28P01); the PostgreSQL driver gives 08001 and the server's words.
        if (sqlState == u"28000" || sqlState == u"28P01" ||
            mMessage.ToUTF8().find("password authentication failed") != std::string::npos)
            mError = DBError(DBError::kInvalidLogin);
        // Freed only after Fail has copied the messages, because they vanish with the handle.
        // mMessage and mError keep the outcome for the caller.
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        return mError;
    }
    mConnection = connection;
    return DBError();
}

// Asks the driver for read-only access, then tells the source itself by a statement chosen from
// its DBMS name. It runs through ExecuteDirect on the shared statement handle, so a result still
// being fetched is closed: call it before the query, not during one.
DBError OVSimpleODBC::SetReadOnly() {
    if (!mConnection) return DBError(DBError::kInvalidRequest);
    SQLSetConnectAttr(mConnection, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // Some drivers take the attribute and write all the same: the sources
    // known here are told themselves, before every query, since a function
    // the query calls may have set the session back.
    SQLWCHAR name[64] = {};
    // SQLGetInfoW measures in bytes, unlike SQLGetDiagRecW and SQLDescribeColW. A name of 10
    // characters such as PostgreSQL reports 20, which the division brings back to 10.
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfoW(mConnection, SQL_DBMS_NAME, name, sizeof name, &length))) return DBError();
    const unistring dbms =
        FromWide(name, std::min<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)) / sizeof(SQLWCHAR),
                                        std::size(name) - 1));
    const char16_t* statement = nullptr;
    // PostgreSQL must match exactly, while SQLite is matched by its beginning, so a name with
    // something after it is accepted too.
    if (dbms == u"PostgreSQL")
        statement = u"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";
    else if (dbms.starts_with(u"SQLite"))
        statement = u"PRAGMA query_only = 1";
    if (!statement) return DBError();
    // The -1 asks for no row limit. The cursor is closed straight away, as nothing is read from
    // this statement, and the error is a separate value that closing does not touch.
    DBError error = ExecuteDirect(statement, -1);
    CloseCursor();
    return error;
}

// May be called at any time and repeatedly: with nothing open it does nothing. The statement goes
// before the connection it belongs to.
void OVSimpleODBC::Disconnect(bool force) {
    CloseCursor();
    // The exchange empties mStatement before the handle is freed, so later calls of Fetch,
    // GetValue, CloseCursor and Cancel find null and return without reaching the driver.
    if (void* statement = mStatement.exchange(nullptr)) SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (!mConnection) return;
    // ODBC refuses to disconnect while a transaction is open, so a forced disconnect rolls back
    // first. Work that was not committed is lost.
    if (force) SQLEndTran(SQL_HANDLE_DBC, mConnection, SQL_ROLLBACK);
    SQLDisconnect(mConnection);
    SQLFreeHandle(SQL_HANDLE_DBC, mConnection);
    mConnection = nullptr;
    mColumns.clear();
}

// Readies the one shared statement handle: an open cursor is closed, and the handle is allocated
// on first use and reused afterwards. Whatever the last query had left to fetch is gone once this
// returns.
DBError OVSimpleODBC::PrepareStatement() {
    if (!mConnection) return DBError(DBError::kInvalidRequest);
    CloseCursor();
    if (mStatement.load()) return DBError();
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, mConnection, &statement)))
        return Fail(SQL_HANDLE_DBC, mConnection, OVODBCError::kRefused);
    // Set when the handle is made, not per query, so the value of mQueryTimeout at that moment
    // holds for as long as the handle lives.
    SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(mQueryTimeout.count())), 0);
    mStatement = statement;
    return DBError();
}

// Fills mColumns from the executed statement. GetValue relies on it for the range of valid columns
// and for choosing how to read each one, so it must run after every execution. A statement without
// a result has a count of 0 and leaves the list empty.
DBError OVSimpleODBC::DescribeResult() {
    mColumns.clear();
    SQLHSTMT statement = mStatement.load();
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(statement, &count))) return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
    // ODBC numbers columns from 1, while mColumns counts from 0: column 1 lands in mColumns[0],
    // the shift GetValue undoes.
    for (SQLSMALLINT column = 1; column <= count; ++column) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!Succeeded(SQLDescribeColW(statement, SQLUSMALLINT(column), name, SQLSMALLINT(std::size(name)), &nameLength,
                                       &type, &size, &digits, &nullable)))
            return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
        OVODBCColumnInfo info;
        info.name = FromWide(name, std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLength, 0)), std::size(name) - 1));
        info.sqlType = type;
        info.size = size;
        mColumns.push_back(std::move(info));
    }
    return DBError();
}

// Runs a statement as it stands and describes its result. A limit of 0 or below asks for no limit,
// a positive one is the most rows the driver should return.
DBError OVSimpleODBC::ExecuteDirect(const unistring& text, int64_t limit) {
    mError = DBError();
    if (DBError error = PrepareStatement(); error.IsError()) return error;
    SQLHSTMT statement = mStatement.load();
    // ODBC reads 0 as no maximum, so a negative limit is turned into 0. It is set on each call
    // because the handle is reused and would otherwise keep the limit of the query before.
    SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(limit < 0 ? 0 : limit)), 0);
    const SQLRETURN rc = SQLExecDirectW(statement, WideArg(text), SQL_NTS);
    // SQL_NO_DATA is no failure here: ODBC 3 returns it for an UPDATE or DELETE that matched no
    // row.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
    return DescribeResult();
}

// Runs a statement whose values are bound as parameters, one per marker in order, so a value is
// never part of the SQL text and needs no quoting. All go over as wide text, and converting them
// to the column's type is left to the driver and the source.
DBError OVSimpleODBC::ExecuteWithParameters(const unistring& text, const std::vector<unistring>& values) {
    mError = DBError();
    if (DBError error = PrepareStatement(); error.IsError()) return error;
    SQLHSTMT statement = mStatement.load();
    if (!Succeeded(SQLPrepareW(statement, WideArg(text), SQL_NTS)))
        return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
    // SQLBindParameter stores the address of each length and reads it at SQLExecute. The vector
    // therefore has its full size from the start: growing it in the loop would move the lengths
    // and leave the driver with stale addresses.
    std::vector<SQLLEN> lengths(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The length is in bytes, while the column size in the call below is in characters: a
        // value of 5 units gives 10 and 5. An empty value has length 0 but declares size 1, since
        // drivers may refuse a size of 0.
        lengths[i] = SQLLEN(values[i].size() * sizeof(SQLWCHAR));
        if (!Succeeded(SQLBindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                        std::max<size_t>(values[i].size(), 1), 0, Wide(values[i]), 0, &lengths[i])))
            return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
    }
    const SQLRETURN rc = SQLExecute(statement);
    // Takes the bound addresses off the handle, which outlives this call, whereas lengths ends
    // with it and the values belong to the caller.
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
    return DescribeResult();
}

// Moves to the next row. False means either the end of the rows or a failure; mError, reset at the
// start of each call, tells them apart. Without a statement it is false with no error.
bool OVSimpleODBC::Fetch() {
    SQLHSTMT statement = mStatement.load();
    mError = DBError();
    if (!statement) return false;
    const SQLRETURN rc = SQLFetch(statement);
    if (Succeeded(rc)) return true;
    if (rc != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
    return false;
}

// Reads one column of the current row, counted from 0, in as many pieces as it needs. NULL gives
// an empty value with isNull set, so an empty text stays distinct from it. ODBC hands a column's
// data out once, so read each column a single time per row, in ascending order for drivers that
// insist on it.
DBError OVSimpleODBC::GetValue(size_t column, unistring& value, bool& isNull) {
    value.clear();
    isNull = false;
    SQLHSTMT statement = mStatement.load();
    if (!statement || column >= mColumns.size()) return DBError(DBError::kInvalidRequest);
    const SQLUSMALLINT number = SQLUSMALLINT(column + 1);
    // A narrow text column is read in its own bytes (UTF-8); every other
    // column, wide texts included, as UTF-16 the driver converts to.
    if (IsNarrowTextType(mColumns[column].sqlType)) {
        // The bytes are gathered whole and converted once at the end, because a piece may stop in
        // the middle of a UTF-8 character.
        std::string bytes;
        char buffer[4096];
        for (;;) {
            SQLLEN length = 0;
            const SQLRETURN rc = SQLGetData(statement, number, SQL_C_CHAR, buffer, sizeof buffer, &length);
            // Reached when the previous piece came with SQL_SUCCESS_WITH_INFO although nothing was
            // left: the value is then complete.
            if (rc == SQL_NO_DATA) break;
            if (!Succeeded(rc)) return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
            if (length == SQL_NULL_DATA) {
                isNull = true;
                return DBError();
            }
            // The length is what remained before this call, not what was delivered, and the last
            // byte of a full buffer is the terminator. A value of 10000 bytes reports 10000, 5905
            // and 1810, and yields 4095 + 4095 + 1810. SQL_NO_TOTAL means the driver does not know
            // the rest, so the buffer is taken as full.
            const size_t got = length == SQL_NO_TOTAL || size_t(length) >= sizeof buffer ? sizeof buffer - 1 : size_t(length);
            bytes.append(buffer, got);
            // Plain SQL_SUCCESS marks the last piece. SQL_SUCCESS_WITH_INFO means there may be
            // more and goes round again.
            if (rc == SQL_SUCCESS) break;
        }
        value = unistring::FromUTF8(bytes);
        return DBError();
    }
    SQLWCHAR buffer[2048];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc = SQLGetData(statement, number, SQL_C_WCHAR, buffer, sizeof buffer, &length);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) return Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
        if (length == SQL_NULL_DATA) {
            isNull = true;
            return DBError();
        }
        // Same scheme in units: the buffer of 2048 holds 2047 and a terminator, and the reported
        // length is in bytes. Pieces can be appended directly, since joining UTF-16 units brings a
        // split surrogate pair together again.
        const size_t capacity = std::size(buffer) - 1;
        const size_t got = length == SQL_NO_TOTAL || size_t(length) / sizeof(SQLWCHAR) >= capacity
                               ? capacity
                               : size_t(length) / sizeof(SQLWCHAR);
        value += FromWide(buffer, got);
        if (rc == SQL_SUCCESS) break;
    }
    return DBError();
}

// Ends the current result but keeps the statement handle and its attributes for the next query.
// SQL_CLOSE does nothing when no cursor is open.
void OVSimpleODBC::CloseCursor() {
    if (void* statement = mStatement.load()) SQLFreeStmt(statement, SQL_CLOSE);
}

// Asks the driver to stop what the statement is doing. The handle stays allocated, and a query
// stopped this way reports its failure through its own return code.
void OVSimpleODBC::Cancel() {
    if (void* statement = mStatement.load()) SQLCancel(statement);
}

// Returns the source's quote for names, at most 7 units. An empty result means no quoting, whether
// the source has none, the call failed or there is no connection; QuoteIdentifier then leaves
// names bare.
unistring OVSimpleODBC::GetQuoteChar() {
    if (!mConnection) return {};
    SQLWCHAR quote[8] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfoW(mConnection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length))) return {};
    unistring text = FromWide(quote, std::min<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)) / sizeof(SQLWCHAR), 7));
    // A blank is the driver's word for "no quoting".
    return text == u" " ? unistring() : text;
}

// ---------------------------------------------------------------------------

OV_ODBC_DSN::OV_ODBC_DSN(bool all) {
    // Listing sources needs no connection, so this makes an environment of its own and frees it at
    // the end. If it cannot be made, the list stays empty.
    SQLHENV env = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // The first direction also settles the scope: after SQL_FETCH_FIRST_SYSTEM, the later
    // SQL_FETCH_NEXT calls go on through system sources alone, while SQL_FETCH_FIRST covers user
    // and system ones.
    SQLUSMALLINT direction = all ? SQL_FETCH_FIRST : SQL_FETCH_FIRST_SYSTEM;
    for (;;) {
        SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1];
        SQLWCHAR description[512];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN rc = SQLDataSourcesW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                             description, SQLSMALLINT(std::size(description)), &descriptionLength);
        if (!Succeeded(rc)) break;
        mEntries.emplace_back(
            FromWide(name, std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLength, 0)), std::size(name) - 1)),
            FromWide(description,
                     std::min<size_t>(size_t(std::max<SQLSMALLINT>(descriptionLength, 0)), std::size(description) - 1)));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// Lists tables through the connection's shared statement handle, so a result being fetched on that
// connection is closed. The rows are copied into mTables before the cursor closes, and the object
// no longer needs the handle afterwards.
OVODBCTables::OVODBCTables(OVSimpleODBC& connection, const Filter& filter) {
    if (!connection.IsConnected()) {
        mError = DBError(DBError::kInvalidRequest);
        return;
    }
    if (mError = connection.PrepareStatement(); mError.IsError()) return;
    SQLHSTMT statement = connection.GetStatementHandle();
    // The patterns are the catalogue function's arguments, never SQL text;
    // an empty one is left out, which matches every name.
    std::u16string catalog(filter.catalog.begin(), filter.catalog.end());
    std::u16string schema(filter.schema.begin(), filter.schema.end());
    std::u16string name(filter.name.begin(), filter.name.end());
    std::u16string types;
    // Joins the types in the comma-separated form the function expects: TABLE and VIEW become
    // TABLE,VIEW. Empty types are skipped, so no stray comma appears.
    for (const unistring& type : filter.types)
        if (!type.empty()) types += (types.empty() ? u"" : u",") + std::u16string(type.begin(), type.end());
    const auto argument = [](std::u16string& text) {
        return text.empty() ? nullptr : reinterpret_cast<SQLWCHAR*>(text.data());
    };
    const auto length = [](const std::u16string& text) { return text.empty() ? SQLSMALLINT(0) : SQLSMALLINT(SQL_NTS); };
    if (!Succeeded(SQLTablesW(statement, argument(catalog), length(catalog), argument(schema), length(schema),
                              argument(name), length(name), argument(types), length(types)))) {
        mError = connection.Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
        return;
    }
    while (Succeeded(SQLFetch(statement))) {
        Table table;
        // The order of these result columns is fixed by ODBC. They are read in ascending order
        // because many drivers allow SQLGetData no other way.
        table.catalog = ColumnText(statement, 1);
        table.schema = ColumnText(statement, 2);
        table.name = ColumnText(statement, 3);
        table.type = ColumnText(statement, 4);
        mTables.push_back(std::move(table));
    }
    SQLFreeStmt(statement, SQL_CLOSE);
}

// Lists the columns of one table, with the same use of the shared statement handle as
// OVODBCTables. An empty schema is passed as null and does not narrow the search.
OVODBCColumns::OVODBCColumns(OVSimpleODBC& connection, const unistring& schema, const unistring& table) {
    if (!connection.IsConnected()) {
        mError = DBError(DBError::kInvalidRequest);
        return;
    }
    if (mError = connection.PrepareStatement(); mError.IsError()) return;
    SQLHSTMT statement = connection.GetStatementHandle();
    // The names are the catalogue function's arguments, never SQL text; as
    // patterns, their "_" and "%" are escaped so that they match themselves only.
    SQLSetStmtAttr(statement, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_FALSE), 0);
    SQLWCHAR escapeText[8] = {};
    SQLSMALLINT escapeLength = 0;
    // The escape text depends on the driver. The call's length is in bytes, so it is halved and
    // held to the 7 units that fit; when the call fails, the zeroed buffer gives an empty escape.
    SQLGetInfoW(connection.GetConnectionHandle(), SQL_SEARCH_PATTERN_ESCAPE, escapeText, sizeof escapeText,
                &escapeLength);
    const unistring escape = FromWide(escapeText, std::min<size_t>(size_t(std::max<SQLSMALLINT>(escapeLength, 0)) / 2, 7));
    // Puts the escape before each pattern character and before the escape itself. With a backslash
    // as escape, my_tab becomes my\_tab, which no longer matches myXtab. A driver without an
    // escape gets the name unchanged.
    const auto literal = [&](const unistring& name) {
        if (escape.empty()) return name;
        unistring out;
        for (char16_t c : name) {
            if (c == u'_' || c == u'%' || unistring(1, c) == escape) out += escape;
            out += c;
        }
        return out;
    };
    unistring schemaArg = literal(schema);
    unistring tableArg = literal(table);
    if (!Succeeded(SQLColumnsW(statement, nullptr, 0, schema.empty() ? nullptr : static_cast<SQLWCHAR*>(WideArg(schemaArg)),
                               schema.empty() ? 0 : SQL_NTS, WideArg(tableArg), SQL_NTS, nullptr, 0))) {
        mError = connection.Fail(SQL_HANDLE_STMT, statement, OVODBCError::kRefused);
        return;
    }
    while (Succeeded(SQLFetch(statement))) {
        Column column;
        // Columns 4, 5 and 7 of the ODBC result are the name, the type code and the size, read in
        // ascending order. A NULL or negative size becomes 0.
        column.name = ColumnText(statement, 4);
        column.sqlType = int16_t(ColumnInteger(statement, 5));
        column.size = uint64_t(std::max<int64_t>(ColumnInteger(statement, 7), 0));
        mColumns.push_back(std::move(column));
    }
    SQLFreeStmt(statement, SQL_CLOSE);
}

// Runs a whole catalogue query per call and closes any cursor open on the connection, so do not
// call it between two fetches. The column name must match exactly, case included; 0 means it was
// not found.
int16_t GetColumnDataType(OVSimpleODBC& connection, const unistring& schema, const unistring& table,
                          const unistring& column) {
    OVODBCColumns columns(connection, schema, table);
    for (const OVODBCColumns::Column& c : columns.GetColumns())
        if (c.name == column) return c.sqlType;
    return 0;
}

// Tells which types are written as quoted literals, dates and times among them. Both sets of date
// codes are tested because ODBC 2 drivers report SQL_DATE where ODBC 3 ones report SQL_TYPE_DATE.
bool XSqlIsCharColumn(int16_t type) {
    return IsNarrowTextType(type) || IsWideType(type) || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME ||
           type == SQL_TYPE_TIMESTAMP || type == SQL_DATE || type == SQL_TIME || type == SQL_TIMESTAMP;
}

bool XSqlNeedPrefixN(int16_t type) {
    return IsWideType(type);
}

// Turns typed text into what may stand in a statement for the given type. On false, converted is
// left untouched: either the text does not fit the type or the type is not handled here, as with
// character types.
bool XSqlConvertData(const unistring& value, int16_t type, unistring& converted) {
    unistring text = value;
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.erase(text.begin());
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.pop_back();
    switch (type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        // Only a plain number may stand unquoted in the statement.
        size_t i = 0;
        // One sign, digits and at most one point pass. So -12.50 and 5. are accepted, whereas 1e5,
        // 1,000 and a lone point are refused; the last because no digit was seen.
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
        bool digits = false;
        bool point = false;
        for (; i < text.size(); ++i) {
            if (text[i] >= u'0' && text[i] <= u'9')
                digits = true;
            else if (text[i] == u'.' && !point)
                point = true;
            else
                return false;
        }
        if (!digits) return false;
        converted = text;
        return true;
    }
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        // month/day/year as typed becomes the year-month-day a source reads.
        unsigned parts[3] = {};
        // Typed 3/7/2024 fills parts with 3, 7 and 2024 and comes out as 2024-03-07. The year must
        // have four digits, so 3/7/24 is refused rather than guessed at, and a missing part stays
        // 0 and fails the range test.
        int part = 0;
        size_t width[3] = {};
        for (char16_t c : text) {
            if (c == u'/') {
                // Checked before parts is indexed again: a third slash would make part 3, past the
                // end of the array.
                if (++part > 2) return false;
            } else if (c >= u'0' && c <= u'9') {
                parts[part] = parts[part] * 10 + unsigned(c - u'0');
                // Four digits per part at most, which also keeps the number far from overflowing.
                if (++width[part] > 4) return false;
            } else {
                return false;
            }
        }
        if (part != 2 || parts[0] < 1 || parts[0] > 12 || parts[1] < 1 || parts[1] > 31 || width[2] != 4) return false;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", parts[2], parts[0], parts[1]);
        converted = unistring::FromUTF8(buffer);
        return true;
    }
    default:
        return false;
    }
}

// Returns true when the text is refused. Words are compared whole and in capitals, so a column
// named UPDATED_AT passes while UPDATE as a word does not, even where it names a column. Quoted
// names and literals are skipped and never enter the word list. A query that begins with WITH is
// refused, since SELECT must come first.
bool ProhibitedSQL(const unistring& text) {
    // Reads the text as words and marks, past literals, quoted names and
    // comments: exactly one statement, beginning with SELECT, with no word
    // that writes or makes a table of its result.
    static const std::u16string_view kWriting[] = {
        u"INSERT", u"UPDATE", u"DELETE", u"MERGE",  u"UPSERT",  u"REPLACE", u"CREATE", u"ALTER", u"DROP",
        u"TRUNCATE", u"GRANT", u"REVOKE", u"INTO", u"EXEC",  u"EXECUTE", u"CALL",  u"COPY", u"ATTACH",
        u"DETACH", u"PRAGMA", u"VACUUM", u"LOCK",  u"SET",    u"COMMIT",  u"ROLLBACK", u"BEGIN"};
    std::vector<unistring> words;
    // So SELECT 1; passes, and SELECT 1; SELECT 2 is refused at the second word.
    bool ended = false; // a ";" was met: only blanks and comments may follow
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char16_t c = text[i];
        if (IsAsciiSpace(c)) {
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const size_t close = text.find(u"*/", i + 2);
            // A comment that never closes is refused, as its extent cannot be told.
            if (close == unistring::npos) return true;
            i = close + 2;
        } else if (ended) {
            return true;
        } else if (c == u';') {
            ended = true;
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const char16_t close = c == u'[' ? u']' : c;
            ++i;
            for (;;) {
                if (i >= n) return true; // never closed
                if (text[i] == close) {
                    // A doubled closing character stands for itself inside the quotes: in 'it''s'
                    // the scan steps over both and ends at the last one.
                    if (i + 1 < n && text[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // A quoted piece ahead of the first word means the statement does not begin with
            // SELECT. The marks below are treated likewise, so a text opening with a bracket is
            // refused too.
            if (words.empty()) return true;
        } else if (IsWordChar(c)) {
            unistring word;
            while (i < n && IsWordChar(text[i]))
                word += Upper(text[i++]);
            words.push_back(std::move(word));
        } else {
            if (words.empty()) return true;
            ++i;
        }
    }
    if (words.empty() || words.front() != u"SELECT") return true;
    for (const unistring& word : words)
        if (std::ranges::find(kWriting, std::u16string_view(word)) != std::end(kWriting)) return true;
    return false;
}

// Encloses a name in quotes and doubles a quote inside it: a"b becomes "a""b". Without the
// doubling the name would end early and its rest would be read as SQL. The quote may be longer
// than one unit, hence the compare at each position.
unistring ODBCXSqlString::QuoteIdentifier(const unistring& name, const unistring& quote) {
    if (quote.empty()) return name;
    unistring out = quote;
    for (size_t i = 0; i < name.size();) {
        if (name.compare(i, quote.size(), quote) == 0) {
            out += quote;
            out += quote;
            i += quote.size();
        } else {
            out += name[i++];
        }
    }
    out += quote;
    return out;
}

// Splits at the first dot only: sales.2024.q1 becomes "sales"."2024.q1". When schema and table are
// known separately, TableReference avoids the split.
unistring ODBCXSqlString::QuoteTableName(const unistring& fullName, const unistring& quote) {
    const size_t dot = fullName.find(u'.');
    if (dot == unistring::npos) return QuoteIdentifier(fullName, quote);
    return QuoteIdentifier(fullName.substr(0, dot), quote) + u"." + QuoteIdentifier(fullName.substr(dot + 1), quote);
}

// Text is enclosed and its quotes doubled, so O'Brien becomes 'O''Brien', with N in front when
// asked. A value that is not character data goes out exactly as given, so it must already have a
// form fit for the statement, such as the numbers XSqlConvertData lets through.
unistring ODBCXSqlString::Literal(const unistring& value, bool isCharacter, bool needsN) {
    if (!isCharacter) return value;
    unistring out = needsN ? u"N'" : u"'";
    for (char16_t c : value) {
        out += c;
        if (c == u'\'') out += u'\'';
    }
    out += u'\'';
    return out;
}

} // namespace Quarn

// ---------------------------------------------------------------------------
// Editing a statement in place.

namespace Quarn {

namespace {

// A token is the half-open range from begin to end in the text it was cut from, so its offsets
// lose their meaning once that text changes. For quoted names and literals, upper stays empty: a
// column quoted as "FROM", or a bracket inside a literal, can thus never be taken for a keyword or
// a mark.
struct SqlToken {
    size_t begin{0};
    size_t end{0};
    enum Kind { kWord, kQuoted, kLiteral, kMark } kind{kMark};
    unistring upper; // a word in capitals; the mark itself otherwise
};

// The statement's tokens: words, quoted names, literals and single marks;
// blanks and comments are left out.
std::vector<SqlToken> Tokenize(const unistring& text) {
    std::vector<SqlToken> tokens;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char16_t c = text[i];
        if (IsAsciiSpace(c)) {
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const size_t close = text.find(u"*/", i + 2);
            // An unfinished comment runs to the end of the text, and so does an unfinished quote
            // below. Where ProhibitedSQL refuses such a text, this still returns tokens for it.
            i = close == unistring::npos ? n : close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const char16_t close = c == u'[' ? u']' : c;
            SqlToken token{i, i, c == u'\'' ? SqlToken::kLiteral : SqlToken::kQuoted, {}};
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            token.end = i;
            tokens.push_back(std::move(token));
        } else if (IsWordChar(c)) {
            SqlToken token{i, i, SqlToken::kWord, {}};
            while (i < n && IsWordChar(text[i]))
                token.upper += Upper(text[i++]);
            token.end = i;
            tokens.push_back(std::move(token));
        } else {
            // Any other character is a token of its own, so a comparison such as <= gives two
            // marks.
            tokens.push_back({i, i + 1, SqlToken::kMark, unistring(1, c)});
            ++i;
        }
    }
    return tokens;
}

// ORDER and GROUP count as clauses only with BY behind them; the other words stand alone.
bool IsClauseWord(const std::vector<SqlToken>& tokens, size_t i) {
    if (tokens[i].kind != SqlToken::kWord) return false;
    const unistring& w = tokens[i].upper;
    if (w == u"FROM" || w == u"WHERE" || w == u"HAVING" || w == u"UNION" || w == u"LIMIT" || w == u"EXCEPT" ||
        w == u"INTERSECT")
        return true;
    return (w == u"ORDER" || w == u"GROUP") && i + 1 < tokens.size() && tokens[i + 1].upper == u"BY";
}

// The token index of the clause keyword (its first word), outside brackets;
// tokens.size() when the statement has none.
size_t FindClause(const std::vector<SqlToken>& tokens, std::u16string_view word) {
    // The depth keeps the clauses of subqueries out: in SELECT (SELECT a FROM t) FROM u the first
    // FROM is at depth 1 and the second is found.
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].upper == u"(") ++depth;
        if (tokens[i].upper == u")") --depth;
        if (depth == 0 && tokens[i].kind == SqlToken::kWord && tokens[i].upper == word &&
            (word != u"ORDER" || (i + 1 < tokens.size() && tokens[i + 1].upper == u"BY")))
            return i;
    }
    return tokens.size();
}

// The first clause keyword after token `from`, at the outer level.
size_t NextClause(const std::vector<SqlToken>& tokens, size_t from) {
    // Counting starts at 0 here, so from must be a token at the outer level, such as the one right
    // after a clause keyword.
    int depth = 0;
    for (size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].upper == u"(") ++depth;
        if (tokens[i].upper == u")") --depth;
        if (depth == 0 && IsClauseWord(tokens, i)) return i;
    }
    return tokens.size();
}

// Where text goes at the end of the tokens before `next`: after the last of
// them, so that blanks and line breaks before the next clause stay.
size_t EndBefore(const std::vector<SqlToken>& tokens, size_t next, size_t fallback) {
    return next == 0 ? fallback : tokens[next - 1].end;
}

// Strips quotes so that names can be compared with plain ones: "a""b"."c" becomes a"b.c. Without a
// quote the text comes back unchanged.
unistring Unquoted(const unistring& text, const unistring& quote) {
    if (quote.empty()) return text;
    unistring out;
    bool inside = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, quote.size(), quote) == 0) {
            // A doubled quote inside a name is one quote of the name.
            if (inside && text.compare(i + quote.size(), quote.size(), quote) == 0) {
                out += quote;
                i += 2 * quote.size();
                continue;
            }
            inside = !inside;
            i += quote.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The entries of a list between two token indexes, split at commas outside
// brackets, each as the text it spans.
std::vector<unistring> ListEntries(const unistring& text, const std::vector<SqlToken>& tokens, size_t first,
                                   size_t last) {
    std::vector<unistring> entries;
    int depth = 0;
    size_t begin = first;
    // The loop takes one step past the last token, to close the final entry; tokens is not read at
    // that index, which may be its size. For a, f(b, c) the comma inside the brackets is at depth
    // 1, so the entries are a and f(b, c). Empty places between commas give no entry.
    for (size_t i = first; i <= last; ++i) {
        const bool atEnd = i == last;
        if (!atEnd) {
            if (tokens[i].upper == u"(") ++depth;
            if (tokens[i].upper == u")") --depth;
        }
        if (atEnd || (depth == 0 && tokens[i].upper == u",")) {
            if (i > begin) entries.push_back(text.substr(tokens[begin].begin, tokens[i - 1].end - tokens[begin].begin));
            begin = i + 1;
        }
    }
    return entries;
}

bool IsBlank(const unistring& text) {
    return std::ranges::all_of(text, IsAsciiSpace);
}

} // namespace

unistring ODBCXSqlString::ColumnReference(const unistring& table, const unistring& column, const unistring& quote) {
    return QuoteIdentifier(table, quote) + u"." + QuoteIdentifier(column, quote);
}

unistring ODBCXSqlString::TableReference(const unistring& schema, const unistring& table, const unistring& quote) {
    return schema.empty() ? QuoteIdentifier(table, quote)
                          : unistring(QuoteIdentifier(schema, quote) + u"." + QuoteIdentifier(table, quote));
}

// Gives the entries of the outer select list with quotes removed, for comparing rather than for
// putting back into a statement. Empty when the text has no SELECT.
std::vector<unistring> ODBCXSqlString::SelectListEntries(const unistring& text, const unistring& quote) {
    const std::vector<SqlToken> tokens = Tokenize(text);
    const size_t select = FindClause(tokens, u"SELECT");
    if (select == tokens.size()) return {};
    size_t first = select + 1;
    // DISTINCT or ALL belongs to SELECT and not to the first entry, so it is stepped over.
    if (first < tokens.size() && (tokens[first].upper == u"DISTINCT" || tokens[first].upper == u"ALL")) ++first;
    std::vector<unistring> entries = ListEntries(text, tokens, first, NextClause(tokens, first));
    for (unistring& entry : entries)
        entry = Unquoted(entry, quote);
    return entries;
}

std::vector<unistring> ODBCXSqlString::FromTables(const unistring& text, const unistring& quote) {
    const std::vector<SqlToken> tokens = Tokenize(text);
    const size_t from = FindClause(tokens, u"FROM");
    if (from == tokens.size()) return {};
    std::vector<unistring> entries = ListEntries(text, tokens, from + 1, NextClause(tokens, from + 1));
    for (unistring& entry : entries)
        entry = Unquoted(entry, quote);
    return entries;
}

// Adds the table to the FROM clause and creates the clause if it is missing. A table already
// listed, with or without its schema, leaves the text unchanged, so adding it again does no harm.
unistring ODBCXSqlString::AddTable(const unistring& text, const unistring& schema, const unistring& table,
                                   const unistring& quote) {
    const unistring reference = TableReference(schema, table, quote);
    const unistring plain = schema.empty() ? table : unistring(schema + u"." + table);
    for (const unistring& named : FromTables(text, quote))
        if (named == plain || named == table) return text;
    const std::vector<SqlToken> tokens = Tokenize(text);
    unistring out = text;
    const size_t from = FindClause(tokens, u"FROM");
    if (from == tokens.size()) {
        // No FROM yet: it follows the select list.
        const size_t select = FindClause(tokens, u"SELECT");
        const size_t next = NextClause(tokens, select == tokens.size() ? 0 : select + 1);
        // The clause goes right behind the select list: SELECT a, a line break and WHERE x = 1
        // gets its FROM line between the two, and the break before WHERE stays.
        out.insert(EndBefore(tokens, next, 0), u"\nFROM " + reference);
        return out;
    }
    const size_t next = NextClause(tokens, from + 1);
    // A FROM with nothing after it takes the table without a comma.
    const bool empty = next == from + 1;
    out.insert(EndBefore(tokens, next, 0), (empty ? u" " : u", ") + reference);
    return out;
}

// Adds a column to the select list and its table to FROM. Blank text becomes a whole new
// statement, and a text without SELECT is returned as it is.
unistring ODBCXSqlString::AddColumn(const unistring& text, const unistring& schema, const unistring& table,
                                    const unistring& column, const unistring& quote) {
    const unistring reference = ColumnReference(table, column, quote);
    if (IsBlank(text)) return u"SELECT " + reference + u"\nFROM " + TableReference(schema, table, quote);
    const std::vector<SqlToken> tokens = Tokenize(text);
    const size_t select = FindClause(tokens, u"SELECT");
    if (select == tokens.size()) return text;
    for (const unistring& entry : SelectListEntries(text, quote)) {
        // The last dot separates the column from its table. The table must match exactly, the
        // column without regard to case; entries without a dot are not taken as duplicates.
        const size_t dot = entry.rfind(u'.');
        if (dot == unistring::npos) continue;
        if (entry.substr(0, dot) == table && FoldCase(entry.substr(dot + 1)) == FoldCase(column)) return text;
    }
    size_t first = select + 1;
    if (first < tokens.size() && (tokens[first].upper == u"DISTINCT" || tokens[first].upper == u"ALL")) ++first;
    const size_t next = NextClause(tokens, first);
    unistring out = text;
    out.insert(EndBefore(tokens, next, 0), (next == first ? u" " : u", ") + reference);
    // AddTable cuts the changed text into tokens afresh, because the insertion has moved the
    // offsets held here. With no quoting, SELECT a.x FROM a and the column b.y give SELECT a.x,
    // b.y FROM a, b.
    return AddTable(out, schema, table, quote);
}

// Adds a condition in one of three ways: a new WHERE after the FROM list, the first condition of
// an empty WHERE, or one more behind the connector. The expression goes in as given, with no
// brackets added, so a caller mixing AND and OR has to bring its own.
unistring ODBCXSqlString::AddWhereExpression(const unistring& text, const unistring& expression,
                                             const unistring& connector) {
    const std::vector<SqlToken> tokens = Tokenize(text);
    unistring out = text;
    const size_t where = FindClause(tokens, u"WHERE");
    if (where == tokens.size()) {
        const size_t from = FindClause(tokens, u"FROM");
        const size_t next = NextClause(tokens, from == tokens.size() ? 0 : from + 1);
        out.insert(EndBefore(tokens, next, 0), u"\nWHERE " + expression);
        return out;
    }
    const size_t next = NextClause(tokens, where + 1);
    if (next == where + 1) {
        out.insert(tokens[where].end, u" " + expression);
        return out;
    }
    out.insert(EndBefore(tokens, next, 0), u" " + connector + u" " + expression);
    return out;
}

// A statement without WHERE counts as empty too, as does a WHERE directly followed by another
// clause or by the end.
bool ODBCXSqlString::IsWhereClauseEmpty(const unistring& text) {
    const std::vector<SqlToken> tokens = Tokenize(text);
    const size_t where = FindClause(tokens, u"WHERE");
    return where == tokens.size() || NextClause(tokens, where + 1) == where + 1;
}

// Moves or adds each entry to the end of the ORDER BY list, so the merged entries end up last and
// in the order given. A list of a DESC, b merged with an ascending a becomes b, a. Entries not
// named stay where they are.
unistring ODBCXSqlString::MergeOrderBy(const unistring& text, const std::vector<SortEntry>& entries) {
    unistring out = text;
    // clauseStart is the offset just after BY and insertAt the end of the list. Both being equal
    // means the list is empty, and every edit below must move insertAt along with the text.
    size_t clauseStart = 0;
    size_t insertAt = 0;
    {
        // The tokens live in this block alone: the loop below changes out, after which their
        // offsets would point to the wrong places.
        const std::vector<SqlToken> tokens = Tokenize(out);
        const size_t order = FindClause(tokens, u"ORDER");
        if (order != tokens.size()) {
            clauseStart = tokens[order + 1].end;
            const size_t next = NextClause(tokens, order + 2);
            insertAt = EndBefore(tokens, next, clauseStart);
        } else {
            size_t last = out.size();
            while (last > 0 && IsAsciiSpace(out[last - 1]))
                --last;
            out.erase(last);
            out += u"\nORDER BY";
            clauseStart = insertAt = out.size();
        }
    }
    for (const SortEntry& entry : entries) {
        bool comma = insertAt != clauseStart;
        if (insertAt > clauseStart) {
            const size_t found = out.find(entry.reference, clauseStart);
            if (found != unistring::npos && found < insertAt) {
                // The entry leaves its place, with its direction and one comma after it.
                size_t end = found + entry.reference.size();
                const auto skipBlanks = [&] {
                    while (end < insertAt && IsAsciiSpace(out[end]))
                        ++end;
                };
                skipBlanks();
                for (std::u16string_view word : {u"ASC", u"DESC"}) {
                    // The word must end there, so a name that merely begins with DESC is not
                    // mistaken for a direction.
                    if (end + word.size() <= insertAt &&
                        FoldCase(out.substr(end, word.size())) == FoldCase(unistring(word)) &&
                        (end + word.size() == out.size() || !IsWordChar(out[end + word.size()]))) {
                        end += word.size();
                        skipBlanks();
                        break;
                    }
                }
                bool removedComma = false;
                if (end < insertAt && out[end] == u',') {
                    ++end;
                    skipBlanks();
                    removedComma = true;
                }
                // For a, b with b leaving, no comma follows it, so the cut starts at the comma
                // after a and leaves a alone. An only entry has no comma on either side and just
                // itself is cut.
                size_t begin = found;
                if (!removedComma) {
                    // The last entry leaves with the comma before it.
                    size_t back = found;
                    while (back > clauseStart && IsAsciiSpace(out[back - 1]))
                        --back;
                    if (back > clauseStart && out[back - 1] == u',') begin = back - 1;
                }
                out.erase(begin, end - begin);
                insertAt -= end - begin;
                // Blanks left at the end of the list are dropped, so the next comma sits right
                // behind the last entry. If the list is now empty, this brings insertAt back to
                // clauseStart.
                while (insertAt > clauseStart && IsAsciiSpace(out[insertAt - 1])) {
                    out.erase(insertAt - 1, 1);
                    --insertAt;
                }
                comma = insertAt > clauseStart;
            }
        }
        unistring piece = entry.reference;
        if (entry.descending) piece += u" " + unistring(kDesc);
        const unistring lead = comma ? u", " : u" ";
        out.insert(insertAt, lead + piece);
        // Moves past the new piece, so the next entry lands behind it.
        insertAt += lead.size() + piece.size();
    }
    while (!out.empty() && IsAsciiSpace(out.back()))
        out.pop_back();
    return out;
}

// Puts the value, as a literal, in place of the first placeholder. A template without one is
// returned unchanged and the value is not used.
unistring ODBCXSqlString::ReplaceOp(const unistring& templateText, const unistring& value, bool isCharacter,
                                    bool needsN) {
    unistring out = templateText;
    const size_t at = out.find(kOperandPlaceholder);
    if (at != unistring::npos) out.replace(at, kOperandPlaceholder.size(), Literal(value, isCharacter, needsN));
    return out;
}

unistring ODBCXSqlString::ReplaceOps(const unistring& templateText, const unistring& low, const unistring& high,
                                     bool isCharacter, bool needsN) {
    unistring out = ReplaceOp(templateText, low, isCharacter, needsN);
    const size_t first = templateText.find(kOperandPlaceholder);
    // The search for the second placeholder starts behind the first literal, so a low value that
    // itself contains the placeholder text is not replaced by the high one. With the first
    // placeholder at offset 10 and 'abc' put in, which is 5 units, the search starts at 15.
    const size_t from = first == unistring::npos ? 0 : first + Literal(low, isCharacter, needsN).size();
    const size_t at = out.find(kOperandPlaceholder, from);
    if (at != unistring::npos) out.replace(at, kOperandPlaceholder.size(), Literal(high, isCharacter, needsN));
    return out;
}

} // namespace Quarn

// ---------------------------------------------------------------------------

#include "basekit/Task.h"
#include "headless/Clock.h"

namespace Quarn {

// Reads the distinct values of a column in order, leaving out NULL and empty ones. The error
// returned concerns running the statement; once rows are being read, stopping for whatever reason
// keeps the values gathered so far and returns no error.
DBError OVODBCValueList::Read(OVSimpleODBC& connection, const unistring& schema, const unistring& table,
                              const unistring& column, std::vector<unistring>& values) {
    values.clear();
    const unistring quote = connection.GetQuoteChar();
    const unistring reference = ODBCXSqlString::ColumnReference(table, column, quote);
    const unistring statement = unistring(ODBCXSqlString::kSelect) + u" " + unistring(ODBCXSqlString::kDistinct) +
                                u" " + reference + u" " + unistring(ODBCXSqlString::kFrom) + u" " +
                                ODBCXSqlString::TableReference(schema, table, quote) + u" " +
                                unistring(ODBCXSqlString::kOrderBy) + u" " + reference;
    if (DBError error = connection.ExecuteDirect(statement, -1); error.IsError()) return error;
    Task task(0);
    // Taken after the query has run, so the time limit covers the fetching and not the execution.
    const int64_t start = Testing::Clock::GetMilliseconds();
    // The limits are tested before Fetch, so no further row is requested once one of them is met.
    // Skipped values do not count towards kMaxValues.
    while (values.size() < kMaxValues && Testing::Clock::GetMilliseconds() - start < kMaxMilliseconds &&
           task.Continue() && connection.Fetch()) {
        unistring value;
        bool isNull = false;
        if (connection.GetValue(0, value, isNull).IsError()) break;
        if (!isNull && !value.empty()) values.push_back(std::move(value));
    }
    // Needed when the loop stops early, with rows still waiting on the shared statement handle.
    connection.CloseCursor();
    return DBError();
}

} // namespace Quarn
