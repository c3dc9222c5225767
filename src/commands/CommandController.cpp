/*
 * Takes a command number from a menu, shortcut, button or script to the function that does its
 * work. PerformCommand is the checked way in: it asks whether the command is enabled and starts
 * queued scripts, then calls ExecuteCommand. That picks the window, offers custom items to the
 * custom menu bar, folds aliases to their base number, checks the privilege and that the command
 * is built, and then runs an indexed block, a row of the fixed table or the application's routing.
 * Indexed and fixed commands end in FinishCommand, which marks the window only if it is still
 * there.
 */
#include "commands/CommandController.h"
#include "commands/DeviceGuideCommands.h"
#include "layoutmode/views/DeviceGuides.h"

#include "ovengine/OVSession.h"
#include "ui/dialogs/AppDocuments.h"
#include "ui/dialogs/AppWindowList.h"
#include "commands/BuiltCommands.h"
#include "commands/CommandEnabling.h"
#include "commands/CommandHandlers.h"
#include "commands/CustomMenuManager.h"
#include "commands/DocWindowCommands.h"
#include "commands/WindowMenu.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XSound.h"
#include "scripting/DataViewer.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/Palettes.h"
#include "win/AfxWin.h"

#include <array>

namespace {

// Each pair is an alias and its base command, so 49280 runs as 49273. No base is itself an alias
// and no base is listed twice: MapCommandAlias relies on the first when it looks up once, and
// UnmapCommandAlias on the second. A new pair needs the array size raised with it.
constexpr std::array<CommandAlias, 29> kAliases{{
    {49280, 49273}, {49281, 49274}, {49282, 49275}, {49283, 49276}, {49284, 49277}, {49285, 49278},
    {49286, 49279}, {49300, 49249}, {49301, 49250}, {50231, 50225}, {50232, 50226}, {50270, 49197},
    {50271, 49198}, {50272, 49199}, {50273, 49200}, {50274, 49212}, {50275, 49213}, {50276, 49214},
    {50277, 49215}, {50278, 49162}, {51180, 51154}, {51256, 51319}, {51306, 51283}, {51307, 51284},
    {51308, 51286}, {51309, 51288}, {51310, 51289}, {51311, 51291}, {51358, 51187},
}};

// What a handler gets from ExecuteCommand. The number is already folded, so handlers compare
// against base numbers and need no case for an alias.
struct CommandContext {
    // Null when no window could be chosen, which only rows without needsWindow let through to the
    // handler.
    Quarn::OVWindowModel* window{nullptr};
    uint32_t command{0};
    // Among the handlers below only kRecord passes this on.
    bool confirm{false};
};

/// What happens after the handler: the file learns the window changed and the
/// selection properties go stale (kDirty), only the latter (kProps), or nothing
/// because the window may be gone (kNone).
enum class Finish : uint8_t { kDirty, kProps, kNone };

using Handler = void (*)(const CommandContext&);

// Ties a range of command numbers, both ends included, to the handler that runs them. One handler
// may serve several rows and tells its commands apart by the number in its context.
struct CommandRow {
    uint32_t first;
    uint32_t last;
    Handler handler;
    Finish finish;
    // Must be true for a handler that dereferences c.window without a test, as kWindow and kZoom
    // do: ExecuteCommand then returns false before the handler when there is no window.
    bool needsWindow;
};

constexpr Handler kRecord = [](const CommandContext& c) {
    constexpr uint32_t kLeaveEntryFirst = 50158, kLeaveEntryLast = 50159;
    if (c.window && c.command >= kLeaveEntryFirst && c.command <= kLeaveEntryLast) {
        Quarn::ActiveObjectBase* active = c.window->GetActiveObject();
        // For 50158 and 50159 the active object, if there is one, must first get through
        // ExitNonDataEntry. If that fails the record command is not run, though ExecuteCommand
        // still finishes the row and returns true.
        if (active && active->ExitNonDataEntry().IsError()) return;
    }
    DoRecordCommand(c.window, c.command, c.confirm);
};
constexpr Handler kPreferences = [](const CommandContext& c) { DoPreferencesCommand(c.window, c.command); };
constexpr Handler kWindow = [](const CommandContext& c) { DoWindowCommand(*c.window, c.command); };
constexpr Handler kFile = [](const CommandContext& c) { DoFileCommand(nullptr, c.window, c.command); };
constexpr Handler kDataViewer = [](const CommandContext& c) { ToggleDataViewer(c.window); };
constexpr Handler kSpelling = [](const CommandContext& c) { DoSpellingCommand(c.window, c.command); };
constexpr Handler kEdit = [](const CommandContext& c) { DoEditCommand(c.window, c.command); };
constexpr Handler kActiveObject = [](const CommandContext& c) {
    DoActiveObjectCommand(*c.window, c.command);
};
constexpr Handler kFontSize = [](const CommandContext& c) { DoFontSizeCommand(c.window, c.command); };
constexpr Handler kRulerUnits = [](const CommandContext& c) { DoRulerUnitsCommand(c.window, c.command); };
constexpr Handler kHelp = [](const CommandContext& c) { RunCustomHelpScript(c.window); };
constexpr Handler kTextStyle = [](const CommandContext& c) { DoTextStyleCommand(c.window, c.command); };
constexpr Handler kTextAlign = [](const CommandContext& c) { DoTextAlignCommand(c.window, c.command); };
constexpr Handler kLineSpacing = [](const CommandContext& c) { DoLineSpacingCommand(c.window, c.command); };
constexpr Handler kStatusArea = [](const CommandContext& c) { RunStatusAreaCommand(*c.window); };
constexpr Handler kInsert = [](const CommandContext& c) { DoInsertCommand(c.window, c.command); };
constexpr Handler kZoom = [](const CommandContext& c) { StepZoom(*c.window, c.command); };
constexpr Handler kNothing = [](const CommandContext&) {};
constexpr Handler kFindReplace = [](const CommandContext& c) { DoFindReplaceCommand(c.window, c.command); };
// These hand their error back to the caller, who reports it.
constexpr Handler kValueLists = [](const CommandContext& c) { ReportError(DoManageValueListsCommand(c.window)); };
constexpr Handler kDataSources = [](const CommandContext& c) { ReportError(DoManageDataSourcesCommand(c.window)); };
constexpr Handler kThemes = [](const CommandContext& c) { ReportError(DoManageThemesCommand(c.window)); };
constexpr Handler kPrintSetup = [](const CommandContext& c) { ReportError(DoPrintSetupCommand(c.window)); };
constexpr Handler kPrint = [](const CommandContext& c) { ReportError(DoPrintCommand(c.window, c.command)); };
constexpr Handler kRecover = [](const CommandContext&) { ReportError(DoRecoverFileCommand()); };
constexpr Handler kGoToRecord = [](const CommandContext& c) { GoToRecordDialog(*c.window); };
constexpr Handler kHelpLink = [](const CommandContext& c) {
    struct Link {
        uint32_t command;
        int text;
    };
    // These commands open an address named by a text number in the resources. The others that
    // kHelpLink's rows cover, 49310, 49311 and 49314, are not listed here and go on to
    // DoHelpLinkCommand.
    constexpr Link kLinks[] = {{49312, 1141}, {49316, 1154}, {49317, 1140}, {49366, 1139}, {49367, 1143}};
    for (const Link& link : kLinks)
        if (link.command == c.command) return OpenURLFromResource(1, link.text);
    DoHelpLinkCommand(c.window, c.command);
};
constexpr Handler kQuickFind = [](const CommandContext& c) { QuickFind(*c.window); };
constexpr Handler kCycleRuler = [](const CommandContext& c) { CycleRulerUnits(*c.window); };
constexpr Handler kGuide = [](const CommandContext& c) { DoGuideCommand(c.window, c.command); };
constexpr Handler kImportExport = [](const CommandContext& c) { DoImportExportCommand(c.window, c.command); };
constexpr Handler kRulerFormats = [](const CommandContext& c) {
    DoRulerOrSystemFormatsCommand(c.window, c.command);
};
constexpr Handler kTableView = [](const CommandContext& c) { DoTableViewCommand(c.window, c.command); };
constexpr Handler kInsertFile = [](const CommandContext& c) { DoInsertFileCommand(c.window, c.command); };
constexpr Handler kSort = [](const CommandContext& c) { DoSortCommand(c.window, c.command, 0); };
constexpr Handler kFindMatching = [](const CommandContext& c) { FindMatchingRecords(*c.window, c.command); };
constexpr Handler kSavedFinds = [](const CommandContext& c) { DoSavedFindsCommand(c.window, c.command); };
constexpr Handler kTextColor = [](const CommandContext& c) { ApplyTextColor(c.window); };
constexpr Handler kWindowMenu = [](const CommandContext& c) { DoWindowMenuCommand(c.window, c.command, 0); };
constexpr Handler kForgetPart = [](const CommandContext& c) { SetRememberedLayoutPart(*c.window, 0xFFFF); };
constexpr Handler kEditPart = [](const CommandContext& c) {
    const uint16_t part = GetRememberedLayoutPart(*c.window);
    // 0xFFFF stands for no remembered part and is what kForgetPart stores, so after that command
    // this one does nothing until another part is remembered.
    if (part != 0xFFFF) EditLayoutPart(*c.window, part);
};
constexpr Handler kPalette = [](const CommandContext& c) { DoPaletteCommand(c.window, c.command); };
constexpr Handler kLayoutStyle = [](const CommandContext& c) {
    PerformLayoutStyleCommand(c.window, c.command, true);
};
/// The layout bar's save (51174) keeps the layout's changes without a
/// question; its revert (51175) asks before it throws them away.
constexpr Handler kLayoutChanges = [](const CommandContext& c) {
    // The cast gives null for a missing window as well as for a model that is not an OVDocWindow,
    // so one test covers both. The handlers below that need a document window use the same cast.
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    if (!window) return;
    // Only the row 51174 to 51175 uses this handler, so a number other than 51174 is the revert.
    if (c.command == 51174)
        (void)SaveLayoutChanges(*window, false, true);
    else
        (void)DiscardLayoutChanges(*window, true, false);
};
/// The format painter is taken up, or put down when it is the tool already.
constexpr Handler kFormatPainter = [](const CommandContext& c) {
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    if (!window || window->GetUserMode() != Quarn::DataEntryView::kLayoutMode) return;
    const bool painting = window->GetCurrentTool() == OVDocWindow::kFormatPainterTool;
    window->SetCurrentTool(painting ? DocWindowOperations::kGoBackTool : OVDocWindow::kFormatPainterTool, false);
};
/// The layout bar's tools: a click chooses the tool for the next object; a
/// second click on the tool in use keeps it chosen after each object drawn.
constexpr Handler kLayoutTool = [](const CommandContext& c) {
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    // The mode is tested here because the table row cannot do it: needsWindow asks only that there
    // is a window, not that it is a document window in layout mode.
    if (!window || window->GetUserMode() != Quarn::DataEntryView::kLayoutMode) return;
    struct ToolOfCommand {
        uint32_t command;
        int32_t tool;
    };
    // The tool numbers do not follow the order of the commands: 51249 is tool 10, 51312 is tool 9
    // and 51348 is tool 8. A command added to a kLayoutTool row without an entry here would do
    // nothing.
    static constexpr ToolOfCommand kTools[] = {{51240, 1}, {51241, 2}, {51242, 3}, {51243, 4},  {51246, 5},
                                               {51247, 6}, {51248, 7}, {51249, 10}, {51312, 9}, {51348, 8}};
    for (const ToolOfCommand& t : kTools) {
        if (t.command != c.command) continue;
        // Must be read before SetCurrentTool changes the tool. With tool 3 in use, a click on
        // 51247 sets tool 6 with false; a second click finds tool 6 in use and sets it with true.
        const bool again = window->GetCurrentTool() == t.tool;
        window->SetCurrentTool(t.tool, again);
    }
};
/// The grid and guide switches of layout mode's View menu.
constexpr Handler kGridOrGuideSwitch = [](const CommandContext& c) {
    struct Switch {
        uint32_t command;
        bool grid;
        uint32_t bits;
    };
    // The bits value is one bit in either the grid flags or the guide flags, and grid says which:
    // 51153 is bit 2 of the grid flags, while 51368 is bit 2 of the guide flags.
    static constexpr Switch kSwitches[] = {
        {51153, true, 2}, {51197, true, 1}, {51203, false, 1}, {51368, false, 2}, {51369, false, 4}};
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    for (const Switch& s : kSwitches) {
        if (s.command != c.command) continue;
        if (s.grid && window) {
            // The window's props write the grid back, so the inspector shows what the menu did.
            window->GetDocWindowPropMgr().Refresh();
            Prop* prop = window->GetDocWindowPropMgr().GetGroup().GetModelProp(s.bits == 1 ? PropKeys::GridShow
                                                                                           : PropKeys::GridSnap);
            // The new value is the opposite of the flag the window holds now, so when grid bit 1
            // is set, command 51197 writes false to GridShow.
            prop->SetBool(!c.window->HasGridFlag(s.bits));
        } else if (s.grid) {
            // Without an OVDocWindow there is no property manager to go through, so the flag is
            // flipped on the model directly.
            c.window->SetGridFlag(s.bits, !c.window->HasGridFlag(s.bits));
        } else {
            c.window->SetGuideFlag(s.bits, !c.window->HasGuideFlag(s.bits));
        }
    }
    // This comes after the flags have changed, so that UpdateGrid runs with the new ones in place.
    // The document window, its controller and the selection manager may each be missing, and then
    // there is nothing to update.
    DocViewController* controller = window ? window->GetDocViewController() : nullptr;
    if (SelectionViewManager* selection = controller ? controller->GetSelectionViewManager() : nullptr)
        selection->UpdateGrid();
};
constexpr Handler kOtherTextColor = [](const CommandContext& c) { DoOtherTextColorCommand(c.window); };
constexpr Handler kAbout = [](const CommandContext& c) { DoAboutCommand(c.window); };
constexpr Handler kSendMail = [](const CommandContext& c) { DoSendMailCommand(c.window); };
constexpr Handler kInspector = [](const CommandContext&) { GetInspectorUI().ToggleInspector(); };
constexpr Handler kTabs = [](const CommandContext& c) { DoTabsCommand(c.window); };
/// View/Rulers in layout mode: both rulers shown or hidden.
constexpr Handler kLayoutRulers = [](const CommandContext& c) {
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    if (!window || window->GetUserMode() != Quarn::DataEntryView::kLayoutMode) return;
    // The flag is flipped first, so that the scroller and the rulers are both updated with the new
    // state in place.
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, !window->HasFlag(OVDocWindow::kLayoutRulersFlag));
    if (ScrollerViewController* scroller = window->GetScrollerViewController()) scroller->Update(false);
    window->UpdateRulers();
};

/// The device guide menu of the layout bar: the preference changes, and the
/// layout's views are built again with the outlines it now asks for.
constexpr Handler kDeviceGuide = [](const CommandContext& c) {
    // When ToggleDeviceGuide answers false the views are left as they are. It is asked before the
    // window is looked at, so a missing document window skips only the rebuilding and not the
    // change of preference.
    if (!ToggleDeviceGuide(c.command)) return;
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    if (DocViewController* controller = window ? window->GetDocViewController() : nullptr)
        controller->SetNeedsUpdate(1);
};

/// The device guide menu's Custom Size...: a size kept shows at once.
constexpr Handler kCustomDeviceSize = [](const CommandContext& c) {
    // A false answer ends the command here, so the layout is not built again when no size was
    // kept.
    if (!AskCustomDeviceGuideSize()) return;
    auto* window = dynamic_cast<OVDocWindow*>(c.window);
    if (DocViewController* controller = window ? window->GetDocViewController() : nullptr)
        controller->SetNeedsUpdate(1);
};

using enum Finish;

// Sorted by number; a number appears in one row only.
constexpr CommandRow kFixedCommands[] = {
    {49153, 49154, kPreferences, kDirty, false},
    {49155, 49158, kRecord, kDirty, false},
    {49159, 49159, kWindow, kDirty, true},
    {49160, 49160, kPrint, kProps, false},
    {49161, 49161, kValueLists, kProps, false},
    {49162, 49167, kSpelling, kDirty, false},
    {49168, 49168, kEdit, kDirty, false},
    {49169, 49169, kPrint, kProps, false},
    {49170, 49170, kActiveObject, kDirty, true},
    {49171, 49171, kFile, kNone, false},
    {49173, 49174, kWindow, kDirty, true},
    {49175, 49178, kFontSize, kDirty, false},
    {49179, 49181, kRulerUnits, kDirty, false},
    {49182, 49182, kEdit, kDirty, false},
    {49183, 49183, kHelp, kDirty, false},
    {49184, 49196, kFontSize, kDirty, false},
    {49197, 49211, kTextStyle, kDirty, false},
    {49212, 49218, kTextAlign, kDirty, false},
    {49219, 49221, kLineSpacing, kDirty, false},
    {49222, 49222, kFile, kProps, false},
    {49223, 49223, kRecover, kProps, false},
    {49224, 49224, kFile, kProps, false},
    {49225, 49226, kFontSize, kDirty, false},
    {49227, 49227, kTabs, kDirty, false},
    {49228, 49229, kFile, kProps, false},
    {49230, 49230, kDataSources, kProps, false},
    {49236, 49236, kStatusArea, kDirty, true},
    {49242, 49244, kInsert, kDirty, false},
    {49245, 49245, kEdit, kDirty, false},
    {49246, 49248, kInsert, kDirty, false},
    {49249, 49250, kWindow, kDirty, true},
    {49251, 49251, kActiveObject, kDirty, true},
    {49253, 49253, kActiveObject, kDirty, true},
    {49254, 49255, kZoom, kDirty, true},
    {49256, 49256, kNothing, kDirty, false},
    {49271, 49271, kFile, kProps, false},
    {49273, 49279, kFindReplace, kDirty, false},
    {49287, 49287, kNothing, kProps, false},
    {49289, 49289, kNothing, kDirty, false},
    {49291, 49291, kFile, kProps, false},
    {49293, 49293, kNothing, kProps, false},
    {49296, 49296, kGoToRecord, kDirty, true},
    {49299, 49299, kFile, kProps, false},
    {49303, 49305, kSpelling, kDirty, false},
    {49309, 49309, kFile, kProps, false},
    {49310, 49312, kHelpLink, kDirty, false},
    {49314, 49314, kHelpLink, kDirty, false},
    {49316, 49317, kHelpLink, kDirty, false},
    {49320, 49321, kEdit, kDirty, false},
    {49322, 49323, kWindow, kDirty, true},
    {49326, 49326, kRecord, kDirty, false},
    {49327, 49327, kTextStyle, kDirty, false},
    {49328, 49329, kWindow, kDirty, true},
    {49330, 49330, kQuickFind, kDirty, true},
    {49331, 49331, kCycleRuler, kDirty, true},
    {49332, 49364, kFile, kProps, false},
    {49366, 49367, kHelpLink, kDirty, false},
    {49369, 49369, kFile, kProps, false},
    {49372, 49372, kDataViewer, kNone, false},
    {49405, 49407, kGuide, kDirty, false},
    {49409, 49409, kThemes, kProps, false},
    // Shown with the cloud interface only, which the engine never shows here.
    {49410, 49412, kNothing, kDirty, false},
    {49413, 49413, kFile, kProps, false},
    {49414, 49414, kNothing, kDirty, false},
    {49415, 49415, kNothing, kProps, false},
    {49440, 49440, kNothing, kDirty, false},
    {50152, 50152, kFile, kProps, false},
    {50155, 50155, kRecord, kDirty, false},
    {50156, 50156, kEdit, kDirty, false},
    {50157, 50165, kRecord, kDirty, false},
    {50166, 50166, kWindow, kDirty, true},
    {50167, 50167, kImportExport, kDirty, false},
    {50168, 50168, kSendMail, kNone, true},
    {50170, 50170, kImportExport, kDirty, false},
    {50286, 50286, kImportExport, kDirty, false},
    {50171, 50172, kRecord, kDirty, false},
    {50190, 50192, kRecord, kDirty, false},
    {50195, 50199, kRecord, kDirty, false},
    {50200, 50201, kRulerFormats, kDirty, false},
    {50204, 50204, kWindow, kDirty, true},
    {50206, 50208, kTableView, kDirty, false},
    {50209, 50211, kRecord, kDirty, false},
    {50212, 50212, kEdit, kDirty, false},
    {50213, 50215, kRecord, kDirty, false},
    {50216, 50217, kInsertFile, kDirty, false},
    {50218, 50220, kImportExport, kDirty, false},
    {50222, 50223, kSort, kDirty, false},
    {50224, 50224, kRecord, kDirty, false},
    {50225, 50226, kWindow, kDirty, true},
    {50227, 50227, kGoToRecord, kDirty, true},
    {50228, 50230, kFindMatching, kDirty, true},
    {50233, 50233, kSavedFinds, kDirty, false},
    {50234, 50235, kRecord, kDirty, false},
    {50237, 50241, kTableView, kDirty, false},
    {50244, 50255, kTableView, kDirty, false},
    {50257, 50257, kInsertFile, kDirty, false},
    {50264, 50264, kTextColor, kDirty, false},
    {50269, 50269, kWindowMenu, kProps, false},
    {50279, 50280, kWindowMenu, kProps, false},
    {50281, 50282, kImportExport, kDirty, false},
    {50283, 50283, kTableView, kDirty, false},
    {50285, 50285, kImportExport, kDirty, false},
    {50290, 50294, kTableView, kDirty, false},
    {50301, 50302, kInsertFile, kDirty, false},
    {50304, 50307, kEdit, kDirty, false},
    {50308, 50308, kForgetPart, kProps, true},
    {50408, 50408, kFile, kProps, false},
    {50410, 50410, kFile, kProps, false},
    {51153, 51153, kGridOrGuideSwitch, kProps, true},
    {51172, 51172, kLayoutStyle, kDirty, false},
    {51174, 51175, kLayoutChanges, kDirty, true},
    {51176, 51179, kLayoutStyle, kDirty, false},
    {51181, 51185, kLayoutStyle, kDirty, false},
    {51194, 51194, kLayoutRulers, kProps, true},
    {51197, 51197, kGridOrGuideSwitch, kProps, true},
    {51203, 51203, kGridOrGuideSwitch, kProps, true},
    {51221, 51221, kPalette, kDirty, true},
    {51228, 51228, kWindow, kDirty, true},
    {51229, 51236, kInsert, kDirty, false},
    {51240, 51243, kLayoutTool, kProps, true},
    {51246, 51249, kLayoutTool, kProps, true},
    {51251, 51251, kInsert, kDirty, false},
    {51262, 51262, kEditPart, kDirty, true},
    {51263, 51271, kInsert, kDirty, false},
    {51282, 51282, kFormatPainter, kProps, false},
    {51283, 51284, kWindow, kDirty, true},
    {51285, 51285, kGoToRecord, kDirty, true},
    {51286, 51299, kLayoutStyle, kDirty, false},
    {51312, 51312, kLayoutTool, kProps, true},
    {51313, 51313, kLayoutStyle, kDirty, false},
    {51314, 51314, kInsert, kDirty, false},
    {51322, 51323, kSavedFinds, kDirty, false},
    {51327, 51327, kSavedFinds, kDirty, false},
    {51328, 51328, kNothing, kDirty, false},
    {51329, 51329, kInspector, kNone, false},
    {51346, 51346, kLayoutStyle, kDirty, false},
    {51347, 51347, kInsert, kDirty, false},
    {51348, 51348, kLayoutTool, kProps, true},
    {51352, 51357, kInsert, kDirty, false},
    {51362, 51362, kInsert, kDirty, false},
    {51368, 51369, kGridOrGuideSwitch, kProps, true},
    {51392, 51396, kDeviceGuide, kProps, true},
    {51398, 51399, kDeviceGuide, kProps, true},
    {51400, 51400, kCustomDeviceSize, kProps, true},
    {51401, 51401, kDeviceGuide, kProps, true},
    {51405, 51409, kLayoutStyle, kDirty, false},
    {51412, 51420, kLayoutStyle, kDirty, false},
    {51421, 51421, kInsert, kDirty, false},
    {51422, 51423, kDeviceGuide, kProps, true},
    {51437, 51437, kInsert, kDirty, false},
    {51438, 51440, kLayoutStyle, kDirty, false},
    {51500, 51508, kLayoutStyle, kDirty, true},
    {54282, 54283, kPalette, kDirty, true},
    {54284, 54284, kOtherTextColor, kDirty, false},
    {57600, 57601, kFile, kProps, false},
    {57602, 57602, kFile, kNone, false},
    {57606, 57606, kPrintSetup, kProps, false},
    {57607, 57607, kFile, kProps, false},
    {57632, 57632, kEdit, kDirty, false},
    {57634, 57635, kEdit, kDirty, false},
    {57637, 57637, kEdit, kDirty, false},
    {57642, 57643, kEdit, kDirty, false},
    {57648, 57652, kWindowMenu, kProps, false},
    {57664, 57664, kAbout, kDirty, false},
};

// The scan goes on to the last row before it gives up. It must not stop at the first row above the
// number: 50286 stands right after 50170, so 50171 would then be missed.
const CommandRow* FindFixedRow(uint32_t command) {
    for (const CommandRow& row : kFixedCommands)
        if (command >= row.first && command <= row.last) return &row;
    return nullptr;
}

// The indexed blocks: the low byte n selects the item.
void RunIndexed(Quarn::OVWindowModel* window, uint32_t command) {
    // The block picks the function, and n is passed on counted from 0 or from 1 as the call shows.
    // Functions that serve several blocks, such as DoPaletteCommand, get the whole number instead,
    // since n alone would not tell the blocks apart.
    const uint32_t block = Commands::BlockOf(command);
    const int n = Commands::IndexOf(command);
    if (block == 0x8000) return DoScriptsMenuCommand(window, n + 1);
    // The Scripts menu's count goes on here without a gap: 0x80FF has n = 255 and gives entry 256,
    // and 0x8700 has n = 0 and gives entry 257.
    if (block == 0x8700) return DoScriptsMenuCommand(window, n + 257);
    if (block == 0x8400 || (block >= 0x8E00 && block <= 0x9700)) return DoTableViewCommand(window, command);
    if (block == 0x8500) return DoFindOperatorCommand(window, n + 1);
    // The last number of the block, 0x86FF, is kept for the last layout, so this block reaches
    // only layouts 1 to 255 by their number.
    if (block == 0x8600) return GoToLayoutNumber(window, n == 255 ? kLastLayout : n + 1);
    if (block == 0x8800) return DoWindowMenuCommand(window, command, n);
    // Here the block's first number goes in as the command and n as the index, while kSort passes
    // its own number with index 0.
    if (block == 0x8900) return DoSortCommand(window, 0x8900, n);
    if (block == 0x8A00) return DoMenuSetCommand(window, n);
    if (block == 0x8B00) return ApplySpellingSuggestion(window, n);
    if (block == 0x8C00 || block == 0x8D00) return DoFindsMenuCommand(window, command);
    if (block == 0xA000 || block == 0xA100 || block == 0xA200 || block == 0xA400)
        return DoPaletteCommand(window, command);
    if (block == 0xA300) return DoTextColorMenuCommand(window, n);
    // This test spans eight blocks, but the built table lets only 0xB400 to 0xB4FF get as far as
    // this from ExecuteCommand.
    if (block >= 0xB400 && block <= 0xBB00) return DoFontMenuCommand(window, command);
    if (block == 0x9C00) return PerformLayoutStyleCommand(window, command, true);
    // 0x8100, 0x8200, 0x9800-0x9B00, 0x9D00-0x9F00 and 0xBC00-0xBF00 run nothing.
}

// The window a command runs in, looked up again once the command is done: a
// dialog the command ran may have let the window close meanwhile, and what is
// left to do is done only in a window that is still there. A window the session
// does not list (one a caller made on its own) is taken as it is.
class CommandWindow {
public:
    // Must be built before the command runs, while the window pointer is still good. The address
    // is compared with the session's windows once, here; for a listed window the id is kept for
    // the later lookup, because by then the pointer may belong to a window that has closed.
    explicit CommandWindow(Quarn::OVWindowModel* window) : mWindow(window) {
        Quarn::OVSession* session = Session();
        mListed = window && session &&
                  session->FindWindowIf([window](Quarn::OVWindowModel& w) { return &w == window; });
        if (mListed) mId = window->GetWindowId();
    }
    Quarn::OVWindowModel* Get() const {
        // An unlisted window comes back as it was given, and so does null.
        if (!mListed) return mWindow;
        Quarn::OVSession* session = Session();
        const uint32_t id = mId;
        // Null when no window of the session has the id any more, or when the session itself is
        // gone.
        return session
                   ? session->FindWindowIf([id](Quarn::OVWindowModel& w) { return w.GetWindowId() == id; })
                   : nullptr;
    }

private:
    static Quarn::OVSession* Session() { return AppSession(); }
    Quarn::OVWindowModel* mWindow;
    bool mListed = false;
    // Read only when mListed is true, so the 0 of an unlisted window is not looked up.
    uint32_t mId = 0;
};

void FinishCommand(Quarn::OVWindowModel* window, Finish finish) {
    // A null window is accepted, so callers can hand over what CommandWindow::Get returns without
    // a test of their own.
    if (!window || finish == kNone) return;
    if (finish == kDirty) SetDirtyWindow(*window);
    MarkSelectionPropsStale(*window);
}

// Menus, shortcuts and buttons reach ExecuteCommand without the enabling having
// been asked, so the privilege is checked again before any handler runs. A
// script runs under the account that started it and gains none of its rights.
bool IsRefusedForPrivilege(Quarn::OVWindowModel* window, uint32_t command) {
    const uint32_t bits = GetCommandPrivilege(command);
    // A command that needs no privilege is not refused, nor is one without a window, since there
    // is then no file user to ask.
    if (!bits || !window) return false;
    const Quarn::DBError error = window->GetFileUser().CheckAccess(bits);
    if (!error.IsError()) return false;
    ReportError(error);
    return true;
}

// A command whose handler is not built never looks as if it ran.
bool RefuseNotBuilt() {
    // The beep is the only sign to the user. The false that follows is meant as the caller's own
    // result, so a refusal is a single return statement.
    XSound::SysBeep(1);
    return false;
}

// The framework's own numbers: the application's command routing runs them.
bool IsFrameworkCommand(uint32_t command) {
    // PerformCommand asks this with the number as it was given and before the enabling test.
    // ExecuteCommand asks it with the folded number, and only when no row of the fixed table took
    // the command.
    return (command >= 50652 && command <= 51151) || (command >= 57649 && command <= 57652) ||
           command == Commands::kExitCommand || command == 57666 || (command >= 57669 && command <= 57671);
}

bool RouteToApplication(uint32_t command) {
    CWinApp* app = AfxGetApp();
    // Without an application object the answer is false, the same as when OnCmdMsg does not take
    // the command.
    return app && app->OnCmdMsg(command, CN_COMMAND, nullptr);
}

} // namespace

std::span<const CommandAlias> GetCommandAliasTable() {
    return kAliases;
}

uint32_t GetCommandPrivilege(uint32_t command) {
    struct Needs {
        uint32_t first, last, bits;
    };
    using Quarn::DBPrivileges;
    // Both ends of a range are included, and a command in no row needs nothing and gives 0. A
    // custom item is matched by its own number, so ExecuteCommand may ask twice for it: once for
    // the item and, when the custom menu bar does not take it, once more for the base command it
    // stands for.
    constexpr Needs kNeeds[] = {
        {49156, 49156, DBPrivileges::kManageLayoutsPrivilege},
        {49224, 49224, DBPrivileges::kExportPrivilege},
        {50152, 50152, DBPrivileges::kPrintPrivilege},
        {50167, 50167, DBPrivileges::kExportPrivilege | DBPrivileges::kEditPrivilege},
        {50170, 50170, DBPrivileges::kEditPrivilege},
        {50286, 50286, DBPrivileges::kEditPrivilege},
        {50218, 50220, DBPrivileges::kEditPrivilege},
        {50281, 50281, DBPrivileges::kExportPrivilege | DBPrivileges::kEditPrivilege},
        {51500, 51500, DBPrivileges::kManageLayoutsPrivilege},
        {Commands::kFirstCustomMenuItem, Commands::kLastCustomMenuItem, DBPrivileges::kNormalMenusPrivilege},
    };
    for (const Needs& n : kNeeds)
        if (command >= n.first && command <= n.last) return n.bits;
    return 0;
}

uint32_t MapCommandAlias(uint32_t command, Quarn::OVWindowModel* window) {
    // The custom item is resolved first, so that its base command may be an alias in turn: an item
    // standing for 49280 ends as 49273. A result still in the custom range matches no alias and is
    // returned as it is, which callers have to test for.
    if (command >= Commands::kFirstCustomMenuItem && command <= Commands::kLastCustomMenuItem)
        command = CustomMenuManager::Instance().MapToBaseCommand(window, command);
    for (const CommandAlias& a : kAliases)
        if (a.alias == command) return a.base;
    return command;
}

uint32_t UnmapCommandAlias(uint32_t command) {
    // The reverse of the alias step only: 49273 gives 49280, and a number without an alias, such
    // as 49160, comes back unchanged. Custom menu items are not brought back.
    for (const CommandAlias& a : kAliases)
        if (a.base == command) return a.alias;
    return command;
}

// A given window wins over the active one. With no active application window the answer is null
// and FrontWindowModel is not asked; it is the fallback only for an active window that has no
// model of its own.
Quarn::OVWindowModel* ChooseCommandWindow(Quarn::OVWindowModel* given) {
    if (given) return given;
    XMLWindow* active = ActiveAppWindow();
    if (!active) return nullptr;
    if (Quarn::OVWindowModel* model = WindowModelFromXMLWindow(active, true)) return model;
    return FrontWindowModel(true, true);
}

bool HasCommandPrivilege(Quarn::OVWindowModel* window, uint32_t command) {
    const uint32_t bits = GetCommandPrivilege(command);
    // Asks the file user without reporting anything, unlike IsRefusedForPrivilege, so it suits a
    // caller that only wants to know. The answer is true when there is no window to ask.
    return !bits || !window || window->GetFileUser().HasAccess(bits);
}

// True means that a handler ran, not that its work succeeded, because handlers return nothing.
// False means that the command was refused, that the window it needs is missing or that the
// application's routing did not take it.
bool ExecuteCommand(Quarn::OVWindowModel* given, uint32_t command, int confirm) {
    // This comes before the checks, so a command that is refused further down counts as activity
    // too.
    if (Quarn::OVSession* session = AppSession()) session->IndicateNotIdle();
    Quarn::OVWindowModel* window = ChooseCommandWindow(given);

    if (command >= Commands::kFirstCustomMenuItem && command <= Commands::kLastCustomMenuItem) {
        if (IsRefusedForPrivilege(window, command)) return false;
        CustomMenuManager& menus = CustomMenuManager::Instance();
        const CommandWindow ran(window);
        // When no custom bar is in force, or the bar does not take the item, the number falls
        // through and is folded to its base command below.
        if (menus.HasCustomMenuBar() && menus.PerformCustomItem(window, command)) {
            FinishCommand(ran.Get(), kProps);
            return true;
        }
    }
    // From here on only the folded number is used, since the built table, the fixed rows and the
    // handlers' own tables list base numbers.
    command = MapCommandAlias(command, window);
    // A custom number that no bar in force took stands for nothing.
    if (command >= Commands::kFirstCustomMenuItem && command <= Commands::kLastCustomMenuItem) return RefuseNotBuilt();
    // The privilege comes first, so that a caller without the right is told so
    // whether or not the command is built yet.
    if (IsRefusedForPrivilege(window, command)) return false;
    if (!IsCommandBuilt(command)) return RefuseNotBuilt();

    const CommandWindow ran(window);
    // Indexed commands have no row and so no needsWindow: their functions are called even when the
    // window is null. They all finish as kProps.
    if (Commands::IsIndexed(command)) {
        RunIndexed(window, command);
        FinishCommand(ran.Get(), kProps);
        return true;
    }
    const CommandRow* row = FindFixedRow(command);
    // A number can be built and still have no row here. Only the framework's numbers and the
    // window entries have somewhere else to go; any other is refused as not built.
    if (!row) {
        // Exit and the window entries are built in the application's routing.
        if (IsFrameworkCommand(command) || command >= Commands::kFirstMDIChild)
            return RouteToApplication(command);
        return RefuseNotBuilt();
    }
    // Refused without a beep, unlike a command that is not built.
    if (row->needsWindow && !window) return false;
    row->handler({window, command, confirm != 0});
    // The window is asked for again through ran, because the handler may have closed it and the
    // local pointer would then no longer be valid.
    FinishCommand(ran.Get(), row->finish);
    return true;
}

// Stricter than ExecuteCommand: a disabled command is refused here, and queued scripts get their
// turn first. The window may be null, and ExecuteCommand then chooses one.
bool PerformCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript, int confirm) {
    Quarn::OVSession* session = AppSession();
    // Exit is refused, without a beep, while the session has a modal document window.
    if (command == Commands::kExitCommand && session && session->GetLastModalDocWnd()) return false;
    // The base number serves only the test for built commands. The number as given goes on to
    // ExecuteCommand, which has to see the custom number to offer the item to the custom menu bar.
    const uint32_t base = MapCommandAlias(command, window);
    // True when folding found no base command. The built table lists 53152 to 54151 as built, so
    // IsCommandBuilt alone would let such a number pass with no custom bar there to run it.
    const bool custom = base >= Commands::kFirstCustomMenuItem && base <= Commands::kLastCustomMenuItem;
    // A custom number stands for nothing while no custom bar is in force.
    if (!IsCommandBuilt(base) || (custom && !CustomMenuManager::Instance().HasCustomMenuBar())) return RefuseNotBuilt();
    // Routed before the enabling test and before any queued script is started, so neither applies
    // to these numbers.
    if (IsFrameworkCommand(command)) return RouteToApplication(command);
    // A disabled command is dropped without a beep. The forScript value matters only to this test
    // and is not passed on to ExecuteCommand.
    if (!IsCommandEnabled(window, command, forScript != 0)) return false;

    ScriptRuntime* runtime = GetScriptRuntime();
    // Scripts queued earlier run before the command. While a script is already running the queue
    // is left alone, so a command performed by that script does not start the queued ones in the
    // middle of it.
    if (runtime && session && runtime->IsQueued() && !runtime->IsRunning()) {
        // The queued script may close the window: look it up again by its id.
        const uint32_t windowId = window ? window->GetWindowId() : 0;
        runtime->StartQueuedScripts();
        if (window) {
            // A window that a script closed gives null here, which ExecuteCommand takes as no
            // window given.
            window = session->FindWindowIf(
                [windowId](Quarn::OVWindowModel& w) { return w.GetWindowId() == windowId; });
        }
    }
    return ExecuteCommand(window, command, confirm);
}
