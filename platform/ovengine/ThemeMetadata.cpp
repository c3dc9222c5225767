/*
 * Keeps a layout's named texts in a sorted map and moves them to and from a single record under
 * the layout's member. Set changes the map alone, so an edit reaches storage at the next Save,
 * which replaces the whole record. Load gathers the entries in a separate map and takes them over
 * once the record has passed its checks.
 */
#include "ovengine/ThemeMetadata.h"

#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"

namespace Quarn {

namespace {

constexpr uint8_t kMetadataRecordVersion = 1;
// A name and a text each take at least their lengths.
constexpr size_t kMinEntryBytes = 4 + 4;

} // namespace

unistring ThemeMetadata::Get(const unistring& name) const {
    const auto found = mEntries.find(name);
    return found == mEntries.end() ? unistring() : found->second;
}

void ThemeMetadata::Set(const unistring& name, const unistring& text) {
    if (text.empty())
        mEntries.erase(name);
    else
        mEntries[name] = text;
}

DBError ThemeMetadata::Save(KTPosition& layoutMember) const {
    // Deleting first is what makes emptied metadata vanish: the next line returns without writing
    // anything.
    layoutMember.Delete(KMetadataDefs);
    if (mEntries.empty()) return DBError();
    NodeRecordWriter record;
    record.Stream().Put(kMetadataRecordVersion);
    record.Stream().Put(static_cast<uint16_t>(mEntries.size()));
    for (const auto& [name, text] : mEntries) {
        record.Stream().Put(name);
        record.Stream().Put(text);
    }
    return record.PutAt(layoutMember, KMetadataDefs);
}

DBError ThemeMetadata::Load(KTPosition& layoutMember) {
    NodeRecordReader record;
    if (!record.ReadFrom(layoutMember, KMetadataDefs)) {
        mEntries.clear();
        return DBError();
    }
    uint8_t version = 0;
    uint16_t count = 0;
    record.Stream().Get(version);
    record.Stream().GetCount(count, kMinEntryBytes);
    std::map<unistring, unistring> read;
    // The first failed read ends the loop, so a damaged count does not run on over nothing.
    for (uint16_t i = 0; record.IsGood() && i < count; ++i) {
        unistring name, text;
        record.Stream().Get(name);
        record.Stream().Get(text);
        // Of two entries with the same name, the later one stays.
        read[name] = text;
    }
    if (!record.IsGood() || version != kMetadataRecordVersion) return DBError(DBError::kFileDamaged);
    mEntries = std::move(read);
    return DBError();
}

} // namespace Quarn
