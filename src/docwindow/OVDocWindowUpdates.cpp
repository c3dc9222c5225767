/*
 * Gathers notices of changed data, rows, selection, layout and preferences into work for one
 * document window, and later carries that work out. The change handlers mostly tell the base class
 * first, then ask the refresh coordinator for record and view work and set bits in mPendingUpdates
 * for the status area and gutter. OnIdle flushes the coordinator before the status bits, so what
 * the first raises is handled in the same pass. RefreshWindow and ForceViewUpdate do not wait for
 * idle. A row being entered, here or in the front window, holds back the handling of summaries.
 * BeginRenderPass and EndRenderPass bracket drawing and must be paired.
 */
#include "docwindow/OVDocWindow.h"
#include "entry/TextRulerState.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/WindowList.h"
#include "docwindow/WindowScripting.h"
#include "docwindow/auxviews/GutterViewController.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/ActiveObject.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMLWindow.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/IView.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <vector>

// Deferred window updates: callers record work as bits of the pending-update
// mask or as requests to the refresh coordinator, and the idle pass (or an
// explicit refresh) performs it once however often it was asked for.

namespace {

/// The portal views under the view, the view's own portal first.
void CollectPortalViews(IView& view, std::vector<PortalLayoutObjectView*>& portals) {
    // The walk does not go below a portal it finds, so the list never holds a portal together with
    // a view inside it.
    if (auto* portal = dynamic_cast<PortalLayoutObjectView*>(&view)) {
        portals.push_back(portal);
        return;
    }
    for (IView* child : view.GetChildren()) CollectPortalViews(*child, portals);
}

/// A portal draws again when the window's entry in it or the rows its scroll
/// bar stands for changed: neither is a field's redisplay.
void RedisplayPortalEntries(OVDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    LayoutViewController* controller = window.GetLayoutViewController();
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    if (!layout || !layoutView || window.GetUserMode() != Quarn::DataEntryView::kBrowseMode) return;
    // The layout's own objects are asked first, which spares a layout without portals the walk
    // through the whole view tree at each full idle pass.
    const bool hasPortal = std::ranges::any_of(layout->GetObjectStore(), [](const auto& object) {
        return object->GetType() == Quarn::LayoutObject::kPortalObject;
    });
    if (!hasPortal) return;
    std::vector<PortalLayoutObjectView*> portals;
    CollectPortalViews(*layoutView, portals);
    for (PortalLayoutObjectView* portal : portals) portal->RedisplayIfEntryChanged();
}

// Pausing is not asked about here, which is the difference from ScriptRunningOrPaused. Without a
// runtime both answer false.
bool ScriptRunning() {
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    return runtime && runtime->IsRunning();
}

bool ScriptRunningOrPaused() {
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    return runtime && (runtime->IsRunning() || runtime->IsPaused());
}

// Null, or a window that is not a document window, counts as having no active row, because the
// cast then gives null. An active object whose row key is 0 does not count either.
bool HasActiveRow(const Quarn::OVWindowModel* window) {
    const auto* document = dynamic_cast<const OVDocWindow*>(window);
    const DSActiveObjectBase* active = document ? document->GetActiveObject() : nullptr;
    return active && active->GetActiveRowKey().GetValue() != 0;
}

/// The back end of the top-level view that the document view's content lies in.
ITopLevelViewBackEnd* TopLevelBackEnd(const DocViewController* controller) {
    // A missing controller, content view or top-level view gives null, as does a top-level view of
    // another kind, so callers must test the result.
    IView* content = controller ? controller->GetContentView() : nullptr;
    return content ? dynamic_cast<ITopLevelViewBackEnd*>(content->GetTopLevelView()) : nullptr;
}

} // namespace

// Only records the work. FlushPendingUpdates consumes the status bit; the gutter bit is left for
// ApplyPendingGutterRefresh and is not raised before the window is initialized.
void OVDocWindow::SetFullStatusRefresh() {
    mPendingUpdates |= kPendingFullStatusRefresh;
    if (IsInitialized()) mPendingUpdates |= kPendingRowGutter;
}

// The status bit is set whatever the answer. False means that the window is not initialized yet
// and the gutter was therefore left out.
bool OVDocWindow::InvalidateStatusArea() {
    SetFullStatusRefresh();
    return IsInitialized();
}

bool OVDocWindow::HasActiveRowHereOrInFront() const {
    return HasActiveRow(this) || HasActiveRow(GetFrontWindowModel());
}

// While the mark is set, a full idle pass with no active row notes a summary change. The callers
// clear it once a refresh that covers the window has been asked for.
void OVDocWindow::MarkSummariesUntouched() {
    if (Quarn::DBRowSet* rows = GetRowSet()) rows->SetSummariesTouched(false);
}

void OVDocWindow::InvalidateRecordDisplay() {
    WindowRefreshCoordinator& coordinator = GetRefreshCoordinator();
    // A layout reload that is already due takes the place of the full refresh, so none is added to
    // it.
    if (!coordinator.NeedsLayoutReload()) {
        coordinator.RequestFullRefresh();
        // The header, footer and gutter of list and table view come with the
        // document view controller's auxiliary controllers.
    }
    // This test and the next together are HasActiveRowHereOrInFront. When updates are suspended or
    // a row is being entered, the mark stays, and a later idle pass can still act on it.
    if (GetUpdateSuspendCount() != 0 || HasActiveRow(this)) return;
    if (!HasActiveRow(GetFrontWindowModel())) MarkSummariesUntouched();
}

void InvalidateAllRecordDisplays(bool redraw) {
    for (XMLWindow* platform : XMLWindow::GetWindowList()) {
        auto* document = dynamic_cast<OVDocWindow*>(WindowModelFromXMLWindow(platform, true));
        // Platform windows without a document, or whose document has no window controller, have
        // nothing to refresh.
        if (!document || !document->GetWindowController()) continue;
        document->GetOperations().UpdateScreenScale();
        document->InvalidateRecordDisplay();
        if (!redraw) continue;
        // The normal view and the preview each have a manager with its own caches, and either may
        // be missing. Both are purged before the content is invalidated, so the redraw does not
        // use old renderings.
        for (LayoutObjectRenderProxyManager* proxies :
             {document->GetRenderProxyManager(), document->GetPreviewRenderProxyManager()}) {
            if (!proxies) continue;
            proxies->PurgeRenderCaches();
            proxies->InvalidateAllAppearances();
        }
        document->InvalidateWindowContent();
    }
}

// Unlike InvalidateRecordDisplay, this also redraws the scroll view and asks for a full refresh
// even when a layout reload is due. Without a controller it does nothing, not even to the status
// area.
void OVDocWindow::InvalidateWindowContent() {
    if (!mController) return;
    if (ScrollerViewController* scroller = GetScrollerViewController())
        if (ScrollView* scrollView = scroller->GetScrollView()) scrollView->NeedsDisplay();
    SetFullStatusRefresh();
    GetRefreshCoordinator().RequestFullRefresh();
    if (GetUpdateSuspendCount() == 0 && !HasActiveRowHereOrInFront()) MarkSummariesUntouched();
}

// Each link of the chain may be missing, for instance in a view without column headers, so null is
// an ordinary answer.
CVColumnHeaderView* OVDocWindow::FindColumnHeaderView() const {
    DocViewController* controller = GetDocViewController();
    TableHeaderViewController* tableHeader = controller ? controller->GetTableHeaderController() : nullptr;
    ColumnHeaderViewController* columns = tableHeader ? tableHeader->FindColumnHeaderController() : nullptr;
    return columns ? columns->GetColumnHeaderView() : nullptr;
}

void OVDocWindow::InvalidateColumnHeaders() {
    if (CVColumnHeaderView* header = FindColumnHeaderView()) header->RebuildCells();
}

void OVDocWindow::UpdateRulers() {
    ScrollerViewController* scroller = GetScrollerViewController();
    if (!scroller) return;
    RulerViewController* rulers[] = {scroller->GetHorizontalRulerController(), scroller->GetVerticalRulerController()};
    // The scroller updates first, so the attachment test below sees the state this call leaves.
    // Only attachment is tested: with a scroller present, both ruler controllers must exist.
    scroller->UpdateRulers();
    for (RulerViewController* ruler : rulers)
        if (ruler->IsAttached()) ruler->Redraw();
    scroller->RefreshUnitTile();
}

void OVDocWindow::MarkSelectionPropsStale() {
    mSelectionPropMgr->SetDirty(false);
}

void OVDocWindow::ChangeRulerUnits(int32_t units) {
    // The units are stored before the refresh, so the property manager refreshes with the new ones
    // in place.
    SetRulerUnits(units);
    mDocWindowPropMgr->Refresh();
}

void OVDocWindow::ApplyPendingGutterRefresh() {
    if ((mPendingUpdates & kPendingRowGutter) == 0) return;
    // The bit is cleared even when no gutter is shown, so a request made then is dropped and not
    // kept for a later view.
    mPendingUpdates &= ~kPendingRowGutter;
    DocViewController* controller = GetDocViewController();
    if (controller && ShouldDisplayMultiRowViewGutter(*this)) controller->GetGutterController()->UpdateCells();
}

// There are three outcomes once the window is initialized. Not busy and no script running: the
// whole pass. Busy: only the base class's work and the status flush, even if a script runs. Not
// busy but with a script running: only the base class's work, and the pending bits wait.
void OVDocWindow::OnIdle(bool busy) {
    if (!IsInitialized()) return;
    DSDocWindow::OnIdle(busy);
    const bool full = !busy && !ScriptRunning();
    if (!busy && ScriptRunning()) return;
    if (full) {
        // This comes before the portal and summary checks below, so they look at the views and
        // rows as the flush leaves them.
        GetRefreshCoordinator().Flush(true);
        Viewkit::DeliverPostedMessages();
        if ((mPendingUpdates & kPendingWindowMoved) != 0) {
            // The input method's windows follow the platform window while a
            // composition is open, and once more when one just opened or closed.
            mPendingUpdates &= ~kPendingWindowMoved;
            const bool composing = IsHostComposing();
            if (composing || composing != mComposing) PlaceIMEWindows();
        }
        if ((mPendingUpdates & kPendingTextRuler) != 0) RefreshTextRulerAtIdle(*this);
        // Drop-down lists and calendars open and close here, out of the
        // handlers that asked for them.
        if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject())) active->DoIdle();
        RedisplayPortalEntries(*this);
        Quarn::DBRowSet* rows = GetRowSet();
        // While a row is being entered the note is held back. The mark is not cleared here, so the
        // first full pass after the row is left picks it up.
        if (rows && rows->SummariesTouched() && !HasActiveRowHereOrInFront())
            GetRefreshCoordinator().NoteSummaryChange();
    }
    FlushPendingUpdates();
    if (full) mSelectionPropMgr->UpdateTextProps(false);
}

// A call runs at most one of the three status branches, the most thorough first. With the
// record-state and partial bits both set, one call does NotifyTogglesChanged and the next does
// NotifyRecordChanged. Each bit is cleared after its notices, so a request for the same bit raised
// during them is dropped, not repeated.
void OVDocWindow::FlushPendingUpdates() {
    // A deferred refresh waits until no script runs or is paused. It then turns into a full one
    // before the test below, and so is done in this same call.
    if ((mPendingUpdates & kPendingDeferredStatusRefresh) != 0 && !ScriptRunningOrPaused()) {
        SetFullStatusRefresh();
        mPendingUpdates &= ~kPendingDeferredStatusRefresh;
    }
    if ((mPendingUpdates & kPendingFullStatusRefresh) != 0) {
        mStatus->InvalidateAllCommands();
        mStatus->RefreshAll();
        // The full refresh also settles the record-state bit. A partial bit stays set and is
        // handled by a later call.
        mPendingUpdates &= ~(kPendingFullStatusRefresh | kPendingRecordStateRefresh);
    } else if ((mPendingUpdates & kPendingRecordStateRefresh) != 0) {
        mStatus->NotifyTogglesChanged();
        mPendingUpdates &= ~kPendingRecordStateRefresh;
    } else if ((mPendingUpdates & kPendingPartialStatusRefresh) != 0) {
        mStatus->NotifyRecordChanged();
        mPendingUpdates &= ~kPendingPartialStatusRefresh;
    }
    // The formatting bar does not depend on the branches above and is served in the same call as
    // any of them.
    if ((mPendingUpdates & kPendingFormattingBar) != 0) {
        mStatus->NotifyFormattingChanged();
        mStatus->NotifyFormattingChanged2();
        mPendingUpdates &= ~kPendingFormattingBar;
    }
}

void OVDocWindow::RefreshWindow(bool a, bool b, bool c) {
    DSDocWindow::RefreshWindow(a, b, c);
    if (a || b) GetWindowScripting().RefreshDataViewer();
    InvalidateWindowContent();
    ForceViewUpdate(false, true);
    // InvalidateWindowContent returns early without a controller, and the status bit would then
    // not be set. Setting it here makes sure that the flush below refreshes the status area.
    SetFullStatusRefresh();
    FlushPendingUpdates();
}

// Respects suspended view updates, whereas ForceViewUpdate reaches the back end without asking.
void OVDocWindow::UpdateViewsNow(bool immediate) {
    ITopLevelViewBackEnd* backEnd = TopLevelBackEnd(GetDocViewController());
    if (!backEnd || IsViewUpdateSuspended()) return;
    backEnd->UpdateViewsForPendingDisplay(immediate);
}

void OVDocWindow::ForceViewUpdate(bool rebuild, bool refreshObjects) {
    // The flag marks an explicit update for the length of this call. Any return added in between
    // must lower it again.
    mExplicitUpdate = true;
    DocViewController* controller = GetDocViewController();
    if (rebuild) {
        if (controller) controller->SetNeedsUpdate(1);
    } else {
        GetWindowScripting().NotifyDisplayCaughtUp();
    }
    if (refreshObjects) {
        // The views are brought up to date before the object data is read again. With
        // refreshObjects false a rebuild is only marked on the controller here, not carried out by
        // this step.
        if (controller) controller->UpdateIfNeeded();
        if (mRenderProxyManager) mRenderProxyManager->RefreshAllObjectData();
    }
    // Drawn and painted now, even while a script would otherwise hold the views back.
    if (ITopLevelViewBackEnd* backEnd = TopLevelBackEnd(controller))
        backEnd->UpdateViewsForPendingDisplay(true);
    mExplicitUpdate = false;
}

// True means that updates are suspended and the drawing count is raised, and the caller owes one
// EndRenderPass. On false nothing was changed, and EndRenderPass must not be called.
bool OVDocWindow::BeginRenderPass() {
    if (!mController || IsViewUpdateSuspended() || !IsVisible() || !GetFileUser().IsOpen()) return false;
    SuspendUpdates();
    RaiseDrawingCount();
    mOperations->UpdateScreenScale();
    return true;
}

void OVDocWindow::EndRenderPass() {
    ResumeUpdates();
    LowerDrawingCount();
    // Cleared last, so a redraw flag raised during the pass or by resuming updates is dropped as
    // well.
    ClearRedrawFlag();
}

// For the kind kChangeKindMany, three records or none give one note with an empty key, while
// exactly one record gives a note with its own key. For other kinds three records give three
// notes, and an empty list gives none.
void OVDocWindow::OnDataChange(uint32_t changeFlags, const Quarn::KTAbstractKey& tableKey,
                               const std::vector<Quarn::KTSerialKey<9>>& records) {
    DSDocWindow::OnDataChange(changeFlags, tableKey, records);
    const Quarn::DBFieldSpec noField;
    // A change of one kind over many records is one note, not one per record;
    // without a list it stands for the whole table.
    if ((changeFlags & kChangeKindMask) == kChangeKindMany && records.size() != 1)
        NoteDataChange(int32_t(changeFlags), tableKey, Quarn::KTSerialKey<9>(), noField);
    else
        for (const Quarn::KTSerialKey<9>& record : records)
            NoteDataChange(int32_t(changeFlags), tableKey, record, noField);
    if (IsFrontWindow()) GetWindowScripting().RefreshDataViewer();
}

void OVDocWindow::OnDataChange(uint32_t changeFlags, const Quarn::KTAbstractKey& tableKey,
                               const Quarn::KTAbstractKey& recordKey) {
    DSDocWindow::OnDataChange(changeFlags, tableKey, recordKey);
    NoteDataChange(int32_t(changeFlags), tableKey, recordKey, Quarn::DBFieldSpec());
    if (IsFrontWindow()) GetWindowScripting().RefreshDataViewer();
}

// The base class is not called here, unlike in the two OnDataChange handlers. As in those, the
// data viewer is refreshed only for the front window.
void OVDocWindow::OnFieldDataChange(uint32_t changeFlags, const Quarn::KTAbstractKey& tableKey,
                                    const Quarn::KTAbstractKey& recordKey, const Quarn::DBFieldSpec& field) {
    NoteDataChange(int32_t(changeFlags), tableKey, recordKey, field);
    if (IsFrontWindow()) GetWindowScripting().RefreshDataViewer();
}

void OVDocWindow::OnRowCountChange(Quarn::DBRowSet* rowSet) {
    DSDocWindow::OnRowCountChange(rowSet);
    // The base class hears of each change, but a null row set or one that is not this window's own
    // needs no refresh here.
    if (!rowSet || rowSet != GetRowSet()) return;
    WindowRefreshCoordinator& coordinator = GetRefreshCoordinator();
    if (GetUserMode() == kBrowseMode || GetUserMode() == kFindMode) {
        SetFullStatusRefresh();
        if (IsMultiRowView()) {
            coordinator.RequestRowRebuild(true);
            const DSActiveObjectBase* active = GetActiveObject();
            // A rebuild of the rows alone does not cover the row being entered, so its refresh is
            // asked for separately.
            if (active && active->IsActive()) coordinator.RequestCurrentRowRefresh();
            mOperations->ReapplyScrollPosition();
            if (const Quarn::DBRecordCursor* cursor = GetCursor()) coordinator.NoteCurrentRecordChange(cursor->GetRowKey());
        }
    }
    GetWindowScripting().RefreshDataViewer();
}

void OVDocWindow::OnRowSetChange(Quarn::DBRowSet* rowSet, int32_t a, bool reselect) {
    DSDocWindow::OnRowSetChange(rowSet, a, reselect);
    if (!rowSet || rowSet != GetRowSet()) return;
    WindowRefreshCoordinator& coordinator = GetRefreshCoordinator();
    if (GetUserMode() == kBrowseMode || GetUserMode() == kFindMode) {
        if (IsMultiRowView()) {
            coordinator.RequestRowRebuild(true);
            const DSActiveObjectBase* active = GetActiveObject();
            if (active && active->IsActive()) {
                coordinator.RequestActiveObjectRestyle();
                coordinator.RequestCurrentRowRefresh();
            }
            mOperations->ReapplyScrollPosition();
            if (const Quarn::DBRecordCursor* cursor = GetCursor()) coordinator.NoteCurrentRecordChange(cursor->GetRowKey());
            if (HasActivePopover()) {
                coordinator.RequestCurrentRowRefresh();
                coordinator.RequestPopoverRestyle();
            }
            if (IsTableView()) InvalidateColumnHeaders();
        }
        InvalidateRecordDisplay();
        // The empty key means that no particular record was left. OnRowSelectionChange sets the
        // full status refresh itself, which is why only the other branch has to.
        if (reselect)
            OnRowSelectionChange(0, 0, Quarn::KTSerialKey<9>());
        else
            SetFullStatusRefresh();
    }
    GetWindowScripting().RefreshDataViewer();
}

void OVDocWindow::OnRowSelectionChange(int32_t a, int32_t b, const Quarn::KTAbstractKey& recordKey) {
    DSDocWindow::OnRowSelectionChange(a, b, recordKey);
    WindowRefreshCoordinator& coordinator = GetRefreshCoordinator();
    coordinator.ResetPortalScrolling(false);
    coordinator.RequestRevealCurrentRow();
    SetFullStatusRefresh();
    GetWindowScripting().RefreshDataViewer();
    const bool layoutFlag1 = GetLayout() && GetLayout()->HasLayoutFlag(Quarn::OVLayout::kTableViewFlag);
    // A key counts as no record when it is empty or when its value is 0.
    const bool noRecord = recordKey.IsEmpty() || Quarn::KTSerialKey<9>(recordKey).GetValue() == 0;
    // A view of one record, or a table layout without a known record, is refreshed whole. What
    // remains can be refreshed record by record.
    if (!IsMultiRowView() || (layoutFlag1 && noRecord)) {
        coordinator.RequestFullRefresh();
        return;
    }
    coordinator.RequestAuxiliaryViewsRefresh();
    // Find mode's rows are its requests: one may have come or gone, and the
    // current one may be another.
    if (GetUserMode() == kFindMode) coordinator.RequestRowRebuild(false);
    const Quarn::KTSerialKey<9> current =
        GetCursor() ? Quarn::KTSerialKey<9>(GetCursor()->GetRowKey()) : Quarn::KTSerialKey<9>();
    // Both the record passed in and the current one are refreshed, since either may look different
    // now. With key 12 passed and the cursor on 15, a table layout refreshes 12 and 15 at once and
    // then the parts of both; another multi-row layout refreshes only the parts.
    if (layoutFlag1) {
        if (!noRecord) coordinator.RefreshRecordNow(recordKey, false, false);
        coordinator.RefreshRecordNow(current, false, false);
    }
    if (!noRecord) coordinator.RefreshRecordParts(recordKey, false);
    coordinator.RefreshRecordParts(current, false);
}

void OVDocWindow::OnRowStateChange() {
    DSDocWindow::OnRowStateChange();
    SetFullStatusRefresh();
    GetWindowScripting().RefreshDataViewer();
    if (const Quarn::DBRecordCursor* cursor = GetCursor()) GetRefreshCoordinator().NoteCurrentRecordChange(cursor->GetRowKey());
}

void OVDocWindow::OnViewChange() {
    DSDocWindow::OnViewChange();
    SetFullStatusRefresh();
    RefreshWindowLayout();
    if (DocViewController* controller = GetDocViewController()) controller->SetNeedsUpdate(1);
    // FlushPendingUpdates does not look at these menu bits; they are handed on through
    // SetPendingWork.
    SetPendingWork(kPendingMenuBarRefresh | kPendingWindowMenuUpdate);
    GetWindowScripting().RefreshDataViewer();
}

// The menus are renewed in every mode, the status area only in layout mode.
void OVDocWindow::OnLayoutListChange() {
    if (GetUserMode() == kLayoutMode) SetFullStatusRefresh();
    SetPendingWork(kPendingMenuBarRefresh | kPendingWindowMenuUpdate);
}

void OVDocWindow::OnThemeChange() {
    DSDocWindow::OnThemeChange();
    if (DocViewController* controller = GetDocViewController()) controller->SetNeedsUpdate(1);
    // The selection's properties may come from the theme, so they are marked along with the views.
    mSelectionPropMgr->SetDirty();
}

void OVDocWindow::OnPreferencesChange() {
    if (auto* active = dynamic_cast<ActiveObject*>(DSDocWindow::GetActiveObject()))
        active->SetLineBreakOption(GetLineBreakOption());
    // A file that asks about its formats leaves the window's choice to the
    // question; otherwise the file says whether the system's formats are used.
    if (!GetFileUser().HasDocumentPref(kAskFormatsPreference))
        SetFlag(kSystemFormatsFlag, GetFileUser().HasDocumentPref(kSystemFormatsPreference));
    // Records show values in the formats chosen above, so they are refreshed without checking
    // whether a choice really changed.
    InvalidateRecordDisplay();
}
