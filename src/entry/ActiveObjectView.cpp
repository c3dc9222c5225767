#include "entry/ActiveObjectView.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/LayoutObject.h"

void ActiveObjectView::AttachTo(IView* layoutView, IActiveTextViewDelegate* delegate) {
    mDelegate = delegate;
    if (layoutView) layoutView->AddChild(this);
}

void ActiveObjectView::Detach() {
    mDelegate = nullptr;
    if (GetParent()) RemoveFromParent();
}

Quarn::DBError ActiveObjectView::GotoObject(LayoutObjectView& view, const ViewEvent* event) {
    return GotoObjectWithOptions(view, event, view.GetPortalRowKey(), Quarn::OVStyle::kNormal);
}

Quarn::DBError ActiveObjectView::GotoObjectWithOptions(LayoutObjectView& view, const ViewEvent*,
                                                       const Quarn::KTAbstractKey& portalRowKey,
                                                       Quarn::OVStyle::State) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (!object) return Quarn::DBError(Quarn::DBError::kDataMissing);
    auto* active = dynamic_cast<ActiveObject*>(mWindow.GetActiveObject());
    // The object that had the focus keeps its changes as it is left.
    if (active && active->IsActive()) {
        if (Quarn::DBError error = active->Exit(true); error.IsError()) return error;
    }
    Quarn::DBError error = mWindow.GotoObject(object->GetKey(), view.GetRepetition());
    if (error.IsError() || !active) return error;
    active->SetRepetition(view.GetRepetition());
    active->SetActiveRowKey(portalRowKey);
    return error;
}
