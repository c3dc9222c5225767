#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Quarn {

/// The stored form of a record's values: the data of the record's own node,
/// one row of the file, so that a record is read and written whole in one.
///
///   a format byte (1), then for each value, in field and repetition order:
///   field serial, repetition, (length << 1 | apart), each a base-128 number,
///   and length bytes of the value's stored form (DBData::Flatten).
///
/// A value longer than kInlineLimit is kept apart, as the node
/// record / field (repetition 1) or record / field / repetition (the others),
/// and its entry holds no bytes: a record read for its short values never
/// drags a picture or a long text along. An empty node holds no values.
class DBPackedRecord {
public:
    using Bytes = std::span<const uint8_t>;
    static constexpr uint8_t kFormat = 1;
    static constexpr size_t kInlineLimit = 1024;

    struct Value {
        uint64_t field{0};
        uint16_t repetition{1};
        /// Kept in a node of its own; bytes is then empty.
        bool apart{false};
        Bytes bytes;
    };

    /// Steps through the values of a packed record.
    class Reader {
    public:
        explicit Reader(Bytes packed);
        /// The next value; false at the end or at bytes that are no packed
        /// record (IsDamaged tells which).
        bool Next(Value& value);
        bool IsDamaged() const { return mDamaged; }

    private:
        bool ReadNumber(uint64_t& number);
        Bytes mPacked;
        size_t mAt{0};
        bool mDamaged{false};
    };

    /// The value of a field's repetition; false when the record has none.
    /// Damaged bytes hold no value.
    static bool Find(Bytes packed, uint64_t field, uint16_t repetition, Value& value);

    /// Builds a packed record from values in field and repetition order
    /// (apart ones with no bytes); an empty list gives no bytes.
    static void Write(std::span<const Value> values, std::vector<uint8_t>& packed);
    /// Whether a value's stored form is kept apart from its record's node.
    static bool KeepsApart(size_t length) { return length > kInlineLimit; }
};

} // namespace Quarn
