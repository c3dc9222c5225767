/*
 * Ties a search field, a folder pop-up and a member list together and keeps OK in step with the
 * selected row. SetUpList must run first, since the other methods work on the list data it takes
 * over. After that, a search or a folder choice changes what the list data shows, and UpdateOK
 * then judges the selection afresh.
 */
#include "ui/dialogs/lists/FolderPickerDialog.h"

#include "dbcore/KTKeyConstants.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

using namespace Quarn;

namespace {
/// The pop-up's and the list's pick, the search field's typing.
constexpr UINT kPickerRowPicked = 1;
constexpr int32_t kPickerSearchLimit = 100;
} // namespace

FolderPickerDialog::FolderPickerDialog(UINT templateId, Items items)
    : COVDialog(templateId), mItems(items), mFolderPopup(*this, items.folderPopup) {}

FolderPickerDialog::~FolderPickerDialog() = default;

bool FolderPickerDialog::SetUpList(std::unique_ptr<OVFolderCatalogListData> data) {
    mData = std::move(data);
    // The list control works on a plain pointer to the data, so the data must be stored first and
    // outlive it.
    mListCtrl = std::make_unique<CWinListCtrl>(mData.get());
    if (!AttachListCtrl(*this, mItems.list, *mListCtrl)) return false;
    if (CWnd* search = GetDlgItem(mItems.search)) search->SendMessage(EM_LIMITTEXT, kPickerSearchLimit);
    if (mItems.searchIcon) AttachSearchIcon(*this, mItems.searchIcon);
    // Folders are a matter of the custom order alone.
    mData->Sort(DBCatalog::kOrderCustom, true, 0);
    FillFolderPopup();
    return true;
}

void FolderPickerDialog::FillFolderPopup() {
    mFolderPopup.FillFromCatalog(mData->GetCatalog());
    // The folder the list shows may be gone: the pop-up's choice stands.
    if (mData->GetGroupKey() != KUnknown && !mFolderPopup.SelectFolder(mData->GetGroupKey())) {
        mFolderPopup.FillFromCatalog(mData->GetCatalog());
        ShowChosenFolder();
    }
}

void FolderPickerDialog::Preselect(const KTAbstractKey& key) {
    if (key == KUnknown || key == KNull || !mData->GetCatalog()) return;
    DBByCustomOrderWithFolders walker(*mData->GetCatalog());
    if (walker.FindMember(key)) {
        std::vector<KTSerialKey<9>> closed;
        walker.CollectCollapsedAncestors(closed);
        // Folders are opened before the row is looked up, so the lookup runs on the list as it
        // then stands. A folder marker's own folder is opened only for an end marker, whose parent
        // is its begin marker.
        if (!closed.empty()) mData->SetStateOfContainers(closed, OVFolderCatalogListData::kExpand);
    }
    // Cleared first, so a member without a row leaves nothing selected rather than the earlier
    // row.
    mListCtrl->SelectNone();
    if (const int32_t row = mData->FindItemByKey(key); row >= 0) mListCtrl->SelectItem(row);
}

KTSerialKey<9> FolderPickerDialog::GetSelectedKey() const {
    KTSerialKey<9> key(KUnknown);
    const int32_t row = mListCtrl ? mListCtrl->GetNextSelection(-1) : -1;
    if (row < 0 || !mData->GetMemberKey(row, key)) return KTSerialKey<9>(KUnknown);
    return key;
}

bool FolderPickerDialog::IsRowChoosable(int32_t row) const {
    KTSerialKey<9> key;
    if (row < 0 || !mData->GetMemberKey(row, key) || !mData->GetCatalog()) return false;
    const DBCatalog& catalog = *mData->GetCatalog();
    if (catalog.MemberIsFolderBegin(key) || catalog.MemberIsFolderEnd(key)) return false;
    return !mData->IsItemTextSeparator(row);
}

bool FolderPickerDialog::UpdateOK() {
    const bool enabled = mListCtrl && IsRowChoosable(mListCtrl->GetNextSelection(-1));
    EnableCtl(IDOK, enabled);
    SetDefaultButton(enabled ? IDOK : IDCANCEL);
    return enabled;
}

LRESULT FolderPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<uint32_t> key = ListKeyDownOf(message, lParam, mItems.list);
        key && *key == 0x0D) {
        // The state of OK is worked out at the key press itself. Return is used up even when the
        // row cannot be confirmed, so the default button, then Cancel, is not pressed by it.
        if (UpdateOK()) PressButton(IDOK);
        return 0;
    }
    return COVDialog::WindowProc(message, wParam, lParam);
}

void FolderPickerDialog::Search() {
    mData->SearchByName(GetDlgItemText(mItems.search));
}

void FolderPickerDialog::ShowChosenFolder() {
    mData->ShowFolder(mFolderPopup.GetSelectedFolder());
}

bool FolderPickerDialog::HandleListCommand(UINT item, UINT code) {
    // Every notification of the search field counts as handled, but only a changed text searches.
    // The list's own notifications fall through to false and are left to the caller.
    if (int(item) == mItems.search) {
        if (code == EN_CHANGE) {
            Search();
            UpdateOK();
        }
        return true;
    }
    if (int(item) == mItems.folderPopup) {
        // False here means the pop-up went back to its earlier row, so the list needs no change.
        if (code == kPickerRowPicked && mFolderPopup.OnSelectionChanged()) {
            ShowChosenFolder();
            UpdateOK();
        }
        return true;
    }
    return false;
}
