/*
 * Answers an ODBC import's questions, either with dialogs or from the profile and the target file,
 * and lets a script step's ODBC source be stated. mAsks decides which way a question goes. A
 * sign-in first looks for the file's data source of the same DSN, whose calculations may give user
 * and password, and then falls back to the profile or the password dialog. The step functions read
 * the step's options into a profile, choose a source, sign in, connect and write the options back
 * last, so an early return leaves the step untouched.
 */
#include "exchange/odbc/OVImportODBCUI.h"

#include "basekit/SecureClear.h"
#include "basekit/Unicode.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBFileUser.h"
#include "exchange/odbc/ODBCDialogs.h"
#include "exchange/odbc/SQLQueryBuilder.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::OVODBCConnProfile;
using Quarn::unistring;

namespace {

// A sign-in calculation's text in the file's context; an empty one is empty.
DBError EvaluateSignInCalculation(Quarn::DBFileUser& file, const unistring& text,
                                  const std::function<bool(const unistring&, Quarn::DBData&)>& variables,
                                  unistring& value) {
    value.clear();
    // Blank text is not compiled: it gives an empty value and no error, so a data source may keep
    // a blank user name.
    if (text.find_first_not_of(u" \t") == unistring::npos) return DBError();
    Quarn::DBCalcFormula formula;
    // The text is compiled against the file's table aliases first; a formula that does not compile
    // returns here with value still empty.
    if (DBError error = formula.Set(Quarn::DBCalcScan("en", &file.GetTableAliasCatalog()), text,
                                    Quarn::KTSerialKey<9>(Quarn::KUnknown), 0);
        error.IsError())
        return error;
    Quarn::DBCalcContext context;
    context.fileUser = &file;
    context.variables = variables;
    Quarn::DBData result;
    if (DBError error = formula.Evaluate(context, result); error.IsError()) return error;
    value = result.GetAsText();
    return DBError();
}

// The variables of the running scripts, read when a calculation names one.
std::function<bool(const unistring&, Quarn::DBData&)> RuntimeVariables() {
    // The runtime is looked up at each call and not captured, so the function holds no pointer
    // that could outlive it; with no runtime a name is simply not found.
    return [](const unistring& name, Quarn::DBData& value) {
        const ScriptRuntime* runtime = GetScriptRuntime();
        return runtime && runtime->GetVariable(name, value);
    };
}

} // namespace

bool OVImportODBCUI::ChooseDataSource(unistring& dataSource, Quarn::OVSimpleODBC& connection) {
    // Without dialogs the name passed in stands, and an empty one counts as a refusal.
    if (!mAsks) return !dataSource.empty();
    XSelectDsnDialog dialog(connection, dataSource, mChooseText, nullptr, true);
    return dialog.DoModal() == IDOK;
}

// Three sources are tried in order: the file's stored sign-in, then the profile when mAsks is off,
// then the dialog. A cancelled dialog returns before user, password and remember are written, so
// the caller's values stay as they were.
bool OVImportODBCUI::AskSignIn(bool force, const unistring& dataSource, OVODBCConnProfile& profile, bool& remember,
                               unistring& user, unistring& password) {
    // The file's data source of the DSN may say how it signs in, for a step
    // without its dialog too; a calculation that fails is reported, and the
    // user is asked instead.
    unistring storedUser;
    unistring storedPassword;
    DBError storedError;
    // True here means that the file settles the sign-in, not that it worked; storedError has to be
    // checked as well.
    const bool stored =
        StoredODBCSignIn(mTarget, dataSource, RuntimeVariables(), storedUser, storedPassword, storedError);
    if (stored && !storedError.IsError()) {
        user = std::move(storedUser);
        // The old characters are wiped before the assignment, which may release their buffer
        // without clearing it.
        Quarn::SecureClear(password);
        password = std::move(storedPassword);
        // What the calculations give is never remembered with the import.
        remember = false;
        return true;
    }
    if (!mAsks) {
        // No password is kept for a step; a source that needs one refuses
        // the connection, and that error is the step's.
        user = profile.GetUserNameW();
        Quarn::SecureClear(password);
        remember = false;
        return true;
    }
    if (stored) ReportError(storedError);
    const uint32_t flags = profile.GetFlags();
    // The dialog's last argument is true when the caller forces it or the profile is flagged as
    // remembered or as a step's source.
    const bool mayChange =
        force || (flags & (OVODBCConnProfile::kRememberSignIn | OVODBCConnProfile::kStepSource)) != 0;
    XPasswordDialog dialog(dataSource, profile.GetUserNameW(), profile.GetPassword(), mayChange);
    dialog.SetRemember(remember);
    if (dialog.DoModal() != IDOK) return false;
    user = dialog.GetUser();
    Quarn::SecureClear(password);
    password = dialog.GetPassword();
    remember = dialog.GetRemember();
    return true;
}

// The error is not reset here. Without dialogs the result is read from it, so a caller must pass
// one that is not set.
bool OVImportODBCUI::SpecifyQuery(DBError& error) {
    if (!mAsks) {
        // The query goes to the source as it stands; anything but one SELECT
        // statement is refused when it runs.
        if (GetProfile().GetQuery().empty()) error = DBError(Quarn::OVODBCError::kNoStatement);
        return !error.IsError();
    }
    CSpecifyODBCQueryDlogExecution dialog(*this);
    return dialog.RunModal(error) == IDOK;
}

// False stands for both a cancel and a failure; the free function of the same name tells them
// apart by looking at the error.
bool OVImportODBCUI::SpecifyImportSourceForStep(Quarn::OVFileUser& file, DBError& error) {
    CSpecifyODBCQueryDlogDefinition dialog(*this, file);
    return dialog.RunModal(error) == IDOK;
}

bool OVImportODBCUI::RunQueryBuilder(const unistring& dataSource, unistring& statement,
                                     Quarn::OVSimpleODBC& connection, bool testOnOK) {
    SQLQueryProSheet sheet(dataSource, statement, connection, testOnOK);
    // The filter has to be set before DoModal, because the sheet reads its tables once, when a
    // page first asks for them.
    sheet.SetTableFilter(StoredTableFilter(mTarget, dataSource));
    return sheet.DoModal() == IDOK;
}

Quarn::OVODBCTables::Filter StoredTableFilter(const Quarn::DBFileUser* file, const unistring& dataSource) {
    Quarn::OVODBCTables::Filter tables;
    Quarn::DBFile* main = file ? file->GetMainFile() : nullptr;
    // With no file or no DSN the filter keeps its defaults, as it does when the loop below finds
    // no match.
    if (!main || dataSource.empty()) return tables;
    Quarn::DBFileRefCatalog catalog(*main);
    auto iterator = catalog.MakeFileRefIterator(Quarn::DBCatalog::kOrderByCreation);
    // Positions start at 1, and a null member ends the list. Creation order makes the match below
    // the oldest entry of the DSN.
    for (int32_t position = 1; Quarn::DBCatalogMember* member = iterator->Get(position); ++position) {
        const Quarn::DBFileRef ref(catalog, member->GetKey());
        if (!ref.IsODBC() || Quarn::FoldCase(ref.GetDataSourceName()) != Quarn::FoldCase(dataSource)) continue;
        // The first data source of the DSN decides, as the list shows them.
        const Quarn::DBFileRef::OdbcFilter stored = ref.GetOdbcFilterProperties();
        tables.catalog = stored.catalog;
        tables.schema = stored.schema;
        tables.name = stored.tables;
        // The default kinds go first, so that the stored choice replaces them. With plain tables
        // and views ticked the list becomes TABLE, VIEW; with anyKind off it stays empty.
        tables.types.clear();
        if (stored.anyKind) {
            if (stored.plainTables) tables.types.push_back(u"TABLE");
            if (stored.views) tables.types.push_back(u"VIEW");
            if (stored.systemTables) tables.types.push_back(u"SYSTEM TABLE");
        }
        break;
    }
    return tables;
}

// The result says whether the file decides the sign-in, the error whether that succeeded. True
// with an error set means that a stored sign-in exists but could not be used, which AskSignIn
// reports before it asks the user.
bool StoredODBCSignIn(Quarn::DBFileUser* file, const unistring& dataSource,
                      const std::function<bool(const unistring&, Quarn::DBData&)>& variables, unistring& user,
                      unistring& password, DBError& error) {
    error = DBError();
    Quarn::DBFile* main = file ? file->GetMainFile() : nullptr;
    if (!main || dataSource.empty()) return false;
    Quarn::DBFileRefCatalog catalog(*main);
    auto iterator = catalog.MakeFileRefIterator(Quarn::DBCatalog::kOrderByCreation);
    for (int32_t position = 1; Quarn::DBCatalogMember* member = iterator->Get(position); ++position) {
        const Quarn::DBFileRef ref(catalog, member->GetKey());
        if (!ref.IsODBC() || Quarn::FoldCase(ref.GetDataSourceName()) != Quarn::FoldCase(dataSource)) continue;
        const Quarn::DBFileRef::Authentication mode = ref.GetAuthentication();
        // The first match decides even when it says to ask, so a later data source of the same DSN
        // is not consulted.
        if (mode == Quarn::DBFileRef::kAskUser) return false;
        user.clear();
        Quarn::SecureClear(password);
        // The system's sign-in is passed on as an empty user and an empty password, both cleared
        // just above.
        if (mode == Quarn::DBFileRef::kSystemSignIn) return true;
        const unistring passwordCalculation = ref.GetPasswordCalculation();
        // Stored before the rule held, a spelled-out password is not used.
        if (!Quarn::DBFileRef::NamesFieldOrVariable(passwordCalculation)) {
            // True is returned with the error, so that AskSignIn can report it rather than take
            // the file for one without a stored sign-in.
            error = DBError(DBError::kInvalidRequest);
            return true;
        }
        error = EvaluateSignInCalculation(*file, ref.GetUserNameW(), variables, user);
        // The password is evaluated only after the user name succeeded, so the error kept is that
        // of the first failure.
        if (!error.IsError()) error = EvaluateSignInCalculation(*file, passwordCalculation, variables, password);
        if (error.IsError()) {
            // A failure leaves neither half behind: a user name that evaluated well is dropped
            // together with the password.
            user.clear();
            Quarn::SecureClear(password);
        }
        return true;
    }
    return false;
}

namespace {

// The data source chosen and signed in to, which checks that it connects.
DBError ChooseAndSignIn(OVImportODBCUI& import) {
    // A reference into the import, so what is set here is what Connect uses and what the step
    // functions write back afterwards.
    OVODBCConnProfile& stated = import.GetProfile();
    unistring dataSource = stated.GetDataSourceName();
    if (!import.ChooseDataSource(dataSource, import.GetConnection())) return DBError(DBError::kUserCancel);
    // A user name belongs to its data source and is dropped when another is chosen. The comparison
    // needs the old name, so it comes before SetDataSourceName.
    if (dataSource != stated.GetDataSourceName()) stated.SetUserName({});
    stated.SetDataSourceName(dataSource);
    bool remember = false;
    unistring user;
    unistring password;
    // The import has no target file here, so no stored sign-in is found and the dialog is shown,
    // with force letting the user change the entries.
    const bool signedIn = import.AskSignIn(true, dataSource, stated, remember, user, password);
    if (!signedIn) {
        Quarn::SecureClear(password);
        return DBError(DBError::kUserCancel);
    }
    stated.SetUserName(user);
    stated.SetPassword(password);
    Quarn::SecureClear(password);
    return import.Connect();
}

} // namespace

DBError SpecifyImportSourceForStep(Quarn::OVFileUser& file, Quarn::ScriptStep& step,
                                   Quarn::ScriptStepOptions& options, uint32_t profileFlags) {
    // Nothing is written to the step before the last lines. The options are read into a local
    // profile, the import works on that, and each failure or cancel returns ahead of Write.
    OVODBCConnProfile profile;
    (void)Quarn::ODBCStepSource::Read(options, profile);
    // The step source flag is added whatever the caller passes.
    profile.SetFlags(profileFlags | OVODBCConnProfile::kStepSource, 0);
    OVImportODBCUI import(std::move(profile));
    // The local profile has been moved from; from here on the import's own profile is the one that
    // counts.
    OVODBCConnProfile& stated = import.GetProfile();
    // The query dialog's builder and its check of the query need the source.
    if (DBError error = ChooseAndSignIn(import); error.IsError()) return error;
    DBError error;
    // A false without an error is a cancel, and is turned into kUserCancel so that the caller need
    // not look at anything else.
    if (!import.SpecifyImportSourceForStep(file, error)) return error.IsError() ? error : DBError(DBError::kUserCancel);
    import.GetConnection().Disconnect(true);
    Quarn::ODBCStepSource::Write(stated, options);
    // The flag is added to those the step already has.
    step.SetFlags(step.GetFlags() | Quarn::ScriptStep::kOwnOptions);
    return DBError();
}

// Takes the same path as SpecifyImportSourceForStep without the query dialog. The query read from
// the options travels through the profile and is written back with the new source.
DBError ChooseODBCDataSourceForStep(Quarn::ScriptStep& step, Quarn::ScriptStepOptions& options) {
    OVODBCConnProfile profile;
    (void)Quarn::ODBCStepSource::Read(options, profile);
    profile.SetFlags(OVODBCConnProfile::kStepSource, 0);
    OVImportODBCUI import(std::move(profile));
    if (DBError error = ChooseAndSignIn(import); error.IsError()) return error;
    import.GetConnection().Disconnect(true);
    Quarn::ODBCStepSource::Write(import.GetProfile(), options);
    step.SetFlags(step.GetFlags() | Quarn::ScriptStep::kOwnOptions);
    return DBError();
}

// The profile changes only after OK, so a cancel keeps the user name and password it came with.
bool AskODBCSignIn(OVODBCConnProfile& profile) {
    XPasswordDialog dialog(profile.GetDataSourceName(), profile.GetUserNameW(), profile.GetPassword(), false);
    if (dialog.DoModal() != IDOK) return false;
    profile.SetUserName(dialog.GetUser());
    profile.SetPassword(dialog.GetPassword());
    return true;
}
