#pragma once

#include "dbcore/KTKey.h"
#include "definitions/CFieldListPicker.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>

class OVFieldListData;
class OVUserFieldListData;
namespace Quarn {
class DBFieldSpec;
class DBFileUser;
} // namespace Quarn

/// Chooses several fields, in order, from the table occurrences of a file:
/// the occurrence pop-up and its fields on one side, the fields chosen on the
/// other, with the picker's move and clear buttons. The chosen fields are the
/// answer, read after OK; a field of an occurrence other than the context
/// one keeps its occurrence.
class OVSpecifyFldsDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5115;
    static constexpr CFieldListPicker::Ids kPickerIds{100, 101, 102, 103, 104, 105};

    /// `context` is the occurrence the pop-up lists the others around, and
    /// the chosen fields' own; `first` the occurrence whose fields show first.
    OVSpecifyFldsDialog(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& context,
                        const Quarn::KTAbstractKey& first);
    ~OVSpecifyFldsDialog() override;

    /// 1 for OK; 2, without showing anything more, when the dialog's items
    /// cannot hold the picker.
    int DoModal() override;
    BOOL OnInitDialog() override;

    int32_t GetFieldSpecCount() const;
    /// Each with its occurrence and repetition 1.
    Quarn::DBFieldSpec GetFieldSpecAt(int32_t index) const;

private:
    Quarn::DBFileUser& mFileUser;
    Quarn::KTSerialKey<9> mContext;
    Quarn::KTSerialKey<9> mFirst;
    std::unique_ptr<OVFieldListData> mSource;
    std::unique_ptr<OVUserFieldListData> mChosen;
    CFieldListPicker mPicker;
    bool mPickerFailed{false};
};
