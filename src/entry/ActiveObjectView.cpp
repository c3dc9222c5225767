/*
 * Moves the field being edited out of its normal view and into a floating edit view, which a
 * shared text view fills with the field's text. SetActiveView is the centre: it tears down the
 * previous edit view, hides the new field's own view, picks a host to float in, then lays out,
 * fills and activates the text. Later geometry changes and text growth go back through the frame
 * methods, which resize the edit view and refresh the text inside it. Mouse events reach the hook
 * first, so the press that enters a field can be replayed into its new text view. AttachTo must
 * come before use, and Detach undoes it.
 */
#include "entry/ActiveObjectView.h"

#include "dbcore/DBCursor.h"
#include "entry/ActiveObject.h"
#include "entry/ClickRouting.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/IInteractiveTextLayoutObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <vector>

/// Paints the boundary of a field turned by a quarter, whose edit view floats
/// upright above it.
class FieldBoundaryView : public CVComposite {
public:
    // Keeps the ID instead of a pointer, so this view does not hold the field's view alive.
    // DrawView looks the ID up on each paint and draws nothing once that view is gone or has no
    // style box.
    explicit FieldBoundaryView(LayoutObjectView& activeView) : mActiveView(activeView.ID()) {}
    ViewID GetActiveViewID() const { return mActiveView; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect&) override {
        auto* view = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mActiveView));
        const StyleImagedBox* box =
            view ? view->GetStyleBox(GetBounds(), Quarn::OVStyle::kSelf, view->GetBlockState()) : nullptr;
        if (!box) return;
        // Only the border: the object's own view draws nothing while it is
        // edited, and the edit view brings its own background.
        CSSBoxRenderer renderer(&graphics, box);
        renderer.paintBackground = false;
        renderer.rectOverride = GetBounds();
        renderer.Paint();
    }

private:
    ViewID mActiveView{0};
};

namespace {

// Matches just the exact values 900 and 2700. A half turn of 1800, or a quarter turn written as
// -900, gives false, so no boundary view is made for it.
bool IsQuarterTurn(int32_t rotation) {
    return rotation == 900 || rotation == 2700;
}

/// Shown when the view and every layout-object view above it are visible.
bool IsLayoutObjectViewShown(IView* view) {
    // A null view counts as not shown. Hidden views of other kinds on the way up are passed over,
    // since the test is made for layout-object views alone. SetActiveView must ask this before it
    // hides the field's own view, or the answer would be false for each field.
    if (!view) return false;
    for (IView* up = view; up; up = up->GetOwnerOrParent()) {
        if (dynamic_cast<LayoutObjectView*>(up) && !up->IsVisible()) return false;
    }
    return true;
}

/// The first scroll view below a view, nearer levels first.
ScrollView* FindContentScrollView(const IView& view) {
    // Direct children are tested before the search goes deeper. After that the first child's whole
    // subtree is searched before the second child's. The view itself is not tested.
    for (IView* child : view.GetChildren())
        if (auto* scroll = dynamic_cast<ScrollView*>(child)) return scroll;
    for (IView* child : view.GetChildren())
        if (ScrollView* scroll = FindContentScrollView(*child)) return scroll;
    return nullptr;
}

ScrollView* FindAncestorScrollView(IView* view) {
    for (IView* up = view; up; up = up->GetParent())
        if (auto* scroll = dynamic_cast<ScrollView*>(up)) return scroll;
    return nullptr;
}

PartsView* FindParentPartsView(IView* view) {
    for (IView* up = view; up; up = up->GetParent())
        if (auto* parts = dynamic_cast<PartsView*>(up)) return parts;
    return nullptr;
}

/// Every view below and including `view` that hosts a native view, in tree order.
void CollectNativeViewHosts(IView* view, std::vector<LayoutObjectView*>& hosts, bool stopAtHost) {
    // The view must not be null, because its children are read without a test. With stopAtHost
    // set, a host nested inside another host is left out and the outer one stands for both.
    auto* objectView = dynamic_cast<LayoutObjectView*>(view);
    const bool host = objectView && objectView->HostsNativeView();
    if (host) hosts.push_back(objectView);
    if (host && stopAtHost) return;
    for (IView* child : view->GetChildren())
        CollectNativeViewHosts(child, hosts, stopAtHost);
}

} // namespace

ActiveObjectView::ActiveObjectView(DSDocWindow& window, ProActiveObjectHandler& handler)
    : mWindow(window), mHandler(handler), mHook(std::make_unique<ActiveObjectEventHook>()) {
    // The text view is created once and reused for each field entered; SetActiveView moves it into
    // the current edit view and DropPrevious takes it out again. This object keeps its own
    // reference until the destructor, so removing the text view from a parent does not end it. The
    // whole view stays hidden until a field becomes active.
    mTextView = new ActiveTextView;
    mTextView->Init(*this, GetSharedControlViewFactory());
    mTextView->SetTextDelegate(this);
    SetVisible(false);
}

DSDocWindow& ActiveObjectView::GetHostWindow() const {
    return mWindow;
}

ActiveObjectView::~ActiveObjectView() {
    // Observation of the layout view ends first, so no notification can arrive while the rest is
    // released. The two releases that follow match the retain made in SetActiveView and the
    // creation of the text view in the constructor.
    SetLayoutView(nullptr);
    if (mActiveView) mActiveView->Release();
    if (mTextView) mTextView->Release();
}

void ActiveObjectView::SetTextDelegate(IActiveTextViewDelegate* delegate) {
    mDelegate = delegate;
    if (mTextView) mTextView->SetInputDelegate(delegate);
}

void ActiveObjectView::AttachTo(IView* layoutView, IActiveTextViewDelegate* delegate) {
    SetTextDelegate(delegate);
    // A null layout view still stores the delegate and ends observation of the former layout view,
    // but this view then joins neither the view tree nor the event hook chain.
    SetLayoutView(dynamic_cast<LayoutView*>(layoutView));
    if (!layoutView) return;
    layoutView->AddChild(this);
    // Pushed after the layout view's own hook, so it sees the events first.
    PushOntoEventHookChain();
}

void ActiveObjectView::Detach() {
    // Leaving the hook chain comes first, so no event is routed while the parts are taken down.
    // The active view is dropped without notice, so its behavior gets no DropFocusState and the
    // view no OnLeaveActive. Leaving the parent comes last, since DropPrevious still works on this
    // view's children and display.
    RemoveFromEventHookChain();
    SetTextDelegate(nullptr);
    SetActiveView(nullptr, nullptr, false);
    // The text views hold the active object's text, which may go first.
    if (mTextView) mTextView->ReleaseTextViews();
    SetLayoutView(nullptr);
    if (GetParent()) RemoveFromParent();
}

bool ActiveObjectView::OnHookedEvent(const ViewEvent& event) {
    // The event arrives in this view's coordinates.
    TrackPress(event);
    // TrackPress has run by now, so the press point is already recorded when routing leads to a
    // field being entered. The result of Route is inverted for the caller.
    WindowEventHookContext context(mWindow, *this, *this);
    return !mHook->Route(context, event);
}

void ActiveObjectView::OnMessage(void* data, uint64_t message, int64_t argument, bool flag) {
    if (message != kShowWindowMenuMessage) return CVComposite::OnMessage(data, message, argument, flag);
    // The point travels packed in one 64-bit argument, x in the upper half and y in the lower.
    // Each half is cast to a signed 32-bit value first, so negative coordinates survive:
    // 0xFFFFFFFB0000000A unpacks to x = -5 and y = 10.
    const Quarn::CoordPoint point{double(int32_t(uint64_t(argument) >> 32)), double(int32_t(argument & 0xFFFFFFFF))};
    // Only while the window still stands beside its fields, with nothing entered since.
    const int32_t mode = mWindow.GetUserMode();
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode) return;
    if (const DSActiveObjectBase* active = mWindow.GetActiveObject(); active && active->IsActive()) return;
    mWindow.ShowContextMenuAt(point, -1);
}

void ActiveObjectView::SetLayoutView(LayoutView* layoutView) {
    // Setting the same layout view again must change nothing, or this object would be removed and
    // added again as its observer. Passing null just ends the observation.
    if (layoutView == mLayoutView) return;
    if (mLayoutView) mLayoutView->RemoveObserver(*this);
    mLayoutView = layoutView;
    if (mLayoutView) mLayoutView->AddObserver(*this);
}

void ActiveObjectView::HandleNotification(Quarn::NotificationSubject& subject, int32_t, const void*) {
    // The notification code is not examined: whatever the layout view reports makes this view let
    // go of the active view, without telling that view it was left.
    if (dynamic_cast<LayoutView*>(&subject)) SetActiveView(nullptr, nullptr, false);
}

void ActiveObjectView::OnObservedViewGeometryChange(IView* view) {
    // SetActiveView starts this observation for the field's own view, so the floating edit view
    // follows when the field moves or is resized. Changes are ignored while no edit view exists.
    if (view && view == mActiveView && mEditView) (void)LayoutActiveFrame(false);
}

IView* ActiveObjectView::GetBoundaryView() const {
    return mBoundaryView ? IView::ViewByIDIfExists(mBoundaryView) : nullptr;
}

void ActiveObjectView::RemoveBoundaryView() {
    if (IView* boundary = GetBoundaryView()) boundary->RemoveFromParent();
    mBoundaryView = 0;
}

void ActiveObjectView::ReleaseTextKeyboard() {
    if (mTextView && mWindow.IsFrontWindow()) mTextView->SetActive(false);
}

void ActiveObjectView::DropPrevious(LayoutObjectView* previous, const ViewEvent* event, bool notifyPrevious) {
    // The caller must keep the previous view retained for the whole call, as this pointer into it
    // is used to the end. Notices go out first, while the edit view and its text are still in
    // place, so the behavior and the view can still work with them.
    LayoutObjectBehavior* behavior = previous->GetBehavior().get();
    if (notifyPrevious) {
        if (behavior) behavior->DropFocusState(event);
        previous->OnLeaveActive();
    }
    SetVisible(false);
    NeedsDisplay(true);
    ReleaseTextKeyboard();
    if (mTextView) {
        // The text views are made again for the next text entered.
        mTextView->ReleaseTextViews();
        // The text view sits inside the edit view, so it is taken out before the edit view is
        // removed below, ready to be placed in the next one.
        mTextView->RemoveFromParent();
    }
    mForwardingPress = false;
    // Each removal shortens the child list, so the loop takes the last child until none is left
    // instead of walking the list while it changes.
    while (!GetChildren().empty())
        GetChildren().back()->RemoveFromParent();
    mEditView = nullptr;
    if (behavior) {
        const Quarn::LayoutObject* object = previous->GetLayoutObject();
        LayoutObjectRenderProxyManager* manager = previous->GetRenderProxyManager();
        // A hide condition may give another result once the field is left, so its visibility is
        // worked out again for this record and portal row. This waits until the edit view is gone
        // and comes before the behavior forgets its interactive view.
        if (behavior->WantsVisibilityRefresh() && object && object->HasHideCondition() && manager)
            manager->RefreshObjectVisibilityInRow(object->GetKey(), previous->GetRecordKey(),
                                                  &previous->GetPortalRowKey());
        behavior->SetInteractiveView(nullptr);
    }
    RemoveBoundaryView();
}

void ActiveObjectView::SetActiveView(LayoutObjectView* view, const ViewEvent* event, bool notifyPrevious) {
    // Nothing happens when the view is already active or itself belongs to the active object, such
    // as the edit view, which must not be edited through a second edit view.
    if (view == mActiveView || (view && view->BelongsToActiveObject(false))) return;
    // The view left stays alive until this step is done with it.
    LayoutObjectView* previous = mActiveView;
    // The new view is retained before the old one is released at the end. The member changes
    // before DropPrevious runs, so code called from there already sees the new active view, or
    // null.
    Viewkit::RetainView(view);
    mActiveView = view;
    if (previous) BaseViewGeometry::StopObservingGeometryChanges(previous, this);
    if (previous) DropPrevious(previous, event, notifyPrevious);

    if (view) {
        // The edit view is made with the scroll bar the active object wants.
        const bool savedScrollBar = view->HasVerticalScrollBarFlag();
        auto* active = dynamic_cast<ActiveObject*>(mWindow.Quarn::OVWindowModel::GetActiveObject());
        view->SetVerticalScrollBarFlag(active && active->WantsVerticalScrollbar());
        mEditView = view->GetEditView();
        if (LayoutObjectView* edit = mEditView) {
            IView* host = FindHostView(*view);
            const bool shown = IsLayoutObjectViewShown(view);
            view->SetVisible(false);
            view->NeedsDisplay(true);
            const Quarn::LayoutObject* object = view->GetLayoutObject();
            // The edit view floats upright, so it does not cover the outline of a field turned by
            // a quarter. The boundary takes the field's own parent and frame, and so paints the
            // border where the hidden field stood.
            if (object && IsQuarterTurn(object->GetRotation()) && view->GetParent()) {
                auto* boundary = new FieldBoundaryView(*view);
                Viewkit::AutoReleaseView(boundary);
                view->GetParent()->AddChild(boundary);
                boundary->SetFrame(view->GetFrame());
                mBoundaryView = boundary->ID();
            }
            if (host) {
                // This view moves to the new host before layout, because LayoutActiveFrame
                // computes the frame in the host's coordinates. Being brought to the front keeps
                // the edit view above its siblings.
                host->AddChild(this);
                host->BringChildViewToFront(this);
            }
            if (LayoutObjectBehavior* behavior = edit->GetBehavior().get())
                behavior->SetInteractiveView(edit);
            view->SetVerticalScrollBarFlag(savedScrollBar);
            AddChild(edit);
            edit->PrepareSubviewsForEditing(0, 1, edit->GetPartsView(), 0);
            LayoutActiveFrame(true);
            if (IsEditingInteractiveText()) {
                // The cast needs no null test, as IsEditingInteractiveText has just made the same
                // cast on the same view with success. The edit view's own text view is then
                // replaced: its text object goes to the shared text view, which takes its place in
                // the text block, or directly in the edit view if there is no such block.
                auto* interactive = dynamic_cast<IInteractiveTextLayoutObjectView*>(edit);
                IView* ownText = interactive->GetTextView();
                if (mTextView) mTextView->SetTextObject(ownText);
                if (ownText) ownText->RemoveFromParent();
                interactive->SetTextViewInCharge(false);
                if (mTextView) {
                    mTextView->Reset();
                    auto* ownTextView = dynamic_cast<ITextView*>(ownText);
                    mTextView->SetScrollerHost(ownTextView ? ownTextView->GetScrollerHost() : nullptr);
                    if (CSSBlockView* textHost = interactive->GetTextBlockView())
                        textHost->AddFillingSubview(mTextView);
                    else
                        edit->AddChild(mTextView);
                }
                // The edit view is laid out before the text is refreshed, because the refresh
                // measures the text area from it. The text is activated last, when it has its
                // content and size.
                edit->FinishEntryLayout(false);
                RefreshActiveText(true);
                ActivateText(event && event->IsMouse());
            } else {
                edit->FinishEntryLayout(false);
            }
            // Uses the visibility found before the field's own view was hidden. A field that was
            // not shown stays hidden here too, unless the view asks to be shown when active.
            SetVisible(shown || view->ShowsWhenActive(true));
            NeedsDisplay(true);
            // Observation begins after the setup, so hiding and laying out the field above does
            // not set off another layout through the geometry callback.
            BaseViewGeometry::ObserveGeometryChanges(view, this);
        } else {
            view->SetVerticalScrollBarFlag(savedScrollBar);
            // Without an edit view there is nothing to float, so this view goes back to the layout
            // view and stays hidden, still in the tree for the next field.
            if (mLayoutView && GetParent() != mLayoutView) mLayoutView->AddChild(this);
            SetVisible(false);
        }
        // An earlier RevealActiveView found nothing visible to scroll to and left its request
        // here. It is carried out now that a view is set, with the same force.
        if (mPendingReveal != kNoReveal) RevealActiveView(mPendingReveal == kForcedRevealWhenSet);
    }
    if (previous) previous->Release();
    if (auto* active = dynamic_cast<DSActiveObjectBase*>(mWindow.Quarn::OVWindowModel::GetActiveObject()))
        active->OnViewAttached();
}

void ActiveObjectView::DetachActiveView() {
    // The ID is read before the view is let go, since SetActiveView may drop the last reference.
    // Looking it up afterwards gives null if the view is gone or orphaned, and the loop that
    // clears the flag up the chain then does nothing.
    const ViewID id = mActiveView ? mActiveView->ID() : 0;
    SetActiveView(nullptr, nullptr, true);
    auto* left = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(id));
    for (IView* up = left; up; up = up->GetOwnerOrParent())
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(up)) objectView->SetHoldsActiveObject(false);
}

bool ActiveObjectView::IsEditingInteractiveText() const {
    if (!mEditView || !mEditView->GetLayoutObject()) return false;
    auto* interactive = dynamic_cast<IInteractiveTextLayoutObjectView*>(mEditView);
    return interactive && interactive->IsInteractiveTextEnabled();
}

IView* ActiveObjectView::FindHostView(LayoutObjectView& view) const {
    const bool layoutMode = mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    PopoverLayoutObjectView* popover = FindEnclosingPopoverView(&view);
    PortalLayoutObjectView* portal = FindEnclosingPortalView(&view);
    // The nearer container wins. If a field is in a popover and both lie in the same portal, or in
    // none, the popover hosts it. If the portal lies inside the popover, the popover's enclosing
    // portal differs from the field's, so this test fails and the portal's scrolled contents host
    // it below. Layout mode ignores portals as hosts. The result can be null when no container is
    // found.
    if (popover && (layoutMode || !portal || portal == FindEnclosingPortalView(popover))) {
        ScrollView* scroll = popover->GetScrollView();
        if (IView* contents = scroll ? scroll->GetDocumentView() : nullptr) return contents;
        return popover;
    }
    if (portal && !layoutMode && (!popover || FindEnclosingPopoverView(portal) == popover)) {
        if (ScrollView* scroll = FindContentScrollView(*portal))
            if (IView* document = scroll->GetDocumentView()) return document;
    }
    if (LayoutView* layoutView = FindEnclosingLayoutView(&view)) return layoutView;
    return FindParentPartsView(&view);
}

Quarn::CoordRect ActiveObjectView::LayoutActiveFrame(bool force) {
    if (!mActiveView) return {};
    IView* host = FindHostView(*mActiveView);
    // An empty rectangle is returned, and nothing is moved, when the field is not in its host's
    // tree, because converting coordinates between them would have no meaning.
    if (!host || !mActiveView->IsDescendantOf(host)) return {};
    Quarn::CoordRect rect = mActiveView->GetFrame();
    if (LayoutObjectBehavior* behavior = mActiveView->GetBehavior().get()) {
        const Quarn::CoordRect active = behavior->GetActiveFrameRect();
        if (!active.IsEmpty()) {
            // The behavior supplies the size alone; the position stays that of the field's frame.
            // An empty rectangle from it leaves the frame's own size in use.
            rect.width = active.width;
            rect.height = active.height;
        }
    }
    if (IView* superview = mActiveView->GetParent())
        rect = superview->GetBoundingRectOfRectInTermsOfView(rect, host);
    // The first layout after entry is forced and just places the frame. Later ones, while text is
    // edited, also let a rotated field widen the scrolled document.
    if (force || !IsEditingInteractiveText())
        SetActiveFrame(rect);
    else
        ApplyActiveFrame(rect);
    if (IView* boundary = GetBoundaryView()) boundary->SetFrame(mActiveView->GetFrame());
    return rect;
}

void ActiveObjectView::SetActiveFrame(const Quarn::CoordRect& rect) {
    SetFrame(rect);
    if (!mEditView) return;
    // The same rectangle is needed in two spaces. A rect of {40, 60, 200, 30} places this view in
    // its parent, while the edit view fills it at {0, 0, 200, 30}; SetInPlaceRect still receives
    // the parent's version.
    const Quarn::CoordRect inside{0, 0, rect.width, rect.height};
    mEditView->SetFrame(inside);
    mEditView->SetInPlaceRect(rect);
    mEditView->FinishEntryLayout(true);
    RefreshActiveText(false);
}

void ActiveObjectView::RefreshActiveText(bool reinit) {
    if (!mTextView || !mEditView || !mTextView->IsDescendantOf(mEditView) || !IsEditingInteractiveText())
        return;
    // RefreshText can report a new text height, which leads through OnTextHeightChanged and
    // SetActiveFrame back into this method. The nested call just leaves a note, and the outer loop
    // does the work.
    if (mRefreshingText) {
        // The text grew the frame while it was laid out: once more, at the new size.
        mRefreshAgain = true;
        return;
    }
    mRefreshingText = true;
    // Two passes at most: one at the current size and one more if the text changed the frame. A
    // further request in the second pass is dropped, so text and frame cannot chase each other
    // without end. Reinitialising is limited to the first pass, so the second does not repeat it.
    for (int pass = 0; pass < 2; ++pass) {
        mRefreshAgain = false;
        if (IView* parent = mTextView->GetParent()) mTextView->SetFrame(parent->GetBounds());
        Quarn::CoordRect frame = mTextView->GetBounds();
        if (auto* field = dynamic_cast<FieldTextView*>(mEditView)) {
            const Quarn::CoordRect text = field->GetTextFrame();
            if (!text.IsEmpty()) frame = field->GetBoundingRectOfRectInTermsOfView(text, mTextView);
        }
        mTextView->RefreshText(reinit && pass == 0, frame);
        if (!mRefreshAgain) break;
    }
    mRefreshingText = false;
}

void ActiveObjectView::ApplyActiveFrame(const Quarn::CoordRect& rect) {
    SetActiveFrame(rect);
    const Quarn::LayoutObject* object = mActiveView ? mActiveView->GetLayoutObject() : nullptr;
    ScrollView* scroll = FindAncestorScrollView(GetParent());
    if (scroll && object && object->GetRotation() != 0)
        scroll->SetDocumentBounds(GetActiveFrameDocumentBounds(*scroll));
}

Quarn::CoordRect ActiveObjectView::GetActiveFrameDocumentBounds(const ScrollView& scrollView) const {
    Quarn::CoordRect bounds = scrollView.GetDocumentBounds();
    const Quarn::LayoutObject* object = mActiveView ? mActiveView->GetLayoutObject() : nullptr;
    IView* document = scrollView.GetDocumentView();
    if (!object || !mEditView || !document) return bounds;
    LayoutObjectBehavior* behavior = mActiveView->GetBehavior().get();
    const Quarn::OVLayout* layout = GetWindow().GetLayout();
    // The size comes from the behavior if there is one, else from the layout's autoresized bounds,
    // else from the object itself. The origin is then set to zero because the rectangle is read in
    // the edit view's own coordinates before it is converted to the document's.
    Quarn::CoordRect upright = behavior ? behavior->GetUnrotatedBounds()
                               : layout ? layout->GetAutoresizedBounds(*object)
                                        : object->GetBounds();
    upright.x = 0;
    upright.y = 0;
    upright = mEditView->GetBoundingRectOfRectInTermsOfView(upright, document);
    // The document can grow here but not shrink. With bounds starting at x = 0 and 500 wide, an
    // upright field ending at 620 widens them to 620, while one ending at 300 leaves 500.
    bounds.width = std::max<double>(bounds.width, upright.Right() - bounds.x);
    bounds.height = std::max<double>(bounds.height, upright.Bottom() - bounds.y);
    return bounds;
}

void ActiveObjectView::RevealActiveView(bool force) {
    // Scrolling can change views and lead back here, so a nested call returns at once.
    if (mRevealing) return;
    mRevealing = true;
    IView* target = nullptr;
    if (mEditView && mEditView->IsVisible())
        target = mEditView;
    else if (mActiveView && mActiveView->IsVisible())
        target = mActiveView;
    // A row of a portal is brought into the portal's sight first, and the
    // portal into the window's, wherever the row showed before.
    const Quarn::ActiveObjectBase* active = mWindow.Quarn::OVWindowModel::GetActiveObject();
    LayoutObjectRenderProxyManager* manager = mWindow.GetRenderProxyManager();
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    // Done before the scrolling below, because moving the portal to another row changes where the
    // target lies in the window.
    if (active && manager && cursor && !(active->GetPortalObjKey() == Quarn::LayoutObject::kNoObjectKey))
        manager->RevealActivePortalRow(active->GetPortalObjKey(), cursor->GetRowKey());
    if (target) {
        // Without force, a view of which some part can be seen stays where it is; just one wholly
        // out of sight is scrolled.
        if (force || target->GetVisibleBounds().IsEmpty())
            target->ScrollRectToVisible(target->GetBounds(), true);
        mPendingReveal = kNoReveal;
    } else {
        // Nothing is visible yet, so the request is kept, with its force, for SetActiveView to
        // carry out once a view is set.
        mPendingReveal = force ? kForcedRevealWhenSet : kRevealWhenSet;
    }
    mRevealing = false;
}

void ActiveObjectView::ActivateText(bool click) {
    if (!mTextView) return;
    mTextView->Activate(click);
    // A saved scroll position is used for one activation and then cleared, so the next field
    // entered does not start at it. It is applied after activation, so it has the last word on the
    // position.
    if (mSavedTextScroll == kNoSavedScroll) return;
    mTextView->ScrollTo(mSavedTextScroll);
    mSavedTextScroll = kNoSavedScroll;
}

Quarn::CoordRect ActiveObjectView::GrowWidth(const Quarn::CoordRect& frame, Quarn::Coord neededWidth,
                                             int32_t alignment) {
    const double needed = std::ceil(static_cast<double>(neededWidth));
    // Differences up to the threshold are ignored, so rounding does not cause endless small
    // resizes. A larger difference counts both ways, so the width can shrink as well.
    if (std::fabs(needed - frame.width) <= kGrowthThreshold) return frame;
    Quarn::CoordRect grown = frame;
    grown.width = needed;
    const double growth = needed - frame.width;
    // The edge named by the alignment stays in place. A frame at x = 100, 80 wide, that needs
    // 100.4 becomes 101 wide, 21 more: centred it moves to 89.5, right-aligned to 79, otherwise it
    // stays at 100. Past the left edge, x is held at 0 and the full width is kept, so the frame
    // extends further right.
    if (alignment == kCenterAlignment) grown.x = frame.x - growth / 2;
    if (alignment == kRightAlignment) grown.x = frame.x - growth;
    if (grown.x < 0) grown.x = 0;
    return grown;
}

Quarn::CoordRect ActiveObjectView::GrowHeight(const Quarn::CoordRect& frame, Quarn::Coord neededHeight,
                                              const HeightLimits& limits) {
    const double needed = std::ceil(static_cast<double>(neededHeight));
    if (std::fabs(needed - frame.height) <= kGrowthThreshold) return frame;
    Quarn::CoordRect grown = frame;
    grown.height = needed;
    // The limits are applied in turn, each as a bottom edge minus the top. With y = 100, a needed
    // height of 90, a minimum of 20, a host bottom of 170, a native view at 150 and a portal
    // bottom of 140, the height goes 90, 70, 50, 40. The minimum is applied again at the end, so
    // it wins over a limit that would leave less.
    grown.height = std::min<double>(grown.height, limits.hostBottom - grown.y);
    grown.height = std::max<double>(grown.height, limits.minHeight);
    if (grown.height > limits.minHeight) {
        const double ownBottom = frame.y + limits.minHeight;
        // A native view that starts above the field's own bottom edge is no limit, as the field
        // overlaps it already without growing.
        if (limits.nativeViewTop >= ownBottom)
            grown.height = std::max<double>(limits.minHeight,
                                            std::min<double>(grown.height, limits.nativeViewTop - grown.y));
    }
    grown.height =
        std::max<double>(limits.minHeight, std::min<double>(grown.height, limits.portalBottom - grown.y));
    return grown;
}

Quarn::Coord ActiveObjectView::GetTextInsets(bool vertical) const {
    // The edit view must exist; the callers make sure of it through IsEditingInteractiveText.
    const Quarn::CoordRect block = mEditView->GetBlockRect();
    if (mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode) {
        // The text's own size is what the text view shows now.
        const Quarn::CoordRect text = mTextView ? mTextView->GetFrame() : block;
        const double inset = vertical ? block.height - text.height : block.width - text.width;
        // Text larger than its block would give a negative inset, so a fixed 2 is used instead.
        return inset < 0 ? 2 : inset;
    }
    // In the other modes the inset is what the focus style takes up around the content, the
    // difference between the outer and content rectangles. Without a style box it is 0.
    const StyleImagedBox* box = mEditView->GetStyleBox(block, Quarn::OVStyle::kSelf, Quarn::OVStyle::kFocus);
    if (!box) return 0;
    return vertical ? box->rect.height - box->contentRect.height : box->rect.width - box->contentRect.width;
}

ActiveObjectView::HeightLimits ActiveObjectView::ComputeHeightLimits(const Quarn::CoordRect& frame) const {
    HeightLimits limits;
    IView* superview = GetParent();
    IView* host = FindHostView(*mActiveView);
    if (host)
        limits.hostBottom = host->GetBoundingRectOfRectInTermsOfView(host->GetBounds(), superview).Bottom();
    if (mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode) return limits;

    const Quarn::CoordRect own =
        mActiveView->GetParent()
            ? mActiveView->GetParent()->GetBoundingRectOfRectInTermsOfView(mActiveView->GetFrame(), superview)
            : frame;
    // The field's own height is the floor, so an edit view with little text does not become
    // shorter than the field it covers.
    limits.minHeight = own.height;
    const double ownBottom = frame.y + own.height;
    std::vector<LayoutObjectView*> hosts;
    if (host) CollectNativeViewHosts(host, hosts, true);
    for (LayoutObjectView* native : hosts) {
        // Native views inside the edit view grow with it and must not block it. Those out of
        // sight, or starting above the field's bottom edge, are skipped too.
        if (mEditView && native->IsDescendantOf(mEditView)) continue;
        if (native->GetVisibleBounds().IsEmpty()) continue;
        const Quarn::CoordRect placed =
            native->GetBoundingRectOfRectInTermsOfView(native->GetBounds(), superview);
        if (placed.y < ownBottom) continue;
        // A column as wide as the frame, reaching from its top down to the largest coordinate. A
        // native view beside it sets no limit: a frame from x = 10 to 110 ignores one that starts
        // at x = 200. Of those in the column, the highest one counts.
        const Quarn::CoordRect reach{frame.x, frame.y, frame.width, Quarn::Coord::kMaximum - frame.y};
        if (!placed.DoesIntersect(reach)) continue;
        limits.nativeViewTop = std::min<double>(limits.nativeViewTop, placed.y);
    }
    PortalLayoutObjectView* portal = FindEnclosingPortalView(mActiveView);
    const Quarn::LayoutObject* portalObject = portal ? portal->GetLayoutObject() : nullptr;
    if (portalObject && !portalObject->HasFlag(kPortalGrowthOptionFlag)) {
        PopoverLayoutObjectView* popover = FindEnclosingPopoverView(mActiveView);
        LayoutObjectView* button = popover ? popover->GetButtonView() : nullptr;
        // A popover opened from a button inside the portal floats over it, so the portal's edge is
        // not taken as a limit for its fields here. Otherwise the limit is the bottom of the
        // portal's scroll view, or of the portal itself if it has none.
        if (!button || !button->IsDescendantOf(portal)) {
            ScrollView* scroll = FindContentScrollView(*portal);
            IView* contents = scroll ? static_cast<IView*>(scroll) : portal;
            limits.portalBottom =
                contents->GetBoundingRectOfRectInTermsOfView(contents->GetBounds(), superview).Bottom();
        }
    }
    // A field of a portal row never grows over the rows below it: its text
    // stays within its own row, whatever the portal lets fields grow by.
    if (PortalRowView* row = portal ? FindEnclosingPortalRowView(mActiveView) : nullptr)
        limits.portalBottom = std::min<double>(
            limits.portalBottom, row->GetBoundingRectOfRectInTermsOfView(row->GetBounds(), superview).Bottom());
    return limits;
}

Quarn::Coord ActiveObjectView::OnTextHeightChanged(Quarn::Coord contentHeight) {
    if (!GetParent() || !IsEditingInteractiveText() || !mActiveView) return 0;
    const Quarn::CoordRect frame =
        mEditView->GetBoundingRectOfRectInTermsOfView(mEditView->GetBlockRect(), GetParent());
    // The text reports its content alone, so the insets are added before rounding up: 41.2 of text
    // and 6 of insets need 48. The returned value is the height really granted after the limits,
    // which may be less, or 0 when no text is being edited.
    const double needed = std::ceil(static_cast<double>(contentHeight) + GetTextInsets(true));
    const Quarn::CoordRect grown = GrowHeight(frame, needed, ComputeHeightLimits(frame));
    if (grown == frame) return frame.height;
    ApplyActiveFrame(grown);
    return grown.height;
}

Quarn::Coord ActiveObjectView::OnTextWidthChanged(Quarn::Coord contentWidth, int32_t alignment) {
    if (!GetParent() || !IsEditingInteractiveText() || !mActiveView) return 0;
    const Quarn::CoordRect frame =
        mEditView->GetBoundingRectOfRectInTermsOfView(mEditView->GetBlockRect(), GetParent());
    const double needed = std::ceil(static_cast<double>(contentWidth) + GetTextInsets(false));
    const Quarn::CoordRect grown = GrowWidth(frame, needed, alignment);
    if (grown == frame) return frame.width;
    ApplyActiveFrame(grown);
    return grown.width;
}

// The text being edited ------------------------------------------------------------------

bool ActiveObjectView::AcceptTextClick() {
    auto* active = dynamic_cast<DSActiveObjectBase*>(mWindow.Quarn::OVWindowModel::GetActiveObject());
    if (!active || !active->IsActive()) return false;
    const int32_t kind = active->GetKind();
    // A container takes the click just when its active object has text of its own; the text and
    // portal row kinds do so without that test. The active object still has the final say through
    // AcceptClickInText.
    const bool editing = kind == Quarn::ActiveObjectBase::kTextKind ||
                         kind == Quarn::ActiveObjectBase::kPortalRowKind ||
                         (kind == Quarn::ActiveObjectBase::kContainerKind && active->HasActiveText());
    return editing && active->AcceptClickInText(mEntering);
}

Quarn::Coord ActiveObjectView::TextHeightChanged(Quarn::Coord height) {
    return OnTextHeightChanged(height);
}

Quarn::Coord ActiveObjectView::TextWidthChanged(Quarn::Coord, int32_t) {
    // Both arguments are ignored and the current block width is reported, so this callback does
    // not resize the frame, unlike the one for height.
    return mEditView && IsEditingInteractiveText() ? mEditView->GetBlockRect().width : Quarn::Coord(0);
}

IView* ActiveObjectView::GetRowView() {
    return mActiveView ? mActiveView->GetPartsView() : nullptr;
}

void ActiveObjectView::GetBackgroundColor(igColor& color) {
    // The edit view's boxes draw the field's background under the text.
    color = {1, 1, 1, 0};
}

bool ActiveObjectView::ShouldHandleMouseEvent(const ViewEvent* event) {
    // The answer is worked out on a press, or when no event is given, and kept. The drags and the
    // release that follow reuse it, so one gesture is not accepted in part.
    if (!event || event->kind == ViewEvent::Kind::MouseDown) mTextClickAccepted = AcceptTextClick();
    return mTextClickAccepted;
}

void ActiveObjectView::OnTextSelectionChanged() {
    auto* active = dynamic_cast<ActiveObject*>(mWindow.Quarn::OVWindowModel::GetActiveObject());
    const XInteractiveText* text = mTextView ? mTextView->GetActiveText() : nullptr;
    // A change in text that is not the active object's is ignored, as the text view may still show
    // another text while fields are being switched.
    if (!active || !text || active->GetInteractiveText() != text) return;
    if (mTextView) mTextView->UpdatePlaceholderVisibility();
    const auto start = static_cast<int32_t>(text->GetSelectionStart());
    const auto end = static_cast<int32_t>(text->GetSelectionEnd());
    // An unchanged selection stops here, so setting the selection from the active object does not
    // send the same values back to it.
    if (start == active->GetSelectionStart() && end == active->GetSelectionEnd()) return;
    (void)active->DoSetSelection(start, end);
}

void ActiveObjectView::TrackPress(const ViewEvent& event) {
    switch (event.kind) {
    case ViewEvent::Kind::MouseDown:
        mPressSeen = true;
        // Stored relative to no view instead of this one, because SetActiveView may move this view
        // to another host before the point is used again.
        mPressPoint = ConvertPointToView(event.location, nullptr);
        mForwardingPress = false;
        return;
    case ViewEvent::Kind::MouseDrag:
    case ViewEvent::Kind::MouseUp:
        break;
    default:
        return;
    }
    const bool up = event.kind == ViewEvent::Kind::MouseUp;
    // Both flags are cleared before the test for an editing view, so a release ends the press even
    // when no text view is left to receive it.
    if (up) mPressSeen = false;
    if (!mForwardingPress) return;
    if (up) mForwardingPress = false;
    TextView* editing = mTextView ? mTextView->GetEditingView() : nullptr;
    if (!editing) return;
    // The press stays with the view it was made in; its text follows it.
    TextContentView* content = editing->GetContentView();
    ViewEvent local = event;
    // The event is in this view's coordinates, so it goes through the shared space into those of
    // the text content. The start point is converted afresh each time, since the content may have
    // scrolled since the press.
    local.location = content->ConvertPointFromView(ConvertPointToView(event.location, nullptr), nullptr);
    local.startLocation = content->ConvertPointFromView(mPressPoint, nullptr);
    if (up)
        content->OnMouseUp(local);
    else
        content->OnMouseDrag(local);
}

void ActiveObjectView::ForwardEnteringClick(const LayoutObjectView& view, const ViewEvent* event) {
    const bool click = mTextView && mTextView->IsClickPending();
    // The pending click is cleared before the other tests, so it is used at most once even when
    // one of them rejects it.
    if (mTextView) mTextView->SetClickPending(false);
    if (!click || !event || event->kind != ViewEvent::Kind::MouseDown ||
        event->button != ViewEvent::kLeftButton)
        return;
    // A release clears mPressSeen, so a press that has already ended is not replayed, which would
    // leave the text waiting for a release. The view must be the active one or its edit view.
    if (!mPressSeen || (&view != mActiveView && &view != mEditView) || !IsEditingInteractiveText()) return;
    TextView* editing = mTextView->GetEditingView();
    if (!editing) return;
    TextContentView* content = editing->GetContentView();
    ViewEvent press = *event;
    press.location = content->ConvertPointFromView(mPressPoint, nullptr);
    press.startLocation = press.location;
    // Set before the press is delivered, so that TrackPress passes on the drags and the release
    // that follow, including ones that arrive while OnMouseDown is still running.
    mForwardingPress = true;
    content->OnMouseDown(press);
}
