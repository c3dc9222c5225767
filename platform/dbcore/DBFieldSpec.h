#pragma once

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>

namespace Quarn {

class DBFieldCatalog;
class DBFileUser;

/// A field as layouts, finds and sorts name it: the table occurrence it is
/// seen through, the field of the occurrence's base table, and a repetition
/// (from 1).
class DBFieldSpec {
public:
    /// Forms of GetName. Lists show the field's name alone (1, 5) or
    /// qualified by its table occurrence ("Occurrence::Field", 4); formulas
    /// take the same with each name quoted as ${...} where it could not stand
    /// as it is (3 alone, 2 qualified).
    enum NameForm : int32_t {
        kNameList = 1,
        kNameFormulaQualified = 2,
        kNameFormula = 3,
        kNameQualified = 4,
        kNameField = 5
    };

    DBFieldSpec() = default;
    DBFieldSpec(const KTAbstractKey& tableAliasKey, const KTAbstractKey& fieldKey, uint16_t repetition = 1)
        : mTableAliasKey(tableAliasKey), mFieldKey(fieldKey), mRepetition(repetition) {}

    void Set(const KTAbstractKey& tableAliasKey, const KTAbstractKey& fieldKey, uint16_t repetition = 1) {
        *this = DBFieldSpec(tableAliasKey, fieldKey, repetition);
    }
    const KTSerialKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    const KTSerialKey<9>& GetFieldKey() const { return mFieldKey; }
    uint16_t GetRepetition() const { return mRepetition; }
    void SetRepetition(uint16_t repetition) { mRepetition = repetition; }

    /// The fields of the occurrence's base table; none when the occurrence or
    /// its table is not there.
    DBFieldCatalog* GetFieldCatalog(DBFileUser& fileUser) const;
    /// The empty text when the occurrence or the field is not there.
    unistring GetName(DBFileUser& fileUser, int32_t form = kNameField) const;
    /// The field's data type; 0 when the occurrence or the field is not there.
    int32_t GetDataType(DBFileUser& fileUser) const;

    bool operator==(const DBFieldSpec& other) const {
        return mTableAliasKey == other.mTableAliasKey && mFieldKey == other.mFieldKey &&
               mRepetition == other.mRepetition;
    }

private:
    KTSerialKey<9> mTableAliasKey;
    KTSerialKey<9> mFieldKey;
    uint16_t mRepetition{1};
};

} // namespace Quarn
