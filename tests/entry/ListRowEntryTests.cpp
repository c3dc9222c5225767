// The user edits records in the rows of the bundled solution's list layout:
// a click in a row's field edits that row's record and makes it the current
// one; a click on a row's empty area makes its record current.
#include "EntryFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

namespace {


// Plays mouse and keyboard input into a list layout and checks which record receives the text and
// which record becomes current. Set-up switches the window to the list layout, brings its views up
// to date and shows it. The helpers then turn a found-set offset into a row view, a field view
// inside that row, or a point on its background. Clicks are queued first and take effect when
// PlayUser runs. Stored values are read from the record rather than from the screen, so that
// typed, stored and drawn text can be compared.
class ListRowEntryTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        Quarn::KTSerialKey<9> list;
        // The layout is picked by the number 2, so the name check below stops the tests if the
        // solution's layouts come in another order.
        ASSERT_TRUE(Window()->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
        ASSERT_FALSE(Window()->GotoLayout(list).IsError());
        ASSERT_FALSE(Window()->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
        ASSERT_EQ(Window()->GetLayout()->GetName(), u"Contact List");
        // Row() walks views that already exist, so the change of layout and view style is carried
        // through to the views before a test looks for a row.
        Window()->UpdateViewsIfNeeded();
        Window()->GetRefreshCoordinator().Flush(true);
        ShowWindow();
    }

    static void Click(Quarn::CoordPoint point) {
        // EmptyAreaOf reports failure as {-1, -1}, and a negative x stops here so that no click is
        // queued for it. The assertion returns from this helper, not from the test that called it.
        ASSERT_GE(point.x, 0);
        Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    }

    /// The shown row view of the record at the offset.
    PartsView* Row(uint64_t offset) const {
        const ScrollableViewStack* stack =
            Window()->GetLayoutViewController()->GetMultiRowViewBuilder()->GetRowStack();
        for (IView* view : stack->GetHostView()->GetChildren()) {
            auto* row = dynamic_cast<PartsView*>(view);
            // Children that are hidden, are no parts view or have no row of their own are passed
            // over, so a view that is kept but not shown cannot answer for a record.
            if (row && row->IsVisible() && row->GetOwnRow() && row->GetOwnRow()->offset == offset) return row;
        }
        ADD_FAILURE() << "no row shows record " << offset;
        return nullptr;
    }
    FieldTextView* FieldIn(uint64_t offset, const char16_t* name) const {
        PartsView* row = Row(offset);
        // A missing row is replaced by an empty list, so the loop is skipped and the result is
        // null, with Row()'s failure and the one below both recorded.
        for (IView* child : row ? row->GetChildren() : std::vector<IView*>{}) {
            auto* view = dynamic_cast<FieldTextView*>(child);
            // The rows share one layout object per field, so the object tells which field this is,
            // and the row searched decides which record it shows.
            if (view && view->GetLayoutObject() == Field(name)) return view;
        }
        ADD_FAILURE() << "row " << offset << " shows no " << Quarn::unistring(name).ToUTF8();
        return nullptr;
    }
    /// A point of the row that no object of it covers.
    Quarn::CoordPoint EmptyAreaOf(uint64_t offset) const {
        PartsView* row = Row(offset);
        if (!row) return {-1, -1};
        // The bounds are restated in the top view's coordinates, the ones that HitTest takes below
        // and that the returned point is in.
        const Quarn::CoordRect rect = row->GetBoundingRectOfRectInTermsOfView(row->GetBounds(), Top());
        // The scan starts one unit inside the edges and steps 2 down and 5 across, so a row 20
        // high and 100 wide takes at most 10 x 20 = 200 probes. A gap narrower than a step can be
        // missed.
        for (Quarn::Coord y = rect.y + 1; y < rect.Bottom(); y += 2)
            for (Quarn::Coord x = rect.x + 1; x < rect.Right(); x += 5) {
                IView* hit = Top()->HitTest({x, y});
                bool onObject = false;
                // A hit may land on a view nested in a layout object, so the whole path up to the
                // row is searched for one.
                for (IView* up = hit; up && up != row; up = up->GetParent())
                    onObject = onObject || dynamic_cast<LayoutObjectView*>(up);
                // The hit must be the row or lie inside it. A foreign view lying over the row
                // could have no layout object on its path and would otherwise pass as empty area.
                if (hit && (hit == row || hit->IsDescendantOf(row)) && !onObject) return {x, y};
            }
        ADD_FAILURE() << "row " << offset << " has no empty area";
        return {-1, -1};
    }
    /// The field's value in the file's record at the offset of the found set.
    Quarn::unistring Stored(const char16_t* name, uint64_t offset) const {
        Quarn::OVFileUser& file = Window()->GetFileUser();
        const Quarn::DBFieldSpec& fieldSpec = Field(name)->GetFieldSpec();
        // A record is addressed by its base table and row key; the row set serves to turn the
        // offset into that key. The read bypasses the active entry, which lets a test tell
        // committed text from text still being typed.
        const Quarn::KTSerialKey<9> table = fieldSpec.GetFieldCatalog(file)->GetBaseTableKey();
        Quarn::DBData value;
        EXPECT_FALSE(Quarn::DBRecord(file, table, Window()->GetRowSet()->GetRowKey(offset))
                         .GetFieldData(fieldSpec.GetFieldKey(), value)
                         .IsError());
        return value.GetAsText();
    }
    uint64_t CurrentRow() const { return Window()->GetCursor()->GetRowOffset(); }
};

// Record 1 is the control: neither case edits it, so its value is read before and after to catch a
// commit that lands in the first record instead of the clicked one.
TEST_F(ListRowEntryTest, AFieldEditedInARowChangesThatRowsRecordWhichBecomesCurrent) {
    // The click on the empty area has to stay last, because it leaves nothing being edited and the
    // check after the loop requires that.
    const struct {
        const char* what;
        uint64_t row;
        const char16_t* field;
        bool byTab;
    } cases[] = {
        {"left with Tab", 3, u"First Name", true},
        {"left by a click on the row's empty area", 5, u"Company", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Quarn::unistring before = Stored(c.field, c.row);
        const Quarn::unistring firstRecord = Stored(c.field, 1);
        Click(CentreOf(FieldIn(c.row, c.field)));
        Testing::ScriptedUser::QueueInput(Testing::Input::Type(u"Zed"));
        PlayUser();
        ASSERT_TRUE(Active().IsActive());
        // The entry holds the row's own value with the typing in it.
        const Quarn::unistring typed = Active().GetTextObj();
        // The click leaves a caret and no selection, so the typing is inserted: a value of 4
        // characters becomes 7. Where the caret lands depends on the point clicked, so the
        // position of the new text is not checked.
        EXPECT_EQ(typed.size(), before.size() + 3);
        EXPECT_NE(typed.find(u"Zed"), Quarn::unistring::npos);

        if (c.byTab)
            Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
        else
            Click(EmptyAreaOf(c.row));
        PlayUser();
        // The transcript records what was shown to the user, so an empty one means that leaving
        // the field raised no alert.
        EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
        EXPECT_EQ(Stored(c.field, c.row), typed);
        EXPECT_EQ(Stored(c.field, 1), firstRecord);
        EXPECT_EQ(CurrentRow(), c.row);
        Render();
        Quarn::unistring shown;
        bool placeholder = false;
        // The view is looked up again after the commit instead of reusing the one clicked, so the
        // check holds even if the row's views were replaced. If none is found, shown stays empty
        // and the comparison fails too.
        if (FieldTextView* view = FieldIn(c.row, c.field)) view->GetDisplayText(shown, placeholder);
        EXPECT_EQ(shown, typed);
    }

    // With nothing being edited, a click on another row's empty area goes to its record.
    ASSERT_FALSE(Active().IsActive());
    Click(EmptyAreaOf(2));
    PlayUser();
    EXPECT_EQ(CurrentRow(), 2u);
    EXPECT_FALSE(Active().IsActive());
}

TEST_F(ListRowEntryTest, GoingToAnotherRowCommitsTheEntryAndMakesThatRowsRecordCurrent) {
    ActiveObjectView* host = Window()->GetDocViewController()->GetActiveObjectView();
    ASSERT_NE(host, nullptr);
    Click(CentreOf(FieldIn(1, u"City")));
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u"-on"));
    PlayUser();
    ASSERT_TRUE(Active().IsActive());
    // Kept now because the entry has ended by the time the stored value is compared with it.
    const Quarn::unistring typed = Active().GetTextObj();

    // Code that has no click to go by moves nothing.
    EXPECT_FALSE(host->GotoPartsViewRow(*Row(4), nullptr).IsError());
    EXPECT_EQ(CurrentRow(), 1u);
    EXPECT_TRUE(Active().IsActive());

    // With a mouse press the same call ends the entry and moves to record 4. The text must still
    // land in record 1, the row it was typed in.
    const ViewEvent press{ViewEvent::Kind::MouseDown};
    EXPECT_FALSE(host->GotoPartsViewRow(*Row(4), &press).IsError());
    EXPECT_EQ(CurrentRow(), 4u);
    EXPECT_FALSE(Active().IsActive());
    EXPECT_EQ(Stored(u"City", 1), typed);
}

} // namespace
