/*
 * Shows a button as an icon box and a label box with a text view over the label, and outside
 * layout mode fits the button's frame to its label. Layout starts the fitting: the label is
 * measured on one line, the new width and then the new height are worked out and applied, and the
 * boxes are placed from the resulting bounds. A flag stays raised while a fitted frame is applied,
 * so that the layout this causes does not start another fit. Rows may share the boxes, but each
 * keeps its own label view. A bar's segment leaves placing and dragging to the bar.
 */
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "ovengine/StyleStateSet.h"

#include "headless/Clock.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleConverter.h"
#include "platkit/XText.h"
#include "layout/render/svg/SVGDocument.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <variant>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

/// Wide enough that no label wraps while it is measured.
constexpr double kUnwrappedWidth = 1e6;

using Manager = LayoutObjectRenderProxyManager;

// Null while there is no text view; the measuring text is then given null metrics.
const IXTextMetrics* GetTextMetricsOf(const TextView* view) {
    return view ? view->GetTextMetrics() : nullptr;
}

/// The label's extent laid out on one line with the metrics its text view
/// lays it out with; a copy is laid out, so that the text the view shows
/// keeps its layout and reports nothing.
Quarn::CoordSize MeasureLabelText(const XText& label, const IXTextMetrics* metrics) {
    XText scratch;
    scratch.SetMetrics(metrics);
    scratch.CopyFrom(label);
    // The zero height sets no limit, because the height is read from the laid-out text and not
    // from this rectangle.
    scratch.SetDestRect({0, 0, kUnwrappedWidth, 0});
    return {scratch.GetTextWidth(), scratch.GetTextHeight()};
}

/// The text engine's alignment for a text-align style value, and back.
int32_t TextAlignmentOf(int32_t styleValue) {
    switch (styleValue) {
    case OVStyle::kAlignLeft:
        return XText::kAlignLeft;
    case OVStyle::kAlignRight:
        return XText::kAlignRight;
    case OVStyle::kAlignJustify:
        return XText::kAlignJustified;
    // Any other value is centred, which is also what GetTextAlign gives when the style sets
    // nothing.
    default:
        return XText::kAlignCenter;
    }
}

// Needed when the text view reports a new width: it speaks in the engine's alignments, while
// FitWidthToText takes the style's.
int32_t StyleAlignmentOf(int32_t textAlignment) {
    switch (textAlignment) {
    case XText::kAlignLeft:
        return OVStyle::kAlignLeft;
    case XText::kAlignRight:
        return OVStyle::kAlignRight;
    case XText::kAlignJustified:
        return OVStyle::kAlignJustify;
    default:
        return OVStyle::kAlignCenter;
    }
}

// Both pointers are to string literals, so FindIconSource can hand a source out without anyone
// having to free it.
struct NamedIcon {
    const char16_t* name;
    const char* source;
};
// The program's own button icons.
constexpr NamedIcon kIcons[] = {
    {u"list", "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
              "<g class='ov_fill' fill='black'>"
              "<rect x='1' y='2' width='3' height='2'/><rect x='6' y='2' width='9' height='2'/>"
              "<rect x='1' y='7' width='3' height='2'/><rect x='6' y='7' width='9' height='2'/>"
              "<rect x='1' y='12' width='3' height='2'/><rect x='6' y='12' width='9' height='2'/></g></svg>"},
    {u"person", "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
                "<g class='ov_fill' fill='black'><circle cx='8' cy='5' r='3.5'/>"
                "<path d='M1 15 C1 10 15 10 15 15 Z'/></g></svg>"},
};

} // namespace

// The name must match exactly. An unknown name gives null, and DrawIcon then draws only if a
// document still comes back for it.
const char* ButtonLayoutObjectView::FindIconSource(const Quarn::unistring& name) {
    for (const NamedIcon& icon : kIcons)
        if (name == Quarn::unistring(icon.name)) return icon.source;
    return nullptr;
}

ButtonLayoutObjectView::~ButtonLayoutObjectView() {
    if (mTextView) {
        // References held elsewhere can keep the text view alive, so it is cut off from this owner
        // before it is released.
        mTextView->DetachOwner();
        mTextView->Release();
    }
    // Deleted only after the text view was detached, because AcquireTextObject lent this very text
    // to it.
    delete mLabelText;
    // Boxes shared with other rows' views outlive this one: they must not
    // call back into it until a row that draws them takes them over.
    for (CSSBlockView* block : {mTextBlock, static_cast<CSSBlockView*>(mIconBlock)}) {
        if (!block) continue;
        // Another row may have become the box's host since; its claim must stay, so the host is
        // cleared only when it is still this view.
        if (block->GetBlockHost() == static_cast<IBlockHostView*>(this)) block->SetBlockHost(nullptr);
        block->Release();
    }
}

// May run again on a view already built: each box and the label view are made only when absent and
// moved only when they hang in the wrong place. Gives back the base's inner box whether or not the
// button has parts of its own.
CSSBlockView* ButtonLayoutObjectView::BuildSubviews() {
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    if (!inner) return inner;
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button) return inner;
    LayoutView* sharingView = IsBlockViewSharingEnabled() ? GetEnclosingLayoutView() : nullptr;
    // The entry is found by object key and repetition, so the views of one button in different
    // rows meet at the same entry.
    LayoutView::SharedBlockViewEntry* entry =
        sharingView ? &sharingView->GetSharedBlockViewEntry(GetObjectKey(), GetRepetition()) : nullptr;
    // The text box tells whether the entry has been filled. A view that filled it finds its own
    // box here on the next build, and TakeSharedBlock then changes nothing.
    auto* sharedText = entry ? dynamic_cast<CSSBlockView*>(entry->GetView(OVStyle::kText)) : nullptr;
    if (sharedText) {
        // Another row's view of the button made the boxes: they are drawn by
        // whichever row draws, each row with a label view of its own.
        TakeSharedBlock(mTextBlock, sharedText);
        // The entry may hold no icon box; the cast then gives null and an icon box held until now
        // is let go.
        TakeSharedBlock(mIconBlock, dynamic_cast<IconBlockView*>(entry->GetView(OVStyle::kIcon)));
        AttachBlockViews();
    } else {
        if (button->HasIcon()) {
            if (!mIconBlock) {
                mIconBlock = new IconBlockView(this);
                mIconBlock->Init(this, OVStyle::kIcon, GetBounds(), nullptr, true);
            }
            AdoptBlock(mIconBlock, inner);
            if (entry) entry->SetView(OVStyle::kIcon, mIconBlock);
        }
        // An icon-only button has no label to show or edit.
        if (button->HasLabel()) {
            if (!mTextBlock) {
                mTextBlock = new CSSBlockView;
                mTextBlock->Init(this, OVStyle::kText, GetBounds(), nullptr, true);
            }
            AdoptBlock(mTextBlock, inner);
            if (entry) entry->SetView(OVStyle::kText, mTextBlock);
        }
    }
    // Without a label box there is nothing to lay a label view over.
    if (!mTextBlock) return inner;
    // The label's view is never shared: each row edits and fits its own.
    IView* labelParent = entry ? static_cast<IView*>(this) : inner;
    DSDocWindow* window = GetWindow();
    if (!mTextView && GetControlViewFactory() && window)
        if (TextView* view = GetControlViewFactory()->CreateTextView(window, this)) SetTextView(view);
    // The wanted parent changes when sharing is turned on or off, so a label view that already
    // exists may have to move. The provider is set once the view is in its new place.
    if (mTextView && mTextView->GetParent() != labelParent) {
        if (mTextView->GetParent()) mTextView->RemoveFromParent();
        mTextView->Init(nullptr);
        labelParent->AddChild(mTextView);
        mTextView->SetTextObjectProvider(this);
    }
    return inner;
}

// A box has one parent, so it leaves the old one before it is added to the new. A box already in
// place keeps its position among its siblings.
void ButtonLayoutObjectView::AdoptBlock(CSSBlockView* block, CSSBlockView* inner) {
    if (block->GetParent() == inner) return;
    if (block->GetParent()) block->RemoveFromParent();
    inner->AddChild(block);
}

template <typename Block> void ButtonLayoutObjectView::TakeSharedBlock(Block*& held, Block* shared) {
    if (held == shared) return;
    // The new box gets its reference before the old one is let go. The old one is auto-released,
    // so that code still using it during this build does not lose it at once. A null `shared` just
    // empties the slot.
    if (shared) shared->AddReference();
    if (held) Viewkit::AutoReleaseView(held);
    held = shared;
}

// Outside layout mode the boxes are not shared, even where the base would allow it.
bool ButtonLayoutObjectView::IsBlockViewSharingEnabled() const {
    return LayoutObjectView::IsBlockViewSharingEnabled() && IsLayoutModeWindow();
}

// Makes this view the host of the boxes it holds. With shared boxes the host may be another row's
// view until then, and the boxes would call back into the wrong row.
void ButtonLayoutObjectView::AttachBlockViews() {
    LayoutObjectView::AttachBlockViews();
    for (CSSBlockView* block : {mTextBlock, static_cast<CSSBlockView*>(mIconBlock)})
        if (block) block->SetBlockHost(this);
}

void ButtonLayoutObjectView::SetTextView(TextView* view) {
    TextView::Replace(mTextView, view, this);
}

IView* ButtonLayoutObjectView::GetTextView() {
    return mTextView;
}

bool ButtonLayoutObjectView::DrawsComponentBox(Component component) {
    if (!LayoutObjectView::DrawsComponentBox(component)) return false;
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (component != OVStyle::kText || !button) return true;
    // At icon positions 2 to 5 the text box is not drawn; at 1 or 6 the base's answer stands.
    return !(button->GetIconPosition() >= 2 && button->GetIconPosition() <= 5);
}

// The label can be edited only through the design behaviour, and not while the window has a
// modeless dialog.
bool ButtonLayoutObjectView::IsInteractiveTextEnabled() {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    const DSDocWindow* window = GetWindow();
    return button && button->HasLabel() &&
           dynamic_cast<DesignButtonLayoutObjectBehavior*>(GetBehavior().get()) != nullptr &&
           !(window && window->HasModelessDialog());
}

bool ButtonLayoutObjectView::HasEventPriority(const ViewEvent* event, Quarn::CoordPoint) {
    DSDocWindow* window = GetWindow();
    const Quarn::LayoutObject* object = GetLayoutObject();
    // Views about to be rebuilt claim no events, since the one that took a press might be gone
    // before its release.
    if (!window || !object || window->IsViewRebuildPending()) return false;
    const bool layoutMode = IsLayoutModeWindow();
    if (const auto* step = dynamic_cast<const Quarn::ScriptStepButtonLayoutObject*>(object))
        return !layoutMode && step->HasAction();
    if (object->GetType() != Quarn::LayoutObject::kPopoverButtonObject) return false;
    if (!layoutMode) return true;
    constexpr int32_t kSelectionTool = 1;
    // In layout mode a popover button claims only the press and release of the mouse, and only
    // with the selection tool while a modeless dialog is open. Other events stay with the layout
    // editing.
    return window->HasModelessDialog() && window->GetCurrentTool() == kSelectionTool && event &&
           (event->kind == ViewEvent::Kind::MouseDown || event->kind == ViewEvent::Kind::MouseUp);
}

// What the render proxy displays comes before the object's own text, so the label can show data.
// The placeholder state is asked for only because the call requires it. Empty without a proxy and
// an object.
Quarn::unistring ButtonLayoutObjectView::GetLabel() const {
    if (LayoutObjectRenderProxy* proxy = GetRenderProxy()) {
        bool placeholder = false;
        return proxy->GetDisplayTextAndState(placeholder).text;
    }
    const Quarn::LayoutObject* object = GetLayoutObject();
    return object ? object->GetText() : Quarn::unistring();
}

// One text is made on first use and brought up to date at every call, so measuring and showing
// work from the same characters and style. The reference stays valid for the view's life.
XText& ButtonLayoutObjectView::LabelText() {
    if (!mLabelText) mLabelText = new XText;
    const Quarn::unistring label = GetLabel();
    // Set only when different, so that a text the view is showing is not reset each time the label
    // is measured.
    if (!(mLabelText->GetCharacters() == label)) mLabelText->SetCharacters(label);
    ObjectTextStyle style = GetTextStyle(GetBlockState());
    // A button's label is centred unless its style says otherwise.
    style.alignment = TextAlignmentOf(GetTextAlign());
    style.ApplyTo(*mLabelText);
    const int32_t vertical = GetTextVerticalAlign();
    // 0 is top and 2 is bottom; anything else is the middle, including the 1 that
    // GetTextVerticalAlign gives by default.
    const int32_t justification = vertical == 0   ? XText::kVJustifyTop
                                  : vertical == 2 ? XText::kVJustifyBottom
                                                  : XText::kVJustifyCenter;
    if (mLabelText->GetVerticalJustification() != justification) mLabelText->SetVerticalJustification(justification);
    return *mLabelText;
}

XText* ButtonLayoutObjectView::AcquireTextObject() {
    XText& text = LabelText();
    if (mTextView) {
        const CoordRect frame = mTextView->GetFrame();
        // The width is rounded up so that a fraction lost in the frame does not wrap the last
        // word: a frame 80.4 wide lets the text run to 81.
        text.SetDestRect({0, 0, std::ceil(double(frame.width)), frame.height});
    }
    return &text;
}

// The view keeps the label's text for as long as it lives; a caller gives nothing back.
void ButtonLayoutObjectView::ReleaseTextObject(XText*) {}

// The controller is asked about the object and not about this view. Outside layout mode there is
// no controller to ask and the answer is false.
bool ButtonLayoutObjectView::IsLabelBeingEdited() {
    LayoutView* layoutView = IsLayoutModeWindow() ? GetEnclosingLayoutView() : nullptr;
    LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    const Quarn::LayoutObject* object = GetLayoutObject();
    return controller && object && controller->IsEditingText(*object);
}

// The distance from each edge of the bounds to the content box in the given state. With bounds
// from 0 to 100 and content from 6 to 92, left is 6 and right is 8.
ButtonLayoutObjectView::ContentOffsets ButtonLayoutObjectView::GetContentOffsets(State state) {
    const CoordRect bounds = GetBounds();
    const StyleConverter self(bounds, GetObjectStyle(), OVStyle::kSelf, state);
    const CoordRect content = self.GetBackgroundBox(OVStyle::kContentBox);
    return {double(content.x) - double(bounds.x), double(content.y) - double(bounds.y),
            double(bounds.Right()) - double(content.Right()), double(bounds.Bottom()) - double(content.Bottom())};
}

Coord ButtonLayoutObjectView::GetIconSpacing() {
    // The icon's padding is the room it keeps from the label.
    const StyleConverter icon(GetBounds(), GetObjectStyle(), OVStyle::kIcon, GetBlockState());
    // The left padding serves as the gap on whichever side the icon lies; a negative one counts as
    // 0.
    return std::max(0.0, double(icon.Convert(icon.GetLengthValue(OVStyle::kPaddingLeft), OVStyle::kPaddingLeft)));
}

ButtonContentLayout::Placed ButtonLayoutObjectView::PlaceContent() {
    const CoordRect bounds = GetBounds();
    const ContentOffsets offsets = GetContentOffsets(GetBlockState());
    ButtonContentLayout layout;
    // Kept at 0 or more: a button 10 wide with offsets of 6 on both sides would otherwise leave a
    // content width of -2.
    layout.contentWidth = std::max(0.0, double(bounds.width) - offsets.left - offsets.right);
    layout.contentHeight = std::max(0.0, double(bounds.height) - offsets.top - offsets.bottom);
    // The boxes are placed in the button's own box, border included.
    layout.paddingLeft = offsets.left;
    layout.paddingTop = offsets.top;
    layout.iconSpacing = GetIconSpacing();
    layout.textAlign = GetTextAlign();
    layout.textVerticalAlign = GetTextVerticalAlign();
    if (const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject())) {
        layout.iconPosition = button->GetIconPosition();
        layout.glyphSize = button->GetGlyphSize();
    }
    // The label being edited keeps the whole label box: its caret follows the
    // text as it grows.
    return layout.Arrange(
        [&](const CoordRect& box) {
            const Quarn::CoordSize text = MeasureLabelText(LabelText(), GetTextMetricsOf(mTextView));
            // The label asks for no more than the box it is offered: a text 140 wide in a box of
            // 90 takes 90, a text of 50 takes 50.
            return Quarn::CoordSize{std::min(double(box.width), double(text.width)),
                                    std::min(double(box.height), double(text.height))};
        },
        IsLabelBeingEdited());
}

// Gives `unset` when there is no style, when the state has no value for the property, or when the
// value is not a whole number.
int32_t ButtonLayoutObjectView::GetStyleEnum(Quarn::OVStyle::Property property, int32_t unset) {
    const Quarn::IStyle* style = GetObjectStyle();
    const OVStyle::Value* value = style ? style->FindValue(OVStyle::kSelf, GetBlockState(), property) : nullptr;
    const int32_t* number = value ? std::get_if<int32_t>(value) : nullptr;
    return number ? *number : unset;
}

int32_t ButtonLayoutObjectView::GetTextAlign() {
    return GetStyleEnum(OVStyle::kTextAlign, OVStyle::kAlignCenter);
}

int32_t ButtonLayoutObjectView::GetTextVerticalAlign() {
    return GetStyleEnum(OVStyle::kVerticalAlign, 1);
}

// The room that label and icon need together, without the button's own padding and border, which
// the fitting adds. Nothing is given for a missing or empty label, and FitToLabel then leaves the
// frame alone.
std::optional<Quarn::CoordSize> ButtonLayoutObjectView::MeasureLabel() {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button || !button->HasLabel()) return std::nullopt;
    XText& text = LabelText();
    if (text.GetCharacters().empty()) return std::nullopt;
    const Quarn::CoordSize measured = MeasureLabelText(text, GetTextMetricsOf(mTextView));
    double width = measured.width;
    double height = measured.height;
    // The icon keeps its place beside or above the label: the text alone
    // would leave the two overlapping.
    const double icon = Coord(button->GetGlyphSize() + 2.0);
    switch (button->GetIconPosition()) {
    case Quarn::ButtonLayoutObject::kIconLeft:
    case Quarn::ButtonLayoutObject::kIconRight:
        // With a glyph size of 16, icon padding of 4 and a label of 50 by 14, the icon counts as
        // 18: the width is 50 + 18 + 4 = 72 and the height is the larger of 14 and 18, so 18.
        width += icon + double(GetIconSpacing());
        height = std::max(height, icon);
        break;
    case Quarn::ButtonLayoutObject::kIconAbove:
    case Quarn::ButtonLayoutObject::kIconBelow:
        // The same label with its icon above or below needs a width of 50, the larger of 50 and
        // 18, and a height of 14 + 18 + 4 = 36.
        width = std::max(width, icon);
        height += icon + double(GetIconSpacing());
        break;
    default:
        break;
    }
    return Quarn::CoordSize{width, height};
}

// Places the icon box, then the label box, then the text view, whose frame is derived from the
// label box and so has to come last.
void ButtonLayoutObjectView::UpdateContentFrame() {
    if (!mTextBlock && !mIconBlock) return;
    const ButtonContentLayout::Placed placed = PlaceContent();
    if (mIconBlock) {
        mIconBlock->SetBlockRect(placed.icon);
        mIconBlock->LayoutFromHost();
    }
    if (!mTextBlock) return;
    mTextBlock->SetBlockRect(placed.label);
    mTextBlock->LayoutFromHost();
    if (!mTextView) return;
    // Shared boxes may lie under another row's view just now: the label's
    // place is then where the box sits in this view's own inner box.
    IView* container = mTextView->GetParent();
    IView* blockParent = mTextBlock->GetParent();
    const bool underThis = blockParent && blockParent->IsDescendantOf(this);
    // From here blockParent is the view whose coordinates the label's place is given in: the box's
    // real parent when that lies in this view, otherwise this view's own inner box.
    if (!underThis) blockParent = GetInnerBlockView();
    // A box under this view gives its actual frame; one under another row is passed over for the
    // place just computed. If either parent is missing, the computed place is used without
    // conversion.
    const CoordRect frame =
        container && blockParent && blockParent->IsDescendantOf(this)
            ? blockParent->GetBoundingRectOfRectInTermsOfView(underThis ? mTextBlock->GetFrame() : placed.label,
                                                               container)
            : placed.label;
    // A label without room is hidden and keeps its last frame, so the text is not laid out into an
    // empty one.
    const bool empty = frame.width <= 0 || frame.height <= 0;
    mTextView->SetVisible(!empty);
    if (!empty) mTextView->SetFrame(frame);
}

void ButtonLayoutObjectView::LayoutContents(const CoordRect& bounds) {
    LayoutObjectView::LayoutContents(bounds);
    // The provider is set only when it is not this view already, which spares the text view a
    // needless change at every layout.
    if (mTextView && mTextView->GetTextObjectProvider() != this) mTextView->SetTextObjectProvider(this);
    // Comes last because it may change the frame that was just laid out, which lays the button out
    // again.
    FitToLabel(std::nullopt);
}

void ButtonLayoutObjectView::FitToLabel(std::optional<int32_t> alignment) {
    // The layout that ApplyFittedFrame forces comes back here; without this return each fit would
    // start the next.
    if (mFittingToText) return;
    if (const std::optional<Quarn::CoordSize> needed = MeasureLabel()) {
        // Width goes first: FitHeightToText reads the frame anew and so builds on the width
        // already applied. A given alignment is the one the text view reported; otherwise the
        // style's is used.
        FitWidthToText(needed->width, alignment.value_or(GetTextAlign()));
        FitHeightToText(needed->height);
    }
}

void ButtonLayoutObjectView::Restyle() {
    LayoutObjectView::Restyle();
    if (mTextView) {
        // Setting the same provider again could pass for no change. Taking it away first makes the
        // text view ask for its text anew, and LabelText then applies the new style.
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->SetTextObjectProvider(this);
    }
}

// The search begins with the given view itself and goes up through owners as well as parents.
SegmentedBarLayoutObjectView* ButtonLayoutObjectView::FindEnclosingSegmentedBarView(IView* view) {
    for (IView* v = view; v; v = v->GetOwnerOrParent())
        if (auto* bar = dynamic_cast<SegmentedBarLayoutObjectView*>(v)) return bar;
    return nullptr;
}

ButtonLayoutObjectView* ButtonLayoutObjectView::FindEnclosingButtonView(IView* view) {
    for (IView* v = view; v; v = v->GetOwnerOrParent())
        if (auto* button = dynamic_cast<ButtonLayoutObjectView*>(v)) return button;
    return nullptr;
}

// Only for layout mode. The clone shares this view's behaviour and does not get one of its own. It
// comes back auto-released, so a caller that keeps it must take a reference.
LayoutObjectView* ButtonLayoutObjectView::CreateClone() {
    DSDocWindow* window = GetWindow();
    if (!window || !IsLayoutModeWindow()) return nullptr;
    auto* clone = new ButtonLayoutObjectView(*window, GetObjectKey(), GetRecordKey(), GetRepetition());
    clone->SetViewFlag(kBuiltApartFlag, HasViewFlag(kBuiltApartFlag));
    clone->SetControlViewFactory(GetControlViewFactory());
    clone->InitWithBehavior(GetBehavior(), GetDelegate(), GetRenderProxyManager());
    Viewkit::AutoReleaseView(clone);
    return clone;
}

// Can only lift a refusal of the base, not add one.
bool ButtonLayoutObjectView::RefusesMouseEvent(const ViewEvent& event) {
    if (!LayoutObjectView::RefusesMouseEvent(event)) return false;
    // A locked segment still lets its bar take the click.
    const Quarn::LayoutObject* object = GetLayoutObject();
    const DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const Quarn::LayoutObject* parent = object && layout ? layout->GetObjectStore().Get(object->GetParentKey()) : nullptr;
    return !(parent && parent->GetType() == Quarn::LayoutObject::kButtonBarObject);
}

CoordRect ButtonLayoutObjectView::GetCachedFrame() {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    // A segment answers with an empty frame, because its bar decides where it lies. Code that
    // needs its real place uses GetFrame, as CollectViewsHit does.
    if (button && button->IsSegment()) return {};
    return LayoutObjectView::GetCachedFrame();
}

void ButtonLayoutObjectView::CollectViewsHit(IView& root, const CoordRect& rect, IViewHitVisitor& visitor,
                                             ViewHitMode mode, std::vector<IView*>& out) {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button || !button->IsSegment()) {
        CollectViewAndSubviewsHit(*this, root, rect, visitor, mode, out);
        return;
    }
    // The bar places its segments: a segment's frame is where it lies in the bar.
    IView* parent = GetParent();
    if (!IsVisible() || !parent) return;
    const CoordRect frame = parent->GetBoundingRectOfRectInTermsOfView(GetFrame(), &root);
    // Only the segment itself is reported, not its subviews, and its frame is first turned into
    // the root's coordinates, in which `rect` is given.
    if (RectHitsFrame(rect, frame, mode) && visitor.AcceptsView(*this)) out.push_back(this);
}

Quarn::CoordPoint ButtonLayoutObjectView::GetBadgeAnchorPoint() {
    const CoordRect frame = GetCachedFrame();
    return {double(frame.Right()) - 2, double(frame.Bottom()) - 2};
}

bool ButtonLayoutObjectView::SetSelected(bool selected, bool exclusive) {
    const bool changed = LayoutObjectView::SetSelected(selected, exclusive);
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (button && button->IsSegment())
        if (SegmentedBarLayoutObjectView* bar = FindEnclosingSegmentedBarView(GetOwnerOrParent())) bar->NeedsDisplay(true);
    return changed;
}

// The test that the drag methods share: null unless this is a segment lying directly in a bar in
// layout mode. A null answer sends them down the ordinary path.
SegmentedBarLayoutObjectView* ButtonLayoutObjectView::GetLayoutModeBar() {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button || !button->IsSegment() || !IsLayoutModeWindow()) return nullptr;
    return dynamic_cast<SegmentedBarLayoutObjectView*>(GetParent());
}

bool ButtonLayoutObjectView::OnMouseDown(const ViewEvent& event) {
    // Taken before the base handles the press, so that the bar gets the true start of the press
    // when a segment drag begins.
    mPressedAtMs = Testing::Clock::GetMilliseconds();
    return LayoutObjectView::OnMouseDown(event);
}

bool ButtonLayoutObjectView::TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) {
    SegmentedBarLayoutObjectView* bar = GetLayoutModeBar();
    if (!bar) return LayoutObjectView::TrackDrag(start, current, modifiers);
    // The first move asks the bar to begin a drag; if it declines, the button is dragged like any
    // other object. Later moves find the drag running and go straight on.
    if (!bar->IsDraggingSegment() && !bar->BeginSegmentDrag(*this, ConvertPointToView(start, bar), mPressedAtMs))
        return LayoutObjectView::TrackDrag(start, current, modifiers);
    bar->DragSegmentTo(ConvertPointToView(current, bar));
    return true;
}

void ButtonLayoutObjectView::OnMouseDragEnd(const ViewEvent& event) {
    // While the bar drags a segment, the end of the drag is the bar's alone and the base does not
    // hear of it.
    if (SegmentedBarLayoutObjectView* bar = GetLayoutModeBar(); bar && bar->IsDraggingSegment()) {
        bar->EndSegmentDrag();
        return;
    }
    LayoutObjectView::OnMouseDragEnd(event);
}

void ButtonLayoutObjectView::OnEndMouseTracking() {
    // Tracking can stop without a drag end, and the bar would then be left dragging. Unlike in
    // OnMouseDragEnd, the base is called in either case.
    if (SegmentedBarLayoutObjectView* bar = GetLayoutModeBar(); bar && bar->IsDraggingSegment()) bar->EndSegmentDrag();
    LayoutObjectView::OnEndMouseTracking();
}

ButtonLayoutObjectView::State ButtonLayoutObjectView::GetBlockState() {
    const State state = LayoutObjectView::GetBlockState();
    // The bar's chosen segment (one whose popover is open among them) keeps
    // its checked look beneath its hover, press or focus.
    const auto* segment = dynamic_cast<const BrowseSegmentLayoutObjectBehavior*>(GetBehavior().get());
    if (!segment || !segment->IsChecked()) return state;
    // A plain checked segment shows the checked state alone; one that is hovered, for example,
    // gets hover laid over checked.
    if (state == OVStyle::kNormal) return OVStyle::kChecked;
    return Quarn::StyleStateSet::Over(state, OVStyle::kChecked);
}

IView* ButtonLayoutObjectView::GetPopoverView(bool create) {
    return LayoutObjectView::GetPopoverView(create);
}

bool ButtonLayoutObjectView::OpenPopover() {
    auto* popover = dynamic_cast<PopoverLayoutObjectView*>(GetPopoverView(true));
    if (!popover) return false;
    popover->OpenPopover();
    // Asked after opening, so the caller learns whether the popover is really open and not just
    // that it exists.
    return popover->IsOpen();
}

void ButtonLayoutObjectView::SetVisibleAndRedisplay(bool visible) {
    // Compared before the base changes the visibility; afterwards the two would be equal and the
    // bar would not be told.
    const bool changed = IsVisible() != visible;
    LayoutObjectView::SetVisibleAndRedisplay(visible);
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!changed || !button || !button->IsSegment()) return;
    // Posted and not sent, so the bar takes it up later and not in the middle of this change.
    if (SegmentedBarLayoutObjectView* bar = FindEnclosingSegmentedBarView(GetOwnerOrParent()))
        IView::PostMessage(bar->ID(), nullptr, Manager::kVisibilityMessage, 0);
}

void ButtonLayoutObjectView::HandleViewMessage(uint64_t message) {
    LayoutObjectView::HandleViewMessage(message);
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button) return;
    // For a segment these three messages end here, since none of them changes the label.
    if (button->IsSegment() && (message == Manager::kPressedOnMessage || message == Manager::kPressedOffMessage ||
                                message == Manager::kVisibilityMessage)) {
        // A segment's press and visibility are its bar's to know: the bar
        // keeps its chosen segment still while a press lasts.
        if (message == Manager::kPressedOffMessage) {
            const auto* step = dynamic_cast<const Quarn::ScriptStepButtonLayoutObject*>(button);
            // Checked before the bar gets the message, so that the bar finds this segment chosen
            // when it handles the release. Segments without an action are left as they are.
            if (step && step->HasAction() && GetBehavior()) GetBehavior()->SetState(OVStyle::kChecked, true);
        }
        if (SegmentedBarLayoutObjectView* bar = FindEnclosingSegmentedBarView(GetOwnerOrParent()))
            IView::SendMessage(bar->ID(), nullptr, message, 0);
        return;
    }
    // New contents matter to a label only when it is to be laid out again
    // or shows the record's fields; new data always does.
    const bool labelChanged =
        message == Manager::kDataChangedMessage ||
        (message == Manager::kContentsChangedMessage &&
         button->HasTextFlag(Quarn::LayoutObject::kRelayoutTextFlag | Quarn::LayoutObject::kMergeFieldsTextFlag));
    if (!labelChanged) return;
    if (mTextView) {
        // Taken away and given back so that the text view fetches the changed label, as in
        // Restyle.
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->SetTextObjectProvider(this);
    }
    // A label beside or above an icon moves the icon when its size changes.
    const uint8_t position = button->GetIconPosition();
    // The range test relies on the four icon positions from above to right having consecutive
    // values.
    if (position >= Quarn::ButtonLayoutObject::kIconAbove && position <= Quarn::ButtonLayoutObject::kIconRight)
        RequestBlockLayout(true, false);
    NeedsDisplay(true);
}

void ButtonLayoutObjectView::NeedsDisplay(bool contentChanged) {
    LayoutObjectView::NeedsDisplay(contentChanged);
    // The label is a view of its own, possibly outside the inner box, so it is marked along with
    // the button.
    if (mTextView) mTextView->NeedsDisplay(contentChanged);
}

// The last step is only for an unlocked object whose label is being edited in this size change;
// other labels get their new size through the ordinary layout.
void ButtonLayoutObjectView::ResizeObjectBy(const CoordRect& bounds, int32_t a, int32_t b, bool skip, bool keep) {
    LayoutObjectView::ResizeObjectBy(bounds, a, b, skip, keep);
    const Quarn::LayoutObject* object = GetLayoutObject();
    // A label being edited is laid out again in the new size.
    if (!object || object->IsLocked() || !mTextView || !IsLabelBeingEdited()) return;
    if (XText* text = mTextView->GetText()) mTextView->TextChanged(text, false);
}

// Fitting the label ---------------------------------------------------------------------

bool ButtonLayoutObjectView::MayFitToText() {
    // In layout mode the frame is what is being designed, so it must not follow the label.
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    // A bar places its segments itself.
    if (!button || button->IsSegment() || IsLayoutModeWindow()) return false;
    // A view outside a window's live tree has no settled place to fit in.
    return GetTopLevelView() && !IsInOrphanedHierarchy();
}

void ButtonLayoutObjectView::ApplyFittedFrame(const CoordRect& frame) {
    const Quarn::LayoutObject* object = GetLayoutObject();
    // Raises the flag for the whole of this method and lowers it on every way out. Both FitToLabel
    // and the text view's size reports look at it while the new frame is being laid out.
    struct Fitting {
        bool& flag;
        explicit Fitting(bool& f) : flag(f) { flag = true; }
        ~Fitting() { flag = false; }
    } fitting(mFittingToText);
    // The frame is set again with the object's turn, as placing it does.
    const bool sideways = object && (object->GetRotation() == 900 || object->GetRotation() == 2700);
    IView::SetFrame(frame, sideways ? CoordRect{0, 0, frame.height, frame.width} : CoordRect{0, 0, frame.width, frame.height},
                    object ? -object->GetRotationDegrees() : 0.0);
    RequestBlockLayout(true, false);
    // Laid out at once, while the flag is still raised; a layout left for later would start
    // fitting again.
    LayoutIfNeeded(true);
    NeedsDisplay(true);
}

Quarn::CoordSize ButtonLayoutObjectView::FitWidthToText(Coord textWidth, int32_t alignment) {
    // The empty size means that no fitting took place; otherwise the result is the frame's size,
    // whether it changed or not.
    if (!MayFitToText()) return {};
    const CoordRect frame = GetFrame();
    const int32_t rotation = GetLayoutObject()->GetRotation();
    // The normal state's offsets are used whatever state is showing, so the button does not change
    // its size when it is hovered or pressed.
    const ContentOffsets offsets = GetContentOffsets(OVStyle::kNormal);
    const CoordRect fitted = FitButtonWidthToText(frame, textWidth, offsets.left + offsets.right,
                                                  ComputeFrameRect(nullptr), alignment, rotation, false);
    // An unchanged frame is not set again, which spares a full layout each time the label already
    // fits.
    if (!(fitted == frame)) ApplyFittedFrame(fitted);
    return {fitted.width, fitted.height};
}

Quarn::CoordSize ButtonLayoutObjectView::FitHeightToText(Coord textHeight) {
    if (!MayFitToText()) return {};
    const CoordRect frame = GetFrame();
    // With no row to stay within, the button may grow downwards without limit.
    double maxBottom = Coord::kMaximum;
    if (const PartsView* row = GetPartsView(); row && row->GetOwnRow()) {
        const CoordRect inRow = GetParent() ? GetParent()->GetBoundingRectOfRectInTermsOfView(frame, row) : frame;
        // The row's bottom in the coordinates of the button's frame. With the frame at y 10, the
        // same edge at 50 in the row and a row ending at 200, the limit is 10 + (200 - 50) = 160.
        maxBottom = double(frame.y) + (double(row->GetBounds().Bottom()) - double(inRow.y));
    }
    const int32_t rotation = GetLayoutObject()->GetRotation();
    const ContentOffsets offsets = GetContentOffsets(OVStyle::kNormal);
    const CoordRect fitted = FitButtonHeightToText(frame, textHeight, offsets.top + offsets.bottom,
                                                   ComputeFrameRect(nullptr), maxBottom, rotation, false);
    if (!(fitted == frame)) ApplyFittedFrame(fitted);
    return {fitted.width, fitted.height};
}

Coord ButtonLayoutObjectView::TextWidthChanged(Coord, int32_t alignment) {
    // The text wraps in the label's box, so the width it reports can be no
    // guide to what the label needs: the label is measured on one line.
    if (!MayFitToText() || mFittingToText) return 0;
    // Fits height as well as width, with the alignment the text view reported in place of the
    // style's.
    FitToLabel(StyleAlignmentOf(alignment));
    return GetFrame().width;
}

// The reported height is ignored as the width is in TextWidthChanged: the label is measured anew
// and both sides are fitted.
Coord ButtonLayoutObjectView::TextHeightChanged(Coord) {
    if (!MayFitToText() || mFittingToText) return 0;
    FitToLabel(std::nullopt);
    return GetFrame().height;
}

IView* ButtonLayoutObjectView::GetRowView() {
    return GetPartsView();
}

void ButtonLayoutObjectView::GetBackgroundColor(igColor& color) {
    color = {1, 1, 1, 0};
}

void ButtonLayoutObjectView::DrawIcon(IGraphics& graphics, const CoordRect& box, const igColor& color) {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button || !button->HasIcon()) return;
    // The glyph shrinks to the shorter side of its box but does not grow beyond its own size: 16
    // in a box of 30 by 12 is drawn at 12.
    const double glyph = std::min({double(button->GetGlyphSize()), double(box.width), double(box.height)});
    // Centred both ways: a glyph of 16 in a box of 30 by 20 starts 7 in from the left and 2 down
    // from the top.
    const CoordRect target{box.x + (box.width - glyph) / 2, box.y + (box.height - glyph) / 2, glyph, glyph};
    if (const SVGDocument* document = GetFieldIconDocument(FindIconSource(button->GetIconName()))) {
        SVGFillPaint paint;
        paint.color = color;
        // The state is saved around the drawing so that what the document sets does not carry over
        // to later drawing.
        graphics.SaveState();
        document->DrawInRect(&graphics, target, &paint);
        graphics.RestoreState();
    }
}

int32_t ButtonLayoutObjectView::Automation_GetViewType() const {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    return button && button->IsSegment() ? kSegmentViewType : kButtonViewType;
}

std::string ButtonLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return "Button: " + std::to_string(ID());
}

std::string ButtonLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    Quarn::unistring title = GetLabel();
    // Without a label, the object's own accessibility title.
    if (title.empty() && GetBehavior()) (void)GetBehavior()->GetHelpText(1, 0, title);
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (button && button->IsSegment())
        if (SegmentedBarLayoutObjectView* bar =
                FindEnclosingSegmentedBarView(const_cast<ButtonLayoutObjectView*>(this)->GetOwnerOrParent())) {
            const Quarn::unistring place = bar->GetSegmentPositionText(*this);
            // A segment adds its place in the bar after a space, or has the place as its whole
            // title when it has no other.
            if (!place.empty()) title = title.empty() ? place : Quarn::unistring(title + u" " + place);
        }
    return title.ToUTF8();
}

std::string ButtonLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() const {
    // The title, then what the object's accessibility title adds.
    std::string description = Automation_GetMeaningfulTitleForUserAsUTF8String();
    Quarn::unistring base;
    if (GetBehavior()) (void)GetBehavior()->GetHelpText(1, 0, base);
    // Added only when there is one, so a description without it does not end in a space.
    if (!base.empty()) description += " " + base.ToUTF8();
    return description;
}

bool ButtonLayoutObjectView::Automation_Invoke() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return false;
    // The behaviour may take the click itself (a layout-mode click passed on).
    const CoordRect bounds = GetBounds();
    // Asked about the button's middle, as a click there would be. When the behaviour passes it on,
    // the call counts as done and no invoked event is sent.
    if (GetBehavior() &&
        GetBehavior()->ShouldPassEventToParent({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2}))
        return true;
    // A locked object cannot be invoked in layout mode; outside it the lock does not matter here.
    if (object->IsLocked() && IsLayoutModeWindow()) return false;
    bool performed = false;
    if (dynamic_cast<const Quarn::ScriptStepButtonLayoutObject*>(object)) {
        DSDocWindow* window = GetWindow();
        // Without a window, or when the action reports an error, the result is false.
        performed = window && !window->PerformButtonAction(*object).IsError();
    } else if (object->GetType() == Quarn::LayoutObject::kPopoverButtonObject) {
        (void)GetPopoverView(true);
        performed = OpenPopover();
    }
    // Sent even when the action failed; only the returned value tells whether it was performed.
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kInvokedEvent);
    return performed;
}

// Only a bar's segment in use can be selected in this sense; with any other behaviour the cast
// gives null and the answer is false.
bool ButtonLayoutObjectView::Automation_IsSelected() const {
    const auto* segment = dynamic_cast<const BrowseSegmentLayoutObjectBehavior*>(GetBehavior().get());
    return segment && segment->IsChecked();
}
