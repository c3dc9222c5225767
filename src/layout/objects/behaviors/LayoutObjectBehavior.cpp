/*
 * Ties one layout object to the views that show it: finds the object by key, records its
 * interaction states, and answers questions about focus, placement and opacity for the views.
 * Nearly every method starts from the cached lookup in FetchLayoutObject, so an object that is
 * gone gives an empty or negative answer instead of a stale pointer. State changes pass through
 * SetState, which records the state, invalidates the render proxy and asks for a redraw. Focus is
 * derived from the window's active object, narrowed by record row, portal row and repetition. The
 * views and the window are held as plain pointers and are not deleted here.
 */
#include "layout/objects/behaviors/LayoutObjectBehavior.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"

#include <bit>
#include <cstdint>
#include <cstring>

using Quarn::DataEntryView;
using Quarn::LayoutObject;

namespace {

int16_t ActiveRepetition(const DSActiveObjectBase& active) {
    return active.GetRepetition();
}

} // namespace

// A null object leaves kNoObjectKey, for which every later lookup gives none. The pointer passed
// in only seeds the cache: the stamp starts at 0, which stands for not found yet, so the object is
// looked up by its key.
LayoutObjectBehavior::LayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                           const LayoutObject* object)
    : mObjectKey(object ? object->GetKey() : LayoutObject::kNoObjectKey),
      mObject(const_cast<LayoutObject*>(object)), mOriginalView(view), mWindow(window) {}

LayoutObjectBehavior::~LayoutObjectBehavior() = default;

// Drops the cached object on any notification, whatever its subject or message, so a pointer to a
// deleted object is not used again. The key stays, and the next lookup can find a replacement
// under it.
void LayoutObjectBehavior::HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) {
    mObject = nullptr;
    mObjectStamp = 0;
    if (LayoutObjectRenderProxy* proxy = mOriginalView ? mOriginalView->GetRenderProxy() : nullptr)
        proxy->SetFetched(false);
}

// Goes through the virtual GetView, so a subclass that overrides only GetView changes both
// answers.
LayoutObjectView* LayoutObjectBehavior::GetViewConst() const {
    return GetView();
}

LayoutObjectView* LayoutObjectBehavior::GetView() const {
    return mInteractiveView ? mInteractiveView : mOriginalView;
}

LayoutObjectView* LayoutObjectBehavior::GetOriginalView() const {
    return mOriginalView;
}

LayoutObjectView* LayoutObjectBehavior::GetInteractiveView() const {
    return mInteractiveView;
}

// Null makes GetView fall back to the original view. The pointer is not owned, so it must be reset
// before the interactive view is destroyed.
void LayoutObjectBehavior::SetInteractiveView(LayoutObjectView* view) {
    mInteractiveView = view;
}

namespace {

// Asked on every call below, thousands of times a drawing: equal keys have
// the same length and bytes. The content (at most nine bytes) is read a word
// at a time and compared as far as the length reaches, without the ordering
// comparison's call.
bool SameKey(const Quarn::KTSerialKey<9>& a, const Quarn::KTSerialKey<9>& b) {
    // The mask below keeps the low bytes of a word, which are the first bytes of the key only in
    // little-endian order. The size of 10 is one length byte and nine content bytes, so reading
    // eight bytes from offset 1 stays inside the key.
    static_assert(std::endian::native == std::endian::little);
    static_assert(sizeof(Quarn::KTSerialKey<9>) == 10);
    const uint8_t* x = a.GetBytes();
    const uint8_t* y = b.GetBytes();
    if (x[0] != y[0]) return false;
    const size_t length = x[0];
    uint64_t u = 0, v = 0;
    std::memcpy(&u, x + 1, sizeof u);
    std::memcpy(&v, y + 1, sizeof v);
    // Lengths 8 and 9 are handled apart because shifting a 64-bit value by 64 is undefined; the
    // ninth byte lies outside the word and is compared by itself.
    if (length >= 8) return u == v && (length == 8 || x[9] == y[9]);
    // Bytes past the length may differ between equal keys, so they are masked off. For length 3
    // the mask is (1 << 24) - 1 = 0xFFFFFF, which keeps three bytes; for length 0 it is 0 and the
    // keys are equal.
    return ((u ^ v) & ((uint64_t(1) << (8 * length)) - 1)) == 0;
}

} // namespace

LayoutObject* LayoutObjectBehavior::FetchLayoutObject(bool forget) {
    // Views ask for their object thousands of times a drawing. What was found
    // is kept while the object store (whose stamp changes with every object
    // added, removed or reloaded, and differs between stores) and the view
    // tree above the view stay as they were; the layout the window shows is
    // compared on every call.
    const auto none = [this]() -> LayoutObject* {
        // The stamp must be cleared along with the pointer. Otherwise, once the window shows the
        // right layout again, an unchanged store stamp would match and the null would be returned
        // as if it were the cached result.
        mObjectStamp = 0;
        return mObject = nullptr;
    };
    if (!mWindow || SameKey(mObjectKey, LayoutObject::kNoObjectKey)) return none();
    Quarn::OVLayout* layout = mWindow->GetLayout();
    if (!layout) return none();
    const uint64_t tree = IView::GetHierarchyStamp();
    // A result of null is kept too, so a view outside any layout view does not search its
    // ancestors again until the tree changes.
    if (forget || tree != mShownStamp) {
        mShownView = mOriginalView ? FindEnclosingLayoutView(mOriginalView) : nullptr;
        mShownStamp = tree;
    }
    // A view of a layout the window no longer shows has no object.
    if (mShownView && mShownView->GetLayoutKey().GetValue() != 0 &&
        !SameKey(mShownView->GetLayoutKey(), mWindow->GetLayoutKey()))
        return none();
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    if (forget || store.GetStamp() != mObjectStamp) {
        // Whatever the store answers is kept under its stamp, so a key it does not hold is not
        // looked up again until the store changes or `forget` is set.
        mObject = store.Get(mObjectKey);
        mObjectStamp = store.GetStamp();
    }
    return mObject;
}

const LayoutObject* LayoutObjectBehavior::GetLayoutObjectConst() {
    return FetchLayoutObject(false);
}

LayoutObject* LayoutObjectBehavior::GetLayoutObject() {
    return FetchLayoutObject(false);
}

Quarn::CoordRect LayoutObjectBehavior::GetBounds() {
    const LayoutObject* object = GetLayoutObject();
    return object ? AutoresizeRect(object->GetBounds()) : Quarn::CoordRect{};
}

// Without an object or a layout the rectangle comes back unchanged.
Quarn::CoordRect LayoutObjectBehavior::AutoresizeRect(const Quarn::CoordRect& rect) {
    const LayoutObject* object = GetLayoutObject();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    return object && layout ? layout->AutoresizeRect(*object, rect) : rect;
}

Quarn::CoordRect LayoutObjectBehavior::GetUnrotatedBounds() {
    return GetBounds();
}

// Writes the rectangle straight to the object without undoing AutoresizeRect. Passing the result
// of GetBounds would therefore store the placement for the current window size as the object's own
// bounds.
void LayoutObjectBehavior::SetBounds(const Quarn::CoordRect& rect, bool) {
    if (LayoutObject* object = GetLayoutObject()) object->SetBounds(rect);
}

Quarn::OVWindowModel* LayoutObjectBehavior::GetWindowModel() const {
    return GetDocWindow();
}

DSDocWindow* LayoutObjectBehavior::GetDocWindow() const {
    return mWindow;
}

void LayoutObjectBehavior::SetState(State state, bool on, LayoutObjectView* view) {
    // The lookup finds an object only when there is a window, which is why mWindow is used
    // unchecked further down.
    if (!GetLayoutObject()) return;
    const bool hoverOrPressed = state == Quarn::OVStyle::kHover || state == Quarn::OVStyle::kPressed;
    // Objects that take no enter and leave events never look hovered or pressed.
    if (on && hoverOrPressed && !IsEnterLeaveEventReceived({-1, -1})) return;
    if (!view) view = GetView();
    if (!view) return;
    // Focus is left out, so a body cell still records it. Hover and pressed are not entered in
    // mTransition for such cells, and GetTransition does not report them.
    const bool tableCell = mWindow->GetViewStyle() == DataEntryView::kTableView &&
                           mWindow->GetUserMode() != DataEntryView::kLayoutMode &&
                           state != Quarn::OVStyle::kFocus && !IsInFixedPart();
    // The table draws the looks of its body cells itself.
    if (!tableCell) {
        if (mTransition.SetState(state, on)) {
            if (LayoutObjectRenderProxy* proxy = view->GetRenderProxy()) proxy->SetFetched(false);
        } else if (!view->RedrawsOnEveryStateChange()) {
            return;
        }
    } else if (!view->RedrawsOnEveryStateChange()) {
        return;
    }
    // An ignored state, the placeholder by default, is still recorded above; only the redraw is
    // skipped.
    if (!IgnoresStateChange(state)) view->RedisplayObject();
}

// Focus follows the window's active object, so that must be set before this call. If another
// object or repetition is active, the call turns the focus look off.
bool LayoutObjectBehavior::EnterObject(const ViewEvent*) {
    SetState(Quarn::OVStyle::kFocus, IsActiveObject(false));
    return true;
}

// Names the original view explicitly, because GetView would still return the interactive copy
// while one is set.
void LayoutObjectBehavior::ExitObject(const ViewEvent*) {
    SetState(Quarn::OVStyle::kFocus, false, mOriginalView);
}

// Among the body cells of a table outside layout mode, only the active one shows its icon or
// scroll bar.
bool LayoutObjectBehavior::DrawsIconOrScrollbar() {
    if (!mWindow || mWindow->GetViewStyle() != DataEntryView::kTableView ||
        mWindow->GetUserMode() == DataEntryView::kLayoutMode)
        return true;
    return IsActiveObject(false) || IsInFixedPart();
}

bool LayoutObjectBehavior::IsOpaque(bool classicRule) {
    const LayoutObject* object = GetLayoutObject();
    LayoutObjectView* view = GetView();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!object || !view || !layout) return false;
    const StyleImagedBox* box =
        view->GetStyleBox(view->GetBlockRect(), Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal);
    if (!box) return false;
    const float opacity = box->backgroundLayers.backgroundColor.alpha;
    const int32_t fill = box->backgroundFillKind;
    const bool layoutMode = mWindow->GetUserMode() == DataEntryView::kLayoutMode;
    if (object->GetType() == LayoutObject::kTextObject) {
        // One picture layer is enough to stop a colour or gradient fill from counting as plain;
        // the alpha of the background colour then decides.
        bool picture = false;
        for (const auto& layer : box->backgroundLayers.layers)
            picture = picture || layer->image || layer->svgPicture;
        const bool plainFill =
            (fill == StyleConverter::kColorFill || fill == StyleConverter::kGradientFill) && !picture;
        const bool opaque = plainFill || opacity == 0 || opacity >= 1;
        return opaque && (!classicRule || (layout->IsClassicTheme() && !layoutMode));
    }
    if (object->GetType() != LayoutObject::kFieldObject ||
        Quarn::FieldLayoutObject::DisplayTypeOf(*object) == Quarn::FieldLayoutObject::kPopUpMenu)
        return false;
    const bool tableBrowse = mWindow->GetViewStyle() == DataEntryView::kTableView && !layoutMode;
    if (!tableBrowse && !IsInFixedPart()) return false;
    return opacity != 0 || fill == StyleConverter::kColorFill;
}

// The scroll bar flag is tested first, so a field with both flags reports the track's width. A
// width in a unit other than absolute gives 0, since there is no fixed number to return.
Quarn::Coord LayoutObjectBehavior::GetIconOrScrollbarWidth() {
    constexpr uint32_t kVerticalScrollBarFieldFlag = 0x100;
    constexpr uint32_t kIconFieldFlag = 0x400;
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetLayoutObject());
    LayoutObjectView* view = GetView();
    if (!field || !view) return 0;
    Component component = Quarn::OVStyle::kIcon;
    if (field->HasFieldFlag(kVerticalScrollBarFieldFlag))
        component = Quarn::OVStyle::kScrollbarTrack;
    else if (!field->HasFieldFlag(kIconFieldFlag) &&
             field->GetDisplayType() != Quarn::FieldLayoutObject::kPopUpMenu)
        return 0;
    const StyleImagedBox* box = view->GetStyleBox(view->GetBlockRect(), component, Quarn::OVStyle::kNormal);
    if (!box || box->width.unit != BoxLength::kAbsolute) return 0;
    return box->width.value;
}

bool LayoutObjectBehavior::IsEnterLeaveEventReceived(Quarn::CoordPoint) {
    return GetView() != nullptr;
}

void LayoutObjectBehavior::OnEndMouseTracking() {}

// The key alone is not enough, because list rows, portal rows and repetitions can all show the
// same object. Each test below rules out one of these.
bool LayoutObjectBehavior::IsActiveObject(bool anyRepetition) {
    if (!mWindow) return false;
    const auto* active = dynamic_cast<const DSActiveObjectBase*>(mWindow->GetActiveObject());
    // A column's title being typed has its field object's key, but no
    // view of the object in the layout is entered.
    if (!active || !active->IsActive() || active->GetObjKey() != mObjectKey || active->IsColumnHeader()) return false;
    if (active->GetKind() == kViewlessEntryKind || !IsInCurrentRecordRow()) return false;
    const LayoutObjectView* view = GetView();
    // Each portal row shows the same objects, so in browse mode the row key tells the entered row
    // from its neighbours.
    if (view && view->IsInPortalRow() && mWindow->GetUserMode() == DataEntryView::kBrowseMode &&
        active->GetActiveRowKey() != view->GetPortalRowKey())
        return false;
    if (anyRepetition) return true;
    const LayoutObject* object = GetLayoutObject();
    if (!object || object->GetType() != LayoutObject::kFieldObject) return true;
    // Only fields reach this comparison. If repetition 2 is active, the view of repetition 1
    // answers false here, but would have answered true above with `anyRepetition`.
    return ActiveRepetition(*active) == GetRepetition();
}

bool LayoutObjectBehavior::IsInCurrentRecordRow() const {
    if (!mWindow || mWindow->GetViewStyle() == DataEntryView::kFormView) return true;
    const LayoutObjectView* view = GetView();
    const PartsView* parts = view ? view->GetPartsView() : nullptr;
    if (!parts) return true;
    const Quarn::DBRecordCursor* cursor = mWindow->GetCursor();
    const Quarn::DBRowSet* rows = mWindow->GetRowSet();
    // Without a valid cursor or a row set there is no current record, so no row qualifies.
    if (!cursor || !cursor->IsValid() || !rows) return false;
    const Quarn::ActiveObjectBase* active = mWindow->GetActiveObject();
    if (active && active->GetOwningViewPartType() == kOutsideRowsViewPart) return false;
    // With the cursor at row offset 4, only a row whose record ID equals the key of row 4 matches.
    return parts->GetRecordID() == rows->GetRowKey(cursor->GetRowOffset());
}

// A portal object answers for itself; any other object answers for the portal view around it. The
// portal's row is not compared, so objects in every row of the active portal get the same answer.
bool LayoutObjectBehavior::IsActiveObjectInPortal() {
    const LayoutObject* object = GetLayoutObject();
    const LayoutObject* portal =
        object && object->GetType() == LayoutObject::kPortalObject ? object : nullptr;
    if (!portal) {
        const PortalLayoutObjectView* portalView = FindEnclosingPortalView(GetView());
        portal = portalView ? portalView->GetLayoutObject() : nullptr;
    }
    const Quarn::ActiveObjectBase* active = mWindow ? mWindow->GetActiveObject() : nullptr;
    if (!portal || !active || !active->IsActive()) return false;
    return active->GetPortalObjKey() == portal->GetKey() && IsInCurrentRecordRow();
}

// Navigation parts count in every view style, while a header or footer counts only when the window
// shows several rows. An object that lies in no part is not fixed.
bool LayoutObjectBehavior::IsInFixedPart() {
    const LayoutObject* object = GetLayoutObject();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!object || !layout) return false;
    const Quarn::LayoutPart* part = layout->GetPartList().GetPart(layout->FindPart(*object));
    if (!part) return false;
    const int32_t type = part->GetType();
    if (type == Quarn::LayoutPart::kTopNavPart || type == Quarn::LayoutPart::kBottomNavPart) return true;
    return mWindow->IsMultiRowView() &&
           (type == Quarn::LayoutPart::kHeaderPart || type == Quarn::LayoutPart::kFooterPart);
}
