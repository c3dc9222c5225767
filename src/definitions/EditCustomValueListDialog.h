#pragma once

#include "ui/dialogs/COVDialog.h"

namespace Quarn {
class DBValueList;
}

/// Edits the custom values of a value list, one value a line.
class EditCustomValueListDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5019;
    enum : int { kValuesEdit = 100 };
    /// The most characters the values may take together.
    static constexpr int kMaxCharacters = 30000;

    explicit EditCustomValueListDlog(Quarn::DBValueList& list);

    BOOL OnInitDialog() override;
    void OnOK() override;

    /// Whether OK wrote changed values into the list.
    bool WasChanged() const { return mChanged; }

private:
    Quarn::DBValueList& mList;
    bool mChanged{false};
};

/// True when the custom values of the list were edited and committed. A
/// list of a field's values, or of another file, gives false without a dialog.
bool EditCustomValueList(Quarn::DBValueList& list);
