/*
 * Hosts a text content view, inside a scroll view when the text is editable and directly
 * otherwise, and keeps its size, scroll position and text source in step. Requests for a new
 * provider or a recalculation are only flagged at first. PerformDeferredUpdate carries them out
 * when a message arrives, which is posted at once for a view in the active window and otherwise
 * waits in TextViewRegistry. Size changes end in Relayout, which sizes the content and syncs the
 * current text. Temporary text puts the provider aside until it ends, and an owner that goes away
 * must call DetachOwner first.
 */
#include "layout/objects/TextView.h"

#include "layout/objects/ITextViewDelegate.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextViewRegistry.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XText.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {
constexpr int32_t kLayoutMode = 2;
}

// The owner is remembered by ID, not by pointer. The view counts as not laid out until Relayout
// first sees bounds of at least 1 by 1, and AttachText holds back its redraw until then.
TextView::TextView(IView* owner, Quarn::OVWindowModel* window,
                   ITextReferenceIGraphicsProvider* graphicsProvider, bool makeOwnText)
    : mGraphicsProvider(graphicsProvider), mOwnerView(owner ? owner->ID() : kNullViewID), mWindow(window),
      mFlags(static_cast<uint8_t>(kNotLaidOutFlag | (makeOwnText ? kMakeOwnTextFlag : 0))) {}

TextView::~TextView() {
    // The content view is taken out of its parent, which may be the scroll view, before this view
    // gives up its own reference.
    if (mContentView) {
        mContentView->RemoveFromParent();
        mContentView->Release();
    }
    if (mScrollerHost) mScrollerHost->Release();
}

void TextView::SetTextMetrics(const IXTextMetrics* metrics) {
    mMetrics = metrics;
    // Does not create the content view just for the metrics.
    if (!mContentView) return;
    if (XText* text = mContentView->GetCurrentText()) mContentView->SyncText(*text);
}

void TextView::Init(IView* scrollerHost) {
    SetScrollerHost(scrollerHost);
}

void TextView::SetOwnerView(IView* owner) {
    mOwnerView = owner ? owner->ID() : kNullViewID;
}

void TextView::EnsureOwnText() {
    GetContentView()->EnsureOwnText();
}

// Nothing is applied here. Requests made before the deferred update overwrite one another, so only
// the last one takes effect.
void TextView::SetTextObjectProvider(ITextViewTextObjectProvider* provider) {
    if ((mFlags & kTemporaryTextFlag) != 0) {
        // The change waits until the temporary text goes.
        mSavedProvider = provider;
        return;
    }
    mRequestedProvider = provider;
    mFlags |= kProviderPendingFlag;
    RegisterDeferredWork();
}

void TextView::NoteRecalculationPending() {
    // One registration is enough for any number of recalculation requests until the update runs
    // and clears the flag.
    if ((mFlags & kRecalculatePendingFlag) != 0) return;
    mFlags |= kRecalculatePendingFlag;
    RegisterDeferredWork();
}

void TextView::RegisterDeferredWork() {
    IView* top = GetTopLevelView();
    // Key 0 collects views that are not below a window root; SetActiveTextViewHost and
    // TextViewWindowDestroyed serve them.
    const uint64_t key = top && top != this && top->IsWindowRoot() ? top->ID() : 0;
    // The active hierarchy does not wait for its next activation.
    if (key != 0 && key == TextViewRegistry::GetActiveHostID()) {
        PostMessage(ID(), nullptr, kDeferredUpdateMessage, 0);
        return;
    }
    TextViewRegistry::Add(key, ID());
}

void TextView::PerformDeferredUpdate() {
    TextContentView* content = GetContentView();
    if ((mFlags & kProviderPendingFlag) != 0) {
        // Each flag is cleared before its work starts, so a request made during the work is kept
        // for the next round. A second message for the same request finds no flag and does
        // nothing.
        mFlags &= static_cast<uint8_t>(~kProviderPendingFlag);
        ApplyPendingProvider();
    }
    if ((mFlags & kRecalculatePendingFlag) != 0) {
        mFlags &= static_cast<uint8_t>(~kRecalculatePendingFlag);
        ITextViewTextObjectProvider* provider = content->GetProvider();
        // A text lent by a provider is not laid out here; this step is for the view's current text
        // when nobody provides one.
        if (!(provider && provider->IsProvidingText()))
            if (XText* text = content->GetCurrentText()) text->UpdateLayout();
    }
}

void TextView::ApplyPendingProvider() {
    TextContentView* content = GetContentView();
    // Marks left by the previous text must not carry over to the new provider. The provided text
    // is laid out last, once Relayout has given the content its size.
    content->ClearRecalculationMarks();
    content->SetProvider(mRequestedProvider);
    Relayout();
    Redisplay();
    UpdateScrollWheelUse();
    content->LayOutProvidedText();
}

void TextView::AttachText(XText* text) {
    TextContentView* content = GetContentView();
    content->ClearRecalculationMarks();
    const bool hadWish = (mFlags & kWantsVerticalScrollbarFlag) != 0;
    bool wish = hadWish;
    if (text) {
        wish = text->WantsVerticalScrollbar();
        mFlags = static_cast<uint8_t>(wish ? mFlags | kWantsVerticalScrollbarFlag
                                           : mFlags & ~kWantsVerticalScrollbarFlag);
    }
    XText* old = content->GetCurrentText();
    content->SetCurrentText(text);
    // Compared after the new text is in place, because IsEditable then answers for that text.
    // Editable text needs a scroll view and other text must not have one, so a mismatch rebuilds
    // the hierarchy. SetUpScrollView ends in Relayout itself, hence the else.
    const bool hasScrollView = GetScrollView() != nullptr;
    if (wish != hadWish || hasScrollView != IsEditable())
        SetUpScrollView();
    else if (old != content->GetCurrentText())
        Relayout();
    if ((mFlags & kNotLaidOutFlag) == 0) Redisplay();
    UpdateScrollWheelUse();
}

void TextView::SetTextContent(const Quarn::unistring& characters) {
    // Writes to the view's own text, which is created if needed; a text attached from outside is
    // not altered through this call.
    XText* own = GetContentView()->EnsureOwnText();
    own->SetCharacters(characters);
    Relayout();
    Redisplay();
}

void TextView::SetTextContent(const XText& source) {
    XText* own = GetContentView()->EnsureOwnText();
    own->CopyFrom(source);
    Relayout();
    Redisplay();
}

void TextView::GetString(Quarn::unistring& out) {
    TextContentView* content = GetContentView();
    XText* text = content->AcquireText();
    // The characters are copied out before the text is given back, since a borrowed text may not
    // be used after ReleaseText.
    out = text ? text->GetCharacters() : Quarn::unistring{};
    content->ReleaseText(text);
}

void TextView::SetRefreshSelectionOnMouseUp(bool on) {
    GetContentView()->SetRefreshSelectionOnMouseUp(on);
}

bool TextView::IsEditable() const {
    return mContentView && mContentView->IsEditable();
}

// Asking for the text can create both the content view and an own text, so this is not a passive
// query.
XText* TextView::GetText() {
    TextContentView* content = GetContentView();
    if (XText* text = content->GetCurrentText()) return text;
    return content->EnsureOwnText();
}

void TextView::TextChanged(XText* text, bool recalculate) {
    if (!recalculate) return;
    GetContentView()->MarkForRecalculation();
    if (text) text->MarkNeedsLayout();
    Relayout();
    Redisplay();
    UpdateScrollWheelUse();
}

Coord TextView::GetVisibleWidth() const {
    CoordRect visible;
    GetVisibleRect(visible);
    return visible.width;
}

void TextView::GetVisibleRect(CoordRect& out) const {
    // With a scroll view the result is the part of the document in view; without one it is the
    // whole content, and an empty rectangle before any content exists.
    if (ScrollView* scroll = GetScrollView()) {
        out = scroll->GetVisibleDocumentRect();
        return;
    }
    out = mContentView ? mContentView->GetBounds() : CoordRect{};
}

CoordPoint TextView::ConvertPointToContent(CoordPoint point) const {
    return mContentView ? ConvertPointToView(point, mContentView) : point;
}

void TextView::SetScrollerHost(IView* host) {
    if (host == mScrollerHost) return;
    // The new host is retained before the old one is released, in case the old one is what keeps
    // it alive. Setting the same host again returns earlier, so its count does not change.
    if (host) host->AddReference();
    if (mScrollerHost) mScrollerHost->Release();
    mScrollerHost = host;
}

IView* TextView::GetScrollerHost() const {
    return mScrollerHost;
}

void TextView::HandleScrollerAction(int32_t action) {
    ScrollView* scroll = GetScrollView();
    if (!scroll) return;
    // A page is the visible height less one line step, so a line's worth stays in view, but it is
    // never smaller than that step.
    const Coord page = std::max<Coord>(kLineScrollAmount, scroll->GetFrame().height - kLineScrollAmount);
    constexpr Coord kDirection[] = {-1, 1, -1, 1};
    const int32_t part = ScrollPartForAction(action);
    // Must come before the table lookup: the table has just four entries, for line and page steps
    // up and down.
    if (part == kOtherPart) return;
    const Coord step = part <= kLineDown ? Coord(kLineScrollAmount) : page;
    ScrollByDelta({0, step * kDirection[part]});
}

void TextView::ScrollByDelta(CoordPoint delta) {
    ScrollView* scroll = GetScrollView();
    if (!scroll) return;
    const CoordPoint low = scroll->GetMinScrollPos();
    const CoordPoint high = scroll->GetMaxScrollPos();
    const CoordPoint now = scroll->GetCurScrollPos();
    // The target is held within the scroll range and rounded to whole units: at 90 with a delta of
    // 30 and a maximum of 100 it is 100. When that equals the present position, neither the scroll
    // nor the notification happens.
    const CoordPoint next{std::round(std::clamp<double>(now.x + delta.x, low.x, high.x)),
                          std::round(std::clamp<double>(now.y + delta.y, low.y, high.y))};
    if (next == now) return;
    scroll->ScrollTo(next);
    ScrollPositionChanged();
}

void TextView::ScrollSelectionIntoView(bool suppress) {
    if (suppress) return;
    ScrollView* scroll = GetScrollView();
    auto* text = dynamic_cast<XInteractiveText*>(mContentView ? mContentView->GetCurrentText() : nullptr);
    if (!scroll || !text || !IsEditable()) return;
    const CoordPoint target = text->ScrollSelectionIntoView(scroll->GetVisibleDocumentRect());
    const CoordPoint now = scroll->GetCurScrollPos();
    // The text answers with an absolute position, whereas ScrollByDelta wants a distance: a target
    // of 120 from 80 gives 40. Going through it also applies the range limits.
    ScrollByDelta({target.x - now.x, target.y - now.y});
}

void TextView::Redisplay() {
    NeedsDisplay(true);
    if (mContentView) mContentView->NeedsDisplay(true);
}

Coord TextView::MeasureText(const Quarn::unistring& text, size_t count) {
    TextContentView* content = GetContentView();
    XText* source = content->AcquireText();
    // When no text can be borrowed, the view's own one does the measuring. Whichever was used goes
    // to ReleaseText at the end, after the last use.
    if (!source) source = content->EnsureOwnText();
    content->SyncText(*source);
    const Coord width = source->MeasurePrefix(text, count);
    content->ReleaseText(source);
    return width;
}

bool TextView::GetFirstBaseline(CoordPoint& out) const {
    if ((mFlags & kFirstBaselineValidFlag) == 0) return false;
    out = mFirstBaseline;
    return true;
}

void TextView::UpdateFirstBaseline(XText& text) {
    // Outside layout mode the method returns before touching the flag, so an earlier baseline
    // stays valid. In layout mode the flag is dropped first, and a text without a baseline leaves
    // none to report. The point is stored in this view's coordinates, not the content's.
    if (!mWindow || mWindow->GetUserMode() != kLayoutMode) return;
    mFlags &= static_cast<uint8_t>(~kFirstBaselineValidFlag);
    CoordPoint baseline;
    if (!mContentView || !text.GetFirstBaseline(baseline)) return;
    mFirstBaseline = mContentView->ConvertPointToView(baseline, this);
    mFlags |= kFirstBaselineValidFlag;
}

void TextView::BeginBatch() {
    ++mBatchDepth;
}

void TextView::EndBatch() {
    // An unmatched call is ignored instead of taking the depth below zero.
    if (mBatchDepth > 0) --mBatchDepth;
}

void TextView::OnTextDragEnter(CoordPoint) {
    Redisplay();
}

void TextView::OnTextDragLeave(CoordPoint) {
    Redisplay();
}

void TextView::OnTextDragWithin(CoordPoint) {}

void TextView::BeginTemporaryText(const Quarn::unistring& characters) {
    TextContentView* content = GetContentView();
    // Only the first call saves the provider. While temporary text shows, SetTextObjectProvider
    // writes its request into the saved slot, and saving again would overwrite that request with
    // the older one.
    if ((mFlags & kTemporaryTextFlag) == 0) {
        mSavedProvider = mRequestedProvider;
        mFlags |= kTemporaryTextFlag;
    }
    content->SetProvider(nullptr);
    XText* own = content->EnsureOwnText();
    own->SetCharacters(characters);
    content->SetCurrentText(nullptr);
    Relayout();
    Redisplay();
}

void TextView::EndTemporaryText() {
    if ((mFlags & kTemporaryTextFlag) == 0) return;
    mFlags &= static_cast<uint8_t>(~kTemporaryTextFlag);
    // Restores the latest provider asked for, including one requested while the temporary text was
    // showing. It is set at once, without waiting for the deferred update.
    mRequestedProvider = mSavedProvider;
    mSavedProvider = nullptr;
    GetContentView()->SetProvider(mRequestedProvider);
    Relayout();
    Redisplay();
}

void TextView::SetConsumesMouseEvents(bool consume) {
    GetContentView()->SetConsumesMouseEvents(consume);
}

ScrollView* TextView::GetScrollView() const {
    // The scroll view is held by ID, so one already destroyed yields null instead of a dangling
    // pointer. One that has moved to another parent does not count either.
    auto* scroll = dynamic_cast<ScrollView*>(ViewByIDIfExists(mScrollView));
    return scroll && scroll->GetParent() == this ? scroll : nullptr;
}

TextContentView* TextView::GetContentView() {
    if (mContentView) return mContentView;
    // The member is set before the set-up calls, because SetUpScrollView and Relayout read it; a
    // call back into GetContentView then finds the same object instead of making a second one.
    mContentView = new TextContentView(*this);
    mContentView->Init(MakesOwnText());
    SetUpScrollView();
    return mContentView;
}

void TextView::SetUpScrollView() {
    TextContentView* content = mContentView;
    if (ScrollView* old = GetScrollView()) {
        // The document is detached before the old scroll view is removed, so the content view is
        // free to get a new parent. This view's own reference keeps the content alive in between.
        old->SetDocumentView(nullptr);
        old->RemoveFromParent();
        mScrollView = kNullViewID;
    }
    content->RemoveFromParent();
    if (content->IsEditable()) {
        auto* scroll = new ScrollView;
        mScrollView = scroll->ID();
        AddChild(scroll);
        // The new scroll view now belongs to its parent; this view keeps just the ID.
        scroll->Release();
        if (CVScrollableContent* scrollable = scroll->GetContentView()) scrollable->Init(content, this, true);
        scroll->SetDocumentView(content);
    } else {
        AddChild(content);
    }
    // Relayout skips placing the content when its size is unchanged. Clearing the recorded size
    // makes it place the content again under its new parent, even when the bounds are the same as
    // before.
    content->SetContentSize({});
    Relayout();
}

void TextView::Relayout() {
    TextContentView* content = mContentView;
    if (!content) return;
    const CoordRect bounds = GetBounds();
    ScrollView* scroll = GetScrollView();
    if (bounds.width >= 1 && bounds.height >= 1) {
        mFlags &= static_cast<uint8_t>(~kNotLaidOutFlag);
        if (scroll) scroll->SetFrame({0, 0, bounds.width, bounds.height});
    }
    // Sizes are rounded up, and the content grows to the reported text height but never below the
    // view's own height. Bounds of 100.4 by 20.2 with a known text height of 35.5 give 101 by 36;
    // a text height of 12 would give 101 by 21.
    Quarn::CoordSize size{std::ceil(static_cast<double>(bounds.width)),
                          std::ceil(static_cast<double>(bounds.height))};
    if (content->IsHeightKnown() && content->GetReportedTextHeight() > size.height)
        size.height = std::ceil(static_cast<double>(content->GetReportedTextHeight()));
    if (!(size == content->GetContentSize())) {
        content->SetContentSize(size);
        if (scroll)
            scroll->SetDocumentBounds({0, 0, size.width, size.height});
        else
            content->SetFrame({0, 0, size.width, size.height});
    }
    // Runs even when the size has not changed, so callers can rely on Relayout to sync the text.
    if (XText* text = content->GetCurrentText()) content->SyncText(*text);
}

void TextView::UpdateScrollWheelUse() {
    mScrollWheelEnabled = IsEditable() && GetScrollView() != nullptr;
}

void TextView::SetFrame(const CoordRect& frame) {
    const bool sizeChanged = !(frame.Size() == GetFrame().Size());
    ScrollView* scroll = GetScrollView();
    // The position is kept only in the outermost batch, for editable text in a scroll view; other
    // size changes just lay out again. IsEditable also guarantees the content view used below.
    const bool keep = sizeChanged && mBatchDepth == 1 && scroll && IsEditable();
    // Read before the frame changes, since the resize and the layout after it can move the scroll
    // position.
    const CoordPoint position = scroll ? scroll->GetCurScrollPos() : CoordPoint{};
    IView::SetFrame(frame);
    if (!sizeChanged) return;
    if (!keep) {
        OnExplicitBoundsSizeChange();
        return;
    }
    // Inside a batch the text is laid out for the new width now, so that the
    // document has its new height before the old position is put back.
    BeginBatch();
    Relayout();
    if (XText* text = mContentView->GetCurrentText()) {
        text->MarkNeedsLayout();
        text->UpdateLayout();
    }
    EndBatch();
    scroll->ScrollTo(position);
    ScrollPositionChanged();
}

void TextView::OnExplicitBoundsSizeChange() {
    Relayout();
}

void TextView::OnMessage(void* data, uint64_t message, int64_t argument, bool flag) {
    if (message == kDeferredUpdateMessage) {
        PerformDeferredUpdate();
        return;
    }
    IView::OnMessage(data, message, argument, flag);
}

IViewScroller* TextView::CreateNativeScroller(IView*, bool horizontal) {
    // Only a vertical scroller, only while the text wants a scroll bar; the
    // scroll view's own serves until the scroller host supplies one.
    (void)horizontal;
    return nullptr;
}

CVScrollableContent* TextView::CreateScrollableContent(IView* view) {
    auto* content = new CVScrollableContent;
    content->Init(view, this, true);
    return content;
}

void TextView::DidScrollByUser() {
    ScrollPositionChanged();
}

void TextView::ScrollPositionChanged() {
    // Called after user scrolling as well as scrolling from code, so the current text is synced
    // with the new position either way.
    if (mContentView)
        if (XText* text = mContentView->GetCurrentText()) mContentView->SyncText(*text);
}

bool TextView::GetScrollIndicatorInsets(Coord& left, Coord& top, Coord& right, Coord& bottom) const {
    left = top = right = bottom = 0;
    return false;
}

void SetActiveTextViewHost(IView* host) {
    const std::vector<uint64_t> orphans = TextViewRegistry::GetTextViews(0);
    // The IDs are copied and the entries removed before messages go out. A view that registers
    // again while handling its message is thus filed anew, not wiped with the old entries. The
    // same order is used for the host's own views below.
    TextViewRegistry::RemoveEntries(0);
    for (uint64_t id : orphans) {
        if (host)
            IView::PostMessage(id, nullptr, TextView::kDeferredUpdateMessage, 0);
        else
            IView::SendMessage(id, nullptr, TextView::kDeferredUpdateMessage, 0);
    }
    // From here on, views in this window post their deferred work directly. With no host the ID is
    // 0, and work for every window is filed until one becomes active.
    TextViewRegistry::SetActiveHostID(host ? host->ID() : 0);
    if (!host) return;
    const std::vector<uint64_t> views = TextViewRegistry::GetTextViews(host->ID());
    TextViewRegistry::RemoveEntries(host->ID());
    for (uint64_t id : views)
        IView::PostMessage(id, nullptr, TextView::kDeferredUpdateMessage, 0);
}

void TextViewWindowDestroyed(uint64_t topLevelViewID) {
    if (topLevelViewID != 0) {
        // Work still waiting for the destroyed window is dropped without being run, and the active
        // ID is cleared so that no later work is matched to it. Views filed under 0 belong to no
        // window and still get their update.
        TextViewRegistry::RemoveEntries(topLevelViewID);
        if (TextViewRegistry::GetActiveHostID() == topLevelViewID) TextViewRegistry::SetActiveHostID(0);
    }
    const std::vector<uint64_t> orphans = TextViewRegistry::GetTextViews(0);
    TextViewRegistry::RemoveEntries(0);
    for (uint64_t id : orphans)
        IView::SendMessage(id, nullptr, TextView::kDeferredUpdateMessage, 0);
}

// Must run while the owner still exists. It clears the pointers directly, because
// SetTextObjectProvider(nullptr) only queues the change and the content view would go on referring
// to the old provider until then.
void TextView::DetachOwner() {
    mDelegate = nullptr;
    mRequestedProvider = nullptr;
    mSavedProvider = nullptr;
    mFlags &= static_cast<uint8_t>(~kProviderPendingFlag);
    if (mContentView) mContentView->ForgetProvider();
}

void TextView::Replace(TextView*& held, TextView* view, ITextViewDelegate* delegate) {
    if (view == held) return;
    // The new view is retained before the old one is released, as the old one may hold the last
    // other reference to it. The reference taken here belongs to the held pointer, and its owner
    // releases it, as ~TextLayoutObjectView does.
    if (view) Viewkit::RetainView(view);
    if (held) {
        // The old view loses its delegate and parent at once, while its provider is withdrawn by a
        // deferred request.
        held->SetTextObjectProvider(nullptr);
        held->SetDelegate(nullptr);
        held->RemoveFromParent();
        held->Release();
    }
    held = view;
    if (held) held->SetDelegate(delegate);
}
