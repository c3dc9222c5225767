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
#include "platkit/XUIBehavior.h"
#include "win/WinUserExtras.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

using Quarn::DBError;
using Quarn::DBFileRef;
using Quarn::unistring;

namespace {

constexpr int kODBCTypeText = 1569;
constexpr int kFilesTypeText = 1568;
constexpr int kODBCDetailsText = 1570;
constexpr int kFilesDetailsText = 1572;
// Creation order, name, custom order.
constexpr int32_t kFirstViewOrderText = 2702;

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

// The types a path of the list may name, as they are written before its ":".
constexpr int32_t kFirstPathTypeText = 1378;
constexpr int32_t kLastPathTypeText = 1381;

bool IsDataSourcePathLine(const unistring& line) {
    unistring text = line;
    const size_t colon = text.find(u':');
    // A ":" after a folder separator belongs to a name, and one in first
    // place has no type before it.
    if (colon != unistring::npos && colon > 0 && text.substr(0, colon).find(u'/') == unistring::npos) {
        const unistring type = Quarn::FoldCase(text.substr(0, colon));
        text.replace(0, colon, type);
        bool allowed = false;
        for (int32_t id = kFirstPathTypeText; !allowed && id <= kLastPathTypeText; ++id)
            allowed = XGetResString(329, id) == type + u":";
        if (!allowed) return false;
    }
    Quarn::UniversalPath path;
    if (!path.SetUserEntryFormat(text) || path.IsEmpty()) return false;
    if (!text.empty() && text.back() == u'/') return false;
    if (path.IsLocal()) {
        std::error_code ignored;
        const std::filesystem::path local(path.GetPlatformFormat());
        if (local.is_absolute() && std::filesystem::is_directory(local, ignored)) return false;
    }
    return true;
}

unistring JoinedPaths(const std::vector<unistring>& paths) {
    unistring text;
    for (const unistring& path : paths)
        text += (text.empty() ? u"" : u"\r") + path;
    return text;
}

} // namespace

bool CEditDataSourceDialogWin::FindBadPathLine(const unistring& text, size_t& start, size_t& end) {
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find_first_of(u"\r\n", lineStart);
        if (lineEnd == unistring::npos) lineEnd = text.size();
        const unistring line = Trimmed(text.substr(lineStart, lineEnd - lineStart));
        if (!line.empty() && !IsDataSourcePathLine(line)) {
            start = lineStart;
            end = lineEnd;
            return true;
        }
        // CR LF ends one line, not two.
        if (lineEnd + 1 < text.size() && text[lineEnd] == u'\r' && text[lineEnd + 1] == u'\n') ++lineEnd;
        lineStart = lineEnd + 1;
    }
    return false;
}

DBError CEditDataSourceDialogWin::SavePaths(DBFileRef& ref) {
    const unistring text = GetCtlText(kPaths).substr(0, kMaxPathsLength);
    const std::vector<unistring> paths = PathLines(text);
    // What was stored already was checked when it was stored.
    if (JoinedPaths(paths) == JoinedPaths(ref.GetPaths())) return DBError();
    size_t start = 0;
    size_t end = 0;
    DBError error;
    if (FindBadPathLine(text, start, end)) {
        if (CWnd* edit = GetDlgItem(kPaths))
            edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
        error = DBError(kInvalidPathError);
    } else if (ref.SetPaths(paths).IsError()) {
        error = DBError(kInvalidPathError);
    }
    if (error.IsError()) SetCtlFocus(kPaths);
    return error;
}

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
        SetCtlText(kService, ref.GetServiceName().substr(0, kMaxPathsLength));
        const DBFileRef::Authentication mode = ref.GetAuthentication();
        CheckDlgButton(mode == DBFileRef::kStoredUser ? kStoredUser : mode == DBFileRef::kSystemSignIn ? kSystemSignIn : kAskUser,
                       BST_CHECKED);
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

int CEditDataSourceDialogWin::ChosenSignIn() const {
    if (IsDlgButtonChecked(kStoredUser) == BST_CHECKED) return DBFileRef::kStoredUser;
    if (IsDlgButtonChecked(kSystemSignIn) == BST_CHECKED) return DBFileRef::kSystemSignIn;
    return DBFileRef::kAskUser;
}

void CEditDataSourceDialogWin::ShowPanel() {
    // What was typed into either panel stays while the type changes; OK
    // keeps the chosen type's only.
    const int type = ChosenType();
    for (int item : {kPathsLabel, kAddFile, kPaths})
        ShowCtl(item, type == DBFileRef::kFiles);
    for (int item : {kDsnLabel, kDsn, kSpecifyDsn, kAskUser, kStoredUser, kSystemSignIn, kUserLabel, kUser,
                     kServiceLabel, kService, kTablesLabel, kTables})
        ShowCtl(item, type == DBFileRef::kODBC);
    EnableCtl(kUser, ChosenSignIn() == DBFileRef::kStoredUser);
    EnableCtl(kService, ChosenSignIn() == DBFileRef::kSystemSignIn);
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
        case kSystemSignIn:
            for (int radio : {kAskUser, kStoredUser, kSystemSignIn})
                CheckDlgButton(radio, radio == id ? BST_CHECKED : BST_UNCHECKED);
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
    if (!error.IsError() && type == DBFileRef::kFiles) {
        error = SavePaths(ref);
        if (error.IsError()) {
            ref.Abort();
            ReportError(error);
            return;
        }
    }
    if (!error.IsError() && type == DBFileRef::kODBC) {
        const auto mode = static_cast<DBFileRef::Authentication>(ChosenSignIn());
        error = ref.SetDataSourceName(Trimmed(GetCtlText(kDsn)));
        if (!error.IsError()) error = ref.SetAuthentication(mode);
        // The user name only: no password is ever kept in the file. What the
        // other modes do not use is stored empty.
        if (!error.IsError())
            error = ref.SetUserName(mode == DBFileRef::kStoredUser ? Trimmed(GetCtlText(kUser)) : unistring());
        if (!error.IsError())
            error = ref.SetServiceName(mode == DBFileRef::kSystemSignIn
                                           ? Trimmed(GetCtlText(kService)).substr(0, kMaxPathsLength)
                                           : unistring());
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

// The list.

OVFileReferenceListData::OVFileReferenceListData(Quarn::DBFileRefCatalog& catalog, CWinListCtrl* control)
    : OVCatalogListData(nullptr, control) {
    SetCatalog(&catalog);
}

unistring OVFileReferenceListData::TypeText(const DBFileRef& ref) {
    return XGetResString(329, ref.IsODBC() ? kODBCTypeText : kFilesTypeText);
}

unistring OVFileReferenceListData::DetailsText(const DBFileRef& ref) {
    if (ref.IsODBC()) return XGetResString(329, kODBCDetailsText) + ref.GetDataSourceName();
    unistring paths;
    for (const unistring& path : ref.GetPaths())
        paths += (paths.empty() ? u"" : u"; ") + path;
    return XGetResString(329, kFilesDetailsText) + paths;
}

unistring OVFileReferenceListData::GetSubItem1000Text(Quarn::DBCatalogMember& member) const {
    const DBFileRef ref(static_cast<Quarn::DBFileRefCatalog&>(member.GetParentCatalog()), member.GetKey());
    return DetailsText(ref);
}

unistring OVFileReferenceListData::GetSubItemText(Quarn::DBCatalogMember& member, int32_t subItem) const {
    if (subItem != kTypeSubItem) return {};
    const DBFileRef ref(static_cast<Quarn::DBFileRefCatalog&>(member.GetParentCatalog()), member.GetKey());
    return TypeText(ref);
}

// The behaviour.

void OVDefineFileReferenceBehavior::InitListCtrl(CWinListCtrl& control) const {
    // The name and the type keep their widths; the details fill the rest.
    control.SetColumnWidths({120, 120, 0});
    control.SetColumnSubItems({OVFileReferenceListData::kNameSubItem, OVFileReferenceListData::kTypeSubItem,
                               OVFileReferenceListData::kDetailsSubItem});
    control.SetDragEnabled(true);
}

std::unique_ptr<DBFileRef> OVDefineFileReferenceBehavior::CreateMember(const Quarn::KTAbstractKey& key) const {
    return std::make_unique<DBFileRef>(mCatalog, key);
}

bool OVDefineFileReferenceBehavior::EditNewMember(Quarn::KTSerialKey<9>& made) const {
    CEditDataSourceDialogWin editor(mCatalog, Quarn::KTSerialKey<9>(Quarn::KUnknown));
    if (editor.DoModal() != IDOK) return false;
    made = editor.GetKey();
    return true;
}

bool OVDefineFileReferenceBehavior::EditMember(const Quarn::KTAbstractKey& key) const {
    CEditDataSourceDialogWin editor(mCatalog, key);
    return editor.DoModal() == IDOK;
}

// The manage dialog.

CManageDataSourcesDlog::CManageDataSourcesDlog(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& selected)
    : DialogWin(kTemplate), mCatalog(catalog), mSelected(selected), mBehavior(catalog) {}

unistring CManageDataSourcesDlog::RowText(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key) {
    DBFileRef ref(catalog, key);
    return ref.GetName() + u"\t" + OVFileReferenceListData::TypeText(ref) + u"\t" +
           OVFileReferenceListData::DetailsText(ref);
}

std::vector<Quarn::KTSerialKey<9>> CManageDataSourcesDlog::GetRowKeys() const {
    std::vector<Quarn::KTSerialKey<9>> keys;
    for (int32_t row = 0; mData && row < mData->GetItemCount(); ++row) {
        Quarn::KTSerialKey<9> key;
        if (mData->GetMemberKey(row, key)) keys.push_back(key);
    }
    return keys;
}

void CManageDataSourcesDlog::Fill(const Quarn::KTAbstractKey& select) {
    if (!mData) return;
    mData->Reload();
    mListCtrl->SelectNone();
    if (const int32_t row = mData->FindItemByKey(select); row >= 0) mListCtrl->SelectItem(row);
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
    mData = std::make_unique<OVFileReferenceListData>(mCatalog);
    mListCtrl = std::make_unique<CWinListCtrl>(mData.get());
    if (!AttachListCtrl(*this, kList, *mListCtrl)) {
        EndDialog(IDCANCEL);
        return result;
    }
    mBehavior.InitListCtrl(*mListCtrl);
    for (int32_t text = kFirstViewOrderText; text < kFirstViewOrderText + 3; ++text)
        AddItemRow(kViewOrder, XGetResString(329, text));
    Fill(mSelected);
    GotoDlgCtrl(kList);
    return result;
}

void CManageDataSourcesDlog::UpdateButtons() {
    const int32_t selected = mListCtrl ? mListCtrl->GetSelectedCount() : 0;
    EnableCtl(kEdit, selected == 1);
    EnableCtl(kDelete, selected > 0);
    // A drag makes the order a custom one; the pop-up says which order shows.
    const int32_t order = mData ? mData->GetSortSubItem() : Quarn::DBCatalog::kOrderByCreation;
    for (int entry = 0; entry < 3; ++entry)
        if (kViewOrders[entry] == order && GetItemSelection(kViewOrder) != entry) SetItemSelection(kViewOrder, entry);
}

void CManageDataSourcesDlog::TakeSelected() {
    std::vector<Quarn::KTSerialKey<9>> keys;
    if (mData) mData->GetSelectedKeys(keys);
    mSelected = keys.size() == 1 ? keys.front() : Quarn::KTSerialKey<9>(Quarn::KUnknown);
}

BOOL CManageDataSourcesDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (id == kList) {
        UpdateButtons();
        if (code == 2 && mListCtrl && mListCtrl->GetSelectedCount() == 1)
            SendMessage(WM_COMMAND, MAKEWPARAM(kEdit, BN_CLICKED), 0);
        return TRUE;
    }
    if (id == kViewOrder) {
        const int entry = GetItemSelection(kViewOrder);
        if (entry >= 0 && entry < 3 && mData) {
            TakeSelected();
            mData->Sort(kViewOrders[entry], true, 0);
            Fill(mSelected);
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == kNew) {
        Quarn::KTSerialKey<9> made;
        if (mBehavior.EditNewMember(made)) Fill(made);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kEdit) {
        TakeSelected();
        if (mSelected == Quarn::KUnknown) return TRUE;
        if (mBehavior.EditMember(mSelected)) Fill(mSelected);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kDelete) {
        std::vector<Quarn::KTSerialKey<9>> keys;
        if (mData) mData->GetSelectedKeys(keys);
        for (const auto& key : keys)
            if (DBError error = mBehavior.CreateMember(key)->Delete(); error.IsError()) {
                ReportError(error);
                break;
            }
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
