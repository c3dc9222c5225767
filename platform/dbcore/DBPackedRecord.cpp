/*
 * Writes a record's values into one run of bytes and steps through them again. Reader checks each
 * entry against the bytes left before giving it out, and Find is a walk with Reader that relies on
 * the order Write was given.
 */
#include "dbcore/DBPackedRecord.h"

namespace Quarn {

namespace {

// Seven bits to a byte, lowest first, the high bit set while more follow: 300 becomes AC 02.
void PutNumber(uint64_t number, std::vector<uint8_t>& out) {
    while (number >= 0x80) {
        out.push_back(uint8_t(number) | 0x80);
        number >>= 7;
    }
    out.push_back(uint8_t(number));
}

} // namespace

DBPackedRecord::Reader::Reader(Bytes packed) : mPacked(packed) {
    // No bytes are a record without values, not a damaged one.
    if (mPacked.empty()) return;
    if (mPacked[0] != kFormat) {
        mDamaged = true;
        mAt = mPacked.size();
        return;
    }
    mAt = 1;
}

bool DBPackedRecord::Reader::ReadNumber(uint64_t& number) {
    number = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (mAt >= mPacked.size()) return false;
        const uint8_t byte = mPacked[mAt++];
        number |= uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

bool DBPackedRecord::Reader::Next(Value& value) {
    if (mDamaged || mAt >= mPacked.size()) return false;
    uint64_t field = 0;
    uint64_t repetition = 0;
    uint64_t length = 0;
    // The length is compared with what is left, not added to the position, so a huge one cannot
    // overflow.
    if (!ReadNumber(field) || !ReadNumber(repetition) || !ReadNumber(length) || repetition == 0 ||
        repetition > UINT16_MAX || (length >> 1) > mPacked.size() - mAt) {
        mDamaged = true;
        mAt = mPacked.size();
        return false;
    }
    value.field = field;
    value.repetition = uint16_t(repetition);
    value.apart = (length & 1) != 0;
    // The bytes point into the packed record, which must outlive the value.
    value.bytes = mPacked.subspan(mAt, size_t(length >> 1));
    mAt += size_t(length >> 1);
    return true;
}

bool DBPackedRecord::Find(Bytes packed, uint64_t field, uint16_t repetition, Value& value) {
    Reader reader(packed);
    while (reader.Next(value)) {
        if (value.field == field && value.repetition == repetition) return true;
        // Values lie in field and repetition order: past the place, none follows.
        if (value.field > field || (value.field == field && value.repetition > repetition)) return false;
    }
    return false;
}

void DBPackedRecord::Write(std::span<const Value> values, std::vector<uint8_t>& packed) {
    packed.clear();
    if (values.empty()) return;
    size_t size = 1;
    for (const Value& value : values)
        size += value.bytes.size() + 8;
    packed.reserve(size);
    packed.push_back(kFormat);
    for (const Value& value : values) {
        PutNumber(value.field, packed);
        PutNumber(value.repetition, packed);
        // Five inline bytes give 10, an apart value without bytes gives 1.
        PutNumber((uint64_t(value.bytes.size()) << 1) | (value.apart ? 1 : 0), packed);
        packed.insert(packed.end(), value.bytes.begin(), value.bytes.end());
    }
}

} // namespace Quarn
