#pragma once

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quarn {

/// A run of a text value's characters set in a look of its own, chosen while
/// the value was typed: every attribute is given, so the run looks the same
/// whatever its field's style becomes.
struct DBTextStyleRun {
    uint32_t start{0};
    uint32_t length{0};
    /// Face bits of the text engine (bold 0x100, italic 0x200, ...).
    uint16_t face{0};
    /// Points, 1 to 500.
    uint16_t size{12};
    /// 0xRRGGBBAA.
    uint32_t color{0x000000FF};
    unistring font;

    bool operator==(const DBTextStyleRun&) const = default;
};

/// A tab stop of a text value's lines.
struct DBTabStop {
    enum Type : uint8_t { kLeft = 1, kCenter = 2, kRight = 3, kDecimal = 4 };
    /// Hundredths of a point from the text's left edge, above 0.
    int32_t position{0};
    uint8_t type{kLeft};
    /// The character a decimal tab lines up on.
    char16_t alignment{u'.'};
    /// The character that fills the room the tab leaves; 0 none.
    char16_t fill{0};

    bool operator==(const DBTabStop&) const = default;
};

/// The look a text value keeps of its own: runs of characters, and the
/// alignment, line spacing, indents and tab stops of its lines; what it does
/// not give is its field's.
struct DBTextStyles {
    /// The most tab stops a text keeps.
    static constexpr size_t kMaxTabStops = 64;
    /// The widest indent, in hundredths of a point (32,000 points).
    static constexpr int32_t kMaxIndent = 3'200'000;

    std::vector<DBTextStyleRun> runs;
    /// 0 the field's; 1 left, 2 centre, 3 right, 4 full.
    uint8_t alignment{0};
    /// Hundredths of a line; 0 the field's.
    uint16_t lineSpacing{0};
    /// Hundredths of a point: the lines' left and right margins (0 or more)
    /// and the first line's indent from the left margin (negative: hanging).
    int32_t leftIndent{0};
    int32_t rightIndent{0};
    int32_t firstIndent{0};
    /// In order of position, no two at one place.
    std::vector<DBTabStop> tabs;

    bool HasParagraphLayout() const {
        return leftIndent != 0 || rightIndent != 0 || firstIndent != 0 || !tabs.empty();
    }
    bool IsEmpty() const { return runs.empty() && alignment == 0 && lineSpacing == 0 && !HasParagraphLayout(); }
    bool operator==(const DBTextStyles&) const = default;
};

/// One value of a field: text, a number, a date, a time, a timestamp or a
/// container, or empty. Numbers keep the text they were given, so that what
/// the user typed comes back as typed; GetAsNumber reads it as a double.
/// Dates count days, day 1 being 1 January of year 1 (proleptic Gregorian);
/// times count seconds from midnight; timestamps count seconds from the start
/// of day 1. A container holds bytes and their type code.
///
/// Text forms (GetAsText, and SetAsText for types other than text and number):
/// dates "YYYY-MM-DD", times "H:MM:SS" (negative and beyond 24 hours allowed),
/// timestamps "YYYY-MM-DD HH:MM:SS"; a container gives no text.
///
/// Stored form (Flatten): nothing for an empty value, else the data type as
/// one byte followed by: SCSU text (text, number); days as 4 bytes (date);
/// seconds as 8 bytes (time, timestamp); the type code's 4 bytes and the
/// bytes (container). Numbers are big-endian. A text with styles of its own
/// has the type byte's 0x80 bit set and is: the SCSU text's length in 4
/// bytes, the text, then alignment (1 byte), line spacing (2), the run
/// count (4) and each run as start (4), length (4), face (2), size (2),
/// colour (4) and its font name's length (2) and UTF-16 units (2 each); a
/// text with indents or tab stops goes on with the left, right and first-line
/// indents (4 each, signed), the tab count (2) and each tab as position (4),
/// type (1), alignment and fill characters (2 each). Text is well-formed UTF-16 both
/// ways: a lone surrogate has no stored form, and stored bytes that decode to
/// one are not a stored value.
class DBData {
public:
    enum : int32_t {
        kTypeNone = 0,
        kTypeText = 1,
        kTypeNumber = 2,
        kTypeDate = 3,
        kTypeTime = 4,
        kTypeTimestamp = 5,
        kTypeContainer = 6
    };

    /// The longest text a value holds, in UTF-16 units (64 Mi): well inside
    /// what one stored value may take in the key tree whatever the text, and
    /// small enough that a value and its few working copies fit in memory.
    /// Imports cut what is longer; a longer text has no stored form.
    static constexpr size_t kMaxTextLength = size_t(1) << 26;

    DBData() = default;

    int32_t GetDataType() const { return mType; }
    bool IsEmpty() const { return mEmpty; }
    /// Empty, of the type given.
    void Clear(int32_t dataType = kTypeNone);

    /// The text read as a value of the type: an empty text gives an empty
    /// value. kInvalidRequest, and the value left empty, for a text that is
    /// not in the type's form, or for the container type.
    DBError SetAsText(const unistring& text, int32_t dataType = kTypeText);
    unistring GetAsText() const;

    /// A number from a double, with the shortest text that reads back the same.
    void SetAsNumber(double number);
    /// The number at the start of the text; 0 when there is none.
    double GetAsNumber() const;
    void SetAsDate(int32_t days);
    int32_t GetAsDate() const { return mType == kTypeDate ? static_cast<int32_t>(mCount) : 0; }
    void SetAsTime(int64_t seconds);
    int64_t GetAsTime() const { return mType == kTypeTime ? mCount : 0; }
    void SetAsTimestamp(int64_t seconds);
    int64_t GetAsTimestamp() const { return mType == kTypeTimestamp ? mCount : 0; }
    /// No bytes make an empty container.
    void SetAsContainer(QuadChar type, std::vector<uint8_t> bytes);
    QuadChar GetContainerType() const { return mContainerType; }
    const std::vector<uint8_t>& GetContainerBytes() const { return mBytes; }
    /// The look a text value keeps of its own. Only a text value that is not
    /// empty keeps one: runs past the text's end, overlapping or out of
    /// order, and sizes outside 1 to 500, are refused (false, nothing kept).
    bool SetTextStyles(DBTextStyles styles);
    const DBTextStyles& GetTextStyles() const { return mStyles; }

    /// The day number of a date; 0 for a date that does not exist or lies
    /// outside the years 1 to 9999.
    static int32_t DateToDays(int32_t year, int32_t month, int32_t day);
    static void DaysToDate(int32_t days, int32_t& year, int32_t& month, int32_t& day);

    /// kInvalidRequest, and no bytes, for a value that has no stored form
    /// (text with a lone surrogate, or longer than kMaxTextLength).
    DBError Flatten(std::vector<uint8_t>& bytes) const;
    /// False, and the value empty, for bytes that are not a stored value.
    bool Unflatten(std::span<const uint8_t> bytes);

    bool operator==(const DBData& other) const = default;

    /// Whether the value's text holds `value` as one of its lines (a field
    /// keeps the values chosen from a value list one a line); letter case
    /// counts only when asked.
    bool FindValueInList(const DBData& value, bool caseSensitive) const;

private:
    void SetCount(int32_t dataType, int64_t count);

    int32_t mType{kTypeNone};
    bool mEmpty{true};
    unistring mText;
    int64_t mCount{0};
    QuadChar mContainerType;
    std::vector<uint8_t> mBytes;
    DBTextStyles mStyles;
};

} // namespace Quarn
