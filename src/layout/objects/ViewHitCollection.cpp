/*
 * Gathers the views below a root that a rectangle touches or encloses. The walk starts at the
 * root's children and goes down recursively, mapping each frame to the root's coordinates before
 * testing it and asking the visitor last. A child that is an IViewHitCollector takes over for its
 * own subtree. Results are appended to the caller's vector, which is not cleared here.
 */
#include "layout/objects/ViewHitCollection.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PanelLayoutObjectView.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "viewkit/IView.h"

using Quarn::CoordRect;

bool RectHitsFrame(const CoordRect& rect, const CoordRect& frame, ViewHitMode mode) {
    // The union equals the rectangle only when the frame adds nothing to it: 0,0 to 10,10 holds a
    // frame from 2,2 to 5,5, while one reaching to 12,5 widens the union and fails.
    if (mode == ViewHitMode::kEnclosing) return !frame.IsEmpty() && rect.Union(frame) == rect;
    return rect.DoesIntersect(frame);
}

CoordRect HitFrameInRoot(IView& view, IView& root) {
    IView* parent = view.GetParent();
    if (!parent) return {};
    auto* objectView = dynamic_cast<LayoutObjectView*>(&view);
    const CoordRect frame = objectView ? objectView->GetObjectFrame() : view.GetFrame();
    // A frame is expressed in the parent's coordinates, so the parent does the conversion and not
    // the view itself.
    return parent->GetBoundingRectOfRectInTermsOfView(frame, &root);
}

void CollectViewAndSubviewsHit(IView& view, IView& root, const CoordRect& rect, IViewHitVisitor& visitor,
                               ViewHitMode mode, std::vector<IView*>& out) {
    if (!view.IsVisible()) return;
    if (RectHitsFrame(rect, HitFrameInRoot(view, root), mode) && visitor.AcceptsView(view)) out.push_back(&view);
    // Views may reach beyond their parent's frame: every child is asked.
    const std::vector<IView*> children = view.GetChildren();
    for (IView* child : children) {
        // The collector test comes before the visibility test, so that a hidden collector is
        // skipped as a whole and does not fall through to the plain walk.
        if (auto* collector = dynamic_cast<IViewHitCollector*>(child)) {
            if (child->IsVisible()) collector->CollectViewsHit(root, rect, visitor, mode, out);
            continue;
        }
        CollectViewAndSubviewsHit(*child, root, rect, visitor, mode, out);
    }
}

void GetAllViewsHit(IView& root, const CoordRect& rect, IViewHitVisitor& visitor, ViewHitMode mode,
                    std::vector<IView*>& out) {
    const std::vector<IView*> children = root.GetChildren();
    for (IView* child : children) {
        if (auto* collector = dynamic_cast<IViewHitCollector*>(child)) {
            if (child->IsVisible()) collector->CollectViewsHit(root, rect, visitor, mode, out);
            continue;
        }
        CollectViewAndSubviewsHit(*child, root, rect, visitor, mode, out);
    }
}

bool LayoutObjectViewVisitor::AcceptsView(IView& view) {
    auto* objectView = dynamic_cast<LayoutObjectView*>(&view);
    if (!objectView || !objectView->GetLayoutObject()) return false;
    return dynamic_cast<DesignLayoutObjectBehavior*>(objectView->GetBehavior().get()) != nullptr;
}

void PanelLayoutObjectView::CollectViewsHit(IView& root, const CoordRect& rect, IViewHitVisitor& visitor,
                                            ViewHitMode mode, std::vector<IView*>& out) {
    if (IsFrontPanel()) {
        // Only children are checked for being collectors, so walking this panel as a plain view
        // does not call back into this method. Nested collectors below it still answer for
        // themselves.
        CollectViewAndSubviewsHit(*this, root, rect, visitor, mode, out);
        return;
    }
    // A panel that is not in front can be hit itself, but its children are left out.
    if (IsVisible() && RectHitsFrame(rect, HitFrameInRoot(*this, root), mode) && visitor.AcceptsView(*this))
        out.push_back(this);
}
