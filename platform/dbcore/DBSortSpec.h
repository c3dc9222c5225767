#pragma once

#include "dbcore/DBFieldSpec.h"

#include <vector>

namespace Quarn {

/// A sort order: fields, each ascending or descending, the first deciding first.
class DBSortSpec {
public:
    struct Entry {
        DBFieldSpec field;
        bool ascending{true};

        bool operator==(const Entry& other) const = default;
    };

    bool IsEmpty() const { return mEntries.empty(); }
    void AddEntry(const Entry& entry) { mEntries.push_back(entry); }
    const std::vector<Entry>& GetEntryVector() const { return mEntries; }
    std::vector<Entry>& GetEntryVector() { return mEntries; }
    /// The number of sort levels.
    int32_t GetMaxLevel() const { return static_cast<int32_t>(mEntries.size()); }

    bool operator==(const DBSortSpec& other) const = default;

private:
    std::vector<Entry> mEntries;
};

} // namespace Quarn
