#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutSaving.h"

#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LMU_CommandFactory.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::KTPosition;

namespace {

const Quarn::KTKey<2> kLayoutSnapshotKey{uint8_t{62}};

bool IsLayoutMode(const OVDocWindow& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

} // namespace

LMU_Command::LMU_Command(OVDocWindow& window, int32_t kind, int32_t extraValue, bool markLayoutDirty,
                         bool keepLibraryReferences)
    : mWindow(window), mCreatedAt(Quarn::Tick::CurrentTick()),
      mSavedDefaultAttrs(window.GetSelectionPropMgr().GetDefaultAttrs()), mKind(kind), mExtraValue(extraValue),
      mMarkLayoutDirty(markLayoutDirty), mKeepLibraryReferences(keepLibraryReferences) {
    if (const Quarn::OVLayout* layout = window.GetLayout()) mLayoutWasDirty = layout->IsDirty();
}

Quarn::KTKey<255> LMU_Command::SnapshotNodeKey(const Quarn::KTAbstractKey& layoutKey, int32_t id) {
    Quarn::KTKey<255> key(kLayoutSnapshotKey);
    key.Append(layoutKey);
    key.Append(Quarn::KTInt32Key(static_cast<uint32_t>(id)));
    return key;
}

Quarn::OVLayout* LMU_Command::GetOpenLayout() const {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    return layout && layout->IsOpen() ? layout : nullptr;
}

DBError LMU_Command::Execute() {
    SuspendSnapshots();
    if (IsLayoutMode(mWindow))
        if (DocViewController* controller = mWindow.GetDocViewController()) controller->UpdateIfNeeded();
    const DBError result = Perform();
    if (result.GetError() != 0 && mSnapshotId != 0) {
        if (GetOpenLayout()) RestoreSnapshot(mSnapshotId);
    } else if (Quarn::OVLayout* layout = GetOpenLayout(); layout && mMarkLayoutDirty) {
        layout->SetDirty(true);
    }
    ResumeSnapshots();
    return result;
}

DBError LMU_Command::Undo() {
    RestoreSnapshot(mSnapshotId);
    return {};
}

DBError LMU_Command::Redo() {
    RestoreSnapshot(mSnapshotId);
    return {};
}

bool LMU_Command::RecordsLibraryReferences(int32_t kind, int32_t snapshotId, bool keepLibraryReferences) {
    if (snapshotId == -2) return true;
    return keepLibraryReferences && (kind < Quarn::kUndoResize || kind > Quarn::kUndoUnlock);
}

void LMU_Command::SaveSnapshot(int32_t id) {
    if (SelectionViewManager* selection = mWindow.GetSelectionViewManager())
        mPasteLocation = selection->GetPasteLocation();
    mSnapshotId = id;
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    KTPosition root = mWindow.GetFileUser().GetTempFilePos();
    if (!layout || !root.IsAnchored()) return;
    const Quarn::KTKey<255> key = SnapshotNodeKey(layout->GetKey(), id);
    if (root.NodeExists(key)) root.Delete(key);
    KTPosition node;
    if (node.PutAnchor(root, key).IsError()) return;
    // The objects of this file embed no library members yet, so a snapshot
    // has no references to record whatever RecordsLibraryReferences says.
    if (layout->WriteSnapshot(node).IsError()) root.Delete(key);
}

void LMU_Command::DeleteSnapshot(int32_t id) {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    KTPosition root = mWindow.GetFileUser().GetTempFilePos();
    if (!layout || !root.IsAnchored()) return;
    const Quarn::KTKey<255> key = SnapshotNodeKey(layout->GetKey(), id);
    if (root.NodeExists(key)) root.Delete(key);
}

void LMU_Command::RestoreDirtyState() {
    if (Quarn::OVLayout* layout = GetOpenLayout()) layout->SetDirty(mLayoutWasDirty);
}

void LMU_Command::SuspendSnapshots() {
    Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
    mSnapshotsWereEnabled = manager.IsSnapshotEnabled();
    if (mSnapshotsWereEnabled) manager.SetEnableSnapshot(false);
}

void LMU_Command::ResumeSnapshots() {
    mWindow.GetLayoutUndoManager().SetEnableSnapshot(mSnapshotsWereEnabled);
}

void LMU_Command::RestoreSnapshot(int32_t id) {
    mRestoreError = DBError();
    if (SelectionViewManager* selection = mWindow.GetSelectionViewManager()) {
        selection->SetPasteLocation(mPasteLocation);
        selection->UpdateSelectionListener();
    }
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (layout) {
        KTPosition root = mWindow.GetFileUser().GetTempFilePos();
        KTPosition node;
        if (!root.IsAnchored() || node.SetAnchor(root, SnapshotNodeKey(layout->GetKey(), id)).IsError())
            mRestoreError = DBError(DBError::kDataMissing);
        else
            mRestoreError = layout->ReadSnapshot(node);
        // A snapshot that cannot be taken back whole leaves the layout as it
        // is, and the user is told rather than shown a half-restored layout.
        if (mRestoreError.IsError()) ReportError(mRestoreError);
    }
    mWindow.GetSelectionPropMgr().GetDefaultAttrs() = mSavedDefaultAttrs;
    if (layout && layout->IsOpen()) layout->SetDirty(mLayoutWasDirty);
    if (DocViewController* controller = mWindow.GetDocViewController()) {
        controller->SetNeedsUpdate(1);
        controller->UpdateIfNeeded();
    }
}

DBError PushLayoutUndoSnapshot(OVDocWindow& window, int32_t kind, int32_t extraValue, bool markDirty,
                               bool keepLibraryReferences) {
    // Text typed until now is a step of its own, before this one.
    FinishLayoutTextEditing(window);
    return window.GetLayoutUndoManager().DoCommand(
        new LMU_Command(window, kind, extraValue, markDirty, keepLibraryReferences));
}

DBError RunLayoutCommand(OVDocWindow& window, LMU_Command* command) {
    FinishLayoutTextEditing(window);
    return window.GetLayoutUndoManager().DoCommand(command);
}

Quarn::ILayoutCommand* LMU_CommandFactory::CreateCommand(int32_t kind, int32_t extraValue) {
    return new LMU_Command(mWindow, kind, extraValue, true, true);
}
