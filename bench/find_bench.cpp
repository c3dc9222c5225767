// What a find costs through the engine's FindRecords on 100 and on 100,000
// contacts (or the numbers given: find_bench 100 1000000), with
// and without the fields' indexes, against one parameterised SQLite query over
// the same file's index rows (the least the key tree can do to name the
// records):
// - equality: Last Name "==Adler 123" (the records of the index rows of both
//   words, intersected);
// - begins-with: Last Name "Adl";
// - a range: Orders "10...12".
//
// The first find of each field, which makes its index, is timed on its own;
// the unindexed finds are set against the same tests over a plain SQLite
// table of the same values with no index.
//
// Printed: the median time of each, and how many times longer the indexed
// find (and the first one) take than the query over the index rows, and the
// unindexed find than the plain table's scan; last, how the indexed and the
// unindexed finds grow from the fewest contacts to the most.

#include "ContactsFile.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "testing/TemporaryFolder.h"
#include "BenchTiming.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bench::Median;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

/// The contacts of the files of the run under way.
uint64_t gContacts = 100'000;
constexpr int kRuns = 7;

double TimeOf(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

// The index rows' keys as the engine writes them (DBFieldIndex): a value of
// DBFieldIndex::kValueBytes bytes, then the record's serial.
Bytes Padded(Bytes bytes) {
    bytes.resize(Quarn::DBFieldIndex::kValueBytes, 0);
    return bytes;
}

Bytes PrefixEnd(Bytes bytes) {
    while (!bytes.empty() && bytes.back() == 0xFF)
        bytes.pop_back();
    if (!bytes.empty()) ++bytes.back();
    return bytes;
}

Bytes WordKey(const char16_t* word) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("en", &status);
    ucol_setStrength(collator, UCOL_PRIMARY);
    Bytes key(256);
    const int32_t length = ucol_getSortKey(collator, reinterpret_cast<const UChar*>(word), -1, key.data(), 256);
    ucol_close(collator);
    key.resize(size_t(length));
    while (!key.empty() && key.back() == 0)
        key.pop_back();
    return key;
}

Bytes NumberKey(double number) {
    const uint64_t bits = std::bit_cast<uint64_t>(number + 0.0);
    const uint64_t ordered = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
    Bytes key;
    for (int shift = 56; shift >= 0; shift -= 8)
        key.push_back(uint8_t(ordered >> shift));
    return key;
}

Bytes Group(const Bytes& value) {
    Bytes group(Quarn::DBFieldIndex::kValueBytes + 9, 0);
    group[0] = uint8_t(Quarn::DBFieldIndex::kValueBytes + 8);
    std::copy_n(value.begin(), std::min(value.size(), Quarn::DBFieldIndex::kValueBytes), group.begin() + 1);
    return group;
}

Bytes IndexPath(const ContactsFile::FieldKeys& keys, const Quarn::KTSerialKey<9>& field) {
    Quarn::KTKey<255> path(Quarn::KFieldIndexes);
    path.Append(keys.table);
    path.Append(field);
    path.Append(Quarn::KTSerialKey<9>(1));
    return Bytes(path.GetContent(), path.GetContent() + path.GetLength());
}

/// One statement over the index rows, run to its end; the rows it gave.
struct Query {
    Query(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~Query() { sqlite3_finalize(statement); }
    size_t Run(const std::vector<Bytes>& parameters) {
        sqlite3_reset(statement);
        for (size_t i = 0; i < parameters.size(); ++i)
            sqlite3_bind_blob(statement, int(i + 1), parameters[i].data(), int(parameters[i].size()), SQLITE_STATIC);
        size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        return rows;
    }
    sqlite3_stmt* statement{nullptr};
};

struct Find {
    const char* what;
    Quarn::KTSerialKey<9> ContactsFile::FieldKeys::*field;
    const char16_t* criterion;
};

/// Medians of the indexed and the unindexed finds, one of each find.
struct FindTimes {
    double indexed[3]{};
    double unindexed[3]{};
};

/// The finds over gContacts contacts, printed; false when a step failed.
bool RunContacts(FindTimes& times) {
    Testing::TemporaryFolder folder;
    std::string error;
    const std::string sample = std::string(OV_BENCH_BIN_DIR) + "/Orvel Sample.ovp12";
    const std::string indexed = folder.Append("indexed.ovp12"), plain = folder.Append("plain.ovp12");
    if (!std::filesystem::copy_file(sample, indexed) || !ContactsFile::Fill(indexed, gContacts, error)) {
        std::fprintf(stderr, "cannot make the contacts: %s\n", error.c_str());
        return false;
    }
    std::filesystem::copy_file(indexed, plain);
    ContactsFile::FieldKeys keys;
    if (!ContactsFile::ReadFieldKeys(indexed, keys)) return false;
    const Find finds[] = {
        {"equality", &ContactsFile::FieldKeys::last, u"==Adler 123"},
        {"begins-with", &ContactsFile::FieldKeys::last, u"Adl"},
        {"range", &ContactsFile::FieldKeys::orders, u"10...12"},
    };

    Quarn::DBSession session;
    Quarn::DBError opened;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> withIndexes, without;
    session.OpenFileUser(opened, withIndexes, Quarn::UniversalPath::FromPlatform(indexed), nullptr, {}, 0);
    session.OpenFileUser(opened, without, Quarn::UniversalPath::FromPlatform(plain), nullptr, {}, 0);
    if (!withIndexes || !without) return false;
    for (const auto field : {&ContactsFile::FieldKeys::last, &ContactsFile::FieldKeys::orders}) {
        Quarn::DBField member(*without->GetFieldCatalog(keys.table), keys.*field);
        (void)member.SetOptions(member.GetOptions() | Quarn::DBField::kOptionNoAutoIndex);
    }
    const auto findWith = [&](Quarn::DBFileUser& user, const Find& find) {
        Quarn::DBRequestSet requests(keys.occurrence);
        requests.AddRequest({{Quarn::DBFieldSpec(keys.occurrence, keys.*find.field), find.criterion,
                              Quarn::DBRequestSet::kMatchCriterion}});
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
        (void)user.FindRecords(requests, rows);
        return rows ? rows->GetRowCount() : 0;
    };
    // The first find of each field makes its index: timed on its own.
    std::vector<double> firsts;
    for (const Find& find : finds) {
        const auto start = Clock::now();
        (void)findWith(*withIndexes, find);
        firsts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    // The unindexed finds' anchor: the same tests over a plain table of the
    // same values without any index, read whole as the engine reads its own.
    sqlite3* plainDb = nullptr;
    if (sqlite3_open(folder.Append("plain.sqlite").c_str(), &plainDb) != SQLITE_OK) return false;
    sqlite3_exec(plainDb, "CREATE TABLE contacts(id INTEGER PRIMARY KEY, last TEXT, orders INTEGER); BEGIN", nullptr,
                 nullptr, nullptr);
    {
        Query insert(plainDb, "INSERT INTO contacts(last, orders) VALUES(?1, ?2)");
        for (uint64_t serial = 1; serial <= gContacts; ++serial) {
            Quarn::DBRecord record(*without, keys.table, Quarn::KTSerialKey<9>(serial));
            Quarn::DBData last, orders;
            (void)record.GetFieldData(keys.last, last);
            (void)record.GetFieldData(keys.orders, orders);
            const std::string text = last.GetAsText().ToUTF8();
            sqlite3_reset(insert.statement);
            sqlite3_bind_text(insert.statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert.statement, 2, orders.GetAsNumber());
            sqlite3_step(insert.statement);
        }
    }
    sqlite3_exec(plainDb, "COMMIT", nullptr, nullptr, nullptr);
    Query plainEqual(plainDb, "SELECT id FROM contacts WHERE last = 'Adler 123' COLLATE NOCASE");
    Query plainBegins(plainDb, "SELECT id FROM contacts WHERE last LIKE 'Adl%' OR last LIKE '% Adl%'");
    Query plainRange(plainDb, "SELECT id FROM contacts WHERE orders BETWEEN 10 AND 12");
    Query* plainQueries[] = {&plainEqual, &plainBegins, &plainRange};

    sqlite3* db = nullptr;
    if (sqlite3_open(indexed.c_str(), &db) != SQLITE_OK) return false;
    const Bytes lastPath = IndexPath(keys, keys.last), ordersPath = IndexPath(keys, keys.orders);
    const Bytes adler = Padded(WordKey(u"Adler")), number = Padded(WordKey(u"123"));
    const Bytes adl = WordKey(u"Adl");
    Query single(db, "SELECT key FROM kt WHERE parent = ?1 AND key >= ?2 AND key < ?3");
    Query joined(db, "SELECT substr(key, -8) FROM kt WHERE parent = ?1 AND key >= ?2 AND key < ?3 INTERSECT "
                     "SELECT substr(key, -8) FROM kt WHERE parent = ?1 AND key >= ?4 AND key < ?5");
    const std::function<size_t()> queries[] = {
        [&] {
            return joined.Run({lastPath, Group(adler), Group(PrefixEnd(adler)), Group(number), Group(PrefixEnd(number))});
        },
        [&] { return single.Run({lastPath, Group(Padded(adl)), Group(Padded(PrefixEnd(adl)))}); },
        [&] {
            return single.Run({ordersPath, Group(Padded(NumberKey(10))), Group(PrefixEnd(Padded(NumberKey(12))))});
        },
    };

    std::printf("%llu contacts; medians of %d runs\n", static_cast<unsigned long long>(gContacts), kRuns);
    std::printf("%-12s %8s %8s %10s %10s %12s %10s %10s %10s %10s\n", "find", "records", "sqlite", "first",
                "indexed", "unindexed", "plain", "idx/sql", "first/sql", "unidx/pln");
    for (size_t i = 0; i < std::size(finds); ++i) {
        const Find& find = finds[i];
        uint64_t found = 0;
        const double sql = TimeOf([&] { (void)queries[i](); });
        const double withIndex = TimeOf([&] { found = findWith(*withIndexes, find); });
        const double withoutIndex = TimeOf([&] { (void)findWith(*without, find); });
        const double plainScan = TimeOf([&] { (void)plainQueries[i]->Run({}); });
        std::printf("%-12s %8llu %6.2fms %8.2fms %8.2fms %10.2fms %8.2fms %10.1f %10.1f %10.1f\n", find.what,
                    static_cast<unsigned long long>(found), sql, firsts[i], withIndex, withoutIndex, plainScan,
                    withIndex / sql, firsts[i] / sql, withoutIndex / plainScan);
        times.indexed[i] = withIndex;
        times.unindexed[i] = withoutIndex;
    }
    sqlite3_close(plainDb);
    sqlite3_close(db);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max<uint64_t>(1, std::strtoull(argv[i], nullptr, 10)));
    if (counts.empty()) counts = {100, 100'000};
    std::vector<FindTimes> times;
    for (const uint64_t count : counts) {
        gContacts = count;
        FindTimes run;
        if (!RunContacts(run)) return 1;
        times.push_back(run);
    }
    if (counts.size() < 2) return 0;
    const char* const names[] = {"equality", "begins-with", "range"};
    for (size_t i = 0; i < std::size(names); ++i)
        std::printf("%s: growth from %llu to %llu contacts: indexed %.1f times the time, unindexed %.1f times, for "
                    "%.0f times the records\n",
                    names[i], static_cast<unsigned long long>(counts.front()),
                    static_cast<unsigned long long>(counts.back()), times.back().indexed[i] / times.front().indexed[i],
                    times.back().unindexed[i] / times.front().unindexed[i],
                    double(counts.back()) / double(counts.front()));
    return 0;
}
