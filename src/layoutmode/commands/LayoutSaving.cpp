#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/commands/ThemeOperations.h"

#include "ui/dialogs/AppPreferenceStore.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/KTFile.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVAlertDialog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <vector>

using Quarn::DBError;

namespace {

constexpr UINT kSaveLayoutAlert = 11076;
constexpr int32_t kStrings = 329;
constexpr int32_t kSaveQuestionText = 598;
constexpr int32_t kRememberText = 599;
constexpr int32_t kRevertLayoutQuestion = 3424;
constexpr int kSaveButton = 1;
constexpr int kCancelButton = 2;
constexpr int kDontSaveButton = 3;
/// Objects marked deleted wait in the layout until it is saved.
constexpr uint32_t kDeletedObjectFlag = 0x800000;
constexpr int16_t kNoPartSelected = -1;

bool IsLayoutMode(const OVDocWindow& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

void RequestViewUpdate(OVDocWindow& window) {
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
}

void PurgeDeletedObjects(Quarn::OVLayout& layout) {
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    std::vector<Quarn::KTSerialKey<9>> deleted;
    for (const auto& object : store)
        if (object->HasFlag(kDeletedObjectFlag)) deleted.push_back(object->GetKey());
    for (const Quarn::KTSerialKey<9>& key : deleted)
        store.Remove(key);
}

/// Only an account that may manage layouts, on a layout it may change, stores one.
bool MaySaveLayout(OVDocWindow& window, const Quarn::OVLayout& layout) {
    return window.GetFileUser().HasAccess(Quarn::DBPrivileges::kManageLayoutsPrivilege) &&
           layout.GetLayoutAccess() == Quarn::kModifyAccess;
}

} // namespace

void DeselectAllLayoutObjects(OVDocWindow& window, bool finishText, bool clearPart) {
    if (finishText) FinishLayoutTextEditing(window);
    if (clearPart) window.SetSelectedPartIndex(kNoPartSelected);
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) {
        for (LayoutObjectView* view : selection->GetSelectedViews())
            view->SetSelected(false, false);
        selection->FlushSelectionRestyles();
    }
    if (Quarn::OVLayout* layout = window.GetLayout()) {
        for (const auto& object : layout->GetObjectStore())
            object->Select(false);
    }
    window.GetSelectionPropMgr().UpdateTextProps(true);
}

bool DiscardLayoutChanges(OVDocWindow& window, bool ask, bool clearAll) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) selection->UpdateSelectionListener();
    if (ask && layout->IsDirty() && ShowCodeAlert(DBError(kRevertLayoutQuestion)) != kSaveButton) return false;
    layout->GetObjectStore().SetActivePopover(Quarn::KUnknown);
    layout->Abort();
    // A theme picked since the last save took the layout's copy of its styles along.
    RestoreLayoutStylesAfterDiscard(window);
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    manager.Clear(clearAll);
    // The layout is as stored again wherever the kept steps stand.
    manager.UpdateSavePoint();
    // The window shows the layout as stored from now on: nothing may read
    // the changes thrown away.
    window.SetNeedLayoutReload(true);
    RequestViewUpdate(window);
    if (DocViewController* controller = window.GetDocViewController()) controller->UpdateIfNeeded();
    return true;
}

void FinishLayoutTextEditing(OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    if (LayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr)
        layout->EndTextEditing();
}

DBError SaveLayoutChanges(OVDocWindow& window, bool ask, bool keepEditing) {
    DBError result;
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return result;
    // Text being typed is a change of the layout like any other.
    FinishLayoutTextEditing(window);
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) selection->UpdateSelectionListener();
    if (DBError error = window.GetFileUser().CommitAllWindows(false); error.IsError()) return error;

    const bool dirty = layout->IsDirty();
    // Saving asks the account's right again, before any question: a change
    // made by a road that did not ask never reaches the file. The changes are
    // dropped, so that the window can still leave layout mode or close.
    if (dirty && !MaySaveLayout(window, *layout)) {
        ReportError(DBError(DBError::kAccessDenied));
        (void)DiscardLayoutChanges(window, false, false);
        return DBError(DBError::kAccessDenied);
    }
    bool save = dirty;
    bool proceed = true;
    if (dirty && ask && IsLayoutMode(window) && layout->GetLayoutAccess() != Quarn::kViewOnlyAccess &&
        !(ReadPreferenceFlags() & kSaveLayoutChangesWithoutAsking)) {
        // A file that is neither local nor open is asked about as well:
        // dropping the changes unasked would lose the user's work.
        const Quarn::unistring message = XGetResString(kStrings, kSaveQuestionText);
        const Quarn::unistring remember = XGetResString(kStrings, kRememberText);
        CConfirmAlertDialog alert(kSaveLayoutAlert, &message, &remember);
        const int answer = alert.DoModal();
        // Only a Save is remembered: remembering Don't Save would make every
        // later change save silently, the opposite of what was chosen.
        if (answer == kSaveButton && alert.IsChecked())
            WritePreferenceFlags(ReadPreferenceFlags() | kSaveLayoutChangesWithoutAsking);
        if (answer == kCancelButton || (answer != kSaveButton && answer != kDontSaveButton)) {
            result = DBError(1);
            save = proceed = false;
        } else if (answer == kDontSaveButton) {
            save = false;
        }
    }
    if (!save && !proceed) return result;

    if (IsLayoutMode(window) && !keepEditing) DeselectAllLayoutObjects(window, true, true);
    PurgeDeletedObjects(*layout);

    if (!save && !dirty) {
        // A clean layout is the stored one: there is nothing to throw away
        // or read again, only the steps that led to it.
        Quarn::CommandManager& manager = window.GetLayoutUndoManager();
        manager.Clear(true);
        manager.UpdateSavePoint();
        return result;
    }
    if (!save) {
        if (!DiscardLayoutChanges(window, false, false)) result = DBError(1);
        return result;
    }
    // The selection belongs to the window's editing, not to the layout: it is
    // not stored, and the layout read again for more editing takes it back.
    std::vector<Quarn::KTSerialKey<9>> selected;
    for (const auto& object : layout->GetObjectStore())
        if (object->IsSelected()) {
            selected.push_back(object->GetKey());
            object->Select(false);
        }
    const auto reselect = [&] {
        for (const Quarn::KTSerialKey<9>& key : selected)
            if (Quarn::LayoutObject* object = layout->GetObjectStore().Get(key)) object->Select(true);
    };
    if (DBError error = layout->Commit(); error.IsError()) {
        reselect();
        ReportError(error);
        return error;
    }
    ForgetLayoutStylesBeforeThemeChange(window);
    if (keepEditing) {
        if (DBError error = layout->Open(); error.IsError()) {
            ReportError(error);
            window.SetNeedLayoutReload(true);
        }
        reselect();
    } else {
        window.SetNeedLayoutReload(true);
    }
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    manager.UpdateSavePoint();
    manager.SaveLayoutModCount(layout->GetParentCatalog().GetFile().GetModCount());
    manager.SetLayoutKey(layout->GetKey());
    if (!(layout->GetThemeKey() == Quarn::KUnknown)) manager.SetThemeKey(layout->GetThemeKey());
    RequestViewUpdate(window);
    return result;
}
