#pragma once

#include "dbcore/DBValueListCatalog.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/lists/OVCatalogListData.h"

#include <memory>

namespace Quarn {
class DBTableAliasCatalog;
}

/// The value lists of a file, one row each: the name, the kind, and where
/// the values come from.
class OVValueListListData : public OVCatalogListData {
public:
    /// The sub-items the list's columns show.
    enum : int32_t { kNameSubItem = 2, kTypeSubItem = 3, kDescriptionSubItem = 1000 };

    OVValueListListData(Quarn::DBValueListCatalog& lists, Quarn::DBFileUser& fileUser, CWinListCtrl* control = nullptr);

    /// What a value list holds, in words: its custom values between quotes,
    /// or the field its values come from.
    static Quarn::unistring Describe(const Quarn::DBValueList& list, Quarn::DBFileUser& fileUser);
    /// Where a list takes its values from a field: that field, whatever the
    /// list's kind now.
    static Quarn::unistring DescribeField(const Quarn::DBValueList& list, Quarn::DBFileUser& fileUser);

protected:
    Quarn::unistring GetSubItem3Text(Quarn::DBCatalogMember& member) const override;
    Quarn::unistring GetSubItem1000Text(Quarn::DBCatalogMember& member) const override;

private:
    Quarn::DBFileUser& mFileUser;
};

/// What the manage dialog does with the members of the value list catalog:
/// its buttons, and making and editing a list in the edit dialog.
class DefineValueListBehavior {
public:
    /// The dialog's items.
    enum : int {
        kNewButton = 100,
        kEditButton = 101,
        kDuplicateButton = 102,
        kDeleteButton = 103,
        kMemberList = 104,
        kCountText = 105,
        /// The order the list shows: creation, name, kind, custom (catalog orderings 1 to 4).
        kOrderPopup = 106,
    };

    DefineValueListBehavior(Quarn::DBValueListCatalog& lists, Quarn::DBFileUser& fileUser);
    virtual ~DefineValueListBehavior() = default;

    /// The columns of the list control over the list data.
    virtual void InitListCtrl(CWinListCtrl& control, OVValueListListData& data);
    /// A value list object over the catalog and the key (KUnknown for a new one).
    virtual std::unique_ptr<Quarn::DBValueList> MakeMember(const Quarn::KTAbstractKey& key);
    /// Names the new list with the first free default name and lets the user
    /// define it; whether the edit dialog kept it.
    virtual bool EditNewMember(Quarn::DBValueList& member);
    virtual void EditMemberByKey(const Quarn::KTAbstractKey& key);

    /// The default name, or it followed by a space and a number from 2,
    /// whichever no list has yet.
    Quarn::unistring ProposeNewName() const;

    Quarn::DBValueListCatalog& GetCatalog() const { return mLists; }

private:
    Quarn::DBValueListCatalog& mLists;
    Quarn::DBFileUser& mFileUser;
};

/// Manage Value Lists: the file's value lists, made, edited, duplicated and
/// deleted here. The value list catalog is open for change while the dialog
/// is up: OK commits what was done, Cancel drops it.
class DefineValueListDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8200;

    /// `preselect` is the list to select when it opens (KUnknown for none).
    DefineValueListDlog(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& preselect);
    ~DefineValueListDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    /// Each press of New, Edit, Duplicate or Delete takes its own answer.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// After OK: the one list selected then; KUnknown when none or several were.
    const Quarn::KTSerialKey<9>& GetSelectedKey() const { return mSelectedKey; }

private:
    void TakeSelectedKey();
    void UpdateButtons();
    void UpdateCount();
    void Reselect(const Quarn::KTAbstractKey& key);
    /// The order drop list shows the list's order.
    void ShowOrder();
    void OnNew();
    void OnEdit();
    void OnDuplicate();
    void OnDelete();

    Quarn::DBFileUser& mFileUser;
    Quarn::KTSerialKey<9> mPreselect;
    Quarn::KTSerialKey<9> mSelectedKey;
    std::unique_ptr<OVValueListListData> mData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    std::unique_ptr<DefineValueListBehavior> mBehavior;
    /// Whether the dialog opened the catalog, and so ends its change.
    bool mOpened{false};
};

/// Runs Manage Value Lists on the file; after OK `selected` is the list
/// selected then. Whether it ended with OK.
bool RunDefineValueLists(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& preselect,
                         Quarn::KTSerialKey<9>* selected = nullptr);
