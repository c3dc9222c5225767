#pragma once

#include "basekit/Coord.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class KTAbstractKey;
class KTPosition;

/// A guide line of a layout, or one of a window's guides that every layout
/// it shows has: across the layout (horizontal) at a y, or down it at an x.
struct LayoutGuide {
    bool vertical{false};
    Coord position;
    bool locked{false};

    bool operator==(const LayoutGuide&) const = default;
};

/// Guides in the order they were made. Stored as one record: a version byte
/// (1), a 2-byte count, then per guide a byte of flags (1 down the layout,
/// 2 locked) and its position as a double, big-endian.
class GuideList {
public:
    const std::vector<LayoutGuide>& GetGuides() const { return mGuides; }
    size_t GetCount() const { return mGuides.size(); }
    bool IsEmpty() const { return mGuides.empty(); }
    /// The guide at an index, to change in place; the index must be below the count.
    LayoutGuide& At(size_t index) { return mGuides.at(index); }
    const LayoutGuide& At(size_t index) const { return mGuides.at(index); }
    void Add(const LayoutGuide& guide) { mGuides.push_back(guide); }
    /// Takes the guide at the index out; an index past the end changes nothing.
    void Remove(size_t index) {
        if (index < mGuides.size()) mGuides.erase(mGuides.begin() + ptrdiff_t(index));
    }
    void RemoveAll() { mGuides.clear(); }

    /// The farthest right and down a guide may lie; a stored guide outside
    /// 0..kLimit, or at no number at all, is left out when read.
    static constexpr double kLimit = 32000;

    bool operator==(const GuideList&) const = default;

    /// An empty list leaves no record at the key.
    DBError Write(KTPosition& position, const KTAbstractKey& key) const;
    /// An empty list when there is no record; kFileDamaged, and the list left
    /// as it was, when the record cannot be read. Guides at positions no
    /// layout has are dropped, the others kept.
    DBError Read(KTPosition& position, const KTAbstractKey& key);

private:
    std::vector<LayoutGuide> mGuides;
};

} // namespace Quarn
