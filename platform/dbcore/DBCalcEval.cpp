#include "dbcore/DBCalc.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <deque>
#include <map>
#include <optional>

namespace Quarn {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
/// Custom functions may call themselves; this bounds how deep.
constexpr int32_t kMaxEvaluationDepth = 400;
/// How many evaluations may be under way at once on a thread, through every
/// road that nests them: the levels of one tree (at most the check's
/// nesting), custom functions and calculation fields read by a formula. Each
/// takes a few frames of the stack, the largest under the sanitizers about
/// 2 KB, so that this stays within a few MB of a thread's 8 MB.
constexpr int32_t kMaxEvaluationFrames = 2000;

thread_local int32_t tEvaluationFrames = 0;

/// The characters of text the evaluation under way on the thread has built
/// (joined, substituted, changed in case), its nested evaluations included.
/// Reset when an evaluation starts with none under way.
thread_local size_t tBuiltText = 0;

/// Takes `length` characters about to be built from what the evaluation may
/// still build; false, taking nothing, when they would go beyond it. Texts
/// that grow as they are fed to themselves (a substitution of a substitution,
/// a custom function that joins its text to itself on every call) would
/// otherwise grow without end, and texts held at every level of a deep
/// expression add up: the sum of all built is what bounds them.
bool BuildText(size_t length) {
    if (length > DBCalcFormula::kMaxBuiltText - tBuiltText) return false;
    tBuiltText += length;
    return true;
}

DBError TextTooLong(const DBCalcNode& node) {
    return DBScanError::Make(kCalcTooComplex, node.begin, node.end);
}

/// Counts one evaluation under way on the thread for as long as it lives.
class EvaluationFrame {
public:
    EvaluationFrame() { ++tEvaluationFrames; }
    ~EvaluationFrame() { --tEvaluationFrames; }
    EvaluationFrame(const EvaluationFrame&) = delete;
    EvaluationFrame& operator=(const EvaluationFrame&) = delete;
    bool TooDeep() const { return tEvaluationFrames > kMaxEvaluationFrames; }
};

icu::UnicodeString ToIcu(const unistring& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
}

unistring FromIcu(const icu::UnicodeString& text) {
    return unistring(std::u16string_view(reinterpret_cast<const char16_t*>(text.getBuffer()),
                                         static_cast<size_t>(text.length())));
}

bool IsTemporal(int32_t type) {
    return type == DBData::kTypeDate || type == DBData::kTypeTime || type == DBData::kTypeTimestamp;
}

/// A value as a number: dates count days, times and timestamps seconds;
/// text gives the number it begins with.
double AsNumber(const DBData& value) {
    switch (value.GetDataType()) {
    case DBData::kTypeDate:
        return value.GetAsDate();
    case DBData::kTypeTime:
        return static_cast<double>(value.GetAsTime());
    case DBData::kTypeTimestamp:
        return static_cast<double>(value.GetAsTimestamp());
    default:
        return value.IsEmpty() ? 0 : value.GetAsNumber();
    }
}

bool AsBool(const DBData& value) {
    return !value.IsEmpty() && AsNumber(value) != 0;
}

void SetNumber(DBData& result, double number) {
    if (!std::isfinite(number)) {
        result.Clear(DBData::kTypeNumber);
        return;
    }
    result.SetAsNumber(number);
}

void SetBool(DBData& result, bool value) {
    result.SetAsNumber(value ? 1 : 0);
}

DBError EvaluationError(const DBCalcNode& node) {
    return DBScanError::Make(kCalcError, node.begin, node.end);
}

/// The last day a date can be: 31 December 9999.
int64_t LastDay() {
    static const int64_t last = DBData::DateToDays(9999, 12, 31);
    return last;
}

/// Past the last second of the last day: timestamps lie from 0 up to it, and
/// times, which may move any timestamp, as far either side of 0.
int64_t TimestampEnd() {
    return LastDay() * kSecondsPerDay;
}

bool InTimeRange(int64_t seconds) {
    return seconds >= -TimestampEnd() && seconds <= TimestampEnd();
}

/// The whole part (floor) of a number when it lies from low to high; none for
/// one outside, infinite or not a number. The bounds lie well within what a
/// double holds exactly, so the comparison decides before any conversion.
std::optional<int64_t> Whole(double number, int64_t low, int64_t high) {
    const double whole = std::floor(number);
    if (!(whole >= static_cast<double>(low) && whole <= static_cast<double>(high))) return std::nullopt;
    return static_cast<int64_t>(whole);
}

/// A date from a value: a date, the date of a timestamp, or a text in the date
/// form; none for an empty value or a text that is no date. A date or
/// timestamp outside the years 1 to 9999 (a damaged file's) sets outOfRange.
std::optional<int32_t> AsDate(const DBData& value, bool& outOfRange) {
    outOfRange = false;
    if (value.IsEmpty()) return std::nullopt;
    if (value.GetDataType() == DBData::kTypeDate) {
        const int64_t days = value.GetAsDate();
        outOfRange = days < 1 || days > LastDay();
        if (outOfRange) return std::nullopt;
        return static_cast<int32_t>(days);
    }
    if (value.GetDataType() == DBData::kTypeTimestamp) {
        const int64_t seconds = value.GetAsTimestamp();
        outOfRange = seconds < 0 || seconds >= TimestampEnd();
        if (outOfRange) return std::nullopt;
        return static_cast<int32_t>(seconds / kSecondsPerDay + 1);
    }
    DBData date;
    if (date.SetAsText(value.GetAsText(), DBData::kTypeDate).IsError() || date.IsEmpty()) return std::nullopt;
    return date.GetAsDate();
}

/// Seconds from a value: a time, the time of day of a timestamp, a number of
/// seconds or a text in the time form; none for an empty value or a text that
/// is no time. A value beyond what a time holds sets outOfRange.
std::optional<int64_t> AsSeconds(const DBData& value, bool& outOfRange) {
    outOfRange = false;
    if (value.IsEmpty()) return std::nullopt;
    std::optional<int64_t> seconds;
    switch (value.GetDataType()) {
    case DBData::kTypeTime:
        seconds = value.GetAsTime();
        break;
    case DBData::kTypeTimestamp:
        seconds = value.GetAsTimestamp() % kSecondsPerDay;
        break;
    case DBData::kTypeNumber:
        seconds = Whole(value.GetAsNumber(), -TimestampEnd(), TimestampEnd());
        outOfRange = !seconds;
        return seconds;
    default: {
        DBData time;
        if (time.SetAsText(value.GetAsText(), DBData::kTypeTime).IsError() || time.IsEmpty()) return std::nullopt;
        seconds = time.GetAsTime();
    }
    }
    outOfRange = !InTimeRange(*seconds);
    if (outOfRange) return std::nullopt;
    return seconds;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

/// Days of a month and day that may lie outside their ranges: they carry over.
/// 0 when the date falls outside the years 1 to 9999; numbers too large to
/// carry (beyond 10^15, infinite or not numbers) cannot give a date either.
int32_t MakeDate(double month, double day, double year) {
    constexpr int64_t kLimit = 1'000'000'000'000'000;
    const std::optional<int64_t> wholeMonth = Whole(month, -kLimit, kLimit);
    const std::optional<int64_t> wholeDay = Whole(day, -kLimit, kLimit);
    const std::optional<int64_t> wholeYear = Whole(year, -kLimit, kLimit);
    if (!wholeMonth || !wholeDay || !wholeYear) return 0;
    const int64_t m = *wholeMonth - 1;
    const int64_t y = *wholeYear + FloorDiv(m, 12);
    const int64_t first = DBData::DateToDays(static_cast<int32_t>(std::clamp<int64_t>(y, 0, 10000)),
                                             static_cast<int32_t>(m - 12 * FloorDiv(m, 12) + 1), 1);
    if (first == 0) return 0;
    const int64_t days = first + *wholeDay - 1;
    if (days < 1 || days > LastDay()) return 0;
    return static_cast<int32_t>(days);
}

int CompareText(const unistring& a, const unistring& b) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::Collator> collator;
    if (!collator) {
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (collator) collator->setStrength(icu::Collator::SECONDARY);
    }
    if (!collator) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    status = U_ZERO_ERROR;
    return collator->compare(ToIcu(a), ToIcu(b), status);
}

int Compare(const DBData& a, const DBData& b) {
    const int32_t ta = a.GetDataType(), tb = b.GetDataType();
    const bool numeric = (ta == DBData::kTypeNumber || IsTemporal(ta)) && !a.IsEmpty() &&
                         (tb == DBData::kTypeNumber || IsTemporal(tb)) && !b.IsEmpty();
    if (numeric) {
        const double x = AsNumber(a), y = AsNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return CompareText(a.GetAsText(), b.GetAsText());
}

/// The words of a text by ICU's word boundaries, as offsets.
std::vector<std::pair<int32_t, int32_t>> Words(const unistring& text) {
    std::vector<std::pair<int32_t, int32_t>> words;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return words;
    const icu::UnicodeString source = ToIcu(text);
    it->setText(source);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (it->getRuleStatus() != UBRK_WORD_NONE) words.emplace_back(start, end);
    }
    return words;
}

class Evaluator {
public:
    explicit Evaluator(DBCalcContext& context) : mContext(context) {}

    DBError Eval(const DBCalcNode& node, DBData& result) {
        result.Clear();
        const EvaluationFrame frame;
        if (frame.TooDeep()) return DBScanError::Make(kCalcTooComplex, node.begin, node.end);
        switch (node.kind) {
        case DBCalcNode::kNumber:
            return result.SetAsText(node.text.empty() ? unistring::FromNumber(0) : node.text, DBData::kTypeNumber);
        case DBCalcNode::kText:
            return result.SetAsText(node.text);
        case DBCalcNode::kField:
            return ReadField(node, result);
        case DBCalcNode::kVariable:
            if (mContext.variables && mContext.variables(node.text, result)) return {};
            result.Clear();
            return {};
        case DBCalcNode::kParameter:
            if (mContext.parameters)
                for (const auto& [name, value] : *mContext.parameters)
                    if (name == node.text) {
                        result = value;
                        return {};
                    }
            return {};
        case DBCalcNode::kUnary:
            return Unary(node, result);
        case DBCalcNode::kBinary:
            return Binary(node, result);
        case DBCalcNode::kCall:
            return Call(node, result);
        case DBCalcNode::kCustom:
            return Custom(node, result);
        }
        return EvaluationError(node);
    }

private:
    // Every step of the evaluation below is a function of its own, never
    // merged into Eval: Eval's frame is in every level of a nested
    // evaluation, and each of the others only in the levels of its kind.

    [[gnu::noinline]] DBError Unary(const DBCalcNode& node, DBData& result) {
        DBData operand;
        if (DBError error = Eval(node.children[0], operand); error.IsError()) return error;
        if (node.op == u'n') {
            SetBool(result, !AsBool(operand));
            return {};
        }
        return Negate(node, operand, result);
    }

    static DBError Negate(const DBCalcNode& node, const DBData& operand, DBData& result) {
        switch (operand.GetDataType()) {
        case DBData::kTypeTime:
            if (!InTimeRange(operand.GetAsTime())) return EvaluationError(node);
            result.SetAsTime(-operand.GetAsTime());
            return {};
        default:
            SetNumber(result, -AsNumber(operand));
            return {};
        }
    }

    /// A run of operators of one precedence, evaluated in a loop: from the
    /// left, or from the right for ^. A fault's span runs over the operands
    /// taken so far.
    [[gnu::noinline]] DBError Binary(const DBCalcNode& node, DBData& result) {
        const auto& c = node.children;
        if (c.size() < 2 || node.ops.size() + 1 != c.size()) return EvaluationError(node);
        if (node.ops[0] == u'^') return Powers(node, result);
        if (node.ops[0] == u'&') return Join(node, result);
        if (DBError error = Eval(c[0], result); error.IsError()) return error;
        DBData left, right;
        for (size_t i = 1; i < c.size(); ++i) {
            const char16_t op = node.ops[i - 1];
            left = std::move(result);
            result.Clear();
            // and / or look at their right side only when it matters.
            if (op == u'a' && !AsBool(left)) {
                SetBool(result, false);
                continue;
            }
            if (op == u'o' && AsBool(left)) {
                SetBool(result, true);
                continue;
            }
            if (DBError error = Eval(c[i], right); error.IsError()) return error;
            if (!Apply(op, left, right, result))
                return DBScanError::Make(kCalcError, node.begin, c[i].end);
        }
        return {};
    }

    /// Texts joined once at the end, not copied again for every operand.
    [[gnu::noinline]] DBError Join(const DBCalcNode& node, DBData& result) {
        unistring joined;
        DBData operand;
        for (const DBCalcNode& child : node.children) {
            if (DBError error = Eval(child, operand); error.IsError()) return error;
            const unistring text = operand.GetAsText();
            if (!BuildText(text.size())) return TextTooLong(node);
            joined += text;
        }
        return result.SetAsText(joined);
    }

    [[gnu::noinline]] DBError Powers(const DBCalcNode& node, DBData& result) {
        const auto& c = node.children;
        std::vector<DBData> operands(c.size());
        for (size_t i = 0; i < c.size(); ++i)
            if (DBError error = Eval(c[i], operands[i]); error.IsError()) return error;
        double power = AsNumber(operands.back());
        for (size_t i = c.size() - 1; i-- > 0;) {
            power = std::pow(AsNumber(operands[i]), power);
            if (!std::isfinite(power)) return DBScanError::Make(kCalcError, c[i].begin, node.end);
        }
        SetNumber(result, power);
        return {};
    }

    /// One operator on its two operands; false for a result that cannot be.
    [[gnu::noinline]] static bool Apply(char16_t op, const DBData& left, const DBData& right, DBData& result) {
        const int32_t tl = left.GetDataType(), tr = right.GetDataType();
        switch (op) {
        case u'a':
        case u'o':
            SetBool(result, AsBool(right));
            return true;
        case u'x':
            SetBool(result, AsBool(left) != AsBool(right));
            return true;
        case u'=':
            SetBool(result, Compare(left, right) == 0);
            return true;
        case u'!':
            SetBool(result, Compare(left, right) != 0);
            return true;
        case u'<':
            SetBool(result, Compare(left, right) < 0);
            return true;
        case u'l':
            SetBool(result, Compare(left, right) <= 0);
            return true;
        case u'>':
            SetBool(result, Compare(left, right) > 0);
            return true;
        case u'g':
            SetBool(result, Compare(left, right) >= 0);
            return true;
        case u'+':
        case u'-': {
            const double x = AsNumber(left), y = AsNumber(right);
            const double sum = op == u'+' ? x + y : x - y;
            // A date or a time moved by a number stays one, within what its
            // type holds; two dates apart are days.
            if (IsTemporal(tl) && !left.IsEmpty() && !(op == u'-' && tl == tr)) {
                if (tl == DBData::kTypeDate) {
                    const std::optional<int64_t> days = Whole(sum, 1, LastDay());
                    if (!days) return false;
                    result.SetAsDate(static_cast<int32_t>(*days));
                } else if (tl == DBData::kTypeTime) {
                    const std::optional<int64_t> seconds = Whole(sum, -TimestampEnd(), TimestampEnd());
                    if (!seconds) return false;
                    result.SetAsTime(*seconds);
                } else {
                    const std::optional<int64_t> seconds = Whole(sum, 0, TimestampEnd() - 1);
                    if (!seconds) return false;
                    result.SetAsTimestamp(*seconds);
                }
                return true;
            }
            if (op == u'+' && IsTemporal(tr) && !right.IsEmpty() && tl != tr) return Apply(op, right, left, result);
            SetNumber(result, sum);
            return true;
        }
        case u'*':
            SetNumber(result, AsNumber(left) * AsNumber(right));
            return true;
        case u'/': {
            const double divisor = AsNumber(right);
            if (divisor == 0) return false;
            SetNumber(result, AsNumber(left) / divisor);
            return true;
        }
        default:
            return false;
        }
    }

    [[gnu::noinline]] DBError Args(const DBCalcNode& node, std::vector<DBData>& values) {
        values.resize(node.children.size());
        for (size_t i = 0; i < node.children.size(); ++i)
            if (DBError error = Eval(node.children[i], values[i]); error.IsError()) return error;
        return {};
    }

    [[gnu::noinline]] DBError Call(const DBCalcNode& node, DBData& result) {
        const int32_t id = node.function->id;
        // The logical functions evaluate only the branch they take.
        if (id == 80 || id == 81 || id == 82) return Choice(node, id, result);
        if (id == 155) return Get(node, result);
        std::vector<DBData> a;
        if (DBError error = Args(node, a); error.IsError()) return error;
        if (id >= DBPlugIn::kFirstFunctionId) return DBPlugIn::CallFunction(id, a, result);
        if (id == 160) return LayoutObjectAttribute(node, a, result);
        return Function(node, id, a, result);
    }

    /// GetLayoutObjectAttribute: the file user answers for the window it
    /// shows; an attribute name not listed is an error of the calculation.
    [[gnu::noinline]] DBError LayoutObjectAttribute(const DBCalcNode& node, const std::vector<DBData>& a,
                                                    DBData& result) {
        static constexpr std::pair<std::u16string_view, int32_t> kNames[] = {
            {u"objectType", DBFileUser::kObjectType},     {u"bounds", DBFileUser::kObjectBounds},
            {u"left", DBFileUser::kObjectLeft},           {u"right", DBFileUser::kObjectRight},
            {u"top", DBFileUser::kObjectTop},             {u"bottom", DBFileUser::kObjectBottom},
            {u"width", DBFileUser::kObjectWidth},         {u"height", DBFileUser::kObjectHeight},
            {u"startPoint", DBFileUser::kObjectStartPoint}, {u"endPoint", DBFileUser::kObjectEndPoint},
            {u"isChecked", DBFileUser::kObjectChecked},
        };
        const unistring name = FoldCase(a[1].GetAsText());
        const auto kind = std::ranges::find_if(kNames, [&](const auto& entry) {
            return FoldCase(unistring(entry.first)) == name;
        });
        if (kind == std::end(kNames)) return EvaluationError(node);
        const int32_t repetition = a.size() > 2 ? static_cast<int32_t>(AsNumber(a[2])) : 0;
        result.Clear(DBData::kTypeText);
        if (!mContext.fileUser) return {};
        return mContext.fileUser->QueryLayoutObjectAttribute(a[0].GetAsText(), kind->second,
                                                             mContext.recordKey.GetValue(), repetition, result);
    }

    /// A built-in function on its evaluated arguments. Kept out of Call, so
    /// that its many locals take stack only while it runs and not in every
    /// level of a nested evaluation.
    [[gnu::noinline]] static DBError Function(const DBCalcNode& node, int32_t id, const std::vector<DBData>& a,
                                              DBData& result) {
        auto text = [&](size_t i) { return a[i].GetAsText(); };
        auto number = [&](size_t i) { return AsNumber(a[i]); };
        auto count = [&](size_t i) {
            // Not a number counts as none, as a negative count does.
            const double n = std::floor(number(i));
            return n >= 0 ? static_cast<size_t>(std::min(n, 1e9)) : size_t{0};
        };
        switch (id) {
        case 1:
            return result.SetAsText(text(0).substr(0, count(1)));
        case 2: {
            const unistring t = text(0);
            const size_t n = std::min(count(1), t.size());
            return result.SetAsText(t.substr(t.size() - n));
        }
        case 3: {
            const unistring t = text(0);
            const double start = std::max(1.0, std::floor(number(1)));
            if (start > static_cast<double>(t.size())) return result.SetAsText(unistring());
            return result.SetAsText(t.substr(static_cast<size_t>(start) - 1, count(2)));
        }
        case 4:
            SetNumber(result, static_cast<double>(text(0).size()));
            return {};
        case 5:
        case 6:
        case 7: {
            icu::UnicodeString s = ToIcu(text(0));
            if (id == 5) s.toUpper(icu::Locale::getRoot());
            else if (id == 6) s.toLower(icu::Locale::getRoot());
            else s.toTitle(nullptr, icu::Locale::getRoot());
            // A change of case may lengthen a text (ß becomes SS).
            if (!BuildText(static_cast<size_t>(s.length()))) return TextTooLong(node);
            return result.SetAsText(FromIcu(s));
        }
        case 8: {
            const unistring t = text(0);
            const size_t first = t.find_first_not_of(u" \t\r\n");
            if (first == unistring::npos) return result.SetAsText(unistring());
            const size_t last = t.find_last_not_of(u" \t\r\n");
            return result.SetAsText(t.substr(first, last - first + 1));
        }
        case 9: {
            const unistring t = text(0), search = text(1);
            double start = std::floor(number(2));
            double occurrence = std::floor(number(3));
            if (search.empty() || occurrence == 0 || t.empty()) {
                SetNumber(result, 0);
                return {};
            }
            start = start >= 1 ? std::min(start, static_cast<double>(t.size())) : 1.0;
            size_t found = unistring::npos;
            if (occurrence > 0) {
                size_t from = static_cast<size_t>(start) - 1;
                for (double k = 0; k < occurrence; ++k) {
                    found = t.find(search, from);
                    if (found == unistring::npos) break;
                    from = found + 1;
                }
            } else {
                size_t from = static_cast<size_t>(start) - 1;
                for (double k = 0; k < -occurrence; ++k) {
                    found = t.rfind(search, from);
                    if (found == unistring::npos || found == 0) {
                        if (k + 1 < -occurrence) found = unistring::npos;
                        break;
                    }
                    from = found - 1;
                }
            }
            SetNumber(result, found == unistring::npos ? 0 : static_cast<double>(found + 1));
            return {};
        }
        case 10: {
            unistring t = text(0);
            const unistring search = text(1), replace = text(2);
            if (search.empty()) return result.SetAsText(t);
            unistring out;
            size_t from = 0;
            for (size_t at = t.find(search); at != unistring::npos; at = t.find(search, from)) {
                if (!BuildText(at - from + replace.size())) return TextTooLong(node);
                out.append(t, from, at - from);
                out += replace;
                from = at + search.size();
            }
            if (!BuildText(t.size() - from)) return TextTooLong(node);
            out.append(t, from, unistring::npos);
            return result.SetAsText(out);
        }
        case 11:
            SetBool(result, text(0) == text(1));
            return {};
        case 12:
            SetNumber(result, static_cast<double>(Words(text(0)).size()));
            return {};
        case 13: {
            const unistring t = text(0);
            const auto words = Words(t);
            const size_t n = std::min(count(1), words.size());
            if (n == 0) return result.SetAsText(unistring());
            return result.SetAsText(t.substr(static_cast<size_t>(words[0].first),
                                             static_cast<size_t>(words[n - 1].second - words[0].first)));
        }
        case 20:
            SetNumber(result, std::fabs(number(0)));
            return {};
        case 21:
        case 22: {
            const double scale = std::pow(10.0, std::floor(number(1)));
            const double x = number(0) * scale;
            SetNumber(result, (id == 21 ? std::round(x) : std::trunc(x)) / scale);
            return {};
        }
        case 23:
            SetNumber(result, std::trunc(number(0)));
            return {};
        case 24:
        case 25: {
            const double d = number(1);
            if (d == 0) return EvaluationError(node);
            const double q = std::floor(number(0) / d);
            SetNumber(result, id == 25 ? q : number(0) - d * q);
            return {};
        }
        case 26:
            SetNumber(result, number(0) > 0 ? 1 : (number(0) < 0 ? -1 : 0));
            return {};
        case 27:
            SetNumber(result, std::ceil(number(0)));
            return {};
        case 28:
            SetNumber(result, std::floor(number(0)));
            return {};
        case 29:
            if (number(0) < 0) return EvaluationError(node);
            SetNumber(result, std::sqrt(number(0)));
            return {};
        case 30:
            SetNumber(result, std::exp(number(0)));
            return {};
        case 31:
        case 32:
            if (number(0) <= 0) return EvaluationError(node);
            SetNumber(result, id == 31 ? std::log(number(0)) : std::log10(number(0)));
            return {};
        case 40: {
            if (a[0].IsEmpty() || a[1].IsEmpty() || a[2].IsEmpty()) {
                result.Clear(DBData::kTypeDate);
                return {};
            }
            const int32_t days = MakeDate(number(0), number(1), number(2));
            if (days == 0) return EvaluationError(node);
            result.SetAsDate(days);
            return {};
        }
        case 41:
        case 42:
        case 43:
        case 44:
        case 45: {
            bool outOfRange = false;
            const std::optional<int32_t> days = AsDate(a[0], outOfRange);
            if (outOfRange) return EvaluationError(node);
            if (!days) {
                result.Clear(DBData::kTypeNumber);
                return {};
            }
            int32_t y = 0, m = 0, d = 0;
            DBData::DaysToDate(*days, y, m, d);
            // Day 1 (1 January of year 1) was a Monday.
            const double values[] = {static_cast<double>(d), static_cast<double>(m), static_cast<double>(y),
                                     static_cast<double>((*days % 7) + 1),
                                     static_cast<double>(*days - DBData::DateToDays(y, 1, 1) + 1)};
            SetNumber(result, values[id - 41]);
            return {};
        }
        case 50: {
            const std::optional<int64_t> seconds =
                Whole(number(0) * 3600 + number(1) * 60 + number(2), -TimestampEnd(), TimestampEnd());
            if (!seconds) return EvaluationError(node);
            result.SetAsTime(*seconds);
            return {};
        }
        case 51:
        case 52:
        case 53: {
            bool outOfRange = false;
            const std::optional<int64_t> seconds = AsSeconds(a[0], outOfRange);
            if (outOfRange) return EvaluationError(node);
            if (!seconds) {
                result.Clear(DBData::kTypeNumber);
                return {};
            }
            const int64_t s = *seconds;
            const int64_t values[] = {s / 3600, (s / 60) % 60, s % 60};
            SetNumber(result, static_cast<double>(values[id - 51]));
            return {};
        }
        case 60: {
            bool dateOutOfRange = false, timeOutOfRange = false;
            const std::optional<int32_t> days = AsDate(a[0], dateOutOfRange);
            const std::optional<int64_t> seconds = AsSeconds(a[1], timeOutOfRange);
            if (dateOutOfRange || timeOutOfRange) return EvaluationError(node);
            if (!days || !seconds) {
                result.Clear(DBData::kTypeTimestamp);
                return {};
            }
            // Both are bounded, so the sum cannot overflow; a time beyond the
            // day may still carry it outside the years 1 to 9999.
            const int64_t moment = (static_cast<int64_t>(*days) - 1) * kSecondsPerDay + *seconds;
            if (moment < 0 || moment >= TimestampEnd()) return EvaluationError(node);
            result.SetAsTimestamp(moment);
            return {};
        }
        case 70:
        case 71:
        case 74: {
            double sum = 0;
            int n = 0;
            for (const DBData& value : a)
                if (!value.IsEmpty()) {
                    sum += AsNumber(value);
                    ++n;
                }
            if (id == 71 && n == 0) {
                result.Clear(DBData::kTypeNumber);
                return {};
            }
            SetNumber(result, id == 70 ? sum : (id == 71 ? sum / n : n));
            return {};
        }
        case 72:
        case 73: {
            const DBData* best = nullptr;
            for (const DBData& value : a) {
                if (value.IsEmpty()) continue;
                if (!best || (id == 72 ? Compare(value, *best) < 0 : Compare(value, *best) > 0)) best = &value;
            }
            if (best) result = *best;
            return {};
        }
        case 83:
            SetBool(result, a[0].IsEmpty() || a[0].GetAsText().empty());
            return {};
        case 90:
            return result.SetAsText(text(0));
        case 91:
            if (a[0].GetDataType() == DBData::kTypeNumber) {
                result = a[0];
                return {};
            }
            if (a[0].IsEmpty() || !ReadsAsNumber(text(0))) {
                result.Clear(DBData::kTypeNumber);
                return {};
            }
            SetNumber(result, number(0));
            return {};
        case 92: {
            bool outOfRange = false;
            const std::optional<int32_t> days = AsDate(a[0], outOfRange);
            if (outOfRange) return EvaluationError(node);
            if (days) result.SetAsDate(*days);
            else result.Clear(DBData::kTypeDate);
            return {};
        }
        case 93: {
            // A number is no time here: GetAsTime reads texts and values.
            if (a[0].GetDataType() == DBData::kTypeNumber) {
                result.Clear(DBData::kTypeTime);
                return {};
            }
            bool outOfRange = false;
            const std::optional<int64_t> seconds = AsSeconds(a[0], outOfRange);
            if (outOfRange) return EvaluationError(node);
            if (seconds) result.SetAsTime(*seconds);
            else result.Clear(DBData::kTypeTime);
            return {};
        }
        case 100:
            SetNumber(result, std::acos(-1.0));
            return {};
        case 101:
            SetNumber(result, std::sin(number(0)));
            return {};
        case 102:
            SetNumber(result, std::cos(number(0)));
            return {};
        default:
            return EvaluationError(node);
        }
    }

    static bool ReadsAsNumber(const unistring& text) {
        for (const char16_t c : text)
            if (c >= u'0' && c <= u'9') return true;
        return false;
    }

    [[gnu::noinline]] DBError Choice(const DBCalcNode& node, int32_t id, DBData& result) {
        const auto& c = node.children;
        DBData test;
        if (id == 80) {
            if (DBError error = Eval(c[0], test); error.IsError()) return error;
            if (AsBool(test)) return Eval(c[1], result);
            if (c.size() > 2) return Eval(c[2], result);
            result.Clear();
            return {};
        }
        if (id == 81) {
            size_t i = 0;
            for (; i + 1 < c.size(); i += 2) {
                if (DBError error = Eval(c[i], test); error.IsError()) return error;
                if (AsBool(test)) return Eval(c[i + 1], result);
            }
            if (i < c.size()) return Eval(c[i], result);
            result.Clear();
            return {};
        }
        if (DBError error = Eval(c[0], test); error.IsError()) return error;
        const double index = std::floor(AsNumber(test));
        if (!(index >= 0 && index + 1 < static_cast<double>(c.size()))) {
            result.Clear();
            return {};
        }
        return Eval(c[static_cast<size_t>(index) + 1], result);
    }

    static const DBCalcParameterWord* ClientWord(const unistring& word) {
        for (const DBCalcParameterWord& candidate : GetCalcParameterWords())
            if (candidate.clientValueId != 0 && FoldCase(word) == FoldCase(unistring(candidate.name)))
                return &candidate;
        return nullptr;
    }

    [[gnu::noinline]] DBError Get(const DBCalcNode& node, DBData& result) {
        const unistring& word = node.children[0].text;
        auto is = [&](std::u16string_view name) { return FoldCase(word) == FoldCase(unistring(name)); };
        if (is(u"CalculationRepetitionNumber")) {
            SetNumber(result, 1);
        } else if (is(u"RecordID")) {
            if (mContext.recordKey == KUnknown) result.Clear(DBData::kTypeNumber);
            else SetNumber(result, static_cast<double>(mContext.recordKey.GetValue()));
        } else if (is(u"TableName")) {
            unistring name;
            if (mContext.fileUser)
                name = mContext.fileUser->GetTableAliasCatalog().GetMemberName(mContext.tableAliasKey);
            return result.SetAsText(name);
        } else if (is(u"FoundCount") || is(u"LastError") || is(u"ScriptParameter") || is(u"ScriptResult")) {
            if (!mContext.words || !mContext.words(word, result))
                result.Clear(is(u"FoundCount") || is(u"LastError") ? DBData::kTypeNumber : DBData::kTypeText);
        } else if (const DBCalcParameterWord* client = ClientWord(word)) {
            // The program around the file answers; without a file there is no one to ask.
            if (!mContext.fileUser) {
                result.Clear(client->resultType);
                return {};
            }
            return mContext.fileUser->GetValue(client->clientValueId, result);
        } else {
            return EvaluationError(node);
        }
        return {};
    }

    /// What a call of a custom function holds while the function's formula is
    /// evaluated. It lives on the heap: a call's frame is in every level of a
    /// recursion.
    [[gnu::noinline]] DBError Custom(const DBCalcNode& node, DBData& result) {
        if (!mContext.fileUser) return EvaluationError(node);
        if (mContext.depth >= kMaxEvaluationDepth) return DBScanError::Make(kCalcTooComplex, node.begin, node.end);
        if (!mContext.fileUser->GetMainFile()) return EvaluationError(node);
        // Compiled once for the context occurrence while the definitions stay.
        std::shared_ptr<const DBCompiledFunction> function;
        if (!mContext.fileUser->GetCompiledFunction(node.customKey, mContext.tableAliasKey, function))
            return DBScanError::Make(kCalcUnknownFunction, node.begin, node.end);
        if (!function || function->names.size() != node.children.size()) return EvaluationError(node);
        std::vector<std::pair<unistring, DBData>> parameters;
        parameters.reserve(function->names.size());
        for (size_t i = 0; i < function->names.size(); ++i) {
            parameters.emplace_back(function->names[i], DBData());
            if (DBError error = Eval(node.children[i], parameters.back().second); error.IsError()) return error;
        }
        DBCalcContext inner = mContext;
        inner.parameters = &parameters;
        ++inner.depth;
        return Evaluator(inner).Eval(function->tree, result);
    }

    [[gnu::noinline]] DBError ReadField(const DBCalcNode& node, DBData& result) {
        DBFileUser* fileUser = mContext.fileUser;
        if (!fileUser) return EvaluationError(node);
        DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
        // What the definitions say is kept by the file user: a formula read
        // for every record of a set asks the same few things each time.
        KTSerialKey<9> fieldTable;
        DBFileUser::FieldFacts facts;
        if (fileUser->GetOccurrenceTable(node.tableAliasKey, fieldTable).IsError() ||
            !fileUser->GetFieldFacts(fieldTable, node.fieldKey, facts))
            return DBScanError::Make(kCalcTableMissing, node.begin, node.end);
        result.Clear(facts.dataType);
        // A global field has its value with any record, a related one, or none;
        // the record being edited may hold a new one not yet committed.
        if (facts.IsGlobalData()) {
            if (mContext.record && node.tableAliasKey == mContext.tableAliasKey)
                return mContext.record->GetFieldData(node.fieldKey, result, node.repetition);
            return DBField(*fileUser->GetFieldCatalog(fieldTable), node.fieldKey).GetGlobalValue(result, node.repetition);
        }
        if (mContext.recordKey == KUnknown && !mContext.record) return {};
        if (node.tableAliasKey == mContext.tableAliasKey) {
            if (mContext.record) return mContext.record->GetFieldData(node.fieldKey, result, node.repetition);
            const DBRecord record(*fileUser, fieldTable, mContext.recordKey);
            return record.GetFieldData(node.fieldKey, result, node.repetition);
        }
        // Related: the first related record at each step of the shortest way
        // from the context occurrence.
        std::vector<KTSerialKey<9>> path;
        if (!FindPath(aliases, mContext.tableAliasKey, node.tableAliasKey, path))
            return DBScanError::Make(kCalcNotRelated, node.begin, node.end);
        KTSerialKey<9> alias = mContext.tableAliasKey;
        KTSerialKey<9> recordKey = mContext.recordKey;
        const DBRecord* pending = mContext.record;
        for (const KTSerialKey<9>& next : path) {
            KTSerialKey<9> ownField, otherField;
            if (!aliases.GetRelationship(alias, next, ownField, otherField))
                return DBScanError::Make(kCalcNotRelated, node.begin, node.end);
            DBData match;
            if (pending) {
                if (DBError error = pending->GetFieldData(ownField, match); error.IsError()) return error;
            } else {
                const DBRecord record(*fileUser, aliases.GetBaseTableKey(alias), recordKey);
                if (DBError error = record.GetFieldData(ownField, match); error.IsError()) return error;
            }
            pending = nullptr;
            if (match.IsEmpty()) return {};
            if (!FirstMatch(*fileUser, next, otherField, match, recordKey)) return {};
            alias = next;
        }
        const DBRecord record(*fileUser, fieldTable, recordKey);
        return record.GetFieldData(node.fieldKey, result, node.repetition);
    }

    static bool FindPath(DBTableAliasCatalog& aliases, const KTSerialKey<9>& from, const KTSerialKey<9>& to,
                         std::vector<KTSerialKey<9>>& path) {
        std::map<uint64_t, KTSerialKey<9>> cameFrom;
        std::deque<KTSerialKey<9>> queue{from};
        cameFrom.emplace(from.GetValue(), from);
        while (!queue.empty()) {
            const KTSerialKey<9> at = queue.front();
            queue.pop_front();
            if (at == to) {
                for (KTSerialKey<9> step = to; !(step == from); step = cameFrom.at(step.GetValue()))
                    path.insert(path.begin(), step);
                return true;
            }
            for (const KTSerialKey<9>& next : aliases.GetRelatedAliases(at))
                if (cameFrom.emplace(next.GetValue(), at).second) queue.push_back(next);
        }
        return false;
    }

    static bool FirstMatch(DBFileUser& fileUser, const KTSerialKey<9>& alias, const KTSerialKey<9>& field,
                           const DBData& match, KTSerialKey<9>& recordKey) {
        RefCountedObjPtr<DBRowSet> rows;
        if (fileUser.FindAll(alias, rows).IsError() || !rows) return false;
        const KTSerialKey<9> table = fileUser.GetTableAliasCatalog().GetBaseTableKey(alias);
        for (uint64_t row = 1; row <= rows->GetRowCount(); ++row) {
            const KTSerialKey<9> key = rows->GetRowKey(row);
            const DBRecord record(fileUser, table, key);
            DBData value;
            if (record.GetFieldData(field, value).IsError() || value.IsEmpty()) continue;
            if (Compare(value, match) == 0) {
                recordKey = key;
                return true;
            }
        }
        return false;
    }

    DBCalcContext& mContext;
};

} // namespace

int CompareCalcNames(const unistring& a, const unistring& b) {
    const int primary = CompareText(a, b);
    return primary != 0 ? primary : a.compare(b);
}

DBError DBCalcFormula::Set(const DBCalcScan& scan, const unistring& text, const KTAbstractKey& contextKey,
                           uint32_t options) {
    DBCalcNode tree;
    DBError error = scan.Compile(text, contextKey, options, tree);
    if (error.IsError()) return error;
    mText = text;
    mContextKey = contextKey;
    mTree = std::move(tree);
    mCompiled = true;
    return {};
}

DBError DBCalcFormula::IsValid(const unistring& text, const KTAbstractKey& contextKey, DBTableAliasCatalog& catalog,
                               const std::string& locale, uint32_t flags) {
    DBCalcNode tree;
    return DBCalcScan(locale, &catalog).Compile(text, contextKey, flags, tree);
}

DBError DBCalcFormula::Evaluate(DBCalcContext& context, DBData& result) const {
    if (!mCompiled) {
        result.Clear();
        return DBError(kCalcError);
    }
    return EvaluateTree(mTree, context, result);
}

DBError DBCalcFormula::EvaluateTree(const DBCalcNode& tree, DBCalcContext& context, DBData& result) {
    if (tEvaluationFrames == 0) tBuiltText = 0;
    return Evaluator(context).Eval(tree, result);
}

void DBCalcFormula::CollectFields(const DBCalcNode& tree, const KTAbstractKey& contextKey,
                                  std::vector<KTSerialKey<9>>& fields) {
    if (tree.kind == DBCalcNode::kField && tree.tableAliasKey == contextKey) fields.push_back(tree.fieldKey);
    for (const DBCalcNode& child : tree.children) CollectFields(child, contextKey, fields);
}

bool DBCalcFormula::TreeMustBeUnstored(DBFileUser& fileUser, const DBCalcNode& tree,
                                       const KTAbstractKey& contextKey) {
    switch (tree.kind) {
    case DBCalcNode::kVariable:
    case DBCalcNode::kCustom:
        return true;
    case DBCalcNode::kCall:
        // A plug-in's function may answer differently each time (or not at all, disabled).
        if (tree.function && (tree.function->category == 17 || tree.function->id >= DBPlugIn::kFirstFunctionId))
            return true;
        break;
    case DBCalcNode::kField: {
        if (!(tree.tableAliasKey == contextKey)) return true;
        DBFieldCatalog* fields =
            fileUser.GetFieldCatalog(fileUser.GetTableAliasCatalog().GetBaseTableKey(tree.tableAliasKey));
        if (!fields) return true;
        const DBField field(*fields, tree.fieldKey);
        if (field.HasAnyOfOptions(DBField::kOptionGlobal)) return true;
        if (field.GetFieldType() == DBField::kFieldTypeSummary) return true;
        if (field.GetFieldType() == DBField::kFieldTypeCalculation &&
            field.HasAnyOfOptions(DBField::kOptionUnstored))
            return true;
        break;
    }
    default:
        break;
    }
    for (const DBCalcNode& child : tree.children)
        if (TreeMustBeUnstored(fileUser, child, contextKey)) return true;
    return false;
}

DBError DBCalcFormula::CalcMustBeUnstored(DBField& field, const KTAbstractKey& contextKey, const unistring& text,
                                          const std::string& locale) {
    DBFileUser* fileUser = field.GetFileUser();
    if (!fileUser) return DBError(DBError::kInvalidRequest);
    DBCalcNode tree;
    DBError error = DBCalcScan(locale, &fileUser->GetTableAliasCatalog()).Compile(text, contextKey, 0, tree);
    if (error.IsError()) return error;
    return TreeMustBeUnstored(*fileUser, tree, contextKey) ? DBError(kCalcMustBeUnstored) : DBError();
}

} // namespace Quarn
