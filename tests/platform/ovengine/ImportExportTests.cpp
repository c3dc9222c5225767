// Records go out to tab, comma and merge files and come back in: into the
// window's table or a new one, bad rows skipped with their lines logged, and
// a stopped import keeping what it had done.
#include "BiffWorkbook.h"
#include "EntrySession.h"
#include "FileSizeLimit.h"
#include "SolutionFixture.h"

#include "basekit/Task.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVExportManager.h"
#include "ovengine/Excel2007FileParser.h"
#include "ovengine/OVImportExcel.h"
#include "ovengine/OVImportHTML.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVXMLSource.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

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

// The export's answers, as a user would give them in the dialogs: the
// layout's fields, the character set, and whether to go ahead when some
// characters are not in it.
class AnsweredExport : public OVExportManager {
public:
    AnsweredExport(const std::string& path, QuadChar type, uint8_t characterSet = OVExportOptions::kUTF8,
                   bool goAhead = true)
        : mPath(UniversalPath::FromPlatform(path)), mCharacterSet(characterSet), mGoAhead(goAhead) {
        GetExportInfo().SetForeignFileType(type);
    }
    bool AskExportFile(UniversalPath& path, DataExportInfo&, int32_t, bool) override {
        path = mPath;
        return true;
    }
    bool AskExportOrder(OVWindowModel& window, OVExportOptions& options, QuadChar, bool, const OVLayout*,
                        bool) override {
        options.SetPlainFields(LayoutFields(window));
        options.SetCharacterSet(mCharacterSet);
        return true;
    }
    bool ConfirmLostCharacters(int64_t count) override {
        told = count;
        return mGoAhead;
    }
    int64_t told{0};

private:
    UniversalPath mPath;
    uint8_t mCharacterSet;
    bool mGoAhead;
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
        {"out.xml", OVTranslationData::FTXMLExport, {u"First Name", u"City"}},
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
    ASSERT_EQ(after.size(), 15u);
    for (size_t i = 3; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i % 3]) << i;
}

// Every field of a layout out to a file and back into the same table: a
// repeating field's values, a related field (the first related record's
// value, which the copy relates to as the original does), a container (its
// file's name: it cannot come back, and the import's log says so), in each
// text format and character set. A character the set cannot hold is told
// before the file is written; the user may keep the old file instead.
TEST_F(ImportExportTest, EveryFieldOfALayoutGoesOutAndComesBack) {
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    KTSerialKey<9> phones, photo;
    ASSERT_FALSE(fields->CreateField(u"Phones", DBField::kDataText, phones).IsError());
    ASSERT_FALSE(DBField(*fields, phones).SetMaxRepetitions(3).IsError());
    ASSERT_FALSE(fields->CreateField(u"Photo", DBField::kDataContainer, photo).IsError());
    KTSerialKey<9> callsTable, calls, who, note;
    ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Calls", callsTable).IsError());
    ASSERT_FALSE(fileUser->GetTableAliasCatalog().CreateTableAlias(u"Calls", callsTable, calls).IsError());
    DBFieldCatalog* callFields = fileUser->GetFieldCatalog(callsTable);
    ASSERT_FALSE(callFields->CreateField(u"Who", DBField::kDataText, who).IsError());
    ASSERT_FALSE(callFields->CreateField(u"Note", DBField::kDataText, note).IsError());
    ASSERT_FALSE(
        fileUser->GetTableAliasCatalog().CreateRelationship(keys.occurrence, keys.firstName, calls, who).IsError());
    for (const auto& [name, text] : {std::pair{u"Ada", u"First call"}, {u"Ada", u"Second call"},
                                     {u"Bruno", u"Zo\u00EB called"}}) {
        DBRecord call(*fileUser, callsTable);
        DBData value;
        ASSERT_FALSE(value.SetAsText(name).IsError());
        ASSERT_FALSE(call.SetFieldData(who, value).IsError());
        ASSERT_FALSE(value.SetAsText(text).IsError());
        ASSERT_FALSE(call.SetFieldData(note, value).IsError());
        ASSERT_FALSE(call.Commit().IsError());
    }
    {
        DBRecord ada(*fileUser, keys.table, keys.records[0]);
        for (uint16_t r = 1; r <= 3; ++r) {
            DBData value;
            ASSERT_FALSE(value.SetAsText(u"555-010" + unistring::FromNumber(r)).IsError());
            ASSERT_FALSE(ada.SetFieldData(phones, value, r).IsError());
        }
        DBBinaryData picture;
        picture.AddStream(QuadChar("PNGf"), {0x89, 'P', 'N', 'G'});
        ASSERT_FALSE(picture.GenerateFNAM(UniversalPath::FromPlatform("/pictures/ada.png"), u"image").IsError());
        DBData value;
        picture.StoreInto(value);
        ASSERT_FALSE(ada.SetFieldData(photo, value).IsError());
        ASSERT_FALSE(ada.Commit().IsError());
    }
    Set(1, keys.city, u"Z\u00FCrich \"Nord\", CH\r\nsecond line");
    Set(2, keys.city, u"Snow \u2603"); // no windows-1252 character
    OVLayout layout(fileUser->GetLayoutCatalog());
    ASSERT_FALSE(layout.Create(u"Everything").IsError());
    layout.SetTableAliasKey(keys.occurrence);
    ASSERT_FALSE(layout.GetPartList().AddPart(LayoutPart::kBodyPart, 300).IsError());
    layout.AddFieldObject(DBFieldSpec(keys.occurrence, keys.firstName), {10, 10, 200, 20});
    layout.AddFieldObject(DBFieldSpec(keys.occurrence, keys.city), {10, 40, 200, 20});
    layout.AddFieldObject(DBFieldSpec(keys.occurrence, phones), {10, 70, 200, 60}).SetRepetitionsShown(3);
    layout.AddFieldObject(DBFieldSpec(keys.occurrence, photo), {220, 10, 100, 100});
    layout.AddFieldObject(DBFieldSpec(calls, note), {10, 140, 200, 20});
    ASSERT_FALSE(layout.Commit().IsError());
    ASSERT_FALSE(window->GotoLayout(layout.GetKey()).IsError());

    // A record's fields as the layout shows them: Phones repetition by repetition.
    const auto shown = [&](uint64_t offset) {
        std::vector<unistring> values;
        const DBCursor cursor(window->GetRowSet(), offset);
        std::unique_ptr<DBRelatedSet> related;
        for (DBFieldSpec field : {DBFieldSpec(keys.occurrence, keys.firstName), DBFieldSpec(keys.occurrence, keys.city),
                                  DBFieldSpec(keys.occurrence, phones, 1), DBFieldSpec(keys.occurrence, phones, 2),
                                  DBFieldSpec(keys.occurrence, phones, 3), DBFieldSpec(keys.occurrence, photo),
                                  DBFieldSpec(calls, note)}) {
            DBData value;
            EXPECT_FALSE(OVExportManager::ReadExportValue(*fileUser, field, cursor, value, related).IsError());
            values.push_back(OVExportManager::ExportText(value));
        }
        return values;
    };
    std::vector<std::vector<unistring>> originals;
    for (uint64_t offset = 1; offset <= 3; ++offset)
        originals.push_back(shown(offset));
    ASSERT_EQ(originals[0], (std::vector<unistring>{u"Ada", u"", u"555-0101", u"555-0102", u"555-0103", u"ada.png",
                                                    u"First call"}));

    struct Case {
        const char* name;
        QuadChar type;
        uint8_t characterSet;
        int64_t lost;
    };
    const Case cases[] = {
        {"all.csv", OVTranslationData::FTCommaSep, OVExportOptions::kUTF8, 0},
        {"all.tab", OVTranslationData::FTTabSep, OVExportOptions::kUTF8, 0},
        {"all.mer", OVTranslationData::FTMerge, OVExportOptions::kUTF8, 0},
        {"western.csv", OVTranslationData::FTCommaSep, OVExportOptions::kWindowsANSI, 1},
        {"western.tab", OVTranslationData::FTTabSep, OVExportOptions::kWindowsANSI, 1},
    };
    for (const Case& c : cases) {
        // Told of a character the set cannot hold, the user keeps the old file.
        if (c.lost > 0) {
            const std::string path = Source(c.name, "old\r\n");
            AnsweredExport refused(path, c.type, c.characterSet, false);
            EXPECT_EQ(refused.PerformExport(*window).GetError(), DBError::kUserCancel) << c.name;
            EXPECT_EQ(refused.told, c.lost) << c.name;
            EXPECT_EQ(ReadFileText(path), "old\r\n") << c.name;
        }
        AnsweredExport exporter(folder.Append(c.name), c.type, c.characterSet);
        ASSERT_FALSE(exporter.PerformExport(*window).IsError()) << c.name;
        EXPECT_EQ(exporter.told, c.lost) << c.name;
        EXPECT_EQ(exporter.GetLostCharacters(), c.lost) << c.name;
    }
    // Each file back into the table: three copies of the three records.
    for (const Case& c : cases) {
        const uint64_t before = window->GetRowSet()->GetRowCount();
        OVImportManager importer(*window);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(folder.Append(c.name)), false, false).IsError());
        ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError()) << c.name;
        EXPECT_EQ(importer.GetRecordsImported(), 3) << c.name;
        ASSERT_EQ(window->GetRowSet()->GetRowCount(), before + 3) << c.name;
        for (uint64_t i = 0; i < 3; ++i) {
            std::vector<unistring> expected = originals[i];
            expected[5].clear(); // the picture stays behind
            // What the set could not hold comes back as its substitute.
            if (c.lost > 0 && i == 2) expected[1] = u"Snow \u001A";
            EXPECT_EQ(shown(before + 1 + i), expected) << c.name << " " << i;
        }
        const std::string log = ReadFileText(importer.GetLogPath().GetPlatformFormat());
        EXPECT_NE(log.find("not imported into Photo: a container field takes no value from a text file"),
                  std::string::npos)
            << c.name << ": " << log;
    }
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
        // A file that is not UTF-8 is read in the Western set (see below);
        // a lone half of a surrogate pair is no text in any.
        {"surrogate.csv", std::string("\xFF\xFE" "A\0,\0B\0\n\0\x00\xDC,\0D\0\n\0E\0,\0F\0\n\0", 26), 2,
         {"Line 2: bytes that are not text"}},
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

// An import whose map the user set as the mapping dialog would: the first
// row taken as names (its fields matched by name) when asked.
class NamedImport : public OVImportManager {
public:
    NamedImport(OVWindowModel& window, bool names) : OVImportManager(window), mNames(names) {}
    DBError RunMappingDialog() override {
        if (!mNames) return DBError();
        GetTranslator()->SetFirstRowIsData(false);
        return ReorderByNameMatching();
    }

private:
    bool mNames;
};

// Files as other programs write them: their first row names the fields (or
// the row is data), in whatever character set, line ends and quoting they
// chose. Each record comes in whole; nothing is skipped.
TEST_F(ImportExportTest, FilesAsOtherProgramsWriteThemComeInWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        bool names;
        std::vector<std::vector<unistring>> records; // First Name, City of each new record
        int32_t characterSet;
    };
    const int32_t utf8 = OVCharacterSet::kUTF8;
    const Case cases[] = {
        {"mark.csv", "\xEF\xBB\xBF" "First Name,City\r\nZo\xC3\xAB,Oslo\r\n", true, {{u"Zo\u00EB", u"Oslo"}}, utf8},
        {"crlf.csv", "First Name,City\r\nAnn,Oslo\r\nBen,Rome\r\n", true, {{u"Ann", u"Oslo"}, {u"Ben", u"Rome"}}, utf8},
        {"quoted.csv", "City,First Name\n\"Oslo, North\",\"Ann\nof two lines\"\n", true,
         {{u"Ann\nof two lines", u"Oslo, North"}}, utf8},
        {"stray.csv", "Ann \"Nan\" Lee,5\" from Rome\n", false, {{u"Ann \"Nan\" Lee", u"5\" from Rome"}}, utf8},
        {"latin1.csv", "First Name,City\nZo\xEB,K\xF8" "benhavn\n", true, {{u"Zo\u00EB", u"K\u00F8benhavn"}},
         OVCharacterSet::kWindowsLatin1},
        {"windows.tab", "First Name\tCity\n\x93" "Ann\x94\t\x8A" "eti\n", true, {{u"\u201CAnn\u201D", u"\u0160eti"}},
         OVCharacterSet::kWindowsLatin1},
        {"lastline.csv", "Ann,Oslo\nBen,Rome\n\n", false, {{u"Ann", u"Oslo"}, {u"Ben", u"Rome"}}, utf8},
        {"header.csv", "First Name,City\r\n", true, {}, utf8},
        // Written with another separator than the name says: the first rows tell which.
        {"semicolon.csv", "First Name;City\r\nAnn;Oslo, North\r\nBen;\"Rome; Old\"\r\n\r\n", true,
         {{u"Ann", u"Oslo, North"}, {u"Ben", u"Rome; Old"}}, utf8},
        {"semicolons inside.csv", "First Name,City\nAnn;Lee,Oslo\nBen,Rome;Old;Town\n", true,
         {{u"Ann;Lee", u"Oslo"}, {u"Ben", u"Rome;Old;Town"}}, utf8},
        {"commas.tab", "First Name,City\nAnn,Oslo\n", true, {{u"Ann", u"Oslo"}}, utf8},
        {"tabs.csv", "First Name\tCity\nAnn, Lee\tOslo; North\n", true, {{u"Ann, Lee", u"Oslo; North"}},
         utf8},
    };
    for (const Case& c : cases) {
        const size_t before = Values(keys.occurrence).size();
        NamedImport importer(*window, c.names);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(Source(c.name, c.bytes)), false, false)
                         .IsError());
        ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError()) << c.name;
        EXPECT_EQ(importer.GetOptions().GetCharacterSet(), c.characterSet) << c.name;
        EXPECT_EQ(importer.GetRecordsSkipped(), 0) << c.name;
        EXPECT_EQ(importer.GetRecordsImported(), int64_t(c.records.size())) << c.name;
        const auto values = Values(keys.occurrence);
        ASSERT_EQ(values.size(), before + c.records.size()) << c.name;
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(values[before + i], c.records[i]) << c.name << " " << i;
    }
}

// A table made from a file takes, for each column, as many repetitions as its
// values have anywhere in the file, and every repetition comes in, in UTF-8
// and in UTF-16 (whose separator unit holds its byte beside a zero).
TEST_F(ImportExportTest, ANewTableKeepsEveryRepetition) {
    const std::string text = "Ann,1\n"
                             "Ben,2\x1D" "3\x1D" "4\n"
                             "Cid,5\x1D" "6\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : text)
        utf16 += std::string{c, '\0'};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"phones.csv", text}, {"phones16.csv", utf16}};
    for (const auto& c : cases) {
        OVImportManager importer(*window);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(Source(c.name, c.bytes)), true, false).IsError());
        ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError()) << c.name;
        const KTSerialKey<9> made = importer.GetOptions().GetTableAliasKey();
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(fileUser->GetTableAliasCatalog().GetBaseTableKey(made));
        ASSERT_NE(fields, nullptr);
        const std::vector<KTSerialKey<9>> keysMade = fields->GetOrder(KList);
        ASSERT_EQ(keysMade.size(), 2u) << c.name;
        EXPECT_EQ(DBField(*fields, keysMade[0]).GetMaxRepetitions(), 1) << c.name;
        EXPECT_EQ(DBField(*fields, keysMade[1]).GetMaxRepetitions(), 3) << c.name;
        RefCountedObjPtr<DBRowSet> all;
        ASSERT_FALSE(fileUser->FindAll(made, all).IsError());
        ASSERT_EQ(all->GetRowCount(), 3u) << c.name;
        std::vector<unistring> ben;
        for (uint16_t r = 1; r <= 3; ++r) {
            DBData value;
            EXPECT_FALSE(
                fileUser->GetFieldData(DBFieldSpec(made, keysMade[1], r), DBCursor(all.get(), 2), value).IsError());
            ben.push_back(value.GetAsText());
        }
        EXPECT_EQ(ben, (std::vector<unistring>{u"2", u"3", u"4"})) << c.name;
    }
}

// The import log names each column whose values stayed out, and why.
TEST_F(ImportExportTest, TheLogSaysWhichColumnsStayedOutAndWhy) {
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    KTSerialKey<9> photo;
    ASSERT_FALSE(fields->CreateField(u"Photo", DBField::kDataContainer, photo).IsError());
    NamedImport importer(*window, true);
    const std::string path = Source("photos.csv", "First Name,Photo\nAnn,ann.jpg\nBen,\n");
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), false, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    EXPECT_EQ(importer.GetRecordsImported(), 2);
    EXPECT_EQ(importer.GetColumnsNotImported(), 1);
    const std::string log = ReadFileText(importer.GetLogPath().GetPlatformFormat());
    EXPECT_NE(log.find("Column 2 was not imported into Photo: a container field takes no value from a text file"),
              std::string::npos)
        << log;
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

// A record deleted since the find keeps its row in a comma file, with no
// values: the rows stay those of the found set, the others' values theirs.
TEST_F(ImportExportTest, ARecordDeletedSinceTheFindIsARowOfNoValues) {
    Set(0, keys.firstName, u"Ada");
    Set(1, keys.firstName, u"Gone");
    Set(2, keys.firstName, u"Cy");
    ASSERT_EQ(window->GetRowSet()->GetRowCount(), 3u);
    ASSERT_FALSE(DBRecord(*fileUser, keys.table, keys.records[1]).Delete().IsError());
    const std::string path = folder.Append("out.csv");
    AnsweredExport exporter(path, OVTranslationData::FTCommaSep);
    ASSERT_FALSE(exporter.PerformExport(*window).IsError());
    EXPECT_EQ(exporter.GetRecordsExported(), 3);
    std::vector<std::string> lines;
    const std::string text = ReadFileText(path);
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_NE(lines[0].find("Ada"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].find_first_not_of(','), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Cy"), std::string::npos) << lines[2];
}

// Formats offered but not built yet are refused with their own errors (which
// the program words), never taken in silence: nothing is written or read. An
// XML source that is not XML at all is refused as malformed, a workbook that
// is no zip archive as damaged.
TEST_F(ImportExportTest, FormatsNotBuiltAreRefusedWithTheirOwnErrors) {
    for (const auto& [name, type, code] :
         {std::tuple{"book.xlsx", OVTranslationData::FTNone, Excel2007FileParser::kRefused},
          {"book.xlsx", OVTranslationData::FTExcel2007, Excel2007FileParser::kRefused},
          {"book.xls", OVTranslationData::FTExcel2003, Excel2007FileParser::kRefused},
          {"data.xml", OVTranslationData::FTXML, int32_t(OVXMLError::kMalformed)}}) {
        OVImportManager importer(*window);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(Source(name, "PK")), false, false).IsError());
        EXPECT_EQ(importer.PerformImport(type).GetError(), code) << name;
        EXPECT_EQ(importer.GetRecordsRead(), 0);
    }
    EXPECT_EQ(Values(keys.occurrence).size(), 3u);
}

// A page's first table is read as tab text: a row a record, header and data
// cells alike, white space made single blanks, a nested table's text part of
// its cell, quotes kept; a page without a table gives nothing.
TEST_F(ImportExportTest, APagesFirstTableIsReadAsTabText) {
    const struct {
        const char* page;
        const char* text;
    } cases[] = {
        {"<html><body><p>Intro</p><table><tr><th>Name</th><th>City</th></tr>"
         "<tr><td> Ada\n  Lovelace </td><td>London</td></tr></table>"
         "<table><tr><td>Second</td></tr></table></body></html>",
         "Name\tCity\r\nAda Lovelace\tLondon\r\n"},
        // Sections, a line break, a quote, an unclosed cell, characters beyond ASCII.
        {"<table><thead><tr><td>A<td>B</thead><tbody><tr><td>x<br>y<td>say \"hi\"</tbody></table>",
         "A\tB\r\nx y\t\"say \"\"hi\"\"\"\r\n"},
        {"<table><tr><td>outer<table><tr><td>inner</td></tr></table></td><td>Zo\xC3\xAB</td></tr></table>",
         "outer inner\tZo\xC3\xAB\r\n"},
        {"<html><body><p>No table here</p></body></html>", ""},
    };
    for (const auto& c : cases) {
        std::string text;
        ASSERT_TRUE(OVImportHTML::TableAsTabText(c.page, text)) << c.page;
        EXPECT_EQ(text, c.text) << c.page;
    }
    // Imported into a new table, the page's rows are its records.
    OVImportManager importer(*window);
    const std::string path = Source("people.html", cases[0].page);
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), true, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    EXPECT_EQ(Values(importer.GetOptions().GetTableAliasKey()),
              (std::vector<std::vector<unistring>>{{u"Name", u"City"}, {u"Ada Lovelace", u"London"}}));
}

// An older .xls workbook: its worksheets are listed by name, the first is
// read unless another is chosen, strings and numbers each as text.
TEST_F(ImportExportTest, AnOlderWorkbooksWorksheetIsReadAsRows) {
    const std::vector<BiffTest::Sheet> sheets = {
        {u"People", {{u"Name", u"Age"}, {u"Ada", 36.0}, {u"Zo\u00EB \"Z\"", 41.5}}},
        {u"Other", {{u"x"}, {u"y", -2.0}}},
    };
    const std::string path = Source("book.xls", BiffTest::XlsFile(sheets));
    std::vector<unistring> names;
    std::string text;
    ASSERT_FALSE(OVImportExcel::ReadWorkbook(UniversalPath::FromPlatform(path), 1, names, &text).IsError());
    EXPECT_EQ(names, (std::vector<unistring>{u"People", u"Other"}));
    EXPECT_EQ(text, "x\t\r\ny\t-2\r\n");

    OVImportManager importer(*window);
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), true, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    EXPECT_EQ(Values(importer.GetOptions().GetTableAliasKey()),
              (std::vector<std::vector<unistring>>{
                  {u"Name", u"Age"}, {u"Ada", u"36"}, {u"Zo\u00EB \"Z\"", u"41.5"}}));
}

} // namespace
