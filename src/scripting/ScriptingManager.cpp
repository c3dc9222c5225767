/*
 * Holds scripts open for editing, tracks which have unsaved changes, and saves or drops those
 * changes. The manager keeps a list of files and at most one session per file; a session owns one
 * model per open script, and the model works on the stored script through its own copy of the
 * name. Questions to the user are asked at whichever level starts the action, and the answer
 * travels down as a commit or a revert on the modified models. Errors, including a user's cancel,
 * travel back up as the returned error, and observers of a model hear which part changed.
 */
#include "scripting/ScriptingManager.h"

#include "scripting/ScriptBlockCheck.h"
#include "scripting/ScriptRuntime.h"

#include "dbcore/DBCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>

namespace {

using Quarn::DBError;
using Quarn::unistring;

// The questions asked about changed scripts.
constexpr int32_t kStopRunningScript = 3252;
constexpr int32_t kSaveBeforeScript = 3298;
constexpr int32_t kSaveBeforeClose = 3360;
constexpr int32_t kDiscardEdits = 3213;
// The two ways a name is refused.
constexpr int32_t kNameEmpty = 11;
constexpr int32_t kNameTooLong = 3951;
// Button numbers as the alert returns them. In the stop and discard questions, button 1 means go
// ahead, and any other answer leaves things as they were.
constexpr int kSaveButton = 1, kDiscardButton = 3;

unistring CountText(int64_t count) {
    return unistring::FromNumber(count);
}

} // namespace

// ---- ScriptEditModel --------------------------------------------------------------------

ScriptEditModel::ScriptEditModel(Quarn::OVFileUser& file, const Quarn::KTSerialKey<9>& key)
    : mFile(file), mKey(key), mScript(file.GetScriptCatalog(), key) {}

ScriptEditModel::~ScriptEditModel() {
    if (mScript.IsOpen()) mScript.Abort();
}

// Also serves as reload: a script already open is aborted first, which drops its pending edits.
// The edited name and the dirty flag are reset only when opening succeeds.
DBError ScriptEditModel::Open() {
    if (mScript.IsOpen()) mScript.Abort();
    const DBError error = mScript.Open();
    if (error.IsError()) return error;
    mName = mScript.GetName();
    mScript.SetDirty(false);
    return {};
}

// The new name stays in mName until a commit passes it to the script, so an empty or overlong name
// is accepted here and refused there. Setting the stored name back does not clear the dirty flag.
void ScriptEditModel::SetEditedName(const unistring& name) {
    mName = name;
    if (name != mScript.GetName()) mScript.SetDirty(true);
    Tell(ScriptEditChange::kName);
}

// Replaces the whole step list. Each step is marked dirty because IsScriptEditModified looks at
// step flags as well as the script's own, and the selection is emptied because its positions
// referred to the old list.
void ScriptEditModel::SetSteps(const std::vector<Quarn::OVScript::Step>& steps) {
    mScript.RemoveAllSteps();
    for (const Quarn::OVScript::Step& step : steps) {
        Quarn::ScriptStep marked = step.step;
        marked.SetDirty(true);
        mScript.AddStep(marked, step.text, step.options);
    }
    mSelection.clear();
    Tell(ScriptEditChange::kSteps);
}

// Stops the script if it is running, checks blocks and name, then writes and reloads. The halt
// comes first, so the script stays stopped even when a later check refuses the edits. Cancelling
// the stop question returns before anything changes and tells no observer.
DBError ScriptEditModel::CommitScriptEdits(bool showErrors) {
    const unistring oldName = mScript.GetName();
    DBError error;
    // A script that runs must stop before its steps change under it.
    if (ScriptRuntime* runtime = GetScriptRuntime(); runtime && runtime->IsScriptInRuntimeStack(mFile, mKey)) {
        SetAlertParams(oldName);
        if (ShowCodeAlert(DBError(kStopRunningScript)) != kSaveButton) return DBError(DBError::kUserCancel);
        runtime->HaltScript();
    }
    // The block check works on copies, so a refused script keeps its steps as they were.
    std::vector<Quarn::ScriptStep> steps;
    steps.reserve(mScript.GetStepCount());
    for (size_t i = 0; i < mScript.GetStepCount(); ++i)
        steps.push_back(mScript.GetStep(i)->step);
    size_t position = 0;
    error = CheckScriptBlocksAt(steps, position);
    if (error.IsError()) {
        // The reported position counts from 1 and the selection from 0: position 3 selects index
        // 2. Position 0 maps to index 0, since subtracting from an unsigned zero would wrap to a
        // huge index.
        mSelection = {position > 0 ? position - 1 : 0};
    } else if (mName.empty()) {
        error = DBError(kNameEmpty);
    } else if (mName.size() > Quarn::DBCatalog::kMaxNameLength) {
        error = DBError(kNameTooLong);
    } else {
        // The check linked the blocks: the steps keep their targets.
        for (size_t i = 0; i < steps.size(); ++i)
            mScript.EditStep(i)->step = steps[i];
        if (mName != oldName) error = mScript.SetName(mName);
        if (!error.IsError()) error = mScript.Commit();
        if (!error.IsError()) {
            // The key is read again after the commit because FindScript matches on mKey; reloading
            // then clears the dirty state.
            mKey = Quarn::KTSerialKey<9>(mScript.GetKey());
            error = Open();
        }
    }
    if (showErrors && error.IsError()) {
        if (error == kNameTooLong)
            ReportErrorWithNumber(error, int64_t(Quarn::DBCatalog::kMaxNameLength));
        else
            ReportError(error);
        // A name error points observers at the name, and other errors at the script as a whole.
        // With showErrors off, a failure skips this block and is only returned, after the three
        // notices below.
        Tell(error == kNameEmpty || error == kNameTooLong ? ScriptEditChange::kName : ScriptEditChange::kScript);
        return error;
    }
    Tell(ScriptEditChange::kName);
    Tell(ScriptEditChange::kSteps);
    Tell(ScriptEditChange::kScript);
    return error;
}

// With the file not open, nothing counts as modified, so the session's counts, commits and reverts
// pass such models over.
bool ScriptEditModel::IsScriptEditModified() const {
    if (!mFile.IsOpen()) return false;
    if (mScript.IsDirty()) return true;
    for (size_t i = 0; i < mScript.GetStepCount(); ++i)
        if (mScript.GetStep(i)->step.IsDirty()) return true;
    return false;
}

// False only when the user declines to discard. The question appears only if asking is on and
// there are changes to lose; quiet suppresses the notices, not the reload.
bool ScriptEditModel::RevertScriptEdits(bool ask, bool quiet) {
    if (ask && IsScriptEditModified() && ShowCodeAlert(DBError(kDiscardEdits)) != kSaveButton) return false;
    (void)Open();
    mSelection.clear();
    if (!quiet) {
        Tell(ScriptEditChange::kName);
        Tell(ScriptEditChange::kSteps);
        Tell(ScriptEditChange::kScript);
    }
    return true;
}

void ScriptEditModel::Tell(ScriptEditChange change) {
    for (const auto& observer : mObservers)
        observer(change);
}

// ---- ScriptEditSession ------------------------------------------------------------------

ScriptEditModel* ScriptEditSession::OpenScript(const Quarn::KTSerialKey<9>& key, DBError& error) {
    // A script already open is handed back with its edits intact, and error keeps whatever the
    // caller passed in. The session owns the model; the pointer lasts until the script is closed
    // or the session goes.
    if (ScriptEditModel* open = FindScript(key)) return open;
    auto model = std::make_unique<ScriptEditModel>(mFile, key);
    error = model->Open();
    if (error.IsError()) return nullptr;
    return mScripts.emplace_back(std::move(model)).get();
}

ScriptEditModel* ScriptEditSession::FindScript(const Quarn::KTSerialKey<9>& key) const {
    for (const auto& model : mScripts)
        if (model->GetScriptKey() == key) return model.get();
    return nullptr;
}

// Drops the model without asking; its destructor aborts the open script, so unsaved edits are
// lost.
void ScriptEditSession::CloseScript(const Quarn::KTSerialKey<9>& key) {
    std::erase_if(mScripts, [&](const auto& model) { return model->GetScriptKey() == key; });
}

int32_t ScriptEditSession::CountModifiedScripts(const ScriptEditModel* except) const {
    return int32_t(std::ranges::count_if(mScripts, [&](const auto& model) {
        return model.get() != except && model->IsScriptEditModified();
    }));
}

// Button 1 commits, button 3 reverts, and any other answer comes back as a user cancel with the
// edits untouched. The model given as except is neither counted nor changed.
DBError ScriptEditSession::PromptToSaveScripts(bool closing, const ScriptEditModel* except) {
    const int32_t count = CountModifiedScripts(except);
    if (count == 0) return {};
    // A hosted file whose connection is gone cannot take the edits.
    if (!mFile.IsLocal() && !mFile.IsOpen()) {
        RevertScripts(except);
        return {};
    }
    SetAlertParams(CountText(count), mFile.GetFileName());
    const int button = ShowCodeAlert(DBError(closing ? kSaveBeforeClose : kSaveBeforeScript));
    if (button == kSaveButton) return CommitScripts(except);
    if (button == kDiscardButton) {
        RevertScripts(except);
        return {};
    }
    return DBError(DBError::kUserCancel);
}

void ScriptEditSession::RevertScripts(const ScriptEditModel* except) {
    for (const auto& model : mScripts)
        if (model.get() != except && model->IsScriptEditModified()) (void)model->RevertScriptEdits(false, false);
}

// A failure does not stop the loop: if the second of three scripts is refused, the third is still
// committed. The caller gets the first error, while each failing model reports its own.
DBError ScriptEditSession::CommitScripts(const ScriptEditModel* except) {
    DBError first;
    for (const auto& model : mScripts) {
        if (model.get() == except || !model->IsScriptEditModified()) continue;
        const DBError error = model->CommitScriptEdits(true);
        if (error.IsError() && !first.IsError()) first = error;
    }
    return first;
}

// ---- ScriptingManager -------------------------------------------------------------------

ScriptingManager& ScriptingManager::Instance() {
    static ScriptingManager manager;
    return manager;
}

ScriptingManager& GetScriptingManager() {
    return ScriptingManager::Instance();
}

// The list holds plain pointers and owns no file, so a file must be taken out with RemoveFile
// before it is destroyed. Adding it twice has no effect.
void ScriptingManager::AddFile(Quarn::OVFileUser& file) {
    if (!HoldsFile(file)) mFiles.push_back(&file);
}

bool ScriptingManager::HoldsFile(const Quarn::OVFileUser& file) const {
    return std::ranges::find(mFiles, &file) != mFiles.end();
}

// Creates the session on first use and registers the file with it, so CheckBeforeScript's walk
// over the list finds its edits. The reference holds until RemoveFile.
ScriptEditSession& ScriptingManager::GetEditSession(Quarn::OVFileUser& file) {
    AddFile(file);
    auto& session = mSessions[&file];
    if (!session) session = std::make_unique<ScriptEditSession>(file);
    return *session;
}

ScriptEditSession* ScriptingManager::FindEditSession(const Quarn::OVFileUser& file) const {
    const auto it = mSessions.find(&file);
    return it == mSessions.end() ? nullptr : it->second.get();
}

// Asks one question for all files together. With 0, 2 and 1 modified scripts in three files, the
// alert shows 3 and the name of the second file.
DBError ScriptingManager::CheckBeforeScript() {
    // A save may end in a file closing: the walk goes over a copy.
    const std::vector<Quarn::OVFileUser*> files = mFiles;
    int64_t total = 0;
    Quarn::OVFileUser* first = nullptr;
    for (Quarn::OVFileUser* file : files) {
        const ScriptEditSession* session = FindEditSession(*file);
        const int32_t count = session ? session->CountModifiedScripts() : 0;
        if (count == 0) continue;
        total += count;
        if (!first) first = file;
    }
    if (total == 0) return {};
    SetAlertParams(CountText(total), first->GetFileName());
    const int button = ShowCodeAlert(DBError(kSaveBeforeScript));
    if (button != kSaveButton && button != kDiscardButton) return DBError(DBError::kUserCancel);
    for (Quarn::OVFileUser* file : files) {
        // A file that left the list during an earlier step is skipped.
        if (!HoldsFile(*file)) continue;
        if (button == kSaveButton) {
            // The user has answered already, so no second question is asked. The first file that
            // fails ends the walk; files saved before it stay saved.
            if (const DBError error = SaveFileScripts(*file, false, false); error.IsError()) return error;
        } else if (ScriptEditSession* session = FindEditSession(*file)) {
            session->RevertScripts();
        }
    }
    return {};
}

// The file is removed only after its scripts are settled: a cancel or a failed save returns early,
// with session and edits still in place.
DBError ScriptingManager::CloseFileScripts(Quarn::OVFileUser& file) {
    if (FindEditSession(file)) {
        if (const DBError error = SaveFileScripts(file, true, true); error.IsError()) return error;
    }
    RemoveFile(file);
    return {};
}

DBError ScriptingManager::SaveFileScripts(Quarn::OVFileUser& file, bool ask, bool closing) {
    ScriptEditSession* session = FindEditSession(file);
    if (!session) return {};
    return ask ? session->PromptToSaveScripts(closing) : session->CommitScripts();
}

// Erasing the session destroys its models, which abort their open scripts; edits not saved by then
// are gone.
void ScriptingManager::RemoveFile(const Quarn::OVFileUser& file) {
    mSessions.erase(&file);
    std::erase(mFiles, &file);
}
