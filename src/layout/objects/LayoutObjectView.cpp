#include "layout/objects/LayoutObjectView.h"

#include "docwindow/DSDocWindow.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVLayout.h"

using Quarn::DataEntryView;
using Quarn::LayoutObject;

LayoutObjectView::LayoutObjectView(const Quarn::KTAbstractKey& objectKey,
                                   const Quarn::KTAbstractKey& recordKey)
    : mObjectKey(objectKey), mRecordKey(recordKey) {}

LayoutObjectView::LayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                                   const Quarn::KTAbstractKey& recordKey, int16_t repetition)
    : mWindow(&window), mObjectKey(objectKey), mRecordKey(recordKey), mRepetition(repetition) {}

LayoutObjectView::~LayoutObjectView() {
    ReleaseDragTimers();
    if (mProxyManager && mRenderProxy) mProxyManager->UnregisterProxy(mRenderProxy);
}

void LayoutObjectView::Init(const Quarn::CoordRect* frame, LayoutObjectRenderProxyManager* manager) {
    if (frame) SetFrame(*frame);
    if (!manager || mRenderProxy) return;
    mProxyManager = manager;
    mRenderProxy = new LayoutObjectRenderProxy(*manager, mWindow, *this);
    manager->RegisterProxy(mRenderProxy);
}

const LayoutObject* LayoutObjectView::GetLayoutObject() const {
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    return layout ? layout->GetObjectStore().Get(mObjectKey) : nullptr;
}

void LayoutObjectView::SetBuildContext(uint32_t extraFlags, bool buildFlag, PartsView* partsView,
                                       RowContext* row) {
    mExtraFlags = extraFlags;
    mBuildFlag = buildFlag;
    mPartsView = partsView ? partsView->ID() : 0;
    mRow = row;
}

PartsView* LayoutObjectView::GetPartsView() const {
    return dynamic_cast<PartsView*>(IView::ViewByIDIfExists(mPartsView));
}

bool LayoutObjectView::BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder) {
    const LayoutObject* object = GetLayoutObject();
    if (object && object->GetType() == LayoutObject::kPopoverButtonObject && mWindow->GetLayout()) {
        // An open popover shows from the start.
        const LayoutObject* open = mWindow->GetLayout()->GetObjectStore().GetActivePopover();
        if (open && open->GetParentKey() == mObjectKey && !GetPopoverView(false))
            builder.BuildPopoverView(*open, *this);
    }
    return builder.BuildContainedObjectViews(*this, buildFlag, GetPartsView(), mRow);
}

void LayoutObjectView::RecomputeFrame() {
    const LayoutObject* object = GetLayoutObject();
    if (!object) return;
    Quarn::CoordRect frame = object->GetBounds();
    // Object bounds are layout coordinates; a view inside another object's
    // view is placed relative to that one's object.
    if (auto* container = dynamic_cast<LayoutObjectView*>(GetParent())) {
        if (const LayoutObject* outer = container->GetLayoutObject()) {
            frame.x -= outer->GetBounds().x;
            frame.y -= outer->GetBounds().y;
        }
    }
    SetFrame(frame);
}

PopoverLayoutObjectView* LayoutObjectView::GetPopoverView(bool build) {
    if (auto* view = dynamic_cast<PopoverLayoutObjectView*>(IView::ViewByIDIfExists(mPopoverView)))
        return view;
    if (!build || !mWindow || !mWindow->GetLayout()) return nullptr;
    const LayoutObject* popover = nullptr;
    for (const LayoutObject* child : mWindow->GetLayout()->GetObjectStore().GetChildren(mObjectKey))
        if (child->GetType() == LayoutObject::kPopoverObject) popover = child;
    LayoutView* layoutView = FindEnclosingLayoutView(this);
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    LayoutViewBuilder* builder = controller ? controller->GetOrCreateViewBuilder() : nullptr;
    if (!popover || !builder) return nullptr;
    return builder->BuildPopoverView(*popover, *this);
}

void LayoutObjectView::SetPopoverView(PopoverLayoutObjectView* view) {
    mPopoverView = view ? view->ID() : 0;
}

bool LayoutObjectView::TrackDrag(Quarn::CoordPoint, Quarn::CoordPoint, uint64_t) {
    const LayoutObject* object = GetLayoutObject();
    const bool layoutMode = mWindow && mWindow->GetUserMode() == DataEntryView::kLayoutMode;
    return !(layoutMode && object && object->HasFlag(kLockedObjectFlag));
}

LayoutObjectView* PopoverLayoutObjectView::GetButtonView() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mButtonView));
}
