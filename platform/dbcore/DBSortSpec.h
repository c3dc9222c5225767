#pragma once

#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"

#include <string>
#include <vector>

namespace Quarn {

class DBFileUser;

/// A sort order: fields, each ascending or descending, the first deciding first.
class DBSortSpec {
public:
    /// The value-list key of an entry sorted in a hand-made order.
    static constexpr KTSerialKey<9> kReorderKey{0xFFFFFFFFull};

    /// Flags of the whole order; bit 0 set keeps the order from being redone
    /// when records change (the dialog's check 124 clears it).
    static constexpr uint32_t kKeepOnChange = 0x1;

    struct Entry {
        Entry() = default;
        Entry(const DBFieldSpec& sortField, bool sortAscending = true, const KTSerialKey<9>& list = {},
              uint32_t entryOptions = 0)
            : field(sortField), ascending(sortAscending), valueListKey(list), options(entryOptions) {}

        DBFieldSpec field;
        bool ascending{true};
        /// The value list whose order the field sorts by; the null key for the
        /// plain order, kReorderKey for an order the user arranged by hand.
        KTSerialKey<9> valueListKey;
        /// Options of the entry (by language, by summary field); 0 for none.
        uint32_t options{0};
        /// The summary field whose values order the groups of this field;
        /// a null key when the level sorts by the field alone.
        DBFieldSpec summaryField;
        /// The language text is collated in (an ICU locale name); empty for
        /// the field's index language.
        std::string locale;
        /// Flags of the dialog that edits the order; kLocked keeps the level
        /// in its place and through Clear All.
        uint32_t applicationFlags{0};
        static constexpr uint32_t kLocked = 0x1;
        bool IsLocked() const { return applicationFlags & kLocked; }

        bool HasSummaryField() const { return !(summaryField.GetFieldKey() == KTSerialKey<9>()); }
        bool operator==(const Entry& other) const = default;
    };

    /// The entry for the field; none when the order does not use it.
    const Entry* FindEntry(const DBFieldSpec& field) const;
    /// The level (from 1) of the entry for the field; 0 when the order does not use it.
    int32_t FindEntryLevel(const DBFieldSpec& field) const;
    bool IsEmpty() const { return mEntries.empty(); }
    void AddEntry(const Entry& entry) { mEntries.push_back(entry); }
    const std::vector<Entry>& GetEntryVector() const { return mEntries; }
    std::vector<Entry>& GetEntryVector() { return mEntries; }
    /// The number of sort levels.
    int32_t GetMaxLevel() const { return static_cast<int32_t>(mEntries.size()); }

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    bool HasFlags(uint32_t flags) const { return (mFlags & flags) == flags; }

    /// Whether the file can sort by this order: every level names a field of
    /// the file that is not a container, and a value list that is there.
    /// kSortSpecNotValid otherwise; kSummarySortUnavailable for a level
    /// ordered by a summary field, whose values the engine does not compute.
    DBError Validate(DBFileUser& fileUser) const;

    bool operator==(const DBSortSpec& other) const = default;

private:
    std::vector<Entry> mEntries;
    uint32_t mFlags{0};
};

inline const DBSortSpec::Entry* DBSortSpec::FindEntry(const DBFieldSpec& field) const {
    const int32_t level = FindEntryLevel(field);
    return level ? &mEntries[static_cast<size_t>(level - 1)] : nullptr;
}

inline int32_t DBSortSpec::FindEntryLevel(const DBFieldSpec& field) const {
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].field.GetTableAliasKey() == field.GetTableAliasKey() &&
            mEntries[i].field.GetFieldKey() == field.GetFieldKey())
            return static_cast<int32_t>(i + 1);
    return 0;
}

} // namespace Quarn
