#include "scripting/DataViewer.h"

#include "scripting/ScriptRuntime.h"

#include "basekit/Unicode.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {

// Shown in place of the values to a user who may not see them.
constexpr int32_t kValuesHiddenText = 2007;
// What a tip shows of a value at most.
constexpr size_t kLongestTipValue = 1023;
constexpr size_t kTipCut = 1024;

const Quarn::unistring kWatchSection = u"Watch List\\";

Quarn::unistring WatchKey(size_t index) {
    return kWatchSection + u"Watch" + Quarn::unistring::FromNumber(int64_t(index));
}

} // namespace

bool CanShowDataViewerValues(ScriptRuntime* runtime, Quarn::OVWindowModel* window) {
    Quarn::OVFileUser* file = window ? &window->GetFileUser() : nullptr;
    if (runtime && file && runtime->HasDebugAuthentication(*file)) return true;
    if (runtime && (runtime->IsRunning() || runtime->IsPaused())) {
        if (runtime->GetCurrentStackFrame()) return runtime->CanDebugCurrentScript(false);
    }
    return file && file->HasGlobalAccess();
}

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

CDataViewerDlog::CDataViewerDlog(ScriptRuntime* runtime, Quarn::OVWindowModel* window)
    : COVDialog(kTemplate), mRuntime(runtime), mWindow(window), mWatches(ReadDataViewerWatchList()) {}

BOOL CDataViewerDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    ScriptRuntime::SetDataViewerShown(true);
    Refresh();
    return result;
}

void CDataViewerDlog::Refresh() {
    FillValues();
    FillWatches();
    ShowTip();
}

void CDataViewerDlog::FillValues() {
    mValuesShown = CanShowDataViewerValues(mRuntime, mWindow);
    mRows = mValuesShown ? CollectDataViewerRows(mRuntime, mWindow) : std::vector<DataViewerRow>{};
    CWnd* list = GetDlgItem(kValuesList);
    if (list) {
        ::SendMessageW(list->m_hWnd, LB_RESETCONTENT, 0, 0);
        for (const DataViewerRow& row : mRows) {
            const Quarn::unistring line = row.name + u"  " + DataViewerTipText(row.value);
            ::SendMessageW(list->m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        ::ShowWindow(list->m_hWnd, mValuesShown ? SW_SHOW : SW_HIDE);
    }
    SetDlgItemText(kHiddenMessage, mValuesShown ? Quarn::unistring() : XGetResString(329, kValuesHiddenText));
    if (CWnd* message = GetDlgItem(kHiddenMessage)) ::ShowWindow(message->m_hWnd, mValuesShown ? SW_HIDE : SW_SHOW);
}

void CDataViewerDlog::FillWatches() {
    CWnd* list = GetDlgItem(kWatchList);
    if (!list) return;
    ::SendMessageW(list->m_hWnd, LB_RESETCONTENT, 0, 0);
    for (const Quarn::unistring& expression : mWatches) {
        Quarn::unistring shown;
        if (mValuesShown && mRuntime) {
            Quarn::DBData value;
            if (!mRuntime->EvaluateInContext(expression, value).IsError()) shown = DataViewerTipText(value.GetAsText());
        }
        const Quarn::unistring line = expression + u"  " + shown;
        ::SendMessageW(list->m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

// The tip under the list: the value of the one selected row; nothing for none or several.
void CDataViewerDlog::ShowTip() {
    Quarn::unistring tip;
    if (CWnd* list = GetDlgItem(kValuesList); list && mValuesShown) {
        const auto selected = ::SendMessageW(list->m_hWnd, LB_GETCURSEL, 0, 0);
        if (selected >= 0 && size_t(selected) < mRows.size()) tip = DataViewerTipText(mRows[size_t(selected)].value);
    }
    SetDlgItemText(kTipText, tip);
}

BOOL CDataViewerDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = LOWORD(wParam);
    // Whatever the list reports, its selection may have changed.
    if (item == kValuesList) ShowTip();
    if (item == kWatchButton) {
        const Quarn::unistring expression = GetDlgItemText(kWatchEdit);
        if (!expression.empty()) {
            mWatches.push_back(expression);
            SetDlgItemText(kWatchEdit, {});
            FillWatches();
        }
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CDataViewerDlog::OnOK() {
    WriteDataViewerWatchList(mWatches);
    ScriptRuntime::SetDataViewerShown(false);
    COVDialog::OnOK();
}

void CDataViewerDlog::OnCancel() {
    WriteDataViewerWatchList(mWatches);
    ScriptRuntime::SetDataViewerShown(false);
    COVDialog::OnCancel();
}

void ShowDataViewer(Quarn::OVWindowModel* window) {
    CDataViewerDlog viewer(GetScriptRuntime(), window);
    (void)viewer.DoModal();
}
