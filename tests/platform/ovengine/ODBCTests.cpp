// The ODBC layer over the SQLite driver, in a data source the tests make in a
// folder of their own: statements refused before the driver sees them, names
// and literals written for the source, and a query's rows read as records.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "basekit/unistring.h"
#include "dbcore/DBFieldCatalog.h"
#include "headless/Clock.h"
#include "ovengine/OVImportODBC.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/OVSimpleODBC.h"
#include "basekit/Task.h"
#include "testing/PostgresServer.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace Quarn;

// The ODBC set-up of the tests, one for the whole run since the driver
// manager reads it once: "Test Orders" over a SQLite file in a temporary
// folder and "PG Orders" over a PostgreSQL cluster's socket there. The
// machine's own ODBC set-up plays no part.
const Testing::TemporaryFolder& ODBCFolder() {
    static const Testing::TemporaryFolder folder;
    static const bool written = [] {
        const Testing::TemporaryFolder* made = &folder;
        // The server, run as another user, reaches its socket folder inside.
        std::filesystem::permissions(made->GetPath(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        std::ofstream(made->Append("odbcinst.ini")) << "[SQLite3]\nDontDLClose=1\nDriver=" OV_SQLITE_ODBC_DRIVER
                                                       "\n[PostgreSQL]\nDontDLClose=1\nDriver=" OV_POSTGRES_ODBC_DRIVER "\n";
        std::ofstream(made->Append("odbc.ini"))
            << "[Test Orders]\nDescription=Orders of the test\nDriver=SQLite3\nDatabase=" << made->Append("orders.sqlite")
            << "\n[PG Orders]\nDriver=PostgreSQL\nServername=" << made->Append("pg") << "\nDatabase=postgres\n";
        setenv("ODBCSYSINI", made->GetPath().c_str(), 1);
        setenv("ODBCINI", made->Append("odbc.ini").c_str(), 1);
        return true;
    }();
    (void)written;
    return folder;
}

// The SQLite file of "Test Orders" made anew from `sql`.
class ODBCSource {
public:
    explicit ODBCSource(const char* sql) {
        const std::string db = ODBCFolder().Append("orders.sqlite");
        std::filesystem::remove(db);
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        sqlite3_close(handle);
    }
};

constexpr const char* kOrders = R"(
CREATE TABLE "Order Lines" (OrderID INTEGER, Item VARCHAR(80), Quantity INTEGER, Shipped DATE);
INSERT INTO "Order Lines" VALUES (1001, 'Oak shelf', 2, '2026-03-02');
INSERT INTO "Order Lines" VALUES (1003, 'Reader''s lamp', 1, '2026-03-09');
INSERT INTO "Order Lines" VALUES (1005, 'Walnut desk', NULL, NULL);
)";

// Answers the import's questions as a user would, and counts the questions.
class AnsweredODBCImport : public OVImportODBC {
public:
    explicit AnsweredODBCImport(unistring query, unistring password = u"",
                                unistring dataSource = u"Test Orders", unistring user = u"reader")
        : mPassword(std::move(password)), mDataSource(std::move(dataSource)), mUser(std::move(user)) {
        GetProfile().SetQuery(query);
    }
    bool ChooseDataSource(unistring& dataSource, OVSimpleODBC&) override {
        dataSource = mDataSource;
        return true;
    }
    bool AskSignIn(bool, const unistring&, OVODBCConnProfile&, bool& remember, unistring& user,
                   unistring& password) override {
        remember = false;
        user = mUser;
        password = mPassword;
        return true;
    }
    bool SpecifyQuery(DBError& error) override {
        ++queries;
        error = DBError();
        return OpenQueryBuilder(true, true);
    }
    int queries{0};

private:
    unistring mPassword;
    unistring mDataSource;
    unistring mUser;
};

TEST(ODBCStatements, OnlyOneSelectStatementIsAllowed) {
    const struct {
        const char16_t* statement;
        bool prohibited;
    } cases[] = {
        {u"SELECT * FROM Orders", false},
        {u"  select City from Orders where City = 'a;b' ;  -- done", false},
        {u"SELECT \"Drop\", 'DELETE FROM x' FROM \"Order Lines\" /* ; DROP */", false},
        {u"SELECT 1; SELECT 2", true},
        {u"SELECT 1; DROP TABLE Orders", true},
        {u"DELETE FROM Orders", true},
        {u"UPDATE Orders SET City = 'x'", true},
        {u"SELECT * INTO Copy FROM Orders", true},
        {u"WITH d AS (DELETE FROM Orders RETURNING *) SELECT * FROM d", true},
        {u"SELECT 'unclosed FROM Orders", true},
        {u"SELECT * FROM Orders /* unclosed", true},
        {u"", true},
        {u"   ", true},
        {u"-- only a comment", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProhibitedSQL(c.statement), c.prohibited) << unistring(c.statement).ToUTF8();
}

TEST(ODBCStatements, NamesAndLiteralsAreQuotedForTheSource) {
    EXPECT_EQ(ODBCXSqlString::QuoteIdentifier(u"Order Lines", u"\""), u"\"Order Lines\"");
    EXPECT_EQ(ODBCXSqlString::QuoteIdentifier(u"a\"b", u"\""), u"\"a\"\"b\"");
    EXPECT_EQ(ODBCXSqlString::QuoteIdentifier(u"a`b", u"`"), u"`a``b`");
    EXPECT_EQ(ODBCXSqlString::QuoteIdentifier(u"Plain", u""), u"Plain");
    EXPECT_EQ(ODBCXSqlString::QuoteTableName(u"sales.Order Lines", u"\""), u"\"sales\".\"Order Lines\"");
    EXPECT_EQ(ODBCXSqlString::Literal(u"O'Dell", true, false), u"'O''Dell'");
    EXPECT_EQ(ODBCXSqlString::Literal(u"O'Dell", true, true), u"N'O''Dell'");
    EXPECT_EQ(ODBCXSqlString::Literal(u"42", false, false), u"42");

    const struct {
        const char16_t* value;
        int16_t type;
        bool converted;
        const char16_t* result;
    } conversions[] = {
        {u" 12.5 ", SQL_NUMERIC, true, u"12.5"},
        {u"-3", SQL_INTEGER, true, u"-3"},
        {u"1; DROP TABLE x", SQL_INTEGER, false, u""},
        {u"3/9/2026", SQL_TYPE_DATE, true, u"2026-03-09"},
        {u"13/9/2026", SQL_TYPE_DATE, false, u""},
        {u"Quillford", SQL_VARCHAR, false, u""},
    };
    for (const auto& c : conversions) {
        unistring out;
        EXPECT_EQ(XSqlConvertData(c.value, c.type, out), c.converted) << unistring(c.value).ToUTF8();
        if (c.converted) {
            EXPECT_EQ(out, c.result);
        }
    }
    EXPECT_TRUE(XSqlIsCharColumn(SQL_VARCHAR));
    EXPECT_TRUE(XSqlIsCharColumn(SQL_TYPE_DATE));
    EXPECT_FALSE(XSqlIsCharColumn(SQL_INTEGER));
    EXPECT_TRUE(XSqlNeedPrefixN(SQL_WVARCHAR));
    EXPECT_FALSE(XSqlNeedPrefixN(SQL_VARCHAR));
}

// The builder's edits of a statement, each as (before, edit, after): the
// piece goes where its clause is and the rest of the text stays as written.
TEST(ODBCStatements, TheBuilderEditsTheStatementInPlace) {
    using S = ODBCXSqlString;
    const unistring q = u"\"";
    using Edit = std::function<unistring(const unistring&)>;
    const auto column = [&](const char16_t* table, const char16_t* name) {
        return Edit([=](const unistring& t) { return S::AddColumn(t, u"", table, name, q); });
    };
    const auto where = [&](const char16_t* expression, const char16_t* connector) {
        return Edit([=](const unistring& t) { return S::AddWhereExpression(t, expression, connector); });
    };
    const auto order = [&](std::vector<S::SortEntry> entries) {
        return Edit([=](const unistring& t) { return S::MergeOrderBy(t, entries); });
    };
    const struct {
        const char16_t* before;
        Edit edit;
        const char16_t* after;
    } cases[] = {
        {u"", column(u"Orders", u"City"), u"SELECT \"Orders\".\"City\"\nFROM \"Orders\""},
        {u"SELECT \"Orders\".\"City\"\nFROM \"Orders\"", column(u"Orders", u"Total"),
         u"SELECT \"Orders\".\"City\", \"Orders\".\"Total\"\nFROM \"Orders\""},
        // A column the list names already, in another case: nothing changes.
        {u"SELECT \"Orders\".\"CITY\" FROM \"Orders\"", column(u"Orders", u"City"),
         u"SELECT \"Orders\".\"CITY\" FROM \"Orders\""},
        // A second table joins FROM; clauses after it stay where they were.
        {u"SELECT \"Orders\".\"City\" FROM \"Orders\" WHERE 1 = 1", column(u"Order Lines", u"Item"),
         u"SELECT \"Orders\".\"City\", \"Order Lines\".\"Item\" FROM \"Orders\", \"Order Lines\" WHERE 1 = 1"},
        {u"SELECT a FROM t", where(u"\"t\".\"City\" = 'Quillford'", u"AND"),
         u"SELECT a FROM t\nWHERE \"t\".\"City\" = 'Quillford'"},
        {u"SELECT a FROM t WHERE x = 1\nORDER BY a", where(u"y = 2", u"OR"),
         u"SELECT a FROM t WHERE x = 1 OR y = 2\nORDER BY a"},
        // ORDER BY appended after the last non-blank.
        {u"SELECT a FROM t  \n ", order({{u"a", true}}), u"SELECT a FROM t\nORDER BY a DESC"},
        {u"SELECT a, b FROM t ORDER BY a", order({{u"b", false}}), u"SELECT a, b FROM t ORDER BY a, b"},
        // An entry inserted again moves to the end with its new direction.
        {u"SELECT a, b FROM t ORDER BY a DESC, b", order({{u"a", false}}), u"SELECT a, b FROM t ORDER BY b, a"},
        {u"SELECT a, b, c FROM t ORDER BY a, b DESC, c", order({{u"b", false}}),
         u"SELECT a, b, c FROM t ORDER BY a, c, b"},
        {u"SELECT a, b FROM t ORDER BY a, b", order({{u"b", true}}), u"SELECT a, b FROM t ORDER BY a, b DESC"},
        // Entries of the clause not in the list stay, with the clause after it.
        {u"SELECT a, b FROM t ORDER BY a LIMIT 5", order({{u"b", true}}),
         u"SELECT a, b FROM t ORDER BY a, b DESC LIMIT 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.edit(c.before), c.after) << unistring(c.before).ToUTF8();

    EXPECT_TRUE(S::IsWhereClauseEmpty(u"SELECT a FROM t"));
    EXPECT_FALSE(S::IsWhereClauseEmpty(u"SELECT a FROM t WHERE a = 1"));
    EXPECT_EQ(S::SelectListEntries(u"SELECT DISTINCT \"t\".\"a\"\"b\", c FROM t", q),
              (std::vector<unistring>{u"t.a\"b", u"c"}));
    EXPECT_EQ(S::FromTables(u"SELECT a FROM \"Order Lines\", \"x\" WHERE 1", q),
              (std::vector<unistring>{u"Order Lines", u"x"}));
    EXPECT_EQ(S::ReplaceOp(u"= @@", u"O'Dell", true, true), u"= N'O''Dell'");
    EXPECT_EQ(S::ReplaceOps(u"BETWEEN @@ AND @@", u"1", u"9", false, false), u"BETWEEN 1 AND 9");
    EXPECT_EQ(S::ReplaceOps(u"BETWEEN @@ AND @@", u"@@", u"b", true, false), u"BETWEEN '@@' AND 'b'");
}

TEST(ODBCSource, ListsTablesColumnsAndTheQuoteCharacter) {
    ODBCSource source(kOrders);
    OV_ODBC_DSN sources;
    ASSERT_EQ(sources.GetEntries().size(), 2u);
    EXPECT_EQ(sources.GetEntries()[0].GetName(), u"Test Orders");
    // The driver manager describes a source by its driver.
    EXPECT_EQ(sources.GetEntries()[0].GetDesp(), u"SQLite3");
    EXPECT_EQ(sources.GetEntries()[1].GetName(), u"PG Orders");

    OVSimpleODBC connection;
    ASSERT_FALSE(connection.Connect(u"Test Orders", u"", u"").IsError());
    const unistring quote = connection.GetQuoteChar();
    EXPECT_EQ(quote, u"\"");
    OVODBCTables tables(connection);
    ASSERT_EQ(tables.GetTables().size(), 1u);
    EXPECT_EQ(tables.GetTables()[0].FullName(), u"Order Lines");
    OVODBCColumns columns(connection, u"", u"Order Lines");
    ASSERT_EQ(columns.GetColumns().size(), 4u);
    EXPECT_EQ(columns.GetColumns()[1].name, u"Item");
    EXPECT_TRUE(XSqlIsCharColumn(GetColumnDataType(connection, u"", u"Order Lines", u"Item")));
    EXPECT_FALSE(XSqlIsCharColumn(GetColumnDataType(connection, u"", u"Order Lines", u"Quantity")));
    // A name's "_" matches itself only, not any character.
    EXPECT_EQ(GetColumnDataType(connection, u"", u"Order_Lines", u"Item"), 0);
    // A name that holds SQL is only ever an argument: it matches nothing.
    EXPECT_EQ(GetColumnDataType(connection, u"", u"Order Lines' OR '1'='1", u"Item"), 0);

    // Values of the program's own go in as parameters, quotes and all.
    ASSERT_FALSE(connection
                     .ExecuteWithParameters(u"SELECT Item FROM " +
                                                ODBCXSqlString::QuoteIdentifier(u"Order Lines", quote) +
                                                u" WHERE Item = ?",
                                            {u"Reader's lamp"})
                     .IsError());
    ASSERT_TRUE(connection.Fetch());
    unistring value;
    bool isNull = false;
    ASSERT_FALSE(connection.GetValue(0, value, isNull).IsError());
    EXPECT_EQ(value, u"Reader's lamp");
    EXPECT_FALSE(connection.Fetch());
}

// Each row read takes the source 10 ms on the program's clock.
class SlowSource : public TaskHandler {
public:
    bool Continue(Task&) override {
        Testing::Clock::Advance(10);
        return true;
    }
};

// The values a criterion's value is picked from: distinct, empty ones left
// out, at most 2,000, and no more than 5 seconds of a slow source.
TEST(ODBCSource, TheValuesListIsBoundedInCountAndTime) {
    std::string sql = "CREATE TABLE \"Big.Table\" (Code VARCHAR(10));";
    sql += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
           "INSERT INTO \"Big.Table\" SELECT printf('c%04d', i) FROM n;";
    sql += "INSERT INTO \"Big.Table\" VALUES (''), (NULL), ('c0001');";
    ODBCSource source(sql.c_str());
    OVSimpleODBC connection;
    ASSERT_FALSE(connection.Connect(u"Test Orders", u"", u"").IsError());
    std::vector<unistring> values;
    ASSERT_FALSE(OVODBCValueList::Read(connection, u"", u"Big.Table", u"Code", values).IsError());
    ASSERT_EQ(values.size(), OVODBCValueList::kMaxValues);
    EXPECT_EQ(values.front(), u"c0001");
    EXPECT_EQ(values[1], u"c0002"); // the empty value and the copy of c0001 left out
    EXPECT_EQ(values.back(), u"c2000");

    SlowSource slow;
    TaskHandler::SetDefault(&slow);
    ASSERT_FALSE(OVODBCValueList::Read(connection, u"", u"Big.Table", u"Code", values).IsError());
    TaskHandler::SetDefault(nullptr);
    // 500 rows in 5 seconds: the null and the empty value sort first and are left out.
    EXPECT_EQ(values.size(), 498u);
    EXPECT_EQ(values.back(), u"c0498");
}

TEST(ODBCSource, AnUnknownSourceOrDriverIsOutOfReach) {
    ODBCSource source(kOrders);
    OVSimpleODBC connection;
    EXPECT_EQ(connection.Connect(u"No Such Source", u"", u"").GetError(), OVODBCError::kUnreachable);
    EXPECT_FALSE(connection.IsConnected());
    // A ";" in a password stays a password: no keyword is added.
    EXPECT_EQ(connection.Connect(u"No Such Source", u"u", u"x;DSN=Test Orders").GetError(),
              OVODBCError::kUnreachable);
}

TEST(ODBCImport, TheQueryRowsAreTheRecords) {
    ODBCSource source(kOrders);
    AnsweredODBCImport import(u"SELECT Item, Quantity, Shipped FROM \"Order Lines\" ORDER BY OrderID DESC",
                              u"p;w");
    ASSERT_FALSE(import.OpenTranslator(UniversalPath()).IsError()) << import.GetConnection().GetLastMessage().ToUTF8();
    EXPECT_EQ(import.queries, 1);
    ASSERT_EQ(import.GetColumnCount(), 3);
    EXPECT_EQ(import.GetHeaderNames(), (std::vector<unistring>{u"Item", u"Quantity", u"Shipped"}));
    EXPECT_EQ(import.GetColumnDataType(0), DBField::kDataText);
    EXPECT_EQ(import.GetColumnDataType(1), DBField::kDataNumber);
    EXPECT_EQ(import.GetDataSourceName(), u"Test Orders");

    const auto readAll = [&] {
        std::vector<std::vector<unistring>> rows;
        DelimitedRow row;
        while (import.GetNextRecord(row) == OVImportTranslator::Next::kRecord) {
            std::vector<unistring> values;
            for (const auto& value : row.values)
                values.push_back(value.at(0));
            rows.push_back(values);
        }
        return rows;
    };
    const std::vector<std::vector<unistring>> expected = {
        {u"Walnut desk", u"", u""}, {u"Reader's lamp", u"1", u"2026-03-09"}, {u"Oak shelf", u"2", u"2026-03-02"}};
    EXPECT_EQ(readAll(), expected);
    EXPECT_EQ(import.GetRecordCount(), 3);
    // Read again from the start, as the map's preview and the import do.
    ASSERT_FALSE(import.RestartFile(true).IsError());
    EXPECT_EQ(readAll(), expected);
    import.CloseTranslator();
    // Not asked to be remembered: the password goes with the connection.
    EXPECT_TRUE(import.GetProfile().GetPassword().empty());
}

TEST(ODBCImport, AProhibitedOrFailingQueryIsRefused) {
    ODBCSource source(kOrders);
    const struct {
        const char16_t* query;
        int32_t error;
    } cases[] = {
        {u"DELETE FROM \"Order Lines\"", DBError::kUserCancel}, // refused at the query dialog's check
        {u"SELECT * FROM Missing", DBError::kUserCancel},
    };
    for (const auto& c : cases) {
        AnsweredODBCImport import(c.query);
        EXPECT_EQ(import.OpenTranslator(UniversalPath()).GetError(), c.error) << unistring(c.query).ToUTF8();
    }
    // A query that reaches the import unchecked (a calculated one) is
    // refused there, before the driver sees it, and the table stays whole.
    AnsweredODBCImport import(u"SELECT 1");
    ASSERT_FALSE(import.OpenTranslator(UniversalPath()).IsError());
    import.GetProfile().SetQuery(u"SELECT 1; DELETE FROM \"Order Lines\"");
    EXPECT_EQ(import.RestartFile(true).GetError(), OVODBCError::kProhibited);
    import.GetProfile().SetQuery(u" ");
    EXPECT_EQ(import.RestartFile(true).GetError(), OVODBCError::kNoStatement);
    import.GetProfile().SetQuery(u"SELECT COUNT(*) FROM \"Order Lines\"");
    ASSERT_FALSE(import.RestartFile(true).IsError());
    DelimitedRow row;
    ASSERT_EQ(import.GetNextRecord(row), OVImportTranslator::Next::kRecord);
    EXPECT_EQ(row.values.at(0).at(0), u"3");
    // A path is no data source.
    AnsweredODBCImport fromPath(u"SELECT 1");
    EXPECT_TRUE(fromPath.OpenTranslator(UniversalPath::FromPlatform("/tmp/x.csv")).IsError());
}

// The test's own PostgreSQL server, reached by the "PG Orders" data source
// through a link in the tests' ODBC folder to the server's socket folder.
class PostgresCluster {
public:
    PostgresCluster() {
        if (!mServer.IsStarted() || !std::filesystem::exists(OV_POSTGRES_ODBC_DRIVER)) return;
        const std::string link = ODBCFolder().Append("pg");
        std::filesystem::remove_all(link);
        std::error_code error;
        std::filesystem::create_directory_symlink(mServer.GetSocketFolder(), link, error);
        mStarted = !error;
    }
    bool IsStarted() const { return mStarted; }

private:
    Testing::PostgresServer mServer;
    bool mStarted{false};
};

// The same query imported from SQLite and from PostgreSQL gives the same
// records: a table name that must be quoted, a text holding a quote.
TEST(ODBCImport, SQLiteAndPostgreSQLGiveTheSameRecords) {
    PostgresCluster cluster;
    if (!cluster.IsStarted()) GTEST_SKIP() << "no PostgreSQL server or driver (scripts/deps.sh installs them)";
    ODBCSource source(kOrders);
    {
        OVSimpleODBC setup;
        ASSERT_FALSE(setup.Connect(u"PG Orders", unistring::FromUTF8(Testing::PostgresServer::GetTrustedRole()), u"").IsError()) << setup.GetLastMessage().ToUTF8();
        for (const char16_t* statement :
             {u"CREATE TABLE \"Order Lines\" (\"OrderID\" INTEGER, \"Item\" VARCHAR(80), \"Quantity\" INTEGER, "
              u"\"Shipped\" DATE)",
              u"INSERT INTO \"Order Lines\" VALUES (1001, 'Oak shelf', 2, '2026-03-02'), "
              u"(1003, 'Reader''s lamp', 1, '2026-03-09'), (1005, 'Walnut desk', NULL, NULL)"})
            ASSERT_FALSE(setup.ExecuteDirect(statement).IsError()) << setup.GetLastMessage().ToUTF8();
    }
    const auto import = [](const char16_t* dataSource) {
        std::vector<std::vector<unistring>> rows;
        OVODBCConnProfile profile;
        profile.SetDataSourceName(dataSource);
        profile.SetUserName(unistring::FromUTF8(Testing::PostgresServer::GetTrustedRole()));
        profile.SetQuery(u"SELECT \"Item\", \"Quantity\", \"Shipped\" FROM \"Order Lines\" ORDER BY \"OrderID\"");
        OVImportODBC translator(profile);
        EXPECT_FALSE(translator.RestartFile(true).IsError()) << translator.GetConnection().GetLastMessage().ToUTF8();
        EXPECT_EQ(translator.GetHeaderNames(), (std::vector<unistring>{u"Item", u"Quantity", u"Shipped"}));
        DelimitedRow row;
        while (translator.GetNextRecord(row) == OVImportTranslator::Next::kRecord) {
            rows.emplace_back();
            for (const auto& value : row.values)
                rows.back().push_back(value.at(0));
        }
        return rows;
    };
    const std::vector<std::vector<unistring>> fromSQLite = import(u"Test Orders");
    EXPECT_EQ(fromSQLite.size(), 3u);
    EXPECT_EQ(fromSQLite.at(1).at(0), u"Reader's lamp");
    EXPECT_EQ(import(u"PG Orders"), fromSQLite);
}

// An import runs the user's query once, however often the import reads its
// rows (the check, the first read, the map's preview, the import itself), and
// read-only: a query that calls a function that writes is refused and
// nothing is written. A wrong password is said to be one.
TEST(ODBCImport, TheQueryRunsOnceReadOnlyAndAWrongPasswordIsSaidToBeOne) {
    PostgresCluster cluster;
    if (!cluster.IsStarted())
        GTEST_SKIP() << "no PostgreSQL server or driver (scripts/deps.sh installs them)";
    OVSimpleODBC setup;
    ASSERT_FALSE(
        setup.Connect(u"PG Orders", unistring::FromUTF8(Testing::PostgresServer::GetTrustedRole()), u"")
            .IsError());
    for (const char16_t* statement :
         {u"CREATE TABLE lines (item text)", u"INSERT INTO lines VALUES ('Oak shelf'), ('Walnut desk')",
          u"CREATE TABLE notes (note text)",
          u"CREATE FUNCTION sneak() RETURNS int LANGUAGE sql AS 'INSERT INTO notes VALUES (''written''); "
          u"SELECT 1'",
          u"GRANT SELECT ON lines TO keeper", u"GRANT ALL ON notes TO keeper"})
        ASSERT_FALSE(setup.ExecuteDirect(statement).IsError()) << setup.GetLastMessage().ToUTF8();
    const unistring keeper = unistring::FromUTF8(Testing::PostgresServer::GetPasswordRole());
    const unistring password = unistring::FromUTF8(Testing::PostgresServer::GetPassword());
    const auto scalar = [&](const char16_t* sql) {
        unistring value;
        bool isNull = false;
        if (setup.ExecuteDirect(sql).IsError() || !setup.Fetch()) return unistring(u"<none>");
        (void)setup.GetValue(0, value, isNull);
        setup.CloseCursor();
        return value;
    };

    AnsweredODBCImport import(u"SELECT item FROM lines ORDER BY item", password, u"PG Orders", keeper);
    ASSERT_FALSE(import.OpenTranslator(UniversalPath()).IsError())
        << import.GetConnection().GetLastMessage().ToUTF8();
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_FALSE(import.RestartFile(true).IsError());
        DelimitedRow row;
        int records = 0;
        while (import.GetNextRecord(row) == OVImportTranslator::Next::kRecord)
            ++records;
        EXPECT_EQ(records, 2);
    }
    // The table's scans, counted by the server once the import's session has sent its counts.
    ASSERT_FALSE(import.GetConnection().ExecuteDirect(u"SELECT pg_stat_force_next_flush()").IsError());
    import.GetConnection().CloseCursor();
    import.CloseTranslator();
    EXPECT_EQ(scalar(u"SELECT seq_scan FROM pg_stat_user_tables WHERE relname = 'lines'"), u"1");

    AnsweredODBCImport writing(u"SELECT item, sneak() FROM lines", password, u"PG Orders", keeper);
    EXPECT_TRUE(writing.OpenTranslator(UniversalPath()).IsError());
    writing.GetProfile().SetQuery(u"SELECT sneak()");
    EXPECT_EQ(writing.RestartFile(true).GetError(), OVODBCError::kRefused);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM notes"), u"0");

    AnsweredODBCImport wrong(u"SELECT 1", u"not the password", u"PG Orders", keeper);
    EXPECT_EQ(wrong.OpenTranslator(UniversalPath()).GetError(), DBError::kInvalidLogin);
}

} // namespace

namespace {

// Execute SQL in a script: the step's statement runs on its data source as
// the user wrote it or as the step's calculation makes it; the window the
// program shows before it may change the statement or cancel the step.
class SQLWindowRuntime : public ScriptRuntimeBase {
public:
    using ScriptRuntimeBase::ScriptRuntimeBase;
    DBError DoExecuteSQLUI(OVWindowModel&, unistring& statement, OVODBCConnProfile& profile) override {
        shownStatement = statement;
        shownSource = profile.GetDataSourceName();
        if (!answer.empty()) statement = answer;
        return DBError(answerError);
    }
    unistring shownStatement{u"<not shown>"};
    unistring shownSource;
    unistring answer;
    int32_t answerError{0};
};

class SQLWindowSession : public OVTest::EntrySession<ActiveObjectBase> {
public:
    ScriptRuntimeBase* CreateScriptRuntime() override { return new SQLWindowRuntime(this); }
};

class ExecuteSQLStep : public OVTest::SolutionTest<SQLWindowSession> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        runtime = dynamic_cast<SQLWindowRuntime*>(session.GetScriptRuntime());
        ASSERT_NE(runtime, nullptr);
    }
    // A script of one Execute SQL step over the source; an empty source
    // name leaves the step without one.
    DBError RunStep(const unistring& dataSource, const unistring& query, bool calculated, bool dialog) {
        OVODBCConnProfile profile;
        profile.SetDataSourceName(dataSource);
        profile.SetQueryKind(calculated ? OVODBCConnProfile::kQueryCalculated : OVODBCConnProfile::kQueryText);
        (calculated ? profile.SetODBCCalcString(query) : profile.SetQuery(query));
        ScriptStepOptions options;
        if (!dataSource.empty()) ODBCStepSource::Write(profile, options);
        ScriptStep step(ScriptStepID::kExecuteSQL);
        step.SetFlags(dialog ? 0 : ScriptStep::kNoDialog);
        OVScript script(fileUser->GetScriptCatalog());
        unistring name = u"Run SQL ";
        name.push_back(char16_t(u'A' + made++));
        EXPECT_FALSE(script.Create(name).IsError());
        // The step's error is kept for the script to read.
        ScriptStep capture(ScriptStepID::kSetErrorCapture);
        capture.SetStepValue(1);
        script.AddStep(capture, {}, {});
        script.AddStep(step, {}, options);
        EXPECT_FALSE(script.Commit().IsError());
        EXPECT_FALSE(runtime->CallScript(window, *fileUser, script.GetKey(), DBData()).IsError());
        return DBError(runtime->GetLastError());
    }

    OVWindowModel* window{nullptr};
    SQLWindowRuntime* runtime{nullptr};
    int made{0};
};

std::vector<std::string> Notes() {
    std::vector<std::string> notes;
    sqlite3* handle = nullptr;
    if (sqlite3_open(ODBCFolder().Append("orders.sqlite").c_str(), &handle) != SQLITE_OK) return notes;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT Note FROM Notes ORDER BY rowid", -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            notes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return notes;
}

TEST_F(ExecuteSQLStep, TheStatementRunsOnTheSourceOrFailsWithItsError) {
    constexpr int32_t kCancelled = 1, kNoSource = 5;
    const struct {
        const char16_t* dataSource;
        const char16_t* query;
        bool calculated;
        bool dialog;
        const char16_t* answer; // what the window hands back (empty: as shown)
        int32_t answerError;
        int32_t error;
        std::vector<std::string> notes;
    } cases[] = {
        {u"Test Orders", u"INSERT INTO Notes VALUES ('typed')", false, false, u"", 0, 0, {"typed"}},
        // A quote the calculation writes is the user's own SQL.
        {u"Test Orders", u"\"INSERT INTO Notes VALUES ('\" & Upper ( \"made\" ) & \"')\"", true, false, u"", 0, 0,
         {"MADE"}},
        {u"Test Orders", u"INSERT INTO Notes VALUES ('shown')", false, true, u"", 0, 0, {"shown"}},
        {u"Test Orders", u"INSERT INTO Notes VALUES ('shown')", false, true,
         u"INSERT INTO Notes VALUES ('changed')", 0, 0, {"changed"}},
        {u"Test Orders", u"INSERT INTO Notes VALUES ('shown')", false, true, u"", kCancelled, kCancelled, {}},
        {u"Test Orders", u"UPDATE Notes SET Note = 'none' WHERE Note = 'absent'", false, false, u"", 0, 0, {}},
        {u"Test Orders", u"INSERT INTO Missing VALUES (1)", false, false, u"", 0, OVODBCError::kRefused, {}},
        {u"Test Orders", u"  \r\n ", false, false, u"", 0, OVODBCError::kNoStatement, {}},
        {u"No Such Source", u"INSERT INTO Notes VALUES ('lost')", false, false, u"", 0, OVODBCError::kUnreachable,
         {}},
        {u"", u"INSERT INTO Notes VALUES ('lost')", false, false, u"", 0, kNoSource, {}},
    };
    for (const auto& c : cases) {
        const ODBCSource source("CREATE TABLE Notes (Note VARCHAR(40));");
        runtime->shownStatement = u"<not shown>";
        runtime->answer = c.answer;
        runtime->answerError = c.answerError;
        EXPECT_EQ(RunStep(c.dataSource, c.query, c.calculated, c.dialog).GetError(), c.error) << ToUTF8(c.query);
        EXPECT_EQ(Notes(), c.notes) << ToUTF8(c.query);
        // The window shows the step's source and statement; nothing asks without it.
        EXPECT_EQ(runtime->shownStatement, c.dialog ? unistring(c.query) : unistring(u"<not shown>"));
        if (c.dialog) { EXPECT_EQ(runtime->shownSource, u"Test Orders"); }
    }
}

} // namespace
