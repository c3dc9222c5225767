/*
 * Keeps one process-wide count of marks for each combination of window, object and record. Views
 * add and take back marks, and a record is in use while its entry exists. Clearing a window drops
 * its entries whatever their counts.
 */
#include "web/ELOManager.h"

#include <map>
#include <tuple>

namespace {

using RowKey = std::tuple<const Quarn::OVWindowModel*, uint64_t, uint64_t>;

std::map<RowKey, int32_t>& RowsInUse() {
    static std::map<RowKey, int32_t> rows;
    return rows;
}

} // namespace

void ELOManager::DeleteInstances(Quarn::OVWindowModel* window) {
    auto& rows = RowsInUse();
    for (auto it = rows.begin(); it != rows.end();)
        it = !window || std::get<0>(it->first) == window ? rows.erase(it) : std::next(it);
}

void ELOManager::MarkRowInUse(const Quarn::OVWindowModel* window, uint64_t objectKey, uint64_t recordId, bool inUse) {
    // Record 0 is never counted, so asking about it gives false.
    if (!window || recordId == 0) return;
    auto& rows = RowsInUse();
    const RowKey key{window, objectKey, recordId};
    if (inUse) {
        ++rows[key];
        return;
    }
    // A record never marked is not unmarked below nothing.
    const auto found = rows.find(key);
    // Erasing at zero matters, because the query tests for presence and not for the count.
    if (found != rows.end() && --found->second <= 0) rows.erase(found);
}

bool ELOManager::IsRowInUse(const Quarn::OVWindowModel* window, uint64_t objectKey, uint64_t recordId) {
    return RowsInUse().count({window, objectKey, recordId}) != 0;
}
