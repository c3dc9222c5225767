/*
 * Fills the folder lists of layouts and scripts. For layouts, a picker that names a table adds a
 * filter to the catalog's iterator, which opens each layout to find its occurrence and compares
 * that occurrence's base table with the picker's. The extra text column reads the occurrence in
 * the same way.
 */
#include "ui/dialogs/lists/OVFolderListData.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"

using namespace Quarn;

namespace {

/// Layouts of the picker's table; folder markers and separators all pass.
class TableProxyFilter : public DBCatalog::DBMemberFilter {
public:
    TableProxyFilter(const DBCatalog& catalog, const LayoutPickerModel& picker)
        : mCatalog(catalog), mPicker(picker) {}
    // Folder markers are let through before any layout is opened; separators are recognised by
    // their name alone.
    bool MemberSatisfiesFilter(const KTAbstractKey& key) const override {
        if (mCatalog.GetMemberFlags(key) & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd)) return true;
        return mCatalog.GetMemberName(key) == OVFolderCatalogListData::kSeparatorName || mPicker.ShowsTable(key);
    }

private:
    const DBCatalog& mCatalog;
    const LayoutPickerModel& mPicker;
};

} // namespace

// Compares base tables, not occurrences, so layouts on two occurrences of one table both pass. A
// layout that cannot be opened is left out.
bool LayoutPickerModel::ShowsTable(const KTAbstractKey& layoutKey) const {
    if (table == KUnknown) return true;
    if (!fileUser) return false;
    OVLayout layout(fileUser->GetLayoutCatalog(), layoutKey);
    if (layout.Open().IsError()) return false;
    const KTSerialKey<9> occurrence = layout.GetTableAliasKey();
    layout.Abort();
    return fileUser->GetTableAliasCatalog().GetBaseTableKey(occurrence) == table;
}

OVLayoutsListData::OVLayoutsListData(OVLayoutCatalog* catalog, CWinListCtrl* control, bool showSeparators,
                                     const LayoutPickerModel* picker)
    : OVFolderCatalogListData(nullptr, control, showSeparators), mPicker(picker) {
    // Set here and not through the base constructor, because virtual calls made there would not
    // reach this class's overrides and mPicker would not be set yet.
    SetCatalog(catalog);
}

// The filter keeps references to the catalog and the picker, so both must outlive the iterator.
void OVLayoutsListData::AddFilters(DBCatalog::DBMemberIterator& iterator) const {
    OVFolderCatalogListData::AddFilters(iterator);
    if (AreFiltersOn() && mCatalog && mPicker && mPicker->table != KUnknown)
        iterator.AddFilter(std::make_unique<TableProxyFilter>(*mCatalog, *mPicker));
}

// The occurrence key is copied out before the layout is closed again, then looked up by name; a
// layout that fails to open gives empty text.
unistring OVLayoutsListData::GetSubItem1000Text(DBCatalogMember& member) const {
    DBFileUser* fileUser = mCatalog ? mCatalog->GetFileUser() : nullptr;
    if (!fileUser || (mCatalog->GetMemberFlags(member.GetKey()) & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd)))
        return {};
    OVLayout layout(static_cast<OVLayoutCatalog&>(*mCatalog), member.GetKey());
    if (layout.Open().IsError()) return {};
    const KTSerialKey<9> occurrence = layout.GetTableAliasKey();
    layout.Abort();
    return fileUser->GetTableAliasCatalog().GetMemberName(occurrence);
}

int32_t OVLayoutsListData::GetMemberAccess(const KTAbstractKey& key) const {
    const DBFileUser* fileUser = mCatalog ? mCatalog->GetFileUser() : nullptr;
    return fileUser ? fileUser->GetLayoutAccess(key).layout : kModifyAccess;
}

OVScriptsListData::OVScriptsListData(OVScriptCatalog* catalog, CWinListCtrl* control, bool showSeparators)
    : OVFolderCatalogListData(nullptr, control, showSeparators) {
    SetCatalog(catalog);
}
