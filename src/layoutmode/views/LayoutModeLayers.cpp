#include "layoutmode/views/LayoutModeLayers.h"

#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/views/SelectionViewManager.h"

#include <map>

IView* LayoutModeLayer::HitTest(Quarn::CoordPoint point) {
    if (mKind != kFrontLayerContainer || !IsVisible()) return nullptr;
    for (IView* child : GetChildren()) {
        auto* layer = dynamic_cast<LayoutModeLayer*>(child);
        if (layer && layer->GetKind() == kSelectionLayer)
            if (IView* hit = layer->HitTest(layer->ConvertPointFromParent(point))) return hit;
    }
    return nullptr;
}

SelectionGlowLayer::SelectionGlowLayer(SelectionViewManager& manager)
    : LayoutModeLayer(kSelectionGlowLayer), mManager(&manager) {
    SetDoesDrawContent(true);
    manager.SetGlowLayer(this);
}

void SelectionGlowLayer::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    // The layer lies at the layout view's origin, where the glow is measured.
    for (LayoutObjectView* view : mManager->GetSelectedViews())
        view->DrawSelectionGlow(graphics);
}

namespace {

std::map<const void*, ViewID>& DialogViews() {
    static std::map<const void*, ViewID> views;
    return views;
}

} // namespace

void ModelessDialogViews::Register(const void* dialogWindow, ViewID view) {
    DialogViews()[dialogWindow] = view;
}

void ModelessDialogViews::Unregister(const void* dialogWindow) {
    DialogViews().erase(dialogWindow);
}

IView* ModelessDialogViews::Find(const void* dialogWindow) {
    const auto found = DialogViews().find(dialogWindow);
    return found == DialogViews().end() ? nullptr : IView::ViewByIDIfExists(found->second);
}
