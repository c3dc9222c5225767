// Records go out to tab, comma and merge files and come back in: into the
// window's table or a new one, bad rows skipped with their lines logged, and
// a stopped import keeping what it had done.
#include "EntrySession.h"
#include "FileSizeLimit.h"
#include "SolutionFixture.h"

#include "basekit/Task.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVExportManager.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace OVTest;

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The export's answers, as a user would give them in the dialogs.
class AnsweredExport : public OVExportManager {
public:
    AnsweredExport(const std::string& path, QuadChar type) : mPath(UniversalPath::FromPlatform(path)) {
        GetExportInfo().SetForeignFileType(type);
    }
    bool AskExportFile(UniversalPath& path, DataExportInfo&, int32_t, bool) override {
        path = mPath;
        return true;
    }
    bool AskExportOrder(OVWindowModel& window, OVExportOptions& options, QuadChar, bool, const OVLayout*,
                        bool) override {
        options.SetPlainFields(LayoutFields(window));
        return true;
    }

private:
    UniversalPath mPath;
};

// Stops every task after a number of checks, as a user pressing Cancel.
class StoppingHandler : public TaskHandler {
public:
    explicit StoppingHandler(int checks) : mChecks(checks) {}
    bool Continue(Task&) override { return --mChecks >= 0; }

private:
    int mChecks;
};

class ImportExportTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    void Set(size_t record, const KTAbstractKey& field, const unistring& text) {
        DBRecord row(*fileUser, keys.table, keys.records[record]);
        DBData value;
        ASSERT_FALSE(value.SetAsText(text).IsError());
        ASSERT_FALSE(row.SetFieldData(field, value).IsError());
        ASSERT_FALSE(row.Commit().IsError());
    }
    // The values of a table occurrence's records, field by field in creation order.
    std::vector<std::vector<unistring>> Values(const KTAbstractKey& occurrence) {
        std::vector<std::vector<unistring>> values;
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(fileUser->FindAll(occurrence, all).IsError());
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(fileUser->GetTableAliasCatalog().GetBaseTableKey(occurrence));
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
            DBCursor cursor(all.get(), offset);
            auto& row = values.emplace_back();
            for (const KTSerialKey<9>& field : fields->GetOrder(KList)) {
                DBData value;
                EXPECT_FALSE(fileUser->GetFieldData(DBFieldSpec(occurrence, field), cursor, value).IsError());
                row.push_back(value.GetAsText());
            }
        }
        return values;
    }
    std::vector<unistring> FieldNames(const KTAbstractKey& occurrence) {
        std::vector<unistring> names;
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(fileUser->GetTableAliasCatalog().GetBaseTableKey(occurrence));
        for (const KTSerialKey<9>& field : fields->GetOrder(KList))
            names.push_back(fields->GetMemberName(field));
        return names;
    }
    std::string Source(const std::string& name, const std::string& bytes) {
        const std::string path = folder.Append(name);
        WriteFile(path, bytes);
        return path;
    }

    OVWindowModel* window{nullptr};
};

// Each format carries line breaks, quotes, tabs, separators, text outside
// ASCII and the basic plane, leading blanks and empty values out and back,
// into a new table made from the file and into the window's own table.
TEST_F(ImportExportTest, EveryFormatBringsTheRecordsBackValueForValue) {
    Set(0, keys.firstName, u"Ada \"the first\"\r\nof two lines");
    Set(0, keys.city, u"  Tab\there, comma");
    Set(1, keys.firstName, u"Br\u00fcno \U0001F600");
    Set(2, keys.city, u"\u65e5\u672c");
    const auto before = Values(keys.occurrence);
    struct Case {
        const char* name;
        QuadChar type;
        std::vector<unistring> newFields;
    };
    const Case cases[] = {
        {"out.csv", OVTranslationData::FTCommaSep, {u"Field1", u"Field2"}},
        {"out.tab", OVTranslationData::FTTabSep, {u"Field1", u"Field2"}},
        {"out.mer", OVTranslationData::FTMerge, {u"First Name", u"City"}},
    };
    uint64_t found = window->GetRowSet()->GetRowCount();
    for (const Case& c : cases) {
        AnsweredExport exporter(folder.Append(c.name), c.type);
        ASSERT_FALSE(exporter.PerformExport(*window).IsError()) << c.name;
        EXPECT_EQ(exporter.GetRecordsExported(), 3);
    }
    for (const Case& c : cases) {
        const std::string path = folder.Append(c.name);
        OVImportManager intoNew(*window);
        ASSERT_FALSE(intoNew.SetupImport(UniversalPath::FromPlatform(path), true, false).IsError());
        ASSERT_FALSE(intoNew.PerformImport(OVTranslationData::FTNone).IsError()) << c.name;
        const KTSerialKey<9> made = intoNew.GetOptions().GetTableAliasKey();
        EXPECT_EQ(FieldNames(made), c.newFields) << c.name;
        EXPECT_EQ(Values(made), before) << c.name;
        EXPECT_EQ(fileUser->GetTableAliasCatalog().GetMemberName(made).substr(0, 3), u"out") << c.name;

        OVImportManager intoSame(*window);
        ASSERT_FALSE(intoSame.SetupImport(UniversalPath::FromPlatform(path), false, false).IsError());
        ASSERT_FALSE(intoSame.PerformImport(OVTranslationData::FTNone).IsError()) << c.name;
        EXPECT_EQ(intoSame.GetRecordsImported(), 3);
        found += 3;
        EXPECT_EQ(window->GetRowSet()->GetRowCount(), found) << c.name;
    }
    // The window's table: its three records, then three copies for each format.
    const auto after = Values(keys.occurrence);
    ASSERT_EQ(after.size(), 12u);
    for (size_t i = 3; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i % 3]) << i;
}

// Rows that cannot be read faithfully are skipped, counted and named by line
// in the log; the others are imported. A UTF-16 file of odd length reports
// its last byte instead of dropping it.
TEST_F(ImportExportTest, BadRowsAreSkippedCountedAndLoggedByLine) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t imported;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"quote.csv", "Ann,Oslo\r\nBen,\"Rome\r\n", 1, {"Line 2: a quoted value is not closed"}},
        {"utf8.csv", "Ann,Oslo\n\xC3\x28,Rome\nCid,Bonn\n", 2, {"Line 2: bytes that are not text"}},
        {"odd.csv", std::string("\xFF\xFE" "A\0,\0B\0\n\0C\0,\0D\0\n\0E", 19), 2,
         {"Line 3: the file ends inside a character (its last byte is left over)"}},
    };
    for (const Case& c : cases) {
        OVImportManager importer(*window);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(Source(c.name, c.bytes)), false, false)
                         .IsError());
        EXPECT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError()) << c.name;
        EXPECT_EQ(importer.GetRecordsImported(), c.imported) << c.name;
        EXPECT_EQ(importer.GetRecordsSkipped(), int64_t(c.logged.size())) << c.name;
        EXPECT_EQ(importer.GetRecordsRead(), importer.GetRecordsImported() + importer.GetRecordsSkipped());
        const std::string log = ReadFileText(importer.GetLogPath().GetPlatformFormat());
        for (const std::string& line : c.logged)
            EXPECT_NE(log.find(line), std::string::npos) << c.name << ": " << log;
    }
}

// Fields made from a file's names: a long name is cut to 100 characters, a
// column without a name gets the default name with its number, and a name
// already taken gets one more "_" in front each time, 99 times at most.
TEST_F(ImportExportTest, NewFieldsAreNamedFromTheColumns) {
    const std::string longName(150, 'n');
    std::string header = longName + ",,Date";
    for (int i = 0; i < 101; ++i)
        header += ",A";
    OVImportManager importer(*window);
    const std::string path = Source("names.mer", header + "\r\n");
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), true, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    const std::vector<unistring> names = FieldNames(importer.GetOptions().GetTableAliasKey());
    ASSERT_EQ(names.size(), 104u);
    EXPECT_EQ(names[0], unistring::FromUTF8(longName.substr(0, 100)));
    EXPECT_EQ(names[1], u"Field2");
    EXPECT_EQ(names[3], u"A");
    EXPECT_EQ(names[4], u"_A");
    EXPECT_EQ(names[102], unistring(99, u'_') + u"A");
    EXPECT_EQ(names[103], u"Field104");
}

// Stopped halfway, the import keeps the records it had made and says so;
// a read-only target refuses before the source is read.
TEST_F(ImportExportTest, AStoppedImportKeepsItsRecordsAndSaysSo) {
    std::string rows;
    for (int i = 0; i < 10; ++i)
        rows += "N" + std::to_string(i) + ",C\n";
    const std::string path = Source("ten.csv", rows);
    StoppingHandler handler(4);
    TaskHandler::SetDefault(&handler);
    OVImportManager importer(*window);
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), false, false).IsError());
    const DBError result = importer.PerformImport(OVTranslationData::FTNone);
    TaskHandler::SetDefault(nullptr);
    EXPECT_EQ(result.GetError(), DBError::kUserCancel);
    EXPECT_TRUE(importer.WasCancelled());
    EXPECT_EQ(importer.GetRecordsImported(), 4);
    EXPECT_EQ(Values(keys.occurrence).size(), 7u);
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), 7u);
    EXPECT_NE(ReadFileText(importer.GetLogPath().GetPlatformFormat()).find("the import was stopped"), std::string::npos);
}

// An export that cannot be written whole leaves the file it would replace as
// it was: a full disk gives 800, a read-only file its error at once.
TEST_F(ImportExportTest, AFailedExportLeavesTheOldFile) {
    const std::string path = Source("old.csv", "kept\r\n");
    for (int i = 0; i < 300; ++i)
        ASSERT_FALSE(window->CreateRow(false, true, false, true).IsError());
    {
        AnsweredExport exporter(path, OVTranslationData::FTCommaSep);
        FileSizeLimit limit(1024);
        EXPECT_EQ(exporter.PerformExport(*window).GetError(), DBError::kDiskFull);
    }
    EXPECT_EQ(ReadFileText(path), "kept\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    AnsweredExport exporter(path, OVTranslationData::FTCommaSep);
    EXPECT_TRUE(exporter.PerformExport(*window).IsError());
    EXPECT_EQ(exporter.GetRecordsExported(), 0);
    EXPECT_EQ(ReadFileText(path), "kept\r\n");
}

} // namespace
