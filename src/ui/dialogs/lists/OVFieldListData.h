#pragma once

#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBSortSpec.h"
#include "ui/dialogs/lists/OVCatalogListData.h"

#include <vector>

namespace Quarn {
class DBFieldCatalog;
class DBField;
class DBFileUser;
class OVLayout;
} // namespace Quarn

/// The fields of one table occurrence: the name, a type column (sub-item 3)
/// and an options column (sub-item 1000) that sums up what a field does or,
/// switched by sorting on that column, shows its comment. Rows of kinds the
/// caller cannot use are greyed.
class OVFieldListData : public OVCatalogListData {
public:
    static constexpr int32_t kTypeColumn = 3;
    static constexpr int32_t kOptionsColumn = 1000;
    /// Option bit that greys a field's row when the caller asks.
    static constexpr uint32_t kOption10000 = 0x10000;

    OVFieldListData(Quarn::DBFieldCatalog* catalog, CWinListCtrl* control, bool relatedPrefix,
                    bool markShadowFields = false);

    /// The same catalog again keeps the rows as they are.
    void SetCatalog(Quarn::DBCatalog* catalog) override;
    /// The options column does not sort: it switches between options and comments.
    int32_t Sort(int32_t subItem, bool ascending, int32_t flag) override;
    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    bool IsItemEnabled(int32_t row) const override;
    bool GetFieldTypeInfo(int32_t row, int32_t& fieldType, int32_t& dataType, uint32_t& options) const;

    bool IsShowingComments() const { return mShowComments; }
    void SetRelatedPrefix(bool on) { mRelatedPrefix = on; }
    bool HasRelatedPrefix() const { return mRelatedPrefix; }

    std::vector<int32_t> excludedFieldTypes;
    int32_t excludedDataType{0};
    bool disableOption10000{false};

    /// The type column's text of a field: its kind, and "[n]" for repetitions.
    static Quarn::unistring TypeText(const Quarn::DBField& field);
    /// The options column's text of a field's option bits.
    static Quarn::unistring OptionsText(uint32_t options, int32_t fieldType, bool indexed);

protected:
    Quarn::unistring GetSubItem3Text(Quarn::DBCatalogMember& member) const override;
    Quarn::unistring GetSubItem1000Text(Quarn::DBCatalogMember& member) const override;

private:
    bool mShowComments{false};
    bool mRelatedPrefix;
    bool mMarkShadowFields;
};

/// Fields the user picked (or a layout's fields), one row each, each with
/// its table occurrence and repetition; a check box in the first column.
class OVUserFieldListData : public XListDataSpec {
public:
    OVUserFieldListData(Quarn::DBFileUser& fileUser, CWinListCtrl* control, const Quarn::KTAbstractKey& tableAliasKey);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    int32_t GetItemImage(int32_t row, int32_t subItem) const override { return subItem == 0 && row >= 0 ? 0 : -2; }
    bool GetCheck(int32_t row) const override;
    void SetCheck(int32_t row, bool on) override;
    bool IsItemEnabled(int32_t row) const override;

    virtual bool GetFieldSpec(int32_t row, Quarn::DBFieldSpec& fieldSpec) const;
    /// The row made, or a negative value for a row outside 0 to the count.
    virtual int32_t InsertField(int32_t row, const Quarn::DBFieldSpec& fieldSpec);
    /// Removes the control's selected rows, a run of neighbours at a time.
    virtual void RemoveSelected(CWinListCtrl& control);
    int32_t GetFieldSpecCount() const { return static_cast<int32_t>(mPicks.size()); }
    const Quarn::DBFieldSpec& GetFieldSpecAt(int32_t row) const { return mPicks[static_cast<size_t>(row)]; }
    /// Replaces the picks by the layout's fields, named from the layout's
    /// occurrence; none keeps the picks.
    void SetLayout(Quarn::OVLayout* layout);
    /// Reads the layout's fields again, in place of the picks.
    void ReloadLayout();

    int32_t excludedFieldType{0};
    int32_t excludedDataType{0};
    bool disableOption10000{false};
    /// A layout's fields as the layout places them (each once), not by name.
    bool layoutOrder{false};

protected:
    void OnRowMoved(int32_t from, int32_t to) override;
    void OnRowDeleted(int32_t row) override;
    void OnRowInserted(int32_t row) override;

    Quarn::DBFileUser& mFileUser;
    Quarn::KTSerialKey<9> mTableAliasKey;

private:
    Quarn::OVLayout* mLayout{nullptr};
    std::vector<Quarn::DBFieldSpec> mPicks;
    /// One check state per row, moved and removed with its row.
    std::vector<bool> mChecks;
    Quarn::DBFieldSpec mPending;
};

/// Picked fields each with a second field, the one that groups a summary
/// field's values (empty for a plain field): "Total by City".
class OVFieldListDataBySummary : public OVUserFieldListData {
public:
    OVFieldListDataBySummary(Quarn::DBFileUser& fileUser, CWinListCtrl* control,
                             const Quarn::KTAbstractKey& tableAliasKey);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    int32_t InsertItem(int32_t row, const Quarn::DBFieldSpec& field, const Quarn::DBFieldSpec& summaryBy);
    bool RemoveItem(int32_t row) { return DeleteItem(row); }
    Quarn::DBFieldSpec GetSummaryBySpec(int32_t row) const;
    /// The row of the pair; -1 when it is not there.
    int32_t FindItem(const Quarn::DBFieldSpec& field, const Quarn::DBFieldSpec& summaryBy) const;

protected:
    void OnRowMoved(int32_t from, int32_t to) override;
    void OnRowDeleted(int32_t row) override;
    void OnRowInserted(int32_t row) override;

private:
    std::vector<Quarn::DBFieldSpec> mSummaryBy;
    Quarn::DBFieldSpec mPendingBy;
};

/// The levels of a sort order, one row each, edited in place: rows inserted,
/// removed and moved are the order's levels inserted, removed and moved.
class OVSortFieldListData : public XListDataSpec {
public:
    /// Images of the first two columns.
    enum : int32_t { kImageField = 0, kImageLocked = 6 };

    OVSortFieldListData(Quarn::DBFileUser& fileUser, CWinListCtrl* control, Quarn::DBSortSpec& sortSpec,
                        const Quarn::KTAbstractKey& contextTableAliasKey);

    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    int32_t GetItemImage(int32_t row, int32_t subItem) const override;
    bool IsItemMoveable(int32_t row) const override;

    bool GetFieldSpec(int32_t row, Quarn::DBFieldSpec& fieldSpec) const;
    /// A new ascending level of the field, or the level given, at the row.
    int32_t InsertField(int32_t row, const Quarn::DBFieldSpec& fieldSpec, const Quarn::DBSortSpec::Entry* entry = nullptr);
    void RemoveSelected(CWinListCtrl& control);

    void SetEntryOrder(int32_t row, bool descending, const Quarn::KTSerialKey<9>& valueListKey);
    /// 0 ascending, 1 descending, 2 by a value list.
    int32_t GetOrderCode(int32_t row, Quarn::KTSerialKey<9>& valueListKey) const;
    Quarn::DBFieldSpec GetSummarySpec(int32_t row) const;
    void SetSummarySpec(int32_t row, const Quarn::DBFieldSpec& fieldSpec);
    std::string GetLocaleOverride(int32_t row) const;
    void SetLocaleOverride(int32_t row, const std::string& locale);
    bool GetFieldTypes(int32_t row, int32_t& fieldType, int32_t& dataType) const;
    bool FindField(const Quarn::DBFieldSpec& fieldSpec, int32_t& row) const;
    bool IsLocked(int32_t row) const;
    bool HasEntries() const { return !mSortSpec.IsEmpty(); }
    void ClearUnlocked();
    void ClearLockFlags();
    const Quarn::KTSerialKey<9>& GetContextTableAliasKey() const { return mContextKey; }

protected:
    void OnRowMoved(int32_t from, int32_t to) override;
    void OnRowDeleted(int32_t row) override;
    void OnRowInserted(int32_t row) override;

private:
    Quarn::DBSortSpec::Entry* EntryAt(int32_t row);
    const Quarn::DBSortSpec::Entry* EntryAt(int32_t row) const;

    Quarn::DBFileUser& mFileUser;
    Quarn::DBSortSpec& mSortSpec;
    Quarn::KTSerialKey<9> mContextKey;
    /// The level that the next inserted row stands for.
    Quarn::DBSortSpec::Entry mPending;
    bool mLoading{false};
};
