/*
 * Answers the questions of an export with the program's own dialogs, alerts and progress window,
 * and hands the finished file to the mail client, the shell or a new database window. The save
 * dialog comes first: it settles path, format and the open and mail choices, which travel on in
 * DataExportInfo. The translator is then picked by that format, and an export into a database file
 * also gets a layout after its header. MailWrittenFile stands apart from the class because Save
 * Records as Excel mails its workbook through it too.
 */
#include "exchange/export/OVExportManagerUI.h"

#include "constants/TableViewFlags.h"
#include "exchange/export/CExportMapDialog.h"
#include "exchange/export/CExportPutDlg.h"
#include "exchange/export/SaveAsExcel.h"
#include "exchange/export/XMLExportOptions.h"

#include "dbcore/DBTableAliasCatalog.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "ovengine/ExcelWriter2007.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include "basekit/Task.h"
#include "scripting/MailSend.h"
#include "scripting/ShellRequests.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/AppDocuments.h"

using Quarn::DBError;
using Quarn::QuadChar;

namespace {

constexpr int kExportWaitCursor = 4;
constexpr int kExportNoteTemplate = 10000;
constexpr int kExportQuestionTemplate = 10001;
constexpr int kExportNoteKind = 1;
constexpr int kExportCautionKind = 2;
constexpr int32_t kLostCharactersText = 1976;
constexpr int32_t kNotMailedText = 1977;

} // namespace

bool AskExportFilePath(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, bool plain) {
    QuadChar type = info.GetForeignFileType();
    const int index = Quarn::ExpTypeToMenu(type);
    XNSFReply reply;
    // The dialog changes this local copy of the type, so after a Cancel the caller's path and info
    // are as they were.
    CExportPutDlg dialog(index, &type, &reply, plain);
    dialog.DoModal();
    if (!reply.good) {
        ReportError(DBError(DBError::kUserCancel));
        return false;
    }
    path = reply.path;
    // The old type must be compared before it is overwritten below. A deprecated type is already
    // replaced by entry 1's when the dialog is built, so it can count as changed though the user
    // picked nothing.
    if (!(info.GetForeignFileType() == type)) info.typeChanged = true;
    info.SetForeignFileType(type);
    info.openAfterExport = sOpenAfterExport != 0;
    info.mailAfterExport = sMailAfterExport != 0;
    return true;
}

bool OVExportExcelUI::AskExportOptions(Quarn::ExcelOptions& options, bool flag) {
    CExcelOptionsRuntime dialog(options, flag);
    return dialog.DoModal() == IDOK;
}

bool AddExportedFileLayout(Quarn::OVFileUser& file) {
    Quarn::DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    const std::vector<Quarn::KTSerialKey<9>> order = occurrences.GetOrder(Quarn::KList);
    // The layout is named after the first occurrence and bound to it; a file without occurrences
    // gets none and the export header fails.
    if (order.empty()) return false;
    const Quarn::KTSerialKey<9>& occurrence = order.front();
    Quarn::OVLayout layout(file.GetLayoutCatalog());
    if (layout.Create(occurrences.GetMemberName(occurrence)).IsError()) return false;
    layout.SetTableAliasKey(occurrence);
    layout.SetLayoutFlags(Quarn::OVLayout::kClassicThemeFlag | TableViewFlags::kNewLayoutDefaults);
    // The parts go in before the fields, which are placed on them.
    AddDefaultLayoutParts(layout);
    Quarn::DBError error;
    (void)PlaceFieldsOnNewLayout(file, layout, LayoutFieldPlacer::kFormColumn, true, false, false, Quarn::KBegin,
                                 &error);
    return !error.IsError();
}

bool OVExportManagerUI::ExportHeader(Quarn::OVFileUser* file, Quarn::DataExportInfo& info,
                                     Quarn::OVExportOptions& options, Quarn::Task* task) {
    // The target file is looked at only after the base header has succeeded; any format but
    // FTOVPro is finished at that point.
    if (!Quarn::OVExportManager::ExportHeader(file, info, options, task)) return false;
    if (!(info.GetForeignFileType() == Quarn::OVTranslationData::FTOVPro)) return true;
    return info.GetTargetFileUser() && AddExportedFileLayout(*info.GetTargetFileUser());
}

std::unique_ptr<Quarn::OVExportTranslator> OVExportManagerUI::CreateExportTranslator(QuadChar type,
                                                                                    Quarn::OVWindowModel& window) {
    // The subclass is made here so that the workbook's options are asked in a dialog. Its writer
    // starts with null in the place where SaveRecordsAsExcel passes its options.
    if (type == Quarn::OVTranslationData::FTExcel2007Export)
        return std::make_unique<OVExportExcelUI>(
            window, GetOutputPath(), std::make_unique<Quarn::ExcelWriter2007>(window, GetOutputPath(), nullptr));
    // The grammar and the style sheet are asked when the export runs.
    if (type == Quarn::OVTranslationData::FTXMLExport) return std::make_unique<OVExportXMLUI>(GetXMLProfile());
    return Quarn::OVExportManager::CreateExportTranslator(type, window);
}

DBError OVExportManagerUI::OpenExportedDatabase(const Quarn::UniversalPath& path) {
    AppDocuments* documents = GetAppDocuments();
    if (!documents) return DBError(DBError::kInvalidRequest);
    DBError error;
    documents->OpenDatabaseFile(path, error, {}, {}, false, false, false);
    return error;
}

bool OVExportManagerUI::AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t,
                                      bool plain) {
    return AskExportFilePath(path, info, plain);
}

bool OVExportManagerUI::AskExportOrder(Quarn::OVWindowModel& window, Quarn::OVExportOptions& options,
                                       QuadChar type, bool definition, const Quarn::OVLayout* layout, bool picker) {
    CExportMapDialog dialog(window, options, type, definition, layout, picker);
    return dialog.DoModal() == IDOK;
}

std::unique_ptr<Quarn::Task> OVExportManagerUI::CreateExportTask(int32_t taskId, uint32_t, int64_t first,
                                                                 int64_t second) {
    if (taskId == kExportTask) {
        // The parameter text holds the output file's name and is set before the task is made under
        // the progress window's number. Other task numbers pass through unchanged.
        SetClassicParamText(GetOutputPath().GetName(), {}, {}, {});
        taskId = kExportProgressTask;
    }
    auto task = std::make_unique<Quarn::Task>(taskId);
    task->SetRange(first, second);
    return task;
}

DBError OVExportManagerUI::OpenExportedFile(const Quarn::UniversalPath& path) {
    DBError error;
    ShellOpenPath(error, path, nullptr);
    return error;
}

void OVExportManagerUI::BeginExportWait() {
    // Each call needs its EndExportWait, which pops the cursor pushed here.
    PushCursorDelayed(kExportWaitCursor, 0);
}

void OVExportManagerUI::EndExportWait() {
    PopCursor();
}

DBError MailWrittenFile(const Quarn::UniversalPath& path) {
    DBError mailed;
    SendMailViaMAPI(mailed, {}, {}, {}, {}, {}, Quarn::unistring::FromUTF8(path.GetPlatformFormat()), true);
    // A cancel in the mail client was the user's own; anything else is said.
    if (mailed.IsError() && mailed.GetError() != kMailUserCancel) {
        SetAlertMessageWithParam(329, kNotMailedText, path.GetName());
        (void)COVAlert::Show(kExportNoteTemplate, kExportNoteKind);
    }
    // A user's cancel is still returned as an error, only without the alert, so a caller can tell
    // it from a mailed file.
    return mailed;
}

DBError OVExportManagerUI::MailExportedFile(const Quarn::UniversalPath& path) {
    return MailWrittenFile(path);
}

bool OVExportManagerUI::ConfirmLostCharacters(int64_t count) {
    SetAlertMessageWithParam(329, kLostCharactersText, Quarn::unistring::FromNumber(count));
    // Show gives 1 for the OK button; any other answer stops the export.
    return COVAlert::Show(kExportQuestionTemplate, kExportCautionKind) == 1;
}
