/*
 * Runs the dialogs that choose an ODBC source, take its sign-in and state its query. A chosen
 * source travels back through a string the chooser holds by reference, and the panel's profile
 * takes it only after OK. The query dialogs work directly on the import's profile: loading copies
 * it into the controls, while saving and the builder write to it at once. The query found at
 * loading is therefore kept, to be put back on cancel or after a failed trial run. A shared base
 * handles query text, and the script step variant adds the switch to a calculation.
 */
#include "exchange/odbc/ODBCDialogs.h"

#include "basekit/SecureClear.h"
#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "ovengine/OVODBCConnProfile.h"
#include "ovengine/OVSimpleODBC.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>

using Quarn::DBError;
using Quarn::unistring;

namespace {

constexpr int kNameColumnTitle = 1268;
constexpr int kDescriptionColumnTitle = 1269;
constexpr int kChooseText = 1304;
constexpr int kOpenText = 1305;
constexpr UINT kSelectionChanged = 1;
constexpr UINT kDoubleClicked = 2;

// Both names are folded before comparing, so "Sales" matches "SALES".
bool SameSourceName(const unistring& a, const unistring& b) {
    return Quarn::FoldCase(a) == Quarn::FoldCase(b);
}

// Works on its own copy, so the caller's string stays whole; text of exactly the given length
// comes back unchanged.
unistring CutToLength(unistring text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// An item's text cut to what it takes, read straight into the string
// returned so that no other copy of a secret is left behind.
unistring SecretItemText(const CDialog& dialog, int id, size_t length) {
    // GetWindowTextW counts the terminating null in its limit, so a length of 255 needs room for
    // 256. The string then shrinks to the count copied, which leaves the null out; a missing item
    // gives an empty string.
    unistring text(length + 1, u'\0');
    const CWnd* item = dialog.GetDlgItem(id);
    const int copied = item ? ::GetWindowTextW(item->m_hWnd, text.data(), static_cast<int>(length + 1)) : 0;
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

} // namespace

// A data source held by a panel or picker.

OVOdbcDataSourceRef::OVOdbcDataSourceRef()
    : mConnection(std::make_unique<Quarn::OVSimpleODBC>()), mProfile(std::make_unique<Quarn::OVODBCConnProfile>()) {}

// Disconnects in the destructor's body, while the connection and profile both still exist; the
// members are destroyed only afterwards.
OVOdbcDataSourceRef::~OVOdbcDataSourceRef() {
    mConnection->Disconnect(true);
}

void OVOdbcDataSourceRef::GetDsn(unistring& dataSource) const {
    dataSource.clear();
    dataSource = mProfile->GetDataSourceName();
}

void OVOdbcDataSourceRef::SelectDsn(DBError& error, Quarn::DBFileUser* file, bool chooseText) {
    // The dialog writes to this local copy, so a cancel has nothing to undo in the profile.
    unistring dataSource = mProfile->GetDataSourceName();
    XSelectDsnDialog dialog(*mConnection, dataSource, chooseText, file, true);
    if (dialog.DoModal() != IDOK) {
        error = DBError(DBError::kUserCancel);
        return;
    }
    mProfile->SetDataSourceName(dataSource);
    mProfile->SetUserName({});
    mProfile->SetPassword({});
    error = DBError();
}

// The data source chooser.

XSelectDsnDialog::XSelectDsnDialog(Quarn::OVSimpleODBC& connection, unistring& dataSource, bool chooseText,
                                   Quarn::DBFileUser* file, bool all)
    : COVDialog(kTemplate), mConnection(connection), mDataSource(dataSource), mChooseText(chooseText), mFile(file),
      mAll(all) {}

BOOL XSelectDsnDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    (void)mConnection;
    // Without a file the note for local files is shown.
    const bool local = !mFile || mFile->IsLocal();
    ShowCtl(kLocalNote, local);
    ShowCtl(kHostedNote, !local);
    SetCtlText(IDOK, XGetResString(329, mChooseText ? kChooseText : kOpenText));
    Quarn::OV_ODBC_DSN sources(mAll);
    int selected = -1;
    // Rows enter mRows and the list in the same order, because a row's number in the list is later
    // used as its index in mRows. With several names equal but for case, the last one is selected.
    for (const Quarn::OVODBCDataSourceEntry& entry : sources.GetEntries()) {
        mRows.emplace_back(entry.GetName(), entry.GetDesp());
        AddItemRow(kList, entry.GetName() + u"\t" + entry.GetDesp());
        if (!mDataSource.empty() && SameSourceName(entry.GetName(), mDataSource))
            selected = static_cast<int>(mRows.size()) - 1;
    }
    if (selected >= 0) SetItemSelection(kList, selected);
    GotoDlgCtrl(kList);
    // Called here so that OK starts out disabled when no entry matched the caller's name.
    UpdateOK();
    return result;
}

void XSelectDsnDialog::UpdateOK() {
    const int row = GetItemSelection(kList);
    EnableCtl(IDOK, row >= 0 && static_cast<size_t>(row) < mRows.size());
}

BOOL XSelectDsnDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kList) {
        UpdateOK();
        // A double click that leaves no row selected must not confirm.
        if (HIWORD(wParam) == kDoubleClicked && GetItemSelection(kList) >= 0) OnOK();
        return TRUE;
    }
    (void)kSelectionChanged;
    return COVDialog::OnCommand(wParam, lParam);
}

void XSelectDsnDialog::OnOK() {
    const int row = GetItemSelection(kList);
    // Nothing chosen: OK is not there to press.
    if (row < 0 || static_cast<size_t>(row) >= mRows.size()) return;
    // Writes through the reference into the caller's string, which must outlive the dialog. This
    // is the only place it changes, so a cancel leaves it as it was.
    mDataSource = mRows[static_cast<size_t>(row)].first;
    mDescription = mRows[static_cast<size_t>(row)].second;
    EndDialog(IDOK);
}

// The sign-in.

XPasswordDialog::XPasswordDialog(const unistring& dataSource, const unistring& user, const unistring& password,
                                 bool rememberMayChange)
    : COVDialog(kTemplate), mDataSource(dataSource), mUser(user), mPassword(password),
      mRemember(!user.empty() || !password.empty()), mRememberMayChange(rememberMayChange) {}

// GetPassword returns a reference to this string, so a caller that needs the password longer must
// copy it before the dialog goes.
XPasswordDialog::~XPasswordDialog() {
    Quarn::SecureClear(mPassword);
}

BOOL XPasswordDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetWindowText(XGetResString(329, 1306).c_str());
    SetCtlText(kPrompt, Quarn::Unicode::ParamText(XGetResString(329, 1307),
                                                  Quarn::Unicode::TruncateGraphemes(mDataSource, kMaxShownNameLength)));
    SetCtlText(kUser, CutToLength(mUser, kMaxUserLength));
    // A password that fits goes to the control without a further copy. One of 300 units is cut to
    // 255 in a named string, so that this copy can be wiped; CutToLength would leave its copies
    // unwiped.
    if (mPassword.size() <= kMaxPasswordLength) {
        SetDlgItemText(kPassword, mPassword);
    } else {
        unistring cut = mPassword.substr(0, kMaxPasswordLength);
        SetDlgItemText(kPassword, cut);
        Quarn::SecureClear(cut);
    }
    ShowCtl(kRemember, true);
    // Starts checked when the dialog was given a user name or a password, unless SetRemember
    // changed that before it opened.
    CheckDlgButton(kRemember, mRemember ? BST_CHECKED : BST_UNCHECKED);
    EnableCtl(kRemember, mRememberMayChange);
    ShowCtl(kHidden, false);
    SetCtlFocus(mUser.empty() ? kUser : kPassword);
    return result;
}

void XPasswordDialog::OnOK() {
    mUser = CutToLength(GetCtlText(kUser), kMaxUserLength);
    // The old password is wiped before the assignment, which may release its buffer and put it out
    // of reach.
    Quarn::SecureClear(mPassword);
    mPassword = SecretItemText(*this, kPassword, kMaxPasswordLength);
    // A box that may not change keeps the choice the dialog was given.
    if (mRememberMayChange) mRemember = IsDlgButtonChecked(kRemember) == BST_CHECKED;
    EndDialog(IDOK);
}

// The query dialogs.

CSpecifyODBCQueryDlogBase::CSpecifyODBCQueryDlogBase(OVImportODBCUI& translator, UINT templateId)
    : COVDialog(templateId), mTranslator(translator) {}

// The profile belongs to the import, not to the dialog, so each write through it takes effect at
// once.
Quarn::OVODBCConnProfile& CSpecifyODBCQueryDlogBase::Profile() const {
    return mTranslator.GetProfile();
}

// Only a cancel touches the error; for any other result it keeps the value the caller passed in.
int CSpecifyODBCQueryDlogBase::RunModal(DBError& error) {
    const int result = DoModal();
    if (result == IDCANCEL) error = DBError(DBError::kUserCancel);
    return result;
}

BOOL CSpecifyODBCQueryDlogBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // Load is virtual and fills controls, so it must follow the base class's initialization; it
    // also sets the mode tested next.
    Load();
    if (mMode == Quarn::OVODBCConnProfile::kQueryText) SetCtlFocus(kQuery);
    return result;
}

void CSpecifyODBCQueryDlogBase::Load() {
    mMode = Profile().GetQueryKind();
    // Kept uncut even when the field shows only its first 30000 units, so that restoring it brings
    // back the whole query.
    mLoadedQuery = Profile().GetQueryForDialog();
    if (mMode == Quarn::OVODBCConnProfile::kQueryText) {
        SetCtlText(kQuery, CutToLength(mLoadedQuery, kMaxQueryLength));
    } else {
        mCalculation = Profile().GetODBCCalcString();
        SetCtlText(kCalcText, mCalculation);
    }
    EnableCtl(kBuilder, mMode == Quarn::OVODBCConnProfile::kQueryText);
}

// Stores a calculation unchecked, but tests query text first with ProhibitedSQL and then with a
// run on the source. Both tests are skipped when the script runtime reports a nonzero step ID.
bool CSpecifyODBCQueryDlogBase::Save() {
    Profile().SetQueryKind(mMode);
    if (mMode == Quarn::OVODBCConnProfile::kQueryCalculated) {
        Profile().SetODBCCalcString(mCalculation);
        return true;
    }
    const unistring text = CutToLength(GetCtlText(kQuery), kMaxQueryLength);
    const ScriptRuntime* runtime = GetScriptRuntime();
    const bool inStep = runtime && runtime->GetStepID() != 0;
    // Anything but one SELECT statement is refused before the source sees it.
    if (!inStep && Quarn::ProhibitedSQL(text)) {
        // Picks the message for refused text: empty text or only spaces, tabs and line breaks,
        // such as " \r\n", reports a missing statement, anything else a prohibited one.
        const bool blank = std::ranges::all_of(text, [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; });
        ReportError(DBError(blank ? Quarn::OVODBCError::kNoStatement : Quarn::OVODBCError::kProhibited));
        return false;
    }
    // The trial run reads the query from the profile, so the text has to be there first; a failure
    // puts the loaded query back.
    Profile().SetQuery(text);
    // The whole query runs once on the source, its result closed unread:
    // a query the source refuses (or that is not one SELECT) keeps the dialog.
    if (!inStep && !mTranslator.OpenQueryBuilder(true, true)) {
        Profile().SetQuery(mLoadedQuery);
        ReportError(DBError(3906));
        return false;
    }
    // Set again because the builder call works on the same profile and can change its query; the
    // text read from the field is what counts.
    Profile().SetQuery(text);
    return true;
}

// Hands the typed text to the builder through the profile, without the checks Save makes. The
// field takes the result only when the builder returns true; OnCancel undoes what stays in the
// profile.
void CSpecifyODBCQueryDlogBase::OnBuilder() {
    Profile().SetQuery(CutToLength(GetCtlText(kQuery), kMaxQueryLength));
    if (mTranslator.OpenQueryBuilder(false, false)) SetCtlText(kQuery, Profile().GetQueryForDialog());
}

BOOL CSpecifyODBCQueryDlogBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kBuilder && HIWORD(wParam) == BN_CLICKED) {
        OnBuilder();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CSpecifyODBCQueryDlogBase::OnOK() {
    if (Save()) EndDialog(IDOK);
}

void CSpecifyODBCQueryDlogBase::OnCancel() {
    // Whatever the builder wrote goes: the profile keeps the query it had.
    Profile().SetQuery(mLoadedQuery);
    EndDialog(IDCANCEL);
}

void CSpecifyODBCQueryDlogDefinition::Load() {
    CSpecifyODBCQueryDlogBase::Load();
    // The base loads the calculation only in calculated mode. It is read here for both modes, so
    // that a switch from text to calculation starts from the stored formula.
    mCalculation = Profile().GetODBCCalcString();
    SetCtlText(kCalcText, mCalculation);
    CheckDlgButton(kCalcRadio, mMode == Quarn::OVODBCConnProfile::kQueryCalculated ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kTextRadio, mMode == Quarn::OVODBCConnProfile::kQueryText ? BST_CHECKED : BST_UNCHECKED);
    SetMode(mMode);
}

// Leaves the radio buttons to its callers. In text mode the query field and builder are enabled
// while the calculation and its Specify button are disabled; calculated mode reverses all four.
void CSpecifyODBCQueryDlogDefinition::SetMode(int32_t mode) {
    mMode = mode;
    const bool calculated = mode == Quarn::OVODBCConnProfile::kQueryCalculated;
    EnableCtl(kSpecify, calculated);
    EnableCtl(kCalcText, calculated);
    EnableCtl(kQuery, !calculated);
    EnableCtl(kBuilder, !calculated);
}

void CSpecifyODBCQueryDlogDefinition::EditCalculation() {
    SpecifyCalcModel model(mFile, mCalculation, 1, Quarn::KTSerialKey<9>(Quarn::KUnknown), nullptr, false);
    // The editor changes a copy, so abandoning it keeps the current formula. An accepted one stays
    // in the dialog until Save writes it to the profile.
    unistring formula = mCalculation;
    if (EditCalculationFormula(formula, &model)) {
        mCalculation = formula;
        SetCtlText(kCalcText, mCalculation);
    }
    EnableCtl(kBuilder, false);
}

BOOL CSpecifyODBCQueryDlogDefinition::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kTextRadio:
            // A click checks the radio it falls on, and only that one of the two.
            CheckDlgButton(kTextRadio, BST_CHECKED);
            CheckDlgButton(kCalcRadio, BST_UNCHECKED);
            SetMode(Quarn::OVODBCConnProfile::kQueryText);
            return TRUE;
        case kCalcRadio:
            CheckDlgButton(kCalcRadio, BST_CHECKED);
            CheckDlgButton(kTextRadio, BST_UNCHECKED);
            // The mode changes before the editor opens, so leaving the editor without a formula
            // still leaves the dialog in calculated mode.
            SetMode(Quarn::OVODBCConnProfile::kQueryCalculated);
            // Choosing the calculation opens it at once.
            EditCalculation();
            return TRUE;
        case kSpecify:
            EditCalculation();
            return TRUE;
        default:
            break;
        }
    }
    // The builder's button is handled by the base class, as is everything else not caught above.
    return CSpecifyODBCQueryDlogBase::OnCommand(wParam, lParam);
}
