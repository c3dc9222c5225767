#include "exchange/import/OVImportManagerUI.h"

#include "exchange/schema/ItemImportFromFile.h"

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
#include "exchange/import/OVImportBatch.h"
#include "exchange/import/OVImportExcelUI.h"
#include "exchange/import/OVImportMapDialog.h"
#include "exchange/import/OVImportXMLUI.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVImportExcel.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptTrigger.h"
#include "ui/dialogs/AutoImportModel.h"
#include "platkit/XResource.h"

#include <filesystem>
#include <string>
#include <system_error>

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
    if (mFirstRowHoldsNames) {
        firstRowIsData = !*mFirstRowHoldsNames;
        return true;
    }
    bool answer = firstRowIsData;
    CImportFirstRowOptionDlg dialog(answer, Quarn::Unicode::ParamText(XGetResString(329, 374), sourceName));
    if (dialog.DoModal() != IDOK) return false;
    firstRowIsData = answer;
    return true;
}

std::unique_ptr<Quarn::OVImportTranslator> OVImportTranslatorUIService::Construct(Quarn::QuadChar fileType) {
    (void)mSession;
    // An ODBC data source asks the user for the source, the sign-in and the query.
    if (fileType == Quarn::OVTranslationData::FTODBC) {
        auto odbc = mODBCSource ? std::make_unique<OVImportODBCUI>(*mODBCSource, true, mAsks)
                                : std::make_unique<OVImportODBCUI>();
        odbc->SetTargetFile(mTarget);
        return odbc;
    }
    // An XML source asks for its document and style sheet.
    if (fileType == Quarn::OVTranslationData::FTXML)
        return mXMLSource ? std::make_unique<OVImportXMLUI>(*mXMLSource, mAsks) : std::make_unique<OVImportXMLUI>();
    // A workbook asks which of its sheets or named ranges to read.
    if (fileType == Quarn::OVTranslationData::FTExcel2007) {
        Quarn::OVExcelProfile profile;
        if (mWorksheet) profile.SetWorksheetIndex(*mWorksheet);
        // A source named in advance is read as it was: nobody is asked.
        return std::make_unique<OVImportExcel2007UI>(profile, !mFirstRowHoldsNames && mAsks);
    }
    // An older workbook asks which worksheet, as a newer one does.
    if (fileType == Quarn::OVTranslationData::FTExcel2003) {
        Quarn::OVExcelProfile profile;
        if (mWorksheet) profile.SetWorksheetIndex(*mWorksheet);
        return std::make_unique<OVImportExcelUI>(profile, !mFirstRowHoldsNames && mAsks);
    }
    // A folder asks for its options, and the folder, as it opens.
    if (fileType == Quarn::OVTranslationData::FTBatchFile)
        return std::make_unique<OVImportBatch>(mFolderSource.value_or(Quarn::OVBatchFileProfile()), mAsks, mTarget);
    return OVImportTranslatorService::Construct(fileType);
}

DBError OVImportManagerUI::RunMappingDialog() {
    if (mStepProfile && GetOptions().GetTableAliasKey() == mStepProfile->tableAliasKey)
        Quarn::ImportStepProfile::Apply(*mStepProfile, GetOptions());
    if (!mDefining && (mUnattended || !mAsks)) return DBError();
    OVImportMapDialog dialog(*this, mDefining);
    return dialog.DoModal() == IDOK ? DBError() : DBError(DBError::kUserCancel);
}

DBError OVImportManagerUI::CreateNewTargetTable(Quarn::KTSerialKey<9>& tableAliasKey) {
    Quarn::OVFileUser& file = GetTargetFile();
    if (file.IsReadOnly()) return DBError(DBError::kAccessDenied);
    Quarn::DBFile* storage = file.GetMainFile();
    if (!storage) return DBError(DBError::kInvalidRequest);
    // An import changes the stored layouts, not those a window holds open.
    SchemaChangeLayoutUpdater updater(file, false);
    if (auto* native = dynamic_cast<Quarn::OVImportOVTable_Explicit*>(GetTranslator());
        native && native->GetSourceFileUser()) {
        // Another database file: its table is copied whole (field types,
        // options, formulas), not rebuilt from its columns.
        if (DBError error = CopyNativeSourceTable(*native, tableAliasKey); error.IsError()) return error;
    } else {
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

DBError OVImportManagerUI::CopyNativeSourceTable(Quarn::OVImportOVTable_Explicit& native,
                                                 Quarn::KTSerialKey<9>& tableAliasKey) {
    Quarn::OVFileUser& file = GetTargetFile();
    Quarn::DBFileUser& source = *native.GetSourceFileUser();
    const Quarn::KTSerialKey<9> baseTable = source.GetTableAliasCatalog().GetBaseTableKey(native.GetTableKey());
    LogNewTableImportEvent(file, 0, false);
    std::vector<Quarn::KTSerialKey<9>> made;
    const DBError error = ImportTablesFromFile(source.GetTableCatalog(), {baseTable}, file.GetTableCatalog(), &made,
                                               true, !mUnattended && mAsks);
    LogNewTableImportEvent(file, made.empty() ? 2 : 1, error.IsError());
    if (made.empty()) return error.IsError() ? error : DBError(106);
    // The copied table came with an occurrence of its own: the records go there.
    Quarn::DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    for (const Quarn::KTSerialKey<9>& key : occurrences.GetOrder(Quarn::KList))
        if (occurrences.GetBaseTableKey(key) == made.front()) {
            tableAliasKey = key;
            return DBError();
        }
    return DBError(106);
}

std::unique_ptr<Quarn::OVImportTranslatorService> OVImportManagerUI::CreateTranslatorService() {
    auto service = mUnattended
                       ? std::make_unique<OVImportTranslatorUIService>(GetWindowModel().GetSession(), *mUnattended)
                       : std::make_unique<OVImportTranslatorUIService>(GetWindowModel().GetSession());
    if (mStepSource) service->SetODBCSource(*mStepSource, mAsks);
    if (mStepXMLSource) service->SetXMLSource(*mStepXMLSource, mAsks);
    if (mStepFolder) service->SetFolderSource(*mStepFolder, mAsks);
    service->SetTargetFile(&GetTargetFile());
    if (mStepWorksheet) service->SetWorksheet(*mStepWorksheet);
    return service;
}

DBError OVImportManagerUI::ChooseSourceFile(Quarn::UniversalPath& path, Quarn::QuadChar& type, bool& chosen,
                                            bool* optionTarget) {
    chosen = false;
    if (mStepSource) {
        // The step names its source: nothing is chosen.
        type = Quarn::OVTranslationData::FTODBC;
        chosen = true;
        return DBError();
    }
    if (mStepXMLSource) {
        // The translator reads the step's sources (asking first, if it asks).
        path = Quarn::UniversalPath();
        type = Quarn::OVTranslationData::FTXML;
        chosen = true;
        return DBError();
    }
    if (type == Quarn::OVTranslationData::FTBatchFile || type == Quarn::OVTranslationData::FTODBC ||
        type == Quarn::OVTranslationData::FTXML) {
        // The folder is named in the folder import's own options, a data
        // source or an XML document in the translator's own dialogs.
        chosen = true;
        return DBError();
    }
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
    if (mUnattended || !mAsks) return;
    CImportSummaryDlog dialog(logName, read, imported, skipped);
    (void)dialog.DoModal();
}

// ---------------------------------------------------------------------------
// Automatic import into a new table.

namespace {

constexpr int32_t kLayoutEnteredTrigger = 101;
// The answer when the window did not go to a layout of the new table.
constexpr int32_t kNoNewLayout = 1;
// Flags the script and its steps are stored with; their meanings are the engine's.
constexpr uint32_t kImportStepFlags = 0x2000000 | Quarn::ScriptStep::kNoDialog | 0x8000;
constexpr uint64_t kAutoImportLayoutFlag = 0x40000;
// The label's font when the layout has none to give: the size the theme's fields use.
constexpr int32_t kLabelFontSize = 12;
constexpr int16_t kImportRecordsStep = 35;
constexpr int16_t kFreezeWindowStep = 79;

// The width of the name in the label's font: an average character's
// advance, as wide as the fields' font sets its text.
int32_t LabelTextWidth(const unistring& name, int32_t fontSize) {
    return int32_t(uint16_t(name.size() * size_t(fontSize) * 11 / 20));
}

} // namespace

unistring OVImportManagerUI::AutoImportVariableName(const Quarn::KTAbstractKey& tableAliasKey) {
    return u"$$ovauto_" + unistring::FromUTF8(std::to_string(Quarn::KTSerialKey<9>(tableAliasKey).GetValue()));
}

DBError OVImportManagerUI::PerformAutoImport() {
    Quarn::OVWindowModel& window = GetWindowModel();
    Quarn::OVFileUser& file = GetTargetFile();
    // The script imports the source again from wherever the file is opened:
    // a path relative to the working folder would name another file then.
    if (const std::string given = mLink.sourcePath.GetPlatformFormat(); !given.empty() && given.front() != '/') {
        std::error_code failed;
        const std::filesystem::path whole = std::filesystem::absolute(given, failed);
        if (!failed) mLink.sourcePath = Quarn::UniversalPath::FromPlatform(whole.lexically_normal().string());
    }
    // Both names start as the source's, the table is still to be made.
    const unistring baseName = mLink.sourcePath.GetBaseName();
    mLink.layoutName = baseName;
    mLink.scriptName = baseName;
    mLink.tableAliasKey = Quarn::KTSerialKey<9>(Quarn::KUnknown);
    const Quarn::KTSerialKey<9> remembered = window.GetLayoutKey();
    if (file.IsReadOnly()) return DBError(DBError::kAccessDenied);
    // The dialog proposes what the source's first row looks like.
    {
        // Quiet: a workbook's first worksheet tells, and the chooser comes once, below.
        OVImportManagerUI peek(window);
        peek.SetUnattended(false);
        if (!peek.OpenSourceForNewTable(mLink.sourcePath, false).IsError())
            mLink.firstRowHoldsNames = peek.GetTranslator()->AsksFirstRow();
        if (peek.GetTranslator()) peek.GetTranslator()->CloseTranslator();
    }
    // The user sees the names and the first-row choice; any answer but OK changes nothing.
    {
        AutoImportModel model(mLink);
        std::unique_ptr<ModalDialogUI> dialog = CreateAutoImportUI(&model);
        if (!dialog || dialog->DoModal() != IDOK) return DBError();
        model.Apply();
    }
    // The source is read before anything is made: one that cannot be
    // read ends the import with its error and leaves the file as it was.
    if (DBError error = OpenSourceForNewTable(mLink.sourcePath, mLink.firstRowHoldsNames); error.IsError()) {
        if (GetTranslator()) GetTranslator()->CloseTranslator();
        return error;
    }
    // The new table, its fields named from the source.
    Quarn::KTSerialKey<9> made;
    if (DBError error = CreateNewTargetTable(made); error.IsError()) {
        GetTranslator()->CloseTranslator();
        if (!(made == Quarn::KUnknown) && made.GetValue() != 0) {
            mLink.tableAliasKey = made;
            RemoveAutoImport(Quarn::KTSerialKey<9>(Quarn::KUnknown), remembered);
        }
        return error;
    }
    mLink.tableAliasKey = made;
    (void)MarkLinkedFields();
    DBError result = ImportEveryColumnInto(made);
    // The script that imports again, and the layout's trigger and button.
    Quarn::KTSerialKey<9> scriptKey(Quarn::KUnknown);
    if (!result.IsError()) result = CreateAutoImportScript(remembered, scriptKey);
    if (!result.IsError()) result = DecorateAutoImportLayout(scriptKey, remembered);
    // The window reached no layout of the table: it keeps its records, with
    // nothing to dress.
    if (result.GetError() == kNoNewLayout) return result;
    if (result.IsError()) {
        // A table half filled, or without the script that fills it again,
        // is no table the user asked for.
        RemoveAutoImport(scriptKey, remembered);
        return result;
    }
    // The window shows the dressed layout.
    window.SetNeedLayoutReload(true);
    if (auto* doc = dynamic_cast<OVDocWindow*>(&window)) doc->UpdateViewsNow(true);
    return DBError();
}

DBError OVImportManagerUI::ImportEveryColumnInto(const Quarn::KTSerialKey<9>& tableAliasKey) {
    // Every column into its field, records added.
    Quarn::OVImportOptions& options = GetOptions();
    options.SetTargetFile(&GetTargetFile());
    options.SetTable(tableAliasKey, true);
    options.SetColumnCount(GetTranslator()->GetColumnCount());
    options.SetAction(Quarn::OVImportOptions::kAddRecords);
    options.SetFlag(Quarn::OVImportOptions::kAddRemaining, true);
    options.SetFlag(Quarn::OVImportOptions::kAutoEnter | Quarn::OVImportOptions::kContainerReference |
                        Quarn::OVImportOptions::kSplitRepetitions,
                    false);
    options.SetOrderChanged(true);
    options.RebuildOrder(1);
    return DoImportOperation(false);
}

DBError OVImportManagerUI::MarkLinkedFields() {
    Quarn::OVFileUser& file = GetTargetFile();
    const Quarn::KTSerialKey<9> tableKey = file.GetTableAliasCatalog().GetBaseTableKey(mLink.tableAliasKey);
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(tableKey);
    if (!fields) return DBError();
    for (const Quarn::KTSerialKey<9>& key : fields->GetOrder(Quarn::KList)) {
        Quarn::DBField field(*fields, key);
        if (field.GetFieldType() == 0) continue;
        (void)field.SetOptions(field.GetOptions() | kLinkedFieldOption);
    }
    return DBError();
}

DBError OVImportManagerUI::CreateAutoImportScript(const Quarn::KTSerialKey<9>& rememberedLayout,
                                                  Quarn::KTSerialKey<9>& scriptKey) {
    using Quarn::ScriptStep;
    namespace id = Quarn::ScriptStepID;
    Quarn::OVWindowModel& window = GetWindowModel();
    const Quarn::KTSerialKey<9> layoutKey = window.GetLayoutKey();
    if (layoutKey == rememberedLayout) return DBError(kNoNewLayout);
    Quarn::OVFileUser& file = GetTargetFile();
    Quarn::OVScriptCatalog& scripts = file.GetScriptCatalog();
    // A name another script has gets a number, as a second import of the same source would.
    unistring name = mLink.scriptName.empty() ? unistring(u"Import") : mLink.scriptName;
    name = scripts.MakeUniqueName(name, Quarn::KUnknown);
    Quarn::OVScript script(scripts);
    if (DBError error = script.Create(name); error.IsError()) return error;
    scriptKey = Quarn::KTSerialKey<9>(script.GetKey());
    mLink.scriptName = name;
    const unistring variable = AutoImportVariableName(mLink.tableAliasKey);
    auto add = [&](int16_t stepId, uint32_t flags, uint16_t value, const unistring& text,
                   const Quarn::ScriptStepOptions& options = {}, const Quarn::KTAbstractKey* key = nullptr) {
        ScriptStep step(stepId);
        step.SetFlags(flags);
        step.SetStepValue(value);
        if (key) step.SetKey(*key);
        step.SetStateFlags(ScriptStep::kDirtyState);
        script.AddStep(step, text, options);
    };
    add(id::kIf, 0, 0, variable + u" <> 1");
    add(id::kGoToLayout, 0, ScriptStep::kLayoutByKey, {}, {}, &layoutKey);
    add(kFreezeWindowStep, 0, 0, {});
    // The records go only once the source is in: the found set is emptied
    // first, so that the import finds just the records it adds. After a good
    // import the records it did not add are the old ones, and go; after a
    // failed one the found set holds what it added before it stopped, which
    // goes instead, and the old records stay as they were.
    add(id::kShowAllRecords, 0, 0, {});
    add(id::kShowOmittedOnly, 0, 0, {});
    Quarn::ScriptStepOptions import;
    import.paths = mLink.sourcePath.GetUserEntryFormat();
    // The first row read as the table was made from it, at every repeat.
    import.values[kFirstRowNamesOption] = mLink.firstRowHoldsNames ? 1 : 0;
    // The worksheet or range the table was made from.
    if (auto* workbook = dynamic_cast<Quarn::OVImportExcel2007*>(GetTranslator()))
        import.values[kWorksheetOption] = workbook->GetProfile().GetWorksheetIndex() + 1;
    if (auto* workbook = dynamic_cast<Quarn::OVImportExcel*>(GetTranslator()))
        import.values[kWorksheetOption] = workbook->GetProfile().GetWorksheetIndex() + 1;
    add(kImportRecordsStep, kImportStepFlags, 1, {}, import);
    add(id::kIf, 0, 0, u"Get ( LastError ) = 0");
    add(id::kShowOmittedOnly, 0, 0, {});
    add(id::kEndIf, 0, 0, {});
    add(id::kIf, 0, 0, u"Get ( FoundCount ) > 0");
    add(id::kDeleteAllRecords, ScriptStep::kNoDialog, 0, {});
    add(id::kEndIf, 0, 0, {});
    add(id::kShowAllRecords, 0, 0, {});
    Quarn::ScriptStepOptions set;
    set.name = variable;
    set.calcs = {u"1", u"1"};
    add(id::kSetVariable, 0, 0, {}, set);
    add(id::kGoToLayout, 0, ScriptStep::kLayoutOriginal, {});
    add(id::kEndIf, 0, 0, {});
    if (script.FindEndIf(0) == Quarn::OVScript::kNoStep) {
        script.Abort();
        return DBError(104);
    }
    return script.Commit();
}

DBError OVImportManagerUI::DecorateAutoImportLayout(const Quarn::KTSerialKey<9>& scriptKey,
                                                    const Quarn::KTSerialKey<9>& rememberedLayout) {
    Quarn::OVWindowModel& window = GetWindowModel();
    const Quarn::KTSerialKey<9> layoutKey = window.GetLayoutKey();
    if (layoutKey == rememberedLayout) return DBError(kNoNewLayout);
    Quarn::OVFileUser& file = GetTargetFile();
    Quarn::OVLayoutCatalog& layouts = file.GetLayoutCatalog();
    Quarn::OVLayout layout(layouts, layoutKey);
    if (layout.Open().IsError()) return DBError();
    // The layout's name and its trigger.
    if (!mLink.layoutName.empty() && !(layouts.GetMemberName(layoutKey) == mLink.layoutName)) {
        const unistring name = layouts.MakeUniqueName(mLink.layoutName, layoutKey);
        if (DBError error = layouts.RenameMember(layoutKey, name); error.IsError()) return error;
        mLink.layoutName = name;
    }
    Quarn::ScriptTrigger trigger;
    trigger.event = kLayoutEnteredTrigger;
    trigger.scriptName = mLink.scriptName;
    layout.SetScriptTrigger(trigger);
    // The label's box: the name's width and one average character more, a
    // line and a quarter high. The character's width is the name's width over
    // its length: an empty name has none, and its box no width.
    const int32_t size = kLabelFontSize;
    const int32_t width = LabelTextWidth(mLink.scriptName, size);
    const int32_t length = int32_t(mLink.scriptName.size());
    const int32_t right = length == 0 ? 0 : width + width / length;
    const int32_t bottom = size + size / 4;
    // The button: 36 wider, 6 higher, 5 below and 16 right of the label.
    const Quarn::CoordRect box{16, 5, Quarn::Coord(right + 36), Quarn::Coord(bottom + 6)};
    // The header holds it with as much room below as above.
    if (DBError error = FitHeaderToButton(layout, box); error.IsError()) return error;
    // The button, then the layout stored.
    AddAutoImportButton(layout, scriptKey, box);
    layout.SetLayoutFlags(layout.GetLayoutFlags() | kAutoImportLayoutFlag);
    if (DBError error = layout.Commit(); error.IsError()) return error;
    // The imported rows are shown as a table, the button above them.
    window.SetNeedLayoutReload(true);
    (void)window.SetViewStyle(Quarn::DataEntryView::kTableView);
    return DBError();
}

DBError OVImportManagerUI::FitHeaderToButton(Quarn::OVLayout& layout, const Quarn::CoordRect& box) {
    const double needed = 2 * box.y.Value() + box.height.Value();
    Quarn::LayoutPartList& parts = layout.GetPartList();
    int32_t header = parts.FindPart(Quarn::LayoutPart::kHeaderPart);
    const double had = parts.GetPartHeight(Quarn::LayoutPart::kHeaderPart).Value();
    if (had >= needed) return DBError();
    if (header < 0) {
        if (DBError error = parts.AddPart(Quarn::LayoutPart::kHeaderPart, 0, 0, &header); error.IsError())
            return error;
    }
    const double delta = needed - had;
    parts.SetPartHeight(header, Quarn::Coord(needed));
    // What lay below the header lies as far below it still.
    for (const auto& object : layout.GetObjectStore()) {
        Quarn::CoordRect bounds = object->GetBounds();
        if (bounds.y.Value() < had) continue;
        bounds.y = Quarn::Coord(bounds.y.Value() + delta);
        object->SetBounds(bounds);
    }
    return DBError();
}

void OVImportManagerUI::AddAutoImportButton(Quarn::OVLayout& layout, const Quarn::KTSerialKey<9>& scriptKey,
                                            const Quarn::CoordRect& box) {
    Quarn::LayoutObject* object = layout.AddObject(Quarn::LayoutObject::kButtonObject, box);
    auto* button = dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(object);
    if (!button) return;
    button->SetText(mLink.scriptName);
    // No object flags: the object's own bits here lock it in layout mode and
    // make it a group's button, neither of which a plain button is.
    Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
    step.SetKey(scriptKey);
    step.SetStateFlags(Quarn::ScriptStep::kDirtyState);
    button->SetScriptStep(step);
}

void OVImportManagerUI::RemoveAutoImport(const Quarn::KTSerialKey<9>& scriptKey,
                                         const Quarn::KTSerialKey<9>& rememberedLayout) {
    Quarn::OVWindowModel& window = GetWindowModel();
    Quarn::OVFileUser& file = GetTargetFile();
    const Quarn::KTSerialKey<9> alias = mLink.tableAliasKey;
    if (rememberedLayout.GetValue() != 0 && !(window.GetLayoutKey() == rememberedLayout))
        (void)window.GotoLayout(rememberedLayout);
    if (scriptKey.GetValue() != 0 && file.GetScriptCatalog().MemberExists(scriptKey))
        (void)file.GetScriptCatalog().DeleteMember(scriptKey);
    if (alias.GetValue() == 0) return;
    Quarn::OVLayoutCatalog& layouts = file.GetLayoutCatalog();
    for (const Quarn::KTSerialKey<9>& layoutKey : layouts.GetOrder(Quarn::KList)) {
        Quarn::OVLayout layout(layouts, layoutKey);
        if (layout.Open().IsError()) continue;
        const bool ours = layout.GetTableAliasKey() == alias;
        layout.Abort();
        if (ours) (void)layouts.DeleteMember(layoutKey);
    }
    const Quarn::KTSerialKey<9> tableKey = file.GetTableAliasCatalog().GetBaseTableKey(alias);
    Quarn::DBSchema& schema = *GetSchema();
    if (schema.Begin().IsError()) return;
    (void)file.GetTableAliasCatalog().DeleteMember(alias);
    if (tableKey.GetValue() != 0) (void)file.GetTableCatalog().DeleteMember(tableKey);
    (void)schema.Commit();
    window.SetNeedLayoutReload(true);
    window.OnLayoutListChange();
    mLink.tableAliasKey = Quarn::KTSerialKey<9>(Quarn::KUnknown);
}
