/*
 * Stores a list of layout guides as one record under a key and reads it back. Write replaces the
 * whole record, and Read builds a separate list that takes the old one's place only when the
 * record proves sound.
 */
#include "ovengine/GuideList.h"

#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"

#include <cmath>

namespace Quarn {

namespace {

constexpr uint8_t kGuideRecordVersion = 1;
constexpr uint8_t kVerticalFlag = 1;
constexpr uint8_t kLockedFlag = 2;
// One flag byte and an 8-byte double for each guide; it must follow what Write puts.
constexpr size_t kGuideBytes = 1 + 8;

} // namespace

DBError GuideList::Write(KTPosition& position, const KTAbstractKey& key) const {
    // The old record goes first, so that an emptied list leaves none behind.
    position.Delete(key);
    if (mGuides.empty()) return DBError();
    NodeRecordWriter record;
    record.Stream().Put(kGuideRecordVersion);
    record.Stream().Put(static_cast<uint16_t>(mGuides.size()));
    for (const LayoutGuide& guide : mGuides) {
        // A guide that is both vertical and locked has flags 1 | 2 = 3.
        const uint8_t flags = (guide.vertical ? kVerticalFlag : 0) | (guide.locked ? kLockedFlag : 0);
        record.Stream().Put(flags);
        record.Stream().Put(guide.position.Value());
    }
    return record.PutAt(position, key);
}

DBError GuideList::Read(KTPosition& position, const KTAbstractKey& key) {
    NodeRecordReader record;
    if (!record.ReadFrom(position, key)) {
        mGuides.clear();
        return DBError();
    }
    uint8_t version = 0;
    uint16_t count = 0;
    record.Stream().Get(version);
    record.Stream().GetCount(count, kGuideBytes);
    std::vector<LayoutGuide> read;
    read.reserve(record.IsGood() ? count : 0);
    for (uint16_t i = 0; record.IsGood() && i < count; ++i) {
        uint8_t flags = 0;
        double at = 0;
        record.Stream().Get(flags);
        // If this read fails, the loop stops at its next test and the check below discards the
        // whole list.
        record.Stream().Get(at);
        // A guide no layout could show (written by something else, or
        // damaged) is left out; the ones around it stay.
        if (!std::isfinite(at) || at < 0 || at > kLimit) continue;
        read.push_back({(flags & kVerticalFlag) != 0, at, (flags & kLockedFlag) != 0});
    }
    // The version is judged after the loop, before mGuides is touched, so an unknown version also
    // leaves the old list in place.
    if (!record.IsGood() || version != kGuideRecordVersion) return DBError(DBError::kFileDamaged);
    mGuides = std::move(read);
    return DBError();
}

} // namespace Quarn
