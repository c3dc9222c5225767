/*
 * Walks a stored key group by group and orders keys by their bytes. Counting and checking both run
 * on the NextGroup loop, which cuts a group short at the key's end rather than reading past it.
 */
#include "dbcore/KTKey.h"

#include <cstring>
#include <type_traits>

namespace Quarn {

static_assert(std::is_standard_layout_v<KTKey<255>> && std::is_trivially_copyable_v<KTKey<255>>,
              "a key's bytes must start at the address of its KTAbstractKey");

bool KTAbstractKey::NextGroup(size_t& offset, KTKeyGroup& group) const {
    size_t length = GetLength();
    if (offset >= length) return false;
    const uint8_t* content = GetContent();
    // Content [1][64] wants 2 bytes. Content [4][9][9] wants 5 but has 3, so size becomes 3,
    // complete is false and the walk ends there.
    size_t wanted = content[offset] == 0 ? 2 : size_t{content[offset]} + 1;
    group.offset = offset;
    group.isMarker = content[offset] == 0;
    group.complete = offset + wanted <= length;
    group.size = group.complete ? wanted : length - offset;
    offset += group.size;
    return true;
}

size_t KTAbstractKey::GetGroupCount() const {
    size_t count = 0;
    size_t offset = 0;
    KTKeyGroup group;
    while (NextGroup(offset, group))
        ++count;
    return count;
}

bool KTAbstractKey::IsWellFormed() const {
    size_t offset = 0;
    KTKeyGroup group;
    while (NextGroup(offset, group)) {
        if (!group.complete) return false;
        // Reading the second byte relies on the check above: a complete group has at least 2
        // bytes.
        uint8_t first = GetContent()[group.offset];
        uint8_t second = GetContent()[group.offset + 1];
        if (first == 255 || (group.isMarker && second != kMarkerBegin && second != kMarkerEnd)) return false;
    }
    return true;
}

int KTAbstractKey::Compare(const KTAbstractKey& other) const {
    size_t a = GetLength();
    size_t b = other.GetLength();
    int byBytes = std::memcmp(GetContent(), other.GetContent(), a < b ? a : b);
    if (byBytes != 0) return byBytes < 0 ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace Quarn
