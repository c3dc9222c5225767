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
    /// Forms of GetName: the field's name alone, or qualified by its table
    /// occurrence ("Occurrence::Field").
    enum NameForm : int32_t { kNameField = 5, kNameQualified = 4 };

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
