#pragma once

#include "layout/objects/ITextView.h"
#include "viewkit/IScrollViewDelegate.h"

#include <cstdint>

class ITextReferenceIGraphicsProvider;
class ITextViewDelegate;
class ITextViewTextObjectProvider;
class IXTextMetrics;
class TextContentView;
class XText;
namespace Quarn {
class OVWindowModel;
}

/// The view that lays out, draws, scrolls and edits a styled text. The text is
/// the view's own, one attached from outside (an editable XInteractiveText), or
/// one a provider hands over for each draw. Only an editable text (interactive,
/// no provider) gets a scroll view, a caret and mouse editing.
///
/// Provider changes and re-layout are deferred: they register the view with
/// TextViewRegistry and happen at message 0, so inactive windows do no text
/// work until they come forward.
class TextView : public ITextView, public IScrollViewDelegate {
public:
    // Flags.
    static constexpr uint8_t kNotLaidOutFlag = 0x1;
    static constexpr uint8_t kWantsVerticalScrollbarFlag = 0x2;
    static constexpr uint8_t kFirstBaselineValidFlag = 0x4;
    static constexpr uint8_t kTemporaryTextFlag = 0x8;
    static constexpr uint8_t kProviderPendingFlag = 0x10;
    static constexpr uint8_t kRecalculatePendingFlag = 0x20;
    /// Flag: the view makes a text of its own instead of the owner's.
    static constexpr uint8_t kMakeOwnTextFlag = 0x40;

    /// The deferred update.
    static constexpr uint64_t kDeferredUpdateMessage = 0;
    /// Vertical and horizontal line scroll amount.
    static constexpr Quarn::Coord kLineScrollAmount = 16;
    /// Scroll parts the scroller host's actions map to; the last is "other".
    enum ScrollPart : int32_t { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kOtherPart = 4 };

    TextView(IView* owner, Quarn::OVWindowModel* window, ITextReferenceIGraphicsProvider* graphicsProvider,
             bool makeOwnText);
    ~TextView() override;

    IView* GetOwnerView() const { return ViewByIDIfExists(mOwnerView); }
    Quarn::OVWindowModel* GetWindow() const { return mWindow; }
    ITextReferenceIGraphicsProvider* GetGraphicsProvider() const { return mGraphicsProvider; }
    bool MakesOwnText() const { return (mFlags & kMakeOwnTextFlag) != 0; }
    uint8_t GetFlags() const { return mFlags; }
    ITextViewDelegate* GetDelegate() const { return mDelegate; }
    /// The metrics every text of the view lays out with (the fixed ones by default).
    void SetTextMetrics(const IXTextMetrics* metrics);
    const IXTextMetrics* GetTextMetrics() const { return mMetrics; }

    // ITextView.
    void Init(IView* scrollerHost) override;
    void SetOwnerView(IView* owner) override;
    void EnsureOwnText() override;
    void SetTextObjectProvider(ITextViewTextObjectProvider* provider) override;
    ITextViewTextObjectProvider* GetTextObjectProvider() const override { return mRequestedProvider; }
    void AttachText(XText* text) override;
    void SetTextContent(const Quarn::unistring& characters) override;
    /// Copies a styled text into the own text.
    void SetTextContent(const XText& source);
    void GetString(Quarn::unistring& out) override;
    void SetRefreshSelectionOnMouseUp(bool on) override;
    bool IsEditable() const override;
    XText* GetText() override;
    void TextChanged(XText* text, bool recalculate) override;
    Quarn::Coord GetVisibleWidth() const override;
    void SetDelegate(ITextViewDelegate* delegate) override { mDelegate = delegate; }
    /// Puts the view in the place of the one an object holds (retained, with
    /// the holder as its delegate), taking the old one out of its parent and
    /// releasing it.
    static void Replace(TextView*& held, TextView* view, ITextViewDelegate* delegate);
    /// The owner that lends the text and hears of its layout is going away:
    /// both are forgotten now, not at the deferred update, so that no work
    /// still waiting (that update, a size the text reported while drawing)
    /// reaches it. The view may outlive it, released later.
    void DetachOwner();
    void GetVisibleRect(Quarn::CoordRect& out) const override;
    Quarn::CoordPoint ConvertPointToContent(Quarn::CoordPoint point) const override;
    void SetScrollerHost(IView* host) override;
    IView* GetScrollerHost() const override;
    void ScrollSelectionIntoView(bool suppress) override;
    void Redisplay() override;
    Quarn::Coord MeasureText(const Quarn::unistring& text, size_t count) override;
    bool GetFirstBaseline(Quarn::CoordPoint& out) const override;
    void BeginBatch() override;
    void EndBatch() override;
    void OnTextDragEnter(Quarn::CoordPoint point) override;
    void OnTextDragLeave(Quarn::CoordPoint point) override;
    void OnTextDragWithin(Quarn::CoordPoint point) override;
    void BeginTemporaryText(const Quarn::unistring& characters) override;
    void EndTemporaryText() override;

    // IActiveObjectViewEventDelegate.
    void SetConsumesMouseEvents(bool consume) override;

    ScrollView* GetScrollView() const;
    /// Made on first need.
    TextContentView* GetContentView();
    /// Maps a scroller action of the scroller host (1 to 4, else other) to a
    /// scroll part and scrolls by it.
    void HandleScrollerAction(int32_t action);
    static constexpr int32_t ScrollPartForAction(int32_t action) {
        return action >= 1 && action <= 4 ? action - 1 : kOtherPart;
    }
    /// Scrolls the editable text by the delta (clamped, whole numbers) and
    /// brings the text's viewport along.
    void ScrollByDelta(Quarn::CoordPoint delta);
    /// The provider in use is applied at the deferred update; runs that update now.
    void PerformDeferredUpdate();

    // Overridden view operations.
    using IView::SetFrame;
    void SetFrame(const Quarn::CoordRect& frame) override;
    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;
    /// The explicit bounds changed size: re-layout.
    void OnExplicitBoundsSizeChange();

    // IScrollViewDelegate.
    IViewScroller* CreateNativeScroller(IView* target, bool horizontal) override;
    CVScrollableContent* CreateScrollableContent(IView* view) override;
    bool CanScroll() const override { return true; }
    bool WantsAnimatedScrolling() const override { return false; }
    bool WantsElasticScrolling() const override { return false; }
    void ScrollerStyleChanged() override {}
    void DidScrollByUser() override;
    void ScrollPositionChanged() override;
    void DidResize() override {}
    Quarn::CoordPoint GetLineScrollAmount() const override { return {kLineScrollAmount, kLineScrollAmount}; }
    Quarn::CoordPoint GetPageScrollOverlap() const override { return {kLineScrollAmount, kLineScrollAmount}; }
    bool PrefersDrawnScrollers() const override { return true; }
    bool GetScrollIndicatorInsets(Quarn::Coord& left, Quarn::Coord& top, Quarn::Coord& right,
                                  Quarn::Coord& bottom) const override;

    /// Called by the content view: the text reported an invalidation while no
    /// provider supplies it, so a recalculation waits for the deferred update.
    void NoteRecalculationPending();
    /// Called by the content view when a provider's text is taken for drawing.
    void UpdateFirstBaseline(XText& text);

private:
    friend class TextContentView;

    void SetUpScrollView();
    void Relayout();
    void UpdateScrollWheelUse();
    void RegisterDeferredWork();
    void ApplyPendingProvider();

    IView* mScrollerHost{nullptr};
    ITextReferenceIGraphicsProvider* mGraphicsProvider{nullptr};
    ViewID mScrollView{kNullViewID};
    TextContentView* mContentView{nullptr};
    ITextViewDelegate* mDelegate{nullptr};
    ViewID mOwnerView{kNullViewID};
    Quarn::OVWindowModel* mWindow{nullptr};
    Quarn::CoordPoint mFirstBaseline;
    ITextViewTextObjectProvider* mRequestedProvider{nullptr};
    ITextViewTextObjectProvider* mSavedProvider{nullptr};
    uint8_t mFlags{kNotLaidOutFlag};
    int32_t mBatchDepth{0};
    const IXTextMetrics* mMetrics{nullptr};
    bool mScrollWheelEnabled{false};
    bool mFinishInputOnNextNotification{false};
};

/// Points the process-wide text-view registry at a new active hierarchy: the
/// views waiting under no window are updated (at once when `host` is null,
/// else by message 0), then those waiting under the host's top-level view.
void SetActiveTextViewHost(IView* host);
/// A document window's view tree is going away: its waiting views are dropped
/// and those under no window updated at once.
void TextViewWindowDestroyed(uint64_t topLevelViewID);
