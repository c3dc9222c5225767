/*
 * Shows a portal as a scrolling stack of rows over a set of related records, with the row views,
 * the grey overlay and the layout-mode summary that go with it. BuildPortalRows makes the boxes,
 * scroll bar, clip view and scroll view, and LayoutContents sizes them and fixes the row
 * rectangle. The row stack then asks its supplier for the rows in the load rectangle and binds
 * them by zero-based index. GetRowForIndex turns an index into a record through the cached related
 * set, and Synchronize brings the rows in line with the record shown. The flags mRefreshing and
 * mSynchronizing keep these steps from setting each other off.
 */
#include "layout/objects/PortalLayoutObjectView.h"

#include "basekit/RefCountedObj.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layout/objects/ObjectViewGeometry.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "platkit/XDrag.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBlockViewClipView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/scrollbars/OVScrollBar.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/ThemeDef.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextShaping.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <optional>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::PortalLayoutObject;

namespace {
// The first two colours are the look of a row whose portal gives its rows no style; the third
// frames the cell being typed into where a row draws its cells itself.
constexpr igColor kAlternateRowColor{0.93f, 0.95f, 0.98f, 1};
constexpr igColor kRowLineColor{0.82f, 0.85f, 0.9f, 1};
constexpr igColor kEnteredColor{0.24f, 0.42f, 0.62f, 1};
constexpr double kCellFontSize = 12;
constexpr Coord kCellInset = 4;
constexpr int32_t kSummaryTextGroup = 129;
/// The script trigger a press on a row starts.
constexpr int32_t kPressTrigger = 1;
constexpr int32_t kKeepAccessText = 1260, kNoteText = 1261, kPortalName = 1268, kRowName = 1269;
constexpr int32_t kThemedScrollBar = 2, kOverlayScrollBar = 3;
/// Width and height follow the block the view lies in.
constexpr uint32_t kSizeWithParent = IView::kWidthSizable | IView::kHeightSizable;

/// The portal's own switch for a row look, set in its set-up; none where the
/// portal leaves it to whether the look is styled.
std::optional<bool> OwnRowLookSwitch(const PortalLayoutObject& portal, Quarn::OVStyle::Property property) {
    // Only the portal's own values are asked, not its theme's. No value and a stored 0 differ: the
    // first lets the caller choose by value_or, the second turns the look off even where a style
    // defines it.
    const Quarn::OVStyle::Value* value =
        portal.GetOwnStyle().Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, property);
    const int32_t* on = value ? std::get_if<int32_t>(value) : nullptr;
    if (!on) return std::nullopt;
    return *on != 0;
}

/// Cuts the rows to the inside of the portal's box, corners and all. It
/// draws the scroll view it shows itself, through that cut, so its children
/// take no second pass; they still take the pointer. A portal whose box has
/// no style is cut to the view's bounds.
class PortalRowsClipView : public CSSBlockViewClipView {
public:
    PortalRowsClipView() {
        alwaysClip = true;
        // Any nonzero flag: the source drawing stands for the children.
        SetDescendentsExcludedFromRenderByUserFlags(1);
    }
    void DrawNativeClipPath(IGraphics& graphics) override {
        if (GetBlock() && GetBlock()->GetStyleBox(std::nullopt)) {
            CSSBlockViewClipView::DrawNativeClipPath(graphics);
            return;
        }
        graphics.AddRect(GetBounds());
    }
};
} // namespace

namespace {

// Every portal view, by identifier; those gone are dropped as the list is read.
std::vector<ViewID>& PortalViews() {
    // Made at the first call, so it exists before a portal registers, whatever the order in which
    // static objects are set up. Holding identifiers, not pointers, lets a portal go without
    // taking itself off the list.
    static std::vector<ViewID> portals;
    return portals;
}

} // namespace

PortalLayoutObjectView::PortalLayoutObjectView(const Quarn::KTAbstractKey& objectKey,
                                               const Quarn::KTAbstractKey& recordKey)
    : LayoutObjectView(objectKey, recordKey) {
    // Both constructors register the view, since SynchronizeShownIn reaches portals through this
    // list alone.
    PortalViews().push_back(ID());
}

PortalLayoutObjectView::PortalLayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                                               const Quarn::KTAbstractKey& recordKey, int16_t repetition)
    : LayoutObjectView(window, objectKey, recordKey, repetition) {
    PortalViews().push_back(ID());
}

// Brings the portals that show in `area` up to date when their record is not the one they last
// showed, and tells whether it did so for any. An empty area still prunes the list but binds
// nothing.
bool PortalLayoutObjectView::SynchronizeShownIn(IView& topLevel, const CoordRect& area) {
    std::vector<ViewID>& portals = PortalViews();
    portals.erase(std::remove_if(portals.begin(), portals.end(),
                                 [](ViewID id) { return IView::ViewByIDIfExists(id) == nullptr; }),
                  portals.end());
    if (area.IsEmpty()) return false;
    bool bound = false;
    // Binding rows makes views, never portals: the list is read as it stands.
    const std::vector<ViewID> ids = portals;
    for (const ViewID id : ids) {
        auto* portal = dynamic_cast<PortalLayoutObjectView*>(IView::ViewByIDIfExists(id));
        if (!portal || portal->IsInOrphanedHierarchy()) continue;
        // Comparing keys comes before the geometry, so a portal already on its record costs no
        // coordinate work. Changes within the same record are not looked for here.
        if (portal->mRecordShown && portal->GetPortalRecordKey() == portal->mShownRecord) continue;
        if (!portal->ShowsInside(topLevel, area)) continue;
        portal->Synchronize();
        bound = true;
    }
    return bound;
}

PortalLayoutObjectView::~PortalLayoutObjectView() {
    // The bar's callback finds the portal by id: a bar that outlives it scrolls nothing.
    if (mScrollBar) mScrollBar->Release();
    // These two still hold the reference they were made with. The clip, scroll and summary views
    // were released as soon as a parent took them, so they are not released here.
    for (CSSBlockView* block : {mContentsBlock, mTrackBlock})
        if (block) block->Release();
}

PortalLayoutObject* PortalLayoutObjectView::GetPortalObject() const {
    return dynamic_cast<PortalLayoutObject*>(GetLayoutObject());
}

// The rows are built on the first call that finds a place for them; later calls only refresh. If
// BuildPortalRows had to give up, mScrollView is still null, Refresh does nothing and the next
// call tries again.
bool PortalLayoutObjectView::BuildContainedObjectViews(bool, LayoutViewBuilder&) {
    // The rows make the views of the portal's objects as they come into
    // sight (in layout mode the first row alone); the portal makes none as
    // plain children.
    MarkContentObjectViewsBuilt();
    if (!mScrollView) BuildPortalRows();
    Refresh();
    return true;
}

int16_t PortalLayoutObjectView::GetLayoutRowCount() const {
    const PortalLayoutObject* portal = GetPortalObject();
    return portal ? portal->GetRowCount() : 0;
}

// Fills one row view with the views of the portal's objects. Rebind calls it only for a data row
// that holds no object views yet; from then on the same views are bound to other records.
void PortalLayoutObjectView::BuildRowObjectViews(PortalRowView& row) {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    LayoutView* layoutView = GetEnclosingLayoutView();
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    LayoutViewBuilder* builder = controller ? controller->GetOrCreateViewBuilder() : nullptr;
    if (!portal || !layout || !builder) return;
    // The views are made for the portal's parts view and row, whatever the
    // builder was making when the row scrolled into sight.
    PartsView* savedParent = builder->GetCurrentParent();
    RowContext* savedRow = builder->GetCurrentRow();
    // No path returns between here and the restoring call below; the loop only continues. An early
    // return added in between would leave the builder making views for this portal's row.
    builder->SetCurrentContext(GetPartsView(), LayoutObjectView::GetRow());
    for (const LayoutObject* child : layout->GetObjectStore().GetChildren(portal->GetKey())) {
        // A popover's view belongs to its button's view, not to the row.
        if (child->GetType() == LayoutObject::kPopoverObject) continue;
        LayoutObjectView* made = builder->CreateObjectViews(row, *child, false, false, 0, GetRenderProxyManager());
        if (!made) continue;
        made->BindToRow(false, false, made->GetPartsView(), &row);
        if (made->IsVisible()) made->LayoutIfNeeded(false);
    }
    builder->SetCurrentContext(savedParent, savedRow);
    // A portal that marks its active row in grey lays the grey over the
    // row's fields.
    if (portal->LegacyRowGrayHighlightDrawing() && !UsesCurrentRowStyle()) {
        // Brought to the front so that it shades the field views too. It is made for each row
        // filled here, whichever is active, and decides as it draws whether its row is the active
        // one.
        auto* overlay = new PortalRowOverlayView(row);
        overlay->SetFrame(row.GetBounds());
        // The grey covers the row whatever width the row takes later.
        overlay->SetAutoresizingMask(kSizeWithParent);
        row.AddChild(overlay);
        row.BringChildViewToFront(overlay);
        overlay->Release();
    }
}

// Without `force` only the base's work is done. A forced build also recounts and rebinds the rows
// and scrolls to the active one, except while printing, where the scroll place is left alone.
bool PortalLayoutObjectView::BuildContentObjectViews(bool force, LayoutViewBuilder* builder) {
    LayoutObjectView::BuildContentObjectViews(force, builder);
    if (!force) return true;
    Refresh();
    DSDocWindow* window = GetWindow();
    const bool printing = window && window->GetUserMode() == Quarn::DataEntryView::kPrintMode;
    if (!printing) RevealActiveRow();
    // What was read for the build may be stale by the next drawing.
    mRelatedSet.reset();
    if (LayoutObjectRenderProxy* proxy = GetRenderProxy()) proxy->ClearFetched();
    return true;
}

// Until the base has a frame to give, the object's own knob frame stands in, so that a portal not
// yet laid out still has an extent.
CoordRect PortalLayoutObjectView::GetCachedFrame() {
    const CoordRect cached = LayoutObjectView::GetCachedFrame();
    if (!cached.IsEmpty()) return cached;
    const PortalLayoutObject* portal = GetPortalObject();
    return portal ? portal->CalcKnobFrame() : cached;
}

// Passes the change on to the views of selected objects inside the portal. The loaded rows are
// added to the list by themselves beside the portal's children, and the walk uses a list instead
// of recursion.
void PortalLayoutObjectView::OnObjectBoundsChanged() {
    LayoutObjectView::OnObjectBoundsChanged();
    const bool layoutMode = IsLayoutModeWindow();
    std::vector<IView*> pending(GetChildren().begin(), GetChildren().end());
    for (IView* row : mRowStack.GetLoadedViews()) pending.push_back(row);
    while (!pending.empty()) {
        IView* view = pending.back();
        pending.pop_back();
        if (auto* inner = dynamic_cast<LayoutObjectView*>(view); inner && inner != this) {
            const LayoutObject* object = inner->GetLayoutObject();
            // Objects not selected, and locked ones in layout mode, are passed over, but the walk
            // still goes on into their children.
            if (object && object->IsSelected() && !(layoutMode && object->IsLocked())) inner->OnObjectBoundsChanged();
        }
        for (IView* child : view->GetChildren()) pending.push_back(child);
    }
}

// With `reread` false a row does its work only if its record or its being shown has changed; with
// true the field views are bound again even for the same record, as its values may differ.
void PortalLayoutObjectView::BindRows(bool reread) {
    for (IView* view : mRowStack.GetLoadedViews())
        if (auto* row = dynamic_cast<PortalRowView*>(view)) row->Rebind(reread);
}

void PortalLayoutObjectView::BindToRow(bool select, bool buildNow, PartsView* partsView,
                                       PortalRowView* portalRowView) {
    // The set held belongs to the record shown before. It goes before the base binds, so that
    // whatever is read during the binding starts from a new set.
    mRelatedSet.reset();
    LayoutObjectView::BindToRow(select, buildNow, partsView, portalRowView);
    if (mSummaryView) mSummaryView->Layout();
}

// May be called again: each part is made only if it is missing, while layout and stacking order
// are done anew. The order matters, as the clip view goes into the contents block and the scroll
// bar must exist before the scroll view takes it as its scroller.
void PortalLayoutObjectView::BuildPortalRows() {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal) return;
    ReadUsesCurrentRowStyle();
    BuildSubviewsIfNeeded();
    CSSBlockView* blockParent = GetInnerBlockView();
    if (!blockParent) return;
    if (!mContentsBlock) {
        mContentsBlock = MakePortalBlock(portal->Scrolls() ? Quarn::OVStyle::kContents
                                                           : Quarn::OVStyle::kUnscrollableContents);
        blockParent->AddChild(mContentsBlock);
    }
    if (portal->Scrolls() && !mTrackBlock) {
        mTrackBlock = MakePortalBlock(Quarn::OVStyle::kScrollbarTrack);
        blockParent->AddChild(mTrackBlock);
        // The kind is read once, when the bar is made; a later change of the flag does not replace
        // the bar.
        const int32_t kind =
            (portal->GetFlagByte() & PortalLayoutObject::kOverlayScrollBar) ? kOverlayScrollBar : kThemedScrollBar;
        mScrollBar = CreateScrollBar(this, GetWindow(), kind);
        if (mScrollBar) {
            // The factory hands the bar over auto-released; the view keeps it.
            Viewkit::RetainView(mScrollBar);
            mScrollBar->Init();
            mScrollBar->SetLayoutObject(portal);
            mTrackBlock->AddChild(mScrollBar);
            mScrollBar->SetFrame(mTrackBlock->GetBounds());
            mScrollBar->SetAutoresizingMask(kSizeWithParent);
            // Kept for GetBackgroundColorOverride, which gives the track the rows' colour only
            // behind a bar of default appearance.
            mTrackTakesRowColor = mScrollBar->UsesDefaultAppearance();
            const ViewID portalID = ID();
            mScrollBar->AddActionCallback([portalID](ActionControlView&, int32_t part) {
                if (auto* view = dynamic_cast<PortalLayoutObjectView*>(IView::ViewByIDIfExists(portalID)))
                    view->HandleScrollBarAction(part);
            });
        }
    }
    if (!mScrollView) {
        mScrollView = new ScrollView;
        mScrollView->SetDelegate(this);
        // The rows scroll inside a clip view cut to the portal's box, so that
        // a row shown in part shows no more than its part, and a rounded box
        // shows no row past its corners.
        mClipView = new PortalRowsClipView;
        // The scroll view is handed over as the source to draw and, further down, added as a child
        // as well: the first puts the rows on screen through the cut, the second lets the pointer
        // reach them.
        mClipView->Init(mScrollView->ID(), GetSelfBlockView(), mScrollView);
        mClipView->SetRenderFullSourceViewHierarchy(true);
        mContentsBlock->AddChild(mClipView);
        mClipView->SetAutoresizingMask(kSizeWithParent);
        mClipView->Release();
        mClipView->AddChild(mScrollView);
        mScrollView->Release();
        // The stack is emptied before it takes its supplier, so that no view from an earlier use
        // is left, and only then is its host view hung into the scroll view.
        mRowStack.UnloadAll();
        mRowStack.RemoveAllViews();
        mRowStack.SetProvider(&mRowSupplier);
        mScrollView->SetDocumentView(mRowStack.GetHostView());
        if (mScrollBar) mScrollView->SetScroller(ScrollView::kVertical, mScrollBar);
        // Makes the next Synchronize treat the record as a new one, so that a fresh scroll view
        // gets the record's stored place and its rows are bound.
        mRecordShown = false;
    }
    // Layout mode shows what the rows hold once, in the first row, and sums
    // the rest up over them.
    if (IsLayoutModeWindow() && !mSummaryView) {
        mSummaryView = new PortalLayoutModeSummaryView(*this);
        AddChild(mSummaryView);
        mSummaryView->Release();
    }
    // Done on later calls too, so that parts added since do not cover the summary.
    if (mSummaryView) BringChildViewToFront(mSummaryView);
    LayoutContents(GetBounds());
    if (mSummaryView) mSummaryView->Layout();
}

// The caller gets the block with the reference it was made with and has to release it; the
// destructor does so for both blocks. A portal without a behavior gives its blocks no event
// delegate.
CSSBlockView* PortalLayoutObjectView::MakePortalBlock(Component component) {
    auto* block = new CSSBlockView;
    IBlockViewDelegate* delegate = GetBehavior() ? GetBehavior()->GetComponentEventDelegate(component) : nullptr;
    block->Init(this, component, GetBounds(), delegate, true);
    return block;
}

// The rectangles are reckoned in the portal's coordinates and turned into those of the block
// parent. The blocks are placed first, because the scroll bar and the clip view then take their
// frames from the blocks' new bounds. A portal that does not scroll has no track block, which is
// skipped.
void PortalLayoutObjectView::LayoutBlocks() {
    CSSBlockView* blockParent = GetInnerBlockView();
    if (!blockParent || !mContentsBlock) return;
    // The boxes tile the portal: the rows' box to the left of the track.
    const auto place = [&](CSSBlockView* block, const CoordRect& rect) {
        if (!block) return;
        block->SetBlockRect(GetBoundingRectOfRectInTermsOfView(rect, blockParent));
        block->LayoutFromHost();
    };
    place(mContentsBlock, GetContentsRect());
    place(mTrackBlock, GetScrollTrackFrame());
    if (mScrollBar && mTrackBlock) mScrollBar->SetFrame(mTrackBlock->GetBounds());
    if (mClipView) mClipView->SetFrame(mContentsBlock->GetBounds());
}

// Bar parts 1 to 4 become scroller parts 0 to 3; 5 and any number outside that range mean
// scrolling to the bar's value. Nothing moves where the user may not scroll.
void PortalLayoutObjectView::HandleScrollBarAction(int32_t part) {
    if (!mScrollView || !mScrollBar || !MayUserScroll()) return;
    // The bar's parts (1 the end arrow ... 5 the thumb) as the scroll view's
    // scroller parts (0 a line on ... 4 to the bar's value).
    const int32_t scrollerPart = part >= 1 && part <= 4 ? part - 1 : ScrollView::kToValue;
    mScrollView->ScrollWithScroller(*mScrollBar, scrollerPart);
}

// In the normal state a default bar's track takes the row colour whatever its own style says. In
// another state, such as hover, it does so only while the track has no style for that state;
// everything else is the base's answer.
bool PortalLayoutObjectView::GetBackgroundColorOverride(Component component, State state, igColor& color) {
    using Quarn::OVStyle;
    if (component == OVStyle::kScrollbarTrack && mTrackTakesRowColor &&
        (state == OVStyle::kNormal || !StyleDefines(OVStyle::kScrollbarTrack, state))) {
        if (const StyleImagedBox* row = GetStyleBox(mRowRect, OVStyle::kPortalRow, state)) {
            color = row->backgroundLayers.backgroundColor;
            return true;
        }
    }
    return LayoutObjectView::GetBackgroundColorOverride(component, state, color);
}

// For the row components the tests run in order: printing says no even under a classic theme, then
// a classic theme says yes, and last the portal's style may ask for the classic look by itself.
// Other components are left to the base.
bool PortalLayoutObjectView::DrawsClassicLook(Component component) {
    using Quarn::OVStyle;
    if (component != OVStyle::kPortalRow && component != OVStyle::kAltPortalRow &&
        component != OVStyle::kActivePortalRow)
        return LayoutObjectView::DrawsClassicLook(component);
    if (const LayoutView* layoutView = GetEnclosingLayoutView(); layoutView && layoutView->IsPrinting()) return false;
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (layout && layout->IsClassicTheme()) return true;
    const Quarn::IStyle* style = GetLayoutObject() ? GetObjectStyle() : nullptr;
    const OVStyle::Value* value =
        style ? style->FindValue(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kOverrideWithClassicTheme) : nullptr;
    const int32_t* on = value ? std::get_if<int32_t>(value) : nullptr;
    return on && *on != 0;
}

// A portal out of the view tree holds no related set; GetRelatedSet makes one again when it is
// next asked.
void PortalLayoutObjectView::OnViewOrphanedFromTopLevelHierarchy() {
    LayoutObjectView::OnViewOrphanedFromTopLevelHierarchy();
    mRelatedSet.reset();
}

CVScrollableContent* PortalLayoutObjectView::CreateScrollableContent(IView* view) {
    auto* content = new CVScrollableContent;
    content->Init(view, this, true);
    return content;
}

bool PortalLayoutObjectView::CanScroll() const {
    return const_cast<PortalLayoutObjectView*>(this)->MayUserScroll();
}

// The width left of the track, never below 0: a portal 300 wide with a track of 16 has 284 for its
// rows. A portal that does not scroll gives them its whole bounds.
CoordRect PortalLayoutObjectView::GetContentsRect() {
    const PortalLayoutObject* portal = GetPortalObject();
    CoordRect bounds = GetBounds();
    if (portal && portal->Scrolls())
        bounds.width = std::max(0.0, double(bounds.width) - double(GetScrollTrackFrame().width));
    return bounds;
}

// Reads the position as it stands, without synchronizing, so Synchronize and ScrollPositionChanged
// can use it in the middle of a change. GetScrollY is the form that brings the rows up to date
// first.
Coord PortalLayoutObjectView::ScrollPosition() const {
    return mScrollView ? mScrollView->GetCurScrollPos().y : Coord(0);
}

Coord PortalLayoutObjectView::GetScrollY() {
    Synchronize();
    return ScrollPosition();
}

void PortalLayoutObjectView::NeedsDisplay(bool contentChanged) {
    LayoutObjectView::NeedsDisplay(contentChanged);
    for (IView* row : mRowStack.GetLoadedViews()) row->NeedsDisplay(contentChanged);
}

void PortalLayoutObjectView::SetFrame(const CoordRect& frame) {
    // Compared before the base takes the new frame, as afterwards both sizes would be equal. A
    // mere move needs no new layout of the contents.
    const bool resized = !(frame.Size() == GetFrame().Size());
    LayoutObjectView::SetFrame(frame);
    if (resized && mScrollView) LayoutContents(GetBounds());
    if (resized && mSummaryView) mSummaryView->Layout();
}

// Works in a fixed order: the row rectangle from the object, the boxes, the scroll view's frame,
// the row count, the document, and last the rows to load. Each step reads what the one before has
// set. The rectangle passed in is not used; the portal's own bounds count.
void PortalLayoutObjectView::LayoutContents(const CoordRect&) {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !mScrollView || !mClipView) return;
    const CoordRect old = mRowRect;
    const bool layoutMode = IsLayoutModeWindow();
    // The first row's frame holds its bottom border already: the rows tile
    // the portal's box. A portal of no rows shows none in layout mode.
    const CoordRect first = portal->CalcPortalFrame(1);
    // The height is rounded so that rows lie on whole points: a first row 20.4 high gives 20, and
    // row 3 starts at 60 instead of 61.2.
    mRowRect = layoutMode && portal->GetRawRowCount() < 1 ? CoordRect{}
                                                      : CoordRect{0, 0, first.width, Coord(std::round(double(first.height)))};
    const CoordRect contents = GetContentsRect();
    const double heightBefore = double(mScrollView->GetFrame().height);
    LayoutBlocks();
    mScrollView->SetFrame({0, 0, contents.width, contents.height});
    mRowRect.width = std::min(double(mRowRect.width), double(contents.width));
    // Counting may read related records, so it is done only when the height shown has changed or
    // no count has been made yet, which a negative mRows says.
    if (double(contents.height) != heightBefore || mRows < 0) CountRows();
    UpdateDocumentBounds();
    const double docWidth = double(mRowStack.GetDocumentBounds().width);
    // Widens the rows to the document. A first row 250 wide in contents of 284 stays 250 above,
    // the document becomes 284, and so does the row.
    if (docWidth > double(mRowRect.width)) mRowRect.width = docWidth;
    if (!(old == mRowRect)) {
        // At the same height the rows keep their places and only take the new width. Another
        // height moves the rows after the first, so the loaded ones are let go and UpdateLoadRect
        // below brings them in again.
        if (old.height == mRowRect.height) {
            mRowStack.SetRowWidth(mRowRect.width);
        } else {
            // The views of the rows let go are no longer the objects' views
            // that layout mode selects and edits.
            if (layoutMode) ForgetRowObjectViews();
            mRowStack.UnloadAll();
        }
        mRowStack.RemoveAllViews();
    }
    UpdateLoadRect();
}

// Must run while the rows are still loaded, as it finds the object views by walking down from
// them; once the stack has unloaded them they can no longer be reached this way.
void PortalLayoutObjectView::ForgetRowObjectViews() {
    LayoutView* layoutView = GetEnclosingLayoutView();
    if (!layoutView || !mScrollView) return;
    std::vector<IView*> pending(mScrollView->GetChildren().begin(), mScrollView->GetChildren().end());
    for (IView* row : mRowStack.GetLoadedViews()) pending.push_back(row);
    while (!pending.empty()) {
        IView* view = pending.back();
        pending.pop_back();
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view)) layoutView->ForgetObjectView(objectView);
        for (IView* child : view->GetChildren()) pending.push_back(child);
    }
}

// Sets two counts: mDataRows for related records from the portal's initial row on, and mRows,
// which adds one for the row that creates a record. With 12 records and initial row 3 there are 12
// - 3 + 1 = 10 data rows, and 11 rows if records can be created. Without a set both are 0.
void PortalLayoutObjectView::CountRows() {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !window) return;
    // A find request, and layout mode's look at the portal, fill one row.
    if (window->GetUserMode() == Quarn::DataEntryView::kFindMode || IsLayoutModeWindow()) {
        mDataRows = mRows = 1;
        return;
    }
    const Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!set) {
        mDataRows = mRows = 0;
        return;
    }
    mDataRows = std::max<int64_t>(0, int64_t(set->GetRecordCount()) - portal->GetInitialRow() + 1);
    mRows = mDataRows + (set->CanCreateRelated() ? 1 : 0);
}

// The document is at least as big as the contents: 3 rows of 20 in contents 100 high make it 100,
// not 60. A count not made yet is taken as 0.
void PortalLayoutObjectView::UpdateDocumentBounds() {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !mScrollView) return;
    const CoordRect contents = GetContentsRect();
    const double rows = double(std::max<int64_t>(mRows, 0));
    const double height = std::max(double(mRowRect.height) * rows, double(contents.height));
    const CoordRect document{0, 0, std::max(double(mRowRect.width), double(contents.width)), height};
    // Both the stack and the scroll view must agree before the work is skipped, since the two are
    // set separately.
    if (document == mRowStack.GetDocumentBounds() && document == mScrollView->GetDocumentBounds()) return;
    mScrollView->SetDocumentBounds(document);
    mRowStack.SetDocumentBounds(document);
}

// The stack loads rows for this rectangle only, so it has to be called after each change of the
// scroll place or the document; the row views follow from it.
void PortalLayoutObjectView::UpdateLoadRect() {
    if (!mScrollView) return;
    mRowStack.SetLoadRect(mScrollView->GetVisibleDocumentRect());
}

void PortalLayoutObjectView::Refresh() {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !mScrollView) return;
    // While the flag is set, ScrollPositionChanged neither enters the portal nor stores a scroll
    // place, as a scroll that comes from resizing the document is not the user's. The former value
    // is put back, so a refresh inside another does not clear the flag early.
    const bool wasRefreshing = std::exchange(mRefreshing, true);
    CountRows();
    UpdateDocumentBounds();
    UpdateLoadRect();
    BindRows(true);
    mRefreshing = wasRefreshing;
}

// Called before the scroll place or the rows are read. It does nothing while a refresh or another
// run is under way, which matters because the methods it leads to may ask for the first row and so
// come back here.
void PortalLayoutObjectView::Synchronize() {
    if (mSynchronizing || mRefreshing || !mScrollView || IsLayoutModeWindow()) return;
    PortalLayoutObject* portal = GetPortalObject();
    if (!portal) return;
    mSynchronizing = true;
    const Quarn::KTSerialKey<9> record = GetPortalRecordKey();
    if (!mRecordShown || !(record == mShownRecord)) {
        // Another record: its rows, at the place it was left scrolled.
        mRecordShown = true;
        // The record is noted before the rows are bound, so that a look at it from within the work
        // already finds the new one.
        mShownRecord = record;
        const bool wasRefreshing = std::exchange(mRefreshing, true);
        CountRows();
        UpdateDocumentBounds();
        PortalLayoutObject::ScrollSettings settings;
        const bool stored = portal->Scrolls() && portal->GetScrollSettings(record, settings);
        // The document has its new height by now, so the stored place is set against this record's
        // rows and not the former record's.
        mScrollView->ScrollTo({0, stored ? settings.position : Coord(0)});
        // Starts the direction test afresh: the next scroll is judged from this place, not from
        // where the former record stood.
        mLastScrollY = ScrollPosition();
        UpdateLoadRect();
        BindRows(true);
        mRefreshing = wasRefreshing;
    } else {
        // The same record: only the number of rows is checked. Changed values need nothing here,
        // as each row checks its record when it is drawn.
        const int64_t rows = mRows;
        CountRows();
        if (rows != mRows) {
            // Related records came or went: the document follows.
            const bool wasRefreshing = std::exchange(mRefreshing, true);
            UpdateDocumentBounds();
            UpdateLoadRect();
            mRefreshing = wasRefreshing;
        }
    }
    mSynchronizing = false;
}

// The index of the row at the top edge, even if it shows only in part: scrolled by 50 with rows of
// 20 it is 2. Rows without height give 0, which avoids the division.
int64_t PortalLayoutObjectView::GetFirstRowIndex() {
    Synchronize();
    const double height = double(mRowRect.height);
    return height > 0 ? int64_t(std::trunc(double(ScrollPosition()) / height)) : 0;
}

int64_t PortalLayoutObjectView::GetSlotCount() {
    Synchronize();
    return int64_t(mRowStack.GetLoadedRows().size());
}

// Finds a row among the loaded views only; one scrolled out of the load rectangle gives null
// though its record exists.
PortalRowView* PortalLayoutObjectView::FindLoadedRowView(int64_t index) {
    for (IView* view : mRowStack.GetLoadedViews())
        if (auto* row = dynamic_cast<PortalRowView*>(view); row && row->GetRowIndex() == index) return row;
    return nullptr;
}

// A slot counts from the first row in sight, an index from the portal's first row: with two rows
// scrolled off, slot 1 is index 3.
PortalRowView* PortalLayoutObjectView::GetRowView(int64_t slot) {
    if (slot < 0) return nullptr;
    return FindLoadedRowView(GetFirstRowIndex() + slot);
}

void PortalLayoutObjectView::OnRecordDataChanged() {
    // Related records may have come or gone: the set is checked as it is drawn.
    Synchronize();
    // Bound again even where the keys are the same, since the fields of an unchanged record may
    // hold new values.
    BindRows(true);
    for (IView* row : mRowStack.GetLoadedViews()) row->NeedsDisplay(true);
    NeedsDisplay(true);
}

void PortalLayoutObjectView::HandleViewMessage(uint64_t message) {
    using Manager = LayoutObjectRenderProxyManager;
    LayoutObjectView::HandleViewMessage(message);
    switch (message) {
    case Manager::kRecordDataChangedMessage:
    case Manager::kContentsChangedMessage:
        // The set goes before the rows are read, so that the count and the cells come from one
        // made after the change.
        mRelatedSet.reset();
        OnRecordDataChanged();
        break;
    case Manager::kAppearanceDirtyMessage:
        ReadUsesCurrentRowStyle();
        break;
    case Manager::kPortalFollowUpMessage:
        // Recounts and loads the rows first, so that the binding that follows also reaches rows
        // that have just come in.
        Refresh();
        OnRecordDataChanged();
        break;
    case Manager::kNewFrameMessage:
        // Each record keeps its own scroll place: the record's, or the top
        // for a record without one.
        mRecordShown = false;
        Synchronize();
        OnRecordDataChanged();
        break;
    case Manager::kPortalScrollResetMessage: {
        // A record left without a place of its own starts at the top.
        const PortalLayoutObject* portal = GetPortalObject();
        if (portal && mScrollView && !portal->HasScrollSettingsForRow(GetPortalRecordKey()))
            mScrollView->ScrollTo({0, 0});
        break;
    }
    case Manager::kPortalRevealMessage:
        RevealActiveRow();
        break;
    default:
        break;
    }
}

// Gives the zero-based index of the row with the entry, or a negative number if this portal has
// none. With 12 records and initial row 3, an entry in the 5th record gives 2, and one in the add
// row gives 13 - 3 = 10, the index just past the 10 data rows. A record before the initial row
// also comes out negative, so callers test for less than 0, not for -1.
int64_t PortalLayoutObjectView::GetActiveRowIndex() {
    DSDocWindow* window = GetWindow();
    const PortalLayoutObject* portal = GetPortalObject();
    const Quarn::ActiveObjectBase* active = window ? window->Quarn::OVWindowModel::GetActiveObject() : nullptr;
    if (!portal || !active || !active->IsActive() || !(active->GetPortalObjKey() == portal->GetKey()) ||
        IsLayoutModeWindow())
        return -1;
    if (window->GetUserMode() == Quarn::DataEntryView::kFindMode) return 0;
    Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!set) return -1;
    // An entry without a record is the add row's, past the related records.
    const uint64_t found = active->GetPortalRow().GetValue() == 0 ? set->GetRecordCount() + 1
                                                                  : set->GetRowSet()->FindRow(active->GetPortalRow());
    // FindRow counts from 1, so 0 says the entry's record is not in this set.
    if (found == 0) return -1;
    return int64_t(found) - portal->GetInitialRow();
}

bool PortalLayoutObjectView::RevealActiveRow() {
    DSDocWindow* window = GetWindow();
    const PortalLayoutObject* portal = GetPortalObject();
    IView* document = mRowStack.GetHostView();
    if (!portal || !window || !mScrollView || !document ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return false;
    const int64_t index = GetActiveRowIndex();
    if (index < 0) return false;
    // An active row past the last count, such as one just added, needs a longer document before a
    // scroll can reach it.
    if (index >= mRows) Refresh();
    Synchronize();
    // The least scroll of the portal that shows the whole of the active row,
    // then of each scroll view further out by what shows of it there. A
    // portal that does not scroll keeps its rows where they are: only the
    // window moves, to the row's part of the portal.
    if (portal->Scrolls())
        document->ScrollRectToVisible(GetActiveRowRect(), false);
    else
        ScrollRectToVisible(GetBounds(), false);
    return true;
}

// In the document's coordinates and without the bottom border: index 3 with rows of 20 and a
// border of 1 gives y 60 and height 19. With no active row it is the first row's rectangle, border
// included.
CoordRect PortalLayoutObjectView::GetActiveRowRect() {
    CoordRect row = mRowRect;
    const PortalLayoutObject* portal = GetPortalObject();
    const int64_t index = GetActiveRowIndex();
    if (!portal || index < 0) return row;
    row.y = Coord(double(index) * double(mRowRect.height));
    const double border = double(portal->CalcRowBorderHeight());
    if (border < double(row.height)) row.height = Coord(double(row.height) - border);
    return row;
}

void PortalLayoutObjectView::AdjustScrollRectOfDescendent(CoordRect& rect, const CoordRect& visibleRect,
                                                          IView* view) {
    IView* document = mRowStack.GetHostView();
    // Only a request for the portal itself is narrowed to the active row; one for a view inside it
    // names its own rectangle already.
    if (view == this && document && document->IsDescendantOf(this)) {
        // Where the active row shows in the portal now; a row scrolled out of
        // the portal leaves the rectangle whole.
        const CoordRect row = document->GetBoundingRectOfRectInTermsOfView(GetActiveRowRect(), this);
        const CoordRect part = rect.Intersection(row);
        if (!part.IsEmpty()) rect = part;
    }
    LayoutObjectView::AdjustScrollRectOfDescendent(rect, visibleRect, view);
}

bool PortalLayoutObjectView::OnGesture(const ViewEvent& event) {
    // The platform's vertical pan; its translation is the finger's move
    // since the last step, and the rows follow the finger.
    constexpr int32_t kVerticalPan = 5;
    if (event.kind == ViewEvent::Kind::Gesture && event.gestureKind == kVerticalPan && mScrollView &&
        MayUserScroll()) {
        const Quarn::CoordPoint at = mScrollView->GetCurScrollPos();
        // The translation is taken off the position: a finger moving up by 30 has y = -30, and the
        // position grows by 30.
        mScrollView->ScrollTo({at.x - event.translation.x, at.y - event.translation.y});
        return true;
    }
    return LayoutObjectView::OnGesture(event);
}

Quarn::KTSerialKey<9> PortalLayoutObjectView::GetPortalRecordKey() const {
    // A portal in a list's row shows that row's record; one in no row the
    // window's record.
    const Quarn::KTSerialKey<9>& own = GetRecordKey();
    // A key of 0 stands for no record, here and in the row and entry keys below.
    if (own.GetValue() != 0) return own;
    DSDocWindow* window = GetWindow();
    const Quarn::DBRecordCursor* cursor = window ? window->GetCursor() : nullptr;
    return cursor ? cursor->GetRowKey() : Quarn::KTSerialKey<9>();
}

// The gate for scrolling by wheel, gesture and bar. Scrolling by code, as in ScrollToY or
// Synchronize, does not pass through it.
bool PortalLayoutObjectView::MayUserScroll() {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !portal->Scrolls() || IsLayoutModeWindow() || !window ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return false;
    // An entered object that scrolls itself keeps the scroll; only the
    // portal of the record the window is on scrolls.
    const Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
    if (active && active->ClaimsScroll()) return false;
    return !GetBehavior() || GetBehavior()->IsInCurrentRecordRow();
}

// The pointer is borrowed from mRelatedSet: it holds until the set is dropped or set up again,
// which a later call here can do, so it should be fetched anew and not kept. Find mode, layout
// mode, a missing record and an error all give null and drop the set held.
Quarn::DBRelatedSet* PortalLayoutObjectView::GetRelatedSet() {
    DSDocWindow* window = GetWindow();
    const PortalLayoutObject* portal = GetPortalObject();
    if (!window || !portal || window->GetUserMode() == Quarn::DataEntryView::kFindMode || IsLayoutModeWindow()) {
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

// The sign carries the direction of the last scroll: a portal of 8 rows gives 8 going down and -8
// going up.
int32_t PortalLayoutObjectView::GetRowHint() const {
    const PortalLayoutObject* portal = GetPortalObject();
    const int32_t rows = portal ? portal->GetRowCount() : 0;
    return mScrollingDown ? rows : -rows;
}


int64_t PortalLayoutObjectView::RowLimit() {
    Synchronize();
    return mRowSupplier.GetRowLimit();
}

// Counted from 1 among the related records, unlike the index: initial row 3 with two rows scrolled
// off gives 5.
int64_t PortalLayoutObjectView::GetFirstVisibleRow() {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal) return 1;
    return portal->GetInitialRow() + GetFirstRowIndex();
}

void PortalLayoutObjectView::ScrollToY(Coord y) {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !portal->Scrolls() || !mScrollView) return;
    // Done before the scroll: a record change still waiting would otherwise put that record's own
    // place over `y` later.
    Synchronize();
    mScrollView->ScrollTo({0, y});
}

// Lands on the top of a row: from 50 with rows of 20, one row on goes from index 2 to 3, which is
// 60. Going up past the first row stops at 0.
void PortalLayoutObjectView::ScrollByRows(int64_t rows) {
    if (rows == 0) return;
    const int64_t first = GetFirstRowIndex() + rows;
    ScrollToY(Coord(double(mRowRect.height) * double(std::max<int64_t>(first, 0))));
}

void PortalLayoutObjectView::ScrollPositionChanged() {
    PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !mScrollView) return;
    const Coord y = ScrollPosition();
    // A scroll by the user with nothing entered goes to the portal.
    if (window && !mRefreshing && !IsLayoutModeWindow() &&
        window->GetUserMode() == Quarn::DataEntryView::kBrowseMode) {
        // Only with nothing entered is the portal itself entered; an entry going on elsewhere is
        // not left because of a scroll.
        const Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
        if (!active || !active->IsActive())
            (void)window->Quarn::DataEntryView::GotoObject(portal->GetKey(), 1, Quarn::KTSerialKey<9>(), nullptr,
                                                           nullptr, Quarn::OVStyle::kNormal.value);
    }
    // An unchanged place keeps the last direction, so that a call without movement does not turn
    // the read-ahead round.
    if (double(y) != double(mLastScrollY)) mScrollingDown = double(y) > double(mLastScrollY);
    mLastScrollY = y;
    // The rows that left give their views to the rows that came.
    UpdateLoadRect();
    // The place is kept for the record shown, while it is the window's
    // record and the portal is not printed.
    const bool printing = window && window->GetUserMode() == Quarn::DataEntryView::kPrintMode;
    // Scrolls made under mRefreshing, such as going back to a record's stored place, are not
    // stored again.
    const bool current = !GetBehavior() || GetBehavior()->IsInCurrentRecordRow();
    if (!mRefreshing && current && !printing)
        portal->RememberScrollPosition(y, mRowRect.height, GetPortalRecordKey());
    NeedsDisplay(true);
}

// Tells rows with something in them, the add row included, from those that show only a background.
// Outside find and layout mode it relies on mRows, so the rows must have been counted first.
bool PortalLayoutObjectView::IsDataRow(int64_t index) {
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    if (!portal || !window || index < 0) return false;
    const auto mode = window->GetUserMode();
    if (mode == Quarn::DataEntryView::kFindMode || IsLayoutModeWindow()) return index == 0;
    if (index >= mRows) return false;
    // A portal that does not scroll may keep the rows past its raw count empty.
    return !(portal->KeepsRowsBeyondRawEmpty() && index + 1 > portal->GetRawRowCount());
}

PortalLayoutObjectView::Row PortalLayoutObjectView::GetRow(int64_t slot) {
    if (slot < 0) return {};
    return GetRowForIndex(GetFirstRowIndex() + slot);
}

// The one place where an index becomes a record. A row with relatedIndex 0 and addRow false is an
// empty one, and that is also the answer when something needed is missing. The result is a copy
// made at each call, so it shows the data as of that call.
PortalLayoutObjectView::Row PortalLayoutObjectView::GetRowForIndex(int64_t rowIndex) {
    Row row;
    const PortalLayoutObject* portal = GetPortalObject();
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!portal || !layout || rowIndex < 0) return row;
    // From here on the number counts from 1 within the set: initial row 3 and rowIndex 2 mean the
    // 5th related record.
    const int64_t index = portal->GetInitialRow() + rowIndex;
    row.alternate = PortalRowGeometry::IsAlternateRow(portal->GetInitialRow(), rowIndex);
    if (window->GetUserMode() == Quarn::DataEntryView::kFindMode || IsLayoutModeWindow()) {
        // A find request fills the first row only; so does layout mode's
        // look at the portal's objects, which reads no record.
        if (rowIndex == 0) row.relatedIndex = 1;
        // The request's row holds a cell for each of the portal's fields, so
        // that a click enters the one under it to type a criterion.
        if (rowIndex == 0 && window->GetUserMode() == Quarn::DataEntryView::kFindMode) {
            const CoordRect portalBounds = portal->GetBounds();
            for (const LayoutObject* child : layout->GetObjectStore().GetChildren(portal->GetKey())) {
                if (child->GetType() != LayoutObject::kFieldObject ||
                    !(child->GetFieldSpec().GetTableAliasKey() == portal->GetTableAliasKey()))
                    continue;
                const CoordRect bounds = child->GetBounds();
                row.cells.push_back({{bounds.x - portalBounds.x, bounds.y - portalBounds.y, bounds.width,
                                      bounds.height},
                                     {},
                                     child->GetKey()});
            }
        }
        return row;
    }
    Quarn::DBRelatedSet* set = GetRelatedSet();
    if (!set) return row;
    const int64_t count = int64_t(set->GetRecordCount());
    // Just past the records comes the row that creates one: with 12 records it is number 13, if
    // creating is allowed. Number 14 and up are empty.
    if (index > count) {
        row.addRow = index == count + 1 && set->CanCreateRelated();
        if (row.addRow) AddRowCells(row);
        return row;
    }
    if (portal->KeepsRowsBeyondRawEmpty() && rowIndex >= portal->GetRawRowCount()) return row;
    const Quarn::RefCountedObjPtr<Quarn::DBCursor> cursor = set->MakeCursor(uint64_t(index), GetRowHint());
    if (!cursor || !cursor->IsValid()) return row;
    row.relatedIndex = index;
    row.recordKey = cursor->GetRowKey();
    const CoordRect portalBounds = portal->GetBounds();
    // Gathered apart and moved into the row only at the end, so that a read that fails halfway
    // leaves no cells behind.
    std::vector<Cell> cells;
    for (const LayoutObject* child : layout->GetObjectStore().GetChildren(portal->GetKey())) {
        if (child->GetType() != LayoutObject::kFieldObject) continue;
        const Quarn::DBFieldSpec& field = child->GetFieldSpec();
        // Fields of another table alias get no cell, as the cursor stands on a record of the
        // related one.
        if (!(field.GetTableAliasKey() == set->GetRelatedAliasKey())) continue;
        Quarn::DBData data;
        // A record deleted meanwhile reads nothing: the row shows empty,
        // never another record's values.
        if (window->GetFileUser().GetFieldData(field, *cursor, data).IsError()) {
            row.relatedIndex = 0;
            row.recordKey = Quarn::KTSerialKey<9>();
            return row;
        }
        // The row being edited shows what its edit holds for the field.
        if (const Quarn::ActiveObjectBase* active = window->GetActiveObject())
            if (const Quarn::DBData* held = active->FindHeldField(*cursor, field)) data = *held;
        const CoordRect bounds = child->GetBounds();
        cells.push_back({{bounds.x - portalBounds.x, bounds.y - portalBounds.y, bounds.width, bounds.height},
                         data.GetAsText(), child->GetKey()});
    }
    row.cells = std::move(cells);
    // Comes last, so that the text being typed replaces the stored text of its cell.
    ShowEntry(row);
    return row;
}

// At least as many rows as the layout gives the portal: when GetRows is 3 and the layout has 8,
// the stack gets 8, and the 5 extra ones show only their background.
int64_t PortalRowScrollableViewStackProvider::GetRowLimit() const {
    return std::max<int64_t>(mPortal.GetRows(), mPortal.GetLayoutRowCount());
}

void PortalRowScrollableViewStackProvider::FillEntry(StackedRowEntry& entry, int64_t index) const {
    entry.instanceInfo = std::make_shared<PortalRowViewInstanceInfo>(index);
    // The key carries nothing of the row, so a view made for one row can be given to another. Rows
    // without height also get no width.
    entry.typeKey = std::make_shared<PortalRowViewTypeKey>();
    entry.size = {mPortal.GetRowHeight() > 0 ? mPortal.GetContentsRect().width : Coord(0), mPortal.GetRowHeight()};
    entry.offset = 0;
}

bool PortalRowScrollableViewStackProvider::GetRowAtPosition(StackedRowEntry& entry, Coord position) {
    const double height = double(mPortal.GetRowHeight());
    if (height <= 0) return false;
    const int64_t index = int64_t(std::trunc(double(position) / height));
    if (index < 0 || index >= GetRowLimit()) return false;
    FillEntry(entry, index);
    // The row's top lies the part of a row above the position, on a device pixel.
    const double scale = mPortal.GetBackingScaleFactor() > 0 ? mPortal.GetBackingScaleFactor() : 1.0;
    // Position 50 with rows of 20 gives index 2 and offset -10. At scale 2, position 50.3 gives
    // -20.6 device pixels, rounded to -21, so -10.5.
    entry.offset = Coord(std::round(-std::fmod(double(position), height) * scale) / scale);
    return true;
}

bool PortalRowScrollableViewStackProvider::GetNextRow(StackedRowEntry& entry,
                                                      const IStackedScrollableViewInstanceInfo& current) {
    // The cast is unchecked and rests on the stack giving back the instance info that FillEntry
    // made.
    const int64_t index = static_cast<const PortalRowViewInstanceInfo&>(current).rowIndex + 1;
    if (index < 0 || index >= GetRowLimit()) return false;
    FillEntry(entry, index);
    return true;
}

bool PortalRowScrollableViewStackProvider::GetPreviousRow(StackedRowEntry& entry,
                                                          const IStackedScrollableViewInstanceInfo& current) {
    const int64_t index = static_cast<const PortalRowViewInstanceInfo&>(current).rowIndex - 1;
    if (index < 0 || index >= GetRowLimit()) return false;
    FillEntry(entry, index);
    return true;
}

IView* PortalRowScrollableViewStackProvider::CreateRowView(const IStackedScrollableViewTypeKey&) {
    auto* row = new PortalRowView(&mPortal);
    // Handed out auto-released, so whoever takes the row has to retain it to keep it.
    Viewkit::AutoReleaseView(row);
    return row;
}

void PortalRowScrollableViewStackProvider::BindRowView(IView& view, const IStackedScrollableViewTypeKey&,
                                                       const IStackedScrollableViewInstanceInfo& instance, bool) {
    if (auto* row = dynamic_cast<PortalRowView*>(&view))
        row->BindToRowIndex(static_cast<const PortalRowViewInstanceInfo&>(instance).rowIndex);
}

// The view of the active row is not lent to another row, so the one an entry is going on in does
// not change its record meanwhile.
bool PortalRowScrollableViewStackProvider::CanReuseRowView(const IStackedScrollableViewInstanceInfo& instance) {
    return static_cast<const PortalRowViewInstanceInfo&>(instance).rowIndex != mPortal.GetActiveRowIndex();
}

// The add row has no record to read, so its cells carry no text. They are still listed, so that
// the text typed for a new record can be put into them.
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

// Matches the entry to the row by record key. A key of 0 is refused for an ordinary row, as the
// add row's entry also has 0 and its text would otherwise turn up in empty rows.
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

// Sums up in one number which object and row are entered and how far the typing has come, so that
// a later look can tell whether anything changed. 0 means nothing is entered in this portal.
uint64_t PortalLayoutObjectView::EntrySignature() const {
    DSDocWindow* window = GetWindow();
    const Quarn::ActiveObjectBase* active = window ? window->Quarn::OVWindowModel::GetActiveObject() : nullptr;
    const PortalLayoutObject* portal = GetPortalObject();
    if (!active || !active->IsActive() || !portal || !(active->GetPortalObjKey() == portal->GetKey())) return 0;
    uint64_t signature = 1469598103934665603ull;
    for (const uint64_t part : {active->GetObjKey().GetValue(), active->GetPortalRow().GetValue(),
                                active->GetTextSequence()})
        signature = (signature ^ part) * 1099511628211ull;
    // Setting the lowest bit keeps a real entry from ever coming out as 0.
    return signature | 1;
}

// Compares with the entry as of the last drawing. mDrawnEntry is set only by DrawView, so this
// goes on asking for a redraw until one has happened.
void PortalLayoutObjectView::RedisplayIfEntryChanged() {
    if (EntrySignature() == mDrawnEntry) return;
    for (IView* row : mRowStack.GetLoadedViews()) row->NeedsDisplay(true);
    NeedsDisplay(true);
}

// With rows of 20 scrolled by 50, a point at y 45 lies at 95 in the document, so in index 4, which
// is slot 2 as the first row is index 2. A point outside the contents or past the last row gives
// -1.
int64_t PortalLayoutObjectView::SlotAt(Quarn::CoordPoint point) {
    const CoordRect contents = GetContentsRect();
    const double height = double(mRowRect.height);
    if (height <= 0 || !contents.Contains(point)) return -1;
    const double y = double(point.y) - double(contents.y) + double(ScrollPosition());
    const int64_t index = int64_t(std::trunc(y / height));
    if (index >= mRowSupplier.GetRowLimit()) return -1;
    return index - GetFirstRowIndex();
}

// The reverse of SlotAt: in its example slot 2 is index 4 and starts at 80 - 50 = 30. The top of
// slot 0 is negative when that row is partly scrolled off.
Coord PortalLayoutObjectView::GetSlotTop(int64_t slot) {
    const int64_t index = GetFirstRowIndex() + slot;
    return Coord(double(GetContentsRect().y) + double(index) * double(mRowRect.height) - double(ScrollPosition()));
}

bool PortalLayoutObjectView::OnScrollWheel(const ViewEvent& event) {
    // The rows scroll only up and down: a sideways turn is the window's.
    if (!MayUserScroll() || !mScrollView || event.wheelDelta.y == 0) return false;
    // A notch is 120; a finer wheel scrolls by the pixels of its part.
    constexpr double kNotch = 120;
    const double lines = double(event.wheelDelta.y) / kNotch;
    // The sign is turned: a delta of -120 is -1 line and scrolls down by one line amount, and -60
    // by half of it.
    mScrollView->Scroll({0, Coord(-lines * double(GetLineScrollAmount().y))});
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
    // An initial row of 1 and 5 rows give "[1..5]" after the table's name, or "[1..5+]" when the
    // portal scrolls. The notes for the flags come before the closing bracket.
    text += u" [" + number(first) + u".." + number(first + portal->GetRowCount() - 1);
    if (portal->Scrolls()) text += u"+";
    if (portal->HasPortalFlag(PortalLayoutObject::kKeepCursorAccessFlag))
        text += Quarn::DBResource::GetResourceString(kSummaryTextGroup, kKeepAccessText);
    if (portal->HasPortalFlag(PortalLayoutObject::kSummaryNoteFlag))
        text += Quarn::DBResource::GetResourceString(kSummaryTextGroup, kNoteText);
    return text + u"]";
}

// The rows of the layout, not the related records or those loaded.
int64_t PortalLayoutObjectView::Automation_GetRowCount() const {
    const PortalLayoutObject* portal = GetPortalObject();
    return portal ? portal->GetRowCount() : 0;
}

// Counts all objects the portal holds, whatever their kind, not just its fields.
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

// The title comes first, followed by the table's name; where the table has no name, the general
// word for a portal takes its place.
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
    // Noted before the work, so that an entry that changes while drawing still differs at the next
    // check and is drawn again.
    mDrawnEntry = EntrySignature();
    Synchronize();
    LayoutObjectView::DrawView(graphics, dirty);
}

// Lies along the right side. Its width is the default one unless the style gives an absolute width
// above 0, and never more than the portal's: a portal 300 wide with a styled 16 has its track at
// 284.
CoordRect PortalLayoutObjectView::GetScrollTrackFrame() {
    const PortalLayoutObject* portal = GetPortalObject();
    if (!portal || !portal->Scrolls()) return {};
    const CoordRect bounds = GetBounds();
    // The track's style may give it a width of its own.
    Coord width = kScrollBarWidth;
    if (const StyleImagedBox* track = GetStyleBox(bounds, Quarn::OVStyle::kScrollbarTrack, Quarn::OVStyle::kNormal);
        track && track->width.unit == BoxLength::kAbsolute && track->width.value > 0)
        width = track->width.value;
    width = std::min(double(width), double(bounds.width));
    return {bounds.Right() - width, bounds.y, width, bounds.height};
}

// Asks whether the portal's own style or its theme holds any value at all for this component and
// state; which property it is does not matter. One such value is enough for a row look to count as
// styled.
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

// The portal's own switch wins; without one, an active-row look in the style turns it on. The
// answer is cached, so it has to be read again when the appearance changes, as the message for
// that does.
void PortalLayoutObjectView::ReadUsesCurrentRowStyle() {
    const PortalLayoutObject* portal = GetPortalObject();
    const std::optional<bool> own =
        portal ? OwnRowLookSwitch(*portal, Quarn::OVStyle::kUsePortalCurrentRowStyle) : std::nullopt;
    mUsesCurrentRowStyle = own.value_or(StyleDefines(Quarn::OVStyle::kActivePortalRow, Quarn::OVStyle::kNormal));
}

PortalRowOverlayView::PortalRowOverlayView(PortalRowView& row) : mRow(row.ID()) {}

// Draws nothing unless its row is the active one at this moment, so moving the entry to another
// row takes a redraw and no new views.
void PortalRowOverlayView::DrawView(IGraphics& graphics, const CoordRect&) {
    auto* row = dynamic_cast<PortalRowView*>(IView::ViewByIDIfExists(mRow));
    PortalLayoutObjectView* portal = row ? row->GetPortalView() : nullptr;
    if (!portal || !row->IsActiveObjectRow()) return;
    // Turned into this view's coordinates, so that the shade fits the row and not the overlay's
    // own frame.
    CoordRect shaded = row->GetBoundingRectOfRectInTermsOfView(row->GetBounds(), this);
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


PortalRowView::PortalRowView(PortalLayoutObjectView* portal) : mPortal(portal) {
    SetDoesDrawContent(true);
}

// A row made without a portal looks for one among the views around it; the methods that read
// mPortal directly treat such a row as having none.
PortalLayoutObjectView* PortalRowView::GetPortalView() {
    return mPortal ? mPortal : FindEnclosingPortalView(GetParent());
}

// True when the row's picture does not depend on its record: either field views draw the values,
// or the row is empty. Only such a picture may be shared between rows.
bool PortalRowView::DrawsBackgroundOnly() const {
    PortalLayoutObjectView* portal = mPortal;
    if (!portal || mRowIndex < 0) return false;
    if (std::any_of(GetChildren().begin(), GetChildren().end(),
                    [](IView* child) { return dynamic_cast<LayoutObjectView*>(child) != nullptr; }))
        return true;
    return !portal->IsDataRow(mRowIndex);
}

// Rows of one portal that look alike share a key and so a picture. An empty key means the row is
// not shared. The looks are tested in order, so that a pressed row under the pointer counts as
// pressed.
Quarn::unistring PortalRowView::GetImageCacheKey() const {
    PortalLayoutObjectView* portal = mPortal;
    LayoutView* layoutView = portal ? portal->GetEnclosingLayoutView() : nullptr;
    if (!layoutView || !portal->GetPortalObject() || !DrawsBackgroundOnly()) return {};
    // Pictures are shared within one layout view only: object keys repeat
    // across files.
    std::string key = "portal-row in:" + std::to_string(layoutView->ID()) + " of:";
    AppendKeyForDebug(key, portal->GetLayoutObjectKey());
    const Look look = const_cast<PortalRowView*>(this)->GetLook();
    // The hovered look is a picture of its own too: a row under the pointer
    // must not lend its look to the rows it shares with.
    if (look.state == Quarn::OVStyle::kPressed)
        key += "_Pressed";
    else if (look.state == Quarn::OVStyle::kHover)
        key += "_Hover";
    else if (look.component == Quarn::OVStyle::kActivePortalRow)
        key += "_Active";
    else if (look.component == Quarn::OVStyle::kAltPortalRow ||
             PortalRowGeometry::IsAlternateRow(portal->GetPortalObject()->GetInitialRow(), mRowIndex))
        // A portal whose style gives no alternate look still tints these rows.
        key += "_Alt";
    return Quarn::unistring::FromUTF8(key);
}

ImageCacheEntry::Ptr PortalRowView::CreateImageCacheForView() {
    // A row that draws its cells itself shows its own record's text, so no picture is cached for
    // it.
    if (!DrawsBackgroundOnly()) return nullptr;
    return BaseBackedView::CreateImageCacheForView();
}

void PortalRowView::RenderContent(IGraphics& graphics, const CoordRect& dirty) {
    // Before anything inside is drawn, so that field views whose record has changed or gone are
    // bound again first.
    Rebind(false);
    BaseBackedView::RenderContent(graphics, dirty);
}

// In browse mode this is the number among the related records: initial row 3 and index 2 give 5.
// Elsewhere it counts the rows shown from 1, and a row not bound yet counts as the first.
uint64_t PortalRowView::GetRecordNumber() const {
    PortalLayoutObjectView* portal = mPortal;
    const Quarn::PortalLayoutObject* object = portal ? portal->GetPortalObject() : nullptr;
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    const int64_t index = std::max<int64_t>(mRowIndex, 0);
    if (object && window && window->GetUserMode() == Quarn::DataEntryView::kBrowseMode)
        return uint64_t(object->GetInitialRow() + index);
    return uint64_t(1 + index);
}

std::string PortalRowView::DebugStr(bool brackets) const {
    const std::string index = std::to_string(mRowIndex);
    return " row-index: " + (brackets ? "[" + index + "]" : index);
}

std::string PortalRowView::Automation_GetMeaningfulTitleForUserAsUTF8String() {
    return Quarn::DBResource::GetResourceString(kSummaryTextGroup, kRowName).ToUTF8() + " " +
           std::to_string(GetRecordNumber());
}

// Pressing and hover apply only to a row that holds a record or can create one. The row is read
// afresh, so a record deleted since the last binding no longer counts.
bool PortalRowView::IsSelectableRow() {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (!portal || !window || !portal->GetPortalObject() ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return false;
    // A portal inside a grouped button takes presses as part of the button.
    if (ShapeLayoutObjectView::FindOwningGroupButton(window, *portal->GetPortalObject())) return false;
    const PortalLayoutObjectView::Row row = portal->GetRowForIndex(mRowIndex);
    return row.relatedIndex != 0 || row.addRow;
}

bool PortalRowView::IsActiveObjectRow() {
    PortalLayoutObjectView* portal = GetPortalView();
    // The test for an unbound row matters: GetActiveRowIndex answers -1 for no active row, which a
    // row index of -1 would match.
    if (!portal || mRowIndex < 0) return false;
    return portal->GetActiveRowIndex() == mRowIndex;
}

void PortalRowView::BindToRowIndex(int64_t index) {
    mRowIndex = index;
    // A view taken over from another row still holds that row's values, so everything is bound
    // again even if the keys happen to be equal.
    Rebind(true);
}

// Brings the row in line with its record. It stops early if the key and the shown state are as
// before and no reread is asked, which makes it cheap enough to run before drawing. Otherwise
// field views are removed from an empty row, or made where missing and bound.
void PortalRowView::Rebind(bool reread) {
    PortalLayoutObjectView* portal = GetPortalView();
    if (!portal || mRowIndex < 0) return;
    const PortalLayoutObjectView::Row row = portal->GetRowForIndex(mRowIndex);
    const bool shown = row.relatedIndex != 0 || row.addRow;
    const bool changed = !(row.recordKey == mRowKey) || shown != mShown;
    mRowKey = row.recordKey;
    mShown = shown;
    if (!changed && !reread) return;
    const bool hasViews = std::any_of(GetChildren().begin(), GetChildren().end(),
                                      [](IView* child) { return dynamic_cast<LayoutObjectView*>(child) != nullptr; });
    if (!portal->IsDataRow(mRowIndex)) {
        // An empty row shows only its background.
        if (hasViews) {
            // A copy, because removing a child changes the list being walked.
            const std::vector<IView*> children = GetChildren();
            for (IView* child : children) child->RemoveFromParent();
        }
        NeedsDisplay(true);
        return;
    }
    if (!hasViews) portal->BuildRowObjectViews(*this);
    BindObjectViews(shown);
    NeedsDisplay(true);
}

// Gives the row's record to its object views. What their render proxies have fetched is cleared,
// as it may belong to the record the view showed before.
void PortalRowView::BindObjectViews(bool shown) {
    for (IView* child : GetChildren()) {
        auto* cell = dynamic_cast<LayoutObjectView*>(child);
        if (!cell) continue;
        cell->SetPortalRow(mRowKey);
        // A record deleted meanwhile shows nothing, never another's values.
        cell->SetVisible(shown);
        if (LayoutObjectRenderProxy* proxy = cell->GetRenderProxy()) proxy->ClearFetched();
        cell->NeedsDisplay(true);
    }
}

PortalRowView::Look PortalRowView::GetLook() {
    using Quarn::OVStyle;
    Look look;
    PortalLayoutObjectView* portal = GetPortalView();
    if (!portal || !portal->GetPortalObject()) return look;
    // The portal's own switch decides first, then whether the style has an alternate look; only if
    // one says yes is the row itself asked, which reads its record.
    const bool alternate =
        OwnRowLookSwitch(*portal->GetPortalObject(), OVStyle::kPortalAltBackground)
            .value_or(portal->StyleDefines(OVStyle::kAltPortalRow, OVStyle::kNormal)) &&
        portal->GetRowForIndex(mRowIndex).alternate;
    bool pressed = false, hover = false, active = false;
    if (portal->IsLayoutModeWindow()) {
        // Layout mode shows, in the first row of the selected portal, the
        // row look picked for editing.
        ILayoutObjectViewDelegate* delegate = portal->GetDelegate();
        const bool shows = delegate && mRowIndex == 0 && portal->GetPortalObject()->IsSelected();
        pressed = shows && delegate->PreviewsLook(OVStyle::kPortalRow, OVStyle::kPressed);
        hover = shows && delegate->PreviewsLook(OVStyle::kPortalRow, OVStyle::kHover);
        active = shows && portal->UsesCurrentRowStyle() && !alternate &&
                 delegate->PreviewsLook(OVStyle::kActivePortalRow, std::nullopt);
    } else {
        const bool selectable = IsSelectableRow();
        // A row looks pressed only where a press runs something: the portal
        // starts a script on it and the window's scripts may be started.
        DSDocWindow* window = portal->GetWindow();
        const Quarn::ScriptRuntimeBase* runtime = window ? window->GetScriptRuntime() : nullptr;
        pressed = mPressed && selectable && runtime && runtime->AllowTriggers() &&
                  portal->GetPortalObject()->GetScriptTrigger(kPressTrigger) != nullptr;
        hover = mHover && selectable && portal->StyleDefines(OVStyle::kPortalRow, OVStyle::kHover);
        // The active row's look is the portal's only when its style gives one.
        active = portal->UsesCurrentRowStyle() && IsActiveObjectRow();
    }
    // Pressed goes before active, and both before the alternate look. An active row under the
    // pointer keeps the active component and takes the hover state; an alternate row that is
    // hovered or pressed is drawn with the plain row's component.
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
    // A record changed or gone since the row was bound shows as it is now.
    Rebind(false);
    // Read after the rebinding, so that the cells drawn belong to the record as it is now.
    const PortalLayoutObjectView::Row row = portal->GetRowForIndex(mRowIndex);
    const CoordRect bounds = GetBounds();
    graphics.SaveState();
    // A portal whose style gives its rows looks draws them; one without any
    // tints every other row and rules them off.
    const Look look = GetLook();
    // A look defined only for the normal state still counts as styled, so a hovered row does not
    // fall back to the plain lines.
    const bool styled = portal->StyleDefines(look.component, look.state) ||
                        portal->StyleDefines(look.component, Quarn::OVStyle::kNormal);
    const StyleImagedBox* box = styled ? portal->GetStyleBox(bounds, look.component, look.state) : nullptr;
    if (box) {
        CSSBoxRenderer renderer(&graphics, box);
        renderer.classicTheme = portal->DrawsClassicLook(look.component);
        renderer.PaintInRect(bounds);
    } else {
        // Unless the portal's set-up turned the alternate look off.
        if (row.alternate &&
            OwnRowLookSwitch(*portal->GetPortalObject(), Quarn::OVStyle::kPortalAltBackground).value_or(true)) {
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
        // Centres the text by taking its height as 0.7 of the font size: in a cell 20 high at y 0
        // the baseline is (20 + 8.4) / 2 = 14.2.
        const double baseline = double(cell.frame.y) + (double(cell.frame.height) + kCellFontSize * 0.7) / 2;
        graphics.DrawText(cell.text, {cell.frame.x + kCellInset, baseline}, kCellFontSize);
        graphics.RestoreState();
    }
    graphics.RestoreState();
}

// Notes the row and the pressed look but returns false, so the press is not claimed here. What is
// stored is the record's number, counted from 1, not the row index.
bool PortalRowView::OnMouseDown(const ViewEvent&) {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (window && window->GetUserMode() == Quarn::DataEntryView::kBrowseMode) {
        portal->SetClickedRow(int64_t(GetRecordNumber()));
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
    // Testing mHover avoids a redraw while the row already has the look.
    if (window && window->GetUserMode() == Quarn::DataEntryView::kBrowseMode && !mHover) {
        mHover = true;
        NeedsDisplay(true);
    }
    return false;
}

bool PortalRowView::OnMouseLeave(const ViewEvent&) {
    // No test of the mode here, so the hover look also ends if the window has left browse mode
    // since the pointer came in.
    if (mHover) {
        mHover = false;
        NeedsDisplay(true);
    }
    return false;
}

// Takes drops only on a row with a stored record; the add row and empty rows refuse them. The
// argument is not looked at.
bool PortalRowView::CanBeDragTarget(void*) {
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    if (!window || window->GetUserMode() != Quarn::DataEntryView::kBrowseMode) return false;
    // A row with field views of its own leaves drops to them.
    if (std::any_of(GetChildren().begin(), GetChildren().end(),
                    [](IView* child) { return dynamic_cast<LayoutObjectView*>(child) != nullptr; }))
        return false;
    const PortalLayoutObjectView::Row row = portal->GetRowForIndex(mRowIndex);
    return row.relatedIndex != 0 && row.recordKey.GetValue() != 0;
}

bool PortalRowView::OnDragTargetDrop(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // Asked again at the drop, since the record may have gone since the drag came over the row.
    if (!drag || !layout || !CanBeDragTarget(drag)) return false;
    const PortalLayoutObjectView::Row row = portal->GetRowForIndex(mRowIndex);
    Quarn::DBRelatedSet* related = portal->GetRelatedSet();
    const Quarn::CoordPoint at = drag->GetMouseLocation();
    // The first cell under the pointer decides: if its object is no field the drop is refused
    // without looking at others. A drop between cells is refused as well.
    for (const PortalLayoutObjectView::Cell& cell : row.cells) {
        if (!cell.frame.Contains(at)) continue;
        const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(layout->GetObjectStore().Get(cell.objectKey));
        if (!field) return false;
        return ProDropTargetSupport::DropOnRowField(*window, related ? related->GetRowSet() : nullptr, row.recordKey,
                                                    *field, cell.text, drag);
    }
    return false;
}

PortalLayoutModeSummaryView::PortalLayoutModeSummaryView(PortalLayoutObjectView& portal) : mPortal(portal.ID()) {
    SetDoesDrawContent(true);
}

// Looked up by identifier at each use, so the result is null once the portal is gone and each
// caller tests for that.
PortalLayoutObjectView* PortalLayoutModeSummaryView::GetPortalView() const {
    return dynamic_cast<PortalLayoutObjectView*>(IView::ViewByIDIfExists(mPortal));
}

// A portal with a single row has nothing below it to sum up, so the summary hides.
void PortalLayoutModeSummaryView::Layout() {
    PortalLayoutObjectView* portal = GetPortalView();
    const PortalLayoutObject* object = portal ? portal->GetPortalObject() : nullptr;
    if (!object || object->GetRowCount() < 2) {
        SetVisible(false);
        return;
    }
    // From the foot of the first row to the foot of the portal, as wide as a row.
    const CoordRect bounds = portal->GetBounds();
    const CoordRect first = object->CalcPortalFrame(1);
    // Rounded like the row height in LayoutContents, so that the summary begins exactly where the
    // first row ends: a first row of 20.4 in a portal 100 high gives top 20 and height 80.
    const double top = std::round(double(first.height));
    SetFrame({bounds.x, bounds.y + top, first.width, std::max(0.0, double(bounds.height) - top)});
    SetVisible(true);
    NeedsDisplay(true);
}

// Starts from the defaults and replaces size, family and colour one by one, so a theme that cannot
// be read or lacks one of them still gives a usable label.
PortalLayoutModeSummaryView::LabelStyle PortalLayoutModeSummaryView::GetLabelStyle() const {
    LabelStyle style;
    PortalLayoutObjectView* portal = GetPortalView();
    DSDocWindow* window = portal ? portal->GetWindow() : nullptr;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    Quarn::ThemeDef theme;
    if (!layout || Quarn::ThemeDef::ReadLayoutTheme(*layout, theme).IsError()) return style;
    const Quarn::OVStyle* textBox = theme.GetStyle(Quarn::OVStyle::kTextBox);
    if (!textBox) return style;
    using Quarn::OVStyle;
    // A size outside 1 to 500 is passed over and the default stays.
    if (const OVStyle::Value* value = textBox->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize))
        if (const auto* length = std::get_if<OVStyle::Length>(value); length && length->value >= 1 && length->value <= 500)
            style.size = length->value;
    // Clamped before the cast, as a number beyond 16 bits would otherwise wrap round to a
    // different font.
    if (const OVStyle::Value* value = textBox->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontId))
        if (const auto* font = std::get_if<int32_t>(value))
            style.family = Quarn::DBFontManager::FontFamily(int16_t(std::clamp(*font, -1, 0x7FFF)));
    if (const OVStyle::Value* value = textBox->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextColor))
        if (const auto* color = std::get_if<OVStyle::Color>(value); color && !color->IsNoColor())
            style.color = {color->red, color->green, color->blue, color->alpha};
    return style;
}

// Sits at the foot, 4 in from the left and 2 above the bottom: a font size of 12 gives a height of
// 15, so in a view 80 high the label starts at 63.
CoordRect PortalLayoutModeSummaryView::GetLabelFrame() const {
    const CoordRect bounds = GetBounds();
    const double height = 1.25 * GetLabelStyle().size;
    return {bounds.x + 4, bounds.Bottom() - 2 - height, std::max(0.0, double(bounds.width) - 4), height};
}

void PortalLayoutModeSummaryView::DrawView(IGraphics& graphics, const CoordRect&) {
    PortalLayoutObjectView* portal = GetPortalView();
    if (!portal) return;
    graphics.SaveState();
    graphics.SetFillColor(kVeil);
    graphics.FillRect(GetBounds());
    const LabelStyle style = GetLabelStyle();
    const CoordRect label = GetLabelFrame();
    // Set only after the veil is filled, which has to cover the whole view and not just the label.
    graphics.ClipToRect(label);
    // Held in a local because the paragraph is given only a view of its characters.
    const Quarn::unistring text = portal->GetSummaryText();
    igTextSpan span;
    span.length = text.size();
    span.family = style.family;
    span.size = style.size;
    span.color = style.color;
    const igTextParagraph paragraph(std::u16string_view(text.data(), text.size()), {span}, 0, igTextParagraph::kLeft);
    graphics.SetFillColor(style.color);
    // The line is drawn from its baseline: its ascent below the label's top.
    if (!paragraph.GetLines().empty())
        graphics.DrawTextLine(paragraph, 0, {label.x, label.y + paragraph.GetLines().front().ascent});
    graphics.RestoreState();
}
