/*
 * Shows a layout object's text by lending one reusable XText, refilled from the render proxy, to a
 * text view the object owns. BuildSubviews puts a styled text block and the text view side by side
 * in the container, and UpdateContentFrame fits the text view inside the block's border and
 * padding. Changes of style or data ask the text view to apply its provider again, which leads
 * back to AcquireTextObject. In the other direction the text view reports its text's size as a
 * delegate call, and this view resizes itself under a flag that stops the reports from recursing.
 */
#include "layout/objects/TextLayoutObjectView.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Manager = LayoutObjectRenderProxyManager;

TextLayoutObjectView::~TextLayoutObjectView() {
    // The text view may outlive this object if others hold references to it, so it must drop its
    // pointers back here before the release. The lent text is deleted only after that, because the
    // text view could still refer to it until then.
    if (mTextView) {
        mTextView->DetachOwner();
        mTextView->Release();
    }
    delete mProvidedText;
    if (mTextBlock) mTextBlock->Release();
}

LayoutObjectView* TextLayoutObjectView::CreateClone() {
    DSDocWindow* window = GetWindow();
    if (!window) return nullptr;
    auto* clone = new TextLayoutObjectView(*window, GetObjectKey(), GetRecordKey(), GetRepetition());
    // The flag and the factory are carried over before the clone is initialised: BuildSubviews
    // makes no text view while the factory is missing.
    clone->SetViewFlag(kBuiltApartFlag, HasViewFlag(kBuiltApartFlag));
    clone->SetControlViewFactory(GetControlViewFactory());
    clone->InitWithBehavior(GetBehavior(), GetDelegate(), GetRenderProxyManager());
    // The clone is handed to the autorelease mechanism, so a caller that wants to keep it must
    // take its own reference or put it into a view tree.
    Viewkit::AutoReleaseView(clone);
    return clone;
}

// Can run repeatedly: the block and the text view are each made once and kept. Without a factory
// or a window there is just the block, and a later call can still add the text view.
CSSBlockView* TextLayoutObjectView::BuildSubviews() {
    CSSBlockView* container = LayoutObjectView::BuildSubviews();
    if (!container) return container;
    if (!mTextBlock) {
        mTextBlock = new CSSBlockView;
        mTextBlock->Init(this, OVStyle::kText, GetBounds(), nullptr, true);
        container->AddChild(mTextBlock);
    }
    DSDocWindow* window = GetWindow();
    if (!mTextView && GetControlViewFactory() && window)
        if (TextView* view = GetControlViewFactory()->CreateTextView(window, this)) SetTextView(view);
    // The parent check keeps the text view from being added twice and also attaches one that
    // SetTextView installed earlier. It becomes a sibling of the block, not its child, which is
    // why UpdateContentFrame adds the block's own origin.
    if (mTextView && !mTextView->GetParent()) {
        mTextView->Init(nullptr);
        container->AddChild(mTextView);
        mTextView->SetTextObjectProvider(this);
    }
    return container;
}

void TextLayoutObjectView::SetTextView(TextView* view) {
    TextView::Replace(mTextView, view, this);
}

IView* TextLayoutObjectView::GetTextView() {
    return mTextView;
}

bool TextLayoutObjectView::GetFirstBaseline(Quarn::CoordPoint& point) {
    // On failure the caller's point stays untouched. On success it arrives in the text view's
    // coordinates and is converted to this view's.
    if (!mTextView || !mTextView->GetFirstBaseline(point)) return false;
    point = mTextView->ConvertPointToView(point, this);
    return true;
}

IView* TextLayoutObjectView::GetTextObject() {
    if (mTextView) return mTextView;
    DSDocWindow* window = GetWindow();
    return window ? window->GetActiveObjectView() : nullptr;
}

void TextLayoutObjectView::ResizeObjectBy(const CoordRect& bounds, int32_t a, int32_t b, bool skip,
                                          bool keep) {
    LayoutObjectView::ResizeObjectBy(bounds, a, b, skip, keep);
    LayoutObject* object = GetLayoutObject();
    // A locked object keeps its text as it was laid out.
    if (!object || object->IsLocked() || !mTextView) return;
    object->SetTextFlag(LayoutObject::kRelayoutTextFlag, true);
    if (XText* text = mTextView->GetText()) mTextView->TextChanged(text, false);
}

// Both provider calls only record a request, and the later one wins. The effect is one deferred
// update that applies this provider again and lays the text out in the new style.
void TextLayoutObjectView::Restyle() {
    LayoutObjectView::Restyle();
    if (mTextView) {
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->SetTextObjectProvider(this);
    }
}

void TextLayoutObjectView::LayoutContents(const CoordRect&) {
    // Each SetTextObjectProvider call queues deferred work, so an ordinary layout pass makes it
    // only when the provider really differs.
    if (mTextView && mTextView->GetTextObjectProvider() != this) mTextView->SetTextObjectProvider(this);
}

void TextLayoutObjectView::UpdateContentFrame() {
    CSSBlockView* container = GetInnerBlockView();
    if (!container || !mTextBlock) return;
    // The block must take its rectangle and lay itself out before its frame is read below. For
    // example, a block at (10, 5) sized 100 by 40 with a border of 1 and padding of 4 on each side
    // puts the text view at (15, 10), sized 90 by 30. Insets larger than the block give a size of
    // zero, not a negative one.
    mTextBlock->SetBlockRect(container->GetBounds());
    mTextBlock->LayoutFromHost();
    if (!mTextView) return;
    const CoordRect block = mTextBlock->GetFrame();
    const Coord left = mTextBlock->GetBorderLeft() + mTextBlock->GetPaddingLeft();
    const Coord top = mTextBlock->GetBorderTop() + mTextBlock->GetPaddingTop();
    mTextView->SetFrame({block.x + left, block.y + top,
                         std::max<Coord>(0, block.width - left - mTextBlock->GetBorderRight() -
                                                mTextBlock->GetPaddingRight()),
                         std::max<Coord>(0, block.height - top - mTextBlock->GetBorderBottom() -
                                                mTextBlock->GetPaddingBottom())});
}

void TextLayoutObjectView::HandleViewMessage(uint64_t message) {
    LayoutObjectView::HandleViewMessage(message);
    const bool refresh =
        message == Manager::kDataChangedMessage || message == Manager::kContentsChangedMessage;
    if (!refresh) return;
    if (mTextView) {
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->SetTextObjectProvider(this);
    }
    // A data change redraws with the flag false; just the contents message reports changed
    // content.
    NeedsDisplay(message == Manager::kContentsChangedMessage);
}

void TextLayoutObjectView::NeedsDisplay(bool contentChanged) {
    LayoutObjectView::NeedsDisplay(contentChanged);
    if (mTextView) mTextView->NeedsDisplay(contentChanged);
}

// The text ----------------------------------------------------------------------------

Quarn::unistring TextLayoutObjectView::GetDisplayText() {
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    if (!proxy) return {};
    bool placeholder = false;
    return proxy->GetDisplayTextAndState(placeholder).text;
}

// Returns the same XText each time, brought up to date on the way out. Characters are set only
// when they differ, while style, paragraphs and destination are applied on every call, since they
// can change when the characters do not.
XText* TextLayoutObjectView::AcquireTextObject() {
    if (!mProvidedText) mProvidedText = new XText;
    // The proxy's own text, not a copy: a long value is held as few times as can be.
    static const Quarn::unistring kNone;
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    bool placeholder = false;
    const Quarn::unistring& text = proxy ? proxy->GetDisplayTextAndState(placeholder).text : kNone;
    if (!(mProvidedText->GetCharacters() == text)) mProvidedText->SetCharacters(text);
    GetTextStyle(OVStyle::kNormal).ApplyTo(*mProvidedText);
    if (const Quarn::LayoutObject* object = GetLayoutObject())
        ApplyObjectParagraphs(object->GetParagraphStyle(), *mProvidedText);
    if (mTextView) {
        const CoordRect frame = mTextView->GetFrame();
        // The width is rounded up, as TextView::Relayout does for its content: 99.3 becomes 100.
        // Both sides thus agree on the width in which lines wrap.
        mProvidedText->SetDestRect({0, 0, std::ceil(double(frame.width)), frame.height});
    }
    return mProvidedText;
}

// The view keeps its text for as long as it lives; a caller gives nothing back.
void TextLayoutObjectView::ReleaseTextObject(XText*) {}

// Following the text's size -------------------------------------------------------------

bool TextLayoutObjectView::MayResizeToText() {
    // While ApplyTextFrame runs, the flag makes this answer false, so size reports from the layout
    // it starts are turned away.
    if (mResizingToText || IsLayoutModeWindow() || !GetLayoutObject()) return false;
    return GetTopLevelView() && !IsInOrphanedHierarchy();
}

Quarn::CoordSize TextLayoutObjectView::ContentInsets() {
    if (!mTextBlock) return {};
    return {mTextBlock->GetHorizontalInsets(), mTextBlock->GetVerticalInsets()};
}

void TextLayoutObjectView::ApplyTextFrame(const CoordRect& frame) {
    // The guard clears the flag on every way out of the function, including an exception; a flag
    // left set would stop the view from following its text for good.
    struct Resizing {
        bool& flag;
        explicit Resizing(bool& f) : flag(f) { flag = true; }
        ~Resizing() { flag = false; }
    } resizing(mResizingToText);
    SetFrame(frame);
    LayoutIfNeeded(true);
    NeedsDisplay(true);
}

Coord TextLayoutObjectView::TextHeightChanged(Coord height) {
    // Zero tells the caller that the view did not follow; otherwise the result is the height of
    // the whole view, insets included.
    if (!MayResizeToText()) return 0;
    CoordRect frame = GetFrame();
    double wanted = std::ceil(double(height + ContentInsets().height));
    // The view does not reach beyond its row.
    if (const PartsView* row = GetPartsView(); row && row->GetOwnRow()) {
        // The frame is in the parent's coordinates and has to be converted to the row's before the
        // two are compared. With a text height of 30.2 and insets of 10 the wish is 41; if the row
        // ends at 100 and the view starts at 70 in it, the height becomes 30.
        const CoordRect rowBounds = row->GetBounds();
        const CoordRect inRow =
            GetParent() ? GetParent()->GetBoundingRectOfRectInTermsOfView(frame, row) : frame;
        wanted = std::min<double>(wanted, rowBounds.Bottom() - inRow.y);
    }
    if (wanted == double(frame.height)) return frame.height;
    frame.height = wanted;
    ApplyTextFrame(frame);
    return frame.height;
}

Coord TextLayoutObjectView::TextWidthChanged(Coord width, int32_t alignment) {
    if (!MayResizeToText()) return 0;
    CoordRect frame = GetFrame();
    // Never narrower than designed: a text laid out in a narrowed frame wraps
    // there and reports only its widest line, so an empty merge text (find
    // mode, an empty field) would leave the next record's text broken into
    // a column.
    const double wanted =
        std::max(std::ceil(double(width + ContentInsets().width)), double(ComputeFrameRect(nullptr).width));
    // The change may be negative, so the view also shrinks back towards its designed width. With a
    // frame at x 50, 80 wide, and a wanted width of 104, the change is 24: x becomes 38 when
    // centred, 26 when right-aligned, and stays 50 otherwise.
    const double change = wanted - double(frame.width);
    if (change == 0) return frame.width;
    // A centred text keeps its centre, a right-aligned one its right edge.
    if (alignment == XText::kAlignCenter)
        frame.x = double(frame.x) - change / 2;
    else if (alignment == XText::kAlignRight)
        frame.x = double(frame.x) - change;
    frame.width = wanted;
    ApplyTextFrame(frame);
    return frame.width;
}

IView* TextLayoutObjectView::GetRowView() {
    return GetPartsView();
}

void TextLayoutObjectView::GetBackgroundColor(igColor& color) {
    color = {1, 1, 1, 0};
}

bool TextLayoutObjectView::ShouldHandleMouseEvent(const ViewEvent*) {
    return false;
}

std::shared_ptr<IImageCacheEntryDelegate> TextLayoutObjectView::CreateImageCacheEntryDelegate() {
    return std::make_shared<LayoutObjectImageCacheEntryDelegate>(GetLayoutObject(), this);
}

// Assistive tools ---------------------------------------------------------------------

bool TextLayoutObjectView::Automation_IsIgnored() const {
    if (LayoutObjectView::Automation_IsIgnored()) return true;
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    if (!layout) return false;
    // A group at any depth above counts, not just the direct parent. Without a layout the
    // ancestors cannot be looked up and the view is not left out.
    for (const Quarn::LayoutObject* up : layout->GetObjectStore().GetAncestors(*GetLayoutObject()))
        if (up->GetType() == Quarn::LayoutObject::kGroupObject) return true;
    return false;
}

std::string TextLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    // The display text is fetched through the proxy; the view stays as it is.
    std::string shown = const_cast<TextLayoutObjectView*>(this)->GetDisplayText().ToUTF8();
    return shown.empty() ? LayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() : shown;
}
