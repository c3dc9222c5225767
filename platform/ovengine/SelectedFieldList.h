#pragma once

#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"

#include <vector>

namespace Quarn {

class OVLayout;

/// The fields whose columns are selected in a table view. The selection
/// lives on the layout's objects, which a rebuild replaces; the list keeps it
/// by field so that it can be put back on the new objects.
class SelectedFieldList {
public:
    /// Adds the field of the layout's object (once).
    void SaveSelection(const OVLayout& layout, const KTAbstractKey& objectKey);
    void ClearSelection(const DBFieldSpec& field);
    void ClearList() { mFields.clear(); }
    /// Selects the field objects of the layout's body whose field is listed,
    /// and only those.
    void RestoreSelection(OVLayout& layout) const;

    bool Contains(const DBFieldSpec& field) const;
    bool IsEmpty() const { return mFields.empty(); }
    size_t GetCount() const { return mFields.size(); }
    const std::vector<DBFieldSpec>& GetFields() const { return mFields; }

private:
    std::vector<DBFieldSpec> mFields;
};

} // namespace Quarn
