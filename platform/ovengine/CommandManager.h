#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {

/// A moment on the program's clock, in its 60-per-second ticks.
class Tick {
public:
    static Tick CurrentTick();
    int64_t GetValue() const { return mValue; }

private:
    int64_t mValue{0};
};

/// The kinds of undoable layout edits, as the Edit menu names them.
enum UndoOperations : int32_t {
    kUndoNone = 0,
    kUndoNewObject = 2,
    kUndoDuplicate = 3,
    kUndoDelete = 4,
    kUndoFormat = 5,
    kUndoPastePicture = 7,
    kUndoResize = 9,
    kUndoMove = 10,
    kUndoArrange = 11,
    kUndoGroup = 12,
    kUndoUngroup = 13,
    kUndoLock = 14,
    kUndoUnlock = 15,
    kUndoAlign = 16,
    kUndoDistribute = 17,
    kUndoOutsideChange = 21,
    kUndoTextTool = 22,
    kUndoStyle = 23,
    kUndoTheme = 24,
    kUndoGuides = 25,
};

/// One undoable layout edit as the undo manager drives it. The manager
/// stores a snapshot of the layout under an id before the edit runs, and
/// brings one back when the user steps back or forward.
class ILayoutCommand {
public:
    /// Runs the edit; a failure leaves the layout as the snapshot holds it.
    virtual DBError Execute() = 0;
    virtual DBError Undo() = 0;
    virtual DBError Redo() = 0;
    virtual void SaveSnapshot(int32_t id) = 0;
    virtual void DeleteSnapshot(int32_t id) = 0;
    virtual int32_t GetKind() const = 0;
    virtual void SetKind(int32_t kind) = 0;
    virtual int32_t GetSnapshotId() const = 0;
    virtual int32_t GetExtraValue() const = 0;
    virtual void RestoreDirtyState() = 0;
    virtual Tick GetCreationTick() const = 0;
    virtual bool KeepsLibraryReferences() const = 0;
    virtual ~ILayoutCommand() = default;
    /// The edit's own work; 0 done, 1 or -1 nothing done, else an error.
    virtual DBError Perform() = 0;
    virtual void SuspendSnapshots() = 0;
    virtual void ResumeSnapshots() = 0;
    virtual void RestoreSnapshot(int32_t id) = 0;
};

/// Makes the plain undo points the manager needs of its own.
class ILayoutCommmandFactory {
public:
    virtual ILayoutCommand* CreateCommand(int32_t kind, int32_t extraValue) = 0;
    virtual ~ILayoutCommmandFactory() = default;
};

/// A window's undo manager of layout editing: the steps that can be undone
/// and redone, each a command with the snapshot taken before it ran.
///
/// Undoing a step first takes a snapshot of the layout as it is (through a
/// plain point from the factory), so that redo can bring that state back;
/// a new step drops every step that could be redone. While snapshots are
/// switched off, commands run without being recorded, so that the edits
/// nested in one step make no steps of their own. The factory is the
/// program's and outlives its installation: the window removes it before it goes.
class CommandManager {
public:
    /// The most steps kept for undo: each holds a snapshot of the whole layout
    /// in the temporary store, so the oldest go (with their snapshots) as new
    /// ones come.
    static constexpr size_t kMaxUndoSteps = 100;

    CommandManager() = default;
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;
    ~CommandManager();

    void SetLayoutCommandFactory(ILayoutCommmandFactory* factory);
    ILayoutCommmandFactory* GetLayoutCommandFactory() const { return mFactory; }

    /// Takes the command over, records its snapshot and runs it. A command
    /// that fails or reports that it did nothing is no step: it is dropped
    /// with its snapshot and its result returned.
    DBError DoCommand(ILayoutCommand* command);
    bool CanUndo() const { return !mUndo.empty(); }
    bool CanRedo() const { return !mRedo.empty(); }
    /// The kind of the step undo (redo) would take back; -1 when there is none.
    int32_t GetUndoKind() const;
    int32_t GetRedoKind() const;
    ILayoutCommand* GetLastUndoCommand() const { return mUndo.empty() ? nullptr : mUndo.back().get(); }
    /// kInvalidRequest when there is nothing to undo (redo), or no factory to
    /// make the point that keeps the state being left.
    DBError Undo();
    DBError Redo();
    /// Drops the last step; with deleteSnapshot its stored snapshot goes too.
    /// clearRedo also drops what could be redone.
    void DeleteLastCommand(bool deleteSnapshot, bool clearRedo);
    /// Drops every step that could be redone, and with all every one that
    /// could be undone as well.
    void Clear(bool all);

    bool IsSnapshotEnabled() const { return mSnapshotsEnabled; }
    void SetEnableSnapshot(bool on) { mSnapshotsEnabled = on; }

    /// The steps as they stood when the layout was last saved.
    void UpdateSavePoint() { mSavePoint = mUndo.size(); }
    size_t GetSavePoint() const { return mSavePoint; }
    size_t GetUndoCount() const { return mUndo.size(); }
    size_t GetRedoCount() const { return mRedo.size(); }

    /// What the layout and its theme were when last saved.
    void SaveLayoutModCount(uint64_t count) { mLayoutModCount = count; }
    uint64_t GetLayoutModCount() const { return mLayoutModCount; }
    void SetLayoutKey(const KTAbstractKey& key) { mLayoutKey = key; }
    const KTSerialKey<9>& GetLayoutKey() const { return mLayoutKey; }
    void SaveThemeModCount(uint64_t count) { mThemeModCount = count; }
    uint64_t GetThemeModCount() const { return mThemeModCount; }
    void SetThemeKey(const KTAbstractKey& key) { mThemeKey = key; }
    const KTSerialKey<9>& GetThemeKey() const { return mThemeKey; }
    /// Themes the steps still refer to; true when the key was not listed yet.
    bool AddThemeKeyToList(const KTAbstractKey& key);
    void RemoveThemeKeyFromList(const KTAbstractKey& key);

    /// Library members the recorded snapshots refer to, with how often.
    void AddLibraryReference(const KTAbstractKey& key);
    int32_t GetLibraryReferenceCount(const KTAbstractKey& key) const;

private:
    /// A step that was undone, with the point that holds the state undo left.
    struct RedoStep {
        std::unique_ptr<ILayoutCommand> step;
        std::unique_ptr<ILayoutCommand> after;
    };
    static void Drop(std::unique_ptr<ILayoutCommand>& command);
    void ClearRedo();
    void DropOldestSteps();

    ILayoutCommmandFactory* mFactory{nullptr};
    std::vector<std::unique_ptr<ILayoutCommand>> mUndo;
    std::vector<RedoStep> mRedo;
    bool mSnapshotsEnabled{true};
    int32_t mLastId{0};
    size_t mSavePoint{0};
    uint64_t mLayoutModCount{0};
    uint64_t mThemeModCount{0};
    KTSerialKey<9> mLayoutKey;
    KTSerialKey<9> mThemeKey;
    std::vector<KTSerialKey<9>> mThemeKeys;
    /// By the content bytes of the member's key.
    std::map<std::string, int32_t> mLibraryReferences;
};

} // namespace Quarn
