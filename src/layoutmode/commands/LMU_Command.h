#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/CommandManager.h"

#include <cstdint>
#include <map>

class OVDocWindow;

namespace Quarn {
class KTPosition;
class OVLayout;
} // namespace Quarn

/// The undoable layout edit: a whole-layout snapshot in the file's temporary
/// store, taken when the undo manager asks, and the edit's own work in
/// Perform. A plain command has no work and serves as an undo point; the
/// kinds are the values of Quarn::UndoOperations.
///
/// A snapshot lies at the concatenation of the key made from 62, the
/// layout's key and the id, so two layouts of one file never share one.
class LMU_Command : public Quarn::ILayoutCommand {
public:
    LMU_Command(OVDocWindow& window, int32_t kind, int32_t extraValue, bool markLayoutDirty,
                bool keepLibraryReferences);

    Quarn::DBError Execute() override;
    Quarn::DBError Undo() override;
    Quarn::DBError Redo() override;
    void SaveSnapshot(int32_t id) override;
    void DeleteSnapshot(int32_t id) override;
    int32_t GetKind() const override { return mKind; }
    void SetKind(int32_t kind) override { mKind = kind; }
    int32_t GetSnapshotId() const override { return mSnapshotId; }
    int32_t GetExtraValue() const override { return mExtraValue; }
    void RestoreDirtyState() override;
    Quarn::Tick GetCreationTick() const override { return mCreatedAt; }
    bool KeepsLibraryReferences() const override { return mKeepLibraryReferences; }
    ~LMU_Command() override = default;
    Quarn::DBError Perform() override { return {}; }
    void SuspendSnapshots() override;
    void ResumeSnapshots() override;
    void RestoreSnapshot(int32_t id) override;

    /// Whether the snapshot of this command records the library members its
    /// objects use: not for the kinds that only move, size, order, group or
    /// lock objects, unless the id is -2.
    bool RecordsLibraryReferences() const {
        return RecordsLibraryReferences(GetKind(), GetSnapshotId(), KeepsLibraryReferences());
    }
    static bool RecordsLibraryReferences(int32_t kind, int32_t snapshotId, bool keepLibraryReferences);
    /// What the last restore found: a node that could not be read whole is
    /// reported and restores nothing.
    const Quarn::DBError& GetRestoreError() const { return mRestoreError; }

    static Quarn::KTKey<255> SnapshotNodeKey(const Quarn::KTAbstractKey& layoutKey, int32_t id);

protected:
    OVDocWindow& GetWindow() const { return mWindow; }
    /// The window's layout when it is open for editing; none otherwise.
    Quarn::OVLayout* GetOpenLayout() const;

private:
    OVDocWindow& mWindow;
    Quarn::Tick mCreatedAt;
    int32_t mSnapshotId{0};
    Quarn::CoordPoint mPasteLocation;
    TSelectionAttrs mSavedDefaultAttrs;
    int32_t mKind;
    int32_t mExtraValue;
    bool mSnapshotsWereEnabled{true};
    bool mLayoutWasDirty{false};
    bool mMarkLayoutDirty;
    bool mKeepLibraryReferences;
    Quarn::DBError mRestoreError;
    /// The panel each tab and slide control showed when the command was made.
    std::map<uint64_t, uint64_t> mVisiblePanels;
};

/// Records an undo point of the window's layout before code changes it by
/// itself; the manager's result.
Quarn::DBError PushLayoutUndoSnapshot(OVDocWindow& window, int32_t kind, int32_t extraValue = 0,
                                      bool markDirty = true, bool keepLibraryReferences = true);
/// Hands a command with work of its own to the window's undo manager.
Quarn::DBError RunLayoutCommand(OVDocWindow& window, LMU_Command* command);
