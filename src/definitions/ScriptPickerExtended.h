#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/lists/ScriptPicker.h"

#include <memory>

class DataSourceUIModel;
namespace Quarn {
class DBFileRefCatalog;
class DBFileUser;
}

/// Checks a script's parameter as a running script evaluates it (the file's
/// table occurrences, no context): an empty one is valid; a formula at fault
/// gives its error, which carries the faulty span.
Quarn::DBError CheckScriptParameter(Quarn::OVFileUser& fileUser, const Quarn::unistring& text);

/// Where a parameter at fault is shown: the field takes the focus with the
/// faulty span selected, and the error's alert is shown.
void ShowScriptParameterError(CDialog& dialog, int field, Quarn::DBError& error, const Quarn::unistring& text);

/// The script picker that also gives the script a parameter: a calculation
/// formula, checked against the file before the choice is taken, whose
/// result the script reads as Get ( ScriptParameter ). The scripts are those
/// of the current file or of a file the current file names as a data source;
/// the file reference out is that data source's key, KNull for the current
/// file.
class ScriptPickerExtendedModel : public ScriptPickerModel {
public:
    /// `fileReferenceKey` and `parameter` are the caller's, in and out as `scriptKey` is.
    ScriptPickerExtendedModel(Quarn::OVFileUser& fileUser, Quarn::KTSerialKey<9>& scriptKey,
                              Quarn::KTSerialKey<9>& fileReferenceKey, Quarn::unistring& parameter,
                              bool editingAllowed);
    ~ScriptPickerExtendedModel() override;

    /// The current file and its data sources, for the file pop-up.
    DataSourceUIModel& GetDataSources() const { return *mDataSources; }
    Quarn::KTSerialKey<9>& GetFileReferenceKey() const { return mFileReferenceKey; }
    Quarn::unistring& GetParameter() const { return mParameter; }
    /// The catalog whose scripts the list shows: the current file's, or the
    /// script catalog of the data source chosen in the file pop-up, whose
    /// file is opened for it; none when that file cannot be opened.
    Quarn::OVScriptCatalog* GetChosenScriptCatalog();
    /// The scripts listed are the current file's own.
    bool IsCurrentFileChosen() const;

    /// Takes the text as the parameter; an empty one is valid. Otherwise the
    /// formula is checked as a running script evaluates it (the file's table
    /// occurrences, no context); a formula at fault keeps the text as typed
    /// and its error carries the faulty span.
    Quarn::DBError ValidateParameter(const Quarn::unistring& text);
    /// The calculation editor on the text; true, and `text` the edited
    /// formula, when the user confirmed.
    bool EditParameter(Quarn::unistring& text);

private:
    Quarn::KTSerialKey<9>& mFileReferenceKey;
    Quarn::unistring& mParameter;
    std::unique_ptr<Quarn::DBFileRefCatalog> mReferences;
    std::unique_ptr<DataSourceUIModel> mDataSources;
    /// The data source's file whose scripts are listed, held while they are.
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> mChosenFile;
    Quarn::KTSerialKey<9> mChosenFileKey;
};

/// The script picker with a parameter: the plain picker's list and buttons,
/// the file whose scripts are listed (107), and the parameter field (109)
/// with its calculation button (110).
class ScriptPickerExtendedDialogWin : public ScriptPickerDialogWin {
public:
    static constexpr UINT kTemplate = 1502;
    enum : int { kFilePopup = 107, kParameterField = 109, kParameterButton = 110 };
    /// The current file's row of the file pop-up (group 329).
    static constexpr int32_t kCurrentFileText = 1948;

    /// Takes the model over.
    explicit ScriptPickerExtendedDialogWin(std::unique_ptr<ScriptPickerExtendedModel> model);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// The parameter is checked first: at fault, its span is selected, the
    /// error shown, and the dialog stays.
    void OnOK() override;

protected:
    bool CanEdit() const override;

private:
    void EditParameter();
    /// The file pop-up's rows, from the data-source model.
    void FillFilePopup();
    void ChooseFile();
    /// The list, its folders and buttons follow the file chosen.
    void ShowChosenFileScripts();

    ScriptPickerExtendedModel& mExtended;
};

/// Shows the script picker with a parameter over the file's scripts, the
/// caller's script, file reference and parameter preselected; true when the
/// user confirmed: the script, the file reference (KNull for the current
/// file) and the parameter then stand in the caller's variables.
bool RunScriptPickerExtended(Quarn::OVFileUser& fileUser, Quarn::KTSerialKey<9>& scriptKey,
                             Quarn::KTSerialKey<9>& fileReferenceKey, Quarn::unistring& parameter,
                             bool editingAllowed);
