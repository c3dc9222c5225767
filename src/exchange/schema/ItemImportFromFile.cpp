/*
 * Runs the copy of tables or themes from another database file and tells the user how it ended.
 * ImportTablesFromFile and ImportThemesFromFile each build a source and a destination list and
 * hand both to RunItemImport, which puts log lines around the destination's ImportFrom and then
 * ends the shared progress task. The destination's logger ties the parts together: its counts and
 * its cancelled flag feed the summary dialog, so the flag must be set before that dialog opens.
 */
#include "exchange/schema/ItemImportFromFile.h"

#include "basekit/Unicode.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableCatalog.h"
#include "exchange/schema/ItemExList.h"
#include "exchange/schema/ItemImportProgress.h"
#include "ovengine/ItemEx.h"
#include "ovengine/OVThemeCatalog.h"
#include "platkit/XResource.h"
#include "scripting/ShellRequests.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::unistring;
namespace ItemText = Quarn::ItemTransferText;

namespace {

unistring ItemImportText(int32_t id) { return Quarn::DBResource::GetResourceString(ItemText::kGroup, id); }

// The control's own text serves as the pattern and is overwritten with the result, so each control
// is filled once per dialog.
void SetSummaryItem(XDialog& dialog, int item, const unistring& param) {
    dialog.SetCtlText(item, Quarn::Unicode::ParamText(dialog.GetCtlText(item), param));
}

} // namespace

BOOL CImportItemSummaryDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetSummaryItem(*this, kStatus,
                   ItemImportText(mLogger.cancelled ? ItemText::kStatusCancelled : ItemText::kStatusCompleted));
    SetSummaryItem(*this, kCopied, unistring::FromNumber(mLogger.imported));
    SetSummaryItem(*this, kErrors, unistring::FromNumber(mLogger.GetErrorCount()));
    SetSummaryItem(*this, kRenamed, unistring::FromNumber(mLogger.GetRenamedCount()));
    return result;
}

BOOL CImportItemSummaryDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kOpenLog) {
        // The flush comes before the open so that the file shown holds the lines logged so far.
        mLogger.Flush();
        DBError error;
        ShellOpenPath(error, mLogger.GetPath(), nullptr);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

std::u16string CImportItemSummaryDlog::GetMainText() const {
    std::u16string text;
    for (int item : {kStatus, kCopied, kErrors, kRenamed}) {
        if (!text.empty()) text += u'\n';
        text += GetCtlText(item);
    }
    return text;
}

bool ChooseSourceFileAndItems(DBCatalogMemberExList& list) {
    DBError error = list.ChooseAndOpenSourceFile();
    // Declining the item choice becomes a cancel and so skips the report below. The caller gets
    // false for it just as for a failure that was already reported.
    if (!error.IsError() && !list.ChooseItems()) error = DBError(DBError::kUserCancel);
    if (error.IsError() && !error.IsCancel()) {
        SetAlertParams(list.GetChosenFileName());
        ReportError(error);
    }
    return !error.IsError();
}

DBError RunItemImport(DBCatalogMemberExList& source, DBCatalogMemberExList& destination, bool log,
                      bool showSummary) {
    if (!log) {
        DBError error = destination.ImportFrom(source);
        EndItemImportTask();
        return error;
    }
    // Taken before the import so that the header, the items' own lines and the summary counts
    // share one logger.
    Quarn::ItemImportEventLogger* logger = destination.GetImportLogger();
    Quarn::DBFileUser* to = destination.GetListFileUser();
    Quarn::DBFileUser* from = source.GetListFileUser();
    if (logger && to) logger->SetItemName(to->GetFileName(), false);
    if (logger) {
        unistring header = ItemImportText(ItemText::kLogHeader);
        Quarn::DBResource::SetParamText(header,
                                        {ItemImportText(destination.GetKind()), from ? from->GetFileName() : unistring()});
        logger->Log(header);
    }
    DBError error = destination.ImportFrom(source);
    if (logger) {
        // The summary reads this flag when it opens. A failure other than a cancel is still closed
        // with the completed line; the error itself goes back to the caller.
        logger->cancelled = error.IsCancel();
        logger->Log(ItemText::kGroup, logger->cancelled ? ItemText::kLogCancelled : ItemText::kLogCompleted, 0, {});
        logger->Flush();
    }
    // The task ends before the modal summary, so no progress is left running behind it.
    EndItemImportTask();
    if (showSummary && logger) {
        HWND active = ::GetActiveWindow();
        CImportItemSummaryDlog summary(*logger);
        summary.DoModal();
        if (active) ::SetActiveWindow(active);
    }
    return error;
}

DBError ImportTablesFromFile(Quarn::DBTableCatalog& source, const std::vector<Quarn::KTSerialKey<9>>& keys,
                             Quarn::DBTableCatalog& destination, std::vector<Quarn::KTSerialKey<9>>* keySink, bool log,
                             bool showSummary) {
    ItemImportProgress& progress = ItemImportProgress::Get();
    progress.Begin(ItemImportProgress::kImportFromFile, ItemText::kKindTables);
    // Must follow Begin, which resets the flag to false when it starts a task. Without a log,
    // phase 4 is labelled as reading the file instead of creating.
    progress.SetNoLog(!log);
    DBTableExList from(source, keys);
    DBTableExList to(destination, keySink);
    return RunItemImport(from, to, log, showSummary);
}

DBError ImportThemesFromFile(Quarn::OVThemeCatalog& catalog, std::vector<Quarn::KTSerialKey<9>>* keySink) {
    DBThemeExList chosen;
    // This list has no catalog of its own, so the session for opening the chosen file has to be
    // set before the choice.
    chosen.SetSessionCatalog(catalog);
    // A real failure was already reported by the chooser; returning a cancel keeps the caller from
    // reporting it again.
    if (!ChooseSourceFileAndItems(chosen)) return DBError(DBError::kUserCancel);
    DBThemeExList to(catalog, keySink, nullptr);
    return RunItemImport(chosen, to, true, false);
}

void LogNewTableImportEvent(Quarn::DBFileUser& file, int32_t phase, bool extra) {
    Quarn::ItemImportEventLogger logger(file);
    logger.SetItemName(file.GetFileName(), false);
    logger.Log(ItemText::kGroup,
               phase == 0   ? ItemText::kLogNewTableStarted
               : phase == 1 ? ItemText::kLogNewTableEnded
                            : ItemText::kLogNewTableOther,
               0, {});
    // With extra set, phase 2 logs two lines, while phase 0 logs just the start line.
    if (phase != 0 && extra) logger.Log(ItemText::kGroup, ItemText::kLogNewTableExtra, 0, {});
}
