/*
 * Answers the status bars' questions about one document window and carries out their commands. The
 * model reads the window's mode, cursor, row set, layout and script afresh at each question, and
 * passes changes to a single receiver. The controller decides which commands are enabled, keeping
 * the answers in a cache that others must invalidate, and runs a command only while the window is
 * the valid active one. The two lean on each other: the model asks the window's controller about
 * commands, and the controller's quick find takes its text from the model.
 */
#include "commands/status/DocWindowStatus.h"

#include "commands/status/NavigationBars.h"

#include "basekit/Unicode.h"
#include "commands/BuiltCommands.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRecordLedger.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "layout/window/DSDocPreviewController.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/AfxApp.h"
#include "ui/dialogs/AppFile.h"
#include "ovengine/OVFileUser.h"

#include <algorithm>

namespace {

constexpr int32_t kTextGroup = 329;
constexpr int kFetchOption = 2;
// The values of the window's user mode as used here. The window can also report others, such as 4,
// which the model's GetCoreUserMode turns into kBrowse.
constexpr int32_t kBrowse = 0;
constexpr int32_t kFind = 1;
constexpr int32_t kLayout = 2;
constexpr int32_t kPreview = 3;

constexpr uint32_t kNextRecordCommand = 49249;
constexpr uint32_t kPreviousRecordCommand = 49250;
constexpr uint32_t kFirstLayoutCommand = 0x8600;
constexpr uint32_t kFindNavigationCommand = 50227;
constexpr uint32_t kNavigationCommand = 49296;

// The operators' menu: texts 2286 on, each the command of its place in the
// find-operator block.
constexpr int kFindOperatorsMenu = 10201;
constexpr int32_t kFindOperatorsTitle = 1046;
constexpr int32_t kFirstOperatorText = 2286;
constexpr int32_t kLastOperatorText = 2306;
// Added to a text's distance from kFirstOperatorText to give the item's command: text 2289 gives
// 0x8500 + 3 = 0x8503. Moving the first text therefore shifts the command of every operator.
constexpr uint32_t kFindOperatorBlock = 0x8500;

// The texts of group 329 a status toolbar shows for a command or a bar: label,
// tooltip (0 for none).
struct CommandTexts {
    uint32_t command;
    uint32_t label;
    uint32_t tooltip;
};
// The rows need no order, as FindTexts goes through them from the top and takes the first match; a
// second row for the same command would never be reached. Commands may share texts, as 50163 and
// 51163 do.
constexpr CommandTexts kStatusCommandTexts[] = {
    {1114, 706, 707},   {1115, 755, 756},   {1116, 757, 758},   {1117, 759, 760},   {1146, 767, 0},
    {1149, 771, 773},   {11077, 761, 0},    {11078, 762, 0},    {11079, 763, 0},    {11080, 764, 0},
    {11090, 765, 0},    {49330, 765, 766},  {49158, 722, 723},  {49260, 751, 752},  {49297, 749, 750},
    {49299, 745, 746},  {50157, 724, 725},  {50158, 708, 709},  {50161, 718, 719},  {50163, 716, 717},
    {50164, 747, 748},  {50165, 768, 769},  {50167, 720, 721},  {50172, 732, 733},  {50196, 753, 754},
    {50209, 726, 727},  {50211, 710, 711},  {50281, 739, 740},  {50282, 741, 742},  {50285, 743, 744},
    {51161, 712, 713},  {51162, 714, 715},  {51163, 716, 717},  {57606, 737, 738},  {57607, 734, 735},
    {57648, 728, 729},
};

// Null for a command without a row; the label and the tooltip are then empty.
const CommandTexts* FindTexts(uint32_t command) {
    for (const CommandTexts& row : kStatusCommandTexts)
        if (row.command == command) return &row;
    return nullptr;
}

Quarn::unistring Text(uint32_t id) {
    return XGetResString(kTextGroup, int32_t(id), kFetchOption);
}

// The title the custom menu bar in force gives the command, its ampersands
// doubled so that they show; false when the bar gives none.
bool CustomTitle(uint32_t command, Quarn::unistring& title) {
    const CustomMenuManager& menus = CustomMenuManager::Instance();
    const OVCustomMenuBar* bar = menus.GetCustomMenuBar();
    if (!bar) return false;
    // The bar knows a command under its mapped number, so the lookup must not use the caller's
    // number directly.
    uint32_t number = menus.MapCommandID(command);
    Quarn::unistring text;
    if (!bar->GetCommandTitle(number, text, true, true)) return false;
    // Cleared only once the bar has supplied a text, so a false result leaves the caller's string
    // as it was.
    title.clear();
    for (char16_t c : text) {
        // "Find & Sort" comes out as "Find && Sort", which a control that reads ampersands as
        // mnemonics shows with one ampersand.
        if (c == u'&') title.push_back(u'&');
        title.push_back(c);
    }
    return true;
}

// Null when the window's file user is not an AppFile. The recent quick finds then count as none,
// and adding or clearing does nothing.
AppFile* AppFileOf(const OVDocWindow& window) {
    return dynamic_cast<AppFile*>(&window.GetFileUser());
}

} // namespace

// Lists the layouts in the catalog's order. Hidden ones are left out except in layout mode, but
// the current layout stays in the list even when hidden, so that a menu made of the items can
// still mark it.
std::vector<LayoutKeyCollection::Item> LayoutKeyCollection::Items() const {
    std::vector<Item> items;
    Quarn::OVLayoutCatalog& catalog = mWindow.GetFileUser().GetLayoutCatalog();
    const bool showHidden = mWindow.GetUserMode() == kLayout;
    const Quarn::KTSerialKey<9>& current = mWindow.GetLayoutKey();
    for (const Quarn::KTSerialKey<9>& key : catalog.GetLayoutKeys()) {
        const bool isCurrent = key == current;
        if (!showHidden && !isCurrent && catalog.IsLayoutHidden(key)) continue;
        const Quarn::OVLayout* layout = mWindow.GetLayout();
        // The current layout's name is looked up by the loaded layout's own key; without a loaded
        // layout the key from the catalog serves, as for the other items.
        items.push_back({key.GetValue(), isCurrent && layout ? catalog.GetMemberName(layout->GetKey())
                                                              : catalog.GetMemberName(key)});
    }
    return items;
}

// One receiver at a time: another, or the same one again, is refused until RemoveReceiver
// succeeds. The pointer is kept and called later, so the receiver must stay alive until it is
// removed.
bool DocWindowStatusModel::SetReceiver(IDocWindowStatusReceiver* receiver) {
    if (mReceiver) return false;
    mReceiver = receiver;
    return true;
}

// Only the registered receiver can be taken off; a null or foreign pointer changes nothing and
// gives false.
bool DocWindowStatusModel::RemoveReceiver(IDocWindowStatusReceiver* receiver) {
    if (!mReceiver || mReceiver != receiver) return false;
    mReceiver = nullptr;
    return true;
}

// Reduces the window's mode to the four the bars know, anything else becoming browse. Code that
// must tell mode 4 from browse has to ask the window itself, as IsCountFinal does.
int32_t DocWindowStatusModel::GetCoreUserMode() const {
    const int32_t mode = mWindow.GetCoreUserMode();
    return mode == kFind || mode == kLayout || mode == kPreview ? mode : kBrowse;
}

bool DocWindowStatusModel::GetCustomCommandTitle(uint32_t command, Quarn::unistring& title) {
    return CustomTitle(command, title);
}

// 1 when the window uses the standard menu set, 2 for any other set.
int32_t DocWindowStatusModel::GetMenuSetKind() const {
    const Quarn::KTSerialKey<9> key = CustomMenuManager::Instance().GetWindowMenuSetKey(mWindow);
    return key == Quarn::KTSerialKey<9>(Quarn::KStandardMenuSet) ? 1 : 2;
}

// A title from the custom menu bar wins over the built-in text, so a renamed command reads the
// same in the bar as in the menu. A command known to neither gives an empty label.
Quarn::unistring DocWindowStatusModel::GetCommandLabel(uint32_t command) const {
    if (Quarn::unistring title; CustomTitle(command, title)) return title;
    const CommandTexts* row = FindTexts(command);
    return row ? Text(row->label) : Quarn::unistring();
}

// Takes the same custom title as the label does. Otherwise a row with tooltip 0, such as that of
// 1146, gives an empty text instead of a lookup of text 0.
Quarn::unistring DocWindowStatusModel::GetCommandTooltip(uint32_t command) const {
    if (Quarn::unistring title; CustomTitle(command, title)) return title;
    const CommandTexts* row = FindTexts(command);
    return row && row->tooltip ? Text(row->tooltip) : Quarn::unistring();
}

Quarn::unistring DocWindowStatusModel::GetLayoutName() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    return layout ? mWindow.GetFileUser().GetLayoutCatalog().GetMemberName(layout->GetKey()) : Quarn::unistring();
}

uint64_t DocWindowStatusModel::GetLayoutKey() const {
    return mWindow.GetLayoutKey().GetValue();
}

// The first layout command stands for the whole menu; the layouts are not tested one by one.
bool DocWindowStatusModel::IsLayoutMenuEnabled() const {
    return mWindow.GetStatusController()->IsCommandEnabled(kFirstLayoutCommand);
}

void DocWindowStatusModel::GotoLayout(uint64_t key) {
    (void)mWindow.GotoLayout(Quarn::KTSerialKey<9>(key));
}

// The position counts requests in find mode, rows in browse mode and pages in preview. Layout mode
// has no position and gives 0, as does browse mode without a cursor.
int64_t DocWindowStatusModel::GetCurrentPosition() const {
    const int32_t mode = GetCoreUserMode();
    // Find mode's rows are its requests, not the records found before.
    if (mode == kFind) return int64_t(mWindow.GetCurrentRequest());
    if (mode == kBrowse) {
        const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
        return cursor ? int64_t(cursor->GetRowOffset()) : 0;
    }
    if (mode == kPreview) return mWindow.GetActivePreviewController()->GetCurrentPage();
    return 0;
}

// Find mode moves among requests under a command of its own; the other modes share one navigation
// command.
bool DocWindowStatusModel::IsNavigationEnabled() const {
    DocWindowStatusController& controller = *mWindow.GetStatusController();
    return controller.IsCommandEnabled(GetCoreUserMode() == kFind ? kFindNavigationCommand : kNavigationCommand);
}

void DocWindowStatusModel::GotoPosition(int64_t n, bool clampToLast) {
    // A page beyond the current one may not be laid out yet, so the preview is sent there before
    // the general move. With page 3 showing and pagination unfinished, 10 takes this step and 2
    // does not. IsCountFinal comes first in the test so that browse, find and layout mode never
    // ask the preview controller.
    if (!IsCountFinal() && n > mWindow.GetActivePreviewController()->GetCurrentPage()) (void)mWindow.GotoPreviewPage(n);
    (void)mWindow.GetOperations().DocWindowGotoRecordOrPage(n, clampToLast);
}

// Tells whether GetCount can still grow. In preview that depends on the pagination, mode 4 is
// never final, and the remaining modes are.
bool DocWindowStatusModel::IsCountFinal() const {
    // The window's own mode, because the model's version would turn 4 into browse and report a
    // final count.
    const int32_t mode = mWindow.GetCoreUserMode();
    if (mode == 4) return false;
    if (mode != kPreview) return true;
    return mWindow.GetActivePreviewController()->IsPaginationComplete();
}

// Counts what GetCurrentPosition counts: requests, rows or pages, and 0 in layout mode. `force`
// matters only in preview.
int64_t DocWindowStatusModel::GetCount(bool force) {
    const int32_t mode = GetCoreUserMode();
    if (mode == kFind) return int64_t(mWindow.GetRequestCount());
    if (mode == kBrowse) {
        const Quarn::DBRowSet* rows = mWindow.GetRowSet();
        return rows ? int64_t(rows->GetRowCount()) : 0;
    }
    if (mode != kPreview) return 0;
    IDocPreviewController& preview = *mWindow.GetActivePreviewController();
    // Going to the last page makes the preview finish its pagination, and the result is the count.
    // This is more than a query: it can take long and works on the preview itself, so ask for it
    // only when the final number is needed.
    if (force && !preview.IsPaginationComplete()) return mWindow.GotoPreviewPage(DSDocPreviewControllerBase::kLastPage);
    return preview.GetPageCount(false);
}

Quarn::unistring DocWindowStatusModel::GetSortStatusText() const {
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    const int32_t order = rows ? rows->GetRowOrder() : 0;
    // Order 1 shows text 685 and order 2 text 686; any other order, or no row set, shows 684.
    return Text(order == 1 ? 685 : order == 2 ? 686 : 684);
}

int64_t DocWindowStatusModel::GetTotalRecordCount() const {
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    if (!rows) return 0;
    // The table's ledger counts its records without reading them; a table from
    // before the ledger is walked once.
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
    // A failed search counts as 0 records, which makes HasFoundSet false rather than showing a
    // wrong proportion.
    if (mWindow.GetFileUser().FindAll(rows->GetTableAliasKey(), all).IsError() || !all) return 0;
    return int64_t(all->GetRowCount());
}

// True when the window shows fewer rows than its table holds: 40 of 100 is a found set, 100 of 100
// is not. It runs a FindAll each time through GetTotalRecordCount.
bool DocWindowStatusModel::HasFoundSet() const {
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    return rows && int64_t(rows->GetRowCount()) < GetTotalRecordCount();
}

int64_t DocWindowStatusModel::GetFoundCount() const {
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    return rows ? int64_t(rows->GetRowCount()) : 0;
}

// The omit mark belongs to a find request, so outside find mode it reads as false and SetOmitState
// does nothing.
bool DocWindowStatusModel::GetOmitState() const {
    return GetCoreUserMode() == 1 && mWindow.IsOmitRequest();
}

void DocWindowStatusModel::SetOmitState(bool omit) {
    if (GetCoreUserMode() == 1) (void)mWindow.SetOmitRequest(omit);
}

double DocWindowStatusModel::GetFoundPercent() const {
    // A found set implies a total above zero, which the percentage needs. With all records showing
    // the result is 0, not 100, so callers should look at HasFoundSet before displaying it.
    if (!HasFoundSet()) return 0;
    return StatusNavigation::FoundPercent(GetFoundCount(), GetTotalRecordCount());
}

// Styles other than 1 and 2 become 0, matching ViewStyleCommand, which gives 50197 for them.
int32_t DocWindowStatusModel::GetViewStyle() const {
    const int32_t style = mWindow.GetViewStyle();
    return style == 1 || style == 2 ? style : 0;
}

namespace {
uint32_t ViewStyleCommand(int32_t style) {
    return style == 1 ? 50198 : style == 2 ? 50199 : 50197;
}
} // namespace

bool DocWindowStatusModel::IsViewStyleEnabled(int32_t style) const {
    return mWindow.GetStatusController()->IsCommandEnabled(ViewStyleCommand(style));
}

bool DocWindowStatusModel::SetViewStyle(int32_t style) {
    const bool done = mWindow.GetStatusController()->DoCommand(ViewStyleCommand(style));
    // Done even when the command was refused, so that a control already showing the new style is
    // drawn again from the window's real one.
    mWindow.InvalidateStatusArea();
    return done;
}

bool DocWindowStatusModel::IsScriptPausedHere() const {
    const Quarn::ScriptRuntimeBase* runtime = mWindow.GetScriptRuntime();
    return runtime && runtime->IsTrulyPaused();
}

// The script must be paused and the window active as well; IsScriptPausedHere alone also holds for
// a window in the background.
bool DocWindowStatusModel::CanContinueScript() const {
    return IsScriptPausedHere() && mWindow.IsValidActiveDocWindow();
}

bool DocWindowStatusModel::CanAbortScript() const {
    const Quarn::ScriptRuntimeBase* runtime = mWindow.GetScriptRuntime();
    return runtime && runtime->AllowAbort();
}

// Refused while an active object is in use in the window, whatever IsQuickFindAvailable says; the
// two are separate tests.
bool DocWindowStatusModel::CanEnterQuickFind() const {
    const Quarn::ActiveObjectBase* active = mWindow.GetActiveObject();
    if (active && active->IsActive()) return false;
    return mWindow.IsValidActiveDocWindow();
}

// Any one condition can refuse: the status area flag, the layout, the user's privilege, the script
// or the window. Without a layout its two tests are passed over, and without a script runtime so
// are the script's.
bool DocWindowStatusModel::IsQuickFindAvailable() const {
    if (!mWindow.HasFlag(OVDocWindow::kStatusAreaFlag)) return false;
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (layout && layout->GetLayoutAccess() == 1) return false;
    if (!mWindow.GetFileUser().HasAccess(Quarn::DBPrivileges::kQuickFindPrivilege)) return false;
    if (layout && layout->HasLayoutFlag(0x8000)) return false;
    if (const Quarn::ScriptRuntimeBase* runtime = mWindow.GetScriptRuntime()) {
        if (runtime->IsTriggerAutoPaused()) return false;
        // A script that is neither queued nor abortable blocks the quick find; being queued or
        // allowing an abort is enough to pass.
        if (!runtime->IsQueued() && !runtime->AllowAbort()) return false;
    }
    return mWindow.IsValidActiveDocWindow();
}

int64_t DocWindowStatusModel::GetRecentQuickFindCount() const {
    const AppFile* file = AppFileOf(mWindow);
    return file ? int64_t(file->GetRecentQuickFindCount()) : 0;
}

Quarn::unistring DocWindowStatusModel::GetRecentQuickFind(int64_t index) const {
    const AppFile* file = AppFileOf(mWindow);
    // The range is checked while the index is still signed, since a negative one would turn into a
    // huge size_t.
    if (!file || index < 0 || index >= int64_t(file->GetRecentQuickFindCount())) return {};
    return file->GetRecentQuickFind(size_t(index));
}

void DocWindowStatusModel::AddRecentQuickFind(const Quarn::unistring& text) {
    if (AppFile* file = AppFileOf(mWindow)) file->AddRecentQuickFind(text);
}

void DocWindowStatusModel::ClearRecentQuickFinds() {
    if (AppFile* file = AppFileOf(mWindow)) file->ClearRecentQuickFinds();
}

Quarn::unistring DocWindowStatusModel::GetTableOccurrenceName() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return {};
    return mWindow.GetFileUser().GetTableAliasCatalog().GetMemberName(layout->GetTableAliasKey());
}

Quarn::unistring DocWindowStatusModel::GetThemeName() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // A layout without a known theme gives an empty name without asking the catalog.
    if (!layout || layout->GetThemeKey() == Quarn::KUnknown) return {};
    return mWindow.GetFileUser().GetThemeCatalog().GetMemberName(layout->GetThemeKey());
}

void DocWindowStatusModel::Notify(StatusNotification what) {
    if (mReceiver) mReceiver->Notified(*this, what);
}

// The receiver first hears of the whole refresh, then gets the single notifications in the order
// of kRefreshAllOrder. Notify looks at the receiver anew each time, so one that removes itself
// midway gets no more. The scroller learns the mode last, with or without a receiver.
void DocWindowStatusModel::RefreshAll() {
    if (mReceiver) mReceiver->StatusRefreshAll(*this);
    for (StatusNotification what : kRefreshAllOrder) Notify(what);
    if (ScrollerViewController* scroller = mWindow.GetScrollerViewController())
        scroller->SetUserMode(mWindow.GetUserMode());
}

// Holds one listener under the same rules as the model's receiver: it must be removed before
// another can be set, and before it is destroyed.
bool DocWindowStatusController::SetListener(IStatusCommandCacheListener* listener) {
    if (mListener) return false;
    mListener = listener;
    return true;
}

bool DocWindowStatusController::RemoveListener(IStatusCommandCacheListener* listener) {
    if (!mListener || mListener != listener) return false;
    mListener = nullptr;
    return true;
}

// Commands chosen from the menus here pass through this check as well, so a choice has no effect
// if the window stopped being the active one while the menu was open.
bool DocWindowStatusController::DoCommand(uint32_t command) {
    if (!mWindow.IsValidActiveDocWindow()) return false;
    return PerformCommand(&mWindow, command, false, true);
}

std::unique_ptr<XMenu> DocWindowStatusController::BuildFindOperatorsMenu() const {
    return CreateFindOperatorsMenu();
}

// Goes through 21 texts, 2286 to 2306. The command comes from the text's number and not from the
// item's place in the menu, so a skipped empty text does not shift the commands after it.
std::unique_ptr<XMenu> CreateFindOperatorsMenu() {
    auto menu = std::make_unique<XMenu>(kFindOperatorsMenu, XGetResString(kTextGroup, kFindOperatorsTitle, kFetchOption));
    // The texts run on past the operators this file knows: an empty one is no item.
    for (int32_t text = kFirstOperatorText; text <= kLastOperatorText; ++text)
        if (const Quarn::unistring item = XGetResString(kTextGroup, text, kFetchOption); !item.empty())
            menu->AppendItem(kFindOperatorBlock + uint32_t(text - kFirstOperatorText), item);
    return menu;
}

void DocWindowStatusController::PopupFindOperatorsMenu() {
    const std::unique_ptr<XMenu> menu = BuildFindOperatorsMenu();
    CWnd* main = AfxGetMainWnd();
    // Track gives 0 when nothing was chosen, and then no command runs.
    if (const UINT chosen = menu->Track(main ? main->GetSafeHwnd() : nullptr)) DoCommand(chosen);
}

namespace {
// Null when the window has no view controller or that has none for layouts; the tracking methods
// then refuse.
ProLayoutViewController* LayoutViewControllerOf(const OVDocWindow& window) {
    const DocViewController* controller = window.GetDocViewController();
    return controller ? controller->GetLayoutViewController() : nullptr;
}
} // namespace

bool DocWindowStatusController::TrackNewField(int32_t screenX, int32_t screenY) {
    ProLayoutViewController* layout = LayoutViewControllerOf(mWindow);
    // Tested before the deselection, so a refused drag leaves the user's selection untouched.
    if (!layout || !IsCommandEnabled(kFieldToolCommand)) return false;
    DeselectAllLayoutObjects(mWindow, true, true);
    return layout->TrackNewField({double(screenX), double(screenY)});
}

bool DocWindowStatusController::TrackNewPart(int32_t screenX, int32_t screenY) {
    ProLayoutViewController* layout = LayoutViewControllerOf(mWindow);
    if (!layout || !IsCommandEnabled(kPartToolCommand)) return false;
    // The part selection stays: only the object being edited is left.
    DeselectAllLayoutObjects(mWindow, true, false);
    return layout->TrackNewPart({double(screenX), double(screenY)});
}

std::unique_ptr<XMenu> DocWindowStatusController::BuildShareMenu() {
    // The share menu's number, and its items with their texts: uploading the
    // file to a host, and the file's sharing settings.
    constexpr int kShareMenu = 1056;
    constexpr std::pair<uint32_t, int32_t> kItems[] = {{49413, 797}, {49291, 798}};
    auto menu = std::make_unique<XMenu>(kShareMenu);
    for (const auto& [command, text] : kItems) {
        const Quarn::unistring title = XGetResString(kTextGroup, text, kFetchOption);
        if (title.empty()) continue;
        menu->AppendItem(command, title);
        // Both tests must pass for the item to be live, otherwise it stays in the menu greyed.
        // IsCommandBuilt comes first, so a command that is not built never enters the cache.
        menu->EnableCommand(command, IsCommandBuilt(command) && IsCommandEnabled(command));
    }
    return menu;
}

// A null or empty menu is not opened. The menu remains the caller's.
void DocWindowStatusController::TrackMenu(const XMenu* menu) {
    if (!menu || menu->GetItemCount() == 0) return;
    CWnd* main = AfxGetMainWnd();
    if (const UINT chosen = menu->Track(main ? main->GetSafeHwnd() : nullptr)) DoCommand(chosen);
}

// mEnabled holds the last answer for a command and mValid whether it still counts. Example: a
// command first asked during a running script is stored with validity 0; further calls in that
// script reuse the answer, and the first call after it finds the 0, drops the entry, evaluates
// again and stores validity 1.
bool DocWindowStatusController::IsCommandEnabled(uint32_t command) {
    const Quarn::ScriptRuntimeBase* runtime = mWindow.GetScriptRuntime();
    const bool running = runtime && runtime->IsRunning();
    auto cached = mEnabled.find(command);
    // While a script runs even a stale answer is used, which spares evaluating the commands over
    // and over as the script changes things.
    if (cached != mEnabled.end() && !running) {
        auto valid = mValid.find(command);
        // A missing entry means the same as 0: InvalidateAllCommands empties the map,
        // InvalidateCommand writes the 0.
        if (valid == mValid.end() || valid->second == 0) {
            mEnabled.erase(cached);
            cached = mEnabled.end();
        }
    }
    if (cached == mEnabled.end()) {
        // The leading :: reaches the free function, which this method's own name hides.
        cached = mEnabled.emplace(command, uint8_t(::IsCommandEnabled(&mWindow, command, false))).first;
        mValid[command] = running ? 0 : 1;
    }
    // States read during a script are read again once the script is over.
    if (runtime && (runtime->IsPaused() || running))
        mWindow.SetPendingUpdates(OVDocWindow::kPendingDeferredStatusRefresh);
    // Whether the window is active is asked each time and kept out of the cache, so switching
    // windows needs no invalidation.
    return cached->second != 0 && mWindow.IsValidActiveDocWindow();
}

// Marks one answer stale without telling the listener; the command is evaluated again when next
// asked outside a running script.
void DocWindowStatusController::InvalidateCommand(uint32_t command) {
    if (auto valid = mValid.find(command); valid != mValid.end()) valid->second = 0;
}

void DocWindowStatusController::InvalidateAllCommands() {
    // Only the validity goes. The answers stay in mEnabled, where a running script can still get
    // them.
    mValid.clear();
    if (mListener) mListener->CommandsInvalidated(*this);
}

// Drops the same validity as InvalidateAllCommands but calls the listener's other method, so the
// listener can tell the two apart.
void DocWindowStatusController::InvalidateAllCommands2() {
    mValid.clear();
    if (mListener) mListener->CommandsInvalidated2(*this);
}

// A queued script counts as busy although it does not run yet; a window without a script runtime
// is idle.
bool DocWindowStatusController::IsScriptIdle() const {
    const Quarn::ScriptRuntimeBase* runtime = mWindow.GetScriptRuntime();
    return !runtime || (!runtime->IsRunning() && !runtime->IsQueued());
}

bool DocWindowStatusController::IsKeyboardEnabled() const {
    // No touch keyboard exists on this platform.
    return false;
}

bool DocWindowStatusController::QuickFind() {
    const Quarn::DBError error = mWindow.QuickFind(mModel.GetQuickFindText());
    ReportError(error);
    // Tells whether the find ended in error 2052, not whether it succeeded; other errors have been
    // passed to ReportError and give false.
    return error.GetError() == 2052;
}

// Answers for the next and previous record only, straight from the cursor and not from the cache.
// Rows count from 1: at row 5 of 5 there is no next one, at row 1 no previous one.
bool DocWindowStatusController::IsCommandAvailable(uint32_t command) const {
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    if (!cursor || !rows || !cursor->IsValid()) return false;
    if (command == kNextRecordCommand) return cursor->GetRowOffset() < rows->GetRowCount();
    if (command == kPreviousRecordCommand) return cursor->GetRowOffset() > 1;
    return false;
}
