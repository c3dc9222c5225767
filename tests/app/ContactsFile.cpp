/*
 * Fills a copy of the sample with made-up contacts by turns of the database engine and plain
 * SQLite. The engine looks up the keys of the table and its fields, SQLite deletes the old rows,
 * the engine makes contact 1, and SQLite then writes the rows of all serials in one transaction.
 * Each side closes the file before the other opens it, and that order must be kept. A contact is
 * computed from its serial alone, so callers can work out what a record holds without reading the
 * file.
 */
#include "ContactsFile.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBPackedRecord.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace ContactsFile {

namespace {

// Contact picks from these lists by the remainder of their sizes, so adding, removing or
// reordering entries changes which contact a serial gets.
constexpr std::array<const char*, 16> kFirstNames{"Ada",   "Ben",   "Clara", "David", "Eva",  "Frank",
                                                  "Grace", "Henry", "Iris",  "Jonas", "Kate", "Liam",
                                                  "Maya",  "Noah",  "Olga",  "Paul"};
constexpr std::array<const char*, 24> kLastNames{"Adler",  "Becker", "Costa", "Dubois", "Evans", "Fischer",
                                                 "Garcia", "Hansen", "Ito",   "Jensen", "Kowal", "Larsen",
                                                 "Moreau", "Novak",  "Olsen", "Petrov", "Quinn", "Rossi",
                                                 "Schulz", "Tanaka", "Ueda",  "Vargas", "Weber", "Young"};
constexpr std::array<const char*, 8> kCities{"Berlin", "Lisbon", "Oslo",   "Paris",
                                             "Rome",   "Tokyo",  "Vienna", "Zurich"};
constexpr std::array<const char*, 4> kCategories{"Customer", "Supplier", "Partner", "Prospect"};

using Bytes = std::vector<uint8_t>;

Bytes ContentOf(const Quarn::KTAbstractKey& key) {
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

// Gives the upper bound of a prefix range: the smallest byte string above everything that starts
// with `path`. Trailing FF bytes cannot be raised and are dropped first, so 01 7A FF becomes 01
// 7B. A path of nothing but FF gives an empty result, as no such bound exists.
Bytes Successor(Bytes path) {
    while (!path.empty() && path.back() == 0xFF)
        path.pop_back();
    if (!path.empty()) ++path.back();
    return path;
}

Bytes Flat(const Quarn::DBData& value) {
    Bytes bytes;
    (void)value.Flatten(bytes);
    return bytes;
}

Quarn::DBData Text(const std::string& text) {
    Quarn::DBData value;
    (void)value.SetAsText(Quarn::unistring::FromUTF8(text));
    return value;
}

// The product wraps at 64 bits, which is well defined for unsigned numbers. Its low four bits
// depend only on the serial's low four, so without the shift the 16 first names would repeat every
// 16 serials; the shift folds high bits into them.
uint64_t Mixed(uint64_t serial) {
    uint64_t mixed = serial * 0x9E3779B97F4A7C15ull;
    return mixed ^ mixed >> 29;
}

/// The contact of a serial: the same serial always gives the same contact.
struct Contact {
    explicit Contact(uint64_t serial) {
        const uint64_t mixed = Mixed(serial);
        first = kFirstNames[mixed % kFirstNames.size()];
        // The number runs from 0 to 996, so there are at most 24 * 997 = 23928 last names, and a
        // larger file is bound to repeat some.
        last = std::string(kLastNames[(mixed >> 8) % kLastNames.size()]) + " " + std::to_string(mixed % 997);
        city = kCities[(mixed >> 16) % kCities.size()];
        category = kCategories[(mixed >> 24) % kCategories.size()];
        orders = static_cast<double>((mixed >> 32) % 500);
        // Years run from 2000 to 2023. Days stop at 28, so that every month has the day and no
        // date needs checking.
        since = Quarn::DBData::DateToDays(2000 + int32_t((mixed >> 40) % 24), 1 + int32_t((mixed >> 44) % 12),
                                          1 + int32_t((mixed >> 48) % 28));
        // Needs `last` to be set already, and takes the part before its blank: "Adler 12" with
        // serial 1005 gives "Adler & Co 5".
        company = last.substr(0, last.find(' ')) + " & Co " + std::to_string(serial % 1000);
        email = first + "." + std::to_string(serial) + "@example.com";
        // Always seven digits: serial 1 gives 1000001, and serial 9000000 starts over at 1000000.
        phone = "+1 555 " + std::to_string(1000000 + serial % 9000000);
    }
    std::string first, last, company, email, phone, city, category;
    double orders{0};
    int32_t since{0};
};

// Goes from the occurrence's name to its base table and from there to the fields. The first name
// not found ends the search, so on false the remaining keys are left as they were.
bool ReadKeys(Quarn::OVFileUser& file, FieldKeys& keys) {
    if (!file.GetTableAliasCatalog().GetKeyByName(u"Contacts", keys.occurrence)) return false;
    keys.table = file.GetTableAliasCatalog().GetBaseTableKey(keys.occurrence);
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(keys.table);
    return fields && fields->GetKeyByName(u"First Name", keys.first) &&
           fields->GetKeyByName(u"Last Name", keys.last) && fields->GetKeyByName(u"Company", keys.company) &&
           fields->GetKeyByName(u"Email", keys.email) && fields->GetKeyByName(u"Phone", keys.phone) &&
           fields->GetKeyByName(u"City", keys.city) && fields->GetKeyByName(u"Category", keys.category) &&
           fields->GetKeyByName(u"Orders", keys.orders) &&
           fields->GetKeyByName(u"Customer Since", keys.since);
}

// Owns one prepared statement. It has to be destroyed before its connection is closed, since
// sqlite3_close refuses while a statement is left; hence the inner blocks in Fill. If preparing
// fails the pointer stays null and Run gives false.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr); }
    ~Statement() { sqlite3_finalize(mStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLite keeps pointers to the blobs instead of copying them, so they must live until the step
    // is done. Temporaries in the call do. Every run binds all parameters anew before it steps.
    bool Run(const Bytes& a, const Bytes& b, const Bytes* c = nullptr) {
        sqlite3_bind_blob(mStatement, 1, a.data(), int(a.size()), SQLITE_STATIC);
        sqlite3_bind_blob(mStatement, 2, b.data(), int(b.size()), SQLITE_STATIC);
        // Bindings survive a reset, so a missing or empty third value is bound as NULL; otherwise
        // the value of the run before would be written again. The delete statement has two
        // parameters and skips this.
        if (c && !c->empty())
            sqlite3_bind_blob(mStatement, 3, c->data(), int(c->size()), SQLITE_STATIC);
        else if (sqlite3_bind_parameter_count(mStatement) >= 3)
            sqlite3_bind_null(mStatement, 3);
        const int result = sqlite3_step(mStatement);
        sqlite3_reset(mStatement);
        // A statement that yields a row counts as failed too; only one that runs to its end is a
        // success.
        return result == SQLITE_DONE;
    }

private:
    sqlite3_stmt* mStatement{nullptr};
};

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Opens the file with an engine session of its own, reads the keys and runs
/// `work` on it; the file is closed again before the result is given.
bool OpenAndRead(const std::string& path, FieldKeys& keys,
                 const std::function<bool(Quarn::OVFileUser&)>& work = {}) {
    Quarn::OVSession session;
    Quarn::DBError opened;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
    session.OpenFileUser(opened, user, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = dynamic_cast<Quarn::OVFileUser*>(user.get());
    // The keys are read before `work` runs, so `work` may use them. A failed open leaves no user,
    // the cast then gives null, and the result is false.
    const bool done = !opened.IsError() && file && ReadKeys(*file, keys) && (!work || work(*file));
    if (user) session.CloseFileUser(opened, user.get());
    return done;
}

} // namespace

bool ReadFieldKeys(const std::string& path, FieldKeys& keys) {
    return OpenAndRead(path, keys);
}

std::string LastNameOf(uint64_t serial) {
    return Contact(serial).last;
}

bool Fill(const std::string& path, uint64_t count, std::string& error) {
    FieldKeys keys;
    // Done before anything is deleted, so a file without the expected table or fields is left with
    // its contacts.
    if (!OpenAndRead(path, keys)) {
        error = "the file has no Contacts table with the fields looked for";
        return false;
    }
    const Quarn::KTKey<255> table = Quarn::KTAbstractKey::Concat(Quarn::KRecords, keys.table);
    const Bytes tablePath = ContentOf(table);
    {
        sqlite3* db = nullptr;
        bool cleared = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
        if (cleared) {
            // The range takes in rows directly below the table's path and those below any longer
            // path that starts with it. This delete commits by itself: a failure further on does
            // not bring the old contacts back.
            Statement clear(db, "DELETE FROM kt WHERE parent >= ?1 AND parent < ?2");
            cleared = clear.Run(tablePath, Successor(tablePath));
        }
        sqlite3_close(db);
        if (!cleared) {
            error = "cannot empty the file's Contacts";
            return false;
        }
    }
    // The engine makes the first contact, so that the table is set up as the
    // engine sets up any table; the others follow it straight into the file.
    if (!OpenAndRead(path, keys, [&](Quarn::OVFileUser& file) {
            Quarn::DBRecord first(file, keys.table);
            const Contact contact(1);
            (void)first.SetFieldData(keys.first, Text(contact.first));
            (void)first.SetFieldData(keys.last, Text(contact.last));
            // A serial other than 1 means the table did not start afresh, and the loop below would
            // not replace this contact but add to it.
            return !first.Commit().IsError() && first.GetKey().GetValue() == 1;
        })) {
        error = "cannot make the first contact";
        return false;
    }

    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and that one has to be
        // closed as well.
        sqlite3_close(db);
        error = "cannot open the file with SQLite";
        return false;
    }
    // Spares the waits for the disk, at the price that a power cut can damage the file. SQLite
    // does not allow this change inside a transaction, so it comes before BEGIN.
    Execute(db, "PRAGMA synchronous=OFF");
    Execute(db, "BEGIN");
    bool good = true;
    {
        // Replacing matters for serial 1: the engine's row has just the two names, and the new one
        // holds all nine fields.
        Statement insert(db, "INSERT OR REPLACE INTO kt(parent, key, value) VALUES(?1, ?2, ?3)");
        for (uint64_t serial = 1; serial <= count && good; ++serial) {
            const Quarn::KTSerialKey<9> record(serial);
            const Contact contact(serial);
            Quarn::DBData orders;
            orders.SetAsNumber(contact.orders);
            Quarn::DBData since;
            since.SetAsDate(contact.since);
            const std::pair<const Quarn::KTSerialKey<9>*, Bytes> values[] = {
                {&keys.first, Flat(Text(contact.first))},
                {&keys.last, Flat(Text(contact.last))},
                {&keys.company, Flat(Text(contact.company))},
                {&keys.email, Flat(Text(contact.email))},
                {&keys.phone, Flat(Text(contact.phone))},
                {&keys.city, Flat(Text(contact.city))},
                {&keys.category, Flat(Text(contact.category))},
                {&keys.orders, Flat(orders)},
                {&keys.since, Flat(since)},
            };
            // A record is one row: its values packed in its own node.
            std::vector<Quarn::DBPackedRecord::Value> packed;
            for (const auto& [field, value] : values)
                packed.push_back({field->GetValue(), 1, false, value});
            // The list above follows the order of FieldKeys, while the numbers come from the file;
            // sorting hands the values over by ascending field number in any case.
            std::sort(packed.begin(), packed.end(),
                      [](const auto& a, const auto& b) { return a.field < b.field; });
            Bytes recordData;
            Quarn::DBPackedRecord::Write(packed, recordData);
            good = insert.Run(tablePath, ContentOf(record), &recordData);
        }
        const uint32_t last = static_cast<uint32_t>(count);
        // The last serial as four bytes, highest first: 100000 is 0x000186A0 and gives 00 01 86
        // A0.
        const Bytes serialNumber{uint8_t(last >> 24), uint8_t(last >> 16), uint8_t(last >> 8), uint8_t(last)};
        good = good && insert.Run(tablePath, ContentOf(Quarn::KSerNum), &serialNumber);
    }
    // After a failed insert there is no COMMIT, and closing the connection rolls the transaction
    // back, which leaves the engine's first contact alone in the table.
    good = good && Execute(db, "COMMIT");
    sqlite3_close(db);
    if (!good) {
        error = "cannot write the contacts";
        return false;
    }
    return true;
}

} // namespace ContactsFile
