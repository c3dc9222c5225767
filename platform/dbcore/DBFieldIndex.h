#pragma once

#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {

class DBFindCriterion;
class KTFile;

/// The root of the field indexes, the named key after KPathList.
inline constexpr KTKey<2> KFieldIndexes{uint8_t{132}};

/// The index of one field's repetition in the key tree, below KFieldIndexes /
/// table / field / repetition: one entry for each value (of a text: each
/// word) and record, whose key orders as the values do — text by the primary
/// collation key of the index language, numbers, dates, times and timestamps
/// by value — followed by the record's serial. A key keeps the first
/// kValueBytes bytes of a collation key, so that entries are candidates and
/// the criterion itself decides. Empty values and containers have no entries.
/// A text index keeps the language it was made in: one made in another
/// language than the field's is not there for a find, which makes it again.
class DBFieldIndex {
public:
    static constexpr size_t kValueBytes = 48;

    /// `language` is the field's index language, an ICU locale name.
    DBFieldIndex(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey, uint16_t repetition,
                 int32_t dataType, std::string language);

    /// Whether a field of the type can have an index.
    static bool Indexes(int32_t dataType);
    /// Removes every index of the field (all its repetitions): one made while
    /// the field had another data type orders values that it no longer has.
    static DBError DropField(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey);
    /// Whether the index is there, made in the field's language.
    bool Exists() const;
    /// Makes the index from the values of the records (serials and values
    /// side by side), in one transaction, in place of one made in another language.
    DBError Build(const std::vector<uint64_t>& records, const std::vector<DBData>& values);
    /// Replaces the entries of a record's old value by those of its new one;
    /// called within the transaction that writes the value.
    DBError Update(uint64_t record, const DBData& before, const DBData& after) const;

    /// The records that may meet the criterion, in serial order; false when
    /// the index cannot answer the criterion (the caller then reads every record).
    bool Candidates(const DBFindCriterion& criterion, std::vector<uint64_t>& records) const;

    /// Whether the records Candidates gives for the criterion are exactly
    /// those that meet it: true for comparisons of numbers, dates, times and
    /// timestamps, whose entries keep the whole value, and for words that
    /// begin words of a text, while each word's key is shorter than the cut
    /// collation keys the entries keep; otherwise a text's entries only narrow.
    bool Decides(const DBFindCriterion& criterion) const;

    /// The records that may hold the value (every one that does, in serial
    /// order): those with its entry, for a text those with all its words;
    /// false when the value has no entry to look up (empty, of another
    /// type, a text without words).
    bool EqualCandidates(const DBData& value, std::vector<uint64_t>& records) const;

    /// Every record that has a value, as the values order (ties side by
    /// side), each with the place of its value among the different values
    /// (from 0). False, and nothing, for a text index, whose entries are
    /// words cut to primary-strength keys and cannot order whole values, and
    /// for an index that is not there.
    bool ReadValueOrder(std::vector<std::pair<uint64_t, uint32_t>>& records) const;

private:
    using Entry = std::vector<uint8_t>;
    /// The ordered bytes of a value (kValueBytes), one for each word of a text.
    std::vector<Entry> EntriesOf(const DBData& value) const;
    /// The entries from `from` (included) to `to` (not included).
    void Scan(const Entry& from, const Entry& to, std::vector<uint64_t>& records) const;

    KTFile& mFile;
    KTKey<255> mPath;
    KTSerialKey<9> mTableKey;
    KTSerialKey<9> mFieldKey;
    uint16_t mRepetition;
    int32_t mDataType;
    std::string mLanguage;
};

} // namespace Quarn
