/*
 * Keeps a layout's edit history as two stacks whose last elements are the next step to undo and to
 * redo. A new edit is snapshotted, run and pushed on the undo stack; undoing moves it to the redo
 * stack paired with a second command that holds the state being left, and redoing moves it back.
 * Snapshot ids come from one rising counter, and the save point is a depth in the undo stack, so
 * it has to follow whatever is dropped from the front.
 */
#include "ovengine/CommandManager.h"

#include "headless/Clock.h"

#include <algorithm>

namespace Quarn {

Tick Tick::CurrentTick() {
    Tick tick;
    tick.mValue = Testing::Clock::GetTicks();
    return tick;
}

CommandManager::~CommandManager() {
    // The snapshots lie in the file's temporary store, which goes with the
    // file; the commands themselves are ours to end.
    mRedo.clear();
    mUndo.clear();
}

void CommandManager::SetLayoutCommandFactory(ILayoutCommmandFactory* factory) {
    mFactory = factory;
}

void CommandManager::Drop(std::unique_ptr<ILayoutCommand>& command) {
    if (!command) return;
    // Id 0 stands for no stored snapshot. The deletion goes through the command, so it has to come
    // before the reset.
    if (command->GetSnapshotId() != 0) command->DeleteSnapshot(command->GetSnapshotId());
    command.reset();
}

void CommandManager::ClearRedo() {
    for (RedoStep& step : mRedo) {
        Drop(step.step);
        Drop(step.after);
    }
    mRedo.clear();
}

DBError CommandManager::DoCommand(ILayoutCommand* raw) {
    std::unique_ptr<ILayoutCommand> command(raw);
    if (!command) return DBError(DBError::kInvalidRequest);
    if (!mSnapshotsEnabled) {
        // A step of its own is being recorded around this edit.
        return command->Execute();
    }
    command->SaveSnapshot(++mLastId);
    const DBError result = command->Execute();
    // Tests for any nonzero code, so a result that only reports nothing done is dropped too. The
    // redo steps are still intact here, since they are cleared only after a success.
    if (result.GetError() != 0) {
        Drop(command);
        return result;
    }
    // Must run before the push: saved at depth 4 with one step undone, the size is 3 and the save
    // point is lost; after the push, 4 would wrongly match the new history.
    ClearRedo();
    // A save point among the steps dropped can never be reached again.
    if (mSavePoint > mUndo.size()) mSavePoint = SIZE_MAX;
    mUndo.push_back(std::move(command));
    DropOldestSteps();
    return result;
}

void CommandManager::DropOldestSteps() {
    while (mUndo.size() > kMaxUndoSteps) {
        Drop(mUndo.front());
        mUndo.erase(mUndo.begin());
        // The saved state was the one before the step dropped: it is out of reach now.
        if (mSavePoint != SIZE_MAX) mSavePoint = mSavePoint == 0 ? SIZE_MAX : mSavePoint - 1;
    }
}

int32_t CommandManager::GetUndoKind() const {
    return mUndo.empty() ? -1 : mUndo.back()->GetKind();
}

int32_t CommandManager::GetRedoKind() const {
    return mRedo.empty() ? -1 : mRedo.back().step->GetKind();
}

DBError CommandManager::Undo() {
    if (mUndo.empty() || !mFactory) return DBError(DBError::kInvalidRequest);
    // Made before the undo stack is touched, so a refusal leaves the history unchanged.
    std::unique_ptr<ILayoutCommand> after(mFactory->CreateCommand(mUndo.back()->GetKind(), 0));
    if (!after) return DBError(DBError::kInvalidRequest);
    after->SaveSnapshot(++mLastId);
    std::unique_ptr<ILayoutCommand> step = std::move(mUndo.back());
    mUndo.pop_back();
    const bool wasEnabled = mSnapshotsEnabled;
    // Commands run through DoCommand during the undo go unrecorded; the earlier setting is put
    // back afterwards, not simply true.
    mSnapshotsEnabled = false;
    const DBError error = step->Undo();
    mSnapshotsEnabled = wasEnabled;
    mRedo.push_back({std::move(step), std::move(after)});
    return error;
}

DBError CommandManager::Redo() {
    if (mRedo.empty()) return DBError(DBError::kInvalidRequest);
    RedoStep redo = std::move(mRedo.back());
    mRedo.pop_back();
    const bool wasEnabled = mSnapshotsEnabled;
    mSnapshotsEnabled = false;
    // The paired command does the redo; the step itself is not executed again and keeps its
    // snapshot for the next undo.
    const DBError error = redo.after->Redo();
    mSnapshotsEnabled = wasEnabled;
    Drop(redo.after);
    mUndo.push_back(std::move(redo.step));
    return error;
}

void CommandManager::DeleteLastCommand(bool deleteSnapshot, bool clearRedo) {
    if (!mUndo.empty()) {
        if (deleteSnapshot)
            Drop(mUndo.back());
        else
            mUndo.back().reset();
        mUndo.pop_back();
    }
    if (clearRedo) ClearRedo();
}

void CommandManager::Clear(bool all) {
    ClearRedo();
    if (!all) return;
    for (std::unique_ptr<ILayoutCommand>& command : mUndo)
        Drop(command);
    mUndo.clear();
    mSavePoint = 0;
}

bool CommandManager::AddThemeKeyToList(const KTAbstractKey& key) {
    if (std::find(mThemeKeys.begin(), mThemeKeys.end(), key) != mThemeKeys.end()) return false;
    mThemeKeys.emplace_back(key);
    return true;
}

void CommandManager::RemoveThemeKeyFromList(const KTAbstractKey& key) {
    std::erase_if(mThemeKeys, [&](const KTSerialKey<9>& listed) { return listed == key; });
}

namespace {

std::string ContentOf(const KTAbstractKey& key) {
    // The explicit length keeps zero bytes inside the key.
    return std::string(reinterpret_cast<const char*>(key.GetContent()), key.GetLength());
}

} // namespace

void CommandManager::AddLibraryReference(const KTAbstractKey& key) {
    ++mLibraryReferences[ContentOf(key)];
}

int32_t CommandManager::GetLibraryReferenceCount(const KTAbstractKey& key) const {
    // Uses find, so asking about an unknown key adds no entry.
    const auto found = mLibraryReferences.find(ContentOf(key));
    return found == mLibraryReferences.end() ? 0 : found->second;
}

} // namespace Quarn
