// The script Into New Table leaves behind imports its source again: the
// table's records give way to the source's only once the source is in.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "exchange/import/OVImportManagerUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Quarn::unistring;

// Import makes a table and its script from a file, and Records reads the table back, so a test can
// change the file in between and compare what the script leaves.
class AutoImportScript : public DocWindowFixture {
protected:
    // The table made from the file, its script's key through `script`.
    Quarn::KTSerialKey<9> Import(const std::string& path, Quarn::KTSerialKey<9>& script) {
        // Both answers are queued ahead because the dialogs come up inside PerformAutoImport, and
        // they are used in the order they were queued.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // the automatic-import dialog
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // the summary
        OVImportManagerUI importer(*window);
        importer.GetLinkInfo().sourcePath = Quarn::UniversalPath::FromPlatform(path);
        EXPECT_FALSE(importer.PerformAutoImport().IsError());
        // The import writes the new table's key and the script's name back into the link info, so
        // both are read only after it has run.
        const Quarn::KTSerialKey<9> made = importer.GetLinkInfo().tableAliasKey;
        EXPECT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(importer.GetLinkInfo().scriptName, script));
        return made;
    }
    // Every record of the table, as the texts of its first field.
    std::vector<unistring> Records(const Quarn::KTSerialKey<9>& alias) {
        Quarn::OVFileUser& file = window->GetFileUser();
        // The search runs on the table occurrence, but records and fields belong to the base
        // table, so its key is needed as well.
        const Quarn::KTSerialKey<9> table = file.GetTableAliasCatalog().GetBaseTableKey(alias);
        const Quarn::KTSerialKey<9> field = file.GetFieldCatalog(table)->GetOrder(Quarn::KList).front();
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
        EXPECT_FALSE(file.FindAll(alias, all).IsError());
        std::vector<unistring> values;
        // Row offsets count from 1 up to and including the row count. Without a row set the list
        // stays empty, and the expectation above has then already failed.
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
            Quarn::DBData data;
            (void)Quarn::DBRecord(file, table, all->GetRowKey(offset)).GetFieldData(field, data);
            values.push_back(data.GetAsText());
        }
        return values;
    }

    Testing::TemporaryFolder folder;
};

// The first two cases leave nothing that can be imported, so the old records must survive. The
// last one is the opposite edge: a source with names but no rows does import, and so empties the
// table.
TEST_F(AutoImportScript, TheRecordsGiveWayOnlyToASourceThatImports) {
    const struct {
        const char* what;
        void (*change)(const std::string& path);
        std::vector<unistring> after;
    } cases[] = {
        {"the source gone", [](const std::string& path) { std::filesystem::remove(path); }, {u"Ada", u"Ben"}},
        {"a folder in its place",
         [](const std::string& path) {
             // The file has to go first, since a folder cannot be created under a name that a file
             // still holds.
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         {u"Ada", u"Ben"}},
        {"new rows", [](const std::string& path) { std::ofstream(path) << "Name,Age\nCy,7\nDag,8\nEd,9\n"; },
         {u"Cy", u"Dag", u"Ed"}},
        {"no rows but its names", [](const std::string& path) { std::ofstream(path) << "Name,Age\n"; }, {}},
    };
    int number = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, people1.csv to people4.csv, so a folder or changed
        // rows left by one case cannot reach the next.
        const std::string path = folder.Append("people" + std::to_string(++number) + ".csv");
        // A number under each name: the first row holds the names.
        std::ofstream(path) << "Name,Age\nAda,36\nBen,41\n";
        // The temporary stream above closes at the end of its statement, so the file is complete
        // before the import reads it.
        Quarn::KTSerialKey<9> script;
        const Quarn::KTSerialKey<9> made = Import(path, script);
        ASSERT_EQ(Records(made), (std::vector<unistring>{u"Ada", u"Ben"})) << c.what;
        c.change(path);
        // No answer is queued after this point, so the script has to get through without a
        // prepared one.
        Testing::ScriptedUser::Reset();
        // The call must succeed even when the source is gone: a failed import shows in the records
        // that stay, not as an error of the call.
        EXPECT_FALSE(runtime->CallScript(window, window->GetFileUser(), script, Quarn::DBData()).IsError()) << c.what;
        EXPECT_FALSE(runtime->IsRunning()) << c.what;
        EXPECT_EQ(Records(made), c.after) << c.what;
        // The window shows every record the table holds.
        ASSERT_NE(window->GetRowSet(), nullptr) << c.what;
        EXPECT_EQ(window->GetRowSet()->GetRowCount(), c.after.size()) << c.what;
    }
}

} // namespace
