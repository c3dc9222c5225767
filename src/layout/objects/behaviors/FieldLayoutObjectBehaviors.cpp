/*
 * Gives field objects on a layout their geometry, their drawing decisions and their drag and drop,
 * while browsing, finding and designing. Frames of repetitions come from shared helpers that both
 * the browse and the design behaviours call, so the two modes lay a repeating field out alike. A
 * drag entering a field first has its flavours collected into a mask, which later questions about
 * the same drag read. A drop then goes one of three ways: into the entry being edited, into the
 * current find request, or straight into a record through a cursor made for that row. Drags going
 * out register a source for as long as the drag runs, which is how a field recognises its own
 * content coming back.
 */
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"

#include "basekit/StreamTypes.h"
#include "basekit/Task.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layout/objects/TextDragPreference.h"
#include "layout/window/DSDocWindow.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/ContainerLayoutObjectView.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "dbcore/DBRelatedSet.h"
#include "ui/dialogs/FieldValidationHandler.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/behaviors/FieldDrops.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/boxes/CSSBlockViewClipView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/CursorFieldData.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "platkit/XDrag.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"
#include "web/ContainerFileReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::FieldLayoutObject;
using Quarn::OVStyle;

namespace {

/// How the divider comes off a repetition's frame at each rotation: the
/// leading edge moves in, or, where the rotation turns the leading edge
/// away, the frame loses the width from its far side.
enum class Cut { kMoveLeft, kMoveTop, kShrinkWidth, kShrinkHeight };

// One row of the lookup table: for a given rotation and direction of the repetitions, which side
// of the frame gives up the divider's width.
struct LeadingEdgeCut {
    int32_t rotation;
    bool horizontal;
    Cut cut;
};

// Covers the four rotations in both directions. With a frame at x 10, width 100 and a divider of
// 2, rotation 0 horizontal gives x 12 and width 98, while rotation 1800 horizontal keeps x at 10
// and gives width 98.
constexpr LeadingEdgeCut kLeadingEdgeCuts[] = {
    {0, true, Cut::kMoveLeft},    {0, false, Cut::kMoveTop},        {900, true, Cut::kShrinkHeight},
    {900, false, Cut::kMoveLeft}, {1800, true, Cut::kShrinkWidth},  {1800, false, Cut::kShrinkHeight},
    {2700, true, Cut::kMoveTop},  {2700, false, Cut::kShrinkWidth},
};

// Works on its own copy of the frame and answers it. A rotation that is not in the table matches
// no row, so the frame comes back uncut.
CoordRect CutLeadingEdge(CoordRect frame, Coord width, bool horizontal, int32_t rotation) {
    for (const LeadingEdgeCut& entry : kLeadingEdgeCuts) {
        if (entry.rotation != rotation || entry.horizontal != horizontal) continue;
        switch (entry.cut) {
        // Moving an edge takes two changes: the origin goes in by the width and the size shrinks
        // by the same amount, so the opposite edge stays where it was. The shrinking cases below
        // leave the origin alone and pull in the far edge.
        case Cut::kMoveLeft:
            frame.x += width;
            frame.width -= width;
            break;
        case Cut::kMoveTop:
            frame.y += width;
            frame.height -= width;
            break;
        case Cut::kShrinkWidth:
            frame.width -= width;
            break;
        case Cut::kShrinkHeight:
            frame.height -= width;
            break;
        }
    }
    return frame;
}

bool IsFocus(OVStyle::State state) {
    return state == OVStyle::kFocus;
}

} // namespace

// A null object or one that is not a field gives the default value, so callers may pass whatever
// GetLayoutObject answered without testing it first.
FieldRepetitions FieldRepetitions::Of(const Quarn::LayoutObject* object) {
    if (!object || object->GetType() != Quarn::LayoutObject::kFieldObject) return {};
    return {object->GetFirstRepetition(), object->GetRepetitionsShown()};
}

// Width of the line between two repetitions, taken from the object's own style box. Without a view
// or a box the shared empty box supplies the metrics, so the rules below still give an answer.
Coord GetRepetitionDividerWidth(LayoutObjectBehavior& behavior) {
    LayoutObjectView* view = behavior.GetView();
    // The box is looked up for the state the behaviour is in now, so the width, and with it the
    // frame of every repetition after the first, can differ from one state to another.
    const StyleImagedBox* box =
        view ? view->GetStyleBox(view->GetBlockRect(), OVStyle::kSelf, behavior.GetState()) : nullptr;
    const StyleImagedBox& metrics = box ? *box : StyleImagedBox::GetEmptyBox();
    const BorderSide& divider = metrics.repetitionBorder;
    // A divider without a style still takes up one unit; it is the hidden style that can bring the
    // width down to nothing.
    if (divider.style == OVStyle::kBorderNone) return 1;
    // Hidden means no width only when there is no border image. With an image the styled width
    // below still counts.
    if (divider.style == OVStyle::kBorderHidden && !metrics.borders.HasBorderImage()) return 0;
    // Rounded up to a whole unit, so a width of 0.5 takes 1 and a width of 1.25 takes 2.
    return std::ceil(divider.width.Value());
}

// The frame of one repetition after autoresizing, less the divider that separates it from the one
// before. An object that is not a field answers its plain autoresized bounds, and no object at all
// an empty rect.
CoordRect GetRepetitionFrame(LayoutObjectBehavior& behavior, int16_t repetition, int32_t rotation) {
    const Quarn::LayoutObject* object = behavior.GetLayoutObject();
    const auto* field = dynamic_cast<const FieldLayoutObject*>(object);
    if (!field) return object ? behavior.AutoresizeRect(object->GetBounds()) : CoordRect{};
    const FieldRepetitions repetitions = FieldRepetitions::Of(field);
    // CalcFieldFrame counts from 1 among the repetitions shown, whereas the parameter is the
    // repetition's number in the field. With 3 as the first one shown, repetition 5 becomes 5 - 3
    // + 1 = 3.
    const CoordRect frame =
        behavior.AutoresizeRect(field->CalcFieldFrame(repetition - repetitions.first + 1));
    // The divider belongs to the repetition that follows it, so the first one keeps its whole
    // frame. An empty frame is left as it is, since cutting it would give it a negative size.
    if (!repetitions.IsRepeating() || repetitions.IsFirst(repetition) || frame.IsEmpty()) return frame;
    // The rotation is the caller's choice: GetBounds passes the object's own, GetUnrotatedBounds
    // passes 0 and so always has the cut made at the left or the top.
    return CutLeadingEdge(frame, GetRepetitionDividerWidth(behavior), repetitions.AreHorizontal(), rotation);
}

// Gives a field the bounds of a single repetition and lays the others out again. Which repetition
// the caller stands for plays no part here; other kinds of object simply take the rect.
void SetRepetitionBounds(LayoutObjectBehavior& behavior, const CoordRect& rect) {
    Quarn::LayoutObject* object = behavior.GetLayoutObject();
    auto* field = dynamic_cast<FieldLayoutObject*>(object);
    if (!field) {
        if (object) object->SetBounds(rect);
        return;
    }
    // The rect is one repetition's; the others are laid out from it.
    const int16_t count = field->GetRepetitionsShown();
    // The count goes down to one first, so that SetBounds reads the rect as one repetition's frame
    // and not as room to be shared by all of them. The count was read before this line because it
    // is overwritten here.
    field->SetRepetitionsShown(1);
    field->SetBounds(rect);
    // Puts the earlier count back, which lays the remaining repetitions out from the new frame. A
    // field that showed one is already complete, and a failure to apply the count is not reported.
    if (count != 1) (void)field->ApplyRepetitions(count);
}

BrowseFieldLayoutObjectBehavior::BrowseFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                                                 const Quarn::LayoutObject* object,
                                                                 int16_t repetition, bool emptyTableCell)
    : BrowseLayoutObjectBehavior(view, window, object), mRepetition(repetition),
      mEmptyTableCell(emptyTableCell ? 1 : 0) {}

// Read from the layout object on each call and not kept, so a change to the field's repetitions
// shows at once. The cast is there because GetLayoutObject is not a const method.
FieldRepetitions BrowseFieldLayoutObjectBehavior::Repetitions() const {
    return FieldRepetitions::Of(const_cast<BrowseFieldLayoutObjectBehavior*>(this)->GetLayoutObject());
}

bool BrowseFieldLayoutObjectBehavior::IsRepeating() const {
    return Repetitions().IsRepeating();
}

bool BrowseFieldLayoutObjectBehavior::AreRepetitionsHorizontal() const {
    return Repetitions().AreHorizontal();
}

bool BrowseFieldLayoutObjectBehavior::IsFirstRepetition() const {
    return Repetitions().IsFirst(mRepetition);
}

bool BrowseFieldLayoutObjectBehavior::IsLastRepetition() const {
    return Repetitions().IsLast(mRepetition);
}

CoordRect BrowseFieldLayoutObjectBehavior::GetBounds() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    return GetRepetitionFrame(*this, mRepetition, object ? object->GetRotation() : 0);
}

CoordRect BrowseFieldLayoutObjectBehavior::GetUnrotatedBounds() {
    return GetRepetitionFrame(*this, mRepetition, 0);
}

void BrowseFieldLayoutObjectBehavior::SetBounds(const CoordRect& rect, bool) {
    SetRepetitionBounds(*this, rect);
}

// True in table view in every mode except layout mode. The drawing rules below treat the cells of
// a table differently from fields on a form.
bool BrowseFieldLayoutObjectBehavior::IsTableBrowse() const {
    const DSDocWindow* window = GetDocWindow();
    return window && window->GetViewStyle() == DataEntryView::kTableView &&
           window->GetUserMode() != DataEntryView::kLayoutMode;
}

// Without a parts view there are no rows to tell apart, so the field counts as being in the
// current row. RowHasActiveObject answers the opposite in that case, because it needs a row that
// really holds the active object.
bool BrowseFieldLayoutObjectBehavior::IsCurrentRow() const {
    const LayoutObjectView* view = GetView();
    const PartsView* parts = view ? view->GetPartsView() : nullptr;
    return !parts || parts->IsCurrentRow();
}

bool BrowseFieldLayoutObjectBehavior::RowHasActiveObject() const {
    const LayoutObjectView* view = GetView();
    const PartsView* parts = view ? view->GetPartsView() : nullptr;
    return parts && parts->HasActiveObjectInRow();
}

// Whether the field shows borders because something in its row is being edited. It needs a parts
// view and at least one record, and a field carrying the flag against active borders is ruled out
// at the start.
bool BrowseFieldLayoutObjectBehavior::DrawsActiveBorders(bool strict) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const auto* field = dynamic_cast<const FieldLayoutObject*>(object);
    const DSDocWindow* window = GetDocWindow();
    if (!field || !window || field->HasFlag(kNoActiveBordersObjectFlag)) return false;
    const LayoutObjectView* view = GetView();
    if (!view || !view->GetPartsView()) return false;
    const Quarn::DBRowSet* rows = window->GetRowSet();
    if (!rows || rows->IsEmpty()) return false;
    // Rows keep no mark of their own yet, so a strict question asks the same as any other.
    (void)strict;
    const Quarn::OVLayout* layout = window->GetLayout();
    const DSActiveObjectBase* active = window->GetActiveObject();
    // Four reasons against: the layout does not ask for these borders, nothing in this row is
    // active, the active object sits in a portal row, or this field has the focus itself.
    if (!layout || !layout->HasLayoutFlag(kActiveRowBordersLayoutFlag) || !RowHasActiveObject() ||
        (active && active->GetOwningViewPartType() == kPortalRowViewPart) || IsFocus(GetState()))
        return false;
    // Fields the user could not change in the window's present mode stay without the borders, even
    // when the rest of the row has them.
    return field->DisplayAsModifiable(*window, window->GetUserMode() == DataEntryView::kFindMode);
}

// Decides whether a field's boxes show in its row. DrawsBordersAndBackground asks with tableForm
// true for table cells, and with false for layouts that show boxes in the current row only.
bool BrowseFieldLayoutObjectBehavior::RowCheck(bool tableForm) {
    const DSDocWindow* window = GetDocWindow();
    // Without a window the mode is taken as browse, so the question falls through to the current
    // row test.
    const int32_t mode = window ? window->GetUserMode() : DataEntryView::kBrowseMode;
    // On paper and in preview the current row does not count. Boxes appear when a blank form is
    // printed, or, for a table, in the fixed part.
    if (mode == DataEntryView::kPreviewMode || mode == DataEntryView::kPrintMode) {
        LayoutObjectView* view = GetView();
        const LayoutView* layoutView = view ? FindEnclosingLayoutView(view) : nullptr;
        if (layoutView && (layoutView->GetPrintFlags() & LayoutView::kBlankFormFlag)) return true;
        return tableForm && IsInFixedPart();
    }
    if (IsCurrentRow()) return true;
    // Other rows show their boxes only while something is dragged over them.
    return !tableForm && GetState() == Quarn::OVStyle::kDropTarget;
}

// The row rules apply to field objects alone; anything else draws its borders and background at
// all times. Of the two special cases, table browsing is tested first and settles the matter
// without looking at the layout's flag.
bool BrowseFieldLayoutObjectBehavior::DrawsBordersAndBackground(Component component) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || object->GetType() != Quarn::LayoutObject::kFieldObject) return true;
    if (IsTableBrowse()) {
        // In a table the baseline is drawn in the fixed part only. Icons and scrollbar tracks
        // follow the row test, and the remaining components are drawn in every row.
        if (component == OVStyle::kBaseline) return IsInFixedPart();
        if (component == OVStyle::kIcon || component == OVStyle::kScrollbarTrack) return RowCheck(true);
        return true;
    }
    const DSDocWindow* window = GetDocWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (layout && layout->HasLayoutFlag(kCurrentRowBoxesLayoutFlag)) return RowCheck(false);
    return true;
}

// Builds the field definition only once the catalog is known to hold the key. A missing window,
// table or field answers false, so an unresolved field is treated as one that needs a record.
bool BrowseFieldLayoutObjectBehavior::IsGlobalField() const {
    auto* self = const_cast<BrowseFieldLayoutObjectBehavior*>(this);
    const auto* field = dynamic_cast<const FieldLayoutObject*>(self->GetLayoutObject());
    DSDocWindow* window = self->GetDocWindow();
    if (!field || !window) return false;
    Quarn::DBFieldCatalog* fields = field->GetFieldSpec().GetFieldCatalog(window->GetFileUser());
    if (!fields || !fields->MemberExists(field->GetFieldSpec().GetFieldKey())) return false;
    return FieldDrops::IsGlobal(Quarn::DBField(*fields, field->GetFieldSpec().GetFieldKey()));
}

// With no records there is nothing to enter, so entry by an event is refused and the user is told.
// A global field is let through because its value does not depend on a record, and a call without
// an event skips the test and goes straight to the base class.
bool BrowseFieldLayoutObjectBehavior::EnterObject(const ViewEvent* event) {
    DSDocWindow* window = GetDocWindow();
    const Quarn::DBRowSet* rows = window ? window->GetRowSet() : nullptr;
    if (event && window && (!rows || rows->IsEmpty()) && !IsGlobalField()) {
        window->GetSession().HandleError(Quarn::DBError(kNoRecordsError));
        return false;
    }
    return BrowseLayoutObjectBehavior::EnterObject(event);
}

bool BrowseFieldLayoutObjectBehavior::DrawsComponent(Component component) {
    return DrawsBordersAndBackground(component) && !IsEmptyTableCell();
}

// In the body of a table, cells in the normal or hover state go without state styling; other
// states, such as focus or drop target, keep theirs. The fixed part and fields outside a table are
// styled in every state.
bool BrowseFieldLayoutObjectBehavior::DrawsStateStyling(Component) {
    if (!IsTableBrowse() || IsInFixedPart()) return true;
    const State state = GetState();
    return !(state == OVStyle::kNormal || state == OVStyle::kHover);
}

namespace {
// Goes through the same FieldRepetitions::Of as the browse behaviour, so that both modes agree on
// which repetition is first, last or horizontal.
FieldRepetitions RepetitionsOf(const DesignFieldLayoutObjectBehavior& behavior) {
    return FieldRepetitions::Of(const_cast<DesignFieldLayoutObjectBehavior&>(behavior).GetLayoutObject());
}
} // namespace

bool DesignFieldLayoutObjectBehavior::IsRepeating() const {
    return RepetitionsOf(*this).IsRepeating();
}

bool DesignFieldLayoutObjectBehavior::AreRepetitionsHorizontal() const {
    return RepetitionsOf(*this).AreHorizontal();
}

bool DesignFieldLayoutObjectBehavior::IsFirstRepetition() const {
    return RepetitionsOf(*this).IsFirst(mRepetition);
}

bool DesignFieldLayoutObjectBehavior::IsLastRepetition() const {
    return RepetitionsOf(*this).IsLast(mRepetition);
}

CoordRect DesignFieldLayoutObjectBehavior::GetBounds() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    return GetRepetitionFrame(*this, mRepetition, object ? object->GetRotation() : 0);
}

CoordRect DesignFieldLayoutObjectBehavior::GetUnrotatedBounds() {
    return GetRepetitionFrame(*this, mRepetition, 0);
}

void DesignFieldLayoutObjectBehavior::SetBounds(const CoordRect& rect, bool) {
    SetRepetitionBounds(*this, rect);
}

// Looks in the layout view around the original view for the view that shows this object's first
// repetition, whichever repetition this behaviour stands for. Answers null when the object or that
// layout view is gone.
LayoutObjectView* DesignFieldLayoutObjectBehavior::FindObjectView() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    LayoutView* layoutView = GetOriginalView() ? FindEnclosingLayoutView(GetOriginalView()) : nullptr;
    if (!object || !layoutView) return nullptr;
    return layoutView->FindViewForObjectKey(GetObjectKey(), object->GetFirstRepetition(), false);
}

// Drops ---------------------------------------------------------------------------------

namespace {

/// The field's definition, when its table and field are there.
std::optional<Quarn::DBField> FieldOf(Quarn::OVFileUser& fileUser, const Quarn::DBFieldSpec& field) {
    Quarn::DBFieldCatalog* fields = field.GetFieldCatalog(fileUser);
    if (!fields || !fields->MemberExists(field.GetFieldKey())) return std::nullopt;
    return Quarn::DBField(*fields, field.GetFieldKey());
}

// Asking for a flavour's flags succeeds only when the item has that flavour. The flags themselves
// are not used, and no data is read.
bool Offers(XDragRef* drag, uint32_t item, uint32_t flavor) {
    uint32_t flags = 0;
    return XDrag::GetFlavorFlags(drag, item, flavor, &flags) == 0;
}

/// The bytes of one flavour of the drag's item; none when they cannot be read.
std::optional<std::string> ReadFlavor(XDragRef* drag, uint32_t item, uint32_t flavor) {
    int32_t size = 0;
    // The size is asked for first, so the buffer can be made to fit before the bytes are fetched.
    if (XDrag::GetFlavorDataSize(drag, item, flavor, &size) != 0 || size < 0) return std::nullopt;
    std::string bytes(size_t(size), '\0');
    // A flavour of size 0 is not fetched and gives an empty string, which is a different answer
    // from none: the flavour was there but held nothing.
    if (size > 0 && XDrag::GetFlavorData(drag, item, flavor, bytes.data(), &size, 0) != 0)
        return std::nullopt;
    // The fetch writes back how many bytes it delivered, so a shorter delivery does not leave
    // trailing zero bytes in the answer.
    bytes.resize(size_t(std::max(size, 0)));
    return bytes;
}

// True as soon as one item offers one of the three text flavours. Items are numbered from 1, and
// one whose reference number cannot be read is passed over without giving up on the others.
bool OffersText(XDragRef* drag) {
    uint16_t count = 0;
    if (XDrag::CountDragItems(drag, &count) != 0) return false;
    for (uint16_t index = 1; index <= count; ++index) {
        uint32_t item = 0;
        if (XDrag::GetDragItemReferenceNumber(drag, index, &item) != 0) continue;
        for (uint32_t flavor : {FieldDrops::UnicodeTextFlavor(), FieldDrops::PlainTextFlavor(),
                                FieldDrops::WindowsTextFlavor()})
            if (Offers(drag, item, flavor)) return true;
    }
    return false;
}

} // namespace

// Asked while a drag hovers and again by TakeDrop at the moment of the drop, since the window's
// mode or the record may have changed in between.
bool ProBrowseFieldLayoutObjectBehavior::CanBeDragTarget() {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    DSDocWindow* window = GetDocWindow();
    if (!field || !window || IsEmptyTableCell()) return false;
    const std::optional<Quarn::DBField> definition = FieldOf(window->GetFileUser(), field->GetFieldSpec());
    const Quarn::DBRowSet* rows = window->GetRowSet();
    // A window without a row set counts as having no records found, which leaves the decision to
    // the rules in CanDropIntoField.
    if (!definition ||
        !FieldDrops::CanDropIntoField(*definition, window->GetUserMode(), rows ? rows->GetRowCount() : 0))
        return false;
    // The flavours are looked at only while a drag is running. With no current drag the field is
    // judged by its definition and mode alone.
    if (XDragRef* drag = XDrag::GetCurrentDrag(); drag && !OffersText(drag)) return false;
    // A drop writes a record in browse mode and a criterion of the current
    // request in find mode; nothing else takes text.
    const int32_t mode = window->GetUserMode();
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode) return false;
    // A drop is a form of editing, so a field the user could not type into does not take one
    // either. The flag tells the field to judge itself for a find request instead of a record.
    return field->DisplayAsModifiable(*window, mode == Quarn::DataEntryView::kFindMode);
}

namespace {

/// The text of the drag's first item: its UTF-16 text, else its 8-bit text.
std::optional<Quarn::unistring> ReadDroppedText(XDragRef* drag, uint32_t& item) {
    // The item's reference number is handed back through the parameter, so the caller can read
    // further flavours of the same item without looking it up again.
    uint16_t count = 0;
    if (XDrag::CountDragItems(drag, &count) != 0 || count == 0 ||
        XDrag::GetDragItemReferenceNumber(drag, 1, &item) != 0)
        return std::nullopt;
    // UTF-16 comes first because the 8-bit form cannot hold every character. When neither is
    // offered, reading the 8-bit flavour fails and the answer is none.
    const uint32_t flavor = Offers(drag, item, FieldDrops::UnicodeTextFlavor())
                                ? FieldDrops::UnicodeTextFlavor()
                                : FieldDrops::PlainTextFlavor();
    const std::optional<std::string> bytes = ReadFlavor(drag, item, flavor);
    return bytes ? FieldDrops::DecodeDroppedText(flavor, bytes->data(), bytes->size()) : std::nullopt;
}


/// The text a dropped text gives a field of the type and display showing
/// `target.text`: joined to a text edit box's text, else in its place, and
/// made fit for the field's type. None: the drop is refused.
std::optional<Quarn::unistring> TextForDrop(FieldDrops::DropTarget target, const Quarn::unistring& dropped,
                                            int32_t dataType, int32_t display) {
    // Overrides whatever the caller put in insert. Only a text field shown as an edit box, or with
    // a display type above 5, joins the texts: there 12 with 34 dropped on it becomes 1234, while
    // a number field ends up with 34.
    target.insert = dataType == Quarn::DBData::kTypeText &&
                    (display == Quarn::FieldLayoutObject::kEditBox || display > 5);
    // The empty source means the drop is handled as coming from elsewhere: nothing is taken from
    // an old place, and the rules for a drop within one field do not apply.
    const FieldDrops::DropResult result = FieldDrops::ApplyDrop(target, dropped, {});
    if (result.error != 0) return std::nullopt;
    return FieldDrops::NormaliseForField(result.text, dataType);
}

} // namespace

void ProDropTargetSupport::ShowDropTarget(LayoutObjectBehavior& behavior, bool on) {
    behavior.SetState(Quarn::OVStyle::kDropTarget, on);
    // The look follows the pointer while the drag runs, not at the next idle.
    if (auto* window = dynamic_cast<OVDocWindow*>(behavior.GetDocWindow())) window->UpdateViewsNow(true);
}

void ProDropTargetSupport::CollectDragFlavors(void* dragReference) {
    // The flavours a field tells apart, in the order the mask is built.
    static constexpr Quarn::QuadChar kFlavors[] = {
        Quarn::QuadChar::kType_DragSourceInfo, Quarn::QuadChar::kType_utxt, Quarn::QuadChar::kType_TEXT,
        Quarn::QuadChar::kType_PICT,           Quarn::QuadChar::kType_XMLO2, Quarn::QuadChar::kType_XMLD,
        Quarn::QuadChar::kType_EPS,            Quarn::QuadChar::kType_GIFf, Quarn::QuadChar::kType_JPEG,
        Quarn::QuadChar::kType_PNG,            Quarn::QuadChar::kType_snd,  Quarn::QuadChar::kType_META,
        Quarn::QuadChar::kType_WTXT,           Quarn::QuadChar::kType_WAVE, Quarn::QuadChar::kType_FPth,
        Quarn::QuadChar::kType_FILE,           Quarn::QuadChar::kType_ZLIB, Quarn::QuadChar::kType_PDF,
        Quarn::QuadChar::kType_LIST,           Quarn::QuadChar::kType_furl, Quarn::QuadChar::kType_HDrop,
    };
    // Cleared before anything can fail, so that a null drag or an unreadable one leaves an empty
    // mask and not the flavours of an earlier drag.
    mFlavorMask = 0;
    auto* drag = static_cast<XDragRef*>(dragReference);
    uint16_t count = 0;
    if (!drag || XDrag::CountDragItems(drag, &count) != 0) return;
    for (const Quarn::QuadChar type : kFlavors)
        for (uint16_t index = 1; index <= count; ++index) {
            uint32_t item = 0;
            if (XDrag::GetDragItemReferenceNumber(drag, index, &item) != 0 || !Offers(drag, item, type.GetValue()))
                continue;
            // One bit stands for the flavour, whichever item offers it, so the search through the
            // items stops at the first that does.
            mFlavorMask |= XScrap::GetFlavorBit(type);
            break;
        }
}

// Answers from the mask, so CollectDragFlavors must have run for the drag in question. A type that
// has no bit of its own is reported as not offered.
bool ProDropTargetSupport::HasFlavor(Quarn::QuadChar type) const {
    const uint32_t bit = XScrap::GetFlavorBit(type);
    return bit != 0 && (mFlavorMask & bit) != 0;
}

// Whether the drag started in this very view of this window. The mask is tested first, which
// spares reading the record when none is offered but also means the flavours must have been
// collected for this drag.
bool ProDropTargetSupport::IsSameSource(XDragRef& drag, uint32_t item, const DSDocWindow* window,
                                        ViewID view) const {
    if (!HasFlavor(Quarn::QuadChar::kType_DragSourceInfo)) return false;
    const std::optional<std::string> record = ReadFlavor(&drag, item, FieldDrops::DragSourceFlavor());
    if (!record) return false;
    const std::optional<FieldDrops::DragSource> from = FieldDrops::ResolveDragSource(record->data(), record->size());
    // Both must match. The registered window is only compared by address here and is not used as
    // an object.
    return from && from->view == view && from->window == window;
}

// Runs a drag from a field and marks the layout view as the drag's source for that time. The
// answer is what BeginDrag reports.
bool ProDropTargetSupport::RunLayoutDrag(LayoutObjectView& view, const ViewEvent& event, XDragRef* drag,
                                         Quarn::CoordPoint origin, IImage* image) {
    // The layout view may go with the window while the drag runs.
    const Quarn::RefCountedObjPtr<LayoutView> layoutView(view.GetEnclosingLayoutView());
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    IView* top = view.GetTopLevelView();
    if (controller && top) {
        // The press is converted to the top-level view's coordinates, and the tracking point and
        // its anchor both begin there.
        const Quarn::CoordPoint start = view.ConvertPointToView(event.location, top);
        controller->SetTrackPoint(start);
        controller->SetTrackAnchor(start);
    }
    if (layoutView) layoutView->SetTrackingSourceDrag(true);
    // The view and the window may go while the drag runs; BeginDrag keeps both.
    const bool dropped = view.BeginDrag(event, drag, origin, image);
    // Paired with the call before the drag, and reached whatever the drag's outcome. The counted
    // pointer taken at the top is what keeps the layout view valid for it.
    if (layoutView) layoutView->SetTrackingSourceDrag(false);
    return dropped;
}

void ProBrowseFieldLayoutObjectBehavior::OnDragTargetEntered(void* drag) {
    // Must come before OfferDropAction, which asks IsSameSource and so depends on the mask for
    // this drag.
    CollectDragFlavors(drag);
    OfferDropAction(drag);
    ShowDropTarget(*this, true);
}

void ProBrowseFieldLayoutObjectBehavior::OnDragTargetExited(void*) {
    ShowDropTarget(*this, false);
}

// The frame around a drop for text and container fields alike: it finds the first item, lets the
// caller take it and then removes the drop look. The callback runs only when the drag has an item
// whose reference number could be read.
bool ProDropTargetSupport::HandleDrop(LayoutObjectBehavior& behavior, void* dragReference,
                                      const std::function<bool(XDragRef&, uint32_t)>& take) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    // Taken before the drop, because afterwards the view may be gone and this behaviour with it.
    // The ID can still be looked up without touching either.
    const ViewID viewID = behavior.GetView() ? behavior.GetView()->ID() : IView::kNullViewID;
    uint16_t count = 0;
    uint32_t item = 0;
    const bool taken = drag && XDrag::CountDragItems(drag, &count) == 0 && count > 0 &&
                       XDrag::GetDragItemReferenceNumber(drag, 1, &item) == 0 && take(*drag, item);
    // The drop may have rebuilt the views: the look is cleared only on one that is still shown.
    if (IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(viewID)) ShowDropTarget(behavior, false);
    return taken;
}

// The shared end of a drop that tried to write. Object data is refreshed on failure too, so the
// window shows what the record really holds, and the answer tells the drag whether the drop was
// taken.
bool ProDropTargetSupport::EndDrop(DSDocWindow& window, const Quarn::DBError& error) {
    if (LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager()) manager->RefreshAllObjectData();
    // A value the record did not take is no drop: the user is told why.
    window.GetSession().HandleError(error);
    return !error.IsError();
}

bool ProBrowseFieldLayoutObjectBehavior::OnDragTargetDrop(void* drag) {
    return HandleDrop(*this, drag, [this](XDragRef& dragged, uint32_t) { return TakeDrop(dragged); });
}

// Tells the drag what a drop here would do, as soon as the field is entered. An unreadable first
// item counts as coming from elsewhere.
void ProBrowseFieldLayoutObjectBehavior::OfferDropAction(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    const LayoutObjectView* view = dynamic_cast<LayoutObjectView*>(GetView());
    if (!drag || !view) return;
    bool sameField = false;
    uint32_t item = 0;
    uint16_t count = 0;
    if (XDrag::CountDragItems(drag, &count) == 0 && count > 0 &&
        XDrag::GetDragItemReferenceNumber(drag, 1, &item) == 0)
        sameField = IsSameSource(*drag, item, GetDocWindow(), view->ID());
    const bool copy = (drag->GetDragModifiers() & XDragRef::kControlModifier) != 0;
    // A move happens only inside one field and only without the control key. Text from anywhere
    // else is copied, so its source keeps it.
    drag->SetDragAction(sameField && !copy ? XDragRef::kMove : XDragRef::kCopy);
}

// Drops text into the entry being edited. ApplyDrop first works out on plain strings where the
// text ends up or whether it is refused; the change is then replayed on the live entry as
// selecting, deleting and typing.
bool ProBrowseFieldLayoutObjectBehavior::DropIntoEditedField(XDragRef* drag, DSDocWindow& window,
                                                             LayoutObjectView& view) {
    auto* active = window.GetActiveObject();
    ActiveObjectHost* host = ActiveObjectHost::Of(view.FindActiveObjectView());
    ActiveTextView* textView = host ? host->GetTextView() : nullptr;
    XInteractiveText* text = active && active->HasActiveText() ? active->GetInteractiveText() : nullptr;
    if (!text || !textView) return false;
    uint32_t item = 0;
    const std::optional<Quarn::unistring> dropped = ReadDroppedText(drag, item);
    if (!dropped) return false;

    FieldDrops::DropTarget target;
    // The entry's own text is used, not the record's, since it may hold typing that has not been
    // saved yet.
    target.text = text->GetCharacters();
    // The drag's point is in this view; the caret it showed is the text's.
    const int32_t offset =
        textView->GetTextOffsetAtPoint(view.ConvertPointToView(drag->GetMouseLocation(), textView));
    // A negative offset means the point hit no text. The position then stays unset, which stands
    // for the end of the text.
    if (offset >= 0) target.position = size_t(offset);
    FieldDrops::DropSource source;
    const bool copy = (drag->GetDragModifiers() & XDragRef::kControlModifier) != 0;
    // The source is resolved here and not through IsSameSource, because a move also needs to know
    // where the dragged range began and how long it is.
    if (std::optional<std::string> record = ReadFlavor(drag, item, FieldDrops::DragSourceFlavor()))
        if (std::optional<FieldDrops::DragSource> from =
                FieldDrops::ResolveDragSource(record->data(), record->size());
            from && from->view == view.ID() && from->window == &window) {
            source.sameField = true;
            source.copy = copy;
            source.start = from->start;
            source.length = from->text.size();
            // Moving the whole text onto itself changes nothing.
            if (!copy && from->text.size() == target.text.size()) return false;
        }
    const FieldDrops::DropResult result = FieldDrops::ApplyDrop(target, *dropped, source);
    if (result.error != 0) return false;

    // Everything that can refuse the drop without touching the entry comes before this line, so no
    // early return leaves a modification open. From here on the code runs through to EndModify.
    const Quarn::DBError began = active->BeginModify();
    if (began.IsError()) {
        window.GetSession().HandleError(began);
        return false;
    }
    // Kept to tell afterwards whether anything changed, since the entry may turn down typed text.
    const Quarn::unistring before = text->GetCharacters();
    // A move first takes the dragged characters from their old place; the
    // text then goes in as typed text does, with the entry's own rules.
    if (source.sameField && !source.copy) {
        (void)active->DoSetSelection(int32_t(source.start), int32_t(source.start + source.length));
        (void)active->DeleteSelection();
    }
    // This position already allows for the characters a move took away. Moving ab in abcdef to
    // position 4 first leaves cdef; the text then goes in at 2, giving cdabef. Deleting after
    // typing would make the old range point at the wrong characters.
    const int32_t at = int32_t(result.selectionStart);
    (void)active->DoSetSelection(at, at);
    // Only the inserted piece is typed, not the whole resulting text, so the characters around it
    // are left untouched.
    active->InputText(Quarn::unistring(result.text.substr(result.selectionStart, result.selectionLength)));
    const bool changed = !(active->GetTextObj() == before);
    // Selected where it shows too, in the text engine.
    if (changed) (void)active->SelectTextRange(at, at + int32_t(result.selectionLength));
    // Closes the modification begun above and passes its outcome to the session. The method's own
    // answer rests on whether the text differs from before.
    window.GetSession().HandleError(active->EndModify());
    return changed;
}

// Chooses where the drop goes. The order matters: an edited field comes first, even in find mode,
// so that the text joins what is being typed; then the request; and only then a direct write to
// the record.
bool ProBrowseFieldLayoutObjectBehavior::TakeDrop(XDragRef& dragged) {
    XDragRef* drag = &dragged;
    auto* view = dynamic_cast<FieldTextView*>(GetView());
    DSDocWindow* window = GetDocWindow();
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    // The target test is repeated because a drop must not rely on what held when the drag entered
    // the field.
    if (!view || !window || !field || IsEmptyTableCell() || !CanBeDragTarget()) return false;
    // The field being edited takes the drop into its text, at the caret the
    // drag showed; the record is written when the entry is.
    if (IsActiveObject(false)) return DropIntoEditedField(drag, *window, *view);
    if (window->GetUserMode() == Quarn::DataEntryView::kFindMode) return DropIntoRequest(drag, *window);
    uint32_t item = 0;
    const std::optional<Quarn::unistring> dropped = ReadDroppedText(drag, item);
    if (!dropped) return false;

    const Quarn::DBFieldSpec fieldSpec = field->GetFieldSpec();
    const std::optional<Quarn::DBField> definition = FieldOf(window->GetFileUser(), fieldSpec);
    if (!definition) return false;
    const int32_t dataType = definition->GetDataType();
    const int32_t display = field->GetDisplayType();
    FieldDrops::DropTarget target;
    bool placeholder = false;
    // The text as the field shows it is the base for joining. When it is only the placeholder, the
    // flag makes the drop treat the field as empty, so the placeholder never becomes part of the
    // value.
    view->GetDisplayText(target.text, placeholder);
    target.placeholder = placeholder;
    const std::optional<Quarn::unistring> text = TextForDrop(target, *dropped, dataType, display);
    if (!text) return false;

    Quarn::DBData data;
    Quarn::DBError error = data.SetAsText(*text);
    Quarn::DBFieldSpec written = fieldSpec;
    // The spec names the repetition this view shows, so the drop lands there and not in the
    // field's first. Anything below 1 is raised to 1.
    written.SetRepetition(uint16_t(std::max<int16_t>(1, GetRepetition())));
    // Written only when the text could be turned into data. Otherwise the conversion error goes to
    // EndDrop, which reports it in the same way as a failed write.
    if (!error.IsError()) error = WriteDroppedData(*window, *view, data, written, *field);
    return EndDrop(*window, error);
}

// Adds dropped text to the criterion of a find request for a field that is not being edited.
// Unlike a drop into a record, the text is not adapted to the field's data type.
bool ProBrowseFieldLayoutObjectBehavior::DropIntoRequest(XDragRef* drag, DSDocWindow& window) {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    if (!field) return false;
    uint32_t item = 0;
    const std::optional<Quarn::unistring> dropped = ReadDroppedText(drag, item);
    if (!dropped) return false;
    const Quarn::DBFieldSpec shown = field->GetFieldSpec();
    // A new spec is made from the table alias, the field and the repetition shown here, and the
    // same one is used for reading and for writing the criterion.
    const Quarn::DBFieldSpec fieldSpec(shown.GetTableAliasKey(), shown.GetFieldKey(),
                                  uint16_t(std::max<int16_t>(1, GetRepetition())));
    // A criterion is typed text whatever the field's type: the dropped text
    // joins what the request holds, as typing at its end would.
    FieldDrops::DropTarget target;
    // No position is set, so the text goes to the end: a criterion of 10 with 5 dropped on it
    // becomes 105.
    target.text = window.GetCriterion(fieldSpec);
    target.insert = true;
    const FieldDrops::DropResult result = FieldDrops::ApplyDrop(target, *dropped, {});
    if (result.error != 0) return false;
    return EndDrop(window, window.SetCriterion(fieldSpec, result.text));
}

// Finds the record that the view shows and leaves the writing to WriteDroppedRow. A find request
// has no record to write, so that mode is refused at once.
Quarn::DBError ProDropTargetSupport::WriteDroppedData(DSDocWindow& window, LayoutObjectView& view,
                                                      const Quarn::DBData& data, const Quarn::DBFieldSpec& fieldSpec,
                                                      const Quarn::LayoutObject& object) {
    if (window.GetUserMode() == Quarn::DataEntryView::kFindMode) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBRowSet* rows = nullptr;
    Quarn::KTSerialKey<9> rowKey;
    // Inside a portal the field belongs to a related record, so both the row set and the key must
    // come from the portal row. Using the window's cursor here would write to the parent record's
    // row instead.
    if (view.IsInPortalRow()) {
        PortalLayoutObjectView* portal = FindEnclosingPortalView(&view);
        Quarn::DBRelatedSet* related = portal ? portal->GetRelatedSet() : nullptr;
        // A missing portal or related set leaves the rows null, which WriteDroppedRow answers with
        // an error and no write.
        rows = related ? related->GetRowSet() : nullptr;
        rowKey = view.GetPortalRowKey();
    } else if (Quarn::DBRecordCursor* cursor = window.GetCursor()) {
        rows = cursor->GetRowSet();
        rowKey = view.GetRecordKey();
        // A key of 0 means the view names no record of its own. The window's current record is
        // used then, provided the cursor stands on one.
        if (rowKey.GetValue() == 0 && cursor->IsValid()) rowKey = cursor->GetRowKey();
    }
    return WriteDroppedRow(window, rows, rowKey, data, fieldSpec, object);
}

// Writes one value to one row, for drops on views and for drops on rows that are named by key. The
// order is fixed: find the row, run the drop trigger, choose a validation handler, write.
Quarn::DBError ProDropTargetSupport::WriteDroppedRow(DSDocWindow& window, Quarn::DBRowSet* rows,
                                                     const Quarn::KTSerialKey<9>& rowKey, const Quarn::DBData& data,
                                                     const Quarn::DBFieldSpec& fieldSpec,
                                                     const Quarn::LayoutObject& object) {
    if (!rows) return Quarn::DBError(Quarn::DBError::kDataMissing);
    // A cursor is made for just this row, so a drop can write to a row other than the one the
    // window's cursor is on. An invalid cursor means the row was not found.
    const Quarn::RefCountedObjPtr<Quarn::DBCursor> cursor = Quarn::DBCursor::MakeCursor(rows, rowKey);
    if (!cursor || !cursor->IsValid()) return Quarn::DBError(Quarn::DBError::kDataMissing);
    // The trigger runs before the write, so an error from it stops the drop while the record is
    // still unchanged.
    if (Quarn::DBError error = window.CallScriptTrigger(kDropTrigger, kDropTriggerFlags, &object); error.IsError())
        return error;
    // The entry's handler when there is one, so the user is asked as typing asks.
    auto* active = window.GetActiveObject();
    // Declared at this level because handler may point to it until the write has finished.
    FieldValidationHandler own;
    Quarn::DataEntryValidationHandler* handler =
        active ? active->GetValidationHandler(Quarn::DataEntryValidationHandler::kFieldLevel, 0) : nullptr;
    // Used when nothing is active, or when the active object supplies no handler. Either way
    // SetCursorFieldData gets one.
    if (!handler) {
        own.Reset(true, Quarn::DataEntryValidationHandler::kFieldLevel, 0, 0, &window);
        handler = &own;
    }
    return Quarn::SetCursorFieldData(window, *cursor, fieldSpec, data, handler);
}

// The counterpart of the drag target tests for a caller that has a window and a field but no
// behaviour. Browse mode only, as the drop goes straight into a record.
bool ProDropTargetSupport::CanDropOnRowField(DSDocWindow& window, const Quarn::FieldLayoutObject& field) {
    if (window.GetUserMode() != Quarn::DataEntryView::kBrowseMode) return false;
    const std::optional<Quarn::DBField> definition = FieldOf(window.GetFileUser(), field.GetFieldSpec());
    const Quarn::DBRowSet* rows = window.GetRowSet();
    return definition &&
           FieldDrops::CanDropIntoField(*definition, window.GetUserMode(), rows ? rows->GetRowCount() : 0) &&
           field.DisplayAsModifiable(window, false);
}

// Drops on a field of a row that the caller names by row set and key. It takes the same steps as
// the behaviours' own drops but never looks for an entry being edited.
bool ProDropTargetSupport::DropOnRowField(DSDocWindow& window, Quarn::DBRowSet* rows,
                                          const Quarn::KTSerialKey<9>& rowKey, const Quarn::FieldLayoutObject& field,
                                          const Quarn::unistring& shown, XDragRef* drag) {
    if (!drag || !CanDropOnRowField(window, field)) return false;
    const std::optional<Quarn::DBField> definition = FieldOf(window.GetFileUser(), field.GetFieldSpec());
    if (!definition) return false;
    Quarn::DBFieldSpec written = field.GetFieldSpec();
    // There is no behaviour to ask for its repetition, so the one in the field's spec is used,
    // raised to 1 when it is 0.
    written.SetRepetition(uint16_t(std::max<uint16_t>(1, written.GetRepetition())));
    // Containers part ways here, since they take files and pictures as well as text. Their value
    // is built by DropIntoContainer, and the callback writes it to the caller's row.
    if (definition->GetDataType() == Quarn::DBField::kDataContainer) {
        Quarn::DBData value;
        bool inserted = false;
        const Quarn::DBError error =
            DropIntoContainer(window, *drag, written, value, inserted, [&](const Quarn::DBData& taken) {
                return WriteDroppedRow(window, rows, rowKey, taken, written, field);
            });
        return EndContainerDrop(window, error, inserted);
    }
    uint32_t item = 0;
    const std::optional<Quarn::unistring> dropped = ReadDroppedText(drag, item);
    if (!dropped) return false;
    const int32_t dataType = definition->GetDataType();
    const int32_t display = field.GetDisplayType();
    FieldDrops::DropTarget target;
    // The placeholder flag stays false, so this is taken as the field's real text and a text edit
    // box joins the drop to it.
    target.text = shown;
    const std::optional<Quarn::unistring> text = TextForDrop(target, *dropped, dataType, display);
    if (!text) return false;
    Quarn::DBData data;
    Quarn::DBError error = data.SetAsText(*text);
    if (!error.IsError()) error = WriteDroppedRow(window, rows, rowKey, data, written, field);
    return EndDrop(window, error);
}

// Builds a container value from the drag and passes it to the caller's write function. The
// inserted flag speaks of building the value only; whether the write worked is in the error
// returned.
Quarn::DBError ProDropTargetSupport::DropIntoContainer(DSDocWindow& window, XDragRef& drag,
                                                       const Quarn::DBFieldSpec& fieldSpec, Quarn::DBData& value,
                                                       bool& inserted,
                                                       const std::function<Quarn::DBError(const Quarn::DBData&)>& write) {
    // The caller may hand in a value that was used before, such as a proxy's scratch data.
    // Emptying it keeps old content out of the new value and makes the emptiness test below
    // meaningful.
    value = Quarn::DBData();
    ContainerDataAccessor accessor(value, nullptr);
    const Quarn::DBError error = accessor.InsertFromDrop(window, &drag, &fieldSpec);
    // An insert can end without an error and still produce nothing. Nothing is written then, and
    // the flag lets EndContainerDrop tell this case from a real drop.
    inserted = !error.IsError() && !value.IsEmpty();
    if (!inserted) return error;
    const std::u16string stored = Quarn::DBBinaryData::FromValue(value).GetFileName();
    // What precedes the first colon is left out of the name shown: a:photo.png gives photo.png,
    // and a name without a colon is used whole.
    const size_t colon = stored.find(u':');
    const Quarn::unistring name(colon == std::u16string::npos ? stored : stored.substr(colon + 1));
    // The task lasts until the method returns and so spans the write. It is given the address of
    // the name, which is therefore declared before it and outlives it.
    Quarn::Task task(ContainerBrowseLayoutObjectBehavior::kDropWriteTask, &name);
    return write(value);
}

// Turns the result of a container drop into a yes or no. The cache file code is not treated as a
// failure: it is cleared before reporting and counts as taken. With no error and nothing inserted,
// the answer is no.
bool ProDropTargetSupport::EndContainerDrop(DSDocWindow& window, Quarn::DBError error, bool inserted) {
    const bool cached = error.GetError() == ContainerDataAccessor::kCacheFile;
    if (cached) error = Quarn::DBError();
    return EndDrop(window, error) && (inserted || cached);
}

// Dragging text out ------------------------------------------------------------------------

namespace {

/// The text as 8-bit characters; one beyond them becomes a question mark.
std::string ToEightBit(const Quarn::unistring& text) {
    std::string bytes;
    bytes.reserve(text.size());
    // Goes by UTF-16 unit, not by character: é (0xE9) stays one byte, while a character stored as
    // a surrogate pair becomes two question marks.
    for (char16_t c : text)
        bytes.push_back(c <= 0xFF ? char(c) : '?');
    return bytes;
}

} // namespace

// Starts a drag of the selected text of the entry being edited. The answer tells whether a drag
// was run, not whether anything accepted it.
bool ProBrowseFieldLayoutObjectBehavior::DragTextOut(const ViewEvent& event) {
    auto* view = dynamic_cast<LayoutObjectView*>(GetView());
    DSDocWindow* window = GetDocWindow();
    if (!view || !window || !IsActiveObject(false) || !IsTextDraggingAllowed()) return false;
    auto* active = window->GetActiveObject();
    XInteractiveText* text = active && active->HasActiveText() ? active->GetInteractiveText() : nullptr;
    if (!text) return false;
    // A selection made backwards may have its start after its end, so the two are put in order
    // first.
    const size_t start = std::min(text->GetSelectionStart(), text->GetSelectionEnd());
    const size_t end = std::max(text->GetSelectionStart(), text->GetSelectionEnd());
    const Quarn::unistring& characters = text->GetCharacters();
    // An empty selection is nothing to drag, and a range reaching past the text is refused before
    // it is used to cut out the characters.
    if (start >= end || end > characters.size()) return false;
    const Quarn::unistring selected(characters.substr(start, end - start));

    void* dragObject = nullptr;
    if (!view->CreateDragObject(dragObject) || !dragObject) return false;
    auto* drag = static_cast<XDragRef*>(dragObject);
    std::u16string utf16 = selected;
    // The UTF-16 flavour carries a final NUL and its size includes it: five characters go out as
    // 12 bytes. The 8-bit flavour below goes without one.
    utf16.push_back(u'\0');
    // The source must be known before the drag runs, because a drop on this same program resolves
    // the record while BeginDrag is still under way. The start offset is what later lets a move
    // delete the right range.
    const FieldDrops::DragSourceRecord record =
        FieldDrops::RegisterDragSource({view->ID(), window, selected, start});
    const std::string source = FieldDrops::EncodeDragSourceRecord(record);
    const std::string eightBit = ToEightBit(selected);
    // All three flavours go onto item 1, and the first that fails stops the rest. The drag then
    // does not run at all.
    const bool added = XDrag::AddDragItemFlavor(drag, 1, FieldDrops::UnicodeTextFlavor(), utf16.data(),
                                                int32_t(utf16.size() * sizeof(char16_t)), 0) == 0 &&
                       XDrag::AddDragItemFlavor(drag, 1, FieldDrops::DragSourceFlavor(), source.data(),
                                                int32_t(source.size()), 0) == 0 &&
                       XDrag::AddDragItemFlavor(drag, 1, FieldDrops::PlainTextFlavor(), eightBit.data(),
                                                int32_t(eightBit.size()), 0) == 0;
    if (added) {
        SetState(Quarn::OVStyle::kPressed, false);
        (void)RunLayoutDrag(*view, event, drag, {}, nullptr);
    }
    // Reached whether or not the drag ran, so that neither the registration nor the drag object is
    // left behind. The return above, where no drag object could be made, comes before there is
    // anything to undo.
    FieldDrops::UnregisterDragSource(record);
    XDrag::DisposeDrag(drag);
    return added;
}

// A graphic object passes every event on; for a field the base class decides by the point.
bool ContainerBrowseLayoutObjectBehavior::ShouldPassEventToParent(Quarn::CoordPoint point) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (object && object->GetType() == Quarn::LayoutObject::kGraphicObject) return true;
    return BrowseContainerFieldLayoutObjectBehavior::ShouldPassEventToParent(point);
}

// Unlike the text field's test, this does not look at what the drag offers. Whether the content
// suits a container shows when it is inserted.
bool ContainerBrowseLayoutObjectBehavior::CanBeDragTarget() {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    DSDocWindow* window = GetDocWindow();
    if (!field || !window || IsEmptyTableCell()) return false;
    // A drop writes a record: browse mode only.
    if (window->GetUserMode() != Quarn::DataEntryView::kBrowseMode) return false;
    const std::optional<Quarn::DBField> definition = FieldOf(window->GetFileUser(), field->GetFieldSpec());
    const Quarn::DBRowSet* rows = window->GetRowSet();
    if (!definition ||
        !FieldDrops::CanDropIntoField(*definition, window->GetUserMode(), rows ? rows->GetRowCount() : 0))
        return false;
    return field->DisplayAsModifiable(*window, false);
}

void ContainerBrowseLayoutObjectBehavior::OnDragTargetEntered(void* dragReference) {
    CollectDragFlavors(dragReference);
    // A container drop always copies, so the source of the drag keeps its content.
    if (auto* drag = static_cast<XDragRef*>(dragReference)) drag->SetDragAction(XDragRef::kCopy);
    ShowDropTarget(*this, true);
}

void ContainerBrowseLayoutObjectBehavior::OnDragTargetExited(void*) {
    ShowDropTarget(*this, false);
}

bool ContainerBrowseLayoutObjectBehavior::OnDragTargetDrop(void* drag) {
    return HandleDrop(*this, drag, [this](XDragRef& dragged, uint32_t item) { return TakeDrop(dragged, item); });
}

// Has two paths: an edited container changes its entry's value, which is saved with the record,
// while one that is not edited has the new value written to the record at once.
bool ContainerBrowseLayoutObjectBehavior::TakeDrop(XDragRef& dragged, uint32_t item) {
    XDragRef* drag = &dragged;
    auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView());
    DSDocWindow* window = GetDocWindow();
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    if (!view || !window || !field || !CanBeDragTarget()) return false;
    // What this drag offers, whatever an earlier one over the field did; a
    // container is not dropped onto itself.
    CollectDragFlavors(drag);
    if (IsSameSource(dragged, item, window, view->ID())) return false;

    Quarn::DBFieldSpec fieldSpec = field->GetFieldSpec();
    fieldSpec.SetRepetition(uint16_t(std::max<int16_t>(1, GetRepetition())));
    auto* active = window->GetActiveObject();
    // There may be an active object that is not this field, and that case takes the direct path.
    const bool edited = active && IsActiveObject(false);
    Quarn::DBError error;
    bool inserted = false;
    if (edited) {
        // A movie goes into an edited container through its own insert only.
        if (Offers(drag, item, Quarn::StreamTypes::kType_moov.GetValue())) return false;
        error = active->BeginModify(kDropUndoOperation);
        if (!error.IsError()) {
            // What the user sees saved with the record when the entry ends.
            Quarn::DBData value = active->GetData();
            ContainerDataAccessor accessor(value, nullptr);
            // Starts from the value the entry holds now, which is why DropIntoContainer, with its
            // emptied value, is not used on this path.
            error = accessor.InsertFromDrop(*window, drag, &fieldSpec);
            inserted = !error.IsError() && !value.IsEmpty();
            if (inserted) error = active->SetContainerData(value);
            // Called even when the insert failed, because BeginModify succeeded and needs its
            // counterpart. The earlier error is kept, and the one from ending counts only when
            // there was none before.
            const Quarn::DBError ended = active->EndModify();
            if (!error.IsError()) error = ended;
        }
    } else {
        // This write goes past the active object, so that object's undo is reset first.
        if (active) active->ResetUndo();
        LayoutObjectRenderProxy* proxy = view->GetRenderProxy();
        if (!proxy) return false;
        // The proxy's scratch data holds the new value while it is built and written.
        error = DropIntoContainer(*window, dragged, fieldSpec, proxy->GetScratchData(), inserted,
                                  [&](const Quarn::DBData& value) {
                                      return WriteDroppedData(*window, *view, value, fieldSpec, *field);
                                  });
    }
    // The field is no longer empty.
    if (inserted && !error.IsError()) SetState(OVStyle::kPlaceholder, false);
    return EndContainerDrop(*window, error, inserted);
}

// Lets the base class enter the field first, then passes the press to the content. When the field
// did not become active, the content hears nothing.
bool ContainerBrowseLayoutObjectBehavior::OnMouseDown(const ViewEvent& event) {
    auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView());
    // Taken before the field is entered, which may move the view.
    LayoutView* layoutView = view ? view->GetEnclosingLayoutView() : nullptr;
    const Quarn::CoordPoint at =
        layoutView ? view->ConvertPointToView(event.location, layoutView) : event.location;
    const bool handled = BrowseContainerFieldLayoutObjectBehavior::OnMouseDown(event);
    // Fetched again because entering the field may have replaced the view, so the pointer from the
    // start cannot be relied on.
    view = dynamic_cast<ContainerLayoutObjectView*>(GetView());
    // The entry's own view may stand apart from this one: the object is what counts.
    if (!view || !IsActiveObject(false)) return handled;
    view->ForwardOwnerMouseEvent(event);
    const bool primary = event.button == ViewEvent::kLeftButton;
    // In a group that acts as one button the press is the group's: the
    // content only hears of it.
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (primary && object && ShapeLayoutObjectView::FindOwningGroupButton(GetDocWindow(), *object)) {
        view->ForwardOwnerMouseDown(event);
        return handled;
    }
    // The point is the one converted before the field was entered, in the layout view's
    // coordinates, so it still names the place that was pressed if the view has moved since.
    view->ActivateChild(at, &event);
    if (primary && event.clickCount > 1) {
        DSDocWindow* window = GetDocWindow();
        // What opening does is the entry's to say; a refusal is no news to the user here.
        if (auto* active = window ? window->GetActiveObject() : nullptr)
            (void)active->OpenContainerContent((event.modifiers & ViewEvent::kAlt) != 0);
    }
    return handled;
}

bool ContainerBrowseLayoutObjectBehavior::OnMouseUp(const ViewEvent& event) {
    const bool handled = BrowseContainerFieldLayoutObjectBehavior::OnMouseUp(event);
    if (auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView())) view->ForwardOwnerMouseEvent(event);
    return handled;
}

// The field is left first and the content told afterwards, through a view fetched again because
// the exit may have changed it.
void ContainerBrowseLayoutObjectBehavior::ExitObject(const ViewEvent* event) {
    BrowseContainerFieldLayoutObjectBehavior::ExitObject(event);
    if (auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView())) view->ForwardOwnerExit();
}

// Fetches the object as the base class does, and uses the occasion to notice that the layout's
// object store has changed, in which case the container's renderer is reset.
Quarn::LayoutObject* ContainerBrowseLayoutObjectBehavior::FetchLayoutObject(bool forget) {
    Quarn::LayoutObject* object = BrowseContainerFieldLayoutObjectBehavior::FetchLayoutObject(forget);
    DSDocWindow* window = GetDocWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const uint64_t stamp = layout ? layout->GetObjectStore().GetStamp() : 0;
    // The first call only notes the stamp. With stamps 7, 7 and 8 in turn, the first is recorded,
    // the second returns here and the third resets the renderer.
    if (mStoreSeen && stamp == mStoreStamp) return object;
    const bool changed = mStoreSeen;
    // Noted before the reset below, so a call that came back here during it would find the stamp
    // current and return early.
    mStoreStamp = stamp;
    mStoreSeen = true;
    if (LayoutObjectView* view = GetView(); changed && view)
        if (LayoutObjectRenderProxy* proxy = view->GetRenderProxy()) proxy->ResetContainerRenderer();
    return object;
}

// The same condition that EnterObject applies, without an error message: there is a record, or the
// field is global. Pointer movement over a field that cannot be entered is ignored on this basis.
bool ContainerBrowseLayoutObjectBehavior::IsEnterableNow() {
    DSDocWindow* window = GetDocWindow();
    const Quarn::DBRowSet* rows = window ? window->GetRowSet() : nullptr;
    return (rows && !rows->IsEmpty()) || IsGlobalField();
}

void ContainerBrowseLayoutObjectBehavior::OnMouseEnter(const ViewEvent& event) {
    if (!IsEnterableNow()) return;
    BrowseContainerFieldLayoutObjectBehavior::OnMouseEnter(event);
    if (auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView())) view->ForwardOwnerMouseEvent(event);
}

void ContainerBrowseLayoutObjectBehavior::OnMouseLeave(const ViewEvent& event) {
    if (!IsEnterableNow()) return;
    BrowseContainerFieldLayoutObjectBehavior::OnMouseLeave(event);
    if (auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView())) view->ForwardOwnerMouseEvent(event);
}

namespace {

std::vector<uint8_t> TerminatedUTF16(const Quarn::unistring& text) {
    // One unit more than the text, already zeroed, forms the final NUL: a text of two characters
    // gives 6 bytes, the last two of them zero.
    std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

/// The local file a reference names, resolved from the database's folder.
std::optional<Quarn::UniversalPath> ReferencedFile(const Quarn::DBData& value, DSDocWindow& window) {
    Quarn::UniversalPath resolved;
    if (ContainerFileReference::Resolve(value, window.GetFileUser().GetPath().GetParent(), resolved).IsError())
        return std::nullopt;
    return resolved;
}

/// A metafile goes as a packet: its length, then its bytes.
std::vector<uint8_t> MetafilePacket(std::vector<uint8_t> bytes) {
    // Taken before the insertion, so it counts the metafile alone. A metafile of 100 bytes becomes
    // a packet of 104, whose first four bytes hold 100 in the machine's byte order.
    const uint32_t size = uint32_t(bytes.size());
    bytes.insert(bytes.begin(), reinterpret_cast<const uint8_t*>(&size),
                 reinterpret_cast<const uint8_t*>(&size) + sizeof size);
    return bytes;
}

} // namespace

// Puts on the drag what the active container offers, depending on how its content is stored. False
// means there is nothing to drag or a flavour could not be added, and the caller then does not run
// the drag.
bool ContainerBrowseLayoutObjectBehavior::AddContainerDragFlavors(XDragRef* drag, const std::string& source) {
    DSDocWindow* window = GetDocWindow();
    auto* active = window ? window->GetActiveObject() : nullptr;
    if (!drag || !active) return false;
    Quarn::DBData value = active->GetData();
    if (value.IsEmpty()) return false;
    ContainerDataAccessor accessor(value, nullptr);
    // Must run before the storage kind is asked for, here and in the branches further down.
    accessor.Classify();
    if (accessor.GetStorageKind() == ContainerDataAccessor::kStorageEmpty) return false;
    const Quarn::DBBinaryData data = Quarn::DBBinaryData::FromValue(value);
    // The streams are loaded before the drag begins, so content that cannot be read prevents the
    // drag instead of failing in the middle of it.
    if (data.LoadAll().IsError()) return false;
    if (XDrag::AddDragItemFlavor(drag, 1, FieldDrops::DragSourceFlavor(), source.data(), int32_t(source.size()),
                                 0) != 0)
        return false;
    if (value.GetDataType() == Quarn::DBData::kTypeContainer && !data.IsEmpty()) {
        std::vector<uint8_t> list;
        std::vector<Quarn::QuadChar> promised;
        for (const Quarn::DBBinaryData::Stream& stream : data.GetStreams()) {
            const Quarn::QuadChar type = stream.type;
            // These streams are neither listed nor promised, so a receiver does not learn of them
            // from the drag.
            if (type == Quarn::StreamTypes::kType_REMO || type == Quarn::StreamTypes::kType_ENCR ||
                Quarn::StreamTypes::IsRemoteType(type))
                continue;
            // The list is the four-byte type codes one after another, so three streams make 12
            // bytes. It goes out as data, not as a promise, and tells a receiver which streams it
            // may ask for.
            list.insert(list.end(), type.Bytes(), type.Bytes() + 4);
            promised.push_back(type);
        }
        if (XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_LIST.GetValue(), list.data(),
                                     int32_t(list.size()), 0) != 0)
            return false;
        for (const Quarn::QuadChar type : promised) {
            // Promised with no data and size 0. The bytes are supplied by OnDragSourceDataRequest
            // when a receiver asks for the type.
            if (XDrag::AddDragItemFlavor(drag, 1, type.GetValue(), nullptr, 0, XDrag::kFlavorDataPromised) != 0)
                return false;
            // A sound is offered as a WAVE file too, made when asked for.
            if (type == Quarn::QuadChar::kType_snd &&
                XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_WAVE.GetValue(), nullptr, 0,
                                         XDrag::kFlavorDataPromised) != 0)
                return false;
        }
        return true;
    }
    const Quarn::unistring text = value.GetAsText();
    if (accessor.GetStorageKind() == ContainerDataAccessor::kStorageText) {
        const std::vector<uint8_t> utf16 = TerminatedUTF16(text);
        const std::string eightBit = ToEightBit(text);
        // Stored text goes out in full at once, in both forms, and nothing is left to be asked for
        // later.
        return XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_utxt.GetValue(), utf16.data(),
                                        int32_t(utf16.size()), 0) == 0 &&
               XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_TEXT.GetValue(), eightBit.data(),
                                        int32_t(eightBit.size()), 0) == 0;
    }
    if (accessor.GetStorageKind() == ContainerDataAccessor::kStorageReference) {
        const std::vector<uint8_t> utf16 = TerminatedUTF16(text);
        // A reference travels as its text in UTF-16 with a final NUL, so what is dragged is the
        // reference and not the file's content.
        if (XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_FPth.GetValue(), utf16.data(),
                                     int32_t(utf16.size()), 0) != 0)
            return false;
        // A referenced metafile is offered as the picture itself, read when asked for.
        const std::optional<Quarn::UniversalPath> file = ReferencedFile(value, *window);
        if (file && ContainerFileLoading::DetectContainerFileType(*file) == Quarn::QuadChar::kType_META)
            return XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_META.GetValue(), nullptr, 0,
                                            XDrag::kFlavorDataPromised) == 0;
        return true;
    }
    // Any other kind of storage is dragged with the source record alone, and this counts as
    // success.
    return true;
}

// Draws the content as it looks on screen for the drag to carry. Null means the drag goes without
// a picture; the origin is then left as the caller set it.
IImage::Ptr ContainerBrowseLayoutObjectBehavior::CreateContentDragImage(const ViewEvent& event,
                                                                        Quarn::CoordPoint& origin) {
    auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView());
    IView* content = view ? view->GetInteractiveContentView() : nullptr;
    if (!content) return nullptr;
    // The content is drawn where its clip view stands when it is not in the tree itself.
    IView* placed = content->GetParent() ? content : view->GetClipView();
    if (!placed) return nullptr;
    LayoutView* layoutView = view->GetEnclosingLayoutView();
    // The image and the pointer must be measured in the same view. That is the layout view when
    // the content lies inside it, otherwise the top-level view.
    IView* reference = layoutView && placed->IsDescendantOf(layoutView) ? layoutView : view->GetTopLevelView();
    const auto* window = dynamic_cast<OVDocWindow*>(GetDocWindow());
    const double scale = window ? window->GetOperations().GetScreenScale() : 1.0;
    const Quarn::CoordRect bounds = placed->GetBoundingRectOfRectInTermsOfView(placed->GetBounds(), reference);
    IImage::Ptr image = CreateImageFromViews(reference, bounds, scale, 0.7);
    if (!image) return nullptr;
    const Quarn::CoordPoint at = view->ConvertPointToView(event.location, reference);
    // How far the image's corner lies from the pointer, in scaled units. With the content at x
    // 100, the pointer at 130 and a scale of 2, the result is -60: the image begins 60 to the left
    // of the pointer.
    origin = {(double(bounds.x) - double(at.x)) * scale, (double(bounds.y) - double(at.y)) * scale};
    return image;
}

void ContainerBrowseLayoutObjectBehavior::OnMouseDragBegin(const ViewEvent& event) {
    auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView());
    DSDocWindow* window = GetDocWindow();
    if (!view || !window || !IsActiveObject(false)) return;
    void* dragObject = nullptr;
    if (!view->CreateDragObject(dragObject) || !dragObject) return;
    auto* drag = static_cast<XDragRef*>(dragObject);
    // A container has no text range, so the source is registered with an empty text and a start of
    // 0. The view and the window are enough to recognise a drop onto itself.
    const FieldDrops::DragSourceRecord record = FieldDrops::RegisterDragSource({view->ID(), window, {}, 0});
    if (AddContainerDragFlavors(drag, FieldDrops::EncodeDragSourceRecord(record))) {
        SetState(Quarn::OVStyle::kPressed, false);
        Quarn::CoordPoint origin;
        IImage::Ptr image = CreateContentDragImage(event, origin);
        (void)RunLayoutDrag(*view, event, drag, origin, image.get());
    }
    // Done whether or not the flavours could be added, and only after the drag has ended, as a
    // drop resolves the record while it runs.
    FieldDrops::UnregisterDragSource(record);
    XDrag::DisposeDrag(drag);
}

// Supplies the bytes that AddContainerDragFlavors only promised, for the one flavour asked for.
// False means the promise could not be kept.
bool ContainerBrowseLayoutObjectBehavior::OnDragSourceDataRequest(uint32_t flavor, void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    auto* view = dynamic_cast<ContainerLayoutObjectView*>(GetView());
    LayoutObjectRenderProxy* proxy = view ? view->GetRenderProxy() : nullptr;
    if (!drag || !proxy) return false;
    const Quarn::DBData& value = proxy->GetDisplayData();
    const Quarn::QuadChar type = Quarn::QuadChar::FromValue(flavor);
    std::vector<uint8_t> bytes;
    if (value.GetDataType() != Quarn::DBData::kTypeContainer) {
        // A file reference supplies only the metafile of the file it names.
        DSDocWindow* window = GetDocWindow();
        if (type != Quarn::QuadChar::kType_META || !window || value.IsEmpty()) return false;
        // The accessor needs a value it may change, so it classifies a copy and leaves the proxy's
        // display data as it is.
        Quarn::DBData reference = value;
        ContainerDataAccessor accessor(reference, nullptr);
        accessor.Classify();
        if (accessor.GetStorageKind() != ContainerDataAccessor::kStorageReference) return false;
        const std::optional<Quarn::UniversalPath> file = ReferencedFile(value, *window);
        Quarn::DBBinaryData loaded;
        // The file is read only now, when its picture is asked for. A file that does not resolve,
        // does not load or holds no metafile ends the request.
        if (!file ||
            ContainerFileLoading::LoadContainerFileData(loaded, *file, ContainerFileLoading::kInsertPicture, false,
                                                        false, nullptr)
                .IsError() ||
            loaded.GetData(Quarn::QuadChar::kType_META, bytes).IsError())
            return false;
        bytes = MetafilePacket(std::move(bytes));
        return XDrag::SetDragItemFlavorData(drag, 1, flavor, bytes.data(), int32_t(bytes.size()), 0) == 0;
    }
    const Quarn::DBBinaryData data = Quarn::DBBinaryData::FromValue(value);
    // There need be no WAVE stream in the container: the bytes are made from its sound stream. An
    // empty conversion counts as failure, so a receiver is not handed an empty sound.
    if (type == Quarn::QuadChar::kType_WAVE) {
        if (data.GetData(Quarn::QuadChar::kType_snd, bytes).IsError()) return false;
        bytes = XSound::SndToWave(bytes.data(), bytes.size());
        if (bytes.empty()) return false;
    } else if (data.GetData(type, bytes).IsError()) {
        return false;
    }
    // A stored metafile gets the same length prefix as one read from a referenced file, so a
    // receiver can read both in one way.
    if (type == Quarn::QuadChar::kType_META) bytes = MetafilePacket(std::move(bytes));
    return XDrag::SetDragItemFlavorData(drag, 1, flavor, bytes.data(), int32_t(bytes.size()), 0) == 0;
}
