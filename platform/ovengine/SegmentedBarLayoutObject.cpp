/*
 * Works out which segment of a bar a calculation picks, keeps the segments in the user's order,
 * and stores both settings with the bar. The segments themselves stay in the layout's object
 * store; the bar holds only their serials and applies that order each time the segments are asked
 * for.
 */
#include "ovengine/SegmentedBarLayoutObject.h"

#include "basekit/SwapStream.h"
#include "dbcore/DBData.h"
#include "ovengine/FieldDrawing.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace Quarn {

namespace {
/// Bars kept their chosen segment and its calculation from this record version on.
constexpr uint8_t kBarDataVersion = 15;
} // namespace

KTSerialKey<9> SegmentedBarLayoutObject::EvaluateActiveSegment(const DataEntryView& window,
                                                               const LayoutObjectStore& store,
                                                               const DBCursor* cursor) const {
    if (mActiveSegmentCalc.empty()) return kNoObjectKey;
    DBData result;
    if (EvaluateCalc(window, cursor, mActiveSegmentCalc, result).IsError()) return kNoObjectKey;
    const unistring name = result.GetAsText();
    // An empty result must stop here, or it would match the first segment without an object name.
    if (name.empty()) return kNoObjectKey;
    const std::vector<LayoutObject*> segments = GetSegments(store);
    // All object names are tried before any label, so a later segment named "A" wins over an
    // earlier one merely labelled "A".
    for (const LayoutObject* segment : segments)
        if (segment->GetObjectName() == name) return segment->GetKey();
    for (const LayoutObject* segment : segments)
        if (segment->GetText() == name) return segment->GetKey();
    return kNoObjectKey;
}

std::vector<LayoutObject*> SegmentedBarLayoutObject::GetSegments(const LayoutObjectStore& store) const {
    std::vector<LayoutObject*> children = store.GetChildren(GetKey());
    if (mSegmentOrder.empty()) return children;
    const auto rank = [this](const LayoutObject* object) {
        // A serial that is not listed ranks past the last listed one. With order 7, 5 and children
        // 5, 6, 7 the ranks are 1, 2, 0, giving 7, 5, 6.
        const auto found = std::find(mSegmentOrder.begin(), mSegmentOrder.end(), object->GetKey().GetValue());
        return size_t(found - mSegmentOrder.begin());
    };
    // The sort must be stable, since all unlisted segments share one rank and keep their store
    // order only that way.
    std::stable_sort(children.begin(), children.end(),
                     [&](const LayoutObject* a, const LayoutObject* b) { return rank(a) < rank(b); });
    return children;
}

bool SegmentedBarLayoutObject::MoveSegment(const LayoutObjectStore& store, const KTAbstractKey& segment,
                                           size_t index) {
    std::vector<LayoutObject*> segments = GetSegments(store);
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [&](const LayoutObject* object) { return object->GetKey() == segment; });
    // Checked before the removal, so index is at most the size of the shortened list and the
    // insertion stays in range. It means the final position: moving A to 2 in A, B, C gives B, C,
    // A.
    if (found == segments.end() || index >= segments.size()) return false;
    LayoutObject* moving = *found;
    segments.erase(found);
    segments.insert(segments.begin() + std::ptrdiff_t(index), moving);
    // Rebuilt from the present segments, which drops serials of children that are gone and lists
    // those that had no place yet.
    mSegmentOrder.clear();
    for (const LayoutObject* object : segments) mSegmentOrder.push_back(object->GetKey().GetValue());
    return true;
}

// The order and widths here must match ReadKindData, which reads the fields back one after
// another.
void SegmentedBarLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mBarFlags);
    out.Put(mActiveSegmentKey.GetValue());
    out.Put(mActiveSegmentCalc);
    out.Put(static_cast<uint16_t>(mSegmentOrder.size()));
    for (uint64_t serial : mSegmentOrder) out.Put(serial);
}

bool SegmentedBarLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    // Older records hold none of these fields, so nothing is read and the members stay as they
    // were.
    if (version < kBarDataVersion) return true;
    uint64_t active = 0;
    in.Get(mBarFlags);
    in.Get(active);
    in.Get(mActiveSegmentCalc);
    uint16_t count = 0;
    in.GetCount(count, sizeof(uint64_t));
    mSegmentOrder.assign(count, 0);
    for (uint64_t& serial : mSegmentOrder) in.Get(serial);
    // Checked once after all reads; on failure the other members may already be overwritten, but
    // the active key is not.
    if (in->fail()) return false;
    mActiveSegmentKey = active ? KTSerialKey<9>(active) : KTSerialKey<9>();
    return true;
}

} // namespace Quarn
