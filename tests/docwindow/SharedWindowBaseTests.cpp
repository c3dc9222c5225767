/*
 * Exercises a document window through its layout, its found set and its views, mostly by changing
 * the layout directly and then asking the window what it makes of the change. Tests about sizes
 * mark the window with SetNeedsAutoresize before UpdateAutoresizeSize, since a pass without the
 * mark keeps the old width. Tests about drawing first call RebuildViews, which creates views for
 * the current objects and sets the top view that IsScheduled reads. They then clear the scheduled
 * rectangles, trigger an update and look at which objects' views were scheduled.
 */
#include "DocWindowFixture.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "layout/window/DSDocPreviewController.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Quarn::LayoutObject;

class SharedWindowBaseTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the helpers and tests can
        // dereference the layout and the row set without checks of their own.
        ASSERT_NE(window->GetLayout(), nullptr);
        ASSERT_NE(window->GetRowSet(), nullptr);
    }
    Quarn::OVLayout& Layout() const { return *window->GetLayout(); }
    // The window's views built anew for the layout's objects as they are now.
    void RebuildViews() {
        // The build is requested and then run at once, and the messages it posted are delivered
        // before the top view is fetched. Reading top last means it belongs to the finished build
        // and not to an earlier one.
        window->GetDocViewController()->SetNeedsUpdate(1);
        window->GetDocViewController()->UpdateIfNeeded();
        Viewkit::DeliverPostedMessages();
        top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    }
    // The view that shows the object in the form; none when it has none.
    IView* ViewOf(const LayoutObject& object) const {
        IView* found = nullptr;
        // A depth-first walk that tests a view before its children and stops going deeper once
        // something is found, so the first match in view order wins. It is a std::function because
        // the lambda has to call itself.
        std::function<void(IView*)> visit = [&](IView* view) {
            auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            if (objectView && objectView->GetLayoutObjectKey() == object.GetKey()) found = view;
            for (IView* child : view->GetChildren())
                if (!found) visit(child);
        };
        visit(window->GetLayoutViewController()->GetLayoutView());
        // A missing view fails the test without ending it, and the null result then counts as not
        // scheduled in IsScheduled.
        EXPECT_NE(found, nullptr) << object.GetText().ToUTF8();
        return found;
    }
    // Whether the view is to be drawn again: its rectangle lies in one that the
    // window scheduled for drawing.
    bool IsScheduled(IView* view) const {
        if (!view) return false;
        // Scheduled rectangles are compared in the top view's terms, so the view's bounds are
        // converted to them first.
        const Quarn::CoordRect rect = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), top);
        // A union equal to the scheduled rectangle means the view lies wholly inside it. With {0,
        // 0, 100, 100} scheduled, a view at {20, 20, 10, 10} leaves the union unchanged, while one
        // at {90, 0, 20, 10} widens it to 110 and does not count. Two rectangles that cover a view
        // only together do not count either.
        return std::ranges::any_of(top->GetScheduledRects(),
                                   [&](const Quarn::CoordRect& scheduled) { return scheduled.Union(rect) == scheduled; });
    }

    // Null until RebuildViews has run, so a test calls that before it clears or reads scheduled
    // rectangles.
    TopLevelViewWin32* top{nullptr};
    // The field of the layout's first field object.
    Quarn::DBFieldSpec FirstField() const {
        // First means first in the object store's order, whatever part the object lies in. Without
        // a field object the result is an empty spec.
        for (const auto& object : Layout().GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) return object->GetFieldSpec();
        return {};
    }
    void SortBy(const Quarn::DBSortSpec::Entry& entry) const {
        Quarn::DBSortSpec order;
        order.AddEntry(entry);
        Quarn::DBRowSet* rows = window->GetRowSet();
        // The found set gets its own rows back together with an order of this single entry, which
        // takes the place of the order it had. No sort command is run.
        rows->SetRows(rows->GetRows(), order);
    }
};

} // namespace

TEST_F(SharedWindowBaseTest, SortIndicatorsFollowTheFoundSetsOrder) {
    const Quarn::DBFieldSpec field = FirstField();
    const Quarn::KTSerialKey<9> valueList(uint64_t{3});
    struct Case {
        bool sorted;
        bool ascending;
        Quarn::KTSerialKey<9> valueList;
        uint32_t options;
        const char16_t* name;
    };
    // A value list selects the custom names in both directions. The special key kReorderKey and an
    // entry with option 1 give no indicator even though the set has an order.
    const Case cases[] = {
        {false, true, {}, 0, u""},
        {true, true, {}, 0, u"SortAscendingTableView"},
        {true, false, {}, 0, u"SortDescendingTableView"},
        {true, true, valueList, 0, u"SortCustomTableView"},
        {true, false, valueList, 0, u"SortDescendingCustomTableView"},
        {true, true, Quarn::DBSortSpec::kReorderKey, 0, u""},
        {true, true, {}, 1, u""},
    };
    for (const Case& c : cases) {
        // Each case sets the order anew, so none depends on the one before. The unsorted case
        // passes the rows without an order.
        if (c.sorted)
            SortBy({field, c.ascending, c.valueList, c.options});
        else
            window->GetRowSet()->SetRows(window->GetRowSet()->GetRows());
        EXPECT_EQ(window->GetSortIndicatorName(field), Quarn::unistring(c.name))
            << c.sorted << c.ascending << c.valueList.GetValue() << c.options;
    }
}

TEST_F(SharedWindowBaseTest, LineBreakOptionComesFromTwoTextPreferenceBits) {
    // The result is not 3 minus the bits: 1 and 2 stay as they are, while 0 gives 3 and 3 gives 0.
    // The last case shows that higher bits are ignored, as 0x7 has the low bits 3 and so gives 0
    // too.
    const std::pair<uint32_t, int32_t> cases[] = {{0x0, 3}, {0x1, 1}, {0x2, 2}, {0x3, 0}, {0x7, 0}};
    for (auto [bits, option] : cases) {
        window->GetFileUser().SetTextPreferences(bits);
        EXPECT_EQ(window->GetLineBreakOption(), option) << bits;
    }
}

TEST_F(SharedWindowBaseTest, ContentWidthIsKeptOutsideLayoutModeAndMeasuredInIt) {
    const Quarn::Coord width = Layout().GetLayoutWidth();
    EXPECT_EQ(window->GetLayoutContentWidth(), width);
    // This changes the layout behind the window's back: no autoresize is requested, so browse mode
    // goes on reporting the width it already had.
    Layout().SetBaseWidth(width + 50);
    EXPECT_EQ(window->GetLayoutContentWidth(), width) << "kept in browse mode";

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_EQ(window->GetLayoutContentWidth(), width + 50);
    Layout().SetBaseWidth(width + 80);
    EXPECT_EQ(window->GetLayoutContentWidth(), width + 80) << "measured on every request in layout mode";

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kTableView).IsError());
    // The mark has to be set before the pass, which takes the new width and clears the mark again,
    // as the check of NeedsAutoresize below shows.
    window->SetNeedsAutoresize();
    window->UpdateAutoresizeSize(true);
    // As a table the layout shows its table layout, whose width is its own.
    const Quarn::Coord table = Layout().GetBaseWidth() - Layout().GetCreateNewFieldColumnWidth();
    EXPECT_EQ(window->GetLayoutContentWidth(), table);
    EXPECT_FALSE(window->NeedsAutoresize());
    // A pass without the window's size marked changed keeps the width.
    Layout().SetBaseWidth(width);
    window->UpdateAutoresizeSize(true);
    EXPECT_EQ(window->GetLayoutContentWidth(), table);

    // The classic theme keeps form view at least as wide as the objects reach.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kFormView).IsError());
    // A base width of 10 is far less than the objects need, so the minimum content width decides
    // the result and not the stored width.
    Layout().SetBaseWidth(10);
    Layout().SetLayoutFlags(Quarn::OVLayout::kClassicThemeFlag);
    window->SetNeedsAutoresize();
    window->UpdateAutoresizeSize(true);
    EXPECT_EQ(window->GetLayoutContentWidth(), Layout().GetMinimumContentWidth());
}

TEST_F(SharedWindowBaseTest, AnObjectAnchoredToTheRightWidensTheContentToTheWindow) {
    Quarn::OVLayout& layout = Layout();
    const Quarn::Coord stored = layout.GetBaseWidth();
    // Every object is first pinned to the left and top, so no anchor that the sample brings along
    // can widen the content. The stored width is then the baseline for the single right anchor set
    // below.
    for (const auto& object : layout.GetObjectStore())
        object->SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop);
    window->SetNeedsAutoresize();
    window->UpdateAutoresizeSize(false);
    EXPECT_EQ(window->GetLayoutContentWidth(), stored) << "nothing follows the window";

    // One object anchored to the right is enough to make the whole content follow the window.
    layout.GetObjectStore().GetAt(0)->SetAnchors(LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    // Twice: the window's room does not shrink from one build of the views to the next.
    std::vector<double> widths;
    for (int pass = 0; pass < 2; ++pass) {
        RebuildViews();
        window->SetNeedsAutoresize();
        window->UpdateAutoresizeSize(false);
        Quarn::CoordRect shown;
        window->GetScrollableViewBounds(shown);
        // The margin of 100 keeps the widened result clearly apart from the stored width, so the
        // checks below cannot pass by accident.
        ASSERT_GT(shown.width, stored + 100) << "the window is wider than the layout";
        // The content takes whole units only: a visible width of 1200.5 would give 1200. The
        // layout view's frame has to agree with it.
        EXPECT_EQ(window->GetLayoutContentWidth(), std::floor(shown.width));
        EXPECT_EQ(window->GetLayoutViewController()->GetLayoutView()->GetFrame().width, std::floor(shown.width));
        widths.push_back(shown.width);
    }
    EXPECT_EQ(widths[0], widths[1]);
}

// The sample's form (header 60, body 500, footer 40) is lower than the window:
// an object anchored to the top and the bottom of the body stretches down
// with it, the footer below moves down, and the layout reaches the window's bottom.
TEST_F(SharedWindowBaseTest, AnObjectAnchoredToTheBottomGrowsTheBodyToTheWindow) {
    Quarn::OVLayout& layout = Layout();
    // With the sample's objects gone, only the two added here can influence the growth.
    layout.GetObjectStore().RemoveAll();
    LayoutObject& tall = layout.AddTextObject(u"tall", {20, 100, 60, 20});
    tall.SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop | LayoutObject::kAnchorBottom);
    // The body ends at 60 + 500 = 560, so an object at 570 lies in the footer. It has no bottom
    // anchor and moves because its part moves.
    LayoutObject& footer = layout.AddTextObject(u"footer", {20, 570, 60, 20});
    RebuildViews();
    window->SetNeedsAutoresize();
    window->UpdateAutoresizeSize(false);
    Viewkit::DeliverPostedMessages();

    Quarn::CoordRect shown;
    window->GetScrollableViewBounds(shown);
    // The parts add up to 60 + 500 + 40 = 600, and the rest of the window's whole height goes to
    // the body. For a visible height of 900.4 the growth is 300: the tall object becomes 320 high
    // and the footer object moves from 570 to 870.
    const double growth = std::floor(shown.height) - 600;
    ASSERT_GT(growth, 50) << "the window is taller than the layout";
    EXPECT_EQ(layout.GetLayoutHeight(), 600 + growth);
    EXPECT_EQ(window->GetLayoutViewController()->GetLayoutView()->GetFrame().height, 600 + growth);
    EXPECT_EQ(ViewOf(tall)->GetFrame(), (Quarn::CoordRect{20, 100, 60, 20 + growth}));
    EXPECT_EQ(ViewOf(footer)->GetFrame(), (Quarn::CoordRect{20, 570 + growth, 60, 20}));
}

TEST_F(SharedWindowBaseTest, AnchoredObjectsAreRedrawnAfterAnAutoresize) {
    Quarn::OVLayout& layout = Layout();
    layout.GetObjectStore().RemoveAll();
    // The four objects stand in rows 30 apart and are 20 high, so the rectangle scheduled for one
    // does not cover another and each can be judged by itself.
    LayoutObject& fixed = layout.AddTextObject(u"fixed", {20, 100, 60, 20});
    LayoutObject& wide = layout.AddTextObject(u"wide", {20, 130, 60, 20});
    wide.SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    LayoutObject& right = layout.AddTextObject(u"right", {20, 160, 60, 20});
    right.SetAnchors(LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    LayoutObject& tall = layout.AddTextObject(u"tall", {20, 190, 60, 20});
    tall.SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop | LayoutObject::kAnchorBottom);
    RebuildViews();

    struct Case {
        int32_t kind;
        std::vector<const LayoutObject*> redrawn;
    };
    // The anchored kind redraws what depends on the right edge. An object anchored to the left,
    // top and bottom is redrawn only with the kind that covers all objects.
    const Case cases[] = {
        {Quarn::OVLayout::kAutoresizeUnchanged, {}},
        {Quarn::OVLayout::kAutoresizeAnchored, {&wide, &right}},
        {Quarn::OVLayout::kAutoresizeAll, {&fixed, &wide, &right, &tall}},
    };
    for (const Case& c : cases) {
        // Rectangles scheduled for one kind would otherwise still be there when the next kind is
        // checked.
        top->ClearScheduledRects();
        window->UpdateAnchoredObjects(c.kind);
        for (const LayoutObject* object : {&fixed, &wide, &right, &tall}) {
            const bool expected = std::ranges::find(c.redrawn, object) != c.redrawn.end();
            EXPECT_EQ(IsScheduled(ViewOf(*object)), expected) << "kind " << c.kind << ", " << object->GetText().ToUTF8();
        }
    }

    // The active object's own view is told its bounds changed, later.
    // A text takes no entry; the state is written as an entry would leave it.
    ASSERT_FALSE(window->GetActiveObject()->Enter(Quarn::ActiveObjectBase::kTextKind, right.GetKey()).IsError());
    // Whatever entering the object posted is delivered before the count is taken, so the one
    // message expected below comes from the update itself.
    Viewkit::DeliverPostedMessages();
    top->ClearScheduledRects();
    const size_t waiting = Viewkit::GetPostedMessageCount();
    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeAnchored);
    EXPECT_TRUE(IsScheduled(ViewOf(wide)));
    // The active object has a right anchor like the wide one, yet it is not scheduled directly.
    // The posted message stands in for that, which is why the count rises by exactly one.
    EXPECT_FALSE(IsScheduled(ViewOf(right)));
    EXPECT_EQ(Viewkit::GetPostedMessageCount(), waiting + 1);
}

TEST_F(SharedWindowBaseTest, ObjectsInAGroupAreJudgedWithTheGroupsAnchors) {
    Quarn::OVLayout& layout = Layout();
    layout.GetObjectStore().RemoveAll();
    LayoutObject* group = layout.AddObject(LayoutObject::kGroupObject, {20, 100, 50, 50});
    ASSERT_NE(group, nullptr);
    group->SetAnchors(LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    LayoutObject& inside = layout.AddTextObject(u"in", {30, 110, 20, 20});
    // The parent key ties the text to the group. Without it the text would be judged by its own
    // anchors, as the one outside is.
    inside.SetParentKey(group->GetKey());
    // The group reaches from 20 to 70 across, so an object at 100 is clear of its rectangle and is
    // not counted as redrawn along with it.
    LayoutObject& outside = layout.AddTextObject(u"out", {100, 110, 20, 20});
    RebuildViews();
    top->ClearScheduledRects();
    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeAnchored);
    EXPECT_TRUE(IsScheduled(ViewOf(*group)));
    EXPECT_TRUE(IsScheduled(ViewOf(inside))) << "a fixed object in a moving group is redrawn";
    EXPECT_FALSE(IsScheduled(ViewOf(outside)));
}

TEST_F(SharedWindowBaseTest, TheColumnListHasTheBodysFieldsWithTheirSortIndicatorsThenTheNewFieldColumn) {
    Quarn::OVLayout& layout = Layout();
    TableViewColumnList list;
    window->BuildColumnList(list);
    EXPECT_EQ(list.GetCount(), 0u) << "a layout not shown as a table gives no columns";

    // The style is set on the layout itself, and BuildColumnList goes by it.
    layout.SetViewStyle(Quarn::OVLayout::kTableView);
    LayoutObject* skipped = nullptr;
    LayoutObject* readOnly = nullptr;
    size_t fields = 0;
    const int32_t body = layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    for (const auto& object : layout.GetObjectStore()) {
        // Columns come from the field objects whose part is the body, so the expected count leaves
        // out other objects and fields in other parts.
        if (object->GetType() != LayoutObject::kFieldObject || layout.FindPart(*object) != body) continue;
        if (!skipped) {
            // The first such field is hidden and must give no column. The second is flagged as not
            // editable but still counts as a column.
            skipped = object.get();
            skipped->SetFlag(DSDocWindow::kHiddenInTableViewFlag, true);
        } else {
            if (!readOnly) readOnly = object.get();
            ++fields;
        }
    }
    // At least two visible columns are needed, so that an editable one stands beside the one that
    // is not. This also guarantees that readOnly is set before it is used.
    ASSERT_GT(fields, 1u);
    readOnly->SetFlag(DSDocWindow::kNotEditableInTableViewFlag, true);
    SortBy({FirstField(), false, {}, 0});
    window->BuildColumnList(list);
    // The extra entry is the column for a new field, which comes after the visible fields.
    ASSERT_EQ(list.GetCount(), fields + 1);
    EXPECT_EQ(list.GetTextStyleFile(), &window->GetFileUser());
    Quarn::Coord right = 0;
    for (size_t i = 0; i < fields; ++i) {
        const TableViewColumn& column = *list.GetAt(i);
        EXPECT_EQ(column.index, int32_t(i));
        ASSERT_NE(column.field, nullptr);
        EXPECT_FALSE(column.name.empty());
        EXPECT_EQ(column.bounds.height, layout.GetTableHeaderSize());
        EXPECT_EQ(column.headerText, window->GetSortIndicatorName(*column.field));
        EXPECT_EQ(column.flag, column.objectKey == readOnly->GetKey() ? 0 : 1) << "editable unless flagged 0x1000";
        // Collects the furthest right edge of the field columns, which is where the last column
        // has to begin.
        right = std::max<double>(right, column.bounds.Right());
    }
    // The column that makes a new field: no field, no title, right of the last column.
    const TableViewColumn& plus = *list.GetAt(fields);
    EXPECT_EQ(plus.field, nullptr);
    EXPECT_TRUE(plus.name.empty());
    EXPECT_EQ(plus.index, int32_t(fields));
    EXPECT_EQ(plus.bounds, (Quarn::CoordRect{right, 0, layout.GetCreateNewFieldColumnWidth(), layout.GetTableHeaderSize()}));
}

// The titles' style is what new objects of the file get, with only what the
// body's first object sets of its own put over it.
TEST_F(SharedWindowBaseTest, TheColumnListsTextStyleIsTheFilesDefaultCompletedByTheBodysFirstObject) {
    using Quarn::OVStyle;
    Quarn::OVLayout& layout = Layout();
    layout.SetViewStyle(Quarn::OVLayout::kTableView);
    const int32_t body = layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    LayoutObject* first = nullptr;
    // The loop has no break; the test for a null first keeps the earliest body object in store
    // order.
    for (const auto& object : layout.GetObjectStore())
        if (!first && layout.FindPart(*object) == body) first = object.get();
    ASSERT_NE(first, nullptr);
    TSelectionAttrs defaults;
    defaults.InitForFile(window->GetFileUser());
    const Quarn::CharacterStyle plain = defaults.GetTextStyle(OVStyle::kNormal);
    // The expected values below are derived from the default font and size, so the default style
    // must really carry both.
    ASSERT_TRUE(plain.IsEnabled(Quarn::CharacterStyle::kFont | Quarn::CharacterStyle::kSize));

    // An empty own style gives the baseline, in which the list's style equals the file's default
    // exactly.
    first->EditOwnStyle() = OVStyle();
    TableViewColumnList list;
    window->BuildColumnList(list);
    EXPECT_EQ(list.GetTextStyle(), plain) << "nothing of its own";

    // The size is taken from the default plus 5, so it differs whatever the default is. The font
    // is left unset to show that attributes the object lacks keep their default.
    first->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize, OVStyle::Length::Pixels(plain.GetSize() + 5));
    first->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontWeight, int32_t(OVStyle::kWeightBold));
    // Another state's look is not the titles'.
    first->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kHover, OVStyle::kTextColor, OVStyle::Color{1, 0, 0, 1});
    // The same list is built again and must reflect the changed object, not the style from the
    // first build.
    window->BuildColumnList(list);
    const Quarn::CharacterStyle& style = list.GetTextStyle();
    EXPECT_EQ(style.GetFont(), plain.GetFont());
    EXPECT_EQ(style.GetColor(), plain.GetColor());
    EXPECT_EQ(style.GetSize(), plain.GetSize() + 5);
    EXPECT_EQ(style.GetFace() & 0x100u, 0x100u) << "bold";
}

TEST_F(SharedWindowBaseTest, ASchemaEditLeftOpenIsAbortedWhenTheWindowGoes) {
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::KTFile& storage = *file.GetMainFile();
    // A second window on the same layout, held by its own pointer, so that it can go away while
    // the fixture's window and the file stay open.
    Quarn::RefCountedObjPtr<OVDocWindow> editing(
        new OVDocWindow(file, window->GetLayoutKey(), nullptr, nullptr, 77, 0));
    ASSERT_FALSE(editing->Init().IsError());
    FieldEditState& edit = editing->GetFieldEditState();
    // The state of an unfinished edit is set up by hand: a schema with a transaction begun, and
    // the flag that marks the edit as open.
    edit.schema = std::make_unique<Quarn::DBSchema>(storage);
    ASSERT_FALSE(edit.schema->Begin().IsError());
    edit.editOpen = true;
    // Taken after Begin, so it includes the edit's own transaction.
    const int32_t depth = storage.GetTransactionDepth();
    ASSERT_GT(depth, 0);

    // Releasing the window must end that one transaction and no more, so any outer level stays
    // open and the depth falls by exactly one.
    editing = nullptr;
    EXPECT_EQ(storage.GetTransactionDepth(), depth - 1);
}

TEST_F(SharedWindowBaseTest, TheBaseCollectsRefreshWorkInItsCoordinator) {
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    // The call with true comes first because a full refresh request, once made, stays until
    // MarkRefreshed. In the other order the first check could not tell the two calls apart.
    window->OnObjectDataInvalid(true);
    EXPECT_FALSE(coordinator.HasFullRefreshRequest());
    window->OnObjectDataInvalid(false);
    EXPECT_TRUE(coordinator.HasFullRefreshRequest());
    window->MarkRefreshed();
    EXPECT_FALSE(coordinator.IsPending());
    EXPECT_TRUE(window->IsRefreshed());

    // A multi-row window without its rows built yet reveals the current row later.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    window->RevealCurrentRow();
    EXPECT_TRUE(coordinator.HasRevealCurrentRowRequest());

    DSDocPreviewControllerBase& preview = window->GetPreviewController();
    // Repeated calls return the same controller, so the preview's state lasts from one call to the
    // next.
    EXPECT_EQ(&preview, &window->GetPreviewController());
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    EXPECT_EQ(preview.GetLastPage(), 99999999);
}

TEST_F(SharedWindowBaseTest, HeightsAreSnappedToTheWindowsPixels) {
    struct Case {
        double height;
        double snapped;
    };
    // Rounded up to whole pixels of the window, and never lost entirely.
    for (const Case& c : {Case{10.2, 11}, Case{10, 10}, Case{0.1, 1}, Case{0, 0}}) {
        // The height is changed in place, so each case works on a copy.
        Quarn::Coord height = c.height;
        window->SnapHeightToPhysicalPixels(height);
        EXPECT_EQ(height, c.snapped) << c.height;
    }
}
