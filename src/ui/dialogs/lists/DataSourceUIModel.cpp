#include "ui/dialogs/lists/DataSourceUIModel.h"

#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XWndView.h"
#include "win/AfxDialog.h"

#include <memory>
#include <vector>

using Quarn::KTSerialKey;

namespace {
constexpr int32_t kDataSourceOrdering = 1;
constexpr int32_t kCurrentFileItems = 2;
} // namespace

DataSourceUIModel::DataSourceUIModel(Quarn::unistring currentFileText)
    : CatalogUIModel(kDataSourceOrdering), mCurrentFileText(std::move(currentFileText)) {}

void DataSourceUIModel::SetSelectedKey(const Quarn::KTAbstractKey& key) {
    if (mShowCurrentFile && key == Quarn::KUnknown) {
        mSelectedKey = key;
        mSelectedIndex = 0;
        return;
    }
    CatalogUIModel::SetSelectedKey(key);
}

void DataSourceUIModel::AfterFill() {
    if (mShowCurrentFile) AddCurrentFileItems();
    CatalogUIModel::AfterFill();
}

void DataSourceUIModel::AddCurrentFileItems() {
    auto current = std::make_unique<CatalogUIItem>(false, true);
    current->SetText(mCurrentFileText);
    InsertItem(0, std::move(current));
    InsertItem(1, std::make_unique<CatalogUIItem>(true, true));
    AddPrefixCount(kCurrentFileItems);
}

void DataSourceUIModel::SetShowCurrentFile(bool on) {
    if (on == mShowCurrentFile) return;
    mShowCurrentFile = on;
    if (on) {
        AddCurrentFileItems();
        if (mSelectedIndex >= 0) mSelectedIndex += kCurrentFileItems;
    } else {
        Refresh();
        mSelectedIndex = IndexOfKey(mSelectedKey);
    }
}

bool DataSourceUIModel::ChooseItem(int32_t& index) {
    if (!mCatalog) return false;
    const int32_t fallback = mShowCurrentFile ? 0 : -1;
    if (index < mPrefixCount) {
        index = mSelectedIndex = fallback;
        return false;
    }
    KTSerialKey<9> key;
    if (GetKeyByIndex(index, key)) {
        mSelectedKey = key;
        mSelectedIndex = index;
        return false;
    }
    index = mSelectedIndex = fallback;
    return true;
}

bool DataSourceUIModel::IsForeign(const Quarn::DBCatalogMember& member) const {
    auto* catalog = dynamic_cast<Quarn::DBFileRefCatalog*>(&member.GetParentCatalog());
    return catalog && Quarn::DBFileRef(*catalog, member.GetKey()).IsODBC();
}

void COVExternalPopupCtl::Refill() {
    std::vector<COVPopupCtl::Entry> entries;
    for (int32_t index = 0; index < mModel.GetItemCount(); ++index) {
        const CatalogUIItem* item = mModel.GetItem(index);
        if (!item) continue;
        entries.push_back({item->IsSeparator() ? Quarn::unistring() : item->GetText(), item->IsEnabled(),
                           item->IsSeparator()});
    }
    // The pop-up counts its rows from 1; 0 selects nothing.
    SetItems(mModel.GetSelectedIndex() + 1, entries);
}

void COVExternalPopupCtl::ApplySelection() {
    int32_t index = GetSelectedItem() - 1;
    const CatalogUIItem* item = index >= 0 ? mModel.GetItem(index) : nullptr;
    const auto choosable = [&](int32_t at) {
        const CatalogUIItem* other = at >= 0 ? mModel.GetItem(at) : nullptr;
        return other && other->IsEnabled() && !other->IsSeparator();
    };
    // A row that cannot be chosen (the arrow keys never stop there, a click
    // may) gives way to the row applied last, else to the first.
    if (item && !choosable(index) && index != 0) index = mLastApplied > 0 && choosable(mLastApplied) ? mLastApplied : 0;
    mModel.ChooseItem(index);
    Refill();
    mLastApplied = mModel.GetSelectedIndex();
}

COVExternalPopupCtl* AttachExternalPopupCtl(XWndView& view, int item, DataSourceUIModel& model) {
    CDialog& dialog = view.GetDialog();
    CWnd* window = dialog.m_hWnd ? dialog.GetDlgItem(item) : nullptr;
    if (!window) return nullptr;
    if (auto* existing = dynamic_cast<COVExternalPopupCtl*>(CWnd::FromHandlePermanent(window->m_hWnd)))
        return existing;
    auto* popup = static_cast<COVExternalPopupCtl*>(
        view.AddCtlDynamic(item, std::make_unique<COVExternalPopupCtl>(model)));
    if (popup) popup->Refill();
    return popup;
}
