#pragma once

// The dialogs of an ODBC import: the data source chooser, the sign-in, and
// the dialogs in which the query is stated.

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>

namespace Quarn {
class DBError;
class DBFileUser;
class OVFileUser;
class OVODBCConnProfile;
class OVSimpleODBC;
} // namespace Quarn

class OVImportODBCUI;

/// One ODBC data source as a data source panel or picker holds it: the
/// profile (source, sign-in) and the connection to it.
class OVOdbcDataSourceRef {
public:
    OVOdbcDataSourceRef();
    virtual ~OVOdbcDataSourceRef();
    OVOdbcDataSourceRef(const OVOdbcDataSourceRef&) = delete;
    OVOdbcDataSourceRef& operator=(const OVOdbcDataSourceRef&) = delete;

    void GetDsn(Quarn::unistring& dataSource) const;
    /// Lets the user choose the source; on OK the profile takes it and
    /// forgets the sign-in it had (even for the same source chosen again),
    /// else `error` is the user's cancel and nothing changed.
    void SelectDsn(Quarn::DBError& error, Quarn::DBFileUser* file, bool chooseText);
    Quarn::OVODBCConnProfile& GetProfile() const { return *mProfile; }
    Quarn::OVSimpleODBC& GetConnection() const { return *mConnection; }

private:
    std::unique_ptr<Quarn::OVSimpleODBC> mConnection;
    std::unique_ptr<Quarn::OVODBCConnProfile> mProfile;
};

/// The data sources the driver manager knows, name and description; the one
/// the caller names is chosen at first (ignoring case). OK is enabled only
/// while a source is chosen and writes its name back.
class XSelectDsnDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4109;
    enum : int { kList = 100, kLocalNote = 101, kHostedNote = 102 };

    XSelectDsnDialog(Quarn::OVSimpleODBC& connection, Quarn::unistring& dataSource, bool chooseText,
                     Quarn::DBFileUser* file, bool all);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    const Quarn::unistring& GetDescription() const { return mDescription; }

private:
    void UpdateOK();

    Quarn::OVSimpleODBC& mConnection;
    Quarn::unistring& mDataSource;
    bool mChooseText;
    Quarn::DBFileUser* mFile;
    bool mAll;
    std::vector<std::pair<Quarn::unistring, Quarn::unistring>> mRows;
    Quarn::unistring mDescription;
};

/// The user name and password of a data source, and whether to remember
/// them. What is typed as the password is never printed.
class XPasswordDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4103;
    enum : int { kRemember = 100, kPassword = 101, kUser = 102, kPrompt = 105, kHidden = 107 };
    static constexpr size_t kMaxUserLength = 30000;
    static constexpr size_t kMaxPasswordLength = 255;
    /// The data source's name in the prompt is cut to this many characters.
    static constexpr size_t kMaxShownNameLength = 30;

    XPasswordDialog(const Quarn::unistring& dataSource, const Quarn::unistring& user,
                    const Quarn::unistring& password, bool rememberMayChange);
    ~XPasswordDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void SetRemember(bool remember) { mRemember = remember; }
    bool GetRemember() const { return mRemember; }
    const Quarn::unistring& GetUser() const { return mUser; }
    /// The password typed; the dialog wipes its copy when it goes.
    const Quarn::unistring& GetPassword() const { return mPassword; }

private:
    Quarn::unistring mDataSource;
    Quarn::unistring mUser;
    Quarn::unistring mPassword;
    bool mRemember;
    bool mRememberMayChange;
};

/// The dialog in which an import's query is stated, over the import's
/// profile: as SQL text (the builder helps write it) or, where a script
/// step's source is defined, as a calculation that makes the text.
class CSpecifyODBCQueryDlogBase : public COVDialog {
public:
    enum : int { kCalcRadio = 100, kTextRadio = 101, kSpecify = 102, kCalcText = 103, kQuery = 104, kBuilder = 105 };
    static constexpr size_t kMaxQueryLength = 30000;

    /// Runs the dialog; a cancel sets `error` to the user's cancel.
    int RunModal(Quarn::DBError& error);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    /// The builder's button opens the builder and leaves the dialog up.
    bool StaysOpenAcrossPresses() const override { return true; }

protected:
    CSpecifyODBCQueryDlogBase(OVImportODBCUI& translator, UINT templateId);
    virtual void Load();
    /// Stores the dialog's query in the profile; false keeps the dialog open.
    virtual bool Save();
    void OnBuilder();
    Quarn::OVODBCConnProfile& Profile() const;

    OVImportODBCUI& mTranslator;
    Quarn::unistring mLoadedQuery;
    Quarn::unistring mCalculation;
    int32_t mMode{0};
};

/// The query of an import the user runs now: SQL text only.
class CSpecifyODBCQueryDlogExecution : public CSpecifyODBCQueryDlogBase {
public:
    static constexpr UINT kTemplate = 5507;
    explicit CSpecifyODBCQueryDlogExecution(OVImportODBCUI& translator)
        : CSpecifyODBCQueryDlogBase(translator, kTemplate) {}
};

/// The query of a script step's ODBC source: SQL text or a calculation of
/// the file that makes it.
class CSpecifyODBCQueryDlogDefinition : public CSpecifyODBCQueryDlogBase {
public:
    static constexpr UINT kTemplate = 5506;
    CSpecifyODBCQueryDlogDefinition(OVImportODBCUI& translator, Quarn::OVFileUser& file)
        : CSpecifyODBCQueryDlogBase(translator, kTemplate), mFile(file) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void Load() override;

private:
    void SetMode(int32_t mode);
    void EditCalculation();

    Quarn::OVFileUser& mFile;
};
