#include "exchange/import/OVImportManagerUI.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBSchema.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "files/FileDialogs.h"
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "scripting/ScriptRuntime.h"
#include "basekit/Unicode.h"
#include "exchange/import/ImportDialogs.h"
#include "exchange/import/OVImportMapDialog.h"
#include "exchange/import/OVImportXMLUI.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "platkit/XResource.h"

#include <string>

using Quarn::DBError;
using Quarn::unistring;

namespace {

// The open chooser's mode bits, with and without a script step asking. The
// menu's chooser lists the import files and the ODBC data source (list 158);
// a folder is imported by a script step only.
constexpr uint32_t kChooserFlags = 0xA14;
constexpr uint32_t kChooserFlagsInScript = 0x214;
constexpr uint32_t kTriggersSuspended = 0x8000;

} // namespace

bool OVImportTranslatorUIService::AskFirstRowOption(const unistring& sourceName, bool& firstRowIsData) {
    bool answer = firstRowIsData;
    CImportFirstRowOptionDlg dialog(answer, Quarn::Unicode::ParamText(XGetResString(329, 374), sourceName));
    if (dialog.DoModal() != IDOK) return false;
    firstRowIsData = answer;
    return true;
}

std::unique_ptr<Quarn::OVImportTranslator> OVImportTranslatorUIService::Construct(Quarn::QuadChar fileType) {
    (void)mSession;
    // An ODBC data source asks the user for the source, the sign-in and the query.
    if (fileType == Quarn::OVTranslationData::FTODBC) return std::make_unique<OVImportODBCUI>();
    // An XML source asks for its document and style sheet.
    if (fileType == Quarn::OVTranslationData::FTXML) return std::make_unique<OVImportXMLUI>();
    return OVImportTranslatorService::Construct(fileType);
}

DBError OVImportManagerUI::RunMappingDialog() {
    OVImportMapDialog dialog(*this, false);
    return dialog.DoModal() == IDOK ? DBError() : DBError(DBError::kUserCancel);
}

DBError OVImportManagerUI::CreateNewTargetTable(Quarn::KTSerialKey<9>& tableAliasKey) {
    Quarn::OVFileUser& file = GetTargetFile();
    if (file.IsReadOnly()) return DBError(DBError::kAccessDenied);
    Quarn::DBFile* storage = file.GetMainFile();
    if (!storage) return DBError(DBError::kInvalidRequest);
    SchemaChangeLayoutUpdater updater(file);
    {
        Quarn::DBSchema& schema = *GetSchema();
        if (DBError error = schema.Begin(); error.IsError()) return error;
        tableAliasKey = BuildTableFromSource(true);
        if (tableAliasKey == Quarn::KUnknown) {
            (void)schema.Abort();
            return DBError(106);
        }
        if (DBError error = schema.Commit(); error.IsError()) return error;
    }
    Quarn::OVWindowModel& window = GetWindowModel();
    if (DBError error = updater.UpdateLayouts(window); error.IsError()) return error;
    for (const Quarn::KTSerialKey<9>& layoutKey : file.GetLayoutCatalog().GetOrder(Quarn::KList)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), layoutKey);
        if (layout.Open().IsError() || !(layout.GetTableAliasKey() == tableAliasKey)) continue;
        // The window goes to the new table's layout without running its triggers.
        const bool held = window.HasTriggerFlag(kTriggersSuspended);
        window.SetTriggerFlags(kTriggersSuspended);
        const DBError error = window.GotoLayout(layoutKey);
        if (!held) window.ClearTriggerFlags(kTriggersSuspended);
        return error;
    }
    return DBError();
}

std::unique_ptr<Quarn::OVImportTranslatorService> OVImportManagerUI::CreateTranslatorService() {
    return std::make_unique<OVImportTranslatorUIService>(GetWindowModel().GetSession());
}

DBError OVImportManagerUI::ChooseSourceFile(Quarn::UniversalPath& path, Quarn::QuadChar& type, bool& chosen,
                                            bool* optionTarget) {
    chosen = false;
    const ScriptRuntime* runtime = GetScriptRuntime();
    const bool inScript = runtime && runtime->GetStepID() != 0;
    bool isNewFile = false;
    if (!ChooseFileToOpen(path, type, isNewFile, inScript ? kChooserFlagsInScript : kChooserFlags, 0, {},
                          optionTarget))
        return DBError(DBError::kUserCancel);
    chosen = true;
    if (type == Quarn::OVTranslationData::FTAllAvailable || type == Quarn::OVTranslationData::FTNone)
        type = GuessFileType(path, Quarn::OVTranslationData::FTAllAvailable, false);
    return DBError();
}

void OVImportManagerUI::ShowImportSummary(const unistring& logName, int64_t read, int64_t imported,
                                          int64_t skipped) {
    if (auto* doc = dynamic_cast<OVDocWindow*>(&GetWindowModel())) doc->UpdateViewsNow(true);
    CImportSummaryDlog dialog(logName, read, imported, skipped);
    (void)dialog.DoModal();
}
