/*
 * Writes a window's records to an Excel workbook, with the file and options taken from a running
 * script step or asked in a dialog. SaveRecordsAsExcel fills one ExcelOptions through
 * AskForWorkbook; WriteRecordsAsExcel then narrows the row range to what the writer holds and
 * starts a traversal that passes document, row and cell calls on to it. Reaching the writer's
 * limit is no failure: the code is merged into the traversal's result and returned for a workbook
 * that was cut short but written. Mailing and opening follow once the writer is gone. The save
 * dialog's open and mail choices live in two globals, so the next dialog starts with them.
 */
#include "exchange/export/SaveAsExcel.h"
#include "exchange/export/OVExportManagerUI.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTTransaction.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "basekit/Directory.h"
#include "basekit/File.h"
#include "dbcore/DBErrorDetails.h"
#include "ovengine/OVScript.h"
#include "platkit/XEvt.h"
#include "scripting/MailSend.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ShellRequests.h"
#include "ui/dialogs/DialogControls.h"
#include "constants/StepFlags.h"

#include <algorithm>
#include <optional>

using Quarn::DBData;
using Quarn::DBError;
using Quarn::ExcelOptions;
using Quarn::ExcelWriter2007;
using Quarn::unistring;

int sOpenAfterExcel = 0;
int sMailAfterExcel = 0;

namespace {

constexpr int kOpenBox = 1054;
constexpr int kMailBox = 1055;
constexpr UINT kPlainTemplate = 24012;
constexpr UINT kRecordsTemplate = 24016;
constexpr int32_t kFoundSetText = 810;
constexpr int32_t kCurrentRecordText = 811;
constexpr int32_t kDefaultNameText = 108;
constexpr int32_t kContinueText = 1305;
// Marks a workbook cut short, not one that was lost: cell writes hold it back from the walk, and
// SaveRecordsAsExcel still mails and opens the file.
constexpr int32_t kLimitReached = ExcelWriter2007::kTooMuchData;

// Flag 0 asks only whether a script is running; any other flag must also be set on the runtime.
// Without a runtime the answer is false.
bool StepRunning(uint32_t flag) {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return runtime && runtime->IsRunning() && (flag == 0 || runtime->HasFlag(flag));
}

// The limit counts UTF-16 units, so a character outside the basic plane uses up two.
unistring Cut(const unistring& text, size_t limit) {
    return text.size() <= limit ? text : unistring(text.substr(0, limit));
}

// A file just written may still be held by its writer's system; it is ready
// once it opens for writing. Gives up after 1200 ticks or when the clock runs back.
void WaitForFile(const Quarn::UniversalPath& path) {
    const int64_t start = XEvt::TickCount();
    for (;;) {
        Quarn::File file;
        // The open is only a test and is undone at once. A caller is not told when the wait gave
        // up; it goes on to mail or open the file either way.
        if (!file.Open(path, Quarn::File::kReadWrite).IsError()) {
            file.Close();
            return;
        }
        const int64_t now = XEvt::TickCount();
        if (now < start || now - start > 1200) return;
    }
}

// Step flags of Save Records as Excel.
constexpr uint32_t kStepNamesFile = 32;
constexpr uint32_t kStepOpensFile = 0x20000000;
constexpr uint32_t kStepMailsFile = 0x40000000;
// Sub-keys of the step's own values.
constexpr uint16_t kNoFieldNamesValue = 0;
constexpr uint16_t kRecordsValue = 1;

// The first of the step's files that is there or can be made: a relative
// one lies beside the database file (a hosted database has no folder here:
// the user's documents stand in for it). None: the text of the first, for
// the error.
bool FindOrCreatePath(const unistring& list, const Quarn::UniversalPath& base, Quarn::UniversalPath& found,
                      unistring& first) {
    size_t start = 0;
    // An empty list still makes one pass, finds an empty line and ends false with `first` empty.
    // In "a\r\nb" the line feed ends a second, empty line, which is skipped like any blank one.
    while (start <= list.size()) {
        size_t end = list.find_first_of(u"\r\n", start);
        if (end == unistring::npos) end = list.size();
        unistring line = list.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.back() == u' ')
            line.pop_back();
        while (!line.empty() && line.front() == u' ')
            line.erase(line.begin());
        if (line.empty()) continue;
        // Kept before the path is tested, so the error can name the first entry even when it
        // cannot be read as a path.
        if (first.empty()) first = line;
        Quarn::UniversalPath path;
        if (!path.SetUserEntryFormat(line) || path.IsHosted()) continue;
        if (path.GetPlatformFormat().front() != '/') {
            // With no base folder a relative name has nowhere to lie, so the next line gets its
            // turn.
            if (base.IsEmpty()) continue;
            path = Quarn::UniversalPath::FromPlatform(base.GetPlatformFormat() + "/" + path.GetPlatformFormat());
        }
        // A file that is not there yet qualifies when its parent folder exists. Nothing is created
        // here, so a later line is reached only if the earlier ones fail this test.
        const bool present = Quarn::Directory::Exists(path) && !Quarn::Directory::IsFolder(path);
        if (present || Quarn::Directory::IsFolder(path.GetParent())) {
            found = path;
            return true;
        }
    }
    return false;
}

// The texts and choices a step keeps as its own: calculations 0-3 give the
// worksheet and the three document texts.
void ReadStepOptions(ScriptRuntime& runtime, ExcelOptions& options) {
    unistring* texts[4] = {&options.worksheet, &options.text2, &options.text3, &options.text4};
    for (int32_t i = 0; i < 4; ++i) {
        DBData value;
        // A calculation that fails leaves its text as it was, so one bad formula does not empty
        // the others.
        if (!runtime.SolveCalculation(i, value).IsError()) *texts[i] = value.GetAsText();
    }
    if (const Quarn::ScriptStepOptions* stored = runtime.GetCurrentStepOptions()) {
        options.noFieldNames = stored->GetValue(kNoFieldNamesValue) != 0;
        const int32_t records = stored->GetValue(kRecordsValue);
        // Any stored value other than kCurrentRecord, 0 included, is read as the found set.
        options.records = int16_t(records == ExcelOptions::kCurrentRecord ? records : ExcelOptions::kFoundSet);
    }
}

} // namespace

// ---- the options dialogs ------------------------------------------------------------

CExcelOptionsRuntimeBase::CExcelOptionsRuntimeBase(UINT templateId, ExcelOptions& options)
    : COVDialog(templateId), mOptions(options) {}

int CExcelOptionsRuntimeBase::DoModal() {
    return COVDialog::DoModal();
}

BOOL CExcelOptionsRuntimeBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    const int items[4] = {kWorksheetEdit, kTitleEdit, kSubjectEdit, kAuthorEdit};
    for (int i = 0; i < 4; ++i) {
        mEdits[i] = AttachEditCtl(*this, items[i],
                                  uint32_t(i == 0 ? ExcelOptions::kMaxWorksheetName : ExcelOptions::kMaxDocumentText));
        // LoadOptions and SaveOptions use all four edits without a test, so the dialog ends as
        // cancelled, before loading, when one is missing.
        if (!mEdits[i]) {
            EndDialog(IDCANCEL);
            return result;
        }
    }
    LoadOptions();
    return result;
}

void CExcelOptionsRuntimeBase::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    // Only the saving pass does anything here. Loading waits for LoadOptions, which OnInitDialog
    // calls once the edits are attached.
    if (pDX->m_bSaveAndValidate) SaveOptions();
}

void CExcelOptionsRuntimeBase::LoadOptions() {
    mEdits[0]->SetText(Cut(mOptions.worksheet, ExcelOptions::kMaxWorksheetName));
    mEdits[1]->SetText(Cut(mOptions.text2, ExcelOptions::kMaxDocumentText));
    mEdits[2]->SetText(Cut(mOptions.text3, ExcelOptions::kMaxDocumentText));
    mEdits[3]->SetText(Cut(mOptions.text4, ExcelOptions::kMaxDocumentText));
    // The box asks for field names while the option stores their absence, so the value is inverted
    // here and again in SaveOptions.
    CheckDlgButton(kFieldNamesBox, mOptions.noFieldNames ? BST_UNCHECKED : BST_CHECKED);
    GotoDlgCtrl(kWorksheetEdit);
    // From 0 to -1 selects the whole worksheet name, so that typing replaces it.
    mEdits[0]->SetSelection(0, -1);
}

void CExcelOptionsRuntimeBase::SaveOptions() {
    mOptions.noFieldNames = IsDlgButtonChecked(kFieldNamesBox) != BST_CHECKED;
    mOptions.worksheet = mEdits[0]->GetText();
    mOptions.text2 = mEdits[1]->GetText();
    mOptions.text3 = mEdits[2]->GetText();
    mOptions.text4 = mEdits[3]->GetText();
}

CExcelOptionsRuntime::CExcelOptionsRuntime(ExcelOptions& options, bool renameOk)
    : CExcelOptionsRuntimeBase(kTemplate, options), mRenameOk(renameOk) {}

void CExcelOptionsRuntime::LoadOptions() {
    CExcelOptionsRuntimeBase::LoadOptions();
    // The caller chooses the button's text: the export passes its flag on, while the Options
    // button of the save dialog passes false and keeps the template's text.
    if (mRenameOk) SetDlgItemText(IDOK, XGetResString(329, kContinueText));
}

CExcelOptionsRuntime_WithPopup::CExcelOptionsRuntime_WithPopup(ExcelOptions& options)
    : CExcelOptionsRuntimeBase(kTemplate, options) {}

CExcelOptionsRuntime_WithPopup::~CExcelOptionsRuntime_WithPopup() = default;

BOOL CExcelOptionsRuntime_WithPopup::OnInitDialog() {
    // The pop-up must be attached first: the base OnInitDialog calls the LoadOptions override,
    // which fills it. Attached later, it would stay empty.
    mPopup = AttachPopupCtl(*this, kRecordsPopup);
    return CExcelOptionsRuntimeBase::OnInitDialog();
}

void CExcelOptionsRuntime_WithPopup::LoadOptions() {
    mMenu = std::make_unique<XMenu>(kRecordsMenu);
    mMenu->AppendItem(ExcelOptions::kFoundSet, XGetResString(129, kFoundSetText));
    mMenu->AppendItem(ExcelOptions::kCurrentRecord, XGetResString(129, kCurrentRecordText));
    // Values outside the two entries are pulled in, so 0 shows entry 1, the found set.
    if (mPopup) mPopup->SetItems(0, std::clamp<int>(mOptions.records, 1, 2), *mMenu);
    CExcelOptionsRuntimeBase::LoadOptions();
}

void CExcelOptionsRuntime_WithPopup::SaveOptions() {
    CExcelOptionsRuntimeBase::SaveOptions();
    // The choice is a stored step's; the command itself always asks anew.
    if (mPopup && StepRunning(0)) mOptions.records = int16_t(std::clamp(mPopup->GetSelectedItem(), 1, 2));
}

// ---- the save dialog ----------------------------------------------------------------

SaveAsExcelDlg::SaveAsExcelDlg(const unistring& defaultName, XNSFReply* reply, ExcelOptions& options, int mode)
    : XFileDialog(Mode::kSave, {}, defaultName, 2, kFilterList, kDialogNumber, reply), mOptions(options),
      mMode(mode) {}

BOOL SaveAsExcelDlg::PreSetTemplate(UINT& templateId, uint32_t&) {
    // Mode 1 takes the template without the records choice. The methods below don't look at the
    // mode; they test whether the control exists.
    templateId = mMode == 1 ? kPlainTemplate : kRecordsTemplate;
    return TRUE;
}

BOOL SaveAsExcelDlg::OnInitDialog() {
    const BOOL result = XFileDialog::OnInitDialog();
    if (GetDlgItem(kRecordsCombo)) {
        AddItemRow(kRecordsCombo, XGetResString(129, kFoundSetText));
        AddItemRow(kRecordsCombo, XGetResString(129, kCurrentRecordText));
        // Rows count from 0 and the option from 1, so a stored 2 selects row 1. Outside a script
        // the found set is offered whatever the option holds.
        SetItemSelection(kRecordsCombo, StepRunning(0) ? std::clamp<int>(mOptions.records, 1, 2) - 1 : 0);
    }
    return result;
}

void SaveAsExcelDlg::DoDataExchange(CDataExchange* pDX) {
    // Turns the row back into the option: row 1 is stored as 2, and a selection of -1 is raised to
    // 0 and stored as 1. Without the combo the records option keeps its value.
    if (pDX->m_bSaveAndValidate && GetDlgItem(kRecordsCombo))
        mOptions.records = int16_t(std::clamp(GetItemSelection(kRecordsCombo), 0, 1) + 1);
    DDX_Check(pDX, kOpenBox, sOpenAfterExcel);
    DDX_Check(pDX, kMailBox, sMailAfterExcel);
}

BOOL SaveAsExcelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kOptionsButton && GetDlgItem(kOptionsButton)) {
        // Edits the same options the save dialog holds, so OK there takes effect at once. It
        // changes the texts and the field names choice, never which records are saved.
        CExcelOptionsRuntime options(mOptions, false);
        options.DoModal();
        return TRUE;
    }
    return XFileDialog::OnCommand(wParam, lParam);
}

// ---- the walk -------------------------------------------------------------------------

SaveAsExcel::SaveAsExcel(Quarn::OVWindowModel& window, const Quarn::OVLayout* layout, Quarn::DBRowSet* rows,
                         uint64_t first, uint64_t last, ExcelWriter2007& writer)
    : DataViewTraversal(window, layout, rows, first, last), mWriter(writer) {}

DBError SaveAsExcel::BeginExcelDocument() {
    // This is the traversal's own list, held by reference, so hidden and surplus columns are
    // removed from it and not just from the writer's copy.
    std::vector<FieldEntry>& fields = GetFieldList();
    // Table columns hidden from view are not shown on the layout either.
    std::erase_if(fields, [](const FieldEntry& entry) { return entry.object->HasFlag(0x4000000); });
    if (mWriter.GetMaxSupportedFields() < int32_t(fields.size())) {
        // Fields are dropped from the end: with room for 3 and 5 fields, the last 2 go and the
        // limit is noted in the result.
        fields.resize(size_t(mWriter.GetMaxSupportedFields()));
        MergeError(DBError(kLimitReached));
    }
    mFields.clear();
    for (const FieldEntry& entry : fields)
        mFields.push_back({entry.fieldSpec, nullptr, {}});
    return mWriter.BeginDocument(mFields);
}

DBError SaveAsExcel::BeginExcelRow() {
    return mWriter.BeginRow();
}

DBError SaveAsExcel::BeginExcelCell() {
    (void)mWriter.BeginCell();
    return DBError();
}

DBError SaveAsExcel::EndExcelCell() {
    (void)mWriter.EndCell();
    return DBError();
}

DBError SaveAsExcel::EndExcelRow() {
    (void)mWriter.EndRow();
    return DBError();
}

DBError SaveAsExcel::EndExcelDocument() {
    (void)mWriter.EndCell();
    (void)mWriter.EndRow();
    // The writer is given everything merged so far, so it learns here of a limit or an error met
    // earlier in the walk.
    return mWriter.EndDocument(GetErrorResult());
}

const SaveAsExcel::CellFacts& SaveAsExcel::FactsOf(const Quarn::LayoutObject& object,
                                                   const Quarn::DBFieldSpec& fieldSpec) {
    // Type and repetition count are worked out once for each layout object and then found by its
    // address, which spares a catalog lookup in every row.
    for (const auto& [known, facts] : mFacts)
        if (known == &object) return facts;
    // These values stand when the field's catalog cannot be reached: one repetition, written as
    // text.
    CellFacts facts{1, DBData::kTypeText};
    if (Quarn::DBFieldCatalog* catalog = fieldSpec.GetFieldCatalog(GetWindow().GetFileUser())) {
        const Quarn::DBField field(*catalog, fieldSpec.GetFieldKey());
        facts.dataType = field.GetDataType();
        // The count shown on the layout is held to what the field still has from its first
        // repetition on. A field of 5 repetitions, started at 3 and showing 4, gives 5 - 3 + 1 =
        // 3.
        if (object.GetType() == Quarn::LayoutObject::kFieldObject)
            facts.repetitions = std::clamp<int32_t>(object.GetRepetitionsShown(), 1,
                                                    std::max(field.GetMaxRepetitions(), 1) -
                                                        std::max<int32_t>(fieldSpec.GetRepetition(), 1) + 1);
    }
    mFacts.emplace_back(&object, facts);
    return mFacts.back().second;
}

DBError SaveAsExcel::WriteExcelCell(DBError& error, const Quarn::LayoutObject& object,
                                    const Quarn::DBFieldSpec& fieldSpec, const Quarn::DBCursor& cursor,
                                    const DBData*) {
    Quarn::OVFileUser& file = GetWindow().GetFileUser();
    const CellFacts facts = FactsOf(object, fieldSpec);
    // A repetition below 1 in the field spec means the first one.
    const uint16_t firstRepetition = uint16_t(std::max<int32_t>(fieldSpec.GetRepetition(), 1));
    // Several repetitions share one cell, which only text can hold, so the field's own type is
    // kept for a single value alone.
    const int32_t cellType = facts.repetitions == 1 ? facts.dataType : DBData::kTypeText;
    if (facts.repetitions == 1) {
        // One value goes as it was read: a number, date or time needs no
        // trip through its text; a container gives its file's name.
        Quarn::DBFieldSpec one = fieldSpec;
        one.SetRepetition(firstRepetition);
        // A value that cannot be read becomes an empty cell and does not stop the export.
        if (Quarn::OVExportManager::ReadExportValue(file, one, cursor, mValue, mRelated).IsError()) mValue.Clear();
        // An empty value goes straight through too. A container with content, or a value whose
        // type differs from the field's, takes the way through text below.
        const bool asRead = mValue.IsEmpty() || (mValue.GetDataType() == cellType && cellType != DBData::kTypeContainer);
        if (asRead) {
            error = mWriter.WriteCell(mValue, cellType);
            MergeError(error);
            // The limit has just been merged into the result, so the walk is told that all is well
            // and continues; any other error is returned to it.
            return error.GetError() == kLimitReached ? DBError() : error;
        }
        mText = Quarn::OVExportManager::ExportText(mValue);
    } else {
        mText.clear();
        // Each repetition keeps its line, even an empty or unreadable one: the values a, nothing,
        // b, nothing give "a", an empty line and "b", once the trailing line end is removed.
        for (int32_t r = 0; r < facts.repetitions; ++r) {
            if (r > 0) mText += u'\n';
            Quarn::DBFieldSpec repetition = fieldSpec;
            repetition.SetRepetition(uint16_t(firstRepetition + r));
            if (!Quarn::OVExportManager::ReadExportValue(file, repetition, cursor, mValue, mRelated).IsError())
                mText += Quarn::OVExportManager::ExportText(mValue);
        }
        // Line ends after the last value say nothing.
        while (!mText.empty() && mText.back() == u'\n')
            mText.pop_back();
    }
    mScratch.Clear();
    // Text that does not read as the field's type goes as text.
    if (mScratch.SetAsText(mText, cellType == DBData::kTypeContainer ? DBData::kTypeText : cellType).IsError())
        (void)mScratch.SetAsText(mText, DBData::kTypeText);
    // The cell type passed on stays the field's even if the text had to be stored as text, so the
    // writer sees both the type wanted and the value it got.
    error = mWriter.WriteCell(mScratch, cellType);
    MergeError(error);
    return error.GetError() == kLimitReached ? DBError() : error;
}

// ---- the command ------------------------------------------------------------------------

DBError WriteRecordsAsExcel(Quarn::OVWindowModel& window, const ExcelOptions& options, ExcelWriter2007& writer) {
    Quarn::DBRowSet* rows = window.GetRowSet();
    if (!rows) return DBError(DBError::kInvalidRequest);
    uint64_t first = 1;
    uint64_t last = rows->GetRowCount();
    if (options.records == ExcelOptions::kCurrentRecord) {
        const Quarn::DBCursor* cursor = window.GetCursor();
        first = last = cursor ? cursor->GetRowOffset() : 0;
        // No cursor, or one that stands on no row, leaves nothing to save. Row offsets count from
        // 1.
        if (first == 0) return DBError(DBError::kDataMissing);
    }
    writer.SetOptions(&options);
    DBError result;
    const int64_t max = writer.GetMaxSupportedRecords();
    // With a limit of 1000, rows 1 to 5000 become 1 to 1000. An empty found set has first 1 and
    // last 0, which counts as 0 rows and passes both tests.
    if (int64_t(last - first + 1) > max) {
        last = first + uint64_t(max) - 1;
        result = DBError(kLimitReached);
    }
    // The field names take a row of their own. It is tested after the cut above, so a full range
    // gives up one more record: 1 to 1000 becomes 1 to 999.
    if (!options.noFieldNames && int64_t(last - first + 1) == max) {
        --last;
        result = DBError(kLimitReached);
    }
    SaveAsExcel traversal(window, window.GetLayout(), rows, first, last, writer);
    // Merged before the walk starts, so that EndExcelDocument can already pass a cut in the rows
    // on to the writer.
    traversal.MergeError(result);
    // The records are read in one transaction: a query outside one takes and
    // gives back the file's lock for itself, which cost more than the read.
    std::optional<Quarn::KTTransaction> reading;
    if (Quarn::DBFile* main = window.GetFileUser().GetMainFile()) reading.emplace(*main);
    const DBError processed = traversal.Process();
    // Committed only if it began without an error. The result is dropped, since the transaction
    // served reading alone.
    if (reading && !reading->GetError().IsError()) (void)reading->Commit();
    reading.reset();
    traversal.MergeError(processed);
    return traversal.GetErrorResult();
}

namespace {

// The file and the options: from the step that names its file, else from the
// save dialog. False with `error` set when nothing is to be written.
bool AskForWorkbook(DBError& error, Quarn::OVWindowModel& window, ExcelOptions& options,
                    Quarn::UniversalPath& path) {
    ScriptRuntime* runtime = GetScriptRuntime();
    const bool stepRuns = runtime && runtime->IsRunning();
    // The step's own values are read before any dialog is built, so a dialog shown later starts
    // with them.
    if (stepRuns && runtime->HasFlag(StepFlags::kOwnOptions)) ReadStepOptions(*runtime, options);
    if (stepRuns && runtime->HasFlag(kStepNamesFile)) {
        // With the file named by the step, opening and mailing follow its flags, and the choices
        // remembered from the save dialog are left alone.
        options.openAfter = runtime->HasFlag(kStepOpensFile) ? 1 : 0;
        options.mailAfter = runtime->HasFlag(kStepMailsFile) ? 1 : 0;
        const Quarn::ScriptStepOptions* stored = runtime->GetCurrentStepOptions();
        const Quarn::UniversalPath& database = window.GetFileUser().GetPath();
        const Quarn::UniversalPath base = database.IsHosted() ? Quarn::Directory::GetDirectory(Quarn::Directory::kDocuments)
                                                               : database.GetParent();
        unistring named;
        // The error carries the first name listed, or an empty one when the step has no stored
        // options or only blank lines.
        if (!stored || !FindOrCreatePath(stored->paths, base, path, named)) {
            error = DBError(DBError::kDiskFull);
            Quarn::DBFileError::Attach(error, DBError::kDiskFull, named);
            return false;
        }
        if (runtime->HasFlag(StepFlags::kNoDialog)) return true;
        CExcelOptionsRuntime_WithPopup dialog(options);
        if (dialog.DoModal() != IDOK) {
            error = DBError(DBError::kUserCancel);
            return false;
        }
        return true;
    }
    XNSFReply reply;
    // Without a named file the dialog is shown even if the step asks for none, because a path is
    // still needed; the step then only loses the records choice.
    SaveAsExcelDlg dialog(XGetResString(129, kDefaultNameText), &reply, options,
                          StepRunning(StepFlags::kNoDialog) ? 1 : 2);
    if (dialog.DoModal() != IDOK || !reply.good) {
        error = DBError(DBError::kUserCancel);
        return false;
    }
    options.openAfter = sOpenAfterExcel;
    options.mailAfter = sMailAfterExcel;
    // Path and the two choices are taken over only after an accepted dialog, as a Cancel has
    // already returned.
    path = reply.path;
    return true;
}

} // namespace

void SaveRecordsAsExcel(DBError& error, Quarn::OVWindowModel& window) {
    ExcelOptions options;
    Quarn::UniversalPath path;
    if (!AskForWorkbook(error, window, options, path)) return;
    {
        // The inner block destroys the writer before the file is waited for, so that it no longer
        // holds the workbook when the mail client or the shell opens it.
        ExcelWriter2007 writer(window, path, &options);
        error = WriteRecordsAsExcel(window, options, writer);
    }
    // A workbook cut at the limit goes on to be mailed and opened, and `error` still tells the
    // caller about the cut.
    if (error.IsError() && error.GetError() != kLimitReached) return;
    if (options.mailAfter) {
        WaitForFile(path);
        (void)MailWrittenFile(path);
    }
    if (options.openAfter) {
        WaitForFile(path);
        // Trouble with opening stays in its own variable, and the mail result is dropped as well:
        // the save itself has succeeded, and `error` reports only on that.
        DBError opened;
        ShellOpenPath(opened, path, nullptr);
    }
}
