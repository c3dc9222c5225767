#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVImportStepProfile.h"
#include "ovengine/OVImportXML.h"
#include "ovengine/OVODBCConnProfile.h"

#include <memory>
#include <optional>

namespace Quarn {
class DBFileUser;
class OVLayout;
class OVSession;
} // namespace Quarn

/// Makes the translators of the program's import sources. The delimited text
/// files are the engine's own.
class OVImportTranslatorUIService : public Quarn::OVImportTranslatorService {
public:
    explicit OVImportTranslatorUIService(Quarn::OVSession& session)
        : OVImportTranslatorService(&session), mSession(session) {}
    /// The first-row answer given in advance (a script step's): nobody is asked.
    OVImportTranslatorUIService(Quarn::OVSession& session, bool firstRowHoldsNames)
        : OVImportTranslatorService(&session), mSession(session), mFirstRowHoldsNames(firstRowHoldsNames) {}
    /// An ODBC translator made by the service starts from this profile and,
    /// without `asks`, asks nothing.
    void SetODBCSource(const Quarn::OVODBCConnProfile& profile, bool asks) {
        mODBCSource = profile;
        mAsks = asks;
    }
    /// A folder import starts from the folder and options a script step keeps.
    void SetFolderSource(const Quarn::OVBatchFileProfile& profile, bool asks) {
        mFolderSource = profile;
        mAsks = asks;
    }
    /// Likewise the XML translator, from the sources a script step keeps.
    void SetXMLSource(const Quarn::OVXMLImportProfile& profile, bool asks) {
        mXMLSource = profile;
        mAsks = asks;
    }

    /// The file a folder import's references are written relative to.
    void SetTargetFile(Quarn::DBFileUser* target) { mTarget = target; }
    /// The worksheet (or named range) a workbook is read from, given in advance.
    void SetWorksheet(int32_t choice) { mWorksheet = choice; }

    bool AskFirstRowOption(const Quarn::unistring& sourceName, bool& firstRowIsData) override;
    bool StatesFirstRow(bool& firstRowIsData) const override {
        if (mFirstRowHoldsNames) firstRowIsData = !*mFirstRowHoldsNames;
        return mFirstRowHoldsNames.has_value();
    }
    std::unique_ptr<Quarn::OVImportTranslator> Construct(Quarn::QuadChar fileType) override;

private:
    Quarn::OVSession& mSession;
    std::optional<bool> mFirstRowHoldsNames;
    std::optional<Quarn::OVODBCConnProfile> mODBCSource;
    std::optional<Quarn::OVXMLImportProfile> mXMLSource;
    std::optional<Quarn::OVBatchFileProfile> mFolderSource;
    bool mAsks{true};
    Quarn::DBFileUser* mTarget{nullptr};
    std::optional<int32_t> mWorksheet;
};

/// The program's side of an import: it asks for the source, runs the
/// mapping dialog, gives a new table its layout and shows the summary.
class OVImportManagerUI : public Quarn::OVImportManager {
public:
    using OVImportManager::OVImportManager;

    /// The ODBC source a script step keeps: PerformImport(FTODBC) then reads
    /// it. Without `asks` nothing is asked and no summary shown: the columns
    /// go to the fields of their names in the window's table.
    void SetStepSource(const Quarn::OVODBCConnProfile& profile, bool asks) {
        mStepSource = profile;
        mAsks = asks;
    }
    /// The XML sources a script step keeps (files found, calculations worked
    /// out): PerformImport(FTXML) then reads them, asking with the XML source
    /// dialog first when `asks`.
    void SetStepXMLSource(const Quarn::OVXMLImportProfile& profile, bool asks) {
        mStepXMLSource = profile;
        mAsks = asks;
    }

    /// The map, action and options a script step keeps: the import takes
    /// them whenever its target is the table they were kept for, before the
    /// mapping dialog shows them (or in its place, unattended).
    void SetStepProfile(const Quarn::ImportStepProfile::Stored& profile) { mStepProfile = profile; }
    /// The mapping dialog shows what a step being defined will do, and
    /// nothing is imported.
    void SetDefining(bool on) { mDefining = on; }
    /// A folder a script step keeps, with its options: nothing is asked unless `asks`.
    void SetStepFolder(const Quarn::OVBatchFileProfile& profile, bool asks) {
        mStepFolder = profile;
        mAsks = asks;
    }

    /// The summary dialog's template.
    static constexpr int kSummaryDialog = 4120;

    Quarn::DBError RunMappingDialog() override;
    Quarn::DBError CreateNewTargetTable(Quarn::KTSerialKey<9>& tableAliasKey) override;
    /// The new table of an import from another database file: a copy of the
    /// source table with its fields, through the schema item transfer.
    Quarn::DBError CopyNativeSourceTable(Quarn::OVImportOVTable_Explicit& native, Quarn::KTSerialKey<9>& tableAliasKey);
    std::unique_ptr<Quarn::OVImportTranslatorService> CreateTranslatorService() override;
    Quarn::DBError ChooseSourceFile(Quarn::UniversalPath& path, Quarn::QuadChar& type, bool& chosen,
                                    bool* optionTarget) override;
    void ShowImportSummary(const Quarn::unistring& logName, int64_t read, int64_t imported,
                           int64_t skipped) override;

    /// Imports the link's source into a new table, after the user has seen
    /// the names of its layout and script, and leaves behind a script that
    /// imports the source again, run by the layout as it opens and by a button
    /// on it. 0 when the user cancelled (nothing changed), 1 when the window
    /// reached no new layout. A source that cannot be read, or an import
    /// that fails, leaves no table, layout or script behind.
    Quarn::DBError PerformAutoImport() override;
    Quarn::OVImportLinkToInfo& GetLinkInfo() { return mLink; }
    /// Imports as a script step that names its source and shows no dialog:
    /// no first-row question (the step says it), no mapping dialog (the
    /// columns go to the fields their names or places match), no summary.
    void SetUnattended(bool firstRowHoldsNames) { mUnattended = firstRowHoldsNames; }
    /// The worksheet or named range of a workbook the step keeps.
    void SetStepWorksheet(int32_t choice) { mStepWorksheet = choice; }

    /// Imports the open source (OpenSourceForNewTable) into the table made
    /// from it, every column into the field made from it, records added.
    Quarn::DBError ImportEveryColumnInto(const Quarn::KTSerialKey<9>& tableAliasKey);

    /// The name of the variable that tells the script the import already ran.
    static Quarn::unistring AutoImportVariableName(const Quarn::KTAbstractKey& tableAliasKey);
    /// Makes the layout's header (adding one when it has none) high enough
    /// for the button with as much room below it as above; a lower header
    /// grows by just what is missing, and every object from its old bottom
    /// down moves down as far.
    static Quarn::DBError FitHeaderToButton(Quarn::OVLayout& layout, const Quarn::CoordRect& button);
    /// The option value of an Import Records step that says its source's
    /// first row names the fields.
    static constexpr uint16_t kFirstRowNamesOption = 3;
    /// The option value that keeps a workbook's worksheet or range, plus 1.
    static constexpr uint16_t kWorksheetOption = 4;
    /// Field option of a field made from a linked source.
    static constexpr uint32_t kLinkedFieldOption = 0x100;

private:
    Quarn::DBError CreateAutoImportScript(const Quarn::KTSerialKey<9>& rememberedLayout,
                                          Quarn::KTSerialKey<9>& scriptKey);
    Quarn::DBError DecorateAutoImportLayout(const Quarn::KTSerialKey<9>& scriptKey,
                                            const Quarn::KTSerialKey<9>& rememberedLayout);
    void AddAutoImportButton(Quarn::OVLayout& layout, const Quarn::KTSerialKey<9>& scriptKey,
                             const Quarn::CoordRect& box);
    Quarn::DBError MarkLinkedFields();
    /// Takes away what a failed automatic import made: the table with its
    /// records, its occurrence, its layouts and the script; the window goes
    /// back to the layout it showed.
    void RemoveAutoImport(const Quarn::KTSerialKey<9>& scriptKey, const Quarn::KTSerialKey<9>& rememberedLayout);

    Quarn::OVImportLinkToInfo mLink;
    std::optional<bool> mUnattended;
    std::optional<int32_t> mStepWorksheet;
    std::optional<Quarn::OVODBCConnProfile> mStepSource;
    std::optional<Quarn::OVXMLImportProfile> mStepXMLSource;
    std::optional<Quarn::ImportStepProfile::Stored> mStepProfile;
    std::optional<Quarn::OVBatchFileProfile> mStepFolder;
    bool mDefining{false};
    bool mAsks{true};
};
