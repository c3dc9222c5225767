#pragma once

// The engine's ODBC layer over the system's driver manager: one connection
// with one statement, the data sources the driver manager knows, the tables
// and columns of a source, and the SQL text the program writes for a source.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace Quarn {

/// Errors of the ODBC layer, with the alerts the program shows for them.
struct OVODBCError {
    enum : int32_t {
        /// The driver manager, the driver or the data source is not there.
        kUnreachable = 1402,
        /// The data source refused the sign-in or the connection.
        kConnectFailed = 1403,
        /// The data source refused a statement.
        kRefused = 1404,
        /// An empty statement.
        kNoStatement = 4500,
        /// Not one SELECT statement (ProhibitedSQL).
        kProhibited = 4503,
    };
};

/// One column of a result, as the driver describes it.
struct OVODBCColumnInfo {
    unistring name;
    int16_t sqlType{0};
    uint64_t size{0};
};

/// A connection to one data source and the one statement it runs at a time.
/// The data source, user name and password are handed to the driver as
/// separate arguments: no text the user typed ever becomes part of a
/// connection string, and the password is neither kept nor printed here.
class OVSimpleODBC {
public:
    /// The longest a sign-in, and a statement, wait for the data source
    /// before the driver gives up: a source that never answers cannot hang
    /// the program.
    static constexpr std::chrono::seconds kDefaultLoginTimeout{15};
    static constexpr std::chrono::seconds kDefaultQueryTimeout{60};

    OVSimpleODBC();
    ~OVSimpleODBC();
    OVSimpleODBC(const OVSimpleODBC&) = delete;
    OVSimpleODBC& operator=(const OVSimpleODBC&) = delete;

    void SetLoginTimeout(std::chrono::seconds timeout) { mLoginTimeout = timeout; }
    void SetQueryTimeout(std::chrono::seconds timeout) { mQueryTimeout = timeout; }
    std::chrono::seconds GetLoginTimeout() const { return mLoginTimeout; }
    std::chrono::seconds GetQueryTimeout() const { return mQueryTimeout; }

    DBError Connect(const unistring& dataSource, const unistring& user, const unistring& password);
    bool IsConnected() const { return mConnection != nullptr; }
    /// Ends the statement and the connection; `force` ends a connection
    /// whose transaction is still open by rolling it back.
    void Disconnect(bool force);

    /// Makes the connection's statements read-only: the driver's access
    /// mode, and the source's own setting where the source is one known here
    /// (PostgreSQL, SQLite). Asked again before each query that must not write.
    DBError SetReadOnly();
    /// Runs a statement as it stands; `limit` caps the rows it may return
    /// (-1 none). Callers check text from outside with ProhibitedSQL first.
    DBError ExecuteDirect(const unistring& statement, int64_t limit = -1);
    /// Runs a statement whose `?` marks take the values, bound as text
    /// parameters: values of the program's own never become SQL text.
    DBError ExecuteWithParameters(const unistring& statement, const std::vector<unistring>& values);
    /// The columns of the statement's result.
    const std::vector<OVODBCColumnInfo>& GetColumns() const { return mColumns; }
    /// Moves to the next row; false at the end or on a failure (GetLastError).
    bool Fetch();
    /// The value of a column of the row fetched, read as its declared type
    /// says: wide character columns as UTF-16, narrow ones as UTF-8. A null
    /// value is empty and sets `isNull`.
    DBError GetValue(size_t column, unistring& value, bool& isNull);
    /// Closes the result without reading further rows.
    void CloseCursor();
    /// Asks the driver to stop the statement running; safe from another thread.
    void Cancel();

    /// The character the source quotes identifiers with; empty when it has none.
    unistring GetQuoteChar();
    DBError GetLastError() const { return mError; }
    /// The driver's words for the last failure.
    const unistring& GetLastMessage() const { return mMessage; }

    /// The driver manager's handles, for the catalogue readers.
    void* GetEnvironmentHandle();
    void* GetConnectionHandle() const { return mConnection; }
    void* GetStatementHandle() const { return mStatement; }
    /// Takes the statement's result as the one the columns describe.
    DBError DescribeResult();
    /// Records the driver's failure of a handle and returns `code`.
    DBError Fail(int16_t handleType, void* handle, int32_t code);
    /// Makes the statement ready for the next use, its result closed.
    DBError PrepareStatement();

private:

    void* mEnvironment{nullptr};
    void* mConnection{nullptr};
    std::atomic<void*> mStatement{nullptr};
    std::chrono::seconds mLoginTimeout{kDefaultLoginTimeout};
    std::chrono::seconds mQueryTimeout{kDefaultQueryTimeout};
    std::vector<OVODBCColumnInfo> mColumns;
    DBError mError;
    unistring mMessage;
};

/// One data source the driver manager knows: its name and description (the
/// driver manager gives the name of its driver).
class OVODBCDataSourceEntry {
public:
    OVODBCDataSourceEntry(unistring name, unistring description)
        : mName(std::move(name)), mDescription(std::move(description)) {}
    const unistring& GetName() const { return mName; }
    const unistring& GetDesp() const { return mDescription; }

private:
    unistring mName;
    unistring mDescription;
};

/// The data sources of the driver manager (SQLDataSources), user and system
/// ones, in the order it gives them. `all` false lists the system ones only.
class OV_ODBC_DSN {
public:
    explicit OV_ODBC_DSN(bool all = true);
    const std::vector<OVODBCDataSourceEntry>& GetEntries() const { return mEntries; }

private:
    std::vector<OVODBCDataSourceEntry> mEntries;
};

/// Which tables are asked for: patterns of the catalog, the schema and the
/// name (empty: all), and the kinds of table (none: every kind).
struct OVODBCTableFilter {
    unistring catalog;
    unistring schema;
    unistring name;
    std::vector<unistring> types{u"TABLE", u"VIEW"};
};

/// The tables and views of a connected source (SQLTables).
class OVODBCTables {
public:
    struct Table {
        unistring catalog;
        unistring schema;
        unistring name;
        unistring type;
        /// The name the builder shows and writes: schema.name, or name alone.
        unistring FullName() const { return schema.empty() ? name : unistring(schema + u"." + name); }
    };
    using Filter = OVODBCTableFilter;
    explicit OVODBCTables(OVSimpleODBC& connection, const Filter& filter = {});
    DBError GetError() const { return mError; }
    const std::vector<Table>& GetTables() const { return mTables; }

private:
    std::vector<Table> mTables;
    DBError mError;
};

/// The columns of one table of a connected source (SQLColumns); the names
/// are handed to the driver as arguments, never written into SQL.
class OVODBCColumns {
public:
    struct Column {
        unistring name;
        int16_t sqlType{0};
        uint64_t size{0};
    };
    OVODBCColumns(OVSimpleODBC& connection, const unistring& schema, const unistring& table);
    DBError GetError() const { return mError; }
    const std::vector<Column>& GetColumns() const { return mColumns; }

private:
    std::vector<Column> mColumns;
    DBError mError;
};

/// The SQL data type of a table's column (0 when the source does not know
/// it). The schema and the table go to the source apart: a "." in a table's
/// own name is part of it.
int16_t GetColumnDataType(OVSimpleODBC& connection, const unistring& schema, const unistring& table,
                          const unistring& column);
/// Whether literals of a column of this type are written in quotes (texts,
/// dates and times).
bool XSqlIsCharColumn(int16_t sqlType);
/// Whether text literals of this type take the N prefix (wide texts).
bool XSqlNeedPrefixN(int16_t sqlType);
/// Converts a value typed by the user into the literal's body for a column
/// of the type: a number stays a number, a date becomes year-month-day.
/// False when the value is none of the type's (it is then used as typed).
bool XSqlConvertData(const unistring& value, int16_t sqlType, unistring& converted);
/// True unless the text is one SELECT statement: a second statement after
/// ";", a statement that writes, SELECT ... INTO, or an empty text are all
/// prohibited. Literals, quoted names and comments are read past.
bool ProhibitedSQL(const unistring& statement);

/// The distinct values a column holds, for a list to pick a criterion's
/// value from: SELECT DISTINCT over the quoted names, read in a task the user
/// may stop. Empty values are left out; reading stops at kMaxValues values or
/// once kMaxMilliseconds passed on the program's clock, so that a large or
/// slow source cannot hold the list up.
struct OVODBCValueList {
    static constexpr size_t kMaxValues = 2000;
    static constexpr int64_t kMaxMilliseconds = 5000;
    static DBError Read(OVSimpleODBC& connection, const unistring& schema, const unistring& table,
                        const unistring& column, std::vector<unistring>& values);
};

/// The SQL text the program writes for a source.
class ODBCXSqlString {
public:
    static constexpr std::u16string_view kSelect = u"SELECT";
    static constexpr std::u16string_view kDistinct = u"DISTINCT";
    static constexpr std::u16string_view kFrom = u"FROM";
    static constexpr std::u16string_view kWhere = u"WHERE";
    static constexpr std::u16string_view kOrderBy = u"ORDER BY";
    static constexpr std::u16string_view kAnd = u"AND";
    static constexpr std::u16string_view kOr = u"OR";
    static constexpr std::u16string_view kAsc = u"ASC";
    static constexpr std::u16string_view kDesc = u"DESC";

    /// A name in the source's quote character, a quote inside doubled; a
    /// source without one takes the name as it is.
    static unistring QuoteIdentifier(const unistring& name, const unistring& quote);
    /// "schema"."table" for a full name holding a ".", else "table".
    static unistring QuoteTableName(const unistring& fullName, const unistring& quote);
    /// A literal: quoted with its quotes doubled for a text (N'...' when
    /// asked), as it stands otherwise.
    static unistring Literal(const unistring& value, bool isCharacter, bool needsN);

    // Editing a statement in place: each piece goes where its clause is, and
    // whatever else the text holds (written by hand) stays as it was. Names
    // are a table's own name and, where it has one, its schema.

    /// Where an operator's template takes its operand (twice for a range).
    static constexpr std::u16string_view kOperandPlaceholder = u"@@";
    /// "table"."column", the table by its own name.
    static unistring ColumnReference(const unistring& table, const unistring& column, const unistring& quote);
    /// "schema"."table", or "table" without a schema.
    static unistring TableReference(const unistring& schema, const unistring& table, const unistring& quote);
    /// Adds the column to the select list (a statement of its own when the
    /// text is blank) and its table to FROM; a column the list names
    /// already (its name in any case) adds nothing.
    static unistring AddColumn(const unistring& text, const unistring& schema, const unistring& table,
                               const unistring& column, const unistring& quote);
    /// Adds the table to FROM unless FROM names it already.
    static unistring AddTable(const unistring& text, const unistring& schema, const unistring& table,
                              const unistring& quote);
    /// Adds a criterion: a new WHERE clause after FROM, or joined by the
    /// connector to the end of the clause there is.
    static unistring AddWhereExpression(const unistring& text, const unistring& expression,
                                        const unistring& connector);
    static bool IsWhereClauseEmpty(const unistring& text);
    /// The select list's entries, quote characters taken out.
    static std::vector<unistring> SelectListEntries(const unistring& text, const unistring& quote);
    /// The tables FROM names, quote characters taken out.
    static std::vector<unistring> FromTables(const unistring& text, const unistring& quote);
    struct SortEntry {
        unistring reference;
        bool descending{false};
    };
    /// Puts the entries, in order, at the end of ORDER BY (a clause of its
    /// own after the last non-blank when there is none). An entry the clause
    /// names already moves to the end with its new direction; the commas
    /// between entries stay right; entries of the clause not given stay.
    static unistring MergeOrderBy(const unistring& text, const std::vector<SortEntry>& entries);
    /// The operator's template with its operand as a literal for the column.
    static unistring ReplaceOp(const unistring& templateText, const unistring& value, bool isCharacter, bool needsN);
    /// The same for the two operands of a range.
    static unistring ReplaceOps(const unistring& templateText, const unistring& low, const unistring& high,
                                bool isCharacter, bool needsN);
};

} // namespace Quarn
