// The field mapping dialog, its target pop-up and the summary, driven while
// they are up.
#include "FreshFile.h"
#include "exchange/import/ImportDialogs.h"
#include "exchange/import/OVImportManagerUI.h"
#include "exchange/import/OVImportMapDialog.h"
#include "exchange/import/OVImportTargetTableAliasPopup.h"
#include "main/EnglishModule.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XResource.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <fstream>

namespace {

using namespace Quarn;

// A manager whose mapping dialog is handed to the test while it is up; the
// import is then cancelled.
class ProbedImport : public OVImportManagerUI {
public:
    using OVImportManagerUI::OVImportManagerUI;
    std::function<void(OVImportMapDialog&)> probe;
    bool definition{false};
    // The options as the map found them and as it left them.
    OVImportOptions opened, left;
    bool firstRowWasData{true};
    DBError RunMappingDialog() override {
        opened = GetOptions();
        firstRowWasData = GetTranslator()->FirstRowIsData();
        OVImportMapDialog dialog(*this, definition);
        EXPECT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        probe(dialog);
        dialog.DestroyWindow();
        left = GetOptions();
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
        mFile = CreateFreshFile(mSession, mFolder.Append("Fresh.ovp12"));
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
    void Probe(std::function<void(OVImportMapDialog&)> probe, const std::string& source = "people.csv",
               const KTSerialKey<9>& target = OVImportOptions::KNewTable) {
        ProbedImport importer(*mWindow);
        Probe(importer, std::move(probe), source, target);
    }
    void Probe(ProbedImport& importer, std::function<void(OVImportMapDialog&)> probe, const std::string& source,
               const KTSerialKey<9>& target) {
        importer.probe = std::move(probe);
        const bool newTable = target == OVImportOptions::KNewTable;
        if (!newTable) importer.GetOptions().SetTableAliasKey(target);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(mFolder.Append(source)), newTable, false)
                         .IsError());
        EXPECT_EQ(importer.PerformImport(OVTranslationData::FTNone).GetError(), DBError::kUserCancel);
    }
    size_t TableCount() { return mFile->GetTableCatalog().GetOrder(KList).size(); }
    // A table People (Name, Town) holding one record; its occurrence.
    KTSerialKey<9> MakePeople() {
        KTSerialKey<9> table, occurrence, name, town;
        EXPECT_FALSE(mFile->GetTableCatalog().CreateTable(u"People", table).IsError());
        EXPECT_FALSE(mFile->GetTableAliasCatalog().CreateTableAlias(u"People", table, occurrence).IsError());
        EXPECT_FALSE(mFile->GetFieldCatalog(table)->CreateField(u"Name", DBField::kDataText, name).IsError());
        EXPECT_FALSE(mFile->GetFieldCatalog(table)->CreateField(u"Town", DBField::kDataText, town).IsError());
        DBRecord record(*mFile, table);
        DBData value;
        EXPECT_FALSE(value.SetAsText(u"Cy").IsError());
        EXPECT_FALSE(record.SetFieldData(name, value).IsError());
        EXPECT_FALSE(record.Commit().IsError());
        return occurrence;
    }
    // OK pressed: the dialog stays and says the text (129, id) once.
    static void ExpectRefused(OVImportMapDialog& dialog, int32_t textId) {
        Testing::ScriptedUser::Reset();
        dialog.OnOK();
        EXPECT_FALSE(dialog.IsEnded());
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(transcript.size(), 1u);
        EXPECT_EQ(transcript[0].shown.text, XGetResString(129, textId));
    }
    // The dialog is probed unshown: an item is shown when its own style says so.
    static bool Shown(OVImportMapDialog& dialog, int item) {
        return (::GetWindowLongPtrW(dialog.GetDlgItem(item)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    }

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
        // Matching by names while there are none falls back to the last order.
        dialog.ApplyArrangement(OVImportMapDialog::kByNames);
        dialog.SetFirstRowNames(false);
        EXPECT_FALSE(arrange->IsItemEnabled(OVImportMapDialog::kByNames));
        EXPECT_EQ(dialog.GetArrangement(), OVImportMapDialog::kLastOrder);
        EXPECT_EQ(arrange->GetSelectedItem(), OVImportMapDialog::kLastOrder);
    });
}

// A first row of distinct texts above a number, a date or an empty value
// looks like names: the first-row question comes before the map, naming the
// source, with names proposed.
TEST_F(ImportMapDialog, TheFirstRowQuestionComesWhenTheFirstRowLooksLikeNames) {
    const struct {
        const char* name;
        const char* bytes;
        bool asked;
    } sources[] = {
        {"named.csv", "Name,Town,Age\r\nAda,Oslo,36\r\n", true},
        {"blank.tab", "Name\tTown\r\nAda\t\r\n", true},
        {"dated.csv", "Name,Since\r\nAda,2015-03-12\r\nBen,\r\n", true},
        {"texts.csv", "Name,Town\r\nAda,Oslo\r\n", false},
        {"number.csv", "Name,2020\r\nAda,36\r\n", false},
        {"twice.csv", "Name,NAME\r\nAda,\r\n", false},
        {"empty.csv", "Name,\r\nAda,36\r\n", false},
        {"alone.csv", "Name,Town\r\n", false},
        {"names.mer", "Name,Town\r\nAda,\r\n", false},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        std::ofstream(mFolder.Append(source.name), std::ios::binary) << source.bytes;
        Testing::ScriptedUser::Reset();
        bool mapped = false;
        Probe([&](OVImportMapDialog& dialog) {
            mapped = true;
            // Names taken: record 0 shows them and box 117 says so.
            EXPECT_EQ(dialog.IsDlgButtonChecked(OVImportMapDialog::kFirstRowNames) != 0,
                      source.asked || std::string(source.name).ends_with(".mer"));
            if (source.asked) {
                EXPECT_EQ(dialog.GetShownRecord(), 0);
            }
        }, source.name);
        EXPECT_TRUE(mapped);
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        // The map itself is probed, not shown: the question is all there is.
        ASSERT_EQ(transcript.size(), source.asked ? 1u : 0u);
        if (source.asked) {
            EXPECT_EQ(transcript[0].shown.id, int(CImportFirstRowOptionDlg::kTemplate));
            EXPECT_NE(transcript[0].shown.text.find(unistring::FromUTF8(source.name)), unistring::npos)
                << transcript[0].shown.text.ToUTF8();
        }
    }
}

// The answer decides: data keeps the first row as a record, Cancel ends the
// import before the map.
TEST_F(ImportMapDialog, TheFirstRowAnswerIsTakenAndItsCancelEndsTheImport) {
    std::ofstream(mFolder.Append("named.csv"), std::ios::binary) << "Name,Age\r\nAda,36\r\nBen,41\r\n";
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(104, 0).SetItem(105, 1));
    Probe([&](OVImportMapDialog& dialog) {
        EXPECT_FALSE(dialog.IsDlgButtonChecked(OVImportMapDialog::kFirstRowNames));
        EXPECT_EQ(dialog.GetShownRecord(), 1);
        EXPECT_EQ(dialog.GetListData().GetItemText(0, 1), u"Name");
    }, "named.csv");

    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    bool mapped = false;
    const size_t before = TableCount();
    Probe([&](OVImportMapDialog&) { mapped = true; }, "named.csv");
    EXPECT_FALSE(mapped);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 1u);
    EXPECT_EQ(TableCount(), before);
}

// Another database file of the program's with several tables: pop-up 151
// lists them in place of the source's name, and each choice reads that
// table's fields and records (the new table follows its columns).
TEST_F(ImportMapDialog, TheSourceTablePopupOfADatabaseFileReadsTheChosenTable) {
    std::map<std::u16string, KTSerialKey<9>> occurrences;
    {
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        ASSERT_FALSE(mSession
                         .CreateFileUser(error, created, UniversalPath::FromPlatform(mFolder.Append("Source.ovp12")),
                                         DBAuthenticationInfo())
                         .IsError());
        const struct {
            const char16_t* table;
            std::vector<std::pair<const char16_t*, int32_t>> fields;
            std::vector<std::vector<const char16_t*>> records;
        } tables[] = {
            {u"People", {{u"Name", DBField::kDataText}, {u"Town", DBField::kDataText}}, {{u"Ada", u"Oslo"}, {u"Ben", u"Rome"}}},
            {u"Places",
             {{u"City", DBField::kDataText}, {u"Country", DBField::kDataText}, {u"Founded", DBField::kDataNumber}},
             {{u"Oslo", u"Norway", u"1048"}}},
        };
        for (const auto& made : tables) {
            KTSerialKey<9> table;
            ASSERT_FALSE(created->GetTableCatalog().CreateTable(made.table, table).IsError());
            ASSERT_FALSE(
                created->GetTableAliasCatalog().CreateTableAlias(made.table, table, occurrences[made.table]).IsError());
            std::vector<KTSerialKey<9>> keys(made.fields.size());
            for (size_t i = 0; i < made.fields.size(); ++i)
                ASSERT_FALSE(created->GetFieldCatalog(table)->CreateField(made.fields[i].first, made.fields[i].second, keys[i])
                                 .IsError());
            for (const auto& values : made.records) {
                DBRecord record(*created, table);
                for (size_t i = 0; i < values.size(); ++i) {
                    DBData value;
                    ASSERT_FALSE(value.SetAsText(values[i], made.fields[i].second).IsError());
                    ASSERT_FALSE(record.SetFieldData(keys[i], value).IsError());
                }
                ASSERT_FALSE(record.Commit().IsError());
            }
        }
        ASSERT_FALSE(mSession.CloseFileUser(error, created.get()).IsError());
    }
    const size_t before = TableCount();
    Probe([&](OVImportMapDialog& dialog) {
        OVTableAliasPopup* popup = dialog.GetSourcePopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(Shown(dialog, OVImportMapDialog::kSourceTablePopup));
        EXPECT_FALSE(Shown(dialog, OVImportMapDialog::kSourceName));
        const auto column = [&](int32_t sub) {
            std::vector<unistring> shown;
            for (int32_t row = 0; row < 3; ++row)
                shown.push_back(dialog.GetListData().GetItemText(row, sub));
            return shown;
        };
        const struct {
            const char16_t* table;
            std::vector<unistring> names;
            std::vector<unistring> first;
        } choices[] = {
            {u"Places", {u"City", u"Country", u"Founded"}, {u"Oslo", u"Norway", u"1048"}},
            {u"People", {u"Name", u"Town", u""}, {u"Ada", u"Oslo", u""}},
            {u"Places", {u"City", u"Country", u"Founded"}, {u"Oslo", u"Norway", u"1048"}},
        };
        for (const auto& choice : choices) {
            SCOPED_TRACE(unistring(choice.table).ToUTF8());
            popup->SelectKey(occurrences[choice.table]);
            dialog.OnSourceTableChange();
            KTSerialKey<9> chosen;
            ASSERT_TRUE(popup->GetSelectedKey(chosen));
            EXPECT_EQ(chosen, occurrences[choice.table]);
            // Record 0 is the fields' names; the new table takes them as its fields.
            EXPECT_EQ(dialog.GetShownRecord(), 0);
            EXPECT_EQ(column(1), choice.names);
            EXPECT_EQ(column(0), choice.names);
            dialog.ShowRecord(1);
            EXPECT_EQ(column(1), choice.first);
            EXPECT_EQ(dialog.GetCtlText(OVImportMapDialog::kRecordLabel).substr(0, 9), u"Record 1 ");
        }
    }, "Source.ovp12");
    EXPECT_EQ(TableCount(), before);
}

// The target file read as its own source: one table, so its name shows and
// no pop-up; importing that table into itself is refused and the map stays.
TEST_F(ImportMapDialog, ADatabaseTableIsNotImportedIntoItself) {
    KTSerialKey<9> table, occurrence, field;
    ASSERT_FALSE(mFile->GetTableCatalog().CreateTable(u"People", table).IsError());
    ASSERT_FALSE(mFile->GetTableAliasCatalog().CreateTableAlias(u"People", table, occurrence).IsError());
    ASSERT_FALSE(mFile->GetFieldCatalog(table)->CreateField(u"Name", DBField::kDataText, field).IsError());
    Probe([&](OVImportMapDialog& dialog) {
        EXPECT_FALSE(Shown(dialog, OVImportMapDialog::kSourceTablePopup));
        EXPECT_TRUE(Shown(dialog, OVImportMapDialog::kSourceName));
        EXPECT_EQ(dialog.GetCtlText(OVImportMapDialog::kSourceName), u"Fresh.ovp12");
        Testing::ScriptedUser::Reset();
        dialog.OnOK();
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(transcript.size(), 1u);
        EXPECT_EQ(transcript[0].shown.text, u"A file cannot import records from itself.");
    }, "Fresh.ovp12", occurrence);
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

// A Unicode signature names the character set: the pop-up shows it and
// cannot change it. Without one the two signed sets cannot be chosen, and a
// file that is not UTF-8 is offered in the Western set.
TEST_F(ImportMapDialog, AUnicodeSignatureChoosesTheCharacterSetAndLocksIt) {
    const std::u16string text = u"Name,Town\r\nAda,Oslo\r\n";
    const auto utf16 = [&](bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t c : text) {
            const char low = char(c & 0xFF), high = char(c >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const std::string utf8 = unistring(text).ToUTF8();
    const struct {
        const char* name;
        std::string bytes;
        int32_t set;
        bool signed_;
    } sources[] = {
        {"plain.csv", utf8, OVCharacterSet::kUTF8, false},
        {"utf8.csv", "\xEF\xBB\xBF" + utf8, OVCharacterSet::kUTF8, true},
        {"little.csv", utf16(true), OVCharacterSet::kUTF16LE, true},
        {"big.csv", utf16(false), OVCharacterSet::kUTF16BE, true},
        // Not UTF-8 and unsigned: the Western set is offered, and may be changed.
        {"western.csv", "Name,Town\r\nZo\xEB,Oslo\r\n", OVCharacterSet::kWindowsLatin1, false},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        std::ofstream(mFolder.Append(source.name), std::ios::binary) << source.bytes;
        Probe([&](OVImportMapDialog& dialog) {
            auto* popup = dynamic_cast<COVPopupCtl*>(dialog.GetDlgItem(OVImportMapDialog::kCharSetPopup));
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->GetSelectedItem(), source.set + 1);
            for (int item : {OVImportMapDialog::kCharSetPopup, OVImportMapDialog::kCharSetLabel})
                EXPECT_EQ(bool(::IsWindowEnabled(dialog.GetDlgItem(item)->m_hWnd)), !source.signed_) << item;
            for (int32_t set : {OVCharacterSet::kUTF16LE, OVCharacterSet::kUTF16BE})
                EXPECT_EQ(popup->IsItemEnabled(set + 1), source.signed_) << set;
            // The source is read in its set.
            EXPECT_EQ(dialog.GetListData().GetItemText(1, 1), u"Town");
        }, source.name);
    }
}

// OK needs a column imported into a field, and updating matching records a
// match field; switching back to adding turns match fields into imports.
TEST_F(ImportMapDialog, OkNeedsAnImportedFieldAndMatchingAMatchField) {
    const KTSerialKey<9> people = MakePeople();
    Probe([&](OVImportMapDialog& dialog) {
        const auto image = [&](int32_t row) { return dialog.GetListData().GetItemImage(row, 2); };
        ASSERT_EQ(dialog.GetListData().GetItemText(0, 0), u"Name");
        dialog.ChooseAction(3);
        dialog.ClickRow(0);
        EXPECT_EQ(image(0), OVImpUserFieldListData::kMatchImage);
        dialog.ChooseAction(1);
        EXPECT_EQ(image(0), OVImpUserFieldListData::kImportImage);
        dialog.ChooseAction(3);
        ExpectRefused(dialog, 1193); // 2020: no match field
        dialog.ChooseAction(1);
        dialog.ClickRow(0);
        dialog.ClickRow(1);
        EXPECT_EQ(image(0), OVImpUserFieldListData::kSkipImage);
        EXPECT_EQ(image(1), OVImpUserFieldListData::kSkipImage);
        ExpectRefused(dialog, 1191); // 409: nothing imported
    }, "people.csv", people);
}

// What the target table's access leaves of the action, and what is said.
TEST(ImportAccessRules, TheActionFollowsWhatTheTableAllows) {
    const struct {
        int32_t action;
        bool records, create, edit, noSource;
        int32_t allowed;
        int32_t error;
    } cases[] = {
        {2, false, true, true, false, 1, 0},   // nothing to update: adding
        {2, false, true, true, true, 2, 0},    // a source without columns keeps its action
        {1, false, false, true, false, 1, 723},
        {1, true, false, true, false, 2, 205}, // no creating: an update
        {3, true, false, true, false, 3, 205},
        {1, true, false, false, false, 1, 723},
        {3, true, true, false, false, 1, 725}, // no editing: adding
        {3, true, true, true, false, 3, 0},
    };
    for (const auto& c : cases) {
        const ImportAccess got = ImportAccessRule(c.action, c.records, c.create, c.edit, c.noSource);
        EXPECT_EQ(got.action, c.allowed) << c.action << c.records << c.create << c.edit << c.noSource;
        EXPECT_EQ(got.error, c.error) << c.action << c.records << c.create << c.edit << c.noSource;
    }
}

// Cancel leaves the options and the source as the map found them, whatever
// was changed in it.
TEST_F(ImportMapDialog, CancelPutsTheOptionsBackAsTheyWere) {
    const KTSerialKey<9> people = MakePeople();
    ProbedImport importer(*mWindow);
    Probe(importer, [&](OVImportMapDialog& dialog) {
        dialog.ChooseAction(3);
        dialog.ClickRow(0);
        dialog.SetFirstRowNames(true);
        dialog.ApplyArrangement(OVImportMapDialog::kByType);
        dialog.CheckDlgButton(OVImportMapDialog::kAddRemaining, 1);
        dialog.ChooseAction(3);
        ASSERT_NE(importer.GetOptions().GetFlags(), importer.opened.GetFlags());
        dialog.OnCancel();
        EXPECT_TRUE(dialog.IsEnded());
    }, "people.csv", people);
    EXPECT_EQ(importer.left.GetAction(), importer.opened.GetAction());
    EXPECT_EQ(importer.left.GetFlags(), importer.opened.GetFlags());
    EXPECT_EQ(importer.left.GetCharacterSet(), importer.opened.GetCharacterSet());
    EXPECT_EQ(importer.left.GetTableAliasKey(), importer.opened.GetTableAliasKey());
    const auto entries = [](const OVImportOptions& options) {
        std::vector<std::pair<KTSerialKey<9>, int32_t>> made;
        for (const OVImportFieldMapEntry& entry : options.GetFieldMap())
            made.emplace_back(entry.fieldKey, entry.kind);
        return made;
    };
    EXPECT_EQ(entries(importer.left), entries(importer.opened));
    EXPECT_EQ(importer.GetTranslator()->FirstRowIsData(), importer.firstRowWasData);
}

// While a step is defined every table can be chosen; a new table chosen,
// then another table, then the new one again: one table at a time.
TEST_F(ImportMapDialog, AnotherChoiceDiscardsTheNewTableAndDefinitionOffersEveryTable) {
    const KTSerialKey<9> people = MakePeople();
    const size_t before = TableCount();
    ProbedImport importer(*mWindow);
    importer.definition = true;
    Probe(importer, [&](OVImportMapDialog& dialog) {
        OVImportTargetTableAliasPopup* popup = dialog.GetTargetPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->IsNewTableSelected());
        EXPECT_EQ(TableCount(), before + 1);
        // The other table can be chosen (outside definition mode it cannot).
        int32_t peopleItem = 0;
        for (int32_t item = 1; item < popup->GetNewTableItem(); ++item)
            if (popup->GetControl().GetItemText(item).find(u"People") != unistring::npos) peopleItem = item;
        ASSERT_NE(peopleItem, 0);
        EXPECT_TRUE(popup->GetControl().IsItemEnabled(peopleItem));
        popup->SelectKey(people);
        dialog.OnTargetChange();
        EXPECT_FALSE(popup->IsNewTableSelected());
        EXPECT_EQ(TableCount(), before);
        EXPECT_EQ(dialog.GetListData().GetItemText(0, 0), u"Name");
        popup->GetControl().SetSelectedItem(popup->GetNewTableItem());
        dialog.OnTargetChange();
        EXPECT_TRUE(popup->IsNewTableSelected());
        EXPECT_EQ(TableCount(), before + 1);
        EXPECT_EQ(dialog.GetCtlText(IDOK), XGetResString(129, 551));
    }, "people.csv", OVImportOptions::KNewTable);
    EXPECT_EQ(TableCount(), before);
}

// The last choices write flags 1, 2 and 16; a choice that does not apply is
// disabled, and the repetitions' flag then keeps its value.
TEST(ImportOptions, TheChoicesThatApplyWriteTheirFlags) {
    Testing::ScriptedUser::Reset();
    UseEnglishModule();
    const struct {
        bool autoEnter, repetitions, container;
        uint32_t before;
        bool split, autoEnterBox, containerBox;
        uint32_t after;
    } cases[] = {
        {true, true, true, 0, true, true, true, 1 | 2 | 16},
        {true, true, true, 1 | 2 | 16, false, false, false, 0},
        {true, false, false, 1, false, true, false, 1 | 2},
        {false, false, true, 0, false, false, true, 16},
    };
    for (const auto& c : cases) {
        OVImportOptions options;
        options.SetFlag(c.before, true);
        {
            CImportOptionsDlog dialog(options, c.autoEnter, c.repetitions, c.container);
            ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
            dialog.SendMessage(WM_INITDIALOG, 0, 0);
            const auto enabled = [&](int item) { return bool(::IsWindowEnabled(dialog.GetDlgItem(item)->m_hWnd)); };
            for (int item : {100, 101, 102})
                EXPECT_EQ(enabled(item), c.repetitions) << item;
            EXPECT_EQ(enabled(103), c.autoEnter);
            EXPECT_EQ(enabled(105), c.container);
            EXPECT_EQ(dialog.IsDlgButtonChecked(101) != 0, c.repetitions && (c.before & 1));
            dialog.DestroyWindow();
        }
        // The user sets what is enabled.
        Testing::Answer answer = Testing::Answer::Button(IDOK);
        if (c.repetitions) answer.SetItem(100, c.split ? 0 : 1).SetItem(101, c.split ? 1 : 0);
        if (c.autoEnter) answer.SetItem(103, c.autoEnterBox ? 1 : 0);
        if (c.container) answer.SetItem(105, c.containerBox ? 1 : 0);
        Testing::ScriptedUser::Queue(answer);
        CImportOptionsDlog dialog(options, c.autoEnter, c.repetitions, c.container);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(options.GetFlags(), c.after) << c.before;
    }
    Testing::ScriptedUser::Reset();
    Quarn::ResourceModule::SetCurrent(nullptr);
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
