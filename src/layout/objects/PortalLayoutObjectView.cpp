#include "layout/objects/PortalLayoutObjectView.h"

#include "basekit/RefCountedObj.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/DSDocWindow.h"
#include "layout/objects/ObjectViewGeometry.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "platkit/XDrag.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::PortalLayoutObject;

namespace {
constexpr igColor kAlternateRowColor{0.93f, 0.95f, 0.98f, 1};
constexpr igColor kRowLineColor{0.82f, 0.85f, 0.9f, 1};
constexpr igColor kTrackColor{0.94f, 0.94f, 0.94f, 1};
constexpr igColor kKnobColor{0.6f, 0.6f, 0.6f, 1};
constexpr igColor kEnteredColor{0.24f, 0.42f, 0.62f, 1};
constexpr double kCellFontSize = 12;
constexpr Coord kCellInset = 4;
constexpr igColor kSummaryColor{0.35f, 0.35f, 0.35f, 1};
constexpr int32_t kSummaryTextGroup = 129;
constexpr int32_t kKeepAccessText = 1260, kNoteText = 1261, kPortalName = 1268, kRowName = 1269;
} // namespace

PortalLayoutObjectView::PortalLayoutObjectView(const Quarn::KTAbstractKey& objectKey,
                                               const Quarn::KTAbstractKey& recordKey)
    : LayoutObjectView(objectKey, recordKey) {}

PortalLayoutObjectView::PortalLayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                                               const Quarn::KTAbstractKey& recordKey, int16_t repetition)
    : LayoutObjectView(window, objectKey, recordKey, repetition) {}

PortalLayoutObjectView::~PortalLayoutObjectView() = default;

PortalLayoutObject* PortalLayoutObjectView::GetPortalObject() const {
    return dynamic_cast<PortalLayoutObject*>(GetLayoutObject());
}

bool PortalLayoutObjectView::BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder) {
    if (IsLayoutModeWindow()) return LayoutObjectView::BuildContainedObjectViews(buildFlag, builder);
    MarkContentObjectViewsBuilt();
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!portal || !layout) return true;
    // Each row holds a view of each of the portal's related fields, so that
    // the active object enters and edits a row's field as any other field.
    BindRows();
    for (PortalRowView* row : mRowViews)
        for (const LayoutObject* child : layout->GetObjectStore().GetChildren(portal->GetKey())) {
            if (child->GetType() != LayoutObject::kFieldObject ||
                !(child->GetFieldSpec().GetTableAliasKey() == portal->GetTableAliasKey()))
                continue;
            if (LayoutObjectView* cell = builder.CreateObjectViews(*row, *child, false, buildFlag))
                cell->BindToRow(false, false, cell->GetPartsView(), row);
        }
    // A portal that marks its active row in grey lays the grey over each
    // row's fields.
    if (portal->LegacyRowGrayHighlightDrawing() && !UsesCurrentRowStyle())
        for (PortalRowView* row : mRowViews) {
            auto* overlay = new PortalRowOverlayView(*row);
            overlay->SetFrame(row->GetBounds());
            row->AddChild(overlay);
            row->BringChildViewToFront(overlay);
            overlay->Release();
        }
    return true;
}

void PortalLayoutObjectView::BindRows(bool reread) {
    for (PortalRowView* row : mRowViews) {
        const Row shown = GetRow(row->GetSlot());
        row->Bind(uint64_t(shown.relatedIndex), shown.recordKey, shown.relatedIndex != 0 || shown.addRow, reread);
    }
}

void PortalLayoutObjectView::BuildPortalRows() {
    for (PortalRowView* row : mRowViews) row->RemoveFromParent();
    mRowViews.clear();
    mRelatedSet.reset();
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || IsLayoutModeWindow()) return;
    const Coord height = portal->GetRowHeight();
    const Coord width = std::max(0.0, double(portal->GetBounds().width) - (portal->Scrolls() ? double(kScrollBarWidth) : 0.0));
    for (int64_t slot = 0; slot < portal->GetRowCount(); ++slot) {
        auto* row = new PortalRowView;
        row->SetSlot(slot);
        row->SetFrame({0, Coord(double(height) * double(slot)), width, height});
        AddChild(row);
        row->Release();
        mRowViews.push_back(row);
    }
}

PortalRowView* PortalLayoutObjectView::GetRowView(int64_t slot) const {
    return slot >= 0 && slot < int64_t(mRowViews.size()) ? mRowViews[size_t(slot)] : nullptr;
}

void PortalLayoutObjectView::OnRecordDataChanged() {
    // Related records may have come or gone: the set is checked as it is drawn.
    BindRows(true);
    for (PortalRowView* row : mRowViews) row->NeedsDisplay(true);
    NeedsDisplay(true);
}

void PortalLayoutObjectView::HandleViewMessage(uint64_t message) {
    using Manager = LayoutObjectRenderProxyManager;
    LayoutObjectView::HandleViewMessage(message);
    switch (message) {
    case Manager::kRecordDataChangedMessage:
    case Manager::kContentsChangedMessage:
        mRelatedSet.reset();
        OnRecordDataChanged();
        break;
    case Manager::kPortalFollowUpMessage:
    case Manager::kNewFrameMessage:
        // Each record keeps its own scroll place: binding the rows again
        // shows the record's, or the top for a record without one.
        OnRecordDataChanged();
        break;
    case Manager::kPortalRevealMessage:
        RevealActiveRow();
        break;
    default:
        break;
    }
}

bool PortalLayoutObjectView::RevealActiveRow() {
    DSDocWindow* window = GetWindow();
    const PortalLayoutObject* portal = GetPortalObject();
    const Quarn::ActiveObjectBase* active = window ? window->Quarn::OVWindowModel::GetActiveObject() : nullptr;
    if (!portal || !active || !active->IsActive() || !(active->GetPortalObjKey() == portal->GetKey()) ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return false;
    Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!set) return false;
    // An entry without a record is the add row's, past the related records.
    const uint64_t found = active->GetPortalRow().GetValue() == 0 ? set->GetRecordCount() + 1
                                                                  : set->GetRowSet()->FindRow(active->GetPortalRow());
    if (found == 0) return false;
    const int64_t row = int64_t(found);
    const int64_t first = GetFirstVisibleRow();
    const int64_t last = first + portal->GetRowCount() - 1;
    if (row < first)
        ScrollByRows(row - first);
    else if (row > last)
        ScrollByRows(row - last);
    return true;
}

Quarn::KTSerialKey<9> PortalLayoutObjectView::GetPortalRecordKey() const {
    // A portal in a list's row shows that row's record; one in no row the
    // window's record.
    const Quarn::KTSerialKey<9>& own = GetRecordKey();
    if (own.GetValue() != 0) return own;
    DSDocWindow* window = GetWindow();
    const Quarn::DBRecordCursor* cursor = window ? window->GetCursor() : nullptr;
    return cursor ? cursor->GetRowKey() : Quarn::KTSerialKey<9>();
}

bool PortalLayoutObjectView::MayUserScroll() {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !portal->Scrolls() || IsLayoutModeWindow() || !window ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return false;
    // Only the portal of the record the window is on scrolls.
    return !GetBehavior() || GetBehavior()->IsInCurrentRecordRow();
}

Quarn::DBRelatedSet* PortalLayoutObjectView::GetRelatedSet() {
    DSDocWindow* window = GetWindow();
    const PortalLayoutObject* portal = GetPortalObject();
    if (!window || !portal || window->GetUserMode() == Quarn::DataEntryView::kFindMode) {
        mRelatedSet.reset();
        return nullptr;
    }
    const Quarn::DBRecordCursor* cursor = window->GetCursor();
    if (!cursor || !cursor->IsValid()) {
        mRelatedSet.reset();
        return nullptr;
    }
    // The set's cursors read for showing in browse mode unless the portal
    // keeps the window cursor's own access: the mark says why a record is
    // read and grants nothing, so a portal shows no record its account may
    // not see. The set held is kept while it is current, so that a drawing
    // or a scroll step reads only the rows it shows, and one made, changed or
    // deleted since shows at once.
    Quarn::DBRecordCursor related(cursor->GetRowSet());
    if (related.Set(GetPortalRecordKey()).IsError()) {
        mRelatedSet.reset();
        return nullptr;
    }
    uint32_t access = cursor->GetAccessFlags();
    if (!portal->HasPortalFlag(PortalLayoutObject::kKeepCursorAccessFlag)) access |= Quarn::DBCursor::kAccessBrowse;
    related.SetAccessFlags(access);
    related.SetReadAheadHint(GetRowHint());
    if (portal->SetupRelatedSet(window->GetFileUser(), related, mRelatedSet).IsError()) mRelatedSet.reset();
    return mRelatedSet.get();
}

int32_t PortalLayoutObjectView::GetRowHint() const {
    const PortalLayoutObject* portal = GetPortalObject();
    const int32_t rows = portal ? portal->GetRowCount() : 0;
    return mScrollingDown ? rows : -rows;
}

int64_t PortalLayoutObjectView::RowLimit() {
    const Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!set) return 0;
    return int64_t(set->GetRecordCount()) + (set->CanCreateRelated() ? 1 : 0);
}

int64_t PortalLayoutObjectView::GetFirstVisibleRow() {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal) return 1;
    int64_t first = portal->GetInitialRow();
    PortalLayoutObject::ScrollSettings settings;
    if (portal->Scrolls() && window && window->GetCursor() && portal->GetScrollSettings(GetPortalRecordKey(), settings))
        first = settings.firstVisibleRow;
    return std::max<int64_t>(first, 1);
}

void PortalLayoutObjectView::ScrollByRows(int64_t rows) {
    PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !portal->Scrolls() || !window || !window->GetCursor() || rows == 0) return;
    const int64_t lastFirst = std::max<int64_t>(1, RowLimit() - portal->GetRowCount() + 1);
    const int64_t first = std::clamp<int64_t>(GetFirstVisibleRow() + rows, 1, lastFirst);
    mScrollingDown = rows > 0;
    const Coord height = portal->GetRowHeight();
    portal->RememberScrollPosition(Coord(double(height) * double(first - 1)), height, GetPortalRecordKey());
    BindRows();
    for (PortalRowView* row : mRowViews) row->NeedsDisplay(true);
    NeedsDisplay(true);
}

PortalLayoutObjectView::Row PortalLayoutObjectView::GetRow(int64_t slot) {
    Row row;
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!portal || !layout || slot < 0 || slot >= portal->GetRowCount()) return row;
    const int64_t first = GetFirstVisibleRow();
    const int64_t index = first + slot;
    row.alternate = PortalRowGeometry::IsAlternateRow(portal->GetInitialRow(), index - 1);
    if (window->GetUserMode() == Quarn::DataEntryView::kFindMode) {
        // A find request fills the first row only.
        if (slot == 0) row.relatedIndex = 1;
        return row;
    }
    Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!set) return row;
    const int64_t count = int64_t(set->GetRecordCount());
    if (index > count) {
        row.addRow = index == count + 1 && set->CanCreateRelated();
        if (row.addRow) AddRowCells(row);
        return row;
    }
    if (portal->KeepsRowsBeyondRawEmpty() && slot >= portal->GetRawRowCount()) return row;
    const Quarn::RefCountedObjPtr<Quarn::DBCursor> cursor = set->MakeCursor(uint64_t(index), GetRowHint());
    if (!cursor || !cursor->IsValid()) return row;
    row.relatedIndex = index;
    row.recordKey = cursor->GetRowKey();
    const CoordRect portalBounds = portal->GetBounds();
    std::vector<Cell> cells;
    for (const LayoutObject* child : layout->GetObjectStore().GetChildren(portal->GetKey())) {
        if (child->GetType() != LayoutObject::kFieldObject) continue;
        const Quarn::DBFieldSpec& field = child->GetFieldSpec();
        if (!(field.GetTableAliasKey() == set->GetRelatedAliasKey())) continue;
        Quarn::DBData data;
        // A record deleted meanwhile reads nothing: the row shows empty,
        // never another record's values.
        if (window->GetFileUser().GetFieldData(field, *cursor, data).IsError()) {
            row.relatedIndex = 0;
            row.recordKey = Quarn::KTSerialKey<9>();
            return row;
        }
        const CoordRect bounds = child->GetBounds();
        cells.push_back({{bounds.x - portalBounds.x, bounds.y - portalBounds.y, bounds.width, bounds.height},
                         data.GetAsText(), child->GetKey()});
    }
    row.cells = std::move(cells);
    ShowEntry(row);
    return row;
}

void PortalLayoutObjectView::AddRowCells(Row& row) {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!portal || !layout || !set) return;
    const CoordRect portalBounds = portal->GetBounds();
    for (const LayoutObject* child : layout->GetObjectStore().GetChildren(portal->GetKey())) {
        if (child->GetType() != LayoutObject::kFieldObject ||
            !(child->GetFieldSpec().GetTableAliasKey() == set->GetRelatedAliasKey()))
            continue;
        const CoordRect bounds = child->GetBounds();
        row.cells.push_back(
            {{bounds.x - portalBounds.x, bounds.y - portalBounds.y, bounds.width, bounds.height}, {}, child->GetKey()});
    }
    ShowEntry(row);
}

void PortalLayoutObjectView::ShowEntry(Row& row) {
    DSDocWindow* window = GetWindow();
    const Quarn::ActiveObjectBase* active = window ? window->Quarn::OVWindowModel::GetActiveObject() : nullptr;
    const PortalLayoutObject* portal = GetPortalObject();
    if (!active || !active->IsActive() || !portal || !(active->GetPortalObjKey() == portal->GetKey())) return;
    // The row being typed into shows the text as typed, not as stored.
    // A field of the portal entered without a record is the add row's.
    const bool sameRow = row.addRow ? active->GetPortalRow().GetValue() == 0
                                    : row.recordKey.GetValue() != 0 && active->GetPortalRow() == row.recordKey;
    if (!sameRow) return;
    for (Cell& cell : row.cells) {
        if (!(cell.objectKey == active->GetObjKey())) continue;
        cell.text = active->GetTextObj();
        cell.entered = true;
    }
}

uint64_t PortalLayoutObjectView::EntrySignature() const {
    DSDocWindow* window = GetWindow();
    const Quarn::ActiveObjectBase* active = window ? window->Quarn::OVWindowModel::GetActiveObject() : nullptr;
    const PortalLayoutObject* portal = GetPortalObject();
    if (!active || !active->IsActive() || !portal || !(active->GetPortalObjKey() == portal->GetKey())) return 0;
    uint64_t signature = 1469598103934665603ull;
    for (const uint64_t part : {active->GetObjKey().GetValue(), active->GetPortalRow().GetValue(),
                                active->GetTextSequence()})
        signature = (signature ^ part) * 1099511628211ull;
    return signature | 1;
}

uint64_t PortalLayoutObjectView::ScrollBarSignature() {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !portal->Scrolls() || IsLayoutModeWindow()) return 0;
    uint64_t signature = 1469598103934665603ull;
    for (const int64_t part : {RowLimit(), GetFirstVisibleRow()})
        signature = (signature ^ uint64_t(part)) * 1099511628211ull;
    return signature | 1;
}

void PortalLayoutObjectView::RedisplayIfEntryChanged() {
    // The cells redraw themselves for another record, but the scroll bar
    // beside them belongs to the portal.
    if (EntrySignature() == mDrawnEntry && ScrollBarSignature() == mDrawnScrollBar) return;
    for (PortalRowView* row : mRowViews) row->NeedsDisplay(true);
    NeedsDisplay(true);
}

int64_t PortalLayoutObjectView::SlotAt(Quarn::CoordPoint point) const {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || portal->GetRowCount() < 1) return -1;
    const double height = double(portal->GetRowHeight());
    if (height <= 0 || double(point.y) < 0 || double(point.x) < 0) return -1;
    const int64_t slot = int64_t(double(point.y) / height);
    return slot < portal->GetRowCount() ? slot : -1;
}

bool PortalLayoutObjectView::OnScrollWheel(const ViewEvent& event) {
    if (!MayUserScroll()) return false;
    constexpr double kNotch = 120;
    const double notches = double(event.wheelDelta.y) / kNotch;
    const int64_t rows = notches < 0 ? int64_t(std::ceil(-notches)) : -int64_t(std::ceil(notches));
    ScrollByRows(rows);
    return true;
}

Quarn::unistring PortalLayoutObjectView::GetSummaryText() const {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !window) return {};
    Quarn::unistring text =
        Quarn::DBTableAlias(window->GetFileUser().GetTableAliasCatalog(), portal->GetTableAliasKey()).GetName();
    const auto number = [](int64_t value) { return Quarn::unistring::FromUTF8(std::to_string(value)); };
    const int64_t first = portal->GetInitialRow();
    text += u" [" + number(first) + u".." + number(first + portal->GetRowCount() - 1);
    if (portal->Scrolls()) text += u"+";
    if (portal->HasPortalFlag(PortalLayoutObject::kKeepCursorAccessFlag))
        text += Quarn::DBResource::GetResourceString(kSummaryTextGroup, kKeepAccessText);
    if (portal->HasPortalFlag(PortalLayoutObject::kSummaryNoteFlag))
        text += Quarn::DBResource::GetResourceString(kSummaryTextGroup, kNoteText);
    return text + u"]";
}

int64_t PortalLayoutObjectView::Automation_GetRowCount() const {
    const PortalLayoutObject* portal = GetPortalObject();
    return portal ? portal->GetRowCount() : 0;
}

int64_t PortalLayoutObjectView::Automation_GetColumnCount() const {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    return portal && layout ? int64_t(layout->GetObjectStore().GetChildren(portal->GetKey()).size()) : 0;
}

std::string PortalLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    const PortalLayoutObject* portal = GetPortalObject();
    if (portal && !portal->GetObjectName().empty()) return portal->GetObjectName().ToUTF8();
    return Quarn::DBResource::GetResourceString(kSummaryTextGroup, kPortalName).ToUTF8();
}

std::string PortalLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() const {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    std::string description =
        portal && window
            ? Quarn::DBTableAlias(window->GetFileUser().GetTableAliasCatalog(), portal->GetTableAliasKey())
                  .GetName()
                  .ToUTF8()
            : std::string();
    if (description.empty()) description = Quarn::DBResource::GetResourceString(kSummaryTextGroup, kPortalName).ToUTF8();
    const std::string title = Automation_GetMeaningfulTitleForUserAsUTF8String();
    return title.empty() ? description : title + " " + description;
}

void PortalLayoutObjectView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    mDrawnEntry = EntrySignature();
    LayoutObjectView::DrawView(graphics, dirty);
    const PortalLayoutObject* portal = GetPortalObject();
    if (portal && IsLayoutModeWindow()) {
        // The summary sits at the foot of the box, over the repeated rows.
        const CoordRect bounds = GetBounds();
        graphics.SaveState();
        graphics.ClipToRect(bounds);
        graphics.SetFillColor(kSummaryColor);
        graphics.DrawText(GetSummaryText(), {bounds.x + 4, bounds.Bottom() - 2 - kCellFontSize * 0.25}, kCellFontSize);
        graphics.RestoreState();
        return;
    }
    if (!portal || IsLayoutModeWindow() || !portal->Scrolls()) return;
    const CoordRect track = GetScrollTrackFrame();
    // A drawing of a cell alone leaves the bar as it was: it is drawn again
    // at the next update when it stands for other rows now.
    if (dirty.x <= track.x && dirty.y <= track.y && dirty.Right() >= track.Right() && dirty.Bottom() >= track.Bottom())
        mDrawnScrollBar = ScrollBarSignature();
    graphics.SaveState();
    graphics.SetFillColor(kTrackColor);
    graphics.FillRect(track);
    const CoordRect knob = GetScrollKnobFrame();
    if (!knob.IsEmpty()) {
        graphics.SetFillColor(kKnobColor);
        graphics.FillRect(knob);
    }
    graphics.RestoreState();
}

CoordRect PortalLayoutObjectView::GetScrollTrackFrame() const {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !portal->Scrolls()) return {};
    const CoordRect bounds = GetBounds();
    return {bounds.Right() - kScrollBarWidth, bounds.y, kScrollBarWidth, bounds.height};
}

CoordRect PortalLayoutObjectView::GetScrollKnobFrame() {
    const PortalLayoutObject* portal = GetPortalObject();
    const CoordRect track = GetScrollTrackFrame();
    const int64_t limit = RowLimit();
    if (!portal || track.IsEmpty() || limit <= portal->GetRowCount()) return {};
    const double share = double(portal->GetRowCount()) / double(limit);
    const double top = double(GetFirstVisibleRow() - 1) / double(limit);
    return {track.x + 2, track.y + double(track.height) * top, kScrollBarWidth - 4,
            std::max(8.0, double(track.height) * share)};
}

bool PortalLayoutObjectView::PressScrollBar(Quarn::CoordPoint point) {
    mKnobDrag.reset();
    const CoordRect track = GetScrollTrackFrame();
    if (track.IsEmpty() || !track.Contains(point) || IsLayoutModeWindow()) return false;
    // The bar of another record's portal takes the press without scrolling.
    if (!MayUserScroll()) return true;
    const CoordRect knob = GetScrollKnobFrame();
    if (knob.IsEmpty()) return true;
    const PortalLayoutObject* portal = GetPortalObject();
    if (double(point.y) < double(knob.y)) {
        ScrollByRows(-portal->GetRowCount());
    } else if (double(point.y) >= double(knob.Bottom())) {
        ScrollByRows(portal->GetRowCount());
    } else {
        mKnobDrag = KnobDrag{double(point.y), GetFirstVisibleRow()};
    }
    return true;
}

void PortalLayoutObjectView::DragScrollKnob(Quarn::CoordPoint point) {
    const CoordRect track = GetScrollTrackFrame();
    if (!mKnobDrag || track.IsEmpty() || double(track.height) <= 0) return;
    // The knob follows the pointer: a track's height of movement is the
    // whole set of rows.
    const double rows = (double(point.y) - mKnobDrag->startY) / double(track.height) * double(RowLimit());
    const int64_t first = mKnobDrag->firstRow + int64_t(std::lround(rows));
    ScrollByRows(first - GetFirstVisibleRow());
}

bool PortalLayoutObjectView::StyleDefines(Quarn::OVStyle::Component component, Quarn::OVStyle::State state) {
    const LayoutObject* object = GetLayoutObject();
    if (!object) return false;
    bool found = false;
    const auto visit = [&](Quarn::OVStyle::Component valueComponent, Quarn::OVStyle::State valueState,
                           Quarn::OVStyle::Property, const Quarn::OVStyle::Value&) {
        found = found || (valueComponent == component && valueState == state);
    };
    object->GetOwnStyle().ForEachValue(visit);
    if (const auto* style = dynamic_cast<const Quarn::ObjectStyle*>(GetObjectStyle()))
        if (const Quarn::OVStyle* theme = style->GetThemeStyle()) theme->ForEachValue(visit);
    return found;
}

bool PortalLayoutObjectView::UsesCurrentRowStyle() {
    return StyleDefines(Quarn::OVStyle::kActivePortalRow, Quarn::OVStyle::kNormal);
}

PortalRowOverlayView::PortalRowOverlayView(PortalRowView& row) : mRow(row.ID()) {}

void PortalRowOverlayView::DrawView(IGraphics& graphics, const CoordRect&) {
    auto* row = dynamic_cast<PortalRowView*>(IView::ViewByIDIfExists(mRow));
    PortalLayoutObjectView* portal = row ? row->GetPortalView() : nullptr;
    if (!portal || !row->IsActiveObjectRow()) return;
    CoordRect shaded = GetBounds();
    // The row's rule below stays as it is.
    if (const StyleImagedBox* box = portal->GetStyleBox(row->GetBounds(), Quarn::OVStyle::kPortalRow,
                                                        Quarn::OVStyle::kNormal);
        box && box->borders.bottom.style != Quarn::OVStyle::kBorderNone)
        shaded.height = std::max(0.0, double(shaded.height) - double(box->borders.BottomWidth()));
    graphics.SaveState();
    graphics.SetFillColor(kShade);
    graphics.FillRect(shaded);
    graphics.RestoreState();
}

std::string PortalRowView::Automation_GetMeaningfulTitleForUserAsUTF8String() {
    // The row's number among the related records, from the portal's first
    // row; the slot's own number when it shows none.
    PortalLayoutObjectView* portal = GetPortalView();
    const int64_t number = portal ? portal->GetFirstVisibleRow() + mSlot : mSlot + 1;
    return Quarn::DBResource::GetResourceString(kSummaryTextGroup, kRowName).ToUTF8() + " " +
           std::to_string(number);
}

bool PortalRowView::IsSelectableRow() {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (!portal || !window || !portal->GetPortalObject() ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return false;
    const PortalLayoutObjectView::Row row = portal->GetRow(mSlot);
    return row.relatedIndex != 0 || row.addRow;
}

bool PortalRowView::IsActiveObjectRow() {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    const PortalLayoutObject* object = portal ? portal->GetPortalObject() : nullptr;
    if (!object || !window || portal->IsLayoutModeWindow()) return false;
    const Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
    if (!active || !active->IsActive() || !(active->GetPortalObjKey() == object->GetKey())) return false;
    // The add row holds an entry that has no record yet.
    const PortalLayoutObjectView::Row row = portal->GetRow(mSlot);
    return row.addRow ? active->GetPortalRow().GetValue() == 0
                      : row.recordKey.GetValue() != 0 && active->GetPortalRow() == row.recordKey;
}

PortalRowView::Look PortalRowView::GetLook() {
    using Quarn::OVStyle;
    Look look;
    PortalLayoutObjectView* portal = GetPortalView();
    if (!portal || !portal->GetPortalObject()) return look;
    const bool selectable = IsSelectableRow();
    const bool pressed = mPressed && selectable;
    const bool hover = mHover && selectable && portal->StyleDefines(OVStyle::kPortalRow, OVStyle::kHover);
    // The active row's look is the portal's only when its style gives one.
    const bool active = portal->UsesCurrentRowStyle() && IsActiveObjectRow();
    const bool alternate = portal->StyleDefines(OVStyle::kAltPortalRow, OVStyle::kNormal) &&
                           portal->GetRow(mSlot).alternate;
    if (active && !pressed)
        look.component = OVStyle::kActivePortalRow;
    else if (!alternate || hover || pressed)
        look.component = OVStyle::kPortalRow;
    else
        look.component = OVStyle::kAltPortalRow;
    look.state = pressed ? OVStyle::kPressed : hover ? OVStyle::kHover : OVStyle::kNormal;
    return look;
}

void PortalRowView::DrawView(IGraphics& graphics, const CoordRect&) {
    PortalLayoutObjectView* portal = GetPortalView();
    if (!portal) return;
    const PortalLayoutObjectView::Row row = portal->GetRow(mSlot);
    Bind(uint64_t(row.relatedIndex), row.recordKey, row.relatedIndex != 0 || row.addRow);
    const CoordRect bounds = GetBounds();
    graphics.SaveState();
    // A portal whose style gives its rows looks draws them; one without any
    // tints every other row and rules them off.
    const Look look = GetLook();
    const bool styled = portal->StyleDefines(look.component, look.state) ||
                        portal->StyleDefines(look.component, Quarn::OVStyle::kNormal);
    const StyleImagedBox* box = styled ? portal->GetStyleBox(bounds, look.component, look.state) : nullptr;
    if (box) {
        CSSBoxRenderer renderer(&graphics, box);
        renderer.PaintInRect(bounds);
    } else {
        if (row.alternate) {
            graphics.SetFillColor(kAlternateRowColor);
            graphics.FillRect(bounds);
        }
        graphics.SetStrokeWidth(1);
        graphics.SetStrokeColor(kRowLineColor);
        graphics.StrokeLine({bounds.x, bounds.Bottom() - 0.5}, {bounds.Right(), bounds.Bottom() - 0.5});
    }
    graphics.SetFillColor(igColor::kBlack);
    // Rows with field views of their own leave the fields to them.
    const bool fieldViews = std::any_of(GetChildren().begin(), GetChildren().end(),
                                        [](IView* child) { return dynamic_cast<LayoutObjectView*>(child) != nullptr; });
    for (const PortalLayoutObjectView::Cell& cell : row.cells) {
        if (fieldViews) break;
        if (cell.entered) {
            graphics.SaveState();
            graphics.SetFillColor(igColor::kWhite);
            graphics.FillRect(cell.frame);
            graphics.SetStrokeColor(kEnteredColor);
            graphics.StrokeRect({cell.frame.x + 0.5, cell.frame.y + 0.5, cell.frame.width - 1, cell.frame.height - 1});
            graphics.RestoreState();
        }
        if (cell.text.empty()) continue;
        graphics.SaveState();
        graphics.ClipToRect(cell.frame);
        const double baseline = double(cell.frame.y) + (double(cell.frame.height) + kCellFontSize * 0.7) / 2;
        graphics.DrawText(cell.text, {cell.frame.x + kCellInset, baseline}, kCellFontSize);
        graphics.RestoreState();
    }
    graphics.RestoreState();
}

bool PortalRowView::OnMouseDown(const ViewEvent&) {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (window && window->GetUserMode() == Quarn::DataEntryView::kBrowseMode) {
        portal->SetClickedRow(portal->GetFirstVisibleRow() + mSlot);
        mPressed = true;
        NeedsDisplay(true);
    }
    return false;
}

bool PortalRowView::OnMouseUp(const ViewEvent&) {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (window && window->GetUserMode() == Quarn::DataEntryView::kBrowseMode) {
        mPressed = false;
        NeedsDisplay(true);
    }
    return false;
}

bool PortalRowView::OnMouseEnter(const ViewEvent&) {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (window && window->GetUserMode() == Quarn::DataEntryView::kBrowseMode && !mHover) {
        mHover = true;
        NeedsDisplay(true);
    }
    return false;
}

bool PortalRowView::OnMouseLeave(const ViewEvent&) {
    if (mHover) {
        mHover = false;
        NeedsDisplay(true);
    }
    return false;
}

bool PortalRowView::CanBeDragTarget(void*) {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (!window || window->GetUserMode() != Quarn::DataEntryView::kBrowseMode) return false;
    const PortalLayoutObjectView::Row row = portal->GetRow(mSlot);
    return row.relatedIndex != 0 && row.recordKey.GetValue() != 0;
}

bool PortalRowView::OnDragTargetDrop(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!drag || !layout || !CanBeDragTarget(drag)) return false;
    const PortalLayoutObjectView::Row row = portal->GetRow(mSlot);
    Quarn::DBRelatedSet* related = portal->GetRelatedSet();
    const Quarn::CoordPoint at = drag->GetMouseLocation();
    for (const PortalLayoutObjectView::Cell& cell : row.cells) {
        if (!cell.frame.Contains(at)) continue;
        const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(layout->GetObjectStore().Get(cell.objectKey));
        if (!field) return false;
        return ProDropTargetSupport::DropOnRowField(*window, related ? related->GetRowSet() : nullptr, row.recordKey,
                                                    *field, cell.text, drag);
    }
    return false;
}

void PortalRowView::Bind(uint64_t recordNumber, const Quarn::KTAbstractKey& rowKey, bool shown, bool reread) {
    const bool changed = recordNumber != mRecordNumber || !(Quarn::KTSerialKey<9>(rowKey) == mRowKey);
    SetRow(recordNumber, rowKey);
    if (!changed && !reread) return;
    for (IView* child : GetChildren()) {
        auto* cell = dynamic_cast<LayoutObjectView*>(child);
        if (!cell) continue;
        cell->SetPortalRow(rowKey);
        cell->SetVisible(shown);
        if (LayoutObjectRenderProxy* proxy = cell->GetRenderProxy()) proxy->ClearFetched();
        cell->NeedsDisplay(true);
    }
}
