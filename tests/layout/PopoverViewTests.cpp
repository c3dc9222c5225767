// Popovers on a window: opening beside the button, at once, through the
// active object (or, while a trigger's script runs, once it is over),
// closing, the title bar, the layout-mode close button and drags, and a
// popover whose button's view goes.
#include "ObjectViewFixture.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/PopoverImageCacheEntryDelegate.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/objects/PopoverPlacement.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::PopoverLayoutObject;

namespace {

/// A popover button on the sample's Contacts layout whose popover, titled
/// "Details", holds the Phone field and opens below it.
class PopoverViewTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        if (HasFatalFailure()) return;
        Quarn::OVLayout& layout = *window->GetLayout();
        const LayoutObject* phone = nullptr;
        for (const auto& object : layout.GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"Phone")
                phone = object.get();
        ASSERT_TRUE(phone);
        button = layout.AddObject(LayoutObject::kPopoverButtonObject, {200, 100, 100, 24});
        popover = dynamic_cast<PopoverLayoutObject*>(layout.AddObject(LayoutObject::kPopoverObject, {200, 140, 240, 120}));
        ASSERT_TRUE(popover);
        popover->SetParentKey(button->GetKey());
        popover->SetText(u"Details");
        auto field = std::make_unique<Quarn::FieldLayoutObject>();
        field->SetFieldSpec(phone->GetFieldSpec());
        field->SetBounds({210, 190, 200, 20});
        field->SetParentKey(popover->GetKey());
        inside = &layout.GetObjectStore().Add(std::move(field));
        Build();
    }
    void Build() {
        BuildWindowViews();
        Viewkit::DeliverPostedMessages();
    }
    LayoutView& Layout() { return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(); }
    static LayoutObjectView* Find(IView* view, const Quarn::KTAbstractKey& key) {
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            objectView && objectView->GetLayoutObjectKey() == key)
            return objectView;
        for (IView* child : view->GetChildren())
            if (LayoutObjectView* found = Find(child, key)) return found;
        return nullptr;
    }
    ButtonLayoutObjectView* Button() { return dynamic_cast<ButtonLayoutObjectView*>(Find(&Layout(), button->GetKey())); }
    PopoverLayoutObjectView* View() {
        ButtonLayoutObjectView* view = Button();
        return view ? dynamic_cast<PopoverLayoutObjectView*>(view->GetPopoverView(true)) : nullptr;
    }
    bool Open() { return popover->IsVisible(window->GetLayout()->GetObjectStore()); }

    LayoutObject* button{nullptr};
    PopoverLayoutObject* popover{nullptr};
    LayoutObject* inside{nullptr};
};

TEST_F(PopoverViewTest, ItOpensAtOnceBelowItsButtonThroughTheActiveObjectAndCloses) {
    ASSERT_TRUE(Button());
    ASSERT_TRUE(Button()->OpenPopover());
    PopoverLayoutObjectView* view = View();
    ASSERT_TRUE(view);
    // No animation: it shows as soon as it opens.
    EXPECT_TRUE(view->IsVisible());
    EXPECT_TRUE(view->IsOpen());
    EXPECT_TRUE(Open());
    EXPECT_EQ(Layout().GetActivePopoverView(), view);
    ASSERT_TRUE(window->GetActiveObject());
    EXPECT_EQ(window->GetActiveObject()->GetKind(), Quarn::ActiveObjectBase::kPopoverKind);

    // Below the button, its arrow's room between them, at whole points, the
    // arrow at the button's middle.
    const CoordRect buttonRect = Button()->GetBoundingRectOfRectInTermsOfView(Button()->GetBounds(), &Layout());
    const CoordRect frame = view->GetFrame();
    EXPECT_EQ(view->GetPlacedEdge(), PopoverLayoutObject::kBottom);
    EXPECT_DOUBLE_EQ(double(frame.y), double(buttonRect.Bottom()) + PopoverPlacement::kArrowSize);
    EXPECT_DOUBLE_EQ(double(frame.x), std::round(double(frame.x)));
    EXPECT_DOUBLE_EQ(double(frame.width), 240);
    const PopoverArrowPlacement arrow = view->GetArrowPlacement();
    EXPECT_EQ(arrow.edge, PopoverLayoutObject::kBottom);
    EXPECT_DOUBLE_EQ(double(frame.x) + double(arrow.point.x), double(buttonRect.x) + 50);
    // The title over its strip; no close button outside layout mode; the
    // field inside placed from the popover's top left.
    EXPECT_TRUE(view->GetTitleLabel());
    EXPECT_FALSE(view->GetCloseButton());
    LayoutObjectView* field = Find(view, inside->GetKey());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetBoundingRectOfRectInTermsOfView(field->GetBounds(), view), (CoordRect{10, 50, 200, 20}));

    view->ClosePopover();
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(Open());
    EXPECT_EQ(Layout().GetActivePopoverView(), nullptr);
}

TEST_F(PopoverViewTest, APopoverWithoutTitleBarHasNoTitle) {
    popover->SetPopoverFlag(PopoverLayoutObject::kNoTitleBarFlag, true);
    ASSERT_TRUE(Button());
    ASSERT_TRUE(Button()->OpenPopover());
    ASSERT_TRUE(View());
    EXPECT_FALSE(View()->GetTitleLabel());
}

// While a trigger's script runs the engine answers 3000: the popover stays
// closed and opens once the script is over and the held action is done.
TEST_F(PopoverViewTest, OpeningWhileATriggersScriptRunsWaitsForIt) {
    ASSERT_TRUE(runtime);
    ASSERT_TRUE(Button());
    runtime->SetActiveTriggerState(std::make_unique<Quarn::ScriptTriggerState>(
        Quarn::ScriptTriggerState{window, 1, true}));
    EXPECT_FALSE(Button()->OpenPopover());
    EXPECT_FALSE(Open());
    ASSERT_TRUE(View());
    EXPECT_FALSE(View()->IsVisible());
    EXPECT_EQ(Layout().GetActivePopoverView(), nullptr);
    ASSERT_EQ(runtime->GetCapturedActionCount(), 1u);
    EXPECT_TRUE(dynamic_cast<const OpenPopoverByViewActivation*>(runtime->GetCapturedAction(0)));

    runtime->SetActiveTriggerState(nullptr);
    runtime->PerformCapturedActions(*window);
    EXPECT_TRUE(Open());
    EXPECT_TRUE(View()->IsVisible());
    EXPECT_EQ(Layout().GetActivePopoverView(), View());
}

// The held open is dropped when the trigger's script went to another layout:
// what it names belongs to the layout it was asked for on.
TEST_F(PopoverViewTest, AHeldOpenIsDroppedWhenTheLayoutChanged) {
    ASSERT_TRUE(Button());
    ASSERT_TRUE(View());
    Quarn::KTSerialKey<9> elsewhere;
    for (const Quarn::KTSerialKey<9>& key : window->GetFileUser().GetLayoutCatalog().GetLayoutKeys())
        if (!(key == window->GetLayoutKey())) elsewhere = key;
    ASSERT_NE(elsewhere.GetValue(), 0u);
    OpenPopoverByViewActivation(elsewhere, popover->GetKey(), 0).PerformAction(*window);
    EXPECT_FALSE(Open());
    OpenPopoverByViewActivation(window->GetLayoutKey(), popover->GetKey(), 0).PerformAction(*window);
    EXPECT_TRUE(Open());
    EXPECT_TRUE(View()->IsVisible());
}

TEST_F(PopoverViewTest, InLayoutModeTheCloseButtonDeselectsFirstAndADragPicksTheSide) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    Build();
    ASSERT_TRUE(Button());
    PopoverLayoutObjectView* view = View();
    ASSERT_TRUE(view);
    view->OpenPopover();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(view->IsVisible());
    popover->Select(true);
    inside->Select(true);

    // A drag, with the selection tool, to a side of the button; the popover
    // moves as it goes, and the points are taken where it stands.
    const struct {
        const char* where;
        CoordPoint offset; // from the button's middle, in button widths and heights
        int32_t edge;
    } drags[] = {
        {"left of the button", {-1, 0}, PopoverLayoutObject::kLeft},
        {"below it", {0, 2}, PopoverLayoutObject::kBottom},
        {"above its middle, within its span", {0, -2}, PopoverLayoutObject::kTop},
        {"right of it", {1, 0}, PopoverLayoutObject::kRight},
    };
    window->SetCurrentTool(1, false);
    for (const auto& d : drags) {
        const CoordRect b = Button()->GetBoundingRectOfRectInTermsOfView(Button()->GetBounds(), view);
        const CoordPoint middle{double(b.x) + double(b.width) / 2, double(b.y) + double(b.height) / 2};
        const CoordPoint point{double(middle.x) + double(d.offset.x) * double(b.width),
                               double(middle.y) + double(d.offset.y) * double(b.height)};
        EXPECT_EQ(PopoverLayoutObjectView::EdgeForDragPoint(b, point), d.edge) << d.where;
        EXPECT_TRUE(view->TrackDrag(middle, point, 0)) << d.where;
        EXPECT_EQ(popover->GetEdge(), d.edge) << d.where;
    }

    IView* close = view->GetCloseButton();
    ASSERT_TRUE(close);
    ViewEvent click;
    click.kind = ViewEvent::Kind::MouseDown;
    click.button = ViewEvent::kLeftButton;
    click.clickCount = 1;
    click.location = {8, 8};
    close->OnMouseDown(click);
    click.kind = ViewEvent::Kind::MouseUp;
    close->OnMouseUp(click);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(popover->IsSelected());
    EXPECT_FALSE(inside->IsSelected());
}

// The button's view goes (its record deleted, the layout rebuilt): its open
// popover closes rather than point at a view that is no more.
TEST_F(PopoverViewTest, APopoverWhoseButtonGoesCloses) {
    ASSERT_TRUE(Button());
    ASSERT_TRUE(Button()->OpenPopover());
    PopoverLayoutObjectView* view = View();
    ASSERT_TRUE(view);
    const ViewID id = view->ID();
    Button()->RemoveFromParent();
    auto* gone = dynamic_cast<PopoverLayoutObjectView*>(IView::ViewByIDIfExists(id));
    ASSERT_TRUE(gone) << "kept, hidden, until the layout view lets it go";
    EXPECT_TRUE(gone->IsBeingClosed());
    EXPECT_FALSE(gone->IsVisible());
    EXPECT_EQ(gone->GetButtonView(), nullptr);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Layout().GetActivePopoverView(), nullptr);
}

} // namespace

namespace {

using Quarn::OVStyle;

// A cached picture of a popover's box stretches only along the sides its
// arrow leaves alone, and only while its fills keep their look that way.
TEST(PopoverImageCache, APictureStretchesAlongTheSidesTheArrowLeavesAlone) {
    using Quarn::ObjectStyle;
    const OVStyle::Color blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    const auto fill = [&](ObjectStyle& style, int kind) {
        if (kind == 1) style.GetOwnStyle().Set(OVStyle::kBackgroundColor, blue);
        if (kind >= 2) {
            OVStyle::Image image;
            image.type = OVStyle::kGradientImage;
            // 2: a gradient running left to right (90 degrees), 3: top to bottom (180).
            image.gradient = OVStyle::Gradient::Linear(kind == 2 ? 90 : 180, {{blue, 0}, {white, 1}});
            style.GetOwnStyle().Set(OVStyle::kBackgroundImage, std::vector{image});
        }
    };
    const struct {
        const char* what;
        int own, contents; // 0 none, 1 colour, 2 gradient across, 3 gradient down
        int32_t modes[4];  // for the arrow at the left, top, right, bottom
    } cases[] = {
        {"plain fills", 1, 0, {2, 1, 2, 1}},
        {"a gradient across", 2, 1, {2, 3, 2, 3}},
        {"a gradient down", 0, 3, {3, 1, 3, 1}},
        {"gradients that cross", 2, 3, {3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        ObjectStyle own(OVStyle::kPopover), contents(OVStyle::kPopover);
        fill(own, c.own);
        fill(contents, c.contents);
        const StyleConverter ownFill({0, 0, 200, 100}, &own, OVStyle::kSelf, OVStyle::kNormal);
        const StyleConverter contentsFill({0, 0, 200, 100}, &contents, OVStyle::kSelf, OVStyle::kNormal);
        for (int32_t edge = 0; edge < 4; ++edge)
            EXPECT_EQ(PopoverImageCacheEntryDelegate::StretchModeFor(edge, ownFill, contentsFill), c.modes[edge])
                << c.what << ", edge " << edge;
    }

    // The bands kept: across the arrow's axis, between the bounds and the inner rectangle.
    using Insets = AbstractImageCacheEntryDelegate::StretchInsets;
    const Quarn::CoordRect bounds{0, 0, 100, 100}, inner{10, 20, 80, 50};
    EXPECT_EQ(PopoverImageCacheEntryDelegate::InsetsForEdge(0, inner, bounds), (Insets{20, 0, 30, 0}));
    EXPECT_EQ(PopoverImageCacheEntryDelegate::InsetsForEdge(2, inner, bounds), (Insets{20, 0, 30, 0}));
    EXPECT_EQ(PopoverImageCacheEntryDelegate::InsetsForEdge(1, inner, bounds), (Insets{0, 10, 0, 10}));
    EXPECT_EQ(PopoverImageCacheEntryDelegate::InsetsForEdge(3, inner, bounds), (Insets{0, 10, 0, 10}));
}

} // namespace
