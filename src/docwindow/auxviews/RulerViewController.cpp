/*
 * Runs the rulers along the top and left of a document's content. It places them and the unit
 * tile, marks the extent of an object being moved, and on the horizontal ruler shows and edits the
 * margins, first-line indent and tabs of the text being typed. The markers hold no state here:
 * they are computed from the text's paragraph style, read afresh through ReadRulerStyle, and an
 * edit goes back through WriteRulerStyle. Marker positions are unzoomed units from the text area's
 * left edge, while frames and redraw strips are in view coordinates, so the zoom is divided out or
 * multiplied in between the two.
 */
#include "docwindow/auxviews/RulerViewController.h"

#include "docwindow/auxviews/CVRulerView.h"
#include "docwindow/auxviews/CVUnitTileView.h"
#include "docwindow/auxviews/UnitTileViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/OVDocWindowProxy.h"
#include "layout/window/DSActiveObjectBase.h"
#include "entry/ActiveObjectView.h"
#include "entry/TextRulerState.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/TextView.h"
#include "ui/dialogs/TablePropertiesDialog.h"
#include "viewkit/CVScrollableContent.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>

RulerViewController::RulerViewController(OVDocWindowProxy* proxy, bool horizontal)
    : AuxRulerViewController(proxy, new CVRulerView), mHorizontal(horizontal) {
    CVRulerView* ruler = GetRulerView();
    ruler->SetRulerController(this);
    ruler->InitRuler(!horizontal, 10);
    // Stays 0 without a proxy. It is an on-screen width, so GetOriginOffset divides it by the
    // scale before use.
    if (proxy) mPartLabelColumnWidth = proxy->GetWindow().GetChromeBarHeight();
}

CVRulerView* RulerViewController::GetRulerView() const {
    return static_cast<CVRulerView*>(GetAuxView());
}

void RulerViewController::SetZoom(float zoom) {
    if (CVRulerView* ruler = GetRulerView()) {
        ruler->SetZoom(zoom);
        ruler->NeedsDisplay(true);
    }
}

void RulerViewController::LayoutInRect(const Quarn::CoordRect& contentRect) {
    // Kept for UpdateLayout, which is given no rectangle and lays the ruler out in this one again.
    mLastContentRect = contentRect;
    if (!mHorizontal) {
        SetContainerFrame(contentRect, kThickness, contentRect.height);
        // Must follow SetContainerFrame, because the tile takes its position from the container's
        // frame.
        PlaceUnitTile();
        return;
    }
    Quarn::CoordRect rect = contentRect;
    // With the layout rulers on the vertical ruler takes the corner.
    if (GetProxy() && GetProxy()->AreLayoutRulersShown()) rect.SetLeft(rect.x + kThickness);
    SetContainerFrame(rect, rect.width, kThickness);
}

void RulerViewController::SetAttached(bool attached) {
    // The base goes first: PlaceUnitTile further down returns early unless IsAttached is true and
    // the container has a parent.
    AuxRulerViewController::SetAttached(attached);
    CVRulerView* ruler = GetRulerView();
    if (!ruler) return;
    // Joining and leaving the hook chain are paired with attaching and detaching, so a ruler that
    // is taken away does not stay in the chain.
    if (attached)
        ruler->PushOntoEventHookChain();
    else
        ruler->RemoveFromEventHookChain();
    // The horizontal ruler stops here; otherwise detaching it would take away the tile that
    // belongs to the vertical one.
    if (mHorizontal) return;
    // The unit tile shows in the corner while the vertical ruler does.
    if (UnitTileViewController* tile = GetUnitTileController()) {
        tile->SetTileShown(attached);
        if (attached)
            PlaceUnitTile();
        else
            tile->GetTile()->RemoveFromParent();
    }
}

UnitTileViewController* RulerViewController::GetUnitTileController() const {
    ScrollerViewController* scroller = GetProxy() ? GetProxy()->GetWindow().GetScrollerViewController() : nullptr;
    return scroller ? scroller->GetUnitTileController() : nullptr;
}

// Does nothing while the ruler is detached or its container has no parent, so it can be called
// after any layout. The tile becomes a sibling of the ruler's container rather than its child,
// which lets it use the container's frame coordinates directly.
void RulerViewController::PlaceUnitTile() {
    UnitTileViewController* controller = IsAttached() ? GetUnitTileController() : nullptr;
    IView* container = GetContainer();
    IView* host = container ? container->GetParent() : nullptr;
    if (!controller || !host) return;
    CVUnitTileView* tile = controller->GetTile();
    if (tile->GetParent() != host) {
        tile->RemoveFromParent();
        host->AddChild(tile);
    }
    // Over the corner where the vertical ruler meets the horizontal one, in front of both.
    const Quarn::CoordRect frame = container->GetFrame();
    tile->SetFrame({frame.x, frame.y, kThickness, kThickness});
    // Repeated on every placement, since a sibling added later could otherwise cover the tile.
    host->BringChildViewToFront(tile);
}

bool RulerViewController::UpdateLayout() {
    if (!IsAttached()) return false;
    LayoutInRect(mLastContentRect);
    return true;
}

void RulerViewController::Redraw() {
    if (CVAuxRulerView* view = GetAuxView()) view->NeedsDisplay(true);
}

int32_t RulerViewController::GetWindowRulerUnits() const {
    const Quarn::OVWindowModel* window = GetWindowModel();
    return window ? window->GetRulerUnits() : Quarn::OVWindowModel::kPoints;
}

// Gutter and label column have fixed on-screen widths, so each is divided by the scale to give
// layout units: a gutter of 40 at a scale of 2 adds 20. The two add up when both are shown, and a
// vertical ruler has no offset.
double RulerViewController::GetOriginOffset() const {
    if (!mHorizontal || !GetProxy()) return 0;
    const OVDocWindow& window = GetProxy()->GetWindow();
    const double scale = window.GetScaleFactor() > 0 ? window.GetScaleFactor() : 1.0;
    double offset = 0;
    if (ShouldDisplayMultiRowViewGutter(window)) offset += GetProxy()->GetGutterWidth() / scale;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode && layout &&
        layout->HasLayoutFlag(DocViewController::kPartLabelColumnFlag))
        offset += mPartLabelColumnWidth / scale;
    return offset;
}

// Invalidates just the strip that the current start and length cover, across the ruler's full
// thickness. With a start of 100, an origin offset of 20 and a zoom of 2 the strip begins at 240,
// and a length of 50 covers 100. Since it reads the fields, callers must run it before they change
// them to clear the old marks.
void RulerViewController::RedrawTrackingMarks() {
    CVRulerView* ruler = GetRulerView();
    if (!ruler || !ruler->GetParent()) return;
    const Quarn::CoordRect bounds = ruler->GetBounds();
    const double zoom = ruler->GetZoom();
    const double start = (mTrackingStart + GetOriginOffset()) * zoom;
    const double length = mTrackingLength * zoom;
    ruler->NeedsDisplayInRect(mHorizontal ? Quarn::CoordRect{start, bounds.y, length, bounds.height}
                                          : Quarn::CoordRect{bounds.x, start, bounds.width, length});
}

void RulerViewController::SetShowsTrackingMarks(bool shown) {
    if (shown == mShowsTrackingMarks) return;
    // Comes before the reset below, while the fields still say where the marks are. Hiding zeroes
    // them, so the next drag starts without an old extent.
    RedrawTrackingMarks();
    mShowsTrackingMarks = shown;
    if (!shown) mTrackingStart = mTrackingLength = 0;
}

void RulerViewController::SetTrackingMarks(double start, double length) {
    if (start == mTrackingStart && length == mTrackingLength) return;
    // One redraw for the old place and one for the new; without the first, the old marks would
    // stay on the ruler.
    RedrawTrackingMarks();
    mTrackingStart = start;
    mTrackingLength = length;
    RedrawTrackingMarks();
}

// Besides browse and find mode this accepts layout mode, where a text object edited in place
// supplies the area. The marker methods depend on this test through ReadRulerStyle, so they give
// nothing on a vertical ruler or with the rulers off.
bool RulerViewController::IsTextRuler() const {
    if (!mHorizontal || !GetProxy()) return false;
    const OVDocWindow& window = GetProxy()->GetWindow();
    const int32_t mode = window.GetUserMode();
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode &&
        mode != Quarn::DataEntryView::kLayoutMode)
        return false;
    if (!window.AreRulersShown()) return false;
    // The zero point stands for no text. A text area that starts exactly at 0 still counts,
    // because its width in y is not 0.
    return GetTextAreaOrigin() != Quarn::CoordPoint{};
}

namespace {

/// The view the edited text is laid out in: inside the active field's
/// border, or in layout mode the text object edited in place.
IView* EditedTextView(const OVDocWindowProxy* proxy) {
    if (!proxy) return nullptr;
    const OVDocWindow& window = const_cast<OVDocWindowProxy*>(proxy)->GetWindow();
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode) return window.GetLayoutTextParagraphsView();
    const DocViewController* document = window.GetDocViewController();
    const ActiveObjectView* active = document ? document->GetActiveObjectView() : nullptr;
    ActiveTextView* field = active ? active->GetTextView() : nullptr;
    // The inner editing view is preferred because its frame is that of the text itself; the field
    // serves when it has none, and the result is null when no field is active.
    return field && field->GetEditingView() ? static_cast<IView*>(field->GetEditingView())
                                            : static_cast<IView*>(field);
}

} // namespace

Quarn::CoordPoint RulerViewController::GetTextAreaOrigin() const {
    CVRulerView* ruler = GetRulerView();
    IView* text = EditedTextView(GetProxy());
    // Coordinates can be converted only between views under the same top-level view, so a ruler or
    // text that is not in a window, or is in another one, counts as no text.
    if (!ruler || !text || !text->GetParent() || text->GetTopLevelView() != ruler->GetTopLevelView() ||
        !ruler->GetTopLevelView())
        return {};
    const Quarn::CoordRect frame = text->GetParent()->GetBoundingRectOfRectInTermsOfView(text->GetFrame(), ruler);
    // The point is used as a pair with mixed units: x stays in the ruler's zoomed coordinates,
    // while the width in y has the zoom divided out. A frame 300 wide at a zoom of 1.5 gives 200.
    return {frame.x, frame.width / GetTextZoom()};
}

Quarn::CoordRect RulerViewController::GetTextAreaInView(const IView* view) const {
    IView* text = EditedTextView(GetProxy());
    if (!text || !text->GetParent() || !view) return {};
    return text->GetParent()->GetBoundingRectOfRectInTermsOfView(text->GetFrame(), view);
}

double RulerViewController::GetTextZoom() const {
    if (!GetProxy()) return 1;
    const OVDocWindow& window = GetProxy()->GetWindow();
    // The active object is left out in layout mode, so the window's scale applies there whatever
    // part the text lies in.
    const Quarn::ActiveObjectBase* editing =
        window.GetUserMode() == Quarn::DataEntryView::kLayoutMode ? nullptr : window.GetActiveObject();
    const int32_t part = editing ? editing->GetOwningViewPartType() : 0;
    if (part == Quarn::LayoutPart::kTopNavPart || part == Quarn::LayoutPart::kBottomNavPart) return 1;
    // The result must not be 0, because GetTextAreaOrigin divides by it; a scale of 0 or less
    // counts as 1.
    return window.GetScaleFactor() > 0 ? window.GetScaleFactor() : 1.0;
}

void RulerViewController::ShowUnitsMenu(Quarn::CoordPoint) {
    if (!GetProxy()) return;
    OVDocWindow& window = GetProxy()->GetWindow();
    // The items' numbers are the window's units, one above.
    const std::unique_ptr<XMenu> units = BuildRulerUnitsMenu(kUnitsMenu);
    XMenu& menu = *units;
    const int32_t current = window.GetRulerUnits();
    // Command numbers are one above the units because 0 from Track means that nothing was chosen.
    // Units outside 0 to 2 are shown as points.
    menu.CheckCommand(UINT((current >= 0 && current < 3 ? current : Quarn::OVWindowModel::kPoints) + 1), true);
    // The active window is null when none of this thread's windows is active, and the document's
    // own window then owns the menu.
    HWND owner = ::GetActiveWindow();
    if (!owner) owner = window.GetPlatformWindow();
    const UINT chosen = menu.Track(owner);
    if (chosen == 0 || int32_t(chosen) - 1 == current) return;
    window.SetRulerUnits(int32_t(chosen) - 1);
    window.UpdateRulers();
}

namespace {

// One opener shared by all rulers. While it is null, OpenTabSettings does nothing.
RulerViewController::TabSettingsOpener sTabSettingsOpener = nullptr;

/// Keeps the markers a little apart, so that none hides another.
constexpr float kMarkerGap = 2;

int ImageOfTabType(int32_t type) {
    switch (type) {
    case Quarn::ParagraphStyle::TabInfo::kCenter: return tagRulerMarker::kCenterTabImage;
    case Quarn::ParagraphStyle::TabInfo::kRight: return tagRulerMarker::kRightTabImage;
    case Quarn::ParagraphStyle::TabInfo::kDecimal: return tagRulerMarker::kDecimalTabImage;
    default: return tagRulerMarker::kLeftTabImage;
    }
}

} // namespace

void RulerViewController::SetTabSettingsOpener(TabSettingsOpener opener) {
    sTabSettingsOpener = opener;
}

// The common gate for the marker methods. It fails unless a text is being edited under this ruler,
// and callers then return an empty marker, a count of 0 or no change. The style comes from the
// window in layout mode and from the active object in the other modes.
bool RulerViewController::ReadRulerStyle(Quarn::ParagraphStyle& style) const {
    if (!IsTextRuler()) return false;
    const OVDocWindow& window = GetProxy()->GetWindow();
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode) return window.GetLayoutTextParagraphs(style);
    auto* active = dynamic_cast<DSActiveObjectBase*>(GetProxy()->GetWindow().GetActiveObject());
    return active && active->GetTypedParagraphStyle(style);
}

// Stricter than ReadRulerStyle: a text may have a readable style and so show its markers while
// refusing changes to them.
bool RulerViewController::CanEditMarkers() const {
    Quarn::ParagraphStyle style;
    if (!ReadRulerStyle(style)) return false;
    // In layout mode, a text object the layout lets change.
    if (GetProxy()->GetWindow().GetUserMode() == Quarn::DataEntryView::kLayoutMode)
        return CanEditTextRuler(GetProxy()->GetWindow());
    const auto* active = GetProxy()->GetWindow().GetActiveObject();
    return active && !active->HasFlag(Quarn::ActiveObjectBase::kEditRefusedFlag |
                                      Quarn::ActiveObjectBase::kNoTextStyleMenusFlag);
}

// Checks the right to edit itself, so the editing methods need only a successful read beforehand.
// The ruler is redrawn only when the text took the style.
void RulerViewController::WriteRulerStyle(const Quarn::ParagraphStyle& style) {
    if (!CanEditMarkers()) return;
    if (OVDocWindow& window = GetProxy()->GetWindow(); window.GetUserMode() == Quarn::DataEntryView::kLayoutMode) {
        if (window.ApplyLayoutTextParagraphs(style)) Redraw();
        return;
    }
    auto* active = dynamic_cast<DSActiveObjectBase*>(GetProxy()->GetWindow().GetActiveObject());
    if (active && active->ApplyTypedParagraphStyle(style)) Redraw();
}

int RulerViewController::GetMarkerCount(int group) const {
    Quarn::ParagraphStyle style;
    if (!ReadRulerStyle(style)) return 0;
    if (group == tagRulerMarker::kTab) return int(style.GetTabs().size());
    return group == tagRulerMarker::kParagraph ? 3 : 0;
}

// On any failure the default marker comes back, whose index of -1 makes IsValid false. Callers
// should test that rather than the position, which is then 0.
tagRulerMarker RulerViewController::GetMarker(int group, int index) const {
    tagRulerMarker marker;
    Quarn::ParagraphStyle style;
    if (!ReadRulerStyle(style)) return marker;
    using P = Quarn::ParagraphStyle;
    const double left = style.GetMeasure(P::kMeasureIndentLeft);
    const double right = style.GetMeasure(P::kMeasureIndentRight);
    const double indent = style.GetMeasure(P::kMeasureIndentFirst);
    if (group == tagRulerMarker::kTab) {
        if (index < 0 || size_t(index) >= style.GetTabs().size()) return marker;
        const P::TabInfo& tab = style.GetTabs()[size_t(index)];
        marker.kind = tagRulerMarker::kTab;
        marker.index = index;
        marker.removable = true;
        marker.placement = 2;
        marker.position = float(tab.position);
        marker.image = ImageOfTabType(tab.alignment);
        return marker;
    }
    if (group != tagRulerMarker::kParagraph || index < 0 || index > 2) return marker;
    marker.kind = tagRulerMarker::kParagraph;
    marker.index = index;
    switch (index) {
    case tagRulerMarker::kLeftMargin:
        marker.image = tagRulerMarker::kLeftMarginImage;
        marker.placement = 2;
        marker.position = float(left);
        break;
    case tagRulerMarker::kRightMargin:
        marker.image = tagRulerMarker::kRightMarginImage;
        marker.placement = 2;
        // The style stores the right indent as a distance from the right edge: in an area 400 wide
        // an indent of 50 puts the marker at 350. ApplyMarker does the reverse.
        marker.position = float(GetTextAreaWidth() - right);
        break;
    default:
        marker.image = tagRulerMarker::kFirstLineImage;
        marker.placement = 0;
        // The first-line indent is relative to the left margin and may be negative: a left margin
        // of 36 with an indent of -18 gives 18.
        marker.position = float(left + indent);
        break;
    }
    return marker;
}

// The index stays -1 because the tab is not in the list yet; isNew alone makes the marker valid.
tagRulerMarker RulerViewController::MakeNewTabMarker(float position) {
    tagRulerMarker marker;
    marker.isNew = true;
    marker.removable = true;
    marker.placement = 2;
    marker.kind = tagRulerMarker::kTab;
    marker.image = tagRulerMarker::kLeftTabImage;
    marker.position = position;
    return marker;
}

// The first-line indent is stored relative to the left margin, so moving the margin carries the
// first line along and both markers must be shown moving. With Alt the first line stays, so the
// left margin has no companion. Other markers get an invalid one.
tagRulerMarker RulerViewController::MakeCompanionMarker(const tagRulerMarker& marker, bool alt) const {
    if (marker.isNew) return MakeNewTabMarker(marker.position);
    if (marker.kind == tagRulerMarker::kParagraph && marker.index == tagRulerMarker::kLeftMargin && !alt)
        return GetMarker(tagRulerMarker::kParagraph, tagRulerMarker::kFirstLine);
    return {};
}

float RulerViewController::GetMinPosition(const tagRulerMarker& marker, bool alt) const {
    if (marker.kind != tagRulerMarker::kParagraph) return 0;
    Quarn::ParagraphStyle style;
    (void)ReadRulerStyle(style);
    using P = Quarn::ParagraphStyle;
    const float left = float(style.GetMeasure(P::kMeasureIndentLeft));
    const float indent = float(style.GetMeasure(P::kMeasureIndentFirst));
    switch (marker.index) {
    // With a hanging first line the margin must stop early, or the first line would pass the left
    // edge: an indent of -18 gives a minimum of 18. With Alt the first line does not move, so 0
    // will do.
    case tagRulerMarker::kLeftMargin: return !alt && indent < 0 ? -indent : 0;
    // Keeps clear of whichever lies further right, the first line or the left margin. For a left
    // margin of 36, an indent of 18 gives 56 and an indent of -18 gives 38.
    case tagRulerMarker::kRightMargin: return std::max(left + indent + kMarkerGap, left + kMarkerGap);
    default: return 0;
    }
}

float RulerViewController::GetMaxPosition(const tagRulerMarker& marker, bool alt) const {
    const float width = float(GetTextAreaWidth());
    if (marker.kind != tagRulerMarker::kParagraph) return width;
    Quarn::ParagraphStyle style;
    (void)ReadRulerStyle(style);
    using P = Quarn::ParagraphStyle;
    const float right = float(style.GetMeasure(P::kMeasureIndentRight));
    const float indent = float(style.GetMeasure(P::kMeasureIndentFirst));
    switch (marker.index) {
    case tagRulerMarker::kLeftMargin:
        // A positive indent puts the first line ahead of the margin, so it is what must stop short
        // of the right margin. With a width of 400, a right indent of 50 and an indent of 20 the
        // limit is 328, which leaves the first line at 348. With Alt or a negative indent the
        // margin itself may go to 348.
        return alt || indent < 0 ? width - right - kMarkerGap : width - right - indent - kMarkerGap;
    case tagRulerMarker::kRightMargin: return width;
    default: return width - right - kMarkerGap;
    }
}

void RulerViewController::InsertTabAt(float position) {
    Quarn::ParagraphStyle style;
    // A position of 0 or less makes no tab, and neither does one within 0.005 of an existing tab,
    // tested below.
    if (!ReadRulerStyle(style) || position <= 0) return;
    std::vector<Quarn::ParagraphStyle::TabInfo> tabs = style.GetTabs();
    for (const auto& tab : tabs)
        if (std::abs(tab.position - position) < 0.005) return;
    Quarn::ParagraphStyle::TabInfo tab;
    tab.position = position;
    tab.alignment = Quarn::ParagraphStyle::TabInfo::kLeft;
    tab.fill = 0;
    tab.decimal = u'.';
    // Goes in before the first tab further right, which keeps an ascending list ascending: 100
    // added to 72 and 144 gives 72, 100, 144.
    tabs.insert(std::find_if(tabs.begin(), tabs.end(), [&](const auto& each) { return each.position > position; }),
                tab);
    // Everything is disabled first and then only the tabs are set, so the style written carries
    // the new tab list and not the indents that were read.
    style.DisableAll();
    style.SetTabs(std::move(tabs));
    WriteRulerStyle(style);
}

void RulerViewController::RemoveTabMarker(const tagRulerMarker& marker) {
    Quarn::ParagraphStyle style;
    // The removable test also keeps paragraph markers out: their indexes 0 to 2 would otherwise be
    // taken for places in the tab list. A new marker has no entry to remove.
    if (!marker.IsValid() || !marker.removable || marker.isNew || !ReadRulerStyle(style)) return;
    std::vector<Quarn::ParagraphStyle::TabInfo> tabs = style.GetTabs();
    // The list has been read again since the marker was made and may have become shorter.
    if (size_t(marker.index) >= tabs.size()) return;
    tabs.erase(tabs.begin() + marker.index);
    style.DisableAll();
    style.SetTabs(std::move(tabs));
    WriteRulerStyle(style);
}

void RulerViewController::ApplyMarker(const tagRulerMarker& marker, bool alt) {
    Quarn::ParagraphStyle style;
    if (!marker.IsValid() || marker.isNew || !ReadRulerStyle(style)) return;
    using P = Quarn::ParagraphStyle;
    const double position = marker.position;
    const double left = style.GetMeasure(P::kMeasureIndentLeft);
    const double indent = style.GetMeasure(P::kMeasureIndentFirst);
    // The old values and the tabs are taken before DisableAll, since the cases below compute from
    // them.
    std::vector<P::TabInfo> tabs = style.GetTabs();
    style.DisableAll();
    if (marker.kind == tagRulerMarker::kParagraph) {
        switch (marker.index) {
        // Changing the left indent alone moves the first line with it, so Alt corrects the
        // first-line indent by the opposite amount: with left 36 and indent 18, a move to 50 gives
        // an indent of 4, and the first line stays at 54.
        case tagRulerMarker::kLeftMargin:
            // With Alt the first line keeps its place.
            if (alt) style.SetMeasure(P::kMeasureIndentFirst, indent + (left - position));
            style.SetMeasure(P::kMeasureIndentLeft, position);
            break;
        case tagRulerMarker::kRightMargin:
            // Turns the position back into a distance from the right edge, held at 0 when the
            // marker lies beyond it.
            style.SetMeasure(P::kMeasureIndentRight, std::max(0.0, GetTextAreaWidth() - position));
            break;
        default:
            style.SetMeasure(P::kMeasureIndentFirst, position - left);
            break;
        }
    } else {
        if (size_t(marker.index) >= tabs.size()) return;
        // A copy of the whole tab, so that its alignment, fill and decimal character move with it.
        P::TabInfo moved = tabs[size_t(marker.index)];
        moved.position = position;
        // The old entry must go before the tab is inserted again, or the tab would stand in both
        // places.
        tabs.erase(tabs.begin() + marker.index);
        // Dropped on another tab it takes that one's place.
        std::erase_if(tabs, [&](const P::TabInfo& each) { return std::abs(each.position - position) < 0.005; });
        // Moving may change a tab's index: with 72, 144 and 216, dragging the first to 180 gives
        // 144, 180, 216. An index kept from before the move may then name another tab.
        tabs.insert(std::find_if(tabs.begin(), tabs.end(),
                                 [&](const P::TabInfo& each) { return each.position > position; }),
                    moved);
        style.SetTabs(std::move(tabs));
    }
    WriteRulerStyle(style);
}

void RulerViewController::OpenTabSettings(const tagRulerMarker& marker) {
    // A tab still to be made is passed on as -1. The ruler is redrawn afterwards whatever the
    // opener returns.
    if (marker.kind != tagRulerMarker::kTab || !sTabSettingsOpener || !GetProxy()) return;
    (void)sTabSettingsOpener(GetProxy()->GetWindow(), marker.isNew ? -1 : marker.index);
    Redraw();
}
