// The window's refresh coordinator collects what is to be refreshed and does it
// at its flush: the idle pass's, or the render pass's before it draws.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

using Quarn::CoordRect;
using Quarn::KTSerialKey;

namespace {

// Gives the tests a document window with its host and top-level view, ways to change records, and
// ways to see the outcome: scheduled rectangles, pixels and the fetched flags of render proxies.
// The helpers returning void use ASSERT, which leaves the helper but not the test that called it.
class WindowRefreshCoordinatorTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would use a window that may not exist.
        if (HasFatalFailure()) return;
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
    }

    WindowRefreshCoordinator& Coordinator() { return window->GetRefreshCoordinator(); }
    /// The render passes the program's ticks run while something asks to be drawn.
    void RenderAsAsked() {
        // Five passes at most, so a window that schedules new rectangles while it draws ends in
        // the failure below and not in an endless loop.
        for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
            top->DisplayIfNeeded();
        EXPECT_FALSE(top->HasScheduledRects()) << "the window keeps asking to be drawn";
    }
    Win::WindowSurface Picture() {
        Win::WindowSurface surface;
        // A failed read is recorded as a failure, but the caller still gets the surface and goes
        // on.
        EXPECT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
        return surface;
    }
    /// The view of the First Name field that shows the current record.
    FieldTextView* FirstNameView() {
        std::vector<LayoutObjectView*> views;
        CollectLayoutObjectViews(window->GetLayoutViewController()->GetLayoutView(), views, false);
        // In a list several views show the same field, one for each row, so the record key is
        // needed to pick the right one.
        const Quarn::KTSerialKey<9> record(window->GetCursor()->GetRowKey());
        for (LayoutObjectView* view : views) {
            // The cast gives null for views of another kind, and the condition below tests it
            // before it asks for visibility, record or field name.
            auto* field = dynamic_cast<FieldTextView*>(view);
            const Quarn::LayoutObject* object = view->GetLayoutObject();
            if (field && field->IsVisible() && field->GetRecordKey() == record &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"First Name")
                return field;
        }
        ADD_FAILURE() << "no view shows the current record's First Name";
        return nullptr;
    }
    /// The current record's value of the field, written to the file without
    /// the window hearing of it.
    void ChangeBehindTheViews(const Quarn::LayoutObject& field, const char16_t* value) {
        Quarn::OVFileUser& file = window->GetFileUser();
        const Quarn::DBFieldSpec& fieldSpec = field.GetFieldSpec();
        // The layout knows its table by an alias key, while records are opened by the key of the
        // base table, hence the step through the catalog.
        const auto table =
            file.GetTableAliasCatalog().GetBaseTableKey(window->GetLayout()->GetTableAliasKey());
        Quarn::DBRecord record(file, table, window->GetCursor()->GetRowKey());
        Quarn::DBData data;
        ASSERT_FALSE(data.SetAsText(value).IsError());
        ASSERT_FALSE(record.SetFieldData(fieldSpec.GetFieldKey(), data).IsError());
        // The commit changes the stored record, and no notification follows it here. The views
        // therefore keep the old value until a test requests a refresh.
        ASSERT_FALSE(record.Commit().IsError());
    }
    /// Text: some pixel much darker than the field's white.
    static bool HasDarkPixels(const Win::WindowSurface& surface, const CoordRect& rect) {
        // The edges are cut to whole pixels and the right and bottom ones are left out: x 140 with
        // width 40 covers columns 140 to 179.
        for (int y = int(rect.y); y < int(rect.Bottom()); ++y)
            for (int x = int(rect.x); x < int(rect.Right()); ++x) {
                const uint32_t pixel = surface.At(x, y);
                // The three colour bytes are added up and must stay below 288, an average below
                // 96. White gives 765, and a mid grey of 128 gives 384, so neither counts as text.
                if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96) return true;
            }
        return false;
    }

    // Finds the object in the current layout by its field's name. The result belongs to the
    // layout's object store, and it is null when no field object has that name, which callers must
    // check.
    const Quarn::LayoutObject* FieldObject(const char16_t* name) const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        return nullptr;
    }
    KTSerialKey<9> BaseTable() const {
        return window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(window->GetLayout()->GetTableAliasKey());
    }
    // Reads the cursor at each call, so the result follows a move of the current record.
    KTSerialKey<9> CurrentRecord() const { return KTSerialKey<9>(window->GetCursor()->GetRowKey()); }
    // Goes to the second layout first and then asks for the list style there. The window stays in
    // this state for the rest of the test.
    void ShowList() {
        Quarn::KTSerialKey<9> list;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
        ASSERT_FALSE(window->GotoLayout(list).IsError());
        ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    }
    /// The file holds at least `count` records, all of them found.
    void HaveRecords(uint64_t count) {
        const KTSerialKey<9> table = BaseTable();
        // The count goes up locally with each commit, since the row set is brought up to date by
        // ShowAllRecords after the loop. With 3 rows and a count of 10, seven empty records are
        // added; with enough rows the loop does nothing.
        for (uint64_t have = window->GetRowSet()->GetRowCount(); have < count; ++have) {
            Quarn::DBRecord record(window->GetFileUser(), table);
            ASSERT_FALSE(record.Commit().IsError());
        }
        ASSERT_FALSE(window->ShowAllRecords().IsError());
        ASSERT_GE(window->GetRowSet()->GetRowCount(), count);
    }
    /// The view pass, the flush and the drawing of a render pass, and the
    /// posted messages on the way.
    void Settle() {
        // The order matters: a flush leaves its requests waiting while a rebuild of the views is
        // pending, so the views are updated first. The messages that the flush posts are delivered
        // next, and then the whole window is invalidated and drawn.
        window->UpdateViewsIfNeeded();
        Coordinator().Flush(true);
        Viewkit::DeliverPostedMessages();
        top->NeedsDisplay();
        RenderAsAsked();
    }
    /// The record of every view whose proxy holds its data, by proxy.
    /// The record and object of every view whose proxy holds its data, by proxy.
    using Shown = std::pair<KTSerialKey<9>, KTSerialKey<9>>;
    // The proxies' addresses serve as identities, so two of these maps are equal only if the same
    // proxies hold data for the same records and objects.
    std::map<const LayoutObjectRenderProxy*, Shown> FetchedProxies() {
        std::map<const LayoutObjectRenderProxy*, Shown> fetched;
        window->GetRenderProxyManager()->ForEachProxy(
            [&](LayoutObjectRenderProxy& proxy) {
                // Orphaned proxies give no view here and are skipped, as are those whose data has
                // not been fetched.
                const LayoutObjectView* view = proxy.GetViewIfNotOrphaned();
                if (view && (proxy.GetFlags() & LayoutObjectRenderProxy::kFetchedFlag) != 0)
                    fetched[&proxy] = {view->GetRecordKey(), view->GetLayoutObject()->GetKey()};
            },
            nullptr);
        return fetched;
    }

    // Both pointers are borrowed from the window in SetUp and are not deleted here.
    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
};

// Compares pixels instead of flags: a longer name is written behind the views' back, and its text
// has to appear on screen after the refresh and not before.
TEST_F(WindowRefreshCoordinatorTest, AFlushedRefreshDrawsWhatTheRecordNowHolds) {
    struct Case {
        const char* name;
        bool list;
        std::function<void(WindowRefreshCoordinator&)> request;
    };
    // The form's case has to come first, because the switch to the list made for a later case is
    // not undone.
    const Case cases[] = {
        {"a full refresh of the form", false, [](WindowRefreshCoordinator& c) { c.RequestFullRefresh(); }},
        {"a full refresh of the list", true, [](WindowRefreshCoordinator& c) { c.RequestFullRefresh(); }},
        {"the list's current row", true,
         [](WindowRefreshCoordinator& c) { c.RequestCurrentRowRefresh(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list && !window->IsListView()) {
            Quarn::KTSerialKey<9> list;
            ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
            ASSERT_FALSE(window->GotoLayout(list).IsError());
            ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
        }
        // Brings the window to rest with the present value drawn, so that whatever is scheduled
        // later comes from the case's own request.
        window->UpdateViewsIfNeeded();
        Coordinator().Flush(true);
        top->NeedsDisplay();
        RenderAsAsked();
        FieldTextView* field = FirstNameView();
        ASSERT_NE(field, nullptr);
        const IView* text = field->GetTextView();
        ASSERT_NE(text, nullptr);
        // Past the end of the short value the field shows, within the longer one.
        const CoordRect shown = text->GetBoundingRectOfRectInTermsOfView(text->GetBounds(), top);
        // A strip 40 wide that starts 40 to the right of the text's left edge: for text at x 100
        // it covers 140 to 180. A short name ends before it and the longer one runs into it.
        const CoordRect tail{shown.x + 40, shown.y, 40, shown.height};
        // If the strip were dark already, the check after the refresh would pass without anything
        // having been redrawn.
        ASSERT_FALSE(HasDarkPixels(Picture(), tail));
        ChangeBehindTheViews(*field->GetLayoutObject(), u"Zebulon Wexford");

        // Nothing asked for: a flush leaves every view as it is.
        Coordinator().Flush(true);
        window->OnIdle(false);
        EXPECT_FALSE(top->HasScheduledRects());

        // The request only records what is wanted; the idle pass after it does the flush, and the
        // drawing follows from the rectangles which that schedules.
        c.request(Coordinator());
        window->OnIdle(false);
        RenderAsAsked();
        EXPECT_TRUE(HasDarkPixels(Picture(), tail));
        EXPECT_FALSE(Coordinator().HasFullRefreshRequest());
        EXPECT_FALSE(Coordinator().HasCurrentRowRefreshRequest());
        EXPECT_FALSE(Coordinator().IsPending());
        // Puts a short name back, since the next case again expects the strip to be empty before
        // its change.
        ChangeBehindTheViews(*field->GetLayoutObject(), u"Ada");
    }
}

// Three requests are made before a rebuild becomes pending. The flush must leave them all, and the
// rebuild then removes those that new views make needless.
TEST_F(WindowRefreshCoordinatorTest, RequestsWaitForThePendingRebuildWhichDropsWhatItMadeMoot) {
    Coordinator().RequestFullRefresh();
    Coordinator().RequestCurrentRowRefresh();
    Coordinator().RequestAuxiliaryViewsRefresh();
    window->GetDocViewController()->SetNeedsUpdate(0);
    Coordinator().Flush(true);
    EXPECT_TRUE(Coordinator().HasFullRefreshRequest());
    EXPECT_TRUE(Coordinator().HasCurrentRowRefreshRequest());
    EXPECT_TRUE(Coordinator().HasAuxiliaryViewsRequest());

    // The update rebuilds the views without a flush, so the requests gone after it were dropped by
    // the rebuild itself. The current row's request stays and keeps the coordinator pending.
    window->GetDocViewController()->UpdateIfNeeded();
    EXPECT_FALSE(Coordinator().HasFullRefreshRequest()) << "the new views show the data as it is";
    EXPECT_FALSE(Coordinator().HasAuxiliaryViewsRequest());
    EXPECT_TRUE(Coordinator().HasCurrentRowRefreshRequest());
    EXPECT_TRUE(Coordinator().IsPending());
}

// Each case drives a coordinator of its own, so its requests start empty, while the window, the
// layout and its objects are shared by all the cases.
TEST_F(WindowRefreshCoordinatorTest, NoticesAndRequestsFollowTheirRules) {
    // Finishes the window's pending rebuild and requests first; a rebuild still pending would hold
    // back the flushes that the cases make.
    window->UpdateViewsIfNeeded();
    Coordinator().Flush(true);
    const Quarn::LayoutObject* firstName = FieldObject(u"First Name");
    ASSERT_NE(firstName, nullptr);
    const KTSerialKey<9> table = BaseTable();
    const KTSerialKey<9> record = CurrentRecord();
    // Works on a copy of the field spec, so setting the repetition leaves the layout object's own
    // spec alone.
    auto inRepetition = [&](uint16_t repetition) {
        Quarn::DBFieldSpec fieldSpec = firstName->GetFieldSpec();
        fieldSpec.SetRepetition(repetition);
        return fieldSpec;
    };
    // The marks are bits in the layout object's volatile flags and not in the coordinator. The
    // mask hides the other bits kept there.
    auto marks = [&] { return firstName->GetVolatileFlags() & WindowRefreshCoordinator::kMarkMask; };
    struct Case {
        const char* name;
        std::function<void(WindowRefreshCoordinator&)> run;
    };
    const Case cases[] = {
        {"a change while the views wait for a reload marks nothing",
         [&](WindowRefreshCoordinator& c) {
             // The waiting full refresh already covers the field, so the note has nothing to add
             // and leaves the object unmarked.
             c.RequestFullRefresh();
             c.NoteFieldChange(table, inRepetition(1), record);
             EXPECT_EQ(marks(), 0u);
             EXPECT_TRUE(c.HasRefreshRelatedRequest());
         }},
        {"right after a flush one repetition is marked alone, a second one is not",
         [&](WindowRefreshCoordinator& c) {
             // The flush puts the coordinator in the state where the next repetition noted stands
             // alone. Repetition 2 then sets the repetition mark, and 3, being a different one,
             // adds the mark for the data as a whole.
             c.RequestFullRefresh();
             c.Flush(true);
             c.NoteFieldChange(table, inRepetition(2), record);
             EXPECT_EQ(marks(), WindowRefreshCoordinator::kRepetitionChangedMark);
             c.NoteFieldChange(table, inRepetition(3), record);
             EXPECT_EQ(marks(), WindowRefreshCoordinator::kRepetitionChangedMark | WindowRefreshCoordinator::kDataChangedMark);
             EXPECT_TRUE(c.IsPending());
             c.Flush(true);
             EXPECT_EQ(marks(), 0u);
             EXPECT_FALSE(c.IsPending());
         }},
        {"before any flush the first repetition is the one stored",
         [&](WindowRefreshCoordinator& c) {
             // With no flush before it, repetition 2 is already a second one beside the first, so
             // the data mark is set at once and the repetition mark is not.
             c.NoteFieldChange(table, inRepetition(2), record);
             EXPECT_EQ(marks(), WindowRefreshCoordinator::kDataChangedMark);
         }},
        {"a false argument of the active object's update wins until the flush",
         [&](WindowRefreshCoordinator& c) {
             // The later true does not override the false. The flush clears the request and also
             // returns the argument to true, so a false does not carry over to the next round.
             c.RequestActiveObjectUpdate(false);
             c.RequestActiveObjectUpdate(true);
             EXPECT_FALSE(c.GetActiveObjectUpdateArgument());
             c.Flush(true);
             EXPECT_FALSE(c.HasActiveObjectUpdateRequest());
             EXPECT_TRUE(c.GetActiveObjectUpdateArgument());
         }},
        {"only the scroll to the active object survives a reveal",
         [&](WindowRefreshCoordinator& c) {
             // Requests 1 to 4 fall back to 0 and 5 stays. The scroll is requested again before
             // the second half because the reveal may just have cleared it; updating the active
             // object follows the same rule.
             for (int32_t request = 1; request <= 5; ++request) {
                 c.RequestScroll(request);
                 c.RequestRevealCurrentRow();
                 EXPECT_EQ(c.GetScrollRequest(), request == 5 ? 5 : 0) << request;
                 c.RequestScroll(request);
                 c.RequestActiveObjectUpdate(true);
                 EXPECT_EQ(c.GetScrollRequest(), request == 5 ? 5 : 0) << request;
             }
         }},
        {"a zoom change holds the flush until the zoom is applied",
         [&](WindowRefreshCoordinator& c) {
             // This request also suspends the coordinator: the flush after it returns with the
             // full refresh still waiting, and only after the resume and a rebuild does another
             // flush carry it out.
             c.RequestFullRefreshAfterZoom();
             c.Flush(true);
             EXPECT_TRUE(c.HasFullRefreshRequest());
             c.ResumeAfterZoom();
             EXPECT_FALSE(c.IsSuspended());
             // Zoom and scroll applied again rebuild the views first.
             window->UpdateViewsIfNeeded();
             c.Flush(true);
             EXPECT_FALSE(c.HasFullRefreshRequest());
         }},
        {"a reset keeps the active object's, the current row's and the zoom's requests",
         [&](WindowRefreshCoordinator& c) {
             // The note comes before the full refresh is requested, as a full refresh already
             // waiting would keep it from marking the object and the check before the reset would
             // fail.
             c.NoteFieldChange(table, inRepetition(1), record);
             c.RequestAuxiliaryViewsRefresh();
             c.RequestRowRebuild(true);
             c.RequestActiveObjectUpdate(true);
             c.RequestCurrentRowRefresh();
             c.RequestRevealCurrentRow();
             c.RequestFullRefreshAfterZoom();
             ASSERT_NE(marks(), 0u);
             // The reset clears the marks on the layout object as well as the coordinator's own
             // requests, and the record of the last note goes back to 0. The suspension outlives
             // it, so a resume is still needed.
             EXPECT_TRUE(c.Reset());
             EXPECT_EQ(marks(), 0u);
             EXPECT_FALSE(c.HasFullRefreshRequest());
             EXPECT_FALSE(c.HasAuxiliaryViewsRequest());
             EXPECT_FALSE(c.IsRowRebuildReset());
             EXPECT_EQ(c.GetNoteRecord().GetValue(), 0u);
             EXPECT_TRUE(c.HasActiveObjectUpdateRequest());
             EXPECT_TRUE(c.HasCurrentRowRefreshRequest());
             EXPECT_TRUE(c.HasRevealCurrentRowRequest());
             EXPECT_TRUE(c.IsSuspended());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new coordinator does not clear marks left on the shared objects. The third case ends
        // with one set, so the reset after each run keeps it from reaching the next case.
        WindowRefreshCoordinator fresh(*window);
        c.run(fresh);
        (void)fresh.Reset();
    }
}

// Uses the fetched flag to see which views a change reaches: a flush takes the flag from the
// proxies concerned, and drawing sets it again.
TEST_F(WindowRefreshCoordinatorTest, AChangedRecordOfAListRefreshesOnlyItsOwnRowsViews) {
    ShowList();
    HaveRecords(50);
    Settle();
    const Quarn::LayoutObject* firstName = FieldObject(u"First Name");
    ASSERT_NE(firstName, nullptr);
    const KTSerialKey<9> changed = window->GetRowSet()->GetRowKey(2);
    const auto before = FetchedProxies();
    // The two checks make sure that the list shows the changed record and at least one other.
    // Without them the comparison below could pass with nothing to reach or nothing to spare.
    ASSERT_TRUE(std::ranges::any_of(before, [&](const auto& entry) { return entry.second.first == changed; }));
    ASSERT_TRUE(std::ranges::any_of(before, [&](const auto& entry) { return !(entry.second.first == changed); }));

    struct Case {
        const char* name;
        bool withField;
    };
    for (const Case& c : {Case{"a committed field", true}, Case{"a record changed as a whole", false}}) {
        SCOPED_TRACE(c.name);
        Quarn::DBRecord record(window->GetFileUser(), BaseTable(), changed);
        Quarn::DBData data;
        ASSERT_FALSE(data.SetAsText(c.withField ? u"Quentin" : u"Rosalind").IsError());
        ASSERT_FALSE(record.SetFieldData(firstName->GetFieldSpec().GetFieldKey(), data).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        // The first case goes through the file's notification, which names the field; the second
        // calls the window directly with the record alone, so the whole row is concerned.
        if (c.withField)
            window->GetFileUser().NotifyFieldChange(BaseTable(), changed, firstName->GetFieldSpec());
        else
            window->OnDataChange(0, BaseTable(), changed);
        Coordinator().Flush(true);
        // Before the views hear of it and fetch anew.
        const auto after = FetchedProxies();
        // A committed field: the views of that field in that row; a record
        // changed as a whole: every view of the row.
        for (const auto& [proxy, shown] : before) {
            // For the committed field both the record and the object must match, so another field
            // in the same row keeps its data. For the whole record the first comparison is enough.
            const bool reached = shown.first == changed && (!c.withField || shown.second == firstName->GetKey());
            EXPECT_EQ(after.contains(proxy), !reached) << "a view of record " << shown.first.GetValue();
        }
        // Delivers the posted messages and draws, which fetches the data again. Equal maps also
        // mean that the row kept its proxies and was not rebuilt.
        Settle();
        EXPECT_EQ(FetchedProxies(), before) << "the row's views fetch again as they are drawn";
    }
}

// The coordinator remembers the record shown as current, and when a different one is noted it
// schedules the row of the remembered one.
TEST_F(WindowRefreshCoordinatorTest, MovingTheCurrentRecordOfAListRedrawsTheRowItLeft) {
    ShowList();
    HaveRecords(10);
    Settle();
    MultiRowViewBuilder* rows = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    ASSERT_NE(rows, nullptr);
    LayoutView* layoutView = window->GetLayoutViewController()->GetLayoutView();
    // Two moves before a flush: the row shown as current first is redrawn at once.
    ASSERT_FALSE(window->GetCursor()->Set(window->GetRowSet()->GetRowKey(2)).IsError());
    // The first note, after the move to row 2, leaves nothing scheduled once the messages are
    // delivered, so the rectangles found later belong to the second move.
    Coordinator().NoteCurrentRecordChange(CurrentRecord());
    Viewkit::DeliverPostedMessages();
    ASSERT_FALSE(top->HasScheduledRects());
    ASSERT_FALSE(window->GetCursor()->Set(window->GetRowSet()->GetRowKey(4)).IsError());
    Coordinator().NoteCurrentRecordChange(CurrentRecord());
    Viewkit::DeliverPostedMessages();
    // Takes the rectangle of row 2, the row just left, into the top view's coordinates, in which
    // the scheduled rectangles are given.
    const CoordRect left = layoutView->GetBoundingRectOfRectInTermsOfView(rows->GetRowRect(2), top);
    const std::vector<CoordRect> redrawn = top->GetScheduledRects();
    // An empty list would let the loop below pass without a single comparison.
    ASSERT_FALSE(redrawn.empty());
    // A rectangle equal to its intersection with the row lies wholly inside it. The row is widened
    // by 1 on each side, so edges that fall slightly outside are accepted.
    for (const CoordRect& rect : redrawn)
        EXPECT_EQ(rect.Intersection(left.Outset(1, 1)), rect) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    EXPECT_EQ(Coordinator().GetDisplayedRecord(), CurrentRecord());
}

// The cost is measured in messages posted by the flush: repeated notes of one field must gather
// into the same work as a single note.
TEST_F(WindowRefreshCoordinatorTest, ManyChangesOfTheFormBeforeAFlushCostOneRefresh) {
    Settle();
    const Quarn::LayoutObject* firstName = FieldObject(u"First Name");
    ASSERT_NE(firstName, nullptr);
    auto postedFor = [&](int changes) {
        for (int i = 0; i < changes; ++i)
            window->GetFileUser().NotifyFieldChange(BaseTable(), CurrentRecord(), firstName->GetFieldSpec());
        // Counted after the notifications and before the flush, so messages that the notifications
        // post themselves stay out of the difference.
        const size_t waiting = Viewkit::GetPostedMessageCount();
        Coordinator().Flush(true);
        const size_t posted = Viewkit::GetPostedMessageCount() - waiting;
        // Empties the queue and draws, so that the next measurement starts from the same state as
        // this one.
        Settle();
        return posted;
    };
    const size_t one = postedFor(1);
    // Were the single change to post nothing, the comparison of 20 changes with one would hold as
    // 0 against 0.
    EXPECT_GT(one, 0u);
    EXPECT_EQ(postedFor(20), one);
}

TEST_F(WindowRefreshCoordinatorTest, ACommitInOneWindowReachesAnotherWindowOfTheFile) {
    Quarn::OVFileUser& file = window->GetFileUser();
    auto* second = dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, window, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    ASSERT_NE(second, nullptr);
    // Puts the second window on the same record, so that the change concerns what it shows.
    ASSERT_FALSE(second->GetCursor()->Set(CurrentRecord()).IsError());
    // The update comes before the flush, as a pending rebuild would hold the flush back and leave
    // requests that blur the later checks.
    second->UpdateViewsIfNeeded();
    second->GetRefreshCoordinator().Flush(true);
    const Quarn::LayoutObject* firstName = FieldObject(u"First Name");
    ASSERT_NE(firstName, nullptr);
    // Each window has its own instance of the layout's objects, so the counterpart is looked up by
    // key in the second window's store.
    const Quarn::LayoutObject* shown = second->GetLayout()->GetObjectStore().Get(firstName->GetKey());
    ASSERT_NE(shown, nullptr);

    // Only the file is told. The second window has to hear of the change through it, as nothing
    // here calls its coordinator before the marks are checked.
    window->GetFileUser().NotifyFieldChange(BaseTable(), CurrentRecord(), firstName->GetFieldSpec());
    EXPECT_NE(shown->GetVolatileFlags() & WindowRefreshCoordinator::kMarkMask, 0u) << "the other window marks its own object";
    EXPECT_TRUE(second->GetRefreshCoordinator().IsPending());
    second->GetRefreshCoordinator().Flush(true);
    // The flush of the second window's own coordinator removes the marks from the second window's
    // object.
    EXPECT_EQ(shown->GetVolatileFlags() & WindowRefreshCoordinator::kMarkMask, 0u);
}

} // namespace
