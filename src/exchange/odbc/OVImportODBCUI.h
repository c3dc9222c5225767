#pragma once

#include "ovengine/OVImportODBC.h"

namespace Quarn {
class DBError;
class OVFileUser;
} // namespace Quarn

/// The engine's ODBC import with its questions answered by the program's
/// dialogs: the data source chooser, the sign-in and the query dialog. Each
/// answer is true exactly when its dialog ended with OK.
class OVImportODBCUI : public Quarn::OVImportODBC {
public:
    explicit OVImportODBCUI(Quarn::OVODBCConnProfile profile = {}, bool chooseText = true)
        : OVImportODBC(std::move(profile)), mChooseText(chooseText) {}

    bool ChooseDataSource(Quarn::unistring& dataSource, Quarn::OVSimpleODBC& connection) override;
    bool AskSignIn(bool force, const Quarn::unistring& dataSource, Quarn::OVODBCConnProfile& profile, bool& remember,
                   Quarn::unistring& user, Quarn::unistring& password) override;
    bool SpecifyQuery(Quarn::DBError& error) override;
    bool RunQueryBuilder(const Quarn::unistring& dataSource, Quarn::unistring& statement,
                         Quarn::OVSimpleODBC& connection, bool testOnOK) override;
    /// The query of a script step's source, stated for the file.
    bool SpecifyImportSourceForStep(Quarn::OVFileUser& file, Quarn::DBError& error);

private:
    bool mChooseText;
};
