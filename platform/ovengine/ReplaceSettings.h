#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>
#include <memory>

namespace Quarn {

/// What a field offers for a replace by serial numbers: whether it can take
/// them, and the increment and next value its entry options keep.
struct ReplaceSerialNumType {
    bool possible{false};
    int32_t increment{1};
    unistring nextValue{u"1"};
};

/// The user's choices for replacing a field's contents in every record of a
/// found set. The window keeps one between runs, so that the next replace
/// starts from the last one's choices.
class ReplaceSettings {
public:
    enum Action : int32_t { kNoAction = 0, kCurrentContents = 1, kSerialNumbers = 2, kCalculatedResult = 3 };
    static constexpr int32_t kMinIncrement = 1, kMaxIncrement = 32767;

    int32_t GetReplaceAction() const { return mAction; }
    void SetReplaceAction(int32_t action) { mAction = action; }
    bool GetUseEntryOptions() const { return mUseEntryOptions; }
    void SetUseEntryOptions(bool on) { mUseEntryOptions = on; }
    /// Whether the run also moves on the next value of the field's own serial.
    bool ShouldUpdateSerialNode() const { return mUpdateSerial; }
    void SetShouldUpdateSerialNode(bool on) { mUpdateSerial = on; }
    const unistring& GetSerialStartValue() const { return mSerialStart; }
    void SetSerialStartValue(const unistring& value) { mSerialStart = value; }
    int32_t GetSerialIncrementAmount() const { return mIncrement; }
    void SetSerialIncrementAmount(int32_t amount) { mIncrement = amount; }

    const unistring& GetCalcFormulaText() const { return mFormulaText; }
    void SetCalcFormulaText(const unistring& text) { mFormulaText = text; }
    /// The occurrence the formula was written in; KUnknown until one is set.
    const KTSerialKey<9>& GetCalcTableAliasKey() const { return mTableAliasKey; }
    void SetCalcTableAliasKey(const KTAbstractKey& key) { mTableAliasKey = KTSerialKey<9>(key); }
    /// Takes the checked formula the calculated result comes from.
    void AdoptCalcFormula(std::unique_ptr<DBCalcFormula> formula) { mFormula = std::move(formula); }
    const DBCalcFormula* GetCalcFormula() const { return mFormula.get(); }

private:
    int32_t mAction{kNoAction};
    bool mUseEntryOptions{true};
    bool mUpdateSerial{false};
    unistring mSerialStart{u"1"};
    int32_t mIncrement{1};
    unistring mFormulaText;
    KTSerialKey<9> mTableAliasKey{KUnknown};
    std::unique_ptr<DBCalcFormula> mFormula;
};

/// Serial values from a start text: its last run of digits counts up by the
/// increment, keeping its width (leading zeros) and the text around it, so
/// "INV-0098" goes on "INV-0099", "INV-0100".
class ReplaceSerialCounter {
public:
    /// kFieldValueNotValid for a start text without digits, or with more
    /// digits than a count can hold.
    DBError Start(const unistring& start, int64_t increment);
    /// The value for this record; the next call gives the one after it.
    unistring Next();

private:
    unistring mPrefix;
    unistring mSuffix;
    size_t mWidth{0};
    int64_t mValue{0};
    int64_t mIncrement{1};
};

} // namespace Quarn
