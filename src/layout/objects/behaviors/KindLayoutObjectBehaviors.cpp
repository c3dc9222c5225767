#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"

#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/FocusRingView.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "viewkit/ShadowView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

/// Object flag of buttons that show the pointing hand over them.
constexpr uint32_t kHandCursorObjectFlag = 0x10000;
constexpr int32_t kHandCursor = 14;

/// Whether the view's object has a look of its own for the state (a value
/// of its own or of its theme's style in that state); a group has one when
/// each of its members has.
bool DefinesLook(LayoutObjectView& view, OVStyle::State state) {
    const LayoutObject* object = view.GetLayoutObject();
    if (!object) return false;
    if (object->GetType() == LayoutObject::kGroupObject) {
        bool all = true;
        for (IView* child : view.GetChildren())
            if (auto* member = dynamic_cast<LayoutObjectView*>(child)) all = all && DefinesLook(*member, state);
        return all;
    }
    bool found = false;
    const auto visit = [&](OVStyle::Component, OVStyle::State valueState, OVStyle::Property, const OVStyle::Value&) {
        found = found || valueState == state;
    };
    object->GetOwnStyle().ForEachValue(visit);
    if (const auto* style = dynamic_cast<const Quarn::ObjectStyle*>(view.GetObjectStyle()))
        if (const OVStyle* theme = style->GetThemeStyle()) theme->ForEachValue(visit);
    return found;
}

bool IsClassicThemeLayout(DSDocWindow* window) {
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    return layout && layout->IsClassicTheme();
}

} // namespace

// Groups ------------------------------------------------------------------------

BrowseGroupLayoutObjectBehavior::~BrowseGroupLayoutObjectBehavior() {
    // The shades lie outside the group's view; the ring goes with it.
    for (ViewID id : mPressShades)
        if (IView* shade = IView::ViewByIDIfExists(id); shade && shade->GetParent()) shade->RemoveFromParent();
}

bool BrowseGroupLayoutObjectBehavior::ActsAsButton() {
    const LayoutObject* object = GetLayoutObject();
    return object && (object->IsButton() || ShapeLayoutObjectView::FindOwningGroupButton(GetDocWindow(), *object));
}

int32_t BrowseGroupLayoutObjectBehavior::GetDefaultCursor() {
    const LayoutObject* object = GetLayoutObject();
    return object && object->IsButton() && object->HasFlag(kHandCursorObjectFlag)
               ? kHandCursor
               : BrowseLayoutObjectBehavior::GetDefaultCursor();
}

bool BrowseGroupLayoutObjectBehavior::IsEnterLeaveEventReceived(Quarn::CoordPoint point) {
    if (!ActsAsButton()) return BrowseLayoutObjectBehavior::IsEnterLeaveEventReceived(point);
    return LayoutObjectBehavior::IsEnterLeaveEventReceived(point);
}

IView* BrowseGroupLayoutObjectBehavior::GetFocusRing() const {
    return IView::ViewByIDIfExists(mFocusRing);
}

void BrowseGroupLayoutObjectBehavior::SetState(State state, bool on, LayoutObjectView* view) {
    LayoutObjectView* groupView = view ? view : GetView();
    if (!groupView || !ActsAsButton()) return BrowseLayoutObjectBehavior::SetState(state, on, view);
    const LayoutObject* object = GetLayoutObject();
    // Only the group that is the button shows the shade and the ring; the
    // groups inside it pass the states on to their members.
    const bool outermost = object && object->IsButton();
    std::vector<LayoutObjectView*> members;
    for (IView* child : groupView->GetChildren())
        if (auto* member = dynamic_cast<LayoutObjectView*>(child)) members.push_back(member);
    if (state == OVStyle::kPressed || state == OVStyle::kHover) {
        const bool shadeWanted = outermost && state == OVStyle::kPressed && on && mPressShades.empty();
        bool lacksLook = false;
        for (LayoutObjectView* member : members) {
            if (member->GetBehavior()) member->GetBehavior()->SetState(state, on);
            if (shadeWanted && !DefinesLook(*member, state)) lacksLook = true;
        }
        if (shadeWanted && lacksLook) CreatePressShade(*groupView);
        if (state == OVStyle::kPressed && !on) RemovePressShades();
    } else if (state == OVStyle::kFocus) {
        bool anyFocusLook = false;
        for (LayoutObjectView* member : members) {
            anyFocusLook = anyFocusLook || DefinesLook(*member, state);
            if (member->GetBehavior()) member->GetBehavior()->SetState(state, on);
        }
        if (outermost && !anyFocusLook) {
            if (on && !GetFocusRing()) CreateFocusRing(*groupView);
            if (!on) RemoveFocusRing();
        }
    }
    LayoutObjectBehavior::SetState(state, on, view);
}

void BrowseGroupLayoutObjectBehavior::CreatePressShade(LayoutObjectView& groupView) {
    // The shade lies where an edit view of the group would float, over
    // whatever the group's neighbours draw.
    DSDocWindow* window = GetDocWindow();
    ActiveObjectHost* active = window ? ActiveObjectHost::Of(window->GetActiveObjectView()) : nullptr;
    IView* host = active ? active->FindHostView(groupView) : nullptr;
    if (!host) host = groupView.GetParent();
    if (!host) return;
    auto* shade = new ShadowView;
    Viewkit::AutoReleaseView(shade);
    shade->Init(groupView.ID(), true);
    shade->SetBlurRadius(0);
    shade->SetShadowColor(kPressShadeColor);
    host->AddChild(shade);
    host->BringChildViewToFront(shade);
    shade->SetFrame(groupView.GetBoundingRectOfRectInTermsOfView(groupView.GetBounds(), host));
    mPressShades.push_back(shade->ID());
}

void BrowseGroupLayoutObjectBehavior::RemovePressShades() {
    if (mPressShades.empty()) return;
    for (ViewID id : mPressShades)
        if (IView* shade = IView::ViewByIDIfExists(id); shade && shade->GetParent()) shade->RemoveFromParent();
    mPressShades.clear();
    // A shade holds a picture of the whole group: it goes at once.
    Viewkit::ForceFlushAutoReleasedViews();
}

void BrowseGroupLayoutObjectBehavior::CreateFocusRing(LayoutObjectView& groupView) {
    mFocusRing = FocusRingView::AttachTo(groupView)->ID();
}

void BrowseGroupLayoutObjectBehavior::RemoveFocusRing() {
    if (auto* ring = dynamic_cast<FocusRingView*>(GetFocusRing())) ring->Detach();
    mFocusRing = 0;
}

bool BrowseGroupLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    const LayoutObject* object = GetLayoutObject();
    if (!object || !object->IsButton()) {
        // A plain group shows the press and leaves the click to what holds it.
        if (event.button == ViewEvent::kLeftButton) SetState(OVStyle::kPressed, true);
        return PassToParent(event);
    }
    // The second click of a double click goes to what lies under the group.
    if (event.clickCount > 1) return PassToParent(event);
    SetState(OVStyle::kPressed, true);
    // Holding the press near the window's edge does not scroll it.
    Viewkit::SetFlag(Viewkit::kDragTrackingFlag, false);
    mEnteredOnPress = EnterObject(&event);
    if (!mEnteredOnPress) Viewkit::SetFlag(Viewkit::kDragTrackingFlag, true);
    return true;
}

bool BrowseGroupLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    const LayoutObject* object = GetLayoutObject();
    if (!object || !object->IsButton()) {
        SetState(OVStyle::kPressed, false);
        return PassToParent(event);
    }
    if (event.clickCount > 1) {
        SetState(OVStyle::kPressed, false);
        return PassToParent(event);
    }
    LayoutObjectView* view = GetView();
    const bool perform = mEnteredOnPress && view && view->HitTest(event.location);
    if (mEnteredOnPress) Viewkit::SetFlag(Viewkit::kDragTrackingFlag, true);
    // The pressed look goes first: what the action runs may take the object away.
    SetState(OVStyle::kPressed, false);
    mEnteredOnPress = false;
    if (perform)
        if (DSDocWindow* window = GetDocWindow()) (void)window->PerformButtonAction(*object);
    return true;
}

void BrowseGroupLayoutObjectBehavior::OnEndMouseTracking() {
    // A press whose release never came leaves no trace.
    if (std::exchange(mEnteredOnPress, false)) Viewkit::SetFlag(Viewkit::kDragTrackingFlag, true);
    BrowseLayoutObjectBehavior::OnEndMouseTracking();
}

// Panels ------------------------------------------------------------------------

DesignTabPanelLayoutObjectBehavior::State DesignTabPanelLayoutObjectBehavior::GetState() const {
    const State design = DesignLayoutObjectBehavior::GetState();
    TabPanelLayoutObjectView* panel = GetViewConst();
    const LayoutObject* object = const_cast<DesignTabPanelLayoutObjectBehavior*>(this)->GetLayoutObject();
    if (!panel || !object || object->IsSelected() || !panel->IsFrontPanel()) return design;
    return OVStyle::kChecked;
}

DesignDotPanelLayoutObjectBehavior::State DesignDotPanelLayoutObjectBehavior::GetState() const {
    const LayoutObject* panel = const_cast<DesignDotPanelLayoutObjectBehavior*>(this)->GetLayoutObject();
    const LayoutObjectView* view = GetViewConst();
    const ILayoutObjectViewDelegate* selection = view ? view->GetDelegate() : nullptr;
    if (panel && panel->IsSelected() && selection && selection->GetObjectSubComponent() == OVStyle::kDot)
        return DesignLayoutObjectBehavior::GetState();
    const Quarn::OVLayout* layout = GetWindowModel() ? GetWindowModel()->GetLayout() : nullptr;
    if (!panel || !layout) return OVStyle::kNormal;
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    const LayoutObject* control = store.Get(panel->GetParentKey());
    return control && store.GetVisiblePanel(*control) == panel ? OVStyle::kChecked : OVStyle::kNormal;
}

// Portals -----------------------------------------------------------------------

void DesignPortalLayoutObjectBehavior::SetBounds(const Quarn::CoordRect& rect, bool flag) {
    auto* portal = dynamic_cast<Quarn::PortalLayoutObject*>(GetLayoutObject());
    if (!portal) return DesignLayoutObjectBehavior::SetBounds(rect, flag);
    // The frame handed in is the whole portal; the first row sets the height
    // that every row shares, so the row count is what changes.
    const double rowHeight = portal->GetRowHeight();
    double rows = rowHeight > 0 ? std::round(rect.height / rowHeight) : double(portal->GetRowCount());
    rows = std::clamp(rows, 1.0, 32767.0);
    Quarn::CoordRect firstRow = rect;
    if (rowHeight > 0) firstRow.height = rowHeight;
    portal->SetRawRowCount(1);
    DesignLayoutObjectBehavior::SetBounds(firstRow, flag);
    portal->ApplyRowCount(int16_t(rows));
}

// Buttons -----------------------------------------------------------------------

BrowseButtonLayoutObjectBehavior::~BrowseButtonLayoutObjectBehavior() = default;

int32_t BrowseButtonLayoutObjectBehavior::GetDefaultCursor() {
    const LayoutObject* object = GetLayoutObject();
    return object && object->HasFlag(kHandCursorObjectFlag) ? kHandCursor
                                                            : BrowseLayoutObjectBehavior::GetDefaultCursor();
}

IView* BrowseButtonLayoutObjectBehavior::GetFocusRing() const {
    return IView::ViewByIDIfExists(mFocusRing);
}

void BrowseButtonLayoutObjectBehavior::SetState(State state, bool on, LayoutObjectView* view) {
    LayoutObjectView* buttonView = view ? view : GetView();
    // A classic theme gives buttons no focus look of their own, nor does a
    // theme without one: the ring shows where the keyboard is.
    if (state == OVStyle::kFocus && buttonView &&
        (IsClassicThemeLayout(GetDocWindow()) || !DefinesLook(*buttonView, state))) {
        if (on && !GetFocusRing()) mFocusRing = FocusRingView::AttachTo(*buttonView)->ID();
        if (!on) {
            if (auto* ring = dynamic_cast<FocusRingView*>(GetFocusRing())) ring->Detach();
            mFocusRing = 0;
        }
    }
    BrowseLayoutObjectBehavior::SetState(state, on, view);
}

bool BrowseButtonLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    // The second click of a double click goes to what lies under the button.
    if (event.clickCount > 1) return PassToParent(event);
    SetState(OVStyle::kPressed, true);
    // Holding the press near the window's edge does not scroll it.
    Viewkit::SetFlag(Viewkit::kDragTrackingFlag, false);
    mPressedInside = EnterObject(&event);
    if (!mPressedInside) Viewkit::SetFlag(Viewkit::kDragTrackingFlag, true);
    return true;
}

void BrowseButtonLayoutObjectBehavior::OnEndMouseTracking() {
    // A press whose release never came leaves no trace.
    if (std::exchange(mPressedInside, false)) Viewkit::SetFlag(Viewkit::kDragTrackingFlag, true);
    BrowseLayoutObjectBehavior::OnEndMouseTracking();
}

bool BrowseButtonLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    if (event.clickCount > 1) {
        SetState(OVStyle::kPressed, false);
        return PassToParent(event);
    }
    LayoutObjectView* view = GetView();
    const LayoutObject* object = GetLayoutObject();
    bool performed = mPressedInside && object && view && view->HitTest(event.location);
    // A popover button opens its popover: performed once it is open.
    const bool popover = object && object->GetType() == LayoutObject::kPopoverButtonObject;
    if (mPressedInside) Viewkit::SetFlag(Viewkit::kDragTrackingFlag, true);
    if (performed && popover)
        if (auto* button = dynamic_cast<ButtonLayoutObjectView*>(view)) performed = button->OpenPopover();
    // The looks change first: what the action runs may take the object away.
    SetState(OVStyle::kPressed, false);
    UpdateSegmentCheck(performed);
    mPressedInside = false;
    if (performed && !popover)
        if (DSDocWindow* window = GetDocWindow()) (void)window->PerformButtonAction(*object);
    return true;
}

// Segments ----------------------------------------------------------------------

Quarn::CoordRect BrowseSegmentLayoutObjectBehavior::GetBounds() {
    const LayoutObject* object = GetLayoutObject();
    const Quarn::OVLayout* layout = GetDocWindow() ? GetDocWindow()->GetLayout() : nullptr;
    const Quarn::CoordRect rect =
        object && layout ? SegmentedBarLayoutObjectView::GetSegmentRect(*layout, *object) : Quarn::CoordRect{};
    return rect.IsEmpty() ? BrowseButtonLayoutObjectBehavior::GetBounds() : rect;
}

void BrowseSegmentLayoutObjectBehavior::SetState(State state, bool on, LayoutObjectView* view) {
    const bool was = IsChecked();
    BrowseButtonLayoutObjectBehavior::SetState(state, on, view);
    LayoutObjectView* segmentView = view ? view : GetView();
    if (state != OVStyle::kChecked || was == IsChecked() || !segmentView) return;
    // The boxes take the checked look (or leave it) with the text.
    segmentView->UpdateBlocks(true, true);
    if (auto* bar = dynamic_cast<SegmentedBarLayoutObjectView*>(segmentView->GetOwnerOrParent()))
        bar->OnSegmentCheckedChanged(*segmentView);
}

void BrowseSegmentLayoutObjectBehavior::UpdateSegmentCheck(bool performed) {
    // A segment that runs nothing is never the bar's chosen one; a popover's
    // segment is chosen when it opens.
    const LayoutObject* object = GetLayoutObject();
    const auto* step = dynamic_cast<const Quarn::ScriptStepButtonLayoutObject*>(object);
    const bool runsNothing = object && object->GetType() == LayoutObject::kButtonObject && (!step || !step->HasAction());
    if (!object || runsNothing || IsChecked()) return;
    SetState(OVStyle::kChecked, performed);
}
