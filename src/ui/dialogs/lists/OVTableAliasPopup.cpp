/*
 * Shows the rows of a table occurrence model on a pop-up control and carries the user's pick back
 * into the model. A change goes to the model first; Show then builds the menu anew from its rows
 * and hands the control the items, indents and selection number together. Picking runs the other
 * way: UpdateSelectedTableAlias turns the control's item into a model index and selects that row's
 * key.
 */
#include "ui/dialogs/lists/OVTableAliasPopup.h"

#include "dbcore/KTKeyConstants.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/DialogControls.h"

#include <vector>

using namespace Quarn;

namespace {
constexpr int kPopupMenuId = 0;
} // namespace

OVTableAliasPopup::OVTableAliasPopup(COVPopupCtl& control, std::unique_ptr<TableAliasPopupModel> model)
    : OVCatalogPopup(control, DBCatalog::kOrderByName), mModel(std::move(model)) {}

OVTableAliasPopup::~OVTableAliasPopup() = default;

void OVTableAliasPopup::SetCatalog(DBCatalog& catalog) {
    // Must come before the base call, whose refill reads the rows from this model and would
    // otherwise find the previous catalog.
    mModel->AttachCatalog(catalog, false);
    // The base keeps the catalog and rebuilds through Refill.
    OVCatalogPopup::SetCatalog(catalog);
}

void OVTableAliasPopup::Refill() {
    mModel->Refresh();
    Show();
}

// The items go to the control by place: each gets its place (from 1) as its
// command, so that greyed items stay greyed one by one.
void OVTableAliasPopup::Show() {
    XMenu menu(kPopupMenuId);
    std::vector<int32_t> indents;
    BuildItems(menu, indents);
    FinishItems(menu, indents);
    GetControl().SetItems(0, mModel->GetSelectionNumber(), menu, indents);
}

void OVTableAliasPopup::BuildItems(XMenu& menu, std::vector<int32_t>& indents) {
    for (int32_t index = 0; index < mModel->GetItemCount(); ++index) {
        const CatalogUIItem& item = *mModel->GetItem(index);
        if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else {
            // A separator takes a place without using its number: with one at index 1, the items
            // at 0 and 2 get commands 1 and 3.
            const auto command = static_cast<UINT>(index + 1);
            menu.AppendItem(command, item.GetText());
            menu.EnableCommand(command, item.IsEnabled());
        }
        indents.push_back(item.GetIndent());
    }
}

bool OVTableAliasPopup::GetSelectedKey(KTSerialKey<9>& key) {
    // Read before the refill, so the answer is the choice as it stood even if the new rows no
    // longer hold it.
    const bool found = mModel->GetSelectedKey(key);
    // A catalog changed meanwhile gives new items; the choice stays.
    if (mModel->IsStale()) Refill();
    return found;
}

bool OVTableAliasPopup::SetRelationContext(const KTAbstractKey& context, bool disableUnrelated, bool groupRelated,
                                           bool enableCurrent) {
    // The model has refreshed itself when this answers true, so Show is enough.
    if (!mModel->SetRelationContext(context, disableUnrelated, groupRelated, enableCurrent, false)) return false;
    Show();
    return true;
}

void OVTableAliasPopup::SelectTableAlias(const KTAbstractKey& key) {
    mModel->SelectByTableKey(key);
    GetControl().SetSelectedItem(mModel->GetSelectionNumber());
}

void OVTableAliasPopup::UpdateSelectedTableAlias() {
    if (mBusy) return;
    mBusy = true;
    // Kept for the last branch below, where it undoes a pick on a heading; KUnknown when nothing
    // was chosen.
    const KTSerialKey<9> previous = [&] {
        KTSerialKey<9> key(KUnknown);
        mModel->GetSelectedKey(key);
        return key;
    }();
    const int32_t index = GetControl().GetSelectedItem() - 1;
    KTSerialKey<9> chosen;
    if (IsLayoutItemSelected())
        mModel->SelectByTableKey(KTSerialKey<9>(KUnknown));
    else if (mModel->GetKeyByIndex(index, chosen))
        SelectTableAlias(chosen);
    else
        SelectTableAlias(previous);
    mBusy = false;
}

bool OVTableAliasPopup::IsCurrentItemSelected() const {
    const int32_t first = mModel->HasLayout() ? 2 : 1;
    return mModel->IsGrouped() && GetControl().GetSelectedItem() == first;
}

void OVTableAliasPopup::SetLayout(OVLayout* layout) {
    mModel->SetLayout(layout);
    // With a layout row in the model, the refill leaves that row selected, whatever was chosen
    // before.
    Refill();
}

bool OVTableAliasPopup::IsLayoutItemSelected() const {
    return mModel->HasLayout() && GetControl().GetSelectedItem() == 1;
}

void OVTableAliasPopup::SelectLayoutItem() {
    if (mModel->HasLayout()) GetControl().SetSelectedItem(1);
}
