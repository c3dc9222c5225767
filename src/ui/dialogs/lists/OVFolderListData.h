#pragma once

#include "ui/dialogs/lists/OVCatalogListData.h"

namespace Quarn {
class OVFileUser;
class OVLayoutCatalog;
class OVScriptCatalog;
} // namespace Quarn

/// What the layout picker chooses from and what it chose: the file's
/// layouts, only those showing one table when a table is given.
struct LayoutPickerModel {
    Quarn::OVFileUser* fileUser{nullptr};
    /// KUnknown: layouts of every table.
    Quarn::KTSerialKey<9> table;
    /// In: the layout to preselect; out: the layout chosen.
    Quarn::KTSerialKey<9> layoutKey;

    /// Whether the layout's table occurrence is one of the model's table.
    bool ShowsTable(const Quarn::KTAbstractKey& layoutKey) const;
};

/// The layouts of a file in a folder list: the user's access to a layout, or
/// to a folder of layouts, comes from the account's privilege set.
class OVLayoutsListData : public OVFolderCatalogListData {
public:
    /// With a picker model that names a table, only that table's layouts are
    /// listed, with every folder and separator.
    OVLayoutsListData(Quarn::OVLayoutCatalog* catalog, CWinListCtrl* control, bool showSeparators,
                      const LayoutPickerModel* picker = nullptr);

protected:
    int32_t GetMemberAccess(const Quarn::KTAbstractKey& key) const override;
    void AddFilters(Quarn::DBCatalog::DBMemberIterator& iterator) const override;
    /// The name of the layout's table occurrence; none for folder markers.
    Quarn::unistring GetSubItem1000Text(Quarn::DBCatalogMember& member) const override;

private:
    const LayoutPickerModel* mPicker;
};

/// The scripts of a file in a folder list. Privilege sets hold no entries
/// for scripts, so the user may change every script the list shows.
class OVScriptsListData : public OVFolderCatalogListData {
public:
    OVScriptsListData(Quarn::OVScriptCatalog* catalog, CWinListCtrl* control, bool showSeparators);
};
