#pragma once

// A file's external data sources: the dialog that lists them (File > Manage >
// External Data Sources...) and the editor of one, with its name, its type
// and the items of that type: the paths of other files of the program, or an
// ODBC data source with how it signs in.

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "ui/dialogs/ModalDialogs.h"

#include <vector>

namespace Quarn {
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
        // The ODBC panel: the source chosen with Specify..., the sign-in.
        kDsnLabel = 201, kDsn = 202, kSpecifyDsn = 203, kAskUser = 204, kStoredUser = 205, kUserLabel = 206,
        kUser = 209,
        // The tables the source offers, one a line; none for all of them.
        kTablesLabel = 217, kTables = 218
    };
    static constexpr size_t kMaxNameLength = 100;
    static constexpr size_t kMaxPathsLength = 30000;

    CEditDataSourceDialogWin(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Specify... opens the data source chooser and leaves the editor up.
    bool StaysOpenAcrossPresses() const override { return true; }
    const Quarn::KTSerialKey<9>& GetKey() const { return mKey; }

private:
    int ChosenType() const;
    void ShowPanel();
    void UpdateOK();
    void SuggestName(const Quarn::unistring& name);
    void AddFile();

    Quarn::DBFileRefCatalog& mCatalog;
    Quarn::KTSerialKey<9> mKey;
};

/// The data sources of a file, with their type and details. What New, Edit
/// and Delete change is held until OK keeps it all; Cancel drops it all.
class CManageDataSourcesDlog : public DialogWin {
public:
    static constexpr UINT kTemplate = 8230;
    enum : int { kNew = 100, kEdit = 101, kDelete = 102, kList = 103 };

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
    /// After the dialog: the data source selected then, KUnknown for none.
    const Quarn::KTSerialKey<9>& GetSelectedKey() const { return mSelected; }

    /// A row's text: name, type and details, tab-separated.
    static Quarn::unistring RowText(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key);

private:
    void Fill(const Quarn::KTAbstractKey& select);
    void UpdateButtons();
    void TakeSelected();

    Quarn::DBFileRefCatalog& mCatalog;
    Quarn::KTSerialKey<9> mSelected;
    std::vector<Quarn::KTSerialKey<9>> mKeys;
    /// The dialog opened the catalog for its changes.
    bool mOpened{false};
};

/// Runs the manage dialog on the file's data sources.
void RunManageDataSources(Quarn::DBFileUser& file);
