/*
 * Checks the view tree that the document view controller's update pass builds from the bundled
 * form layout. A test changes the layout, the mode or the print flags, runs the pass, and compares
 * the views under the parts view, and the lookups by object, with the layout's object store. The
 * pass puts new views in place of the old, so changes must come before it and view pointers must
 * be fetched again after it. Popovers hang from the layout view instead of the parts view and are
 * therefore reached by lookup, not by collecting the parts' views.
 */
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/NDSDocumentView.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

using Quarn::DataEntryView;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::LayoutPart;

namespace {

// The bundled solution's form layout, rebuilt by the document view
// controller's update pass as the running program does.
class LayoutViewBuildTest : public DocWindowFixture {
protected:
    // The base set-up comes first because it provides the window. If the layout is missing, the
    // fatal assertion keeps the test body from running, so the accessors below can dereference it
    // unchecked.
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window->GetLayout(), nullptr);
    }

    DocViewController& DocView() { return *window->GetDocViewController(); }
    // Walks from the window on each call instead of keeping a pointer, so it gives the current
    // layout view after any number of rebuilds.
    LayoutView& View() { return *DocView().GetLayoutViewController()->GetLayoutView(); }
    Quarn::OVLayout& Layout() { return *window->GetLayout(); }

    void Rebuild() {
        // Marks the document view as out of date and runs the pass at once, so a test can look at
        // the new views on the next line.
        DocView().SetNeedsUpdate(0);
        DocView().UpdateIfNeeded();
    }
    void EnterMode(int32_t mode) {
        // A fatal assertion in a helper leaves only the helper: if the mode is refused, no rebuild
        // happens and the calling test still goes on.
        ASSERT_FALSE(window->SetUserMode(mode).IsError());
        Rebuild();
    }
    std::vector<LayoutObjectView*> ObjectViews() {
        std::vector<LayoutObjectView*> views;
        // Starts at the parts view, so views built for a popover are not among the results.
        CollectLayoutObjectViews(View().GetPartsView(), views, false);
        return views;
    }
    // A field in the body with the repetitions given.
    KTSerialKey<9> AddRepeatingField(int16_t first, int16_t shown) {
        // Borrows the field specification of the first object in the store, which therefore has to
        // be a field. The sample layout provides that.
        LayoutObject& field =
            Layout().AddFieldObject(Layout().GetObjectStore().GetAt(0)->GetFieldSpec(), {20, 100, 80, 20});
        field.SetFirstRepetition(first);
        // May be negative: the size of the number says how many repetitions show, whatever its
        // sign.
        field.SetRepetitionsShown(shown);
        return field.GetKey();
    }
    /// Outside layout mode the objects inside a portal have their views in
    /// the portal's rows, one in each row.
    bool InPortal(const LayoutObject& object) {
        // Only the direct parent is looked at. An object in a group that itself lies in a portal
        // answers false, and so does one whose parent key finds nothing.
        const LayoutObject* parent = Layout().GetObjectStore().Get(object.GetParentKey());
        return parent && parent->GetType() == LayoutObject::kPortalObject;
    }
};

TEST_F(LayoutViewBuildTest, UpdatePassBuildsTheFormsPartsAndOneViewPerObjectInsideTheDocumentView) {
    Rebuild();
    // The tree runs from the document view to the layout view to the parts view, and the object
    // views lie below that.
    EXPECT_EQ(View().GetParent(), DocView().GetDocumentView());
    const PartsView* parts = View().GetPartsView();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->GetParent(), &View());
    std::vector<int32_t> types;
    for (int32_t index : parts->GetShownParts())
        types.push_back(Layout().GetPartList().GetPart(index)->GetType());
    EXPECT_EQ(types, (std::vector<int32_t>{LayoutPart::kHeaderPart, LayoutPart::kBodyPart,
                                           LayoutPart::kFooterPart}));

    std::vector<KTSerialKey<9>> shown;
    // Counts views by object key. An object in a portal has one view in every row, so it is
    // checked by number and kept out of the one-to-one comparison.
    std::map<uint64_t, int64_t> inRows;
    for (const LayoutObjectView* view : ObjectViews()) {
        EXPECT_NE(view->GetRenderProxy(), nullptr);
        if (PortalRowView* row = view->GetPortalRowView()) {
            ++inRows[view->GetLayoutObjectKey().GetValue()];
            // A row's objects are placed from the portal's top edge: with a portal at y = 200, an
            // object at 230 would sit at 30 in each row.
            EXPECT_EQ(view->GetFrame().y, view->GetLayoutObject()->GetBounds().y - row->GetPortalView()->GetLayoutObject()->GetBounds().y);
            continue;
        }
        // A repeating field's later repetitions are views of the same object,
        // each framed in its own part of the object's box (RepeatingFieldTests).
        if (view->GetRepetition() != view->GetLayoutObject()->GetFirstRepetition()) continue;
        // Reached once per object, by the view of its first shown repetition, so a repeating field
        // does not look like a duplicate.
        shown.push_back(view->GetLayoutObjectKey());
        // A group's members lie in its view.
        if (std::abs(view->GetLayoutObject()->GetRepetitionsShown()) <= 1) {
            // A frame is in the parent's coordinates, and the parent may be a group, so it is
            // converted to the parts view's before comparing. The expected side is the autoresized
            // bounds, because the window's width stretches some objects beyond their stored ones.
            // Repeating fields are left out, as each view covers just a part of the box.
            EXPECT_EQ(view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), parts),
                      Layout().GetAutoresizedBounds(*view->GetLayoutObject()));
        }
    }
    std::vector<KTSerialKey<9>> objects;
    std::map<uint64_t, int64_t> portalFields;
    for (const auto& object : Layout().GetObjectStore()) {
        if (!InPortal(*object)) {
            objects.push_back(object->GetKey());
            continue;
        }
        // The cast holds because InPortal has just found this parent and checked that it is a
        // portal.
        const auto* portal = static_cast<const Quarn::PortalLayoutObject*>(
            Layout().GetObjectStore().Get(object->GetParentKey()));
        // One view is expected per row. A portal without rows would put a 0 here and nothing in
        // inRows, so the comparison needs sample portals that have rows.
        portalFields[object->GetKey().GetValue()] = portal->GetRowCount();
    }
    // Without this, a sample with no portal fields would compare two empty maps and pass.
    EXPECT_FALSE(portalFields.empty());
    EXPECT_EQ(inRows, portalFields);
    // One view per object; a tab control's panel in front lies above the
    // others, its objects with it, so the views' order is not the store's.
    const auto byKey = [](const KTSerialKey<9>& a, const KTSerialKey<9>& b) { return a.GetValue() < b.GetValue(); };
    // Sorting drops the order but keeps duplicates, so an object with two views, or with none,
    // still makes the lists differ.
    std::sort(shown.begin(), shown.end(), byKey);
    std::sort(objects.begin(), objects.end(), byKey);
    EXPECT_EQ(shown, objects);

    // The layout's extent: its width (the window's, which the sample's fields
    // follow) and the height of the parts shown.
    EXPECT_GT(Layout().GetLayoutWidth(), 640);
    // The height is that of the header, body and footer together: 60 + 500 + 40 = 600.
    EXPECT_EQ(View().GetLayoutBounds(false), (Quarn::CoordRect{0, 0, Layout().GetLayoutWidth(), 60 + 500 + 40}));
    EXPECT_TRUE(View().GetObjectViews().empty()) << "browse mode keeps no object map";
}

TEST_F(LayoutViewBuildTest, ObjectMapIsKeptInLayoutModeAndWhilePrinting) {
    struct Case {
        const char* name;
        int32_t mode;
        uint32_t printFlags;
        bool mapped;
    };
    const Case cases[] = {
        {"browse", DataEntryView::kBrowseMode, 0, false},
        {"browse while printing", DataEntryView::kBrowseMode, LayoutView::kPrintingFlag, true},
        {"layout", DataEntryView::kLayoutMode, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the mode is entered, because the rebuild in EnterMode is what decides whether
        // the map is filled.
        View().SetPrintFlags(c.printFlags);
        EnterMode(c.mode);
        for (const auto& object : Layout().GetObjectStore()) {
            // In plain browse mode this finds nothing although the object does have a view in the
            // tree: the lookup goes through the map, which is empty there.
            LayoutObjectView* view = View().FindViewForObject(*object, true);
            EXPECT_EQ(view != nullptr, c.mapped);
            if (view) {
                EXPECT_EQ(view->GetLayoutObjectKey(), object->GetKey());
            }
        }
        // One view for each repetition a field shows; a portal's field is
        // mapped once, whatever the rows it shows in.
        size_t views = 0;
        // A field showing 3 or -3 repetitions adds 3, and a count of 0 still adds 1, since every
        // object has at least one view.
        for (const auto& object : Layout().GetObjectStore())
            views += size_t(std::max(1, std::abs(int32_t(object->GetRepetitionsShown()))));
        EXPECT_EQ(View().GetObjectViews().size(), c.mapped ? views : 0u);
    }
    View().SetPrintFlags(0);
}

TEST_F(LayoutViewBuildTest, FieldsGetOneViewPerRepetitionShown) {
    struct Case {
        int16_t first;
        int16_t shown;
        std::vector<int16_t> repetitions;
    };
    // The last repetition is the first plus the size of the count, less one: from 2 with 3 shown
    // it is 2 + 3 - 1 = 4. A count of -3 gives the same views as 3.
    const Case cases[] = {{1, 1, {1}}, {2, 3, {2, 3, 4}}, {1, -3, {1, 2, 3}}};
    std::vector<KTSerialKey<9>> keys;
    for (const Case& c : cases)
        keys.push_back(AddRepeatingField(c.first, c.shown));
    // One rebuild serves all the fields, which were added beforehand. The key at each index
    // belongs to the case at the same index.
    EnterMode(DataEntryView::kLayoutMode);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "from " << c.first << ", " << c.shown << " shown");
        std::vector<int16_t> built;
        for (LayoutObjectView* view : ObjectViews()) {
            if (view->GetLayoutObjectKey() != keys[i]) continue;
            built.push_back(view->GetRepetition());
            // The primary view is the first one shown, not repetition 1: for the field that starts
            // at 2 it is the view of repetition 2.
            EXPECT_EQ(view->HasViewFlag(LayoutObjectView::kPrimaryViewFlag),
                      view->GetRepetition() == c.first);
            EXPECT_EQ(View().FindViewForObjectKey(keys[i], view->GetRepetition(), false), view);
        }
        // Compares the order too, so the views must come in rising repetition order.
        EXPECT_EQ(built, c.repetitions);
    }
}

TEST_F(LayoutViewBuildTest, PopoversAndNeverShownObjectsGetNoViewsFromTheParts) {
    const KTSerialKey<9> hidden = AddRepeatingField(1, 1);
    // With this flag on, the object gets no view even in layout mode, and a lookup that may build
    // views finds none either.
    Layout().GetObjectStore().Get(hidden)->SetFlag(0x800000, true);
    LayoutObject* button = Layout().AddObject(LayoutObject::kPopoverButtonObject, {20, 130, 60, 20});
    LayoutObject* popover = Layout().AddObject(LayoutObject::kPopoverObject, {20, 150, 200, 100});
    // The parent keys form a chain from text to popover to button. The lookup below follows it to
    // know which button's popover to build.
    popover->SetParentKey(button->GetKey());
    LayoutObject& inside = Layout().AddTextObject(u"In the popover", {30, 160, 100, 20});
    inside.SetParentKey(popover->GetKey());
    const KTSerialKey<9> buttonKey = button->GetKey();
    const KTSerialKey<9> popoverKey = popover->GetKey();
    const KTSerialKey<9> insideKey = inside.GetKey();

    EnterMode(DataEntryView::kLayoutMode);
    for (const LayoutObjectView* view : ObjectViews()) {
        EXPECT_NE(view->GetLayoutObjectKey(), hidden);
        EXPECT_NE(view->GetLayoutObjectKey(), popoverKey);
    }
    EXPECT_EQ(View().FindViewForObjectKey(hidden, 1, true), nullptr);

    // Looking the popover's content up builds the popover through its button.
    LayoutObjectView* content = View().FindViewForObjectKey(insideKey, 1, true);
    // Fatal, because the popover is found by climbing from this view.
    ASSERT_NE(content, nullptr);
    // Its objects' views lie in its contents view, at its origin.
    PopoverLayoutObjectView* popoverView = FindEnclosingPopoverView(content);
    ASSERT_NE(popoverView, nullptr);
    EXPECT_EQ(content->GetParent(), popoverView->GetContentsView());
    EXPECT_EQ(popoverView->GetParent(), &View());
    // Being looked up builds the popover but does not open it, so it stays hidden and no popover
    // is active.
    EXPECT_FALSE(popoverView->IsVisible());
    EXPECT_EQ(popoverView->GetButtonView(), View().FindViewForObjectKey(buttonKey, 1, false));
    // Bounds are stored in layout coordinates, and the popover's corner is taken off: 30 - 20 = 10
    // and 160 - 150 = 10, with the size unchanged.
    EXPECT_EQ(content->GetFrame(), (Quarn::CoordRect{10, 10, 100, 20})) << "placed within the popover";
    EXPECT_EQ(View().GetActivePopoverView(), nullptr);

    // An open popover is shown from the build on.
    Layout().GetObjectStore().SetActivePopover(popoverKey);
    Rebuild();
    // Asked for afresh, since popoverView came from before the rebuild and may no longer exist.
    PopoverLayoutObjectView* open = View().GetActivePopoverView();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsVisible());
    EXPECT_EQ(open->GetLayoutObjectKey(), popoverKey);
    // Passes false, unlike the lookup that built the popover earlier, so the content must already
    // have been made by the rebuild itself.
    EXPECT_NE(View().FindViewForObjectKey(insideKey, 1, false), nullptr);
    Layout().GetObjectStore().SetActivePopover(LayoutObject::kNoObjectKey);
}

TEST_F(LayoutViewBuildTest, LayoutBoundsStartBelowTheTopNavigationPart) {
    ASSERT_FALSE(Layout().GetPartList().AddPart(LayoutPart::kTopNavPart, 30).IsError());
    Rebuild();
    // The 30 high navigation part moves the top edge down to 30 and is not counted in the height,
    // which stays 600.
    EXPECT_EQ(View().GetLayoutBounds(false), (Quarn::CoordRect{0, 30, Layout().GetLayoutWidth(), 60 + 500 + 40}));
    for (int32_t index : View().GetPartsView()->GetShownParts())
        EXPECT_NE(Layout().GetPartList().GetPart(index)->GetType(), LayoutPart::kTopNavPart);
}

TEST_F(LayoutViewBuildTest, LayoutOfNavigationPartsOnlyBuildsAnEmptyPartsView) {
    Quarn::LayoutPartList& parts = Layout().GetPartList();
    // The form's own parts go first, which leaves navigation parts alone. The parts view must
    // still be made, just empty, because callers reach the object views through it.
    parts.RemoveAll();
    ASSERT_FALSE(parts.AddPart(LayoutPart::kTopNavPart, 30).IsError());
    ASSERT_FALSE(parts.AddPart(LayoutPart::kBottomNavPart, 30).IsError());
    Rebuild();
    ASSERT_NE(View().GetPartsView(), nullptr);
    EXPECT_TRUE(View().GetPartsView()->GetShownParts().empty());
    EXPECT_TRUE(ObjectViews().empty());
}

TEST_F(LayoutViewBuildTest, PreviewPaintsTheUncoveredAreaGrey) {
    EnterMode(DataEntryView::kPreviewMode);
    RecordingGraphics graphics;
    const Quarn::CoordRect dirty{0, 0, 300, 200};
    // Given to DrawView as the area to paint and then looked for among the fills, so the grey must
    // cover exactly this rectangle.
    View().DrawView(graphics, dirty);
    bool grey = false;
    igColor fill;
    for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
        // A FillRect call does not carry its colour here, so the latest FillColor is remembered as
        // the calls are replayed in order. If the area is filled more than once, the last fill
        // decides.
        if (call.op == RecordingGraphics::Op::FillColor) fill = call.color;
        if (call.op == RecordingGraphics::Op::FillRect && call.rect == dirty)
            grey = fill ==
                   igColor{LayoutView::kPreviewGrey, LayoutView::kPreviewGrey, LayoutView::kPreviewGrey, 1};
    }
    EXPECT_TRUE(grey);
}

} // namespace

// Boxes built for the old views are not kept for the new ones: a rebuild
// starts from an empty box cache.
TEST_F(LayoutViewBuildTest, ARebuildDropsTheBoxesBuiltForTheOldViews) {
    TopLevelViewWin32* top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    // Boxes are built when the views draw, not when they are made, so the window has to be drawn
    // once before there is anything to drop.
    top->NeedsDisplay();
    top->DisplayIfNeeded();
    const LayoutObject* field = nullptr;
    for (const auto& object : Layout().GetObjectStore())
        if (!field && object->GetType() == LayoutObject::kFieldObject) field = object.get();
    ASSERT_NE(field, nullptr);
    // Taken once and used again after the rebuild, so the pass has to empty this same cache and
    // not put another in its place.
    BoxRendererCache& cache = window->GetRenderProxyManager()->GetBoxRendererCache();
    // Looks without building: after the rebuild the same call finds nothing. A missing style
    // counts as not kept, just like a missing box.
    const auto kept = [&] {
        const Quarn::IStyle* style = cache.GetObjectStyle(Layout(), *field);
        return style && cache.GetForObject(*field, style, Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, nullptr,
                                           window, {}) != nullptr;
    };
    ASSERT_TRUE(kept()) << "the field's box was built when it was drawn";
    Rebuild();
    // Nothing may be drawn between the rebuild and this check, as drawing would build the field's
    // box again.
    EXPECT_FALSE(kept());
}
