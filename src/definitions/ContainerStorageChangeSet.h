#pragma once

#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <utility>

namespace Quarn {
class DBField;
}

/// The container fields whose storage the user changed while editing field
/// definitions: each field once, with the storage it has now.
class ContainerStorageChangeSet {
public:
    /// How a container field keeps its data.
    enum : uint32_t { kEmbedded = 0x0FFFFFFF, kExternalOpen = 2, kExternalSecure = 4 };
    struct Entry {
        uint32_t storageKind{kEmbedded};
        /// -1 for embedded data.
        int32_t baseDirectoryId{-1};
    };
    /// By table key and field key values.
    using Key = std::pair<uint64_t, uint64_t>;

    /// Records the field's storage as it stands (a second call updates it).
    void AddField(const Quarn::DBField& field);
    const std::map<Key, Entry>& GetEntries() const { return mEntries; }

private:
    std::map<Key, Entry> mEntries;
};
