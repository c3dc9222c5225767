#include "exchange/odbc/DataSourceDialogs.h"

#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTEngine.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "files/FileDialogs.h"
#include "ovengine/OVTranslationData.h"
#include "exchange/odbc/ODBCDialogs.h"
#include "ovengine/OVSimpleODBC.h"
#include "platkit/XResource.h"
#include "win/WinUserExtras.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>

using Quarn::DBError;
using Quarn::DBFileRef;
using Quarn::unistring;

namespace {

constexpr int kODBCTypeText = 1569;
constexpr int kFilesTypeText = 1568;
constexpr int kODBCDetailsText = 1570;
constexpr int kFilesDetailsText = 1572;

unistring Trimmed(const unistring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.substr(begin, end - begin);
}

// One path a line, blank lines left out.
std::vector<unistring> PathLines(const unistring& text) {
    std::vector<unistring> paths;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == unistring::npos) end = text.size();
        const unistring line = Trimmed(text.substr(start, end - start));
        if (!line.empty()) paths.push_back(line);
        start = end + 1;
    }
    return paths;
}

} // namespace

// The editor.

CEditDataSourceDialogWin::CEditDataSourceDialogWin(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key)
    : DialogWin(kTemplate), mCatalog(catalog), mKey(key) {}

BOOL CEditDataSourceDialogWin::OnInitDialog() {
    const BOOL result = DialogWin::OnInitDialog();
    // A new data source starts as one of files.
    DBFileRef::Kind kind = DBFileRef::kFiles;
    if (!(mKey == Quarn::KUnknown)) {
        DBFileRef ref(mCatalog, mKey);
        kind = ref.GetKind();
        SetCtlText(kName, ref.GetName().substr(0, kMaxNameLength));
        unistring paths;
        for (const unistring& path : ref.GetPaths())
            paths += (paths.empty() ? u"" : u"\r\n") + path;
        SetCtlText(kPaths, paths);
        SetCtlText(kDsn, ref.GetDataSourceName());
        SetCtlText(kUser, ref.GetUserNameW());
        unistring tables;
        for (const unistring& table : ref.GetTableFilter())
            tables += (tables.empty() ? u"" : u"\r\n") + table;
        SetCtlText(kTables, tables);
        CheckDlgButton(ref.GetAuthentication() == DBFileRef::kStoredUser ? kStoredUser : kAskUser, BST_CHECKED);
    } else {
        CheckDlgButton(kAskUser, BST_CHECKED);
    }
    CheckDlgButton(kFilesType, kind == DBFileRef::kFiles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kODBCType, kind == DBFileRef::kODBC ? BST_CHECKED : BST_UNCHECKED);
    ShowPanel();
    SetCtlFocus(kName);
    return result;
}

int CEditDataSourceDialogWin::ChosenType() const {
    if (IsDlgButtonChecked(kFilesType) == BST_CHECKED) return DBFileRef::kFiles;
    if (IsDlgButtonChecked(kODBCType) == BST_CHECKED) return DBFileRef::kODBC;
    return 2;
}

void CEditDataSourceDialogWin::ShowPanel() {
    // What was typed into either panel stays while the type changes; OK
    // keeps the chosen type's only.
    const int type = ChosenType();
    for (int item : {kPathsLabel, kAddFile, kPaths})
        ShowCtl(item, type == DBFileRef::kFiles);
    for (int item : {kDsnLabel, kDsn, kSpecifyDsn, kAskUser, kStoredUser, kUserLabel, kUser, kTablesLabel, kTables})
        ShowCtl(item, type == DBFileRef::kODBC);
    EnableCtl(kUser, IsDlgButtonChecked(kStoredUser) == BST_CHECKED);
    UpdateOK();
}

void CEditDataSourceDialogWin::UpdateOK() {
    bool ok = !Trimmed(GetCtlText(kName)).empty();
    const int type = ChosenType();
    if (type == DBFileRef::kFiles) ok = ok && !PathLines(GetCtlText(kPaths)).empty();
    if (type == DBFileRef::kODBC) ok = ok && !Trimmed(GetCtlText(kDsn)).empty();
    EnableCtl(IDOK, ok && type != 2);
}

void CEditDataSourceDialogWin::SuggestName(const unistring& name) {
    // A name typed already is never replaced; a suggestion in use is made unique.
    if (!Trimmed(GetCtlText(kName)).empty() || Trimmed(name).empty()) return;
    unistring unique = Trimmed(name).substr(0, kMaxNameLength);
    if (mCatalog.CheckName(unique, mKey).IsError()) unique = mCatalog.MakeUniqueName(unique, mKey, kMaxNameLength);
    SetCtlText(kName, unique);
    SetCtlFocus(kName);
    UpdateOK();
}

void CEditDataSourceDialogWin::AddFile() {
    // One database file of the program; nothing changes when none is chosen.
    constexpr uint32_t kOneDatabaseFile = 0x84;
    Quarn::UniversalPath path;
    Quarn::QuadChar type = Quarn::OVTranslationData::FTOVPro;
    bool isNewFile = false;
    if (!ChooseFileToOpen(path, type, isNewFile, kOneDatabaseFile, 0, {}) || path.IsEmpty()) return;
    unistring entry = path.GetUserEntryFormat();
    unistring suggestion = path.GetBaseName();
    // A file beside this one is named by its name alone, so that the two
    // can move together; the program's own extension is left out.
    const Quarn::UniversalPath& own = mCatalog.GetFile().GetPath();
    if (path.IsLocal() && !own.IsEmpty() && path.GetParent() == own.GetParent()) {
        unistring name = path.GetName();
        unistring extension = Quarn::KTEngine::GetDefaultExtension();
        if (!extension.empty() && extension[0] != u'.') extension = u"." + extension;
        if (!extension.empty() && name.size() > extension.size() &&
            Quarn::FoldCase(name.substr(name.size() - extension.size())) == Quarn::FoldCase(extension))
            name.resize(name.size() - extension.size());
        entry = u"file:" + name;
    }
    unistring text = Trimmed(GetCtlText(kPaths));
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    const size_t start = text.empty() ? 0 : text.size() + 2;
    if (!text.empty()) text += u"\r\n";
    text += entry;
    SetCtlText(kPaths, text);
    if (CWnd* paths = GetDlgItem(kPaths)) paths->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(text.size()));
    SuggestName(suggestion);
    SetCtlFocus(kPaths);
    UpdateOK();
}

BOOL CEditDataSourceDialogWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == kName || id == kPaths || id == kDsn)) {
        UpdateOK();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kFilesType:
        case kODBCType:
            CheckDlgButton(id, BST_CHECKED);
            CheckDlgButton(id == kFilesType ? kODBCType : kFilesType, BST_UNCHECKED);
            ShowPanel();
            return TRUE;
        case kAskUser:
        case kStoredUser:
            CheckDlgButton(id, BST_CHECKED);
            CheckDlgButton(id == kAskUser ? kStoredUser : kAskUser, BST_UNCHECKED);
            ShowPanel();
            return TRUE;
        case kAddFile:
            AddFile();
            return TRUE;
        case kSpecifyDsn: {
            Quarn::OVSimpleODBC connection;
            unistring dataSource = GetCtlText(kDsn);
            XSelectDsnDialog chooser(connection, dataSource, true, nullptr, true);
            if (chooser.DoModal() == IDOK) {
                SetCtlText(kDsn, dataSource);
                SuggestName(dataSource);
                UpdateOK();
            }
            return TRUE;
        }
        default:
            break;
        }
    }
    return DialogWin::OnCommand(wParam, lParam);
}

void CEditDataSourceDialogWin::OnOK() {
    const int type = ChosenType();
    const unistring name = Trimmed(GetCtlText(kName)).substr(0, kMaxNameLength);
    if (name.empty() || type == 2) return;
    DBFileRef ref(mCatalog, mKey);
    DBError error = mKey == Quarn::KUnknown ? ref.Create(name) : ref.Open();
    if (!error.IsError() && !(mKey == Quarn::KUnknown) && ref.GetName() != name) error = ref.SetName(name);
    if (!error.IsError()) error = ref.SetKind(static_cast<DBFileRef::Kind>(type));
    if (!error.IsError() && type == DBFileRef::kFiles) error = ref.SetPaths(PathLines(GetCtlText(kPaths)));
    if (!error.IsError() && type == DBFileRef::kODBC) {
        const bool stored = IsDlgButtonChecked(kStoredUser) == BST_CHECKED;
        error = ref.SetDataSourceName(Trimmed(GetCtlText(kDsn)));
        if (!error.IsError()) error = ref.SetAuthentication(stored ? DBFileRef::kStoredUser : DBFileRef::kAskUser);
        // The user name only: no password is ever kept in the file.
        if (!error.IsError()) error = ref.SetUserName(stored ? Trimmed(GetCtlText(kUser)) : unistring());
        if (!error.IsError()) error = ref.SetTableFilter(PathLines(GetCtlText(kTables).substr(0, kMaxPathsLength)));
    }
    if (!error.IsError()) error = ref.Commit();
    if (error.IsError()) {
        ref.Abort();
        SetCtlFocus(kName);
        ReportError(error);
        return;
    }
    mKey = ref.GetKey();
    EndDialog(IDOK);
}

// The manage dialog.

CManageDataSourcesDlog::CManageDataSourcesDlog(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& selected)
    : DialogWin(kTemplate), mCatalog(catalog), mSelected(selected) {}

unistring CManageDataSourcesDlog::RowText(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key) {
    DBFileRef ref(catalog, key);
    unistring details;
    if (ref.IsODBC()) {
        details = XGetResString(329, kODBCDetailsText) + ref.GetDataSourceName();
    } else {
        unistring paths;
        for (const unistring& path : ref.GetPaths())
            paths += (paths.empty() ? u"" : u"; ") + path;
        details = XGetResString(329, kFilesDetailsText) + paths;
    }
    return ref.GetName() + u"\t" + XGetResString(329, ref.IsODBC() ? kODBCTypeText : kFilesTypeText) + u"\t" +
           details;
}

void CManageDataSourcesDlog::Fill(const Quarn::KTAbstractKey& select) {
    if (CWnd* list = GetDlgItem(kList)) list->SendMessage(LB_RESETCONTENT, 0, 0);
    mKeys.clear();
    auto members = mCatalog.MakeFileRefIterator(Quarn::DBCatalog::kOrderCustom);
    while (members->Next())
        if (Quarn::DBCatalogMember* member = members->Current()) mKeys.push_back(member->GetKey());
    for (const auto& key : mKeys)
        AddItemRow(kList, RowText(mCatalog, key));
    for (size_t i = 0; i < mKeys.size(); ++i)
        if (mKeys[i] == select) SetItemSelection(kList, static_cast<int>(i));
    UpdateButtons();
}

CManageDataSourcesDlog::~CManageDataSourcesDlog() {
    if (mOpened) mCatalog.Revert();
}

BOOL CManageDataSourcesDlog::OnInitDialog() {
    const BOOL result = DialogWin::OnInitDialog();
    // Every change made in the dialog is held in the catalog's transaction
    // until OK or Cancel.
    if (!mCatalog.IsOpen()) {
        if (DBError error = mCatalog.Open(); error.IsError()) {
            ReportError(error);
            EndDialog(IDCANCEL);
            return result;
        }
        mOpened = true;
    }
    Fill(mSelected);
    GotoDlgCtrl(kList);
    return result;
}

void CManageDataSourcesDlog::UpdateButtons() {
    const int row = GetItemSelection(kList);
    const bool chosen = row >= 0 && static_cast<size_t>(row) < mKeys.size();
    EnableCtl(kEdit, chosen);
    EnableCtl(kDelete, chosen);
}

void CManageDataSourcesDlog::TakeSelected() {
    const int row = GetItemSelection(kList);
    mSelected = row >= 0 && static_cast<size_t>(row) < mKeys.size() ? mKeys[static_cast<size_t>(row)]
                                                                    : Quarn::KTSerialKey<9>(Quarn::KUnknown);
}

BOOL CManageDataSourcesDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (id == kList) {
        UpdateButtons();
        if (code == 2 && GetItemSelection(kList) >= 0) SendMessage(WM_COMMAND, MAKEWPARAM(kEdit, BN_CLICKED), 0);
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kNew || id == kEdit)) {
        TakeSelected();
        if (id == kEdit && mSelected == Quarn::KUnknown) return TRUE;
        CEditDataSourceDialogWin editor(mCatalog, id == kNew ? Quarn::KTSerialKey<9>(Quarn::KUnknown) : mSelected);
        if (editor.DoModal() == IDOK) Fill(editor.GetKey());
        return TRUE;
    }
    if (code == BN_CLICKED && id == kDelete) {
        TakeSelected();
        if (mSelected == Quarn::KUnknown) return TRUE;
        DBFileRef ref(mCatalog, mSelected);
        if (DBError error = ref.Delete(); error.IsError()) ReportError(error);
        Fill(Quarn::KUnknown);
        return TRUE;
    }
    return DialogWin::OnCommand(wParam, lParam);
}

void CManageDataSourcesDlog::OnOK() {
    TakeSelected();
    if (mOpened) {
        // A failed commit keeps the dialog and its changes.
        if (DBError error = mCatalog.Commit(); error.IsError()) {
            ReportError(error);
            return;
        }
        mOpened = false;
    }
    EndDialog(IDOK);
}

BOOL CManageDataSourcesDlog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == WPARAM(VK_RETURN) &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        SendMessage(WM_COMMAND, MAKEWPARAM(UINT(IDOK), BN_CLICKED), 0);
        return TRUE;
    }
    return DialogWin::PreTranslateMessage(pMsg);
}

void CManageDataSourcesDlog::OnCancel() {
    TakeSelected();
    if (mOpened) mCatalog.Revert();
    mOpened = false;
    EndDialog(IDCANCEL);
}

void RunManageDataSources(Quarn::DBFileUser& file) {
    Quarn::DBFile* main = file.GetMainFile();
    if (!main) return;
    Quarn::DBFileRefCatalog catalog(*main);
    CManageDataSourcesDlog dialog(catalog, Quarn::KTSerialKey<9>(Quarn::KUnknown));
    (void)dialog.DoModal();
}
