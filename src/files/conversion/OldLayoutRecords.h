#pragma once

#include "basekit/Coord.h"
#include "basekit/QuadChar.h"
#include "basekit/TextStyles.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
class SwapIStream;
}

/// The fixed-format records in which files of version 1204 and older kept
/// their layouts: one record per object in a layout's object list, a format
/// record per object, conditional-format records and part records. Numbers
/// are big-endian; every reader answers whether the stream is still good
/// after the record, so a short or damaged value reads as false.
namespace OldLayout {

/// Pen: pattern (1 none, 2 solid, 3 to 64 a pattern), width in points (0xFF a
/// hairline; read signed), red, green, blue, a reserved byte.
struct Pen {
    uint8_t pattern{1};
    int8_t width{0};
    uint8_t red{0}, green{0}, blue{0};
    uint8_t reserved{0};
    /// The width in points: a hairline (any negative byte) is a quarter point.
    double GetWidth() const { return width < 0 ? 0.25 : width; }
};

/// Fill: pattern (as the pen's), effect, red, green, blue, a reserved byte.
struct Fill {
    uint8_t pattern{1};
    uint8_t effect{0};
    uint8_t red{0}, green{0}, blue{0};
    uint8_t reserved{0};
};

struct PenFill {
    Pen pen;
    Fill fill;
};

/// The 12 stored bytes in the order pen, fill.
PenFill PenFillFromBytes(const std::array<uint8_t, 12>& bytes);
/// Six stored bytes of a fill alone.
Fill FillFromBytes(const std::array<uint8_t, 6>& bytes);

/// Old object kinds.
enum Kind : uint8_t {
    kField = 0,
    kText = 1,
    kPicture = 2,
    kLine = 3,
    kRectangle = 5,
    kRoundedRectangle = 6,
    kOval = 7,
    kGroupEnd = 8,
    kGroupStart = 9,
    kPortal = 11,
    kKeyed = 13,
    kTabControlStart = 14,
    kTabControlEnd = 15,
    kTabPanelStart = 16,
    kTabPanelEnd = 17,
    kExternal = 18,
    kExternal2 = 19,
};

/// A six-byte serial key as stored: a length byte and five key bytes; a zero
/// length is no key.
using RawKey = std::array<uint8_t, 6>;
inline bool HasKey(const RawKey& key) { return key[0] != 0; }

/// Number, date and time formats of a format record, kept as read.
struct NumberFormat {
    uint16_t type{0};
    uint8_t a{0}, b{0};
    std::array<char16_t, 6> currency{};
    uint16_t c{0}, d{0};
    std::array<uint8_t, 4> raw{};
    uint16_t e{0};
    std::array<char16_t, 8> trueText{};
    std::array<char16_t, 8> falseText{};
};
struct DateFormat {
    std::array<uint8_t, 4> first{};
    uint16_t type{0};
    std::array<uint8_t, 4> second{};
    std::array<std::array<char16_t, 8>, 5> texts{};
};
struct TimeFormat {
    uint16_t type{0};
    std::array<uint8_t, 4> bytes{};
    uint16_t options{0};
    std::array<char16_t, 8> first{};
    std::array<char16_t, 8> second{};
    std::array<char16_t, 10> third{};
};

bool ReadNumberFormat(Quarn::SwapIStream& in, NumberFormat& format);
bool ReadDateFormat(Quarn::SwapIStream& in, DateFormat& format);
bool ReadTimeFormat(Quarn::SwapIStream& in, TimeFormat& format);
/// n 16-bit big-endian code units, zero-padded when stored.
bool ReadUniChars6(Quarn::SwapIStream& in, std::array<char16_t, 6>& units);
bool ReadUniChars8(Quarn::SwapIStream& in, std::array<char16_t, 8>& units);
bool ReadUniChars10(Quarn::SwapIStream& in, std::array<char16_t, 10>& units);

/// One object record of an old object list.
struct ObjectRecord {
    /// Layout (root) coordinates.
    Quarn::CoordRect bounds;
    uint8_t kind{10};
    /// The stored count of kind-specific bytes.
    uint8_t extensionLength{0};
    /// As read: XOR 0x30000000, then 0x400000 cleared.
    uint32_t flags{0x30000000};
    int16_t portalIndex{-1};
    int16_t rotation{0};
    RawKey key{};

    PenFill penFill;
    // Field.
    /// The field shown: its occurrence's and its own key, and the repetition.
    RawKey fieldOccurrenceKey{};
    RawKey fieldKey{};
    uint16_t fieldRepetition{1};
    int16_t fieldValueA{0}, fieldValueB{0};
    uint8_t inputMode{0}, displayType{0};
    RawKey valueListKey{};
    // Text.
    int16_t textOptions{0};
    // Picture.
    RawKey pictureKey{};
    int16_t pictureFormat{0};
    int32_t pictureValue{0};
    // Group end: the script step's stored fields.
    std::array<uint8_t, 14> stepData{};
    int16_t stepA{0}, stepB{0};
    int32_t stepC{0};
    RawKey stepKey{};
    int16_t stepD{0};
    // Group start and kind 13.
    int16_t groupValue{0};
    RawKey keyedKey{};
    // Portal.
    RawKey tableOccurrenceKey{};
    int16_t portalOptions{0};
    int16_t rowCount{0};
    int16_t initialRow{0};
    std::array<uint8_t, 6> alternateRowFill{};
    // Tab control.
    int16_t tabValue{0}, tabStyle{0}, tabOptions{0};
    int16_t panelNumberA{0}, tabValue2{0}, panelNumberB{0};
    // Tab panel.
    std::array<int16_t, 4> panelValues{};
    // External.
    Quarn::QuadChar externalType;
    int16_t externalA{0}, externalB{0};

    /// The kind-specific bytes kept beyond the fixed fields (at most the
    /// kind's cap); for a portal its table context key.
    std::vector<uint8_t> extension;

    /// False when the stream was not good before or is not after the record.
    bool Read(Quarn::SwapIStream& in);
};

/// An object's format record: text and paragraph styles, the formats shown
/// by fields and by texts that carry them, and a field's borders.
struct ObjectFormat {
    Quarn::CharacterStyle textStyle;
    uint16_t value{0};
    Quarn::ParagraphStyle paraStyle;
    bool hasFormats{false};
    NumberFormat number;
    DateFormat date;
    TimeFormat time;
    uint16_t fieldValue{0};
    /// 0x1 top, 0x2 left, 0x4 bottom, 0x8 right, 0x10 between repetitions, 0x40 baseline.
    uint8_t borderBits{0};
    PenFill penFill;
    Pen baselinePen;

    /// The optional parts follow the record's kind and text options.
    bool Read(Quarn::SwapIStream& in, const ObjectRecord& record);
};

/// An old conditional format.
struct Condition {
    /// 0x2 sets the text colour, 0x4 the background colour.
    uint16_t flags{0};
    Quarn::CharacterStyle textStyle;
    uint8_t value{0};
    PenFill penFill;
    uint16_t type{0};

    bool Read(Quarn::SwapIStream& in);
};

/// A layout's own record (its KType): blocks A and B, C to G, stored
/// big-endian; before 1203 a flag word stood in front, which the 1203 step
/// moves into the member flags. Presets are what a layout without the value
/// takes.
struct LayoutRecord {
    /// Its stored length without the flag word; the current definition,
    /// whose key is at most 9 bytes, is always shorter.
    static constexpr size_t kStoredSize = 50;
    RawKey tableKey{};
    std::array<uint8_t, 8> memberKey{};
    float valueC{0};
    uint16_t valueD{2};
    float originX{36}, originY{36};
    float width{0}, height{0};
    Pen pen{2, 1, 0x80, 0x80, 0x80, 0};
    float valueF{0};
    float valueG{0};

    /// False for a value cut short. The pen's width is always 1.
    bool Read(const std::string& bytes);
};

/// A part's record: a key value of at most 38 bytes whose first byte is 37.
struct PartRecord {
    static constexpr size_t kMaxBytes = 38;
    static constexpr uint8_t kMark = 37;
    int8_t partType{0};
    /// 0x8: the part has an alternate fill.
    int16_t options{0};
    int16_t value{0};
    Quarn::Coord first, second;
    std::array<uint8_t, 16> key{};
    Fill fill;
    Fill alternateFill;

    /// False for a value that is too long, lacks the mark or is cut short.
    bool Read(const std::string& bytes);
};

/// A layout's object list: a 16-bit count, then the records. False with what
/// was read so far when the count or a record cannot be read.
bool ReadObjectList(const std::string& bytes, std::vector<ObjectRecord>& records);

} // namespace OldLayout
