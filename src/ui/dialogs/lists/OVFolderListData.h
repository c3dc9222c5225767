#pragma once

#include "ui/dialogs/lists/OVCatalogListData.h"

namespace Quarn {
class OVLayoutCatalog;
class OVScriptCatalog;
} // namespace Quarn

/// The layouts of a file in a folder list: the user's access to a layout, or
/// to a folder of layouts, comes from the account's privilege set.
class OVLayoutsListData : public OVFolderCatalogListData {
public:
    OVLayoutsListData(Quarn::OVLayoutCatalog* catalog, CWinListCtrl* control, bool showSeparators);

protected:
    int32_t GetMemberAccess(const Quarn::KTAbstractKey& key) const override;
};

/// The scripts of a file in a folder list. Privilege sets hold no entries
/// for scripts, so the user may change every script the list shows.
class OVScriptsListData : public OVFolderCatalogListData {
public:
    OVScriptsListData(Quarn::OVScriptCatalog* catalog, CWinListCtrl* control, bool showSeparators);
};
