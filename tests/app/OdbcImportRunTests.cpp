// samples/runs/odbc-import.txt against a data source of the test's own: the
// sample's orders in a SQLite file behind "Orvel Orders" in a temporary
// ODBCSYSINI. Read back: the imported records and the external data source
// in the run's copy, the statement the builder wrote as its picture shows
// it, and the transcript, which never holds the password typed.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/KTFile.h"
#include "headless/ScriptedUser.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class OdbcImportRun : public SampleRunFixture {
protected:
    // The driver manager keeps what it read of its configuration for a
    // moment, whatever file it came from: a data source of the same name
    // that moved to another folder would be looked for where it was. So
    // the source lies in one folder for all the cases, and each case gets
    // its database afresh at the same path.
    static void SetUpTestSuite() { sSource = new Testing::TemporaryFolder; }
    static void TearDownTestSuite() {
        delete sSource;
        sSource = nullptr;
    }

    void SetUp() override {
        SampleRunFixture::SetUp();
        std::ifstream in(OV_ODBC_SAMPLE_SQL);
        std::stringstream sql;
        sql << in.rdbuf();
        const std::string db = Source("orders.sqlite");
        for (const char* end : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(db + end);
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(handle, sql.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(handle);
        std::ofstream(Source("odbcinst.ini")) << "[SQLite3]\nDontDLClose=1\nDriver=" OV_SQLITE_ODBC_DRIVER "\n";
        std::ofstream(Source("odbc.ini")) << "[Orvel Orders]\nDriver=SQLite3\nDatabase=" << db << "\n";
        setenv("ODBCSYSINI", sSource->GetPath().c_str(), 1);
        setenv("ODBCINI", Source("odbc.ini").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        SampleRunFixture::TearDown();
    }

    static std::string Source(const std::string& name) { return sSource->Append(name); }

    static Testing::TemporaryFolder* sSource;
};

Testing::TemporaryFolder* OdbcImportRun::sSource = nullptr;

TEST_F(OdbcImportRun, TheBuiltQueryImportsItsRowsIntoANewTable) {
    ASSERT_EQ(Play("odbc-import.txt"), 0);
    // Quillford's orders, the largest total first, a quote kept in its name.
    const struct {
        const char16_t* customer;
        const char16_t* total;
    } rows[] = {{u"Mira O'Dell", u"310.25"}, {u"Ada Brennan", u"120.5"}, {u"Lena Voss", u"89.9"}};
    for (uint64_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"Customer", i + 1), rows[i].customer) << i;
        EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"City", i + 1), u"Quillford") << i;
        EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"Total", i + 1), rows[i].total) << i;
    }
    EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"Customer", 4), u"<no record>");

    bool signedIn = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        const std::string line = Testing::ScriptedUser::FormatLine(entry);
        EXPECT_EQ(line.find("p;DSN"), std::string::npos) << line;
        signedIn |= entry.shown.id == 4103;
    }
    EXPECT_TRUE(signedIn);

    // The builder's picture: the sheet over the window, its statement's
    // field holding dark text most of its width across.
    const IImage::Ptr builder = Picture("odbc-builder.png");
    ASSERT_TRUE(builder);
    int dark = 0;
    for (int y = 418; y < 432; ++y)
        for (int x = 146; x < 960; ++x) {
            const uint32_t p = builder->GetPixel(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
        }
    EXPECT_GT(dark, 800) << "the statement fills its field";
    EXPECT_TRUE(Picture("odbc-imported.png"));

    // The data source added in File/Manage/External Data Sources..., as the
    // run's copy keeps it: its name from the chosen source, the user name's
    // calculation, the variable the password comes from, and the tables
    // offered.
    EXPECT_TRUE(Picture("data-source-editor.png"));
    EXPECT_TRUE(Picture("data-sources.png"));
    Quarn::KTFile file;
    ASSERT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(Copy())).IsError());
    Quarn::DBFileRefCatalog refs(file);
    auto members = refs.MakeFileRefIterator(Quarn::DBCatalog::kOrderCustom);
    ASSERT_TRUE(members->Next());
    auto* ref = dynamic_cast<Quarn::DBFileReference*>(members->Current());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetName(), u"Orvel Orders");
    EXPECT_TRUE(ref->IsODBC());
    EXPECT_EQ(ref->GetDataSourceName(), u"Orvel Orders");
    EXPECT_EQ(ref->GetAuthentication(), Quarn::DBFileRef::kStoredUser);
    EXPECT_EQ(ref->GetUserNameW(), u"\"reader\"");
    EXPECT_EQ(ref->GetPasswordCalculation(), u"$$orderPassword");
    EXPECT_EQ(ref->GetOdbcFilterProperties().tables, u"Ord%");
    EXPECT_TRUE(ref->GetOdbcFilterProperties().plainTables);
    EXPECT_FALSE(members->Next());
}

} // namespace

namespace {

// The sample's script Import Orders: its step keeps the data source, the user
// name and a calculated query, and asks nothing.
TEST_F(OdbcImportRun, TheImportOrdersScriptImportsWithoutADialog) {
    ASSERT_EQ(Play("odbc-step.txt"), 0);
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        ADD_FAILURE() << "shown: " << Testing::ScriptedUser::FormatLine(entry);
    uint64_t count = 0;
    while (ContactText(Copy(), u"Company", count + 1) != u"<no record>")
        ++count;
    // The new contacts come last, in the query's order.
    const char16_t* customers[] = {u"Mira O'Dell", u"Ada Brennan", u"Lena Voss"};
    ASSERT_GT(count, std::size(customers));
    const uint64_t first = count - std::size(customers) + 1;
    for (uint64_t i = 0; i < std::size(customers); ++i) {
        EXPECT_EQ(ContactText(Copy(), u"Company", first + i), customers[i]) << i;
        EXPECT_EQ(ContactText(Copy(), u"City", first + i), u"Quillford") << i;
        EXPECT_EQ(ContactText(Copy(), u"Category", first + i), u"Customer") << i;
    }
    EXPECT_NE(ContactText(Copy(), u"Company", first - 1), u"Lena Voss");
    EXPECT_TRUE(Picture("odbc-step.png"));
}

} // namespace

namespace {

std::vector<std::pair<std::string, std::string>> Reminders(const std::string& db) {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT Customer, Note FROM Reminders", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                              reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

// The sample's script Add Reminder: its Execute SQL step shows the Specify SQL
// window; cancelled, nothing runs; confirmed, the statement writes its row.
TEST_F(OdbcImportRun, TheAddReminderScriptRunsItsStatementOnceConfirmed) {
    ASSERT_EQ(Play("execute-sql.txt"), 0);
    int shown = 0;
    bool cancelNamed = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        shown += entry.shown.id == 5546 ? 1 : 0;
        // The cancelled step is named in the alert that asks whether to go on.
        cancelNamed |= entry.shown.id == 2514 && entry.shown.text.find(u"\"Execute SQL\"") != std::u16string::npos;
    }
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(cancelNamed);
    const auto rows = Reminders(Source("orders.sqlite"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "Ada Brennan");
    EXPECT_EQ(rows[0].second, "Call about oak shelves");
    EXPECT_TRUE(Picture("execute-sql.png"));
}

} // namespace

namespace {

// File/Import Records/ODBC Data Source...: the chooser at once, the
// statement typed, its rows in a new table in the statement's order.
TEST_F(OdbcImportRun, TheMenusDataSourceImportsTheTypedQuerysRows) {
    ASSERT_EQ(Play("odbc-menu-import.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_FALSE(transcript.empty());
    EXPECT_EQ(transcript.front().shown.id, 4109) << "the data source chooser comes first";
    for (const Testing::TranscriptEntry& entry : transcript)
        EXPECT_EQ(Testing::ScriptedUser::FormatLine(entry).find("p;DSN"), std::string::npos);
    const struct {
        const char16_t* customer;
        const char16_t* total;
    } rows[] = {{u"Piet Calder", u"204"}, {u"Tomas Vey", u"48"}};
    for (uint64_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"Customer", i + 1), rows[i].customer) << i;
        EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"City", i + 1), u"Harlow Cross") << i;
        EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"Total", i + 1), rows[i].total) << i;
    }
    EXPECT_EQ(TableText(Copy(), u"Orvel Orders", u"Customer", 3), u"<no record>");
    EXPECT_TRUE(Picture("odbc-menu-imported.png"));
}

} // namespace

namespace {

// A data source of the file that signs in with a stored user: the import
// from its DSN goes from the chooser to the query dialog, asking nobody to
// sign in, and what the program showed never holds a password.
TEST_F(OdbcImportRun, AStoredSignInConnectsWithoutAsking) {
    ASSERT_EQ(Play("odbc-stored-sign-in.txt"), 0);
    std::vector<int> afterChooser;
    bool chosen = false;
    int choosers = 0;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        if (chosen) afterChooser.push_back(entry.shown.id);
        // The import's chooser is the second one shown; the editor's Specify... the first.
        if (entry.shown.id == 4109 && ++choosers == 2) chosen = true;
    }
    ASSERT_TRUE(chosen) << "the import's data source chooser";
    ASSERT_FALSE(afterChooser.empty());
    EXPECT_EQ(afterChooser.front(), 5507) << "the query dialog, no sign-in first";
    EXPECT_EQ(std::count(afterChooser.begin(), afterChooser.end(), 4103), 0);
    EXPECT_TRUE(Picture("odbc-stored-sign-in.png"));
    Quarn::KTFile file;
    ASSERT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(Copy())).IsError());
    Quarn::DBFileRefCatalog refs(file);
    auto members = refs.MakeFileRefIterator(Quarn::DBCatalog::kOrderCustom);
    ASSERT_TRUE(members->Next());
    auto* ref = dynamic_cast<Quarn::DBFileReference*>(members->Current());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetAuthentication(), Quarn::DBFileRef::kStoredUser);
    EXPECT_EQ(ref->GetPasswordCalculation(), u"$$orderPassword");
}

} // namespace
