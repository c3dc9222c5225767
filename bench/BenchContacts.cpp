#include "BenchContacts.h"

#include "app/CloseAndQuit.h"
#include "app/WindowList.h"
#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "testing/Testing.h"
#include "win/AfxWin.h"
#include "win/RegistryStore.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace Bench {

namespace {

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

/// The contact of a serial: the same serial always gives the same contact.
struct Contact {
    explicit Contact(uint64_t serial) {
        uint64_t mixed = serial * 0x9E3779B97F4A7C15ull;
        mixed ^= mixed >> 29;
        first = kFirstNames[mixed % kFirstNames.size()];
        last = std::string(kLastNames[(mixed >> 8) % kLastNames.size()]) + " " + std::to_string(mixed % 997);
        city = kCities[(mixed >> 16) % kCities.size()];
        category = kCategories[(mixed >> 24) % kCategories.size()];
        orders = static_cast<double>((mixed >> 32) % 500);
        since = Quarn::DBData::DateToDays(2000 + int32_t((mixed >> 40) % 24), 1 + int32_t((mixed >> 44) % 12),
                                          1 + int32_t((mixed >> 48) % 28));
        company = last.substr(0, last.find(' ')) + " & Co " + std::to_string(serial % 1000);
        email = first + "." + std::to_string(serial) + "@example.com";
        phone = "+1 555 " + std::to_string(1000000 + serial % 9000000);
    }
    std::string first, last, company, email, phone, city, category;
    double orders{0};
    int32_t since{0};
};

struct FieldKeys {
    Quarn::KTSerialKey<9> table;
    Quarn::KTSerialKey<9> first, last, company, email, phone, city, category, orders, since;
};

bool ReadKeys(Quarn::OVFileUser& file, FieldKeys& keys) {
    Quarn::KTSerialKey<9> occurrence;
    if (!file.GetTableAliasCatalog().GetKeyByName(u"Contacts", occurrence)) return false;
    keys.table = file.GetTableAliasCatalog().GetBaseTableKey(occurrence);
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(keys.table);
    return fields && fields->GetKeyByName(u"First Name", keys.first) &&
           fields->GetKeyByName(u"Last Name", keys.last) && fields->GetKeyByName(u"Company", keys.company) &&
           fields->GetKeyByName(u"Email", keys.email) && fields->GetKeyByName(u"Phone", keys.phone) &&
           fields->GetKeyByName(u"City", keys.city) && fields->GetKeyByName(u"Category", keys.category) &&
           fields->GetKeyByName(u"Orders", keys.orders) &&
           fields->GetKeyByName(u"Customer Since", keys.since);
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr); }
    ~Statement() { sqlite3_finalize(mStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Run(const Bytes& a, const Bytes& b, const Bytes* c = nullptr) {
        sqlite3_bind_blob(mStatement, 1, a.data(), int(a.size()), SQLITE_STATIC);
        sqlite3_bind_blob(mStatement, 2, b.data(), int(b.size()), SQLITE_STATIC);
        if (c && !c->empty())
            sqlite3_bind_blob(mStatement, 3, c->data(), int(c->size()), SQLITE_STATIC);
        else if (sqlite3_bind_parameter_count(mStatement) >= 3)
            sqlite3_bind_null(mStatement, 3);
        const int result = sqlite3_step(mStatement);
        sqlite3_reset(mStatement);
        return result == SQLITE_DONE;
    }

private:
    sqlite3_stmt* mStatement{nullptr};
};

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// The built sample: the program's own folder of the build.
std::string BuiltSample() {
    return std::string(OV_BENCH_BIN_DIR) + "/Orvel Sample.ovp12";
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
    const bool done = !opened.IsError() && file && ReadKeys(*file, keys) && (!work || work(*file));
    if (user) session.CloseFileUser(opened, user.get());
    return done;
}

} // namespace

std::string MakeContactsFile(const std::string& folder, uint64_t count, std::string& error) {
    const std::string path = folder + "/Contacts " + std::to_string(count) + ".ovp12";
    std::error_code copied;
    std::filesystem::remove(path, copied);
    if (!std::filesystem::copy_file(BuiltSample(), path, copied)) {
        error = "cannot copy the sample " + BuiltSample();
        return {};
    }
    FieldKeys keys;
    if (!OpenAndRead(path, keys)) {
        error = "the sample has no Contacts table with the fields looked for";
        return {};
    }
    const Quarn::KTKey<255> table = Quarn::KTAbstractKey::Concat(Quarn::KRecords, keys.table);
    const Bytes tablePath = ContentOf(table);
    {
        sqlite3* db = nullptr;
        bool cleared = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
        if (cleared) {
            Statement clear(db, "DELETE FROM kt WHERE parent >= ?1 AND parent < ?2");
            cleared = clear.Run(tablePath, Successor(tablePath));
        }
        sqlite3_close(db);
        if (!cleared) {
            error = "cannot empty the sample's Contacts";
            return {};
        }
    }
    // The engine makes the first contact, so that the table is set up as the
    // engine sets up any table; the others follow it straight into the file.
    if (!OpenAndRead(path, keys, [&](Quarn::OVFileUser& file) {
            Quarn::DBRecord first(file, keys.table);
            const Contact contact(1);
            (void)first.SetFieldData(keys.first, Text(contact.first));
            (void)first.SetFieldData(keys.last, Text(contact.last));
            return !first.Commit().IsError() && first.GetKey().GetValue() == 1;
        })) {
        error = "cannot make the first contact";
        return {};
    }

    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot open the copy with SQLite";
        return {};
    }
    Execute(db, "PRAGMA synchronous=OFF");
    Execute(db, "BEGIN");
    bool good = true;
    {
        Statement insert(db, "INSERT OR REPLACE INTO kt(parent, key, value) VALUES(?1, ?2, ?3)");
        for (uint64_t serial = 1; serial <= count && good; ++serial) {
            const Quarn::KTSerialKey<9> record(serial);
            Quarn::KTKey<255> recordPath(table);
            recordPath.Append(record);
            const Bytes recordBytes = ContentOf(recordPath);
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
            good = insert.Run(tablePath, ContentOf(record));
            for (const auto& [field, value] : values)
                good = good && insert.Run(recordBytes, ContentOf(*field), &value);
        }
        const uint32_t last = static_cast<uint32_t>(count);
        const Bytes serialNumber{uint8_t(last >> 24), uint8_t(last >> 16), uint8_t(last >> 8), uint8_t(last)};
        good = good && insert.Run(tablePath, ContentOf(Quarn::KSerNum), &serialNumber);
    }
    good = good && Execute(db, "COMMIT");
    sqlite3_close(db);
    if (!good) {
        error = "cannot write the contacts";
        return {};
    }
    return path;
}

bool ReadContactsLayout(const std::string& path, ContactsLayout& layout) {
    FieldKeys keys;
    if (!OpenAndRead(path, keys, [&](Quarn::OVFileUser& file) {
            return file.GetTableAliasCatalog().GetKeyByName(u"Contacts", layout.occurrence);
        }))
        return false;
    const Quarn::KTKey<255> records = Quarn::KTAbstractKey::Concat(Quarn::KRecords, keys.table);
    layout.recordsPath.assign(reinterpret_cast<const char*>(records.GetContent()), records.GetLength());
    layout.listFields = {keys.last, keys.first, keys.company, keys.city, keys.phone};
    return true;
}

Program::Program() {
    Testing::ResetAll();
    Win::ResetWindowSystem();
    Win::RegistryStore::Get().SetFolder(mConfig.GetPath());
    Win::SetTerminateHook([](int) {});
    const std::string built = OV_BENCH_BIN_DIR;
    std::filesystem::create_symlink(built + "/English", mProgram.Append("English"));
    std::filesystem::copy_file(BuiltSample(), mProgram.Append("Orvel Sample.ovp12"));
    const std::string program = mProgram.Append("orvel");
    const char* argv[] = {program.c_str(), nullptr};
    mApp = std::make_unique<COVProApp>();
    Win::SetCommandLineFromArgs(1, argv);
    Win::SetModuleFileName(Quarn::unistring::FromUTF8(program));
    Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(program).GetParent());
    mApp->SetCurrentHandles();
    mStarted = mApp->InitApplication() && mApp->InitInstance();
}

Program::~Program() {
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    if (mApp) mApp->ExitInstance();
    mApp.reset();
    Win::ResetWindowSystem();
    Win::SetTerminateHook(nullptr);
}

OVDocWindow* Program::Open(const std::string& path) {
    Quarn::DBError error;
    Quarn::OVWindowModel* window =
        mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error, {}, {}, false, false, false);
    return error.IsError() ? nullptr : dynamic_cast<OVDocWindow*>(window);
}

void Program::Close(OVDocWindow& window) {
    CloseDocumentWindow(window);
}

uint64_t DrawWindow(OVDocWindow& window) {
    CTopLevelView* host = window.GetWindowController()->GetTopLevelView();
    if (!host) return 0;
    TopLevelViewWin32* top = host->GetTopLevelView();
    top->NeedsDisplay();
    for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
        top->DisplayIfNeeded();
    Win::WindowSurface surface;
    if (!Win::ReadWindowSurface(host->GetSafeHwnd(), surface)) return 0;
    return uint64_t(surface.width) * uint64_t(surface.height);
}

namespace {

uint64_t StatusValue(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

} // namespace

uint64_t ResidentMemory() {
    return StatusValue("VmRSS");
}

uint64_t PeakMemory() {
    return StatusValue("VmHWM");
}

void ResetPeakMemory() {
    // Linux forgets the high-water mark of resident memory when told "5".
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace Bench
