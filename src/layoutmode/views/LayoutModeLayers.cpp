/*
 * Routes clicks through the layers stacked over a layout and draws the glow of the selected
 * objects. A click enters at the container, which asks its selection layer and two of its guide
 * layers, from the last child to the first. The glow layer holds no object views: it reads ids
 * from its source and resolves them again for each drawing or invalidation, so a view that has
 * gone is skipped. A process-wide table keeps ids of dialog views in the same spirit.
 */
#include "layoutmode/views/LayoutModeLayers.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/SelectionViewManager.h"

#include <map>

IView* LayoutModeLayer::HitTest(Quarn::CoordPoint point) {
    if (!IsVisible()) return nullptr;
    if (mKind == kStaticGuideLayer4 || mKind == kStaticGuideLayer1) {
        // The part labels and the guide lines lie here: they take their
        // clicks, the layer none.
        const auto& children = GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (IView* hit = (*it)->HitTest((*it)->ConvertPointFromParent(point))) return hit;
        return nullptr;
    }
    // For its own kind a selection layer gets null from this version, so one that takes clicks has
    // to override the method.
    if (mKind != kFrontLayerContainer) return nullptr;
    const auto& children = GetChildren();
    // The last child is asked first, and the point is converted into each child's own coordinates
    // before the test.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* layer = dynamic_cast<LayoutModeLayer*>(*it);
        if (layer && (layer->GetKind() == kSelectionLayer || layer->GetKind() == kStaticGuideLayer4 ||
                      layer->GetKind() == kStaticGuideLayer1))
            if (IView* hit = layer->HitTest(layer->ConvertPointFromParent(point))) return hit;
    }
    return nullptr;
}

void SelectionGlowLayer::SetHighlightedView(ViewID view) {
    mHighlighted = view;
    NeedsDisplay(true);
}

namespace {

LayoutObjectView* GlowingView(ViewID id) {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(id));
}

} // namespace

Quarn::CoordRect SelectionGlowLayer::GlowRectOf(LayoutObjectView& view, IView* in) {
    if (!view.GetLayoutObject()) return Quarn::CoordRect::kZero;
    Quarn::CoordRect rect = view.GetObjectFrame();
    if (rect == Quarn::CoordRect::kZero) return Quarn::CoordRect::kZero;
    // As the view draws its glow: in its layout view's coordinates.
    IView* layoutView = view.GetEnclosingLayoutView();
    if (view.GetParent()) rect = view.GetParent()->GetBoundingRectOfRectInTermsOfView(rect, layoutView);
    // The outset comes after the first conversion and before the second, so the 2 units are
    // measured in the layout view's coordinates, whatever `in` is.
    rect = rect.Outset(2, 2);
    if (layoutView && in && in != layoutView) rect = layoutView->GetBoundingRectOfRectInTermsOfView(rect, in);
    return rect;
}

bool SelectionGlowLayer::InvalidateSelectedViews() {
    if (!mSource) return true;
    Quarn::CoordRect dirty = Quarn::CoordRect::kZero;
    for (ViewID id : mSource->GetSelectedViewIDs()) {
        LayoutObjectView* view = GlowingView(id);
        const Quarn::CoordRect glow = view ? GlowRectOf(*view, this) : Quarn::CoordRect::kZero;
        if (glow.IsEmpty()) continue;
        // The first real glow replaces the zero start value instead of being joined to it; a union
        // with the zero rectangle could stretch the dirty area to the origin.
        dirty = dirty.IsEmpty() ? glow : dirty.Union(glow);
    }
    if (dirty.IsEmpty()) return true;
    NeedsDisplayInRect(dirty, true);
    return false;
}

void SelectionGlowLayer::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    if (!mSource) return;
    graphics.SetFillColor(igColor::kTransparentWhite);
    graphics.SetStrokeWidth(2);
    // The layer lies at the layout view's origin, where the glow is measured.
    for (ViewID id : mSource->GetSelectedViewIDs())
        if (LayoutObjectView* view = GlowingView(id)) view->DrawSelectionGlow(graphics);
    if (mHighlighted != 0)
        if (LayoutObjectView* view = GlowingView(mHighlighted)) view->DrawSelectionGlow(graphics);
}

namespace {

std::map<const void*, ViewID>& DialogViews() {
    static std::map<const void*, ViewID> views;
    return views;
}

} // namespace

void ModelessDialogViews::Register(const void* dialogWindow, ViewID view) {
    // Registering a window again replaces its entry. The id is kept rather than a pointer, so Find
    // can look the view up afresh.
    DialogViews()[dialogWindow] = view;
}

void ModelessDialogViews::Unregister(const void* dialogWindow) {
    DialogViews().erase(dialogWindow);
}

IView* ModelessDialogViews::Find(const void* dialogWindow) {
    const auto found = DialogViews().find(dialogWindow);
    return found == DialogViews().end() ? nullptr : IView::ViewByIDIfExists(found->second);
}
