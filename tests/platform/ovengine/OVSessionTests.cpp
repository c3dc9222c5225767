/*
 * Checks what a session owns and hands out: its script runtime, and the windows on an open file
 * with their found sets, current records, sort orders, layouts and modes. Subclasses play the part
 * of the application: the session calls their factory methods when it needs a runtime or a window,
 * and they note what was asked in public members that the tests compare. The window tests run on
 * the fixture's contacts file with its three records. The session owns the windows, so a pointer
 * to one must not be used after that window or its file has been closed.
 */
#include "SolutionFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Quarn;

namespace {

// Reports its own destruction through a reference to the test's flag, so the flag has to outlive
// the runtime.
class ProgramRuntime : public ScriptRuntimeBase {
public:
    ProgramRuntime(OVSession* session, bool& gone) : ScriptRuntimeBase(session), mGone(gone) {}
    ~ProgramRuntime() override { mGone = true; }

private:
    bool& mGone;
};

// A program's session supplies its own runtime, as the application's does.
class ProgramSession : public OVSession {
public:
    explicit ProgramSession(bool& runtimeGone) : mRuntimeGone(runtimeGone) {}

    int made{0};

protected:
    // The new runtime passes to the session, which keeps it and destroys it. The counter shows how
    // often the session asks for one.
    ScriptRuntimeBase* CreateScriptRuntime() override {
        ++made;
        return new ProgramRuntime(this, mRuntimeGone);
    }

private:
    bool& mRuntimeGone;
};

} // namespace

TEST(OVSession, ScriptRuntimeIsMadeOnceThroughTheProgramsSession) {
    bool runtimeGone = false;
    // Held by pointer so that the test can end the session early and then look at the flag, which
    // is declared first and lives longer.
    auto session = std::make_unique<ProgramSession>(runtimeGone);
    ScriptRuntimeBase* runtime = session->GetScriptRuntime();
    ASSERT_NE(dynamic_cast<ProgramRuntime*>(runtime), nullptr);
    // The second request must return the runtime already made; otherwise scripts of one session
    // could end up in different runtimes.
    EXPECT_EQ(session->GetScriptRuntime(), runtime);
    EXPECT_EQ(session->made, 1);
    EXPECT_EQ(runtime->GetSession(), session.get());

    EXPECT_FALSE(runtimeGone);
    session.reset();
    EXPECT_TRUE(runtimeGone) << "the runtime lives as long as its session";
}

TEST(OVSession, EngineSessionMakesAPlainRuntime) {
    OVSession session;
    ScriptRuntimeBase* runtime = session.GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->GetSession(), &session);
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_TRUE(runtime->AllowAbort());
}

namespace {

using namespace OVTest;

/// A window that says when it goes and can refuse to close.
class TestWindow : public OVWindowModel {
public:
    using OVWindowModel::OVWindowModel;
    // The flag lives outside the window, since a member could not be read once the window is gone.
    // Tests that do not care leave the pointer null.
    ~TestWindow() override {
        if (gone) *gone = true;
    }
    // 3000 is merely a code that can be recognised: the tests expect the same number from the call
    // that tried to close the window.
    DBError OnCloseWindow() override { return refuseClose ? DBError(3000) : DBError(); }
    void OnLayoutChange(bool switched) override { layoutChanges.push_back(switched); }
    void OnRecordChange() override { ++recordChanges; }
    void OnModeChange(int32_t oldMode) override { modeChanges.push_back(oldMode); }
    // The user's answer when a sort asks for its order: none is Cancel.
    bool SpecifySortSpec(DBSortSpec& sortSpec, bool& unsort) override {
        // On Cancel both output arguments are left as they were, and the return value alone tells
        // the caller to stop.
        if (!sortAnswer) return false;
        sortSpec = *sortAnswer;
        unsort = unsortAnswer;
        return true;
    }

    bool* gone{nullptr};
    bool refuseClose{false};
    std::vector<bool> layoutChanges;
    int32_t recordChanges{0};
    std::vector<int32_t> modeChanges;
    std::optional<DBSortSpec> sortAnswer;
    bool unsortAnswer{false};
};

/// The program's side of the session: it makes the windows and hears of list changes.
class WindowSession : public OVSession {
public:
    // One entry for each window asked for. For the name and the rectangle it keeps only whether
    // they were given, which is enough to tell a default from a choice.
    struct Made {
        KTSerialKey<9> layoutKey;
        bool named{false};
        bool placed{false};
        uint32_t windowId{0};
        bool copy{false};
    };

    OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey,
                                      const unistring* windowName, const CoordRect* rect, uint32_t windowId,
                                      uint32_t flags) override {
        made.push_back({layoutKey, windowName != nullptr, rect != nullptr, windowId, false});
        return new TestWindow(fileUser, layoutKey, windowName, rect, windowId, flags);
    }
    // Called when a window is opened from another one. The cast holds because both factories of
    // this session make TestWindow objects and nothing else.
    OVWindowModel* CreateWindowObject(OVWindowModel& source, const KTAbstractKey& layoutKey,
                                      const unistring* windowName, const CoordRect* rect, uint32_t windowId,
                                      uint32_t flags) override {
        made.push_back({layoutKey, windowName != nullptr, rect != nullptr, windowId, true});
        return new TestWindow(static_cast<TestWindow&>(source), layoutKey, windowName, rect, windowId, flags);
    }
    void OnWindowListChange() override {
        ++listChanges;
        // The base class is still called, so counting the changes does not replace what the engine
        // does on them.
        OVSession::OnWindowListChange();
    }

    std::vector<Made> made;
    int32_t listChanges{0};
};

class SessionWindowsTest : public SolutionTest<WindowSession> {
protected:
    TestWindow* Open(bool hidden) {
        // The downcast relies on WindowSession making each window as a TestWindow. A null result
        // stays null through the cast, so tests can check for it.
        return static_cast<TestWindow*>(session.OpenWindow(*fileUser, hidden, true));
    }
};

} // namespace

TEST_F(SessionWindowsTest, OpenWindowShowsTheFirstLayoutWithAllRecordsAndTheFirstCurrent) {
    TestWindow* window = Open(false);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(session.made.size(), 1u);
    EXPECT_EQ(session.made[0].layoutKey, keys.formLayout);
    EXPECT_FALSE(session.made[0].named || session.made[0].placed || session.made[0].copy);
    EXPECT_EQ(window->GetWindowId(), session.made[0].windowId);

    EXPECT_TRUE(window->IsInitialized());
    ASSERT_NE(window->GetLayout(), nullptr);
    EXPECT_EQ(window->GetLayout()->GetName(), u"Contact Details");
    ASSERT_NE(window->GetRowSet(), nullptr);
    EXPECT_EQ(window->GetRowSet()->GetRows(), keys.records);
    // Row offsets count from 1, while keys.records counts from 0: offset 1 is records[0].
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 1u);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), keys.records[0]);
    EXPECT_EQ(window->GetDisplayName(), u"Contacts");

    EXPECT_EQ(session.listChanges, 1);
    EXPECT_EQ(session.GetVisibleWindowCount(), 1);
    EXPECT_EQ(session.GetHiddenWindowCount(), 0);
    EXPECT_EQ(session.GetWindowByIndex(0), window);
    EXPECT_EQ(session.GetWindowByFile(*fileUser), window);
    EXPECT_EQ(fileUser->GetWindowCount(), 1u);
    EXPECT_EQ(fileUser->GetTopWindow(true), window);
}

TEST_F(SessionWindowsTest, HiddenWindowIsListedApartAndTheStartLayoutOfTheFileWins) {
    // The options are set before any window is open, since the start layout and the rectangle are
    // looked at when the file's first window is made.
    OVFileUser::FileOptions options;
    options.startLayoutKey = keys.listLayout;
    options.windowRect = {40, 40, 800, 600};
    ASSERT_FALSE(fileUser->SetFileOptions(options).IsError());

    TestWindow* hidden = Open(true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(session.made.back().layoutKey, keys.listLayout);
    EXPECT_TRUE(session.made.back().placed);
    EXPECT_EQ(hidden->GetWindowRect(), options.windowRect);
    EXPECT_EQ(hidden->GetViewStyle(), DataEntryView::kListView);
    EXPECT_EQ(session.GetVisibleWindowCount(), 0);
    EXPECT_EQ(session.GetHiddenWindowByIndex(0), hidden);
    // With true only visible windows are considered, so the hidden one is found only when asking
    // with false.
    EXPECT_EQ(fileUser->GetTopWindow(true), nullptr);
    EXPECT_EQ(fileUser->GetTopWindow(false), hidden);

    TestWindow* visible = Open(false);
    EXPECT_FALSE(session.made.back().placed) << "the file's rectangle places its first window only";
    // IDs grow in the order of creation, whether a window is shown or not.
    EXPECT_GT(visible->GetWindowId(), hidden->GetWindowId());
    EXPECT_EQ(fileUser->GetTopWindow(true), visible);

    const int32_t changes = session.listChanges;
    hidden->ShowWindow();
    visible->MinimizeWindow();
    // Showing and minimizing each report one change of the list. A minimized window still counts
    // as visible, so the visible count is two while one of them is minimized.
    EXPECT_EQ(session.listChanges, changes + 2);
    EXPECT_EQ(session.GetVisibleWindowCount(), 2);
    EXPECT_EQ(session.GetMinimizedWindowCount(), 1);
    EXPECT_EQ(session.GetHiddenWindowCount(), 0);
}

TEST_F(SessionWindowsTest, ClosingTheFileClosesItsWindowsFirst) {
    bool firstGone = false;
    bool secondGone = false;
    Open(false)->gone = &firstGone;
    Open(true)->gone = &secondGone;
    const int32_t changes = session.listChanges;

    DBError error;
    ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
    EXPECT_TRUE(firstGone && secondGone);
    EXPECT_EQ(session.GetVisibleWindowCount(), 0);
    EXPECT_EQ(session.GetHiddenWindowCount(), 0);
    EXPECT_TRUE(session.GetAllWindows().empty());
    // At least one change for each of the two windows; further reports while the file closes are
    // allowed.
    EXPECT_GE(session.listChanges, changes + 2);
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 0u);
    // The fixture still holds the file user, so it can be asked after the session has dropped it
    // from its list.
    EXPECT_FALSE(fileUser->IsOpen());
}

TEST_F(SessionWindowsTest, WindowThatRefusesToCloseKeepsItsFileOpen) {
    TestWindow* window = Open(false);
    window->refuseClose = true;
    DBError error;
    // The window's refusal stops the closing and its code comes back unchanged. Window, file and
    // the session's entry for the file all stay as they were.
    EXPECT_EQ(session.CloseFileUser(error, fileUser.get()), 3000);
    EXPECT_EQ(session.GetWindowByIndex(0), window);
    EXPECT_TRUE(fileUser->IsOpen());
    EXPECT_EQ(session.GetFileUserList().AtomicCountOfItems(), 1u);

    window->refuseClose = false;
    // Closing succeeds once the refusal is lifted. The window pointer is not used after this line.
    EXPECT_FALSE(window->CloseWindow().IsError());
    EXPECT_EQ(session.GetVisibleWindowCount(), 0);
    EXPECT_EQ(fileUser->GetWindowCount(), 0u);
}

TEST_F(SessionWindowsTest, WindowMovesThroughRecordsLayoutsAndModes) {
    TestWindow* window = Open(false);
    ASSERT_FALSE(window->SelectRow(3).IsError());
    EXPECT_EQ(window->GetCursor()->GetRowKey(), keys.records[2]);
    // There are only three rows. The failed call leaves the cursor on row 3 and reports no record
    // change, so the count below is still 1.
    EXPECT_EQ(window->SelectRow(4), DBError::kDataMissing);
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 3u);
    EXPECT_EQ(window->recordChanges, 1);

    // The same table occurrence: the found set and current record stay.
    ASSERT_FALSE(window->GotoLayout(keys.listLayout).IsError());
    EXPECT_EQ(window->layoutChanges, std::vector<bool>{true});
    EXPECT_EQ(window->GetLayout()->GetName(), u"Contact List");
    EXPECT_EQ(window->GetCursor()->GetRowKey(), keys.records[2]);
    // A layout that does not exist is refused before anything changes, so the window stays on the
    // list layout.
    EXPECT_EQ(window->GotoLayout(KTSerialKey<9>(99)), DBError::kDataMissing);
    EXPECT_EQ(window->GetLayoutKey(), keys.listLayout);

    // 7 is no mode. The refused call must not reach OnModeChange, and the list below indeed has
    // two entries for three calls.
    EXPECT_EQ(window->SetUserMode(7), DBError::kInvalidRequest);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kFindMode).IsError());
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    // The hook receives the mode being left, not the new one: going to Find notes Browse, and
    // going from Find to Layout notes Find.
    EXPECT_EQ(window->modeChanges,
              (std::vector<int32_t>{DataEntryView::kBrowseMode, DataEntryView::kFindMode}));

    // A second window copied from this one starts where it stands, with a found set of its own.
    TestWindow* copy = static_cast<TestWindow*>(
        session.OpenWindow(*fileUser, window, nullptr, nullptr, false, true, KNull, 0x200000));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(session.made.back().copy);
    EXPECT_EQ(session.made.back().layoutKey, keys.listLayout);
    EXPECT_TRUE(copy->HasFlag(0x200000));
    EXPECT_EQ(copy->GetCursor()->GetRowKey(), keys.records[2]);
    // Both windows stand on the same record but through separate row sets, so sorting or omitting
    // in one cannot disturb the other.
    EXPECT_NE(copy->GetRowSet(), window->GetRowSet());
}

TEST_F(SessionWindowsTest, AWindowsFoundSetKeepsItsOrderAndRowsUntilShowAll) {
    TestWindow* window = Open(false);
    ASSERT_NE(window, nullptr);
    // Reads the first name at each offset of a set, in the set's own order. A row whose record is
    // gone gives a marker instead of ending the loop, so the position of deleted rows can be
    // compared too.
    const auto names = [&](const DBRowSet& rows) {
        std::vector<unistring> shown;
        for (uint64_t offset = 1; offset <= rows.GetRowCount(); ++offset) {
            // The cursor takes a pointer to a set that is not const. It is only read through here,
            // so the const of the argument is kept in effect.
            DBCursor cursor(const_cast<DBRowSet*>(&rows), offset);
            DBData value;
            const DBError error =
                fileUser->GetFieldData(DBFieldSpec(keys.occurrence, keys.firstName), cursor, value);
            shown.push_back(error == DBError::kDataMissing ? u"<missing>" : value.GetAsText());
        }
        return shown;
    };
    DBSortSpec byName;
    // The false asks for descending order, so Ada, Bruno, Chiara as created turn into Chiara,
    // Bruno, Ada.
    byName.AddEntry({DBFieldSpec(keys.occurrence, keys.firstName), false, {}, 0});
    ASSERT_FALSE(fileUser->SortRecords(*window->GetRowSet(), byName).IsError());
    EXPECT_EQ(names(*window->GetRowSet()), (std::vector<unistring>{u"Chiara", u"Bruno", u"Ada"}));
    // Row 2 is Bruno, records[1]. The record deleted further down is Ada, so the current record
    // survives until Show All.
    ASSERT_FALSE(window->SelectRow(2).IsError());

    // A copy shares nothing that changes: omitting in one leaves the other.
    TestWindow* copy = static_cast<TestWindow*>(
        session.OpenWindow(*fileUser, window, nullptr, nullptr, false, true, KNull, 0));
    ASSERT_NE(copy, nullptr);
    // Takes out Chiara, the first row of the sorted copy. That Bruno and Ada follow shows that the
    // copy took over the order as well as the rows.
    ASSERT_FALSE(copy->GetRowSet()->OmitRow(1).IsError());
    EXPECT_EQ(names(*copy->GetRowSet()), (std::vector<unistring>{u"Bruno", u"Ada"}));
    EXPECT_EQ(names(*window->GetRowSet()), (std::vector<unistring>{u"Chiara", u"Bruno", u"Ada"}));

    // Records made and deleted meanwhile change neither set; Show All finds
    // them as they are now and keeps the current record.
    DBRecord added(*fileUser, keys.table);
    ASSERT_FALSE(added.Commit().IsError());
    ASSERT_FALSE(DBRecord(*fileUser, keys.table, keys.records[0]).Delete().IsError());
    // Still three rows: the deleted record keeps its row, and the new one has none yet.
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), 3u);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), keys.records[1]);
    ASSERT_FALSE(window->ShowAllRecords().IsError());
    // Show All drops the deleted record, adds the new one at the end and returns to the order of
    // creation. Bruno was at offset 2 and now leads the set, so the cursor follows the record and
    // not the number.
    EXPECT_EQ(window->GetRowSet()->GetRows(),
              (std::vector<KTSerialKey<9>>{keys.records[1], keys.records[2], added.GetKey()}));
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 1u);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), keys.records[1]);
    EXPECT_EQ(names(*copy->GetRowSet()), (std::vector<unistring>{u"Bruno", u"<missing>"}))
        << "the copy still shows its rows; the one deleted reads as missing";
}

// A record changed in a sorted set takes its place in the order after its
// commit, unless the order was set to leave records where they are; the
// current record stays current either way.
TEST_F(SessionWindowsTest, AChangedRecordMovesToItsPlaceWhileTheSetIsKeptSorted) {
    // Once Ada is called Zoe, ascending order is Bruno, Chiara, Zoe, which is 1, 2, 0 as indexes
    // of keys.records. Left in place, the rows stay 0, 1, 2 and the set counts as semi-sorted, row
    // order 2 instead of 1.
    const struct {
        const char* what;
        uint32_t flags;
        std::vector<size_t> order; // of keys.records after Ada becomes Zoe
        int32_t rowOrder;
    } cases[] = {
        {"kept sorted", 0, {1, 2, 0}, 1},
        {"left in place", DBSortSpec::kKeepOnChange, {0, 1, 2}, 2},
    };
    for (const auto& c : cases) {
        TestWindow* window = Open(false);
        ASSERT_NE(window, nullptr) << c.what;
        DBSortSpec byName;
        byName.AddEntry({DBFieldSpec(keys.occurrence, keys.firstName), true});
        byName.SetFlags(c.flags);
        ASSERT_FALSE(window->SortRecords(false, &byName).IsError()) << c.what;
        // The names already ascend in order of creation, so both cases start from the same rows
        // and a later difference comes from the changed name alone.
        ASSERT_EQ(window->GetRowSet()->GetRows(), keys.records) << c.what;
        ASSERT_FALSE(window->SelectRow(2).IsError()) << c.what;

        DBRecord ada(*fileUser, keys.table, keys.records[0]);
        DBData zoe;
        ASSERT_FALSE(zoe.SetAsText(u"Zoe").IsError());
        ASSERT_FALSE(ada.SetFieldData(keys.firstName, zoe).IsError()) << c.what;
        ASSERT_FALSE(ada.Commit().IsError()) << c.what;
        // The record was committed directly and not through a window, so the test itself passes on
        // the change. The windows act on this call by moving the record or leaving it.
        fileUser->NotifyFieldChange(keys.table, keys.records[0], DBFieldSpec(keys.occurrence, keys.firstName));

        std::vector<KTSerialKey<9>> expected;
        for (size_t at : c.order)
            expected.push_back(keys.records[at]);
        EXPECT_EQ(window->GetRowSet()->GetRows(), expected) << c.what;
        EXPECT_EQ(window->GetRowSet()->GetRowOrder(), c.rowOrder) << c.what;
        // Bruno stays current although his offset changes from 2 to 1 in the sorted case.
        EXPECT_EQ(window->GetCursor()->GetRowKey(), keys.records[1]) << c.what;

        // The next test case starts from the names as they were.
        DBData adaAgain;
        ASSERT_FALSE(adaAgain.SetAsText(u"Ada").IsError());
        DBRecord back(*fileUser, keys.table, keys.records[0]);
        ASSERT_FALSE(back.SetFieldData(keys.firstName, adaAgain).IsError());
        ASSERT_FALSE(back.Commit().IsError());
        ASSERT_FALSE(window->CloseWindow().IsError());
    }
}

TEST_F(SessionWindowsTest, ASortKeepsTheCurrentRecordAndEachWindowItsOwnOrder) {
    TestWindow* window = Open(false);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->SelectRow(2).IsError());
    const KTSerialKey<9> current = window->GetCursor()->GetRowKey();
    const auto rows = [](TestWindow& shown) { return shown.GetRowSet()->GetRows(); };
    // Taken before any sorting, this is the order of creation that later checks compare with.
    const std::vector<KTSerialKey<9>> created = rows(*window);
    const auto byName = [&](bool ascending) {
        DBSortSpec sorting;
        sorting.AddEntry({DBFieldSpec(keys.occurrence, keys.firstName), ascending});
        return sorting;
    };

    // The engine's window has no one to ask: the sort counts as cancelled.
    EXPECT_EQ(window->SortRecords(true, nullptr), DBError::kUserCancel);
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);

    window->sortAnswer = byName(false);
    // The true asks the user, which here means taking the order from sortAnswer.
    ASSERT_FALSE(window->SortRecords(true, nullptr).IsError());
    const std::vector<KTSerialKey<9>> descending(created.rbegin(), created.rend());
    EXPECT_EQ(rows(*window), descending);
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 1);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), current);

    TestWindow* copy = static_cast<TestWindow*>(
        session.OpenWindow(*fileUser, window, nullptr, nullptr, false, true, KNull, 0));
    ASSERT_NE(copy, nullptr);
    // SortRecords takes the order by pointer, so it needs a named object that lives through the
    // call. With false nobody is asked and the given order is used.
    const DBSortSpec ascending = byName(true);
    ASSERT_FALSE(copy->SortRecords(false, &ascending).IsError());
    EXPECT_EQ(rows(*copy), created);
    EXPECT_EQ(rows(*window), descending) << "the first window keeps its own order";

    // A record added to a sorted set leaves it semi-sorted, in that window only.
    ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    const KTSerialKey<9> added = window->GetCursor()->GetRowKey();
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 2);
    EXPECT_EQ(copy->GetRowSet()->GetRowOrder(), 1);

    // Sorting again restores the order; unsorting gives the order of creation.
    ASSERT_FALSE(window->SortRecords(false, nullptr).IsError());
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 1);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), added);
    // sortAnswer still holds the descending order, but the wish to unsort takes precedence over
    // it.
    window->unsortAnswer = true;
    ASSERT_FALSE(window->SortRecords(true, nullptr).IsError());
    std::vector<KTSerialKey<9>> all = created;
    // The new record was created last, so it ends the unsorted set.
    all.push_back(added);
    EXPECT_EQ(rows(*window), all);
    EXPECT_EQ(window->GetRowSet()->GetRowOrder(), 0);
    EXPECT_EQ(window->GetCursor()->GetRowKey(), added);
    // Unsorting can also be asked for directly, without the dialog. It concerns this window's set
    // alone.
    ASSERT_FALSE(copy->UnsortRecords().IsError());
    EXPECT_EQ(copy->GetRowSet()->GetRowOrder(), 0);
}
