#pragma once

#include "ovengine/OVImportODBC.h"

#include <cstdint>
#include <functional>

namespace Quarn {
class DBData;
class DBError;
class DBFileUser;
class OVFileUser;
class ScriptStep;
struct ScriptStepOptions;
} // namespace Quarn

/// The engine's ODBC import with its questions answered by the program's
/// dialogs: the data source chooser, the sign-in and the query dialog. Each
/// answer is true exactly when its dialog ended with OK.
class OVImportODBCUI : public Quarn::OVImportODBC {
public:
    /// Without `asks` (a script step performed without dialogs) the profile
    /// answers every question: its data source, its user name with no
    /// password (unless the file's data source of the DSN signs in with a
    /// stored user or as the system's), and its query; a profile lacking one
    /// of them fails.
    explicit OVImportODBCUI(Quarn::OVODBCConnProfile profile = {}, bool chooseText = true, bool asks = true)
        : OVImportODBC(std::move(profile)), mChooseText(chooseText), mAsks(asks) {}

    bool ChooseDataSource(Quarn::unistring& dataSource, Quarn::OVSimpleODBC& connection) override;
    bool AskSignIn(bool force, const Quarn::unistring& dataSource, Quarn::OVODBCConnProfile& profile, bool& remember,
                   Quarn::unistring& user, Quarn::unistring& password) override;
    bool SpecifyQuery(Quarn::DBError& error) override;
    bool RunQueryBuilder(const Quarn::unistring& dataSource, Quarn::unistring& statement,
                         Quarn::OVSimpleODBC& connection, bool testOnOK) override;
    /// The file the records go into: its data source of the chosen DSN, when
    /// it has one, says which tables the builder offers.
    /// Its data source of the DSN, when it signs in with a stored user or
    /// as the system's user, signs in without asking.
    void SetTargetFile(Quarn::DBFileUser* file) { mTarget = file; }
    /// The query of a script step's source, stated for the file.
    bool SpecifyImportSourceForStep(Quarn::OVFileUser& file, Quarn::DBError& error);

private:
    bool mChooseText;
    bool mAsks;
    Quarn::DBFileUser* mTarget{nullptr};
};

/// The tables a file's ODBC data source of the DSN (its name in any case)
/// offers; a file without one offers the source's tables and views.
Quarn::OVODBCTables::Filter StoredTableFilter(const Quarn::DBFileUser* file, const Quarn::unistring& dataSource);

/// The sign-in a file's ODBC data source of the DSN (its name in any case,
/// the first one listed) keeps: false when it has none, or asks each time.
/// A stored user signs in with the user name and password its calculations
/// give, evaluated in the file's context (its global fields) with the
/// variables given; the system's user with neither. The password comes
/// only from a calculation naming a field or a variable.
bool StoredODBCSignIn(Quarn::DBFileUser* file, const Quarn::unistring& dataSource,
                      const std::function<bool(const Quarn::unistring&, Quarn::DBData&)>& variables,
                      Quarn::unistring& user, Quarn::unistring& password, Quarn::DBError& error);

/// Lets the user state the ODBC source of an Import Records step: the data
/// source, the sign-in (which checks that it connects) and the query, as
/// SQL text or as a calculation. On OK the source goes into the step's
/// options, and the step performs with them; any cancel leaves the step as
/// it was. `profileFlags` are added to the step's profile flags.
Quarn::DBError SpecifyImportSourceForStep(Quarn::OVFileUser& file, Quarn::ScriptStep& step,
                                          Quarn::ScriptStepOptions& options, uint32_t profileFlags);

/// Lets the user choose the ODBC data source of a step and sign in to it,
/// which checks that it connects. On OK the source goes into the step's
/// options (its user name, never a password), the step's query kept; a
/// cancel leaves the step as it was.
Quarn::DBError ChooseODBCDataSourceForStep(Quarn::ScriptStep& step, Quarn::ScriptStepOptions& options);
/// Asks for the user name and password the profile's data source is signed
/// in to with; false when cancelled. The password stays in the profile only.
bool AskODBCSignIn(Quarn::OVODBCConnProfile& profile);
