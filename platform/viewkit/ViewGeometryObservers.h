#pragma once

#include "viewkit/IView.h"

/// A view that follows another's geometry: it hears every change of the
/// other's frame, at once, while it observes it.
class IViewGeometryObserver {
public:
    virtual ~IViewGeometryObserver() = default;
    virtual void OnObservedViewGeometryChange(IView* view) = 0;
};

namespace BaseViewGeometry {

/// `observer` (a view that is also an IViewGeometryObserver) hears each frame
/// change of `observed` until it stops or either view is gone. Both are held
/// by id, so a view that goes away is never called.
void ObserveGeometryChanges(IView* observed, IView* observer);
void StopObservingGeometryChanges(IView* observed, IView* observer);
/// Tells the observers of the view; the view's frame setter calls it.
void NotifyGeometryChange(IView* observed);
/// How many live views observe the view.
size_t CountGeometryObservers(const IView* observed);

} // namespace BaseViewGeometry
