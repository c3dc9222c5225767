// Copying tables with their fields between files: one progress for the whole
// transfer whatever lists nest in it, a create phase that leaves nothing
// behind when it fails or is cancelled, a read phase whose cancel keeps what
// was filled, and one name remap shared by every table and field.

#include "exchange/schema/ItemExList.h"
#include "exchange/schema/ItemImportFromFile.h"
#include "exchange/schema/ItemImportProgress.h"
#include "exchange/schema/XMLItemExList.h"

#include "main/EnglishModule.h"

#include "basekit/Task.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "headless/ScriptedUser.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XScrap.h"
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
    // Construction makes this object the process-wide default handler and destruction sets the
    // default to null rather than restoring an earlier one. Two instances must therefore not
    // overlap, and a test declares its window before the transfer whose steps it is to see.
    ScriptedProgress() { TaskHandler::SetDefault(this); }
    ~ScriptedProgress() override { TaskHandler::SetDefault(nullptr); }
    void SetTaskText(Task& task, const unistring* text) override {
        if (text) labels.push_back(text->ToUTF8());
        TaskHandler::SetTaskText(task, text);
    }
    // Records the step before deciding on it, so the refused step also appears in the lists. With
    // cancelAt at 4, steps 1 to 3 go on and step 4 sets the abort flag and returns false. The
    // comparison is "at least", so a caller that steps again after the cancel is refused again.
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
    // Zero means no cancel. Set it before the transfer begins, because steps are counted over the
    // whole life of the window and not per phase.
    int cancelAt{0};
};

TEST(ItemImportProgressTest, OneTaskFollowsTheOutermostKind) {
    UseEnglishModule();
    ItemImportProgress& progress = ItemImportProgress::Get();
    ScriptedProgress window;
    EXPECT_TRUE(progress.Continue(TT::kKindTables)) << "without a task every step goes on";
    EXPECT_FALSE(IsItemImportAborted());

    // Each run drives the progress by hand, and the two lists are exactly what the window must
    // have received, in order. A label is recorded when a text is set and a bar value at every
    // step, so the lists can differ in length.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> labels;
        std::vector<int64_t> bar;
    };
    const Case cases[] = {
        {"three tables count while their fields step the same task",
         [&] {
             // Reporting the three tables shows "1 of 3" at once, and each table step then moves
             // the label on. The third step has no fourth item to announce and repeats "3 of 3",
             // which gives four labels. The nested field phases add no label: each table
             // contributes 1 and 2 to the bar from its fields and 0 from its own step, nine values
             // in all.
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
             // With a count of one the label ends in an ellipsis instead of "1 of 1". It is still
             // set twice, once by the report and once by the step, while the bar sees just the
             // single step.
             progress.ReportPhase(TT::kKindTables, 4, 1, true);
             progress.Continue(TT::kKindTables);
         },
         {"Creating the items…", "Creating the items…"},
         {0}},
        {"another kind without counts advances the bar through the task",
         [&] {
             // Only the tables report a phase here, and the fields step without having reported a
             // count. The label set by the report stays as it is, and the two field steps move the
             // bar to 1 and 2.
             progress.ReportPhase(TT::kKindTables, 5, 4, false);
             progress.Continue(TT::kKindFields);
             progress.Continue(TT::kKindFields);
         },
         {"Copying the definitions…"},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind passed here is the outermost one, the only kind whose steps change the label in
        // these cases. The lists are cleared after Begin, so anything shown while starting the
        // task does not count towards the expected values.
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
    // The order of these reports matters: the same task is first not abortable, then becomes
    // abortable, then loses it again in phase 6. This shows that each report sets the state anew
    // instead of only switching it one way.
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
    // Fatal assertions here keep the test body from running on half-built files. The order of the
    // steps is fixed by what each one names: both tables with their occurrences and fields, then
    // the relationship, then the formula that reads across it.
    void SetUp() override {
        UseEnglishModule();
        source = Create("Source.ovp12");
        destination = Create("Destination.ovp12");
        ASSERT_TRUE(source && destination);
        // Kept outside the loop because the relationship and the formula's context need both
        // occurrences once the tables are made.
        KTSerialKey<9> occurrences[2];
        for (int t = 0; t < 2; ++t) {
            const unistring name = t == 0 ? u"Invoices" : u"Lines";
            ASSERT_FALSE(source->GetTableCatalog().CreateTable(name, tables[t]).IsError());
            ASSERT_FALSE(source->GetTableAliasCatalog().CreateTableAlias(name, tables[t], occurrences[t]).IsError());
            DBFieldCatalog& fields = *source->GetFieldCatalog(tables[t]);
            // Overwritten for each field and not used again. Field names are built from the type
            // number, so later code finds a field by name, such as F1 for the relationship and F2
            // in the formula.
            KTSerialKey<9> key;
            for (int32_t type = DBField::kDataText; type <= DBField::kDataContainer; ++type)
                ASSERT_FALSE(fields.CreateField(u"F" + unistring::FromNumber(type), type, key).IsError());
        }
        // F1 in Invoices is matched with F1 in Lines. Without this relationship the formula below
        // would have no path from its context, the Invoices occurrence, to Lines::F2. The
        // unqualified F2 in that formula is the field of Invoices itself.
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
    // The progress is a single shared object. A fatal assertion can leave a test between Begin and
    // End, and the running task would then reach the next test. Ending again after a normal finish
    // has to stay harmless, since the tests have usually ended it already.
    void TearDown() override { ItemImportProgress::Get().End(); }

    // Returns null when the file could not be made or is not of the expected class. The error
    // itself is dropped, so callers must assert the pointer before using it.
    RefCountedObjPtr<OVFileUser> Create(const char* name) {
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        (void)session.CreateFileUser(error, created, UniversalPath::FromPlatform(folder.Append(name)),
                                     DBAuthenticationInfo());
        return RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
    }
    // Lists the names in the catalog's own order, which makes the expected lists sensitive to
    // order as well as content: tables already present come first, then the copied ones as they
    // were created.
    std::vector<unistring> TableNames() const {
        std::vector<unistring> names;
        for (const KTSerialKey<9>& key : destination->GetTableCatalog().GetOrder(KList))
            names.push_back(destination->GetTableCatalog().GetMemberName(key));
        return names;
    }
    // Reads the whole log of the destination, and gives an empty string if there is no such file.
    // Nothing separates one run from the next, so tests that look at the log delete it before each
    // case.
    std::string Log() const {
        std::ifstream in(ItemImportEventLogger::LogPathFor(*destination).GetPlatformFormat());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declaration order matters: members are destroyed in reverse, so the file references go
    // first, then the session, and the folder holding the files on disk last.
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
        // Whether the log must contain the line about copied tables. A cancelled copy still writes
        // it, while an empty source does not.
        bool summary;
    };
    // The cancel steps follow from the fixture. Building the source list takes steps 1 and 2;
    // creating Invoices takes seven fields and the table, up to 10; creating Lines takes six and
    // the table, up to 17. Reading Invoices then ends at step 25. Step 4 thus falls on the second
    // field of the first table. Adding a field to the fixture shifts these numbers, and the
    // expected results with them.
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
                if (catalog->GetMemberName(key) != u"Lines") { ASSERT_FALSE(catalog->DeleteMember(key).IsError()); }
        // An old log would let the check for the copied tables line pass or fail on what an
        // earlier case wrote.
        std::remove(ItemImportEventLogger::LogPathFor(*destination).GetPlatformFormat().c_str());
        // A new window per case restarts the step count. It and the task must both exist before
        // the source list is built, because that list's two steps count towards cancelAt.
        ScriptedProgress window;
        window.cancelAt = c.cancelAt;
        ItemImportProgress::Get().Begin(ItemImportProgress::kImportFromFile, TT::kKindTables);
        std::vector<KTSerialKey<9>> keys;
        for (int t : c.tables) keys.push_back(tables[t]);
        // Declared outside the block so that the keys outlive the lists that fill them. The lists
        // themselves are gone before the task ends and before the destination is examined.
        std::vector<KTSerialKey<9>> made;
        {
            DBTableExList from(source->GetTableCatalog(), keys);
            DBTableExList to(destination->GetTableCatalog(), &made);
            (void)to.GetImportLogger(); // a logged copy, as the import's
            EXPECT_EQ(to.ImportFrom(from).GetError(), c.error);
            // The log is read back from disk further down, so buffered lines have to be written
            // out first. A copy may have no logger in use, hence the check.
            if (to.GetLoggerInUse()) to.GetLoggerInUse()->Flush();
        }
        ItemImportProgress::Get().End();
        EXPECT_EQ(TableNames(), c.after);
        EXPECT_EQ(Log().find("Copied tables") != std::string::npos, c.summary) << Log();
        // All tables but the fixture's own Lines must be reported as made: two for the full copy,
        // one after the cancel while reading. After the cancel while creating the result is zero,
        // so keys of removed tables must not stay in the list.
        EXPECT_EQ(made.size(), c.after.size() - 1);
    }

    // The copied formula reads the renamed table through its new name.
    KTSerialKey<9> invoices, sum;
    // Looks at what the last case left behind, the Invoices table kept by the cancel while
    // reading. The order of the cases is therefore part of this test, and a new case at the end
    // must also leave Invoices with its Sum field.
    ASSERT_TRUE(destination->GetTableCatalog().GetKeyByName(u"Invoices", invoices));
    DBFieldCatalog& fields = *destination->GetFieldCatalog(invoices);
    ASSERT_TRUE(fields.GetKeyByName(u"Sum", sum));
    KTSerialKey<9> context;
    unistring text;
    ASSERT_FALSE(DBField(fields, sum).GetCalculationText(DBField::kCalcFormula, context, text).IsError());
    EXPECT_EQ(text, u"/* Lines::F2 + F2 */ \"\"") << "the relationship is not copied: the formula is kept as text";
}

} // namespace

namespace {

/// Two files, the first with two themes (one with styles of its own).
class ThemeClipboard : public SchemaTransfer {
protected:
    // The base set-up has to run first because it creates the source file that receives the
    // themes.
    void SetUp() override {
        SchemaTransfer::SetUp();
        OVThemeCatalog& themes = source->GetThemeCatalog();
        ASSERT_FALSE(themes.CreateMember(u"Ocean", themeKeys[0]).IsError());
        ASSERT_FALSE(themes.CreateMember(u"Sand", themeKeys[1]).IsError());
        // Gives only Ocean a style of its own, written at the theme's place in the file. The same
        // definition is also serialized into oceanBytes, so that a pasted theme can be compared
        // byte for byte.
        ThemeDef styles;
        styles.EditStyle(1).Set(OVStyle::kWidth, OVStyle::Value(int32_t(7)));
        DBCatalogMember member(themes, themeKeys[0]);
        KTPosition position;
        ASSERT_FALSE(position.SetAnchor(themes.GetFile(), CatalogMemberPath(member)).IsError());
        ASSERT_FALSE(styles.Write(position).IsError());
        ASSERT_FALSE(styles.WriteBytes(oceanBytes).IsError());
    }
    std::vector<unistring> ThemeNames(OVFileUser& file) const {
        std::vector<unistring> names;
        for (const KTSerialKey<9>& key : file.GetThemeCatalog().GetOrder(KList))
            names.push_back(file.GetThemeCatalog().GetMemberName(key));
        return names;
    }
    static std::string ClipboardText() {
        std::vector<uint8_t> data;
        XScrap::GetScrap(XScrap::kType_XMTH, data);
        return std::string(data.begin(), data.end());
    }
    // Clears first, so no other kind of data from an earlier step remains beside the document.
    static void PutClipboardText(const std::string& text) {
        XScrap::ClearScrap();
        XScrap::PutScrap(XScrap::kType_XMTH, std::vector<uint8_t>(text.begin(), text.end()));
    }

    KTSerialKey<9> themeKeys[2];
    std::string oceanBytes;
};

} // namespace

TEST_F(ThemeClipboard, ThemesTravelThroughTheClipboardAsOneCheckedDocument) {
    // Copy with nothing chosen leaves the clipboard as it was.
    XScrap::ClearScrap();
    // Plain text acts as a marker: if copying an empty selection cleared the clipboard before
    // noticing there was nothing to copy, the text would be gone.
    XScrap::PutText(u"kept");
    CopyThemesToClipboard(source->GetThemeCatalog(), {});
    EXPECT_FALSE(ClipboardHasXMTHData());
    unistring kept;
    EXPECT_TRUE(XScrap::GetText(kept));

    CopyThemesToClipboard(source->GetThemeCatalog(), {themeKeys[0], themeKeys[1]});
    ASSERT_TRUE(ClipboardHasXMTHData());
    const std::string copied = ClipboardText();
    EXPECT_FALSE(ItemImportProgress::Get().IsRunning());

    // The variants are made from a real copy, so they stay in step with what is written. The
    // lengths match the replaced text: 27 characters for the opening root, 10 for the closing one.
    // The closing root is searched from the end, and a missing opening root would throw instead of
    // giving a silently unchanged document.
    std::string legacy = copied;
    legacy.replace(legacy.find("<Snippet type=\"ObjectList\">"), 27, "<Clipboard>");
    legacy.replace(legacy.rfind("</Snippet>"), 10, "</Clipboard>");
    std::string otherType = copied;
    otherType.replace(otherType.find("ObjectList"), 10, "Layout");
    struct Case {
        const char* name;
        std::string document; // put on the clipboard as it is
        int cancelAt;
        int32_t error;
        std::vector<unistring> themes; // the destination's afterwards
        const char* logEnds;           // the last line's text
    };
    // Error and log ending alone do not show that something was pasted: a refused, empty or
    // unsuitable document also gives 0 and "The copy is complete." The list of themes tells them
    // apart. In the damaged document only Plain arrives, since a theme without styles is
    // acceptable but one without a name is not.
    const Case cases[] = {
        {"the copy pastes", copied, 0, 0, {u"Sand", u"Ocean", u"Sand 2"}, "The copy is complete."},
        {"the older root pastes", legacy, 0, 0, {u"Sand", u"Ocean", u"Sand 2"}, "The copy is complete."},
        {"another object type yields nothing", otherType, 0, 0, {u"Sand"}, "The copy is complete."},
        {"empty data is not parsed", "", 0, 0, {u"Sand"}, "The copy is complete."},
        {"a document type is refused", "<!DOCTYPE x [<!ENTITY e 'y'>]>" + copied.substr(copied.find("<Snippet")), 0,
         0, {u"Sand"}, "The copy is complete."},
        {"a cancel while parsing", copied, 1, 1, {u"Sand"}, "The copy was cancelled."},
        {"a damaged theme is passed over, the others paste",
         "<Snippet type='ObjectList'><Theme name='Bad'><Styles>zz</Styles></Theme>"
         "<Theme name='Short'><Styles>01</Styles></Theme><Theme name=''/><Theme name='Plain'/></Snippet>",
         0, 0, {u"Sand", u"Plain"}, "The copy is complete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes every theme, including any left by the previous case, and makes Sand anew, so
        // the pasted Sand clashes each time and becomes "Sand 2".
        for (const KTSerialKey<9>& key : destination->GetThemeCatalog().GetOrder(KList))
            ASSERT_FALSE(destination->GetThemeCatalog().DeleteMember(key).IsError());
        KTSerialKey<9> sand;
        ASSERT_FALSE(destination->GetThemeCatalog().CreateMember(u"Sand", sand).IsError());
        std::remove(ItemImportEventLogger::LogPathFor(*destination).GetPlatformFormat().c_str());
        PutClipboardText(c.document);
        // The test does not begin a task itself; the paste starts and ends its own. The window
        // must be in place before that, and cancelling at step 1 stops the paste before any theme
        // is made.
        ScriptedProgress window;
        window.cancelAt = c.cancelAt;
        std::vector<KTSerialKey<9>> made;
        EXPECT_EQ(PasteThemesFromClipboard(destination->GetThemeCatalog(), &made).GetError(), c.error);
        EXPECT_FALSE(ItemImportProgress::Get().IsRunning());
        EXPECT_EQ(ThemeNames(*destination), c.themes);
        EXPECT_EQ(made.size(), c.themes.size() - 1);
        const std::string log = Log();
        // Takes the text after the last tab of the last line. The search starts at size minus 2,
        // the character before the final newline, and the extracted piece still includes that
        // newline, which is why one is added to the expected text.
        EXPECT_EQ(log.substr(log.rfind('\t', log.size() - 2) + 1), std::string(c.logEnds) + "\n");
        // The case is recognized by its name, so renaming it in the table would silently drop this
        // check.
        if (std::string(c.name) == "a document type is refused") {
            EXPECT_NE(log.find("a document type declaration is not accepted"), std::string::npos) << log;
        }
        // Two themes are made only when the full copy or its older form is pasted. Ocean comes
        // first in the document, so made[0] must carry its styles unchanged.
        if (made.size() == 2) {
            ThemeDef pasted;
            ASSERT_FALSE(DBThemeEx(destination->GetThemeCatalog(), made[0], 0).GetThemeDefinition(pasted).IsError());
            std::string bytes;
            ASSERT_FALSE(pasted.WriteBytes(bytes).IsError());
            EXPECT_EQ(bytes, oceanBytes);
        }
    }

    // A paste into the file the themes came from reads the whole document
    // before it makes the first theme.
    PutClipboardText(copied);
    std::vector<KTSerialKey<9>> made;
    ASSERT_FALSE(PasteThemesFromClipboard(source->GetThemeCatalog(), &made).IsError());
    EXPECT_EQ(ThemeNames(*source), (std::vector<unistring>{u"Ocean", u"Sand", u"Ocean 2", u"Sand 2"}));
}

TEST_F(SchemaTransfer, TheSourceFileIsOpenedForTheListAndClosedWithIt) {
    // A third file, closed: the list opens it and closes it again.
    const std::string closedPath = folder.Append("Closed.ovp12");
    {
        // Created and closed at once, to leave a file on disk that the session does not have open.
        RefCountedObjPtr<OVFileUser> closed = Create("Closed.ovp12");
        ASSERT_TRUE(closed);
        DBError error;
        ASSERT_FALSE(session.CloseFileUser(error, closed.get()).IsError());
    }
    struct Case {
        const char* name;
        std::string path;
        bool openAfter;
    };
    const Case cases[] = {
        {"a file open already stays open", source->GetPath().GetPlatformFormat(), true},
        {"a file the list opened is closed with it", closedPath, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::ScriptedUser::Reset();
        // The queued path answers the file choice in place of a user, so it must be queued before
        // the list asks.
        Testing::ScriptedUser::Queue(Testing::Answer::Path(c.path));
        {
            // The block ends the list's life before the session is searched, since closing a file
            // the list opened is tied to the list's destruction. The source stays open in the
            // first case because the fixture opened it.
            DBThemeExList chosen;
            chosen.SetSessionCatalog(destination->GetThemeCatalog());
            ASSERT_FALSE(chosen.ChooseAndOpenSourceFile().IsError());
            ASSERT_NE(chosen.GetListFileUser(), nullptr);
            EXPECT_EQ(chosen.GetListFileUser()->GetPath().GetPlatformFormat(), c.path);
            EXPECT_TRUE(chosen.SourceHasGlobalAccess());
        }
        EXPECT_EQ(bool(session.FindFileUser(UniversalPath::FromPlatform(c.path))), c.openAfter);
    }
    // Nothing chosen is a cancel, reported to nobody.
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    DBThemeExList chosen;
    chosen.SetSessionCatalog(destination->GetThemeCatalog());
    EXPECT_EQ(chosen.ChooseAndOpenSourceFile().GetError(), DBError::kUserCancel);
}

TEST_F(SchemaTransfer, TheSummaryTellsACancelAndAnUnloggedCopyLogsNothing) {
    struct Case {
        const char* name;
        bool log;
        int cancelAt;
        // Null also means that the log must stay empty, so both outputs are checked by one value.
        const char* status; // none: no summary shown
    };
    const Case cases[] = {
        {"a logged copy", true, 0, "The items were copied."},
        {"a cancelled copy", true, 4, "The copy was cancelled; the items copied before it stay."},
        {"an unlogged copy", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(ItemImportEventLogger::LogPathFor(*destination).GetPlatformFormat().c_str());
        // The summaries are counted over the whole transcript, so anything shown for an earlier
        // case must be gone for the count of one to hold.
        Testing::ScriptedUser::Reset();
        ScriptedProgress window;
        window.cancelAt = c.cancelAt;
        std::vector<KTSerialKey<9>> made;
        (void)ImportTablesFromFile(source->GetTableCatalog(), {tables[0]}, destination->GetTableCatalog(), &made,
                                   c.log, true);
        EXPECT_FALSE(ItemImportProgress::Get().IsRunning());
        std::vector<std::string> summaries;
        // The transcript can hold other windows as well, so only entries with the summary's
        // template are kept.
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.id == int(CImportItemSummaryDlog::kTemplate)) summaries.push_back(entry.shown.text.ToUTF8());
        if (!c.status) {
            EXPECT_TRUE(summaries.empty());
            EXPECT_EQ(Log(), "");
        } else {
            ASSERT_EQ(summaries.size(), 1u);
            // Only the first line is compared, because the status comes first and the lines below
            // it depend on what was copied.
            EXPECT_EQ(summaries[0].substr(0, summaries[0].find('\n')), c.status);
            EXPECT_NE(Log().find(c.cancelAt ? "The copy was cancelled." : "The copy is complete."), std::string::npos);
        }
        // Removes what this case left, tables and occurrences alike, so that the next case copies
        // Invoices without a name clash. The fixture's own Lines stays.
        for (const KTSerialKey<9>& key : made) (void)destination->GetTableCatalog().DeleteMember(key);
        for (const KTSerialKey<9>& key : destination->GetTableAliasCatalog().GetOrder(KList))
            if (destination->GetTableAliasCatalog().GetMemberName(key) != u"Lines")
                (void)destination->GetTableAliasCatalog().DeleteMember(key);
    }
}

TEST_F(SchemaTransfer, ASourceWithoutFullAccessIsRefusedWithTheFileNamed) {
    // A file whose automatic login is an account with a privilege set short
    // of full access.
    {
        RefCountedObjPtr<OVFileUser> restricted = Create("Restricted.ovp12");
        ASSERT_TRUE(restricted);
        KTSerialKey<9> set, clerk;
        ASSERT_FALSE(restricted->GetPrivilegesCatalog().CreateMember(u"Clerks", set).IsError());
        // One menu privilege is all this set grants, which is what makes the account fall short of
        // full access.
        ASSERT_FALSE(DBPrivileges(restricted->GetPrivilegesCatalog(), set)
                         .SetAccessBits(DBPrivileges::kNormalMenusPrivilege)
                         .IsError());
        DBUserAccountCatalog& accounts = restricted->GetUserAccountCatalog();
        // A new file has no account of its own to log in with.
        (void)DBUserAccount(accounts, restricted->GetUserAccountKey()).SetAutoLogin(false);
        ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"", set, clerk).IsError());
        // With this login set, opening the file later needs no further answer and ends up in the
        // Clerk account. The file's previous automatic login is switched off first so that it
        // cannot be taken instead.
        ASSERT_FALSE(DBUserAccount(accounts, clerk).SetAutoLogin(true).IsError());
        DBError error;
        // The file has to be closed so that the list opens it afresh and logs in as Clerk, rather
        // than finding it open with the access it was created with.
        ASSERT_FALSE(session.CloseFileUser(error, restricted.get()).IsError());
    }
    const std::string path = folder.Append("Restricted.ovp12");
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Path(path));
    {
        DBThemeExList chosen;
        chosen.SetSessionCatalog(destination->GetThemeCatalog());
        // The refusal comes back as an error, yet the file name must remain available from the
        // list afterwards for the message.
        EXPECT_EQ(chosen.ChooseAndOpenSourceFile().GetError(), 9);
        EXPECT_EQ(chosen.GetChosenFileName(), u"Restricted.ovp12") << "the alert's first parameter";
    }
    EXPECT_FALSE(session.FindFileUser(UniversalPath::FromPlatform(path))) << "closed with the list";

    // Through the whole choice the refusal reaches the user as one alert.
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Path(path));
    {
        DBThemeExList chosen;
        chosen.SetSessionCatalog(destination->GetThemeCatalog());
        // The same refusal one level up: this call turns the error into a plain false and shows
        // the alert itself, so its caller must not report it again.
        EXPECT_FALSE(ChooseSourceFileAndItems(chosen));
    }
    std::vector<std::string> alerts;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert) alerts.push_back(entry.shown.text.ToUTF8());
    // Fatal, because the next line reads the first element. Exactly one also rules out a second
    // alert for the same refusal.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Your account's access privileges do not allow this operation.");
}
