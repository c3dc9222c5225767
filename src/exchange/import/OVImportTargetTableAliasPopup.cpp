/*
 * Fills the target pop-up with the base class's table items plus one last item for a new table,
 * and ties that table to the open schema. Setup has to run first, because it supplies the manager
 * and schema the rest depends on. BuildItems disables what may not be chosen, and FinishItems adds
 * the new-table item and records its position. mNewTableKey stays KNewTable until MakeNewTable
 * succeeds; DiscardNewTable aborts the schema and puts it back.
 */
#include "exchange/import/OVImportTargetTableAliasPopup.h"

#include "basekit/Unicode.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "exchange/import/OVImportManagerUI.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

using namespace Quarn;

OVImportTargetTableAliasPopup::OVImportTargetTableAliasPopup(COVPopupCtl& control)
    : OVTableAliasPopup(control), mCurrentTarget(KUnknown), mNewTableKey(OVImportOptions::KNewTable) {}

OVImportTargetTableAliasPopup::~OVImportTargetTableAliasPopup() = default;

void OVImportTargetTableAliasPopup::Setup(OVImportManagerUI& manager, bool definition) {
    mManager = &manager;
    mDefinition = definition;
    mSchema = manager.GetSchema();
    mCurrentTarget = manager.GetOptions().GetTableAliasKey();
    OVFileUser& file = manager.GetTargetFile();
    SetCatalog(file.GetTableAliasCatalog());
    const DBRowSet* rows = manager.GetWindowModel().GetRowSet();
    SetRelationContext(rows ? rows->GetTableAliasKey() : KTSerialKey<9>(KUnknown), false, true, true);
    // Show comes after the mode and target are set, since BuildItems reads both, and before
    // SelectKey, which needs the new-table item's position.
    Show();
    SelectKey(mCurrentTarget);
}

bool OVImportTargetTableAliasPopup::CanMakeTables() const {
    return mManager && mSchema && mManager->GetTargetFile().HasGlobalAccess();
}

bool OVImportTargetTableAliasPopup::IsNewTableSelected() const {
    // Positions count from 1, so 0 means there is no such item and must not match a selection of
    // 0.
    return mNewTableItem > 0 && GetControl().GetSelectedItem() == mNewTableItem;
}

bool OVImportTargetTableAliasPopup::GetSelectedKey(KTSerialKey<9>& key) {
    if (IsNewTableSelected()) {
        // This is still KNewTable when no table has been made, so callers must accept that
        // placeholder as well as a real key.
        key = mNewTableKey;
        return true;
    }
    return OVTableAliasPopup::GetSelectedKey(key);
}

void OVImportTargetTableAliasPopup::BuildItems(XMenu& menu, std::vector<int32_t>& indents) {
    OVTableAliasPopup::BuildItems(menu, indents);
    const int32_t count = menu.GetItemCount();
    for (int32_t index = 0; index < count; ++index) {
        const UINT command = menu.GetItemCommand(index);
        if (command == 0) continue;
        KTSerialKey<9> key;
        // Commands are the model index plus one: command 5 stands for index 4. Command 0 marks an
        // entry without a command and was skipped above.
        const bool isMember = GetModel().GetKeyByIndex(int32_t(command) - 1, key);
        // The table made for the new-table item is shown by that item only.
        if (isMember && key == mNewTableKey) menu.EnableCommand(command, false);
        if (mDefinition) continue;
        // Outside definition mode the import goes to its target or a new table.
        if (!isMember || !(key == mCurrentTarget)) menu.EnableCommand(command, false);
    }
}

void OVImportTargetTableAliasPopup::FinishItems(XMenu& menu, std::vector<int32_t>& indents) {
    // Cleared first, so that the early returns below leave the pop-up without a new-table item.
    mNewTableItem = 0;
    if (!mManager) return;
    unistring name;
    if (!(mNewTableKey == OVImportOptions::KNewTable))
        name = mManager->GetTargetFile().GetTableAliasCatalog().GetMemberName(mNewTableKey);
    else if (CanMakeTables())
        name = mManager->MakeNewTableName(KUnknown, KUnknown, true);
    else
        return;
    const int32_t count = menu.GetItemCount();
    if (count > 0 && menu.GetItemCommand(count - 1) != 0) {
        menu.AppendSeparator();
        indents.push_back(0);
    }
    menu.AppendItem(kNewTableCommand, Unicode::ParamText(XGetResString(329, 1296), name));
    indents.push_back(0);
    // The item was just appended, so the count is its position from 1: after five table items and
    // a separator it is 7.
    mNewTableItem = menu.GetItemCount();
}

void OVImportTargetTableAliasPopup::SelectNewTableItem() {
    Show();
    GetControl().SetSelectedItem(mNewTableItem);
}

void OVImportTargetTableAliasPopup::MakeNewTable() {
    // A table already made is kept; DiscardNewTable has to run before another can be made.
    if (!CanMakeTables() || !(mNewTableKey == OVImportOptions::KNewTable)) return;
    DiscardNewTable();
    OVImportTranslator* translator = mManager->GetTranslator();
    // While OnSelectionChange moves to another item, mHandlingChange keeps a refill from making
    // the table again.
    if (!mHandlingChange && translator) {
        if (DBError error = mSchema->Begin(); error.IsError()) {
            ReportError(error);
        } else {
            const KTSerialKey<9> made = mManager->BuildTableFromSource(false);
            if (!(made == KUnknown)) mNewTableKey = made;
        }
    }
    Show();
}

void OVImportTargetTableAliasPopup::DiscardNewTable() {
    // The abort ends the whole open schema change, not just the table's part of it.
    if (mSchema && mSchema->IsOpen()) (void)mSchema->Abort();
    mNewTableKey = OVImportOptions::KNewTable;
}

void OVImportTargetTableAliasPopup::RefreshNewTable() {
    if (!IsNewTableSelected()) return;
    DiscardNewTable();
    MakeNewTable();
    SelectNewTableItem();
}

void OVImportTargetTableAliasPopup::ShowKey(const KTAbstractKey& key) {
    if (mSchema && HasNewTableItem() && (key == OVImportOptions::KNewTable || key == mNewTableKey)) {
        if (key == OVImportOptions::KNewTable) MakeNewTable();
        SelectNewTableItem();
        return;
    }
    // Discarding before Show lets the refilled list offer the new table under a proposed name
    // again.
    if (IsNewTableSelected()) DiscardNewTable();
    Show();
    SelectTableAlias(key);
}

void OVImportTargetTableAliasPopup::SelectKey(const KTAbstractKey& key) {
    KTSerialKey<9> chosen(key);
    if (!mDefinition && !(chosen == KUnknown) && !(chosen == mCurrentTarget) && !(chosen == mNewTableKey) &&
        !(chosen == OVImportOptions::KNewTable)) {
        // Outside definition mode a foreign key is not taken: the occurrence now selected stays if
        // the catalog still has it, else the new table is chosen.
        KTSerialKey<9> current;
        const bool exists = mManager && OVTableAliasPopup::GetSelectedKey(current) &&
                            mManager->GetTargetFile().GetTableAliasCatalog().MemberExists(current);
        chosen = exists ? current : mNewTableKey;
    }
    if (mSchema && HasNewTableItem() && (chosen == OVImportOptions::KNewTable || chosen == mNewTableKey)) {
        ShowKey(chosen);
        return;
    }
    SelectTableAlias(chosen);
}

bool OVImportTargetTableAliasPopup::OnSelectionChange() {
    if (IsNewTableSelected()) {
        if (mNewTableKey == OVImportOptions::KNewTable) MakeNewTable();
        // MakeNewTable refills the menu, so the item is selected again at its current position.
        GetControl().SetSelectedItem(mNewTableItem);
        return false;
    }
    // Read before the discard and refill, which can disturb the control's selection.
    const int32_t chosen = GetControl().GetSelectedItem();
    const bool hadTable = !(mNewTableKey == OVImportOptions::KNewTable);
    DiscardNewTable();
    mHandlingChange = true;
    const bool stale = GetModel().IsStale();
    if (hadTable || stale) Refill();
    GetControl().SetSelectedItem(chosen);
    UpdateSelectedTableAlias();
    mHandlingChange = false;
    return stale;
}
