#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/ProActiveObjectHandler.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/LayoutObject.h"
#include "viewkit/ViewEvent.h"

bool BrowseButtonLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    const bool pressed = GetTransition().HasState(Quarn::OVStyle::kPressed);
    LayoutObjectView* view = GetView();
    const bool inside = view && view->HitTest(event.location) != nullptr;
    const bool handled = BrowseLayoutObjectBehavior::OnMouseUp(event);
    if (!pressed || !inside || event.button != ViewEvent::kLeftButton) return handled;
    const Quarn::LayoutObject* object = GetLayoutObject();
    auto* window = dynamic_cast<OVDocWindow*>(GetDocWindow());
    DocViewController* controller = window ? window->GetDocViewController() : nullptr;
    ProActiveObjectHandler* handler = controller ? controller->GetActiveObjectHandler() : nullptr;
    if (object && handler) handler->PerformButtonAction(*object);
    return true;
}
