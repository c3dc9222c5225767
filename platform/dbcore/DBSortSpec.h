#pragma once

#include "dbcore/DBFieldSpec.h"

#include <vector>

namespace Quarn {

/// A sort order: fields, each ascending or descending, the first deciding first.
class DBSortSpec {
public:
    /// The value-list key of an entry sorted in a hand-made order.
    static constexpr KTSerialKey<9> kReorderKey{0xFFFFFFFFull};

    struct Entry {
        DBFieldSpec field;
        bool ascending{true};
        /// The value list whose order the field sorts by; the null key for the
        /// plain order, kReorderKey for an order the user arranged by hand.
        KTSerialKey<9> valueListKey;
        /// Options of the entry (by language, by summary field); 0 for none.
        uint32_t options{0};

        bool operator==(const Entry& other) const = default;
    };

    /// The entry for the field; none when the order does not use it.
    const Entry* FindEntry(const DBFieldSpec& field) const;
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

inline const DBSortSpec::Entry* DBSortSpec::FindEntry(const DBFieldSpec& field) const {
    for (const Entry& entry : mEntries)
        if (entry.field.GetTableAliasKey() == field.GetTableAliasKey() && entry.field.GetFieldKey() == field.GetFieldKey())
            return &entry;
    return nullptr;
}

} // namespace Quarn
