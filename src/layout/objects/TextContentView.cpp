/*
 * Shows one text inside its owner view: picks which text is current, lays it out, paints it with a
 * blinking caret and turns presses and drags into clicks and selection. The text is either the
 * current one or one borrowed from a provider for a single layout or drawing, with AcquireText and
 * ReleaseText around the use. The text reports back through notifications; sizes and caret moves
 * reported while drawing are posted as messages and applied afterwards, so the pass isn't
 * disturbed. Mouse handling is a small state machine over a pending click, a hold timer and a
 * drag, which OnEndMouseTracking resets.
 */
#include "layout/objects/TextContentView.h"
#include "layout/objects/FieldMenuRequest.h"

#include "layout/objects/ActiveTextView.h"
#include "layout/objects/ITextViewDelegate.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/TextView.h"
#include "layout/render/FieldBitmapCache.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// The caret timer runs at a quarter of the blink time, so four ticks make one change between shown
// and hidden.
constexpr int32_t kTicksPerBlink = 4;
constexpr Coord kDirtyAreaOutset = 4;
/// The background of an editable text that has no delegate to ask.
constexpr igColor kEditableBackground{0, 0.01f, 0.02f, 1};

bool Contains(const std::vector<CoordRect>& rects, CoordPoint point) {
    return std::any_of(rects.begin(), rects.end(),
                       [&](const CoordRect& rect) { return rect.Contains(point); });
}

} // namespace

TextContentView::TextContentView(TextView& owner) : mOwner(owner) {}

// The text may already report to another view, so its notifications are cleared only when they
// still point here. mOwnText is destroyed after this body, so mText is still valid if it is the
// own text.
TextContentView::~TextContentView() {
    StopPressTimers();
    if (mCaretTimer != 0) ReleaseTimer(mCaretTimer);
    if (mText && mText->GetNotifications() == this) mText->SetNotifications(nullptr);
}

void TextContentView::Init(bool makeOwnText) {
    if (makeOwnText) SetCurrentText(EnsureOwnText());
}

// Creates the own text once. It becomes current only when there is no current text, so a text set
// from outside stays in place.
XText* TextContentView::EnsureOwnText() {
    if (!mOwnText) {
        mOwnText = std::make_unique<XText>();
        mOwnText->SetMetrics(mOwner.GetTextMetrics());
    }
    if (!mText) SetCurrentText(mOwnText.get());
    return mOwnText.get();
}

// The old text is detached before the new one is attached. Clearing the pending sizes leaves
// messages already posted for the old text with none of its entries to apply.
void TextContentView::SetCurrentText(XText* text) {
    // Without an own text this stays null. The view then has no current text, and the function
    // ends after detaching the old one.
    if (!text) text = mOwnText.get();
    if (text == mText) return;
    if (mText && mText->GetNotifications() == this) mText->SetNotifications(nullptr);
    TextCaretStop();
    mText = text;
    mPendingHeights.clear();
    mPendingWidths.clear();
    mLastSelectionRects.clear();
    mCaretRect = {};
    if (!mText) return;
    mText->SetNotifications(this);
    SyncText(*mText);
    const auto* window = dynamic_cast<const DSDocWindow*>(mOwner.GetWindow());
    if (IsEditable() && window && window->IsFrontWindow()) TextCaretStart();
}

void TextContentView::ForgetProvider() {
    mProvider = nullptr;
    mPendingHeights.clear();
    mPendingWidths.clear();
}

// Pair each call with ReleaseText. A provider that answers null falls back to the current text,
// which may itself be null.
XText* TextContentView::AcquireText() {
    if (mProvider && mProvider->IsProvidingText()) {
        if (XText* text = mProvider->AcquireTextObject()) {
            text->SetNotifications(this);
            return text;
        }
    }
    return mText;
}

void TextContentView::ReleaseText(XText* text) {
    // The current text was not borrowed, so it keeps its notifications and is not handed to the
    // provider.
    if (!text || text == mText) return;
    if (text->GetNotifications() == this) text->SetNotifications(nullptr);
    if (mProvider) mProvider->ReleaseTextObject(text);
}

// Having a provider makes the view read-only, even at times when it provides no text.
bool TextContentView::IsEditable() const {
    return mText && mText->IsInteractive() && !mProvider;
}

namespace {

// Provided texts that were to be laid out while out of sight, by identifier.
std::vector<ViewID>& TextsWaitingForSight() {
    // One list serves all views in the process. It holds identifiers because a view may be gone by
    // the time its turn comes.
    static std::vector<ViewID> waiting;
    return waiting;
}

} // namespace

bool TextContentView::LayOutProvidedTextsShownIn(IView& topLevel, const CoordRect& area) {
    if (area.IsEmpty() || TextsWaitingForSight().empty()) return false;
    std::vector<ViewID> waiting;
    // The list is emptied first, so views that start waiting during the layouts below go into the
    // fresh list and are not lost.
    waiting.swap(TextsWaitingForSight());
    std::vector<ViewID> shown;
    for (const ViewID id : waiting) {
        auto* view = dynamic_cast<TextContentView*>(IView::ViewByIDIfExists(id));
        // Views that no longer exist, or were laid out in the meantime, drop off the list here.
        if (!view || !view->mLayoutWaitsForSight) continue;
        if (!view->ShowsInside(topLevel, area))
            TextsWaitingForSight().push_back(id);
        else
            shown.push_back(id);
    }
    // Laying one text out may move or end another view: each is looked up again.
    for (const ViewID id : shown)
        if (auto* view = dynamic_cast<TextContentView*>(IView::ViewByIDIfExists(id)))
            view->LayOutProvidedText();
    return !shown.empty();
}

void TextContentView::LayOutProvidedText() {
    if (mDrawing || !(mProvider && mProvider->IsProvidingText())) return;
    CoordRect visible;
    // The flag records that the identifier is listed, so repeated calls while out of sight do not
    // list it again.
    if (!GetVisibleBounds_Accurate(visible)) {
        // Laid out when it shows, before it is drawn.
        if (!std::exchange(mLayoutWaitsForSight, true)) TextsWaitingForSight().push_back(ID());
        return;
    }
    mLayoutWaitsForSight = false;
    XText* text = AcquireText();
    // Only a borrowed text is laid out here. The order matches DrawView: sizes and metrics first,
    // then the first baseline, then the layout that depends on them.
    if (text && text != mText) {
        SyncText(*text);
        mOwner.UpdateFirstBaseline(*text);
        text->UpdateLayout();
    }
    ReleaseText(text);
}

// The destination is as wide as the content size, or as the view's bounds while no content width
// is set, and as high as the visible part.
void TextContentView::SyncText(XText& text) {
    text.SetMetrics(mOwner.GetTextMetrics());
    CoordRect visible = TextGetVisibleRect();
    const Coord width = mContentSize.width > 0 ? Coord(mContentSize.width) : Coord(GetBounds().width);
    text.SetDestRect({0, 0, width, std::max<Coord>(0, visible.height)});
    // A view grown as high as its text shows only the part its window does:
    // that part is all the text needs to lay out and draw.
    const CoordRect shown = GetVisibleBounds();
    // If the owner shows 0 to 900 of the text but the window only 300 to 500, the viewport becomes
    // 300 to 500. An empty result leaves the text's earlier viewport as it was.
    if (!shown.IsEmpty() && !visible.IsEmpty()) visible = visible.Intersection(shown);
    if (!visible.IsEmpty()) text.SetViewport(visible);
}

// --- Caret -----------------------------------------------------------------

double TextContentView::GetCaretBlinkPeriod() {
    const int32_t blink = GetCaretBlinkTime();
    // A period of 0 makes TextCaretStart acquire no timer, so the caret stays shown without
    // blinking.
    if (blink < 0) return 0;
    // A blink time of 500 ms gives a timer period of 0.125 s; four ticks add up to the full 500
    // ms.
    return static_cast<double>(blink) / 1000.0 * 0.25;
}

CoordRect TextContentView::GetCaretRect() {
    auto* text = dynamic_cast<XInteractiveText*>(mText);
    // The caret exists only for an insertion point. With a selected range, or in a read-only view,
    // the rectangle is empty and DrawView paints none.
    if (!text || !IsEditable() || text->GetSelectionStart() != text->GetSelectionEnd()) return {};
    CoordRect rect = text->GetSelectionCaretRect();
    rect.width = 1;
    return rect;
}

// Calling this with the timer already running keeps that timer and restarts the blink with the
// caret shown.
void TextContentView::TextCaretStart() {
    if (!IsEditable()) return;
    const double period = GetCaretBlinkPeriod();
    if (mCaretTimer == 0 && period > 0) mCaretTimer = AcquireTimer(period);
    mCaretVisible = true;
    mBlinkTicks = 0;
    NeedsDisplayInRect(GetCaretRect().Outset(1, 1));
}

void TextContentView::TextCaretStop() {
    if (mCaretTimer != 0) ReleaseTimer(mCaretTimer);
    mCaretTimer = 0;
    mBlinkTicks = 0;
    // The area painted last is invalidated, not a newly computed one, because the caret has to
    // vanish from where it was drawn.
    if (mCaretVisible && !mDrawnCaretRect.IsEmpty()) NeedsDisplayInRect(mDrawnCaretRect);
    mCaretVisible = false;
}

void TextContentView::OnTimer(ViewTimerID timer) {
    if (timer == mCaretTimer) {
        // The timer keeps running here; its ticks just have no effect until the view is editable
        // and in a window again.
        if (IsInOrphanedHierarchy() || !IsEditable()) return;
        if (++mBlinkTicks < kTicksPerBlink) return;
        mBlinkTicks = 0;
        mCaretVisible = !mCaretVisible;
        // DrawView leaves the drawn rectangle empty when it paints no caret. The caret's position
        // then comes from the text, so the hidden caret can reappear.
        const CoordRect caret = mDrawnCaretRect.IsEmpty() ? GetCaretRect() : mDrawnCaretRect;
        NeedsDisplayInRect(caret.Outset(1, 1));
        return;
    }
    if (timer == mHoldTimer) {
        // The hold timer serves for one tick: it is released and its identifier zeroed, so a later
        // press can acquire a new one.
        ReleaseTimer(mHoldTimer);
        mHoldTimer = 0;
        mHoldExpired = true;
        return;
    }
    if (timer == mAutoscrollTimer) {
        if (!mAutoscrollWanted) return;
        auto* text = dynamic_cast<XInteractiveText*>(mText);
        if (!text) return;
        // Cleared before MouseDrag, so that a TextAutoscrollTowardPoint call made during it sets
        // the flag again and keeps the scrolling going on the next tick.
        mAutoscrollWanted = false;
        text->MouseDrag(mLastAutoscrollPoint);
        NeedsDisplay(true);
    }
}

// --- Mouse -----------------------------------------------------------------

bool TextContentView::MayHandle(const ViewEvent& event) const {
    // Read-only text takes no presses. For editable text the delegate, if there is one, may still
    // refuse the event.
    if (!IsEditable()) return false;
    ITextViewDelegate* delegate = mOwner.GetDelegate();
    return !delegate || delegate->ShouldHandleMouseEvent(&event);
}

bool TextContentView::InSelection(CoordPoint point) {
    auto* text = dynamic_cast<XInteractiveText*>(mText);
    return text && Contains(text->GetSelectionRects(), point);
}

void TextContentView::StopPressTimers() {
    if (mHoldTimer != 0) ReleaseTimer(mHoldTimer);
    if (mAutoscrollTimer != 0) ReleaseTimer(mAutoscrollTimer);
    mHoldTimer = mAutoscrollTimer = 0;
}

// With 100 to 300 visible of a content extent of 500, a point at 310 gives 2 and one at 330 gives
// 10; with Alt these become 4 and 20. A point at 90 gives -2.
CoordPoint TextContentView::AutoscrollDelta(CoordPoint point, bool altDown) const {
    const CoordRect visible = const_cast<TextContentView*>(this)->TextGetVisibleRect();
    auto axis = [&](double p, double low, double high, double contentExtent) -> double {
        double outside = 0;
        double sign = 0;
        if (p < low) {
            outside = low - p;
            sign = -1;
        } else if (p >= high) {
            outside = p - high;
            sign = 1;
        } else {
            return 0;
        }
        double step = outside < kNearAutoscrollDistance ? kNearAutoscrollStep : kFarAutoscrollStep;
        // Alt doubles the step only while there is content left to scroll to on that side.
        const bool moreBeyond = sign < 0 ? low > 0 : high < contentExtent;
        if (altDown && moreBeyond) step *= 2;
        return sign * step;
    };
    return {axis(point.x, visible.x, visible.Right(), mContentSize.width),
            axis(point.y, visible.y, visible.Bottom(), mContentSize.height)};
}

void TextContentView::PerformClick(const ViewEvent& event) {
    auto* text = dynamic_cast<XInteractiveText*>(mText);
    if (!text) return;
    // A press on the selection may turn into dragging the object once held.
    std::vector<CoordRect> rects = text->GetSelectionRects();
    // Looks at no more than the first three selection rectangles, slightly enlarged, and starts
    // the hold timer at most once.
    for (size_t i = 0; i < rects.size() && i < 3; ++i) {
        const CoordRect area = i == 0 ? rects[i].Outset(0, 1) : rects[i].Outset(1, 0);
        if (area.Contains(event.location)) {
            if (mHoldTimer == 0) mHoldTimer = AcquireTimer(kMouseHoldPeriod);
            break;
        }
    }
    if (GetBounds().Contains(event.location)) {
        // Counts above two alternate between single and double: 1, 2, 3, 4 become 1, 2, 1, 2. A
        // count of 0 is taken as a single click.
        const int32_t count = event.clickCount % 2 == 0 && event.clickCount > 0 ? 2 : 1;
        text->MouseClick(event.location, count, event.modifiers);
    } else if (IView* owner = mOwner.GetOwnerView();
               owner && owner->GetTopLevelView() &&
               owner->GetTopLevelView()->HitTest(ConvertPointToView(event.location, nullptr)) == owner) {
        // The press is outside this view, but the view hit at that point is the owner view itself,
        // so it selects the whole text.
        text->SelectAll();
    }
    NeedsDisplay(true);
}

namespace {
void (*sActiveFieldMenuRequest)() = nullptr;
} // namespace

// There is one request function for the process. A new one replaces the last, and null turns
// RequestActiveFieldMenu into a no-op.
void SetActiveFieldMenuRequest(void (*request)()) {
    sActiveFieldMenuRequest = request;
}

void RequestActiveFieldMenu() {
    if (sActiveFieldMenuRequest) sActiveFieldMenuRequest();
}

bool TextContentView::OnMouseDown(const ViewEvent& event) {
    if (!MayHandle(event)) return mConsumeEvents ? true : IView::OnMouseDown(event);
    if (event.button == ViewEvent::kRightButton) {
        // The menu acts on the selection the click lands in; elsewhere the
        // caret moves to the click first.
        if (!InSelection(event.location)) PerformClick(event);
        RequestActiveFieldMenu();
        return true;
    }
    // mTextDragged is reset here and not in OnEndMouseTracking, so it lasts through the rest of
    // the press that set it.
    mHoldExpired = false;
    mDragging = false;
    mTextDragged = false;
    if (InSelection(event.location)) {
        // The click is held back to keep the selection intact in case a drag follows. OnMouseUp
        // performs it if none does; OnMouseDragBegin performs it if the text can't be dragged out.
        mClickPending = true;
        mSavedExtend = (event.modifiers & ViewEvent::kShift) != 0;
        mPendingClick = event;
    } else {
        PerformClick(event);
    }
    if (!mConsumeEvents) IView::OnMouseDown(event);
    return true;
}

void TextContentView::OnMouseDragBegin(const ViewEvent& event) {
    // mDragging stays false on this path, so each later drag event of the press comes through here
    // and is passed to the owner view too.
    if (mHoldExpired) {
        // Held long enough on the selection: the object is dragged, not the text.
        if (IView* owner = mOwner.GetOwnerView()) PassEventToView(owner, event);
        return;
    }
    // A press on the selection of a field being edited that moves drags the
    // selected text out, where the field offers that; the drag takes the
    // rest of the press, release included.
    if (mClickPending) {
        // Only the nearest ActiveTextView above is asked; if it declines, the search ends.
        for (IView* up = GetParent(); up; up = up->GetParent()) {
            auto* active = dynamic_cast<ActiveTextView*>(up);
            if (!active) continue;
            if (active->DragSelectedText(*this, event)) {
                // Drops the pending click, so the release does not perform it and change the
                // selection that was dragged out.
                OnEndMouseTracking();
                mTextDragged = true;
                return;
            }
            break;
        }
        // The text stays (text dragging is off): the press selects from
        // where it went down, as a press beside the selection does.
        ViewEvent click = mPendingClick;
        if (mSavedExtend) click.modifiers |= ViewEvent::kShift;
        PerformClick(click);
    }
    if (mAutoscrollTimer == 0) mAutoscrollTimer = AcquireTimer(kAutoscrollPeriod);
    mDragging = true;
    mClickPending = false;
    // The hold must be cancelled once the text drag starts, including one the click above has just
    // begun. If it expired during the drag, OnMouseDrag would stop extending the selection.
    if (mHoldTimer != 0) ReleaseTimer(mHoldTimer);
    mHoldTimer = 0;
}

bool TextContentView::OnMouseDrag(const ViewEvent& event) {
    if (!MayHandle(event)) return mConsumeEvents ? true : IView::OnMouseDrag(event);
    if (mTextDragged) return true;
    if (!mDragging) OnMouseDragBegin(event);
    if (mHoldExpired || mTextDragged) return true;
    auto* text = dynamic_cast<XInteractiveText*>(mText);
    if (!text) return true;
    // Kept for TextAutoscrollTowardPoint, which receives a point but no event to read the
    // modifiers from.
    mAutoscrollAlt = (event.modifiers & ViewEvent::kAlt) != 0;
    mLastAutoscrollPoint = event.location;
    mAutoscrollWanted = false;
    text->MouseDrag(event.location);
    NeedsDisplay(true);
    if (!mConsumeEvents) IView::OnMouseDrag(event);
    return true;
}

void TextContentView::OnMouseDragEnd(const ViewEvent&) {
    mDragging = false;
}

bool TextContentView::OnMouseUp(const ViewEvent& event) {
    if (!MayHandle(event)) return mConsumeEvents ? true : IView::OnMouseUp(event);
    auto* text = dynamic_cast<XInteractiveText*>(mText);
    // The press stayed in place on the selection, so the click held back by OnMouseDown happens
    // now, at the point where the button went down.
    if (mClickPending && !mDragging) {
        ViewEvent click = mPendingClick;
        if (mSavedExtend) click.modifiers |= ViewEvent::kShift;
        PerformClick(click);
    }
    if (!mDragging && text) {
        text->MouseUp(event.location);
        NeedsDisplay(true);
        if (ITextViewDelegate* delegate = mOwner.GetDelegate()) delegate->OnTextMouseUp();
    }
    // The request works once: it is cleared before the delegate hears of the selection. A release
    // outside the bounds leaves it set for a later one.
    if (mRefreshSelectionOnMouseUp && GetBounds().Contains(event.location)) {
        mRefreshSelectionOnMouseUp = false;
        TextSelectionChanged();
    }
    // Has to follow the steps above, which still read mClickPending and mDragging.
    OnEndMouseTracking();
    if (!mConsumeEvents) IView::OnMouseUp(event);
    return true;
}

void TextContentView::OnEndMouseTracking() {
    StopPressTimers();
    mClickPending = false;
    mDragging = false;
    mHoldExpired = false;
    mAutoscrollWanted = false;
}

bool TextContentView::OnMouseMove(const ViewEvent& event) {
    if (!IsEditable()) {
        // The parent view gets the event instead, and its answer is returned.
        mCursor = -1;
        IView* parent = GetParent();
        return parent ? PassEventToView(parent, event) : false;
    }
    mCursor = InSelection(event.location) ? kArrowCursor : kTextCursor;
    if (!mConsumeEvents) IView::OnMouseMove(event);
    return true;
}

int32_t TextContentView::GetDefaultCursor() const {
    const auto* window = dynamic_cast<const DSDocWindow*>(mOwner.GetWindow());
    if (window && window->GetUserMode() == Quarn::DataEntryView::kLayoutMode &&
        window->GetCurrentTool() == kFormatPainterTool)
        return kLayoutToolCursor;
    return mCursor;
}

// --- Messages and notifications --------------------------------------------

void TextContentView::OnMessage(void* data, uint64_t message, int64_t argument, bool flag) {
    // The message carries just the sequence number; the size waits in the pending list. No match
    // means the entry was cleared when the text or the provider changed, and the message is
    // ignored.
    auto take = [&](std::vector<PendingSize>& pending, auto apply) {
        const auto sequence = static_cast<uint64_t>(argument);
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const PendingSize& entry) { return entry.sequence == sequence; });
        if (it == pending.end()) return;
        // Copied and erased before it is applied, because applying may relayout the owner and
        // change the list.
        const PendingSize entry = *it;
        pending.erase(it);
        (this->*apply)(entry.value, entry.sequence);
    };
    switch (message) {
    case kHeightChangedMessage:
        take(mPendingHeights, &TextContentView::ApplyHeight);
        return;
    case kWidthChangedMessage:
        take(mPendingWidths, &TextContentView::ApplyWidth);
        return;
    case kExamineDirtyAreasMessage:
        ExamineDirtyAreas();
        return;
    default:
        IView::OnMessage(data, message, argument, flag);
    }
}

void TextContentView::TextInvalidateRect(const CoordRect& rect) {
    // A provided text does not mark the owner for recalculation; only the view's current text
    // does.
    if (!(mProvider && mProvider->IsProvidingText())) mOwner.NoteRecalculationPending();
    // Text laid out as the window's pass draws it is drawn after its layout:
    // where the pass draws, the window shows the new lines already.
    if (mDrawing && mDrawingForWindow && ITopLevelViewBackEnd::IsUpdatingWhole(*this, rect)) return;
    NeedsDisplayInRect(rect);
}

void TextContentView::TextHeightChanged(Coord height, uint64_t sequence) {
    // Applying a height relays the owner out, which must not happen in the middle of a pass, so it
    // waits for the posted message.
    if (mDrawing) {
        mPendingHeights.push_back({sequence, height});
        PostMessage(ID(), nullptr, kHeightChangedMessage, static_cast<int64_t>(sequence));
        return;
    }
    ApplyHeight(height, sequence);
}

void TextContentView::TextWidthChanged(Coord width, uint64_t sequence) {
    if (mDrawing) {
        mPendingWidths.push_back({sequence, width});
        PostMessage(ID(), nullptr, kWidthChangedMessage, static_cast<int64_t>(sequence));
        return;
    }
    ApplyWidth(width, sequence);
}

void TextContentView::ApplyHeight(Coord height, uint64_t sequence) {
    // Drops sizes that have been overtaken. If height 5 is still posted when height 6 is applied
    // directly, message 5 changes nothing. The count starts at 0, so a report needs a sequence of
    // at least 1.
    if (sequence <= mHeightSequence) return;
    mHeightSequence = sequence;
    mTextHeight = height;
    mHeightKnown = true;
    ITextViewDelegate* delegate = mOwner.GetDelegate();
    // A provided text without a delegate has its height recorded, but the owner is not laid out
    // again.
    if (mProvider && mProvider->IsProvidingText() && !delegate) return;
    mOwner.Relayout();
    if (delegate && (mOwner.GetFlags() & TextView::kWantsVerticalScrollbarFlag) == 0)
        delegate->TextHeightChanged(height);
}

void TextContentView::ApplyWidth(Coord width, uint64_t sequence) {
    if (sequence <= mWidthSequence) return;
    mWidthSequence = sequence;
    if (ITextViewDelegate* delegate = mOwner.GetDelegate())
        delegate->TextWidthChanged(width, mText ? mText->GetAlignment() : XText::kAlignLeft);
}

void TextContentView::TextCaretOrSelectionMoved() {
    auto* text = dynamic_cast<XInteractiveText*>(mText);
    if (!text) return;
    const CoordRect caret = GetCaretRect();
    std::vector<CoordRect> rects = text->GetSelectionRects();
    // Reports that change neither the caret nor the selection end here, without scrolling or
    // repainting.
    if (caret == mCaretRect && rects == mLastSelectionRects) return;
    // While dragging, autoscroll alone moves the text.
    mOwner.ScrollSelectionIntoView(mDragging);
    // Both the old and the new places are collected: the old ones have to be cleared of the
    // highlight or caret, the new ones painted.
    mDirtyAreas.push_back(mCaretRect);
    mDirtyAreas.push_back(caret);
    // A caret put somewhere new shows there at once and blinks from then on,
    // whatever the blink was doing where it stood before.
    if (caret != mCaretRect && mCaretTimer != 0) {
        mCaretVisible = true;
        mBlinkTicks = 0;
    }
    mDirtyAreas.insert(mDirtyAreas.end(), mLastSelectionRects.begin(), mLastSelectionRects.end());
    mDirtyAreas.insert(mDirtyAreas.end(), rects.begin(), rects.end());
    mCaretRect = caret;
    mLastSelectionRects = std::move(rects);
    if (mDrawing)
        PostMessage(ID(), nullptr, kExamineDirtyAreasMessage, 0);
    else
        ExamineDirtyAreas();
}

void TextContentView::ExamineDirtyAreas() {
    const CoordRect visible = TextGetVisibleRect();
    for (const CoordRect& area : mDirtyAreas) {
        // A caret has no width of its own.
        const CoordRect wide{area.x, area.y, std::max<Coord>(area.width, 1), area.height};
        // With 0 to 100 visible, a caret at 103 is widened to start at 99 and counts as visible.
        // One hit repaints the whole view, so the remaining areas need no check.
        if (wide.Outset(kDirtyAreaOutset, kDirtyAreaOutset).DoesIntersect(visible)) {
            NeedsDisplay(true);
            break;
        }
    }
    mDirtyAreas.clear();
}

void TextContentView::TextAutoscrollTowardPoint(CoordPoint point) {
    // Scrolls once now and asks the autoscroll timer to repeat the drag at this point on its next
    // tick.
    mAutoscrollWanted = true;
    mLastAutoscrollPoint = point;
    mOwner.ScrollByDelta(AutoscrollDelta(point, mAutoscrollAlt));
}

CoordRect TextContentView::TextGetVisibleRect() {
    CoordRect visible;
    mOwner.GetVisibleRect(visible);
    return visible;
}

// A delegate decides the colour for read-only text as well; the two fallbacks apply without one.
igColor TextContentView::TextGetBackgroundColor() {
    if (ITextViewDelegate* delegate = mOwner.GetDelegate()) {
        igColor color;
        delegate->GetBackgroundColor(color);
        return color;
    }
    if (!IsEditable()) return igColor::kWhite;
    return kEditableBackground;
}

void TextContentView::TextSelectionChanged() {
    if (ITextViewDelegate* delegate = mOwner.GetDelegate()) delegate->OnTextSelectionChanged();
}

// --- Drawing -----------------------------------------------------------------

void TextContentView::DrawView(IGraphics& graphics, const CoordRect&) {
    XText* text = AcquireText();
    if (!text) return;
    SyncText(*text);
    const bool fromProvider = text != mText;
    if (fromProvider) mOwner.UpdateFirstBaseline(*text);
    // From here until it is cleared, size and caret reports from the text are posted instead of
    // applied.
    mDrawing = true;
    // A shadow's silhouette or a printout is not what the window shows; a
    // field's picture is, when it is this text's field and the pass shows
    // all of it.
    mDrawingForWindow = !graphics.IsPrintEnvironment() && !graphics.IsMonochrome();
    if (IView* field = FieldBitmapCache::GetRenderingView())
        mDrawingForWindow = mDrawingForWindow && IsDescendantOf(field) &&
                            ITopLevelViewBackEnd::IsUpdatingWhole(*field, field->GetVisibleBounds());
    // The text's lines stand in this view; the page break, on the page.
    class OnThePage : public IPageBreakFunctor {
    public:
        // Shifts line positions by the view's offset on the page: with an offset of 120, a line
        // from 30 to 44 is checked as 150 to 164.
        OnThePage(IPageBreakFunctor& breaks, Quarn::Coord offset) : mBreaks(breaks), mOffset(offset) {}
        bool operator()(int32_t operation, Quarn::Coord top, Quarn::Coord bottom) override {
            return mBreaks(operation, top + mOffset, bottom + mOffset);
        }

    private:
        IPageBreakFunctor& mBreaks;
        Quarn::Coord mOffset;
    };
    std::optional<OnThePage> onThePage;
    IPageBreakFunctor* const drawnWith = text->GetPageBreakFunction();
    if (mPageBreak) {
        onThePage.emplace(*mPageBreak, ConvertPointToView({}, nullptr).y);
        text->SetPageBreakFunction(&*onThePage);
    }
    text->Draw(graphics);
    // The earlier function must be put back, since the wrapper lives only as long as this call and
    // the text would otherwise keep a pointer to it.
    if (mPageBreak) text->SetPageBreakFunction(drawnWith);
    mDrawing = false;
    mDrawingForWindow = false;
    if (IsEditable() && !fromProvider) {
        const CoordRect caret = GetCaretRect();
        // Stays empty when the caret is in its hidden phase, which tells OnTimer that nothing is
        // painted.
        mDrawnCaretRect = {};
        if (mCaretVisible && !caret.IsEmpty()) {
            CoordRect rect = caret;
            SnapRectToPhysicalPixels_ToEnsureAbuttment(rect);
            graphics.SaveState();
            graphics.SetFillColor(text->GetDefaultCharStyle().color);
            graphics.FillRect(rect);
            graphics.RestoreState();
            // The snapped rectangle is remembered because it is the area actually painted, and so
            // the one to invalidate when the caret blinks or stops.
            mDrawnCaretRect = rect;
        }
    }
    ReleaseText(text);
}
