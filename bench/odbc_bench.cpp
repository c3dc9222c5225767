// Records read through the ODBC import against SQLite reading them itself:
// - the rows of a table of 10,000 and of 100,000 orders (five columns: two
//   numbers, two texts, one holding a quote, and a date) read by the import
//   translator through the SQLite ODBC driver, every value as the import
//   takes it; against one raw SQLite query over the same file reading the
//   same values as text;
// - the values list of a column (its first 2,000 distinct values) against a
//   bare fetch of the same statement through the same connection.
//
// Printed: the times, the ratio of each pair and the growth from 10,000 to
// 100,000 rows.

#include "ovengine/OVImportODBC.h"
#include "ovengine/OVSimpleODBC.h"
#include "testing/TemporaryFolder.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void MakeOrders(const std::string& path, int rows) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        "CREATE TABLE \"Order Lines\" (OrderID INTEGER, Customer VARCHAR(60), Item VARCHAR(80), Total NUMERIC(10,2), "
        "Placed DATE);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rows) +
        ") INSERT INTO \"Order Lines\" SELECT i, printf('Customer %d', i % 997), printf('Reader''s lamp %d', i), "
        "i * 1.25, printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28) FROM n;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "odbc_bench: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
}

// Every value of every row through the import translator; the rows read.
int64_t ReadThroughImport() {
    Quarn::OVODBCConnProfile profile;
    profile.SetDataSourceName(u"Bench Orders");
    profile.SetQuery(u"SELECT OrderID, Customer, Item, Total, Placed FROM \"Order Lines\"");
    Quarn::OVImportODBC import(profile);
    if (import.RestartFile(true).IsError()) return -1;
    Quarn::DelimitedRow row;
    int64_t rows = 0;
    size_t units = 0;
    while (import.GetNextRecord(row) == Quarn::OVImportTranslator::Next::kRecord) {
        ++rows;
        units += row.values[2][0].size();
    }
    return units ? rows : -1;
}

// The same values read by SQLite itself as text.
int64_t ReadRaw(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT OrderID, Customer, Item, Total, Placed FROM \"Order Lines\"", -1, &statement, nullptr);
    int64_t rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < 5; ++column)
            bytes += size_t(sqlite3_column_bytes16(statement, column)) + (sqlite3_column_text16(statement, column) ? 0 : 1);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes ? rows : -1;
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    const std::string db = folder.Append("orders.sqlite");
    std::ofstream(folder.Append("odbcinst.ini")) << "[SQLite3]\nDriver=" OV_SQLITE_ODBC_DRIVER "\n";
    std::ofstream(folder.Append("odbc.ini")) << "[Bench Orders]\nDriver=SQLite3\nDatabase=" << db << "\n";
    setenv("ODBCSYSINI", folder.GetPath().c_str(), 1);
    setenv("ODBCINI", folder.Append("odbc.ini").c_str(), 1);

    double importTimes[2] = {};
    const int sizes[2] = {10'000, 100'000};
    for (int i = 0; i < 2; ++i) {
        MakeOrders(db, sizes[i]);
        (void)ReadRaw(db); // the file in the page cache for both
        auto start = Clock::now();
        const int64_t imported = ReadThroughImport();
        importTimes[i] = Milliseconds(start);
        start = Clock::now();
        const int64_t raw = ReadRaw(db);
        const double rawTime = Milliseconds(start);
        std::printf("%d rows: import %.1f ms (%lld rows), raw SQLite %.1f ms (%lld rows), ratio %.1f\n", sizes[i],
                    importTimes[i], static_cast<long long>(imported), rawTime, static_cast<long long>(raw),
                    importTimes[i] / rawTime);
    }
    std::printf("growth from 10,000 to 100,000 rows: %.1f times\n", importTimes[1] / importTimes[0]);

    Quarn::OVSimpleODBC connection;
    if (connection.Connect(u"Bench Orders", u"", u"").IsError()) return 1;
    std::vector<Quarn::unistring> values;
    auto start = Clock::now();
    (void)Quarn::OVODBCValueList::Read(connection, u"", u"Order Lines", u"Item", values);
    const double listTime = Milliseconds(start);
    start = Clock::now();
    size_t fetched = 0;
    if (!connection
             .ExecuteDirect(u"SELECT DISTINCT \"Order Lines\".\"Item\" FROM \"Order Lines\" ORDER BY \"Order Lines\".\"Item\"")
             .IsError())
        while (fetched < values.size() && connection.Fetch())
            ++fetched;
    connection.CloseCursor();
    const double fetchTime = Milliseconds(start);
    std::printf("values list: %zu values in %.1f ms, bare fetch of as many rows %.1f ms, ratio %.1f\n", values.size(),
                listTime, fetchTime, listTime / fetchTime);
    return 0;
}
