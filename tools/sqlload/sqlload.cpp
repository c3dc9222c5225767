// Makes a SQLite database from a file of SQL statements: the sample ODBC data
// source's file is built so, and never depends on a shell being installed.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sqlload <statements.sql> <database>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sqlload: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // A database made again starts empty, not with the tables of the one before.
    std::remove(argv[2]);
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK) {
        std::fprintf(stderr, "sqlload: cannot make %s: %s\n", argv[2], sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "sqlload: %s: %s\n", argv[1], message ? message : "failed");
        sqlite3_free(message);
        sqlite3_close(db);
        std::remove(argv[2]);
        return 1;
    }
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
