#pragma once

#include "platkit/XText.h"
#include "viewkit/BaseView.h"
#include "viewkit/ViewEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

class ITextViewTextObjectProvider;
class TextView;

/// The view inside a TextView that holds the text, draws it, shows the caret
/// and turns the mouse into selection. It listens to the text's notifications.
class TextContentView : public CVBasic, public ITextNotifications {
public:
    // Messages posted to itself.
    static constexpr uint64_t kWidthChangedMessage = 1100;
    static constexpr uint64_t kHeightChangedMessage = 1101;
    static constexpr uint64_t kExamineDirtyAreasMessage = 1102;
    /// Autoscroll deltas: near the edge, further out, and the distance that separates them.
    static constexpr Quarn::Coord kNearAutoscrollStep = 2;
    static constexpr Quarn::Coord kFarAutoscrollStep = 10;
    static constexpr Quarn::Coord kNearAutoscrollDistance = 16;
    static constexpr double kAutoscrollPeriod = 1.0 / 30;
    static constexpr double kMouseHoldPeriod = 0.5;
    /// Cursors: over the selection, over text, in layout mode with tool 11.
    static constexpr int32_t kFormatPainterTool = 11;
    static constexpr int32_t kArrowCursor = 0;
    static constexpr int32_t kTextCursor = 1;
    static constexpr int32_t kLayoutToolCursor = 16;

    explicit TextContentView(TextView& owner);
    ~TextContentView() override;

    /// Makes the own text when the owner asks for one.
    void Init(bool makeOwnText);
    TextView& GetOwner() const { return mOwner; }

    XText* GetCurrentText() const { return mText; }
    XText* GetOwnText() const { return mOwnText.get(); }
    XText* EnsureOwnText();
    /// Makes the text the current one (null: the own text) and moves the
    /// notifications to it; an editable text in the front window starts its caret.
    void SetCurrentText(XText* text);
    ITextViewTextObjectProvider* GetProvider() const { return mProvider; }
    void SetProvider(ITextViewTextObjectProvider* provider) { mProvider = provider; }
    /// Drops the provider at once, with the sizes its text reported while drawing.
    void ForgetProvider();
    /// The provider's text while it provides one, else the current text.
    XText* AcquireText();
    void ReleaseText(XText* text);
    bool IsEditable() const;
    /// While printed: the page break the text's lines are drawn against, in
    /// the coordinates of the view tree's top (the page); a line it holds
    /// back is left for the next page. None draws every line.
    void SetPageBreak(IPageBreakFunctor* breaks) { mPageBreak = breaks; }
    IPageBreakFunctor* GetPageBreak() const { return mPageBreak; }

    void ClearRecalculationMarks() { mRecalculate = false; }
    void MarkForRecalculation() { mRecalculate = true; }
    bool NeedsRecalculation() const { return mRecalculate; }
    /// Brings the text's destination, viewport and metrics up to date.
    void SyncText(XText& text);
    /// A provided text that shows is laid out now rather than when it is
    /// drawn: a height that moves the owner's frame moves it before the
    /// window's pass draws, not after it (and the pass after).
    void LayOutProvidedText();
    /// Lays out the provided texts of the top-level view that waited out of
    /// sight and now show inside the area (top-level coordinates), before
    /// the area is drawn. Answers whether any was laid out.
    static bool LayOutProvidedTextsShownIn(IView& topLevel, const Quarn::CoordRect& area);

    Quarn::Coord GetReportedTextHeight() const { return mTextHeight; }
    bool IsHeightKnown() const { return mHeightKnown; }
    Quarn::CoordSize GetContentSize() const { return mContentSize; }
    void SetContentSize(Quarn::CoordSize size) { mContentSize = size; }

    // Caret.
    bool IsCaretVisible() const { return mCaretVisible; }
    int32_t GetBlinkTickCount() const { return mBlinkTicks; }
    bool IsCaretTimerRunning() const { return mCaretTimer != 0; }
    /// The caret blink timer's period in seconds (0: the caret does not blink).
    static double GetCaretBlinkPeriod();
    Quarn::CoordRect GetCaretRect();

    // Mouse state, for the owner and for tests.
    bool IsAutoscrollTimerRunning() const { return mAutoscrollTimer != 0; }
    bool IsHoldExpired() const { return mHoldExpired; }
    bool IsDragging() const { return mDragging; }
    void SetConsumesMouseEvents(bool on) { mConsumeEvents = on; }
    void SetRefreshSelectionOnMouseUp(bool on) { mRefreshSelectionOnMouseUp = on; }
    /// The scroll delta for the point (content coordinates) given the visible
    /// rect: per axis 0 inside, 2 within 16 outside, else 10, toward the point;
    /// doubled with Alt while content lies beyond that side.
    Quarn::CoordPoint AutoscrollDelta(Quarn::CoordPoint point, bool altDown) const;
    int32_t GetCurrentCursor() const { return mCursor; }
    /// The format painter's cursor over any text in layout mode while the
    /// painter is the tool; else the cursor the last mouse move chose.
    int32_t GetDefaultCursor() const override;
    bool CanRenderIntoAncestorNativeView() const { return !IsEditable(); }

    // View operations.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void OnTimer(ViewTimerID timer) override;
    bool OnMouseMove(const ViewEvent& event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnMouseDragBegin(const ViewEvent& event);
    void OnMouseDragEnd(const ViewEvent& event);
    void OnEndMouseTracking();
    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;

    // ITextNotifications.
    void TextInvalidateRect(const Quarn::CoordRect& rect) override;
    void TextHeightChanged(Quarn::Coord height, uint64_t sequence) override;
    void TextWidthChanged(Quarn::Coord width, uint64_t sequence) override;
    void TextCaretOrSelectionMoved() override;
    void TextAutoscrollTowardPoint(Quarn::CoordPoint point) override;
    Quarn::CoordRect TextGetVisibleRect() override;
    igColor TextGetBackgroundColor() override;
    void TextSelectionChanged() override;
    void TextCaretStart() override;
    void TextCaretStop() override;

private:
    struct PendingSize {
        uint64_t sequence{0};
        Quarn::Coord value{0};
    };

    void ApplyHeight(Quarn::Coord height, uint64_t sequence);
    void ApplyWidth(Quarn::Coord width, uint64_t sequence);
    void PerformClick(const ViewEvent& event);
    void ExamineDirtyAreas();
    void StopPressTimers();
    bool MayHandle(const ViewEvent& event) const;
    bool InSelection(Quarn::CoordPoint point);

    TextView& mOwner;
    XText* mText{nullptr};
    std::unique_ptr<XText> mOwnText;
    ViewTimerID mCaretTimer{0};
    ViewTimerID mHoldTimer{0};
    ViewTimerID mAutoscrollTimer{0};
    Quarn::CoordPoint mLastAutoscrollPoint;
    bool mAutoscrollAlt{false};
    ITextViewTextObjectProvider* mProvider{nullptr};
    Quarn::Coord mTextHeight{0};
    Quarn::CoordSize mContentSize;
    uint64_t mHeightSequence{0};
    uint64_t mWidthSequence{0};
    std::vector<PendingSize> mPendingHeights;
    std::vector<PendingSize> mPendingWidths;
    Quarn::CoordRect mCaretRect;
    Quarn::CoordRect mDrawnCaretRect;
    Quarn::CoordRect mLastDrawnSelection;
    std::vector<Quarn::CoordRect> mLastSelectionRects;
    std::vector<Quarn::CoordRect> mDirtyAreas;
    bool mCaretVisible{false};
    int32_t mBlinkTicks{0};
    // Mouse.
    bool mHoldExpired{false};
    bool mAutoscrollWanted{false};
    bool mDrawing{false};
    /// Listed among the provided texts laid out once they show.
    bool mLayoutWaitsForSight{false};
    /// While drawing: whether the drawing goes where the window shows it.
    bool mDrawingForWindow{false};
    IPageBreakFunctor* mPageBreak{nullptr};
    bool mConsumeEvents{false};
    bool mClickPending{false};
    bool mDragging{false};
    /// The press's selection was dragged out of the text: the rest of the press is the drag's.
    bool mTextDragged{false};
    bool mSavedExtend{false};
    ViewEvent mPendingClick;
    // Text.
    bool mHeightKnown{false};
    bool mRecalculate{false};
    // State.
    bool mRefreshSelectionOnMouseUp{false};
    /// Set by the mouse moving over editable text; -1 leaves the cursor to the views behind.
    int32_t mCursor{-1};
};
