// The dialogs of the saved and recent finds and of a find's requests, on the
// sample: the manage dialog over both kinds of finds, the add dialog's name,
// the saved finds' orders, drags and deletions as the file keeps them, the
// find requests dialog and the edit request dialog's buttons and questions.
#include "AppFixture.h"
#include "ClerkAccount.h"
#include "app/COVProApp.h"
#include "app/OVAppFileUser.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldPrivileges.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "find/FindRequestsDialogs.h"
#include "find/FindsDialogs.h"
#include "find/FindsMenuCache.h"
#include "find/RecentFindsDialogExpert.h"
#include "find/RecentFindsManager.h"
#include "find/SavedFindsDialogExpert.h"
#include "find/SavedFindsManager.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "win/AfxWin.h"

#include "headless/HostState.h"
#include "headless/ScriptedUser.h"

#include <set>
#include <tuple>
#include <string>
#include <vector>

using Quarn::DBFieldSpec;
using Quarn::DBRequestSet;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

namespace {

/// The program on the sample, its front window on the contacts.
class FindsDialogsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        StartProgram();
        window = GetFrontWindowModel();
        ASSERT_NE(window, nullptr);
        file = dynamic_cast<OVAppFileUser*>(&window->GetFileUser());
        ASSERT_NE(file, nullptr);
        alias = window->GetLayout()->GetTableAliasKey();
    }
    void TearDown() override {
        Testing::KeyState::Reset();
        AppFixture::TearDown();
    }

    SavedFindsManager& Saved() { return file->GetSavedFindsManager(); }
    RecentFindsManager& Recent() { return file->GetRecentFindsManager(); }

    DBFieldSpec Field(const char16_t* name) {
        Quarn::KTSerialKey<9> key;
        Quarn::DBFieldCatalog* fields = file->GetFieldCatalog(file->GetTableAliasCatalog().GetBaseTableKey(alias));
        EXPECT_TRUE(fields && fields->GetKeyByName(name, key)) << "no field";
        return DBFieldSpec(alias, key);
    }
    DBRequestSet::Request Criterion(const char16_t* field, const unistring& text) {
        return {{Field(field), text, DBRequestSet::kMatchCriterion}};
    }

    /// The names of the saved finds the file holds for the account, in list order.
    std::vector<unistring> StoredNames() {
        OVUserAccount account(*file);
        SavedFindList finds;
        account.LoadSavedFinds(account.GetClientUserDataKey(), finds);
        std::vector<unistring> names;
        for (const auto& find : finds)
            names.push_back(find->GetName());
        return names;
    }

    static bool Enabled(const CDialog& dialog, int id) {
        const CWnd* item = dialog.GetDlgItem(id);
        return item && ::IsWindowEnabled(item->m_hWnd) && ::IsWindowVisible(item->m_hWnd);
    }
    static bool Shown(const CDialog& dialog, int id) {
        const CWnd* item = dialog.GetDlgItem(id);
        return item && ::IsWindowVisible(item->m_hWnd);
    }
    size_t AlertsShown(size_t since) const {
        size_t alerts = 0;
        const auto& transcript = ScriptedUser::GetTranscript();
        for (size_t i = since; i < transcript.size(); ++i)
            alerts += transcript[i].shown.kind == Testing::ShownKind::kAlert ? 1 : 0;
        return alerts;
    }

    Quarn::OVWindowModel* window{nullptr};
    OVAppFileUser* file{nullptr};
    Quarn::KTSerialKey<9> alias;
};

std::set<int> ShownButtons(const CDialog& dialog) {
    std::set<int> shown;
    for (int id = 140; id <= 143; ++id)
        if (const CWnd* item = dialog.GetDlgItem(id); item && ::IsWindowVisible(item->m_hWnd)) shown.insert(id);
    return shown;
}

std::set<int> EnabledButtons(const CDialog& dialog) {
    std::set<int> enabled;
    for (int id = 140; id <= 143; ++id)
        if (const CWnd* item = dialog.GetDlgItem(id);
            item && ::IsWindowVisible(item->m_hWnd) && ::IsWindowEnabled(item->m_hWnd))
            enabled.insert(id);
    return enabled;
}

} // namespace

// One table over both experts: which buttons show, which are enabled for
// the rows selected, and which is the default.
TEST_F(FindsDialogsTest, TheManageDialogsButtonsFollowTheExpertAndTheSelection) {
    window->GetRequestSet() = DBRequestSet(alias);
    for (const char16_t* city : {u"Marrowby", u"Quillford"}) {
        window->GetRequestSet().Clear();
        window->GetRequestSet().AddRequest(Criterion(u"City", city));
        Recent().AddFind(*window);
    }
    ASSERT_EQ(Saved().GetObjects().size(), 2u);
    ASSERT_EQ(Recent().GetObjects().size(), 2u);
    struct Case {
        bool saved;
        std::vector<int> rows;
        std::set<int> shown, enabled;
        int defaultButton;
    } cases[] = {
        {true, {}, {140, 141, 142, 143}, {140}, 140},
        {true, {0}, {140, 141, 142, 143}, {140, 141, 142, 143}, 141},
        {true, {0, 1}, {140, 141, 142, 143}, {140, 142, 143}, 140},
        {false, {}, {140, 141}, {141}, IDOK},
        {false, {1}, {140, 141}, {140, 141}, 140},
        {false, {0, 1}, {140, 141}, {140, 141}, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved ? "saved " : "recent ") + std::to_string(c.rows.size()));
        RecentFindsManager copy(Recent());
        std::unique_ptr<CUDGenDialogExpertBase> expert;
        if (c.saved)
            expert = std::make_unique<SavedFindsDialogExpert>(*window, Saved());
        else
            expert = std::make_unique<RecentFindsDialogExpert>(*window, copy);
        CUDManageObjectsDialog dialog(window, *expert);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.ShowWindow(SW_SHOW);
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        EXPECT_EQ(Shown(dialog, CUDManageObjectsDialog::kOrderPopup), c.saved);
        for (int row : c.rows)
            dialog.GetListCtrl().SelectItem(row, true, true);
        dialog.UpdateButtons();
        EXPECT_EQ(ShownButtons(dialog), c.shown);
        EXPECT_EQ(EnabledButtons(dialog), c.enabled);
        EXPECT_EQ(dialog.GetDefaultButton(), c.defaultButton);
        dialog.DestroyWindow();
    }
}

// Cancel: untouched it closes at once; after a change it asks 3213, whose
// answer 2 keeps the dialog and its edits; Shift discards at once. A
// deletion cancelled so leaves the finds in the file.
TEST_F(FindsDialogsTest, CancelAsksBeforeDiscardingAndADiscardedDeleteLeavesTheFile) {
    {
        SavedFindsDialogExpert expert(*window, Saved());
        CUDManageObjectsDialog dialog(window, expert);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.ShowWindow(SW_SHOW);
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        const size_t shown = ScriptedUser::GetTranscript().size();
        dialog.PressButton(IDCANCEL);
        EXPECT_TRUE(dialog.IsEnded());
        EXPECT_EQ(AlertsShown(shown), 0u);
        dialog.DestroyWindow();
    }
    {
        SavedFindsDialogExpert expert(*window, Saved());
        CUDManageObjectsDialog dialog(window, expert);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.ShowWindow(SW_SHOW);
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        // An order chosen is a change.
        ASSERT_TRUE(expert.GetListData().Sort(100, true, false));
        const size_t shown = ScriptedUser::GetTranscript().size();
        ScriptedUser::Queue(Answer::Button(2));
        dialog.PressButton(IDCANCEL);
        EXPECT_FALSE(dialog.IsEnded());
        EXPECT_EQ(AlertsShown(shown), 1u);
        Testing::KeyState::SetDown(VK_SHIFT);
        dialog.PressButton(IDCANCEL);
        Testing::KeyState::Reset();
        EXPECT_TRUE(dialog.IsEnded());
        EXPECT_EQ(AlertsShown(shown), 1u);
        dialog.DestroyWindow();
    }
    // Through the menu: Delete, Cancel, and 3213 confirmed.
    ScriptedUser::Queue(Answer::Button(143).SetItem(130, int64_t{0}));
    ScriptedUser::Queue(Answer::Button(2));
    ScriptedUser::Queue(Answer::Button(1));
    Saved().ManageItems(window);
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    EXPECT_EQ(Saved().GetObjects().size(), 2u);
    EXPECT_EQ(StoredNames(), (std::vector<unistring>{u"The Smiths", u"Marrowby"}));
    // The same kept with OK is gone from the file.
    ScriptedUser::Queue(Answer::Button(143).SetItem(130, int64_t{0}));
    ScriptedUser::Queue(Answer::Button(1));
    Saved().ManageItems(window);
    EXPECT_EQ(StoredNames(), (std::vector<unistring>{u"Marrowby"}));
    EXPECT_EQ(Saved().GetObjects().size(), 1u);
}

// The add dialog: a typed name survives editing the requests; without one
// the name follows the edited requests. Names are one line, without outer
// blanks, of at most 100 characters.
TEST_F(FindsDialogsTest, TheAddDialogsNameIsTypedOrFollowsTheRequests) {
    const struct {
        const char16_t* typed;
        const char16_t* kept;
        bool named;
    } cases[] = {
        {u"  Typed\tname\r\n", u"Typed name", true},
        {nullptr, u"Quillford", false},
    };
    for (const auto& c : cases) {
        window->GetRequestSet() = DBRequestSet(alias);
        window->GetRequestSet().AddRequest(Criterion(u"Last Name", u"Smith"));
        Answer add = Answer::Button(CUDAddObjectDialog::kRequests);
        if (c.typed) add.SetItem(CUDAddObjectDialog::kName, unistring(c.typed));
        ScriptedUser::Queue(add);
        ScriptedUser::Queue(Answer::Button(CFindRequestsDlog::kEdit).SetItem(CFindRequestsDlog::kList, int64_t{0}));
        // The Last Name criterion (row 0) becomes City (row 5 of the fields) = Quillford.
        ScriptedUser::Queue(Answer::Button(CEditFindRequestsDlog::kChange)
                                .SetItem(CEditFindRequestsDlog::kCriteria, int64_t{0})
                                .SetItem(CEditFindRequestsDlog::kFieldList, int64_t{5})
                                .SetItem(CEditFindRequestsDlog::kValue, u"Quillford"));
        ScriptedUser::Queue(Answer::Button(IDOK));
        ScriptedUser::Queue(Answer::Button(IDOK));
        const size_t before = Saved().GetObjects().size();
        Saved().SaveCurrentFind(*window, true);
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        ASSERT_EQ(Saved().GetObjects().size(), before + 1);
        EXPECT_EQ(Saved().GetObjects().back()->GetName(), c.kept);
        EXPECT_EQ(Saved().GetObjects().back()->IsNamed(), c.named);
    }
    const unistring longName(150, u'x');
    EXPECT_EQ(CleanFindName(u" " + longName + u" ", 100), longName.substr(0, 100));
    EXPECT_EQ(CleanFindName(u"a\tb", 0), u"a b");
}

// The saved finds' list: by name (equal names in list order), by creation
// and custom, both ways; the header of the names sorts, the other does not.
TEST_F(FindsDialogsTest, TheSavedFindsListOrdersByNameCreationAndCustom) {
    SavedFindList& finds = Saved().GetObjects();
    finds.clear();
    for (const char16_t* name : {u"b", u"a", u"c", u"a"}) {
        finds.push_back(std::make_unique<SavedFindObject>());
        finds.back()->SetName(name);
    }
    SavedFindsDialogExpert expert(*window, Saved());
    auto& list = static_cast<CUDSavedFindsListData&>(expert.GetListData());
    CWinListCtrl control(&list);
    list.Reload();
    const struct {
        int32_t subItem;
        bool ascending;
        bool taken;
        std::vector<size_t> order;
    } cases[] = {
        {100, true, true, {1, 3, 0, 2}},  {100, false, true, {2, 0, 3, 1}}, {101, true, true, {0, 1, 2, 3}},
        {101, false, true, {3, 2, 1, 0}}, {0, true, true, {1, 3, 0, 2}},    {1, true, false, {1, 3, 0, 2}},
        {105, true, false, {1, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subItem);
        EXPECT_EQ(list.Sort(c.subItem, c.ascending, false), c.taken);
        EXPECT_EQ(list.GetDisplayOrder(), c.order);
    }
    // A drag in an order not custom makes the arrangement the custom order.
    list.Sort(101, true, false);
    control.SelectItem(3);
    ASSERT_TRUE(list.MoveItem(3, 0));
    EXPECT_EQ(list.GetOrderMode(), OVUserAccount::kOrderCustom);
    EXPECT_EQ(list.GetDisplayOrder(), (std::vector<size_t>{3, 0, 1, 2}));
    EXPECT_TRUE(control.IsItemSelected(0)) << "the dragged row stays selected";
    EXPECT_EQ(list.GetItemText(0, 0), u"a");
}

// A drag while the list is by name, kept with OK: the file holds mode 2 and
// the dragged order. New selects only the new find; a New whose add dialog
// is cancelled leaves none; a deleted last selected row's place goes to the
// row after it.
TEST_F(FindsDialogsTest, DraggedOrderNewAndDeleteAreKeptAsTheListShows) {
    window->GetRequestSet() = DBRequestSet(alias);
    window->GetRequestSet().AddRequest(Criterion(u"City", u"Eastwick"));
    // The first add dialog names the new find, the second is cancelled.
    ScriptedUser::Queue(Answer::Button(1).SetItem(120, u"Aardvark"));
    ScriptedUser::Queue(Answer::Button(2));
    {
        SavedFindsDialogExpert expert(*window, Saved());
        auto& list = static_cast<CUDSavedFindsListData&>(expert.GetListData());
        CUDManageObjectsDialog dialog(window, expert);
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        dialog.ShowWindow(SW_SHOW);
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        ASSERT_TRUE(list.Sort(100, true, false));
        list.Reload();
        dialog.GetListCtrl().SelectItem(0);
        // New (button 0): the add dialog names it Aardvark; only it is selected.
        dialog.PressButton(140);
        ASSERT_EQ(Saved().GetObjects().size(), 3u);
        ASSERT_EQ(dialog.GetListCtrl().GetSelectedCount(), 1);
        EXPECT_EQ(list.GetItemText(dialog.GetListCtrl().GetNextSelection(-1), 0), u"Aardvark");
        // New again, its add dialog cancelled: no find, in the list or the file.
        dialog.PressButton(140);
        EXPECT_EQ(Saved().GetObjects().size(), 3u);
        // Marrowby dragged first, then deleted with the row after it selected.
        ASSERT_TRUE(list.MoveItem(1, 0));
        EXPECT_EQ(list.GetOrderMode(), OVUserAccount::kOrderCustom);
        dialog.GetListCtrl().SelectItem(0);
        dialog.PressButton(143);
        ASSERT_EQ(Saved().GetObjects().size(), 2u);
        EXPECT_EQ(dialog.GetListCtrl().GetNextSelection(-1), 0);
        EXPECT_EQ(list.GetItemText(0, 0), u"Aardvark");
        list.MoveItem(1, 0);
        dialog.PressButton(IDOK);
        EXPECT_TRUE(dialog.IsEnded());
        dialog.DestroyWindow();
    }
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    Saved().Reload(*file);
    EXPECT_EQ(Saved().GetOrderMode(), OVUserAccount::kOrderCustom);
    std::vector<unistring> shown;
    for (size_t index : SavedFindsManager::OrderFinds(Saved().GetObjects(), Saved().GetOrderMode(), true,
                                                      Saved().GetCustomOrder()))
        shown.push_back(Saved().GetObjects()[index]->GetName());
    EXPECT_EQ(shown, (std::vector<unistring>{u"The Smiths", u"Aardvark"}));
}

// Recent finds: a find not stored shows U+00BF for its key; Delete takes the
// selected finds out of the working copy, kept on OK; a double-click shows a
// find whose requests can be looked at without changing its name or requests.
TEST_F(FindsDialogsTest, RecentFindsAreDeletedFromTheCopyAndLookedAtUnchanged) {
    for (const char16_t* city : {u"Marrowby", u"Quillford", u"Eastwick"}) {
        window->GetRequestSet() = DBRequestSet(alias);
        window->GetRequestSet().AddRequest(Criterion(u"City", city));
        Recent().AddFind(*window);
    }
    {
        RecentFindsManager copy(Recent());
        CUDRecentFindsListData rows(copy);
        rows.Reload();
        EXPECT_EQ(rows.GetItemText(0, 2), u"Marrowby");
        EXPECT_EQ(rows.GetItemText(9, 2), u"");
        EXPECT_NE(rows.GetItemText(0, 0), u"\u00BF");
        // A find not stored has no key to show.
        copy.GetObjects()[0]->SetKey(Quarn::KTSerialKey<5>());
        EXPECT_EQ(rows.GetItemText(0, 0), u"\u00BF");
    }
    ScriptedUser::Queue(Answer::Button(140).SetItem(130, u"0,2"));
    ScriptedUser::Queue(Answer::Button(1));
    Recent().ManageItems(window);
    ASSERT_EQ(Recent().GetObjects().size(), 1u);
    EXPECT_EQ(Recent().GetObjects()[0]->GetName(), u"Quillford");

    // Looking at its requests: the add dialog's name cannot be typed, and
    // what is done to the requests is not kept.
    DBRequestSet before;
    ASSERT_TRUE(Recent().LoadStoredRequests(*file, *Recent().GetObjects()[0], before));
    ScriptedUser::Queue(Answer::Button(CUDAddObjectDialog::kRequests).SetItem(120, u"Renamed"));
    ScriptedUser::Queue(Answer::Button(CFindRequestsDlog::kDelete).SetItem(CFindRequestsDlog::kList, int64_t{0}));
    ScriptedUser::Queue(Answer::Button(IDOK));
    RecentFindsDialogExpert expert(*window, Recent());
    EXPECT_TRUE(expert.OpenRow(window, 0));
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    EXPECT_EQ(Recent().GetObjects()[0]->GetName(), u"Quillford");
    DBRequestSet after;
    ASSERT_TRUE(Recent().LoadStoredRequests(*file, *Recent().GetObjects()[0], after));
    EXPECT_EQ(after, before);
}

// The find requests dialog: an empty first request goes at opening; rows
// 1, 2 and 4 deleted are those; the buttons follow the selection; Cancel after
// a change asks 3213.
TEST_F(FindsDialogsTest, TheFindRequestsDialogDeletesExactlyTheSelectedRequests) {
    DBRequestSet requests(alias);
    requests.AddRequest({});
    for (const char16_t* city : {u"A", u"B", u"C", u"D", u"E"})
        requests.AddRequest(Criterion(u"City", city));
    CFindRequestsDlog dialog(requests, *file);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    ASSERT_EQ(requests.GetRequestCount(), 5u);
    const struct {
        std::vector<int> rows;
        bool edit, remove;
        int defaultButton;
    } buttons[] = {
        {{}, false, false, CFindRequestsDlog::kNew},
        {{2}, true, true, CFindRequestsDlog::kEdit},
        {{1, 3}, false, true, IDOK},
    };
    for (const auto& c : buttons) {
        dialog.GetListCtrl().SelectNone();
        for (int row : c.rows)
            dialog.GetListCtrl().SelectItem(row, true, true);
        dialog.UpdateButtons();
        EXPECT_EQ(Enabled(dialog, CFindRequestsDlog::kEdit), c.edit);
        EXPECT_EQ(Enabled(dialog, CFindRequestsDlog::kDuplicate), c.edit);
        EXPECT_EQ(Enabled(dialog, CFindRequestsDlog::kDelete), c.remove);
        EXPECT_EQ(dialog.GetDefaultButton(), c.defaultButton);
    }
    // Rows 1, 2 and 4 of the list (from 1): A, B and D.
    dialog.GetListCtrl().SelectNone();
    for (int row : {0, 1, 3})
        dialog.GetListCtrl().SelectItem(row, true, true);
    dialog.PressButton(CFindRequestsDlog::kDelete);
    ASSERT_EQ(requests.GetRequestCount(), 2u);
    EXPECT_EQ(requests.GetRequests()[0][0].text, u"C");
    EXPECT_EQ(requests.GetRequests()[1][0].text, u"E");
    EXPECT_TRUE(dialog.HasChanged());
    ScriptedUser::Queue(Answer::Button(2));
    dialog.PressButton(IDCANCEL);
    EXPECT_FALSE(dialog.IsEnded());
    ScriptedUser::Queue(Answer::Button(1));
    dialog.PressButton(IDCANCEL);
    EXPECT_TRUE(dialog.IsEnded());
    dialog.DestroyWindow();

    // A request whose criteria are all removed goes when its dialog closes with OK.
    ScriptedUser::Queue(Answer::Button(CEditFindRequestsDlog::kRemove).SetItem(CEditFindRequestsDlog::kCriteria, int64_t{0}));
    ScriptedUser::Queue(Answer::Button(IDOK));
    CFindRequestsDlog again(requests, *file);
    ASSERT_TRUE(again.CreateDialogWindow(nullptr));
    again.ShowWindow(SW_SHOW);
    again.SendMessage(WM_INITDIALOG, 0, 0);
    again.GetListCtrl().SelectItem(0);
    again.PressButton(CFindRequestsDlog::kEdit);
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    ASSERT_EQ(requests.GetRequestCount(), 1u);
    EXPECT_EQ(requests.GetRequests()[0][0].text, u"E");
    again.DestroyWindow();
}

// The edit request dialog's Add and Change, as one table of what is chosen,
// typed and selected; then the replaced criterion, 3054, a value with
// variables, the pending-edit question and the operators.
TEST_F(FindsDialogsTest, TheEditRequestDialogsButtonsAndQuestions) {
    DBRequestSet requests(alias);
    requests.AddRequest(Criterion(u"Last Name", u"Smith"));
    Quarn::DBTransaction transaction(requests);
    Quarn::DBRequestCursor cursor(requests);
    ASSERT_TRUE(cursor.Position(1));
    CEditFindRequestsDlog dialog(cursor, transaction, *file);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    auto pick = [&](CWinListCtrl& list, int row) {
        list.SelectNone();
        if (row >= 0) list.SelectItem(row);
    };
    // Field rows: 0 First Name, ... 5 City; -2 keeps the field that showing
    // the selected criterion chose.
    const struct {
        int field, criterion;
        const char16_t* repetition;
        const char16_t* value;
        bool add, change;
    } cases[] = {
        {5, -1, u"0", u"Quillford", false, false},
        {5, -1, u"1", u"Quillford", true, false},
        {5, -1, u"1", u"", false, false},
        {-2, 0, u"1", u"Smith", false, false},
        {-2, 0, u"1", u"Smithers", false, true},
        {5, 0, u"1", u"Smith", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + unistring(c.value).ToUTF8());
        pick(dialog.GetCriteriaListCtrl(), c.criterion);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CEditFindRequestsDlog::kCriteria, 1), 0);
        if (c.field != -2) pick(dialog.GetFieldListCtrl(), c.field);
        dialog.SetCtlText(CEditFindRequestsDlog::kRepetition, c.repetition);
        dialog.SetCtlText(CEditFindRequestsDlog::kValue, c.value);
        dialog.UpdateButtons();
        EXPECT_EQ(Enabled(dialog, CEditFindRequestsDlog::kAdd), c.add);
        EXPECT_EQ(Enabled(dialog, CEditFindRequestsDlog::kChange), c.change);
        EXPECT_EQ(dialog.GetDefaultButton(), c.change ? CEditFindRequestsDlog::kChange
                                             : c.add  ? CEditFindRequestsDlog::kAdd
                                                      : IDOK);
    }
    // City chosen for the Last Name criterion: Change puts it in its place.
    dialog.PressButton(CEditFindRequestsDlog::kChange);
    ASSERT_EQ(requests.GetRequests()[0].size(), 1u);
    EXPECT_EQ(requests.GetRequests()[0][0].field, Field(u"City"));
    EXPECT_EQ(requests.GetRequests()[0][0].text, u"Smith");
    // Adding City again: 3054, nothing changes.
    pick(dialog.GetCriteriaListCtrl(), -1);
    pick(dialog.GetFieldListCtrl(), 5);
    dialog.SetCtlText(CEditFindRequestsDlog::kValue, u"Other");
    dialog.UpdateButtons();
    size_t shown = ScriptedUser::GetTranscript().size();
    dialog.PressButton(CEditFindRequestsDlog::kAdd);
    EXPECT_EQ(AlertsShown(shown), 1u);
    EXPECT_EQ(requests.GetRequests()[0].size(), 1u);
    // A number field refuses a text, unless the text names variables.
    pick(dialog.GetFieldListCtrl(), 7);
    ASSERT_EQ(dialog.GetChosenField(), Field(u"Orders"));
    for (const auto& [value, kept] : {std::pair{u"$count", true}, {u"lots", false}}) {
        dialog.SetCtlText(CEditFindRequestsDlog::kValue, value);
        pick(dialog.GetCriteriaListCtrl(), -1);
        shown = ScriptedUser::GetTranscript().size();
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CEditFindRequestsDlog::kAdd, BN_CLICKED), 0);
        EXPECT_EQ(AlertsShown(shown), kept ? 0u : 1u);
        EXPECT_EQ(requests.GetCriterion(0, dialog.GetChosenField()) == value, kept) << unistring(value).ToUTF8();
    }
    // OK with a pending edit asks 3201: 2 keeps the dialog, Shift applies it.
    pick(dialog.GetCriteriaListCtrl(), -1);
    pick(dialog.GetFieldListCtrl(), 0);
    dialog.SetCtlText(CEditFindRequestsDlog::kValue, u"Ada");
    dialog.UpdateButtons();
    shown = ScriptedUser::GetTranscript().size();
    ScriptedUser::Queue(Answer::Button(2));
    dialog.PressButton(IDOK);
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(AlertsShown(shown), 1u);
    Testing::KeyState::SetDown(VK_SHIFT);
    dialog.PressButton(IDOK);
    Testing::KeyState::Reset();
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(requests.GetCriterion(0, Field(u"First Name")), u"Ada");
    dialog.DestroyWindow();
}

// The operators: one that ends in a quote leaves the caret between the
// quotes; the click that closed the menu over its button is the menu's.
TEST_F(FindsDialogsTest, OperatorsGoInAtTheCaretAndTheClosingClickStaysTheMenus) {
    DBRequestSet requests(alias);
    requests.AddRequest(Criterion(u"City", u"Marrowby"));
    Quarn::DBTransaction transaction(requests);
    Quarn::DBRequestCursor cursor(requests);
    ASSERT_TRUE(cursor.Position(1));
    CEditFindRequestsDlog dialog(cursor, transaction, *file);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    // Item 14 is "" match phrase.
    dialog.InsertOperator(14);
    EXPECT_EQ(dialog.GetCtlText(CEditFindRequestsDlog::kValue), u"\"\"");
    auto* edit = dynamic_cast<COVEditCtl*>(dialog.GetCtl(CEditFindRequestsDlog::kValue));
    ASSERT_NE(edit, nullptr);
    int32_t start = 0, end = 0;
    edit->GetSelection(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
    dialog.InsertOperator(1);
    EXPECT_EQ(dialog.GetCtlText(CEditFindRequestsDlog::kValue), u"\"<\"");
    dialog.DestroyWindow();

    // The menu closed by a click on its own button: no item, and the click
    // waiting for the owner goes with the menu; one elsewhere stays.
    CWnd* main = AfxGetMainWnd();
    ASSERT_NE(main, nullptr);
    const HWND owner = main->GetSafeHwnd();
    const RECT button{100, 100, 180, 124};
    auto click = [&](int x, int y) {
        POINT at{x, y};
        ::ScreenToClient(owner, &at);
        ::PostMessageW(owner, WM_LBUTTONDOWN, 0, LPARAM((uint32_t(at.y) & 0xFFFF) << 16 | (uint32_t(at.x) & 0xFFFF)));
    };
    std::unique_ptr<XMenu> menu = MakeFindOperatorsMenu();
    for (const auto& [x, stays] : {std::pair{120, false}, {400, true}}) {
        click(x, 110);
        int32_t position = -1;
        ScriptedUser::Queue(Answer::Button(0));
        EXPECT_FALSE(TrackPopupMenuAt(button, *menu, POINT{180, 100}, position, owner));
        EXPECT_EQ(position, 0);
        MSG waiting{};
        EXPECT_EQ(::PeekMessageW(&waiting, owner, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != FALSE, stays) << x;
    }
    // A chosen item answers its place in the menu.
    ScriptedUser::Queue(Answer::Choice(u"== match entire field"));
    int32_t position = 0;
    EXPECT_TRUE(TrackPopupMenuAt(button, *menu, POINT{180, 100}, position, owner));
    EXPECT_EQ(position, 6);
}

// A criterion of a field the account may not see: selecting it shows no
// value and leaves nothing to change or remove.
TEST_F(AppFixture, ACriterionOfAHiddenFieldIsNeitherShownNorRemoved) {
    const std::string path = PlaceSolution();
    AddClerkAccount(path, u"Contact Table");
    {
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr,
                             Quarn::DBAuthenticationInfo(u"Admin", u"inkwell"), 0);
        ASSERT_FALSE(error.IsError()) << error.GetError();
        Quarn::KTSerialKey<9> clerks, contacts, last;
        ASSERT_TRUE(opened->GetPrivilegesCatalog().GetKeyByName(u"Clerks", clerks));
        ASSERT_TRUE(opened->GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts));
        const Quarn::KTSerialKey<9> table = opened->GetTableAliasCatalog().GetBaseTableKey(contacts);
        ASSERT_TRUE(opened->GetFieldCatalog(table)->GetKeyByName(u"Last Name", last));
        Quarn::DBFieldPrivileges set(opened->GetPrivilegesCatalog(), clerks);
        ASSERT_FALSE(set.SetFieldAccess(table, last, Quarn::kNoAccess).IsError());
        ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
    }
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::DBFileUser& file = window->GetFileUser();
    const Quarn::KTSerialKey<9> alias = window->GetLayout()->GetTableAliasKey();
    Quarn::KTSerialKey<9> last, city;
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(alias));
    ASSERT_TRUE(fields && fields->GetKeyByName(u"Last Name", last) && fields->GetKeyByName(u"City", city));
    DBRequestSet requests(alias);
    requests.AddRequest({{DBFieldSpec(alias, last), u"Smith", DBRequestSet::kMatchCriterion},
                         {DBFieldSpec(alias, city), u"Marrowby", DBRequestSet::kMatchCriterion}});
    Quarn::DBTransaction transaction(requests);
    Quarn::DBRequestCursor cursor(requests);
    ASSERT_TRUE(cursor.Position(1));
    CEditFindRequestsDlog dialog(cursor, transaction, file);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    auto removable = [&] {
        const CWnd* item = dialog.GetDlgItem(CEditFindRequestsDlog::kRemove);
        return ::IsWindowEnabled(item->m_hWnd) != FALSE;
    };
    for (const auto& [row, value, canRemove] : {std::tuple{0, u"", false}, {1, u"Marrowby", true}}) {
        dialog.GetCriteriaListCtrl().SelectNone();
        dialog.GetCriteriaListCtrl().SelectItem(row);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CEditFindRequestsDlog::kCriteria, 1), 0);
        EXPECT_EQ(dialog.GetCtlText(CEditFindRequestsDlog::kValue), value) << row;
        EXPECT_EQ(removable(), canRemove) << row;
    }
    dialog.DestroyWindow();
}
