#pragma once

#include "dbcore/KTKey.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

class OVImportManagerUI;
namespace Quarn {
class DBSchema;
}

/// The mapping dialog's pop-up of the target table occurrence, with one more
/// item at its end: a new table made from the source's columns. Choosing it
/// makes the table at once inside the manager's open schema, so that its
/// fields can be mapped; aborting the schema discards it.
class OVImportTargetTableAliasPopup : public OVTableAliasPopup {
public:
    static constexpr uint32_t kNewTableCommand = 43008;

    explicit OVImportTargetTableAliasPopup(COVPopupCtl& control);
    ~OVImportTargetTableAliasPopup() override;

    /// Fills the pop-up with the target file's occurrences and selects the
    /// options' target. Outside definition mode only the target and the
    /// new-table item can be chosen.
    void Setup(OVImportManagerUI& manager, bool definition);

    bool GetSelectedKey(Quarn::KTSerialKey<9>& key) override;
    void SelectKey(const Quarn::KTAbstractKey& key) override;
    void ShowKey(const Quarn::KTAbstractKey& key);
    /// The user chose an item; whether the list was rebuilt.
    bool OnSelectionChange();

    bool IsNewTableSelected() const;
    bool HasNewTableItem() const { return mNewTableItem > 0; }
    /// The item of the new table (from 1), 0 when there is none.
    int32_t GetNewTableItem() const { return mNewTableItem; }
    /// KNewTable while no new table is made.
    const Quarn::KTSerialKey<9>& GetNewTableKey() const { return mNewTableKey; }
    /// Makes the new table again from the source as it reads now.
    void RefreshNewTable();
    void DiscardNewTable();

protected:
    void BuildItems(XMenu& menu, std::vector<int32_t>& indents) override;
    void FinishItems(XMenu& menu, std::vector<int32_t>& indents) override;

private:
    void MakeNewTable();
    void SelectNewTableItem();
    bool CanMakeTables() const;

    OVImportManagerUI* mManager{nullptr};
    Quarn::DBSchema* mSchema{nullptr};
    bool mDefinition{false};
    int32_t mSelected{-1};
    Quarn::KTSerialKey<9> mCurrentTarget;
    int32_t mNewTableItem{0};
    Quarn::KTSerialKey<9> mNewTableKey;
    bool mHandlingChange{false};
};
