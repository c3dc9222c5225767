// The page-by-page reader of damaged files over a small key tree made by
// SQLite: every record of its pages read without the first page, and bytes
// that point outside a page, outside the file or round in a loop cost the
// record or the page they are in and nothing else.
#include "dbcore/DBPageScan.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

using namespace Quarn;

namespace {

constexpr size_t kPage = 512;
constexpr int kNodes = 60;
// The one value that spills over several overflow pages.
constexpr size_t kLongValue = 3000;

int64_t Ask(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* ask = nullptr;
    int64_t answer = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &ask, nullptr) == SQLITE_OK &&
        sqlite3_step(ask) == SQLITE_ROW)
        answer = sqlite3_column_int64(ask, 0);
    sqlite3_finalize(ask);
    return answer;
}

struct Made {
    std::string bytes;
    int64_t leaf{0};     // a leaf page of nodes
    int64_t overflow{0}; // the first overflow page of the long value
    uint32_t overflowPages{0};
};

// A key tree of small pages: kNodes nodes, one with a long value, and the
// storage layout's row.
Made MakeFile(const Testing::TemporaryFolder& folder) {
    const std::string path = folder.Append("tree.db");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql =
        "PRAGMA page_size=512; BEGIN;"
        "CREATE TABLE kt(parent BLOB NOT NULL, key BLOB NOT NULL, value BLOB, "
        "PRIMARY KEY(parent, key)) WITHOUT ROWID;"
        "CREATE TABLE ktmeta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
        "INSERT INTO ktmeta VALUES('format', 3);";
    for (int node = 0; node < kNodes; ++node)
        sql += "INSERT INTO kt VALUES(x'01', x'" + std::to_string(1000 + node) + "', " +
               (node == 30 ? "zeroblob(" + std::to_string(kLongValue) + ")"
                           : "'value " + std::to_string(node) + "'") +
               ");";
    sql += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    Made made;
    made.leaf = Ask(db, "SELECT max(pageno) FROM dbstat WHERE name = 'kt' AND pagetype = 'leaf'");
    made.overflow = Ask(db, "SELECT min(pageno) FROM dbstat WHERE name = 'kt' AND pagetype = 'overflow'");
    made.overflowPages = static_cast<uint32_t>(
        Ask(db, "SELECT count(*) FROM dbstat WHERE name = 'kt' AND pagetype = 'overflow'"));
    made.overflowPages = static_cast<uint32_t>(
        Ask(db, "SELECT count(*) FROM dbstat WHERE name = 'kt' AND pagetype = 'overflow'"));
    sqlite3_close(db);
    std::ifstream in(path, std::ios::binary);
    made.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return made;
}

DBPageScan::ReadAt Reader(const std::string& bytes) {
    return [&bytes](uint64_t offset, size_t length, uint8_t* into) {
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        std::memcpy(into, bytes.data() + offset, length);
        return true;
    };
}

void Put(std::string& bytes, size_t at, std::initializer_list<uint8_t> put) {
    for (const uint8_t byte : put)
        bytes[at++] = static_cast<char>(byte);
}

struct Read {
    std::set<std::string> keys;
    bool longValueRead{false};
    int meta{0};
    PageScanCounts counts;
    uint32_t pageSize{0};
};

Read ScanOf(const std::string& bytes) {
    Read read;
    DBPageScan scan(Reader(bytes), bytes.size());
    read.pageSize = scan.GetPageSize();
    scan.Scan([&](std::span<const ScannedValue> record) {
        if (record.size() == 2 && record[0].kind == ScannedValue::kText && record[1].integer == 3)
            ++read.meta;
        if (record.size() != 3) return true;
        read.keys.insert(std::string(record[1].bytes.begin(), record[1].bytes.end()));
        read.longValueRead = read.longValueRead || (record[2].kind == ScannedValue::kBlob &&
                                                    record[2].bytes == std::vector<uint8_t>(kLongValue, 0));
        return true;
    });
    read.counts = scan.GetCounts();
    return read;
}

TEST(DBPageScan, ReadsEveryRecordAndLosesOnlyWhatDamageTouches) {
    Testing::TemporaryFolder folder;
    const Made made = MakeFile(folder);
    ASSERT_GT(made.leaf, 2);
    ASSERT_GT(made.overflow, 2);
    const size_t leaf = static_cast<size_t>(made.leaf - 1) * kPage;
    const size_t overflow = static_cast<size_t>(made.overflow - 1) * kPage;
    const auto cellsOnLeaf =
        static_cast<size_t>((uint8_t(made.bytes[leaf + 3]) << 8) | uint8_t(made.bytes[leaf + 4]));
    ASSERT_GT(cellsOnLeaf, 1u);
    // The first cell's place on the leaf page.
    const size_t firstCell = (uint8_t(made.bytes[leaf + 8]) << 8) | uint8_t(made.bytes[leaf + 9]);

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        size_t nodesLost;
        bool longValueRead;
        uint32_t recordsLost;
        uint32_t pagesLost;
    };
    const Case cases[] = {
        {"Intact", [](std::string&) {}, 0, true, 0, 0},
        {"First Page Zeroed", [](std::string& b) { std::fill(b.begin(), b.begin() + kPage, '\0'); }, 0, true,
         0, 0},
        // The overflow chain points back at its own first page, or outside
        // the file: the pages after it are reached by nothing.
        {"Overflow Loop",
         [&](std::string& b) {
             Put(b, overflow, {0, 0, 0, uint8_t(made.overflow)});
         },
         1, false, 1, made.overflowPages - 1},
        {"Overflow Outside The File",
         [&](std::string& b) {
             Put(b, overflow, {0x7F, 0xFF, 0xFF, 0xFF});
         },
         1, false, 1, made.overflowPages - 1},
        {"Cell Outside Its Page",
         [&](std::string& b) {
             Put(b, leaf + 8, {0xFF, 0xF0});
         },
         1, true, 1, 0},
        {"Payload Larger Than The File",
         [&](std::string& b) {
             Put(b, leaf + firstCell, {0xFF, 0xFF, 0xFF, 0x7F});
         },
         1, true, 1, 0},
        {"More Cells Than The Page Holds",
         [&](std::string& b) {
             Put(b, leaf + 3, {0xFF, 0xFF});
         },
         cellsOnLeaf, true, 0, 1},
        {"Leaf Page Garbage",
         [&](std::string& b) { std::fill(b.begin() + leaf, b.begin() + leaf + kPage, '\x6B'); }, cellsOnLeaf,
         true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = made.bytes;
        c.damage(bytes);
        const Read read = ScanOf(bytes);
        EXPECT_EQ(read.pageSize, kPage);
        EXPECT_EQ(read.keys.size(), kNodes - c.nodesLost);
        EXPECT_EQ(read.longValueRead, c.longValueRead);
        EXPECT_EQ(read.meta, 1);
        EXPECT_EQ(read.counts.recordsLost, c.recordsLost);
        EXPECT_EQ(read.counts.pagesLost, c.pagesLost);
    }
    // Bytes that are no pages at all: nothing is read.
    const Read none = ScanOf(std::string(8192, 'x'));
    EXPECT_EQ(none.pageSize, 0u);
    EXPECT_TRUE(none.keys.empty());
}

} // namespace
