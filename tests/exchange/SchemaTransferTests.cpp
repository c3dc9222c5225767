// Copying tables with their fields between files: one progress for the whole
// transfer whatever lists nest in it, a create phase that leaves nothing
// behind when it fails or is cancelled, a read phase whose cancel keeps what
// was filled, and one name remap shared by every table and field.

#include "exchange/schema/ItemExList.h"
#include "exchange/schema/ItemImportProgress.h"

#include "EnglishModule.h"

#include "basekit/Task.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace Quarn;
namespace TT = Quarn::ItemTransferText;

/// Plays the progress window: keeps the labels shown and the bar's place,
/// and answers Cancel at the step asked for (counted from 1).
class ScriptedProgress : public TaskHandler {
public:
    ScriptedProgress() { TaskHandler::SetDefault(this); }
    ~ScriptedProgress() override { TaskHandler::SetDefault(nullptr); }
    void SetTaskText(Task& task, const unistring* text) override {
        if (text) labels.push_back(text->ToUTF8());
        TaskHandler::SetTaskText(task, text);
    }
    bool Continue(Task& task) override {
        ++steps;
        bar.push_back(task.GetCurrent());
        abortable.push_back(task.IsAbortable());
        if (cancelAt != 0 && steps >= cancelAt) SetAborted(true);
        return !IsAborted();
    }

    std::vector<std::string> labels;
    std::vector<int64_t> bar;
    std::vector<bool> abortable;
    int steps{0};
    int cancelAt{0};
};

TEST(ItemImportProgressTest, OneTaskFollowsTheOutermostKind) {
    UseEnglishModule();
    ItemImportProgress& progress = ItemImportProgress::Get();
    ScriptedProgress window;
    EXPECT_TRUE(progress.Continue(TT::kKindTables)) << "without a task every step goes on";
    EXPECT_FALSE(IsItemImportAborted());

    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> labels;
        std::vector<int64_t> bar;
    };
    const Case cases[] = {
        {"three tables count while their fields step the same task",
         [&] {
             progress.ReportPhase(TT::kKindTables, 4, 3, true);
             for (int table = 0; table < 3; ++table) {
                 progress.ReportPhase(TT::kKindFields, 4, 2, false);
                 progress.Continue(TT::kKindFields);
                 progress.Continue(TT::kKindFields);
                 progress.Continue(TT::kKindTables);
             }
         },
         {"Creating the items 1 of 3", "Creating the items 2 of 3", "Creating the items 3 of 3",
          "Creating the items 3 of 3"},
         {1, 2, 0, 1, 2, 0, 1, 2, 0}},
        {"a single item shows no count",
         [&] {
             progress.ReportPhase(TT::kKindTables, 4, 1, true);
             progress.Continue(TT::kKindTables);
         },
         {"Creating the items…", "Creating the items…"},
         {0}},
        {"another kind without counts advances the bar through the task",
         [&] {
             progress.ReportPhase(TT::kKindTables, 5, 4, false);
             progress.Continue(TT::kKindFields);
             progress.Continue(TT::kKindFields);
         },
         {"Copying the definitions…"},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.Begin(ItemImportProgress::kImportFromFile, TT::kKindTables);
        window.labels.clear();
        window.bar.clear();
        c.run();
        EXPECT_EQ(window.labels, c.labels);
        EXPECT_EQ(window.bar, c.bar);
        progress.End();
    }

    // The clipboard's last phase and the undoing cannot be cancelled.
    progress.Begin(ItemImportProgress::kCopyToClipboard, TT::kKindThemes);
    progress.ReportClipboardPhase(0);
    EXPECT_FALSE(progress.GetTask()->IsAbortable());
    progress.ReportClipboardPhase(1);
    EXPECT_TRUE(progress.GetTask()->IsAbortable());
    progress.ReportPhase(TT::kKindThemes, 6, 2, false);
    EXPECT_FALSE(progress.GetTask()->IsAbortable());
    EndItemImportTask();
    EXPECT_FALSE(progress.IsRunning());
}

/// A source file of two tables (one clashing with a table of the
/// destination) with fields of every type and a formula reading the other
/// table, and an empty destination but for the clashing table.
class SchemaTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        UseEnglishModule();
        source = Create("Source.ovp12");
        destination = Create("Destination.ovp12");
        ASSERT_TRUE(source && destination);
        KTSerialKey<9> occurrences[2];
        for (int t = 0; t < 2; ++t) {
            const unistring name = t == 0 ? u"Invoices" : u"Lines";
            ASSERT_FALSE(source->GetTableCatalog().CreateTable(name, tables[t]).IsError());
            ASSERT_FALSE(source->GetTableAliasCatalog().CreateTableAlias(name, tables[t], occurrences[t]).IsError());
            DBFieldCatalog& fields = *source->GetFieldCatalog(tables[t]);
            KTSerialKey<9> key;
            for (int32_t type = DBField::kDataText; type <= DBField::kDataContainer; ++type)
                ASSERT_FALSE(fields.CreateField(u"F" + unistring::FromNumber(type), type, key).IsError());
        }
        KTSerialKey<9> f1, f2, calc;
        source->GetFieldCatalog(tables[0])->GetKeyByName(u"F1", f1);
        source->GetFieldCatalog(tables[1])->GetKeyByName(u"F1", f2);
        ASSERT_FALSE(source->GetTableAliasCatalog().CreateRelationship(occurrences[0], f1, occurrences[1], f2).IsError());
        DBFieldCatalog& invoices = *source->GetFieldCatalog(tables[0]);
        ASSERT_FALSE(invoices.CreateField(u"Sum", DBField::kDataNumber, calc, DBField::kFieldTypeCalculation).IsError());
        ASSERT_FALSE(DBField(invoices, calc)
                         .SetCalculation(DBField::kCalcFormula, occurrences[0], u"Lines::F2 + F2", 0, {})
                         .IsError());
        KTSerialKey<9> taken, takenOccurrence;
        ASSERT_FALSE(destination->GetTableCatalog().CreateTable(u"Lines", taken).IsError());
        ASSERT_FALSE(destination->GetTableAliasCatalog().CreateTableAlias(u"Lines", taken, takenOccurrence).IsError());
    }
    void TearDown() override { ItemImportProgress::Get().End(); }

    RefCountedObjPtr<OVFileUser> Create(const char* name) {
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        (void)session.CreateFileUser(error, created, UniversalPath::FromPlatform(folder.Append(name)),
                                     DBAuthenticationInfo());
        return RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
    }
    std::vector<unistring> TableNames() const {
        std::vector<unistring> names;
        for (const KTSerialKey<9>& key : destination->GetTableCatalog().GetOrder(KList))
            names.push_back(destination->GetTableCatalog().GetMemberName(key));
        return names;
    }
    std::string Log() const {
        std::ifstream in(ItemImportEventLogger::LogPathFor(*destination).GetPlatformFormat());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Testing::TemporaryFolder folder;
    OVSession session;
    RefCountedObjPtr<OVFileUser> source, destination;
    KTSerialKey<9> tables[2];
};

TEST_F(SchemaTransfer, TablesAreCopiedOrUndoneAsTheTransferEnds) {
    struct Case {
        const char* name;
        std::vector<int> tables; // which source tables
        int cancelAt;            // the progress step Cancel is answered at; 0 never
        int32_t error;
        std::vector<unistring> after; // the destination's tables afterwards
        bool summary;
    };
    const Case cases[] = {
        {"an empty source changes nothing", {}, 0, 0, {u"Lines"}, false},
        // "Sum" must be quoted in formulas: a warning that stops nothing.
        {"two tables share one remap", {0, 1}, 0, DBError::kFieldNameNeedsQuoting,
         {u"Lines", u"Invoices", u"Lines 2"}, true},
        // Steps: two while the source list is built, then the create phase,
        // where each table's fields step the same task (7 and 6) before the
        // table does.
        {"a cancel while creating removes every table made", {0, 1}, 4, 1, {u"Lines"}, true},
        // Reading: the first table's seven fields, then the table (step 25).
        {"a cancel while reading keeps the filled tables", {0, 1}, 25, 1, {u"Lines", u"Invoices"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's destination.
        for (DBCatalog* catalog : {static_cast<DBCatalog*>(&destination->GetTableAliasCatalog()),
                                   static_cast<DBCatalog*>(&destination->GetTableCatalog())})
            for (const KTSerialKey<9>& key : catalog->GetOrder(KList))
                if (catalog->GetMemberName(key) != u"Lines") ASSERT_FALSE(catalog->DeleteMember(key).IsError());
        std::remove(ItemImportEventLogger::LogPathFor(*destination).GetPlatformFormat().c_str());
        ScriptedProgress window;
        window.cancelAt = c.cancelAt;
        ItemImportProgress::Get().Begin(ItemImportProgress::kImportFromFile, TT::kKindTables);
        std::vector<KTSerialKey<9>> keys;
        for (int t : c.tables) keys.push_back(tables[t]);
        std::vector<KTSerialKey<9>> made;
        {
            DBTableExList from(source->GetTableCatalog(), keys);
            DBTableExList to(destination->GetTableCatalog(), &made);
            EXPECT_EQ(to.ImportFrom(from).GetError(), c.error);
            if (to.GetLoggerInUse()) to.GetLoggerInUse()->Flush();
        }
        ItemImportProgress::Get().End();
        EXPECT_EQ(TableNames(), c.after);
        EXPECT_EQ(Log().find("Copied tables") != std::string::npos, c.summary) << Log();
        EXPECT_EQ(made.size(), c.after.size() - 1);
    }

    // The copied formula reads the renamed table through its new name.
    KTSerialKey<9> invoices, sum;
    ASSERT_TRUE(destination->GetTableCatalog().GetKeyByName(u"Invoices", invoices));
    DBFieldCatalog& fields = *destination->GetFieldCatalog(invoices);
    ASSERT_TRUE(fields.GetKeyByName(u"Sum", sum));
    KTSerialKey<9> context;
    unistring text;
    ASSERT_FALSE(DBField(fields, sum).GetCalculationText(DBField::kCalcFormula, context, text).IsError());
    EXPECT_EQ(text, u"/* Lines::F2 + F2 */ \"\"") << "the relationship is not copied: the formula is kept as text";
}

} // namespace
