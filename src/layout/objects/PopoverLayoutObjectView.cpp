/*
 * Opens, places, shows and closes a popover over its layout. Whether it is open is the object
 * store's to say; the view follows that state and tells the layout view which popover view is
 * active. In layout mode the store is set directly; otherwise the window's active object opens and
 * exits the popover, and can refuse or put it off. Showing builds the subviews, then computes
 * frame, box and arrow, which the frame, hit, redraw and image-key methods read until the
 * placement is cleared. Related views are held by ID and looked up when needed.
 */
#include "layout/objects/PopoverLayoutObjectView.h"

#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/PopoverImageCacheEntryDelegate.h"
#include "layout/objects/PopoverPlacement.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::PopoverLayoutObject;

namespace {

constexpr int32_t kPopoverTriggerTookEvent = Quarn::ActiveObjectBase::kTriggerTookEvent;
constexpr igColor kTitleRuleColor{0.54f, 0.64f, 0.78f, 1};

// Null while the view has no window or the window no layout, so callers test it before they ask
// about the open popover.
Quarn::LayoutObjectStore* PopoverStoreOf(const LayoutObjectView& view) {
    Quarn::OVLayout* layout = view.GetWindow() ? view.GetWindow()->GetLayout() : nullptr;
    return layout ? &layout->GetObjectStore() : nullptr;
}

// Null when the view is gone or is no popover view. The title and the close button keep the ID
// rather than a pointer, so they can outlive the popover without touching it.
PopoverLayoutObjectView* PopoverViewOf(ViewID id) {
    return dynamic_cast<PopoverLayoutObjectView*>(IView::ViewByIDIfExists(id));
}

/// Holds the views of the objects in the popover at the popover's origin,
/// so that they are placed from its top left, and clips them to its box.
class PopoverContentsClipView : public LayoutObjectViewContainerView {
public:
    using LayoutObjectViewContainerView::LayoutObjectViewContainerView;
};

/// The popover's title over its title strip: the object's text, centred, on
/// a rule that parts it from the contents.
class PopoverLabelView : public BaseView {
public:
    explicit PopoverLabelView(PopoverLayoutObjectView& popover) : mPopover(popover.ID()) {}

    Quarn::unistring GetTitle() const {
        PopoverLayoutObjectView* popover = PopoverViewOf(mPopover);
        const Quarn::LayoutObject* object = popover ? popover->GetLayoutObject() : nullptr;
        return object ? object->GetText() : Quarn::unistring();
    }

    void DrawView(IGraphics& graphics, const CoordRect&) override {
        PopoverLayoutObjectView* popover = PopoverViewOf(mPopover);
        if (!popover) return;
        const CoordRect bounds = GetBounds();
        const Quarn::unistring title = GetTitle();
        const XCharStyle style = popover->GetTextStyle(Quarn::OVStyle::kNormal).characters;
        // The span that is measured carries the same family, size and bold weight as the text
        // drawn below; if they differed, the title would sit off centre.
        igTextSpan span;
        span.length = title.size();
        span.family = std::u16string(style.fontName.begin(), style.fontName.end());
        span.size = style.size;
        span.bold = true;
        const igFontMetrics metrics = igGetFontMetrics(span);
        const double width = igMeasureText(title, span);
        // A title too wide to centre starts at 4 instead of running out at the left: in a width of
        // 100, a text of 60 starts at 20 and one of 98 at 4.
        const double x = std::max(4.0, (double(bounds.width) - width) / 2);
        // Centres the line's ascent and descent together, then goes down by the ascent to reach
        // the baseline. A height of 24 with ascent 11 and descent 3 gives (24 − 14) / 2 + 11 = 16.
        const double baseline =
            std::round((double(bounds.height) - double(metrics.ascent) - double(metrics.descent)) / 2 +
                       double(metrics.ascent));
        graphics.SaveState();
        graphics.DrawStyledText(title, {x, baseline}, {span.family, span.size, true, false}, style.color);
        graphics.SetStrokeColor(kTitleRuleColor);
        graphics.SetStrokeWidth(1);
        // Half a unit above the bottom, a line of width 1 covers exactly the last unit of the
        // strip and is not cut by the view's edge.
        graphics.StrokeLine({8, double(bounds.height) - 0.5}, {double(bounds.width) - 8, double(bounds.height) - 0.5});
        graphics.RestoreState();
    }
    // The label is never the target of a hit, so a press on the title is not caught here.
    IView* HitTest(CoordPoint) override { return nullptr; }
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    ViewID mPopover;
};

/// The round button on the popover's top-left corner in layout mode that
/// closes it.
class PopoverCloseButtonView : public BaseView {
public:
    explicit PopoverCloseButtonView(PopoverLayoutObjectView& popover) : mPopover(popover.ID()) {}

    void DrawView(IGraphics& graphics, const CoordRect&) override {
        const CoordRect bounds = GetBounds();
        graphics.SaveState();
        graphics.SetAntiAlias(true);
        graphics.SetFillColor(mPressed ? igColor{0.2f, 0.2f, 0.2f, 1} : igColor{0.4f, 0.4f, 0.4f, 1});
        graphics.BeginPath();
        graphics.AddEllipseInRect(bounds.Inset(1, 1));
        graphics.FillPath();
        graphics.SetStrokeColor(igColor::kWhite);
        graphics.SetStrokeWidth(1.5);
        // Centre and half-length of the cross both come from the width, which relies on the
        // button's frame being square. A width of 20 gives c = 10 and r = 4, so the strokes run
        // from 6 to 14.
        const double c = double(bounds.width) / 2, r = double(bounds.width) / 5;
        graphics.StrokeLine({c - r, c - r}, {c + r, c + r});
        graphics.StrokeLine({c - r, c + r}, {c + r, c - r});
        graphics.RestoreState();
    }
    bool OnMouseDown(const ViewEvent&) override {
        mPressed = true;
        NeedsDisplay(true);
        return true;
    }
    bool OnMouseUp(const ViewEvent& event) override {
        // The press is cleared before anything else happens, so the button is not left dark
        // whether the release closes the popover or not. A release outside the button cancels the
        // click.
        const bool pressed = std::exchange(mPressed, false);
        NeedsDisplay(true);
        if (pressed && GetBounds().Contains(event.location))
            if (PopoverLayoutObjectView* popover = PopoverViewOf(mPopover)) popover->ClosePopover();
        return true;
    }
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    ViewID mPopover;
    bool mPressed{false};
};

} // namespace

PopoverLayoutObject* PopoverLayoutObjectView::GetPopoverObject() const {
    return dynamic_cast<PopoverLayoutObject*>(GetLayoutObject());
}

// Null once Dismiss has dropped the ID, or when the button's view no longer exists; callers must
// be ready for a popover without a button.
LayoutObjectView* PopoverLayoutObjectView::GetButtonView() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mButtonView));
}

IView* PopoverLayoutObjectView::GetContentsView() const {
    return IView::ViewByIDIfExists(mContents);
}

IView* PopoverLayoutObjectView::GetTitleLabel() const {
    return IView::ViewByIDIfExists(mTitleLabel);
}

IView* PopoverLayoutObjectView::GetCloseButton() const {
    return IView::ViewByIDIfExists(mCloseButton);
}

// Answers from the store, not from the view's own visibility: a popover can be open here before
// its view is shown. A dismissed view and one being printed count as closed whatever the store
// says.
bool PopoverLayoutObjectView::IsOpen() {
    const PopoverLayoutObject* popover = GetPopoverObject();
    const Quarn::LayoutObjectStore* store = PopoverStoreOf(*this);
    if (!popover || !store || mBeingClosed) return false;
    if (const LayoutView* layoutView = GetEnclosingLayoutView(); layoutView && layoutView->IsPrinting()) return false;
    return popover->IsVisible(*store);
}

// Leaves everything as it was when the popover is already open, being closed or lacks a store,
// window or layout view. The view is shown last, after the store or the active object has accepted
// the opening.
void PopoverLayoutObjectView::OpenPopover() {
    PopoverLayoutObject* popover = GetPopoverObject();
    Quarn::LayoutObjectStore* store = PopoverStoreOf(*this);
    DSDocWindow* window = GetWindow();
    LayoutView* layoutView = GetEnclosingLayoutView();
    if (!popover || !store || !window || !layoutView || IsOpen() || mBeingClosed) return;
    // A popover does not open from a button that lies in a popover itself.
    if (LayoutObjectView* button = GetButtonView(); button && FindEnclosingPopoverView(button)) return;
    // Read before the active view is replaced below: it is what a failed opening restores and what
    // a successful one hides.
    PopoverLayoutObjectView* before = layoutView->GetActivePopoverView();
    if (IsLayoutModeWindow()) {
        store->SetActivePopover(popover->GetKey());
    } else {
        Quarn::ActiveObjectBase* active = window->GetActiveObject();
        if (!active) return;
        // This view is already the active one while the active object opens the popover and its
        // triggers may run. Each failing path from here on must put `before` back.
        layoutView->SetActivePopoverView(this);
        const uint64_t row = GetPortalRow();
        const Quarn::DBError error = active->OpenPopover(*popover, row);
        // Tested ahead of the general error check, because this code means put off rather than
        // refused. The captured action holds keys and the row, not pointers, since views may be
        // rebuilt before it runs.
        if (error.GetError() == kPopoverTriggerTookEvent) {
            // A trigger's script is under way: the popover opens once it is over.
            if (Quarn::ScriptRuntimeBase* runtime = window->Quarn::OVWindowModel::GetScriptRuntime())
                runtime->CaptureTriggerAction(
                    std::make_unique<OpenPopoverByViewActivation>(window->GetLayoutKey(), popover->GetKey(), row),
                    false);
            layoutView->SetActivePopoverView(before);
            return;
        }
        if (error.IsError()) {
            // The active object reported it; the popover stays closed.
            layoutView->SetActivePopoverView(before);
            return;
        }
    }
    layoutView->SetActivePopoverView(this);
    // Hides only the earlier popover's view; its ClosePopover is not called, so no ExitPopover is
    // asked for here.
    if (before && before != this) before->AnimateVisibility(false);
    AnimateVisibility(true);
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kFocusChangedEvent);
}

// Does nothing unless the popover is open. Outside layout mode the active object has to let go
// first; only after that are the active view cleared and the view hidden, so a refusal leaves the
// popover as it was.
void PopoverLayoutObjectView::ClosePopover() {
    if (!IsOpen()) return;
    Quarn::LayoutObjectStore* store = PopoverStoreOf(*this);
    DSDocWindow* window = GetWindow();
    LayoutView* layoutView = GetEnclosingLayoutView();
    if (!store || !window) return;
    if (IsLayoutModeWindow()) {
        // What is selected inside goes first: its handles would stay behind.
        SetSelected(false, false);
        // Object views lie inside the contents view, not directly under the popover, so the walk
        // goes through all depths. It uses a list of its own rather than recursion, and only
        // objects that are selected are touched.
        std::vector<IView*> pending(GetChildren().begin(), GetChildren().end());
        while (!pending.empty()) {
            IView* view = pending.back();
            pending.pop_back();
            for (IView* child : view->GetChildren()) pending.push_back(child);
            auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            const Quarn::LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
            if (object && object->IsSelected()) objectView->SetSelected(false, false);
        }
        store->SetActivePopover(Quarn::KTSerialKey<9>());
    } else {
        Quarn::ActiveObjectBase* active = window->GetActiveObject();
        if (!active) return;
        // A value typed inside that cannot be kept keeps the popover open.
        if (active->ExitPopover(true).IsError()) return;
    }
    // Cleared only when it still names this view, so that another popover that has become active
    // keeps its place.
    if (layoutView && layoutView->GetActivePopoverView() == this) layoutView->SetActivePopoverView(nullptr);
    AnimateVisibility(false);
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kFocusChangedEvent);
}

// Brings the view in line with a decision already made; it does not change the store. Showing a
// view that is already visible still places it again and raises it, while the redraw of the parent
// and the change of visibility happen only on a real switch.
void PopoverLayoutObjectView::AnimateVisibility(bool show) {
    if (show) {
        // The order matters: placing sets the frames of the contents, title and close button,
        // which have to exist by then.
        BuildSubviewsIfNeeded();
        UpdatePlacement();
        if (IView* parent = GetParent()) parent->BringChildViewToFront(this);
    }
    if (IsVisible() != show) {
        // The box can reach beyond the frame, so both areas are redrawn; the frame alone could
        // leave a strip of the box behind.
        if (IView* parent = GetParent()) parent->NeedsDisplayInRect(GetFrame().Union(GetBlockBoundsInParent()), true);
        SetVisible(show);
        NeedsDisplay(true);
    }
    // A segment stays checked while its popover is open.
    LayoutObjectView* button = GetButtonView();
    const auto* object = button ? dynamic_cast<const Quarn::ButtonLayoutObject*>(button->GetLayoutObject()) : nullptr;
    // Applies to segments only, and not in layout mode, where the button's state is left alone.
    if (object && object->IsSegment() && !IsLayoutModeWindow())
        if (const auto& behavior = button->GetBehavior()) behavior->SetState(Quarn::OVStyle::kChecked, show, button);
}

// The box is kept in the popover's own coordinates, so the frame's origin is added: a frame at
// (100, 50) with a box at (−10, −12) gives (90, 38). The size stays that of the box.
CoordRect PopoverLayoutObjectView::GetBlockBoundsInParent() {
    const CoordRect frame = GetFrame();
    const CoordRect box = GetBlockBounds();
    return {double(frame.x) + double(box.x), double(frame.y) + double(box.y), box.width, box.height};
}

// For a popover whose button is gone. It hides the view directly instead of going through
// ClosePopover, so the active object is not asked and cannot keep the popover open.
void PopoverLayoutObjectView::Dismiss() {
    if (IView* parent = GetParent()) parent->NeedsDisplayInRect(GetFrame().Union(GetBlockBoundsInParent()), true);
    SetVisible(false);
    // From here on IsOpen is false for this view, which is why the store is asked through
    // IsVisible below.
    mBeingClosed = true;
    mButtonView = 0;
    LayoutView* layoutView = GetEnclosingLayoutView();
    if (layoutView && layoutView->GetActivePopoverView() == this) layoutView->SetActivePopoverView(nullptr);
    // The open popover of a button that is gone closes: nothing is left to point at.
    if (Quarn::LayoutObjectStore* store = PopoverStoreOf(*this))
        if (const PopoverLayoutObject* popover = GetPopoverObject(); popover && popover->IsVisible(*store))
            store->SetActivePopover(Quarn::KTSerialKey<9>());
}

// Between the button's left and right sides the point's height decides, against the button's
// middle; beyond them only the side counts. For a button from x 100 to 200 and y 50 to 70, (150,
// 55) gives the top, (150, 65) the bottom, (90, 65) the left and (210, 55) the right.
int32_t PopoverLayoutObjectView::EdgeForDragPoint(const CoordRect& button, CoordPoint point) {
    const double x = point.x, y = point.y;
    if (x > double(button.x) && x < double(button.Right()))
        return double(button.y) + double(button.height) / 2 > y ? PopoverLayoutObject::kTop : PopoverLayoutObject::kBottom;
    return double(button.x) > x ? PopoverLayoutObject::kLeft : PopoverLayoutObject::kRight;
}

// Computes where the popover goes and stores the result for the other methods. The visible area,
// button, obstacles and resulting frame are all in the parent's coordinates; mixing in another
// view's would misplace the popover.
void PopoverLayoutObjectView::UpdatePlacement() {
    PopoverLayoutObject* popover = GetPopoverObject();
    IView* parent = GetParent();
    LayoutView* layoutView = GetEnclosingLayoutView();
    if (!popover || !parent || !layoutView) return;
    // Cleared only once everything needed is at hand, so a call that returned above leaves the
    // request standing for a later LayoutIfNeeded. Clearing it before the layout below also keeps
    // that from placing the popover again.
    mNeedsPlacement = false;
    const CoordRect visible =
        layoutView->GetBoundingRectOfRectInTermsOfView(layoutView->GetVisibleBounds(), parent);
    const CoordRect area = PopoverPlacement::InsetArea(visible);
    // Stays empty when the button's view cannot be found; AnchorRect then has to work from the
    // area and the edge.
    std::optional<CoordRect> button;
    if (LayoutObjectView* buttonView = GetButtonView())
        button = buttonView->GetBoundingRectOfRectInTermsOfView(buttonView->GetBounds(), parent);
    int32_t edge = popover->GetEdge();
    const CoordRect anchor = PopoverPlacement::AnchorRect(button, area, edge);
    // Views the platform draws itself (web viewers) would cover the popover.
    std::vector<CoordRect> obstacles;
    // Looks through the whole layout view for obstacles. Skipping a view skips all it holds, so
    // neither the popover's own contents nor anything inside a hidden view counts.
    std::vector<IView*> pending(layoutView->GetChildren().begin(), layoutView->GetChildren().end());
    while (!pending.empty()) {
        IView* view = pending.back();
        pending.pop_back();
        if (view == this || !view->IsVisible()) continue;
        for (IView* child : view->GetChildren()) pending.push_back(child);
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view); objectView && objectView->HostsNativeView())
            obstacles.push_back(view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), parent));
    }
    const CoordRect bounds = popover->GetBounds();
    const PopoverPlacement::Result placed =
        PopoverPlacement::Compute({bounds.width, bounds.height}, edge, anchor, area, obstacles);
    CoordRect frame, box;
    PopoverPlacement::SplitFrame(placed, frame, box);
    // The edge actually used may differ from the object's own, so the arrow and the image cache
    // read mEdge and not the object.
    mEdge = placed.edge;
    mNoArrow = placed.noArrow;
    mArrowPoint = placed.arrow;
    // Stored before SetFrame, so that ComputeFrameRect already answers with the new frame if it is
    // asked during the change.
    mPlacedFrame = frame;
    mBlockBounds = box;
    SetFrame(frame);
    // Read after SetFrame, since the contents and the title are sized from the new bounds.
    const CoordRect local = GetBounds();
    if (IView* contents = GetContentsView()) contents->SetFrame(local);
    if (IView* label = GetTitleLabel()) label->SetFrame({0, 0, local.width, kTitleHeight});
    // Centres the button on the popover's top-left corner: a size of 20 would run from −10 to 10
    // both ways.
    if (IView* close = GetCloseButton())
        close->SetFrame({-kCloseButtonSize / 2, -kCloseButtonSize / 2, kCloseButtonSize, kCloseButtonSize});
    RequestBlockLayout(true, true);
    // Calls the base's layout on purpose: this class's own LayoutIfNeeded is the one that leads
    // here.
    LayoutObjectView::LayoutIfNeeded(true);
    NeedsDisplay(true);
}

// Edge −1 stands for no arrow, both when the placement left none and before there is any
// placement.
PopoverArrowPlacement PopoverLayoutObjectView::GetArrowPlacement() {
    if (mNoArrow || !mPlacedFrame) return {-1, {}};
    return {mEdge, mArrowPoint};
}

CoordRect PopoverLayoutObjectView::GetBlockBounds() {
    return mPlacedFrame ? mBlockBounds : GetBlockRect();
}

// The box with its arrow and the close button hang out over the frame. Without them in the
// rectangle, their outer parts would be missed when the popover is redrawn.
CoordRect PopoverLayoutObjectView::GetDisplayRect() {
    CoordRect rect = LayoutObjectView::GetDisplayRect().Union(GetBlockBounds());
    if (IView* close = GetCloseButton(); close && close->IsVisible()) rect = rect.Union(close->GetFrame());
    return rect;
}

// The arrow lies outside the ordinary shape, so it is tested on its own once that has missed.
bool PopoverLayoutObjectView::HitTestObjectShape(CoordPoint point) {
    if (LayoutObjectView::HitTestObjectShape(point)) return true;
    return IsPointInPopoverArrow(point, *this);
}

// Once placed, the popover's frame is the computed one and no longer follows from the object's
// bounds. The unrotated rectangle has the same size with its origin at zero.
CoordRect PopoverLayoutObjectView::ComputeFrameRect(CoordRect* unrotated) {
    if (!mPlacedFrame) return LayoutObjectView::ComputeFrameRect(unrotated);
    if (unrotated) *unrotated = {0, 0, mPlacedFrame->width, mPlacedFrame->height};
    return *mPlacedFrame;
}

// Drops the frame and asks for a new one together. Until that comes, the frame and box are the
// base's and no arrow is reported.
void PopoverLayoutObjectView::ClearPlacement() {
    mPlacedFrame.reset();
    mNeedsPlacement = true;
}

// The old placement goes first; otherwise ComputeFrameRect would go on answering with the outdated
// frame during the base's sync. A hidden popover is not placed here but when it is next shown or
// laid out while visible.
void PopoverLayoutObjectView::SyncFrameWithObject() {
    ClearPlacement();
    LayoutObjectView::SyncFrameWithObject();
    if (IsVisible()) UpdatePlacement();
}

// Places before the base lays out, so that the layout works with the final frame. While hidden,
// the request simply stays pending.
void PopoverLayoutObjectView::LayoutIfNeeded(bool force) {
    if (mNeedsPlacement && IsVisible()) UpdatePlacement();
    LayoutObjectView::LayoutIfNeeded(force);
}

IView* PopoverLayoutObjectView::EnsureContentsView() {
    if (IView* contents = GetContentsView()) return contents;
    auto* contents = new PopoverContentsClipView(*this);
    // The base's AddChild puts the view directly under the popover, without the routing of this
    // class's own AddChild.
    LayoutObjectView::AddChild(contents);
    // Gives up the reference from `new`; from here the parent keeps the view alive, which the
    // lines below rely on.
    contents->Release();
    contents->SetFrame(GetBounds());
    mContents = contents->ID();
    return contents;
}

// Object views go into the contents view, so they are clipped and placed from the popover's top
// left. Anything else lies directly in the popover, and the title and then the close button are
// raised over it, the button ending on top.
void PopoverLayoutObjectView::AddChild(IView* child) {
    if (dynamic_cast<LayoutObjectView*>(child)) {
        EnsureContentsView()->AddChild(child);
        return;
    }
    LayoutObjectView::AddChild(child);
    for (IView* front : {GetTitleLabel(), GetCloseButton()})
        if (front && front != child) BringChildViewToFront(front);
}

CSSBlockView* PopoverLayoutObjectView::NewBlockView(Component component) {
    if (component == Quarn::OVStyle::kSelf) return new PopoverBlockView;
    return LayoutObjectView::NewBlockView(component);
}

// Can run more than once: the contents, title and button are each made only when missing. The
// close button is added after the title, so it lies above it where they overlap.
CSSBlockView* PopoverLayoutObjectView::BuildSubviews() {
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    EnsureContentsView();
    const PopoverLayoutObject* popover = GetPopoverObject();
    if (popover && popover->HasTitleBar() && !GetTitleLabel()) {
        auto* label = new PopoverLabelView(*this);
        LayoutObjectView::AddChild(label);
        label->Release();
        label->SetFrame({0, 0, GetBounds().width, kTitleHeight});
        mTitleLabel = label->ID();
    }
    if (IsLayoutModeWindow() && !GetCloseButton()) {
        auto* close = new PopoverCloseButtonView(*this);
        LayoutObjectView::AddChild(close);
        close->Release();
        close->SetFrame({-kCloseButtonSize / 2, -kCloseButtonSize / 2, kCloseButtonSize, kCloseButtonSize});
        mCloseButton = close->ID();
    }
    return inner;
}

void PopoverLayoutObjectView::BindToRow(bool select, bool buildNow, PartsView* partsView,
                                        PortalRowView* portalRowView) {
    // Starts hidden, so that a popover the store does not hold open never shows after binding. One
    // that is open is shown again below, with a fresh placement.
    SetVisible(false);
    LayoutObjectView::BindToRow(select, buildNow, partsView, portalRowView);
    if (!IsOpen()) return;
    if (LayoutView* layoutView = GetEnclosingLayoutView()) layoutView->SetActivePopoverView(this);
    AnimateVisibility(true);
}

void PopoverLayoutObjectView::Restyle() {
    LayoutObjectView::Restyle();
    if (IsOpen()) {
        if (LayoutView* layoutView = GetEnclosingLayoutView()) layoutView->SetActivePopoverView(this);
        // Being open is not enough here: the base's own rules on visibility can still keep the
        // view hidden.
        AnimateVisibility(ShouldBeVisible());
    } else {
        AnimateVisibility(false);
    }
}

// A request to show counts only while the popover is open; for a closed one it hides the view, so
// general calls that show objects cannot open it.
void PopoverLayoutObjectView::SetVisibleAndRedisplay(bool visible) {
    AnimateVisibility(visible && IsOpen());
}

bool PopoverLayoutObjectView::ShouldBeVisible() {
    return IsOpen() && LayoutObjectView::ShouldBeVisible();
}

bool PopoverLayoutObjectView::IsVisibleOrActive() {
    return IsOpen();
}

// With the selection tool in layout mode, a drag does not move the popover but picks the side of
// the button it lies on. Without a button, or with another tool, the base handles the drag.
bool PopoverLayoutObjectView::TrackDrag(CoordPoint start, CoordPoint current, uint64_t modifiers) {
    PopoverLayoutObject* popover = GetPopoverObject();
    DSDocWindow* window = GetWindow();
    LayoutObjectView* button = GetButtonView();
    constexpr int32_t kSelectionTool = 1;
    if (!popover || !window || !button || !IsLayoutModeWindow() || window->GetCurrentTool() != kSelectionTool)
        return LayoutObjectView::TrackDrag(start, current, modifiers);
    // Brought into this view's coordinates so that it can be compared with `current`.
    const CoordRect buttonRect = button->GetBoundingRectOfRectInTermsOfView(button->GetBounds(), this);
    const int32_t edge = EdgeForDragPoint(buttonRect, current);
    // Placing is costly, as it searches the whole layout view, so it is done only when the edge
    // changes and not at each mouse move.
    if (edge != popover->GetEdge()) {
        popover->SetEdge(edge);
        SyncFrameWithObject();
    }
    return true;
}

void PopoverLayoutObjectView::OnViewOrphanedFromTopLevelHierarchy() {
    LayoutObjectView::OnViewOrphanedFromTopLevelHierarchy();
    LayoutView* layoutView = GetEnclosingLayoutView();
    if (layoutView && layoutView->GetActivePopoverView() == this) layoutView->SetActivePopoverView(nullptr);
}

std::shared_ptr<IImageCacheEntryDelegate> PopoverLayoutObjectView::CreateImageCacheEntryDelegate() {
    if (!GetSelfBlockView()) return nullptr;
    auto delegate = std::make_shared<PopoverImageCacheEntryDelegate>(GetLayoutObject(), this);
    // A box casting its shadow through a view of its own is drawn afresh each time.
    return delegate->IsUsable() ? delegate : nullptr;
}

const Quarn::unistring& PopoverLayoutObjectView::BuildImageCacheKey() {
    // The box's arrow follows its placement: a picture is one side's and one arrow point's.
    std::string key = LayoutObjectView::BuildImageCacheKey().ToUTF8();
    // Edge −1 keeps pictures without an arrow apart from the rest. An arrow at (40, 0) on edge 1
    // adds " edge:1 arrow:40.000000,0.000000".
    key += " edge:" + std::to_string(mNoArrow ? -1 : mEdge) + " arrow:" + std::to_string(double(mArrowPoint.x)) +
           "," + std::to_string(double(mArrowPoint.y));
    // The method returns a reference, so the key is kept in a member; the next call overwrites it.
    mPlacedImageKey = Quarn::unistring::FromUTF8(key);
    return mPlacedImageKey;
}

std::string PopoverLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    return object ? object->GetText().ToUTF8() : std::string();
}

// Second attempt at an opening that a trigger's script put off. Time has passed since, so layout,
// object and view are all looked up again by key, and nothing happens if the window now shows
// another layout.
void OpenPopoverByViewActivation::PerformAction(Quarn::OVWindowModel& window) {
    if (!(window.GetLayoutKey() == mLayout)) return;
    Quarn::OVLayout* layout = window.GetLayout();
    const auto* popover =
        layout ? dynamic_cast<const PopoverLayoutObject*>(layout->GetObjectStore().Get(mPopover)) : nullptr;
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!popover || !active) return;
    // What the trigger's script left is its own to report: the popover just stays closed.
    if (active->OpenPopover(*popover, mRow).IsError()) return;
    auto* docWindow = dynamic_cast<DSDocWindow*>(&window);
    LayoutViewController* controller = docWindow ? docWindow->GetLayoutViewController() : nullptr;
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    if (!layoutView) return;
    // Popover views lie in the layout view itself, apart from their buttons.
    for (IView* child : layoutView->GetChildren()) {
        auto* popoverView = dynamic_cast<PopoverLayoutObjectView*>(child);
        // A view being closed can still carry the same object key, so it is passed over in favour
        // of one in use.
        if (!popoverView || popoverView->IsBeingClosed() || !(popoverView->GetLayoutObjectKey() == mPopover)) continue;
        layoutView->SetActivePopoverView(popoverView);
        popoverView->AnimateVisibility(true);
        return;
    }
}
