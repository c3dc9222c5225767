/*
 * Fills a dialog's drop-down with a catalog's members and translates between the chosen item and
 * the member's key. SetCatalog takes the catalog's default ordering and calls Refill, which notes
 * the modification count, builds the menu through Fill and hands it to the control. Later lookups
 * make a fresh iterator in that same ordering, so item numbers and member positions agree while
 * the count is unchanged.
 */
#include "ui/dialogs/lists/OVCatalogPopup.h"

#include "platkit/XMenu.h"
#include "ui/dialogs/DialogControls.h"

using namespace Quarn;

namespace {
constexpr int kPopupMenuId = 0;
} // namespace

OVCatalogPopup::OVCatalogPopup(COVPopupCtl& control, int32_t ordering) : mControl(control), mOrdering(ordering) {}

OVCatalogPopup::~OVCatalogPopup() = default;

void OVCatalogPopup::SetCatalog(DBCatalog& catalog) {
    mCatalog = &catalog;
    bool ascending = true;
    catalog.GetDefaultOrdering(mOrdering, ascending);
    Refill();
}

void OVCatalogPopup::Refill() {
    XMenu menu(kPopupMenuId);
    mFirstMember = 0;
    if (mCatalog) {
        mModCount = mCatalog->GetModCount();
        Fill(menu);
    }
    mControl.SetItems(0, 0, menu);
}

void OVCatalogPopup::Fill(XMenu& menu) {
    // Read before the first append: with 2 items already in the menu, member 1 becomes item 3, and
    // GetSelectedKey takes the 2 off again.
    mFirstMember = menu.GetItemCount();
    auto iterator = mCatalog->MakeIterator(mOrdering);
    for (int32_t position = 1; DBCatalogMember* member = iterator->Get(position); ++position)
        menu.AppendItem(static_cast<UINT>(position), member->GetName());
}

// Item n of the pop-up (from 1) is member position n - mFirstMember (from 1):
// one base for both ways, so the first and the last member map back to themselves.
bool OVCatalogPopup::GetSelectedKey(KTSerialKey<9>& key) {
    if (!mCatalog) return false;
    const int32_t position = mControl.GetSelectedItem() - mFirstMember;
    bool found = false;
    if (position >= 1) found = mCatalog->MakeIterator(mOrdering)->GetKeyByIndex(position, key);
    if (!(mCatalog->GetModCount() == mModCount)) {
        Refill();
        if (found) SelectKey(key);
    }
    return found;
}

void OVCatalogPopup::SelectKey(const KTAbstractKey& key) {
    if (!mCatalog) return;
    int32_t position = 0;
    if (mCatalog->MakeIterator(mOrdering)->GetIndexByKey(key, position))
        mControl.SetSelectedItem(mFirstMember + position);
    else
        mControl.SetSelectedItem(0);
}
