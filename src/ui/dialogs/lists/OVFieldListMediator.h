#pragma once

#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"

class CWinListCtrl;
class OVTableAliasPopup;
class OVFieldListData;
class OVUserFieldListData;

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
    virtual bool GetFieldKey(int32_t row, Quarn::KTSerialKey<9>& key) const;
    /// The chosen occurrence, the row's field, repetition 1.
    virtual bool GetFieldSpec(int32_t row, Quarn::DBFieldSpec& fieldSpec) const;
    /// Shows the fields of the occurrence the pop-up now shows; the list
    /// control is the one that shows them.
    virtual void OnPopupChanged(CWinListCtrl* control = nullptr);
    void SetTablePopup(OVTableAliasPopup* popup);

protected:
    void Retarget();

    Quarn::DBFileUser& mFileUser;
    OVTableAliasPopup* mPopup;
    OVFieldListData* mFieldList;
    Quarn::KTSerialKey<9> mContextKey;
    bool mBusy{false};
};

/// The same for a pop-up that starts with the current layout's row: while
/// that row is chosen, the list control shows the layout's fields, and a
/// row stands for the layout's field as placed, with its own occurrence and
/// repetition.
class OVFieldListLayoutMediator : public OVFieldListMediator {
public:
    OVFieldListLayoutMediator(Quarn::DBFileUser& fileUser, OVTableAliasPopup* popup, OVFieldListData* fieldList,
                              OVUserFieldListData* layoutList, const Quarn::KTAbstractKey& contextKey);

    bool GetFieldKey(int32_t row, Quarn::KTSerialKey<9>& key) const override;
    bool GetFieldSpec(int32_t row, Quarn::DBFieldSpec& fieldSpec) const override;
    void OnPopupChanged(CWinListCtrl* control = nullptr) override;
    /// Chooses the layout's row and shows its fields in the control.
    void ResetPopupSelection(CWinListCtrl* control);
    bool IsLayoutMode() const { return mLayoutMode; }

private:
    bool HasLayoutRow() const;

    OVUserFieldListData* mLayoutList;
    bool mLayoutMode{false};
};
