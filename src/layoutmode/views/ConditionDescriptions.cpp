/*
 * Puts a conditional format's condition into words, by filling the markers of a resource sentence
 * with its values. DescribeCFCondition picks the sentence and the way to write the values from the
 * condition's operator. A value is tried as a number, date, time and timestamp in that order; a
 * number stays as typed, the other three become function calls, and anything else becomes quoted
 * text. The two ends of a range must share one kind, or both are written as text.
 */
#include "layoutmode/views/ConditionDescriptions.h"

#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"

using Quarn::DBData;
using Quarn::DBResource;
using Quarn::unistring;

namespace {

constexpr int32_t kClientGroup = 329;
constexpr int32_t kFunctionGroup = 330;
constexpr int32_t kFormulaText = 855;
constexpr int32_t kDateFunction = 112;
constexpr int32_t kTimeFunction = 125;
constexpr int32_t kTimestampFunction = 126;

const unistring kQuote = u"\"";

unistring Quoted(const unistring& value) {
    return kQuote + value + kQuote;
}

// Already a quoted text: longer than one character, a quote at either end.
unistring QuotedUnlessQuoted(const unistring& value) {
    // The length test keeps a lone quote from passing as both its own start and end.
    return value.size() > 1 && value.front() == u'"' && value.back() == u'"' ? value : Quoted(value);
}

unistring Number(long long value) {
    return unistring::FromNumber(value);
}

// A number as typed: a sign, digits with at most one decimal point, and an
// exponent; at least one digit before the exponent.
bool IsNumberText(const unistring& text) {
    // Accepts forms such as -.5e3. A second point stops the scan, so 1.2.3 fails the final check
    // that all the text was used, and 1e fails for want of exponent digits.
    size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
        const size_t exponent = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i == exponent) return false;
    }
    return i == text.size();
}

// The value read as the kind (number, date, time, timestamp); false when it is
// not in that kind's form.
bool ReadAs(const unistring& text, int32_t kind, DBData& value) {
    if (text.empty()) return false;
    // A number leaves value unset, which is fine because WriteAs returns the typed text for it and
    // so keeps forms such as 1.50.
    if (kind == DBData::kTypeNumber) return IsNumberText(text);
    // SetAsText must run first, as the other two tests look at what it left in value.
    return !value.SetAsText(text, kind).IsError() && value.GetDataType() == kind && !value.IsEmpty();
}

// The kind of the value as a guess would take it; text when no other fits.
int32_t GuessKind(const unistring& text, DBData& value) {
    for (int32_t kind : {DBData::kTypeNumber, DBData::kTypeDate, DBData::kTypeTime, DBData::kTypeTimestamp})
        if (ReadAs(text, kind, value)) return kind;
    // After this, value may hold the remains of a failed attempt; WriteAs doesn't look at it for
    // text.
    return DBData::kTypeText;
}

unistring WriteAs(int32_t kind, const unistring& text, const DBData& value) {
    switch (kind) {
    case DBData::kTypeNumber:
        return text;
    case DBData::kTypeDate:
        return FormatDateForCondition(value.GetAsDate());
    case DBData::kTypeTime:
        return FormatTimeForCondition(value.GetAsTime());
    case DBData::kTypeTimestamp:
        return FormatTimestampForCondition(value.GetAsTimestamp());
    default:
        return QuotedUnlessQuoted(text);
    }
}

// Blanks around a typed value do not belong to it.
unistring Cleaned(const unistring& text) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t first = 0, last = text.size();
    // Text made only of blanks ends with first equal to last and gives an empty string.
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

unistring FillResourceParams(const unistring& text, std::initializer_list<unistring> params) {
    unistring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'^' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'4') {
            const size_t index = size_t(text[i + 1] - u'1');
            // A marker without a matching param stays in the text as it is. Only the source text
            // is scanned, so a value that itself contains ^2 is not filled again. With 5 and 10,
            // "^1, ^2" becomes "5, 10".
            if (index < params.size()) {
                out += *(params.begin() + index);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

unistring FormatDateForCondition(int32_t days) {
    int32_t year = 0, month = 0, day = 0;
    DBData::DaysToDate(days, year, month, day);
    // The arguments run month, day, year, so 5 March 2024 gives 3;5;2024 after the function's
    // name.
    return DBResource::GetResourceString(kFunctionGroup, kDateFunction) + u"(" + Number(month) + u";" + Number(day) +
           u";" + Number(year) + u")";
}

unistring FormatTimeForCondition(int64_t seconds) {
    const bool negative = seconds < 0;
    const int64_t magnitude = negative ? -seconds : seconds;
    const unistring sign = negative ? u"-" : u"";
    // Hours are not wrapped at a day: 3725 seconds give 1;2;5, and 90000 give 25;0;0.
    return DBResource::GetResourceString(kFunctionGroup, kTimeFunction) + u"(" + sign + Number(magnitude / 3600) +
           u";" + Number(magnitude / 60 % 60) + u";" + Number(magnitude % 60) + u")";
}

unistring FormatTimestampForCondition(int64_t seconds) {
    constexpr int64_t kDay = 24 * 60 * 60;
    // Timestamps count from the start of day 1.
    const int64_t days = seconds / kDay + 1;
    return DBResource::GetResourceString(kFunctionGroup, kTimestampFunction) + u"(" +
           FormatDateForCondition(static_cast<int32_t>(days)) + u"; " + FormatTimeForCondition(seconds % kDay) + u")";
}

unistring FormatConditionValue(const unistring& value, bool asText) {
    if (value.empty()) return u"\"\"";
    // Quotes are added here without a look at the content, so 12 becomes "12" and is not taken for
    // a number.
    if (asText) return Quoted(value);
    DBData data;
    const int32_t kind = GuessKind(value, data);
    return WriteAs(kind, value, data);
}

std::pair<unistring, unistring> FormatConditionRange(const unistring& first, const unistring& second) {
    if (first.empty() && second.empty()) return {u"\"\"", u"\"\""};
    const unistring a = Cleaned(first), b = Cleaned(second);
    for (int32_t kind : {DBData::kTypeNumber, DBData::kTypeDate, DBData::kTypeTime, DBData::kTypeTimestamp}) {
        // Fresh values for each kind keep a failed attempt from leaving anything behind for the
        // next.
        DBData one, two;
        if (ReadAs(a, kind, one) && ReadAs(b, kind, two)) return {WriteAs(kind, a, one), WriteAs(kind, b, two)};
    }
    // With 5 and abc no kind fits both, so they become "5" and "abc". The untrimmed values are
    // used, since blanks may be part of a text. A single empty end also lands here and becomes a
    // pair of quotes.
    return {QuotedUnlessQuoted(first), QuotedUnlessQuoted(second)};
}

unistring DescribeCFCondition(const std::vector<Quarn::CFCondition>& conditions, size_t index) {
    // An index past the end, or an empty list, gives an empty description.
    if (index >= conditions.size()) return {};
    const Quarn::CFCondition& condition = conditions[index];
    const uint16_t op = condition.op;
    if (op == 0)
        return DBResource::GetResourceString(kClientGroup, kFormulaText) + u" " +
               (condition.formula.empty() ? unistring(u"\"\"") : condition.formula);
    const unistring sentence = DBResource::GetResourceString(kConditionSentenceGroup, kConditionSentenceBase + op);
    // Operator 0 has returned above, so this means 1 and 2, the ones that take two values.
    if (op <= 2) {
        const auto [first, second] = FormatConditionRange(condition.firstValue, condition.secondValue);
        return FillResourceParams(sentence, {first, second});
    }
    // Operators 3 to 8 and 17 to 20 take one value of guessed kind, while 9 to 12 below always
    // quote theirs.
    if (op <= 8 || (op >= 17 && op <= 20))
        return FillResourceParams(sentence, {FormatConditionValue(condition.firstValue, false)});
    if (op <= 12) return FillResourceParams(sentence, {FormatConditionValue(condition.firstValue, true)});
    // Operators 13 to 16 and those above 20 use the sentence with no values filled in.
    return sentence;
}
