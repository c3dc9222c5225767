#pragma once

#include "dbcore/DBFieldSpec.h"
#include "ui/dialogs/lists/CatalogUIModel.h"

#include <vector>

namespace Quarn {
class DBTableAliasCatalog;
class OVLayout;
} // namespace Quarn

/// The fields placed on the layout, each once: those of the layout's own
/// occurrence first, by name and then repetition, then the others by their
/// qualified names; in the layout's order when it belongs to no file.
std::vector<Quarn::DBFieldSpec> LayoutFieldSpecs(const Quarn::OVLayout& layout);

/// A row of the table-occurrence pop-up: an occurrence, or a heading,
/// placeholder or layout row, which carry KNull.
class TableAliasUIItem : public CatalogUIItem {
public:
    TableAliasUIItem(bool separator, bool enabled, const Quarn::KTAbstractKey& tableKey, bool unrelated = false)
        : CatalogUIItem(separator, enabled), mTableKey(tableKey), mUnrelated(unrelated) {}

    const Quarn::KTSerialKey<9>& GetTableKey() const { return mTableKey; }
    /// Listed under the unrelated heading.
    bool IsUnrelated() const { return mUnrelated; }

private:
    Quarn::KTSerialKey<9> mTableKey;
    bool mUnrelated;
};

/// The file's table occurrences by name, either all of them, those of one
/// base table, or grouped around a context occurrence: the context first,
/// a separator, then the related occurrences and the unrelated ones, each
/// group under its heading and indented below it.
class TableAliasPopupModel : public CatalogUIModel {
public:
    /// Texts of the rows around the occurrences (group 329).
    enum : int32_t {
        kExtraText = 1556,
        kCurrentText = 1558,
        kLayoutText = 1559,
        kRelatedHeading = 1561,
        kUnrelatedHeading = 1562,
        kNoneText = 1563
    };

    TableAliasPopupModel();

    /// The key of the entry at the index (from 0) when that is an occurrence
    /// the user may choose.
    bool GetKeyByIndex(int32_t index, Quarn::KTSerialKey<9>& key) override;
    /// The first occurrence entry of the key the user may choose; -1 for none.
    int32_t IndexOfKey(const Quarn::KTAbstractKey& key) override;
    bool GetSelectedKey(Quarn::KTSerialKey<9>& key) override;
    void SetSelectedKey(const Quarn::KTAbstractKey& key) override;
    void Fill() override;
    int32_t GetOrdering() const override { return Quarn::DBCatalog::kOrderByName; }

    virtual void SetLayout(Quarn::OVLayout*) {}
    virtual Quarn::OVLayout* GetLayout() const { return nullptr; }
    virtual Quarn::KTSerialKey<9> GetContextKey() const { return mContext; }
    virtual bool HasLayout() const { return false; }
    virtual void RebuildFieldList() {}
    virtual bool GetFieldSpec(Quarn::DBFieldSpec&, int32_t) const { return false; }

    /// Groups the occurrences around the context (with `grouped`); false,
    /// and nothing rebuilt, when the context and the three flags are as
    /// they were, whatever `keepUnrelatedEnabled` says.
    bool SetRelationContext(const Quarn::KTAbstractKey& context, bool disableUnrelated, bool grouped,
                            bool allowContext, bool keepUnrelatedEnabled);
    /// Lists only the occurrences of that base table.
    bool SetBaseTableFilter(const Quarn::KTAbstractKey& baseTable, const Quarn::KTAbstractKey& baseTableFile);
    /// Selects the occurrence's entry; a key that no entry may take selects
    /// nothing (or the layout row, when there is one).
    void SelectByTableKey(const Quarn::KTAbstractKey& key);
    /// 1-based number of the selected entry; 0 for none.
    int32_t GetSelectionNumber() const { return mSelectionNumber; }
    bool IsGrouped() const { return mGrouped; }
    void SetDisableExternalTables(bool on) { mDisableExternal = on; }

protected:
    Quarn::DBTableAliasCatalog* GetAliases() const;
    /// Whether an entry of the occurrence may be chosen by key.
    bool IsChoosable(int32_t index) const;

    Quarn::KTSerialKey<9> mBaseTable;
    Quarn::KTSerialKey<9> mBaseTableFile;
    bool mFilterByBaseTable{false};
    bool mDisableUnrelated{false};
    bool mGrouped{false};
    bool mAllowContext{false};
    bool mKeepUnrelatedEnabled{false};
    Quarn::KTSerialKey<9> mContext;
    int32_t mSelectionBase{0};
    int32_t mSelectionNumber{0};
    bool mDisableExternal{false};
    std::vector<Quarn::DBFieldSpec> mFieldList;
};

/// The same with a leading row for the current layout, selected on every
/// rebuild, and the fields placed on that layout.
class TableAliasLayoutPopupModel : public TableAliasPopupModel {
public:
    void Fill() override;
    void SetLayout(Quarn::OVLayout* layout) override;
    Quarn::OVLayout* GetLayout() const override { return mLayout; }
    Quarn::KTSerialKey<9> GetContextKey() const override;
    bool HasLayout() const override { return mLayout != nullptr; }
    /// The layout's fields: those of its own occurrence first, each by name,
    /// every field once.
    void RebuildFieldList() override;
    bool GetFieldSpec(Quarn::DBFieldSpec& fieldSpec, int32_t index) const override;
    int32_t GetFieldCount() const { return static_cast<int32_t>(mFieldList.size()); }

private:
    Quarn::OVLayout* mLayout{nullptr};
};
