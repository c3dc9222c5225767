#pragma once

#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"

class OVTableAliasPopup;
class OVFieldListData;

namespace Quarn {
class DBFileUser;
}

/// Keeps a table-occurrence pop-up and the field list below it together:
/// choosing an occurrence shows its fields, "::" before them when it is not
/// the context occurrence; a row stands for a field of the chosen occurrence.
class OVFieldListMediator {
public:
    OVFieldListMediator(Quarn::DBFileUser& fileUser, OVTableAliasPopup* popup, OVFieldListData* fieldList,
                        const Quarn::KTAbstractKey& contextKey);
    virtual ~OVFieldListMediator() = default;

    /// The chosen occurrence; KUnknown without a pop-up or a choice.
    Quarn::KTSerialKey<9> GetTableKey() const;
    bool GetFieldKey(int32_t row, Quarn::KTSerialKey<9>& key) const;
    /// The chosen occurrence, the row's field, repetition 1.
    bool GetFieldSpec(int32_t row, Quarn::DBFieldSpec& spec) const;
    /// Shows the fields of the occurrence the pop-up now shows.
    void OnPopupChanged();
    void SetTablePopup(OVTableAliasPopup* popup);

private:
    void Retarget();

    Quarn::DBFileUser& mFileUser;
    OVTableAliasPopup* mPopup;
    OVFieldListData* mFieldList;
    Quarn::KTSerialKey<9> mContextKey;
    bool mBusy{false};
};
