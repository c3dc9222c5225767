/*
 * Lets the user list, add, edit, sort and delete the external data sources of a database file, a
 * source being either a list of file paths or an ODBC connection. RunManageDataSources shows the
 * list dialog, which opens the editor through its behavior object. The editor holds one panel for
 * each kind; a panel loads its fields from a DBFileRef and writes them back when OK is pressed. An
 * edit has its own open reference, committed or aborted by the editor, while the list dialog
 * commits or reverts the catalog around it. Both must be opened before changes and closed exactly
 * once.
 */
#include "exchange/odbc/DataSourceDialogs.h"

#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTEngine.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "files/FileDialogs.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVTranslationData.h"
#include "exchange/odbc/ODBCDialogs.h"
#include "ovengine/OVSimpleODBC.h"
#include "platkit/XDialogLayout.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "win/WinUserExtras.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

using Quarn::DBError;
using Quarn::DBFileRef;
using Quarn::unistring;

namespace {

// These text numbers are looked up together with 329, the first argument of XGetResString and
// SetAlertMessage here; alone they select nothing.
constexpr int kODBCTypeText = 1569;
// What the password field shows for a stored calculation, and why one that
// is no field or variable is refused.
constexpr int kStoredPasswordCalcText = 1571;
constexpr int kPasswordCalcRefusedText = 1576;
// The alert whose message its caller sets.
constexpr int32_t kDataSourceCallerMessage = 4550;
constexpr int kSourceNameColumnTitle = 1565;
constexpr int kSourceTypeColumnTitle = 1566;
constexpr int kSourceDetailsColumnTitle = 1567;
constexpr int kFilesTypeText = 1568;
constexpr int kODBCDetailsText = 1570;
constexpr int kFilesDetailsText = 1572;
// Creation order, name, custom order.
constexpr int32_t kFirstViewOrderText = 2702;

// Strips spaces and tabs at both ends but leaves line breaks alone, so a text of blank lines only
// does not come out empty. An all-blank text gives begin == end and so an empty result.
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
    // The test is <= so that start may stand just past the last character, where substr still
    // gives an empty line that is dropped. Each CR and LF ends a line by itself: "a\r\nb" yields
    // "a", an empty piece between the two breaks, and "b".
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
// The range is walked with both ends included, so 1378 to 1381 gives four type texts; a type added
// to the resources must extend the range without a gap.
constexpr int32_t kLastPathTypeText = 1381;

// Decides whether one trimmed, non-empty line can be stored as a path. It checks the type before
// the colon, if there is one, then the path syntax, and last that the line names no folder. A file
// that does not exist passes, since only its form is looked at.
bool IsDataSourcePathLine(const unistring& line) {
    unistring text = line;
    const size_t colon = text.find(u':');
    // A ":" after a folder separator belongs to a name, and one in first
    // place has no type before it.
    if (colon != unistring::npos && colon > 0 && text.substr(0, colon).find(u'/') == unistring::npos) {
        // The type is folded to one case and written back into the text, so "FILE:Orders" is
        // parsed just as "file:Orders" is. The resource texts are compared unfolded, colon
        // included, and so must themselves be in folded form to match.
        const unistring type = Quarn::FoldCase(text.substr(0, colon));
        text.replace(0, colon, type);
        bool allowed = false;
        for (int32_t id = kFirstPathTypeText; !allowed && id <= kLastPathTypeText; ++id)
            allowed = XGetResString(329, id) == type + u":";
        if (!allowed) return false;
    }
    Quarn::UniversalPath path;
    if (!path.SetUserEntryFormat(text) || path.IsEmpty()) return false;
    // A trailing "/" names a folder whatever is on the disk, so it is refused before the file
    // system is asked.
    if (!text.empty() && text.back() == u'/') return false;
    if (path.IsLocal()) {
        // The overload taking an error code does not throw; when the path cannot be examined it
        // answers false, and the line is accepted. Relative paths are not looked up at all,
        // because the lookup would go by the process's current folder.
        std::error_code ignored;
        const std::filesystem::path local(path.GetPlatformFormat());
        if (local.is_absolute() && std::filesystem::is_directory(local, ignored)) return false;
    }
    return true;
}

// Joins with bare CR, the form SetItemText expects; SaveToReference also uses it to compare two
// path lists as single texts.
unistring JoinedPaths(const std::vector<unistring>& paths) {
    unistring text;
    for (const unistring& path : paths)
        text += (text.empty() ? u"" : u"\r") + path;
    return text;
}

} // namespace

// Finds the first line that is not a valid path and gives its place as offsets into the text
// exactly as passed, so they can serve as a selection in the edit field. In "file:a\r\nxyz:b", if
// "xyz:" is not one of the type texts, the first line ends at 6, the LF at 7 is skipped, and the
// result is start 8, end 13. Blank lines are passed over, and start and end stay untouched when
// the result is false.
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

// The panels.

DBError CEditDataSourceBaseView::SaveToReference(DBFileRef&, int& focusItem) {
    // Without an override nothing is saved and an error comes back. A focusItem of -1 says that no
    // item was singled out, so OnOK puts the focus on the name.
    focusItem = -1;
    return DBError(-1);
}

// Windows edit fields break lines only at CR LF, while the stored texts use a bare CR, so an LF is
// added after each CR; GetItemText takes it out again. Breaks must therefore arrive as bare CR.
void CEditDataSourceBaseView::SetItemText(int item, const unistring& text, bool selectAll) {
    unistring shown;
    for (const char16_t c : text) {
        shown.push_back(c);
        if (c == u'\r') shown.push_back(u'\n');
    }
    mEditor.SetCtlText(item, shown);
    if (selectAll)
        if (CWnd* edit = mEditor.GetDlgItem(item)) edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(shown.size()));
}

// Turns each CR LF of the field back into one CR, so "a\r\nb" is returned as "a\rb". Offsets in
// this result differ from those in the field; code that selects text must work on GetCtlText
// instead.
unistring CEditDataSourceBaseView::GetItemText(int item, bool trim) const {
    const unistring shown = mEditor.GetCtlText(item);
    unistring text;
    for (size_t i = 0; i < shown.size(); ++i) {
        text.push_back(shown[i]);
        if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') ++i;
    }
    return trim ? Trimmed(text) : text;
}

// Items that the dialog does not have are skipped quietly here and in the two methods below, where
// a missing check box counts as unchecked.
void CEditDataSourceBaseView::EnableItem(int item, bool enable) {
    if (mEditor.GetDlgItem(item)) mEditor.EnableCtl(item, enable);
}

void CEditDataSourceBaseView::FocusItem(int item) {
    if (mEditor.GetDlgItem(item)) mEditor.SetCtlFocus(item);
}

bool CEditDataSourceBaseView::IsItemChecked(int item) const {
    return mEditor.GetDlgItem(item) && mEditor.IsDlgButtonChecked(item) == BST_CHECKED;
}

void CEditDataSourceBaseView::ShowItems(std::initializer_list<int> items, bool show) {
    for (const int item : items)
        mEditor.ShowCtl(item, show);
}

// The editor's item numbers, as the panels name them.
using DSEdit = CEditDataSourceDialogWin;

// Without a reference, or with one of the ODBC kind, the path list is left as it is.
void CEDS_OrvelTypeSubView::LoadFromReference(const DBFileRef* ref) {
    if (!ref || ref->IsODBC()) return;
    SetItemText(DSEdit::kPaths, JoinedPaths(ref->GetPaths()), true);
}

void CEDS_OrvelTypeSubView::Show(bool show) {
    ShowItems({DSEdit::kPathsLabel, DSEdit::kAddFile, DSEdit::kPaths}, show);
}

// Spaces and line breaks alone must count as nothing entered. UpdateOK trims only spaces and tabs,
// so a text of "\r\n" would pass there; asking PathLines for real lines first turns it into an
// empty text.
bool CEDS_OrvelTypeSubView::GetRequiredText(unistring& text) const {
    text = PathLines(mEditor.GetCtlText(DSEdit::kPaths)).empty() ? unistring() : GetItemText(DSEdit::kPaths, true);
    return true;
}

// The result says whether the command was used up; on false the editor hands it to the base
// dialog.
bool CEDS_OrvelTypeSubView::OnCommand(int item, UINT code) {
    if (item == DSEdit::kPaths && code == EN_CHANGE) {
        mEditor.UpdateOK();
        return true;
    }
    if (item == DSEdit::kAddFile && code == BN_CLICKED) {
        AddFile();
        return true;
    }
    return false;
}

void CEDS_OrvelTypeSubView::AddFile() {
    // One database file of the program; nothing changes when none is chosen.
    constexpr uint32_t kOneDatabaseFile = 0x84;
    Quarn::UniversalPath path;
    Quarn::QuadChar type = Quarn::OVTranslationData::FTOVPro;
    bool isNewFile = false;
    if (!ChooseFileToOpen(path, type, isNewFile, kOneDatabaseFile, 0, {}) || path.IsEmpty()) return;
    unistring entry = path.GetUserEntryFormat();
    // The suggestion is taken from the chosen path before the entry is shortened below, and is
    // used only if the name field is still blank.
    unistring suggestion = path.GetBaseName();
    // A file beside this one is named by its name alone, so that the two
    // can move together; the program's own extension is left out.
    const Quarn::UniversalPath& own = mEditor.GetCatalog().GetFile().GetPath();
    if (path.IsLocal() && !own.IsEmpty() && path.GetParent() == own.GetParent()) {
        unistring name = path.GetName();
        unistring extension = Quarn::KTEngine::GetDefaultExtension();
        if (!extension.empty() && extension[0] != u'.') extension = u"." + extension;
        // The size test is strict so that a file named by the extension alone keeps its name
        // instead of becoming empty. Case is ignored in the comparison, and resize cuts just the
        // matched ending.
        if (!extension.empty() && name.size() > extension.size() &&
            Quarn::FoldCase(name.substr(name.size() - extension.size())) == Quarn::FoldCase(extension))
            name.resize(name.size() - extension.size());
        entry = u"file:" + name;
    }
    unistring text = Trimmed(mEditor.GetCtlText(DSEdit::kPaths));
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    // The new entry begins after the old text and the CR LF put between them. With "file:a" in the
    // field (6 characters) and "file:b" added, start is 8 and the selection runs from 8 to 14,
    // covering just the new line.
    const size_t start = text.empty() ? 0 : text.size() + 2;
    if (!text.empty()) text += u"\r\n";
    text += entry;
    mEditor.SetCtlText(DSEdit::kPaths, text);
    if (CWnd* paths = mEditor.GetDlgItem(DSEdit::kPaths))
        paths->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(text.size()));
    mEditor.SuggestName(suggestion);
    // SuggestName moves the focus to the name field when it fills it in, so the focus is brought
    // back to the path list after it.
    FocusItem(DSEdit::kPaths);
    mEditor.UpdateOK();
}

// Checks the path list and stores it in the reference; on a bad line it selects that line and
// returns an error without calling SetPaths. The text is cut to the length limit first, so the
// lines checked are the ones stored.
DBError CEDS_OrvelTypeSubView::SaveToReference(DBFileRef& ref, int& focusItem) {
    focusItem = -1;
    const unistring text = mEditor.GetCtlText(DSEdit::kPaths).substr(0, DSEdit::kMaxPathsLength);
    // The lines are taken from the field's raw text, not from GetItemText, because FindBadPathLine
    // below needs offsets that match the control.
    const std::vector<unistring> paths = PathLines(text);
    // What was stored already was checked when it was stored.
    if (!ref.IsODBC() && JoinedPaths(paths) == JoinedPaths(ref.GetPaths())) return DBError();
    // When SetPaths refuses a list whose lines each passed, the same error is reported, but there
    // is no single line to select.
    size_t start = 0;
    size_t end = 0;
    DBError error;
    if (DSEdit::FindBadPathLine(text, start, end)) {
        if (CWnd* edit = mEditor.GetDlgItem(DSEdit::kPaths))
            edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
        error = DBError(DSEdit::kInvalidPathError);
    } else if (ref.SetPaths(paths).IsError()) {
        error = DBError(DSEdit::kInvalidPathError);
    }
    if (error.IsError()) {
        // Naming the item tells OnOK to leave the focus here instead of moving it to the name.
        focusItem = DSEdit::kPaths;
        FocusItem(DSEdit::kPaths);
    }
    return error;
}

namespace {

// The password field checks the calculation the user typed; a stored one,
// shown as a placeholder, was checked when it was stored.
class PasswordCalcValidationEdit : public COVCalculationEditCtl {
public:
    // Keeps only a reference to the panel, which must stay alive as long as this control can be
    // asked to validate.
    explicit PasswordCalcValidationEdit(const CEDS_ODBCTypeSubView& panel) : mPanel(panel) {}
    // With no typing since loading, the field may hold the placeholder text, which is not a
    // formula and would fail the base class's check.
    bool Validate() override { return !mPanel.IsPasswordTyped() || COVCalculationEditCtl::Validate(); }

private:
    const CEDS_ODBCTypeSubView& mPanel;
};

// The calculations of a sign-in belong to no table: fields are named with
// their occurrence, as the Specify... dialog writes them.
constexpr int32_t kSignInCalcKind = 1;

} // namespace

// Ties the user and password fields to their Specify... buttons. The dialog's controls must exist
// already, so the editor builds its panels after the base OnInitDialog.
CEDS_ODBCTypeSubView::CEDS_ODBCTypeSubView(CEditDataSourceDialogWin& editor) : CEditDataSourceBaseView(editor) {
    const Quarn::KTSerialKey<9> noTable(Quarn::KUnknown);
    AttachCalculationEditCtl(mEditor, DSEdit::kUser, mEditor.GetFileUser(), noTable, kSignInCalcKind,
                             DSEdit::kSpecifyUser, DSEdit::kMaxPathsLength, false, false, 0);
    // The password control is set up by hand, with the same settings as the user field, because it
    // needs its own class for Validate.
    if (!mEditor.GetDlgItem(DSEdit::kPassword)) return;
    auto password = std::make_unique<PasswordCalcValidationEdit>(*this);
    password->SetCalculation(mEditor.GetFileUser(), noTable, kSignInCalcKind, DSEdit::kSpecifyPassword, false, false,
                             0);
    password->SetTextLimit(DSEdit::kMaxPathsLength);
    mEditor.AddCtlDynamic(DSEdit::kPassword, std::move(password));
}

// Fills the fields from the reference, or with defaults when it is null. The connection fields are
// filled for a source of files too, so a DSN stored earlier is there if the type is switched to
// ODBC.
void CEDS_ODBCTypeSubView::LoadFromReference(const DBFileRef* ref) {
    DBFileRef::Authentication mode = DBFileRef::kAskUser;
    // Setting the password text can raise EN_CHANGE, which OnCommand would take for typing; the
    // placeholder would then be saved as the calculation. The flag must be up before the first
    // field is set and down only after the last.
    mLoading = true;
    mStoredPassword.clear();
    mPasswordTyped = false;
    if (ref) {
        SetItemText(DSEdit::kDsn, ref->GetDataSourceName(), false);
        // The editor sets the stored name before loading its panels, so this takes effect only
        // where that name is blank.
        if (ref->IsODBC()) mEditor.SuggestName(ref->GetDataSourceName());
        SetItemText(DSEdit::kUser, ref->GetUserNameW(), false);
        // The password calculation stays out of sight: the field shows a
        // placeholder, and OK keeps the calculation unless the user types.
        mStoredPassword = ref->GetPasswordCalculation();
        SetItemText(DSEdit::kPassword, mStoredPassword.empty() ? unistring() : XGetResString(329, kStoredPasswordCalcText),
                    false);
        SetItemText(DSEdit::kService, ref->GetServiceName().substr(0, DSEdit::kMaxPathsLength), false);
        mode = ref->GetAuthentication();
    }
    // A new data source, and one that never had a DSN, shows the defaults.
    const DBFileRef::OdbcFilter filter =
        ref && !ref->GetDataSourceName().empty() ? ref->GetOdbcFilterProperties() : DBFileRef::OdbcFilter{};
    SetItemText(DSEdit::kCatalog, filter.catalog.substr(0, DSEdit::kMaxPathsLength), false);
    SetItemText(DSEdit::kSchema, filter.schema.substr(0, DSEdit::kMaxPathsLength), false);
    SetItemText(DSEdit::kTableName, filter.tables.substr(0, DSEdit::kMaxPathsLength), false);
    mEditor.CheckDlgButton(DSEdit::kPlainTables, filter.plainTables ? BST_CHECKED : BST_UNCHECKED);
    mEditor.CheckDlgButton(DSEdit::kViews, filter.views ? BST_CHECKED : BST_UNCHECKED);
    mEditor.CheckDlgButton(DSEdit::kSystemTables, filter.systemTables ? BST_CHECKED : BST_UNCHECKED);
    mLoading = false;
    // The three radio items are cleared first and one is set after, so exactly one is checked. A
    // mode that is neither stored user nor system sign-in ends up as asking the user.
    for (const int radio : {DSEdit::kAskUser, DSEdit::kStoredUser, DSEdit::kSystemSignIn})
        mEditor.CheckDlgButton(radio, BST_UNCHECKED);
    mEditor.CheckDlgButton(mode == DBFileRef::kStoredUser     ? DSEdit::kStoredUser
                           : mode == DBFileRef::kSystemSignIn ? DSEdit::kSystemSignIn
                                                              : DSEdit::kAskUser,
                           BST_CHECKED);
}

void CEDS_ODBCTypeSubView::Show(bool show) {
    ShowItems({DSEdit::kDsnLabel, DSEdit::kDsn, DSEdit::kSpecifyDsn, DSEdit::kAskUser, DSEdit::kStoredUser,
               DSEdit::kSystemSignIn, DSEdit::kUserLabel, DSEdit::kUser, DSEdit::kSpecifyUser,
               DSEdit::kPasswordLabel, DSEdit::kPassword, DSEdit::kSpecifyPassword, DSEdit::kServiceLabel,
               DSEdit::kService,
               DSEdit::kTablesLabel, DSEdit::kCatalogLabel, DSEdit::kCatalog, DSEdit::kSchemaLabel, DSEdit::kSchema,
               DSEdit::kTableNameLabel, DSEdit::kTableName, DSEdit::kKindsLabel, DSEdit::kPlainTables, DSEdit::kViews,
               DSEdit::kSystemTables},
              show);
    // Showing the panel also settles which sign-in fields are enabled, since loading sets only the
    // radio items.
    if (show) EnableForSignIn();
}

// Only the DSN must be filled in before OK is enabled; user, password and filter may stay blank.
bool CEDS_ODBCTypeSubView::GetRequiredText(unistring& text) const {
    text = GetItemText(DSEdit::kDsn, true);
    return true;
}

// Reads the choice back from the radio items; with none checked it falls back to asking the user.
DBFileRef::Authentication CEDS_ODBCTypeSubView::ChosenSignIn() const {
    if (IsItemChecked(DSEdit::kStoredUser)) return DBFileRef::kStoredUser;
    if (IsItemChecked(DSEdit::kSystemSignIn)) return DBFileRef::kSystemSignIn;
    return DBFileRef::kAskUser;
}

// Matches the fields to the checked radio item, so it must run after the item is checked. User and
// password belong to the stored user, and the service name to the system sign-in; text in a
// disabled field stays there, but SaveToReference does not store it.
void CEDS_ODBCTypeSubView::EnableForSignIn() {
    const bool storedUser = ChosenSignIn() == DBFileRef::kStoredUser;
    EnableItem(DSEdit::kUser, storedUser);
    EnableItem(DSEdit::kPassword, storedUser);
    // The calculation dialog needs the file the data source belongs to.
    const bool canSpecify = storedUser && dynamic_cast<Quarn::OVFileUser*>(mEditor.GetFileUser()) != nullptr;
    EnableItem(DSEdit::kSpecifyUser, canSpecify);
    EnableItem(DSEdit::kSpecifyPassword, canSpecify);
    EnableItem(DSEdit::kService, ChosenSignIn() == DBFileRef::kSystemSignIn);
}

// Keeps the placeholder from being taken for a formula. If "$$PW" is stored and the field was not
// touched, the result is "$$PW"; if the user emptied the field, the typed flag is set and the
// result is empty, which removes the stored calculation.
unistring CEDS_ODBCTypeSubView::GetPasswordCalculation() const {
    return mPasswordTyped ? GetItemText(DSEdit::kPassword, true) : mStoredPassword;
}

// Opens the calculation dialog on a field's formula and puts the result back. For the password it
// starts from the real calculation, not from the placeholder on show. After a cancel the focus
// returns to the button, and after a change it goes to the field.
void CEDS_ODBCTypeSubView::SpecifyCalculation(int field, int button) {
    auto* file = dynamic_cast<Quarn::OVFileUser*>(mEditor.GetFileUser());
    if (!file) return;
    unistring formula = field == DSEdit::kPassword ? GetPasswordCalculation() : GetItemText(field, true);
    // The model has no table, in keeping with the fields themselves, and reaches its file through
    // the reference checked above.
    SpecifyCalcModel model(*file, formula, 1, Quarn::KTSerialKey<9>(Quarn::KUnknown), nullptr, false);
    // While the calculation dialog is up, the fields check nothing.
    mEditor.SuspendValidation();
    const bool changed = EditCalculationFormula(formula, &model);
    mEditor.ResumeValidation();
    if (!changed) {
        FocusItem(button);
        return;
    }
    // The field now shows a real formula, so it must be read from the field from here on; the flag
    // is set directly and does not depend on a change notice arriving.
    if (field == DSEdit::kPassword) mPasswordTyped = true;
    SetItemText(field, formula, true);
    FocusItem(field);
}

bool CEDS_ODBCTypeSubView::OnCommand(int item, UINT code) {
    if (item == DSEdit::kDsn && code == EN_CHANGE) {
        mEditor.UpdateOK();
        return true;
    }
    if (item == DSEdit::kPassword && code == EN_CHANGE) {
        // A password change does not call UpdateOK, because the password is not among the required
        // texts.
        if (!mLoading) mPasswordTyped = true;
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (item) {
    case DSEdit::kSpecifyUser:
        SpecifyCalculation(DSEdit::kUser, DSEdit::kSpecifyUser);
        return true;
    case DSEdit::kSpecifyPassword:
        SpecifyCalculation(DSEdit::kPassword, DSEdit::kSpecifyPassword);
        return true;
    case DSEdit::kAskUser:
    case DSEdit::kStoredUser:
    case DSEdit::kSystemSignIn:
        // The checks are set in code, so exactly the clicked item is on before EnableForSignIn
        // reads them.
        for (const int radio : {DSEdit::kAskUser, DSEdit::kStoredUser, DSEdit::kSystemSignIn})
            mEditor.CheckDlgButton(radio, radio == item ? BST_CHECKED : BST_UNCHECKED);
        EnableForSignIn();
        return true;
    case DSEdit::kSpecifyDsn: {
        Quarn::OVSimpleODBC connection;
        // The chooser starts from the DSN now in the field, and the same variable is read again
        // after OK; on Cancel it is dropped and the field keeps its text.
        unistring dataSource = GetItemText(DSEdit::kDsn, true);
        XSelectDsnDialog chooser(connection, dataSource, true, nullptr, true);
        if (chooser.DoModal() == IDOK) {
            SetItemText(DSEdit::kDsn, dataSource, false);
            mEditor.SuggestName(dataSource);
            mEditor.UpdateOK();
        }
        return true;
    }
    default:
        return false;
    }
}

// Writes the panel into the reference one property at a time. Once a step fails, the later ones
// are skipped, and the first error is returned with what was set so far left in the reference;
// OnOK then aborts it.
DBError CEDS_ODBCTypeSubView::SaveToReference(DBFileRef& ref, int& focusItem) {
    focusItem = -1;
    const DBFileRef::Authentication mode = ChosenSignIn();
    DBError error = ref.SetDataSourceName(GetItemText(DSEdit::kDsn, true));
    if (!error.IsError()) error = ref.SetAuthentication(mode);
    // What the other ways of signing in do not use is stored empty. A
    // password is never kept in the file: its calculation may only name a
    // field or a variable, never spell the password out.
    if (!error.IsError())
        error = ref.SetUserName(mode == DBFileRef::kStoredUser ? GetItemText(DSEdit::kUser, true) : unistring());
    if (!error.IsError()) {
        // The empty text of the other sign-in modes goes through the same test below as a typed
        // calculation.
        const unistring password = mode == DBFileRef::kStoredUser ? GetPasswordCalculation() : unistring();
        if (!DBFileRef::NamesFieldOrVariable(password)) {
            focusItem = DSEdit::kPassword;
            FocusItem(DSEdit::kPassword);
            // The message has to be set before the error is returned, since the alert number used
            // here takes its text from its caller and is reported only later, in OnOK.
            SetAlertMessage(329, kPasswordCalcRefusedText);
            return DBError(kDataSourceCallerMessage);
        }
        error = ref.SetPasswordCalculation(password);
    }
    if (!error.IsError())
        error = ref.SetServiceName(mode == DBFileRef::kSystemSignIn
                                       ? GetItemText(DSEdit::kService, true).substr(0, DSEdit::kMaxPathsLength)
                                       : unistring());
    if (!error.IsError()) {
        DBFileRef::OdbcFilter filter;
        filter.catalog = GetItemText(DSEdit::kCatalog, true).substr(0, DSEdit::kMaxPathsLength);
        filter.schema = GetItemText(DSEdit::kSchema, true).substr(0, DSEdit::kMaxPathsLength);
        filter.tables = GetItemText(DSEdit::kTableName, true).substr(0, DSEdit::kMaxPathsLength);
        filter.plainTables = IsItemChecked(DSEdit::kPlainTables);
        filter.views = IsItemChecked(DSEdit::kViews);
        filter.systemTables = IsItemChecked(DSEdit::kSystemTables);
        // Derived from the three boxes: with only views checked it is true, with none checked it
        // is false. A new kind of table needs its flag added here too.
        filter.anyKind = filter.plainTables || filter.views || filter.systemTables;
        error = ref.SetOdbcFilterProperties(filter);
        // A pattern holding a line break cannot be kept; the user sees where.
        if (error.IsError()) {
            focusItem = DSEdit::kCatalog;
            FocusItem(DSEdit::kCatalog);
        }
    }
    return error;
}

// The editor.

CEditDataSourceDialogWin::CEditDataSourceDialogWin(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key,
                                                   Quarn::DBFileUser* file)
    : ModalDialogWin(kTemplate), mCatalog(catalog), mKey(key), mFile(file) {}

// Covers an end without OK or Cancel: a reference still open is aborted, so its edit does not
// outlive the dialog.
CEditDataSourceDialogWin::~CEditDataSourceDialogWin() {
    if (mRef && mRef->IsOpen()) mRef->Abort();
}

// Builds both panels, loads them from the same reference and shows the one for its kind. The base
// call comes first because the panels look up controls in their constructors.
BOOL CEditDataSourceDialogWin::OnInitDialog() {
    const BOOL result = ModalDialogWin::OnInitDialog();
    mFilesPanel = std::make_unique<CEDS_OrvelTypeSubView>(*this);
    mODBCPanel = std::make_unique<CEDS_ODBCTypeSubView>(*this);
    // Loading can raise change notices that call UpdateOK; with no current panel that only
    // disables OK, until ShowPanel picks a panel and decides anew.
    mCurrent = nullptr;
    // A new data source starts as one of files.
    DBFileRef::Kind kind = DBFileRef::kFiles;
    if (!(mKey == Quarn::KUnknown)) {
        // The data source stays open for the edit until OK or Cancel; one
        // that cannot be opened (deleted meanwhile, say) is edited by nobody.
        mRef = std::make_unique<DBFileRef>(mCatalog, mKey);
        // On failure mRef is cleared so that it never holds a reference that did not open; its
        // presence is also how OnOK tells an edit from a new source.
        if (DBError error = mRef->Open(); error.IsError()) {
            mRef.reset();
            ReportError(error);
            EndDialog(IDCANCEL);
            return result;
        }
        const DBFileRef& ref = *mRef;
        kind = ref.GetKind();
        SetCtlText(kName, ref.GetName().substr(0, kMaxNameLength));
        mFilesPanel->LoadFromReference(&ref);
        mODBCPanel->LoadFromReference(&ref);
    } else {
        mFilesPanel->LoadFromReference(nullptr);
        mODBCPanel->LoadFromReference(nullptr);
    }
    CheckDlgButton(kFilesType, kind == DBFileRef::kFiles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kODBCType, kind == DBFileRef::kODBC ? BST_CHECKED : BST_UNCHECKED);
    ShowPanel();
    SetCtlFocus(kName);
    return result;
}

// Turns a layout with the two panels one below the other into one where they share the same place,
// and puts the Specify... buttons beside their fields. It works in steps: measure on the given
// places, shift the items, then place the buttons, stretch the path list and shorten the dialog.
void CEditDataSourceDialogWin::ArrangeLayout(XDialogLayout& layout) const {
    // A hidden item counts as missing, so the steps below work only with items that take up room.
    const auto find = [&](int id) -> XDialogItemPlace* {
        auto found = std::ranges::find(layout.items, uint32_t(id), &XDialogItemPlace::id);
        return found == layout.items.end() || !found->visible ? nullptr : &*found;
    };
    const XDialogItemPlace* filesFirst = find(kPathsLabel);
    const XDialogItemPlace* odbcFirst = find(kDsnLabel);
    const XDialogItemPlace* dsn = find(kDsn);
    XDialogItemPlace* paths = find(kPaths);
    const XDialogItemPlace* odbcLast = find(kSystemTables);
    // Without these items, or when the ODBC panel does not stand below the files panel, the layout
    // is left unchanged.
    if (!filesFirst || !odbcFirst || !dsn || !paths || !odbcLast || odbcFirst->rect.top <= filesFirst->rect.top)
        return;
    // The panel's first row: its label and its field, whichever stands higher.
    const int odbcTop = std::min(odbcFirst->rect.top, dsn->rect.top);
    // The ODBC panel moves up into the files' panel's place.
    const int panelShift = odbcTop - filesFirst->rect.top;
    // A Specify... moved to the end of its field's row frees the row it
    // stood on: what stood below it moves up by that row.
    struct FreedRow {
        // Top of the button before any shift; only items strictly below it move up by this row.
        int top;
        int height;
    };
    std::vector<FreedRow> freed;
    std::vector<std::pair<XDialogItemPlace*, XDialogItemPlace*>> besides;
    for (const auto& [fieldId, buttonId] : {std::pair{kDsn, kSpecifyDsn}, std::pair{kUser, kSpecifyUser},
                                            std::pair{kPassword, kSpecifyPassword}}) {
        XDialogItemPlace* field = find(fieldId);
        XDialogItemPlace* button = find(buttonId);
        // A button that starts above the bottom of its field is already beside it and frees no
        // row.
        if (!field || !button || button->rect.top < field->rect.bottom()) continue;
        // The freed height runs from the field's bottom to the button's bottom, gap included. A
        // field ending at 220 with a button from 226 to 248 frees 28.
        freed.push_back({button->rect.top, button->rect.bottom() - field->rect.bottom()});
        besides.emplace_back(field, button);
    }
    // Shifts are measured from the places the layout gave.
    const auto shiftOf = [&](const XDialogRect& given) {
        // With the figures above, an item at 260 moves up by 98 for the panel and 28 for the row,
        // to 134, while an item above odbcTop stays where it is.
        int shift = given.top >= odbcTop ? panelShift : 0;
        for (const FreedRow& row : freed)
            if (given.top > row.top) shift += row.height;
        return shift;
    };
    std::vector<int> shifts;
    for (const XDialogItemPlace& place : layout.items)
        shifts.push_back(place.visible ? shiftOf(place.rect) : 0);
    for (size_t i = 0; i < layout.items.size(); ++i)
        layout.items[i].rect.top -= shifts[i];
    for (auto& [field, button] : besides) {
        // The field has been shifted by now, so the button is placed from its new position:
        // centered on the row and ending where the field ended. The field then gives up the
        // button's width and the gap; the left edge has to be set before that, as it is measured
        // from the field's old right edge.
        button->rect.top = field->rect.top + (field->rect.height - button->rect.height) / 2;
        button->rect.left = field->rect.right() - button->rect.width;
        field->rect.width -= button->rect.width + XDialogMetrics::kColumnGap;
    }
    // The path list takes the whole height of the panel's place.
    paths->rect.height = std::max(paths->rect.height, odbcLast->rect.bottom() - paths->rect.top);
    // What stands below both panels moved up by the panel shift and every freed row, so the dialog
    // loses the same height: 98 and three rows of 28 make 182.
    int total = panelShift;
    for (const FreedRow& row : freed)
        total += row.height;
    layout.height -= total;
}

// The 2 stands for neither type checked and must differ from both kinds; ShowPanel turns it into
// no panel, which keeps OK disabled.
int CEditDataSourceDialogWin::ChosenType() const {
    if (IsDlgButtonChecked(kFilesType) == BST_CHECKED) return DBFileRef::kFiles;
    if (IsDlgButtonChecked(kODBCType) == BST_CHECKED) return DBFileRef::kODBC;
    return 2;
}

void CEditDataSourceDialogWin::ShowPanel() {
    // What was typed into either panel stays while the type changes; OK
    // saves the chosen type's only.
    const int type = ChosenType();
    mCurrent = type == DBFileRef::kFiles ? mFilesPanel.get() : type == DBFileRef::kODBC ? mODBCPanel.get() : nullptr;
    // The other panel is hidden before the current one is shown, because ArrangeLayout gives both
    // the same place in the dialog.
    for (CEditDataSourceBaseView* panel : {mFilesPanel.get(), mODBCPanel.get()})
        if (panel && panel != mCurrent) panel->Show(false);
    if (mCurrent) mCurrent->Show(true);
    UpdateOK();
}

// OK needs a current panel, a name that is not blank and, if the panel reports a required text,
// that text not blank either. It must be called after each change to one of these, as nothing else
// sets the button.
void CEditDataSourceDialogWin::UpdateOK() {
    bool ok = mCurrent && !Trimmed(GetCtlText(kName)).empty();
    unistring required;
    if (ok && mCurrent->GetRequiredText(required)) ok = !Trimmed(required).empty();
    EnableCtl(IDOK, ok);
}

void CEditDataSourceDialogWin::SuggestName(const unistring& name) {
    // A name typed already is never replaced; a suggestion in use is made unique.
    if (!Trimmed(GetCtlText(kName)).empty() || Trimmed(name).empty()) return;
    // The name is cut before it is checked, so the check sees what would be stored. The key is
    // passed along so that the source being edited can be told from the others.
    unistring unique = Trimmed(name).substr(0, kMaxNameLength);
    if (mCatalog.CheckName(unique, mKey).IsError()) unique = mCatalog.MakeUniqueName(unique, mKey, kMaxNameLength);
    SetCtlText(kName, unique);
    SetCtlFocus(kName);
    UpdateOK();
}

// The editor handles the name and the type itself; other commands go first to the panel on show
// and then to the base dialog, which also receives OK and Cancel.
BOOL CEditDataSourceDialogWin::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && id == kName) {
        UpdateOK();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kFilesType || id == kODBCType)) {
        // Both radio items are set before ShowPanel, which reads the chosen type back from them.
        CheckDlgButton(id, BST_CHECKED);
        CheckDlgButton(id == kFilesType ? kODBCType : kFilesType, BST_UNCHECKED);
        ShowPanel();
        return TRUE;
    }
    if (mCurrent && mCurrent->OnCommand(id, code)) return TRUE;
    return ModalDialogWin::OnCommand(wParam, lParam);
}

// Creates or updates the reference in a fixed order: name, panel fields, kind, commit. The dialog
// closes only if every step worked; otherwise it stays up with what was typed.
void CEditDataSourceDialogWin::OnOK() {
    const unistring name = Trimmed(GetCtlText(kName)).substr(0, kMaxNameLength);
    if (name.empty() || !mCurrent) return;
    const int type = mCurrent->GetSourceType();
    const bool isNew = !mRef;
    // The local reference is used only for a new source; an existing one goes through mRef, which
    // the dialog has held since it opened.
    DBFileRef made(mCatalog, Quarn::KTSerialKey<9>(Quarn::KUnknown));
    DBFileRef& ref = isNew ? made : *mRef;
    DBError error = isNew ? ref.Create(name) : ref.Open();
    // SetName is called only for a real change, so saving under the same name skips it.
    if (!error.IsError() && !isNew && ref.GetName() != name) error = ref.SetName(name);
    int focusItem = -1;
    // The panel reads the kind the reference had, so the kind changes after it.
    if (!error.IsError()) error = mCurrent->SaveToReference(ref, focusItem);
    if (!error.IsError()) error = ref.SetKind(static_cast<DBFileRef::Kind>(type));
    if (!error.IsError()) error = ref.Commit();
    if (error.IsError()) {
        // What was set is dropped; the next OK sets it all again. The data
        // source edited stays open for it.
        ref.Abort();
        if (!isNew) (void)ref.Open();
        // A panel that named an item has focused it already; errors from the name, the kind or the
        // commit leave -1 and lead to the name field.
        if (focusItem < 0) SetCtlFocus(kName);
        ReportError(error);
        return;
    }
    // For a new source the key becomes known only here; GetKey hands it on after the dialog has
    // closed.
    mKey = ref.GetKey();
    EndDialog(IDOK);
}

void CEditDataSourceDialogWin::OnCancel() {
    if (mRef && mRef->IsOpen()) mRef->Abort();
    ModalDialogWin::OnCancel();
}

CEditDataSourceUIWrapperWin::CEditDataSourceUIWrapperWin(std::unique_ptr<CEditDataSourceDialogWin> window)
    : ModalDialogUIWrapperWin(std::move(window)) {}

// The cast relies on the constructor, which accepts no other kind of window. For a new source the
// key stays KUnknown unless OK succeeded.
Quarn::KTSerialKey<9> CEditDataSourceUIWrapperWin::GetKey() const {
    const auto* editor = static_cast<const CEditDataSourceDialogWin*>(GetWindow());
    return editor ? editor->GetKey() : Quarn::KTSerialKey<9>(Quarn::KUnknown);
}

std::unique_ptr<CEditDataSourceUI> CreateEditDataSourceUI(Quarn::DBFileRefCatalog& catalog,
                                                          const Quarn::KTAbstractKey& key, Quarn::DBFileUser* file) {
    return std::make_unique<CEditDataSourceUIWrapperWin>(std::make_unique<CEditDataSourceDialogWin>(catalog, key, file));
}

// The list.

OVFileReferenceListData::OVFileReferenceListData(Quarn::DBFileRefCatalog& catalog, CWinListCtrl* control)
    : OVCatalogListData(nullptr, control) {
    SetCatalog(&catalog);
}

unistring OVFileReferenceListData::TypeText(const DBFileRef& ref) {
    return XGetResString(329, ref.IsODBC() ? kODBCTypeText : kFilesTypeText);
}

// Gives a label followed by the DSN, or by the paths on one line: "file:a" and "file:b" are shown
// as "file:a; file:b".
unistring OVFileReferenceListData::DetailsText(const DBFileRef& ref) {
    if (ref.IsODBC()) return XGetResString(329, kODBCDetailsText) + ref.GetDataSourceName();
    unistring paths;
    for (const unistring& path : ref.GetPaths())
        paths += (paths.empty() ? u"" : u"; ") + path;
    return XGetResString(329, kFilesDetailsText) + paths;
}

// Builds a reference from the member's catalog and key each time the cell is asked for. The cast
// holds because the constructor sets a DBFileRefCatalog as the list's catalog.
unistring OVFileReferenceListData::GetSubItem1000Text(Quarn::DBCatalogMember& member) const {
    const DBFileRef ref(static_cast<Quarn::DBFileRefCatalog&>(member.GetParentCatalog()), member.GetKey());
    return DetailsText(ref);
}

unistring OVFileReferenceListData::GetSubItemText(Quarn::DBCatalogMember& member, int32_t subItem) const {
    // Only the type column is answered here; the details text comes from GetSubItem1000Text.
    if (subItem != kTypeSubItem) return {};
    const DBFileRef ref(static_cast<Quarn::DBFileRefCatalog&>(member.GetParentCatalog()), member.GetKey());
    return TypeText(ref);
}

// The behaviour.

void OVDefineFileReferenceBehavior::InitListCtrl(CWinListCtrl& control) const {
    // The name and the type keep their widths; the details fill the rest.
    control.SetColumnWidths({120, 120, 0});
    // Widths, sub-items and titles are matched by position: a column added to one list must be
    // added at the same place in the other two.
    control.SetColumnSubItems({OVFileReferenceListData::kNameSubItem, OVFileReferenceListData::kTypeSubItem,
                               OVFileReferenceListData::kDetailsSubItem});
    control.SetColumnTitles({XGetResString(329, kSourceNameColumnTitle), XGetResString(329, kSourceTypeColumnTitle),
                             XGetResString(329, kSourceDetailsColumnTitle)});
    control.SetDragEnabled(true);
}

std::unique_ptr<DBFileRef> OVDefineFileReferenceBehavior::CreateMember(const Quarn::KTAbstractKey& key) const {
    return std::make_unique<DBFileRef>(mCatalog, key);
}

// The caller's key is written only after OK, so on false it must not be used.
bool OVDefineFileReferenceBehavior::EditNewMember(Quarn::KTSerialKey<9>& made) const {
    const std::unique_ptr<CEditDataSourceUI> editor = CreateEditDataSourceUI(mCatalog, Quarn::KUnknown, mFile);
    if (editor->DoModal() != IDOK) return false;
    made = editor->GetKey();
    return true;
}

bool OVDefineFileReferenceBehavior::EditMember(const Quarn::KTAbstractKey& key) const {
    // A data source the catalog will not open for an edit is reported, and
    // no editor opens on it.
    if (DBError error = CreateMember(key)->Open(); error.IsError()) {
        ReportError(error);
        return false;
    }
    // The reference tried above was a temporary and is gone by now; the editor makes and opens its
    // own on the same key.
    return CreateEditDataSourceUI(mCatalog, key, mFile)->DoModal() == IDOK;
}

// The manage dialog.

CManageDataSourcesDlog::CManageDataSourcesDlog(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& selected,
                                               Quarn::DBFileUser* file)
    : DialogWin(kTemplate), mCatalog(catalog), mSelected(selected), mBehavior(catalog, file) {}

// One row as text, its columns parted by tabs in the order of the list: name, type, details.
unistring CManageDataSourcesDlog::RowText(Quarn::DBFileRefCatalog& catalog, const Quarn::KTAbstractKey& key) {
    DBFileRef ref(catalog, key);
    return ref.GetName() + u"\t" + OVFileReferenceListData::TypeText(ref) + u"\t" +
           OVFileReferenceListData::DetailsText(ref);
}

std::vector<Quarn::KTSerialKey<9>> CManageDataSourcesDlog::GetRowKeys() const {
    std::vector<Quarn::KTSerialKey<9>> keys;
    // Rows that yield no key are left out, so positions in the result need not match row numbers.
    // Before the list exists the result is empty.
    for (int32_t row = 0; mData && row < mData->GetItemCount(); ++row) {
        Quarn::KTSerialKey<9> key;
        if (mData->GetMemberKey(row, key)) keys.push_back(key);
    }
    return keys;
}

// Reloads the rows and then selects by key, since row numbers may have changed. A key that is not
// in the list leaves nothing selected, and the buttons are updated either way.
void CManageDataSourcesDlog::Fill(const Quarn::KTAbstractKey& select) {
    if (!mData) return;
    mData->Reload();
    mListCtrl->SelectNone();
    if (const int32_t row = mData->FindItemByKey(select); row >= 0) mListCtrl->SelectItem(row);
    UpdateButtons();
}

CManageDataSourcesDlog::~CManageDataSourcesDlog() {
    // mOpened is still true only if neither OK nor Cancel ended the transaction this dialog began.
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
        // If the catalog was open already, the flag stays false: whoever opened it decides whether
        // to keep the changes, and OK and Cancel here neither commit nor revert.
        mOpened = true;
    }
    mData = std::make_unique<OVFileReferenceListData>(mCatalog);
    mListCtrl = std::make_unique<CWinListCtrl>(mData.get());
    if (!AttachListCtrl(*this, kList, *mListCtrl)) {
        EndDialog(IDCANCEL);
        return result;
    }
    mBehavior.InitListCtrl(*mListCtrl);
    // The entries are added in the order of kViewOrders, because the index chosen in the pop-up is
    // used directly as an index into that array.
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
    // The pop-up is set only when it shows something else, and an order that is not in kViewOrders
    // leaves it as it is.
    for (int entry = 0; entry < 3; ++entry)
        if (kViewOrders[entry] == order && GetItemSelection(kViewOrder) != entry) SetItemSelection(kViewOrder, entry);
}

// Records the selection only when it is a single row; none or several give KUnknown.
void CManageDataSourcesDlog::TakeSelected() {
    std::vector<Quarn::KTSerialKey<9>> keys;
    if (mData) mData->GetSelectedKeys(keys);
    mSelected = keys.size() == 1 ? keys.front() : Quarn::KTSerialKey<9>(Quarn::KUnknown);
}

BOOL CManageDataSourcesDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (id == kList) {
        // Any notice from the list may mean a new selection, so the buttons are updated first.
        // Code 2 with one row selected then acts as a press of Edit.
        UpdateButtons();
        if (code == 2 && mListCtrl && mListCtrl->GetSelectedCount() == 1)
            SendMessage(WM_COMMAND, MAKEWPARAM(kEdit, BN_CLICKED), 0);
        return TRUE;
    }
    if (id == kViewOrder) {
        const int entry = GetItemSelection(kViewOrder);
        if (entry >= 0 && entry < 3 && mData) {
            // The selection is noted before sorting, so Fill can find the same source in its new
            // row.
            TakeSelected();
            mData->Sort(kViewOrders[entry], true, 0);
            Fill(mSelected);
        }
        return TRUE;
    }
    if (code == BN_CLICKED && id == kNew) {
        Quarn::KTSerialKey<9> made;
        // The key was filled in by the editor, so the new source ends up selected; after a cancel
        // the list is not reloaded.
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
        // The keys are collected before the first deletion. The loop stops at the first failure,
        // and sources deleted before it stay deleted in the catalog; Fill then shows what is
        // really left, with nothing selected.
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
    // Taken before the dialog ends, so that the selected key remains available once the list is
    // gone.
    TakeSelected();
    if (mOpened) {
        // A failed commit keeps the dialog and its changes.
        if (DBError error = mCatalog.Commit(); error.IsError()) {
            ReportError(error);
            return;
        }
        // Cleared only after a successful commit, which keeps the destructor from reverting.
        mOpened = false;
    }
    EndDialog(IDOK);
}

// Enter counts as OK wherever the focus is inside the dialog, even on the Delete button or in the
// list. Returning TRUE stops the key from also reaching the focused control.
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
    // Reverting drops the additions, edits, deletions and order changes held in the transaction;
    // clearing the flag keeps the destructor from reverting a second time.
    if (mOpened) mCatalog.Revert();
    mOpened = false;
    EndDialog(IDCANCEL);
}

void RunManageDataSources(Quarn::DBFileUser& file) {
    Quarn::DBFile* main = file.GetMainFile();
    // Without a main file there is no catalog to show, and the call does nothing.
    if (!main) return;
    // Declared before the dialog so that it is destroyed after it: the dialog keeps a reference to
    // the catalog, and its destructor may still call Revert.
    Quarn::DBFileRefCatalog catalog(*main);
    CManageDataSourcesDlog dialog(catalog, Quarn::KTSerialKey<9>(Quarn::KUnknown), &file);
    (void)dialog.DoModal();
}
