/*
 * Decides whether a command's menu item is enabled, how it is marked and, for some commands, what
 * text it carries. UpdateCommandUI is the way in: it records the front window's kind and the menu
 * context, resolves the command's alias, finds a rule for the number in kRules and hands it a
 * Query. Afterwards it turns the item off if the command is not built or the account lacks the
 * right. IsCommandEnabled sends a test item down the same path, so menus and scripts share one set
 * of rules. The rules read the kind and context recorded at the start, the script runtime, the
 * window's access levels and the callbacks in sQueries, so that recording has to come first.
 */
#include "commands/CommandEnabling.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"

#include "find/ProgramFindState.h"
#include "ovengine/OVSession.h"
#include "ui/dialogs/AppDocuments.h"
#include "ui/dialogs/AppWindowList.h"
#include "commands/BuiltCommands.h"
#include "commands/TextFormatCommands.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "commands/CommandController.h"
#include "commands/CustomMenuManager.h"
#include "commands/EditCommands.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "layout/window/DSActiveObjectBase.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRowSet.h"
#include "files/remote/NetworkSharing.h"
#include "find/FindsMenuCache.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "commands/DeviceGuideCommands.h"
#include "layoutmode/views/DeviceGuides.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "docwindow/controllers/DocViewController.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"

#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"

#include "layout/render/tableview/TableViewCommands.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Just the success of the lookup counts; the address it fills in is dropped.
bool SharingHostSet() {
    Quarn::HostAddress host;
    return GetSharingHost(host);
}

// Set for as long as UpdateCommandUI works on an item. A rule that ends up asking about another
// command finds it set, and the inner call returns at once.
bool sBusy = false;

// These values are compared with GetUserMode() without conversion, so they have to stay equal to
// the window's own mode numbers.
enum UserMode : int32_t { kBrowse = 0, kFind = 1, kLayout = 2, kPreview = 3 };

// Can be null. The three tests below read a null runtime as no script running, paused or
// auto-paused, while rules that call AllowAbort() handle null themselves and treat it as
// permission.
const ScriptRuntime* Runtime() {
    return GetScriptRuntime();
}
bool ScriptRuns() {
    return Runtime() && Runtime()->IsRunning();
}
bool ScriptPaused() {
    return Runtime() && Runtime()->IsPaused();
}
bool TriggerAutoPaused() {
    return Runtime() && Runtime()->IsTriggerAutoPaused();
}
bool HasModalDocWindow() {
    Quarn::OVSession* session = AppSession();
    return session && session->GetLastModalDocWnd();
}
// The kind is the one last recorded through UpdateFrontWindowKind, not one worked out from a
// Query's window. A rule called outside UpdateCommandUI would judge by whatever the previous
// update left.
uint8_t Kind() {
    return GetFrontWindowKind();
}
// The guard most document rules share.
bool DocumentGuard() {
    // The script test bites in menu context alone, so a running script's own queries pass it. The
    // trigger test holds in both contexts.
    return Kind() == kDocumentFront && !IsBlockedByScript() && !TriggerAutoPaused();
}
bool Writable(Quarn::OVWindowModel& window) {
    return !window.GetFileUser().IsReadOnly();
}
// An account of the file's own that the file was opened with (a file opened
// with no account has none to change the password of).
bool IsRealAccount(Quarn::OVWindowModel& window) {
    return window.GetFileUser().GetUserAccountKey().GetValue() != 0;
}

// True when the locked bit is set and the shown bit is clear: flags 0x1000000 give true, 0x1000080
// give false because the area is still on screen. Several rules use it to withhold navigation that
// a locked, hidden status area is meant to take away.
bool IsStatusLockedAndHidden(Quarn::OVWindowModel& window) {
    constexpr uint32_t kStatusAreaFlag = 0x80, kStatusLockedFlag = 0x1000000;
    return window.HasFlag(kStatusLockedFlag) && !window.HasFlag(kStatusAreaFlag);
}

// Answers that come from other parts of the program, installed by SetEnablingQueries. Read them
// through Ask, which copes with an entry that is null.
EnablingQueries sQueries;

// A query that is not installed counts as "no", so a command that depends on it stays disabled
// instead of calling through a null pointer.
bool Ask(bool (*query)()) {
    return query && query();
}
bool Ask(bool (*query)(Quarn::OVWindowModel&), Quarn::OVWindowModel& window) {
    return query && query(window);
}

// Gives null both for a null window and for a window model that is not an OVDocWindow, so callers
// can pass q.window unchecked and test the result once.
OVDocWindow* DocWindow(Quarn::OVWindowModel* window) {
    return dynamic_cast<OVDocWindow*>(window);
}
// A document window answers for itself; any other window model has just its flag bit to go by.
bool IsStatusVisible(Quarn::OVWindowModel& window) {
    OVDocWindow* document = DocWindow(&window);
    return document ? document->IsStatusAreaVisible() : window.HasFlag(OVDocWindow::kStatusAreaFlag);
}
bool IsFormattingBarVisible(Quarn::OVWindowModel& window) {
    OVDocWindow* document = DocWindow(&window);
    return document && document->IsFormattingBarVisible();
}
// 0 stands for no document window. No row of kLayoutTools uses 0, so in that case no layout tool
// gets a mark.
int32_t CurrentLayoutTool(Quarn::OVWindowModel& window) {
    OVDocWindow* document = DocWindow(&window);
    return document ? document->GetCurrentTool() : 0;
}
// Level 3 is the full one. Other rules read the same number with a lower bar, such as > 1 or >= 2,
// so changing the scale means checking those comparisons too.
bool FullLayoutAccess(Quarn::OVWindowModel& window) {
    constexpr int32_t kFullAccess = 3;
    return window.GetLayoutAccess() == kFullAccess;
}
// Tells a missing row set from an empty one: a find without results still has a set here, while
// FoundCount gives 0 for both.
bool HasFoundSet(Quarn::OVWindowModel& window) {
    return window.GetRowSet() != nullptr;
}
uint64_t FoundCount(Quarn::OVWindowModel& window) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    return rows ? rows->GetRowCount() : 0;
}
// An object that the window still holds but that is no longer active is treated as none, which
// spares the callers a second test.
const Quarn::ActiveObjectBase* ActiveObjectOf(Quarn::OVWindowModel& window) {
    const Quarn::ActiveObjectBase* active = window.GetActiveObject();
    return active && active->IsActive() ? active : nullptr;
}
int32_t ActiveKind(Quarn::OVWindowModel& window) {
    const Quarn::ActiveObjectBase* active = ActiveObjectOf(window);
    return active ? active->GetKind() : Quarn::ActiveObjectBase::kNoObject;
}
// False without an active object as well, so a caller needs no separate null test before offering
// a command that changes the contents.
bool ActiveIsWritable(Quarn::OVWindowModel& window) {
    const Quarn::ActiveObjectBase* active = ActiveObjectOf(window);
    return active && !active->IsReadOnly();
}
constexpr int32_t kTextFieldKind = 1;
// Needs an active text field in a document window. Equal ends are a bare caret: 4 to 4 is no
// selection, 4 to 9 is one.
bool HasTextSelection(Quarn::OVWindowModel& window) {
    OVDocWindow* document = DocWindow(&window);
    if (!document || ActiveKind(window) != kTextFieldKind) return false;
    int32_t start = 0, end = 0;
    document->GetSelection(start, end);
    return start != end;
}
/// Layout mode's text to check for Check Selection: a selected text object
/// with text, or the text being typed into.
bool HasLayoutTextSelection(Quarn::OVWindowModel& window) {
    OVDocWindow* document = DocWindow(&window);
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!document || !layout) return false;
    DocViewController* views = document->GetDocViewController();
    ProLayoutViewController* controller = views ? views->GetLayoutViewController() : nullptr;
    // While a text is being edited the answer is yes, without looking at how much text there is or
    // at the objects' selection. The object scan below runs when no editor is open.
    if (controller && controller->GetTextEditor().IsEditing()) return true;
    return std::ranges::any_of(layout->GetObjectStore(), [](const auto& object) {
        return object->IsSelected() && object->GetType() == Quarn::LayoutObject::kTextObject &&
               !object->GetText().empty();
    });
}
bool InList(uint32_t command, std::initializer_list<uint32_t> list) {
    for (uint32_t c : list)
        if (c == command) return true;
    return false;
}

// What every rule receives. The window can be null, so a rule has to test it before using it. The
// command is the number after alias mapping, the same one that ui->m_nID holds by then.
struct Query {
    Quarn::OVWindowModel* window;
    CCmdUI* ui;
    uint32_t command;
};

void UpdatePreferencesUI(const Query& q) {
    // Kinds 1 to 8 qualify, not documents alone. A paused script refuses the command in both
    // contexts, a running one just for the menus.
    const uint8_t kind = Kind();
    q.ui->Enable(kind >= 1 && kind <= 8 && !ScriptPaused() && !(IsMenuContext() && ScriptRuns()));
}

void UpdateModeCommandUI(const Query& q) {
    if (!q.window) {
        q.ui->SetRadio(FALSE);
        q.ui->Enable(FALSE);
        return;
    }
    const int32_t mode = q.window->GetUserMode();
    struct ModeOf {
        uint32_t command;
        int32_t mode;
    };
    constexpr ModeOf kModes[] = {
        {49155, kBrowse}, {49156, kLayout}, {49157, kPreview}, {49158, kFind}, {49326, kBrowse}};
    // The mark follows the window's mode whether or not the command ends up enabled. 49155 and
    // 49326 both stand for browse mode, so in that mode each is marked when its own item is
    // updated.
    for (const ModeOf& m : kModes)
        if (m.command == q.command) q.ui->SetRadio(m.mode == mode);
    // Layout Mode is offered as its shortcut enters the mode: never for a
    // card or a dialog window.
    constexpr uint32_t kLayoutModeCommand = 49156;
    const bool refused =
        q.command == kLayoutModeCommand && (q.window->IsCardWindow() || q.window->IsDialogWindow());
    q.ui->Enable(!refused && IsDocumentCommandAllowed(q.window));
}

void UpdateRulerUnitsUI(const Query& q) {
    q.ui->Enable(q.window != nullptr);
    if (!q.window) return;
    constexpr int32_t kUnits[] = {1, 0, 2}; // 49179 centimetres, 49180 inches, 49181 points
    // The index is the distance from 49179: 49180 gives 1, which is unit 0. The row in kRules lets
    // through 49179 to 49181, so it stays within 0 to 2; widening that row without extending
    // kUnits would read past the table.
    q.ui->SetRadio(q.window->GetRulerUnits() == kUnits[q.command - 49179]);
}

void UpdateRecordNavigationUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    // A locked and hidden status area takes record navigation away with it, but a card window is
    // exempt from that condition.
    if (!w || !DocumentGuard() || (IsStatusLockedAndHidden(*w) && !w->IsCardWindow()))
        return q.ui->Enable(FALSE);
    const Quarn::DBRowSet* rows = w->GetRowSet();
    const uint64_t n = rows ? rows->GetRowCount() : 0;
    // The tests below treat this position as counting from 1, with 0 standing for no cursor.
    const uint64_t p = w->GetCursor() ? w->GetCursor()->GetRowOffset() : 0;
    const int32_t mode = w->GetUserMode();
    struct Nav {
        uint32_t command;
        int kind; // 0 next, 1 previous, 2 go to
        bool browseOrPreview, find, layout;
    };
    // Three triples of commands, one for browse and preview, one for find and one for layout mode.
    // Each has a next, a previous and a go-to number, and a number is refused outside its own
    // modes even when the position would allow the move.
    constexpr Nav kNav[] = {
        {49249, 0, true, false, false}, {49250, 1, true, false, false}, {49296, 2, true, false, false},
        {50225, 0, false, true, false}, {50226, 1, false, true, false}, {50227, 2, false, true, false},
        {51283, 0, false, false, true}, {51284, 1, false, false, true}, {51285, 2, false, false, true},
    };
    for (const Nav& nav : kNav) {
        if (nav.command != q.command) continue;
        const bool modeOk = (nav.browseOrPreview && (mode == kBrowse || mode == kPreview)) ||
                            (nav.find && mode == kFind) || (nav.layout && mode == kLayout);
        // With n = 5, position 5 refuses next and allows previous, and position 1 does the
        // reverse. Go to needs at least one row. With n = 0 and p = 0 all three are refused.
        const bool positionOk = nav.kind == 0 ? p < n : (nav.kind == 1 ? p >= 2 : n > 0);
        q.ui->Enable(modeOk && positionOk);
    }
}

void UpdateZoomUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    constexpr uint32_t kZoomLockedFlag = 0x8000000, kZoomStyle = 0x80000;
    bool enabled =
        w && DocumentGuard() && !InKioskMode() && !w->HasFlag(kZoomLockedFlag) && w->HasStyle(kZoomStyle);
    // 49254 stops at a scale of 4.0 and the other command, 49255, at 0.25, so at exactly 4.0 the
    // first is off and the second still on. The scale is read after the first test has passed,
    // because w may be null before that.
    if (enabled) enabled = q.command == 49254 ? w->GetScaleFactor() < 4.0 : w->GetScaleFactor() > 0.25;
    q.ui->Enable(enabled);
}

void Enabled(const Query& q) {
    q.ui->Enable(TRUE);
}
void Disabled(const Query& q) {
    q.ui->Enable(FALSE);
}
// Leaves the item exactly as the caller set it up, the same result as a number without a row. The
// closing test in UpdateCommandUI can still disable the command.
void KeepsItsState(const Query&) {}

void UpdateSendMailUI(const Query& q) {
    q.ui->Enable(q.window && DocumentGuard() && !IsBlockedByScript());
}

// The ruler units go round on a window's rulers.
void UpdateRulerUnitsCycleUI(const Query& q) {
    q.ui->Enable(q.window != nullptr);
}

void UpdateHelpScriptUI(const Query& q) {
    (void)q.command;
    // The solution's own Help script is offered only once the solution names one.
    q.ui->Enable(FALSE);
}

void Update49365(const Query& q) {
    q.ui->Enable(!IsBlockedByScript() && !ScriptPaused() && !HasModalDocWindow());
}

// Hands the decision to the window's own IsCommandEnabled once the document guard has passed. The
// menu context goes along, so a menu and a script can get different answers for the same command.
bool EngineAllows(const Query& q) {
    return q.window && DocumentGuard() && q.window->IsCommandEnabled(q.command, IsMenuContext());
}

bool SessionHasOpenFile() {
    Quarn::OVSession* session = AppSession();
    return session && session->GetFileUserList().AtomicCountOfItems() > 0;
}

// Works in stages: groups with conditions of their own return early, and the remaining commands
// must pass a shared base test before the switch. A number that kRules sends here but that no
// stage names, such as 49222 or 49363, ends in the default case and is disabled.
void UpdateFileCommandUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const uint8_t kind = Kind();
    const uint32_t c = q.command;
    if (InList(c, {49160, 49169, 49299, 49309, 50282, 50285, 57607})) return q.ui->Enable(EngineAllows(q));
    if (c == 49171 || c == 57602) {
        constexpr uint32_t kClosableStyle = 0x10000;
        const ScriptRuntime* runtime = Runtime();
        bool enabled = kind != kNoDocumentFront && !IsBlockedByScript();
        // Any other kind of front window passes with the test above. A document in front must also
        // carry the closable style, must not be auto-paused by a trigger, and needs a runtime that
        // allows aborting or no runtime at all.
        if (enabled && kind == kDocumentFront)
            enabled = !TriggerAutoPaused() && (!runtime || runtime->AllowAbort()) && w &&
                      w->HasStyle(kClosableStyle);
        return q.ui->Enable(enabled);
    }
    // These four ask nothing of the window, so they can be enabled with no document open.
    if (InList(c, {49223, 49228, 50410, 57601}))
        return q.ui->Enable(!ScriptPaused() && !IsBlockedByScript() && !HasModalDocWindow());
    // Counts the session's open files instead of looking at the front window, so a file open
    // without a window in front is enough.
    if (c == 49271) return q.ui->Enable(SessionHasOpenFile() && !IsBlockedByScript() && !ScriptPaused());
    if (c == 57606) {
        const bool kindOk =
            kind == kDocumentFront || kind == kFileWindowFront || kind == kFileWindow20014Front;
        // HasMenuAccess is false for a null window, which makes a window a requirement here. The
        // trigger test matters just while a document is in front; the two file window kinds skip
        // it.
        return q.ui->Enable(HasMenuAccess(w) && kindOk && !IsBlockedByScript() &&
                            !(kind == kDocumentFront && TriggerAutoPaused()));
    }
    // There is no test for a running script here: while a script runs, AllowAbort() alone decides
    // whether it holds this command back. A modal document window refuses it in any case.
    if (c == 57665) return q.ui->Enable((!Runtime() || Runtime()->AllowAbort()) && !HasModalDocWindow());
    // The row in kRules reaches to 49364, but this range stops at 49362; 49363 and 49364 fall
    // through to the default case.
    if (c >= 49332 && c <= 49362)
        return q.ui->Enable(!HasModalDocWindow() && !ScriptPaused() && !IsBlockedByScript());

    // Past this test w is known to be set, which is what lets the cases below dereference it. A
    // command that must work without a window has to be answered above this point.
    const bool base = w && HasMenuAccess(w) && !ScriptPaused() && !IsBlockedByScript() &&
                      (kind == kDocumentFront || kind == kFileWindowFront || kind == kFileWindow20013Front ||
                       kind == kFileWindow20014Front);
    if (!base) return q.ui->Enable(FALSE);
    switch (c) {
    case 49154:
    case 49161:
    case 49230:
    case 49409:
        return q.ui->Enable(Writable(*w));
    case 49229:
    case 49413:
        // Sharing puts a local file on the host this computer shares through.
        return q.ui->Enable(w->GetFileUser().IsLocal() && IsNetworkSharingEnabled() && SharingHostSet());
    case 49291:
        // Who shares a hosted file is its owner's to say.
        return q.ui->Enable(MaySetHostedSharing(w->GetFileUser()));
    case 49224:
        // A script or menu can reach this for a hosted file too, so being local is tested along
        // with the export privilege; either one missing disables the command.
        return q.ui->Enable(w->GetFileUser().IsLocal() &&
                            w->GetFileUser().HasAccess(Quarn::DBPrivileges::kExportPrivilege));
    case 50152:
        return q.ui->Enable(w->GetFileUser().HasAccess(Quarn::DBPrivileges::kPrintPrivilege) &&
                            IsRealAccount(*w));
    default:
        return q.ui->Enable(FALSE);
    }
}

void UpdateRecordCommandUI(const Query& q) {
    q.ui->Enable(EngineAllows(q));
    // The distance from 50197 is the view style: 50198 is marked when GetViewStyle() is 1. The
    // mark is set even if the engine has just refused the command.
    if (q.window && q.command >= 50197 && q.command <= 50199)
        q.ui->SetRadio(q.window->GetViewStyle() == int32_t(q.command - 50197));
    constexpr uint32_t kDeleteAllCommand = 50159;
    // The title depends on the found set, so it is worked out afresh each time the item is
    // updated.
    if (q.window && q.command == kDeleteAllCommand) {
        const Quarn::unistring text = UpdateDeleteAllText(*q.window);
        q.ui->SetText(text.c_str());
    }
}

void UpdateImportExportUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || !DocumentGuard() || !HasEditPrivilege(w)) return q.ui->Enable(FALSE);
    const bool notFind = w->GetUserMode() != kFind;
    const uint32_t c = q.command;
    constexpr int32_t kContainer = 2, kInteractiveContainer = 12;
    // Both values are read up front. Without an active object the kind is kNoObject and writable
    // is false, so the insert cases below refuse on their own.
    const int32_t active = ActiveKind(*w);
    const bool writable = ActiveIsWritable(*w);
    // These two read data out: they need a found set and the export privilege, but not a writable
    // file.
    if (c == 50167 || c == 50281)
        return q.ui->Enable(notFind && !ScriptPaused() && HasMenuAccess(w) && HasFoundSet(*w) &&
                            w->GetFileUser().HasAccess(Quarn::DBPrivileges::kExportPrivilege));
    // These bring data in, so they ask for data access level 3. A read-only file refuses them in
    // the menus, while a script's query is not refused on that ground.
    if (c == 50170 || c == 50286 || (c >= 50218 && c <= 50220))
        return q.ui->Enable(notFind && !ScriptPaused() && HasMenuAccess(w) && w->GetLayoutDataAccess() == 3 &&
                            !(IsMenuContext() && !Writable(*w)));
    switch (c) {
    case 50216:
        return q.ui->Enable((active == kContainer || active == kInteractiveContainer) && writable);
    case 50217:
        // Any active object will do here, read-only or not, unlike the container cases around it.
        return q.ui->Enable(active != Quarn::ActiveObjectBase::kNoObject);
    case 50257:
        // Placing a chosen file on the layout as a picture object is not built,
        // so layout mode never offers the insert its handler would refuse.
        if (w->GetUserMode() == kLayout) return q.ui->Enable(FALSE);
        return q.ui->Enable(active == kContainer && writable);
    case 50301:
        return q.ui->Enable(active == kInteractiveContainer && writable);
    case 50302:
        // Besides a writable interactive container this needs the hasPDFReader query to say yes;
        // with no such query installed the command stays off.
        return q.ui->Enable(active == kInteractiveContainer && writable && Ask(sQueries.hasPDFReader));
    default:
        return q.ui->Enable(FALSE);
    }
}

void UpdateRulerFormatsUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    // Browse is a neutral filler for a missing window; `enabled` starts with the test of w, so the
    // filler cannot switch anything on.
    const int32_t mode = w ? w->GetUserMode() : kBrowse;
    bool enabled = w && DocumentGuard() && HasEditPrivilege(w) && mode != kLayout && mode != kPreview &&
                   w->GetLayoutAccess() > 1;
    const Quarn::OVLayout* layout = w ? w->GetLayout() : nullptr;
    // The two commands keep their marks in different places: 50200 reads a flag of the layout,
    // 50201 a flag of the window. Both marks are cleared when there is nothing to read.
    if (q.command == 50200) {
        constexpr uint64_t kRulerFormatsFlag = 4096;
        q.ui->SetCheck(layout && layout->HasLayoutFlag(kRulerFormatsFlag) ? 1 : 0);
    } else {
        constexpr uint32_t kForeignFormatsFlag = 0x40000;
        // `enabled` has to stay first: it implies that w is set, and the short circuit keeps *w
        // from being evaluated for a null window.
        enabled = enabled && Ask(sQueries.hasForeignFormats, *w) && !w->IsCardWindow();
        q.ui->SetCheck(w && w->HasFlag(kForeignFormatsFlag) ? 1 : 0);
    }
    q.ui->Enable(enabled);
}

void UpdatePerWindowCommandUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || !DocumentGuard()) {
        // Without a usable document 49173 also loses its mark. The other commands are disabled
        // with their marks left alone.
        if (q.command == 49173) q.ui->SetCheck(0);
        return q.ui->Enable(FALSE);
    }
    constexpr uint32_t kPrintableStyle = 512, kNoFormattingBarFlag = 0x40000000;
    switch (q.command) {
    case 49173:
        q.ui->SetCheck(IsStatusVisible(*w) ? 1 : 0);
        // A locked status area refuses the menu item but not a script, which may still show or
        // hide it. The mark above is set either way.
        return q.ui->Enable(!w->IsCardWindow() &&
                            !(IsMenuContext() && w->HasFlag(OVDocWindow::kStatusLockedFlag)));
    case 49174:
        return q.ui->Enable(w->HasStyle(kPrintableStyle));
    case 49322:
        // Stricter than 49173: the lock counts for scripts as well, and the area has to be on
        // screen.
        return q.ui->Enable(IsStatusVisible(*w) && !w->HasFlag(OVDocWindow::kStatusLockedFlag) &&
                            !ScriptPaused());
    case 50166:
        return q.ui->Enable(w->GetUserMode() == kFind && !(IsMenuContext() && IsStatusLockedAndHidden(*w)));
    case 50204:
        q.ui->SetCheck(IsFormattingBarVisible(*w) ? 1 : 0);
        // The formatting bar's command in browse mode, refused for card windows and for windows
        // flagged as having no such bar. 51228 below shows the same mark without these conditions.
        return q.ui->Enable(w->GetUserMode() == kBrowse && !w->IsCardWindow() &&
                            !w->HasFlag(kNoFormattingBarFlag));
    case 51228:
        q.ui->SetCheck(IsFormattingBarVisible(*w) ? 1 : 0);
        return q.ui->Enable(TRUE);
    default:
        // Other numbers routed here, such as 49159 and 49323, need nothing beyond the document
        // guard at the top.
        return q.ui->Enable(TRUE);
    }
}

void UpdateFindInStatusUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    q.ui->Enable(w && IsStatusVisible(*w) && w->GetUserMode() == kFind);
}

// The spelling family; 49166 (user dictionaries) and 49167 (options) ask less
// than the commands that check text.
void UpdateSpellingUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    // These conditions hold for the whole family, the dictionary and options commands included. A
    // found set is demanded even in layout mode, where the later record count is waived.
    if (!w || Kind() != kDocumentFront || !HasEditPrivilege(w) || IsBlockedByScript() ||
        TriggerAutoPaused() || !HasFoundSet(*w))
        return q.ui->Enable(FALSE);
    if (q.command == 49167) return q.ui->Enable(Writable(*w));
    if (q.command == 49166)
        return q.ui->Enable(Ask(sQueries.hasMainDictionary, *w) && Ask(sQueries.hasUserDictionary, *w));
    const int32_t mode = w->GetUserMode();
    // In layout mode Check Record, over the layout's text objects, Check
    // Selection, over the selected ones, and Correct Word, over the word
    // last typed into one of them.
    if (mode == kLayout && q.command > 49164) return q.ui->Enable(FALSE);
    // Browse mode needs data access of at least 2; layout mode needs full layout access and a
    // writable file. Find and preview satisfy neither side, so checking text is refused there.
    const bool accessOk = (mode == kBrowse && w->GetLayoutDataAccess() >= 2) ||
                          (mode == kLayout && FullLayoutAccess(*w) && Writable(*w));
    if (!accessOk || !Ask(sQueries.hasMainDictionary, *w)) return q.ui->Enable(FALSE);
    switch (q.command) {
    case 49162:
        return q.ui->Enable(Ask(sQueries.isCorrectWordAvailable, *w));
    case 49163:
        // Browse mode looks for selected characters in the active field, layout mode for selected
        // text objects or a text being edited.
        return q.ui->Enable(mode == kLayout ? HasLayoutTextSelection(*w) : HasTextSelection(*w));
    case 49164:
        // Layout mode checks the layout's own texts, so an empty found set does not matter; in
        // browse mode there must be a record to check.
        return q.ui->Enable(!ScriptPaused() && (mode == kLayout || FoundCount(*w) > 0));
    default: // 49165
        return q.ui->Enable(mode == kBrowse && HasMenuAccess(w) && !ScriptPaused() && FoundCount(*w) > 0 &&
                            !(IsMenuContext() && IsStatusLockedAndHidden(*w)));
    }
}

void UpdateFindReplaceUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || !HasMenuAccess(w) || IsBlockedByScript()) return q.ui->Enable(FALSE);
    const int32_t mode = w->GetUserMode();
    // 49278 and 49279 work from the selected text, so the mode and access tests below are not
    // applied to them.
    if (q.command >= 49278) return q.ui->Enable(HasTextSelection(*w));
    const bool layoutMode = mode == kLayout;
    // 49273 is judged before the saved text is asked about, so it can be enabled when nothing has
    // been searched for yet. Preview mode refuses it, as neither branch accepts that mode.
    if (q.command == 49273)
        return q.ui->Enable(layoutMode ? w->GetLayoutAccess() > 1
                                       : (mode == kBrowse || mode == kFind) && w->GetLayoutDataAccess() > 1);
    // The commands left, 49274 to 49277, repeat a search and therefore need saved find text. In
    // layout mode they ask for a writable file in place of an access level.
    const bool accessOk =
        layoutMode ? Writable(*w) : (mode == kBrowse || mode == kFind) && w->GetLayoutDataAccess() > 1;
    q.ui->Enable(Ask(sQueries.hasSavedFindText) && accessOk);
}

void EnabledUnlessBlocked(const Query& q) {
    q.ui->Enable(!IsBlockedByScript());
}

void UpdateScriptDebugUI(const Query& q) {
    const ScriptRuntime* runtime = Runtime();
    constexpr int kStepInto = 1995, kStepIntoRunning = 1996, kTriggersOff = 1997, kTriggersOn = 1998;
    // 49261 to 49265 are disabled here, yet 49264 still gets its text, which changes with whether
    // a script is running.
    if (q.command <= 49265) {
        q.ui->Enable(FALSE);
        if (q.command == 49264) {
            const Quarn::unistring text = XGetResString(329, ScriptRuns() ? kStepIntoRunning : kStepInto);
            q.ui->SetText(text.c_str());
        }
        return;
    }
    if (q.command == 49308) {
        // One answer serves as both mark and enabled state, so this item is either checked and
        // available or unchecked and off.
        const bool on = Ask(sQueries.pausesOnError);
        q.ui->SetCheck(on ? 1 : 0);
        return q.ui->Enable(on);
    }
    if (q.command == 49318) {
        // A missing runtime counts as triggers off: the item shows the kTriggersOff text and is
        // disabled.
        const bool allow = runtime && runtime->AreUserTriggersEnabled();
        const Quarn::unistring text = XGetResString(329, allow ? kTriggersOn : kTriggersOff);
        q.ui->SetText(text.c_str());
        return q.ui->Enable(allow);
    }
    // 49266-49269 follow the script runtime's own updates.
}

// Decided: the flag is the runtime's frozen-window state, the one flag of the
// runtime a user sees from the menus.
void UpdateFreezeWindowUI(const Query& q) {
    q.ui->Enable(TRUE);
    q.ui->SetCheck(Runtime() && Runtime()->IsWindowFrozen() ? 1 : 0);
}

void UpdateUserDictionaryUI(const Query& q) {
    q.ui->Enable(Ask(sQueries.isUserDictionaryWritable));
}

bool CanChangeLayoutView(Quarn::OVWindowModel* w);

// The guide menu acts on the guide pressed last in the window's layout.
void UpdateGuideUI(const Query& q) {
    auto* document = dynamic_cast<OVDocWindow*>(q.window);
    SelectionViewManager* selection = document ? document->GetSelectionViewManager() : nullptr;
    if (!selection || !CanChangeLayoutView(q.window)) return q.ui->Enable(FALSE);
    GuideViewManager& guides = selection->GetGuideViewManager();
    // A negative index means that no guide is current, which disables the item. The check is
    // refreshed regardless, so it does not keep the state of an earlier guide.
    q.ui->Enable(guides.GetCurrentIndex() >= 0);
    q.ui->SetCheck(guides.IsGuideCommandChecked(q.command) ? 1 : 0);
}

// The device guide menu: its items are checked by the preference; the
// custom size's item only while there is one.
void UpdateDeviceGuideUI(const Query& q) {
    // Returns before the mark is touched, so a custom size that has gone away is neither offered
    // nor asked about.
    if (q.command == kCustomDeviceGuideCommand && !HasCustomDeviceGuideSize()) return q.ui->Enable(FALSE);
    q.ui->Enable(q.window && q.window->GetUserMode() == kLayout);
    // Custom Size... asks for a size: it is never checked.
    if (q.command != kCustomDeviceSizeCommand) q.ui->SetCheck(IsDeviceGuideChecked(q.command) ? 1 : 0);
}

// The active object's own commands, as it offers them.
void ActiveObjectCommandRule(const Query& q) {
    auto* active = q.window ? dynamic_cast<DSActiveObjectBase*>(q.window->GetActiveObject()) : nullptr;
    // UpdateCommand runs last, after the guard and the activity test, so an inactive object is not
    // asked. An active object that is not a DSActiveObjectBase fails the cast and disables the
    // command.
    q.ui->Enable(DocumentGuard() && active && active->IsActive() && active->UpdateCommand(q.command));
}

void EditCommandRule(const Query& q) {
    // The number is not passed along; the callee can find it in ui->m_nID, which UpdateCommandUI
    // has already overwritten with the mapped command.
    UpdateEditCommandUI(q.window, q.ui);
}

// Table view's commands: the precondition they share, then table view's own rules.
void UpdateTableViewUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const uint32_t c = q.command;
    const bool blocked = !w || !DocumentGuard();
    // `blocked` covers a null window and comes first, so the calls on w after it are reached with
    // a window in hand.
    if (blocked || w->GetLayoutAccess() == 1 || ScriptPaused() || !HasMenuAccess(w) || !HasFoundSet(*w)) {
        if (blocked && c >= 51252 && c <= 51255) q.ui->SetRadio(FALSE);
        return q.ui->Enable(FALSE);
    }
    if (IsTableViewCommand(c)) {
        OVDocWindow* document = DocWindow(w);
        if (!document) return q.ui->Enable(FALSE);
        return UpdateTableViewCommandState(*document, *q.ui);
    }
    // Compares the high byte, so the whole block 0x8900 to 0x89FF is caught: 0x8912 & 0xFF00 is
    // 0x8900. With no active object `container` is false and the command depends on mode and
    // record count alone.
    if ((c & 0xFF00) == 0x8900) {
        // Records are never ordered by a container's contents.
        const Quarn::ActiveObjectBase* active = ActiveObjectOf(*w);
        const bool container = active && active->GetFieldDataType() == Quarn::DBField::kDataContainer;
        return q.ui->Enable(w->GetUserMode() != kFind && FoundCount(*w) > 0 && !container);
    }
    // Whatever else is routed here needs just the shared precondition.
    q.ui->Enable(TRUE);
}

// The shared gate for changing how a layout is shown: edit privilege, layout mode, full layout
// access and a writable file. It accepts null and returns false for it, so callers may use the
// window once it has returned true.
bool CanChangeLayoutView(Quarn::OVWindowModel* w) {
    const uint8_t kind = Kind();
    const bool kindOk = kind == kDocumentFront || kind == kFileWindowFront || kind == kFileWindow20013Front ||
                        kind == kFileWindow20014Front;
    return w && HasEditPrivilege(w) && w->GetUserMode() == kLayout && kindOk && FullLayoutAccess(*w) &&
           Writable(*w) && !IsBlockedByScript();
}

// Ties a command to one flag bit and to the set of flags that holds it. `checkedWhenClear` marks
// bits that switch something off: there the item is checked while the bit is 0.
struct ViewOption {
    uint32_t command;
    enum Source : uint8_t { kWindowFlag, kGridFlag, kGuideFlag } source;
    uint32_t bits;
    bool checkedWhenClear;
};
constexpr ViewOption kViewOptions[] = {
    {51153, ViewOption::kGridFlag, 2, false},           {51197, ViewOption::kGridFlag, 1, false},
    {51203, ViewOption::kGuideFlag, 1, false},          {51368, ViewOption::kGuideFlag, 2, false},
    {51369, ViewOption::kGuideFlag, 4, false},          {51370, ViewOption::kGuideFlag, 8, false},
    {51192, ViewOption::kWindowFlag, 2048, false},      {51193, ViewOption::kWindowFlag, 512, false},
    {51194, ViewOption::kWindowFlag, 16, false},        {51195, ViewOption::kWindowFlag, 256, false},
    {51196, ViewOption::kWindowFlag, 8192, false},      {51198, ViewOption::kWindowFlag, 64, false},
    {51200, ViewOption::kWindowFlag, 4096, false},      {51201, ViewOption::kWindowFlag, 1024, false},
    {51302, ViewOption::kWindowFlag, 0x80000000, true}, {51304, ViewOption::kWindowFlag, 0x800000, true},
    {51305, ViewOption::kWindowFlag, 0x4000, false},    {51321, ViewOption::kWindowFlag, 0x8000, true},
    {51325, ViewOption::kWindowFlag, 0x10000000, true}, {51326, ViewOption::kWindowFlag, 0x20000000, true},
    {51411, ViewOption::kWindowFlag, 4, false},         {51433, ViewOption::kWindowFlag, 0x1000000, false},
};

void UpdateLayoutViewOptionsUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!CanChangeLayoutView(w)) return q.ui->Enable(FALSE);
    bool enabled = true;
    if (q.command == 51195) {
        const Quarn::OVLayout* layout = w->GetLayout();
        // A top or bottom navigation part on the layout rules this option out; a negative result
        // from FindPart means the part is absent. Without a layout there is nothing to conflict,
        // so the option stays available.
        enabled = !layout || (layout->GetPartList().FindPart(Quarn::LayoutPart::kTopNavPart) < 0 &&
                              layout->GetPartList().FindPart(Quarn::LayoutPart::kBottomNavPart) < 0);
    }
    q.ui->Enable(enabled);
    // The starting value is for a number missing from the table, which would read window flag 1.
    // The numbers kRules sends here each have an entry, so a new command needs both a row there
    // and an entry in kViewOptions.
    ViewOption option{q.command, ViewOption::kWindowFlag, 1, false};
    for (const ViewOption& o : kViewOptions)
        if (o.command == q.command) option = o;
    bool set = false;
    switch (option.source) {
    case ViewOption::kGridFlag:
        set = w->HasGridFlag(option.bits);
        break;
    case ViewOption::kGuideFlag:
        set = w->HasGuideFlag(option.bits);
        break;
    case ViewOption::kWindowFlag:
        set = w->HasFlag(option.bits);
        break;
    }
    // Works as an exclusive or: for 51302, bit clear gives set = false against checkedWhenClear =
    // true, so the item is checked; with the bit set the two are equal and the check goes away.
    q.ui->SetCheck(set != option.checkedWhenClear ? 1 : 0);
}

void UpdateLayoutCommandUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const uint32_t c = q.command;
    // 51324 is the one command here that does not need layout mode; the others are refused outside
    // it.
    if (!w || Kind() != kDocumentFront || IsBlockedByScript() || (c != 51324 && w->GetUserMode() != kLayout))
        return q.ui->Enable(FALSE);
    const bool writable = Writable(*w);
    const bool manages = w->GetFileUser().HasAccess(Quarn::DBPrivileges::kManageLayoutsPrivilege);
    switch (c) {
    case 51161:
    case 51324:
    case 51500:
        return q.ui->Enable(writable && manages && !w->IsDialogWindow() && !w->IsCardWindow());
    case 51162:
        // Needs at least two layouts in the file's catalog as well as write access.
        return q.ui->Enable(writable && FullLayoutAccess(*w) &&
                            w->GetFileUser().GetLayoutCatalog().GetLayoutKeys().size() >= 2);
    case 51163:
        // Level 2 is enough for this one, but the manage layouts privilege is needed too; the
        // default case asks for full access and no privilege.
        return q.ui->Enable(writable && w->GetLayoutAccess() >= 2 && manages);
    case 51174:
    case 51175: {
        // Save and revert act on changes this window made to its layout.
        const auto* doc = dynamic_cast<const OVDocWindow*>(w);
        const Quarn::OVLayout* layout = doc ? doc->GetLayout() : nullptr;
        return q.ui->Enable(layout && layout->IsOpen() && layout->IsDirty());
    }
    case 51430:
        // No test for a writable file, unlike the other cases that ask for full access.
        return q.ui->Enable(FullLayoutAccess(*w));
    default: // 51164, 51165, 51188, 51250 (the part tool), 51403
        // 51269, 51270 and 51501 to 51508 arrive here as well, through their rows in kRules.
        return q.ui->Enable(writable && FullLayoutAccess(*w));
    }
}

// The pairs are listed because the two numberings do not run in step: 51249 is tool 10, while
// 51312 is 9 and 51348 is 8.
struct ToolOf {
    uint32_t command;
    int32_t tool;
};
constexpr ToolOf kLayoutTools[] = {{51240, 1}, {51241, 2}, {51242, 3},  {51243, 4}, {51246, 5},
                                   {51247, 6}, {51248, 7}, {51249, 10}, {51312, 9}, {51348, 8}};

void UpdateLayoutToolUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || Kind() != kDocumentFront || w->GetUserMode() != kLayout || IsBlockedByScript())
        return q.ui->Enable(FALSE);
    q.ui->Enable(TRUE);
    // The tool in use is checked; while it stays chosen after use, in the locked style.
    OVDocWindow* document = DocWindow(w);
    const int chosen = document && document->GetOperations().IsToolLocked() ? 2 : 1;
    // With tool 10 in use and locked, 51249 gets state 2 and the other tool commands 0; unlocked,
    // it gets 1.
    for (const ToolOf& t : kLayoutTools)
        if (t.command == q.command) q.ui->SetCheck(CurrentLayoutTool(*w) == t.tool ? chosen : 0);
}

void UpdateRememberedPartUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    constexpr uint16_t kNoPart = 0xFFFF;
    // GetRememberedLayoutPart returns 0xFFFF both for a window that is not a document window and
    // for a selected index of -1, so one comparison covers both.
    q.ui->Enable(w && w->GetUserMode() == kLayout && GetRememberedLayoutPart(*w) != kNoPart);
}

void UpdateFormatPainterUI(const Query& q) {
    const uint8_t kind = Kind();
    Quarn::OVWindowModel* w = q.window;
    // Returning here leaves the mark untouched; it is refreshed just for kinds 1 to 3 with a
    // window.
    if (kind < 1 || kind > 3 || !w) return q.ui->Enable(FALSE);
    q.ui->SetCheck(CurrentLayoutTool(*w) == OVDocWindow::kFormatPainterTool ? 1 : 0);
    q.ui->Enable(Writable(*w) && w->GetLayoutAccess() > 2);
}

void UpdateInspectorUI(const Query& q) {
    const bool visible = Ask(sQueries.isInspectorVisible);
    // 51330 acts on an inspector that is already showing, so it is off while none is visible.
    // 51329 and 51402 stay enabled and report their state through the check.
    if (q.command == 51330) return q.ui->Enable(visible);
    q.ui->Enable(TRUE);
    q.ui->SetCheck((q.command == 51329 ? visible : Ask(sQueries.isInspectorSecondPanel)) ? 1 : 0);
}

// Decided: these two act on the text being edited in a field, so they are
// enabled for an editable active text field alone; checked by bit 0 (51209)
// and bit 1 (51210) of the window's flags, never while flag 0x10000000 is set.
void UpdateArrangeUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const bool enabled = CanEditActiveText(w);
    q.ui->Enable(enabled);
    if (!w) return q.ui->SetCheck(0);
    const uint32_t bit = q.command == 51209 ? 0x1 : 0x2;
    q.ui->SetCheck(!w->HasFlag(0x10000000) && w->HasFlag(bit) ? 1 : 0);
}

// Layout mode's Arrange and style commands, as their dispatcher judges them.
void UpdateLayoutArrangeUI(const Query& q) {
    auto* w = dynamic_cast<OVDocWindow*>(q.window);
    // The window test leads the chain, so *w is formed just for a real document window; the
    // dispatcher is asked last.
    q.ui->Enable(w && Kind() == kDocumentFront && !IsBlockedByScript() &&
                 IsLayoutArrangeCommandEnabled(*w, q.command));
}

// Insert > Symbol... types into the text being edited in layout mode.
void UpdateLayoutSymbolUI(const Query& q) {
    const auto* w = dynamic_cast<const OVDocWindow*>(q.window);
    q.ui->Enable(w && Kind() == kDocumentFront && !IsBlockedByScript() && w->GetUserMode() == kLayout &&
                 w->IsEditingLayoutText());
}

void UpdateLayoutStyleUI(const Query& q) {
    auto* w = dynamic_cast<OVDocWindow*>(q.window);
    q.ui->Enable(w && Kind() == kDocumentFront && IsLayoutStyleCommandEnabled(*w, q.command));
}

// The file's menu sets, then the program's own menus: the window's set is marked.
void UpdateMenuSetUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const bool layout = w && w->GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    q.ui->Enable(w && Kind() == kDocumentFront && !layout && !IsBlockedByScript());
    if (!w) return;
    CustomMenuManager& menus = CustomMenuManager::Instance();
    // Layout mode is treated as showing the standard set whatever set the window has been given,
    // so there the standard item carries the check.
    const Quarn::KTSerialKey<9> shown = layout ? Quarn::KTSerialKey<9>(Quarn::KStandardMenuSet) : menus.GetWindowMenuSetKey(*w);
    // The low byte is the position in the menu: 0x8A03 is item 3.
    const int index = static_cast<int>(q.command & 0xFF);
    Quarn::KTSerialKey<9> key;
    const bool isSet = menus.MenuSetKeyFromIndex(w, index, key);
    // The item right after the file's own sets stands for the standard menus. In a file with two
    // sets, 0x8A02 has index 2, finds no set, equals the count and so is the standard item; higher
    // numbers match neither and stay unchecked.
    const bool standardItem = !isSet && static_cast<uint32_t>(index) == menus.GetMenuSetCount(*w);
    q.ui->SetCheck((isSet && key == shown) || (standardItem && shown == Quarn::KStandardMenuSet) ? 1 : 0);
}

void UpdateCustomMenuItemUI(const Query& q) {
    // The numbers belong to the custom bar in force; without one they stand for nothing.
    q.ui->Enable(CustomMenuManager::Instance().HasCustomMenuBar() && Kind() == kDocumentFront &&
                 HasMenuAccess(q.window) && !TriggerAutoPaused() && !IsBlockedByScript());
}

void UpdateWindowMenuUI(const Query& q) {
    UpdateWindowCommandUI(q.window, q.ui);
}

void UpdateScriptsMenuUI(const Query& q) {
    const uint8_t kind = Kind();
    q.ui->Enable(!IsBlockedByScript() && !TriggerAutoPaused() &&
                 (kind == kDocumentFront || kind == kFileWindowFront || kind == kFileWindow20014Front) &&
                 q.window && !HasModalDocWindow());
}

void UpdateEntryBlockUI(const Query& q) {
    q.ui->Enable(Kind() == kDocumentFront && q.window && !TriggerAutoPaused() && !IsBlockedByScript());
}

void UpdateLayoutsBlockUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    // The same rule as for record navigation: a locked, hidden status area withholds the layouts,
    // except in a card window.
    q.ui->Enable(Kind() == kDocumentFront && w && (!IsStatusLockedAndHidden(*w) || w->IsCardWindow()) &&
                 !TriggerAutoPaused() && !IsBlockedByScript());
}

// The finds managers of the window's file decide.
void UpdateFindsUI(const Query& q) {
    FindsMenuCache* finds = ProgramFindsMenuCache();
    // The finds cache may not exist, so it is tested along with the window before the decision is
    // passed on.
    if (!finds || !q.window || Kind() != kDocumentFront) {
        q.ui->Enable(FALSE);
        return;
    }
    finds->UpdateCommandUI(q.window, *q.ui);
}

void Update9800UI(const Query& q) {
    q.ui->Enable(!IsBlockedByScript() && !ScriptPaused() && !HasModalDocWindow());
}

void UpdateMDIChildUI(const Query& q) {
    // Tests ScriptRuns directly, so a running script refuses these in script context too;
    // Update9800UI above refuses a running script in menu context alone.
    q.ui->Enable(!ScriptRuns() && !ScriptPaused() && !HasModalDocWindow());
}

using Rule = void (*)(const Query&);
void UpdateTextFormatRule(const Query& q) {
    UpdateTextFormatUI(q.window, *q.ui, q.command);
}
void UpdateColorLineUI(const Query& q) {
    constexpr uint32_t kTextColorBlock = 0xA300;
    // Outside layout mode the text colours colour what is typed.
    if (OVDocWindow* document = DocWindow(q.window);
        document && (q.command & 0xFF00) == kTextColorBlock && document->GetUserMode() != kLayout) {
        UpdateTextFormatUI(q.window, *q.ui, q.command);
        return;
    }
    // A null window or one that is not a document window ends in the else branch and is disabled.
    if (OVDocWindow* document = DocWindow(q.window))
        (void)UpdateColorLineCommandUI(*document, *q.ui, q.command);
    else
        q.ui->Enable(false);
}

// Both ends are inclusive, and a single command has the same number twice. Rows should not
// overlap: the search takes the first match, so a later row would lose the numbers it shares with
// an earlier one.
struct RuleRow {
    uint32_t first;
    uint32_t last;
    Rule rule;
};

// Fixed numbers and whole blocks, sorted; a number without a row is left as it is.
constexpr RuleRow kRules[] = {
    {0x8000, 0x80FF, UpdateScriptsMenuUI},
    {0x8100, 0x81FF, EnabledUnlessBlocked},
    {0x8200, 0x82FF, KeepsItsState},
    {0x8400, 0x84FF, UpdateTableViewUI},
    {0x8500, 0x85FF, UpdateEntryBlockUI},
    {0x8600, 0x86FF, UpdateLayoutsBlockUI},
    {0x8700, 0x87FF, UpdateScriptsMenuUI},
    {0x8800, 0x88FF, UpdateWindowMenuUI},
    {0x8900, 0x89FF, UpdateTableViewUI},
    {0x8A00, 0x8AFF, UpdateMenuSetUI},
    {0x8B00, 0x8BFF, UpdateEntryBlockUI},
    {0x8C00, 0x8DFF, UpdateFindsUI},
    {0x8E00, 0x97FF, UpdateTableViewUI},
    {0x9800, 0x98FF, Update9800UI},
    {0x9C00, 0x9CFF, UpdateLayoutStyleUI},
    {0xA000, 0xA4FF, UpdateColorLineUI},
    {0xB400, 0xBBFF, UpdateTextFormatRule},
    {49153, 49153, UpdatePreferencesUI},
    {49154, 49154, UpdateFileCommandUI},
    {49155, 49158, UpdateModeCommandUI},
    {49159, 49159, UpdatePerWindowCommandUI},
    {49160, 49160, UpdateFileCommandUI},
    {49161, 49161, UpdateFileCommandUI},
    {49162, 49167, UpdateSpellingUI},
    {49168, 49168, EditCommandRule},
    {49169, 49169, UpdateFileCommandUI},
    {49170, 49170, ActiveObjectCommandRule},
    {49171, 49171, UpdateFileCommandUI},
    {49173, 49174, UpdatePerWindowCommandUI},
    {49175, 49178, UpdateTextFormatRule},
    {49179, 49181, UpdateRulerUnitsUI},
    {49182, 49182, EditCommandRule},
    {49183, 49183, UpdateHelpScriptUI},
    {49184, 49196, UpdateTextFormatRule},
    {49197, 49221, UpdateTextFormatRule},
    {49222, 49224, UpdateFileCommandUI},
    {49225, 49227, UpdateTextFormatRule},
    {49228, 49229, UpdateFileCommandUI},
    {49230, 49230, UpdateFileCommandUI},
    {49236, 49236, UpdateFindInStatusUI},
    {49242, 49248, EditCommandRule},
    {49249, 49250, UpdateRecordNavigationUI},
    {49251, 49251, ActiveObjectCommandRule},
    {49253, 49253, ActiveObjectCommandRule},
    {49254, 49255, UpdateZoomUI},
    {49256, 49256, KeepsItsState},
    {49260, 49260, UpdateScriptsMenuUI},
    {49261, 49269, UpdateScriptDebugUI},
    {49271, 49272, UpdateFileCommandUI},
    {49273, 49279, UpdateFindReplaceUI},
    {49287, 49287, EnabledUnlessBlocked},
    {49289, 49290, Enabled},
    {49291, 49291, UpdateFileCommandUI},
    {49293, 49293, EnabledUnlessBlocked},
    {49296, 49296, UpdateRecordNavigationUI},
    {49297, 49297, UpdateFreezeWindowUI},
    {49299, 49299, UpdateFileCommandUI},
    {49302, 49303, Enabled},
    {49304, 49304, UpdateUserDictionaryUI},
    {49305, 49305, Enabled},
    {49306, 49306, Disabled},
    {49308, 49308, UpdateScriptDebugUI},
    {49309, 49309, UpdateFileCommandUI},
    {49310, 49312, Enabled},
    {49314, 49314, Enabled},
    {49316, 49317, Enabled},
    {49318, 49318, UpdateScriptDebugUI},
    {49320, 49321, EditCommandRule},
    {49322, 49323, UpdatePerWindowCommandUI},
    {49325, 49325, Disabled},
    {49326, 49326, UpdateModeCommandUI},
    {49327, 49327, UpdateTextFormatRule},
    {49328, 49330, UpdatePerWindowCommandUI},
    {49331, 49331, UpdateRulerUnitsCycleUI},
    {49332, 49364, UpdateFileCommandUI},
    {49365, 49365, Update49365},
    {49366, 49367, Enabled},
    {49369, 49369, UpdateFileCommandUI},
    {49372, 49372, Enabled},
    {49405, 49407, UpdateGuideUI},
    {49409, 49409, UpdateFileCommandUI},
    {49410, 49412, EnabledUnlessBlocked},
    {49413, 49413, UpdateFileCommandUI},
    {49414, 49415, EnabledUnlessBlocked},
    {50152, 50152, UpdateFileCommandUI},
    {50155, 50155, UpdateRecordCommandUI},
    {50156, 50156, EditCommandRule},
    {50157, 50165, UpdateRecordCommandUI},
    {50166, 50166, UpdatePerWindowCommandUI},
    {50167, 50167, UpdateImportExportUI},
    {50168, 50168, UpdateSendMailUI},
    {50170, 50170, UpdateImportExportUI},
    {50286, 50286, UpdateImportExportUI},
    {50171, 50172, UpdateRecordCommandUI},
    {50190, 50192, UpdateRecordCommandUI},
    {50195, 50199, UpdateRecordCommandUI},
    {50200, 50201, UpdateRulerFormatsUI},
    {50204, 50204, UpdatePerWindowCommandUI},
    {50206, 50208, UpdateTableViewUI},
    {50209, 50211, UpdateRecordCommandUI},
    {50212, 50212, EditCommandRule},
    {50213, 50215, UpdateRecordCommandUI},
    {50216, 50220, UpdateImportExportUI},
    {50222, 50224, UpdateRecordCommandUI},
    {50225, 50227, UpdateRecordNavigationUI},
    {50228, 50230, UpdateRecordCommandUI},
    {50233, 50233, UpdateFindsUI},
    {50234, 50235, UpdateRecordCommandUI},
    {50236, 50241, UpdateTableViewUI},
    {50244, 50255, UpdateTableViewUI},
    {50257, 50257, UpdateImportExportUI},
    {50264, 50264, UpdateTextFormatRule},
    {50269, 50269, UpdateWindowMenuUI},
    {50279, 50280, UpdateWindowMenuUI},
    {50281, 50281, UpdateImportExportUI},
    {50282, 50282, UpdateFileCommandUI},
    {50283, 50283, UpdateTableViewUI},
    {50285, 50285, UpdateFileCommandUI},
    {50290, 50294, UpdateTableViewUI},
    {50301, 50302, UpdateImportExportUI},
    {50304, 50307, EditCommandRule},
    {50408, 50408, UpdateFileCommandUI},
    {50410, 50410, UpdateFileCommandUI},
    {51153, 51153, UpdateLayoutViewOptionsUI},
    {51154, 51156, UpdateFileCommandUI},
    {51158, 51158, UpdateFileCommandUI},
    {51159, 51159, UpdateScriptsMenuUI},
    {51160, 51160, UpdateFileCommandUI},
    {51161, 51165, UpdateLayoutCommandUI},
    {51167, 51168, UpdateTableViewUI},
    {51172, 51172, UpdateLayoutStyleUI},
    {51174, 51175, UpdateLayoutCommandUI},
    {51176, 51179, UpdateLayoutArrangeUI},
    {51181, 51185, UpdateLayoutArrangeUI},
    {51187, 51187, UpdateFileCommandUI},
    {51188, 51188, UpdateLayoutCommandUI},
    {51191, 51191, UpdateFileCommandUI},
    {51192, 51198, UpdateLayoutViewOptionsUI},
    {51200, 51201, UpdateLayoutViewOptionsUI},
    {51203, 51203, UpdateLayoutViewOptionsUI},
    {51209, 51210, UpdateArrangeUI},
    {51222, 51222, UpdateFileCommandUI},
    {51228, 51228, UpdatePerWindowCommandUI},
    {51240, 51243, UpdateLayoutToolUI},
    {51246, 51249, UpdateLayoutToolUI},
    {51250, 51250, UpdateLayoutCommandUI},
    {51262, 51262, UpdateRememberedPartUI},
    {51269, 51270, UpdateLayoutCommandUI},
    {51281, 51281, UpdateFileCommandUI},
    {51282, 51282, UpdateFormatPainterUI},
    {51283, 51285, UpdateRecordNavigationUI},
    {51286, 51299, UpdateLayoutArrangeUI},
    {51302, 51302, UpdateLayoutViewOptionsUI},
    {51303, 51303, UpdateTableViewUI},
    {51304, 51305, UpdateLayoutViewOptionsUI},
    {51312, 51312, UpdateLayoutToolUI},
    {51313, 51313, UpdateLayoutStyleUI},
    {51315, 51315, UpdateTableViewUI},
    {51319, 51319, UpdateScriptsMenuUI},
    {51320, 51320, UpdateTableViewUI},
    {51321, 51321, UpdateLayoutViewOptionsUI},
    {51322, 51323, UpdateFindsUI},
    {51327, 51327, UpdateFindsUI},
    {51324, 51324, UpdateLayoutCommandUI},
    {51325, 51326, UpdateLayoutViewOptionsUI},
    {51329, 51330, UpdateInspectorUI},
    {51342, 51342, UpdateFileCommandUI},
    {51346, 51346, UpdateLayoutStyleUI},
    {51348, 51348, UpdateLayoutToolUI},
    {51359, 51359, UpdateFileCommandUI},
    {51361, 51361, UpdateFileCommandUI},
    {51368, 51370, UpdateLayoutViewOptionsUI},
    {51392, 51396, UpdateDeviceGuideUI},
    {51398, 51401, UpdateDeviceGuideUI},
    {51402, 51402, UpdateInspectorUI},
    {51403, 51403, UpdateLayoutCommandUI},
    {51405, 51409, UpdateLayoutStyleUI},
    {51411, 51411, UpdateLayoutViewOptionsUI},
    {51412, 51420, UpdateLayoutStyleUI},
    {51422, 51423, UpdateDeviceGuideUI},
    {51426, 51427, UpdateTableViewUI},
    {51430, 51430, UpdateLayoutCommandUI},
    {51432, 51432, UpdateTableViewUI},
    {51433, 51433, UpdateLayoutViewOptionsUI},
    {51434, 51435, UpdateTableViewUI},
    {51500, 51500, UpdateLayoutCommandUI},
    {51501, 51508, UpdateLayoutCommandUI},
    {53152, 54151, UpdateCustomMenuItemUI},
    {54284, 54284, UpdateTextFormatRule},
    {57600, 57602, UpdateFileCommandUI},
    {57606, 57607, UpdateFileCommandUI},
    {57632, 57632, EditCommandRule},
    {57634, 57635, EditCommandRule},
    {57637, 57637, EditCommandRule},
    {57642, 57643, EditCommandRule},
    {57648, 57652, UpdateWindowMenuUI},
    {57664, 57664, Enabled},
    {57665, 57665, UpdateFileCommandUI},
    {57670, 57670, Enabled},
    {0xFF00, 0xFFFF, UpdateMDIChildUI},
    {51362, 51362, UpdateLayoutSymbolUI},
};

// Scans from the top, so the result does not depend on the rows being in numeric order, and some
// are not (50286 follows 50170, 51362 is last). 49164, for example, lies within 49162 to 49167 and
// gets UpdateSpellingUI. Null means that the item keeps its state.
Rule FindRule(uint32_t command) {
    for (const RuleRow& row : kRules)
        if (command >= row.first && command <= row.last) return row.rule;
    return nullptr;
}

// Puts a verb and an operation's name together. Names are found at 2201 plus the operation number,
// so operation 3 is text 2204; a new operation needs its text at the matching place.
Quarn::unistring Joined(int verbText, int operation) {
    return XGetResString(329, verbText) + u" " + XGetResString(329, operation + 2201);
}

} // namespace

// A running script locks the menus, but not the queries made on a script's behalf, because those
// are not in menu context.
bool IsBlockedByScript() {
    return IsMenuContext() && ScriptRuns();
}

// In script context any window passes, whatever the account's menu rights. A null window fails in
// both contexts, so a true result also vouches for the pointer.
bool HasMenuAccess(Quarn::OVWindowModel* window) {
    return window && (!IsMenuContext() || window->GetFileUser().HasNormalMenuAccess());
}

// A right over the data: a script running under the account has it no more than
// the menus do.
bool HasEditPrivilege(Quarn::OVWindowModel* window) {
    return window && window->GetFileUser().HasAccess(Quarn::DBPrivileges::kEditPrivilege);
}

bool IsDocumentCommandAllowed(Quarn::OVWindowModel* window) {
    const ScriptRuntime* runtime = Runtime();
    // A pause blocks document commands just when the script may not be aborted. This counts in
    // both contexts, which is why IsCommandEnabled lifts the pause before a script's query.
    const bool pausedWithoutAbort = runtime && runtime->IsPaused() && !runtime->AllowAbort();
    return window && Kind() == kDocumentFront && HasMenuAccess(window) && !pausedWithoutAbort &&
           !TriggerAutoPaused() && !IsBlockedByScript();
}

bool CanEditActiveText(Quarn::OVWindowModel* window) {
    if (!window || Kind() != kDocumentFront || !HasEditPrivilege(window) || TriggerAutoPaused() ||
        IsBlockedByScript())
        return false;
    const Quarn::ActiveObjectBase* active = window->GetActiveObject();
    constexpr int32_t kTextField = 1;
    constexpr uint32_t kNoTextEditFlag = 16;
    // The kind has to be a text field, and flag 16 on the object vetoes editing even then.
    return active && active->GetKind() == kTextField && !active->HasFlag(kNoTextEditFlag);
}

// Despite its name it changes no item; it returns the title and the caller sets it. Outside browse
// mode, or without a row set, the title is the one for all records.
Quarn::unistring UpdateDeleteAllText(Quarn::OVWindowModel& window) {
    constexpr int32_t kDeleteAllText = 809, kDeleteFoundText = 810;
    Quarn::DBRowSet* rows = window.GetRowSet();
    bool showsAll = true;
    if (rows && window.GetUserMode() == kBrowse) {
        // The whole table costs a count of its deleted runs, not of its records.
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
        // Compares counts: 100 found of 100 gives text 809, 40 of 100 gives 810. The error test
        // comes first so that `all` is not read after a failed FindAll; a failure gives the
        // found-set title.
        showsAll = !window.GetFileUser().FindAll(rows->GetTableAliasKey(), all).IsError() &&
                   all->GetRowCount() == rows->GetRowCount();
    }
    return XGetResString(329, showsAll ? kDeleteAllText : kDeleteFoundText);
}

namespace {

// Returns the number of the operation that undo or redo would act on, or -1 for none. The window's
// own step and the active object's step compete, and the order of the tests below settles which is
// named.
int32_t GetEffectiveOperation(Quarn::OVWindowModel* window, bool redo) {
    if (!window) return -1;
    const int32_t own = redo ? window->GetRedoOperation() : window->GetUndoOperation();
    // Layout mode's commands finish the typing into a text and then take the
    // layout's steps; elsewhere undo and redo are the field's own step, taken
    // back and done again in turn.
    if (own >= 0 && window->GetUserMode() == kLayout) return own;
    const Quarn::ActiveObjectBase* active = window->GetActiveObject();
    // Without an active object that can undo, the window's own operation stands, which may itself
    // be -1.
    if (!active || !active->IsActive() || !active->CanUndo()) return own;
    // The object has a single step that is either done or undone. Once it is undone it answers
    // redo and refuses undo; before that, the reverse.
    if (active->IsUndone() != redo) return -1;
    // The lower bound keeps the result from falling below kUndoTyping, so an object that can undo
    // but reports a smaller number is described as typing.
    return std::max(active->GetUndoOperation(), Quarn::ActiveObjectBase::kUndoTyping);
}

} // namespace

int32_t GetEffectiveUndoOperation(Quarn::OVWindowModel* window) {
    return GetEffectiveOperation(window, false);
}

int32_t GetEffectiveRedoOperation(Quarn::OVWindowModel* window) {
    return GetEffectiveOperation(window, true);
}

Quarn::unistring GetUndoRedoText(uint32_t command, Quarn::OVWindowModel* window, bool enabled) {
    constexpr int kUndoVerb = 2198, kRedoVerb = 2199, kCannotUndo = 2200, kCannotRedo = 2201;
    const int32_t undo = GetEffectiveUndoOperation(window);
    const int32_t redo = GetEffectiveRedoOperation(window);
    // 49321 is redo alone and 49320 undo alone; any other number is treated as a single command
    // that does both in turn. For undo operation 3, 49320 reads text 2198, a space and text 2204.
    if (command == 49321) {
        if (redo >= 0) return Joined(kRedoVerb, redo);
        // With no window there is no operation to name: an enabled item shows the bare verb, and a
        // disabled one says that nothing can be redone. With a window the latter text is used even
        // if the item is enabled.
        return XGetResString(329, !window && enabled ? kRedoVerb : kCannotRedo);
    }
    if (command == 49320) {
        if (undo >= 0) return Joined(kUndoVerb, undo);
        return XGetResString(329, !window && enabled ? kUndoVerb : kCannotUndo);
    }
    if (!window) return XGetResString(329, enabled ? kUndoVerb : kCannotUndo);
    // For the combined command redo takes precedence, so a step that has just been undone is
    // offered for redoing before another undo is named.
    if (redo >= 0) return Joined(kRedoVerb, redo);
    if (undo >= 0) return Joined(kUndoVerb, undo);
    return XGetResString(329, kCannotUndo);
}

void UpdateUndoRedoText(Quarn::OVWindowModel* window, CCmdUI* ui) {
    // Reads the item's enabled state, so the item has to be enabled or disabled before this call
    // for the text to agree with it.
    const Quarn::unistring text = GetUndoRedoText(ui->m_nID, window, ui->m_bEnabled != FALSE);
    ui->SetText(text.c_str());
}

bool HasForeignFormats(Quarn::OVWindowModel& window) {
    return Ask(sQueries.hasForeignFormats, window);
}

void SetEnablingQueries(const EnablingQueries& queries) {
    // Replaces the whole set. An entry left null in the new one drops the query installed before,
    // so to change a single entry, start from a copy of GetEnablingQueries().
    sQueries = queries;
}

const EnablingQueries& GetEnablingQueries() {
    return sQueries;
}

uint16_t GetRememberedLayoutPart(Quarn::OVWindowModel& window) {
    auto* document = dynamic_cast<OVDocWindow*>(&window);
    // A selected index of -1 becomes 0xFFFF in the cast, the same value that a window without a
    // document gets.
    return document ? uint16_t(document->GetSelectedPartIndex()) : 0xFFFF;
}

void SetRememberedLayoutPart(Quarn::OVWindowModel& window, uint16_t part) {
    // The cast back turns 0xFFFF into -1, so the "no part" value survives the round trip. Windows
    // that are not document windows ignore the call.
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->SetSelectedPartIndex(int16_t(part));
}

void UpdateCommandUI(Quarn::OVWindowModel* window, CCmdUI* ui, int forScript) {
    // A nested query changes nothing: not its item, and not the kind and menu
    // context that the outer query's rule is reading.
    if (sBusy) return;
    // From here to the end there is a single path, which clears the flag again. An early return
    // added in between would leave it set, and all later updates would be ignored.
    sBusy = true;
    const uint8_t previousKind = GetFrontWindowKind();
    const bool given = window != nullptr;
    // Has to come before the alias mapping and the rules, since those further down read the front
    // window kind and menu context recorded here.
    UpdateFrontWindowKind(window, forScript == 0);
    // The refresh is left as pending work and not carried out in the middle of an item's update.
    if (GetFrontWindowKind() != previousKind) SetPendingWork(kPendingMenuBarRefresh);

    const uint32_t command = MapCommandAlias(ui->m_nID, window);
    // The mapped number is written back because some rules pass on just the item. The caller
    // therefore finds the real command in m_nID afterwards, not the alias it asked about.
    ui->m_nID = command;
    // Applies when the caller named no window and the query comes from the menus. A command
    // outside the menu set is disabled without running its rule, so its mark and text stay as they
    // were.
    if (!given && IsMenuContext() && !IsCommandInMenuSet(command)) {
        ui->Enable(FALSE);
    } else if (Rule rule = FindRule(command)) {
        rule({window, ui, command});
    }
    // The rule still sets the item's marks and text; a command without a built
    // handler, or one the account has no right to, is never offered.
    if (!IsCommandBuilt(command) || !HasCommandPrivilege(window, command)) ui->Enable(FALSE);
    sBusy = false;
}

bool IsCommandEnabled(Quarn::OVWindowModel* window, uint32_t command, bool forScript) {
    // A stand-alone item that just collects the result. If no rule touches it, or the call is
    // nested inside another update, the answer is the state it starts with unless the closing test
    // disables it.
    CWinTestCmdUI ui(command);
    ScriptRuntime* runtime = GetScriptRuntime();
    // Many rules refuse while a script is paused, which would also refuse the script's own query.
    // The pause is lifted for the length of the update and put back right after it; a return added
    // between the two calls would leave the script running. Menu queries see the pause as it is.
    const bool unpause = forScript && runtime && runtime->IsPaused();
    if (unpause) runtime->SetPaused(false);
    UpdateCommandUI(window, &ui, forScript ? 1 : 0);
    if (unpause) runtime->SetPaused(true);
    return ui.IsEnabled();
}
