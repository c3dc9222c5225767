#pragma once

#include "basekit/unistring.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>

class ClientUserDataObject;
class ClientUserDataObjectManagerBase;
class ByIDItemMenu;
class OVUserAccount;
namespace Quarn {
class DBFileUser;
class OVWindowModel;
} // namespace Quarn

/// The list model of a manage dialog: rebuilt by Reload, and, where the
/// list has one, the order drop-down it fills and the order it shows.
class CUDListData : public XListDataSpec {
public:
    virtual void Reload() {}
    virtual void FillOrderPopup(ByIDItemMenu&) {}
    virtual uint32_t GetOrderMode() const { return 0; }
    /// A click on a column's header (sub-item 0, 1, ...) or a choice of an
    /// order (sub-item 100 + the order); false when refused.
    virtual bool Sort(int32_t /*subItem*/, bool /*ascending*/, bool /*flag*/) { return false; }
};

/// What the manage and add dialogs ask of the finds they serve: every text,
/// column, button, rule and action. The dialogs know nothing else of them.
class CUDGenDialogExpertBase {
public:
    virtual ~CUDGenDialogExpertBase() = default;

    /// A new object through the add dialog; 0 when it was stored.
    virtual int32_t AddObject(Quarn::OVWindowModel* window, OVUserAccount* account, ClientUserDataObject& object) = 0;
    /// The add dialog on an object there is; 0 when it was stored, 1 cancelled.
    virtual int32_t EditObject(Quarn::OVWindowModel* window, OVUserAccount* account,
                               ClientUserDataObject& object) = 0;
    virtual Quarn::unistring GetAddTitle() const = 0;
    virtual Quarn::unistring GetAddPrompt() const = 0;
    /// Runs the find requests dialog on the object's requests; true when they changed.
    virtual bool EditObjectRequests(Quarn::OVWindowModel* window, ClientUserDataObject& object,
                                    const Quarn::unistring& name) = 0;
    virtual Quarn::unistring GetManageTitle() const = 0;
    virtual Quarn::unistring GetManagePrompt() const = 0;
    virtual int32_t GetColumnCount() const = 0;
    virtual Quarn::unistring GetColumnTitle(int32_t column) const = 0;
    virtual int32_t GetColumnWidth(int32_t column) const = 0;
    virtual int32_t GetColumnOption(int32_t column) const = 0;
    virtual bool HasButton(int32_t button) const = 0;
    virtual Quarn::unistring GetButtonTitle(int32_t button) const = 0;
    /// True when the dialog must bring its buttons up to date.
    virtual bool PerformButton(Quarn::OVWindowModel* window, int32_t button, CWinListCtrl& list) = 0;
    virtual bool IsButtonEnabled(int32_t button, const CWinListCtrl& list) const = 0;
    /// Ends the editing, keeping it when commit is set; false when keeping
    /// failed (the dialog then stays open).
    virtual bool FinishEditing(bool commit) = 0;
    virtual bool HasOrderPopup() const = 0;
    virtual Quarn::unistring GetNameLabel() const = 0;
    virtual uint32_t GetNameLimit() const = 0;
    virtual bool CanEditName() const = 0;
    virtual bool CanEditRequests() const = 0;
    /// The object's default name, made from its requests as they are stored now.
    virtual void RefreshDefaultName(Quarn::OVWindowModel* window, ClientUserDataObject& object,
                                    Quarn::unistring& name) = 0;
    virtual void ApplyNamedFlag(ClientUserDataObject& object, bool named) = 0;
    virtual bool IsObjectNamed(const ClientUserDataObject& object) const = 0;
    virtual bool GetDoubleClickButton(int32_t& button) const = 0;
    virtual bool GetDeleteKeyButton(int32_t& button) const = 0;
    virtual bool HasChanges() const = 0;
    /// Whether Cancel has edits to throw away, beyond HasChanges.
    virtual bool IsEditing() const { return false; }
    /// A double-click on one row where no button takes it; true when it did something.
    virtual bool OpenRow(Quarn::OVWindowModel* /*window*/, int32_t /*row*/) { return false; }
    virtual ClientUserDataObjectManagerBase* GetManager() const = 0;
    virtual CUDListData& GetListData() = 0;
};

/// A name as a find's name holds it: line breaks and tabs become blanks
/// (the name stands in a menu), blanks at either end go, and at most `limit`
/// characters stay (0: no limit).
Quarn::unistring CleanFindName(const Quarn::unistring& typed, uint32_t limit);

/// Names one object (template 23115) and offers to edit its requests (130).
class CUDAddObjectDialog : public COVDialog {
public:
    enum : int { kTemplate = 23115, kPrompt = 100, kNameLabel = 110, kName = 120, kRequests = 130 };

    CUDAddObjectDialog(Quarn::OVWindowModel* window, CUDGenDialogExpertBase& expert, ClientUserDataObject& object);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    std::u16string GetMainText() const override;

    const Quarn::unistring& GetName() const { return mName; }
    bool IsNamed() const { return mNamed; }

private:
    void EnableItems();
    /// The program's own change of the name field: no typing.
    void PutName(const Quarn::unistring& name);

    Quarn::OVWindowModel* mWindow;
    CUDGenDialogExpertBase& mExpert;
    ClientUserDataObject& mObject;
    Quarn::unistring mName;
    bool mNamed{false};
    bool mPutting{false};
};

/// The objects of an expert as a list (130) with up to four action buttons
/// (140-143) and, where the expert has one, the order drop-down (120); it
/// stays open across the buttons' presses. Its printed line shows the rows
/// (selected ones marked) and the enabled buttons.
class CUDManageObjectsDialog : public COVDialog {
public:
    enum : int {
        kTemplate = 23116,
        kPrompt = 100,
        kOrderLabel = 110,
        kOrderPopup = 120,
        kList = 130,
        kFirstButton = 140,
    };

    CUDManageObjectsDialog(Quarn::OVWindowModel* window, CUDGenDialogExpertBase& expert);
    ~CUDManageObjectsDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    bool StaysOpenAcrossPresses() const override { return true; }
    std::u16string GetMainText() const override;

    void UpdateButtons();
    /// Reloads the list and the buttons when the dialog's window shows that file.
    void RefreshForFile(const Quarn::DBFileUser& fileUser);
    CWinListCtrl& GetListCtrl() { return mList; }

private:
    void Perform(int32_t button);
    void ShowOrder();

    Quarn::OVWindowModel* mWindow;
    CUDGenDialogExpertBase& mExpert;
    CWinListCtrl mList;
    ByIDItemMenu* mOrderPopup{nullptr};
    uint32_t mInitialOrder{0};
};
