/*
 * Makes layout edits undoable by writing the whole layout, with the global guides and the layout's
 * copy of its theme, to a node of the file's temporary store and reading it back. SaveSnapshot
 * writes the node; Undo, Redo and a failed Execute all go through RestoreSnapshot. What the node
 * does not hold (default attributes, visible panels, dirty flag) is kept in the command from its
 * construction. The free functions end any text editing before they hand a command to the window's
 * undo manager.
 */
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutSaving.h"

#include "dbcore/DBLibrary.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LMU_CommandFactory.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::KTPosition;

namespace {

const Quarn::KTKey<2> kLayoutSnapshotKey{uint8_t{62}};

bool IsLayoutMode(const OVDocWindow& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

/// The library picture an object shows by reference; none for KNull and KUnknown.
const Quarn::KTKey<9>* LibraryIconOf(const Quarn::LayoutObject& object) {
    const auto* icon = dynamic_cast<const Quarn::IIconEmbededLayoutObject*>(&object);
    if (!icon) return nullptr;
    const Quarn::KTKey<9>& key = icon->GetIconLibraryKey();
    if (key.IsEmpty() || key == Quarn::KUnknown) return nullptr;
    return &key;
}

/// Adds step to the net count of each library picture the layout's objects show.
void CountLibraryIcons(const Quarn::OVLayout& layout, int32_t step, std::map<std::string, int32_t>& counts) {
    // The raw key bytes serve as the map key, with their length given, so a zero byte inside a key
    // does not cut it short.
    for (const auto& object : layout.GetObjectStore())
        if (const Quarn::KTKey<9>* key = LibraryIconOf(*object))
            counts[std::string(reinterpret_cast<const char*>(key->GetContent()), key->GetLength())] += step;
}

} // namespace

LMU_Command::LMU_Command(OVDocWindow& window, int32_t kind, int32_t extraValue, bool markLayoutDirty,
                         bool keepLibraryReferences)
    : mWindow(window), mCreatedAt(Quarn::Tick::CurrentTick()),
      mSavedDefaultAttrs(window.GetSelectionPropMgr().GetDefaultAttrs()), mKind(kind), mExtraValue(extraValue),
      mMarkLayoutDirty(markLayoutDirty), mKeepLibraryReferences(keepLibraryReferences) {
    // These are read at construction, before Execute can change the layout; RestoreSnapshot puts
    // them back. Without a layout they stay false and empty.
    if (const Quarn::OVLayout* layout = window.GetLayout()) {
        mLayoutWasDirty = layout->IsDirty();
        mVisiblePanels = layout->GetObjectStore().GetPanelContainerVisiblePanelsMap();
    }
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
    // The manager's snapshots stay off while Perform runs and are set back on the single way out,
    // so nothing may return between here and ResumeSnapshots.
    SuspendSnapshots();
    if (IsLayoutMode(mWindow))
        if (DocViewController* controller = mWindow.GetDocViewController()) controller->UpdateIfNeeded();
    const DBError result = Perform();
    // Any nonzero answer counts as failure here, also the 1 that other code treats as nothing
    // done. An id of 0 means that SaveSnapshot has given this command no snapshot to go back to.
    if (result.GetError() != 0 && mSnapshotId != 0) {
        if (GetOpenLayout()) RestoreSnapshot(mSnapshotId);
    } else if (Quarn::OVLayout* layout = GetOpenLayout(); layout && mMarkLayoutDirty) {
        layout->SetDirty(true);
    }
    ResumeSnapshots();
    return result;
}

DBError LMU_Command::Undo() {
    // Undo and Redo do the same: the state that comes back is whatever was last saved under
    // mSnapshotId.
    RestoreSnapshot(mSnapshotId);
    return {};
}

DBError LMU_Command::Redo() {
    RestoreSnapshot(mSnapshotId);
    return {};
}

// An id of -2 records the references whatever the other arguments say. Otherwise the kinds from
// kUndoResize to kUndoUnlock, both ends included, are left out, so the test relies on the order of
// those values.
bool LMU_Command::RecordsLibraryReferences(int32_t kind, int32_t snapshotId, bool keepLibraryReferences) {
    if (snapshotId == -2) return true;
    return keepLibraryReferences && (kind < Quarn::kUndoResize || kind > Quarn::kUndoUnlock);
}

void LMU_Command::SaveSnapshot(int32_t id) {
    if (SelectionViewManager* selection = mWindow.GetSelectionViewManager())
        mPasteLocation = selection->GetPasteLocation();
    // The id is set before the early returns, and RecordsLibraryReferences below reads it, so it
    // has to come before that call.
    mSnapshotId = id;
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    KTPosition root = mWindow.GetFileUser().GetTempFilePos();
    if (!layout || !root.IsAnchored()) return;
    const Quarn::KTKey<255> key = SnapshotNodeKey(layout->GetKey(), id);
    // An id can be used again: the old node is deleted first, so nothing of it mixes with the new
    // snapshot.
    if (root.NodeExists(key)) root.Delete(key);
    KTPosition node;
    if (node.PutAnchor(root, key).IsError()) return;
    // The layout's copy of its theme's styles (its named styles among them)
    // lives beside the layout in the file: it goes back with the layout.
    Quarn::ThemeDef styles;
    // A layout with key 0, or one whose theme cannot be read, is still saved, but without styles;
    // RestoreSnapshot therefore looks for the style node before reading it.
    const bool stylesRead =
        layout->GetKey().GetValue() != 0 && !Quarn::ThemeDef::ReadLayoutTheme(*layout, styles).IsError();
    if (layout->WriteSnapshot(node).IsError() ||
        mWindow.GetGlobalGuides().Write(node, Quarn::KGlobalGuides).IsError() ||
        (stylesRead && styles.Write(node).IsError())) {
        // A partly written node is removed, so a later restore finds none rather than half of one.
        root.Delete(key);
        return;
    }
    if (!RecordsLibraryReferences()) return;
    Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
    for (const auto& object : layout->GetObjectStore())
        if (const Quarn::KTKey<9>* icon = LibraryIconOf(*object)) manager.AddLibraryReference(*icon);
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
    // The earlier state is put back, not simply true: a command run inside another finds snapshots
    // off and leaves them off for the outer one.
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
        Quarn::GuideList globalGuides;
        // Pictures the objects leave with lose a reference, those they come
        // back with gain one; only the net change reaches the library.
        std::map<std::string, int32_t> iconCounts;
        // The present objects must be counted before ReadSnapshot replaces them. A picture shown
        // by two objects now and by three in the snapshot gives -2 + 3 = 1, so one reference is
        // added; equal counts give 0 and the library is not touched.
        CountLibraryIcons(*layout, -1, iconCounts);
        if (!root.IsAnchored() || node.SetAnchor(root, SnapshotNodeKey(layout->GetKey(), id)).IsError())
            mRestoreError = DBError(DBError::kDataMissing);
        else
            mRestoreError = globalGuides.Read(node, Quarn::KGlobalGuides);
        if (!mRestoreError.IsError()) mRestoreError = layout->ReadSnapshot(node);
        if (!mRestoreError.IsError() && node.NodeExists(Quarn::KLayoutStyleDefs)) {
            Quarn::ThemeDef styles, current;
            mRestoreError = styles.Read(node);
            std::string kept, now;
            // The styles are compared as bytes and written back only when they differ. A present
            // theme that cannot be read or turned into bytes counts as different.
            if (!mRestoreError.IsError() &&
                (Quarn::ThemeDef::ReadLayoutTheme(*layout, current).IsError() ||
                 current.WriteBytes(now).IsError() || styles.WriteBytes(kept).IsError() || kept != now))
                mRestoreError = Quarn::ThemeDef::WriteLayoutTheme(*layout, styles);
        }
        if (!mRestoreError.IsError()) {
            // The guides were read into a local list, so the window's own change only once all the
            // reads have succeeded.
            mWindow.GetGlobalGuides() = globalGuides;
            CountLibraryIcons(*layout, 1, iconCounts);
            Quarn::KTFile& file = layout->GetParentCatalog().GetFile();
            for (const auto& [content, count] : iconCounts) {
                if (count == 0) continue;
                Quarn::KTKey<9> key;
                key.SetContent(reinterpret_cast<const uint8_t*>(content.data()), content.size());
                Quarn::DBLibraryMember member(file, key);
                // A picture removed from the library since is skipped.
                if (member.Exists()) member.AdjustReferenceCount(count);
            }
        }
        // A snapshot that cannot be taken back whole leaves the layout as it
        // is, and the user is told rather than shown a half-restored layout.
        if (mRestoreError.IsError()) ReportError(mRestoreError);
    }
    // From here on the steps also run after a failed restore.
    if (layout) layout->GetObjectStore().SetPanelContainerVisiblePanelsMap(mVisiblePanels);
    mWindow.GetSelectionPropMgr().GetDefaultAttrs() = mSavedDefaultAttrs;
    // This comes after the restoring above, so the flag ends as it was when the command was made.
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
    // The command arrives already built, so the defaults and dirty flag it holds date from before
    // the text editing ends; PushLayoutUndoSnapshot builds its command afterwards.
    return window.GetLayoutUndoManager().DoCommand(command);
}

Quarn::ILayoutCommand* LMU_CommandFactory::CreateCommand(int32_t kind, int32_t extraValue) {
    return new LMU_Command(mWindow, kind, extraValue, true, true);
}
