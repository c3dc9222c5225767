#include "commands/CommandEnabling.h"
#include "docwindow/OVDocWindow.h"

#include "app/AppUIState.h"
#include "app/COVProApp.h"
#include "app/KioskMode.h"
#include "app/OVAppSession.h"
#include "commands/CommandController.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"

#include <map>

namespace {

bool sBusy = false;

enum UserMode : int32_t { kBrowse = 0, kFind = 1, kLayout = 2, kPreview = 3 };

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
    COVProApp* app = COVProApp::GetApp();
    return app && app->GetSession() && app->GetSession()->GetLastModalDocWnd();
}
uint8_t Kind() {
    return GetFrontWindowKind();
}
// The guard most document rules share.
bool DocumentGuard() {
    return Kind() == kDocumentFront && !IsBlockedByScript() && !TriggerAutoPaused();
}
bool Writable(Quarn::OVWindowModel& window) {
    return !window.GetFileUser().IsReadOnly();
}
bool HasAccessInMenus(Quarn::OVWindowModel& window, uint32_t bits) {
    return !IsMenuContext() || window.GetFileUser().HasAccess(bits);
}

bool IsStatusLockedAndHidden(Quarn::OVWindowModel& window) {
    constexpr uint32_t kStatusAreaFlag = 0x80, kStatusLockedFlag = 0x1000000;
    return window.HasFlag(kStatusLockedFlag) && !window.HasFlag(kStatusAreaFlag);
}

struct Query {
    Quarn::OVWindowModel* window;
    CCmdUI* ui;
    uint32_t command;
};

void UpdatePreferencesUI(const Query& q) {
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
    for (const ModeOf& m : kModes)
        if (m.command == q.command) q.ui->SetRadio(m.mode == mode);
    constexpr uint32_t kLayoutModeCommand = 49156;
    q.ui->Enable(q.command != kLayoutModeCommand && IsDocumentCommandAllowed(q.window));
}

void UpdateRulerUnitsUI(const Query& q) {
    if (!q.window) return;
    constexpr int32_t kUnits[] = {1, 0, 2}; // 49179 centimetres, 49180 inches, 49181 points
    q.ui->SetRadio(q.window->GetRulerUnits() == kUnits[q.command - 49179]);
}

void UpdateRecordNavigationUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || !DocumentGuard() || (IsStatusLockedAndHidden(*w) && !w->IsCardWindow()))
        return q.ui->Enable(FALSE);
    const Quarn::DBRowSet* rows = w->GetRowSet();
    const uint64_t n = rows ? rows->GetRowCount() : 0;
    const uint64_t p = w->GetCursor() ? w->GetCursor()->GetRowOffset() : 0;
    const int32_t mode = w->GetUserMode();
    struct Nav {
        uint32_t command;
        int kind; // 0 next, 1 previous, 2 go to
        bool browseOrPreview, find, layout;
    };
    constexpr Nav kNav[] = {
        {49249, 0, true, false, false}, {49250, 1, true, false, false}, {49296, 2, true, false, false},
        {50225, 0, false, true, false}, {50226, 1, false, true, false}, {50227, 2, false, true, false},
        {51283, 0, false, false, true}, {51284, 1, false, false, true}, {51285, 2, false, false, true},
    };
    for (const Nav& nav : kNav) {
        if (nav.command != q.command) continue;
        const bool modeOk = (nav.browseOrPreview && (mode == kBrowse || mode == kPreview)) ||
                            (nav.find && mode == kFind) || (nav.layout && mode == kLayout);
        const bool positionOk = nav.kind == 0 ? p < n : (nav.kind == 1 ? p >= 2 : n > 0);
        q.ui->Enable(modeOk && positionOk);
    }
}

void UpdateZoomUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    constexpr uint32_t kZoomLockedFlag = 0x8000000, kZoomStyle = 0x80000;
    bool enabled =
        w && DocumentGuard() && !IsKioskModeOn() && !w->HasFlag(kZoomLockedFlag) && w->HasStyle(kZoomStyle);
    if (enabled) enabled = q.command == 49254 ? w->GetScaleFactor() < 4.0 : w->GetScaleFactor() > 0.25;
    q.ui->Enable(enabled);
}

void Enabled(const Query& q) {
    q.ui->Enable(TRUE);
}
void Disabled(const Query& q) {
    q.ui->Enable(FALSE);
}
void KeepsItsState(const Query&) {}

void UpdateHelpScriptUI(const Query& q) {
    (void)q.command;
    // The solution's own Help script is offered only once the solution names one.
    q.ui->Enable(FALSE);
}

void Update49365(const Query& q) {
    q.ui->Enable(!IsBlockedByScript() && !ScriptPaused() && !HasModalDocWindow());
}

// The file command family as far as the enabling decides it here: the commands
// that need a privilege of the file.
void UpdateFileCommandUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const uint8_t kind = Kind();
    const bool base = w && HasMenuAccess(w) && !ScriptPaused() && !IsBlockedByScript() &&
                      (kind == kDocumentFront || kind == kFileWindowFront || kind == kFileWindow20013Front ||
                       kind == kFileWindow20014Front);
    if (!base) return q.ui->Enable(FALSE);
    switch (q.command) {
    case 49154:
        return q.ui->Enable(Writable(*w));
    case 49224:
        return q.ui->Enable(w->GetFileUser().IsLocal() &&
                            w->GetFileUser().HasAccess(Quarn::DBPrivileges::kExportPrivilege));
    case 50152:
        return q.ui->Enable(w->GetFileUser().HasAccess(Quarn::DBPrivileges::kPrintPrivilege));
    default:
        return q.ui->Enable(FALSE);
    }
}

void UpdateImportExportUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || !DocumentGuard() || !HasEditPrivilege(w)) return q.ui->Enable(FALSE);
    const bool notFind = w->GetUserMode() != kFind;
    if (q.command == 50167 || q.command == 50281) {
        return q.ui->Enable(notFind && !ScriptPaused() && HasMenuAccess(w) && w->GetRowSet() &&
                            w->GetFileUser().HasAccess(Quarn::DBPrivileges::kExportPrivilege));
    }
    if (q.command == 50170 || (q.command >= 50218 && q.command <= 50220))
        return q.ui->Enable(notFind && !ScriptPaused() && HasMenuAccess(w) && Writable(*w));
    q.ui->Enable(FALSE);
}

void UpdatePerWindowCommandUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    if (!w || !DocumentGuard()) {
        if (q.command == 49173) q.ui->SetCheck(0);
        return q.ui->Enable(FALSE);
    }
    q.ui->Enable(TRUE);
}

void UpdateEditCommandUI(const Query& q) {
    Quarn::OVWindowModel* w = q.window;
    const bool enabled = w && DocumentGuard() && HasEditPrivilege(w);
    q.ui->Enable(enabled);
    if (q.command == 57643 || q.command == 49320 || q.command == 49321) {
        if (enabled && q.command != 57643)
            q.ui->Enable(q.command == 49320 ? w->GetUndoOperation() >= 0 : w->GetRedoOperation() >= 0);
        UpdateUndoRedoText(w, q.ui);
    }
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

void UpdateCustomMenuItemUI(const Query& q) {
    q.ui->Enable(Kind() == kDocumentFront && HasMenuAccess(q.window) && !TriggerAutoPaused() &&
                 !IsBlockedByScript());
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
    q.ui->Enable(Kind() == kDocumentFront && w && (!IsStatusLockedAndHidden(*w) || w->IsCardWindow()) &&
                 !TriggerAutoPaused() && !IsBlockedByScript());
}

void Update9800UI(const Query& q) {
    q.ui->Enable(!IsBlockedByScript() && !ScriptPaused() && !HasModalDocWindow());
}

void UpdateMDIChildUI(const Query& q) {
    q.ui->Enable(!ScriptRuns() && !ScriptPaused() && !HasModalDocWindow());
}

using Rule = void (*)(const Query&);
struct RuleRow {
    uint32_t first;
    uint32_t last;
    Rule rule;
};

// Fixed numbers and whole blocks, sorted; a number without a row is left as it is.
constexpr RuleRow kRules[] = {
    {0x8000, 0x80FF, UpdateScriptsMenuUI},
    {0x8500, 0x85FF, UpdateEntryBlockUI},
    {0x8600, 0x86FF, UpdateLayoutsBlockUI},
    {0x8700, 0x87FF, UpdateScriptsMenuUI},
    {0x8800, 0x88FF, UpdateWindowMenuUI},
    {0x8B00, 0x8BFF, UpdateEntryBlockUI},
    {0x9800, 0x98FF, Update9800UI},
    {49153, 49153, UpdatePreferencesUI},
    {49154, 49154, UpdateFileCommandUI},
    {49155, 49158, UpdateModeCommandUI},
    {49159, 49159, UpdatePerWindowCommandUI},
    {49168, 49168, UpdateEditCommandUI},
    {49173, 49174, UpdatePerWindowCommandUI},
    {49179, 49181, UpdateRulerUnitsUI},
    {49182, 49182, UpdateEditCommandUI},
    {49183, 49183, UpdateHelpScriptUI},
    {49224, 49224, UpdateFileCommandUI},
    {49242, 49248, UpdateEditCommandUI},
    {49249, 49250, UpdateRecordNavigationUI},
    {49254, 49255, UpdateZoomUI},
    {49256, 49256, KeepsItsState},
    {49289, 49290, Enabled},
    {49296, 49296, UpdateRecordNavigationUI},
    {49302, 49303, Enabled},
    {49305, 49305, Enabled},
    {49306, 49306, Disabled},
    {49310, 49312, Enabled},
    {49314, 49314, Enabled},
    {49316, 49317, Enabled},
    {49320, 49321, UpdateEditCommandUI},
    {49322, 49323, UpdatePerWindowCommandUI},
    {49325, 49325, Disabled},
    {49326, 49326, UpdateModeCommandUI},
    {49328, 49329, UpdatePerWindowCommandUI},
    {49365, 49365, Update49365},
    {49366, 49367, Enabled},
    {50152, 50152, UpdateFileCommandUI},
    {50156, 50156, UpdateEditCommandUI},
    {50166, 50166, UpdatePerWindowCommandUI},
    {50167, 50167, UpdateImportExportUI},
    {50170, 50170, UpdateImportExportUI},
    {50204, 50204, UpdatePerWindowCommandUI},
    {50212, 50212, UpdateEditCommandUI},
    {50218, 50220, UpdateImportExportUI},
    {50225, 50227, UpdateRecordNavigationUI},
    {50269, 50269, UpdateWindowMenuUI},
    {50279, 50280, UpdateWindowMenuUI},
    {50281, 50281, UpdateImportExportUI},
    {50304, 50307, UpdateEditCommandUI},
    {51209, 51210, UpdateArrangeUI},
    {51228, 51228, UpdatePerWindowCommandUI},
    {51283, 51285, UpdateRecordNavigationUI},
    {53152, 54151, UpdateCustomMenuItemUI},
    {57632, 57632, UpdateEditCommandUI},
    {57634, 57635, UpdateEditCommandUI},
    {57637, 57637, UpdateEditCommandUI},
    {57642, 57643, UpdateEditCommandUI},
    {57648, 57652, UpdateWindowMenuUI},
    {57664, 57664, Enabled},
    {57670, 57670, Enabled},
    {0xFF00, 0xFFFF, UpdateMDIChildUI},
};

Rule FindRule(uint32_t command) {
    for (const RuleRow& row : kRules)
        if (command >= row.first && command <= row.last) return row.rule;
    return nullptr;
}

Quarn::unistring Joined(int verbText, int operation) {
    return XGetResString(329, verbText) + u" " + XGetResString(329, operation + 2201);
}

} // namespace

bool IsBlockedByScript() {
    return IsMenuContext() && ScriptRuns();
}

bool HasMenuAccess(Quarn::OVWindowModel* window) {
    return window && (!IsMenuContext() || window->GetFileUser().HasNormalMenuAccess());
}

bool HasEditPrivilege(Quarn::OVWindowModel* window) {
    return window && HasAccessInMenus(*window, Quarn::DBPrivileges::kEditPrivilege);
}

bool IsDocumentCommandAllowed(Quarn::OVWindowModel* window) {
    const ScriptRuntime* runtime = Runtime();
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
    return active && active->GetKind() == kTextField && !active->HasFlag(kNoTextEditFlag);
}

Quarn::unistring GetUndoRedoText(uint32_t command, Quarn::OVWindowModel* window, bool enabled) {
    constexpr int kUndoVerb = 2198, kRedoVerb = 2199, kCannotUndo = 2200, kCannotRedo = 2201;
    const int32_t undo = window ? window->GetUndoOperation() : -1;
    const int32_t redo = window ? window->GetRedoOperation() : -1;
    if (command == 49321) {
        if (redo >= 0) return Joined(kRedoVerb, redo);
        return XGetResString(329, !window && enabled ? kRedoVerb : kCannotRedo);
    }
    if (command == 49320) {
        if (undo >= 0) return Joined(kUndoVerb, undo);
        return XGetResString(329, !window && enabled ? kUndoVerb : kCannotUndo);
    }
    if (!window) return XGetResString(329, enabled ? kUndoVerb : kCannotUndo);
    if (redo >= 0) return Joined(kRedoVerb, redo);
    if (undo >= 0) return Joined(kUndoVerb, undo);
    return XGetResString(329, kCannotUndo);
}

void UpdateUndoRedoText(Quarn::OVWindowModel* window, CCmdUI* ui) {
    const Quarn::unistring text = GetUndoRedoText(ui->m_nID, window, ui->m_bEnabled != FALSE);
    ui->SetText(text.c_str());
}

uint16_t GetRememberedLayoutPart(Quarn::OVWindowModel& window) {
    auto* document = dynamic_cast<OVDocWindow*>(&window);
    return document ? uint16_t(document->GetSelectedPartIndex()) : 0xFFFF;
}

void SetRememberedLayoutPart(Quarn::OVWindowModel& window, uint16_t part) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->SetSelectedPartIndex(int16_t(part));
}

void UpdateCommandUI(Quarn::OVWindowModel* window, CCmdUI* ui, int forScript) {
    // A nested query changes nothing: not its item, and not the kind and menu
    // context that the outer query's rule is reading.
    if (sBusy) return;
    sBusy = true;
    const uint8_t previousKind = GetFrontWindowKind();
    const bool given = window != nullptr;
    UpdateFrontWindowKind(window, forScript == 0);
    if (GetFrontWindowKind() != previousKind) SetPendingWork(kPendingMenuBarRefresh);

    const uint32_t command = MapCommandAlias(ui->m_nID, window);
    ui->m_nID = command;
    if (!given && IsMenuContext() && !IsCommandInMenuSet(command)) {
        ui->Enable(FALSE);
    } else if (Rule rule = FindRule(command)) {
        rule({window, ui, command});
    }
    sBusy = false;
}

bool IsCommandEnabled(Quarn::OVWindowModel* window, uint32_t command, bool forScript) {
    CWinTestCmdUI ui(command);
    ScriptRuntime* runtime = GetScriptRuntime();
    const bool unpause = forScript && runtime && runtime->IsPaused();
    if (unpause) runtime->SetPaused(false);
    UpdateCommandUI(window, &ui, forScript ? 1 : 0);
    if (unpause) runtime->SetPaused(true);
    return ui.IsEnabled();
}
