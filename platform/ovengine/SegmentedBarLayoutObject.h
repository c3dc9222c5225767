#pragma once

#include "ovengine/LayoutObject.h"

#include <vector>

namespace Quarn {

class DBCursor;
class DataEntryView;

/// A button bar: a row (or column) of segments, each a button object whose
/// parent is the bar, in store order. One segment at a time is the chosen
/// one: the one last clicked, kept with the bar, or the one a calculation
/// names for the record.
class SegmentedBarLayoutObject : public ContainerLayoutObject {
public:
    SegmentedBarLayoutObject() : ContainerLayoutObject(kButtonBarObject) {}

    /// Segments stacked top to bottom rather than left to right.
    static constexpr uint32_t kVerticalFlag = 0x1;
    /// The chosen segment comes from the calculation, not from the last click.
    static constexpr uint32_t kCalculatedActiveSegmentFlag = 0x2;
    uint32_t GetBarFlags() const { return mBarFlags; }
    bool HasSegmentedBarFlag(uint32_t bits) const { return (mBarFlags & bits) != 0; }
    void SetSegmentedBarFlag(uint32_t bits, bool on) { mBarFlags = on ? (mBarFlags | bits) : (mBarFlags & ~bits); }

    /// The chosen segment as the last click left it; kNoObjectKey for none.
    const KTSerialKey<9>& GetActiveSegmentKey() const { return mActiveSegmentKey; }
    void SetActiveSegmentKey(const KTAbstractKey& key) { mActiveSegmentKey = key; }

    /// The calculation whose result names the chosen segment (by its object
    /// name, else by its label); empty for none.
    const unistring& GetActiveSegmentCalc() const { return mActiveSegmentCalc; }
    void SetActiveSegmentCalc(const unistring& calculation) { mActiveSegmentCalc = calculation; }
    /// The segment the calculation names for the cursor's record;
    /// kNoObjectKey when it names none or fails to evaluate.
    KTSerialKey<9> EvaluateActiveSegment(const DataEntryView& window, const LayoutObjectStore& store,
                                         const DBCursor* cursor) const;

    /// The bar's segments in the bar's order: the order the user gave them
    /// by dragging, else the store's.
    std::vector<LayoutObject*> GetSegments(const LayoutObjectStore& store) const;
    /// Puts the segment at `index` among the segments; false, and nothing
    /// changed, for an object that is no segment here or an index past the end.
    bool MoveSegment(const LayoutObjectStore& store, const KTAbstractKey& segment, size_t index);

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    uint32_t mBarFlags{0};
    KTSerialKey<9> mActiveSegmentKey;
    unistring mActiveSegmentCalc;
    /// Segment serials in the bar's order; segments not named follow in store order.
    std::vector<uint64_t> mSegmentOrder;
};

} // namespace Quarn
