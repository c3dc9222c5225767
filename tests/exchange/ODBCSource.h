#pragma once

// A data source "Test Orders" over a SQLite file the test writes, in a
// temporary ODBCSYSINI: the machine's own ODBC set-up plays no part.

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <string>

class ODBCSource {
public:
    explicit ODBCSource(const std::string& sql, const std::string& name = "Test Orders") {
        const std::string db = mFolder.Append("orders.sqlite");
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        sqlite3_close(handle);
        std::ofstream(mFolder.Append("odbcinst.ini")) << "[SQLite3]\nDontDLClose=1\nDriver=" OV_SQLITE_ODBC_DRIVER "\n";
        std::ofstream(mFolder.Append("odbc.ini")) << "[" << name << "]\nDriver=SQLite3\nDatabase=" << db << "\n";
        setenv("ODBCSYSINI", mFolder.GetPath().c_str(), 1);
        setenv("ODBCINI", mFolder.Append("odbc.ini").c_str(), 1);
        mDatabase = db;
    }
    ~ODBCSource() {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
    }
    /// One number the file answers, read outside the driver.
    int64_t Count(const char* sql) const {
        sqlite3* handle = nullptr;
        sqlite3_open(mDatabase.c_str(), &handle);
        sqlite3_stmt* statement = nullptr;
        int64_t value = -1;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return value;
    }

private:
    Testing::TemporaryFolder mFolder;
    std::string mDatabase;
};
