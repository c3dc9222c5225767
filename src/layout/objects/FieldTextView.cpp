/*
 * Shows a field object through block views for its text, icon strip and scroll-bar track, with a
 * text view that holds the text itself, and paints a cached picture of the whole in place of live
 * drawing where it can. BuildSubviews makes the parts; UpdateContentFrame places them from areas
 * computed out of the style boxes. The text view pulls its text through AcquireTextObject, which
 * reads the render proxy, and a data message makes it start over. Drawing enters at RenderContent,
 * which notes what the window's pass covers, and goes on to DrawView, which chooses between
 * picture and live drawing. The picture is found by a key that must hold whatever changes the
 * field's look.
 */
#include "layout/objects/FieldTextView.h"

#include "dbcore/DBFieldCatalog.h"
#include "layout/window/DSDocWindow.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/SearchGlassView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/scrollbars/OVScrollBar.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XText.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::FieldLayoutObject;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Manager = LayoutObjectRenderProxyManager;

// The cache entry goes back first, through the cache pointer it carries. The text view is cut off
// from its owner before it is released, because that release need not be the last one and the view
// could otherwise still ask this field for text.
FieldTextView::~FieldTextView() {
    ReleaseCacheEntry();
    if (mSearchGlass) mSearchGlass->Release();
    if (mTextView) {
        mTextView->DetachOwner();
        mTextView->Release();
    }
    // The text object belongs to this view alone: AcquireTextObject makes it once and hands the
    // same one out again and again.
    delete mProvidedText;
    if (mScrollBar) mScrollBar->Release();
    for (CSSBlockView* block : {static_cast<CSSBlockView*>(mScrollBarTrackBlock),
                                static_cast<CSSBlockView*>(mIconBlock), mTextBlock})
        if (block) block->Release();
}

// Object answers -------------------------------------------------------------------

const FieldLayoutObject* FieldTextView::GetFieldObject() const {
    // Null both when there is no object and when the object is not a field, so callers test the
    // result before they use it.
    return dynamic_cast<const FieldLayoutObject*>(GetLayoutObject());
}

bool FieldTextView::IsEmptyTableCell() const {
    return GetBehavior() && GetBehavior()->IsEmptyTableCell();
}

bool FieldTextView::IsActiveObject() const {
    return GetBehavior() && GetBehavior()->IsActiveObject(false);
}

// An empty cell counts as a body cell whatever the base class says. MakeFieldBlock and
// ComputeFieldAreas both rely on this to leave out padding.
bool FieldTextView::IsTableViewBodyCell() {
    return IsEmptyTableCell() || LayoutObjectView::IsTableViewBodyCell();
}

// Without a manager there is no cache; CanUseBitmapCache then says no and the field is drawn live.
FieldBitmapCache* FieldTextView::GetBitmapCache() const {
    LayoutObjectRenderProxyManager* manager = GetRenderProxyManager();
    return manager ? &manager->GetFieldBitmapCache() : nullptr;
}

// Sub-views ---------------------------------------------------------------------------

CSSBlockView* FieldTextView::MakeFieldBlock(Component component) {
    // BuildSubviews casts the icon component's block to IconBlockView, and SetRepetitionEdges sets
    // that class's hide flags, so this choice and that cast must stay in step.
    CSSBlockView* block = component == OVStyle::kIcon ? new IconBlockView(this) : new CSSBlockView;
    // In a table body cell, blocks take neither padding nor margins and offsets. ComputeFieldAreas
    // makes the same distinction when it insets the text.
    const bool tableCell = IsTableViewBodyCell();
    block->appliesPadding = !tableCell;
    block->appliesMarginsAndOffsets = !tableCell;
    IBlockViewDelegate* delegate =
        GetBehavior() ? GetBehavior()->GetComponentEventDelegate(component) : nullptr;
    block->Init(this, component, GetBounds(), delegate, true);
    return block;
}

// Each block is made only while its pointer is null, so a further call keeps those already there.
// The scroll bar has to exist before the text view is initialised with it, and the text view is
// added to the container after the blocks.
CSSBlockView* FieldTextView::BuildSubviews() {
    const FieldLayoutObject* field = GetFieldObject();
    const bool emptyCell = IsEmptyTableCell();
    const uint32_t flags = field ? field->GetFieldFlags() : 0;
    // The style has no way yet to hide the icon component, so a field with
    // an icon shows it.
    const bool wantsIcon = field && field->HasIcon();
    // The flags are 0 without a field, so the test stops before the field is read. The count can
    // carry a sign, hence the absolute value: 1 and -1 both allow a bar, while 3 shown repetitions
    // get none even with the flag set.
    const bool wantsScrollBar = !emptyCell && (flags & kVerticalScrollBarFieldFlag) != 0 &&
                                std::abs(field->GetRepetitionsShown()) == 1;
    // Sharing is switched off before the base class builds the container, so the setting already
    // holds when the blocks are made.
    if (wantsIcon || wantsScrollBar) SetBlockViewSharingEnabled(false);

    CSSBlockView* container = LayoutObjectView::BuildSubviews();
    if (!mTextBlock) {
        mTextBlock = MakeFieldBlock(OVStyle::kText);
        container->AddChild(mTextBlock);
    }
    if (!emptyCell && wantsIcon && !mIconBlock) {
        mIconBlock = static_cast<IconBlockView*>(MakeFieldBlock(OVStyle::kIcon));
        container->AddChild(mIconBlock);
    }
    mHasIcon = mIconBlock != nullptr;
    // An empty table cell ends here with its text block: it gets no icon, text view, scroll bar or
    // find badge from this method.
    if (emptyCell) return container;

    DSDocWindow* window = GetWindow();
    if (!mTextView && GetControlViewFactory() && window)
        if (TextView* view = GetControlViewFactory()->CreateTextView(window, this)) SetTextView(view);
    if (wantsScrollBar && !mScrollBarTrackBlock) {
        mScrollBarTrackBlock = MakeFieldBlock(OVStyle::kScrollbarTrack);
        container->AddChild(mScrollBarTrackBlock);
        // The style cannot hide the track yet, so the bar is always made.
        const int32_t kind = (flags & kOverlayScrollBarFieldFlag) ? kOverlayScrollBar : kThemedScrollBar;
        mScrollBar = CreateScrollBar(this, window, kind);
        // The factory may return no bar; the track block then stays without one, and the later
        // uses of the bar test for null.
        if (mScrollBar) {
            // The factory hands the bar over auto-released; the view keeps it.
            Viewkit::RetainView(mScrollBar);
            mScrollBar->Init();
            mScrollBar->SetLayoutObject(field);
            mScrollBarTrackBlock->AddChild(mScrollBar);
            mScrollBar->SetFrame(mScrollBarTrackBlock->GetBounds());
        }
    }
    // The scroll bar passed here is null for a field that has none.
    if (mTextView) {
        mTextView->Init(mScrollBar);
        container->AddChild(mTextView);
    }
    // The edges are applied again now because SetRepetitionEdges passes over the icon while its
    // block does not exist, and the block may just have been made.
    if (GetBehavior())
        SetRepetitionEdges(GetBehavior()->IsFirstRepetition(), GetBehavior()->IsLastRepetition());
    UpdateFindBadge();
    return container;
}

// Null is allowed and leaves the field without a text view. The old view loses its provider first,
// so that it stops asking this field for text, then its place in the tree, and last the reference
// held here. Passing the current view changes nothing.
void FieldTextView::SetTextView(TextView* view) {
    if (view == mTextView) return;
    if (view) Viewkit::RetainView(view);
    if (mTextView) {
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->RemoveFromParent();
        mTextView->Release();
    }
    mTextView = view;
}

// A pan moves the content with the fingers, so the translation is taken away from the scroll
// position: at y 100, a translation of -30 scrolls to 130. Text that overflows in either direction
// is enough to take the gesture; true tells the caller it was used.
bool FieldTextView::OnGesture(const ViewEvent& event) {
    ScrollView* scroller = mTextView ? mTextView->GetScrollView() : nullptr;
    if (event.IsPanGesture() && scroller) {
        const Quarn::CoordRect document = scroller->GetDocumentBounds();
        const Quarn::CoordRect shown = scroller->GetVisibleDocumentRect();
        // Text that fits leaves the gesture to the views behind it.
        if (double(document.height) > double(shown.height) || double(document.width) > double(shown.width)) {
            const Quarn::CoordPoint at = scroller->GetCurScrollPos();
            scroller->ScrollTo({at.x - event.translation.x, at.y - event.translation.y});
            return true;
        }
    }
    return LayoutObjectView::OnGesture(event);
}

IView* FieldTextView::GetTextView() {
    return mTextView;
}

// GetEditView hands out a clone only where this holds: a field object with browse behaviour, shown
// as an edit box, a drop-down list or a drop-down calendar. Other display types, such as a pop-up
// menu, answer false.
bool FieldTextView::IsInteractiveTextEnabled() {
    const LayoutObject* object = GetLayoutObject();
    if (!object || object->GetType() != LayoutObject::kFieldObject) return false;
    if (!dynamic_cast<BrowseFieldLayoutObjectBehavior*>(GetBehavior().get())) return false;
    const int32_t display = FieldLayoutObject::DisplayTypeOf(*object);
    return (display == FieldLayoutObject::kEditBox || display == FieldLayoutObject::kDropDownList ||
            display == FieldLayoutObject::kDropDownCalendar);
}

// Just the pointer is kept. The view does not free it, so what it points to stays with the caller.
void FieldTextView::SetAuxiliaryState(const void* value) {
    mAuxiliaryState = value;
}

// A field without a text view, such as an empty table cell, answers with the view of the window's
// active object, or null without a window.
IView* FieldTextView::GetTextObject() {
    if (mTextView) return mTextView;
    DSDocWindow* window = GetWindow();
    return window ? window->GetActiveObjectView() : nullptr;
}

// Neighbouring repetitions hide the icon edges where they meet. Of three stacked ones, the first
// hides its bottom, the middle one both top and bottom, and the last its top. Side by side, the
// first two hide their right edge and the third keeps it. The icon of an active object is left as
// it was.
void FieldTextView::SetRepetitionEdges(bool first, bool last) {
    LayoutObjectView::SetRepetitionEdges(first, last);
    LayoutObjectBehavior* behavior = GetBehavior().get();
    if (!mIconBlock || !behavior || !behavior->IsRepeating() || IsActiveObject()) return;
    if (behavior->AreRepetitionsHorizontal()) {
        mIconBlock->hideRight = !last;
    } else {
        mIconBlock->hideBottom = !last;
        mIconBlock->hideTop = !first;
    }
}

IView* FieldTextView::GetComponentViewAndRect(CoordRect& rect, Component component) {
    if (component == OVStyle::kIcon && mIconBlock) {
        rect = mIconBlock->GetBounds();
        return mIconBlock;
    }
    return LayoutObjectView::GetComponentViewAndRect(rect, component);
}

// Layout ------------------------------------------------------------------------------

Coord FieldTextView::StripWidth(Component component) {
    // A positive width from the behaviour wins for either strip. After that a scroll-bar track
    // asks its bar, and whatever is still undecided, an icon included, gets the default width.
    if (LayoutObjectBehavior* behavior = GetBehavior().get())
        if (const Coord width = behavior->GetIconOrScrollbarWidth(); width > 0) return width;
    if (component == OVStyle::kScrollbarTrack && mScrollBar) {
        const Coord preferred = mScrollBar->GetPreferredScrollerSize();
        if (preferred > 0) return preferred;
    }
    return kDefaultStripWidth;
}

namespace {

// Distances to keep free along the four sides of a box.
struct Insets {
    Coord left{0}, top{0}, right{0}, bottom{0};

    // Takes the larger distance on each side, not the sum, because the boxes measured lie over one
    // another: left borders of 1 and 3 give 3, not 4.
    void Widen(const Insets& o) {
        left = std::max(left, o.left);
        top = std::max(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    // Sizes stop at zero, so insets of 6 and 6 in a width of 10 give an empty width rather than
    // -2. The origin still moves by the full left and top.
    CoordRect Apply(const CoordRect& r) const {
        return {r.x + left, r.y + top, std::max<Coord>(0, r.width - left - right),
                std::max<Coord>(0, r.height - top - bottom)};
    }
};

Insets BorderInsets(const StyleImagedBox& box) {
    const BoxBorderSet& b = box.borders;
    return {b.LeftWidth(), b.TopWidth(), b.RightWidth(), b.BottomWidth()};
}

/// Borders and padding: the box's content rect is its rect less both.
Insets ContentInsets(const StyleImagedBox& box) {
    // A box from x 0 to 100 whose content runs from 5 to 90 gives 5 on the left and 10 on the
    // right.
    return {box.contentRect.x - box.rect.x, box.contentRect.y - box.rect.y,
            box.rect.Right() - box.contentRect.Right(), box.rect.Bottom() - box.contentRect.Bottom()};
}

} // namespace

// Works in coordinates that start at 0,0. For a size of 200 by 20 with a border of 1, padding of 2
// and a strip 16 wide, the text first spans x 3 to 197. The strip lies inside the border alone,
// from 183 to 199, so the text is cut to end at 183 and is 180 wide. Without an icon or a track
// the strip area stays empty and the text keeps its full width.
FieldTextView::FieldAreas FieldTextView::ComputeFieldAreas(Quarn::CoordSize size) {
    const CoordRect box{0, 0, size.width, size.height};
    // The self box draws the field's border; the inner box lies over it and
    // may draw one of its own. Text keeps clear of both.
    Insets borders, content;
    // In a table body cell the insets for the text are the borders alone.
    const bool padded = !IsTableViewBodyCell();
    const State state = GetBlockState();
    for (Component component : {OVStyle::kSelf, OVStyle::kInnerBorder}) {
        const StyleImagedBox* style = GetStyleBox(box, component, state);
        if (!style) continue;
        borders.Widen(BorderInsets(*style));
        content.Widen(padded ? ContentInsets(*style) : BorderInsets(*style));
    }
    FieldAreas areas{content.Apply(box), {}};
    // When a field has both an icon and a track, the icon's width decides; LayoutFieldBlocks then
    // gives the track the same rectangle.
    CSSBlockView* strip = mIconBlock ? static_cast<CSSBlockView*>(mIconBlock) : mScrollBarTrackBlock;
    if (!strip) return areas;
    const CoordRect inside = borders.Apply(box);
    const Coord width = std::min<Coord>(StripWidth(strip->GetComponent()), inside.width);
    areas.strip = {inside.Right() - width, inside.y, width, inside.height};
    // A strip that starts left of the text leaves the text a width of zero, never a negative one.
    if (areas.text.Right() > areas.strip.x)
        areas.text.width = std::max<Coord>(0, areas.strip.x - areas.text.x);
    return areas;
}

void FieldTextView::LayoutFieldBlocks() {
    CSSBlockView* container = GetInnerBlockView();
    if (!container || !mTextBlock) return;
    const CoordRect inside = container->GetBounds();
    FieldAreas areas = ComputeFieldAreas(inside.Size());
    // The areas were computed from the container's size only, so both are moved by the origin of
    // its bounds before use.
    for (CoordRect* area : {&areas.text, &areas.strip}) {
        area->x += inside.x;
        area->y += inside.y;
    }
    CSSBlockView* strip = mIconBlock ? static_cast<CSSBlockView*>(mIconBlock) : mScrollBarTrackBlock;
    if (strip) {
        strip->SetBlockRect(areas.strip);
        strip->LayoutFromHost();
    }
    if (mIconBlock && mScrollBarTrackBlock) {
        mScrollBarTrackBlock->SetBlockRect(mIconBlock->GetBlockRect());
        mScrollBarTrackBlock->LayoutFromHost();
    }
    // The bar fills the track's bounds, so this has to follow the layout of the track block.
    if (mScrollBar && mScrollBarTrackBlock) mScrollBar->SetFrame(mScrollBarTrackBlock->GetBounds());
    mTextBlock->SetBlockRect(areas.text);
    mTextBlock->LayoutFromHost();
}

// The blocks are placed first, since the text view's frame is read off the text block. A block at
// x 3, 180 wide, with 2 of border and padding on each side gives a text view at x 5, 176 wide.
void FieldTextView::UpdateContentFrame() {
    LayoutFieldBlocks();
    if (!mTextView || !mTextBlock) return;
    // The content box of the text block, in the text view's parent's coordinates.
    const CoordRect block = mTextBlock->GetFrame();
    const Coord left = mTextBlock->GetBorderLeft() + mTextBlock->GetPaddingLeft();
    const Coord top = mTextBlock->GetBorderTop() + mTextBlock->GetPaddingTop();
    CoordRect content{
        block.x + left, block.y + top,
        std::max<Coord>(0, block.width - left - mTextBlock->GetBorderRight() - mTextBlock->GetPaddingRight()),
        std::max<Coord>(0,
                        block.height - top - mTextBlock->GetBorderBottom() - mTextBlock->GetPaddingBottom())};
    if (mSearchGlass && mSearchGlass->IsVisible()) {
        // The badge is a child of this view, while the content rectangle is in the coordinates of
        // the text view's parent, so its origin is converted before the badge is placed.
        IView* parent = mTextView->GetParent() ? mTextView->GetParent() : this;
        const Quarn::CoordPoint origin = parent->ConvertPointToView({content.x, content.y}, this);
        mSearchGlass->SetFrame({origin.x, origin.y, SearchGlassView::kSize, SearchGlassView::kSize});
        const LayoutObject* object = GetLayoutObject();
        DSDocWindow* window = GetWindow();
        // Only placeholder text makes room for the badge: it starts further right by the left
        // inset plus the badge's size and loses as much width. In other cases the text view keeps
        // the whole content box.
        if (object && window && GetBlockState() == OVStyle::kPlaceholder &&
            Quarn::AllowPlaceholderText(*window, *object)) {
            content.x += left + SearchGlassView::kSize;
            content.width -= left + SearchGlassView::kSize;
        }
    }
    mTextView->SetFrame(content);
}

// In a table view a provider that is already this field is left alone; elsewhere it is set at each
// layout.
void FieldTextView::LayoutContents(const CoordRect&) {
    if (!mTextView) return;
    if (IsTableView() && mTextView->GetTextObjectProvider() == this) return;
    mTextView->SetTextObjectProvider(this);
}

void FieldTextView::LayoutIfNeeded(bool force) {
    LayoutObjectView::LayoutIfNeeded(force);
}

// Only the width the behaviour reports comes off here; the fallbacks of StripWidth play no part.
CoordRect FieldTextView::GetContentRect(CoordRect* frame, bool flag) {
    CoordRect rect = LayoutObjectView::GetContentRect(frame, flag);
    if (LayoutObjectBehavior* behavior = GetBehavior().get())
        rect.width -= behavior->GetIconOrScrollbarWidth();
    return rect;
}

bool FieldTextView::GetFirstBaseline(Quarn::CoordPoint& point) {
    if (!mTextView || !mTextView->GetFirstBaseline(point)) return false;
    point = mTextView->ConvertPointToView(point, this);
    return true;
}

CoordRect FieldTextView::GetTextFrame() const {
    if (!mTextView) return {};
    // The text view keeps its frame while it is out of the tree for editing;
    // its frame is then still in the inner block's coordinates.
    const IView* holder = mTextView->GetParent() ? mTextView->GetParent() : GetInnerBlockView();
    return holder ? holder->GetBoundingRectOfRectInTermsOfView(mTextView->GetFrame(), this) : CoordRect{};
}

Coord FieldTextView::GetFirstLineHeight() {
    XText* text = mTextView ? mTextView->GetText() : nullptr;
    return text ? text->GetDefaultLineHeight() : Coord(0);
}

// The text -------------------------------------------------------------------------------

void FieldTextView::GetDisplayText(Quarn::unistring& text, bool& placeholder) {
    text = DisplayText(placeholder);
}

// The result refers to the proxy's own text or to a shared empty string, so use it at once and do
// not keep it. The styles come back null for a placeholder, an empty cell or a missing proxy.
const Quarn::unistring& FieldTextView::DisplayText(bool& placeholder, const Quarn::DBTextStyles** styles) {
    static const Quarn::unistring kNone;
    placeholder = false;
    if (styles) *styles = nullptr;
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    if (!proxy) return kNone;
    const ProxyText& shown = proxy->GetDisplayTextAndState(placeholder);
    // Asking for the text has an effect: outside layout mode it also brings the behaviour's
    // placeholder state up to date. Code that needs both asks for the text before it reads the
    // state, as BuildBitmapCacheKey does.
    if (!IsLayoutModeWindow() && GetBehavior()) GetBehavior()->SetState(OVStyle::kPlaceholder, placeholder);
    if (IsEmptyTableCell()) return kNone;
    if (styles && !placeholder) *styles = &shown.styles;
    return shown.text;
}

bool FieldTextView::IsProvidingText() const {
    return !IsEmptyTableCell();
}

namespace {
// A view lower than 1.75 lines whose text breaks into several lines.
bool BreaksOutOfOneLine(Quarn::Coord viewHeight, Quarn::Coord lineHeight, size_t lineCount) {
    return viewHeight < 1.75 * lineHeight && lineCount > 1;
}
} // namespace

// Each call fills and returns the same object, so a second call rewrites what the first caller was
// given. Setting characters and value styles is skipped while neither has changed; the look of the
// current state is applied every time.
XText* FieldTextView::AcquireTextObject() {
    if (!mProvidedText) mProvidedText = new XText;
    bool placeholder = false;
    // The proxy's own text, not a copy: a long value is held as few times as can be.
    const Quarn::DBTextStyles* own = nullptr;
    const Quarn::unistring& text = DisplayText(placeholder, &own);
    // After an overflow mark the object holds the mark and not the value, so this comparison finds
    // a difference and the real text is put back before it is measured again.
    const bool newText = !(mProvidedText->GetCharacters() == text);
    if (newText) mProvidedText->SetCharacters(text);
    static const Quarn::DBTextStyles kNoStyles;
    const Quarn::DBTextStyles& wanted = own ? *own : kNoStyles;
    // The placeholder shows in the placeholder state's style; a value's own
    // alignment wins over the object's.
    ObjectTextStyle look = GetTextStyle(placeholder ? OVStyle::kPlaceholder : OVStyle::kNormal);
    // A value's alignment is stored one higher than the object's, with 0 for none: 1 becomes 0 and
    // 3 becomes 2.
    if (wanted.alignment > 0) look.alignment = wanted.alignment - 1;
    look.ApplyTo(*mProvidedText);
    if (newText || !(wanted == mShownStyles)) {
        // Styles the value no longer has go before its own are given again.
        if (!newText && !mShownStyles.runs.empty()) mProvidedText->SetDefaultCharStyle(look.characters);
        mProvidedText->SetLineSpacing(1);
        ApplyValueStyles(wanted, *mProvidedText);
        // A copy is kept because the wanted styles may lie in the proxy, where they can change
        // before the next comparison.
        mShownStyles = wanted;
    }
    const LayoutObject* object = GetLayoutObject();
    if (mTextView && object && !text.empty()) {
        // At the whole-unit width the text view lays its content out at: a
        // zoomed layout's fractional width would otherwise have the text laid
        // out anew, and redrawn, at every draw.
        const CoordRect frame = mTextView->GetFrame();
        mProvidedText->SetDestRect({0, 0, std::ceil(double(frame.width)), frame.height});
        // Only a view shorter than two lines whose text wraps can show the mark:
        // the field's type, read from its definition, is asked of those alone.
        // The text is laid out here either way, as the view's drawing expects.
        const size_t lineCount = mProvidedText->GetLineCount();
        if (BreaksOutOfOneLine(GetBounds().height, mProvidedText->GetDefaultLineHeight(), lineCount) &&
            ShowsOverflowMark(FieldDataType(), FieldLayoutObject::DisplayTypeOf(*object), IsLayoutModeWindow(),
                              GetBounds().height, mProvidedText->GetDefaultLineHeight(), lineCount))
            mProvidedText->SetCharacters(u"?");
    }
    return mProvidedText;
}

// The mark is for number fields only, so that a number cut off at a line break is not read as a
// smaller one. Pop-up menus and layout mode do without it.
bool FieldTextView::ShowsOverflowMark(int32_t dataType, int32_t displayType, bool layoutMode,
                                      Coord viewHeight, Coord lineHeight, size_t lineCount) {
    if (dataType != Quarn::DBField::kDataNumber || displayType == FieldLayoutObject::kPopUpMenu || layoutMode)
        return false;
    return BreaksOutOfOneLine(viewHeight, lineHeight, lineCount);
}

int32_t FieldTextView::FieldDataType() const {
    const LayoutObject* object = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    if (!object || !window) return 0;
    return object->GetFieldSpec().GetDataType(window->GetFileUser());
}

// Nothing is freed: the object is kept for the next request and deleted with the view.
void FieldTextView::ReleaseTextObject(XText*) {}

// The find badge ---------------------------------------------------------------------------

void FieldTextView::UpdateFindBadge() {
    // The badge is wanted in find mode on a modifiable field that is neither active nor a pop-up
    // menu, and is empty or in the placeholder state.
    bool wanted = false;
    const FieldLayoutObject* field = GetFieldObject();
    DSDocWindow* window = GetWindow();
    if (field && window && window->GetUserMode() == DataEntryView::kFindMode && !IsActiveObject() &&
        field->GetDisplayType() != FieldLayoutObject::kPopUpMenu &&
        field->DisplayAsModifiable(*window, true)) {
        bool placeholder = false;
        wanted = DisplayText(placeholder).empty() || GetBlockState() == OVStyle::kPlaceholder;
    }
    const bool shown = mSearchGlass && mSearchGlass->IsVisible();
    // Without a change there is nothing to lay out. The badge is made the first time it is wanted
    // and afterwards only shown or hidden.
    if (wanted == shown) return;
    if (wanted) {
        if (!mSearchGlass) {
            mSearchGlass = new SearchGlassView;
            mSearchGlass->Init(this);
            AddChild(mSearchGlass);
            RequestBlockLayout(true, false);
        }
        mSearchGlass->SetVisible(true);
    } else {
        mSearchGlass->SetVisible(false);
    }
    // The text view's frame depends on whether the badge is visible, so it is worked out again
    // after showing and after hiding.
    UpdateContentFrame();
}

void FieldTextView::OnRecordDataChanged() {
    if (GetWindow() && GetWindow()->GetUserMode() == DataEntryView::kFindMode) UpdateFindBadge();
}

// Messages -----------------------------------------------------------------------------------

void FieldTextView::HandleViewMessage(uint64_t message) {
    // The base class handles the message first. A restyle counts as a refresh only in layout mode;
    // in other modes this method adds nothing to it.
    LayoutObjectView::HandleViewMessage(message);
    const bool refresh = message == Manager::kDataChangedMessage ||
                         message == Manager::kContentsChangedMessage ||
                         (message == Manager::kRestyleMessage && IsLayoutModeWindow());
    if (!refresh) return;
    if (mTextView) {
        // The provider is taken away and given back, not merely set again, so that the text view
        // starts over with the new text.
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->SetTextObjectProvider(this);
    }
    UpdateFindBadge();
    NeedsDisplay(message == Manager::kContentsChangedMessage);
}

void FieldTextView::NeedsDisplay(bool contentChanged) {
    LayoutObjectView::NeedsDisplay(contentChanged);
    if (mTextView) mTextView->NeedsDisplay(contentChanged);
}

// Block-host answers ---------------------------------------------------------------------------

bool FieldTextView::GetBackgroundColorOverride(Component component, State state, igColor& color) {
    if (IsEmptyTableCell() && component == OVStyle::kSelf) {
        // The window keeps no body background colour of its own yet: the
        // body is drawn white, and the empty cell is that made darker.
        color = igColor::kWhite.Dark();
        return true;
    }
    return LayoutObjectView::GetBackgroundColorOverride(component, state, color);
}

// GetBorderColorOverride tests for the same cell and component; change the two together, or its
// plain white would be used as an override.
bool FieldTextView::HasBorderColorOverride(Component component, State) {
    return IsEmptyTableCell() && component == OVStyle::kInnerBorder;
}

igColor FieldTextView::GetBorderColorOverride(Component component, State) {
    if (IsEmptyTableCell() && component == OVStyle::kInnerBorder) return {1, 1, 1, 0};
    return igColor::kWhite;
}

void FieldTextView::PlaceShadowView(IView* view, CSSBlockView* block) {
    LayoutObjectView::PlaceShadowView(view, block);
    if (view && IsEmptyTableCell()) view->SetVisible(false);
}

// The bitmap cache ------------------------------------------------------------------------------

void FieldTextView::InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior,
                                     ILayoutObjectViewDelegate* delegate,
                                     LayoutObjectRenderProxyManager* manager) {
    // The base class comes first because the field object and the window's mode are asked for
    // right after. The two flags tell BuildBitmapCacheKey which conditional colours belong in the
    // key: without them, records with equal text but different colours would share one picture.
    LayoutObjectView::InitWithBehavior(std::move(behavior), delegate, manager);
    mSelfColorInKey = mIconColorInKey = false;
    const FieldLayoutObject* field = GetFieldObject();
    if (!field || !field->HasFlag(kConditionalFormatObjectFlag)) return;
    if (IsLayoutModeWindow()) {
        mSelfColorInKey = mIconColorInKey = true;
        return;
    }
    for (uint32_t entry : field->GetConditionalFormatFlags()) {
        if (!(entry & kFormatAppliesFlag)) continue;
        if (entry & kFormatSelfColorFlag)
            mSelfColorInKey = true;
        else if (entry & kFormatIconColorFlag)
            mIconColorInKey = true;
        if (mSelfColorInKey && mIconColorInKey) break;
    }
}

// True when a stored picture would not do: block layout is still due, the object is rotated, or it
// has conditional formatting in layout mode. A focused field whose own box has no fill is drawn
// live as well, except in a table view in layout mode.
bool FieldTextView::NeedsLiveDrawing() {
    const LayoutObject* object = GetLayoutObject();
    if (!object || HasViewFlag(kNeedsBlockLayoutFlag) || object->GetRotation() != 0) return true;
    if (IsLayoutModeWindow() && object->HasFlag(kConditionalFormatObjectFlag)) return true;
    LayoutObjectBehavior* behavior = GetBehavior().get();
    const bool tableView = IsTableView();
    if (behavior && (!tableView || !IsLayoutModeWindow())) {
        const State state = GetBlockState();
        const bool focused = state == OVStyle::kFocus || behavior->DrawsActiveBorders(false);
        const StyleImagedBox* self = focused ? GetStyleBox(GetBounds(), OVStyle::kSelf, state) : nullptr;
        if (self && self->backgroundFillKind == StyleConverter::kNoFill) return true;
    }
    // A table row that is not bound yet has no record to key the picture by.
    return tableView && !GetRow() && !GetPartsView();
}

// A field with an image cache key does not use this cache, and neither does the active object.
bool FieldTextView::CanUseBitmapCache() {
    return GetImageCacheKey().empty() && !NeedsLiveDrawing() && !IsActiveObject() && GetBitmapCache();
}

// Whatever changes how the field looks must go into this key. If drawing comes to depend on
// something new, add it here, or an old picture will be shown for the new state.
void FieldTextView::BuildBitmapCacheKey(FieldBitmapKey& key) {
    key = {};
    key.objectKey = GetObjectKey();
    bool placeholder = false;
    const Quarn::unistring& text = DisplayText(placeholder);
    // Doubling frees the lowest bit for the placeholder: a hash of 5 gives 10 for a value and 11
    // for a placeholder with the same characters.
    key.contentHash = std::hash<std::u16string_view>{}(std::u16string_view(text)) * 2 + (placeholder ? 1 : 0);
    double zoom = 1;
    if (auto* window = dynamic_cast<OVDocWindow*>(GetWindow())) zoom = window->GetZoomState().zoom;
    // Sizes are taken after zoom, so a field 100 wide is keyed as 150 at a zoom of 1.5 and a
    // change of zoom leads to a new picture.
    key.width = GetBounds().width * zoom;
    key.height = GetBounds().height * zoom;
    key.pixelRatio = FieldBitmapCache::GetPixelRatio(*this);
    const int32_t mode = IsTableView() ? 3 : IsLayoutModeWindow() ? 2 : 1;
    const State state = GetBlockState();
    // The state fills bits 0 to 7, the mode bits 8 to 15 and the repetition the upper 16. State 2
    // in layout mode, repetition 3, gives 2 + 512 + 196608 = 197122. The casts keep a negative
    // repetition out of the other bits.
    key.stateWord =
        uint32_t(state.value & 0xFF) | uint32_t(mode) << 8 | uint32_t(uint16_t(GetRepetition())) << 16;
    if (LayoutObjectBehavior* behavior = GetBehavior().get()) {
        if (behavior->DrawsActiveBorders(false)) key.flagWord |= kKeyActiveBordersBit;
        if (behavior->DrawsBordersAndBackground(OVStyle::kSelf)) key.flagWord |= kKeyBordersAndBackgroundBit;
        if (behavior->IsEmptyTableCell()) key.flagWord |= kKeyEmptyTableCellBit;
    }
    // The picture holds the window under the field, and a row's tint lies
    // there: a row that stops being current, or another row of the same
    // value with the other tint, must not show this picture.
    if (const PartsView* row = GetPartsView()) {
        if (row->IsCurrentRow()) key.flagWord |= kKeyCurrentRowBit;
        if (row->IsAltRow()) key.flagWord |= kKeyAlternateRowBit;
    }
    // Both colours start as the marker for no colour, and are filled in only when formatting can
    // change them and an override is in force.
    key.firstColor = key.secondColor = kNoKeyColor;
    igColor color;
    if (mSelfColorInKey && GetBackgroundColorOverride(OVStyle::kSelf, state, color)) key.firstColor = color;
    if (mIconColorInKey && GetIconColorOverride(OVStyle::kIcon, state, color)) key.secondColor = color;
}

// An entry whose cache pointer is null has no cache to go back to and is simply dropped. Calling
// this without an entry does nothing.
void FieldTextView::ReleaseCacheEntry() {
    if (mCacheEntry)
        if (FieldBitmapCache* cache = mCacheEntry->cache) cache->ReleaseEntry(mCacheEntry);
    mCacheEntry = nullptr;
}

// Answers true only when a ready picture can be painted. The guard keeps mUpdatingCache set until
// any return, so that DrawView, when called to make the picture, draws the views live and does not
// come back here.
bool FieldTextView::UpdateBitmapCacheEntry() {
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    } updating(mUpdatingCache);
    FieldBitmapCache* cache = GetBitmapCache();
    if (!cache) return false;
    FieldBitmapKey key;
    BuildBitmapCacheKey(key);
    const bool keyChanged = !(key == mLastCacheKey);
    if (keyChanged || !mCacheEntry || !mCacheEntry->IsReady()) {
        // A new picture made while the window's pass shows the whole view,
        // now or in a rectangle still to come, is seen without a further pass.
        // Made inside another field's picture, the view is still drawn by
        // the window's pass later in it, where that pass shows all of it.
        if (!mPassShowsWhole && !ITopLevelViewBackEnd::IsUpdatingWhole(*this, GetVisibleBounds()))
            NeedsDisplayInRect(GetVisibleBounds(), true);
        // The old entry is given back before the new one is asked for. The key is remembered only
        // once an entry was obtained, so a failed attempt is made again at the next draw.
        if (keyChanged) {
            ReleaseCacheEntry();
            mCacheEntry = cache->Acquire(*this, key, mDrawnWith);
            if (mCacheEntry) mLastCacheKey = key;
        }
    }
    if (!mCacheEntry) return false;
    if (mCacheEntry->IsReady()) return true;
    // A picture made for the first time may push others out. One that was made before but is no
    // longer ready is remade only if it fits in the free bytes: with 40000 needed and 30000 free,
    // nothing is rendered and the field is drawn live this time.
    if (!mCacheEntry->IsRendered())
        cache->Render(*mCacheEntry, *this, FieldBitmapCache::kEvictAsNeeded, mDrawnWith);
    else if (cache->GetFreeBytes() >= mCacheEntry->neededBytes)
        cache->Render(*mCacheEntry, *this, FieldBitmapCache::kNoEviction, mDrawnWith);
    return mCacheEntry->IsReady();
}

void FieldTextView::RenderContent(IGraphics& graphics, const CoordRect& dirty) {
    // Only the window's own pass counts: a field's picture, a shadow's
    // silhouette or a printout is not what the screen shows.
    const bool showsWhole = !graphics.IsPrintEnvironment() && !graphics.IsMonochrome() &&
                            !FieldBitmapCache::IsRendering() &&
                            ITopLevelViewBackEnd::IsUpdatingWhole(*this, GetVisibleBounds());
    // A picture not made yet waits for the rectangle of the pass that shows
    // all of it (that one paints every pixel of the view again), so that it
    // can take the window under the view from the pass. Rows of lists and
    // portals are bound afresh as they are drawn, and draw where they are.
    CoordRect pictureRect;
    if (showsWhole && !GetRow() && !IsInPortalRow() && !IsTableView() && (!mCacheEntry || !mCacheEntry->IsReady()) &&
        CanUseBitmapCache() &&
        FieldBitmapCache::GetPictureRect(*this, 1, pictureRect) &&
        ITopLevelViewBackEnd::IsUpdatingWhole(*this, pictureRect) &&
        !ITopLevelViewBackEnd::IsDrawingWholeNow(*this, pictureRect, graphics))
        return;
    // Drawing can nest, as when one field is drawn inside another's picture, so the outer pass's
    // values are saved and put back. The graphics pointer is meant for the length of this call
    // only.
    const bool outer = mPassShowsWhole;
    const IGraphics* outerGraphics = mDrawnWith;
    mPassShowsWhole = showsWhole;
    mDrawnWith = &graphics;
    LayoutObjectView::RenderContent(graphics, dirty);
    mPassShowsWhole = outer;
    mDrawnWith = outerGraphics;
}

void FieldTextView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    RestoreSharedBlockViews();
    // Paper takes the text as text: a picture of it would print blurred and
    // could not be searched.
    if (graphics.IsPrintEnvironment() || !CanUseBitmapCache()) {
        // Live drawing gives up the picture and clears the key, so the next draw that may use the
        // cache sees a changed key and acquires an entry again.
        ReleaseCacheEntry();
        mLastCacheKey = {};
    } else if (!mUpdatingCache && UpdateBitmapCacheEntry()) {
        mCacheEntry->StampDrawn();
        graphics.DrawImage(mCacheEntry->image.get(), mCacheEntry->rect);
        return;
    }
    LayoutObjectView::DrawView(graphics, dirty);
}

// Clones, scroll bars --------------------------------------------------------------------------------

std::shared_ptr<IImageCacheEntryDelegate> FieldTextView::CreateImageCacheEntryDelegate() {
    return std::make_shared<FieldImageCacheEntryDelegate>(GetLayoutObject(), this);
}

// The clone shares this view's behaviour, delegate and render-proxy manager. It is returned
// auto-released, so a caller that wants to keep it must retain it. Null without a window.
LayoutObjectView* FieldTextView::CreateClone() {
    DSDocWindow* window = GetWindow();
    if (!window) return nullptr;
    auto* clone = new FieldTextView(*window, GetObjectKey(), GetRecordKey(), GetRepetition());
    // Both flags are cleared and then set as they are here, so the clone matches this view
    // whatever its constructor left in them.
    clone->SetViewFlag(kBuiltApartFlag | kLayoutModeFieldTextFlag, false);
    clone->SetViewFlag(GetViewFlags() & (kBuiltApartFlag | kLayoutModeFieldTextFlag), true);
    clone->SetControlViewFactory(GetControlViewFactory());
    clone->InitWithBehavior(GetBehavior(), GetDelegate(), GetRenderProxyManager());
    Viewkit::AutoReleaseView(clone);
    return clone;
}

LayoutObjectView* FieldTextView::GetEditView() {
    if (!IsInteractiveTextEnabled()) return nullptr;
    return CreateClone();
}

void FieldTextView::ReloadText() {
    HandleViewMessage(Manager::kDataChangedMessage);
}

void FieldTextView::SetScrollBarEnabled(bool enabled) {
    if (mScrollBar) mScrollBar->SetEnabled(enabled);
}

void FieldTextView::ForwardScrollWheel(const ViewEvent& event) {
    if (!mTextView) return;
    // The wheel goes to the text view's scroller if there is one, otherwise to the text view
    // itself.
    IView* target = mTextView->GetScrollView();
    PassEventToView(target ? target : mTextView, event);
}

// Assistive tools ---------------------------------------------------------------------

int32_t FieldTextView::Automation_GetViewType() const {
    const Quarn::FieldLayoutObject* field = GetFieldObject();
    if (!field) return 1;
    // An empty cell answers like an edit box, whatever its display type.
    if (IsEmptyTableCell()) return 6;
    switch (field->GetDisplayType()) {
    case Quarn::FieldLayoutObject::kEditBox: return 6;
    case Quarn::FieldLayoutObject::kDropDownList: return 7;
    case Quarn::FieldLayoutObject::kPopUpMenu: return 8;
    case Quarn::FieldLayoutObject::kDropDownCalendar: return 14;
    default: return 1;
    }
}

std::string FieldTextView::Automation_GetValue() {
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    if (!proxy || !GetFieldObject()) return {};
    bool placeholder = false;
    const ProxyText& shown = proxy->GetDisplayTextAndState(placeholder);
    // A placeholder is a hint drawn in an empty field, not its value.
    return placeholder ? std::string() : shown.text.ToUTF8();
}

// Anything but browse and find mode is read-only, and so is a view without a field or window. The
// setters below rely on this: once it answers false, the window is known to exist.
bool FieldTextView::Automation_IsReadOnly() {
    const Quarn::FieldLayoutObject* field = GetFieldObject();
    DSDocWindow* window = GetWindow();
    if (!field || !window) return true;
    const int32_t mode = window->GetUserMode();
    if (mode != Quarn::DataEntryView::kBrowseMode && mode != Quarn::DataEntryView::kFindMode) return true;
    return !field->DisplayAsModifiable(*window, mode == Quarn::DataEntryView::kFindMode);
}

bool FieldTextView::Automation_CanReceiveKeyboardFocus() const {
    return !const_cast<FieldTextView*>(this)->Automation_IsReadOnly();
}

bool FieldTextView::Automation_HasFocus() {
    DSDocWindow* window = GetWindow();
    const Quarn::ActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    // The repetition has to match too: while the second repetition is being edited, the view of
    // the first answers false.
    return active && active->IsActive() && active->GetObjKey() == GetObjectKey() &&
           active->GetRepetition() == GetRepetition();
}

bool FieldTextView::Automation_SetFocus() {
    if (Automation_IsReadOnly()) return false;
    // Going to the object can change the view tree, so the view holds a reference to itself until
    // the focus has been checked.
    Quarn::RefCountedObjPtr<IView> hold(this);
    return !GetWindow()->GotoObject(GetObjectKey(), GetRepetition()).IsError() && Automation_HasFocus();
}

// Goes the way an edit does: enter the field, select everything, insert over it, leave. A failed
// selection or insertion leaves with false and reports failure; otherwise the result depends on
// whether leaving with true succeeds.
bool FieldTextView::Automation_SetValue(const std::string& value) {
    if (Automation_IsReadOnly()) return false;
    Quarn::RefCountedObjPtr<IView> hold(this);
    DSDocWindow* window = GetWindow();
    const Quarn::KTSerialKey<9> objectKey = GetObjectKey();
    if (window->GotoObject(objectKey, GetRepetition()).IsError()) return false;
    Quarn::ActiveObjectBase* active = window->GetActiveObject();
    if (!active) return false;
    if (active->DoSelectAll().IsError() || active->InsertData(Quarn::unistring::FromUTF8(value)).IsError()) {
        (void)active->ExitObject(false);
        return false;
    }
    return !active->ExitObject(true).IsError();
}

// Non-printing and rotated objects are passed over. A hidden view is ruled out only if its hide
// condition hides it, so one that AdjustForPageBreak has hidden still counts.
bool FieldTextView::IsPrintTextAdjustable() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || object->HasFlag(BrowseLayoutObjectBehavior::kNonPrintingObjectFlag) || object->GetRotation() != 0)
        return false;
    const auto& behavior = GetBehavior();
    return !(behavior && !IsVisible() && !behavior->IsVisibleByHideCondition(false));
}

// The break is given in the layout view's coordinates; a field that starts at or below it is left
// alone. With the field's top at 700, the text 3 below that and a line of 14.4, the line counts as
// 15 and the threshold is 718: a break at 710 hides the field, one at 720 leaves it visible. This
// method never shows a field again.
void FieldTextView::AdjustForPageBreak(Quarn::Coord y) {
    if (double(y) <= 0 || !IsPrintTextAdjustable()) return;
    IView* layout = FindEnclosingLayoutView(this);
    IView* text = GetTextView();
    if (!layout || !text) return;
    const double top = double(ConvertPointToView({0, 0}, layout).y);
    if (double(y) <= top) return;
    // The first line as the field's text sets it, in points and in whole
    // pixels, the larger; never below the text's own box.
    XText* shown = AcquireTextObject();
    const double line = shown ? double(shown->GetDefaultLineHeight()) : 0.0;
    ReleaseTextObject(shown);
    const double textTop = double(text->ConvertPointToView({0, 0}, this).y);
    const double limit = std::min(std::max(line, std::ceil(line)), textTop + double(text->GetFrame().height));
    if (double(y) < top + textTop + limit) SetVisible(false);
}
