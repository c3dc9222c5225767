#pragma once

// A file's external data sources: the dialog that lists them (File > Manage >
// External Data Sources...) and the editor of one, with its name, its type
// and the items of that type: the paths of other files of the program, or an
// ODBC data source with how it signs in.

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "ui/dialogs/ModalDialogs.h"
#include "ui/dialogs/lists/OVCatalogListData.h"

#include <memory>
#include <vector>

namespace Quarn {
class DBError;
class DBFileRef;
class DBFileRefCatalog;
class DBFileUser;
} // namespace Quarn

/// The editor of one data source; a new one when the key is KUnknown. OK
/// writes the reference in one commit; Cancel drops what was changed.
class CEditDataSourceDialogWin : public DialogWin {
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
        // The tables the source offers, one a line; none for all of them.
        kTablesLabel = 217, kTables = 218
    };
    static constexpr size_t kMaxNameLength = 100;
    static constexpr size_t kMaxPathsLength = 30000;
    static constexpr int32_t kInvalidPathError = 3431;

    /// The first line of a path list that no data source can use: text that
    /// is no path, a folder, or a type the list does not take before its
    /// first ":" (whatever its case). Empty lines pass but are counted. True
    /// with the line's place in the text (start, end) when one fails.
    static bool FindBadPathLine(const Quarn::unistring& text, size_t& start, size_t& end);

    CEditDataSourceDialogWin(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Specify... opens the data source chooser and leaves the editor up.
    bool StaysOpenAcrossPresses() const override { return true; }
    const Quarn::KTSerialKey<9>& GetKey() const { return mKey; }

private:
    int ChosenType() const;
    int ChosenSignIn() const;
    void ShowPanel();
    void UpdateOK();
    void SuggestName(const Quarn::unistring& name);
    void AddFile();
    /// The files panel's paths into the reference; an unchanged list is kept
    /// as it is, a bad line is selected and refused.
    Quarn::DBError SavePaths(Quarn::DBFileRef& ref);

    Quarn::DBFileRefCatalog& mCatalog;
    Quarn::KTSerialKey<9> mKey;
};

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
    explicit OVDefineFileReferenceBehavior(Quarn::DBFileRefCatalog& catalog) : mCatalog(catalog) {}

    /// The columns, and rows the user may drag into a custom order.
    void InitListCtrl(CWinListCtrl& control) const;
    std::unique_ptr<Quarn::DBFileRef> CreateMember(const Quarn::KTAbstractKey& key) const;
    /// Runs the editor on a new data source; true with its key when it was kept.
    bool EditNewMember(Quarn::KTSerialKey<9>& made) const;
    /// Runs the editor on a data source; true when OK kept it.
    bool EditMember(const Quarn::KTAbstractKey& key) const;

private:
    Quarn::DBFileRefCatalog& mCatalog;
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

    CManageDataSourcesDlog(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& selected);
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
