#pragma once

#include "basekit/Coord.h"

#include <vector>

class IView;

/// Decides which of the views a rectangle hits are kept.
class IViewHitVisitor {
public:
    virtual ~IViewHitVisitor() = default;
    virtual bool AcceptsView(IView& view) = 0;
};

/// How a rectangle hits a view: by touching its frame, or only by holding
/// the whole of it.
enum class ViewHitMode { kTouching, kEnclosing };

/// Whether a rectangle hits a frame in the mode; an empty frame is never
/// held whole.
bool RectHitsFrame(const Quarn::CoordRect& rect, const Quarn::CoordRect& frame, ViewHitMode mode);

/// A view that answers for the hits in its own subtree rather than be
/// walked as a plain view (a panel behind its control's front panel, a
/// button bar's segment).
class IViewHitCollector {
public:
    virtual ~IViewHitCollector() = default;
    /// `rect` is in `root`'s coordinates; the views kept go to `out`.
    virtual void CollectViewsHit(IView& root, const Quarn::CoordRect& rect, IViewHitVisitor& visitor,
                                 ViewHitMode mode, std::vector<IView*>& out) = 0;
};

/// Every view below `root` (not `root` itself) that the rectangle (in
/// `root`'s coordinates) hits and the visitor accepts, parents before their
/// children. Hidden views and what they hold are never hit; a view that
/// collects its own hits answers for its subtree.
void GetAllViewsHit(IView& root, const Quarn::CoordRect& rect, IViewHitVisitor& visitor, ViewHitMode mode,
                    std::vector<IView*>& out);
/// The plain walk of one view and what it holds, as GetAllViewsHit does it
/// below its root: for collectors that keep the plain answer.
void CollectViewAndSubviewsHit(IView& view, IView& root, const Quarn::CoordRect& rect, IViewHitVisitor& visitor,
                               ViewHitMode mode, std::vector<IView*>& out);
/// The view's frame in `root`'s coordinates: an object view's object frame,
/// any other view's frame; empty when the view has no parent.
Quarn::CoordRect HitFrameInRoot(IView& view, IView& root);

/// Keeps the views of layout objects that layout mode may select: an object
/// view with its object and a layout-mode behaviour.
class LayoutObjectViewVisitor : public IViewHitVisitor {
public:
    bool AcceptsView(IView& view) override;
};
