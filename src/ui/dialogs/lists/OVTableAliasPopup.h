#pragma once

#include "ui/dialogs/lists/OVCatalogPopup.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"

#include <memory>
#include <vector>

/// A dialog's pop-up of table occurrences, shown from a TableAliasPopupModel:
/// grouped around a context occurrence when asked, with a leading row for
/// the current layout when its model has one. Items count from 1 on the
/// control and from 0 in the model.
class OVTableAliasPopup : public OVCatalogPopup {
public:
    explicit OVTableAliasPopup(COVPopupCtl& control,
                               std::unique_ptr<TableAliasPopupModel> model = std::make_unique<TableAliasPopupModel>());
    ~OVTableAliasPopup() override;

    void SetCatalog(Quarn::DBCatalog& catalog) override;
    /// The occurrence chosen; false when none is (the layout row, a heading).
    bool GetSelectedKey(Quarn::KTSerialKey<9>& key) override;
    void SelectKey(const Quarn::KTAbstractKey& key) override { SelectTableAlias(key); }
    void Refill() override;

    /// Rebuilds only when the context or a flag changes; whether it did.
    bool SetRelationContext(const Quarn::KTAbstractKey& context, bool disableUnrelated, bool groupRelated,
                            bool enableCurrent);
    /// Selects the occurrence's item; a key no item may take selects nothing,
    /// or the layout row when there is one.
    void SelectTableAlias(const Quarn::KTAbstractKey& key);
    /// Takes the item the user chose as the selected occurrence; an item that
    /// stands for none (a heading) brings the previous choice back.
    void UpdateSelectedTableAlias();
    Quarn::KTSerialKey<9> GetContextKey() const { return mModel->GetContextKey(); }
    /// The item of the context occurrence is the first item (or the one
    /// after the layout row).
    bool IsCurrentItemSelected() const;

    void SetLayout(Quarn::OVLayout* layout);
    bool IsLayoutItemSelected() const;
    void SelectLayoutItem();

    TableAliasPopupModel& GetModel() const { return *mModel; }

protected:
    /// Shows the model's rows on the control.
    void Show();
    /// The items shown: the model's rows, each with its indent.
    virtual void BuildItems(XMenu& menu, std::vector<int32_t>& indents);
    /// Runs once the items are built, before the control takes them.
    virtual void FinishItems(XMenu&, std::vector<int32_t>&) {}

private:

    std::unique_ptr<TableAliasPopupModel> mModel;
    bool mBusy{false};
};
