/*
 * Keeps in one process-wide map which views follow which, both sides as ids, so an entry neither
 * keeps a view alive nor points at a dead one. Notifying resolves each id at that moment, calls
 * the observers still living and then sweeps out the dead. Until such a sweep dead ids may linger
 * in a list, which is why counting filters them.
 */
#include "viewkit/ViewGeometryObservers.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace BaseViewGeometry {

namespace {

/// Observers' ids by the id of the view they observe; ids are never reused.
std::unordered_map<ViewID, std::vector<ViewID>>& Observers() {
    static std::unordered_map<ViewID, std::vector<ViewID>> observers;
    return observers;
}

} // namespace

void ObserveGeometryChanges(IView* observed, IView* observer) {
    if (!observed || !observer || !dynamic_cast<IViewGeometryObserver*>(observer)) return;
    std::vector<ViewID>& ids = Observers()[observed->ID()];
    // Observing twice leaves one entry, so a change is heard once and a single stop ends it.
    if (std::ranges::find(ids, observer->ID()) == ids.end()) ids.push_back(observer->ID());
}

void StopObservingGeometryChanges(IView* observed, IView* observer) {
    if (!observed || !observer) return;
    const auto found = Observers().find(observed->ID());
    if (found == Observers().end()) return;
    std::erase(found->second, observer->ID());
    // Empty lists are dropped so that the early return in NotifyGeometryChange works once nobody
    // observes.
    if (found->second.empty()) Observers().erase(found);
}

void NotifyGeometryChange(IView* observed) {
    if (Observers().empty() || !observed) return;
    const auto found = Observers().find(observed->ID());
    if (found == Observers().end()) return;
    // An observer may stop observing, or go, while it hears the change.
    const std::vector<ViewID> ids = found->second;
    for (ViewID id : ids)
        if (auto* observer = dynamic_cast<IViewGeometryObserver*>(IView::ViewByIDIfExists(id)))
            observer->OnObservedViewGeometryChange(observed);
    // The handlers may have changed the map, which makes `found` unusable, so the entry is looked
    // up again; the observed view must itself outlive the calls.
    const auto after = Observers().find(observed->ID());
    if (after == Observers().end()) return;
    std::erase_if(after->second, [](ViewID id) { return !IView::ViewByIDIfExists(id); });
    if (after->second.empty()) Observers().erase(after);
}

size_t CountGeometryObservers(const IView* observed) {
    const auto found = observed ? Observers().find(observed->ID()) : Observers().end();
    if (found == Observers().end()) return 0;
    return size_t(std::ranges::count_if(found->second, [](ViewID id) { return IView::ViewByIDIfExists(id) != nullptr; }));
}

} // namespace BaseViewGeometry
