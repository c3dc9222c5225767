/*
 * Keeps one slide of a slide control in step with both the engine's active panel and the control
 * that shows it. The control and the slide's object container are held by view ID and looked up at
 * each use, so one that is gone reads as none and the geometry and visibility overrides fall back
 * to the base view. Bringing a slide to the front tells the engine first, then the control.
 * Changes that start in the engine arrive through HandleViewMessage or Restyle and end in the same
 * BringToFront.
 */
#include "layout/objects/DotPanelLayoutObjectView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/DotLayoutObjectView.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"

using Quarn::CoordRect;
using Quarn::DotLayoutObject;
using Quarn::OVStyle;

namespace {

/// Follows the owner's width and height.
constexpr uint32_t kSlideFollowsSize = 18;
/// The platform's horizontal swipes: the finger moved left, or right.
constexpr int32_t kSwipeLeftGesture = 1, kSwipeRightGesture = 2;
/// A gesture's last step.
constexpr int32_t kGestureEnded = 2;

// Null while the view has no window or the window no layout, so callers test it. The pointer leads
// into the layout's own store and is fetched afresh for each use.
Quarn::LayoutObjectStore* SlideStoreOf(const LayoutObjectView& view) {
    Quarn::OVLayout* layout = view.GetWindow() ? view.GetWindow()->GetLayout() : nullptr;
    return layout ? &layout->GetObjectStore() : nullptr;
}

} // namespace

// Null when the ID finds no view, or finds one of another type; callers here test for it.
DotLayoutObjectView* DotPanelLayoutObjectView::GetSlideControlView() const {
    return dynamic_cast<DotLayoutObjectView*>(IView::ViewByIDIfExists(mSlideControl));
}

// Takes no reference: an ID cannot keep the control alive. Null puts back 0, the value of a slide
// that has no control yet.
void DotPanelLayoutObjectView::SetSlideControlView(DotLayoutObjectView* control) {
    mSlideControl = control ? control->ID() : 0;
}

LayoutObjectViewContainerView* DotPanelLayoutObjectView::GetObjectContainer() const {
    return dynamic_cast<LayoutObjectViewContainerView*>(IView::ViewByIDIfExists(mObjectContainer));
}

LayoutObjectViewContainerView* DotPanelLayoutObjectView::EnsureObjectContainer() {
    if (LayoutObjectViewContainerView* container = GetObjectContainer()) return container;
    auto* container = new LayoutObjectViewContainerView(*this);
    // The base's AddChild is named outright because this class's own override calls back into this
    // method for layout object views, before mObjectContainer is set.
    LayoutObjectView::AddChild(container);
    // Gives up the reference from new. The parent's hold keeps the container alive for the lines
    // below, so this must follow AddChild.
    container->Release();
    container->SetFrame(GetBounds());
    container->SetAutoresizingMask(kSlideFollowsSize);
    mObjectContainer = container->ID();
    return container;
}

int32_t DotPanelLayoutObjectView::GetPanelIndex() const {
    const auto* slide = dynamic_cast<const DotLayoutObject::Panel*>(GetLayoutObject());
    const Quarn::LayoutObjectStore* store = SlideStoreOf(*this);
    return slide && store ? slide->GetPanelIndex(*store) : -1;
}

bool DotPanelLayoutObjectView::IsEngineActivePanel() const {
    const auto* slide = dynamic_cast<const DotLayoutObject::Panel*>(GetLayoutObject());
    const Quarn::LayoutObjectStore* store = SlideStoreOf(*this);
    return slide && store && slide->IsActivePanel(*store);
}

// False without an object. Layout mode goes by selection; otherwise the behaviour decides, and a
// view without one has no focus.
bool DotPanelLayoutObjectView::SlideHasFocus() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return false;
    if (IsLayoutModeWindow()) return object->IsSelected();
    const auto& behavior = GetBehavior();
    return behavior && behavior->IsActiveObject(false);
}

bool DotPanelLayoutObjectView::IsFrontPanel() {
    DotLayoutObjectView* control = GetSlideControlView();
    return control && control->GetFrontSlide() == this;
}

// Restyle and HandleViewMessage call this whenever the engine says the slide is active, so the
// return for a slide already in front keeps repeated calls from showing and announcing it again.
void DotPanelLayoutObjectView::BringToFront(bool keepFocus) {
    DotLayoutObjectView* control = GetSlideControlView();
    if (!control || IsFrontPanel()) return;
    const auto* slide = dynamic_cast<const DotLayoutObject::Panel*>(GetLayoutObject());
    // Comes before SetFrontSlide, so the engine already names this slide as active when the
    // control starts to show it.
    if (Quarn::LayoutObjectStore* store = SlideStoreOf(*this); slide && store) slide->MakePanelActive(*store);
    control->SetFrontSlide(this);
    control->NeedsDisplay(!keepFocus);
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kFocusChangedEvent);
}

// Sets the container's visibility as well as the slide's own. A container not made yet is not
// created for this.
void DotPanelLayoutObjectView::ShowContents(bool shown) {
    SetVisible(shown);
    if (LayoutObjectViewContainerView* container = GetObjectContainer()) {
        container->SetVisible(shown);
        container->NeedsDisplay(true);
    }
}

// Layout object views are diverted into the container, made on demand; other views, such as block
// views, become direct children of the slide.
void DotPanelLayoutObjectView::AddChild(IView* child) {
    if (dynamic_cast<LayoutObjectView*>(child)) {
        EnsureObjectContainer()->AddChild(child);
        return;
    }
    LayoutObjectView::AddChild(child);
}

CSSBlockView* DotPanelLayoutObjectView::BuildSubviews() {
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    EnsureObjectContainer();
    return inner;
}

// Runs after the base's binding. Without a control, or during its animation, the slide's showing
// is left as it stands.
void DotPanelLayoutObjectView::BindToRow(bool select, bool buildNow, PartsView* partsView,
                                         PortalRowView* portalRowView) {
    LayoutObjectView::BindToRow(select, buildNow, partsView, portalRowView);
    DotLayoutObjectView* control = GetSlideControlView();
    // While the control slides, the two slides' showing is the animation's.
    if (control && !control->IsAnimating()) ShowContents(IsFrontPanel());
}

bool DotPanelLayoutObjectView::OnGesture(const ViewEvent& event) {
    DotLayoutObjectView* control = GetSlideControlView();
    // Null when there is no control or its object is not a slide control's, and the gesture then
    // goes to the base.
    const auto* object = control ? dynamic_cast<const DotLayoutObject*>(control->GetLayoutObject()) : nullptr;
    if (!object || object->SwipeDisabled() || event.kind != ViewEvent::Kind::Gesture ||
        (event.gestureKind != kSwipeLeftGesture && event.gestureKind != kSwipeRightGesture))
        return LayoutObjectView::OnGesture(event);
    // One swipe moves one slide: it is acted on as the finger lifts.
    if (event.gestureState != kGestureEnded) return true;
    if (event.gestureKind == kSwipeLeftGesture)
        control->ShowNextSlide(&event);
    else
        control->ShowPreviousSlide(&event);
    // The swipe counts as handled whatever the control did with it, so it does not reach the
    // base's handler too.
    return true;
}

void DotPanelLayoutObjectView::HandleViewMessage(uint64_t message) {
    LayoutObjectView::HandleViewMessage(message);
    // The engine shows this slide now: a dot click or a swipe in browse mode
    // went through the active object, which reports the change.
    if (message == LayoutObjectRenderProxyManager::kBoundsChangedMessage && IsEngineActivePanel())
        BringToFront(false);
    else if (message == LayoutObjectRenderProxyManager::kDataChangedMessage)
        NeedsDisplay(false);
}

void DotPanelLayoutObjectView::Restyle() {
    LayoutObjectView::Restyle();
    // With no top-level view there is nothing on screen to bring forward or announce.
    if (!GetTopLevelView()) return;
    if (IsEngineActivePanel()) BringToFront(false);
    const bool focused = SlideHasFocus();
    // The state is set for false as well as true, so a slide that has lost the focus also loses
    // its focus style.
    if (const auto& behavior = GetBehavior()) behavior->SetState(OVStyle::kFocus, focused, this);
    if (DotLayoutObjectView* control = GetSlideControlView()) control->NeedsDisplay(false);
    if (focused) UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kFocusChangedEvent);
}

// The control's size at a zero origin: a control of 300 by 200 at (50, 40) gives {0, 0, 300, 200}.
CoordRect DotPanelLayoutObjectView::GetObjectFrame() {
    DotLayoutObjectView* control = GetSlideControlView();
    if (!control) return LayoutObjectView::GetObjectFrame();
    const CoordRect frame = control->GetCachedFrame();
    return {0, 0, frame.width, frame.height};
}

// The returned box keeps the position the control gives it, while the optional unrotated one
// carries the size alone, at the origin.
CoordRect DotPanelLayoutObjectView::ComputeFrameRect(CoordRect* unrotated) {
    DotLayoutObjectView* control = GetSlideControlView();
    if (!control) return LayoutObjectView::ComputeFrameRect(unrotated);
    const CoordRect rect = control->GetSlideFrame(*this);
    if (unrotated) *unrotated = {0, 0, rect.width, rect.height};
    return rect;
}

// Visibility is settled for the control as a whole; which slide shows within it is decided by
// ShowContents.
void DotPanelLayoutObjectView::UpdateVisibility(bool force) {
    if (DotLayoutObjectView* control = GetSlideControlView())
        control->UpdateVisibility(force);
    else
        LayoutObjectView::UpdateVisibility(force);
}

void DotPanelLayoutObjectView::SetVisibleAndRedisplay(bool visible) {
    if (DotLayoutObjectView* control = GetSlideControlView())
        control->SetVisibleAndRedisplay(visible);
    else
        LayoutObjectView::SetVisibleAndRedisplay(visible);
}

// A slide that is not the engine's active panel answers false even if the base would count it
// visible.
bool DotPanelLayoutObjectView::IsVisibleOrActive() {
    return IsEngineActivePanel() && LayoutObjectView::IsVisibleOrActive();
}

// A redraw asked of a slide is passed to its control. NeedsDisplayOwn calls the base by name, so
// marking the slide alone does not come round to the control again.
void DotPanelLayoutObjectView::NeedsDisplay(bool contentChanged) {
    if (DotLayoutObjectView* control = GetSlideControlView())
        control->NeedsDisplay(contentChanged);
    else
        NeedsDisplayOwn(contentChanged);
}

// The number is the view's ID, not the slide's place in the control.
std::string DotPanelLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return "Slide: " + std::to_string(ID());
}
