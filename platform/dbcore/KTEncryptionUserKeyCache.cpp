/*
 * Keeps the keys that opened files in a flat list of entries, searched linearly and matched byte
 * for byte on both identifiers. Adding finds or makes the entry and appends the key, while reading
 * hands out a copy of the entry's list.
 */
#include "dbcore/KTEncryptionUserKeyCache.h"

#include "basekit/SecureClear.h"

#include <algorithm>

namespace Quarn {

namespace {
bool Same(const std::vector<uint8_t>& stored, std::span<const uint8_t> given) {
    return std::ranges::equal(stored, given);
}
} // namespace

// Self is the const or the mutable cache, so one search serves both and yields a matching Entry
// pointer. It points into mEntries and holds only until that vector grows or is cleared.
template <typename Self>
auto* KTEncryptionUserKeyCache::Find(Self& self, std::span<const uint8_t> sharedId,
                                     std::span<const uint8_t> matchId) {
    const auto found = std::ranges::find_if(self.mEntries, [&](const Entry& entry) {
        return Same(entry.sharedId, sharedId) && Same(entry.matchId, matchId);
    });
    return found == self.mEntries.end() ? nullptr : &*found;
}

std::vector<unistring>
KTEncryptionUserKeyCache::GetCachedUserKeyList(std::span<const uint8_t> sharedId,
                                               std::span<const uint8_t> matchId) const {
    const Entry* entry = Find(*this, sharedId, matchId);
    return entry ? entry->keys : std::vector<unistring>();
}

void KTEncryptionUserKeyCache::AddRefForCachedUserKey(std::span<const uint8_t> sharedId,
                                                      std::span<const uint8_t> salt, const unistring& key) {
    if (key.empty()) return;
    Entry* entry = Find(*this, sharedId, salt);
    if (!entry) {
        entry = &mEntries.emplace_back();
        entry->sharedId.assign(sharedId.begin(), sharedId.end());
        entry->matchId.assign(salt.begin(), salt.end());
    }
    if (std::ranges::find(entry->keys, key) == entry->keys.end()) entry->keys.push_back(key);
}

void KTEncryptionUserKeyCache::ClearAll() {
    // The wipe has to come first: once the vector is cleared, the texts can no longer be reached.
    for (Entry& entry : mEntries) {
        for (unistring& key : entry.keys)
            SecureClear(key);
    }
    mEntries.clear();
}

} // namespace Quarn
