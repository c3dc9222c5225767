// Replace Field Contents with a calculated result, Upper ( City ), over every
// contact of a file, through the window's data entry (the replace the
// Records menu runs, its dialog answered); against the same change made by
// one SQLite statement, UPDATE ... SET City = upper(City), over a plain table
// of the same contacts in a file of its own with the engine's journal and sync.
//
// Run with the numbers of contacts (default 100 and 100000):
//     replace_bench 100 1000000
// Printed: each time, how many times longer the replace takes than the
// UPDATE, and how the replace grows from the first size to the last.

#include "ContactsFile.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ReplaceSettings.h"
#include "testing/TemporaryFolder.h"
#include "BenchTiming.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using Clock = std::chrono::steady_clock;
using Bench::Milliseconds;

/// A window whose user answers the replace question with the formula.
class ReplacingWindow : public OVWindowModel {
public:
    using OVWindowModel::OVWindowModel;
    void SpecifyReplace(DBError& error, ReplaceSettings& settings, const DBData&, DBField&) override {
        settings.SetReplaceAction(ReplaceSettings::kCalculatedResult);
        auto formula = std::make_unique<DBCalcFormula>();
        error = formula->Set(DBCalcScan("en", &GetFileUser().GetTableAliasCatalog()), u"Upper ( City )",
                             GetLayout()->GetTableAliasKey(), 0);
        settings.AdoptCalcFormula(std::move(formula));
    }

protected:
    ActiveObjectBase* CreateActiveObject() override { return new ActiveObjectBase(*this); }
};

class ReplacingSession : public OVSession {
public:
    OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                                      const CoordRect* rect, uint32_t windowId, uint32_t flags) override {
        return new ReplacingWindow(fileUser, layoutKey, name, rect, windowId, flags);
    }
};

int Fail(const char* what) {
    std::fprintf(stderr, "replace_bench: %s\n", what);
    return 1;
}

/// The replace over every contact of a file of `count`; its time in ms, or
/// a negative number when it could not be run.
double EngineReplace(const std::string& folder, uint64_t count) {
    const std::string path = folder + "/contacts " + std::to_string(count) + ".ovp12";
    std::string error;
    if (!std::filesystem::copy_file(std::string(OV_BENCH_BIN_DIR) + "/Orvel Sample.ovp12", path) ||
        !ContactsFile::Fill(path, count, error)) {
        std::fprintf(stderr, "replace_bench: cannot make the contacts: %s\n", error.c_str());
        return -1;
    }
    ContactsFile::FieldKeys keys;
    if (!ContactsFile::ReadFieldKeys(path, keys)) return -1;
    ReplacingSession session;
    DBError opened;
    RefCountedObjPtr<DBFileUser> user;
    session.OpenFileUser(opened, user, UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* fileUser = dynamic_cast<OVFileUser*>(user.get());
    if (!fileUser) return -1;
    OVWindowModel* window = session.OpenWindow(*fileUser, false, true);
    KTSerialKey<9> layout;
    if (!window || !fileUser->GetLayoutCatalog().GetKeyByName(u"Contacts", layout) ||
        window->GotoLayout(layout).IsError() || window->ShowAllRecords().IsError())
        return -1;
    KTSerialKey<9> city = LayoutObject::kNoObjectKey;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject && object->GetFieldSpec().GetFieldKey() == keys.city)
            city = object->GetKey();
    if (window->GetRowSet()->GetRowCount() != count || window->SelectRow(1).IsError() ||
        window->GotoObject(city).IsError())
        return -1;
    const auto start = Clock::now();
    const DBError replaced = window->ReplaceRecords();
    const double time = Milliseconds(start, Clock::now());
    if (replaced.IsError()) {
        std::fprintf(stderr, "replace_bench: the replace failed with %d\n", int(replaced.GetError()));
        return -1;
    }
    DBData value;
    DBRecord last(*fileUser, keys.table, KTSerialKey<9>(count));
    if (last.GetFieldData(keys.city, value).IsError() || value.GetAsText().empty()) return -1;
    const unistring text = value.GetAsText();
    for (char16_t c : text)
        if (c >= u'a' && c <= u'z') {
            std::fprintf(stderr, "replace_bench: the last contact's city was not replaced\n");
            return -1;
        }
    return time;
}

/// The same change of a plain table of the contacts' cities and other values.
double PlainUpdate(const std::string& folder, uint64_t count) {
    const std::string path = folder + "/plain " + std::to_string(count) + ".sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return -1;
    const auto run = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool good = run("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") &&
                run("CREATE TABLE contacts(id INTEGER PRIMARY KEY, first TEXT, last TEXT, company TEXT, email TEXT,"
                    " phone TEXT, city TEXT, category TEXT, orders INTEGER)") &&
                run("BEGIN");
    sqlite3_stmt* insert = nullptr;
    good = good && sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES(?1, 'Ada', ?2, 'Company', 'ada@example.org',"
                                          " '555 0100', ?3, 'Customer', ?4)",
                                      -1, &insert, nullptr) == SQLITE_OK;
    for (uint64_t i = 1; i <= count && good; ++i) {
        const std::string last = ContactsFile::LastNameOf(i);
        const std::string city = "city " + std::to_string(i % 997);
        sqlite3_bind_int64(insert, 1, int64_t(i));
        sqlite3_bind_text(insert, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, city.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, int64_t(i % 50));
        good = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    good = good && run("COMMIT");
    const auto start = Clock::now();
    good = good && run("UPDATE contacts SET city = upper(city)");
    const double time = Milliseconds(start, Clock::now());
    sqlite3_close(db);
    return good ? time : -1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
    if (counts.empty()) counts = {100, 100'000};
    Testing::TemporaryFolder folder;
    std::vector<double> replaces;
    for (const uint64_t count : counts) {
        // Turn about: the plain statement, then the replace, on the same machine load.
        const double plain = PlainUpdate(folder.GetPath(), count);
        const double replace = EngineReplace(folder.GetPath(), count);
        if (plain < 0 || replace < 0) return Fail("a run failed");
        replaces.push_back(replace);
        std::printf("%9llu contacts: Replace Field Contents %10.1f ms, SQLite UPDATE %8.1f ms, %6.1f times as long\n",
                    static_cast<unsigned long long>(count), replace, plain, replace / plain);
    }
    if (counts.size() > 1)
        std::printf("growth from %llu to %llu contacts: %.1f times the time for %.0f times the records\n",
                    static_cast<unsigned long long>(counts.front()), static_cast<unsigned long long>(counts.back()),
                    replaces.back() / replaces.front(), double(counts.back()) / double(counts.front()));
    return 0;
}
