// An import into a new table gives the table a layout of its own, shows it
// in the window and sums the import up in its dialog.
#include "exchange/import/OVImportManagerUI.h"

#include "FreshFile.h"
#include "exchange/import/ImportDialogs.h"
#include "exchange/import/OVImportMapDialog.h"
#include "main/EnglishModule.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBRowSet.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Quarn;

TEST(NewTableImport, TheNewTableIsShownOnItsOwnLayoutAndTheSummaryCountsTheRows) {
    Testing::ScriptedUser::Reset();
    UseEnglishModule();
    Testing::TemporaryFolder folder;
    std::ofstream(folder.Append("people.mer"), std::ios::binary) << "Name,Town\r\nAda,Oslo\r\n\"Ben,Rome\r\nCid,Bonn\r\n";
    OVSession session;
    DBError error;
    auto* file = CreateFreshFile(session, folder.Append("Fresh.ovp12"));
    ASSERT_NE(file, nullptr);
    OVWindowModel* window = session.OpenWindow(*file, true, false);
    ASSERT_NE(window, nullptr);

    OVImportManagerUI importer(*window);
    ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(folder.Append("people.mer")), true, false).IsError());
    ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());

    const KTSerialKey<9> made = importer.GetOptions().GetTableAliasKey();
    ASSERT_NE(window->GetLayout(), nullptr);
    EXPECT_EQ(window->GetLayout()->GetTableAliasKey(), made);
    EXPECT_EQ(file->GetLayoutCatalog().GetMemberName(window->GetLayoutKey()), u"people");
    std::vector<unistring> placed;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject) placed.push_back(object->GetFieldSpec().GetName(*file));
    EXPECT_EQ(placed, (std::vector<unistring>{u"Name", u"Town"}));
    // The unclosed quote swallows the rest of the file: one record read bad.
    ASSERT_NE(window->GetRowSet(), nullptr);
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), 1u);

    // The mapping dialog showed the new table; the summary counts the rows.
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].shown.id, int(OVImportMapDialog::kTemplate));
    EXPECT_EQ(transcript[1].shown.id, int(CImportSummaryDlog::kTemplate));
    EXPECT_EQ(transcript[1].shown.text, u"Total records read: 2\nRecords imported: 1\nRecords skipped due to errors: 1\n"
                                        u"Import log: \"Import.log\"");
    (void)session.CloseFileUser(error, file);
    Testing::ScriptedUser::Reset();
    ResourceModule::SetCurrent(nullptr);
}

} // namespace
