#pragma once

#include "dbcore/DBError.h"
#include "ui/dialogs/lists/FolderPickerDialog.h"
#include "ui/dialogs/lists/ManageFoldersModel.h"

namespace Quarn {
class OVFileUser;
class OVScriptCatalog;
} // namespace Quarn

/// What the script picker chooses from and does: the scripts of one file,
/// and, when editing is allowed, new scripts and folders, deletion,
/// duplication and folder names in place.
class ScriptPickerModel : public ManageFoldersModel {
public:
    /// `scriptKey` is the caller's: in, the script to preselect (KUnknown for
    /// none); out, after a confirmed run, the script chosen.
    ScriptPickerModel(Quarn::OVFileUser& fileUser, Quarn::KTSerialKey<9>& scriptKey, bool editingAllowed);

    Quarn::OVFileUser& GetFileUser() const { return mFileUser; }
    Quarn::OVScriptCatalog& GetScriptCatalog() const;
    Quarn::KTSerialKey<9>& GetScriptKey() const { return mScriptKey; }
    bool IsEditingAllowed() const { return mEditingAllowed; }
    bool WasScriptCreated() const { return mScriptCreated; }

    /// An empty script named from text 329/324 (a number after it once the
    /// name is taken), placed `shift` entries back from the end of the custom
    /// order (0 or less).
    Quarn::DBError CreateScript(int32_t shift, Quarn::KTSerialKey<9>& key);
    /// An empty folder, placed as CreateScript places a script; `key` its begin marker.
    Quarn::DBError CreateFolder(int32_t shift, Quarn::KTSerialKey<9>& key);
    /// The question asked before the members go: 3250 with the count of
    /// members (folder end markers aside) and which wording applies: one for
    /// members alone, another when a folder is among them.
    Quarn::DBError DeleteConfirmation(const std::vector<Quarn::KTSerialKey<9>>& keys) const;
    /// A folder is renamed through the new-name dialog; a script cannot be
    /// opened for editing from here, which is refused with error 9.
    Quarn::DBError OpenOrRename(const Quarn::KTAbstractKey& key);

    /// Texts of the delete question (group 329): members alone, with a folder.
    static constexpr int32_t kDeleteMembersText = 1946, kDeleteWithFolderText = 1947;
    static constexpr int32_t kDeleteQuestion = 3250;

private:
    Quarn::OVFileUser& mFileUser;
    Quarn::KTSerialKey<9>& mScriptKey;
    bool mEditingAllowed;
    bool mScriptCreated{false};
};

/// The plain script picker: the scripts of one file in a folder list with a
/// search field and a folder pop-up, and the buttons that make, delete,
/// duplicate and rename in place when the model allows editing.
class ScriptPickerDialogWin : public FolderPickerDialog {
public:
    static constexpr UINT kTemplate = 1501;
    static constexpr int kCommandsMenu = 10225;
    enum : int {
        kSearchIcon = 102,
        kFolderPopup = 105,
        kScriptList = 106,
        /// Opens the menu of the list's commands (menu 10225: Edit, Duplicate).
        kMenuButton = 111,
        kNewButton = 112,
        kDeleteButton = 113,
        kEditCommand = 114,
        kDuplicateCommand = 115,
        kNewFolderButton = 116,
        kSearchField = 122,
    };

    /// Takes the model over.
    explicit ScriptPickerDialogWin(std::unique_ptr<ScriptPickerModel> model);
    ~ScriptPickerDialogWin() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Each press of a button that changes the list takes its own answer.
    bool StaysOpenAcrossPresses() const override { return mModel->IsEditingAllowed(); }

protected:
    /// A picker on its own template with the same list and buttons.
    ScriptPickerDialogWin(UINT templateId, std::unique_ptr<ScriptPickerModel> model);
    /// Whether the list's scripts may be changed from here.
    virtual bool CanEdit() const;
    void UpdateButtons();
    ScriptPickerModel& GetModel() const { return *mModel; }

private:
    void OnNew(bool folder);
    void OnDelete();
    void OnEdit();
    void OnDuplicate();
    void OnMenu();
    /// After the list changed: the folder pop-up and the rows' indents follow.
    void ListChanged();

    std::unique_ptr<ScriptPickerModel> mModel;
};

/// Shows the plain script picker over the file's scripts with editing
/// allowed and `scriptKey` preselected; true when the user chose a script,
/// which then stands in `scriptKey`.
bool RunScriptPicker(Quarn::OVFileUser& fileUser, Quarn::KTSerialKey<9>& scriptKey);
