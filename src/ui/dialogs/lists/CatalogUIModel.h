#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/KTKey.h"

#include <memory>
#include <vector>

/// One row of a window-independent catalog list: a member's name, or a
/// heading, placeholder or separator a subclass puts around the members.
class CatalogUIItem {
public:
    CatalogUIItem(bool separator, bool enabled) : mSeparator(separator), mEnabled(enabled) {}
    virtual ~CatalogUIItem() = default;

    bool IsSeparator() const { return mSeparator; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    /// 1 for rows listed under a heading.
    int32_t GetIndent() const { return mIndent; }
    void SetIndent(int32_t indent) { mIndent = indent; }
    const Quarn::unistring& GetText() const { return mText; }
    void SetText(Quarn::unistring text) { mText = std::move(text); }

private:
    bool mSeparator;
    bool mEnabled;
    int32_t mIndent{0};
    Quarn::unistring mText;
};

/// The members of one catalog in its default ordering, for pickers whose
/// drop-down lists are drawn elsewhere: items a subclass puts in front
/// (the prefix), then one item per member. Every key lookup compares the
/// catalog's modification count with the one of the last build and rebuilds
/// a stale model, so the items follow the catalog's changes.
class CatalogUIModel {
public:
    /// The trailing item's text (group and number) is the subclass's; -1 for none.
    explicit CatalogUIModel(int32_t ordering, int32_t extraGroup = -1, int32_t extraNumber = -1);
    virtual ~CatalogUIModel();
    CatalogUIModel(const CatalogUIModel&) = delete;
    CatalogUIModel& operator=(const CatalogUIModel&) = delete;

    /// The key of the item at the index (from 0); false for an item before
    /// the members or past them.
    virtual bool GetKeyByIndex(int32_t index, Quarn::KTSerialKey<9>& key);
    /// The item index of the member; -1 when the catalog does not hold it.
    virtual int32_t IndexOfKey(const Quarn::KTAbstractKey& key);
    virtual bool GetSelectedKey(Quarn::KTSerialKey<9>& key);
    virtual void SetSelectedKey(const Quarn::KTAbstractKey& key);
    virtual int32_t GetSelectedIndex() const { return mSelectedIndex; }
    virtual void Clear();
    virtual void Fill();
    /// Rebuilds the items from the catalog; whether the items are built.
    virtual bool Refresh();
    /// Members that refer to another file are listed greyed while set.
    virtual void SetDisableForeign(bool on);
    virtual void AfterFill();
    /// Items after the members; none here.
    virtual void AddExtraItems() {}
    virtual int32_t GetOrdering() const { return mOrdering; }

    /// The catalog's default ordering becomes the model's; with `rebuild`
    /// the items are built at once.
    void AttachCatalog(Quarn::DBCatalog& catalog, bool rebuild);
    Quarn::DBCatalog* GetCatalog() const { return mCatalog; }
    void AddSeparatorItem();
    void AddPrefixCount(int32_t count);
    void MarkPrefixEnd() { mPrefixCount = GetItemCount(); }
    int32_t GetPrefixCount() const { return mPrefixCount; }
    /// The catalog changed since the items were built.
    bool IsStale() const { return mCatalog && !(mCatalog->GetModCount() == mModCount); }

    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }
    /// The item at the index; none outside the items.
    CatalogUIItem* GetItem(int32_t index) const;
    /// The trailing item's place; -1 while the model shows none.
    int32_t GetExtraItemIndex() const { return mExtraIndex; }
    void GetExtraItemText(int32_t& group, int32_t& number) const {
        group = mExtraGroup;
        number = mExtraNumber;
    }

protected:
    /// Makes the item of a member; the model owns it once appended.
    virtual std::unique_ptr<CatalogUIItem> MakeMemberItem(Quarn::DBCatalogMember& member);
    void AppendItem(std::unique_ptr<CatalogUIItem> item);
    void InsertItem(int32_t index, std::unique_ptr<CatalogUIItem> item);
    void RefreshIfStale() {
        if (IsStale()) Refresh();
    }
    virtual bool IsForeign(const Quarn::DBCatalogMember& member) const;

    std::vector<std::unique_ptr<CatalogUIItem>> mItems;
    Quarn::DBCatalog* mCatalog{nullptr};
    Quarn::KTSerialKey<9> mModCount;
    int32_t mOrdering;
    int32_t mPrefixCount{0};
    int32_t mExtraIndex{-1};
    int32_t mExtraGroup{-1};
    int32_t mExtraNumber{-1};
    bool mExtraItems{false};
    bool mDisableForeign{false};
    int32_t mSelectedIndex{-1};
    Quarn::KTSerialKey<9> mSelectedKey;
};
