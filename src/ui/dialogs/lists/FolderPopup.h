#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKey.h"

#include <vector>

class CDialog;

/// The rows of a picker's folder pop-up: the whole catalog on top, a
/// separator, then every folder of the catalog in custom order; a catalog
/// without folders shows a greyed row saying so in their place.
class COVFolderPopupModel {
public:
    struct FolderPopupItem {
        bool selectable{false};
        bool separator{false};
        Quarn::unistring text;
        /// The folder's begin marker; KUnknown for the other rows.
        Quarn::KTSerialKey<9> key;
    };

    void BuildRows(const Quarn::DBCatalog* catalog);
    const std::vector<FolderPopupItem>& GetRows() const { return mRows; }
    /// The folder's row; -1 when the catalog has no such folder.
    int32_t FindFolderRow(const Quarn::KTAbstractKey& key) const;

private:
    std::vector<FolderPopupItem> mRows;
};

/// The folder pop-up of a picker dialog over one of its drop-down items. A
/// row that cannot be chosen (the separator, the no-folder row) takes the
/// user back to the row chosen before.
class COVFolderPopupCtl {
public:
    COVFolderPopupCtl(CDialog& dialog, int item) : mDialog(dialog), mItem(item) {}

    /// Rebuilds the rows from the catalog and selects the top row.
    void FillFromCatalog(const Quarn::DBCatalog* catalog);
    /// False, selecting nothing, when the catalog has no such folder.
    bool SelectFolder(const Quarn::KTAbstractKey& key);
    /// After the user picked a row: false when the row could not be chosen
    /// (the pop-up is back on the row before) and nothing changes.
    bool OnSelectionChanged();
    /// The folder of the chosen row, KUnknown for the whole catalog.
    Quarn::KTSerialKey<9> GetSelectedFolder() const;
    const COVFolderPopupModel& GetModel() const { return mModel; }

private:
    CDialog& mDialog;
    int mItem;
    COVFolderPopupModel mModel;
    int32_t mRemembered{0};
};
