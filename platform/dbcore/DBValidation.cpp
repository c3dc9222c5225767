/*
 * Checks the values a record is about to keep against its fields' rules and builds the error for
 * the first value that fails. Check and CheckValue get a field's rules from RulesOf, which reads
 * the definition once and caches it, and pass them to CheckRules, which stops at the first rule
 * broken. Unique and existing rules go on to OtherRecordHolds, which asks the field's index or,
 * without one, a map of the whole table's values. That map survives a write only when the caller
 * runs Check, writes the record and then calls NoteWritten. CheckRangeBounds needs no instance but
 * reads and compares bounds with the same helpers.
 */
#include "dbcore/DBValidation.h"

#include "basekit/Error.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarn {

namespace {

/// The engine's texts: what each rule says of a failing value (^1 the
/// field, ^2 the value, ^3 and ^4 what the rule names).
constexpr int32_t kRuleEngineTexts = 129;
constexpr int32_t kRuleNotInValueListText = 1604;
constexpr int32_t kRuleNotANumberText = 1605;
constexpr int32_t kRuleNotADateText = 1606;
constexpr int32_t kRuleNotATimeText = 1607;
constexpr int32_t kRuleEmptyText = 1608;
constexpr int32_t kRuleNotUniqueText = 1609;
constexpr int32_t kRuleNotExistingText = 1610;
constexpr int32_t kRuleOutOfRangeText = 1611;
// Both calculation texts go with kCalculationError: this one for a result that is not true, the
// next for a calculation that failed, which also quotes the error's number.
constexpr int32_t kRuleCalculationText = 1612;
constexpr int32_t kRuleCalculationFailedText = 1613;
// One rule, two texts: this one for a count of characters, the next for a container's kilobytes.
constexpr int32_t kRuleTooLongText = 1614;
constexpr int32_t kRuleTooLargeText = 1615;

/// How much of a value the messages quote.
constexpr size_t kRuleQuotedLength = 60;

// Lets a unique_ptr own an ICU collator. A unique_ptr does not call its deleter on null, so a
// failed open needs no case of its own.
struct RuleCollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using RuleCollatorPtr = std::unique_ptr<UCollator, RuleCollatorCloser>;

// Gives null where ICU fails, and the comparisons then fall back to code units. ICU reports a
// fallback to another locale's rules as a warning, which U_FAILURE does not count, so a language
// without rules of its own still gets a collator.
RuleCollatorPtr RuleOpenCollator(const std::string& language, UColAttributeValue strength) {
    UErrorCode status = U_ZERO_ERROR;
    RuleCollatorPtr collator(ucol_open(language.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(collator.get(), strength);
    return collator;
}

/// -1, 0 or 1 as the collator (else code units) orders the texts.
int RuleCompareTexts(UCollator* collator, const unistring& a, const unistring& b) {
    if (!collator) return a < b ? -1 : (b < a ? 1 : 0);
    // ICU's UCOL_LESS, UCOL_EQUAL and UCOL_GREATER are -1, 0 and 1, so the cast alone gives the
    // result promised above.
    return int(ucol_strcoll(collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size())));
}

/// The whole text, blanks around it aside, read as a number: digits with a
/// sign, a decimal point and an exponent as a number field's text has them.
std::optional<double> RuleReadWholeNumber(const unistring& text) {
    // Only the ends are trimmed: " 1.5e3 " reads as 1500, while "1 2" and "12 kg" give nothing
    // because a blank or a letter stays inside.
    std::string utf8 = text.ToUTF8();
    const size_t first = utf8.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    utf8 = utf8.substr(first, utf8.find_last_not_of(" \t\r\n") - first + 1);
    // std::from_chars takes a leading minus but no plus, so the plus is dropped first.
    if (!utf8.empty() && utf8.front() == '+') utf8.erase(0, 1);
    // from_chars would also read "inf" and "nan"; limiting the characters keeps such words from
    // passing as numbers.
    if (utf8.empty() || utf8.find_first_not_of("0123456789.-eE") != std::string::npos) return std::nullopt;
    double number = 0;
    const auto [end, failed] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), number);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // is compared too: "1.2.3" stops at the second point and is refused. A number beyond a double,
    // such as 1e999, comes back as an error.
    if (failed != std::errc() || end != utf8.data() + utf8.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Counts code points, not code units: a surrogate pair counts once and a lone surrogate counts as
// one. The letter a followed by an emoji outside the basic plane is three units but two
// characters.
size_t RuleCountCharacters(const unistring& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i, ++count)
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
    return count;
}

// A text of up to 60 code units is quoted whole; a longer one gives its first 60 and an ellipsis.
unistring RuleQuoted(const unistring& text) {
    if (text.size() <= kRuleQuotedLength) return text;
    return text.substr(0, kRuleQuotedLength) + u"\u2026";
}

// Decides whether the result of a validation calculation lets the value pass. Empty does not, a
// container holding anything does, and the other types do when their value is not zero; a text is
// judged by the number GetAsNumber makes of it.
bool RuleIsTrue(const DBData& result) {
    if (result.IsEmpty()) return false;
    switch (result.GetDataType()) {
    case DBData::kTypeDate:
        return result.GetAsDate() != 0;
    case DBData::kTypeTime:
        return result.GetAsTime() != 0;
    case DBData::kTypeTimestamp:
        return result.GetAsTimestamp() != 0;
    case DBData::kTypeContainer:
        return true;
    default:
        return result.GetAsNumber() != 0;
    }
}

/// The text as a bound of a range of the data type; false for one the type
/// cannot read.
bool RuleReadBound(const unistring& text, int32_t dataType, DBData& bound) {
    // A container field's bounds are read as texts, which is also how RuleBelow compares any type
    // it has no case for.
    const int32_t type = dataType == DBData::kTypeContainer ? DBData::kTypeText : dataType;
    if (bound.SetAsText(text, type).IsError()) return false;
    // For a number the text must be a number from end to end, so "10 apples" is no bound even if
    // SetAsText accepts it. `bound` may therefore already be filled when this returns false.
    return type != DBData::kTypeNumber || RuleReadWholeNumber(text).has_value();
}

/// Whether a comes before b as a field of the data type orders values.
bool RuleBelow(int32_t dataType, UCollator* collator, const DBData& a, const DBData& b) {
    switch (dataType) {
    case DBData::kTypeNumber:
        return a.GetAsNumber() < b.GetAsNumber();
    case DBData::kTypeDate:
        return a.GetAsDate() < b.GetAsDate();
    case DBData::kTypeTime:
        return a.GetAsTime() < b.GetAsTime();
    case DBData::kTypeTimestamp:
        return a.GetAsTimestamp() < b.GetAsTimestamp();
    default:
        return RuleCompareTexts(collator, a.GetAsText(), b.GetAsText()) < 0;
    }
}

} // namespace

// Missing bounds are answered first, so an empty text is not reported as unreadable. The minimum
// is read before the maximum, so when neither can be read `bound` names the minimum. Equal bounds
// pass: a range of 5 to 5 is not reversed.
DBError DBValidation::CheckRangeBounds(int32_t dataType, const std::string& language,
                                       const unistring& minimum, const unistring& maximum, unistring& bound) {
    bound.clear();
    if (minimum.empty() || maximum.empty()) return DBError(kRangeBoundMissing);
    DBData low;
    DBData high;
    // The pairs hold references, so reading into `value` fills low and high themselves, which the
    // comparison below needs.
    for (const auto& [text, value] : {std::pair<const unistring&, DBData&>{minimum, low}, {maximum, high}}) {
        if (!RuleReadBound(text, dataType, value)) {
            bound = text;
            return DBError(kRangeBoundNotAValue);
        }
    }
    const RuleCollatorPtr collator = RuleOpenCollator(language, UCOL_DEFAULT);
    if (RuleBelow(dataType, collator.get(), high, low)) return DBError(kRangeReversed);
    return DBError();
}

// One field's rules as read from its definition, together with what the checks load on first need
// and then keep: the value list and the map of held values.
struct DBValidation::Rules {
    uint64_t field{0};
    unistring name;
    int32_t dataType{0};
    uint32_t options{0};
    unistring message;
    KTSerialKey<9> listKey;
    // Loaded by the first check that needs it. A failed load leaves it unset, so the next check
    // tries again.
    std::optional<DBValueListIter> list;
    /// The range's bounds as the field's type reads them (texts for a text field).
    DBData minimum;
    DBData maximum;
    // Characters, or units of 1024 bytes for a container; CheckRules takes zero or less as no
    // limit.
    int32_t maxLength{0};
    std::string language;
    RuleCollatorPtr ordering;
    RuleCollatorPtr matching;
    std::optional<DBCalcFormula> formula;
    // Kept rather than raised when the rules are read: CheckRules reports it for each value it
    // checks. While it is set, `formula` stays unset.
    DBError formulaError;
    int32_t repetitions{1};
    /// For unique and existing values where the field has no index: the
    /// records holding each value, by the value's match keys, read in one
    /// pass of the table and kept while the table changes only by the
    /// records NoteWritten tells of; with the keys of each record's values.
    std::optional<std::unordered_map<std::string, std::vector<uint64_t>>> held;
    // The reverse of `held`. It lets NoteWritten take a record off its old keys without searching
    // the whole map, so the two must change together.
    std::unordered_map<uint64_t, std::vector<std::string>> keysOf;
    /// The table's records stamp and the file's definition count `held` was
    /// read or last brought up to date at (a roll-back changes the latter).
    uint64_t heldRecordsStamp{0};
    uint64_t heldDefinitionCount{0};

    // True when at least one of the bits is set, not only when all are; CheckRules relies on this
    // when it asks for unique and existing at once.
    bool Has(uint32_t bits) const { return (options & bits) != 0; }
};

DBValidation::DBValidation(DBFileUser& fileUser, const KTAbstractKey& tableKey, Occasion occasion)
    : mFileUser(fileUser), mTableKey(tableKey), mOccasion(occasion) {}

DBValidation::~DBValidation() = default;

DBValidation::Rules* DBValidation::RulesOf(uint64_t field) {
    if (auto found = mRules.find(field); found != mRules.end()) return found->second.get();
    // The slot is made before any test, so a field with nothing to check keeps a null entry and
    // its definition is not read again for the next record. The other side of this is that a
    // definition changed after its first use here goes unnoticed by this object.
    std::unique_ptr<Rules>& slot = mRules[field];
    DBFieldCatalog* fields = mFileUser.GetFieldCatalog(mTableKey);
    const KTSerialKey<9> fieldKey(field);
    if (!fields || !fields->MemberExists(fieldKey)) return nullptr;
    const DBField definition(*fields, fieldKey);
    // Only what the user enters is checked: computed values are the engine's.
    if (definition.GetFieldType() != DBField::kFieldTypeData) return nullptr;
    const uint32_t options = definition.GetValidationOptions();
    // The bits for the message, for checking always and for overriding are left out: they shape
    // how a rule applies or reports but check nothing by themselves.
    constexpr uint32_t kAnyRule = DBField::kValidCalc | DBField::kValidNotEmpty | DBField::kValidUnique |
                                  DBField::kValidExisting | DBField::kValidRange | DBField::kValidValueList |
                                  DBField::kValidMaxLength | DBField::kValidStrictNumber |
                                  DBField::kValidStrictDate | DBField::kValidStrictTime;
    if (!(options & kAnyRule)) return nullptr;
    // The occasion is fixed at construction, so this null can stay cached like the others.
    if (mOccasion == kOutsideEntry && !(options & DBField::kValidAlways)) return nullptr;

    auto rules = std::make_unique<Rules>();
    rules->field = field;
    rules->name = fields->GetMemberName(fieldKey);
    rules->dataType = definition.GetDataType();
    rules->options = options;
    if (options & DBField::kValidMessage) rules->message = definition.GetValidationMessage();
    if (options & DBField::kValidValueList) rules->listKey = definition.GetValidValueListKey();
    rules->language = definition.GetIndexLanguage();
    if (options & DBField::kValidRange) {
        // A bound the field's type cannot read (the sheet refuses one) leaves that side open.
        if (!RuleReadBound(definition.GetValidRangeMinValue(), rules->dataType, rules->minimum))
            rules->minimum.Clear();
        // The Clear matters for numbers above all, since RuleReadBound can refuse a bound it has
        // already filled. CheckRules takes an empty bound as an open side, so a leftover value
        // would be enforced.
        if (!RuleReadBound(definition.GetValidRangeMaxValue(), rules->dataType, rules->maximum))
            rules->maximum.Clear();
        // Ranges use the locale's default strength, where case and accents normally still decide
        // between otherwise equal texts. The matching collator below uses primary strength, where
        // only base letters count and "Resume" equals "résumé".
        rules->ordering = RuleOpenCollator(rules->language, UCOL_DEFAULT);
    }
    if (options & (DBField::kValidUnique | DBField::kValidExisting))
        rules->matching = RuleOpenCollator(rules->language, UCOL_PRIMARY);
    // At least 1, so the loops that start at repetition 1 reach the first value whatever the
    // definition says.
    rules->repetitions = std::max(definition.GetMaxRepetitions(), 1);
    if (options & DBField::kValidMaxLength) rules->maxLength = definition.GetValidMaxDataLength();
    if (options & DBField::kValidCalc) {
        DBCalcFormula formula;
        rules->formulaError = definition.GetCalculation(DBField::kCalcValidation, formula);
        if (!rules->formulaError.IsError()) rules->formula = std::move(formula);
    }
    slot = std::move(rules);
    return slot.get();
}

DBValidation::Failure DBValidation::Check(const DBRecord& record) {
    // Emptied first, so the keys of a record that was checked but not written do not reach a later
    // NoteWritten.
    mLastChecked.clear();
    Failure failure;
    record.ForEachChange([&](uint64_t field, uint16_t repetition, const DBData& value) {
        // The callback returns nothing that could stop the walk, so after the first failure the
        // remaining changes are passed over here.
        if (failure) return;
        if (Rules* rules = RulesOf(field)) failure = CheckRules(*rules, record, repetition, value);
    });
    return failure;
}

DBValidation::Failure DBValidation::CheckValue(const DBRecord& record, const KTAbstractKey& fieldKey,
                                               uint16_t repetition, const DBData& value) {
    // No rules gives a default Failure, whose rule is kPassed and which therefore tests false.
    Rules* rules = RulesOf(KTSerialKey<9>(fieldKey).GetValue());
    return rules ? CheckRules(*rules, record, repetition, value) : Failure();
}

namespace {

/// The keys a value matches others by, as the rules compare them: a text by
/// its primary collation key (case and accents aside), a number by its value
/// and, for what does not read as one, its text; other values by their text.
/// `query` gives the one key a value looked for is found by.
std::vector<std::string> MatchKeys(int32_t dataType, UCollator* matching, const unistring& text, bool query) {
    std::vector<std::string> keys;
    // The first letter of a key tells its kind: c for a collation key, n for a number, t for plain
    // text. A number's key thus cannot meet a text's. A text field without a collator falls
    // through to the plain text key.
    if (dataType == DBField::kDataText && matching) {
        // ucol_getSortKey returns the length it needs even when the buffer is too small, so at a
        // longer key the loop grows to that length and asks again.
        std::string key(64, '\0');
        for (;;) {
            const int32_t length =
                ucol_getSortKey(matching, text.data(), int32_t(text.size()),
                                reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
            if (length <= int32_t(key.size())) {
                // ICU counts the key's closing zero byte, which is cut off here. On failure it
                // returns 0, and the max turns that into an empty key instead of a huge size.
                key.resize(size_t(std::max(length, 1)) - 1);
                break;
            }
            key.resize(size_t(length));
        }
        keys.push_back("c" + key);
        return keys;
    }
    if (dataType == DBField::kDataNumber) {
        if (std::optional<double> number = RuleReadWholeNumber(text)) {
            char digits[32];
            // Minus zero equals zero, but to_chars writes it as "-0"; without this step the two
            // would get different keys.
            const double value = *number == 0 ? 0.0 : *number;
            // to_chars writes the shortest form that reads back as the same double, so "1.50",
            // "01.5" and "1.5" all become n1.5. That form fits in 32 characters for any double.
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            keys.push_back("n" + std::string(digits, end));
            // A number looked for matches numbers only.
            if (query) return keys;
        } else if (query) {
            keys.push_back("t" + text.ToUTF8());
            return keys;
        }
    }
    keys.push_back("t" + text.ToUTF8());
    return keys;
}

} // namespace

// `held` is an answer only when no error comes back; on an error the caller must not read it as
// "no other record".
DBError DBValidation::OtherRecordHolds(Rules& rules, uint64_t record, const DBData& value, bool& held) {
    held = false;
    DBFile* file = mFileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    const unistring text = value.GetAsText();
    const std::optional<double> number =
        rules.dataType == DBField::kDataNumber ? RuleReadWholeNumber(text) : std::optional<double>();
    DBData other;
    const auto matches = [&](const DBData& candidate) {
        if (candidate.IsEmpty()) return false;
        const unistring otherText = candidate.GetAsText();
        if (rules.dataType == DBField::kDataText)
            return RuleCompareTexts(rules.matching.get(), text, otherText) == 0;
        // `number` is set here, so a candidate that does not read as a number compares as unequal.
        if (number) return RuleReadWholeNumber(otherText) == number;
        return otherText == text;
    };
    const KTSerialKey<9> fieldKey(rules.field);

    // The field's index names the records that may hold the value: only
    // those are read.
    std::vector<uint64_t> candidates;
    // Each repetition has an index of its own. If one is missing or cannot answer, `indexed` turns
    // false, the candidates gathered so far go unused and the table's values are consulted
    // instead.
    bool indexed = DBFieldIndex::Indexes(rules.dataType);
    for (int32_t repetition = 1; indexed && repetition <= rules.repetitions; ++repetition) {
        const DBFieldIndex index(*file, mTableKey, fieldKey, uint16_t(repetition), rules.dataType,
                                 rules.language);
        std::vector<uint64_t> found;
        indexed = index.Exists() && index.EqualCandidates(value, found);
        candidates.insert(candidates.end(), found.begin(), found.end());
    }
    if (indexed) {
        for (const uint64_t candidate : candidates) {
            // A record does not compete with itself, so saving a unique value again, or having it
            // in two repetitions of one record, is no conflict.
            if (candidate == record) continue;
            // The index only nominates; each candidate is read back and compared by the rule's own
            // match. The candidates of all repetitions are merged, so every repetition has to be
            // looked at.
            for (int32_t repetition = 1; repetition <= rules.repetitions && !held; ++repetition) {
                if (DBError error = DBRecord::ReadValue(*file, mTableKey, KTSerialKey<9>(candidate), fieldKey,
                                                        uint16_t(repetition), rules.dataType, other);
                    error.IsError())
                    return error;
                held = matches(other);
            }
            if (held) break;
        }
        // The index path leaves mLastChecked alone, so NoteWritten has nothing to do for this
        // field.
        return {};
    }

    // Without one, the table's values are read once for all the checks of
    // this validation, and kept up to date with the records it is told of.
    const std::vector<std::string> keys = MatchKeys(rules.dataType, rules.matching.get(), text, true);
    // The keys a value is looked up by and those it is filed under differ: a number field's 5 is
    // looked up as n5 but filed as n5 and t5. NoteWritten needs the filed ones.
    mLastChecked.push_back({rules.field, MatchKeys(rules.dataType, rules.matching.get(), text, false)});
    if (!rules.held || rules.heldRecordsStamp != file->GetRecordsStamp(mTableKey.GetValue()) ||
        rules.heldDefinitionCount != file->GetDefinitionModCount()) {
        rules.held.emplace();
        rules.keysOf.clear();
        const uint64_t fields[] = {rules.field};
        DBError decodeError;
        DBError error = DBRecord::ForEachValue(
            *file, mTableKey, fields, [&](uint64_t otherRecord, uint64_t, uint16_t, DBRecord::Bytes stored) {
                // The callback can only say whether to go on, so the error leaves through
                // decodeError and false ends the walk.
                if (DBError e = DBRecord::DecodeValue(stored, rules.dataType, other); e.IsError()) {
                    decodeError = e;
                    return false;
                }
                if (other.IsEmpty()) return true;
                for (std::string& key :
                     MatchKeys(rules.dataType, rules.matching.get(), other.GetAsText(), false)) {
                    (*rules.held)[key].push_back(otherRecord);
                    // `held` must take its copy first: once the key is moved into keysOf its
                    // content is gone.
                    rules.keysOf[otherRecord].push_back(std::move(key));
                }
                return true;
            });
        if (!error.IsError()) error = decodeError;
        // A half-read map would lack records and let duplicates pass as unique, so it is dropped
        // and the next check reads the table anew. The stamps below are taken only after a full
        // read.
        if (error.IsError()) {
            rules.held.reset();
            return error;
        }
        rules.heldRecordsStamp = file->GetRecordsStamp(mTableKey.GetValue());
        rules.heldDefinitionCount = file->GetDefinitionModCount();
    }
    // The record may be listed under the key itself through its stored value, so a non-empty list
    // is not enough: some other record must be in it.
    for (const std::string& key : keys)
        if (const auto found = rules.held->find(key); found != rules.held->end())
            held = held || std::ranges::any_of(found->second, [record](uint64_t r) { return r != record; });
    return {};
}

void DBValidation::NoteWritten(const KTAbstractKey& recordKey) {
    DBFile* file = mFileUser.GetMainFile();
    const uint64_t record = KTSerialKey<9>(recordKey).GetValue();
    for (auto& [field, keys] : mLastChecked) {
        const auto found = mRules.find(field);
        Rules* rules = found == mRules.end() ? nullptr : found->second.get();
        // Without a map there is nothing to keep up to date; the next check reads the table, this
        // record included.
        if (!file || !rules || !rules->held) continue;
        // A field of several repetitions keeps other values of the record
        // than the one checked: it is read again.
        if (rules->repetitions > 1) {
            rules->held.reset();
            continue;
        }
        // The old keys come off before the new ones go on. When record 7 changes from A to B it
        // leaves the list under A and joins the one under B, so a later record may take A. A new
        // record has no old keys and the loop does nothing.
        for (const std::string& old : rules->keysOf[record]) {
            std::vector<uint64_t>& holding = (*rules->held)[old];
            std::erase(holding, record);
        }
        for (const std::string& key : keys)
            (*rules->held)[key].push_back(record);
        rules->keysOf[record] = keys;
        // Taking over the present stamps declares the map current, which holds only if this write
        // is the sole change since the check. Call NoteWritten after each write, before the next
        // one.
        rules->heldRecordsStamp = file->GetRecordsStamp(mTableKey.GetValue());
        rules->heldDefinitionCount = file->GetDefinitionModCount();
    }
    // Emptied so a second call cannot file the same keys under another record.
    mLastChecked.clear();
}

// Each group of rules runs only while `failure` is still false, so a value breaking several rules
// reports the earliest: "abc" under both strict number and a maximum length of 2 is reported as
// not a number.
DBValidation::Failure DBValidation::CheckRules(Rules& rules, const DBRecord& record, uint16_t repetition,
                                               const DBData& value) {
    Failure failure;
    failure.field = rules.field;
    failure.repetition = repetition;
    failure.fieldName = rules.name;
    const unistring text = rules.dataType == DBField::kDataContainer ? unistring() : value.GetAsText();
    // A value whose text is empty counts as empty even where IsEmpty says otherwise. A container
    // has no text here, so IsEmpty alone decides for it.
    const bool empty = value.IsEmpty() || (rules.dataType != DBField::kDataContainer && text.empty());
    const bool container = rules.dataType == DBField::kDataContainer;
    // These fill ^1 and ^2 of the message; a rule with more to name appends ^3 and ^4 after its
    // fail call, so their order is fixed by the texts.
    std::vector<unistring> params{rules.name, RuleQuoted(text)};
    int32_t textId = 0;
    int32_t code = DBError::kFieldValueNotValid;
    auto fail = [&](Rule rule, int32_t ruleCode, int32_t ruleText) {
        failure.rule = rule;
        code = ruleCode;
        textId = ruleText;
    };

    if (!empty && !container && rules.Has(DBField::kValidStrictNumber) && !RuleReadWholeNumber(text)) {
        fail(kStrictNumber, kNotANumberError, kRuleNotANumberText);
    } else if (!empty && !container && rules.Has(DBField::kValidStrictDate) &&
               rules.dataType != DBField::kDataDate && rules.dataType != DBField::kDataTimestamp &&
               DBData().SetAsText(text, DBData::kTypeDate).IsError()) {
        // Reached only by fields other than date and timestamp: their text is tried as a date in a
        // throwaway DBData.
        fail(kStrictDate, kNotADateError, kRuleNotADateText);
    } else if (!empty && !container && rules.Has(DBField::kValidStrictTime) &&
               rules.dataType != DBField::kDataTime &&
               DBData().SetAsText(text, DBData::kTypeTime).IsError()) {
        fail(kStrictTime, kNotATimeError, kRuleNotATimeText);
    } else if (empty && rules.Has(DBField::kValidNotEmpty)) {
        fail(kNotEmpty, kEmptyError, kRuleEmptyText);
    }
    if (!failure && !empty && !container && rules.Has(DBField::kValidUnique | DBField::kValidExisting)) {
        for (const auto& [bit, rule, ruleCode, ruleText] :
             {std::tuple{DBField::kValidUnique, kUnique, kNotUniqueError, kRuleNotUniqueText},
              std::tuple{DBField::kValidExisting, kExisting, kNotExistingError, kRuleNotExistingText}}) {
            if (!rules.Has(bit)) continue;
            bool held = false;
            // A read error fails the value with that error's own code in place of the rule's, but
            // under the rule's text.
            if (DBError error = OtherRecordHolds(rules, record.GetKey().GetValue(), value, held);
                error.IsError()) {
                // What cannot be read cannot be vouched for.
                fail(rule, error.GetError(), ruleText);
                break;
            }
            // Unique fails when another record holds the value, existing when none does. With
            // `held` true, unique compares true with false and fails, while existing compares true
            // with true and passes.
            if (held != (rule == kExisting)) {
                fail(rule, ruleCode, ruleText);
                break;
            }
        }
    }
    // A list key that is unknown, or that names a list no longer in the catalog, switches the rule
    // off instead of refusing every value.
    if (!failure && !empty && !container && rules.Has(DBField::kValidValueList) &&
        !(rules.listKey == KUnknown) && mFileUser.GetValueListCatalog().MemberExists(rules.listKey)) {
        // The loaded list serves all later checks by this object, so its values are those of the
        // first check that needed it.
        if (!rules.list) {
            rules.list.emplace();
            if (DBError error = rules.list->Load(mFileUser, rules.listKey); error.IsError())
                rules.list.reset();
        }
        // A list that cannot be read holds nothing to refuse by.
        if (rules.list && rules.list->FindRow(text) == DBValueListIter::kNoRow) {
            fail(kValueList, kNotInValueListError, kRuleNotInValueListText);
            params.push_back(mFileUser.GetValueListCatalog().GetMemberName(rules.listKey));
        }
    }
    if (!failure && !empty && !container && rules.Has(DBField::kValidRange)) {
        const auto below = [&](const DBData& a, const DBData& b) {
            return RuleBelow(rules.dataType, rules.ordering.get(), a, b);
        };
        // Both ends belong to the range: with 1 to 10, the value 10 passes because 10 is not below
        // 10, and 10.5 fails because the maximum is below it.
        if ((!rules.minimum.IsEmpty() && below(value, rules.minimum)) ||
            (!rules.maximum.IsEmpty() && below(rules.maximum, value))) {
            fail(kRange, kOutOfRangeError, kRuleOutOfRangeText);
            params.push_back(rules.minimum.GetAsText());
            params.push_back(rules.maximum.GetAsText());
        }
    }
    if (!failure && rules.Has(DBField::kValidCalc)) {
        DBData result;
        DBError error = rules.formulaError;
        if (!error.IsError() && rules.formula) {
            // The calculation reads the record as it would be with the value.
            DBRecord probe(record);
            error = probe.SetFieldData(KTSerialKey<9>(rules.field), value, repetition);
            if (!error.IsError()) {
                DBCalcContext calc;
                calc.fileUser = &mFileUser;
                calc.tableAliasKey = rules.formula->GetContextKey();
                calc.recordKey = record.GetKey();
                calc.record = &probe;
                error = rules.formula->Evaluate(calc, result);
            }
        }
        // kDataMissing lets the value pass, whether it came from reading the calculation or from
        // evaluating it; any other error refuses the value.
        if (error.IsError() && error.GetError() != DBError::kDataMissing) {
            fail(kCalculation, kCalculationError, kRuleCalculationFailedText);
            params.push_back(unistring::FromNumber(int64_t(error.GetError())));
        } else if (!error.IsError() && !RuleIsTrue(result)) {
            fail(kCalculation, kCalculationError, kRuleCalculationText);
        }
    }
    if (!failure && !empty && rules.Has(DBField::kValidMaxLength) && rules.maxLength > 0) {
        if (container) {
            const uint64_t bytes = value.GetContainerBytes().size();
            if (bytes > uint64_t(rules.maxLength) * 1024) {
                fail(kMaxLength, kTooLongError, kRuleTooLargeText);
                params.push_back(unistring::FromNumber(int64_t(rules.maxLength)));
                // Rounded up, so the size shown exceeds the limit: with a limit of 10, 10241 bytes
                // are reported as 11, not as 10.
                params.push_back(unistring::FromNumber(int64_t((bytes + 1023) / 1024)));
            }
        } else if (const size_t characters = RuleCountCharacters(text);
                   characters > size_t(rules.maxLength)) {
            fail(kMaxLength, kTooLongError, kRuleTooLongText);
            params.push_back(unistring::FromNumber(int64_t(rules.maxLength)));
            params.push_back(unistring::FromNumber(int64_t(characters)));
        }
    }
    if (!failure) return failure;

    failure.strict = rules.Has(DBField::kValidAllowOverride);
    failure.overridable = mOccasion == kDataEntry && !failure.strict;
    // The field's own message is shown as it stands; parameters are filled only into the engine's
    // text.
    unistring message = rules.message;
    if (message.empty()) {
        message = DBResource::GetResourceString(kRuleEngineTexts, textId);
        DBResource::SetParamText(message, params);
    }
    failure.error = DBError(code);
    failure.error.AttachDetail(new DBFieldError(rules.name));
    failure.error.AttachDetail(new ErrorString(message));
    return failure;
}

} // namespace Quarn
