// The dialogs of an ODBC import, answered as a user answers them, over a
// SQLite data source of the test's own: the chooser, the sign-in, the query
// dialog and the builder's sheet, whose statement is read back as it left it.
#include "FreshFile.h"
#include "ODBCSource.h"
#include "main/EnglishModule.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/KTFile.h"
#include "exchange/odbc/DataSourceDialogs.h"
#include "exchange/odbc/ODBCDialogs.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "exchange/odbc/SQLQueryBuilder.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/KTEngine.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVSimpleODBC.h"
#include "win/AfxListDrag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace Quarn;
using Testing::Answer;
using Testing::ScriptedUser;

constexpr const char* kOrders = R"(
CREATE TABLE Orders (OrderID INTEGER, Customer VARCHAR(60), City VARCHAR(40), Total NUMERIC(10,2));
INSERT INTO Orders VALUES (1001, 'Ada Brennan', 'Quillford', 120.50);
INSERT INTO Orders VALUES (1002, 'Tomas Vey', 'Harlow Cross', 48.00);
INSERT INTO Orders VALUES (1003, 'Mira O''Dell', 'Quillford', 310.25);
CREATE TABLE "v1.2 data" (Item VARCHAR(20), Amount INTEGER);
INSERT INTO "v1.2 data" VALUES ('a', 1);
)";

class ODBCDialogs : public ::testing::Test {
protected:
    // One source for the suite: the driver manager reads its set-up once.
    static void SetUpTestSuite() { sSource = new ODBCSource(kOrders); }
    static void TearDownTestSuite() {
        delete sSource;
        sSource = nullptr;
    }
    void SetUp() override { ScriptedUser::Reset(); }
    void TearDown() override { ScriptedUser::Reset(); }

    // The dialogs shown, as their template (or alert) numbers and texts.
    static std::vector<std::string> Shown() {
        std::vector<std::string> lines;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            lines.push_back(ScriptedUser::FormatLine(entry));
        return lines;
    }
    static std::string Transcript() {
        std::string all;
        for (const std::string& line : Shown())
            all += line + "\n";
        return all;
    }
    static bool ShowedText(const std::string& text) {
        for (const std::string& line : Shown())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    EnglishModule mEnglish;
    static ODBCSource* sSource;
};

ODBCSource* ODBCDialogs::sSource = nullptr;

unistring Trimmed16(const unistring& text) {
    const size_t begin = text.find_first_not_of(u' ');
    return begin == unistring::npos ? unistring() : text.substr(begin, text.find_last_not_of(u' ') - begin + 1);
}

// A dialog made and opened without running, for a look at its items.
template <typename Dialog>
void Open(Dialog& dialog) {
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
}

TEST_F(ODBCDialogs, TheChooserAndTheSignIn) {
    OVSimpleODBC connection;
    const struct {
        const char16_t* preselected;
        int selected;
        bool okEnabled;
    } choosers[] = {
        {u"test orders", 0, true}, // the name in another case is found
        {u"Elsewhere", -1, false}, // no match: nothing chosen, OK greyed
        {u"", -1, false},
    };
    for (const auto& c : choosers) {
        unistring dataSource = c.preselected;
        XSelectDsnDialog dialog(connection, dataSource, true, nullptr, true);
        Open(dialog);
        EXPECT_EQ(dialog.GetItemRows(XSelectDsnDialog::kList).size(), 1u);
        EXPECT_EQ(dialog.GetItemSelection(XSelectDsnDialog::kList), c.selected);
        EXPECT_EQ(::IsWindowEnabled(dialog.GetDlgItem(IDOK)->m_hWnd) != 0, c.okEnabled);
        const auto shown = [&](int item) {
            return (::GetWindowLongPtrW(dialog.GetDlgItem(item)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
        };
        EXPECT_TRUE(shown(XSelectDsnDialog::kLocalNote));
        EXPECT_FALSE(shown(XSelectDsnDialog::kHostedNote));
        dialog.DestroyWindow();
    }

    // Choosing a source forgets the sign-in, even for the same source.
    OVOdbcDataSourceRef ref;
    ref.GetProfile().SetDataSourceName(u"Test Orders");
    ref.GetProfile().SetUserName(u"reader");
    ref.GetProfile().SetPassword(u"secret");
    ScriptedUser::Queue(Answer::Button(1));
    DBError error;
    ref.SelectDsn(error, nullptr, true);
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ(ref.GetProfile().GetDataSourceName(), u"Test Orders");
    EXPECT_TRUE(ref.GetProfile().GetUserNameW().empty());
    EXPECT_TRUE(ref.GetProfile().GetPassword().empty());
    ref.GetProfile().SetUserName(u"kept");
    ScriptedUser::Queue(Answer::Button(2));
    ref.SelectDsn(error, nullptr, true);
    EXPECT_EQ(error.GetError(), DBError::kUserCancel);
    EXPECT_EQ(ref.GetProfile().GetUserNameW(), u"kept");

    // The sign-in: the remember box may change with force or the profile's
    // bits 0x20 or 0x200; a long source name is cut in the prompt.
    const struct {
        bool force;
        uint32_t flags;
        bool mayChange;
    } signIns[] = {
        {false, 0, false}, {true, 0, true}, {false, OVODBCConnProfile::kRememberSignIn, true},
        {false, OVODBCConnProfile::kStepSource, true},
    };
    for (const auto& c : signIns) {
        OVImportODBCUI import;
        OVODBCConnProfile profile;
        profile.SetFlags(c.flags, 0);
        bool remember = false;
        unistring user;
        unistring password;
        ScriptedUser::Queue(Answer::Button(1).SetItem(XPasswordDialog::kUser, u"reader")
                                .SetItem(XPasswordDialog::kPassword, u"p;DSN=Other")
                                .SetItem(XPasswordDialog::kRemember, 1));
        ASSERT_TRUE(import.AskSignIn(c.force, u"Test Orders", profile, remember, user, password));
        EXPECT_EQ(user, u"reader");
        EXPECT_EQ(password, u"p;DSN=Other");
        EXPECT_EQ(remember, c.mayChange) << c.force << " " << c.flags;
    }
    EXPECT_FALSE(ShowedText("p;DSN")) << "a password is never printed";
    XPasswordDialog dialog(u"A data source with a name much longer than thirty", u"", u"", false);
    Open(dialog);
    EXPECT_NE(dialog.GetCtlText(XPasswordDialog::kPrompt).find(u"\"A data source with a name much\""),
              unistring::npos)
        << dialog.GetCtlText(XPasswordDialog::kPrompt).ToUTF8();
    EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(XPasswordDialog::kRemember)->m_hWnd));
    dialog.DestroyWindow();
}

// The builder's hook replaced by a fixed statement, to see what the query
// dialog does with the builder's result.
class BuiltImport : public OVImportODBCUI {
public:
    bool RunQueryBuilder(const unistring&, unistring& statement, OVSimpleODBC&, bool) override {
        statement = u"SELECT Customer FROM Orders";
        return true;
    }
};

TEST_F(ODBCDialogs, TheQueryDialogChecksTheQueryAndCancelRestoresIt) {
    BuiltImport import;
    import.GetProfile().SetDataSourceName(u"Test Orders");
    import.GetProfile().SetQuery(u"SELECT City FROM Orders");
    ASSERT_FALSE(import.Connect().IsError()) << import.GetConnection().GetLastMessage().ToUTF8();

    // The builder's statement replaces the text; Cancel then restores the
    // query the dialog opened with.
    ScriptedUser::Queue(Answer::Button(CSpecifyODBCQueryDlogBase::kBuilder));
    ScriptedUser::Queue(Answer::Button(2));
    DBError error;
    {
        CSpecifyODBCQueryDlogExecution dialog(import);
        EXPECT_EQ(dialog.RunModal(error), IDCANCEL);
    }
    EXPECT_EQ(error.GetError(), DBError::kUserCancel);
    EXPECT_EQ(import.GetProfile().GetQuery(), u"SELECT City FROM Orders");

    // A query the source refuses (3906), and one that is not a single
    // SELECT (4503), keep the dialog up and the loaded query; the second never
    // reaches the source, whose table keeps its rows.
    const struct {
        const char16_t* typed;
        const char* alert;
    } refused[] = {
        {u"SELECT * FROM Missing", "The query is not valid"},
        {u"DELETE FROM Orders", "This SQL statement is not allowed here"},
        {u"SELECT 1; DELETE FROM Orders", "This SQL statement is not allowed here"},
        {u"  ", "Please enter an SQL statement"},
    };
    for (const auto& c : refused) {
        ScriptedUser::Reset();
        ScriptedUser::Queue(Answer::Button(1).SetItem(CSpecifyODBCQueryDlogBase::kQuery, c.typed));
        ScriptedUser::Queue(Answer::Button(1)); // the alert
        ScriptedUser::Queue(Answer::Button(2)); // the dialog, still up
        CSpecifyODBCQueryDlogExecution dialog(import);
        EXPECT_EQ(dialog.RunModal(error), IDCANCEL);
        EXPECT_TRUE(ShowedText(c.alert)) << unistring(c.typed).ToUTF8();
        EXPECT_EQ(import.GetProfile().GetQuery(), u"SELECT City FROM Orders");
    }
    EXPECT_EQ(sSource->Count("SELECT COUNT(*) FROM Orders"), 3);

    ScriptedUser::Reset();
    ScriptedUser::Queue(Answer::Button(1).SetItem(CSpecifyODBCQueryDlogBase::kQuery, u"SELECT Total FROM Orders"));
    CSpecifyODBCQueryDlogExecution dialog(import);
    EXPECT_EQ(dialog.RunModal(error), IDOK);
    EXPECT_EQ(import.GetProfile().GetQuery(), u"SELECT Total FROM Orders");
}

// The builder's sheet answered page by page: SELECT (12544), WHERE (12545),
// ORDER BY (12546); the statement it hands back, or none when it was cancelled.
struct SheetRun {
    std::vector<Answer> answers;
    const char16_t* before;
    const char16_t* after; // null: the sheet ends without OK
};

unistring RunSheet(const SheetRun& run, bool& ok) {
    for (const Answer& answer : run.answers)
        ScriptedUser::Queue(answer);
    OVSimpleODBC connection;
    EXPECT_FALSE(connection.Connect(u"Test Orders", u"", u"").IsError());
    unistring statement = run.before;
    SQLQueryProSheet sheet(u"Test Orders", statement, connection, true);
    ok = sheet.DoModal() == IDOK;
    return statement;
}

TEST_F(ODBCDialogs, TheBuilderWritesCriteriaAndSortOrder) {
    // Tables by name ignoring case: Orders (0), v1.2 data (1). Orders'
    // columns sorted on the SELECT page: City 0, Customer 1, OrderID 2,
    // Total 3; on the WHERE page in the source's order: OrderID 0,
    // Customer 1, City 2, Total 3.
    const auto where = [](int column, int op, const char16_t* value) {
        Answer a = Answer::Button(SQLBasePage::kInsert)
                       .SetItem(SQLWherePage::kLeftTable, 0)
                       .SetItem(SQLWherePage::kLeftColumn, column)
                       .SetItem(SQLWherePage::kOperator, op)
                       .SetItem(SQLWherePage::kCompareColumn, 0)
                       .SetItem(SQLWherePage::kCompareValue, 1);
        if (value) a.SetItem(SQLWherePage::kValue, value);
        return a;
    };
    const unistring base = u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"";
    const SheetRun runs[] = {
        // Operators 0 to 5 against a value: a text quoted, its quote doubled.
        {{Answer::Button(12545), where(1, 0, u"Mira O'Dell"), Answer::Button(1)},
         base.c_str(),
         u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"\nWHERE \"Orders\".\"Customer\" = 'Mira O''Dell'"},
        // A number stands as typed; operator 7 takes a value even with the column radio on.
        {{Answer::Button(12545), where(3, 2, u"100"),
          where(2, 7, u"Q%").SetItem(SQLWherePage::kCompareColumn, 1).SetItem(SQLWherePage::kCompareValue, 0)
              .SetItem(SQLWherePage::kOr, 1).SetItem(SQLWherePage::kAnd, 0),
          Answer::Button(1)},
         base.c_str(),
         u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"\nWHERE \"Orders\".\"Total\" > 100 OR "
         u"\"Orders\".\"City\" NOT LIKE 'Q%'"},
        // Operators 10 and 11 take no operand, and NOT goes before the column.
        {{Answer::Button(12545), where(2, 11, nullptr).SetItem(SQLWherePage::kNot, 1), Answer::Button(1)},
         base.c_str(),
         u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"\nWHERE NOT \"Orders\".\"City\" IS NOT NULL"},
        // A range takes its low and high values.
        {{Answer::Button(12545),
          where(3, 9, nullptr).SetItem(SQLWherePage::kLow, u"50").SetItem(SQLWherePage::kHigh, u"200"),
          Answer::Button(1)},
         base.c_str(),
         u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"\nWHERE \"Orders\".\"Total\" BETWEEN 50 AND 200"},
        // A table whose name holds a "." is written whole, quoted.
        {{Answer::Button(SQLBasePage::kInsert).SetItem(SQLSelectPage::kTables, 1).SetItem(SQLSelectPage::kColumns, 1),
          Answer::Button(12545),
          Answer::Button(SQLBasePage::kInsert)
              .SetItem(SQLWherePage::kLeftTable, 1)
              .SetItem(SQLWherePage::kLeftColumn, 0)
              .SetItem(SQLWherePage::kCompareColumn, 0)
              .SetItem(SQLWherePage::kCompareValue, 1)
              .SetItem(SQLWherePage::kValue, u"a"),
          Answer::Button(1)},
         u"",
         u"SELECT \"v1.2 data\".\"Item\"\nFROM \"v1.2 data\"\nWHERE \"v1.2 data\".\"Item\" = 'a'"},
        // ORDER BY, descending.
        {{Answer::Button(12546),
          Answer::Button(SQLOrderByPage::kMove).SetItem(SQLOrderByPage::kSource, 0)
              .SetItem(SQLOrderByPage::kAscending, 0).SetItem(SQLOrderByPage::kDescending, 1),
          Answer::Button(SQLBasePage::kInsert), Answer::Button(1)},
         base.c_str(),
         u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"\nORDER BY \"Orders\".\"Customer\" DESC"},
        // A prohibited statement is refused at OK (test-on-OK) before the
        // source sees it, and Cancel leaves the caller's text.
        {{Answer::Button(1).SetItem(SQLBasePage::kSQLText, u"DELETE FROM Orders"), Answer::Button(1),
          Answer::Button(2)},
         base.c_str(),
         nullptr},
        // Leaving the SELECT page empty is refused (4500): the page stays.
        {{Answer::Button(12545).SetItem(SQLBasePage::kSQLText, u""), Answer::Button(1), Answer::Button(2)},
         base.c_str(),
         nullptr},
    };
    for (const SheetRun& run : runs) {
        ScriptedUser::Reset();
        bool ok = false;
        const unistring statement = RunSheet(run, ok);
        EXPECT_EQ(ok, run.after != nullptr) << statement.ToUTF8() << "\n" << Transcript();
        EXPECT_EQ(statement, run.after ? unistring(run.after) : unistring(run.before));
    }
    EXPECT_EQ(sSource->Count("SELECT COUNT(*) FROM Orders"), 3);
}

TEST_F(ODBCDialogs, MissingCriteriaPartsAndPendingCriteriaKeepTheSheet) {
    const unistring base = u"SELECT \"Orders\".\"Customer\"\nFROM \"Orders\"";
    // An empty value (4504) stops the insert; OK then keeps the sheet
    // until an insert does not stop for one.
    SheetRun noValue{{Answer::Button(12545),
                      Answer::Button(SQLBasePage::kInsert).SetItem(SQLWherePage::kCompareColumn, 0)
                          .SetItem(SQLWherePage::kCompareValue, 1).SetItem(SQLWherePage::kValue, u""),
                      Answer::Button(1), // the alert
                      Answer::Button(1), // OK: kept
                      Answer::Button(2)},
                     base.c_str(), nullptr};
    bool ok = true;
    EXPECT_EQ(RunSheet(noValue, ok), base);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ShowedText("Please enter a value"));

    // Criteria composed and not inserted are offered at OK: Cancel keeps
    // the sheet, Insert puts them in.
    ScriptedUser::Reset();
    SheetRun pending{{Answer::Button(12545),
                      Answer::Button(SQLWherePage::kCompareValue).SetItem(SQLWherePage::kLeftColumn, 2)
                          .SetItem(SQLWherePage::kCompareColumn, 0).SetItem(SQLWherePage::kValue, u"Quillford"),
                      Answer::Button(1), Answer::Button(2), // OK; the question cancelled
                      Answer::Button(1), Answer::Button(1)}, // OK; Insert
                     base.c_str(), nullptr};
    EXPECT_EQ(RunSheet(pending, ok), base + u"\nWHERE \"Orders\".\"City\" = 'Quillford'");
    EXPECT_TRUE(ok);
    size_t asked = 0;
    for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
        asked += entry.shown.id == XSaveChangesDialog::kTemplate;
    EXPECT_EQ(asked, 2u);
}

// The editor of a file's data source, as a table of what the user does and
// what the file keeps: a new one starts as files; OK waits for a name and
// the type's own text; each type keeps what was typed into it, and OK saves
// the chosen type's only; a suggested name never replaces one typed and is
// made unique.
TEST_F(ODBCDialogs, TheDataSourceEditorKeepsWhatItsTypeNeeds) {
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    KTSerialKey<9> taken;
    ASSERT_FALSE(refs.CreateFileRef(u"Test Orders", {u"file:Old"}, taken).IsError());

    using E = CEditDataSourceDialogWin;
    {
        E editor(refs, KTSerialKey<9>(KUnknown));
        Open(editor);
        EXPECT_EQ(editor.IsDlgButtonChecked(E::kFilesType), BST_CHECKED);
        const auto okEnabled = [&] { return ::IsWindowEnabled(editor.GetDlgItem(IDOK)->m_hWnd) != 0; };
        EXPECT_FALSE(okEnabled());
        const struct {
            int item;
            const char16_t* text; // null: a click on the item
            bool ok;
        } steps[] = {
            {E::kName, u"  ", false},        {E::kPaths, u"file:Shared", false}, {E::kName, u"Shared", true},
            {E::kODBCType, nullptr, false},  // the DSN is still blank
            {E::kDsn, u"Test Orders", true}, {E::kFilesType, nullptr, true},    // the paths are still there
            {E::kPaths, u"\r\n", false},   {E::kODBCType, nullptr, true},
        };
        for (const auto& step : steps) {
            if (step.text) {
                editor.SetDlgItemText(step.item, step.text);
                editor.SendMessage(WM_COMMAND, MAKEWPARAM(step.item, EN_CHANGE), 0);
            } else {
                editor.SendMessage(WM_COMMAND, MAKEWPARAM(step.item, BN_CLICKED), 0);
            }
            EXPECT_EQ(okEnabled(), step.ok) << step.item;
        }
        editor.DestroyWindow();
    }

    // Through the dialogs: the chosen source names a new data source, made
    // unique beside "Test Orders"; only the ODBC panel is saved.
    ScriptedUser::Queue(Answer::Button(E::kODBCType)
                            .SetItem(E::kPaths, u"file:Ignored")
                            .SetItem(E::kTableName, u" Ord% ")
                            .SetItem(E::kViews, 1));
    ScriptedUser::Queue(Answer::Button(E::kSpecifyDsn));
    ScriptedUser::Queue(Answer::Button(1).SetItem(XSelectDsnDialog::kList, 0));
    ScriptedUser::Queue(Answer::Button(1));
    E made(refs, KTSerialKey<9>(KUnknown));
    ASSERT_EQ(made.DoModal(), IDOK) << Transcript();
    DBFileReference ref(refs, made.GetKey());
    EXPECT_EQ(ref.GetName(), u"Test Orders 2");
    EXPECT_TRUE(ref.IsODBC());
    EXPECT_EQ(ref.GetDataSourceName(), u"Test Orders");
    EXPECT_TRUE(ref.GetPaths().empty());
    EXPECT_EQ(ref.GetAuthentication(), DBFileRef::kAskUser);
    // The tables it offers: the pattern trimmed, views ticked beside the
    // tables a new data source offers.
    DBFileRef::OdbcFilter offered;
    offered.tables = u"Ord%";
    offered.views = true;
    EXPECT_EQ(ref.GetOdbcFilterProperties(), offered);

    // A name typed first is kept when a source is chosen after it.
    ScriptedUser::Reset();
    ScriptedUser::Queue(Answer::Button(E::kODBCType).SetItem(E::kName, u"Mine"));
    ScriptedUser::Queue(Answer::Button(E::kSpecifyDsn));
    ScriptedUser::Queue(Answer::Button(1).SetItem(XSelectDsnDialog::kList, 0));
    ScriptedUser::Queue(Answer::Button(1));
    E named(refs, KTSerialKey<9>(KUnknown));
    ASSERT_EQ(named.DoModal(), IDOK) << Transcript();
    EXPECT_EQ(DBFileReference(refs, named.GetKey()).GetName(), u"Mine");
    EXPECT_EQ(refs.GetMemberCount(), 3u);
    EXPECT_EQ(CManageDataSourcesDlog::RowText(refs, named.GetKey()), u"Mine\tODBC\tDSN: Test Orders");
    EXPECT_EQ(CManageDataSourcesDlog::RowText(refs, taken), u"Test Orders\tFiles\tPaths: file:Old");
}

// An Import Records step's ODBC source, stated through the chooser, the
// sign-in and the definition dialog: the step keeps the source, the user
// name and the query, never the password; a cancel anywhere leaves the step
// as it was.
TEST_F(ODBCDialogs, AStepsSourceIsStatedThroughItsDialogs) {
    Testing::TemporaryFolder folder;
    OVSession session;
    DBError error;
    auto* file = CreateFreshFile(session, folder.Append("Step.ovp12"));
    ASSERT_NE(file, nullptr);
    using Q = CSpecifyODBCQueryDlogBase;
    const std::vector<Answer> stated = {
        Answer::Button(1).SetItem(XSelectDsnDialog::kList, 0),
        Answer::Button(1).SetItem(XPasswordDialog::kUser, u"reader").SetItem(XPasswordDialog::kPassword, u"s;ecret"),
        Answer::Button(1).SetItem(Q::kQuery, u"SELECT Customer FROM Orders"),
    };
    // Cancelled at each dialog in turn, then answered to the end.
    for (size_t cancelAt = 0; cancelAt <= stated.size(); ++cancelAt) {
        ScriptedUser::Reset();
        for (size_t i = 0; i < stated.size() && i <= cancelAt; ++i)
            ScriptedUser::Queue(i == cancelAt ? Answer::Button(IDCANCEL) : stated[i]);
        ScriptStep step(35);
        ScriptStepOptions options;
        const DBError result = SpecifyImportSourceForStep(*file, step, options, 0x218);
        if (cancelAt < stated.size()) {
            EXPECT_EQ(result.GetError(), DBError::kUserCancel) << cancelAt << "\n" << Transcript();
            EXPECT_TRUE(options.IsEmpty()) << cancelAt;
            EXPECT_FALSE(step.HasFlag(ScriptStep::kOwnOptions)) << cancelAt;
            continue;
        }
        ASSERT_FALSE(result.IsError()) << Transcript();
        EXPECT_TRUE(step.HasFlag(ScriptStep::kOwnOptions));
        OVODBCConnProfile profile;
        ASSERT_TRUE(ODBCStepSource::Read(options, profile));
        EXPECT_EQ(profile.GetDataSourceName(), u"Test Orders");
        EXPECT_EQ(profile.GetUserNameW(), u"reader");
        EXPECT_EQ(profile.GetQueryKind(), OVODBCConnProfile::kQueryText);
        EXPECT_EQ(profile.GetQuery(), u"SELECT Customer FROM Orders");
        EXPECT_TRUE(profile.GetPassword().empty());
        for (const unistring& calc : options.calcs)
            EXPECT_EQ(calc.find(u"ecret"), unistring::npos);
        EXPECT_FALSE(ShowedText("ecret"));
    }
}

// What the manage dialog changed is kept by its OK and dropped by its Cancel:
// a data source made and one deleted in it.
TEST_F(ODBCDialogs, TheManageDialogsCancelDropsItsChanges) {
    using E = CEditDataSourceDialogWin;
    using M = CManageDataSourcesDlog;
    for (const int close : {IDOK, IDCANCEL}) {
        Testing::TemporaryFolder folder;
        KTFile file;
        ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
        DBFileRefCatalog refs(file);
        KTSerialKey<9> old;
        ASSERT_FALSE(refs.CreateFileRef(u"Old", {u"file:Old"}, old).IsError());
        ScriptedUser::Reset();
        ScriptedUser::Queue(Answer::Button(M::kNew));
        ScriptedUser::Queue(Answer::Button(1).SetItem(E::kName, u"Shared").SetItem(E::kPaths, u"file:Shared"));
        ScriptedUser::Queue(Answer::Button(M::kDelete).SetItem(M::kList, 0));
        ScriptedUser::Queue(Answer::Button(close));
        M dialog(refs, KTSerialKey<9>(KUnknown));
        EXPECT_EQ(dialog.DoModal(), close) << Transcript();
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u) << Transcript();
        std::vector<unistring> names;
        auto members = refs.MakeFileRefIterator(DBCatalog::kOrderCustom);
        while (members->Next())
            names.push_back(members->Current()->GetName());
        EXPECT_EQ(names, close == IDOK ? std::vector<unistring>{u"Shared"} : std::vector<unistring>{u"Old"})
            << close << "\n" << Transcript();
        EXPECT_FALSE(refs.IsOpen());
    }
}

// The editor as other parts of the program run it: OK keeps the data source
// made (its paths as the file panel reads them back, line breaks and all),
// Cancel makes none.
TEST_F(ODBCDialogs, TheEditorRunsThroughItsUserInterface) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    for (const int close : {IDCANCEL, IDOK}) {
        ScriptedUser::Reset();
        ScriptedUser::Queue(Answer::Button(close).SetItem(E::kName, u"Shared").SetItem(E::kPaths, u"file:A\r\nfile:B"));
        const std::unique_ptr<CEditDataSourceUI> editor = CreateEditDataSourceUI(refs, KUnknown);
        ASSERT_EQ(editor->DoModal(), close) << Transcript();
        EXPECT_EQ(refs.GetMemberCount(), close == IDOK ? 1u : 0u);
        if (close == IDOK) {
            EXPECT_EQ(DBFileReference(refs, editor->GetKey()).GetPaths(),
                      (std::vector<unistring>{u"file:A", u"file:B"}));
        }
    }
    E editor(refs, KTSerialKey<9>(KUnknown));
    Open(editor);
    CEDS_OrvelTypeSubView panel(editor);
    panel.SetItemText(E::kPaths, u"file:A\rfile:B ", false);
    EXPECT_EQ(editor.GetCtlText(E::kPaths), u"file:A\r\nfile:B ");
    EXPECT_EQ(panel.GetItemText(E::kPaths, true), u"file:A\rfile:B");
    editor.DestroyWindow();
}

// The manage dialog's view order: the pop-up sorts the rows, a dragged row
// makes the order shown the custom one (and the pop-up says so), which the
// custom entry shows again later; Cancel drops the custom order. With
// several rows selected no data source is reported selected.
TEST_F(ODBCDialogs, TheViewOrderPopUpAndTheDrag) {
    using M = CManageDataSourcesDlog;
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    for (const char16_t* name : {u"Beta", u"Alpha", u"Gamma"}) {
        KTSerialKey<9> key;
        ASSERT_FALSE(refs.CreateFileRef(name, {u"file:Shared"}, key).IsError());
    }
    const auto names = [&](const M& dialog) {
        std::vector<unistring> shown;
        for (const auto& key : dialog.GetRowKeys())
            shown.push_back(refs.GetMemberName(key));
        return shown;
    };
    using Names = std::vector<unistring>;
    for (const int close : {IDCANCEL, IDOK}) {
        M dialog(refs, KTSerialKey<9>(KUnknown));
        Open(dialog);
        HWND list = dialog.GetDlgItem(M::kList)->m_hWnd;
        // A face that draws the list offers the drag; the chooser's rows stay put.
        EXPECT_EQ(::SendMessageW(list, LB_GETDRAGROWS, 0, 0), TRUE);
        EXPECT_EQ(names(dialog), (Names{u"Beta", u"Alpha", u"Gamma"}));
        const struct {
            int entry;        // the pop-up's entry, or -1: a drag
            int from, to;     // the drag's rows
            Names shown;
        } steps[] = {
            {1, 0, 0, {u"Alpha", u"Beta", u"Gamma"}},
            {-1, 2, 0, {u"Gamma", u"Alpha", u"Beta"}},
            {0, 0, 0, {u"Beta", u"Alpha", u"Gamma"}},
            {2, 0, 0, {u"Gamma", u"Alpha", u"Beta"}},
        };
        for (const auto& step : steps) {
            if (step.entry >= 0) {
                dialog.SetItemSelection(M::kViewOrder, step.entry);
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(M::kViewOrder, 1), 0);
            } else {
                ASSERT_NE(::SendMessageW(list, LB_DRAGROW, WPARAM(step.from), LPARAM(step.to)), LB_ERR);
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(M::kList, 1), 0);
                EXPECT_EQ(dialog.GetItemSelection(M::kViewOrder), 2) << "the custom order shows";
            }
            EXPECT_EQ(names(dialog), step.shown) << step.entry;
        }
        ::SendMessageW(list, LB_SETSEL, TRUE, 0);
        ::SendMessageW(list, LB_SETSEL, TRUE, 2);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(M::kList, 1), 0);
        EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(M::kEdit)->m_hWnd));
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
        EXPECT_TRUE(dialog.GetSelectedKey() == KUnknown);
        dialog.DestroyWindow();
        // The custom order the drag made is kept by OK only.
        Names custom;
        auto members = refs.MakeFileRefIterator(DBCatalog::kOrderCustom);
        while (members->Next())
            custom.push_back(members->Current()->GetName());
        EXPECT_EQ(custom, close == IDOK ? (Names{u"Gamma", u"Alpha", u"Beta"}) : (Names{u"Beta", u"Alpha", u"Gamma"}))
            << close;
    }
}

// The three ways an ODBC source signs in: each keeps only what it uses, the
// user name for the stored user, the service for the system's sign-in, and
// no password in any of them; only the items of the chosen way take input.
TEST_F(ODBCDialogs, EachSignInKeepsOnlyWhatItUses) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    const struct {
        int radio;
        DBFileRef::Authentication mode;
        const char16_t* user;
        const char16_t* service;
    } cases[] = {
        {E::kAskUser, DBFileRef::kAskUser, u"", u""},
        {E::kStoredUser, DBFileRef::kStoredUser, u"reader", u""},
        {E::kSystemSignIn, DBFileRef::kSystemSignIn, u"", u"postgres/db.example"},
    };
    for (const auto& c : cases) {
        E editor(refs, KTSerialKey<9>(KUnknown));
        Open(editor);
        editor.SetDlgItemText(E::kName, u"Source " + unistring::FromUTF8(std::to_string(c.radio)));
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(E::kODBCType, BN_CLICKED), 0);
        editor.SetDlgItemText(E::kDsn, u"Test Orders");
        editor.SetDlgItemText(E::kUser, u" reader ");
        editor.SetDlgItemText(E::kService, u"postgres/db.example");
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(c.radio, BN_CLICKED), 0);
        const auto enabled = [&](int item) { return ::IsWindowEnabled(editor.GetDlgItem(item)->m_hWnd) != 0; };
        EXPECT_EQ(enabled(E::kUser), c.mode == DBFileRef::kStoredUser) << c.radio;
        EXPECT_EQ(enabled(E::kService), c.mode == DBFileRef::kSystemSignIn) << c.radio;
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        DBFileReference ref(refs, editor.GetKey());
        ASSERT_FALSE(editor.GetKey() == KUnknown) << c.radio << Transcript();
        EXPECT_EQ(ref.GetAuthentication(), c.mode);
        EXPECT_EQ(ref.GetUserNameW(), c.user);
        EXPECT_EQ(ref.GetServiceName(), c.service);
        editor.DestroyWindow();

        // Opened again, the way chosen is checked and its items enabled.
        E reopened(refs, ref.GetKey());
        Open(reopened);
        EXPECT_EQ(reopened.IsDlgButtonChecked(c.radio), BST_CHECKED);
        EXPECT_EQ(::IsWindowEnabled(reopened.GetDlgItem(E::kService)->m_hWnd) != 0, c.mode == DBFileRef::kSystemSignIn);
        reopened.DestroyWindow();
    }
}

// A path list is checked line by line at OK: the first line that is no
// path, names a folder, or has a type the list does not take is selected and
// refused; empty lines pass but count. A list left as it was stored is not
// checked again.
TEST_F(ODBCDialogs, APathListRefusesItsFirstBadLine) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    std::filesystem::create_directory(folder.Append("Sub"));
    const unistring folderPath = unistring::FromUTF8(folder.Append("Sub"));
    const struct {
        const char16_t* text;
        long badStart; // -1: every line passes
        long badEnd;
    } cases[] = {
        {u"file:Shared\r\nimage:/srv/photos.ovp12\r\novnet:/host/Sales", -1, -1},
        {u"FILE:Shared\rImage:Other", -1, -1},       // a type in capitals is that type
        {u"file:Shared\r\n\r\nhttp:x", 15, 21},     // a type not taken; the empty line counts
        {u"file:A\rHTTP:x", 7, 13},
        {u":Shared", -1, -1},                          // no type before a first ":"
        {u"file:Shared\nfile:Shared/", 12, 24},        // a folder
        {u"ovnet:", 0, 6},                             // no host, no name
        {u"Notes/v1:2", -1, -1},                       // a ":" in a name
    };
    for (const auto& c : cases) {
        size_t start = 0;
        size_t end = 0;
        const bool bad = E::FindBadPathLine(c.text, start, end);
        EXPECT_EQ(bad, c.badStart >= 0) << unistring(c.text).ToUTF8();
        if (bad && c.badStart >= 0) {
            EXPECT_EQ(static_cast<long>(start), c.badStart) << unistring(c.text).ToUTF8();
            EXPECT_EQ(static_cast<long>(end), c.badEnd) << unistring(c.text).ToUTF8();
        }
    }
    size_t start = 0;
    size_t end = 0;
    EXPECT_TRUE(E::FindBadPathLine(u"file:" + folderPath, start, end)) << "an existing folder";

    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    KTSerialKey<9> old;
    // Stored before the list was checked: kept as long as nobody changes it.
    ASSERT_FALSE(refs.CreateFileRef(u"Old", {u"http:Old"}, old).IsError());
    ScriptedUser::Queue(Answer::Button(1).SetItem(E::kName, u"Renamed"));
    E unchanged(refs, old);
    ASSERT_EQ(unchanged.DoModal(), IDOK) << Transcript();
    EXPECT_EQ(DBFileReference(refs, old).GetName(), u"Renamed");
    EXPECT_EQ(DBFileReference(refs, old).GetPaths(), std::vector<unistring>{u"http:Old"});

    // Changed, it is checked: the alert, the editor stays with the bad line
    // selected, and nothing is stored until the line is mended.
    ScriptedUser::Reset();
    E editor(refs, old);
    Open(editor);
    editor.SetDlgItemText(E::kPaths, u"http:Old\r\nFile:New");
    ScriptedUser::Queue(Answer::Button(1)); // the alert
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(ShowedText("This path is not valid")) << Transcript();
    DWORD from = 0;
    DWORD to = 0;
    ::SendMessageW(editor.GetDlgItem(E::kPaths)->m_hWnd, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 8u);
    EXPECT_EQ(DBFileReference(refs, old).GetPaths(), std::vector<unistring>{u"http:Old"});
    editor.SetDlgItemText(E::kPaths, u"File:New\r\nfile:Other");
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Stored as typed.
    EXPECT_EQ(DBFileReference(refs, old).GetPaths(), (std::vector<unistring>{u"File:New", u"file:Other"}));
    editor.DestroyWindow();
}

// Add File... puts a chosen file below the paths typed: one beside the data
// source's file by its name alone, without the program's extension, another
// by its whole path; the first file's name names a new data source.
TEST_F(ODBCDialogs, AddFileAddsThePathBelowThoseTyped) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    Testing::TemporaryFolder elsewhere;
    const unistring extension = KTEngine::GetDefaultExtension();
    KTEngine::SetDefaultExtension(u"ovp12");
    struct Restore {
        unistring extension;
        ~Restore() { KTEngine::SetDefaultExtension(extension); }
    } restore{extension};
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovp12"))).IsError());
    DBFileRefCatalog refs(file);
    const std::string away = elsewhere.Append("Away.ovp12");
    std::ofstream(folder.Append("Other.OVP12")) << "x";
    std::ofstream(away) << "x";
    ScriptedUser::Queue(Answer::Button(E::kAddFile).SetItem(E::kPaths, u"file:Typed\r\n"));
    ScriptedUser::Queue(Answer::Path(folder.Append("Other.OVP12")));
    ScriptedUser::Queue(Answer::Button(E::kAddFile));
    ScriptedUser::Queue(Answer::Path(away));
    ScriptedUser::Queue(Answer::Button(E::kAddFile));
    ScriptedUser::Queue(Answer::Button(IDCANCEL)); // the chooser: nothing is added
    ScriptedUser::Queue(Answer::Button(1));
    E editor(refs, KTSerialKey<9>(KUnknown));
    ASSERT_EQ(editor.DoModal(), IDOK) << Transcript();
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    DBFileReference ref(refs, editor.GetKey());
    EXPECT_EQ(ref.GetName(), u"Other");
    EXPECT_EQ(ref.GetPaths(),
              (std::vector<unistring>{u"file:Typed", u"file:Other", UniversalPath::FromPlatform(away).GetUserEntryFormat()}));
}

// Both dialogs grow with their border: the list and the texts take the new
// width, the list and the tables offered the new height, and OK goes to the
// bottom-right corner.
TEST_F(ODBCDialogs, TheDataSourceDialogsGrowWithTheirBorder) {
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    using E = CEditDataSourceDialogWin;
    using M = CManageDataSourcesDlog;
    M manage(refs, KTSerialKey<9>(KUnknown));
    E editor(refs, KTSerialKey<9>(KUnknown));
    const struct {
        DialogWin* dialog;
        int grows;    // wider and taller
        int widens;   // wider only
    } cases[] = {{&manage, M::kList, M::kList}, {&editor, E::kPaths, E::kName}};
    for (const auto& c : cases) {
        Open(*c.dialog);
        ASSERT_EQ(c.dialog->IsResizable(), 1u);
        const auto rect = [&](int item) {
            RECT r{};
            ::GetWindowRect(c.dialog->GetDlgItem(item)->m_hWnd, &r);
            return r;
        };
        const RECT grows = rect(c.grows), widens = rect(c.widens), ok = rect(IDOK);
        RECT frame{};
        c.dialog->GetWindowRect(&frame);
        c.dialog->ResizeTo(frame.right - frame.left + 100, frame.bottom - frame.top + 60);
        EXPECT_EQ(rect(c.grows).right - rect(c.grows).left, grows.right - grows.left + 100);
        EXPECT_EQ(rect(c.grows).bottom - rect(c.grows).top, grows.bottom - grows.top + 60);
        EXPECT_EQ(rect(c.widens).right - rect(c.widens).left, widens.right - widens.left + 100);
        EXPECT_EQ(rect(IDOK).left, ok.left + 100);
        EXPECT_EQ(rect(IDOK).top, ok.top + 60);
        c.dialog->DestroyWindow();
    }
}

// A step performed without dialogs takes everything from its profile and
// asks nothing; its query (a calculation's result, say) reaches the source
// only when it is one SELECT statement.
TEST_F(ODBCDialogs, AStepWithoutDialogsAsksNothingAndRunsOnlyOneSelect) {
    const struct {
        const char16_t* dataSource;
        const char16_t* query;
        int32_t error;
        int64_t records;
    } cases[] = {
        {u"Test Orders", u"SELECT Customer, City FROM Orders WHERE City = 'Quillford'", 0, 2},
        {u"Test Orders", u"DELETE FROM Orders", OVODBCError::kProhibited, 0},
        {u"Test Orders", u"SELECT 1; DELETE FROM Orders", OVODBCError::kProhibited, 0},
        {u"Test Orders", u"", OVODBCError::kNoStatement, 0},
        {u"", u"SELECT Customer FROM Orders", DBError::kUserCancel, 0},
    };
    for (const auto& c : cases) {
        ScriptedUser::Reset();
        OVODBCConnProfile profile;
        profile.SetDataSourceName(c.dataSource);
        profile.SetUserName(u"reader");
        profile.SetQuery(c.query);
        OVImportODBCUI import(profile, true, false);
        const DBError error = import.OpenTranslator(UniversalPath());
        EXPECT_EQ(error.GetError(), c.error) << ToUTF8(c.query);
        int64_t records = 0;
        DelimitedRow row;
        while (!error.IsError() && import.GetNextRecord(row) == OVImportTranslator::Next::kRecord)
            ++records;
        EXPECT_EQ(records, c.records) << ToUTF8(c.query);
        import.CloseTranslator();
        EXPECT_TRUE(ScriptedUser::GetTranscript().empty()) << Transcript();
        EXPECT_EQ(sSource->Count("SELECT COUNT(*) FROM Orders"), 3);
    }
}

} // namespace

namespace {

// The names of the tables the builder offers for a file's data sources.
std::vector<unistring> OfferedTables(const DBFileUser* file, const unistring& dataSource) {
    OVSimpleODBC connection;
    if (connection.Connect(u"Test Orders", u"", u"").IsError()) return {u"(no connection)"};
    OVODBCTables tables(connection, StoredTableFilter(file, dataSource));
    std::vector<unistring> names;
    for (const OVODBCTables::Table& table : tables.GetTables())
        names.push_back(table.name);
    std::ranges::sort(names);
    return names;
}

} // namespace

// The tables an ODBC data source offers, as the editor's filter items keep
// them and as the import's builder lists them for a file holding a data
// source of that DSN: a new data source shows the defaults; the patterns
// are kept trimmed; with no kind ticked every kind is offered.
TEST_F(ODBCDialogs, TheTableFilterIsKeptAndHonoured) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> created;
    ASSERT_FALSE(session
                     .CreateFileUser(error, created, UniversalPath::FromPlatform(folder.Append("Refs.ovp12")),
                                     DBAuthenticationInfo())
                     .IsError());
    DBFileRefCatalog refs(*created->GetMainFile());
    {
        E editor(refs, KTSerialKey<9>(KUnknown));
        Open(editor);
        for (const int item : {E::kCatalog, E::kSchema, E::kTableName})
            EXPECT_EQ(editor.GetCtlText(item), u"") << item;
        EXPECT_EQ(editor.IsDlgButtonChecked(E::kPlainTables), BST_CHECKED);
        EXPECT_EQ(editor.IsDlgButtonChecked(E::kViews), BST_UNCHECKED);
        EXPECT_EQ(editor.IsDlgButtonChecked(E::kSystemTables), BST_UNCHECKED);
        editor.DestroyWindow();
    }
    // Without a data source of the DSN the builder offers tables and views.
    EXPECT_EQ(OfferedTables(created.get(), u"Test Orders"), (std::vector<unistring>{u"Orders", u"v1.2 data"}));

    const struct {
        const char16_t* tableName;
        int plainTables;
        int systemTables;
        bool anyKind;
        std::vector<unistring> offered;
    } cases[] = {
        {u"  Ord%  ", 1, 0, true, {u"Orders"}},
        {u"", 1, 0, true, {u"Orders", u"v1.2 data"}},
        {u"v1._ data", 0, 0, false, {u"v1.2 data"}}, // no kind ticked: every kind
        {u"Nothing%", 1, 1, true, {}},
    };
    KTSerialKey<9> key;
    for (const auto& c : cases) {
        ScriptedUser::Reset();
        ScriptedUser::Queue(Answer::Button(E::kODBCType));
        Answer answer = Answer::Button(1)
                            .SetItem(E::kName, u"Orders Source")
                            .SetItem(E::kDsn, u"Test Orders")
                            .SetItem(E::kTableName, c.tableName)
                            .SetItem(E::kPlainTables, c.plainTables)
                            .SetItem(E::kSystemTables, c.systemTables);
        ScriptedUser::Queue(answer);
        E editor(refs, key);
        ASSERT_EQ(editor.DoModal(), IDOK) << Transcript();
        key = editor.GetKey();
        const DBFileRef::OdbcFilter stored = DBFileRef(refs, key).GetOdbcFilterProperties();
        EXPECT_EQ(stored.tables, Trimmed16(c.tableName)) << stored.tables.ToUTF8();
        EXPECT_EQ(stored.anyKind, c.anyKind);
        EXPECT_EQ(stored.systemTables, c.systemTables == 1);
        // The DSN is found whatever its case.
        EXPECT_EQ(OfferedTables(created.get(), u"TEST ORDERS"), c.offered) << stored.tables.ToUTF8();
    }
}

// A password calculation may only name a field or a variable: a literal,
// a number or an expression would keep the password in the file in the
// clear. The field shows a stored calculation as a placeholder only, and OK
// keeps it unless the user typed; a refused one keeps the editor up with
// the calculation stored before; the other sign-ins store empty calculations.
TEST_F(ODBCDialogs, APasswordCalculationOnlyNamesAFieldOrAVariable) {
    const struct {
        const char16_t* calculation;
        bool accepted;
    } names[] = {
        {u"", true},           {u" Logins::Password ", true}, {u"$password", true},
        {u"$$secret", true},   {u"Password", true},           {u"\"s3cret\"", false},
        {u"1234", false},      {u"Logins::Password & \"x\"", false}, {u"Get ( AccountName )", false},
        {u"$", false},         {u"$$$x", false},              {u"$x::y", false},
        {u"::Password", false}, {u"a::b::c", false},          {u"Pass\rword", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(DBFileRef::NamesFieldOrVariable(c.calculation), c.accepted) << unistring(c.calculation).ToUTF8();

    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    ScriptedUser::Queue(Answer::Button(E::kODBCType));
    ScriptedUser::Queue(Answer::Button(E::kStoredUser));
    ScriptedUser::Queue(Answer::Button(1)
                            .SetItem(E::kName, u"Orders")
                            .SetItem(E::kDsn, u"Test Orders")
                            .SetItem(E::kUser, u"\"reader\"")
                            .SetItem(E::kPassword, u"Logins::Password"));
    E made(refs, KTSerialKey<9>(KUnknown));
    ASSERT_EQ(made.DoModal(), IDOK) << Transcript();
    const KTSerialKey<9> key = made.GetKey();
    EXPECT_EQ(DBFileRef(refs, key).GetUserNameW(), u"\"reader\"");
    EXPECT_EQ(DBFileRef(refs, key).GetPasswordCalculation(), u"Logins::Password");
    {
        E editor(refs, key);
        Open(editor);
        EXPECT_EQ(editor.GetCtlText(E::kPassword), u"(stored calculation)");
        EXPECT_EQ(::IsWindowEnabled(editor.GetDlgItem(E::kPassword)->m_hWnd) != 0, true);
        // Without the file's user the calculation dialog cannot open.
        EXPECT_EQ(::IsWindowEnabled(editor.GetDlgItem(E::kSpecifyPassword)->m_hWnd) != 0, false);
        editor.DestroyWindow();
    }
    const struct {
        const char16_t* typed; // null: the field left alone
        const char* alert;     // null: OK closes the editor
        const char16_t* stored;
    } edits[] = {
        {nullptr, nullptr, u"Logins::Password"},
        {u"\"s3cret\"", "can only come from a field or a variable", u"Logins::Password"},
        {u"$$password", nullptr, u"$$password"},
    };
    for (const auto& c : edits) {
        ScriptedUser::Reset();
        Answer ok = Answer::Button(1);
        if (c.typed) ok.SetItem(E::kPassword, c.typed);
        ScriptedUser::Queue(ok);
        if (c.alert) {
            ScriptedUser::Queue(Answer::Button(1)); // the alert
            ScriptedUser::Queue(Answer::Button(2)); // the editor, still up
        }
        E editor(refs, key);
        EXPECT_EQ(editor.DoModal(), c.alert ? IDCANCEL : IDOK) << Transcript();
        if (c.alert) { EXPECT_TRUE(ShowedText(c.alert)) << Transcript(); }
        // What the program showed never repeats it.
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            EXPECT_EQ(ScriptedUser::FormatShown(entry.shown).find("s3cret"), std::string::npos) << Transcript();
        EXPECT_EQ(DBFileRef(refs, key).GetPasswordCalculation(), c.stored);
    }
    // Asked each time: both calculations go.
    ScriptedUser::Reset();
    ScriptedUser::Queue(Answer::Button(E::kAskUser));
    ScriptedUser::Queue(Answer::Button(1));
    E asked(refs, key);
    ASSERT_EQ(asked.DoModal(), IDOK) << Transcript();
    EXPECT_EQ(DBFileRef(refs, key).GetUserNameW(), u"");
    EXPECT_EQ(DBFileRef(refs, key).GetPasswordCalculation(), u"");
}

// A data source that cannot be opened for the edit (deleted meanwhile) is
// reported, and no editor opens on it; the manage dialog's list has its
// column titles.
TEST_F(ODBCDialogs, AnEditRefusedOpensNoEditor) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    KTSerialKey<9> gone;
    ASSERT_FALSE(refs.CreateFileRef(u"Gone", {u"file:Gone"}, gone).IsError());
    ASSERT_FALSE(refs.DeleteMember(gone).IsError());
    ScriptedUser::Queue(Answer::Button(1)); // the error's alert
    EXPECT_FALSE(OVDefineFileReferenceBehavior(refs).EditMember(gone));
    for (const std::string& line : Shown())
        EXPECT_EQ(line.find(std::to_string(E::kTemplate)), std::string::npos) << Transcript();
    // Run on its own, the editor reports it and closes as cancelled.
    ScriptedUser::Reset();
    ScriptedUser::Queue(Answer::Button(1));
    E editor(refs, gone);
    EXPECT_EQ(editor.DoModal(), IDCANCEL) << Transcript();
    EXPECT_EQ(refs.GetMemberCount(), 0u);

    CWinListCtrl list(nullptr);
    OVDefineFileReferenceBehavior(refs).InitListCtrl(list);
    EXPECT_EQ(list.GetColumnTitles(), (std::vector<unistring>{u"Data Source Name", u"Type", u"Details"}));
}

namespace {

// A file with one ODBC data source of the test's DSN, signing in as asked.
struct SignInFile {
    explicit SignInFile(DBFileRef::Authentication mode, const unistring& userCalc = {},
                        const unistring& passwordCalc = {}) {
        DBError error;
        EXPECT_FALSE(session
                         .CreateFileUser(error, created, UniversalPath::FromPlatform(folder.Append("SignIn.ovp12")),
                                         DBAuthenticationInfo())
                         .IsError());
        file = dynamic_cast<OVFileUser*>(created.get());
        if (!file) return;
        DBFileRefCatalog refs(*file->GetMainFile());
        DBFileRef made(refs, KTSerialKey<9>(KUnknown));
        EXPECT_FALSE(made.Create(u"Orders").IsError());
        EXPECT_FALSE(made.SetDataSourceName(u"Test Orders").IsError());
        EXPECT_FALSE(made.SetAuthentication(mode).IsError());
        EXPECT_FALSE(made.SetUserName(userCalc).IsError());
        EXPECT_FALSE(made.SetPasswordCalculation(passwordCalc).IsError());
        EXPECT_FALSE(made.SetKind(DBFileRef::kODBC).IsError());
        EXPECT_FALSE(made.Commit().IsError());
    }
    Testing::TemporaryFolder folder;
    OVSession session;
    RefCountedObjPtr<DBFileUser> created;
    OVFileUser* file{nullptr};
};

} // namespace

// A data source that signs in with a stored user connects with what its
// calculations give, read when it connects: the variable's value now, never
// a password kept in the file. Asked each time, it asks.
TEST_F(ODBCDialogs, AStoredSignInIsCalculatedWhenItConnects) {
    const auto variables = [](const unistring& name, DBData& value) {
        if (FoldCase(name) != u"$$orderpassword") return false;
        value.SetAsText(u"p;DSN=Other");
        return true;
    };
    const struct {
        DBFileRef::Authentication mode;
        const char16_t* userCalc;
        const char16_t* passwordCalc;
        bool stored;
        bool fails;
        const char16_t* user;
        const char16_t* password;
    } cases[] = {
        {DBFileRef::kAskUser, u"", u"", false, false, u"", u""},
        {DBFileRef::kStoredUser, u"\"read\" & \"er\"", u"$$orderPassword", true, false, u"reader", u"p;DSN=Other"},
        {DBFileRef::kStoredUser, u"\"reader\"", u"$$unset", true, false, u"reader", u""},
        {DBFileRef::kStoredUser, u"Upper ( \"reader\"", u"$$orderPassword", true, true, u"", u""},
        {DBFileRef::kSystemSignIn, u"", u"", true, false, u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(unistring(c.userCalc).ToUTF8());
        SignInFile signIn(c.mode, c.userCalc, c.passwordCalc);
        ASSERT_NE(signIn.file, nullptr);
        unistring user = u"before";
        unistring password = u"before";
        DBError error;
        EXPECT_EQ(StoredODBCSignIn(signIn.file, u"test orders", variables, user, password, error), c.stored);
        EXPECT_EQ(error.IsError(), c.fails);
        if (!c.stored) continue;
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password);
        // Another DSN is none of the file's.
        EXPECT_FALSE(StoredODBCSignIn(signIn.file, u"Elsewhere", variables, user, password, error));
    }

    // The import into such a file goes from the chooser to the query dialog:
    // it connected with the stored user, and nobody was asked to sign in.
    ScriptedUser::Reset();
    SignInFile signIn(DBFileRef::kStoredUser, u"\"reader\"", u"$$orderPassword");
    ASSERT_NE(signIn.file, nullptr);
    ScriptedUser::Queue(Answer::Button(1).SetItem(XSelectDsnDialog::kList, 0));
    ScriptedUser::Queue(Answer::Button(IDCANCEL));
    OVImportODBCUI import;
    import.SetTargetFile(signIn.file);
    EXPECT_EQ(import.OpenTranslator(UniversalPath()).GetError(), DBError::kUserCancel);
    EXPECT_EQ(import.GetProfile().GetUserNameW(), u"reader");
    std::vector<int> templates;
    for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
        templates.push_back(entry.shown.id);
    EXPECT_EQ(templates, (std::vector<int>{XSelectDsnDialog::kTemplate, CSpecifyODBCQueryDlogExecution::kTemplate}))
        << Transcript();

    // A step performed without its dialog signs in the same way, where its
    // profile alone would give a user with no password.
    OVODBCConnProfile stepProfile;
    stepProfile.SetUserName(u"someone");
    OVImportODBCUI quiet(stepProfile, true, false);
    quiet.SetTargetFile(signIn.file);
    bool remember = true;
    unistring user;
    unistring password = u"before";
    EXPECT_TRUE(quiet.AskSignIn(false, u"Test Orders", quiet.GetProfile(), remember, user, password));
    EXPECT_EQ(user, u"reader");
    EXPECT_EQ(password, u"");
    EXPECT_FALSE(remember);
}

// The sign-in calculations are checked when the focus leaves them for
// another item of the editor; leaving for their own Specify... or for
// Cancel checks nothing, and neither does a stored password left alone.
TEST_F(ODBCDialogs, SignInCalculationsAreCheckedWhenLeft) {
    using E = CEditDataSourceDialogWin;
    SignInFile signIn(DBFileRef::kStoredUser, u"\"reader\"", u"$$orderPassword");
    ASSERT_NE(signIn.file, nullptr);
    DBFileRefCatalog refs(*signIn.file->GetMainFile());
    auto iterator = refs.MakeFileRefIterator(DBCatalog::kOrderByCreation);
    ASSERT_NE(iterator->Get(1), nullptr);
    const KTSerialKey<9> key(iterator->Get(1)->GetKey());
    const struct {
        int field;
        const char16_t* typed; // null: the stored calculation left alone
        int leaveFor;
        bool alerts;
    } cases[] = {
        {E::kUser, u"Upper ( \"reader\"", E::kCatalog, true},
        {E::kUser, u"Upper ( \"reader\"", E::kSpecifyUser, false},
        {E::kUser, u"Upper ( \"reader\"", IDCANCEL, false},
        {E::kUser, u"Upper ( \"reader\" )", E::kCatalog, false},
        {E::kPassword, u"$$pw &", E::kCatalog, true},
        {E::kPassword, u"$$pw &", E::kSpecifyPassword, false},
        {E::kPassword, nullptr, E::kCatalog, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " leaving for " + std::to_string(c.leaveFor));
        ScriptedUser::Reset();
        if (c.alerts) ScriptedUser::Queue(Answer::Button(1));
        E editor(refs, key, signIn.file);
        Open(editor);
        HWND field = editor.GetDlgItem(c.field)->m_hWnd;
        ::SetFocus(field);
        if (c.typed) {
            // Typed: the field tells the editor of the change.
            editor.SetCtlText(c.field, c.typed);
            editor.SendMessage(WM_COMMAND, MAKEWPARAM(c.field, EN_CHANGE), LPARAM(field));
        }
        ::SetFocus(editor.GetDlgItem(c.leaveFor)->m_hWnd);
        const auto& shown = ScriptedUser::GetTranscript();
        EXPECT_EQ(!shown.empty() && shown.front().shown.kind == Testing::ShownKind::kAlert, c.alerts)
            << Transcript();
        EXPECT_EQ(::GetFocus() == field, c.alerts);
        editor.SendMessage(WM_COMMAND, IDCANCEL, 0);
        editor.DestroyWindow();
    }
}

// The editor's two panels take turns in one place, each Specify... at the
// end of its field's row: whichever type is chosen, every item shown lies
// inside the editor, none over another, and the editor fits the program's
// window (its pictures are 720 pixels high).
TEST_F(ODBCDialogs, TheEditorsPanelsShareOnePlace) {
    using E = CEditDataSourceDialogWin;
    Testing::TemporaryFolder folder;
    KTFile file;
    ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("refs.ovk"))).IsError());
    DBFileRefCatalog refs(file);
    const int items[] = {100, E::kName, 102, E::kFilesType, E::kODBCType, E::kPathsLabel, E::kAddFile, E::kPaths,
                         E::kDsnLabel, E::kDsn, E::kSpecifyDsn, E::kAskUser, E::kStoredUser, E::kUserLabel, E::kUser,
                         E::kSpecifyUser, E::kPasswordLabel, E::kPassword, E::kSpecifyPassword, E::kSystemSignIn,
                         E::kServiceLabel, E::kService, E::kTablesLabel, E::kCatalogLabel, E::kCatalog,
                         E::kSchemaLabel, E::kSchema, E::kTableNameLabel, E::kTableName, E::kKindsLabel,
                         E::kPlainTables, E::kViews, E::kSystemTables, IDOK, IDCANCEL};
    for (const int type : {E::kFilesType, E::kODBCType}) {
        SCOPED_TRACE(type);
        E editor(refs, KTSerialKey<9>(KUnknown));
        Open(editor);
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(type, BN_CLICKED), 0);
        // The size it opens at (a size the user left it at may be larger).
        EXPECT_LT(editor.GetMinimumSize().cy, 640);
        RECT client{};
        editor.GetClientRect(&client);
        std::vector<std::pair<int, RECT>> shown;
        for (const int id : items) {
            CWnd* item = editor.GetDlgItem(id);
            ASSERT_NE(item, nullptr) << id;
            if (!(::GetWindowLongPtrW(item->m_hWnd, GWL_STYLE) & WS_VISIBLE)) continue;
            RECT r{};
            ::GetWindowRect(item->m_hWnd, &r);
            POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
            ::ScreenToClient(editor.m_hWnd, &corners[0]);
            ::ScreenToClient(editor.m_hWnd, &corners[1]);
            const RECT placed{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            EXPECT_TRUE(placed.left >= 0 && placed.top >= 0 && placed.right <= client.right &&
                        placed.bottom <= client.bottom)
                << id << " lies outside the editor";
            for (const auto& [other, at] : shown)
                EXPECT_FALSE(placed.left < at.right && at.left < placed.right && placed.top < at.bottom &&
                             at.top < placed.bottom)
                    << id << " lies over " << other;
            shown.emplace_back(id, placed);
        }
        EXPECT_EQ(std::ranges::count_if(shown, [](const auto& s) { return s.first == E::kPaths; }),
                  type == E::kFilesType ? 1 : 0);
        editor.DestroyWindow();
    }
}
