/*
 * A script step's import source is defined here with the user, and the result replaces the step's
 * stored options. The type picks the route: ODBC goes to the overload taking a file user, XML to
 * its own dialog, and everything else through an import manager set to defining, where a folder
 * source first asks for its folder and options. The XML and manager routes build the new options
 * in a separate object and move it over the old one at the very end, so a cancel or an error
 * leaves the step's options and flags untouched.
 */
#include "exchange/import/ImportStepSource.h"

#include "exchange/import/OVImportBatch.h"
#include "exchange/import/OVImportManagerUI.h"
#include "exchange/import/OVImportXMLUI.h"
#include "exchange/odbc/OVImportODBCUI.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportExcel.h"
#include "ovengine/OVImportExcel2007.h"
#include "ovengine/OVImportStepProfile.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVTranslationData.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/OVXMLStepSource.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"

using Quarn::DBError;

namespace {

// No translator states a source of this kind for a step.
constexpr int32_t kNoStepTranslator = 700;

// The XML sources the step keeps, edited in the definition dialog; what OK
// states replaces them all.
DBError SpecifyXMLSourceForStep(Quarn::OVWindowModel& window, Quarn::ScriptStep& step,
                                Quarn::ScriptStepOptions& options) {
    namespace Kept = Quarn::XMLStepSource;
    // A failed read is not an error here; the dialog then starts from whatever is in this object.
    Kept::Stored kept;
    (void)Kept::Read(options, kept);
    Quarn::OVXMLImportProfile profile;
    profile.XML() = kept.xml;
    profile.XSL() = kept.xsl;
    profile.SetXSLFileList(CSpecifyXMLDialogDefinition::PathsFromText(kept.xslFiles));
    // The XML paths travel beside the profile, and the same vector is turned back into text after
    // OK.
    std::vector<Quarn::UniversalPath> xmlPaths = CSpecifyXMLDialogDefinition::PathsFromText(kept.xmlFiles);
    Quarn::OVFileUser& file = window.GetFileUser();
    CSpecifyXMLDialogDefinition dialog(profile, xmlPaths, file, file.GetPath());
    DBError error;
    // An error from the dialog takes precedence; a plain cancel still returns an error, so the
    // caller can't take it for success.
    if (dialog.Run(error) != IDOK) return error.IsError() ? error : DBError(DBError::kUserCancel);
    Kept::Stored made;
    made.xml = profile.XML();
    made.xsl = profile.XSL();
    made.xmlFiles = CSpecifyXMLDialogDefinition::TextFromPaths(xmlPaths);
    made.xslFiles = CSpecifyXMLDialogDefinition::TextFromPaths(profile.GetXSLFileList());
    // Starting from empty options keeps values of an earlier kind of source from surviving in the
    // step.
    Quarn::ScriptStepOptions written;
    Kept::Write(made, written);
    options = std::move(written);
    step.SetFlags(step.GetFlags() | Quarn::ScriptStep::kOwnOptions);
    return DBError();
}

} // namespace

DBError SpecifyImportSourceForStep(Quarn::OVWindowModel& window, Quarn::QuadChar type, Quarn::ScriptStep& step,
                                   Quarn::ScriptStepOptions& options, uint32_t profileFlags) {
    using Quarn::OVTranslationData;
    namespace Kept = Quarn::ImportStepProfile;
    // Only this route uses profileFlags.
    if (type == OVTranslationData::FTODBC) {
        return SpecifyImportSourceForStep(window.GetFileUser(), step, options, profileFlags);
    }
    if (type == OVTranslationData::FTXML) return SpecifyXMLSourceForStep(window, step, options);

    OVImportManagerUI importer(window);
    importer.SetDefining(true);
    // Without readable stored options the manager keeps its own starting values.
    if (Kept::Stored kept; Kept::Read(options, kept)) importer.SetStepProfile(kept);
    Quarn::OVBatchFileProfile folder;
    const bool folderSource = type == OVTranslationData::FTBatchFile;
    if (folderSource) {
        // The folder and its options first, from what the step keeps.
        Quarn::unistring keptFolders;
        (void)Quarn::FolderStepSource::Read(options, folder, keptFolders);
        Quarn::UniversalPath found;
        // The file's parent folder is passed along for the search; if nothing is found, the dialog
        // still opens with the location as it was read.
        if (FindScriptStepFolder(keptFolders, window.GetFileUser().GetPath().GetParent(), found))
            folder.SetFolderLocation(found);
        CBatchFileImportOptionsDialog dialog(folder);
        if (dialog.DoModal() != IDOK) return DBError(DBError::kUserCancel);
        Quarn::UniversalPath chosen;
        // OK without a usable folder location counts as a cancel.
        if (!folder.GetFolderLocation(chosen)) return DBError(DBError::kUserCancel);
        // The options are asked once: the folder is read as they now say.
        importer.SetStepFolder(folder, false);
        (void)importer.SetupImport(chosen, false, true);
    }
    // Only the folder type is passed on; for any other source the manager gets FTNone, whatever
    // type the caller gave.
    const DBError result = importer.DefineImport(folderSource ? type : OVTranslationData::FTNone);
    Quarn::OVImportTranslator* translator = importer.GetTranslator();
    // Success without a translator becomes error 700, and a translator that does exist is closed
    // before leaving.
    if (result.IsError() || !translator) {
        if (translator) translator->CloseTranslator();
        return result.IsError() ? result : DBError(kNoStepTranslator);
    }
    // What the step keeps now replaces all it kept before.
    Quarn::ScriptStepOptions made;
    const Quarn::unistring source = importer.GetSourcePath().GetUserEntryFormat();
    if (folderSource) {
        Quarn::FolderStepSource::Write(folder, source, made);
    } else {
        made.paths = source;
        // The stored value is the inverse of the translator's answer: 0 when the first row is
        // data, 1 when it holds names.
        made.values[OVImportManagerUI::kFirstRowNamesOption] = translator->FirstRowIsData() ? 0 : 1;
        // Worksheets are stored counting from one, so index 0 is kept as 1; a translator of
        // neither workbook type stores no worksheet.
        if (auto* workbook = dynamic_cast<Quarn::OVImportExcel2007*>(translator))
            made.values[OVImportManagerUI::kWorksheetOption] = workbook->GetProfile().GetWorksheetIndex() + 1;
        if (auto* workbook = dynamic_cast<Quarn::OVImportExcel*>(translator))
            made.values[OVImportManagerUI::kWorksheetOption] = workbook->GetProfile().GetWorksheetIndex() + 1;
    }
    Kept::Write(Kept::From(importer.GetOptions()), made);
    // Closing waits until here because the first row and worksheet values above are read from the
    // open translator.
    translator->CloseTranslator();
    options = std::move(made);
    step.SetFlags(step.GetFlags() | Quarn::ScriptStep::kOwnOptions);
    return DBError();
}
