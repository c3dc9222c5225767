#include "entry/ActiveObjectView.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutObject.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

/// Paints the boundary of a field turned by a quarter, whose edit view floats
/// unturned above it.
class FieldBoundaryView : public CVComposite {
public:
    explicit FieldBoundaryView(LayoutObjectView& activeView) : mActiveView(activeView.ID()) {}
    ViewID GetActiveViewID() const { return mActiveView; }

private:
    ViewID mActiveView{0};
};

namespace {

bool IsQuarterTurn(int32_t rotation) {
    return rotation == 900 || rotation == 2700;
}

/// Shown when the view and every layout-object view above it are visible.
bool IsLayoutObjectViewShown(IView* view) {
    if (!view) return false;
    for (IView* up = view; up; up = up->GetOwnerOrParent()) {
        if (dynamic_cast<LayoutObjectView*>(up) && !up->IsVisible()) return false;
    }
    return true;
}

} // namespace

ActiveObjectView::ActiveObjectView(OVDocWindow& window, ProActiveObjectHandler& handler)
    : mWindow(window), mHandler(handler) {
    mTextView = new ActiveTextView;
    mTextView->Init(*this, 0);
    SetVisible(false);
}

ActiveObjectView::~ActiveObjectView() {
    SetLayoutView(nullptr);
    if (mActiveView) mActiveView->Release();
    if (mTextView) mTextView->Release();
}

void ActiveObjectView::AttachTo(IView* layoutView, IActiveTextViewDelegate* delegate) {
    mDelegate = delegate;
    SetLayoutView(dynamic_cast<LayoutView*>(layoutView));
    if (layoutView) layoutView->AddChild(this);
}

void ActiveObjectView::Detach() {
    mDelegate = nullptr;
    SetActiveView(nullptr, nullptr, false);
    SetLayoutView(nullptr);
    if (GetParent()) RemoveFromParent();
}

void ActiveObjectView::SetLayoutView(LayoutView* layoutView) {
    if (layoutView == mLayoutView) return;
    if (mLayoutView) mLayoutView->RemoveObserver(*this);
    mLayoutView = layoutView;
    if (mLayoutView) mLayoutView->AddObserver(*this);
}

void ActiveObjectView::HandleNotification(Quarn::NotificationSubject& subject, int32_t, const void*) {
    if (dynamic_cast<LayoutView*>(&subject)) SetActiveView(nullptr, nullptr, false);
}

IView* ActiveObjectView::GetBoundaryView() const {
    return mBoundaryView ? IView::ViewByIDIfExists(mBoundaryView) : nullptr;
}

void ActiveObjectView::RemoveBoundaryView() {
    if (IView* boundary = GetBoundaryView()) boundary->RemoveFromParent();
    mBoundaryView = 0;
}

void ActiveObjectView::ReleaseTextKeyboard() {
    if (mTextView && mWindow.IsFrontWindow()) mTextView->ReleaseKeyboard();
}

void ActiveObjectView::DropPrevious(LayoutObjectView* previous, const ViewEvent*, bool) {
    (void)previous;
    SetVisible(false);
    NeedsDisplay(true);
    ReleaseTextKeyboard();
    while (!GetChildren().empty())
        GetChildren().back()->RemoveFromParent();
    mEditView = nullptr;
    RemoveBoundaryView();
}

void ActiveObjectView::SetActiveView(LayoutObjectView* view, const ViewEvent* event, bool notifyPrevious) {
    if (view == mActiveView || (view && view->IsDescendantOf(this))) return;
    // The view left stays alive until this step is done with it.
    LayoutObjectView* previous = mActiveView;
    Viewkit::RetainView(view);
    mActiveView = view;
    if (previous) DropPrevious(previous, event, notifyPrevious);

    if (view) {
        if (LayoutObjectView* edit = EditViewOf(*view)) {
            IView* host = FindHostView(*view);
            const bool shown = IsLayoutObjectViewShown(view);
            view->SetVisible(false);
            view->NeedsDisplay(true);
            const Quarn::LayoutObject* object = view->GetLayoutObject();
            if (object && IsQuarterTurn(object->GetRotation()) && view->GetParent()) {
                auto* boundary = new FieldBoundaryView(*view);
                Viewkit::AutoReleaseView(boundary);
                view->GetParent()->AddChild(boundary);
                boundary->SetFrame(view->GetFrame());
                mBoundaryView = boundary->ID();
            }
            if (host) {
                host->AddChild(this);
                host->BringChildViewToFront(this);
            }
            mEditView = edit;
            AddChild(edit);
            LayoutActiveFrame(true);
            ActivateText(event && event->IsMouse());
            (void)shown;
            SetVisible(true);
            NeedsDisplay(true);
        } else {
            if (mLayoutView && GetParent() != mLayoutView) mLayoutView->AddChild(this);
            SetVisible(false);
        }
        if (mPendingReveal != kNoReveal) RevealActiveView(mPendingReveal == kForcedRevealWhenSet);
    }
    if (previous) previous->Release();
    if (auto* active = dynamic_cast<DSActiveObjectBase*>(mWindow.Quarn::OVWindowModel::GetActiveObject()))
        active->OnViewAttached();
}

void ActiveObjectView::DetachActiveView() {
    const ViewID id = mActiveView ? mActiveView->ID() : 0;
    SetActiveView(nullptr, nullptr, true);
    (void)IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(id);
}

IView* ActiveObjectView::FindHostView(LayoutObjectView& view) const {
    if (LayoutView* layoutView = FindEnclosingLayoutView(&view)) return layoutView;
    return mLayoutView;
}

Quarn::CoordRect ActiveObjectView::LayoutActiveFrame(bool) {
    if (!mActiveView) return {};
    IView* host = FindHostView(*mActiveView);
    if (!host || !mActiveView->IsDescendantOf(host)) return {};
    IView* superview = mActiveView->GetParent();
    Quarn::CoordRect rect = mActiveView->GetFrame();
    if (superview) rect = superview->GetBoundingRectOfRectInTermsOfView(rect, host);
    SetActiveFrame(rect);
    if (IView* boundary = GetBoundaryView()) boundary->SetFrame(mActiveView->GetFrame());
    return rect;
}

void ActiveObjectView::SetActiveFrame(const Quarn::CoordRect& rect) {
    SetFrame(rect);
    if (mEditView) mEditView->SetFrame({0, 0, rect.width, rect.height});
}

void ActiveObjectView::RevealActiveView(bool force) {
    if (mRevealing) return;
    mRevealing = true;
    IView* target = nullptr;
    if (mEditView && mEditView->IsVisible())
        target = mEditView;
    else if (mActiveView && mActiveView->IsVisible())
        target = mActiveView;
    if (target) {
        if (force || target->GetVisibleBounds().IsEmpty())
            target->ScrollRectToVisible(target->GetBounds(), true);
        mPendingReveal = kNoReveal;
    } else {
        mPendingReveal = force ? kForcedRevealWhenSet : kRevealWhenSet;
    }
    mRevealing = false;
}

void ActiveObjectView::ActivateText(bool click) {
    if (!mTextView) return;
    mTextView->Activate(click);
    if (mSavedTextScroll == kNoSavedScroll) return;
    mTextView->ScrollTo(mSavedTextScroll);
    mSavedTextScroll = kNoSavedScroll;
}

Quarn::CoordRect ActiveObjectView::GrowWidth(const Quarn::CoordRect& frame, Quarn::Coord neededWidth,
                                             int32_t alignment) {
    const double needed = std::ceil(static_cast<double>(neededWidth));
    if (std::fabs(needed - frame.width) <= kGrowthThreshold) return frame;
    Quarn::CoordRect grown = frame;
    grown.width = needed;
    const double growth = needed - frame.width;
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
    grown.height = std::min<double>(grown.height, limits.hostBottom - grown.y);
    grown.height = std::max<double>(grown.height, limits.minHeight);
    if (grown.height > limits.minHeight) {
        const double ownBottom = frame.y + limits.minHeight;
        if (limits.nativeViewTop >= ownBottom)
            grown.height = std::max<double>(limits.minHeight,
                                            std::min<double>(grown.height, limits.nativeViewTop - grown.y));
    }
    grown.height =
        std::max<double>(limits.minHeight, std::min<double>(grown.height, limits.portalBottom - grown.y));
    return grown;
}

Quarn::Coord ActiveObjectView::OnTextHeightChanged(Quarn::Coord contentHeight) {
    if (!GetParent() || !mEditView || !mActiveView) return 0;
    Quarn::CoordRect frame = GetFrame();
    HeightLimits limits;
    if (IView* host = FindHostView(*mActiveView)) limits.hostBottom = host->GetBounds().Bottom();
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kLayoutMode)
        limits.minHeight = mActiveView->GetFrame().height;
    const Quarn::CoordRect grown = GrowHeight(frame, contentHeight, limits);
    if (!(grown == frame)) SetActiveFrame(grown);
    return grown.height;
}

Quarn::Coord ActiveObjectView::OnTextWidthChanged(Quarn::Coord contentWidth, int32_t alignment) {
    if (!GetParent() || !mEditView || !mActiveView) return 0;
    const Quarn::CoordRect frame = GetFrame();
    const Quarn::CoordRect grown = GrowWidth(frame, contentWidth, alignment);
    if (!(grown == frame)) SetActiveFrame(grown);
    return grown.width;
}

Quarn::DBError ActiveObjectView::GotoObject(LayoutObjectView& view, const ViewEvent* event) {
    return GotoObjectWithOptions(view, event, view.GetPortalRowKey(), Quarn::OVStyle::kNormal);
}

Quarn::DBError ActiveObjectView::GotoObjectWithOptions(LayoutObjectView& view, const ViewEvent* event,
                                                       const Quarn::KTAbstractKey& portalRowKey,
                                                       Quarn::OVStyle::State state) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (!object) return Quarn::DBError(Quarn::DBError::kDataMissing);
    auto* active = dynamic_cast<ActiveObject*>(mWindow.Quarn::OVWindowModel::GetActiveObject());
    if (!active) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    bool entered = false;
    mEntering = true;
    Quarn::DBError error = active->EnterObject(object->GetKey(), view.GetRepetition(), portalRowKey, 0, event,
                                               entered, state.value);
    if (!error.IsError() && entered) SetActiveView(&view, event, true);
    mEntering = false;
    return error;
}
