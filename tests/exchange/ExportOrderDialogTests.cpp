// The export field order dialog, driven while it is up and through the
// scripted user: what goes into the order, the groups of summary fields,
// the character set and what OK and Cancel leave in the options.
#include "FreshFile.h"
#include "exchange/export/CExportMapDialog.h"
#include "exchange/export/OVExportManagerUI.h"
#include "main/EnglishModule.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XListData.h"
#include "platkit/XResource.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/OVFieldListData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using namespace Quarn;

// People: two texts, a number, two containers and a summary field; the
// layout shows Name, Photo and City in that order.
class ExportOrder : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        DBError error;
        file = CreateFreshFile(session, folder.Append("People.ovp12"));
        ASSERT_NE(file, nullptr);
        ASSERT_FALSE(file->GetTableCatalog().CreateTable(u"People", table).IsError());
        ASSERT_FALSE(file->GetTableAliasCatalog().CreateTableAlias(u"People", table, occurrence).IsError());
        DBFieldCatalog* catalog = file->GetFieldCatalog(table);
        ASSERT_NE(catalog, nullptr);
        const struct {
            const char16_t* name;
            int32_t dataType;
            int32_t fieldType;
        } defs[] = {
            {u"Name", DBField::kDataText, DBField::kFieldTypeData},
            {u"City", DBField::kDataText, DBField::kFieldTypeData},
            {u"Amount", DBField::kDataNumber, DBField::kFieldTypeData},
            {u"Photo", DBField::kDataContainer, DBField::kFieldTypeData},
            {u"Scan", DBField::kDataContainer, DBField::kFieldTypeData},
            {u"Total", DBField::kDataNumber, DBField::kFieldTypeSummary},
        };
        for (const auto& def : defs)
            ASSERT_FALSE(catalog->CreateField(def.name, def.dataType, keys[def.name], def.fieldType).IsError());
        OVLayout layout(file->GetLayoutCatalog());
        ASSERT_FALSE(layout.Create(u"People").IsError());
        layout.SetTableAliasKey(occurrence);
        int32_t top = 10;
        for (const char16_t* name : {u"Name", u"Photo", u"City"})
            layout.AddFieldObject(Spec(name), {10, top += 30, 200, 20});
        ASSERT_FALSE(layout.Commit().IsError());
        const std::vector<std::pair<const char16_t*, const char16_t*>> people = {
            {u"Ada", u"Oslo"}, {u"Ben", u"Oslo"}, {u"Cy", u"Rome"}};
        for (const auto& [name, city] : people) {
            DBRecord record(*file, table);
            DBData value;
            ASSERT_FALSE(value.SetAsText(name).IsError());
            ASSERT_FALSE(record.SetFieldData(keys[u"Name"], value).IsError());
            ASSERT_FALSE(value.SetAsText(city).IsError());
            ASSERT_FALSE(record.SetFieldData(keys[u"City"], value).IsError());
            ASSERT_FALSE(record.Commit().IsError());
        }
        window = session.OpenWindow(*file, true, false);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->GetLayout(), nullptr);
    }
    void TearDown() override {
        DBError error;
        if (file) (void)session.CloseFileUser(error, file);
        Testing::ScriptedUser::Reset();
    }
    DBFieldSpec Spec(const char16_t* name) { return DBFieldSpec(occurrence, keys[name]); }
    // The found set sorted by the fields given (their values as they are).
    void SortBy(std::initializer_list<const char16_t*> names) {
        DBSortSpec sort;
        for (const char16_t* name : names)
            sort.AddEntry(DBSortSpec::Entry(Spec(name)));
        DBRowSet* rows = window->GetRowSet();
        rows->SetRows(rows->GetRows(), sort);
    }
    // The dialog up, handed to the probe; what it ended with, or 0 while it is up.
    int Probe(OVExportOptions& options, QuadChar type, bool definition, bool withLayout,
              const std::function<void(CExportMapDialog&)>& probe) {
        CExportMapDialog dialog(*window, options, type, definition, withLayout ? window->GetLayout() : nullptr, false);
        EXPECT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        probe(dialog);
        const int result = dialog.IsEnded() ? dialog.GetModalResult() : 0;
        // As DoModal does: the result is stored once the window is gone.
        dialog.DestroyWindow();
        if (result == IDOK) dialog.StoreResult();
        return result;
    }
    static int32_t SourceRow(CExportMapDialog& dialog, const char16_t* name) {
        CWinListCtrl& source = dialog.GetPicker().GetSourceCtrl();
        for (int32_t row = 0; row < source.GetItemCount(); ++row)
            if (source.GetModel()->GetItemText(row, 0) == unistring(name)) return row;
        ADD_FAILURE() << "no source row " << unistring(name).ToUTF8();
        return -1;
    }
    static void Pick(CExportMapDialog& dialog, std::initializer_list<const char16_t*> names) {
        CWinListCtrl& source = dialog.GetPicker().GetSourceCtrl();
        source.SelectNone();
        for (const char16_t* name : names)
            source.SelectItem(SourceRow(dialog, name), true, true);
    }
    static std::vector<unistring> Order(CExportMapDialog& dialog) {
        std::vector<unistring> rows;
        for (int32_t row = 0; row < dialog.GetOrderList().GetItemCount(); ++row)
            rows.push_back(dialog.GetOrderList().GetItemText(row, 0));
        return rows;
    }
    std::vector<int> AlertsShown() const {
        std::vector<int> shown;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert) shown.push_back(entry.shown.id);
        return shown;
    }
    size_t AlertCount() const { return AlertsShown().size(); }
    // The alerts' texts, in order.
    static std::vector<unistring> AlertTexts() {
        std::vector<unistring> texts;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert) texts.push_back(entry.shown.text);
        return texts;
    }

    EnglishModule english;
    Testing::TemporaryFolder folder;
    OVSession session;
    OVFileUser* file{nullptr};
    OVWindowModel* window{nullptr};
    KTSerialKey<9> table, occurrence;
    std::map<std::u16string, KTSerialKey<9>> keys;
};

TEST_F(ExportOrder, AnEmptyOrderIsReportedAndTheDialogStays) {
    OVExportOptions options;
    const int result = Probe(options, OVTranslationData::FTCommaSep, false, true, [&](CExportMapDialog& dialog) {
        dialog.PressButton(IDOK);
        EXPECT_FALSE(dialog.IsEnded());
        EXPECT_EQ(AlertTexts(), std::vector<unistring>{XGetResString(129, 1190)}); // 410
        // With a field the same OK ends the dialog.
        Pick(dialog, {u"City"});
        dialog.GetPicker().OnMove();
        dialog.PressButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(options.GetFields().size(), 1u);
    EXPECT_EQ(options.GetFields()[0].field, Spec(u"City"));
}

TEST_F(ExportOrder, MoveClearAndMoveAllFollowTheLayoutAndTheRules) {
    OVExportOptions options;
    Probe(options, OVTranslationData::FTTabSep, false, true, [&](CExportMapDialog& dialog) {
        // The source starts on the layout's fields, in its order.
        EXPECT_EQ(dialog.GetPicker().GetSourceCtrl().GetModel()->GetItemText(0, 0), u"Name");
        // Move All: every field in layout order, all selected; the user is
        // told once that the container's column takes its file's name.
        dialog.GetPicker().OnMoveAll();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Name", u"Photo", u"City"}));
        ASSERT_EQ(AlertTexts().size(), 1u);
        EXPECT_NE(AlertTexts()[0].ToUTF8().find("\"Photo\" takes the names of its files"), std::string::npos);
        EXPECT_EQ(dialog.GetPicker().GetOrderCtrl().GetSelectedCount(), 3);
        // Moved again: nothing twice.
        dialog.GetPicker().OnMoveAll();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Name", u"Photo", u"City"}));
        // Clear keeps a selection at the same place.
        CWinListCtrl& order = dialog.GetPicker().GetOrderCtrl();
        order.SelectNone();
        order.SelectItem(0);
        dialog.GetPicker().OnClear();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Photo", u"City"}));
        EXPECT_TRUE(order.IsItemSelected(0));
        dialog.GetPicker().OnClearAll();
        EXPECT_TRUE(Order(dialog).empty());
    });

    // Two containers at once for a tab file: both go, told once; into a file
    // of the program's own, or into a stored order, without a word.
    struct Case {
        QuadChar type;
        bool definition;
        std::vector<unistring> order;
        size_t alerts;
    };
    const Case cases[] = {
        {OVTranslationData::FTTabSep, false, {u"Photo", u"Scan"}, 1},
        {OVTranslationData::FTOVPro, false, {u"Photo", u"Scan"}, 0},
        {OVTranslationData::FTTabSep, true, {u"Photo", u"Scan"}, 0},
    };
    for (const Case& c : cases) {
        Testing::ScriptedUser::Reset();
        OVExportOptions fresh;
        Probe(fresh, c.type, c.definition, false, [&](CExportMapDialog& dialog) {
            Pick(dialog, {u"Photo", u"Scan"});
            dialog.GetPicker().OnMove();
            EXPECT_EQ(Order(dialog), c.order) << c.definition;
        });
        EXPECT_EQ(AlertCount(), c.alerts) << c.definition;
    }
}

TEST_F(ExportOrder, FieldsTheLayoutsRecordsHideAreRefused) {
    OVLayout* layout = const_cast<OVLayout*>(window->GetLayout());
    layout->SetAccess({kModifyAccess, kNoAccess});
    OVExportOptions options;
    Probe(options, OVTranslationData::FTCommaSep, false, false, [&](CExportMapDialog& dialog) {
        Pick(dialog, {u"Name", u"City"});
        dialog.GetPicker().OnMove();
        EXPECT_TRUE(Order(dialog).empty());
    });
    EXPECT_EQ(AlertCount(), 1u);
    layout->SetAccess({kModifyAccess, kModifyAccess});
}

TEST_F(ExportOrder, ASummaryGoesOncePlainAndOncePerCheckedGroup) {
    SortBy({u"City", u"Name"});
    OVExportOptions options;
    options.AddGroupByFieldSpec(Spec(u"City"), true);
    options.AddGroupByFieldSpec(Spec(u"Name"), true);
    const int result = Probe(options, OVTranslationData::FTCommaSep, false, false, [&](CExportMapDialog& dialog) {
        OVUserFieldListData& groups = dialog.GetGroupByList();
        ASSERT_EQ(groups.GetFieldSpecCount(), 2);
        EXPECT_TRUE(groups.GetCheck(0));
        EXPECT_TRUE(groups.GetCheck(1));
        Pick(dialog, {u"Total"});
        dialog.GetPicker().OnMove();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Total", u"Total by City", u"Total by Name"}));
        Pick(dialog, {u"Total"});
        dialog.GetPicker().OnMove();
        EXPECT_EQ(dialog.GetOrderList().GetItemCount(), 3);
        // Unchecked: its rows go, and checking it again does not bring them back.
        groups.SetCheck(0, false);
        dialog.PruneUncheckedGroups();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Total", u"Total by Name"}));
        groups.SetCheck(0, true);
        dialog.PruneUncheckedGroups();
        EXPECT_EQ(dialog.GetOrderList().GetItemCount(), 2);
        groups.SetCheck(0, false);
        dialog.PressButton(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(options.GetFields().size(), 2u);
    EXPECT_EQ(options.GetFields()[1], (ExportField{Spec(u"Total"), Spec(u"Name")}));
    ASSERT_EQ(options.GetGroupBy().size(), 2u);
    EXPECT_FALSE(options.GroupByFieldSpecExists(Spec(u"City")));
    EXPECT_TRUE(options.GroupByFieldSpecExists(Spec(u"Name")));
}

TEST_F(ExportOrder, AnUnsortedFoundSetShowsItsMessageAndStoresNoGroups) {
    OVExportOptions options;
    options.AddGroupByFieldSpec(Spec(u"City"), true);
    options.SetPlainFields({Spec(u"Name")});
    const int result = Probe(options, OVTranslationData::FTCommaSep, false, false, [&](CExportMapDialog& dialog) {
        EXPECT_TRUE(dialog.IsShowingUnsortedMessage());
        EXPECT_EQ(dialog.GetGroupByCtrl().GetItemCount(), 1);
        EXPECT_EQ(dialog.GetGroupByCtrl().GetModel()->GetItemText(0, 0),
                  u"The records are not sorted: sort them to group the export.");
        // A summary moved now has no group to go by.
        Pick(dialog, {u"Total"});
        dialog.GetPicker().OnMove();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Name", u"Total"}));
        dialog.PressButton(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(options.GetGroupBy().empty());
}

TEST_F(ExportOrder, TheCharacterSetFollowsTheFormat) {
    struct Case {
        QuadChar type;
        uint8_t stored;
        int32_t entry;
        uint8_t written;
        bool enabled;
    };
    const Case cases[] = {
        // A code the format does not offer falls back to its entry.
        {OVTranslationData::FTMerge, 3, 0, 0, true},
        // From entry 7 on the code is one more: 10 shows as entry 9 and stays 10.
        {OVTranslationData::FTTabSep, 10, 9, 10, true},
        {OVTranslationData::FTCommaSep, 4, 4, 4, true},
        {OVTranslationData::FTHTML, 1, 0, 0, true},
        {OVTranslationData::FTDBase, 0, 1, 1, true},
        {OVTranslationData::FTExcel2007Export, 4, 3, 3, false},
        {OVTranslationData::FTXMLExport, 0, 4, 4, false},
        {OVTranslationData::FTOVPro, 10, 3, 3, false},
    };
    for (const Case& c : cases) {
        OVExportOptions options;
        options.SetPlainFields({Spec(u"Name")});
        options.SetCharacterSet(c.stored);
        const int result = Probe(options, c.type, false, false, [&](CExportMapDialog& dialog) {
            EXPECT_EQ(dialog.GetSelectedCharacterSetEntry(), c.entry) << int(c.stored);
            EXPECT_EQ(bool(::IsWindowEnabled(dialog.GetDlgItem(CExportMapDialog::kCharacterSetPopup)->m_hWnd)),
                      c.enabled);
            dialog.PressButton(IDOK);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(options.GetCharacterSet(), c.written) << int(c.stored);
    }
    // A new export's text file is UTF-8; what the user picks while the
    // dialog stands is what the file is written in.
    struct Pick {
        QuadChar type;
        int32_t position; // 1-based in the pop-up; 0 leaves it as shown
        uint8_t written;
    };
    const Pick picks[] = {
        {OVTranslationData::FTCommaSep, 0, OVExportOptions::kUTF8},
        {OVTranslationData::FTTabSep, 0, OVExportOptions::kUTF8},
        {OVTranslationData::FTCommaSep, 1, OVExportOptions::kWindowsANSI},
        {OVTranslationData::FTTabSep, 4, OVExportOptions::kUnicode},
    };
    for (const Pick& pick : picks) {
        OVExportOptions fresh;
        fresh.SetPlainFields({Spec(u"Name")});
        Probe(fresh, pick.type, false, false, [&](CExportMapDialog& dialog) {
            auto* popup = dynamic_cast<COVPopupCtl*>(dialog.GetDlgItem(CExportMapDialog::kCharacterSetPopup));
            ASSERT_NE(popup, nullptr);
            if (pick.position) popup->SetSelectedItem(pick.position);
            dialog.PressButton(IDOK);
        });
        EXPECT_EQ(fresh.GetCharacterSet(), pick.written) << pick.position;
    }
    // A dBase file is never formatted.
    OVExportOptions options;
    options.SetPlainFields({Spec(u"Name")});
    Probe(options, OVTranslationData::FTDBase, false, false, [&](CExportMapDialog& dialog) {
        EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(CExportMapDialog::kFormatBox)->m_hWnd));
        EXPECT_EQ(dialog.IsDlgButtonChecked(CExportMapDialog::kFormatBox), 0);
        dialog.PressButton(IDOK);
    });
    EXPECT_FALSE(options.GetFormatting());
}

TEST_F(ExportOrder, CancelLeavesTheOptionsAsTheyWere) {
    OVExportOptions options;
    options.SetPlainFields({Spec(u"Name")});
    options.SetCharacterSet(OVExportOptions::kUTF8);
    const int result = Probe(options, OVTranslationData::FTCommaSep, false, false, [&](CExportMapDialog& dialog) {
        dialog.CheckDlgButton(CExportMapDialog::kFormatBox, 0);
        auto* popup = dynamic_cast<COVPopupCtl*>(dialog.GetDlgItem(CExportMapDialog::kCharacterSetPopup));
        ASSERT_NE(popup, nullptr);
        popup->SetSelectedItem(9); // entry 9: code 10
        dialog.GetPicker().OnMoveAll();
        dialog.PressButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(options.GetFields().size(), 1u);
    EXPECT_TRUE(options.GetFormatting());
    EXPECT_EQ(options.GetCharacterSet(), OVExportOptions::kUTF8);
}

TEST_F(ExportOrder, AStoredOrderChoosesItsGroupsByHand) {
    OVExportOptions options;
    options.SetPlainFields({Spec(u"Name"), Spec(u"Photo")});
    const int result = Probe(options, OVTranslationData::FTCommaSep, true, false, [&](CExportMapDialog& dialog) {
        // A container has no place in a comma file's stored order.
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Name"}));
        EXPECT_EQ(dialog.GetCtlText(IDOK), u"OK");
        // A summary and a container cannot group: one alert for both; City can.
        Pick(dialog, {u"City", u"Total", u"Scan"});
        dialog.AddToGroupBy();
        EXPECT_EQ(AlertCount(), 1u);
        ASSERT_EQ(dialog.GetGroupByList().GetFieldSpecCount(), 1);
        EXPECT_EQ(dialog.GetPicker().GetSourceCtrl().GetSelectedCount(), 0);
        // Every group counts for a summary while an order is stored.
        Pick(dialog, {u"Total"});
        dialog.GetPicker().OnMove();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Name", u"Total", u"Total by City"}));
        // Removing the group takes its summary rows.
        dialog.GetGroupByCtrl().SelectItem(0);
        dialog.RemoveFromGroupBy();
        EXPECT_EQ(Order(dialog), (std::vector<unistring>{u"Name", u"Total"}));
        EXPECT_EQ(dialog.GetGroupByList().GetFieldSpecCount(), 0);
        Pick(dialog, {u"City"});
        dialog.AddToGroupBy();
        dialog.PressButton(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(options.GetGroupBy().size(), 1u);
    EXPECT_TRUE(options.GroupByFieldSpecExists(Spec(u"City")));
}

// Export Records: the fields chosen, in the order chosen, and the order kept
// for the file's next export.
TEST_F(ExportOrder, AnExportWritesTheChosenFieldsInTheChosenOrder) {
    const auto exportOnce = [&](const std::string& name, int row) {
        Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append(name)));
        Testing::ScriptedUser::Queue(
            Testing::Answer::Button(CExpFieldListPicker::kMove).SetItem(CExpFieldListPicker::kSourceList, row));
        OVExportManagerUI exporter;
        return exporter.PerformExport(*window);
    };
    // The layout shows Name, Photo, City: City first, then Name.
    ASSERT_FALSE(exportOnce("first.csv", 2).IsError());
    ASSERT_FALSE(exportOnce("second.csv", 0).IsError());
    std::ifstream in(folder.Append("second.csv"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // UTF-8, a new export's set, with its mark.
    EXPECT_EQ(text, "\xEF\xBB\xBF" "Oslo,Ada\r\nOslo,Ben\r\nRome,Cy\r\n");
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

// Characters the chosen set cannot hold are counted and told before the file
// is written: Cancel keeps the old file, OK writes each as the set's substitute.
TEST_F(ExportOrder, CharactersTheSetCannotHoldAreToldAndMayStopTheExport) {
    {
        DBRecord first(*file, table, window->GetRowSet()->GetRowKey(1));
        DBData value;
        ASSERT_FALSE(value.SetAsText(u"Zo\u00EB \u2603 \u2605").IsError());
        ASSERT_FALSE(first.SetFieldData(keys[u"Name"], value).IsError());
        ASSERT_FALSE(first.Commit().IsError());
    }
    OVExportOptions& options = file->GetExportOptions(window->GetRowSet()->GetTableAliasKey());
    options.SetPlainFields({Spec(u"Name")});
    options.SetCharacterSet(OVExportOptions::kWindowsANSI);
    const std::string path = folder.Append("western.csv");
    std::ofstream(path, std::ios::binary) << "old\r\n";
    for (const int button : {2, 1}) {
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(Testing::Answer::Path(path));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // replace the old file
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(button));
        OVExportManagerUI exporter;
        const DBError result = exporter.PerformExport(*window);
        EXPECT_EQ(result.GetError(), button == 2 ? DBError::kUserCancel : 0);
        ASSERT_EQ(AlertTexts().size(), 2u);
        EXPECT_EQ(AlertTexts()[1].ToUTF8().substr(0, 2), "2 ") << AlertTexts()[1].ToUTF8();
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, button == 2 ? "old\r\n" : "Zo\xEB \x1A \x1A\r\nBen\r\nCy\r\n");
    }
}

// Grouped by City, a summary is written on each group's first record only.
TEST_F(ExportOrder, ASummaryByGroupIsWrittenOncePerGroup) {
    SortBy({u"City"});
    OVExportOptions& options = file->GetExportOptions(window->GetRowSet()->GetTableAliasKey());
    options.SetPlainFields({Spec(u"Name")});
    options.GetFields().push_back({Spec(u"City"), Spec(u"City")});
    options.AddGroupByFieldSpec(Spec(u"City"), true);
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append("grouped.csv")));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
    OVExportManagerUI exporter;
    ASSERT_FALSE(exporter.PerformExport(*window).IsError());
    std::ifstream in(folder.Append("grouped.csv"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "\xEF\xBB\xBF" "Ada,Oslo\r\nBen,\r\nCy,Rome\r\n");
}

} // namespace
