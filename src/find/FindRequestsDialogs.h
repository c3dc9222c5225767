#pragma once

#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRequestSet.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>

class COVPopupCtl;
class OVFieldListData;
class OVFieldListMediator;
class OVTableAliasPopup;
class XMenu;
namespace Quarn {
class DBFileUser;
}

/// Shows the menu at the point, below or beside the control whose screen
/// rectangle is given, and gives the chosen item's position (from 1; 0 for
/// none). The click that closed the menu over that control does not reach
/// it. Without an owner the front application window owns the menu.
bool TrackPopupMenuAt(const RECT& control, XMenu& menu, POINT point, int32_t& position, HWND owner = nullptr,
                      UINT flags = 0, const RECT* exclude = nullptr);

/// The find operators, as the operators button offers them: item n inserts
/// the operator of text 2285 + n.
std::unique_ptr<XMenu> MakeFindOperatorsMenu();

/// The requests of a find, one row each: whether it finds or omits, and its criteria.
class CFindRequestsListData : public XListDataSpec {
public:
    CFindRequestsListData(const Quarn::DBRequestSet& requests, Quarn::DBFileUser& fileUser);
    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    /// The fields' names are read again (their catalog may have changed).
    void SetItemCount(int32_t count) override;

private:
    const Quarn::unistring& NameOf(const Quarn::DBFieldSpec& field) const;

    const Quarn::DBRequestSet& mRequests;
    Quarn::DBFileUser& mFileUser;
    Quarn::unistring mFind, mOmit, mAnd;
    /// The names of the fields shown so far: many requests name the same fields.
    mutable std::vector<std::pair<Quarn::DBFieldSpec, Quarn::unistring>> mNames;
};

/// The criteria of one request: the joining word, the field, the value.
class CEditFindRequestsListData : public XListDataSpec {
public:
    CEditFindRequestsListData(const Quarn::DBRequestCursor& cursor, Quarn::DBFileUser& fileUser)
        : mCursor(cursor), mFileUser(fileUser) {}
    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;
    /// The criterion of the row; none past the request.
    const Quarn::DBRequestSet::Criterion* GetCriterion(int32_t row) const;
    /// The row of the field's criterion (repetition too); -1 for none.
    int32_t FindCriterion(const Quarn::DBFieldSpec& field) const;
    int32_t CountCriteria() const;

private:
    const Quarn::DBRequestCursor& mCursor;
    Quarn::DBFileUser& mFileUser;
};

/// The requests of a find as a list (template 1541): New, Edit, Duplicate and
/// Delete change them through one transaction, kept after each action that
/// went well. It stays open across the presses of those buttons; its printed
/// line shows the rows and the enabled buttons. It stores nothing itself.
class CFindRequestsDlog : public COVDialog {
public:
    enum : int { kTemplate = 1541, kNew = 101, kEdit = 102, kDuplicate = 103, kDelete = 104, kList = 105 };

    CFindRequestsDlog(Quarn::DBRequestSet& requests, Quarn::DBFileUser& fileUser);
    ~CFindRequestsDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    bool StaysOpenAcrossPresses() const override { return true; }
    std::u16string GetMainText() const override;

    void UpdateButtons();
    bool HasChanged() const { return mChanged; }
    CWinListCtrl& GetListCtrl() { return mList; }

private:
    void Refresh();
    void OnNew();
    void OnEdit();
    void OnDuplicate();
    void OnDelete(bool byKey);
    /// Runs the edit dialog on the cursor's request; an emptied request goes.
    void EditRequest(Quarn::DBRequestCursor& cursor);

    Quarn::DBRequestSet& mRequests;
    Quarn::DBFileUser& mFileUser;
    Quarn::DBTransaction mTransaction;
    CFindRequestsListData mData;
    CWinListCtrl mList;
    bool mChanged{false};
};

/// One find request (template 1539): its criteria, each a field of a table
/// occurrence at a repetition with the text to find, and whether it finds or
/// omits. Every change goes through the caller's transaction at once; the
/// caller keeps or drops it when this dialog ends.
class CEditFindRequestsDlog : public COVDialog {
public:
    enum : int {
        kTemplate = 1539,
        kKindLabel = 103,
        kTablePopup = 104,
        kKindPopup = 108,
        kOperators = 109,
        kFieldList = 110,
        kValue = 111,
        kCriteria = 112,
        kAdd = 113,
        kChange = 114,
        kRemove = 115,
        kRepetition = 117,
    };
    static constexpr uint32_t kValueLimit = 30000;

    CEditFindRequestsDlog(Quarn::DBRequestCursor& cursor, Quarn::DBTransaction& transaction,
                          Quarn::DBFileUser& fileUser);
    ~CEditFindRequestsDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    bool StaysOpenAcrossPresses() const override { return true; }
    std::u16string GetMainText() const override;

    /// The field list's row and the repetition, or unknown keys.
    Quarn::DBFieldSpec GetChosenField() const;
    /// The field of the one selected criterion, or unknown keys.
    Quarn::DBFieldSpec GetSelectedCriterion() const;
    void UpdateButtons();
    /// Puts the operator of the menu's item (from 1) into the value at the caret.
    void InsertOperator(int32_t position);
    CWinListCtrl& GetFieldListCtrl() { return mFieldList; }
    CWinListCtrl& GetCriteriaListCtrl() { return mCriteriaList; }

private:
    void ShowSelectedCriterion();
    /// 0 when set, 1 refused by the field's rules, else the error.
    int32_t SetCriterion(bool change);
    bool OnAdd();
    bool OnChange();
    void OnRemove(bool byButton);
    void OnOperators();
    void OnTableChanged();
    void OnKindChanged();
    bool IsEnabled(int id) const;
    void SelectField(const Quarn::DBFieldSpec& field);

    Quarn::DBRequestCursor& mCursor;
    Quarn::DBTransaction& mTransaction;
    Quarn::DBFileUser& mFileUser;
    Quarn::unistring mShownValue;
    std::unique_ptr<OVFieldListData> mFields;
    std::unique_ptr<OVTableAliasPopup> mTablePopup;
    std::unique_ptr<OVFieldListMediator> mMediator;
    CEditFindRequestsListData mCriteria;
    CWinListCtrl mFieldList;
    CWinListCtrl mCriteriaList;
    COVPopupCtl* mKindPopup{nullptr};
};
