/*
 * Converts one field value between its typed form, its text and its stored bytes, with the
 * calendar arithmetic that dates need. Setting a value begins with Clear, so nothing of an earlier
 * type survives into it; styles therefore have to be added after the text. Dates, times and
 * timestamps all live in one count, which strict parsers fill from text and which is formatted
 * back on request. Flatten and Unflatten mirror each other field by field, as do PutStyles and
 * ReadStyles beneath them, so a change to one side's layout needs the same change in its partner.
 */
#include "dbcore/DBData.h"

#include "basekit/Unicode.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Quarn {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1 March of year 0, the algorithm of the civil calendar that
// puts the leap day at the end of the year.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    // Integer division truncates towards zero, so a negative year is lowered by 399 first to round
    // down: year -1 gives -400 / 400 = -1, and yearOfEra becomes 399 rather than a negative
    // number.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    // Months are numbered from March as 0. From there the lengths 31, 30, 31, 30, 31 repeat and
    // add up to 153 days, so one division gives the days before a month: April is 1 and gives 155
    // / 5 = 31, January is 10 and gives 1532 / 5 = 306.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A cycle of 400 Gregorian years has 146097 days whichever year it starts from.
    return era * 146097 + dayOfEra;
}

// Moves the count so that 1 January of year 1 is day 1: DaysFromCivil gives 306 for that date, the
// offset is 305, and 306 - 305 = 1. DateToDays subtracts it and DaysToDate adds it back.
constexpr int64_t kDayOneOffset = DaysFromCivil(1, 1, 1) - 1;

/// Reads an unsigned decimal of exactly the digits between from and to.
bool ReadDigits(const std::string& text, size_t from, size_t to, int64_t& value) {
    if (from >= to || to > text.size()) return false;
    value = 0;
    for (size_t i = from; i < to; ++i) {
        // The bound is tested before the multiplication, so the result stays near 10^12 at most,
        // and ParseTime can still multiply it by 3600 within 64 bits.
        if (text[i] < '0' || text[i] > '9' || value > 100'000'000'000LL) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool ParseDate(const std::string& text, int32_t& days) {
    int64_t year = 0, month = 0, day = 0;
    // The length is tested first, so the fixed positions read after it exist. Month and day need
    // both digits: "2024-1-05" is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadDigits(text, 0, 4, year) ||
        !ReadDigits(text, 5, 7, month) || !ReadDigits(text, 8, 10, day))
        return false;
    days = DBData::DateToDays(static_cast<int32_t>(year), static_cast<int32_t>(month),
                              static_cast<int32_t>(day));
    // DateToDays answers 0 for a date that does not exist, and no real date has that number.
    return days != 0;
}

// Takes hours of any number of digits up to ReadDigits' bound, then minutes and optional seconds
// of exactly two digits each. "1:30" gives 5400 and "100:00:05" gives 360005; a text without a
// colon is refused.
bool ParseTime(const std::string& text, int64_t& seconds) {
    bool negative = !text.empty() && text[0] == '-';
    size_t start = negative ? 1 : 0;
    size_t firstColon = text.find(':', start);
    if (firstColon == std::string::npos) return false;
    size_t secondColon = text.find(':', firstColon + 1);
    size_t minutesEnd = secondColon == std::string::npos ? text.size() : secondColon;
    int64_t hours = 0, minutes = 0, secs = 0;
    // The distance of 3 is the colon and two digits, so "1:5" and "1:005" both fail.
    if (!ReadDigits(text, start, firstColon, hours) || minutesEnd - firstColon != 3 ||
        !ReadDigits(text, firstColon + 1, minutesEnd, minutes) || minutes > 59)
        return false;
    if (secondColon != std::string::npos &&
        (text.size() - secondColon != 3 || !ReadDigits(text, secondColon + 1, text.size(), secs) ||
         secs > 59))
        return false;
    seconds = hours * 3600 + minutes * 60 + secs;
    // The sign covers the whole time and not the hours alone: "-1:30" is -5400, and "-0:30" is
    // -1800, which a sign kept on the hours would lose.
    if (negative) seconds = -seconds;
    return true;
}

std::string TwoDigits(int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string DateText(int32_t days) {
    int32_t year = 0, month = 0, day = 0;
    DBData::DaysToDate(days, year, month, day);
    std::string yearText = std::to_string(year);
    return std::string(yearText.size() < 4 ? 4 - yearText.size() : 0, '0') + yearText + "-" +
           TwoDigits(month) + "-" + TwoDigits(day);
}

std::string TimeText(int64_t seconds) {
    std::string sign = seconds < 0 ? "-" : "";
    // The magnitude is formed in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart. The hours are neither padded nor wrapped at 24: 90061 seconds read "25:01:01".
    uint64_t magnitude = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    return sign + std::to_string(magnitude / 3600) + ":" + TwoDigits(magnitude / 60 % 60) + ":" +
           TwoDigits(magnitude % 60);
}

// Writes the low `width` bytes, highest first; anything above them is dropped, so callers keep the
// value within the width. 0x1234 in 2 bytes becomes 0x12, 0x34.
void PutBigEndian(std::vector<uint8_t>& bytes, uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetBigEndian(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

/// Every lead surrogate followed by a trail surrogate, and no trail without one.
bool IsWellFormed(const unistring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // Steps over the trail surrogate just checked, which the loop would otherwise meet on
            // its own and refuse.
            ++i;
        }
    }
    return true;
}

// Data types run from 1 to 6, so the top bit of the type byte is free to mark a styled text.
constexpr uint8_t kStyledFlag = 0x80;
constexpr uint16_t kLargestStyleSize = 500;

// Checks what the stored layout and the text's length allow. `textLength` counts UTF-16 units, as
// do a run's start and length. Both SetTextStyles and Unflatten depend on it, so styles that
// cannot be set cannot be read back either.
bool ValidStyles(const DBTextStyles& styles, size_t textLength) {
    if (styles.alignment > 4 || styles.lineSpacing > 1000) return false;
    uint64_t end = 0;
    for (const DBTextStyleRun& run : styles.runs) {
        // Runs must ascend without overlap, though they may touch: after a run of 0 to 5 the next
        // may start at 5 but not at 4. The sum is widened to 64 bits so that a large start and
        // length cannot wrap below textLength.
        if (run.length == 0 || run.start < end || uint64_t(run.start) + run.length > textLength) return false;
        // The font name's length is stored in 2 bytes, hence the limit of 0xFFFF units.
        if (run.size < 1 || run.size > kLargestStyleSize || run.font.size() > 0xFFFF || !IsWellFormed(run.font))
            return false;
        end = uint64_t(run.start) + run.length;
    }
    const auto indent = [](int32_t value, int32_t low) {
        return value >= low && value <= DBTextStyles::kMaxIndent;
    };
    if (!indent(styles.leftIndent, 0) || !indent(styles.rightIndent, 0) ||
        !indent(styles.firstIndent, -DBTextStyles::kMaxIndent) || styles.tabs.size() > DBTextStyles::kMaxTabStops)
        return false;
    int32_t previous = 0;
    for (const DBTabStop& tab : styles.tabs) {
        // Starting from 0 and asking for a strictly greater position enforces order, uniqueness
        // and positions above 0 in one test.
        if (tab.position <= previous || tab.position > DBTextStyles::kMaxIndent) return false;
        if (tab.type < DBTabStop::kLeft || tab.type > DBTabStop::kDecimal) return false;
        previous = tab.position;
    }
    return true;
}

// Expects styles that passed ValidStyles, since the counts and lengths are written in fixed widths
// without a further check.
void PutStyles(std::vector<uint8_t>& bytes, const DBTextStyles& styles) {
    PutBigEndian(bytes, styles.alignment, 1);
    PutBigEndian(bytes, styles.lineSpacing, 2);
    PutBigEndian(bytes, styles.runs.size(), 4);
    for (const DBTextStyleRun& run : styles.runs) {
        PutBigEndian(bytes, run.start, 4);
        PutBigEndian(bytes, run.length, 4);
        PutBigEndian(bytes, run.face, 2);
        PutBigEndian(bytes, run.size, 2);
        PutBigEndian(bytes, run.color, 4);
        PutBigEndian(bytes, run.font.size(), 2);
        for (char16_t unit : run.font)
            PutBigEndian(bytes, unit, 2);
    }
    // Values stored before indents and tabs existed end here; so do those without them.
    if (!styles.HasParagraphLayout()) return;
    PutBigEndian(bytes, uint32_t(styles.leftIndent), 4);
    PutBigEndian(bytes, uint32_t(styles.rightIndent), 4);
    PutBigEndian(bytes, uint32_t(styles.firstIndent), 4);
    PutBigEndian(bytes, styles.tabs.size(), 2);
    for (const DBTabStop& tab : styles.tabs) {
        PutBigEndian(bytes, uint32_t(tab.position), 4);
        PutBigEndian(bytes, tab.type, 1);
        PutBigEndian(bytes, tab.alignment, 2);
        PutBigEndian(bytes, tab.fill, 2);
    }
}

/// Reads a field of `width` bytes at `at`, moving past it; false past the end.
bool Take(std::span<const uint8_t> bytes, size_t& at, int width, uint64_t& value) {
    // `at` must not lie beyond the end, or the unsigned subtraction would wrap. Take keeps this
    // true itself, moving `at` only after the bytes are known to be there.
    if (bytes.size() - at < size_t(width)) return false;
    value = GetBigEndian(bytes.subspan(at, size_t(width)));
    at += size_t(width);
    return true;
}

// Reads what PutStyles wrote. On false `styles` may be partly filled, so the caller has to discard
// it; the ranges of the values are left to ValidStyles.
bool ReadStyles(std::span<const uint8_t> bytes, DBTextStyles& styles) {
    size_t at = 0;
    uint64_t alignment = 0, spacing = 0, count = 0;
    if (!Take(bytes, at, 1, alignment) || !Take(bytes, at, 2, spacing) || !Take(bytes, at, 4, count)) return false;
    styles.alignment = uint8_t(alignment);
    styles.lineSpacing = uint16_t(spacing);
    // Each run takes at least 18 bytes: a count beyond what is left is damage.
    if (count > (bytes.size() - at) / 18) return false;
    styles.runs.resize(size_t(count));
    for (DBTextStyleRun& run : styles.runs) {
        uint64_t start = 0, length = 0, face = 0, size = 0, color = 0, fontLength = 0;
        if (!Take(bytes, at, 4, start) || !Take(bytes, at, 4, length) || !Take(bytes, at, 2, face) ||
            !Take(bytes, at, 2, size) || !Take(bytes, at, 4, color) || !Take(bytes, at, 2, fontLength))
            return false;
        run = {uint32_t(start), uint32_t(length), uint16_t(face), uint16_t(size), uint32_t(color), {}};
        for (uint64_t i = 0; i < fontLength; ++i) {
            uint64_t unit = 0;
            if (!Take(bytes, at, 2, unit)) return false;
            run.font.push_back(char16_t(unit));
        }
    }
    // Bytes that end after the runs are a complete value without indents and tabs; if anything
    // follows, the whole paragraph block must be there.
    if (at == bytes.size()) return true;
    uint64_t left = 0, right = 0, first = 0, tabCount = 0;
    if (!Take(bytes, at, 4, left) || !Take(bytes, at, 4, right) || !Take(bytes, at, 4, first) ||
        !Take(bytes, at, 2, tabCount))
        return false;
    styles.leftIndent = int32_t(uint32_t(left));
    styles.rightIndent = int32_t(uint32_t(right));
    styles.firstIndent = int32_t(uint32_t(first));
    // Each tab takes 9 bytes: a count beyond what is left is damage.
    if (tabCount > (bytes.size() - at) / 9) return false;
    styles.tabs.resize(size_t(tabCount));
    for (DBTabStop& tab : styles.tabs) {
        uint64_t position = 0, type = 0, alignment = 0, fill = 0;
        if (!Take(bytes, at, 4, position) || !Take(bytes, at, 1, type) || !Take(bytes, at, 2, alignment) ||
            !Take(bytes, at, 2, fill))
            return false;
        tab = {int32_t(uint32_t(position)), uint8_t(type), char16_t(alignment), char16_t(fill)};
    }
    // Bytes left over mean that the layout was misread or damaged, so they are refused rather than
    // ignored.
    return at == bytes.size();
}

} // namespace

void DBData::Clear(int32_t dataType) {
    // Member by member: a value set again and again (a record's values read
    // or written in turn) keeps the room of a short text instead of giving
    // it back and asking for it anew each time; a long text's is given back.
    constexpr size_t kKeptTextRoom = 256;
    mType = dataType;
    mEmpty = true;
    if (mText.capacity() > kKeptTextRoom)
        unistring().swap(mText);
    else
        mText.clear();
    mCount = 0;
    mContainerType = QuadChar();
    if (mBytes.capacity()) std::vector<uint8_t>().swap(mBytes);
    mStyles = DBTextStyles();
}

// Marks the value as not empty even for a count of 0, which keeps midnight apart from a time that
// was never given.
void DBData::SetCount(int32_t dataType, int64_t count) {
    Clear(dataType);
    mCount = count;
    mEmpty = false;
}

DBError DBData::SetAsText(const unistring& text, int32_t dataType) {
    // Clearing before any check means that each refusal below leaves an empty value of the
    // requested type, not the old one.
    Clear(dataType);
    if (dataType < kTypeText || dataType > kTypeTimestamp) return DBError(DBError::kInvalidRequest);
    if (text.empty()) return {};
    if (dataType == kTypeText || dataType == kTypeNumber) {
        mText = text;
        mEmpty = false;
        return {};
    }
    std::string utf8 = text.ToUTF8();
    int32_t days = 0;
    int64_t seconds = 0;
    switch (dataType) {
    case kTypeDate:
        if (!ParseDate(utf8, days)) return DBError(DBError::kInvalidRequest);
        SetAsDate(days);
        return {};
    case kTypeTime:
        if (!ParseTime(utf8, seconds)) return DBError(DBError::kInvalidRequest);
        SetAsTime(seconds);
        return {};
    default:
        // The least length is the ten of the date, the space and one more character. ParseTime
        // allows negative times and those past 24 hours, so a timestamp narrows them here to a
        // single day.
        if (utf8.size() < 12 || utf8[10] != ' ' || !ParseDate(utf8.substr(0, 10), days) ||
            !ParseTime(utf8.substr(11), seconds) || seconds < 0 || seconds >= kSecondsPerDay)
            return DBError(DBError::kInvalidRequest);
        // Day 1 starts at second 0: one second into 2 January of year 1 is (2 - 1) * 86400 + 1 =
        // 86401.
        SetAsTimestamp((days - 1) * kSecondsPerDay + seconds);
        return {};
    }
}

unistring DBData::GetAsText() const {
    if (mEmpty) return {};
    switch (mType) {
    case kTypeText:
    case kTypeNumber:
        return mText;
    case kTypeDate:
        return unistring::FromUTF8(DateText(static_cast<int32_t>(mCount)));
    case kTypeTime:
        return unistring::FromUTF8(TimeText(mCount));
    case kTypeTimestamp: {
        // Undoes the sum in SetAsText: 86401 / 86400 + 1 is day 2, and the remainder is 1 second.
        int64_t days = mCount / kSecondsPerDay + 1;
        return unistring::FromUTF8(DateText(static_cast<int32_t>(days)) + " " +
                                   TimeText(mCount % kSecondsPerDay));
    }
    default:
        return {};
    }
}

void DBData::SetAsNumber(double number) {
    Clear(kTypeNumber);
    char buffer[32];
    // to_chars writes the shortest form that reads back the same, at most 24 characters for a
    // double, and no terminating zero, so the length comes from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    mText = unistring::FromUTF8(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
    mEmpty = false;
}

double DBData::GetAsNumber() const {
    if (mEmpty || (mType != kTypeNumber && mType != kTypeText)) return 0;
    std::string utf8 = mText.ToUTF8();
    // strtod stops at the first character that does not belong to a number: "12 kg" gives 12, and
    // a text without a leading number gives 0.
    return std::strtod(utf8.c_str(), nullptr);
}

void DBData::SetAsDate(int32_t days) {
    SetCount(kTypeDate, days);
}

void DBData::SetAsTime(int64_t seconds) {
    SetCount(kTypeTime, seconds);
}

void DBData::SetAsTimestamp(int64_t seconds) {
    SetCount(kTypeTimestamp, seconds);
}

// `bytes` arrives by value, so passing a value its own GetContainerBytes works: the copy exists
// before Clear gives the old bytes back.
void DBData::SetAsContainer(QuadChar type, std::vector<uint8_t> bytes) {
    Clear(kTypeContainer);
    mContainerType = type;
    mBytes = std::move(bytes);
    mEmpty = mBytes.empty();
}

int32_t DBData::DateToDays(int32_t year, int32_t month, int32_t day) {
    static constexpr int32_t kMonthLength[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it serves as an index. February is let through with 29 days here,
    // and the leap year test below decides on the 29th.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kMonthLength[month - 1])
        return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return 0;
    return static_cast<int32_t>(DaysFromCivil(year, month, day) - kDayOneOffset);
}

// The inverse of DateToDays. Day 1 gives z = 306, era 0, yearOfEra 0 and dayOfYear 306; monthIndex
// is 1532 / 153 = 10, so the day is 306 - 306 + 1 = 1, the month 10 - 9 = 1 and the year 0 + 1 =
// 1.
void DBData::DaysToDate(int32_t days, int32_t& year, int32_t& month, int32_t& day) {
    int64_t z = days + kDayOneOffset;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
    // year early. The last term matters only on the era's final day, the leap day of its 400th
    // year.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February were counted with the year before, so they get one added back.
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2));
}

// An empty value gives no bytes at all, so its data type is not kept: Unflatten brings it back as
// kTypeNone.
DBError DBData::Flatten(std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (mEmpty) return {};
    // Room for the type, a styled text's length and the text as plain bytes,
    // asked for once.
    if (mType == kTypeText || mType == kTypeNumber) bytes.reserve(5 + mText.size());
    bytes.push_back(static_cast<uint8_t>(mType));
    switch (mType) {
    case kTypeText:
    case kTypeNumber: {
        // A type byte alone would read back as a damaged file.
        if (mText.empty() || mText.size() > kMaxTextLength) {
            bytes.clear();
            return DBError(DBError::kInvalidRequest);
        }
        // Most values are plain ASCII, which is well formed and its own SCSU:
        // its units go in as bytes, with no text made between.
        if (Unicode::IsPlainForSCSU(mText)) {
            if (!mStyles.IsEmpty()) {
                bytes[0] |= kStyledFlag;
                // Styles follow the text, so its length is stored to show the reader where they
                // begin; an unstyled text simply runs to the end.
                PutBigEndian(bytes, mText.size(), 4);
            }
            bytes.insert(bytes.end(), mText.begin(), mText.end());
            if (!mStyles.IsEmpty()) PutStyles(bytes, mStyles);
            break;
        }
        std::string stored = IsWellFormed(mText) ? Unicode::CompressSCSU(mText) : std::string();
        if (stored.empty()) {
            bytes.clear();
            return DBError(DBError::kInvalidRequest);
        }
        if (!mStyles.IsEmpty()) {
            bytes[0] |= kStyledFlag;
            PutBigEndian(bytes, stored.size(), 4);
        }
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        if (!mStyles.IsEmpty()) PutStyles(bytes, mStyles);
        break;
    }
    case kTypeDate:
        PutBigEndian(bytes, static_cast<uint32_t>(mCount), 4);
        break;
    case kTypeTime:
    case kTypeTimestamp:
        PutBigEndian(bytes, static_cast<uint64_t>(mCount), 8);
        break;
    case kTypeContainer:
        PutBigEndian(bytes, mContainerType.GetValue(), 4);
        bytes.insert(bytes.end(), mBytes.begin(), mBytes.end());
        break;
    default:
        bytes.clear();
    }
    return {};
}

bool DBData::SetTextStyles(DBTextStyles styles) {
    // The styles are checked against the text held now, and a refusal leaves those set before in
    // place. Default styles pass the check, which is the way to take a text's look off again.
    if (mType != kTypeText || mEmpty || !ValidStyles(styles, mText.size())) return false;
    mStyles = std::move(styles);
    return true;
}

bool DBData::Unflatten(std::span<const uint8_t> bytes) {
    Clear();
    if (bytes.empty()) return true;
    int32_t type = bytes[0];
    std::span<const uint8_t> payload = bytes.subspan(1);
    // Only kTypeText carries the flag, as SetTextStyles accepts no other type; a flagged number
    // falls to the default case and is refused.
    if (type == (kTypeText | kStyledFlag)) {
        uint64_t length = 0;
        size_t at = 0;
        DBTextStyles styles;
        unistring text;
        // Each step relies on those before it: the length is checked against what is left before
        // the iterators are built from it. Everything goes into locals first, so the value is
        // filled only once the whole is valid. Styles that turn out empty are refused, because
        // Flatten sets the flag only when there are some.
        if (Take(payload, at, 4, length) && length <= payload.size() - at &&
            Unicode::ExpandSCSU(std::string(payload.begin() + 4, payload.begin() + 4 + ptrdiff_t(length)), text) &&
            !text.empty() && IsWellFormed(text) && ReadStyles(payload.subspan(4 + length), styles) &&
            ValidStyles(styles, text.size()) && !styles.IsEmpty()) {
            Clear(kTypeText);
            mText = std::move(text);
            mEmpty = false;
            mStyles = std::move(styles);
            return true;
        }
        Clear();
        return false;
    }
    switch (type) {
    case kTypeText:
    case kTypeNumber: {
        unistring text;
        if (!Unicode::ExpandSCSU(std::string(payload.begin(), payload.end()), text) || text.empty() ||
            !IsWellFormed(text))
            break;
        Clear(type);
        mText = std::move(text);
        mEmpty = false;
        return true;
    }
    case kTypeDate:
        if (payload.size() != 4) break;
        // The cast through uint32_t restores the sign of a negative day number, which widening the
        // 4 bytes to 64 bits would lose.
        SetAsDate(static_cast<int32_t>(static_cast<uint32_t>(GetBigEndian(payload))));
        return true;
    case kTypeTime:
    case kTypeTimestamp:
        if (payload.size() != 8) break;
        SetCount(type, static_cast<int64_t>(GetBigEndian(payload)));
        return true;
    case kTypeContainer:
        // Four bytes of type code and at least one of content: a container without bytes is an
        // empty value and is stored as nothing.
        if (payload.size() < 5) break;
        SetAsContainer(QuadChar::FromValue(static_cast<uint32_t>(GetBigEndian(payload.first(4)))),
                       {payload.begin() + 4, payload.end()});
        return true;
    default:
        break;
    }
    Clear();
    return false;
}

} // namespace Quarn

namespace Quarn {

bool DBData::FindValueInList(const DBData& value, bool caseSensitive) const {
    if (IsEmpty() || value.IsEmpty()) return false;
    const unistring wanted = caseSensitive ? value.GetAsText() : FoldCase(value.GetAsText());
    // A container has no text. Stopping here also means that the empty pieces found between line
    // breaks can never match.
    if (wanted.empty()) return false;
    const unistring text = GetAsText();
    size_t start = 0;
    // Either break character ends a line, so "\r\n" yields an empty piece between the two:
    // "red\r\nblue" is searched as "red", "" and "blue". After the last piece `end` is the text's
    // size, and `start` goes one past it, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == unistring::npos) end = text.size();
        const unistring line(text.substr(start, end - start));
        if ((caseSensitive ? line : FoldCase(line)) == wanted) return true;
        start = end + 1;
    }
    return false;
}

} // namespace Quarn
