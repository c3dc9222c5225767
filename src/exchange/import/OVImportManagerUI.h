#pragma once

#include "ovengine/OVImportManager.h"
#include "ovengine/OVODBCConnProfile.h"

#include <memory>
#include <optional>

namespace Quarn {
class OVSession;
}

/// Makes the translators of the program's import sources. The delimited text
/// files are the engine's own.
class OVImportTranslatorUIService : public Quarn::OVImportTranslatorService {
public:
    explicit OVImportTranslatorUIService(Quarn::OVSession& session)
        : OVImportTranslatorService(&session), mSession(session) {}
    /// An ODBC translator made by the service starts from this profile and,
    /// without `asks`, asks nothing.
    void SetODBCSource(const Quarn::OVODBCConnProfile& profile, bool asks) {
        mODBCSource = profile;
        mAsks = asks;
    }

    bool AskFirstRowOption(const Quarn::unistring& sourceName, bool& firstRowIsData) override;
    std::unique_ptr<Quarn::OVImportTranslator> Construct(Quarn::QuadChar fileType) override;

private:
    Quarn::OVSession& mSession;
    std::optional<Quarn::OVODBCConnProfile> mODBCSource;
    bool mAsks{true};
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

    /// The summary dialog's template.
    static constexpr int kSummaryDialog = 4120;

    Quarn::DBError RunMappingDialog() override;
    Quarn::DBError CreateNewTargetTable(Quarn::KTSerialKey<9>& tableAliasKey) override;
    std::unique_ptr<Quarn::OVImportTranslatorService> CreateTranslatorService() override;
    Quarn::DBError ChooseSourceFile(Quarn::UniversalPath& path, Quarn::QuadChar& type, bool& chosen,
                                    bool* optionTarget) override;
    void ShowImportSummary(const Quarn::unistring& logName, int64_t read, int64_t imported,
                           int64_t skipped) override;

private:
    std::optional<Quarn::OVODBCConnProfile> mStepSource;
    bool mAsks{true};
};
