/*
 * Turns a field object and the current record into what gets drawn: the value, its formatted text,
 * a placeholder, or a text with merge fields filled in. GetFieldData picks the value from the find
 * request, the record or the edit in progress, and ApplyDataFormat then shapes it by the object's
 * Format. ProcessMergeFields goes through the same GetFieldData, so merged text follows the same
 * rules about modes and open edits. FieldLayoutObject's own part here is the geometry of
 * repetitions and its stored form, where each read method must take values in exactly the order
 * its write method puts them.
 */
#include "ovengine/FieldDrawing.h"
#include "ovengine/ActiveObjectBase.h"

#include "basekit/SwapStream.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <istream>
#include <string>

namespace Quarn {

namespace {

// Indexed from 0 while months count from 1, so FormatDate looks up month - 1 after checking the
// range.
constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

unistring ReadMark() {
    return u"?";
}

// Handles numeric dates and treats every other format as the long one, so callers must deal with
// kDateAsStored first. With separator '.', January 5, 2024 becomes "1.5.2024".
std::string FormatDate(int32_t days, const FieldLayoutObject::Format& f) {
    int32_t year = 0, month = 0, day = 0;
    DBData::DaysToDate(days, year, month, day);
    // Guards the month name lookup below; a day count that yields no proper month gives an empty
    // text.
    if (month < 1 || month > 12) return {};
    if (f.dateFormat == FieldLayoutObject::kDateNumeric) {
        const std::string separator = f.dateSeparator == 0 ? "/" : unistring(std::u16string(1, f.dateSeparator)).ToUTF8();
        return std::to_string(month) + separator + std::to_string(day) + separator + std::to_string(year);
    }
    return std::string(kMonthNames[month - 1]) + " " + std::to_string(day) + ", " + std::to_string(year);
}

// Seconds are cut off, not rounded: 3659 seconds show as 1:00 on the 24-hour clock.
std::string FormatHoursMinutes(int64_t seconds, const FieldLayoutObject::Format& f) {
    constexpr int64_t kDay = 86400;
    if (f.twelveHour && seconds >= 0 && seconds < kDay) {
        // A time of day: 0:30 is 12:30 AM, 12:30 is 12:30 PM. Durations
        // beyond a day keep the 24-hour count.
        const int64_t hours = seconds / 3600;
        const bool afternoon = hours >= 12;
        const unistring& text = afternoon ? f.pmText : f.amText;
        char buffer[32];
        // Hour 0 and hour 12 both leave remainder 0 and must read as 12. So 1800 seconds give
        // "12:30 AM", 45000 give "12:30 PM" and 47100 give "1:05 PM".
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld ", static_cast<long long>(hours % 12 == 0 ? 12 : hours % 12),
                      static_cast<long long>(seconds / 60 % 60));
        return buffer + (text.empty() ? std::string(afternoon ? "PM" : "AM") : text.ToUTF8());
    }
    // The sign is taken off first, because division and remainder of a negative number would each
    // carry their own minus. -5400 becomes 5400 and prints as "-1:30"; 90000 prints as "25:00".
    const bool negative = seconds < 0;
    const int64_t s = negative ? -seconds : seconds;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld", negative ? "-" : "",
                  static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60));
    return buffer;
}

// Halves round away from zero, as people round money, not to even as printf does.
std::string FormatNumber(double number, int32_t decimals) {
    // Rounding happens before printing, so snprintf has no half left to decide: 0.125 with 2
    // decimals is scaled to 12.5, rounded to 13 and printed as "0.13". The caller keeps
    // kDecimalsAsEntered (-1) away from here.
    const double scale = std::pow(10.0, decimals);
    number = std::round(number * scale) / scale;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    return buffer;
}

} // namespace

// The find rule applies only when the caller asks for it and the window really is in find mode; in
// every other case the browse setting decides.
bool FieldLayoutObject::DisplayAsModifiable(const DataEntryView& window, bool findMode) const {
    if (findMode && window.GetUserMode() == DataEntryView::kFindMode) return mFindEntry;
    return mBrowseEntry;
}

int32_t FieldLayoutObject::DisplayTypeOf(const LayoutObject& object) {
    const auto* field = dynamic_cast<const FieldLayoutObject*>(&object);
    return field ? field->GetDisplayType() : kEditBox;
}

CoordRect FieldLayoutObject::CalcFieldFrame(int32_t index) const {
    const int32_t count = GetRepetitionsShown();
    // A stored count of 0 shows the one repetition every field has.
    const int32_t shown = std::max(1, std::abs(count));
    if (index < 1 || index > shown) return {};
    CoordRect frame = GetBounds();
    // The slice size must be set before the offset, which is counted in slices. With a count of
    // -3, x 10 and width 90, repetition 2 gets width 30 and x 40.
    if (count < 0) {
        frame.width = frame.width / shown;
        frame.x += frame.width * (index - 1);
    } else {
        frame.height = frame.height / shown;
        frame.y += frame.height * (index - 1);
    }
    return frame;
}

// The size of one repetition stays the same while the bounds grow or shrink around it. A field 100
// wide and 40 high showing 2 repetitions downwards has a 100 by 20 frame; a count of 5 makes it
// 100 high, and a count of -3 makes it 300 wide and 20 high.
DBError FieldLayoutObject::ApplyRepetitions(int16_t count) {
    const int32_t shown = std::abs(int32_t(count));
    if (shown < 1 || shown > DBField::kMaxRepetitions) return DBError(DBError::kInvalidRequest);
    // Must be read before SetRepetitionsShown, since CalcFieldFrame divides the bounds by the
    // count still stored.
    CoordRect bounds = CalcFieldFrame(1);
    if (count < 0)
        bounds.width = bounds.width * shown;
    else
        bounds.height = bounds.height * shown;
    SetRepetitionsShown(count);
    SetBounds(bounds);
    return DBError();
}

// Only layout and print mode set a flag; other modes start with none, and callers add what else
// they need.
DrawParams::DrawParams(const DataEntryView& window) {
    switch (window.GetUserMode()) {
    case DataEntryView::kLayoutMode:
        flags |= kShowFieldNames;
        break;
    case DataEntryView::kPrintMode:
        flags |= kPrinting;
        break;
    default:
        break;
    }
}

DBError GetFieldData(const DataEntryView& window, const DrawParams& params, const DBCursor* cursor,
                     const LayoutObject&, const DBFieldSpec& field, int32_t, DBData& data) {
    // Find mode shows the find request being written, not a record: the
    // criterion as typed, whatever the field's type.
    if (window.GetUserMode() == DataEntryView::kFindMode) {
        // Cleared first so that a field without a criterion comes back empty instead of keeping
        // the caller's earlier value. No record is needed here, so the cursor is not looked at.
        data.Clear();
        const unistring criterion = window.GetCriterion(field, params.request);
        if (!criterion.empty()) (void)data.SetAsText(criterion);
        return DBError();
    }
    DBError error;
    // A null cursor, one without a row set and one on row key 0 all count as no record. The later
    // use of the cursor relies on this, as it is reached only when no error was set.
    if (!cursor || !cursor->GetRowSet())
        error = kDrawNoRecord;
    else if (cursor->GetRowKey().GetValue() == 0)
        error = kDrawNoRecord;
    else
        error = window.GetFileUser().GetFieldData(field, *cursor, data);
    // The record being edited shows what its edit holds for the field.
    if (!error.IsError())
        if (const ActiveObjectBase* active = window.GetActiveObject())
            if (const DBData* held = active->FindHeldField(*cursor, field)) data = *held;
    // The database errors are translated into the drawing errors callers test for: kDataMissing
    // becomes kDrawRecordMissing and kInvalidRequest becomes kDrawFieldNotRelated. Other errors
    // pass through unchanged.
    if (error.GetError() == DBError::kDataMissing) error = kDrawRecordMissing;
    if (error.GetError() == DBError::kInvalidRequest) error = kDrawFieldNotRelated;
    if (error.IsError()) (void)data.SetAsText(ReadMark());
    return error;
}

std::vector<MergeField> FindMergeFields(const unistring& text) {
    std::vector<MergeField> fields;
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find(u"<<", from);
        if (open == unistring::npos) break;
        const size_t close = text.find(u">>", open + 2);
        if (close == unistring::npos) break;
        // The innermost opening before the close: "<<<<Name>>" merges Name.
        size_t start = open;
        // In "<<<<Name>>" the first opening is at 0 and the close at 8; start moves to 1 and then
        // 2, so the name is read from 4 and the first two brackets stay plain text. The bound on
        // next keeps an opening from overlapping the close.
        for (size_t next = text.find(u"<<", start + 1); next != unistring::npos && next + 2 <= close;
             next = text.find(u"<<", next + 1))
            start = next;
        // For "<<>>" start is 0 and close is 2, so nothing lies between the brackets and no field
        // is recorded.
        if (close > start + 2)
            fields.push_back(
                {start, close + 2 - start, unistring(text.substr(start + 2, close - start - 2))});
        // The scan goes on behind the close even when nothing was recorded, so the fields come out
        // in order and never overlap. ProcessMergeFields depends on that.
        from = close + 2;
    }
    return fields;
}

// Builds the result in a separate string, because the positions in the field list refer to the
// text as it was passed in. A text without merge fields is left untouched.
DBError ProcessMergeFields(unistring& text, const DataEntryView& window, const DrawParams& params,
                           const DBCursor* cursor, const LayoutObject& object) {
    const std::vector<MergeField> fields = FindMergeFields(text);
    if (fields.empty()) return {};
    const OVLayout* layout = window.GetLayout();
    DBError first;
    unistring merged;
    size_t copied = 0;
    for (const MergeField& field : fields) {
        // Copies the plain text since the previous field, then steps over the brackets. In "Dear
        // <<Name>>," the field starts at 5 with length 8, so "Dear " is copied, copied becomes 13
        // and the final append adds the comma.
        merged.append(text, copied, field.start - copied);
        copied = field.start + field.length;
        // Stands as the answer when there is no layout or the name is not in the catalog, as
        // GetFieldData is then not called.
        DBError error = DBError::kDataMissing;
        DBData data;
        if (layout) {
            const DBFieldSpec occurrence(layout->GetTableAliasKey(), KTSerialKey<9>());
            const DBFieldCatalog* catalog = occurrence.GetFieldCatalog(window.GetFileUser());
            KTSerialKey<9> fieldKey;
            if (catalog && catalog->GetKeyByName(field.name, fieldKey))
                error = GetFieldData(window, params, cursor, object,
                                     DBFieldSpec(layout->GetTableAliasKey(), fieldKey), -1, data);
        }
        if (error.IsError()) {
            // Having no record is normal for an empty found set, so it is not reported. The
            // continue also drops the "?" that GetFieldData left in data, which makes a failed
            // field merge as nothing.
            if (!first.IsError() && error.GetError() != kDrawNoRecord) first = error;
            continue;
        }
        merged += data.GetAsText();
    }
    merged.append(text, copied, unistring::npos);
    text = std::move(merged);
    return first;
}

bool AllowPlaceholderText(const DataEntryView& window, const LayoutObject& object) {
    // Layout mode shows every field by its name: neither a record's value nor
    // a placeholder stands in for it there.
    const int32_t mode = window.GetUserMode();
    return mode != DataEntryView::kFindMode && mode != DataEntryView::kLayoutMode &&
           !GetPlaceholderText(object).empty();
}

// Adds the test on the value to AllowPlaceholderText, so the mode rules are kept in one place.
bool ShowPlaceholderText(const DataEntryView& window, const DrawParams&, const LayoutObject& object,
                         const DBData& data) {
    return AllowPlaceholderText(window, object) && data.IsEmpty();
}

unistring GetPlaceholderText(const LayoutObject& object) {
    const auto* field = dynamic_cast<const FieldLayoutObject*>(&object);
    return field ? field->GetPlaceholder() : unistring();
}

// Repetition 3 of a field named Phone gives "Phone[3]"; 1 and below add nothing. An empty name is
// reported as kDataMissing.
DBError GetFieldName(const DataEntryView& window, const LayoutObject& object, int16_t repetition,
                     unistring& name) {
    name = object.GetFieldSpec().GetName(window.GetFileUser());
    if (name.empty()) return DBError::kDataMissing;
    if (repetition > 1) name += unistring::FromUTF8("[" + std::to_string(repetition) + "]");
    return {};
}

DBError EvaluateCalc(const DataEntryView& window, const DBCursor* cursor, const unistring& calculation,
                     DBData& result) {
    // Cleared before the formula is checked, so a faulty formula returns its error with an empty
    // result.
    result.Clear();
    OVFileUser& fileUser = window.GetFileUser();
    const OVLayout* layout = window.GetLayout();
    // The layout's table occurrence is used both to check the formula and to evaluate it, so field
    // names resolve the same way in both steps. Without a layout it is the unknown key.
    const KTSerialKey<9> context = layout ? layout->GetTableAliasKey() : KTSerialKey<9>(KUnknown);
    DBCalcFormula formula;
    DBError error = formula.Set(DBCalcScan("en", &fileUser.GetTableAliasCatalog()), calculation, context, 0);
    if (error.IsError()) return error;
    DBCalcContext calc;
    calc.fileUser = &fileUser;
    calc.tableAliasKey = context;
    // Without a record the formula still evaluates: its fields read as empty.
    if (cursor && cursor->GetRowSet() && cursor->IsValid()) calc.recordKey = cursor->GetRowKey();
    return formula.Evaluate(calc, result);
}

// A false answer leaves text as it was, and the caller has to show the value unformatted. Each
// type asks its own format setting, so one field can format its dates and leave its times as
// stored.
bool ApplyDataFormat(const OVFileUser&, const DBData& data, const LayoutObject& object, bool format,
                     unistring& text) {
    const auto* field = dynamic_cast<const FieldLayoutObject*>(&object);
    if (!format || !field || data.IsEmpty()) return false;
    const FieldLayoutObject::Format& f = field->GetFormat();
    switch (data.GetDataType()) {
    case DBData::kTypeNumber:
        if (f.decimals == FieldLayoutObject::kDecimalsAsEntered) return false;
        text = unistring::FromUTF8(FormatNumber(data.GetAsNumber(), f.decimals));
        return true;
    case DBData::kTypeDate:
        if (f.dateFormat == FieldLayoutObject::kDateAsStored) return false;
        text = unistring::FromUTF8(FormatDate(data.GetAsDate(), f));
        return true;
    case DBData::kTypeTime:
        if (f.timeFormat == FieldLayoutObject::kTimeAsStored) return false;
        text = unistring::FromUTF8(FormatHoursMinutes(data.GetAsTime(), f));
        return true;
    case DBData::kTypeTimestamp: {
        // Only when both parts are as stored is the whole value left alone. Otherwise the two
        // parts are built separately, and a part without a format uses its plain text.
        if (f.dateFormat == FieldLayoutObject::kDateAsStored &&
            f.timeFormat == FieldLayoutObject::kTimeAsStored)
            return false;
        constexpr int64_t kDay = 86400;
        const int64_t seconds = data.GetAsTimestamp();
        // Timestamps count from the start of day 1.
        const auto days = static_cast<int32_t>(seconds / kDay + 1);
        DBData date;
        date.SetAsDate(days);
        std::string datePart = f.dateFormat == FieldLayoutObject::kDateAsStored
                                   ? date.GetAsText().ToUTF8()
                                   : FormatDate(days, f);
        DBData time;
        time.SetAsTime(seconds % kDay);
        std::string timePart = f.timeFormat == FieldLayoutObject::kTimeAsStored
                                   ? time.GetAsText().ToUTF8()
                                   : FormatHoursMinutes(seconds % kDay, f);
        text = unistring::FromUTF8(datePart + " " + timePart);
        return true;
    }
    default:
        return false;
    }
}

// Type and emptiness are checked before the number is read, so only a number that is really
// present can be coloured.
bool ApplyNegativeColor(const LayoutObject& object, const DBData& data) {
    const auto* field = dynamic_cast<const FieldLayoutObject*>(&object);
    return field && field->GetFormat().negativeInColor && data.GetDataType() == DBData::kTypeNumber &&
           !data.IsEmpty() && data.GetAsNumber() < 0;
}

} // namespace Quarn

namespace Quarn {

std::vector<uint32_t> FieldLayoutObject::GetConditionalFormatFlags() const {
    std::vector<uint32_t> flags;
    for (const ConditionalFormat& format : GetConditionalFormats())
        flags.push_back(format.flags);
    return flags;
}

// ReadKindData mirrors this order, so a change here needs the same change there and a version test
// for records already stored. The date separator and the clock settings are not in this part;
// WriteLastKindData stores them.
void FieldLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mDisplayType);
    out.Put(mFieldFlags);
    // Both entry permissions share one byte: 3 means entry in browse and find mode, 2 in find mode
    // only.
    out.Put(static_cast<uint8_t>((mBrowseEntry ? 0x1 : 0) | (mFindEntry ? 0x2 : 0)));
    out.Put(mFormat.decimals);
    out.Put(static_cast<uint8_t>(mFormat.negativeInColor ? 1 : 0));
    out.Put(mFormat.dateFormat);
    out.Put(mFormat.timeFormat);
    out.Put(mPlaceholder);
    out.Put(mValueListKey.GetBytes());
}

bool FieldLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    uint8_t entry = 0, negativeInColor = 0;
    in.Get(mDisplayType);
    in.Get(mFieldFlags);
    in.Get(entry);
    in.Get(mFormat.decimals);
    in.Get(negativeInColor);
    in.Get(mFormat.dateFormat);
    in.Get(mFormat.timeFormat);
    // A failed read leaves the stream failed, so the last one tells.
    bool good = bool(in.Get(mPlaceholder));
    // Records before version 11 carry no value list key, so the key is reset rather than keeping
    // what the object held before.
    mValueListKey = KTKey<5>(KUnknown);
    if (version >= 11 && good) {
        unsigned char length = 0;
        in.Get(length);
        uint8_t content[5]{};
        // The length comes from the stream and must be checked before the loop, since content has
        // room for 5 bytes. The key is set only after all its bytes were read.
        good = !in->fail() && length <= 5;
        for (unsigned char i = 0; good && i < length; ++i)
            in.Get(content[i]);
        good = good && !in->fail();
        if (good) mValueListKey.SetContent(content, length);
    }
    mBrowseEntry = (entry & 0x1) != 0;
    mFindEntry = (entry & 0x2) != 0;
    mFormat.negativeInColor = negativeInColor != 0;
    return good;
}

// The AM and PM texts must stay within kMostClockTextUnits, or ReadLastKindData refuses the
// record.
void FieldLayoutObject::WriteLastKindData(SwapOStream& out) const {
    out.Put(static_cast<uint16_t>(mFormat.dateSeparator));
    out.Put(static_cast<uint8_t>(mFormat.twelveHour ? 1 : 0));
    out.Put(mFormat.amText);
    out.Put(mFormat.pmText);
}

// Everything is read into locals and checked before any member changes, so a false answer leaves
// the format as it was.
bool FieldLayoutObject::ReadLastKindData(SwapIStream& in) {
    uint16_t separator = 0;
    uint8_t twelveHour = 0;
    unistring am, pm;
    in.Get(separator);
    in.Get(twelveHour);
    in.Get(am);
    in.Get(pm);
    if (in->fail() || twelveHour > 1 || am.size() > kMostClockTextUnits || pm.size() > kMostClockTextUnits) return false;
    mFormat.dateSeparator = static_cast<char16_t>(separator);
    mFormat.twelveHour = twelveHour != 0;
    mFormat.amText = std::move(am);
    mFormat.pmText = std::move(pm);
    return true;
}

} // namespace Quarn

namespace Quarn {

// The value list key is also part of the kind data. Whichever of the two records is read last
// decides the key the object holds.
void FieldLayoutObject::WriteExtended(SwapOStream& out) const {
    out.Put(mValueListKey.GetBytes());
    out.Put(mInputMethodMode);
    out.Put(mKeyboardType);
}

bool FieldLayoutObject::ReadExtended(SwapIStream& in) {
    unsigned char length = 0;
    in.Get(length);
    if (in->fail() || length > 5) return false;
    uint8_t content[5]{};
    for (unsigned char i = 0; i < length; ++i) in.Get(content[i]);
    int32_t inputMethod = 0;
    int32_t keyboard = 0;
    in.Get(inputMethod);
    in.Get(keyboard);
    // One test covers the key bytes and both numbers, because a failed read leaves the stream
    // failed. Members are assigned only below it, which keeps the options unchanged on damage.
    if (in->fail()) return false;
    mValueListKey.SetContent(content, length);
    mInputMethodMode = inputMethod;
    mKeyboardType = keyboard;
    return true;
}

} // namespace Quarn
