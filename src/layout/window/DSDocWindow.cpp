/*
 * Joins the engine's window model to the layout's views: it answers what they ask, such as the
 * content width, the sort marks and the table's columns, and carries changes of size, data or
 * current row to them. The views are reached through the layout view controller, which may be
 * absent, so it is checked before use. Row work that cannot be done yet becomes a request to the
 * refresh coordinator. The content width is cached, and changes of layout, mode or size empty that
 * cache.
 */
#include "layout/window/DSDocWindow.h"
#include "ovengine/TableLayoutBuilder.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "layoutmode/inspector/StyleReaders.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "layout/window/DSDocPreviewController.h"
#include "viewkit/IView.h"

#include <algorithm>

namespace {

using Quarn::LayoutObject;

// An object held at both opposite edges has to change its size when the layout does; one held at a
// single edge keeps its size.
constexpr uint32_t kStretchesHorizontally = LayoutObject::kAnchorLeft | LayoutObject::kAnchorRight;
constexpr uint32_t kStretchesVertically = LayoutObject::kAnchorTop | LayoutObject::kAnchorBottom;

/// The error of an operation the window does not offer.
constexpr int32_t kNotAvailableError = 3;

// True only when all the bits are there. An object anchored left but not right must not pass for
// one that stretches sideways, which a plain non-zero test would allow.
bool Has(uint32_t flags, uint32_t bits) {
    return (flags & bits) == bits;
}

// The names of the sort indicators' pictures, by indicator.
constexpr const char16_t* kSortIndicatorNames[] = {
    u"SortAscendingTableView",
    u"SortDescendingTableView",
    u"SortCustomTableView",
    u"SortDescendingCustomTableView",
    u"",
};

} // namespace

// The coordinator receives the window before its construction has ended, so a virtual call made
// from the coordinator's constructor would not reach a derived class.
DSDocWindow::DSDocWindow(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& layoutKey,
                         const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId, uint32_t flags)
    : Quarn::OVWindowModel(fileUser, layoutKey, name, rect, windowId, flags),
      mEditedColumnObjectKey(LayoutObject::kNoObjectKey),
      mRefreshCoordinator(std::make_unique<WindowRefreshCoordinator>(*this)) {}

// Of this class's own members only mSubclassValue is taken over from the source. The new window
// starts with its own coordinator, no edited column, no preview controller and no cached width.
DSDocWindow::DSDocWindow(const DSDocWindow& source, const Quarn::KTAbstractKey& layoutKey,
                         const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId, uint32_t flags)
    : Quarn::OVWindowModel(source, layoutKey, name, rect, windowId, flags),
      mEditedColumnObjectKey(LayoutObject::kNoObjectKey),
      mRefreshCoordinator(std::make_unique<WindowRefreshCoordinator>(*this)), mSubclassValue(source.mSubclassValue) {}

DSDocWindow::~DSDocWindow() {
    // The preview controller and the coordinator refer back to this window, so they go first,
    // while the window's members still exist.
    mPreviewController.reset();
    mRefreshCoordinator.reset();
    mLayoutContentWidth.reset();
    // A column edit still open gives its schema change up: a half-made change never stays.
    if (mFieldEdit.schema && mFieldEdit.schema->IsOpen()) mFieldEdit.schema->Abort();
    mFieldEdit.schema.reset();
}

void DSDocWindow::OnLayoutChange(bool switched) {
    // Emptied before the base class handles the change, so that a width asked for during that
    // handling is measured from the layout anew.
    mLayoutContentWidth.reset();
    Quarn::OVWindowModel::OnLayoutChange(switched);
}

Quarn::DBError DSDocWindow::SetUserMode(int32_t mode, bool commit, bool notify) {
    // The width depends on the mode: layout mode counts the new-field column and ignores the
    // minimum width, the other modes do not. A value kept across the switch would be wrong.
    mLayoutContentWidth.reset();
    return Quarn::OVWindowModel::SetUserMode(mode, commit, notify);
}

DSActiveObjectBase* DSDocWindow::GetActiveObject() const {
    // None when there is no active object, and also when the engine's object is not of the client
    // tier's class.
    return dynamic_cast<DSActiveObjectBase*>(Quarn::OVWindowModel::GetActiveObject());
}

void DSDocWindow::MarkRefreshed() {
    Quarn::OVWindowModel::MarkRefreshed();
    mRefreshCoordinator->ClearPending();
}

void DSDocWindow::SnapHeightToPhysicalPixels(Quarn::Coord& height) {
    const LayoutViewController* controller = GetLayoutViewController();
    // With no layout view there is nothing to snap against, and the height stays as the caller
    // gave it.
    if (LayoutView* root = controller ? controller->GetLayoutView() : nullptr)
        root->SnapHeightToPhysicalPixels_ToEnsureAbuttment(height, true, true);
}

void DSDocWindow::OnObjectDataInvalid(bool ignore) {
    if (!ignore) mRefreshCoordinator->RequestFullRefresh();
}

int32_t DSDocWindow::GetLineBreakOption() const {
    const uint32_t preferences = GetFileUser().GetTextPreferences();
    const bool a = (preferences & kLineBreakBitA) != 0;
    const bool b = (preferences & kLineBreakBitB) != 0;
    // The test for both bits has to come first, since each later test looks at one bit alone. Both
    // give 0, A alone 1, B alone 2 and neither 3.
    if (a && b) return 0;
    if (b) return 2;
    if (a) return 1;
    return 3;
}

Quarn::Coord DSDocWindow::GetLayoutContentWidth() {
    const bool layoutMode = GetUserMode() == kLayoutMode;
    // Layout mode measures at every call, so a width changed by editing is seen at once. It still
    // stores the result, which SetUserMode discards when the mode is changed.
    if (mLayoutContentWidth && !layoutMode) return *mLayoutContentWidth;
    const Quarn::OVLayout* layout = GetLayout();
    if (!layout) return 0;
    Quarn::Coord width = layout->GetLayoutWidth();
    // The layout view answers whether an object moves or stretches sideways; with
    // no layout view shown, none does.
    bool anchoredHorizontally = false;
    if (const LayoutViewController* controller = GetLayoutViewController())
        if (const LayoutView* view = controller->GetLayoutView()) view->HasAnchoredObjects(&anchoredHorizontally, nullptr);
    if (!layoutMode) {
        if (IsTableView() && !SuppressesNewFieldColumn()) {
            // A layout 700 wide with a new-field column of 100 gives 600 at first; a last column
            // ending at 650 then raises it to 650.
            width -= layout->GetCreateNewFieldColumnWidth();
            // A layout not made as a table keeps no room for that column: its
            // columns are never cut.
            for (const Quarn::LayoutObject* column : Quarn::TableLayoutBuilder::BuildColumnIndexList(*layout))
                width = std::max<Quarn::Coord>(width, column->GetBounds().Right());
        }
        // The minimum width widens forms and lists only, and only under a classic theme or when
        // some object follows the layout's width. A table is as wide as its columns make it.
        if (!IsTableView() && (layout->IsClassicTheme() || anchoredHorizontally))
            width = std::max<Quarn::Coord>(width, layout->GetMinimumContentWidth());
    }
    mLayoutContentWidth = width;
    return width;
}

DSDocWindow::SortIndicator DSDocWindow::GetSortIndicator(const Quarn::DBFieldSpec& field) const {
    const Quarn::DBRowSet* rowSet = GetRowSet();
    if (!rowSet) return kNoSortIndicator;
    const Quarn::DBSortSpec::Entry* entry = rowSet->GetSortSpec().FindEntry(field);
    // Entries with options and entries in reorder order show no mark. They are ruled out here so
    // that the non-zero value list key tested next can be taken as a custom order.
    if (!entry || entry->options != 0 || entry->valueListKey == Quarn::DBSortSpec::kReorderKey)
        return kNoSortIndicator;
    if (entry->valueListKey.GetValue() != 0) return entry->ascending ? kSortCustomAscending : kSortCustomDescending;
    return entry->ascending ? kSortAscending : kSortDescending;
}

Quarn::unistring DSDocWindow::GetSortIndicatorName(SortIndicator indicator) {
    // The indicator is used directly as an index, so the names must stay in the order of the
    // enumeration. The last one, for no indicator, is an empty name; values outside the range give
    // an empty name too.
    if (indicator < kSortAscending || indicator > kNoSortIndicator) return {};
    return kSortIndicatorNames[indicator];
}

Quarn::unistring DSDocWindow::GetSortIndicatorName(const Quarn::DBFieldSpec& field) const {
    return GetSortIndicatorName(GetSortIndicator(field));
}

Quarn::Coord DSDocWindow::GetTableHeaderSize() const {
    return GetLayout() ? GetLayout()->GetTableHeaderSize() : Quarn::Coord(0);
}

void DSDocWindow::NoteDataChange(int32_t change, const Quarn::KTAbstractKey& tableKey,
                                 const Quarn::KTAbstractKey& recordKey, const Quarn::DBFieldSpec& field) {
    mRefreshCoordinator->NoteDataChange(change, tableKey, recordKey, field);
}

DSDocPreviewControllerBase& DSDocWindow::GetPreviewController() {
    // Made by the first call, with the last-page marker as its wanted last page.
    if (!mPreviewController) mPreviewController = std::make_unique<DSDocPreviewControllerBase>(this);
    return *mPreviewController;
}

void DSDocWindow::UpdateAutoresizeSize(bool) {
    // Nothing is measured here; the next GetLayoutContentWidth call does that.
    mLayoutContentWidth.reset();
}

void DSDocWindow::NotifyChartRenderer(int32_t, int32_t, int32_t) {
    // Charts are drawn by the engine's chart renderer, which windows here do not have.
}

void DSDocWindow::UpdateAnchoredObjects(int32_t kind) {
    // Printing is left alone: its views are not adjusted to a new size.
    if (kind == Quarn::OVLayout::kAutoresizeUnchanged || GetUserMode() == kPrintMode) return;
    Quarn::OVLayout* layout = GetLayout();
    LayoutObjectRenderProxyManager* manager = GetRenderProxyManager();
    // Done before the walk, because the walk's messages go to the views that stand for the
    // objects.
    UpdateViewsIfNeeded();
    if (layout && manager && IView::GetMessagesEnabled())
        VisitAnchoredObjects(LayoutObject::kNoObjectKey, kFixedObject, kind == Quarn::OVLayout::kAutoresizeAll,
                             *manager);
    // Multi-row views have their rows made again instead of being resized in place. This happens
    // even when messages are disabled and the walk above was skipped.
    if (IsMultiRowView()) {
        mRefreshCoordinator->RequestRowRebuild(true);
        return;
    }
    // The form's views take the layout's new width; those that follow an edge move with it.
    LayoutViewController* controller = GetLayoutViewController();
    LayoutView* view = controller ? controller->GetLayoutView() : nullptr;
    PartsView* parts = view ? view->GetPartsView() : nullptr;
    if (LayoutViewBuilder* builder = parts ? controller->GetOrCreateViewBuilder() : nullptr)
        builder->UpdateLayoutViewSize(*parts);
}

void DSDocWindow::VisitAnchoredObjects(const Quarn::KTAbstractKey& parentKey, uint32_t parentFlags, bool force,
                                       LayoutObjectRenderProxyManager& manager, size_t depth) {
    // Bounds the recursion, so that a parent chain nested too deeply or running in a circle cannot
    // exhaust the stack. The caller has already made sure that there is a layout.
    if (depth > Quarn::LayoutObjectStore::kMaxNestingDepth) return;
    const Quarn::KTSerialKey<9> activeKey =
        GetActiveObject() && GetActiveObject()->IsActive() ? GetActiveObject()->GetObjKey() : LayoutObject::kNoObjectKey;
    for (LayoutObject* object : GetLayout()->GetObjectStore().GetChildren(parentKey)) {
        const uint32_t flags = object->GetConstrainedAutoresizingFlags();
        bool reframe = false;
        bool redisplay = false;
        if (flags == kFixedObject) {
            // A fixed object at the top level has not moved. Inside a parent that is not fixed it
            // may have moved along with it, so it is drawn again.
            redisplay = force || (parentKey != LayoutObject::kNoObjectKey && parentFlags != kFixedObject);
        } else if (Has(flags, kStretchesHorizontally) || (force && Has(flags, kStretchesVertically))) {
            // Stretching sideways always needs a new frame, stretching vertically only when
            // forced. An object anchored left, top and bottom is therefore left alone in an
            // unforced pass and reframed in a forced one.
            reframe = true;
        } else {
            const bool left = (flags & LayoutObject::kAnchorLeft) != 0;
            const bool right = (flags & LayoutObject::kAnchorRight) != 0;
            // When the width changes, objects held at the right edge move, and so do those held at
            // neither side. One held only at the left stays where it is.
            redisplay = right || (!left && !right) || force;
        }
        if (reframe || redisplay) {
            // The active object's views are posted one bounds message for either case, while other
            // objects are sent the message that fits.
            if (object->GetKey() == activeKey)
                manager.PostMessageToObjectProxies(object->GetKey(), LayoutObjectRenderProxyManager::kBoundsChangedMessage);
            else
                manager.SendMessageToObjectProxies(object->GetKey(), reframe ? LayoutObjectRenderProxyManager::kNewFrameMessage
                                                                              : LayoutObjectRenderProxyManager::kRedisplayMessage);
        }
        // Children are visited even when their parent needed nothing, since each carries its own
        // flags; the parent's flags go along for the test of fixed children.
        VisitAnchoredObjects(object->GetKey(), flags, force, manager, depth + 1);
    }
}

void DSDocWindow::RevealCurrentRow() {
    if (!IsMultiRowView()) return;
    // Scrolling now would aim at rows about to be replaced, so the reveal is left to the
    // coordinator.
    if (IsViewRebuildPending() || mRefreshCoordinator->AreRowsToBeRebuilt()) {
        mRefreshCoordinator->RequestRevealCurrentRow();
        return;
    }
    // The rows are drawn by the layout view controller's multi-row builder;
    // without one no row can be revealed now, so the request waits for it.
    LayoutViewController* controller = GetLayoutViewController();
    MultiRowViewBuilder* rows = controller ? controller->GetMultiRowViewBuilder() : nullptr;
    if (!rows) {
        mRefreshCoordinator->RequestRevealCurrentRow();
        return;
    }
    const Quarn::DBRecordCursor* cursor = GetCursor();
    if (!cursor) return;
    // A cursor at the beginning of the found set shows its first record.
    const uint64_t offset = std::max<uint64_t>(cursor->GetRowOffset(), 1);
    // Refreshed before its rectangle is read, so that the scrolling uses the row's place after the
    // refresh.
    rows->RefreshRow(offset);
    Quarn::CoordRect rect = rows->GetRowRect(offset);
    LayoutView* layoutView = controller->GetLayoutView();
    if (rect.IsEmpty() || !layoutView) return;
    // Only vertical scrolling: the row takes what is shown across.
    const Quarn::CoordRect shown = layoutView->GetVisibleBounds();
    // With 600 shown from x 50, a row 900 wide is asked for as x 50 and width 600, which is in
    // sight across already.
    rect.x = shown.x;
    rect.width = shown.width;
    layoutView->ScrollRectToVisible(rect, true);
}

// Narrows down by entry state, then by record and portal row, and only then compares layout
// objects. The same object can have a view in several rows, so its key alone would match rows that
// are not being edited.
bool DSDocWindow::IsActiveObjectOrAncestorView(IView* view) const {
    IView* activeView = GetActiveObjectView();
    const DSActiveObjectBase* active = GetActiveObject();
    if (!activeView || !active || !view) return false;
    const int32_t entryState = active->GetEntryState();
    if (entryState == DSActiveObjectBase::kNoEntry || entryState == DSActiveObjectBase::kViewlessEntry) return false;
    auto* objectView = dynamic_cast<LayoutObjectView*>(view);
    if (!objectView || objectView->GetLayoutObjectKey() == LayoutObject::kNoObjectKey) return false;
    // Without a cursor there is no current record to compare with, and this test is passed over.
    if (const Quarn::DBRecordCursor* cursor = GetCursor(); cursor && objectView->GetRecordKey() != cursor->GetRowKey())
        return false;
    if (objectView->IsInPortalRow() && objectView->GetPortalRowKey() != active->GetActiveRowKey()) return false;
    if (objectView->GetLayoutObjectKey() == active->GetObjKey()) return true;
    // Walks outwards from the active view and compares object keys rather than view pointers, so
    // another view of the same enclosing object in the current record is accepted as well.
    for (IView* up = activeView; up; up = up->GetOwnerOrParent()) {
        auto* enclosing = dynamic_cast<LayoutObjectView*>(up);
        if (enclosing && enclosing->GetLayoutObjectKey() == objectView->GetLayoutObjectKey()) return true;
    }
    return false;
}

void DSDocWindow::BuildColumnList(TableViewColumnList& list) {
    const Quarn::OVLayout* layout = GetLayout();
    // A layout shown as a table has its table layout loaded, made as one or not.
    if (!layout || !layout->IsTableLayout()) return;
    const int32_t body = layout->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    if (body < 0) return;
    const Quarn::Coord headerSize = layout->GetTableHeaderSize();
    // Starts at x 0 and is pushed right by each column, so in a table without columns it stands at
    // the left edge.
    Quarn::CoordRect newField{0, 0, layout->GetCreateNewFieldColumnWidth(), headerSize};
    // The titles read as new objects of the file would, with what the body's
    // first object sets of its own text.
    TSelectionAttrs defaults;
    defaults.InitForFile(GetFileUser());
    Quarn::CharacterStyle textStyle = defaults.GetTextStyle(Quarn::OVStyle::kNormal);
    for (const auto& object : layout->GetObjectStore()) {
        // Only the first body object in the store's order adds to the style; objects of other
        // parts are passed over.
        if (layout->FindPart(*object) != body) continue;
        CompleteCharacterStyle(textStyle, object->GetOwnStyle(), Quarn::OVStyle::kNormal);
        break;
    }
    list.SetTextStyle(textStyle);
    list.SetTextStyleFile(&GetFileUser());
    const Quarn::DBRowSet* rowSet = GetRowSet();
    const int32_t order = rowSet ? rowSet->GetRowOrder() : 0;
    // In any other row order the marks stay empty, even if the sort specification still holds
    // entries.
    const bool sorted = order == 1 || order == 2;
    // Counts the columns from the left: three columns take 0 to 2, and the new-field column,
    // appended last, takes 3.
    int32_t index = 0;
    // Left to right, as the rows show them.
    for (const LayoutObject* object : Quarn::TableLayoutBuilder::BuildColumnIndexList(*layout)) {
        const Quarn::DBFieldSpec& field = object->GetFieldSpec();
        // A field reached through another table occurrence than the layout's own gets its
        // qualified name, which tells it from a field of the same name in the layout's table.
        const bool qualified = field.GetTableAliasKey() != layout->GetTableAliasKey();
        const Quarn::unistring name = field.GetName(
            GetFileUser(), qualified ? Quarn::DBFieldSpec::kNameQualified : Quarn::DBFieldSpec::kNameField);
        // Position and width come from the layout object, top and height from the header, so
        // titles line up with their columns wherever the object stands in the body.
        const Quarn::CoordRect bounds{object->GetBounds().x, 0, object->GetBounds().width, headerSize};
        // Keeps the furthest right edge: columns over 0 to 120 and 120 to 300 put the new-field
        // column at 300.
        if (bounds.Right() > newField.x) newField.x = bounds.Right();
        const uint8_t editable = object->HasFlag(kNotEditableInTableViewFlag) ? 0 : 1;
        list.Append(std::make_unique<TableViewColumn>(&field, bounds, name,
                                                      sorted ? GetSortIndicatorName(field) : Quarn::unistring(),
                                                      object->GetKey(), editable, index++));
    }
    // The column that makes a new field follows the last one.
    if (!SuppressesNewFieldColumn())
        list.Append(std::make_unique<TableViewColumn>(nullptr, newField, Quarn::unistring(), Quarn::unistring(),
                                                      Quarn::KUnknown, 0, index));
}

// A window without the platform's operations has no Continue and no records to go to.
Quarn::DBError DSDocWindow::ContinueFromEntry(bool, bool) {
    return Quarn::DBError(kNotAvailableError);
}
Quarn::DBError DSDocWindow::GotoRecordOrPage(int64_t, bool) {
    return Quarn::DBError(kNotAvailableError);
}
