#include "ui/dialogs/lists/DataSourceUIModel.h"

#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/KTKeyConstants.h"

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
