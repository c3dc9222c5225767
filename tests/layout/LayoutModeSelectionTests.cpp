#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IScrollViewDelegate.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

constexpr uint32_t kSelected = 0x400000;

/// The window in layout mode, with objects added to its layout before its
/// views are built; the pointer is driven in layout-view coordinates.
class LayoutModeSelectionTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(window->GetLayout(), nullptr);
        ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    }
    void TearDown() override {
        Viewkit::DeliverPostedMessages();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }

    LayoutObject& Add(const CoordRect& bounds) {
        return *window->GetLayout()->AddObject(LayoutObject::kRectangleObject, bounds);
    }
    void Build() {
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
    }
    LayoutView& Layout() {
        return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    LayoutObjectView& ViewOf(const LayoutObject& object) {
        LayoutObjectView* view = Layout().FindViewForObjectKey(object.GetKey(), 1, false);
        EXPECT_NE(view, nullptr);
        return *view;
    }
    SelectionViewManager& Manager() { return *window->GetDocViewController()->GetSelectionViewManager(); }

    ViewEvent Event(LayoutObjectView& view, ViewEvent::Kind kind, CoordPoint at, uint64_t modifiers) {
        ViewEvent event;
        event.kind = kind;
        event.modifiers = modifiers;
        event.location = Layout().ConvertPointToView(at, &view);
        event.startLocation = Layout().ConvertPointToView(pressedAt, &view);
        event.clickCount = 1;
        return event;
    }
    void Click(const LayoutObject& object, CoordPoint at, uint64_t modifiers = 0) {
        Press(object, at, modifiers);
        Release(object, at);
    }
    void Press(const LayoutObject& object, CoordPoint at, uint64_t modifiers = 0) {
        pressedAt = at;
        LayoutObjectView& view = ViewOf(object);
        view.OnMouseDown(Event(view, ViewEvent::Kind::MouseDown, at, modifiers));
    }
    /// One drag step to a layout-view point; the view moves under the pointer meanwhile.
    void DragTo(const LayoutObject& object, CoordPoint at) {
        LayoutObjectView& view = ViewOf(object);
        view.OnMouseDrag(Event(view, ViewEvent::Kind::MouseDrag, at, 0));
    }
    void Release(const LayoutObject& object, CoordPoint at) {
        LayoutObjectView& view = ViewOf(object);
        view.OnMouseUp(Event(view, ViewEvent::Kind::MouseUp, at, 0));
    }

    CoordPoint pressedAt;
};

TEST_F(LayoutModeSelectionTest, ClicksSelectExclusivelyAndShiftClicksToggle) {
    LayoutObject& a = Add({20, 20, 60, 30});
    LayoutObject& b = Add({200, 20, 60, 30});
    LayoutObject& locked = Add({20, 200, 60, 30});
    locked.SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    Build();
    ASSERT_NE(window->GetDocViewController()->GetSelectionViewManager(), nullptr);
    ASSERT_EQ(ViewOf(a).GetDelegate(), &Manager());

    struct Step {
        const char* what;
        LayoutObject* target;
        uint64_t modifiers;
        bool aSelected;
        bool bSelected;
    };
    const Step steps[] = {
        {"click a", &a, 0, true, false},
        {"click b replaces a", &b, 0, false, true},
        {"shift-click a adds it", &a, ViewEvent::kShift, true, true},
        {"shift-click b removes it", &b, ViewEvent::kShift, true, false},
        {"click a again keeps it alone", &a, 0, true, false},
        {"a locked object is not taken", &locked, 0, true, false},
    };
    for (const Step& step : steps) {
        const CoordRect bounds = ViewOf(*step.target).GetObjectFrame();
        Click(*step.target, {bounds.x + 30, bounds.y + 15}, step.modifiers);
        EXPECT_EQ((a.GetFlags() & kSelected) != 0, step.aSelected) << step.what;
        EXPECT_EQ((b.GetFlags() & kSelected) != 0, step.bSelected) << step.what;
        EXPECT_FALSE(locked.IsSelected()) << step.what;
        for (LayoutObjectView* view : Manager().GetSelectedViews())
            EXPECT_TRUE(view->GetLayoutObject()->IsSelected()) << step.what;
        EXPECT_EQ(Manager().GetSelectedViews().size(), size_t(step.aSelected) + size_t(step.bSelected))
            << step.what;
    }
}

TEST_F(LayoutModeSelectionTest, ADragMovesTheWholeSelectionByItsDistance) {
    LayoutObject& a = Add({20, 20, 60, 30});
    LayoutObject& b = Add({200, 20, 60, 30});
    LayoutObject& other = Add({20, 200, 60, 30});
    Build();
    Click(a, {50, 35});
    Press(b, {230, 35}, ViewEvent::kShift);
    DragTo(b, {240, 40});
    DragTo(b, {260, 45});
    // The same step told again (the view moved under the pointer) moves nothing more.
    DragTo(b, {260, 45});
    Release(b, {260, 45});

    EXPECT_EQ(a.GetBounds(), (CoordRect{50, 30, 60, 30}));
    EXPECT_EQ(b.GetBounds(), (CoordRect{230, 30, 60, 30}));
    EXPECT_EQ(other.GetBounds(), (CoordRect{20, 200, 60, 30}));
    EXPECT_EQ(ViewOf(b).GetFrame().Origin(), (CoordPoint{230, 30}));
}

TEST_F(LayoutModeSelectionTest, AShiftClickThatDeselectsVetoesTheDragAfterIt) {
    LayoutObject& a = Add({20, 20, 60, 30});
    Build();
    Click(a, {50, 35});
    Press(a, {50, 35}, ViewEvent::kShift);
    DragTo(a, {90, 60});
    Release(a, {90, 60});
    EXPECT_FALSE(a.IsSelected());
    EXPECT_EQ(a.GetBounds(), (CoordRect{20, 20, 60, 30}));
}

TEST_F(LayoutModeSelectionTest, DraggingAHandleResizesFromTheOppositeSide) {
    struct Case {
        const char* handle;
        CoordPoint grab;
        CoordPoint by;
        CoordRect bounds;
    };
    // The object lies at (100, 100) and is 60 by 40.
    const Case cases[] = {
        {"bottom right", {160, 140}, {20, 10}, {100, 100, 80, 50}},
        {"top left", {100, 100}, {10, 5}, {110, 105, 50, 35}},
        {"right middle", {160, 120}, {15, 40}, {100, 100, 75, 40}},
        {"top middle", {130, 100}, {30, -20}, {100, 80, 60, 60}},
        {"left past the right edge", {100, 120}, {90, 0}, {159, 100, 1, 40}},
    };
    for (const Case& c : cases) {
        LayoutObject& object = Add({100, 100, 60, 40});
        Build();
        Click(object, {130, 120});
        Press(object, c.grab);
        DragTo(object, {c.grab.x + c.by.x / 2, c.grab.y + c.by.y / 2});
        DragTo(object, {c.grab.x + c.by.x, c.grab.y + c.by.y});
        Release(object, {c.grab.x + c.by.x, c.grab.y + c.by.y});
        EXPECT_EQ(object.GetBounds(), c.bounds) << c.handle;
        EXPECT_EQ(ViewOf(object).GetFrame().Size(), c.bounds.Size()) << c.handle;
        window->GetLayout()->GetObjectStore().Remove(object.GetKey());
    }
}

TEST_F(LayoutModeSelectionTest, TheControlViewFactoryMakesTheTextAndScrollViewsAsked) {
    LayoutObject& object = Add({20, 20, 60, 30});
    Build();
    LayoutObjectView& owner = ViewOf(object);
    OVControlViewFactory& factory = GetSharedControlViewFactory();
    EXPECT_EQ(window->GetDocViewController()
                  ->GetLayoutViewController()
                  ->GetObjectViewFactory()
                  ->GetControlViewFactory(),
              &factory);

    for (TextView* text :
         {factory.CreateTextView(window, &owner), factory.CreateEditableTextView(window, &owner)}) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetOwnerView(), &owner);
        EXPECT_EQ(text->GetWindow(), window);
        EXPECT_EQ(text->GetGraphicsProvider(), static_cast<ITextReferenceIGraphicsProvider*>(window));
        EXPECT_FALSE(text->MakesOwnText());
    }
    EXPECT_EQ(factory.CreateTextView(nullptr, &owner)->GetGraphicsProvider(), nullptr);

    auto* content = new BaseBackedView;
    // The window's scroller is the delegate of its own scrollable content.
    IScrollViewDelegate* delegate = window->GetDocViewController()->GetScroller();
    ASSERT_NE(delegate, nullptr);
    CVScrollableContent* scrollable = factory.CreateScrollableContent(content, delegate, nullptr);
    content->Release();
    ASSERT_NE(scrollable, nullptr);
    EXPECT_EQ(scrollable->GetDocumentView(), content);
    EXPECT_EQ(scrollable->GetDelegate(), delegate);
    EXPECT_TRUE(scrollable->GetInitFlag());
    EXPECT_EQ(factory.CreateReservedView(), nullptr);
}

} // namespace
