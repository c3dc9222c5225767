/*
 * Decides which Edit commands can run at the moment and carries out copy, cut and paste for a
 * window. A menu update enters through UpdateEditCommandUI and, with a document in front, goes on
 * to IsEditCommandEnabled, which sends undo, layout and clipboard commands each to their own rule.
 * The clipboard rule rebuilds a shared mask of available types before it tests what can be pasted.
 * The copy, cut and paste operations hand the work to an active object that edits itself; copy
 * alone can fall back on the record or the preview page.
 */
#include "commands/EditCommands.h"

#include "commands/CommandEnabling.h"
#include "commands/DocWindowCommands.h"
#include "commands/WindowMenu.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XResource.h"
#include "platkit/XScrap.h"
#include "layout/window/DSDocPreviewController.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/AfxCmdTarget.h"

#include <initializer_list>

using Quarn::ActiveObjectBase;
using Quarn::DBError;
using Quarn::OVWindowModel;
using Quarn::QuadChar;

namespace {

// Written only by UpdateClipboardMask, so it is zero until the first call and afterwards shows the
// clipboard as of the latest one.
uint32_t sClipboardMask = 0;

enum UserMode : int32_t { kBrowse = 0, kFind = 1, kLayout = 2, kPreview = 3 };

// Commands by number.
constexpr uint32_t kClear = 57632, kCopy = 57634, kCut = 57635, kPaste = 57637, kSelectAll = 57642,
                   kUndoOrRedo = 57643, kUndo = 49320, kRedo = 49321;

// The lists refer to arrays that live as long as the table below, because its entries are
// initialised in place; a list assigned to an entry later would not get that lifetime.
struct MaskBit {
    std::initializer_list<QuadChar> types;
    uint32_t bit;
};
// In the order of testing; a bit is set when the clipboard holds any of its types.
const MaskBit kMaskBits[] = {
    {{QuadChar::kType_LIST}, 0x800000},
    {{QuadChar::kType_TEXT}, 0x2},
    {{QuadChar::kType_utxt}, 0x80000},
    {{QuadChar::kType_PDF}, 0x1000000},
    {{QuadChar::kType_PICT}, 0x8},
    {{QuadChar::kType_XMLO2}, 0x40000000},
    {{QuadChar::kType_EPS}, 0x40},
    {{QuadChar::kType_snd}, 0x10},
    {{QuadChar::kType_META}, 0x100},
    {{QuadChar::kType_DIB}, 0x200},
    {{QuadChar::kType_WTXT}, 0x4},
    {{QuadChar::kType_WAVE}, 0x1000},
    {{QuadChar::kType_HDrop}, 0x8000},
    {{QuadChar::kType_GIFf}, 0x20000},
    {{QuadChar::kType_PNG}, 0x8000000},
    {{QuadChar::kType_JPEG}, 0x40000},
    {{QuadChar::kType_FILE}, 0x200000},
    {{QuadChar::kType_ZLIB}, 0x2000000},
    {{QuadChar::kType_MOV, QuadChar::kType_WMV, QuadChar::kType_MPEG, QuadChar::kType_MP4,
      QuadChar::kType_AVI, QuadChar::kType_M4V},
     0x10000000},
    {{QuadChar::kType_MP3, QuadChar::kType_WAV, QuadChar::kType_AU, QuadChar::kType_AIFF, QuadChar::kType_M4A,
      QuadChar::kType_WMA},
     0x20000000},
    {{QuadChar::kType_FPth}, 0x400000},
};

bool InList(uint32_t command, std::initializer_list<uint32_t> list) {
    for (uint32_t c : list)
        if (c == command) return true;
    return false;
}

// An object that is present but not active counts as none, so callers need just one null test.
ActiveObjectBase* ActiveOf(OVWindowModel& window) {
    ActiveObjectBase* active = window.GetActiveObject();
    return active && active->IsActive() ? active : nullptr;
}

bool IsContainerKind(int32_t kind) {
    return kind == ActiveObjectBase::kContainerKind || kind == ActiveObjectBase::kInteractiveContainerKind;
}

/// The object copies, cuts and pastes itself: active text, a container or an external object.
bool EditsItself(const ActiveObjectBase* active) {
    return active && (active->HasActiveText() || IsContainerKind(active->GetKind()) ||
                      active->GetKind() == ActiveObjectBase::kExternalKind);
}

// Both the object and the window's file must accept changes; either one being read-only is enough
// to refuse.
bool Writable(OVWindowModel& window, const ActiveObjectBase& active) {
    return !active.IsReadOnly() && !window.GetFileUser().IsReadOnly();
}

bool ScriptRuns() {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return runtime && runtime->IsRunning();
}
bool ScriptPaused() {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return runtime && runtime->IsPaused();
}
bool TriggerAutoPaused() {
    const ScriptRuntime* runtime = GetScriptRuntime();
    return runtime && runtime->IsTriggerAutoPaused();
}

// Undo operations are numbered from 0; a negative number means there is nothing to undo.
bool CanUndo(OVWindowModel& window) {
    return GetEffectiveUndoOperation(&window) >= 0;
}

// An edited column header counts as undoable even when the window has no undo operation.
bool HasColumnEdit(const ActiveObjectBase* active) {
    return active && active->IsColumnHeader() && active->IsDirty();
}

// A bare caret has equal ends: 5 to 5 is no selection, 2 to 5 is one.
bool HasSelection(const ActiveObjectBase& active) {
    return active.GetSelectionStart() != active.GetSelectionEnd();
}

/// The preview hands out its page while the page can be drawn.
bool PreviewCanCopy(OVWindowModel& w) {
    // A window of another type yields a null preview here, which makes the whole test false.
    auto* doc = dynamic_cast<DSDocWindow*>(&w);
    IDocPreviewController* preview = doc ? doc->GetActivePreviewController() : nullptr;
    const Quarn::DBRowSet* rows = w.GetRowSet();
    return preview && rows && rows->GetRowCount() > 0 && preview->GetCurrentPage() > 0 &&
           !preview->TestFlags(IDocPreviewController::kPaginationFailed);
}

// Only routes a command to the rule below; being listed does not enable it. The two ranges leave
// out 51410 and 51411.
bool IsClipboardCommand(uint32_t c) {
    return InList(c, {49168, 49182, 49245, 50156, 50212, 50304, 50305, 50306, 50307, kClear, kCopy, kCut,
                      kPaste, kSelectAll}) ||
           (c >= 51405 && c <= 51409) || (c >= 51412 && c <= 51420);
}

bool IsClipboardCommandEnabled(OVWindowModel& w, uint32_t c) {
    // Refreshed on each query, so the paste tests below see the present clipboard and not an
    // earlier one.
    UpdateClipboardMask(&w);
    const int32_t mode = w.GetUserMode();
    const ActiveObjectBase* active = ActiveOf(w);
    const int32_t k = active ? active->GetKind() : ActiveObjectBase::kNoObject;
    const bool menu = IsMenuContext();

    // With no object entered, copying means the current record and needs at least one row. When a
    // script is paused or the layout access is 1, this block is passed over and the command ends
    // up refused for want of an active object.
    if ((mode == kBrowse || mode == kFind) && !ScriptPaused() && w.GetLayoutAccess() != 1 &&
        InList(c, {50156, 50212, kCopy}) && k == ActiveObjectBase::kNoObject) {
        const Quarn::DBRowSet* rows = w.GetRowSet();
        return rows && rows->GetRowCount() > 0;
    }
    // Outside a menu the copy is offered without testing the page, so CopyRecordOrSelection has to
    // test it again and report the failure.
    if (mode == kPreview && c == kCopy) return !menu || PreviewCanCopy(w);
    if (!active) return false;

    switch (k) {
    case ActiveObjectBase::kTextKind:
    case ActiveObjectBase::kOptionSetKind:
    case ActiveObjectBase::kPopupMenuKind:
        if (c == 49168 || c == kSelectAll) return k == ActiveObjectBase::kTextKind;
        // One matching bit is enough: 0x80000 alone gives 0 against the mask 0x6, while 0x80002
        // gives 0x2 and allows the paste.
        if (c == kPaste || c == 49245) return (sClipboardMask & kTextPasteMask) && Writable(w, *active);
        if (InList(c, {kClear, kCopy, kCut})) {
            // The selection is required only while a menu is asking; for other callers a bare
            // caret does not disable these commands.
            if (menu && k == ActiveObjectBase::kTextKind && !HasSelection(*active)) return false;
            // Copy changes nothing in the field, so it stays available when the object or file is
            // read-only.
            return c == kCopy || Writable(w, *active);
        }
        return false;
    case ActiveObjectBase::kContainerKind:
    case ActiveObjectBase::kInteractiveContainerKind:
        if (InList(c, {49245, 50306, kPaste}))
            return (sClipboardMask & kContainerPasteMask) && Writable(w, *active);
        if (InList(c, {50304, 50305, 50307, kClear, kCopy, kCut})) {
            // As with text, only a menu query looks at the content; an empty container then offers
            // none of these commands.
            if (menu && active->GetData().IsEmpty()) return false;
            return c == kCopy || c == 50305 || Writable(w, *active);
        }
        return false;
    case ActiveObjectBase::kPortalRowKind:
        return c == kCopy;
    default:
        // An external object is asked through its instance, which this program
        // does not make: nothing is offered for it.
        return false;
    }
}

} // namespace

// Accepts a null window, which is treated as not being in layout mode.
uint32_t UpdateClipboardMask(OVWindowModel* window) {
    CommandStateWord() &= ~kClipboardChangedState;
    const bool layout = window && window->GetUserMode() == kLayout;
    sClipboardMask = 0;
    for (const MaskBit& entry : kMaskBits) {
        // With a file drop and a PNG on the clipboard the result is 0x8008000, but 0x8000000 in
        // layout mode.
        if (entry.bit == 0x8000 && layout) continue;
        for (QuadChar type : entry.types)
            if (XScrap::TestScrap(type)) {
                sClipboardMask |= entry.bit;
                break;
            }
    }
    return sClipboardMask;
}

// Reads the stored mask without looking at the clipboard; call UpdateClipboardMask first when a
// current answer matters.
uint32_t GetClipboardMask() {
    return sClipboardMask;
}

bool IsEditCommandEnabled(OVWindowModel* window, uint32_t c) {
    if (!window) return false;
    // Privilege and a running script matter only to menu queries, whereas the paused trigger
    // tested next refuses every caller.
    if (IsMenuContext() && (!HasEditPrivilege(window) || ScriptRuns())) return false;
    if (TriggerAutoPaused()) return false;
    ActiveObjectBase* active = ActiveOf(*window);
    const int32_t k = active ? active->GetKind() : ActiveObjectBase::kNoObject;

    // Insert from Index needs a field being typed into, of the record or a
    // portal row, that takes the insertion.
    if (c == 49246)
        return active && active->HasActiveText() && (active->GetOwner() == 1 || active->GetOwner() == 2) &&
               window->GetUserMode() != Quarn::DataEntryView::kLayoutMode && CanInsertFromIndex(*window);
    // The other insert commands (date, time, user name, from the last record)
    // are not built: they offer nothing.
    if ((c >= 49242 && c <= 49244) || (c >= 49247 && c <= 49248)) return false;

    // In layout mode Clear, Duplicate, Cut, Copy, Paste and Select All work on
    // the layout's objects, as the layout commands' dispatcher judges them,
    // while no text is being typed into.
    if (window->GetUserMode() == Quarn::DataEntryView::kLayoutMode && k == ActiveObjectBase::kNoObject &&
        InList(c, {kClear, 49182, kCut, kCopy, kPaste, kSelectAll})) {
        // A layout-mode window that is not an OVDocWindow has no dispatcher to ask, so the command
        // is refused.
        auto* doc = dynamic_cast<OVDocWindow*>(window);
        return doc && IsLayoutStyleCommandEnabled(*doc, c);
    }

    // External objects skip this block and reach the clipboard rule, whose default case refuses
    // undo and redo.
    if (InList(c, {kUndo, kRedo, kUndoOrRedo}) && k != ActiveObjectBase::kExternalKind) {
        const bool canRedo = GetEffectiveRedoOperation(window) >= 0;
        if (c == kUndo) return HasColumnEdit(active) || CanUndo(*window);
        if (c == kRedo) return canRedo;
        // The combined command needs either direction: with undo at -1 and redo at 3 it is
        // enabled, while plain undo is not unless a column header was edited.
        return CanUndo(*window) || canRedo || HasColumnEdit(active);
    }
    if (IsClipboardCommand(c) || InList(c, {kUndo, kRedo, kUndoOrRedo}))
        return IsClipboardCommandEnabled(*window, c);
    return false;
}

void UpdateEditCommandUI(OVWindowModel* window, CCmdUI* ui) {
    const uint32_t c = ui->m_nID;
    const uint8_t kind = GetFrontWindowKind();
    bool enabled = false;
    if (kind == kDocumentFront) {
        enabled = IsEditCommandEnabled(window, c);
    } else if (kind == kFileWindowFront || kind == kFileWindow20013Front) {
        // Redo on its own is missing from this list and so stays disabled for file windows; an
        // open modeless dialog disables the rest.
        enabled = InList(c, {kClear, 49182, kCopy, kCut, kPaste, kSelectAll, kUndoOrRedo, kUndo}) &&
                  !GetCurrentModelessDialog();
    }
    ui->Enable(enabled);
    // The texts are set for disabled items as well, so they do not go stale.
    if (InList(c, {kUndoOrRedo, kUndo, kRedo})) UpdateUndoRedoText(window, ui);
    if (c == kPaste) {
        constexpr int kPasteText = 1730;
        ui->SetText(XGetResString(329, kPasteText).c_str());
    }
}

DBError CopyRecordOrSelection(OVWindowModel& window, bool textOnly) {
    (void)textOnly; // the record is copied as text either way
    // Every path must reach the matching PopCursor at the end, which is why failures are carried
    // in error and not returned early.
    PushCursor(kWaitCursor);
    DBError error;
    ActiveObjectBase* active = ActiveOf(window);
    const int32_t mode = window.GetUserMode();
    // An entered object takes precedence over the mode. With none entered in layout mode, no
    // branch applies and the default DBError is returned.
    if (EditsItself(active)) {
        error = active->DoCopy();
    } else if (mode == kBrowse || mode == kFind) {
        Quarn::unistring text;
        error = window.GetRecordAsText(text);
        if (!error.IsError()) {
            // Cleared only after the text was fetched, so a failed fetch leaves the clipboard
            // untouched.
            XScrap::ClearScrap();
            XScrap::PutText(text);
        }
    } else if (mode == kPreview) {
        auto* doc = dynamic_cast<DSDocWindow*>(&window);
        IDocPreviewController* preview = doc ? doc->GetActivePreviewController() : nullptr;
        // The order matters: PreviewCanCopy is false for a null preview, which keeps the later
        // calls from using it, and the page is rendered before its picture is copied.
        if (!PreviewCanCopy(window) || !preview->RenderCurrentPage() || !preview->CopyPictureToClipboard()) {
            // Nothing was put, so the clipboard keeps what it held.
            error = DBError(2);
            // Sets the undo side to -1 and passes the redo operation back as it was.
            window.SetUndoState(-1, window.GetRedoOperation());
        }
    }
    ReportError(error);
    PopCursor();
    return error;
}

DBError CutSelection(OVWindowModel& window) {
    PushCursor(kWaitCursor);
    DBError error;
    ActiveObjectBase* active = ActiveOf(window);
    // Unlike copying, cutting has no fallback to the record: without an object that edits itself
    // nothing is cut.
    if (EditsItself(active)) error = active->DoCut();
    ReportError(error);
    PopCursor();
    return error;
}

DBError PasteIntoActiveObject(OVWindowModel& window, bool plain) {
    PushCursor(kWaitCursor);
    DBError error;
    ActiveObjectBase* active = ActiveOf(window);
    if (EditsItself(active)) {
        // The second argument is true only in find mode.
        error = active->DoPaste(plain, window.GetUserMode() == kFind);
    }
    ReportError(error);
    PopCursor();
    return error;
}
