/*
 * Tests the view that stands in for a layout object while it is edited, using views built by hand
 * in a document window's layout view. AddView stores a layout object, wraps it in a view and
 * parents it; a test then hands that view to SetActiveView and checks the edit view, boundary
 * view, frame and pending reveal that result. InPlaceView supplies the edit view by copying
 * itself. The growth rules are also tested as static functions on plain numbers, and the last two
 * tests cover segment neighbours and the window's idle pass. Views are detached from the active
 * object view before they are removed, in TearDown and between cases.
 */
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/IInteractiveTextLayoutObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "platkit/XText.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;

/// A view edited in place: as a field edited as text does, it hands out an
/// interactive copy of itself.
class InPlaceView : public LayoutObjectView, public IInteractiveTextLayoutObjectView {
public:
    // `copy` marks a view made by GetEditView. Such a view offers no edit view of its own, which
    // also makes it usable as a view that cannot be edited in place.
    InPlaceView(OVDocWindow& window, const Quarn::KTAbstractKey& key, bool copy)
        : LayoutObjectView(window, key, Quarn::KTSerialKey<9>(), 1), mCopy(copy) {}
    LayoutObjectView* GetEditView() override {
        if (mCopy) return nullptr;
        // The copy carries the same object key, so both views stand for one layout object. It goes
        // on the autorelease list, so the caller gets a pointer it does not own; it outlives the
        // next flush only if something else, such as a parent view, holds it.
        auto* edit = new InPlaceView(*static_cast<OVDocWindow*>(GetWindow()), GetObjectKey(), true);
        Viewkit::AutoReleaseView(edit);
        return edit;
    }
    bool HostsNativeView() const override { return nativeHost; }
    IView* GetTextView() override { return nullptr; }
    void SetTextViewInCharge(bool inCharge) override { mInCharge = inCharge; }
    bool IsTextViewInCharge() const override { return mInCharge; }
    bool IsInteractiveTextEnabled() override { return true; }
    CSSBlockView* GetTextBlockView() const override { return nullptr; }

    // Set by a test after the view is built, to let a plain view pass for one that hosts a native
    // view and so limits how far a text above it may grow.
    bool nativeHost{false};

private:
    bool mCopy{false};
    // Starts true so that a test can see the active object view take the charge away from the edit
    // view.
    bool mInCharge{true};
};

class ActiveObjectViewTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        DocViewController* controller = window->GetDocViewController();
        ASSERT_NE(controller, nullptr);
        view = controller->GetActiveObjectView();
        layoutView = controller->GetLayoutViewController()->GetLayoutView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(layoutView, nullptr);
        // The fixed height matters: the bottom at 480 is the host limit that the growth cases
        // count on.
        layoutView->SetFrame({0, 0, 640, 480});
    }
    void TearDown() override {
        // Detaching comes first, while the edited view is still in place. The flush follows the
        // removals and precedes the base TearDown, because the autoreleased copies were built on
        // the fixture's window.
        view->DetachActiveView();
        for (IView* added : added)
            added->RemoveFromParent();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }
    /// A view of a new layout object (a field unless `type` is given) at the
    /// bounds, in `parent` (the layout view by default).
    template <typename View = InPlaceView>
    View* AddView(CoordRect bounds, int32_t rotation = 0, IView* parent = nullptr, int32_t type = 0,
                  const Quarn::KTAbstractKey* parentKey = nullptr) {
        std::unique_ptr<LayoutObject> object;
        // Here 0 is the helper's own mark for "a field", which needs the derived
        // FieldLayoutObject; other types are passed on to the plain LayoutObject.
        if (type == 0)
            object = std::make_unique<Quarn::FieldLayoutObject>();
        else
            object = std::make_unique<LayoutObject>(type);
        object->SetBounds(bounds);
        object->SetRotation(rotation);
        // This links the layout objects, whereas `parent` links the views. A segment needs both:
        // its object names the bar and its view is a child of the bar's view.
        if (parentKey) object->SetParentKey(*parentKey);
        // The store takes the object over, leaving `object` empty, so the key has to be read from
        // the stored reference.
        const LayoutObject& stored = window->GetLayout()->GetObjectStore().Add(std::move(object));
        View* objectView = nullptr;
        // The choice is made at compile time because the constructors differ: InPlaceView takes a
        // copy flag where the other view classes take a second key and a number.
        if constexpr (std::is_same_v<View, InPlaceView>)
            objectView = new View(*window, stored.GetKey(), false);
        else
            objectView = new View(*window, stored.GetKey(), Quarn::KTSerialKey<9>(), 1);
        objectView->SetFrame(bounds);
        // Views with a parent of their own are not recorded, since they leave the layout view
        // together with that parent.
        if (!parent) {
            parent = layoutView;
            added.push_back(objectView);
        }
        parent->AddChild(objectView);
        // Drops the creator's reference once the parent has the view. The pointer returned is
        // therefore borrowed and good for as long as the view stays in its parent.
        objectView->Release();
        return objectView;
    }
    // Rotation is in tenths of a degree, so 900 is a quarter turn.
    LayoutObjectView* AddFieldView(int32_t rotation) { return AddView({100, 100, 120, 20}, rotation); }

    ActiveObjectView* view{nullptr};
    LayoutView* layoutView{nullptr};
    // Borrowed pointers to the views placed directly in the layout view. A test that removes them
    // itself must also clear the list, or TearDown would use them again.
    std::vector<IView*> added;
};

TEST_F(ActiveObjectViewTest, SettingTheActiveViewAgainChangesNothing) {
    // Turned by a quarter so that there is a boundary view, whose identity can be compared as
    // well.
    LayoutObjectView* field = AddFieldView(900);
    view->SetActiveView(field, nullptr, true);
    ASSERT_EQ(view->GetActiveView(), field);
    LayoutObjectView* edit = view->GetEditView();
    ASSERT_NE(edit, nullptr);
    IView* boundary = view->GetBoundaryView();
    ASSERT_NE(boundary, nullptr);
    const CoordRect frame = view->GetFrame();

    EXPECT_TRUE(edit->BelongsToActiveObject(false));
    EXPECT_FALSE(field->BelongsToActiveObject(false));
    // Comparing pointers, not just contents, shows that the edit and boundary views are kept and
    // not rebuilt. A rebuild would lose the state of an edit under way.
    view->SetActiveView(field, nullptr, true);
    view->SetActiveView(edit, nullptr, true); // lies inside the active object view
    EXPECT_EQ(view->GetActiveView(), field);
    EXPECT_EQ(view->GetEditView(), edit);
    EXPECT_EQ(view->GetBoundaryView(), boundary);
    EXPECT_EQ(view->GetFrame(), frame);
    EXPECT_TRUE(view->IsVisible());

    view->DetachActiveView();
    EXPECT_EQ(view->GetActiveView(), nullptr);
    EXPECT_EQ(view->GetEditView(), nullptr);
    EXPECT_EQ(view->GetBoundaryView(), nullptr);
    EXPECT_FALSE(view->IsVisible());
}

TEST_F(ActiveObjectViewTest, OnlyQuarterTurnedFieldsGetABoundaryView) {
    for (int32_t rotation : {0, 900, 1800, 2700}) {
        LayoutObjectView* field = AddFieldView(rotation);
        // Nothing is detached between rounds, so this also covers switching straight from one
        // field to the next: the boundary view of 900 must be gone at 1800.
        view->SetActiveView(field, nullptr, true);
        IView* boundary = view->GetBoundaryView();
        EXPECT_EQ(boundary != nullptr, rotation == 900 || rotation == 2700) << rotation;
        if (boundary) {
            // The boundary view is a sibling of the field, not a child of the active object view,
            // so its frame can be compared with the field's directly.
            EXPECT_EQ(boundary->GetParent(), field->GetParent());
            EXPECT_EQ(boundary->GetFrame(), field->GetFrame());
        }
    }
}

TEST_F(ActiveObjectViewTest, TheFrameGrowsWithTheTextAsAligned) {
    struct Case {
        CoordRect frame;
        double needed;
        int32_t alignment;
        CoordRect grown;
    };
    // The needed width is rounded up to a whole point, and a change of 0.9 or less is dropped:
    // 100.4 becomes 101, which is 0.8 more than 100.2. Alignment then decides which edge moves.
    // For 40 more points, centred text moves left by 20 (100 to 80) and right-aligned text by 40
    // (100 to 60). From x 10 the latter would reach -30, so x stops at 0 while the width stays
    // 140.
    const Case cases[] = {
        {{100, 50, 100.2, 20}, 100.4, 0, {100, 50, 100.2, 20}}, // 101 is within 0.9: ignored
        {{100, 50, 100, 20}, 99.2, 0, {100, 50, 100, 20}},
        {{100, 50, 100, 20}, 100.1, 0, {100, 50, 101, 20}}, // a whole point more
        {{100, 50, 100, 20}, 139.5, 0, {100, 50, 140, 20}}, // rounded up, left edge kept
        {{100, 50, 100, 20}, 140, XText::kAlignCenter, {80, 50, 140, 20}},    // centred
        {{100, 50, 100, 20}, 140, XText::kAlignRight, {60, 50, 140, 20}},     // right-aligned grows left
        {{100, 50, 100, 20}, 140, XText::kAlignJustified, {100, 50, 140, 20}}, // justified keeps the left edge
        {{10, 50, 100, 20}, 140, XText::kAlignRight, {0, 50, 140, 20}},       // never left of 0
        {{100, 50, 100, 20}, 80, XText::kAlignRight, {120, 50, 80, 20}},      // shrinks back
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActiveObjectView::GrowWidth(c.frame, c.needed, c.alignment), c.grown)
            << c.needed << " " << c.alignment;
}

TEST_F(ActiveObjectViewTest, TheFrameGrowsDownWithinItsLimits) {
    using Limits = ActiveObjectView::HeightLimits;
    // Stands for "no limit": a bottom this far down never cuts the needed height short.
    constexpr double kNone = Quarn::Coord::kMaximum;
    struct Case {
        const char* what;
        double needed;
        // In order: the host's bottom, the field's least height, the top of a web viewer below and
        // the portal's bottom. The second is a height, the others are y positions, so the frame's
        // y of 50 is taken off them: 120 leaves 70, 100 leaves 50 and 80 leaves 30.
        Limits limits;
        double height;
    };
    // The field's frame is (100, 50, 120, 20); its own height is 20 outside layout mode.
    const Case cases[] = {
        {"free growth", 60, {kNone, 20, kNone, kNone}, 60},
        {"host bottom", 90, {120, 20, kNone, kNone}, 70},
        {"own height", 10, {kNone, 20, kNone, kNone}, 20},
        {"web viewer below", 90, {kNone, 20, 100, kNone}, 50},
        {"portal bottom", 90, {kNone, 20, kNone, 80}, 30},
        {"layout mode: only the host", 5, {120, 0, kNone, kNone}, 5},
        {"layout mode: host bottom", 200, {120, 0, kNone, kNone}, 70},
    };
    const CoordRect frame{100, 50, 120, 20};
    for (const Case& c : cases) {
        const CoordRect grown = ActiveObjectView::GrowHeight(frame, c.needed, c.limits);
        EXPECT_EQ(grown.height, c.height) << c.what;
        EXPECT_EQ(grown.Origin(), frame.Origin()) << c.what;
    }
    // Rounded up or not, 20.6 is at most 0.7 more than 20.3, so the frame comes back unchanged.
    const CoordRect typed{100, 50, 120, 20.3};
    EXPECT_EQ(ActiveObjectView::GrowHeight(typed, 20.6, {kNone, 20, kNone, kNone}), typed) << "0.9 or less";
}

TEST_F(ActiveObjectViewTest, ARevealBeforeTheViewIsSetWaitsForIt) {
    for (bool force : {false, true}) {
        // The second round starts with the first round's field still active, and a reveal is kept
        // for later just when no view is set.
        view->DetachActiveView();
        view->RevealActiveView(force);
        EXPECT_EQ(view->GetPendingReveal(),
                  force ? ActiveObjectView::kForcedRevealWhenSet : ActiveObjectView::kRevealWhenSet);
        // Setting the view uses up the waiting reveal, so it cannot fire again for a later field.
        view->SetActiveView(AddFieldView(0), nullptr, true);
        EXPECT_EQ(view->GetPendingReveal(), ActiveObjectView::kNoReveal);
    }
}

TEST_F(ActiveObjectViewTest, AGrowingTextStopsAtItsLimits) {
    // The field lies at (100, 100, 120, 20) in the layout view, whose bottom is 480.
    enum class Around { kNothing, kNativeBelow, kNativeBeside, kNativeHidden, kPortal, kFreePortal };
    struct Case {
        const char* what;
        Around around;
        double needed;
        double height;
    };
    // The height left is the limit's y less the field's 100: the host gives 480 - 100 = 380, and
    // the portal, whose bottom is 50 + 100 = 150, gives 50. The flag on the free portal lifts that
    // second limit.
    const Case cases[] = {
        {"free growth", Around::kNothing, 60, 60},
        {"host bottom", Around::kNothing, 500, 380},
        {"never below its own height", Around::kNothing, 8, 20},
        {"native view beside", Around::kNativeBeside, 90, 90},
        {"hidden native view", Around::kNativeHidden, 90, 90},
        {"portal bottom", Around::kPortal, 90, 50},
        {"portal without the limit", Around::kFreePortal, 90, 90},
    };
    for (const Case& c : cases) {
        InPlaceView* field = nullptr;
        if (c.around == Around::kPortal || c.around == Around::kFreePortal) {
            auto* portal =
                AddView<PortalLayoutObjectView>({50, 50, 300, 100}, 0, nullptr, LayoutObject::kPortalObject);
            if (c.around == Around::kFreePortal)
                portal->GetLayoutObject()->SetFlag(ActiveObjectView::kPortalGrowthOptionFlag, true);
            // Frames are relative to the parent, so (50, 50) inside the portal at (50, 50) is
            // again (100, 100) in the layout view, and the origin check below holds for all cases.
            field = AddView({50, 50, 120, 20}, 0, portal);
        } else {
            field = AddView({100, 100, 120, 20});
        }
        if (c.around == Around::kNativeBelow || c.around == Around::kNativeBeside ||
            c.around == Around::kNativeHidden) {
            // The field spans x 100 to 220. A native view at 300 shares no column with it; one at
            // 120 lies right beneath it and, in the hidden case, is passed over because it does
            // not show.
            const double x = c.around == Around::kNativeBeside ? 300 : 120;
            InPlaceView* native = AddView({x, 150, 100, 100}, 0, nullptr, LayoutObject::kExternalObject);
            native->nativeHost = true;
            native->SetVisible(c.around != Around::kNativeHidden);
        }
        view->SetActiveView(field, nullptr, true);
        ASSERT_TRUE(view->IsEditingInteractiveText()) << c.what;
        EXPECT_EQ(view->OnTextHeightChanged(c.needed), c.height) << c.what;
        EXPECT_EQ(view->GetFrame().height, c.height) << c.what;
        EXPECT_EQ(view->GetFrame().Origin(), (Quarn::CoordPoint{100, 100})) << c.what;
        // Clears the layout view for the next case, where a leftover portal or native view could
        // limit the text. If the assertion above ends the test early, TearDown does this work
        // instead.
        view->DetachActiveView();
        for (IView* each : added)
            each->RemoveFromParent();
        added.clear();
    }
}

TEST_F(ActiveObjectViewTest, TheEditViewTakesThePlaceOfItsView) {
    LayoutObjectView* field = AddFieldView(0);
    view->SetActiveView(field, nullptr, true);
    LayoutObjectView* edit = view->GetEditView();
    ASSERT_NE(edit, nullptr);
    // The edit view goes into the active object view, which itself sits in the layout view. The
    // field stays where it was and is merely hidden.
    EXPECT_EQ(edit->GetParent(), view);
    EXPECT_EQ(view->GetParent(), layoutView);
    EXPECT_FALSE(field->IsVisible());
    EXPECT_TRUE(view->IsVisible());
    // The rectangle is given where the field lies, although the edit view's parent is now the
    // active object view.
    EXPECT_EQ(edit->GetInPlaceRect(), (CoordRect{100, 100, 120, 20}));
    EXPECT_FALSE(dynamic_cast<InPlaceView*>(edit)->IsTextViewInCharge());

    // A view without an edit view leaves the active object view hidden in the layout view.
    InPlaceView* plain = AddView<InPlaceView>({10, 10, 50, 20});
    // This copy never gets a parent from the test. Its pending autorelease keeps it alive until
    // TearDown flushes, which happens after the view is detached.
    auto* copy = dynamic_cast<InPlaceView*>(plain->GetEditView());
    view->SetActiveView(copy, nullptr, true);
    EXPECT_EQ(view->GetEditView(), nullptr);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(view->GetChildren().empty());
}

TEST_F(ActiveObjectViewTest, SegmentsKnowTheirNeighbours) {
    auto* bar =
        AddView<SegmentedBarLayoutObjectView>({0, 0, 300, 20}, 0, nullptr, LayoutObject::kButtonBarObject);
    const Quarn::KTSerialKey<9> barKey = bar->GetObjectKey();
    std::vector<Quarn::KTSerialKey<9>> keys;
    // The buttons are added from left to right, so the order of adding and the order by x agree;
    // this test does not tell which of them the bar follows.
    for (double x : {0.0, 100.0, 200.0})
        keys.push_back(
            AddView({x, 0, 100, 20}, 0, bar, LayoutObject::kButtonObject, &barKey)->GetObjectKey());
    // A default key means "no segment", the answer before the first segment and after the last.
    const Quarn::KTSerialKey<9> none;
    struct Case {
        size_t index;
        Quarn::KTSerialKey<9> previous, next;
    };
    const Case cases[] = {{0, none, keys[1]}, {1, keys[0], keys[2]}, {2, keys[1], none}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar->GetPreviousSegmentKey(keys[c.index]), c.previous) << c.index;
        EXPECT_EQ(bar->GetNextSegmentKey(keys[c.index]), c.next) << c.index;
    }
    // The bar's own key is not among its segments, so it has no neighbour either.
    EXPECT_EQ(bar->GetNextSegmentKey(barKey), none);
    LayoutObjectView* segment = dynamic_cast<LayoutObjectView*>(bar->GetChildren().back());
    // A segment's view finds itself, while the bar, which holds segments but is not one, finds
    // nothing.
    EXPECT_EQ(SegmentedBarLayoutObjectView::FindSegmentView(segment), segment);
    EXPECT_EQ(SegmentedBarLayoutObjectView::FindSegmentView(bar), nullptr);
}

TEST_F(ActiveObjectViewTest, TheWindowsIdlePassRunsTheDeferredDropDownWork) {
    DSActiveObjectBase* active = window->GetActiveObject();
    ASSERT_NE(active, nullptr);
    // The work is a text entry's.
    ASSERT_FALSE(active->Enter(Quarn::ActiveObjectBase::kTextKind, Quarn::KTSerialKey<9>(uint64_t{1})).IsError());
    struct Case {
        uint32_t set;
        uint32_t cleared;
    };
    // Closing is tried with the popup marked open, and both flags must go; opening is tried with
    // its request alone.
    const Case cases[] = {
        {Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag | Quarn::ActiveObjectBase::kPopupOpenFlag,
         Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag | Quarn::ActiveObjectBase::kPopupOpenFlag},
        {Quarn::ActiveObjectBase::kOpenDropDownAtIdleFlag, Quarn::ActiveObjectBase::kOpenDropDownAtIdleFlag},
    };
    for (const Case& c : cases) {
        active->SetFlag(c.set, true);
        // A single idle pass has to finish the work and clear the request, or it would run again
        // on the next pass.
        window->OnIdle(false);
        EXPECT_FALSE(active->HasFlag(c.cleared)) << c.set;
    }
}

} // namespace
