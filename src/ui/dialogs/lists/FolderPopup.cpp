/*
 * Fills a folder pop-up from a catalog and remembers the last row that could be chosen. The
 * model's rows and the control's rows are added in the same order, so one index serves both. The
 * remembered row, not the window's selection, is what GetSelectedFolder reports.
 */
#include "ui/dialogs/lists/FolderPopup.h"

#include "dbcore/KTKeyConstants.h"
#include "platkit/XResource.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"
#include "win/AfxDialog.h"

using namespace Quarn;

namespace {
constexpr int32_t kFolderPopupTexts = 329;
constexpr int32_t kAllFoldersText = 342, kNoFoldersText = 869;
} // namespace

void COVFolderPopupModel::BuildRows(const DBCatalog* catalog) {
    mRows.clear();
    mRows.push_back(
        {true, false, XGetResString(kFolderPopupTexts, kAllFoldersText), KTSerialKey<9>(KUnknown)});
    mRows.push_back({false, true, u"-", KTSerialKey<9>(KUnknown)});
    if (catalog) {
        DBByCustomOrderWithFolders walker(*catalog);
        while (walker.Next()) {
            if (!walker.IsFolderBegin()) continue;
            // Nested folders stand indented under the folder that holds them.
            const unistring indent(static_cast<size_t>(walker.GetDepth()) * 3, u' ');
            mRows.push_back({true, false, indent + catalog->GetMemberName(walker.CurrentEntryKey()),
                             walker.CurrentEntryKey()});
        }
    }
    // Only the two fixed rows are there, so no folder was found; the text added cannot be chosen.
    if (mRows.size() == 2)
        mRows.push_back(
            {false, false, XGetResString(kFolderPopupTexts, kNoFoldersText), KTSerialKey<9>(KUnknown)});
}

int32_t COVFolderPopupModel::FindFolderRow(const KTAbstractKey& key) const {
    if (key == KUnknown) return 0;
    // Folders start at row 2, after the two fixed rows.
    for (size_t row = 2; row < mRows.size(); ++row)
        if (mRows[row].selectable && mRows[row].key == key) return static_cast<int32_t>(row);
    return -1;
}

void COVFolderPopupCtl::FillFromCatalog(const DBCatalog* catalog) {
    mModel.BuildRows(catalog);
    if (CWnd* item = mDialog.GetDlgItem(mItem)) item->SendMessage(LB_RESETCONTENT);
    for (const COVFolderPopupModel::FolderPopupItem& row : mModel.GetRows())
        mDialog.AddItemRow(mItem, row.text);
    mRemembered = 0;
    mDialog.SetItemSelection(mItem, 0);
}

bool COVFolderPopupCtl::SelectFolder(const KTAbstractKey& key) {
    const int32_t row = mModel.FindFolderRow(key);
    if (row < 0) {
        // The remembered row is kept, so the selected folder still reads as before although no row
        // is marked.
        mDialog.SetItemSelection(mItem, -1);
        return false;
    }
    mRemembered = row;
    mDialog.SetItemSelection(mItem, row);
    return true;
}

bool COVFolderPopupCtl::OnSelectionChanged() {
    const int32_t row = mDialog.GetItemSelection(mItem);
    const auto& rows = mModel.GetRows();
    if (row < 0 || static_cast<size_t>(row) >= rows.size() || !rows[static_cast<size_t>(row)].selectable) {
        // Picking the separator at row 1 with row 3 remembered marks row 3 again and reports no
        // change.
        mDialog.SetItemSelection(mItem, mRemembered);
        return false;
    }
    mRemembered = row;
    return true;
}

KTSerialKey<9> COVFolderPopupCtl::GetSelectedFolder() const {
    const auto& rows = mModel.GetRows();
    // Before the first fill there are no rows, and KUnknown is returned.
    return static_cast<size_t>(mRemembered) < rows.size() ? rows[static_cast<size_t>(mRemembered)].key
                                                          : KTSerialKey<9>(KUnknown);
}
