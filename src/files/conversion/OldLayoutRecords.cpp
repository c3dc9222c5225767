/*
 * Decodes the big-endian records of old layouts by taking fields off a stream one after another,
 * so the order of the reads is itself the format. Read errors stay on the stream, which lets a
 * reader take many fields and check once at the end. The layout, part and object list readers open
 * a stream over a string, while the object, format and condition readers go on from where the
 * caller's stream stands. An object's kind and text options decide which parts its format record
 * holds, so the object must be read before its format.
 */
#include "files/conversion/OldLayoutRecords.h"

#include "basekit/SwapStream.h"

#include <algorithm>
#include <istream>
#include <sstream>

namespace OldLayout {

using Quarn::SwapIStream;

namespace {

// Asks for the fail state only: a stream that has just reached its end still counts as good, so a
// record that ends with the last byte is accepted.
bool Good(SwapIStream& in) {
    return static_cast<bool>(*in.operator->());
}

template <size_t N> void ReadRaw(SwapIStream& in, std::array<uint8_t, N>& bytes) {
    in->read(reinterpret_cast<char*>(bytes.data()), N);
}

void ReadPenFill(SwapIStream& in, PenFill& block) {
    std::array<uint8_t, 12> bytes{};
    ReadRaw(in, bytes);
    // After a short read the block keeps what it held, instead of a pen and fill made from partly
    // filled bytes.
    if (Good(in)) block = PenFillFromBytes(bytes);
}

template <size_t N> bool ReadUnits(SwapIStream& in, std::array<char16_t, N>& units) {
    for (char16_t& unit : units) {
        uint16_t value = 0;
        in.Get(value);
        unit = static_cast<char16_t>(value);
    }
    return Good(in);
}

/// Keeps the smaller of `cap` and `remaining` bytes as the record's extension
/// and skips what is left of `remaining`.
void ReadTail(SwapIStream& in, ObjectRecord& record, size_t cap, size_t remaining) {
    // A field with 30 such bytes and a cap of 10 keeps 10 and skips 20; without the skip the next
    // record would start in the middle of this one.
    const size_t kept = std::min(cap, remaining);
    record.extension.resize(kept);
    if (kept != 0) in->read(reinterpret_cast<char*>(record.extension.data()), static_cast<std::streamsize>(kept));
    if (remaining > kept && Good(in)) {
        const auto skip = static_cast<std::streamsize>(remaining - kept);
        in->ignore(skip);
        // Running out of data in ignore sets only the end-of-file bit, which Good lets pass, so a
        // short skip has to be marked as a failure here.
        if (in->gcount() != skip) in->setstate(std::ios::failbit);
    }
}

} // namespace

PenFill PenFillFromBytes(const std::array<uint8_t, 12>& b) {
    PenFill block;
    // The width byte is cast to signed so that 0xFF becomes -1, which GetWidth turns into a
    // quarter point.
    block.pen = {b[0], static_cast<int8_t>(b[1]), b[2], b[3], b[4], b[5]};
    block.fill = {b[6], b[7], b[8], b[9], b[10], b[11]};
    return block;
}

Fill FillFromBytes(const std::array<uint8_t, 6>& b) {
    return {b[0], b[1], b[2], b[3], b[4], b[5]};
}

bool ReadUniChars6(SwapIStream& in, std::array<char16_t, 6>& units) { return ReadUnits(in, units); }
bool ReadUniChars8(SwapIStream& in, std::array<char16_t, 8>& units) { return ReadUnits(in, units); }
bool ReadUniChars10(SwapIStream& in, std::array<char16_t, 10>& units) { return ReadUnits(in, units); }

bool ReadNumberFormat(SwapIStream& in, NumberFormat& format) {
    in.Get(format.type);
    in.Get(format.a);
    in.Get(format.b);
    ReadUniChars6(in, format.currency);
    in.Get(format.c);
    in.Get(format.d);
    ReadRaw(in, format.raw);
    in.Get(format.e);
    ReadUniChars8(in, format.trueText);
    return ReadUniChars8(in, format.falseText);
}

bool ReadDateFormat(SwapIStream& in, DateFormat& format) {
    for (uint8_t& byte : format.first)
        in.Get(byte);
    in.Get(format.type);
    for (uint8_t& byte : format.second)
        in.Get(byte);
    for (auto& text : format.texts)
        ReadUniChars8(in, text);
    return Good(in);
}

bool ReadTimeFormat(SwapIStream& in, TimeFormat& format) {
    in.Get(format.type);
    for (uint8_t& byte : format.bytes)
        in.Get(byte);
    in.Get(format.options);
    ReadUniChars8(in, format.first);
    ReadUniChars8(in, format.second);
    return ReadUniChars10(in, format.third);
}

bool ObjectRecord::Read(SwapIStream& in) {
    if (!Good(in)) return false;
    float top = 0, left = 0, bottom = 0, right = 0;
    in.Get(top);
    in.Get(left);
    in.Get(bottom);
    in.Get(right);
    // The stored order is top, left, bottom, right: 10, 20, 40, 100 becomes left 20, top 10, width
    // 80, height 30.
    bounds = {left, top, right - left, bottom - top};
    in.Get(kind);
    in.Get(extensionLength);
    uint32_t stored = 0;
    in.Get(stored);
    // A stored 0 gives 0x30000000, the field's preset; a stored 0x30400001 gives 0x1.
    flags = (stored ^ 0x30000000u) & ~0x400000u;
    in.Get(portalIndex);
    in.Get(rotation);
    ReadRaw(in, key);
    if (!Good(in)) return false;

    // For most kinds this counts only the bytes after the fixed fields. For tab controls, tab
    // panels and externals it includes the fixed fields, which is why those cases subtract them
    // first.
    const size_t length = extensionLength;
    switch (kind) {
    case kField:
        ReadRaw(in, fieldOccurrenceKey);
        ReadRaw(in, fieldKey);
        in.Get(fieldRepetition);
        in.Get(fieldValueA);
        in.Get(fieldValueB);
        in.Get(inputMode);
        in.Get(displayType);
        ReadRaw(in, valueListKey);
        ReadTail(in, *this, 10, length);
        break;
    case kText:
        in.Get(textOptions);
        ReadPenFill(in, penFill);
        ReadTail(in, *this, 22, length);
        break;
    case kPicture:
        ReadRaw(in, pictureKey);
        in.Get(pictureFormat);
        in.Get(pictureValue);
        ReadPenFill(in, penFill);
        ReadTail(in, *this, 12, length);
        break;
    case kLine:
    case kRectangle:
    case kRoundedRectangle:
    case kOval:
        ReadPenFill(in, penFill);
        ReadTail(in, *this, 24, length);
        break;
    case kGroupEnd:
        ReadRaw(in, stepData);
        in.Get(stepA);
        in.Get(stepB);
        in.Get(stepC);
        ReadRaw(in, stepKey);
        in.Get(stepD);
        ReadTail(in, *this, 6, length);
        break;
    case kGroupStart:
        in.Get(groupValue);
        ReadTail(in, *this, 6, length);
        break;
    case kPortal:
        ReadRaw(in, tableOccurrenceKey);
        in.Get(portalOptions);
        in.Get(rowCount);
        in.Get(initialRow);
        ReadRaw(in, alternateRowFill);
        ReadPenFill(in, penFill);
        ReadTail(in, *this, 6, length);
        break;
    case kKeyed:
        ReadRaw(in, keyedKey);
        in.Get(groupValue);
        ReadTail(in, *this, 28, length);
        break;
    case kTabControlStart: {
        in.Get(tabValue);
        in.Get(tabStyle);
        in.Get(tabOptions);
        ReadPenFill(in, penFill);
        // The 18 bytes are three 16-bit values and the 12 of pen and fill. A length of 21 leaves
        // 3: one optional value is read and one byte goes to the tail.
        size_t remaining = length < 18 ? 0 : length - 18;
        int16_t* const optional[] = {&panelNumberA, &tabValue2, &panelNumberB};
        for (int16_t* value : optional) {
            if (remaining < 2) break;
            in.Get(*value);
            remaining -= 2;
        }
        panelNumberB = panelNumberA;
        ReadTail(in, *this, 12, remaining);
        break;
    }
    case kTabPanelStart: {
        for (int16_t& value : panelValues)
            in.Get(value);
        ReadPenFill(in, penFill);
        // Panels of two versions wrote 40 and 56 bytes whose rest means nothing here.
        size_t remaining = 0;
        // The 20 bytes taken off are the four panel values and the pen and fill. Length 40 skips
        // the other 20 and keeps nothing, while length 30 keeps 10.
        if (length == 40 || length == 56)
            ReadTail(in, *this, 0, length - 20);
        else if (length >= 20)
            remaining = length - 20;
        ReadTail(in, *this, 16, remaining);
        break;
    }
    case kExternal:
    case kExternal2:
        in.Get(externalType);
        in.Get(externalA);
        in.Get(externalB);
        ReadPenFill(in, penFill);
        ReadTail(in, *this, 16, length < 20 ? 0 : length - 20);
        break;
    default:
        // Kinds without fixed fields here, such as the two tab end markers, still have their bytes
        // consumed, so an unlisted kind does not stop the list.
        ReadTail(in, *this, 36, length);
        break;
    }
    return Good(in);
}

bool ObjectFormat::Read(SwapIStream& in, const ObjectRecord& record) {
    if (!textStyle.Read(in)) return false;
    in.Get(value);
    if (!paraStyle.Read(in)) return false;
    const bool field = record.kind == kField;
    // Texts carry the three formats only with this option bit; reading them without it would eat
    // into whatever follows.
    hasFormats = field || (record.kind == kText && (record.textOptions & 0x8) != 0);
    if (hasFormats) {
        ReadNumberFormat(in, number);
        ReadDateFormat(in, date);
        ReadTimeFormat(in, time);
    }
    if (field) {
        in.Get(fieldValue);
        in.Get(borderBits);
        ReadPenFill(in, penFill);
        std::array<uint8_t, 6> pen{};
        ReadRaw(in, pen);
        baselinePen = {pen[0], static_cast<int8_t>(pen[1]), pen[2], pen[3], pen[4], pen[5]};
    }
    return Good(in);
}

bool Condition::Read(SwapIStream& in) {
    in.Get(flags);
    if (!Good(in) || !textStyle.Read(in)) return false;
    in.Get(value);
    ReadPenFill(in, penFill);
    in.Get(type);
    return Good(in);
}

bool LayoutRecord::Read(const std::string& bytes) {
    std::istringstream stream(bytes);
    SwapIStream in(stream);
    // Fills a separate record and copies it over at the end, so a value cut short leaves this one
    // as it was.
    LayoutRecord read;
    ReadRaw(in, read.tableKey);
    ReadRaw(in, read.memberKey);
    in.Get(read.valueC);
    in.Get(read.valueD);
    in.Get(read.originX);
    in.Get(read.originY);
    in.Get(read.width);
    in.Get(read.height);
    std::array<uint8_t, 6> pen{};
    ReadRaw(in, pen);
    in.Get(read.valueF);
    in.Get(read.valueG);
    if (!Good(in)) return false;
    read.pen = {pen[0], 1, pen[2], pen[3], pen[4], pen[5]};
    *this = read;
    return true;
}

bool PartRecord::Read(const std::string& bytes) {
    // Behind the mark come 37 bytes: 1 for the type, 8 for four 16-bit values, 16 for the key and
    // 12 for two fills. With the upper limit of 38, only a value of exactly 38 bytes reads as
    // true.
    if (bytes.empty() || bytes.size() > kMaxBytes || static_cast<uint8_t>(bytes[0]) != kMark) return false;
    std::istringstream stream(bytes.substr(1));
    SwapIStream in(stream);
    char type = 0;
    in.Get(type);
    partType = static_cast<int8_t>(type);
    in.Get(options);
    in.Get(value);
    int16_t a = 0, b = 0;
    in.Get(a);
    in.Get(b);
    first = a;
    second = b;
    ReadRaw(in, key);
    std::array<uint8_t, 6> raw{};
    ReadRaw(in, raw);
    fill = FillFromBytes(raw);
    ReadRaw(in, raw);
    alternateFill = FillFromBytes(raw);
    return Good(in);
}

bool ReadObjectList(const std::string& bytes, std::vector<ObjectRecord>& records) {
    // Emptied first, so after a failure only records of this list are in it; a count of 0 gives an
    // empty list and true.
    records.clear();
    std::istringstream stream(bytes);
    SwapIStream in(stream);
    uint16_t count = 0;
    in.Get(count);
    if (!Good(in)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        ObjectRecord record;
        if (!record.Read(in)) return false;
        records.push_back(std::move(record));
    }
    return true;
}

} // namespace OldLayout
