// What records cost when they are made and deleted through the window's data
// entry, against the least SQLite can do for the same result:
// - 10,000 new records, each a duplicate of a contact (every value copied) in
//   a transaction of its own, as Records > Duplicate Record makes them; against
//   the same records' rows inserted by plain SQLite statements into a copy of
//   the same file, one transaction a record, with the same journal and sync;
// - Delete All over a found set of 100,000 contacts; against one SQLite DELETE
//   of the table's rows in a copy of the same file;
// - New Record (an empty record, committed, added to the found set) on found
//   sets of 100 and of 1,000,000 contacts, as every contact was found and in
//   an order of their own (last first), each the median of 15.
//
// Printed: each time and how many times longer the data entry takes; for New
// Record the time and the most memory it added in each set, and how many
// times longer it takes in the large set (it should stay near 1, since the
// found set grows at its end without being copied).

#include "BenchContacts.h"

#include "dbcore/DBRowSet.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "BenchTiming.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bench::Milliseconds;

using Clock = std::chrono::steady_clock;
using Bytes = std::string;

constexpr uint64_t kNewRecords = 10'000;
constexpr uint64_t kDeletedRecords = 100'000;
constexpr uint64_t kFoundSets[] = {100, 1'000'000};
constexpr int kNewRecordRuns = 15;

Bytes ContentOf(const Quarn::KTAbstractKey& key) {
    return Bytes(reinterpret_cast<const char*>(key.GetContent()), key.GetLength());
}

/// The first byte string after every string that starts with `prefix`.
Bytes Successor(Bytes prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF)
        prefix.pop_back();
    if (!prefix.empty()) prefix.back() = char(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

class Database {
public:
    explicit Database(const std::string& path) {
        if (sqlite3_open(path.c_str(), &mDb) != SQLITE_OK) Close();
        // What the engine runs its files with.
        if (mDb && !Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) Close();
    }
    ~Database() { Close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsOpen() const { return mDb != nullptr; }
    bool Execute(const char* sql) { return sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mDb, sql, -1, &statement, nullptr);
        return statement;
    }

private:
    void Close() {
        if (mDb) sqlite3_close(mDb);
        mDb = nullptr;
    }
    sqlite3* mDb{nullptr};
};

void Bind(sqlite3_stmt* statement, int index, const Bytes& bytes) {
    sqlite3_bind_blob(statement, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

/// A record's own row's value, its values packed; empty for none.
Bytes ReadRecordValues(Database& db, const Bytes& table, const Bytes& record) {
    Bytes values;
    sqlite3_stmt* select = db.Prepare("SELECT value FROM kt WHERE parent = ?1 AND key = ?2");
    Bind(select, 1, table);
    Bind(select, 2, record);
    if (sqlite3_step(select) == SQLITE_ROW) {
        const void* data = sqlite3_column_blob(select, 0);
        if (data) values.assign(static_cast<const char*>(data), size_t(sqlite3_column_bytes(select, 0)));
    }
    sqlite3_finalize(select);
    return values;
}

/// The same records as the data entry makes: the record's row with its values
/// and the table's last serial, one transaction a record.
bool InsertRaw(const std::string& path, const Bench::ContactsLayout& layout, uint64_t count) {
    Database db(path);
    if (!db.IsOpen()) return false;
    const Bytes& table = layout.recordsPath;
    const Bytes first = ReadRecordValues(db, table, ContentOf(Quarn::KTSerialKey<9>(uint64_t{1})));
    sqlite3_stmt* insert = db.Prepare("INSERT OR REPLACE INTO kt(parent, key, value) VALUES(?1, ?2, ?3)");
    bool good = insert != nullptr;
    auto run = [insert](const Bytes& parent, const Bytes& key, const Bytes* value) {
        Bind(insert, 1, parent);
        Bind(insert, 2, key);
        if (value && !value->empty())
            Bind(insert, 3, *value);
        else
            sqlite3_bind_null(insert, 3);
        const bool done = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        return done;
    };
    for (uint64_t serial = 2; serial <= count + 1 && good; ++serial) {
        const Bytes record = ContentOf(Quarn::KTSerialKey<9>(serial));
        const uint32_t last = uint32_t(serial);
        const Bytes serialNumber{char(last >> 24), char(last >> 16), char(last >> 8), char(last)};
        good = db.Execute("BEGIN") && run(table, record, &first);
        good = good && run(table, ContentOf(Quarn::KSerNum), &serialNumber) && db.Execute("COMMIT");
    }
    sqlite3_finalize(insert);
    return good;
}

bool DeleteRaw(const std::string& path, const Bench::ContactsLayout& layout) {
    Database db(path);
    if (!db.IsOpen()) return false;
    sqlite3_stmt* remove = db.Prepare("DELETE FROM kt WHERE parent >= ?1 AND parent < ?2");
    Bind(remove, 1, layout.recordsPath);
    Bind(remove, 2, Successor(layout.recordsPath));
    const bool done = sqlite3_step(remove) == SQLITE_DONE;
    sqlite3_finalize(remove);
    return done;
}

int Fail(const char* what) {
    std::fprintf(stderr, "records_bench: %s\n", what);
    return 1;
}

/// New Record over the window's found set: the median time, and the most
/// memory the runs added to what the process held before them.
struct NewRecordCost {
    double milliseconds{0};
    double megabytes{0};
};

bool TimeNewRecord(OVDocWindow& window, NewRecordCost& cost) {
    std::vector<double> times;
    const uint64_t before = Bench::ResidentMemory();
    Bench::ResetPeakMemory();
    for (int run = 0; run < kNewRecordRuns; ++run) {
        const uint64_t count = window.GetRowSet()->GetRowCount();
        const auto start = Clock::now();
        if (window.CreateRow(false, false, false, true).IsError()) return false;
        times.push_back(Milliseconds(start, Clock::now()));
        if (window.GetRowSet()->GetRowCount() != count + 1) return false;
    }
    const uint64_t peak = Bench::PeakMemory();
    cost.milliseconds = Bench::Median(times);
    cost.megabytes = double(peak - std::min(peak, before)) / 1e6;
    return true;
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    std::string error;
    const std::string small = Bench::MakeContactsFile(folder.GetPath(), 1, error);
    if (small.empty()) return Fail(error.c_str());
    const std::string smallCopy = folder.Append("Contacts 1 copy.ovp12");
    const std::string large = Bench::MakeContactsFile(folder.GetPath(), kDeletedRecords, error);
    if (large.empty()) return Fail(error.c_str());
    const std::string largeCopy = folder.Append("Contacts large copy.ovp12");
    Bench::ContactsLayout layout;
    if (!Bench::ReadContactsLayout(small, layout)) return Fail("the sample has no Contacts table");
    std::filesystem::copy_file(small, smallCopy);
    std::filesystem::copy_file(large, largeCopy);

    Bench::Program program;
    if (!program.IsRunning()) return Fail("the program did not start");

    // New records through the window's data entry.
    OVDocWindow* window = program.Open(small);
    if (!window) return Fail("the file of one contact did not open");
    auto start = Clock::now();
    for (uint64_t i = 0; i < kNewRecords; ++i) {
        if (window->CreateRow(false, true, false, true).IsError()) return Fail("a duplicate was refused");
    }
    const double entryCreate = Milliseconds(start, Clock::now());
    if (window->GetRowSet()->GetRowCount() != kNewRecords + 1) return Fail("the found set missed records");
    program.Close(*window);

    start = Clock::now();
    if (!InsertRaw(smallCopy, layout, kNewRecords)) return Fail("the plain inserts failed");
    const double rawCreate = Milliseconds(start, Clock::now());

    // Delete All over the found set of every contact.
    window = program.Open(large);
    if (!window) return Fail("the large file did not open");
    start = Clock::now();
    if (window->DeleteAllRows(false).IsError()) return Fail("Delete All was refused");
    const double entryDelete = Milliseconds(start, Clock::now());
    if (!window->GetRowSet()->IsEmpty()) return Fail("records were left in the found set");
    program.Close(*window);

    start = Clock::now();
    if (!DeleteRaw(largeCopy, layout)) return Fail("the plain delete failed");
    const double rawDelete = Milliseconds(start, Clock::now());

    // New Record on found sets of each size, of every contact in creation
    // order and then in an order of their own.
    NewRecordCost newRecord[std::size(kFoundSets)][2];
    for (size_t size = 0; size < std::size(kFoundSets); ++size) {
        const std::string path = Bench::MakeContactsFile(folder.GetPath(), kFoundSets[size], error);
        if (path.empty()) return Fail(error.c_str());
        window = program.Open(path);
        if (!window) return Fail("a file for New Record did not open");
        if (window->GetRowSet()->GetRowCount() != kFoundSets[size]) return Fail("the found set is not every contact");
        if (!TimeNewRecord(*window, newRecord[size][0])) return Fail("New Record failed");
        std::vector<uint64_t> lastFirst;
        window->GetRowSet()->ForEachRow([&lastFirst](uint64_t serial) {
            lastFirst.push_back(serial);
            return true;
        });
        std::reverse(lastFirst.begin(), lastFirst.end());
        window->GetRowSet()->SetSerials(std::move(lastFirst));
        if (window->SelectRow(1).IsError()) return Fail("the reordered found set could not be shown");
        if (!TimeNewRecord(*window, newRecord[size][1])) return Fail("New Record failed in the reordered set");
        program.Close(*window);
        std::filesystem::remove(path);
    }

    std::printf("%llu new records (duplicates, one transaction each): data entry %9.1f ms, SQLite %9.1f ms, "
                "%.2f times as long\n",
                static_cast<unsigned long long>(kNewRecords), entryCreate, rawCreate, entryCreate / rawCreate);
    std::printf("Delete All of %llu records:                      data entry %9.1f ms, SQLite %9.1f ms, "
                "%.2f times as long\n",
                static_cast<unsigned long long>(kDeletedRecords), entryDelete, rawDelete, entryDelete / rawDelete);
    const char* orders[] = {"creation order", "an order of its own"};
    for (size_t order = 0; order < 2; ++order) {
        for (size_t size = 0; size < std::size(kFoundSets); ++size)
            std::printf("New Record, found set of %9llu in %-20s %8.2f ms, %+7.2f MB at most\n",
                        static_cast<unsigned long long>(kFoundSets[size]), orders[order],
                        newRecord[size][order].milliseconds, newRecord[size][order].megabytes);
        std::printf("New Record in %s: %llu records take %.2f times as long as %llu\n", orders[order],
                    static_cast<unsigned long long>(kFoundSets[1]),
                    newRecord[1][order].milliseconds / newRecord[0][order].milliseconds,
                    static_cast<unsigned long long>(kFoundSets[0]));
    }
    return 0;
}
