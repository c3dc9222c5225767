#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quarn {

/// Keys that opened encrypted files in this run, so that the files of one
/// open batch that share a key ask the user only once. Keys are filed by the
/// files' shared identifier and a match identifier (the file's encryption salt,
/// or all zeros when any salt will do). Keys never leave as the cached texts
/// themselves, and every text is wiped when the cache forgets it.
class KTEncryptionUserKeyCache {
public:
    KTEncryptionUserKeyCache() = default;
    ~KTEncryptionUserKeyCache() { ClearAll(); }
    KTEncryptionUserKeyCache(const KTEncryptionUserKeyCache&) = delete;
    KTEncryptionUserKeyCache& operator=(const KTEncryptionUserKeyCache&) = delete;

    /// Copies of the keys cached for the identifiers, oldest first; empty when
    /// there are none. The caller owns the copies and should wipe them
    /// (SecureClear) once used.
    std::vector<unistring> GetCachedUserKeyList(std::span<const uint8_t> sharedId,
                                                std::span<const uint8_t> matchId) const;
    /// Caches a key that opened a file. A key cached already under the same
    /// identifiers is kept once; an empty key is not cached.
    void AddRefForCachedUserKey(std::span<const uint8_t> sharedId, std::span<const uint8_t> salt,
                                const unistring& key);
    void ClearAll();
    bool IsEmpty() const { return mEntries.empty(); }

private:
    struct Entry {
        std::vector<uint8_t> sharedId;
        std::vector<uint8_t> matchId;
        std::vector<unistring> keys;
    };
    template <typename Self>
    static auto* Find(Self& self, std::span<const uint8_t> sharedId, std::span<const uint8_t> matchId);

    std::vector<Entry> mEntries;
};

} // namespace Quarn
