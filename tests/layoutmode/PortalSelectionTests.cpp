// Selecting a portal's objects in layout mode: clicks travel through the
// portal's first row to the object under the pointer.
#include "LayoutModeFixture.h"

#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <utility>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

class PortalSelection : public LayoutModeFixture {
protected:
    LayoutView& LayoutViewOf() {
        return *Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    SelectionViewManager& Selection() { return *Window()->GetDocViewController()->GetSelectionViewManager(); }
    /// The frame of an object's view in layout-view coordinates.
    CoordRect FrameOf(const LayoutObject& object) {
        LayoutObjectView* view = LayoutViewOf().FindViewForObjectKey(object.GetKey(), object.GetFirstRepetition(), false);
        EXPECT_NE(view, nullptr);
        if (!view || !view->GetParent()) return {};
        return view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf());
    }
    /// The form's portal and the first field in it.
    void FindPortalAndField(LayoutObject*& portal, LayoutObject*& field) {
        const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
        for (size_t index = 0; index < store.GetCount() && !portal; ++index)
            if (store.GetAt(index)->GetType() == LayoutObject::kPortalObject) portal = store.GetAt(index);
        if (portal)
            for (LayoutObject* child : store.GetChildren(portal->GetKey()))
                if (!field && child->GetType() == LayoutObject::kFieldObject) field = child;
    }
    /// A left click at a layout-view point, dispatched to whatever view lies there.
    void ClickAt(CoordPoint at, uint64_t modifiers) {
        for (ViewEvent::Kind kind : {ViewEvent::Kind::MouseDown, ViewEvent::Kind::MouseUp}) {
            ViewEvent event;
            event.kind = kind;
            event.button = ViewEvent::kLeftButton;
            event.modifiers = modifiers;
            event.location = at;
            event.startLocation = at;
            event.clickCount = 1;
            Viewkit::DispatchMouseEvent(&LayoutViewOf(), event);
        }
    }
};

TEST_F(PortalSelection, AClickSelectsTheFieldUnderItOrThePortalAroundIt) {
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    LayoutObject* portal = nullptr;
    LayoutObject* field = nullptr;
    FindPortalAndField(portal, field);
    ASSERT_TRUE(portal && field);
    for (const auto& object : store) object->Select(false);
    ShowWindow();

    const CoordRect fieldFrame = FrameOf(*field), portalFrame = FrameOf(*portal);
    ASSERT_GT(fieldFrame.width, 4);
    const CoordPoint onField{fieldFrame.x + fieldFrame.width / 2, fieldFrame.y + fieldFrame.height / 2};
    // The portal's last row holds no views of its objects.
    const CoordPoint onPortal{portalFrame.x + 4, portalFrame.y + portalFrame.height - 4};

    struct Step {
        const char* what;
        CoordPoint at;
        uint64_t modifiers;
        bool fieldSelected;
        bool portalSelected;
    };
    const Step steps[] = {
        {"a field in the portal's first row", onField, 0, true, false},
        {"the portal outside its objects", onPortal, 0, false, true},
        {"shift adds the field to the portal", onField, ViewEvent::kShift, true, true},
        {"shift again takes the field away", onField, ViewEvent::kShift, false, true},
        {"a plain click makes the field the selection alone", onField, 0, true, false},
    };
    for (const Step& step : steps) {
        ClickAt(step.at, step.modifiers);
        EXPECT_EQ(field->IsSelected(), step.fieldSelected) << step.what;
        EXPECT_EQ(portal->IsSelected(), step.portalSelected) << step.what;
        std::vector<LayoutObjectView*> views = Selection().GetSelectedViews();
        EXPECT_EQ(views.size(), size_t(step.fieldSelected) + size_t(step.portalSelected)) << step.what;
    }
    // The selection's views are the ones in the row, so the handles and the
    // arrow keys act on the field where it is shown.
    LayoutObjectView* fieldView = LayoutViewOf().FindViewForObjectKey(field->GetKey(), field->GetFirstRepetition(), false);
    ASSERT_NE(fieldView, nullptr);
    EXPECT_TRUE(Selection().IsViewSelected(*fieldView));

    // A marquee that holds the field whole takes it, and not the portal it only touches.
    Selection().ClearSelection();
    for (const auto& object : store) object->Select(false);
    Selection().BeginMarquee();
    Selection().SelectViewsInRect({fieldFrame.x - 2, fieldFrame.y - 2, fieldFrame.width + 4, fieldFrame.height + 4},
                                  SelectionViewManager::kEnclosedHitModifier);
    Selection().EndMarquee();
    EXPECT_TRUE(field->IsSelected());
    EXPECT_FALSE(portal->IsSelected());
}

// The selected portal's first row shows the row look picked for editing:
// pressed, hover or the active row's; the other rows, and the row of a
// portal not selected, keep the plain look.
TEST_F(PortalSelection, TheSelectedPortalsFirstRowShowsTheRowLookPickedForEditing) {
    using Quarn::OVStyle;
    LayoutObject* portal = nullptr;
    LayoutObject* field = nullptr;
    FindPortalAndField(portal, field);
    ASSERT_TRUE(portal);
    // The active row's look is shown only by a portal whose style gives one.
    portal->EditOwnStyle().Set(OVStyle::kActivePortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor,
                               OVStyle::Color{0, 1, 0, 1});
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    ShowWindow();
    auto* view = dynamic_cast<PortalLayoutObjectView*>(
        LayoutViewOf().FindViewForObjectKey(portal->GetKey(), portal->GetFirstRepetition(), false));
    ASSERT_NE(view, nullptr);
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kAppearanceDirtyMessage);
    ASSERT_TRUE(view->UsesCurrentRowStyle());
    PortalRowView* first = view->FindLoadedRowView(0);
    ASSERT_NE(first, nullptr);
    const auto look = [](PortalRowView* row) {
        const PortalRowView::Look shown = row->GetLook();
        return std::pair{shown.component, shown.state.value};
    };
    const std::pair plain{OVStyle::kPortalRow, OVStyle::kNormal.value};

    Selection().SetObjectSubComponent(OVStyle::kPortalRow);
    Selection().SetStyleState(OVStyle::kPressed);
    EXPECT_EQ(look(first), plain) << "the portal is not selected";
    ASSERT_TRUE(view->SetSelected(true, true));
    const struct {
        OVStyle::Component component;
        OVStyle::State state;
        std::pair<OVStyle::Component, int32_t> shown;
    } picks[] = {
        {OVStyle::kPortalRow, OVStyle::kPressed, {OVStyle::kPortalRow, OVStyle::kPressed.value}},
        {OVStyle::kPortalRow, OVStyle::kHover, {OVStyle::kPortalRow, OVStyle::kHover.value}},
        {OVStyle::kActivePortalRow, OVStyle::kNormal, {OVStyle::kActivePortalRow, OVStyle::kNormal.value}},
        {OVStyle::kSelf, OVStyle::kPressed, plain},
    };
    for (const auto& pick : picks) {
        Selection().SetObjectSubComponent(pick.component);
        Selection().SetStyleState(pick.state);
        EXPECT_EQ(look(first), pick.shown) << pick.component << " " << pick.state.value;
        if (PortalRowView* second = view->FindLoadedRowView(1)) {
            EXPECT_EQ(look(second), plain);
        }
    }
}

TEST_F(PortalSelection, AGroupInsideAPortalIsSelectedAsAWhole) {
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    LayoutObject* portal = nullptr;
    LayoutObject* field = nullptr;
    FindPortalAndField(portal, field);
    ASSERT_TRUE(portal && field);
    // The field put into a group of the portal's.
    LayoutObject* group = Layout()->AddObject(LayoutObject::kGroupObject, field->GetBounds());
    group->SetParentKey(portal->GetKey());
    field->SetParentKey(group->GetKey());
    for (const auto& object : store) object->Select(false);
    ShowWindow();

    LayoutObjectView* fieldView = LayoutViewOf().FindViewForObjectKey(field->GetKey(), field->GetFirstRepetition(), false);
    ASSERT_NE(fieldView, nullptr);
    EXPECT_FALSE(fieldView->SetSelected(true, true)) << "a group's member is not selected on its own";
    EXPECT_FALSE(field->IsSelected());
}

} // namespace
