#include "exchange/odbc/OVImportODBCUI.h"

#include "basekit/SecureClear.h"
#include "dbcore/DBError.h"
#include "exchange/odbc/ODBCDialogs.h"
#include "exchange/odbc/SQLQueryBuilder.h"

using Quarn::DBError;
using Quarn::OVODBCConnProfile;
using Quarn::unistring;

bool OVImportODBCUI::ChooseDataSource(unistring& dataSource, Quarn::OVSimpleODBC& connection) {
    XSelectDsnDialog dialog(connection, dataSource, mChooseText, nullptr, true);
    return dialog.DoModal() == IDOK;
}

bool OVImportODBCUI::AskSignIn(bool force, const unistring& dataSource, OVODBCConnProfile& profile, bool& remember,
                               unistring& user, unistring& password) {
    const uint32_t flags = profile.GetFlags();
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

bool OVImportODBCUI::SpecifyQuery(DBError& error) {
    CSpecifyODBCQueryDlogExecution dialog(*this);
    return dialog.RunModal(error) == IDOK;
}

bool OVImportODBCUI::SpecifyImportSourceForStep(Quarn::OVFileUser& file, DBError& error) {
    CSpecifyODBCQueryDlogDefinition dialog(*this, file);
    return dialog.RunModal(error) == IDOK;
}

bool OVImportODBCUI::RunQueryBuilder(const unistring& dataSource, unistring& statement,
                                     Quarn::OVSimpleODBC& connection, bool testOnOK) {
    SQLQueryProSheet sheet(dataSource, statement, connection, testOnOK);
    return sheet.DoModal() == IDOK;
}
