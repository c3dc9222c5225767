#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "ovengine/OVScript.h"
#include "ui/dialogs/ScriptingPreferences.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Quarn {
class OVFileUser;
}

/// What an edit model tells its observers changed.
enum class ScriptEditChange { kName, kSteps, kScript };

/// One script open for editing: a working copy of the script with the name
/// being typed and the steps selected. Nothing reaches the file before
/// CommitScriptEdits; RevertScriptEdits reads the script again.
class ScriptEditModel {
public:
    /// An empty script (key KUnknown) is created under `name` and stays
    /// uncommitted until the first commit.
    ScriptEditModel(Quarn::OVFileUser& file, const Quarn::KTSerialKey<9>& key);
    ~ScriptEditModel();
    /// Reads the script; kDataMissing when it is gone.
    Quarn::DBError Open();

    Quarn::OVFileUser& GetFileUser() const { return mFile; }
    const Quarn::KTSerialKey<9>& GetScriptKey() const { return mKey; }
    Quarn::OVScript& GetScript() { return mScript; }
    const Quarn::unistring& GetEditedName() const { return mName; }
    /// A name differing from the script's marks the script changed.
    void SetEditedName(const Quarn::unistring& name);
    /// Replaces the steps; each new step carries the changed mark.
    void SetSteps(const std::vector<Quarn::OVScript::Step>& steps);
    const std::vector<size_t>& GetSelection() const { return mSelection; }
    void SetSelection(std::vector<size_t> selection) { mSelection = std::move(selection); }
    void AddObserver(std::function<void(ScriptEditChange)> observer) { mObservers.push_back(std::move(observer)); }

    /// Writes the edits: a running copy of the script is stopped first when
    /// the user agrees (3252, else 1); the blocks must nest (the faulty step is
    /// selected); the name may be neither empty (11) nor longer than
    /// DBCatalog's limit (3951). With `showErrors` a failure is reported.
    Quarn::DBError CommitScriptEdits(bool showErrors);
    /// Whether anything differs from what the file holds; false once the
    /// file has closed.
    bool IsScriptEditModified() const;
    /// Drops the edits; with `ask`, only when the user confirms (3213). True
    /// when the edits were dropped. `quiet` keeps the observers untold.
    bool RevertScriptEdits(bool ask, bool quiet);

private:
    void Tell(ScriptEditChange change);

    Quarn::OVFileUser& mFile;
    Quarn::KTSerialKey<9> mKey;
    Quarn::OVScript mScript;
    Quarn::unistring mName;
    std::vector<size_t> mSelection;
    std::vector<std::function<void(ScriptEditChange)>> mObservers;
};

/// The scripts of one file that are open for editing, in the order opened.
class ScriptEditSession {
public:
    explicit ScriptEditSession(Quarn::OVFileUser& file) : mFile(file) {}

    Quarn::OVFileUser& GetFileUser() const { return mFile; }
    /// The script's model, made and read on first use; null with `error`
    /// set when the script cannot be read.
    ScriptEditModel* OpenScript(const Quarn::KTSerialKey<9>& key, Quarn::DBError& error);
    ScriptEditModel* FindScript(const Quarn::KTSerialKey<9>& key) const;
    void CloseScript(const Quarn::KTSerialKey<9>& key);
    size_t GetScriptCount() const { return mScripts.size(); }

    int32_t CountModifiedScripts(const ScriptEditModel* except = nullptr) const;
    /// Asks whether to save the changed scripts (3360 when the file closes,
    /// else 3298): save commits them, discard reverts them, anything else is
    /// 1. A hosted file that is gone reverts them unasked.
    Quarn::DBError PromptToSaveScripts(bool closing, const ScriptEditModel* except = nullptr);
    void RevertScripts(const ScriptEditModel* except = nullptr);
    /// Commits every changed script; the first failure is the result.
    Quarn::DBError CommitScripts(const ScriptEditModel* except = nullptr);

private:
    Quarn::OVFileUser& mFile;
    std::vector<std::unique_ptr<ScriptEditModel>> mScripts;
};

/// The application's keeper of what scripts hold of each open file: the
/// files taking part, and per file the scripts open for editing, which must
/// be saved or dropped before a script runs or the file closes. The program
/// has no script workspace windows, so the hooks that would open them stay
/// empty.
class ScriptingManager {
public:
    static ScriptingManager& Instance();

    /// A file takes part from the moment its first window is ready.
    void AddFile(Quarn::OVFileUser& file);
    bool HoldsFile(const Quarn::OVFileUser& file) const;

    /// The file's edit session, made on first use.
    ScriptEditSession& GetEditSession(Quarn::OVFileUser& file);
    ScriptEditSession* FindEditSession(const Quarn::OVFileUser& file) const;

    /// Before a script runs: the changed scripts of every file are counted
    /// and, when there are any, the user saves (0, or the first failure),
    /// discards (0 after reverting) or cancels (1).
    Quarn::DBError CheckBeforeScript();
    /// The file's last window closes: its changed scripts are saved or
    /// dropped as the user says; on success the file leaves the manager.
    Quarn::DBError CloseFileScripts(Quarn::OVFileUser& file);
    Quarn::DBError SaveFileScripts(Quarn::OVFileUser& file, bool ask, bool closing);
    /// Forgets the file and its edits.
    void RemoveFile(const Quarn::OVFileUser& file);

    /// The script text colours and the functions filter, read from the
    /// registry when the manager was made.
    OVScriptingPreferencesModel& GetPreferences() { return mPreferences; }

private:
    ScriptingManager() { mPreferences.Load(); }

    std::vector<Quarn::OVFileUser*> mFiles;
    std::map<const Quarn::OVFileUser*, std::unique_ptr<ScriptEditSession>> mSessions;
    OVScriptingPreferencesModel mPreferences;
};

ScriptingManager& GetScriptingManager();
