// The field mapping dialog, its target pop-up and the summary, driven while
// they are up.
#include "EnglishModule.h"
#include "exchange/import/ImportDialogs.h"
#include "exchange/import/OVImportManagerUI.h"
#include "exchange/import/OVImportMapDialog.h"
#include "exchange/import/OVImportTargetTableAliasPopup.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/ScriptedUser.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/DialogControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <fstream>

namespace {

using namespace Quarn;

// A manager whose mapping dialog is handed to the test while it is up; the
// import is then cancelled.
class ProbedImport : public OVImportManagerUI {
public:
    using OVImportManagerUI::OVImportManagerUI;
    std::function<void(OVImportMapDialog&)> probe;
    DBError RunMappingDialog() override {
        OVImportMapDialog dialog(*this, false);
        EXPECT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        probe(dialog);
        dialog.DestroyWindow();
        return DBError(DBError::kUserCancel);
    }
};

class ImportMapDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        UseEnglishModule();
        std::ofstream(mFolder.Append("people.csv"), std::ios::binary) << "Name,Town\r\nAda,Oslo\r\nBen,Rome\r\n";
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        ASSERT_FALSE(mSession
                         .CreateFileUser(error, created, UniversalPath::FromPlatform(mFolder.Append("Fresh.ovp12")),
                                         DBAuthenticationInfo())
                         .IsError());
        mFile = dynamic_cast<OVFileUser*>(created.get());
        ASSERT_NE(mFile, nullptr);
        mWindow = mSession.OpenWindow(*mFile, true, false);
        ASSERT_NE(mWindow, nullptr);
    }
    void TearDown() override {
        DBError error;
        if (mFile) (void)mSession.CloseFileUser(error, mFile);
        Testing::ScriptedUser::Reset();
        Quarn::ResourceModule::SetCurrent(nullptr);
    }
    void Probe(std::function<void(OVImportMapDialog&)> probe) {
        ProbedImport importer(*mWindow);
        importer.probe = std::move(probe);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(mFolder.Append("people.csv")), true, false)
                         .IsError());
        EXPECT_EQ(importer.PerformImport(OVTranslationData::FTNone).GetError(), DBError::kUserCancel);
    }
    size_t TableCount() { return mFile->GetTableCatalog().GetOrder(KList).size(); }

    Testing::TemporaryFolder mFolder;
    OVSession mSession;
    OVFileUser* mFile{nullptr};
    OVWindowModel* mWindow{nullptr};
};

TEST_F(ImportMapDialog, FirstRowNamesBringTheHeaderRowAndTheMatchingArrangement) {
    Probe([&](OVImportMapDialog& dialog) {
        auto* arrange = dynamic_cast<COVPopupCtl*>(dialog.GetDlgItem(OVImportMapDialog::kArrangePopup));
        ASSERT_NE(arrange, nullptr);
        // A comma file's first row is data: no names to match, record 1 shown.
        EXPECT_FALSE(arrange->IsItemEnabled(OVImportMapDialog::kByNames));
        EXPECT_NE(dialog.GetArrangement(), OVImportMapDialog::kByNames);
        EXPECT_EQ(dialog.GetShownRecord(), 1);
        EXPECT_EQ(dialog.GetListData().GetItemText(0, 1), u"Name");

        dialog.SetFirstRowNames(true);
        EXPECT_TRUE(arrange->IsItemEnabled(OVImportMapDialog::kByNames));
        EXPECT_EQ(dialog.GetShownRecord(), 0);
        EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(OVImportMapDialog::kPrevious)->m_hWnd));
        // A text file's count is known once it was read to its end.
        dialog.ShowRecord(1);
        EXPECT_EQ(dialog.GetListData().GetItemText(0, 1), u"Ada");
        EXPECT_EQ(dialog.GetCtlText(OVImportMapDialog::kRecordLabel), u"Record 1 of ?");
        dialog.ShowRecord(2);
        dialog.ShowRecord(3);
        EXPECT_EQ(dialog.GetShownRecord(), 2);
        EXPECT_EQ(dialog.GetCtlText(OVImportMapDialog::kRecordLabel), u"Record 2 of 2");
        EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(OVImportMapDialog::kNext)->m_hWnd));
        dialog.ShowRecord(0);
        EXPECT_EQ(dialog.GetListData().GetItemText(1, 1), u"Town");
        EXPECT_EQ(dialog.GetCtlText(OVImportMapDialog::kRecordLabel), u"Field names");
        // The new table follows the names: its first field is "Name".
        EXPECT_EQ(dialog.GetListData().GetItemText(0, 0), u"Name");
    });
}

TEST_F(ImportMapDialog, TheNewTableItemMakesOneTableAndAnotherChoiceDiscardsIt) {
    const size_t before = TableCount();
    Probe([&](OVImportMapDialog& dialog) {
        OVImportTargetTableAliasPopup* popup = dialog.GetTargetPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->HasNewTableItem());
        EXPECT_TRUE(popup->IsNewTableSelected());
        EXPECT_EQ(TableCount(), before + 1);
        const KTSerialKey<9> made = popup->GetNewTableKey();
        // Chosen again: the same table.
        popup->GetControl().SetSelectedItem(popup->GetNewTableItem());
        dialog.OnTargetChange();
        EXPECT_EQ(popup->GetNewTableKey(), made);
        EXPECT_EQ(TableCount(), before + 1);
        // Outside definition mode only the target and the new table can be chosen.
        for (int32_t item = 1; item < popup->GetNewTableItem(); ++item)
            EXPECT_FALSE(popup->GetControl().IsItemEnabled(item) && !popup->GetControl().IsItemSeparator(item) &&
                         item != popup->GetControl().GetSelectedItem())
                << item;
    });
    // The dialog's end discards the table it made for the pop-up.
    EXPECT_EQ(TableCount(), before);
}

TEST_F(ImportMapDialog, AClickOnOneOfSeveralSelectedRowsSetsThemAll) {
    Probe([&](OVImportMapDialog& dialog) {
        const auto image = [&](int32_t row) { return dialog.GetListData().GetItemImage(row, 2); };
        ASSERT_EQ(image(0), OVImpUserFieldListData::kImportImage);
        ASSERT_EQ(image(1), OVImpUserFieldListData::kImportImage);
        dialog.ClickRow(0);
        EXPECT_EQ(image(0), OVImpUserFieldListData::kSkipImage);
        EXPECT_EQ(dialog.GetArrangement(), OVImportMapDialog::kCustomOrder);
        // Both selected, the second clicked: the first's new kind goes to both.
        dialog.GetListCtrl().SelectItem(0);
        dialog.GetListCtrl().SelectItem(1, true, true);
        dialog.ClickRow(1);
        EXPECT_EQ(image(0), OVImpUserFieldListData::kImportImage);
        EXPECT_EQ(image(1), OVImpUserFieldListData::kImportImage);
        // Rows beyond the source's columns take no click.
        dialog.ClickRow(5);
        EXPECT_EQ(image(5), OVImpUserFieldListData::kSkipImage);
    });
}

// An account without global access gets no new-table item: its import goes
// into the tables there are.
TEST_F(ImportMapDialog, WithoutGlobalAccessThereIsNoNewTableItem) {
    KTSerialKey<9> clerks, clerk;
    ASSERT_FALSE(mFile->GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
    DBPrivileges set(mFile->GetPrivilegesCatalog(), clerks);
    ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kNormalMenusPrivilege | DBPrivileges::kExportPrivilege).IsError());
    ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {}).IsError());
    ASSERT_FALSE(mFile->GetUserAccountCatalog().CreateAccount(u"Clerk", u"", clerks, clerk).IsError());
    DBError error;
    ASSERT_FALSE(mSession.CloseFileUser(error, mFile).IsError());
    RefCountedObjPtr<DBFileUser> opened;
    ASSERT_FALSE(mSession
                     .OpenFileUser(error, opened, UniversalPath::FromPlatform(mFolder.Append("Fresh.ovp12")), nullptr,
                                   DBAuthenticationInfo(u"Clerk", u""), 0)
                     .IsError());
    mFile = dynamic_cast<OVFileUser*>(opened.get());
    ASSERT_NE(mFile, nullptr);
    ASSERT_FALSE(mFile->HasGlobalAccess());
    mWindow = mSession.OpenWindow(*mFile, true, false);
    ASSERT_NE(mWindow, nullptr);
    const size_t before = TableCount();
    Probe([&](OVImportMapDialog& dialog) {
        OVImportTargetTableAliasPopup* popup = dialog.GetTargetPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(popup->HasNewTableItem());
        EXPECT_FALSE(popup->IsNewTableSelected());
    });
    EXPECT_EQ(TableCount(), before);
}

TEST(ImportSummary, AnEmptyNoteAndCountsBeyond32Bits) {
    Testing::ScriptedUser::Reset();
    UseEnglishModule();
    const unistring none;
    CImportSummaryDlog dialog(none, int64_t(1) << 33, 5, 0);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    EXPECT_EQ(dialog.GetMainText(), u"Total records read: 8589934592\nRecords imported: 5\n"
                                    u"Records skipped due to errors: 0\nImport log:<none>");
    dialog.DestroyWindow();
    Quarn::ResourceModule::SetCurrent(nullptr);
}

} // namespace
