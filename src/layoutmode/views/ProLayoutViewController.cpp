/*
 * Handles the mouse, drag timers and new objects of a document window's layout, and builds the
 * extra views shown in layout mode. A press sets the start point, OnTrackDrag then stretches a
 * marquee or creates and resizes an object, and OnMouseUp finishes either one. An object being
 * drawn is known between events by mNewObjectKey and mNewObjectView, which FinishNewObject or
 * ForgetNewObject resets. Each creation is kept to one undo step, with snapshots switched off
 * while it runs. The builder adds part lines, grid, guides and selection layers over the ordinary
 * layout views, in an order that decides what covers what.
 */
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/DeviceGuides.h"
#include "layoutmode/views/DynamicGuideLayer.h"

#include "layoutmode/commands/FormatPainter.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/ClickRouting.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/LayoutPartBlockView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/ExternalObjectSetup.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/commands/LayoutPartOperations.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "layoutmode/commands/PortalSetupDialog.h"
#include "layoutmode/commands/SpecifyFieldCommand.h"
#include "layoutmode/commands/TabPanelOperations.h"
#include "layoutmode/commands/TabSetupDialog.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "layoutmode/views/ExplicitLayoutWidthView.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/NewObjectDefaults.h"
#include "layoutmode/views/PartManager.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/CommandManager.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "platkit/XFontMetric.h"
#include "platkit/XText.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/LayoutUnits.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

ProLayoutViewController::ProLayoutViewController(OVDocWindow& window)
    : mWindow(window),
      mFactory(std::make_unique<ProLayoutObjectViewFactory>(&GetSharedControlViewFactory())) {}

ProLayoutViewController::~ProLayoutViewController() {
    // The window's views go with it.
    if (IView* view = GetLayoutView(); view && view->GetParent()) view->RemoveFromParent();
}

void ProLayoutViewController::MakeLayoutView(IView* documentView) {
    // A second call does nothing, so the window keeps the layout view it has.
    if (GetLayoutView() || !documentView) return;
    CreateLayoutView(documentView);
}

bool ProLayoutViewController::IsInUpdatePass() const {
    return GetLayoutView() && GetLayoutView()->IsInUpdate();
}

void ProLayoutViewController::SetInUpdatePass(bool on) {
    if (LayoutView* view = GetLayoutView()) view->SetInUpdate(on);
}

IView* ProLayoutViewController::GetActiveObjectView() const {
    const DocViewController* docViewController = mWindow.GetDocViewController();
    return docViewController ? docViewController->GetActiveObjectView() : nullptr;
}

IPlatformControlViewFactory* ProLayoutViewController::GetControlViewFactory() const {
    return &GetSharedControlViewFactory();
}

DSDocWindow* ProLayoutViewController::GetWindowModel() const {
    return &mWindow;
}

// Answers null outside layout mode even when a manager exists. Handlers that stop on a null
// manager therefore stop in the other modes as well.
SelectionViewManager* ProLayoutViewController::GetSelectionViewManager() const {
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kLayoutMode) return nullptr;
    // The document view controller makes and keeps the window's layout-mode views.
    const DocViewController* docViewController = mWindow.GetDocViewController();
    return docViewController ? docViewController->GetSelectionViewManager() : nullptr;
}

// Layout mode has a builder of its own, made at the first request and used again after that. The
// other modes get the base class's builder, so a change of mode switches builders without
// discarding this one.
LayoutViewBuilder* ProLayoutViewController::GetOrCreateViewBuilder() {
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kLayoutMode)
        return LayoutViewController::GetOrCreateViewBuilder();
    if (!mDesignModeBuilder)
        mDesignModeBuilder = std::make_unique<DesignModeLayoutViewBuilder>(
            &mWindow, GetLayoutView(), mFactory.get(), mWindow.GetRenderProxyManager());
    return mDesignModeBuilder.get();
}

// Layout mode ------------------------------------------------------------------------

namespace {

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

bool InLayoutMode(const OVDocWindow& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

CoordPoint Rounded(CoordPoint point) {
    return {std::round(double(point.x)), std::round(double(point.y))};
}

// The corners may come in either order. From (50, 40) to (10, 70) the result starts at (10, 40)
// and is 40 wide and 30 tall, so a drag up or to the left gives no negative size.
CoordRect Spanned(CoordPoint a, CoordPoint b) {
    const double left = std::min<double>(a.x, b.x), top = std::min<double>(a.y, b.y);
    return {left, top, std::abs(double(b.x) - double(a.x)), std::abs(double(b.y) - double(a.y))};
}

// The set-up of a new object by its type: a field names its field, a portal
// and a tab control take their set-up dialogs, a web viewer its address and a
// chart what it counts; Cancel takes any of them away again. The types whose
// set-up asks nothing stay as drawn; any other type is not kept.
bool RunNewObjectSetup(OVDocWindow& window, Quarn::OVLayout& layout, LayoutObject& object) {
    // The result decides whether the object stays: on false FinishNewObject removes it from the
    // store and deletes its undo step. The casts that fail return false too, so an object whose
    // class does not match its type is not kept.
    switch (object.GetType()) {
    case LayoutObject::kPortalObject:
        // Rows that hold a field each, its set-up, then the fields its row
        // shows; Cancel takes it away.
        if (auto* portal = dynamic_cast<Quarn::PortalLayoutObject*>(&object)) {
            // The rows are set before the dialog opens, so that the dialog starts from them.
            ApplyPortalRowsFromSpacing(layout, *portal);
            return RunPortalSetupDialog(window, portal, true);
        }
        return false;
    case LayoutObject::kFieldObject:
        return SpecifyFieldForNewObject(window, layout, object);
    case LayoutObject::kTabControlObject:
        // A drawn tab control asks for its tabs; cancelled, it goes with its panels.
        if (RunTabSetupDialog(window, object.GetKey(), true)) return true;
        // The panels go here together with the control; the caller's own removal knows only the
        // control's key.
        RemoveNewPanelControl(window, object.GetKey());
        return false;
    case LayoutObject::kExternalObject:
        if (auto* external = dynamic_cast<Quarn::ExternalLayoutObject*>(&object))
            return RunExternalObjectSetup(window, layout, *external);
        return false;
    case LayoutObject::kTextObject:
    case LayoutObject::kLineObject:
    case LayoutObject::kRectangleObject:
    case LayoutObject::kRoundedRectangleObject:
    case LayoutObject::kOvalObject:
    case LayoutObject::kButtonObject:
    case LayoutObject::kSlideControlObject:
    case LayoutObject::kButtonBarObject:
        return true;
    default:
        return false;
    }
}

// Which containers a new object of a type may go into: panels and popovers
// take anything but what holds panels or opens a popover; a portal's rows
// take the plain objects, never another portal, control or bar.
bool ContainerAccepts(int32_t container, int32_t type) {
    switch (container) {
    case LayoutObject::kTabPanelObject:
    case LayoutObject::kSlidePanelObject:
        return type != LayoutObject::kTabPanelObject && type != LayoutObject::kSlidePanelObject &&
               type != LayoutObject::kPopoverObject;
    case LayoutObject::kPopoverObject:
        return type != LayoutObject::kPopoverObject && type != LayoutObject::kPopoverButtonObject &&
               type != LayoutObject::kTabPanelObject && type != LayoutObject::kSlidePanelObject;
    case LayoutObject::kPortalObject:
        return type != LayoutObject::kPortalObject && type != LayoutObject::kTabControlObject &&
               type != LayoutObject::kSlideControlObject && type != LayoutObject::kButtonBarObject &&
               type != LayoutObject::kPopoverObject && type != LayoutObject::kTabPanelObject &&
               type != LayoutObject::kSlidePanelObject;
    // Any other type is no container: FindContainerObjectAt skips it, and an object drawn over it
    // gets no parent from it.
    default:
        return false;
    }
}

// The layout-object view a press landed in, when it landed in one.
LayoutObjectView* PressedObjectView(IView* pressed) {
    // The pressed view may be something nested inside an object's view, so the search climbs
    // through the parents. The innermost object view wins, and a null start gives null.
    for (IView* view = pressed; view; view = view->GetParent())
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view)) return objectView;
    return nullptr;
}

// The height of a line of the window's default text style for new objects: a
// clicked text object is sized for it.
Coord DefaultTextLineHeight(OVDocWindow& window) {
    // The defaults may leave the font or the size unset, and each then falls back to the
    // document's by itself. A size of zero or less counts as unset. The line height is rounded up
    // to a whole number, so a line of 16.2 counts as 17.
    const Quarn::CharacterStyle text =
        window.GetSelectionPropMgr().GetDefaultAttrs().GetTextStyle(Quarn::OVStyle::kNormal);
    XCharStyle style;
    const int16_t font =
        text.IsEnabled(Quarn::CharacterStyle::kFont) ? text.GetFont() : Quarn::DBFontManager::DocumentFont;
    style.fontName = Quarn::DBFontManager::FontFamily(font);
    const int16_t size = text.IsEnabled(Quarn::CharacterStyle::kSize) && text.GetSize() > 0
                             ? text.GetSize()
                             : int16_t(Quarn::DBFontManager::DocumentFontSize);
    style.size = size;
    return std::ceil(XFontMetric(XMetricsEmulation(), style).GetHeightForLine(false));
}

} // namespace

// Sets the parent before anything can fail, then refuses an object without a key, a window without
// a layout or an object of another type than asked for. The object is already in the store at this
// point, so on false the caller has to remove it.
bool ProLayoutViewController::InitNewLayoutObject(LayoutObject& object, const LayoutObject* parent, int32_t type) {
    if (parent) object.SetParentKey(parent->GetKey());
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (object.GetKey() == LayoutObject::kNoObjectKey || !layout || object.GetType() != type) return false;
    GiveNewObjectDefaults(mWindow, *layout, object, Tool());
    return true;
}

int32_t ProLayoutViewController::Tool() const {
    return mWindow.GetCurrentTool();
}

bool ProLayoutViewController::IsSelectingTool() const {
    return Tool() == kPointerTool || Tool() == kFormatPainterTool;
}

// Maps a tool to the type of object it draws; shape, button and control tools also depend on the
// kind last chosen in the window's operations. Zero means that the tool draws nothing, and
// OnTrackDrag creates no object for it.
int32_t ProLayoutViewController::GetToolObjectType(const OVDocWindow& window, int32_t tool) {
    const DocWindowOperations& operations = window.GetOperations();
    switch (tool) {
    case kTextTool:
        return LayoutObject::kTextObject;
    case kLineTool:
        return LayoutObject::kLineObject;
    case kRectangleTool:
        // Shape 0 is a plain rectangle and 1 a rounded one; any other value gives an oval.
        return operations.GetRectangleShape() == 0   ? LayoutObject::kRectangleObject
               : operations.GetRectangleShape() == 1 ? LayoutObject::kRoundedRectangleObject
                                                     : LayoutObject::kOvalObject;
    case kButtonTool:
        return operations.GetButtonKind() == 1 ? LayoutObject::kPopoverButtonObject
                                               : LayoutObject::kButtonObject;
    case kFieldTool:
        return LayoutObject::kFieldObject;
    case kControlTool:
        return operations.GetControlKind() == 1 ? LayoutObject::kSlideControlObject
                                                : LayoutObject::kTabControlObject;
    case kChartTool:
    case kWebViewerTool:
        return LayoutObject::kExternalObject;
    case kPortalTool:
        return LayoutObject::kPortalObject;
    case kButtonBarTool:
        return LayoutObject::kButtonBarObject;
    default:
        return 0;
    }
}

// Outside layout mode, and for the pointer or no tool, the arrow is shown. The text tool shows its
// own cursor only while an object other than a field is active. The format painter has its own
// cursor, and every remaining tool shares the drawing cursor.
int32_t ProLayoutViewController::GetDefaultCursor() const {
    if (!InLayoutMode(mWindow)) return kArrowCursor;
    const int32_t tool = Tool();
    if (tool == kNoTool || tool == kPointerTool) return kArrowCursor;
    if (tool == kTextTool) {
        constexpr int32_t kFieldKind = 1;
        const Quarn::ActiveObjectBase* active = mWindow.GetActiveObject();
        return active && active->IsActive() && active->GetKind() != kFieldKind ? kTextCursor : kArrowCursor;
    }
    return tool == kFormatPainterTool ? kFormatPainterCursor : kDrawingCursor;
}

// Each axis is handled alone: a drag from (40, 40) to (40, 90) ends at (41, 90). An end that
// differs from the start, even to the left or above, is left as it is.
void ProLayoutViewController::MakeDragNonEmpty(CoordPoint start, CoordPoint& end) {
    if (end.x == start.x) end.x = start.x + 1;
    if (end.y == start.y) end.y = start.y + 1;
}

// The lowest point, in the layout view's coordinates, at which a drag may start to draw an object.
// It is the bottom of the last part, or the bottom of the open popover if that is lower and the
// start lies in it. With parts ending at 600 and such a popover at 680 the limit is 680. Without
// any part it is 0.
Coord ProLayoutViewController::DragLimit(CoordPoint start) const {
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    const Quarn::LayoutPart* last = partsView ? partsView->GetLastPart() : nullptr;
    Coord limit = last ? partsView->ConvertPointToView({0, last->GetBottom()}, layoutView).y : Coord{0};
    if (PopoverLayoutObjectView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr) {
        // The popover's frame is in its parent's coordinates and has to be converted before it can
        // be compared with the start. Without a parent the frame stays empty.
        const CoordRect frame =
            popover->GetParent()
                ? popover->GetParent()->GetBoundingRectOfRectInTermsOfView(popover->GetFrame(), layoutView)
                : CoordRect{};
        if (frame.Contains(start)) limit = std::max<double>(limit, frame.Bottom());
    }
    return limit;
}

// Handles a press in the modes other than layout mode. The clicked object gets the first chance; a
// press that entered it, or that landed in any object's view, ends here. What is left is the
// background, where a right click opens the context menu.
void ProLayoutViewController::OnMouseDownOutsideLayoutMode(const ViewEvent& event) {
    IView* pressed = EventSystem::GetPressedView();
    if (EnterClickedObject(mWindow, pressed, event) || PressedObjectView(pressed)) return;
    const bool right = event.button == ViewEvent::kRightButton;
    // A click on an empty list has no record to go to.
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    // Only list view reports the missing record, and a right click is let through so that the
    // context menu still opens on an empty list.
    if (mWindow.IsListView() && (!rows || rows->IsEmpty()) && !right) {
        constexpr int32_t kNoRecordsError = 2007;
        mWindow.GetSession().HandleError(Quarn::DBError(kNoRecordsError));
        return;
    }
    if (right) HandleContextClick(mWindow, event.location, -1);
}

void ProLayoutViewController::OnMouseDown(const ViewEvent& event) {
    if (!InLayoutMode(mWindow)) {
        OnMouseDownOutsideLayoutMode(event);
        return;
    }
    // Both points start equal, which OnKeyModifiersChanged reads as no drag yet.
    mPressPoint = mDragPoint = event.location;
    // Active text and the text editor are closed before the selection changes below, while the
    // object being edited is still the selected one.
    if (Quarn::ActiveObjectBase* active = mWindow.GetActiveObject(); active && active->HasActiveText())
        (void)active->ExitObject(true);
    // A click beside the text being edited ends its editing.
    mTextEditor.End();
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!selection) return;
    const bool right = event.button == ViewEvent::kRightButton;
    // An object's right click comes here once the object is selected: its menu opens for it.
    LayoutObjectView* pressedObject = right ? PressedObjectView(IView::ViewByIDIfExists(event.target)) : nullptr;
    // Stays null for a left click, so the test before ClearSelection spares the selection only for
    // a right click on an object, whose menu is to work on what is selected.
    const LayoutObject* clicked = pressedObject ? pressedObject->GetLayoutObject() : nullptr;
    const bool shift = (event.modifiers & ViewEvent::kShift) != 0;
    // Shift keeps the selection so that a marquee can add to it. Drawing tools do not come through
    // here; they clear the selection further down whatever the modifiers are.
    if (IsSelectingTool() && !shift && mBackgroundClickDeselects && !clicked) selection->ClearSelection();
    // A click beside the part labels ends the part selection.
    ClearLayoutPartSelection(mWindow);
    // Recorded before the menus open. InsertNewObject later reads this point to decide where an
    // object goes.
    mWindow.GetOperations().SetLastClickPoint(event.location);
    mWindow.GetOperations().SetClickFlag(true);
    if (right) {
        if (clicked)
            ShowLayoutContextMenu(mWindow, clicked->GetKey(), event.location);
        else if (Tool() == kPointerTool)
            HandleContextClick(mWindow, event.location, -1);
        return;
    }
    if (event.button != ViewEvent::kLeftButton) return;
    // With a selecting tool whose layout reloads, the press begins a marquee and is done.
    // Otherwise the selection is cleared and the external drop is switched on, which OnMouseUp
    // switches off again.
    if (IsSelectingTool() && selection->ReloadLayout()) {
        selection->BeginMarquee();
        return;
    }
    selection->ClearSelection();
    selection->SetExternalDrop(true);
}

void ProLayoutViewController::OnMouseDragBegin(const ViewEvent& event) {
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!InLayoutMode(mWindow) || !selection || event.button != ViewEvent::kLeftButton ||
        IsCreatingObject() || !IsSelectingTool())
        return;
    // Starts from the recorded press, not from this event's location, as the pointer has already
    // moved by the time a drag begins. The empty marquee rectangle removes what an earlier drag
    // may have left.
    selection->BeginClickSelection(mPressPoint);
    selection->GetSelectionLayer().SetMarqueeRect({}, 0);
}

void ProLayoutViewController::OnMouseDragEnd(const ViewEvent& event) {
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!InLayoutMode(mWindow) || !selection || event.button != ViewEvent::kLeftButton ||
        IsCreatingObject() || !IsSelectingTool())
        return;
    // Closes what OnMouseDragBegin opened. The same conditions guard both, so a drag that draws an
    // object touches the click selection in neither.
    selection->EndClickSelection();
    selection->GetSelectionLayer().SetMarqueeRect({}, 0);
}

namespace {

// The signed distance by which a point lies outside a range, zero inside it or on its ends. For
// the range 20 to 480 a point at 495 gives 15 and one at 5 gives -15, so the sign is also the
// direction to scroll.
double BeyondRange(Coord at, Coord low, Coord high) {
    if (at < low) return double(at) - double(low);
    if (at > high) return double(at) - double(high);
    return 0;
}

// Moves each edge inward by the margin, so scrolling starts shortly before the pointer leaves the
// content. In a content area smaller than two margins the size stops at zero instead of turning
// negative.
CoordRect InsetForAutoscroll(CoordRect inner) {
    inner.x += ProLayoutViewController::kAutoscrollMargin;
    inner.y += ProLayoutViewController::kAutoscrollMargin;
    inner.width = std::max<Coord>(0, inner.width - 2 * ProLayoutViewController::kAutoscrollMargin);
    inner.height = std::max<Coord>(0, inner.height - 2 * ProLayoutViewController::kAutoscrollMargin);
    return inner;
}

} // namespace

// One tick of a drag's timer; true means that this tick asked for a scroll. Ticks for a new field
// or part go to AutoscrollToolDrag, and an unknown kind is refused. The browse drag is measured
// from the track point, which is taken in the top-level view's coordinates and converted to the
// content's.
bool ProLayoutViewController::OnDragTimer(int64_t kind) {
    if (kind == LayoutView::kNewFieldTimer || kind == LayoutView::kNewPartTimer) return AutoscrollToolDrag(kind);
    if (kind != LayoutView::kBrowseDragTimer) return false;
    LayoutView* layoutView = GetLayoutView();
    ScrollView* scrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
    IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    IView* top = layoutView ? layoutView->GetTopLevelView() : nullptr;
    if (!content || !top) return false;
    const CoordPoint point = top->ConvertPointToView(GetTrackPoint(), content);
    const CoordRect inner = InsetForAutoscroll(content->GetBounds());
    const double dx = BeyondRange(point.x, inner.x, inner.Right());
    const double dy = BeyondRange(point.y, inner.y, inner.Bottom());
    if (dx == 0 && dy == 0) return false;
    // The pointer stays where it is on the window while the layout moves
    // under it: the next tick scrolls by the same distance again.
    scrollView->Scroll({dx * kAutoscrollFactor, dy * kAutoscrollFactor});
    return true;
}

// Gives the point in the content view's coordinates together with the content's bounds, so the two
// can be compared directly. On false neither output has been written.
bool ProLayoutViewController::AutoscrollArea(CoordPoint inLayoutView, CoordPoint& inContent, CoordRect& inner) const {
    LayoutView* layoutView = GetLayoutView();
    ScrollView* scrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
    IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    if (!content) return false;
    inContent = layoutView->ConvertPointToView(inLayoutView, content);
    inner = content->GetBounds();
    return true;
}

// Scrolls while a new field or part is dragged from the layout bar, then repeats the drag step so
// that its preview follows. True is returned only when the layout really moved; at the end of the
// scroll range, or with the pointer inside the margins, the answer is false.
bool ProLayoutViewController::AutoscrollToolDrag(int64_t kind) {
    // Until the pointer has come over the content from the layout bar, the
    // bar's edge does not scroll the layout.
    if (kind != mToolDragKind || !mToolDragEntered || !mToolDragStep) return false;
    LayoutView* layoutView = GetLayoutView();
    ScrollView* scrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
    CoordPoint point, at;
    CoordRect shown;
    bool inWindow = false;
    // The pointer is kept as a screen point and converted again at each tick, since its place on
    // the layout changes with every scroll.
    if (!scrollView || !ScreenToLayoutView(mToolDragScreen, point, &inWindow) || !AutoscrollArea(point, at, shown))
        return false;
    const CoordRect inner = InsetForAutoscroll(shown);
    // A new part only ever moves up and down.
    const double dx = kind == LayoutView::kNewPartTimer ? 0 : BeyondRange(at.x, inner.x, inner.Right());
    const double dy = BeyondRange(at.y, inner.y, inner.Bottom());
    if (dx == 0 && dy == 0) return false;
    // Copied before the scroll because the next AutoscrollArea call overwrites the bounds it came
    // from.
    const CoordPoint before = shown.Origin();
    scrollView->Scroll({dx * kAutoscrollFactor, dy * kAutoscrollFactor});
    if (!AutoscrollArea(point, at, shown) || shown.Origin() == before) return false;
    // The pointer held still now lies over another place of the layout.
    if (ScreenToLayoutView(mToolDragScreen, point, &inWindow)) {
        // The step gets the point as it is after the scroll. The views are then updated at once,
        // so the moved layout and the moved preview appear together.
        mToolDragStep(point, inWindow);
        mWindow.UpdateViewsNow(true);
    }
    return true;
}

namespace {

/// The first shown position along one axis that shows lo..lo+size when
/// `shownSize` is shown: the far edge first, then the near one, which wins.
double ShownStartFor(double lo, double size, double shownLo, double shownSize) {
    // With 100 to 400 shown, a span from 500 to 550 passes the far end and gives 250. A span from
    // 500 to 900 is longer than the 300 shown: the first line gives 600, the second brings it back
    // to 500, so the start of the span is what stays visible.
    if (lo + size > shownLo + shownSize) shownLo = lo + size - shownSize;
    if (lo < shownLo) shownLo = lo;
    return shownLo;
}

} // namespace

// Whether any part of a rectangle, given in the parts view's coordinates, is on screen. A partial
// overlap is enough, but one that only touches an edge does not count, as the comparisons are
// strict.
bool ProLayoutViewController::IsLayoutRectShown(const CoordRect& rect) const {
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    ScrollView* scrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
    IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    // With no views to measure against, the rectangle counts as shown.
    if (!partsView || !content) return true;
    const CoordRect shown = content->GetBounds();
    const CoordRect inContent = partsView->GetBoundingRectOfRectInTermsOfView(rect, content);
    return double(inContent.x) < double(shown.Right()) && double(inContent.Right()) > double(shown.x) &&
           double(inContent.y) < double(shown.Bottom()) && double(inContent.Bottom()) > double(shown.y);
}

// Scrolls by the smallest distance that brings the rectangle into view, each axis by itself. The
// result tells whether the scroll position changed, not whether the rectangle is visible: it is
// false when nothing had to move and also when the scroll view could not move.
bool ProLayoutViewController::ScrollLayoutRectIntoView(const CoordRect& rect) {
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    ScrollView* scrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
    IView* content = scrollView ? scrollView->GetContentView() : nullptr;
    if (!partsView || !content) return false;
    // The content view's bounds are what is shown, in the scroll position's units.
    const CoordRect shown = content->GetBounds();
    const CoordRect inContent = partsView->GetBoundingRectOfRectInTermsOfView(rect, content);
    const double dx = ShownStartFor(inContent.x, inContent.width, shown.x, shown.width) - double(shown.x);
    const double dy = ShownStartFor(inContent.y, inContent.height, shown.y, shown.height) - double(shown.y);
    if (dx == 0 && dy == 0) return false;
    const CoordPoint before = scrollView->GetCurScrollPos();
    scrollView->Scroll({dx, dy}, true);
    return !(before == scrollView->GetCurScrollPos());
}

// Called for each movement of a drag. A selecting tool redraws the marquee and selects again by
// the whole rectangle. With a drawing tool the first movement creates the object and the later
// ones resize it, so what is drawn under the pointer is a real layout object from the start.
void ProLayoutViewController::OnTrackDrag(CoordPoint start, CoordPoint current, uint64_t modifiers,
                                          uint32_t) {
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!InLayoutMode(mWindow) || !selection) return;
    // The start and the current point are rounded before anything uses them, so the points kept
    // for OnKeyModifiersChanged are whole numbers too.
    start = Rounded(start);
    current = Rounded(current);
    mPressPoint = start;
    mDragPoint = current;
    CoordRect rect = Spanned(start, current);
    if (!IsCreatingObject() && IsSelectingTool()) {
        selection->GetSelectionLayer().SetMarqueeRect(rect, modifiers);
        selection->SelectViewsInRect(rect, modifiers);
        return;
    }
    // A drag that starts below the last part, or below the open popover it began in, draws
    // nothing.
    if (start.y > DragLimit(start)) return;
    const int32_t type = GetToolObjectType(mWindow, Tool());
    if (!IsCreatingObject() && type != 0 && selection->ReloadLayout()) {
        Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
        // The number of steps is compared because the snapshot may add none. Without this check a
        // failed creation would delete the step before it, which belongs to some earlier change.
        const size_t steps = undo.GetUndoCount();
        (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoNewObject, 0, true, true);
        const bool recorded = undo.GetUndoCount() > steps;
        // Off until the creation is over, so that what it calls adds no steps beyond the one
        // pushed above.
        undo.SetEnableSnapshot(false);
        MakeDragNonEmpty(start, current);
        rect = Spanned(start, current);
        // Holding Alt leaves the object off the grid. Otherwise the left and top edges are
        // corrected, which moves the rectangle but keeps its size.
        if ((modifiers & ViewEvent::kAlt) == 0 && LayoutSnapper::IsGridSnapOn(mWindow)) {
            const CoordPoint correction = selection->GetSnapper().SnapToGrid(
                LayoutSnapper::kLeftEdge | LayoutSnapper::kTopEdge, rect, true, {});
            rect.x += correction.x;
            rect.y += correction.y;
        }
        // A creation that makes no object leaves no step to undo.
        if (!CreateNewLayoutObject(type, rect) && recorded) undo.DeleteLastCommand(true, false);
        undo.SetEnableSnapshot(true);
        return;
    }
    if (!IsCreatingObject()) return;
    // A line may be flat: a level one has no height. Any other object is kept at least one point
    // wide and tall.
    if (type != LayoutObject::kLineObject) MakeDragNonEmpty(start, current);
    ResizeNewObject(start, current);
}

// A modifier pressed or let go sends no mouse movement, so the last step of the drag is repeated
// here from the two stored points, with the new modifiers for a marquee. Equal points mean that no
// drag is under way.
void ProLayoutViewController::OnKeyModifiersChanged(const ViewEvent& event) {
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!InLayoutMode(mWindow) || !selection || (mPressPoint == mDragPoint)) return;
    if (!IsCreatingObject() && IsSelectingTool()) {
        const CoordRect rect = Spanned(mPressPoint, mDragPoint);
        selection->GetSelectionLayer().SetMarqueeRect(rect, event.modifiers);
        selection->SelectViewsInRect(rect, event.modifiers);
    } else if (IsCreatingObject()) {
        ResizeNewObject(mPressPoint, mDragPoint);
    }
}

// Ends a press in one of three ways: an object being drawn is finished, a click of the text tool
// makes a text object and finishes it, or a selecting tool ends its marquee. For other buttons
// only the stored points are reset.
void ProLayoutViewController::OnMouseUp(const ViewEvent& event) {
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!InLayoutMode(mWindow) || !selection) return;
    // Makes the two points equal again, so a modifier key pressed after the release changes
    // nothing.
    mPressPoint = mDragPoint = {};
    if (event.button != ViewEvent::kLeftButton) return;
    selection->SetExternalDrop(false);
    // No object exists yet at the release, so the text tool was clicked and not dragged. The undo
    // handling is the same as in OnTrackDrag.
    if (!IsCreatingObject() && Tool() == kTextTool && selection->ReloadLayout()) {
        Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
        const size_t steps = undo.GetUndoCount();
        (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoNewObject, 0, true, true);
        const bool recorded = undo.GetUndoCount() > steps;
        undo.SetEnableSnapshot(false);
        const Coord line = DefaultTextLineHeight(mWindow);
        // Room for one line and a little more: a line height of 17 gives a box 27 wide and 19
        // tall, with its top left corner at the click.
        const CoordRect rect{event.location.x, event.location.y, line + 10, line + 2};
        if (CreateNewLayoutObject(LayoutObject::kTextObject, rect))
            mNewObjectByClick = true;
        else if (recorded)
            undo.DeleteLastCommand(true, false);
        undo.SetEnableSnapshot(true);
    }
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // The store is asked again because the object may have gone since it was created. In that case
    // only its key and view are forgotten, and no set-up runs.
    if (IsCreatingObject() && layout && layout->GetObjectStore().Get(mNewObjectKey)) {
        FinishNewObject();
        return;
    }
    ForgetNewObject();
    if (!IsSelectingTool()) return;
    // The marquee ends first, so the format painter is applied to the selection it leaves.
    selection->EndMarquee();
    ApplyFormatPainter();
}

void ProLayoutViewController::ApplyFormatPainter() {
    if (!InLayoutMode(mWindow) || Tool() != kFormatPainterTool) return;
    if (CFormatPainter* painter = GetProgramFormatPainter()) painter->PasteOnSelection(mWindow);
}

// Refused while a modeless dialog is open, even in layout mode.
bool ProLayoutViewController::AllowsActiveTextSwitch() const {
    return InLayoutMode(mWindow) && !GetCurrentModelessDialog();
}

bool ProLayoutViewController::BeginTextEditing(LayoutObjectView& view, const CoordPoint* at) {
    return InLayoutMode(mWindow) && mTextEditor.Begin(view, at);
}

// Adds an object to the layout and builds a view for it, and remembers both until it is finished.
// The rectangle is in the layout view's coordinates. The undo step is the caller's business: it
// pushes one before the call and deletes it when null comes back.
LayoutObjectView* ProLayoutViewController::CreateNewLayoutObject(int32_t type, CoordRect rect) {
    // While an object is being drawn a second call adds none and returns the view of the first, or
    // null if that view is gone.
    if (IsCreatingObject()) return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mNewObjectView));
    SelectionViewManager* selection = GetSelectionViewManager();
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!selection || !partsView || !layout || !selection->ReloadLayout()) return nullptr;
    rect.x = std::max<double>(rect.x, 0);
    rect.y = std::max<double>(rect.y, 0);
    // The drag's rectangle is the layout view's; objects lie in the parts view.
    CoordRect bounds = layoutView->GetBoundingRectOfRectInTermsOfView(rect, partsView);
    // Rounded again because the conversion between the two views may bring fractions back.
    bounds = {std::round(double(bounds.x)), std::round(double(bounds.y)), std::round(double(bounds.width)),
              std::round(double(bounds.height))};
    LayoutObject* object = layout->AddObject(type, bounds);
    if (!object) return nullptr;
    // The container is looked for with the layout view's rectangle, not with the converted bounds,
    // as FindContainerObjectAt compares in the layout view. An object that cannot be set up is
    // taken out of the store at once.
    if (!InitNewLayoutObject(*object, FindContainerObjectAt(rect, type), type)) {
        (void)layout->GetObjectStore().Remove(object->GetKey());
        return nullptr;
    }
    mNewObjectKey = object->GetKey();
    mNewObjectByClick = false;
    // A plain builder for this one object, so the rest of the layout is not built again while the
    // drag goes on.
    LayoutViewBuilder builder(&mWindow, layoutView, mFactory.get(), mWindow.GetRenderProxyManager());
    LayoutObjectView* view = builder.CreateObjectViews(*partsView, *object, false);
    // The view is kept by its identifier and looked up at each use. A rebuild during the drag may
    // delete it, and the lookup then finds nothing where a pointer would dangle.
    mNewObjectView = view ? view->ID() : 0;
    return view;
}

// Makes an object of a default size without a drag and runs it through the same creation and
// finish as a drawn one. It refuses while another object is being drawn. The display type is used
// for fields only.
bool ProLayoutViewController::InsertNewObject(int32_t type, int32_t displayType) {
    SelectionViewManager* selection = GetSelectionViewManager();
    LayoutView* layoutView = GetLayoutView();
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!InLayoutMode(mWindow) || !selection || !partsView || !layout || IsCreatingObject() ||
        !selection->ReloadLayout())
        return false;
    // The default sizes of what Insert makes.
    constexpr double kInsertedWidth = 100, kInsertedPortalWidth = 140, kInsertedPortalHeight = 120,
                     kInsertedFieldWidth = 253, kInsertedLeft = 140, kInsertedMargin = 20;
    Quarn::CoordSize size{kInsertedWidth, double(DefaultTextLineHeight(mWindow)) + 2};
    if (type == LayoutObject::kPortalObject) size = {kInsertedPortalWidth, kInsertedPortalHeight};
    if (type == LayoutObject::kFieldObject)
        size = {kInsertedFieldWidth, double(ReadFieldPlacementMetrics(*layout).fieldHeight)};
    // A last click point of exactly (0, 0) stands for no click. The object then goes 140 from the
    // left and 20 below the top of the body: with a body starting at 100 that is (140, 120).
    // Without a body the top counts as 0.
    CoordPoint at = mWindow.GetOperations().GetLastClickPoint();
    if (at == CoordPoint{}) {
        const Quarn::LayoutPartList& parts = layout->GetPartList();
        const Quarn::LayoutPart* body = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart));
        const double top = body ? double(body->GetTop()) : 0;
        at = partsView->ConvertPointToView({kInsertedLeft, top + kInsertedMargin}, layoutView);
    }
    // Cleared before the snapshot is pushed, so the selection that FinishNewObject makes holds the
    // new object only.
    selection->ClearSelection();
    Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
    const size_t steps = undo.GetUndoCount();
    (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoNewObject, 0, true, true);
    const bool recorded = undo.GetUndoCount() > steps;
    // Switched off before the fitting below, because that may enlarge the layout and belongs to
    // the same undo step.
    undo.SetEnableSnapshot(false);
    // At the point, on the layout (which may grow to take it), its corner on the grid.
    CoordRect placed{0, 0, size.width, size.height};
    (void)FitNewObjectRect(mWindow, placed, layoutView->ConvertPointToView(at, partsView), false, true, true);
    CoordPoint corner = placed.Origin();
    // A line keeps the exact point; other objects have their corner moved to the grid.
    if (type != LayoutObject::kLineObject) {
        SnapPointToGrid(mWindow, {0, 0}, corner);
        // A corner the grid would put off the layout stays where it was.
        if (double(corner.x) < 0 || double(corner.y) < 0 ||
            double(corner.x) + double(placed.width) > kMaxLayoutExtent + 1 ||
            double(corner.y) + double(placed.height) > double(layout->GetLayoutHeight()))
            corner = placed.Origin();
    }
    // The fitting worked in the parts view, but CreateNewLayoutObject expects the layout view's
    // coordinates.
    at = partsView->ConvertPointToView(corner, layoutView);
    LayoutObjectView* view = CreateNewLayoutObject(type, {at.x, at.y, size.width, size.height});
    // Both early ends and successes must switch snapshots on again; here the step is deleted
    // first, if one was added.
    if (!view) {
        if (recorded) undo.DeleteLastCommand(true, false);
        undo.SetEnableSnapshot(true);
        return false;
    }
    if (auto* field = dynamic_cast<Quarn::FieldLayoutObject*>(layout->GetObjectStore().Get(mNewObjectKey)))
        field->SetDisplayType(Quarn::FieldLayoutObject::DisplayType(displayType));
    // Copied because FinishNewObject resets mNewObjectKey, and the key is needed afterwards to see
    // whether the object stayed.
    const Quarn::KTSerialKey<9> key = mNewObjectKey;
    undo.SetEnableSnapshot(true);
    FinishNewObject();
    // The object is missing when its set-up was cancelled, and the insertion then counts as
    // failed.
    if (!layout->GetObjectStore().Get(key)) return false;
    (void)RevealLayoutSelection(mWindow, true, true);
    return true;
}

// Finds the container that holds the top left corner of the rectangle; the rest of the rectangle
// may lie outside. Of several the smallest wins, so a portal of 200 by 100 inside a panel of 400
// by 300 is taken before the panel. Null means that the object lies on the layout itself.
const LayoutObject* ProLayoutViewController::FindContainerObjectAt(CoordRect rect, int32_t type) const {
    LayoutView* layoutView = GetLayoutView();
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layoutView || !layout) return nullptr;
    const CoordPoint corner{rect.x, rect.y};
    const LayoutObject* found = nullptr;
    double foundArea = 0;
    for (const auto& candidate : layout->GetObjectStore()) {
        if (!ContainerAccepts(candidate->GetType(), type)) continue;
        // Only a container the user sees takes the object: a tab panel
        // behind the front one has no view shown.
        LayoutObjectView* view = layoutView->FindViewForObjectKey(candidate->GetKey(), 1, false);
        if (!view || !view->IsVisibleInHierarchy() || !view->GetParent()) continue;
        const CoordRect frame = view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), layoutView);
        // The frame was converted from the view's parent to the layout view, which the corner is
        // measured in.
        if (!frame.Contains(corner)) continue;
        const double area = double(frame.width) * double(frame.height);
        // Only a smaller area replaces the one found, so of two equal containers the first in the
        // store stays.
        if (!found || area < foundArea) {
            found = candidate.get();
            foundArea = area;
        }
    }
    return found;
}

// Gives the object being drawn the bounds of the drag so far. It does nothing once the view is
// gone, and it pushes no undo step, as the one from the creation covers the whole drag.
void ProLayoutViewController::ResizeNewObject(CoordPoint start, CoordPoint current) {
    auto* view = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mNewObjectView));
    LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
    LayoutView* layoutView = GetLayoutView();
    if (!object || !layoutView || !layoutView->GetPartsView()) return;
    CoordRect rect = Spanned(start, current);
    rect.x = std::max<double>(rect.x, 0);
    rect.y = std::max<double>(rect.y, 0);
    CoordRect bounds = layoutView->GetBoundingRectOfRectInTermsOfView(rect, layoutView->GetPartsView());
    // No object is larger than the layout can be.
    double width = bounds.width, height = bounds.height;
    ClampToMaxLayoutExtent(kPointsRulerUnit, width);
    ClampToMaxLayoutExtent(kPointsRulerUnit, height);
    bounds.width = width;
    bounds.height = height;
    // The object's own bounds come first, as its children are fitted to them. The view reads its
    // frame from the object last.
    object->SetBounds(bounds);
    if (Quarn::OVLayout* layout = mWindow.GetLayout()) FitNewObjectChildren(*layout, *object);
    view->RecomputeFrame();
    view->NeedsDisplay(true);
}

// Runs the set-up of a drawn or inserted object and then either keeps it, selected and on the
// layout, or removes it with its view and undo step. Whatever the outcome, the tool may change
// back, the key and view are forgotten and snapshots are on again at the end.
void ProLayoutViewController::FinishNewObject() {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    LayoutObject* object = layout ? layout->GetObjectStore().Get(mNewObjectKey) : nullptr;
    Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
    undo.SetEnableSnapshot(false);
    bool rebuild = false;
    // Counted before the set-up, which may add objects. If a field brings a label, 12 objects
    // become 13, and the comparison below asks for a rebuild.
    const size_t objectsBefore = layout ? layout->GetObjectStore().GetCount() : 0;
    if (object && !RunNewObjectSetup(mWindow, *layout, *object)) {
        // The object whose set-up did not run is taken out with its step.
        (void)layout->GetObjectStore().Remove(mNewObjectKey);
        if (auto* view = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mNewObjectView)))
            view->RemoveFromParent();
        // Takes back the step pushed when the object was created; without this an undo step would
        // remain for an object that is no longer there.
        undo.DeleteLastCommand(true, true);
        rebuild = true;
    } else if (auto* view = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mNewObjectView))) {
        // Selected first, because KeepNewObjectOnLayout works on the selection and not on the
        // object it is given.
        view->SetSelected(true, true);
        if (object && KeepNewObjectOnLayout(*layout, *object)) view->RecomputeFrame();
        // The object was drawn over the layout; built again, it lies in its
        // container, and its panels or segments lie in it.
        // So is a field's new label. Any other object's view was made for the
        // drag's first point: built again, it shows as large as it was drawn.
        // A text keeps its view, whose caret takes the typing at once.
        rebuild = object && (!(object->GetParentKey() == LayoutObject::kNoObjectKey) ||
                             !layout->GetObjectStore().GetChildren(object->GetKey()).empty() ||
                             layout->GetObjectStore().GetCount() > objectsBefore ||
                             object->GetType() != LayoutObject::kTextObject);
        // A new text is typed at once.
        if (object && object->GetType() == LayoutObject::kTextObject)
            if (auto* text = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mNewObjectView)))
                (void)mTextEditor.Begin(*text, nullptr, true);
    }
    // A sticky tool stays for the next object, and the text tool is left alone here too. Any other
    // tool goes back to the one before.
    if (!mWindow.GetOperations().IsToolSticky() && Tool() != kTextTool)
        mWindow.SetCurrentTool(DocWindowOperations::kGoBackTool, true);
    if (rebuild)
        if (DocViewController* docViewController = mWindow.GetDocViewController())
            docViewController->SetNeedsUpdate(1);
    // Comes after the last lookup by mNewObjectView; from here on no object counts as being drawn.
    ForgetNewObject();
    undo.SetEnableSnapshot(true);
}

// Makes sure the selected new object lies on the layout and tells whether its bounds changed, in
// which case the caller has to recompute the view's frame. The object has to be selected already,
// since the calls below move and measure the selection.
bool ProLayoutViewController::KeepNewObjectOnLayout(Quarn::OVLayout& layout, const LayoutObject& object) {
    const CoordRect drawn = object.GetBounds();
    // Drawn past the layout's end, the object asks for room there; refused, it is
    // moved up onto the layout as it is, never above its top.
    if (!RevealLayoutSelection(mWindow, true, true)) {
        const CoordRect shown = GetSelectionBounds(mWindow, true, false, false);
        // The smaller of the overhang and the distance to the top. On a layout 600 tall an object
        // from 570 to 640 moves up by 40. One from 20 to 640 could need 40 as well but moves only
        // 20, which puts it at the top.
        const double up = std::min(double(shown.Bottom()) - double(layout.GetLayoutHeight()), double(shown.y));
        if (up > 0) OffsetSelection(mWindow, 0, -up);
        (void)RevealLayoutSelection(mWindow, true, false);
    }
    return !(object.GetBounds() == drawn);
}

// A view identifier of 0 stands for no view, as it does in CreateNewLayoutObject when none was
// built.
void ProLayoutViewController::ForgetNewObject() {
    mNewObjectView = 0;
    mNewObjectKey = Quarn::KTSerialKey<9>();
    mNewObjectByClick = false;
}

// The layout-mode builder ---------------------------------------------------------------

namespace {

// The grid lies in the parts view over the parts' fills and beneath every
// object: behind the objects, with only the part blocks behind it.
void AddGridBeneathObjects(PartsView& partsView, SelectionViewManager& selection) {
    GridView& grid = selection.GetGridView();
    partsView.AddChild(&grid);
    // The order matters: the grid goes to the back first and the part blocks after it, so they end
    // up behind the grid while the objects stay in front.
    partsView.SendChildViewToBack(&grid);
    // Collected before any is moved, because sending a child to the back reorders the list that is
    // being walked.
    std::vector<IView*> blocks;
    for (IView* child : partsView.GetChildren())
        if (dynamic_cast<LayoutPartBlockView*>(child)) blocks.push_back(child);
    for (IView* block : blocks)
        partsView.SendChildViewToBack(block);
    selection.UpdateGrid();
}

} // namespace

// Runs the ordinary build and then lays the views of layout mode over it. The order below is the
// stacking order: a child added later lies in front, so part lines come before the container that
// holds the front layers.
void DesignModeLayoutViewBuilder::Build() {
    LayoutViewBuilder::Build();
    LayoutView* layoutView = GetLayoutView();
    DSDocWindow* window = GetWindow();
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    SelectionViewManager* selection = controller ? controller->GetSelectionViewManager() : nullptr;
    // A layout the account may not see shows its message and nothing of layout mode.
    if (!layoutView || !window || !window->GetLayout() || !selection || IsLayoutBarred()) return;
    PartManager* parts = selection->GetPartManager();
    // The boundary lines lie over the parts, beneath the front layers.
    if (parts) parts->CreatePartLines(*layoutView);
    auto* container = new LayoutModeLayer(LayoutModeLayer::kFrontLayerContainer);
    Viewkit::AutoReleaseView(container);
    layoutView->AddChild(container);
    // The container needs its frame before AddFrontLayers runs, as each layer there takes its size
    // from the container's bounds.
    container->SetFrame(layoutView->GetBounds());
    if (PartsView* partsView = layoutView->GetPartsView()) AddGridBeneathObjects(*partsView, *selection);
    AddFrontLayers(*container, *selection);
    // Part labels and guide lines are not layers of their own; each set goes into the layer of its
    // kind. The kind is looked up among the children, some of which, such as a dialog's view, may
    // be no LayoutModeLayer.
    for (IView* child : container->GetChildren()) {
        auto* layer = dynamic_cast<LayoutModeLayer*>(child);
        if (!layer) continue;
        if (parts && layer->GetKind() == LayoutModeLayer::kStaticGuideLayer4) parts->CreatePartLabels(*layer);
        // The guide lines lie above the part views; the device outlines beneath them.
        if (layer->GetKind() == LayoutModeLayer::kStaticGuideLayer1) {
            selection->GetGuideViewManager().SetHost(layer);
            selection->GetGuideViewManager().RebuildGuideViews();
        }
    }
    AddWidthHandle(*selection);
    AddDeviceGuides();
    // The selected objects keep their selection: their views are made now.
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->IsSelected()) (void)layoutView->FindViewForObjectKey(object->GetKey(), 1, true);
    // The caret can be shown only now that the view of the text being edited has been built again.
    if (auto* layoutController = dynamic_cast<ProLayoutViewController*>(controller))
        layoutController->GetTextEditor().ShowCaret();
}

// Adds the handle that shows and changes the layout's width. It is a child of the document view
// and not of the layout view, so it can lie beyond the layout's right edge. A base width of zero
// or less gets no handle.
void DesignModeLayoutViewBuilder::AddWidthHandle(SelectionViewManager& selection) {
    LayoutView* layoutView = GetLayoutView();
    auto* window = dynamic_cast<OVDocWindow*>(GetWindow());
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    IView* documentView = layoutView ? layoutView->GetParent() : nullptr;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    PartManager* parts = selection.GetPartManager();
    if (!partsView || !documentView || !layout || !parts || layout->GetBaseWidth() <= 0) return;
    // The handle lies right of the layout view, which ends at the layout's
    // width: beside it in the document view, from the base width to the
    // farthest right a layout reaches, as tall as the layout.
    constexpr double kLayoutLimit = 32000;
    ExplicitLayoutWidthView* handle = ExplicitLayoutWidthView::Make(*window, selection);
    documentView->AddChild(handle);
    parts->AdoptWidthHandle(handle);
    // The width is the layout's own measure, so the edge is converted from the parts view. Top and
    // height are taken from the layout view's frame, which is in the document view's coordinates
    // already.
    const CoordPoint edge = partsView->ConvertPointToView({layout->GetBaseWidth(), 0}, documentView);
    const Quarn::CoordRect frame = layoutView->GetFrame();
    handle->SetFrame({edge.x, frame.y, kLayoutLimit, frame.height});
    handle->NeedsDisplay(true);
}

// Replaces the outlines of device screens, or only removes them when they are switched off. The
// host hangs in the document view, which the layout's rebuild leaves in place, so hosts of an
// earlier build have to be removed by hand.
void DesignModeLayoutViewBuilder::AddDeviceGuides() {
    LayoutView* layoutView = GetLayoutView();
    IView* documentView = layoutView ? layoutView->GetParent() : nullptr;
    if (!documentView) return;
    // The outlines of the last build go; the preference may have changed since.
    std::vector<IView*> old;
    // Gathered first and removed afterwards, since removing a child changes the list being walked.
    for (IView* child : documentView->GetChildren())
        if (dynamic_cast<DeviceGuideHost*>(child)) old.push_back(child);
    for (IView* host : old)
        host->RemoveFromParent();
    if (!AreDeviceGuidesShown()) return;
    auto* host = new DeviceGuideHost;
    Viewkit::AutoReleaseView(host);
    documentView->AddChild(host);
    // The host starts at the layout view's origin, so the outlines inside it can be placed in the
    // layout's measure.
    const CoordPoint origin = layoutView->ConvertPointToView({0, 0}, documentView);
    constexpr double kLayoutLimit = 32000;
    host->SetFrame({origin.x, origin.y, kLayoutLimit, kLayoutLimit});
    BuildDeviceGuides(*host);
}

// Fills the container from back to front. The plain layers come first, then the selection's glow,
// the selection layer with its knobs, the dynamic guide marks and last a modeless dialog's view.
// Changing the order of the calls changes what covers what.
void DesignModeLayoutViewBuilder::AddFrontLayers(IView& container, SelectionViewManager& selection) {
    // For layers made anew at each build: they are handed to the view kit's release pool, and the
    // container keeps them from then on. The selection layer must not go through here, as its
    // manager owns it.
    const auto add = [&](IView* layer) {
        Viewkit::AutoReleaseView(layer);
        container.AddChild(layer);
        layer->SetFrame(container.GetBounds());
    };
    using Layer = LayoutModeLayer;
    for (Layer::Kind kind : {Layer::kExplicitWidthLayer, Layer::kStaticGuideLayer4, Layer::kStaticGuideLayer3,
                             Layer::kPartElementLayer, Layer::kStaticGuideLayer2, Layer::kStaticGuideLayer1})
        add(new Layer(kind));
    auto* glow = new SelectionGlowLayer;
    glow->Init(&selection);
    // The manager is given the new glow layer at each build, so it no longer points to the one of
    // the build before.
    selection.SetGlowLayer(glow);
    add(glow);
    // The selection layer belongs to the manager and outlives a rebuild of the views.
    SelectionLayer& selectionLayer = selection.GetSelectionLayer();
    container.AddChild(&selectionLayer);
    selectionLayer.SetFrame(container.GetBounds());
    // The knobs are placed again after the frame is set, to match the new size.
    selectionLayer.UpdateKnobs();
    auto* marks = new DynamicGuideLayer;
    selection.SetDynamicGuideLayer(marks);
    add(marks);
    // The modeless dialog's view, when it has one that lies nowhere yet, shows
    // in front of the layout.
    if (HWND dialog = GetCurrentModelessDialog()) {
        IView* view = ModelessDialogViews::Find(dialog);
        // A view that already has a parent is left where it is, so a rebuild does not pull it out
        // of another place.
        if (view && !view->GetParent()) container.AddChild(view);
    }
}
