// Into New Table: a comma or tab file becomes a table of its own, with a
// layout and a script that import it again; a cancel or a failure leaves the
// file as it was.
#include "exchange/import/OVImportManagerUI.h"
#include "exchange/import/OVImportExcelUI.h"

#include "FreshFile.h"
#include "main/EnglishModule.h"

#include "bridgekit/AutoImportInteropWindow.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptTrigger.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <xlsxwriter.h>

namespace {

using namespace Quarn;

class AutoImport : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        UseEnglishModule();
        DBError error;
        file = CreateFreshFile(session, folder.Append("Fresh.ovp12"));
        ASSERT_NE(file, nullptr);
        window = session.OpenWindow(*file, true, false);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        DBError error;
        if (file) (void)session.CloseFileUser(error, file);
        Testing::ScriptedUser::Reset();
        ResourceModule::SetCurrent(nullptr);
    }

    UniversalPath Source(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.Append(name), std::ios::binary) << bytes;
        return UniversalPath::FromPlatform(folder.Append(name));
    }
    DBError Run(const UniversalPath& source) {
        OVImportManagerUI importer(*window);
        importer.GetLinkInfo().sourcePath = source;
        const DBError result = importer.PerformAutoImport();
        made = importer.GetLinkInfo().tableAliasKey;
        return result;
    }
    // What the file holds: its tables, layouts and scripts by name.
    std::vector<unistring> Names(const DBCatalog& catalog) const {
        std::vector<unistring> names;
        for (const KTSerialKey<9>& key : catalog.GetOrder(KList))
            names.push_back(catalog.GetMemberName(key));
        return names;
    }
    std::vector<std::vector<unistring>> Contents() {
        return {Names(file->GetTableCatalog()), Names(file->GetLayoutCatalog()), Names(file->GetScriptCatalog())};
    }
    // The records of the new table, each its fields' texts in order.
    std::vector<std::vector<unistring>> Records() {
        const KTSerialKey<9> table = file->GetTableAliasCatalog().GetBaseTableKey(made);
        DBFieldCatalog* fields = file->GetFieldCatalog(table);
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(file->FindAll(made, all).IsError());
        std::vector<std::vector<unistring>> records;
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
            DBRecord record(*file, table, all->GetRowKey(offset));
            std::vector<unistring> values;
            for (const KTSerialKey<9>& field : fields->GetOrder(KList)) {
                DBData data;
                (void)record.GetFieldData(field, data);
                values.push_back(data.GetAsText());
            }
            records.push_back(values);
        }
        return records;
    }
    std::vector<unistring> FieldNames() {
        return Names(*file->GetFieldCatalog(file->GetTableAliasCatalog().GetBaseTableKey(made)));
    }

    Testing::TemporaryFolder folder;
    OVSession session;
    OVFileUser* file{nullptr};
    OVWindowModel* window{nullptr};
    KTSerialKey<9> made;
};

TEST_F(AutoImport, ACancelledDialogChangesNothing) {
    const auto before = Contents();
    const KTSerialKey<9> layout = window->GetLayoutKey();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(Run(Source("people.csv", "Name,Town\nAda,Oslo\n")).GetError(), 0);
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(window->GetLayoutKey(), layout);
    ASSERT_FALSE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript()[0].shown.id, int(AutoImportInteropWindow::kTemplate));
}

// Fields named from the first row (or Field1... when it is data), every row
// a record, and the names the dialog proposed kept by layout and script.
TEST_F(AutoImport, TheFileBecomesATableWithItsFieldsAndRecords) {
    const struct {
        const char* name;
        const char* bytes;
        bool firstRowNames; // the dialog's check box as the user leaves it
        std::vector<unistring> fields;
        std::vector<std::vector<unistring>> records;
    } cases[] = {
        {"people.csv", "Name,Town\nAda,Oslo\nBen,\"Rome, Lazio\"\n", true, {u"Name", u"Town"},
         {{u"Ada", u"Oslo"}, {u"Ben", u"Rome, Lazio"}}},
        {"towns.tab", "Oslo\t1\nRome\t2\nBonn\t3\n", false, {u"Field1", u"Field2"},
         {{u"Oslo", u"1"}, {u"Rome", u"2"}, {u"Bonn", u"3"}}},
        // Names over data, but the user says the first row is data too.
        {"names.csv", "Name,Town\nAda,Oslo\n", false, {u"Field1", u"Field2"}, {{u"Name", u"Town"}, {u"Ada", u"Oslo"}}},
    };
    for (const auto& c : cases) {
        Testing::Answer answer;
        answer.items = {{AutoImportInteropWindow::kFlagItem, int64_t(c.firstRowNames ? 1 : 0)}};
        answer.forId = AutoImportInteropWindow::kTemplate;
        Testing::ScriptedUser::Queue(answer);
        ASSERT_FALSE(Run(Source(c.name, c.bytes)).IsError()) << c.name;
        EXPECT_EQ(FieldNames(), c.fields) << c.name;
        EXPECT_EQ(Records(), c.records) << c.name;
        EXPECT_EQ(window->GetLayout()->GetTableAliasKey(), made) << c.name;
    }
}

TEST_F(AutoImport, TheScriptImportsAgainOnceAndTheLayoutRunsIt) {
    const UniversalPath source = Source("people.csv", "Name,Town\nAda,Oslo\n");
    ASSERT_FALSE(Run(source).IsError());
    const unistring variable = u"$$ovauto_" + unistring::FromUTF8(std::to_string(made.GetValue()));
    KTSerialKey<9> scriptKey;
    ASSERT_TRUE(file->GetScriptCatalog().GetKeyByName(u"people", scriptKey));
    OVScript script(file->GetScriptCatalog(), scriptKey);
    ASSERT_FALSE(script.Open().IsError());
    // The old records go after the import, and only after one that worked.
    const std::vector<int16_t> steps = {68, 6, 79, 23, 214, 35, 68, 214, 70, 68, 10, 70, 23, 141, 6, 70};
    ASSERT_EQ(script.GetStepCount(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(script.GetStep(i)->step.GetStepID(), steps[i]) << i;
    EXPECT_EQ(script.GetStep(0)->text, variable + u" <> 1");
    EXPECT_EQ(script.GetStep(1)->step.GetLayoutKey(), window->GetLayoutKey());
    EXPECT_TRUE(script.GetStep(5)->step.HasFlag(ScriptStep::kNoDialog));
    EXPECT_EQ(script.GetStep(5)->options.paths, source.GetUserEntryFormat());
    EXPECT_EQ(script.GetStep(6)->text, u"Get ( LastError ) = 0");
    EXPECT_TRUE(script.GetStep(10)->step.HasFlag(ScriptStep::kNoDialog));
    EXPECT_EQ(script.GetStep(13)->options.name, variable);
    EXPECT_EQ(script.GetStep(13)->options.calcs.front(), u"1");
    EXPECT_EQ(script.FindEndIf(0), 15u);

    OVLayout layout(file->GetLayoutCatalog(), window->GetLayoutKey());
    ASSERT_FALSE(layout.Open().IsError());
    EXPECT_EQ(file->GetLayoutCatalog().GetMemberName(window->GetLayoutKey()), u"people");
    const ScriptTrigger* trigger = layout.GetScriptTrigger(101);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->scriptName, u"people");
    const LayoutObject* button = nullptr;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == LayoutObject::kButtonObject) button = object.get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), u"people");
    const ScriptStep* action = GetButtonScriptStep(*button);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetStepID(), ScriptStepID::kPerformScript);
    EXPECT_EQ(action->GetScriptKey(), scriptKey);
    EXPECT_EQ(button->GetBounds().x.Value(), 16);
    EXPECT_EQ(button->GetBounds().y.Value(), 5);
    // The header holds the button with as much room below it as above.
    EXPECT_GE(layout.GetHeaderHeight().Value(), 2 * 5 + button->GetBounds().height.Value());

    // A second import uses a variable of its own.
    ASSERT_FALSE(Run(Source("towns.csv", "Town\nOslo\n")).IsError());
    ASSERT_TRUE(file->GetScriptCatalog().GetKeyByName(u"towns", scriptKey));
    OVScript second(file->GetScriptCatalog(), scriptKey);
    ASSERT_FALSE(second.Open().IsError());
    EXPECT_NE(second.GetStep(0)->text, script.GetStep(0)->text);
}

// The header grows by just what the button lacks, and everything below it
// moves down as far; a header high enough stays as it is.
TEST_F(AutoImport, TheHeaderGrowsByTheMissingHeightAndTheObjectsMoveWithIt) {
    const CoordRect button{16, 5, 80, 21}; // needs a header of 31
    const struct {
        double header; // 0: the layout has none
        double grown;
        std::vector<double> moved; // the tops of objects at 2, 25 and 60
    } cases[] = {
        {40, 40, {2, 25, 60}},
        {31, 31, {2, 25, 60}},
        {20, 31, {2, 36, 71}},
        {0, 31, {33, 56, 91}},
    };
    int number = 0;
    for (const auto& c : cases) {
        OVLayout layout(file->GetLayoutCatalog());
        ASSERT_FALSE(layout.Create(u"Shape " + unistring::FromUTF8(std::to_string(++number))).IsError());
        if (c.header > 0) {
            ASSERT_FALSE(layout.GetPartList().AddPart(LayoutPart::kHeaderPart, c.header).IsError());
        }
        ASSERT_FALSE(layout.GetPartList().AddPart(LayoutPart::kBodyPart, 200).IsError());
        for (double top : {2.0, 25.0, 60.0})
            ASSERT_NE(layout.AddObject(LayoutObject::kRectangleObject, {10, top, 30, 10}), nullptr);
        ASSERT_FALSE(OVImportManagerUI::FitHeaderToButton(layout, button).IsError());
        EXPECT_EQ(layout.GetHeaderHeight().Value(), c.grown) << c.header;
        std::vector<double> tops;
        for (const auto& object : layout.GetObjectStore())
            tops.push_back(object->GetBounds().y.Value());
        EXPECT_EQ(tops, c.moved) << c.header;
        EXPECT_EQ(layout.GetPartList().GetPartHeight(LayoutPart::kBodyPart).Value(), 200) << c.header;
        layout.Abort();
    }
}

// A source that cannot be read, or is no file of rows, leaves no table,
// layout or script behind.
TEST_F(AutoImport, ASourceThatCannotBeImportedLeavesNothingBehind) {
    const auto before = Contents();
    const KTSerialKey<9> layout = window->GetLayoutKey();
    const UniversalPath missing = UniversalPath::FromPlatform(folder.Append("gone.csv"));
    const UniversalPath workbook = Source("book.xlsx", "PK\x03\x04 not read here");
    for (const UniversalPath& source : {missing, workbook}) {
        EXPECT_TRUE(Run(source).IsError()) << source.GetPlatformFormat();
        EXPECT_EQ(Contents(), before) << source.GetPlatformFormat();
        EXPECT_EQ(window->GetLayoutKey(), layout);
    }
}

} // namespace

namespace {

// A workbook: the chooser asks once which sheet, the table is made from it,
// and the script keeps the choice so that its import reads the same sheet.
TEST_F(AutoImport, AWorkbooksChosenSheetIsKeptByTheScript) {
    const std::string path = folder.Append("book.xlsx");
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* first = workbook_add_worksheet(book, "First");
    lxw_worksheet* second = workbook_add_worksheet(book, "Second");
    worksheet_write_string(first, 0, 0, "Wrong", nullptr);
    worksheet_write_string(second, 0, 0, "Town", nullptr);
    worksheet_write_number(second, 0, 1, 1, nullptr);
    worksheet_write_string(second, 1, 0, "Oslo", nullptr);
    worksheet_write_number(second, 1, 1, 2, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // the automatic-import dialog
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(OVExcel2007ChooseWorksheetDlg::kList, int64_t(1)));
    ASSERT_FALSE(Run(UniversalPath::FromPlatform(path)).IsError());
    EXPECT_EQ(Records(), (std::vector<std::vector<unistring>>{{u"Town", u"1"}, {u"Oslo", u"2"}}));
    size_t chooser = 0;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        chooser += entry.shown.id == int(OVExcel2007ChooseWorksheetDlg::kTemplate);
    EXPECT_EQ(chooser, 1u);
    KTSerialKey<9> scriptKey;
    ASSERT_TRUE(file->GetScriptCatalog().GetKeyByName(u"book", scriptKey));
    OVScript script(file->GetScriptCatalog(), scriptKey);
    ASSERT_FALSE(script.Open().IsError());
    EXPECT_EQ(script.GetStep(5)->options.GetValue(OVImportManagerUI::kWorksheetOption), 2);
}

} // namespace
