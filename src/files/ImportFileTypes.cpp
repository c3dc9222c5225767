/*
 * Translates between menu positions and type codes through one table, searched in order in both
 * directions. The two are not full inverses: position 11 is not in the table, so it gives
 * FTAllAvailable, which translates back to 1.
 */
#include "files/ImportFileTypes.h"

#include "ovengine/OVTranslationData.h"

#include <array>

namespace {

using Quarn::OVTranslationData;

// Position and place in the table differ: FTDBase is the fifth entry but has position 8.
struct IndexedType {
    int16_t index;
    Quarn::QuadChar type;
};

// In the order the codes are tested: a code is found at its first entry.
constexpr std::array<IndexedType, 11> kIndexedTypes{{
    {1, OVTranslationData::FTAllAvailable},
    {2, OVTranslationData::FTOVPro},
    {3, OVTranslationData::FTTabSep},
    {4, OVTranslationData::FTCommaSep},
    {8, OVTranslationData::FTDBase},
    {5, OVTranslationData::FTMerge},
    {6, OVTranslationData::FTExcel2003},
    {7, OVTranslationData::FTExcel2007},
    {9, OVTranslationData::FTXML},
    {10, OVTranslationData::FTODBC},
    {13, OVTranslationData::FTBatchFile},
}};

} // namespace

Quarn::QuadChar TranslationTypeFromIndex(int16_t index) {
    for (const IndexedType& entry : kIndexedTypes)
        if (entry.index == index) return entry.type;
    return OVTranslationData::FTAllAvailable;
}

int16_t TranslationTypeToIndex(Quarn::QuadChar type) {
    for (const IndexedType& entry : kIndexedTypes)
        if (entry.type == type) return entry.index;
    return 1;
}
