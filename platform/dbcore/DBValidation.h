#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {

class DBData;
class DBFileUser;
class DBRecord;

/// The validation rules of a table's stored fields (DBField's validation
/// options), checked against the values a record is about to keep.
///
/// Data entry checks every rule a field has. Any other way a value comes in
/// (an import, a script) checks only the fields whose rules hold always
/// (DBField::kValidAlways), and no user is there to keep a failing value.
///
/// An empty value meets every rule but "not empty" and the validation
/// calculation (which sees it as the record would hold it). Ranges compare
/// as the field's type sorts: numbers by value, dates and times in time
/// order, texts as the field's index language orders them; unique and
/// existing values compare as a find matches them (texts whatever their case
/// and accents). A maximum length counts characters, or for a container
/// kilobytes. A validation calculation that cannot be worked out refuses the
/// value, saying so.
class DBValidation {
public:
    enum Occasion : int32_t { kDataEntry = 0, kOutsideEntry = 1 };
    enum Rule : int32_t {
        kPassed = 0,
        kStrictNumber,
        kStrictDate,
        kStrictTime,
        kNotEmpty,
        kUnique,
        kExisting,
        kValueList,
        kRange,
        kCalculation,
        kMaxLength,
    };
    /// The error code each rule fails with.
    static constexpr int32_t kNotADateError = 500;
    static constexpr int32_t kNotATimeError = 501;
    static constexpr int32_t kNotANumberError = 502;
    static constexpr int32_t kOutOfRangeError = 503;
    static constexpr int32_t kNotUniqueError = 504;
    static constexpr int32_t kNotExistingError = 505;
    static constexpr int32_t kNotInValueListError = 506;
    static constexpr int32_t kCalculationError = 507;
    static constexpr int32_t kTooLongError = 508;
    static constexpr int32_t kEmptyError = 509;

    struct Failure {
        Rule rule{kPassed};
        uint64_t field{0};
        uint16_t repetition{1};
        unistring fieldName;
        /// The user may keep the value all the same: only in data entry, and
        /// only where the field's rules allow it.
        bool overridable{false};
        /// The field's rules let no one keep a failing value, on any occasion.
        bool strict{false};
        /// The rule's code, with the field's name (DBFieldError) and the
        /// words the user reads (ErrorString): the field's own message when
        /// it has one, else the rule's.
        DBError error;
        explicit operator bool() const { return rule != kPassed; }
    };

    /// A range that cannot be set: a bound missing, a bound that is no
    /// value of the field's type, the minimum above the maximum.
    static constexpr int32_t kRangeBoundMissing = 8213;
    static constexpr int32_t kRangeBoundNotAValue = 8214;
    static constexpr int32_t kRangeReversed = 8215;
    /// Whether the texts bound a range of a field of the data type, compared
    /// as the rules compare (texts in the language's order); `bound` is
    /// the text at fault for kRangeBoundNotAValue.
    static DBError CheckRangeBounds(int32_t dataType, const std::string& language, const unistring& minimum,
                                    const unistring& maximum, unistring& bound);

    DBValidation(DBFileUser& fileUser, const KTAbstractKey& tableKey, Occasion occasion);
    ~DBValidation();
    DBValidation(const DBValidation&) = delete;
    DBValidation& operator=(const DBValidation&) = delete;

    /// The first of the record's changed values that fails a rule.
    Failure Check(const DBRecord& record);
    /// Whether the value meets the rules as the record's repetition of the
    /// field would hold it.
    Failure CheckValue(const DBRecord& record, const KTAbstractKey& fieldKey, uint16_t repetition,
                       const DBData& value);
    /// The record Check passed last was written with those values, under
    /// this key: the unique and existing checks that follow count them
    /// without reading the table again. A caller that checks many records
    /// (an import, a replace) tells of each one it writes.
    void NoteWritten(const KTAbstractKey& recordKey);

private:
    struct Rules;
    /// The field's rules as this occasion checks them; none for a field
    /// with no rule to check.
    Rules* RulesOf(uint64_t field);
    Failure CheckRules(Rules& rules, const DBRecord& record, uint16_t repetition, const DBData& value);
    /// Whether another record than `record` holds a value equal to `value`:
    /// asked of the field's index where it has one, else of the values of
    /// the table read once (Rules::held).
    DBError OtherRecordHolds(Rules& rules, uint64_t record, const DBData& value, bool& held);

    DBFileUser& mFileUser;
    KTSerialKey<9> mTableKey;
    Occasion mOccasion;
    std::map<uint64_t, std::unique_ptr<Rules>> mRules;
    /// The match keys of the values the last Check looked up without an
    /// index, by field, for NoteWritten.
    std::vector<std::pair<uint64_t, std::vector<std::string>>> mLastChecked;
};

} // namespace Quarn
