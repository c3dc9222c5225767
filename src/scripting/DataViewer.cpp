/*
 * Keeps one modeless viewer that lists the front window's field values and the script variables,
 * with watched expressions evaluated below them. Refresh is the full path: it decides whether
 * values may show and gathers the rows, and the watches, the tip and the lock button then follow
 * from mValuesShown and mRows. RefreshLists is the shorter path for changed field definitions. The
 * free functions at the end own the viewer's life: it is made once, put away and shown again, and
 * destroyed by CloseDataViewer. The watch list and the column widths pass through the app
 * registry.
 */
#include "scripting/DataViewer.h"

#include "scripting/ScriptRuntime.h"

#include "basekit/Unicode.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/AppWindowList.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FieldDefinitionWatcher.h"
#include "win/AfxApp.h"

#include <algorithm>

namespace {

// Shown in place of the values to a user who may not see them.
constexpr int32_t kValuesHiddenText = 2007;
// The lock button's titles: locked, unlocked.
constexpr int32_t kUnlockTitle = 2008;
constexpr int32_t kLockTitle = 2009;
// What a tip shows of a value at most.
constexpr size_t kLongestTipValue = 1023;
constexpr size_t kTipCut = 1024;

const Quarn::unistring kWatchSection = u"Watch List\\";

// Entries are numbered from 0, so index 0 gives "Watch List\Watch0". Reader and writer both build
// their keys here and must go on doing so.
Quarn::unistring WatchKey(size_t index) {
    return kWatchSection + u"Watch" + Quarn::unistring::FromNumber(int64_t(index));
}

// The login the viewer was unlocked with; never written anywhere.
struct RememberedViewerLogin {
    Quarn::unistring account;
    Quarn::unistring password;
};

RememberedViewerLogin& ViewerLogin() {
    static RememberedViewerLogin login;
    return login;
}

} // namespace

void RememberDataViewerLogin(const Quarn::unistring& account, const Quarn::unistring& password) {
    ViewerLogin() = {account, password};
}

void ResetDataViewerScriptContext() {
    RememberedViewerLogin& login = ViewerLogin();
    std::fill(login.password.begin(), login.password.end(), u'\0');
    login = {};
}

// The tests run in order, and the second one is final: while a script with a stack frame runs or
// is paused, CanDebugCurrentScript alone decides, and neither full access nor the remembered login
// is asked. Without a window there is no file, so the first and third tests cannot pass; without a
// runtime only full access to the file counts.
bool CanShowDataViewerValues(ScriptRuntime* runtime, Quarn::OVWindowModel* window) {
    Quarn::OVFileUser* file = window ? &window->GetFileUser() : nullptr;
    if (runtime && file && runtime->HasDebugAuthentication(*file)) return true;
    if (runtime && (runtime->IsRunning() || runtime->IsPaused()) && runtime->GetCurrentStackFrame())
        return runtime->CanDebugCurrentScript(false);
    if (file && file->HasGlobalAccess()) return true;
    // Between steps the login the viewer was unlocked with may open it.
    const RememberedViewerLogin& login = ViewerLogin();
    // An empty account means that no login is remembered, and none is tried. A remembered one is
    // checked again each time this point is reached; an earlier success is not kept here.
    return runtime && !login.account.empty() &&
           !runtime->AuthenticateForDebugging(login.account, login.password, nullptr, false).IsError();
}

// The parts drop out independently: without a window, row set or catalog there are no field rows,
// and without a runtime no variables. With no valid cursor the fields are still listed, by name
// with empty values, and so is a field whose data cannot be read.
std::vector<DataViewerRow> CollectDataViewerRows(ScriptRuntime* runtime, Quarn::OVWindowModel* window) {
    std::vector<DataViewerRow> rows;
    const Quarn::DBRowSet* set = window ? window->GetRowSet() : nullptr;
    const Quarn::DBRecordCursor* cursor = window ? window->GetCursor() : nullptr;
    Quarn::DBFieldCatalog* catalog = set ? window->GetFileUser().GetFieldCatalog(set->GetTableKey()) : nullptr;
    if (catalog) {
        const bool onRecord = cursor && cursor->IsValid();
        std::unique_ptr<Quarn::DBRecord> record;
        if (onRecord)
            record = std::make_unique<Quarn::DBRecord>(window->GetFileUser(), set->GetTableKey(), cursor->GetRowKey());
        auto fields = catalog->MakeIterator(Quarn::DBCatalog::kOrderByCreation);
        for (bool on = fields && fields->Next(); on; on = fields->Next()) {
            const Quarn::DBCatalogMember* field = fields->Current();
            Quarn::DBData value;
            Quarn::unistring text;
            if (record && !record->GetFieldData(fields->CurrentKey(), value).IsError()) text = value.GetAsText();
            rows.push_back({field->GetName(), text});
        }
    }
    if (!runtime) return rows;
    for (const auto& [name, value] : runtime->GetGlobalVariables())
        rows.push_back({name, value.GetAsText()});
    // Only the current frame's variables are added, not those of the scripts that called it.
    if (const Quarn::ScriptStackElement* frame = runtime->GetCurrentStackFrame())
        for (const auto& [name, value] : frame->locals)
            rows.push_back({name, value.GetAsText()});
    return rows;
}

Quarn::unistring DataViewerTipText(const Quarn::unistring& value) {
    if (value.size() <= kLongestTipValue) return value;
    return Quarn::Unicode::CutToLength(value, kTipCut);
}

std::vector<Quarn::unistring> ReadDataViewerWatchList() {
    std::vector<Quarn::unistring> watches;
    // No count is stored, so the first key that cannot be read ends the list: with Watch0, Watch1
    // and Watch3 present, two entries are read.
    for (size_t i = 0;; ++i) {
        Quarn::unistring expression;
        if (!XGetAppRegistry().Read(WatchKey(i), u"Expression", expression)) break;
        watches.push_back(expression);
    }
    return watches;
}

void WriteDataViewerWatchList(const std::vector<Quarn::unistring>& expressions) {
    for (size_t i = 0; i < expressions.size(); ++i)
        (void)XGetAppRegistry().Write(WatchKey(i), u"Expression", expressions[i]);
}

namespace {

// Where a list's column widths are kept: one value per column, by its number in words.
const Quarn::unistring kColumnNames[] = {u"Zero", u"One", u"Two"};

Quarn::unistring WidthsKey(UINT id) {
    return u"Dialogs\\" + Quarn::unistring::FromNumber(int64_t(id));
}

// The number of columns must not exceed the names in kColumnNames, which are indexed here without
// a check. A negative stored width counts as missing. With nothing stored, two columns and a first
// width of 430 give {430, 0}.
std::vector<int32_t> ReadColumnWidths(UINT id, size_t columns, int32_t first) {
    std::vector<int32_t> widths;
    for (size_t i = 0; i < columns; ++i) {
        int32_t width = 0;
        // The last column takes what the others leave unless the user sized it.
        if (!XGetAppRegistry().Read(WidthsKey(id), kColumnNames[i], width) || width < 0)
            width = i + 1 == columns ? 0 : first;
        widths.push_back(width);
    }
    return widths;
}

// Stops at the end of the widths or of the names, whichever comes first, so a fourth width would
// not be stored.
void WriteColumnWidths(UINT id, const std::vector<int32_t>& widths) {
    for (size_t i = 0; i < widths.size() && i < std::size(kColumnNames); ++i)
        (void)XGetAppRegistry().Write(WidthsKey(id), kColumnNames[i], widths[i]);
}

// A row as one line, for the faces that show a list's first column only:
// the name, then its value after two blanks. The value is the second column too.
Quarn::unistring RowLine(const Quarn::unistring& name, const Quarn::unistring& value) {
    if (value.empty()) return name;
    return name + u"  " + DataViewerTipText(value);
}

// Asks for the login that unlocks the viewer.
class DataViewerUnlockDlog : public COVDialog {
public:
    // The answers are written through references to the caller's strings, so both strings must
    // outlive the dialog.
    DataViewerUnlockDlog(Quarn::unistring& account, Quarn::unistring& password, CWnd* parent)
        : COVDialog(CDataViewerDlog::kUnlockTemplate, nullptr, parent), mAccount(account), mPassword(password) {}
    void DoDataExchange(CDataExchange* pDX) override {
        COVDialog::DoDataExchange(pDX);
        // Nothing is copied on the way into the dialog; the strings change only when its fields
        // are read back.
        if (!pDX->m_bSaveAndValidate) return;
        mAccount = GetDlgItemText(CDataViewerDlog::kUnlockAccount);
        mPassword = GetDlgItemText(CDataViewerDlog::kUnlockPassword);
    }

private:
    Quarn::unistring& mAccount;
    Quarn::unistring& mPassword;
};

// Null until ShowDataViewer has made a viewer, and again after CloseDataViewer. A viewer that was
// put away still stands here, so code that needs one on the screen asks GetShownDataViewer
// instead.
std::unique_ptr<CDataViewerDlog>& Viewer() {
    static std::unique_ptr<CDataViewerDlog> viewer;
    return viewer;
}

// The dialogs that change field definitions tell the viewer through this.
class DataViewerFieldWatcher : public FieldDefinitionWatcher {
public:
    void FieldDefinitionsChanged(bool all, const std::vector<Quarn::unistring>& fields) override {
        RefreshDataViewerLists(all, fields);
    }
};

DataViewerFieldWatcher& ViewerFieldWatcher() {
    static DataViewerFieldWatcher watcher;
    return watcher;
}

} // namespace

// The saved watches and widths are read once, here. Later changes to the watches live in mWatches
// until SaveState writes them.
CDataViewerDlog::CDataViewerDlog(ScriptRuntime* runtime)
    : InteropModelessWindow(kTemplate), mRuntime(runtime), mWatches(ReadDataViewerWatchList()),
      mValueWidths(ReadColumnWidths(kTemplate, 2, kNameWidth)),
      mWatchWidths(ReadColumnWidths(kWatchWidthsId, 2, kNameWidth)) {
    mValuesCtrl.SetColumnWidths(mValueWidths);
    mWatchCtrl.SetColumnWidths(mWatchWidths);
}

// The list controls let go of their models first, so that neither refers to list data while the
// members are being destroyed.
CDataViewerDlog::~CDataViewerDlog() {
    mValuesCtrl.SetModel(nullptr);
    mWatchCtrl.SetModel(nullptr);
}

BOOL CDataViewerDlog::OnInitDialog() {
    const BOOL result = InteropModelessWindow::OnInitDialog();
    (void)AttachListCtrl(mView, kValuesList, mValuesCtrl);
    (void)AttachListCtrl(mView, kWatchList, mWatchCtrl);
    return result;
}

// FillValues must come first: it settles mValuesShown and mRows, which the steps after it read.
// Were FillWatches to run before it, the watches would be evaluated by the permission of the
// previous refresh.
void CDataViewerDlog::Refresh() {
    if (!m_hWnd) return;
    FillValues();
    FillWatches();
    ShowTip();
    UpdateLockButton();
}

// Permission is decided anew at each fill. Without it mRows becomes empty and the list is cleared,
// so values shown earlier do not stay behind the message.
void CDataViewerDlog::FillValues() {
    Quarn::OVWindowModel* window = FrontWindowModel();
    mValuesShown = CanShowDataViewerValues(mRuntime, window);
    // The selection names rows by their names: it stays on the same values.
    std::vector<Quarn::unistring> selected;
    // These row numbers index the old mRows, so the names have to be taken before mRows is
    // replaced below.
    for (int32_t row = mValuesCtrl.GetNextSelection(-1); row >= 0; row = mValuesCtrl.GetNextSelection(row))
        if (size_t(row) < mRows.size()) selected.push_back(mRows[size_t(row)].name);
    mRows = mValuesShown ? CollectDataViewerRows(mRuntime, window) : std::vector<DataViewerRow>{};
    mValuesCtrl.SelectNone();
    mValuesData.DeleteAllItems();
    for (size_t i = 0; i < mRows.size(); ++i) {
        const int32_t row = mValuesData.InsertItem(int32_t(i), RowLine(mRows[i].name, mRows[i].value));
        mValuesData.SetItemText(row, 1, DataViewerTipText(mRows[i].value));
        // The match is by name alone: if two rows share a name and one was selected, both are
        // selected afterwards.
        if (std::ranges::find(selected, mRows[i].name) != selected.end()) mValuesCtrl.SelectItem(row, true, true);
    }
    if (CWnd* list = GetDlgItem(kValuesList)) {
        ::InvalidateRect(list->m_hWnd, nullptr, TRUE);
        ::ShowWindow(list->m_hWnd, mValuesShown ? SW_SHOW : SW_HIDE);
    }
    // The list and the message trade places: mValuesShown shows one and hides the other.
    SetDlgItemText(kHiddenMessage, mValuesShown ? Quarn::unistring() : XGetResString(329, kValuesHiddenText));
    if (CWnd* message = GetDlgItem(kHiddenMessage)) ::ShowWindow(message->m_hWnd, mValuesShown ? SW_HIDE : SW_SHOW);
}

// Rows are only dropped or updated on this path. A field that is new appears through the full
// Refresh that `all` asks for.
void CDataViewerDlog::RefreshLists(bool all, const std::vector<Quarn::unistring>& fields) {
    if (!m_hWnd || mRows.empty()) return;
    if (all) {
        Refresh();
        return;
    }
    // The selection names rows by their places: it is taken again by names.
    std::vector<Quarn::unistring> selected;
    for (int32_t row = mValuesCtrl.GetNextSelection(-1); row >= 0; row = mValuesCtrl.GetNextSelection(row))
        if (size_t(row) < mRows.size()) selected.push_back(mRows[size_t(row)].name);
    mValuesCtrl.SelectNone();
    // The rows of the fields named go, from the last one up, so that the
    // rows before keep their places.
    for (size_t i = mRows.size(); i-- > 0;) {
        if (std::ranges::find(fields, mRows[i].name) == fields.end()) continue;
        // List item i and mRows[i] must stay the same row, so both are removed together. With rows
        // A, B and C and the fields A and C named, item 2 goes first, then item 0, and B ends at
        // place 0.
        mValuesData.DeleteItem(int32_t(i));
        mRows.erase(mRows.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = 0; i < mRows.size(); ++i)
        if (std::ranges::find(selected, mRows[i].name) != selected.end()) mValuesCtrl.SelectItem(int32_t(i), true, true);
    // The values of the rows left, by their names.
    if (!mValuesShown) return;
    const std::vector<DataViewerRow> now = CollectDataViewerRows(mRuntime, FrontWindowModel());
    for (size_t i = 0; i < mRows.size(); ++i) {
        const auto found = std::ranges::find(now, mRows[i].name, &DataViewerRow::name);
        // A row whose name is no longer collected keeps the value it had, and an unchanged value
        // is not written again.
        if (found == now.end() || found->value == mRows[i].value) continue;
        mRows[i].value = found->value;
        // The first column repeats the value after the name, so both columns have to be rewritten
        // together.
        mValuesData.SetItemText(int32_t(i), 0, RowLine(mRows[i].name, mRows[i].value));
        mValuesData.SetItemText(int32_t(i), 1, DataViewerTipText(mRows[i].value));
    }
    if (CWnd* list = GetDlgItem(kValuesList)) ::InvalidateRect(list->m_hWnd, nullptr, TRUE);
    ShowTip();
}

// Each watch is evaluated again at every call, in the order of mWatches. When values are hidden,
// there is no runtime or the evaluation fails, the expression is listed alone and no error is
// reported.
void CDataViewerDlog::FillWatches() {
    mWatchCtrl.SelectNone();
    mWatchData.DeleteAllItems();
    for (size_t i = 0; i < mWatches.size(); ++i) {
        Quarn::unistring shown;
        if (mValuesShown && mRuntime) {
            Quarn::DBData value;
            if (!mRuntime->EvaluateInContext(mWatches[i], value).IsError()) shown = DataViewerTipText(value.GetAsText());
        }
        const int32_t row = mWatchData.InsertItem(int32_t(i), RowLine(mWatches[i], shown));
        mWatchData.SetItemText(row, 1, shown);
    }
    if (CWnd* list = GetDlgItem(kWatchList)) ::InvalidateRect(list->m_hWnd, nullptr, TRUE);
}

// Three cases follow from the two flags. A debug login on the front file gives the lock title and
// an enabled button. Values shown in another way, such as by full access, give the lock title but
// a disabled button while a window is there. Hidden values give the unlock title and an enabled
// button.
void CDataViewerDlog::UpdateLockButton() {
    Quarn::OVWindowModel* window = FrontWindowModel();
    const bool authenticated = mRuntime && window && mRuntime->HasDebugAuthentication(window->GetFileUser());
    const bool unlocked = authenticated || (mValuesShown && window);
    SetDlgItemText(kLockButton, XGetResString(329, unlocked ? kLockTitle : kUnlockTitle));
    if (CWnd* lock = GetDlgItem(kLockButton)) ::EnableWindow(lock->m_hWnd, authenticated || !mValuesShown);
}

void CDataViewerDlog::OnLockButton() {
    Quarn::OVWindowModel* window = FrontWindowModel();
    if (!mRuntime || !window) return;
    if (mRuntime->HasDebugAuthentication(window->GetFileUser())) {
        mRuntime->ForgetDebugAuthentication(window->GetFileUser());
        // The remembered login has to go as well: CanShowDataViewerValues could otherwise accept
        // it, and the Refresh below would show the values again right after they were locked.
        ResetDataViewerScriptContext();
        Refresh();
        return;
    }
    // Values that show without a debug login on this file leave nothing to unlock, which matches
    // the disabled button.
    if (mValuesShown) return;
    Quarn::unistring account, password;
    DataViewerUnlockDlog ask(account, password, this);
    if (ask.DoModal() != IDOK) return;
    const Quarn::DBError error = mRuntime->AuthenticateForDebugging(account, password, &window->GetFileUser(), false);
    // Only an accepted login is remembered. The local password is overwritten next, before an
    // error is reported or the lists are filled.
    if (!error.IsError()) RememberDataViewerLogin(account, password);
    std::fill(password.begin(), password.end(), u'\0');
    if (error.IsError()) {
        ReportError(error);
        return;
    }
    Refresh();
}

// The tip under the list: the value of the one selected row; nothing for none or several.
void CDataViewerDlog::ShowTip() {
    Quarn::unistring tip;
    if (mValuesShown && mValuesCtrl.GetSelectedCount() == 1) {
        const int32_t selected = mValuesCtrl.GetNextSelection(-1);
        if (selected >= 0 && size_t(selected) < mRows.size()) tip = DataViewerTipText(mRows[size_t(selected)].value);
    }
    SetDlgItemText(kTipText, tip);
    // The watch button depends on the same selection as the tip, so whoever calls ShowTip after a
    // selection change has updated both.
    UpdateWatchSelected();
}

void CDataViewerDlog::UpdateWatchSelected() {
    if (CWnd* button = GetDlgItem(kWatchSelected))
        ::EnableWindow(button->m_hWnd, mValuesShown && mValuesCtrl.GetSelectedCount() > 0);
}

// Each selected field or variable joins the watch list by its name, once.
void CDataViewerDlog::WatchSelected() {
    if (!mValuesShown) return;
    bool added = false;
    // Names already watched are skipped, including one added earlier in this loop. The watch list
    // is filled once after the loop, and only if something joined, because filling it evaluates
    // each watch again.
    for (int32_t row = mValuesCtrl.GetNextSelection(-1); row >= 0; row = mValuesCtrl.GetNextSelection(row)) {
        if (size_t(row) >= mRows.size()) continue;
        const Quarn::unistring& name = mRows[size_t(row)].name;
        if (std::ranges::find(mWatches, name) != mWatches.end()) continue;
        mWatches.push_back(name);
        added = true;
    }
    if (added) FillWatches();
}

// Commands handled here return TRUE and go no further; the rest are left to the base class.
BOOL CDataViewerDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = LOWORD(wParam);
    // Whatever the list reports, its selection may have changed.
    if (item == kValuesList) {
        ShowTip();
        return TRUE;
    }
    if (item == kLockButton) {
        OnLockButton();
        return TRUE;
    }
    if (item == kWatchSelected) {
        WatchSelected();
        return TRUE;
    }
    if (item == kWatchButton) {
        // Unlike WatchSelected, this does not compare the typed text with the list, so the same
        // expression can be added twice. An empty field adds nothing, yet the command still counts
        // as handled.
        const Quarn::unistring expression = GetDlgItemText(kWatchEdit);
        if (!expression.empty()) {
            mWatches.push_back(expression);
            SetDlgItemText(kWatchEdit, {});
            FillWatches();
        }
        return TRUE;
    }
    // OK puts the viewer away just as Cancel does, so the state is saved on this way out too.
    if (item == IDOK) {
        OnCancel();
        return TRUE;
    }
    return InteropModelessWindow::OnCommand(wParam, lParam);
}

void CDataViewerDlog::SaveState() const {
    WriteColumnWidths(kTemplate, mValueWidths);
    WriteDataViewerWatchList(mWatches);
    WriteColumnWidths(kWatchWidthsId, mWatchWidths);
}

// The state has to be saved here, because CloseDataViewer saves only a viewer that is still
// visible.
void CDataViewerDlog::OnCancel() {
    SaveState();
    InteropModelessWindow::OnCancel();
    ScriptRuntime::SetDataViewerShown(false);
}

// The window passed in is not used: Refresh asks for the front window itself, so the viewer
// follows whichever window is in front at that moment.
void ShowDataViewer(Quarn::OVWindowModel*) {
    std::unique_ptr<CDataViewerDlog>& viewer = Viewer();
    if (!viewer) {
        auto made = std::make_unique<CDataViewerDlog>(GetScriptRuntime());
        CWnd* main = AfxGetMainWnd();
        if (!made->Create(main ? main->m_hWnd : nullptr)) {
            ReportError(Quarn::DBError(Quarn::DBError::kInvalidRequest));
            return;
        }
        // Only a viewer whose window could be created is kept. After a failure Viewer() stays
        // null, and the next call tries again from the start.
        viewer = std::move(made);
        SetFieldDefinitionWatcher(&ViewerFieldWatcher());
    }
    // Filled before it becomes visible, so that values left from an earlier showing are not seen.
    viewer->Refresh();
    viewer->SetVisible(true);
    ScriptRuntime::SetDataViewerShown(viewer->IsVisible());
}

void ToggleDataViewer(Quarn::OVWindowModel* window) {
    if (CDataViewerDlog* viewer = GetShownDataViewer())
        viewer->OnCancel();
    else
        ShowDataViewer(window);
}

CDataViewerDlog* GetShownDataViewer() {
    const std::unique_ptr<CDataViewerDlog>& viewer = Viewer();
    return viewer && viewer->IsVisible() ? viewer.get() : nullptr;
}

void RefreshShownDataViewer() {
    if (CDataViewerDlog* viewer = GetShownDataViewer()) viewer->Refresh();
}

// A viewer that is put away is skipped and misses nothing, as ShowDataViewer refreshes it in full
// before showing it.
void RefreshDataViewerLists(bool all, const std::vector<Quarn::unistring>& fields) {
    if (CDataViewerDlog* viewer = GetShownDataViewer()) viewer->RefreshLists(all, fields);
}

void CloseDataViewer() {
    std::unique_ptr<CDataViewerDlog>& viewer = Viewer();
    if (!viewer) return;
    if (viewer->IsVisible()) viewer->SaveState();
    if (viewer->m_hWnd) viewer->DestroyWindow();
    viewer.reset();
    // The watcher is taken out only if it is still this one; another set in the meantime stays.
    if (GetFieldDefinitionWatcher() == &ViewerFieldWatcher()) SetFieldDefinitionWatcher(nullptr);
    ScriptRuntime::SetDataViewerShown(false);
}
