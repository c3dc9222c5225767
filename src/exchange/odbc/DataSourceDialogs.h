#pragma once

// A file's external data sources: the dialog that lists them (File > Manage >
// External Data Sources...) and the editor of one, with its name, its type
// and the items of that type: the paths of other files of the program, or an
// ODBC data source with how it signs in.

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "ui/dialogs/ModalDialogs.h"
#include "ui/dialogs/lists/OVCatalogListData.h"
#include "dbcore/DBFileRefCatalog.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace Quarn {
class DBError;
class DBFileRefCatalog;
class DBFileUser;
} // namespace Quarn

class CEditDataSourceDialogWin;

/// The items of one type of data source in the editor: they load from the
/// reference, name the text OK needs, and save into the reference at OK.
/// Both types' panels live as long as the editor, so what was typed into
/// one stays while the other is shown.
class CEditDataSourceBaseView {
public:
    explicit CEditDataSourceBaseView(CEditDataSourceDialogWin& editor) : mEditor(editor) {}
    virtual ~CEditDataSourceBaseView() = default;

    /// 0 files, 1 ODBC, 2 none.
    virtual int GetSourceType() const { return 2; }
    /// Saves the panel's items into the reference; on an error the item to
    /// focus, -1 when the panel names none.
    virtual Quarn::DBError SaveToReference(Quarn::DBFileRef& ref, int& focusItem);
    /// False when OK needs no text of the panel.
    virtual bool GetRequiredText(Quarn::unistring&) const { return false; }
    /// Loads the panel's items; a new data source has no reference yet.
    virtual void LoadFromReference(const Quarn::DBFileRef* ref) = 0;
    virtual void Show(bool show) = 0;
    /// A command of one of the panel's items; false when it is none of them.
    virtual bool OnCommand(int, UINT) { return false; }

    /// Texts with line breaks as the item shows them (CR LF), and read back
    /// with CR alone, trimmed when asked.
    void SetItemText(int item, const Quarn::unistring& text, bool selectAll);
    Quarn::unistring GetItemText(int item, bool trim) const;
    void EnableItem(int item, bool enable);
    void FocusItem(int item);
    bool IsItemChecked(int item) const;

protected:
    void ShowItems(std::initializer_list<int> items, bool show);
    CEditDataSourceDialogWin& mEditor;
};

/// The editor of one data source; a new one when the key is KUnknown. OK
/// writes the reference in one commit; Cancel drops what was changed.
class CEditDataSourceDialogWin : public ModalDialogWin {
public:
    static constexpr UINT kTemplate = 8234;
    enum : int {
        kName = 101, kFilesType = 103, kODBCType = 104,
        // The files' panel: one path a line, and Add File... to choose one.
        kPathsLabel = 156, kAddFile = 157, kPaths = 158,
        // The ODBC panel: the source chosen with Specify..., and how it signs
        // in: asked each time, a stored user name, or the system's own sign-in
        // with the service it names.
        kDsnLabel = 201, kDsn = 202, kSpecifyDsn = 203, kAskUser = 205, kStoredUser = 206, kSystemSignIn = 207,
        kUserLabel = 208, kUser = 209, kServiceLabel = 226, kService = 227,
        // The stored user's sign-in: calculations of the user name and of the
        // password, each with Specify... to edit it in full.
        kSpecifyUser = 212, kPasswordLabel = 210, kPassword = 211, kSpecifyPassword = 213,
        // The tables the source offers: patterns of their catalog, schema and
        // name, and the kinds offered (none ticked: every kind).
        kTablesLabel = 217, kCatalogLabel = 214, kCatalog = 218, kSchemaLabel = 215, kSchema = 219,
        kTableNameLabel = 216, kTableName = 220, kKindsLabel = 221, kPlainTables = 222, kViews = 223,
        kSystemTables = 224
    };
    static constexpr size_t kMaxNameLength = 100;
    static constexpr size_t kMaxPathsLength = 30000;
    static constexpr int32_t kInvalidPathError = 3431;

    /// The first line of a path list that no data source can use: text that
    /// is no path, a folder, or a type the list does not take before its
    /// first ":" (whatever its case). Empty lines pass but are counted. True
    /// with the line's place in the text (start, end) when one fails.
    static bool FindBadPathLine(const Quarn::unistring& text, size_t& start, size_t& end);

    /// Without the file's user the calculations can only be typed.
    CEditDataSourceDialogWin(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key,
                             Quarn::DBFileUser* file = nullptr);
    ~CEditDataSourceDialogWin() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Drops what was changed in the data source.
    void OnCancel() override;
    /// Specify... opens the data source chooser and leaves the editor up.
    bool StaysOpenAcrossPresses() const override { return true; }
    const Quarn::KTSerialKey<9>& GetKey() const { return mKey; }
    Quarn::DBFileRefCatalog& GetCatalog() const { return mCatalog; }
    Quarn::DBFileUser* GetFileUser() const { return mFile; }

    /// A panel's name for the data source, taken only while the name is blank;
    /// one in use is made unique.
    void SuggestName(const Quarn::unistring& name);
    void UpdateOK();

protected:
    /// The two panels take turns in one place, the files' panel's; each
    /// Specify... stands at the end of its field's row.
    void ArrangeLayout(XDialogLayout& layout) const override;

private:
    int ChosenType() const;
    void ShowPanel();

    Quarn::DBFileRefCatalog& mCatalog;
    Quarn::KTSerialKey<9> mKey;
    Quarn::DBFileUser* mFile;
    /// The data source edited, open from the editor's opening to its close;
    /// none for a new one, which OK makes.
    std::unique_ptr<Quarn::DBFileRef> mRef;
    std::unique_ptr<CEditDataSourceBaseView> mFilesPanel;
    std::unique_ptr<CEditDataSourceBaseView> mODBCPanel;
    CEditDataSourceBaseView* mCurrent{nullptr};
};

/// The panel of a data source of files of the program: the path list and
/// Add File....
class CEDS_OrvelTypeSubView : public CEditDataSourceBaseView {
public:
    using CEditDataSourceBaseView::CEditDataSourceBaseView;
    int GetSourceType() const override { return 0; }
    /// An unchanged list is kept as it is; a bad line is selected and refused.
    Quarn::DBError SaveToReference(Quarn::DBFileRef& ref, int& focusItem) override;
    bool GetRequiredText(Quarn::unistring& text) const override;
    void LoadFromReference(const Quarn::DBFileRef* ref) override;
    void Show(bool show) override;
    bool OnCommand(int item, UINT code) override;

private:
    void AddFile();
};

/// The panel of an ODBC data source: its DSN, how it signs in, and the
/// tables it offers.
class CEDS_ODBCTypeSubView : public CEditDataSourceBaseView {
public:
    /// The two calculations are checked against the editor's file when the
    /// focus leaves them (not for Cancel, nor for their own Specify...).
    explicit CEDS_ODBCTypeSubView(CEditDataSourceDialogWin& editor);
    int GetSourceType() const override { return 1; }
    Quarn::DBError SaveToReference(Quarn::DBFileRef& ref, int& focusItem) override;
    bool GetRequiredText(Quarn::unistring& text) const override;
    void LoadFromReference(const Quarn::DBFileRef* ref) override;
    void Show(bool show) override;
    bool OnCommand(int item, UINT code) override;

    /// The password calculation OK saves: the one stored, shown only as a
    /// placeholder, until the user types into the field.
    Quarn::unistring GetPasswordCalculation() const;
    /// Whether the password field holds what the user typed, rather than the
    /// placeholder of the calculation stored.
    bool IsPasswordTyped() const { return mPasswordTyped; }

private:
    Quarn::DBFileRef::Authentication ChosenSignIn() const;
    void EnableForSignIn();
    void SpecifyCalculation(int field, int button);

    Quarn::unistring mStoredPassword;
    bool mPasswordTyped{false};
    bool mLoading{false};
};

/// The editor as the rest of the program runs it (1 OK, 2 Cancel).
class CEditDataSourceUI : public virtual ModalDialogUI {
public:
    /// After OK: the data source edited or made.
    virtual Quarn::KTSerialKey<9> GetKey() const = 0;
};

class CEditDataSourceUIWrapperWin : public CEditDataSourceUI, public ModalDialogUIWrapperWin {
public:
    explicit CEditDataSourceUIWrapperWin(std::unique_ptr<CEditDataSourceDialogWin> window);
    Quarn::KTSerialKey<9> GetKey() const override;
};

/// The editor of the data source with the key, KUnknown for a new one.
std::unique_ptr<CEditDataSourceUI> CreateEditDataSourceUI(Quarn::DBFileRefCatalog& catalog,
                                                          const Quarn::KTAbstractKey& key,
                                                          Quarn::DBFileUser* file = nullptr);

/// A file's data sources as rows: the name, the type and the details.
class OVFileReferenceListData : public OVCatalogListData {
public:
    enum : int32_t { kNameSubItem = 2, kDetailsSubItem = 1000, kTypeSubItem = 1001 };
    explicit OVFileReferenceListData(Quarn::DBFileRefCatalog& catalog, CWinListCtrl* control = nullptr);

    static Quarn::unistring TypeText(const Quarn::DBFileRef& ref);
    /// An ODBC source's DSN, else the paths joined with "; ".
    static Quarn::unistring DetailsText(const Quarn::DBFileRef& ref);

protected:
    Quarn::unistring GetSubItem1000Text(Quarn::DBCatalogMember& member) const override;
    Quarn::unistring GetSubItemText(Quarn::DBCatalogMember& member, int32_t subItem) const override;
};

/// What the manage dialog does with its list and its New and Edit.
class OVDefineFileReferenceBehavior {
public:
    explicit OVDefineFileReferenceBehavior(Quarn::DBFileRefCatalog& catalog, Quarn::DBFileUser* file = nullptr)
        : mCatalog(catalog), mFile(file) {}

    /// The columns, and rows the user may drag into a custom order.
    void InitListCtrl(CWinListCtrl& control) const;
    std::unique_ptr<Quarn::DBFileRef> CreateMember(const Quarn::KTAbstractKey& key) const;
    /// Runs the editor on a new data source; true with its key when it was kept.
    bool EditNewMember(Quarn::KTSerialKey<9>& made) const;
    /// Runs the editor on a data source; true when OK kept it.
    bool EditMember(const Quarn::KTAbstractKey& key) const;

private:
    Quarn::DBFileRefCatalog& mCatalog;
    Quarn::DBFileUser* mFile;
};

/// The data sources of a file, with their type and details, shown in the
/// order the view-order pop-up chooses; a dragged row makes the order a
/// custom one. What New, Edit, Delete and a drag change is held until OK
/// keeps it all; Cancel drops it all.
class CManageDataSourcesDlog : public DialogWin {
public:
    static constexpr UINT kTemplate = 8230;
    enum : int { kNew = 100, kEdit = 101, kDelete = 102, kList = 103, kViewOrder = 104 };
    /// The pop-up's entries: creation order, name, custom order.
    static constexpr int32_t kViewOrders[] = {Quarn::DBCatalog::kOrderByCreation, Quarn::DBCatalog::kOrderByName,
                                              Quarn::DBCatalog::kOrderCustom};

    CManageDataSourcesDlog(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& selected,
                           Quarn::DBFileUser* file = nullptr);
    /// A dialog that never closed drops what it changed.
    ~CManageDataSourcesDlog() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    /// Return in the dialog is its OK, whichever of its items has the keyboard.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    bool StaysOpenAcrossPresses() const override { return true; }
    /// After the dialog: the data source selected then; KUnknown for none or several.
    const Quarn::KTSerialKey<9>& GetSelectedKey() const { return mSelected; }
    /// The rows as shown, top down.
    std::vector<Quarn::KTSerialKey<9>> GetRowKeys() const;

    /// A row's text: name, type and details, tab-separated.
    static Quarn::unistring RowText(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key);

private:
    void Fill(const Quarn::KTAbstractKey& select);
    void UpdateButtons();
    void TakeSelected();

    Quarn::DBFileRefCatalog& mCatalog;
    Quarn::KTSerialKey<9> mSelected;
    OVDefineFileReferenceBehavior mBehavior;
    std::unique_ptr<OVFileReferenceListData> mData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    /// The dialog opened the catalog for its changes.
    bool mOpened{false};
};

/// Runs the manage dialog on the file's data sources.
void RunManageDataSources(Quarn::DBFileUser& file);
