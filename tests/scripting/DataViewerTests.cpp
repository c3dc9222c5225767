// The Data Viewer: who sees values, what it lists, what its tip shows and
// what it keeps of the watch list.
#include "AppFixture.h"
#include "ClerkAccount.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "definitions/CDefFieldsOptionsSheet.h"
#include "docwindow/WindowList.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XRegistry.h"
#include "scripting/DataViewer.h"
#include "scripting/ScriptRuntime.h"

#include <algorithm>
#include <string>

namespace {

bool HasRow(const std::vector<DataViewerRow>& rows, const char16_t* name, const char16_t* value) {
    return std::ranges::any_of(rows, [&](const DataViewerRow& r) { return r.name == name && r.value == value; });
}

} // namespace

// A user without full access sees the message instead of values until a
// full-access login for debugging is known; then the values show.
TEST_F(AppFixture, TheDataViewerShowsValuesOnlyToFullAccessOrADebugLogin) {
    const std::string path = PlaceSolution();
    AddClerkAccount(path, u"Contact List");
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    EXPECT_FALSE(CanShowDataViewerValues(runtime, window));
    EXPECT_FALSE(runtime->AuthenticateForDebugging(u"Clerk", u"", &window->GetFileUser(), false).GetError() == 0);
    EXPECT_FALSE(CanShowDataViewerValues(runtime, window));
    ASSERT_EQ(runtime->AuthenticateForDebugging(u"Admin", u"inkwell", &window->GetFileUser(), false).GetError(), 0);
    EXPECT_TRUE(CanShowDataViewerValues(runtime, window));
}

TEST_F(AppFixture, TheDataViewerListsTheRecordsFieldsThenTheGlobalVariables) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    Quarn::DBData value;
    value.SetAsText(u"kept", Quarn::DBData::kTypeText);
    ASSERT_FALSE(runtime->DoSetVariable(u"$$watched", value).IsError());
    const std::vector<DataViewerRow> rows = CollectDataViewerRows(runtime, window);
    EXPECT_TRUE(HasRow(rows, u"First Name", u"Ada")) << rows.size();
    EXPECT_TRUE(HasRow(rows, u"$$watched", u"kept"));
    // Fields come first, variables after them.
    const auto field = std::ranges::find_if(rows, [](const DataViewerRow& r) { return r.name == u"First Name"; });
    const auto variable = std::ranges::find_if(rows, [](const DataViewerRow& r) { return r.name == u"$$watched"; });
    EXPECT_LT(field, variable);
}

TEST(DataViewer, ATipShowsAtMostTheFirst1024CharactersWithoutSplittingOne) {
    const Quarn::unistring emoji = u"\U0001F600";
    const struct {
        const char* what;
        Quarn::unistring value;
        Quarn::unistring tip;
    } cases[] = {
        {"short", u"Ada", u"Ada"},
        {"1,023 characters whole", Quarn::unistring(1023, u'a'), Quarn::unistring(1023, u'a')},
        {"5,000 characters cut", Quarn::unistring(5000, u'b'), Quarn::unistring(1024, u'b')},
        {"a pair across the cut stays out", Quarn::unistring(1023, u'c') + emoji + u"d", Quarn::unistring(1023, u'c')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataViewerTipText(c.value), c.tip) << c.what;
}

// Three entries write the keys of entries 0, 1 and 2; a key an earlier, longer
// list wrote for entry 5 stays.
TEST_F(AppFixture, TheWatchListKeepsOneKeyPerEntryAndLeavesHigherOnes) {
    PlaceSolution();
    StartProgram();
    ASSERT_TRUE(XGetAppRegistry().Write(u"Watch List\\Watch5", u"Expression", u"Old"));
    WriteDataViewerWatchList({u"$$a", u"Get ( FoundCount )", u"First Name"});
    const std::vector<Quarn::unistring> read = ReadDataViewerWatchList();
    EXPECT_EQ(read, (std::vector<Quarn::unistring>{u"$$a", u"Get ( FoundCount )", u"First Name"}));
    Quarn::unistring kept;
    EXPECT_TRUE(XGetAppRegistry().Read(u"Watch List\\Watch5", u"Expression", kept));
    EXPECT_EQ(kept, u"Old");
    EXPECT_FALSE(XGetAppRegistry().Exists(u"Watch List\\Watch3", u"Expression"));
}

// The viewer stays up while a script runs and shows what the script set; put
// away, it keeps the watch list and its lists' column widths, and takes the
// widths again the next time it is made.
TEST_F(AppFixture, TheViewerFollowsAScriptAndKeepsItsStateWhenPutAway) {
    PlaceSolution();
    StartProgram();
    ASSERT_TRUE(XGetAppRegistry().Write(u"Dialogs\\5580", u"Zero", 180));
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ShowDataViewer(window);
    CDataViewerDlog* viewer = GetShownDataViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetValueWidths().front(), 180);
    EXPECT_FALSE(HasRow(viewer->GetRows(), u"$$seen", u"7"));

    Quarn::OVScript script(window->GetFileUser().GetScriptCatalog());
    ASSERT_FALSE(script.Create(u"Sets a value").IsError());
    Quarn::ScriptStepOptions options;
    options.name = u"$$seen";
    options.calcs = {u"7"};
    script.AddStep(Quarn::ScriptStep(Quarn::ScriptStepID::kSetVariable), {}, options);
    ASSERT_FALSE(script.Commit().IsError());
    ASSERT_FALSE(GetScriptRuntime()->CallScript(window, window->GetFileUser(), script.GetKey(), {}).IsError());
    ASSERT_EQ(GetShownDataViewer(), viewer);
    EXPECT_TRUE(HasRow(viewer->GetRows(), u"$$seen", u"7"));

    viewer->SetDlgItemText(CDataViewerDlog::kWatchEdit, u"$$seen + 1");
    viewer->SendMessage(WM_COMMAND, CDataViewerDlog::kWatchButton, 0);
    ToggleDataViewer(window);
    EXPECT_EQ(GetShownDataViewer(), nullptr);
    EXPECT_EQ(ReadDataViewerWatchList(), std::vector<Quarn::unistring>{u"$$seen + 1"});
    int32_t width = 0;
    EXPECT_TRUE(XGetAppRegistry().Read(u"Dialogs\\5580", u"Zero", width));
    EXPECT_EQ(width, 180);
    EXPECT_TRUE(XGetAppRegistry().Read(u"Dialogs\\5581", u"Zero", width));
    EXPECT_EQ(width, CDataViewerDlog::kNameWidth);
}

// The login the viewer was unlocked with opens it between steps: a wrong
// one does not, a forgotten one no longer does, the right one does.
TEST_F(AppFixture, TheLoginTheViewerWasUnlockedWithShowsValuesUntilItIsForgotten) {
    const std::string path = PlaceSolution();
    AddClerkAccount(path, u"Contact List");
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ScriptRuntime* runtime = GetScriptRuntime();
    RememberDataViewerLogin(u"Admin", u"wrong");
    EXPECT_FALSE(CanShowDataViewerValues(runtime, window));
    RememberDataViewerLogin(u"Admin", u"inkwell");
    ResetDataViewerScriptContext();
    EXPECT_FALSE(CanShowDataViewerValues(runtime, window));
    RememberDataViewerLogin(u"Admin", u"inkwell");
    EXPECT_TRUE(CanShowDataViewerValues(runtime, window));
    ResetDataViewerScriptContext();
}

// The lock: a clerk's viewer hides the values; a full-access login typed
// into the unlock dialog shows them, a wrong one leaves them hidden, and
// pressing the lock again hides them once more.
TEST_F(AppFixture, TheLockButtonUnlocksWithAFullAccessLoginAndLocksAgain) {
    const std::string path = PlaceSolution();
    AddClerkAccount(path, u"Contact List");
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ShowDataViewer(window);
    CDataViewerDlog* viewer = GetShownDataViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->AreValuesShown());
    const auto press = [&](const Quarn::unistring& password, bool refused) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK)
                                         .SetItem(CDataViewerDlog::kUnlockAccount, u"Admin")
                                         .SetItem(CDataViewerDlog::kUnlockPassword, password));
        if (refused) Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK)); // the alert
        viewer->SendMessage(WM_COMMAND, CDataViewerDlog::kLockButton, 0);
    };
    press(u"wrong", true);
    EXPECT_FALSE(viewer->AreValuesShown());
    press(u"inkwell", false);
    EXPECT_TRUE(viewer->AreValuesShown());
    EXPECT_TRUE(HasRow(viewer->GetRows(), u"First Name", u"Ada"));
    viewer->SendMessage(WM_COMMAND, CDataViewerDlog::kLockButton, 0);
    EXPECT_FALSE(viewer->AreValuesShown());
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    CloseDataViewer();
}

// A field's definition changed: exactly its rows go, the others stay in
// their order; all lists the rows anew.
TEST_F(AppFixture, ChangingAFieldsDefinitionDropsExactlyThatFieldsRows) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ShowDataViewer(window);
    CDataViewerDlog* viewer = GetShownDataViewer();
    ASSERT_NE(viewer, nullptr);
    const std::vector<DataViewerRow> before = viewer->GetRows();
    ASSERT_TRUE(HasRow(before, u"First Name", u"Ada"));
    // The field's options changed and kept with OK.
    Quarn::DBFieldCatalog* fields = window->GetFileUser().GetFieldCatalog(window->GetRowSet()->GetTableKey());
    ASSERT_NE(fields, nullptr);
    Quarn::KTSerialKey<9> firstName;
    ASSERT_TRUE(fields->GetKeyByName(u"First Name", firstName));
    Quarn::DBField field(*fields, firstName);
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
    ASSERT_TRUE(RunFieldOptionsSheet(field, 0, nullptr));
    std::vector<Quarn::unistring> expected, left;
    for (const DataViewerRow& row : before)
        if (row.name != u"First Name") expected.push_back(row.name);
    for (const DataViewerRow& row : viewer->GetRows())
        left.push_back(row.name);
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(HasRow(viewer->GetRows(), u"Last Name", u"Quillfeather"));
    RefreshDataViewerLists(true, {});
    EXPECT_EQ(viewer->GetRows().size(), before.size());
    CloseDataViewer();
}

// Watch Selected needs a selected row; it adds each selected field or
// variable to the watch list by its name, once.
TEST_F(AppFixture, WatchSelectedWatchesTheSelectedRowsOnce) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    ShowDataViewer(window);
    CDataViewerDlog* viewer = GetShownDataViewer();
    ASSERT_NE(viewer, nullptr);
    const std::vector<Quarn::unistring> before = viewer->GetWatchList();
    const auto& rows = viewer->GetRows();
    const auto firstName = std::ranges::find(rows, Quarn::unistring(u"First Name"), &DataViewerRow::name);
    ASSERT_NE(firstName, rows.end());
    CWnd* list = viewer->GetDlgItem(CDataViewerDlog::kValuesList);
    HWND button = viewer->GetDlgItem(CDataViewerDlog::kWatchSelected)->m_hWnd;
    const auto select = [&](int32_t row) {
        list->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        viewer->SendMessage(WM_COMMAND, MAKEWPARAM(CDataViewerDlog::kValuesList, 1), 0);
    };
    select(-1);
    EXPECT_FALSE(::IsWindowEnabled(button));
    select(static_cast<int32_t>(firstName - rows.begin()));
    ASSERT_TRUE(::IsWindowEnabled(button));
    for (int press = 0; press < 2; ++press)
        viewer->SendMessage(WM_COMMAND, CDataViewerDlog::kWatchSelected, 0);
    std::vector<Quarn::unistring> expected = before;
    if (std::ranges::find(before, Quarn::unistring(u"First Name")) == before.end()) expected.push_back(u"First Name");
    EXPECT_EQ(viewer->GetWatchList(), expected);
    CloseDataViewer();
}
