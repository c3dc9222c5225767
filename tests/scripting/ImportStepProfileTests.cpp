// An Import Records step keeps the source, map and options stated while it is
// defined, and imports as they say when it runs without its dialog: a file
// into the fields its kept map names, a folder with its kept options.
#include "DocWindowFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "exchange/import/ImportDialogs.h"
#include "exchange/import/ImportStepSource.h"
#include "exchange/import/OVImportBatch.h"
#include "exchange/import/OVImportManagerUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportStepProfile.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVTranslationData.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;
namespace Kept = Quarn::ImportStepProfile;

class ImportStepProfile : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ScriptedUser::Reset();
        ShowContactTable();
    }
    void TearDown() override {
        ScriptedUser::Reset();
        DocWindowFixture::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.Append(name), std::ios::binary) << bytes;
        return folder.Append(name);
    }
    Quarn::KTSerialKey<9> Occurrence() {
        Quarn::KTSerialKey<9> alias;
        EXPECT_TRUE(window->GetFileUser().GetTableAliasCatalog().GetKeyByName(u"Contacts", alias));
        return alias;
    }
    Quarn::KTSerialKey<9> Field(const unistring& name) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::KTSerialKey<9> key;
        EXPECT_TRUE(file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(Occurrence()))
                        ->GetKeyByName(name, key));
        return key;
    }
    // The values of the named fields of the contacts whose first field holds the value.
    std::vector<std::vector<unistring>> Contacts(const std::vector<unistring>& fields, const unistring& value) {
        Quarn::OVFileUser& file = window->GetFileUser();
        const Quarn::KTSerialKey<9> table = file.GetTableAliasCatalog().GetBaseTableKey(Occurrence());
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
        EXPECT_FALSE(file.FindAll(Occurrence(), all).IsError());
        std::vector<std::vector<unistring>> found;
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
            Quarn::DBRecord record(file, table, all->GetRowKey(offset));
            std::vector<unistring> values;
            for (const unistring& name : fields) {
                Quarn::DBData data;
                (void)record.GetFieldData(Field(name), data);
                values.push_back(data.GetAsText());
            }
            if (values.front() == value) found.push_back(values);
        }
        return found;
    }
    // Runs a script of the one step without its dialog; the error it left.
    int32_t Run(const Quarn::ScriptStepOptions& options) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        EXPECT_FALSE(script.Create(u"Import " + unistring::FromUTF8(std::to_string(++scripts))).IsError());
        Quarn::ScriptStep step(35);
        step.SetFlags(Quarn::ScriptStep::kNoDialog | Quarn::ScriptStep::kOwnOptions);
        script.AddStep(step, {}, options);
        EXPECT_FALSE(script.Commit().IsError());
        runtime->SetCaptureErrors(true);
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        return runtime->GetLastError();
    }

    static std::string Transcript() {
        std::string all;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            all += ScriptedUser::FormatLine(entry) + "\n";
        return all;
    }

    Testing::TemporaryFolder folder;
    int scripts{0};
};

// The file chosen, its first row answered and its map confirmed: the step
// keeps the file, the answer and the map; a cancel at any of the three
// leaves the step as it was.
TEST_F(ImportStepProfile, AFilesSourceAndMapAreKeptByTheStep) {
    const std::string source = Write("people.csv", "City,First Name,Orders\r\nQuillby,Zephyrine,3\r\n");
    const std::vector<Answer> stated = {
        Answer::Path(source),
        Answer::Button(1).SetItem(CImportFirstRowOptionDlg::kNames, 1),
        Answer::Button(1),
    };
    for (size_t cancelAt = 0; cancelAt <= stated.size(); ++cancelAt) {
        ScriptedUser::Reset();
        for (size_t i = 0; i < stated.size() && i <= cancelAt; ++i)
            ScriptedUser::Queue(i == cancelAt ? Answer::Button(IDCANCEL) : stated[i]);
        Quarn::ScriptStep step(35);
        Quarn::ScriptStepOptions options;
        options.name = u"kept";
        const Quarn::DBError result =
            SpecifyImportSourceForStep(*window, Quarn::OVTranslationData::FTNone, step, options, 0);
        if (cancelAt < stated.size()) {
            EXPECT_EQ(result.GetError(), Quarn::DBError::kUserCancel) << cancelAt << "\n" << Transcript();
            EXPECT_EQ(options.name, u"kept") << cancelAt;
            EXPECT_FALSE(step.HasFlag(Quarn::ScriptStep::kOwnOptions)) << cancelAt;
            continue;
        }
        ASSERT_FALSE(result.IsError()) << result.GetError() << "\n" << Transcript();
        EXPECT_TRUE(step.HasFlag(Quarn::ScriptStep::kOwnOptions));
        EXPECT_EQ(options.paths, Quarn::UniversalPath::FromPlatform(source).GetUserEntryFormat());
        EXPECT_EQ(options.GetValue(OVImportManagerUI::kFirstRowNamesOption), 1);
        Kept::Stored kept;
        ASSERT_TRUE(Kept::Read(options, kept));
        EXPECT_EQ(kept.tableAliasKey, Occurrence());
        EXPECT_EQ(kept.map,
                  (std::vector<Quarn::KTSerialKey<9>>{Field(u"City"), Field(u"First Name"), Field(u"Orders")}));
        EXPECT_EQ(kept.action, Quarn::OVImportOptions::kAddRecords);
    }
}

// Run without its dialog, the step imports into the fields its map names,
// whatever the columns' names: a column the map leaves empty, or whose field
// is gone, takes nothing.
TEST_F(ImportStepProfile, AStepImportsAsItsKeptMapSays) {
    const std::string source = Write("people.csv", "City,First Name\r\nQuillby,Zephyrine\r\n");
    const Quarn::KTSerialKey<9> gone(uint32_t(99999));
    const struct {
        std::vector<Quarn::KTSerialKey<9>> map;
        std::vector<std::vector<unistring>> made; // First Name, Last Name, City of the new contact
    } cases[] = {
        {{Field(u"City"), Field(u"First Name")}, {{u"Zephyrine", u"", u"Quillby"}}},
        {{Field(u"Last Name"), Field(u"First Name")}, {{u"Zephyrine", u"Quillby", u""}}},
        {{gone, Field(u"First Name")}, {{u"Zephyrine", u"", u""}}},
        {{Field(u"City")}, {}},
    };
    for (const auto& c : cases) {
        // The contacts of the run before go, so that each run's own are counted.
        Quarn::ScriptStepOptions options;
        options.paths = unistring::FromUTF8(source);
        options.values[OVImportManagerUI::kFirstRowNamesOption] = 1;
        Kept::Stored stored;
        stored.tableAliasKey = Occurrence();
        stored.map = c.map;
        Kept::Write(stored, options);
        const size_t before = Contacts({u"First Name", u"Last Name", u"City"}, u"Zephyrine").size();
        EXPECT_EQ(Run(options), 0);
        const auto found = Contacts({u"First Name", u"Last Name", u"City"}, u"Zephyrine");
        ASSERT_EQ(found.size(), before + c.made.size());
        if (!c.made.empty()) { EXPECT_EQ(found.back(), c.made.front()); }
    }
}

// A folder stated for a step keeps its options; run without its dialog the
// step reads the folder as they say, and a folder that is gone is the step's
// error with nothing imported.
TEST_F(ImportStepProfile, AFolderIsKeptWithItsOptionsAndReadWithoutAsking) {
    std::filesystem::create_directories(folder.Append("notes/inner"));
    Write("notes/a.txt", "First");
    Write("notes/inner/b.txt", "Second");
    using D = CBatchFileImportOptionsDialog;
    ScriptedUser::Queue(Answer::Button(D::kSpecifyFolder));
    ScriptedUser::Queue(Answer::Path(folder.Append("notes")));
    ScriptedUser::Queue(
        Answer::Button(1).SetItem(D::kEnclosedFolders, 1).SetItem(D::kPicturesRadio, 0).SetItem(D::kTextRadio, 1));
    // The mapping dialog's new-table item: each run makes a table of the folder.
    ScriptedUser::Queue(Answer::Button(1).SetItem(152, 7));
    Quarn::ScriptStep step(35);
    Quarn::ScriptStepOptions options;
    const Quarn::DBError stated =
        SpecifyImportSourceForStep(*window, Quarn::OVTranslationData::FTBatchFile, step, options, 0);
    ASSERT_FALSE(stated.IsError()) << stated.GetError() << "\n" << Transcript();
    Quarn::OVBatchFileProfile profile;
    unistring kept;
    ASSERT_TRUE(Quarn::FolderStepSource::Read(options, profile, kept));
    EXPECT_EQ(kept, Quarn::UniversalPath::FromPlatform(folder.Append("notes")).GetUserEntryFormat());
    EXPECT_TRUE(profile.IsIncludeEnclosedFolders());
    EXPECT_FALSE(profile.IsPictureAndMovieImport());
    Kept::Stored made;
    ASSERT_TRUE(Kept::Read(options, made));
    EXPECT_EQ(made.tableAliasKey, Quarn::OVImportOptions::KNewTable);

    // The file names go to the first names, the texts to the notes.
    Kept::Stored stored;
    stored.tableAliasKey = Occurrence();
    stored.map = {Field(u"Notes"), Field(u"First Name")};
    Kept::Write(stored, options);
    EXPECT_EQ(Run(options), 0);
    EXPECT_EQ(Contacts({u"First Name", u"Notes"}, u"a.txt"), (std::vector<std::vector<unistring>>{{u"a.txt", u"First"}}));
    EXPECT_EQ(Contacts({u"First Name", u"Notes"}, u"b.txt"), (std::vector<std::vector<unistring>>{{u"b.txt", u"Second"}}));

    std::filesystem::remove_all(folder.Append("notes"));
    EXPECT_EQ(Run(options), 100);
    EXPECT_EQ(Contacts({u"First Name"}, u"a.txt").size(), 1u);
}

} // namespace
