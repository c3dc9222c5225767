#pragma once

#include "layout/objects/ITextViewDelegate.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ObjectViewGeometry.h"
#include "layout/objects/ViewHitCollection.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IEventPriorityView.h"

#include <optional>
#include <string>

class IconBlockView;
class SegmentedBarLayoutObjectView;
class TextView;
class XText;

/// The view of a button, a popover button or a button of a button bar: its
/// box, and above it the icon and the label placed as the button asks. The
/// label is shown by a text view of its own in the label's box; the button
/// hands it the label's text and fits itself to that text when it asks.
class ButtonLayoutObjectView : public LayoutObjectView,
                               public ITextViewTextObjectProvider,
                               public ITextViewDelegate,
                               public IEventPriorityView,
                               public IViewHitCollector,
                               public IAutomationInvokePattern {
public:
    using LayoutObjectView::LayoutObjectView;
    ~ButtonLayoutObjectView() override;

    CSSBlockView* BuildSubviews() override;
    /// Places the label's box and its text view where the content layout puts them.
    void UpdateContentFrame() override;
    /// Each new layout of the box measures the label again: the button then
    /// fits itself to it.
    void LayoutContents(const Quarn::CoordRect& bounds) override;
    void Restyle() override;
    void HandleViewMessage(uint64_t message) override;
    /// In layout mode a locked button takes no clicks, except a segment: its
    /// clicks are its bar's.
    bool RefusesMouseEvent(const ViewEvent& event) override;
    /// Outside layout mode a button that performs a step, and a popover
    /// button, take the clicks aimed at their label and icon; in layout mode
    /// only a popover button, for the selection tool's clicks while a
    /// modeless dialog is up. None while the window's views are to be rebuilt.
    bool HasEventPriority(const ViewEvent* event, Quarn::CoordPoint point) override;
    /// A bar places its segments: a segment keeps no frame of its own.
    Quarn::CoordRect GetCachedFrame() override;
    /// Just inside the button's bottom-right corner, in its parent.
    Quarn::CoordPoint GetBadgeAnchorPoint() override;
    /// A segment's selection shows on its bar.
    bool SetSelected(bool selected, bool exclusive) override;
    /// A segment the bar has chosen looks checked under its other states.
    State GetBlockState() override;
    /// A popover button's popover, made on first use with `create`.
    IView* GetPopoverView(bool create);
    /// Opens the button's popover; whether it is open now (one held back by a
    /// trigger's script opens later, and answers false here).
    bool OpenPopover();
    /// A segment's change of visibility is its bar's to lay out again.
    void SetVisibleAndRedisplay(bool visible) override;
    /// In layout mode, a view of the same button for editing its label apart;
    /// none outside layout mode.
    LayoutObjectView* CreateClone() override;
    void NeedsDisplay(bool contentChanged = true) override;
    void ResizeObjectBy(const Quarn::CoordRect& bounds, int32_t a, int32_t b, bool skip, bool keep) override;
    IView* GetTextView() override;
    /// The label's box draws nothing of its own beside an icon.
    bool DrawsComponentBox(Component component) override;
    /// A segment is hit as a whole: what it draws inside is never hit apart.
    void CollectViewsHit(IView& root, const Quarn::CoordRect& rect, IViewHitVisitor& visitor, ViewHitMode mode,
                         std::vector<IView*>& out) override;
    /// A button is picked anywhere in its box, filled or not.
    bool IsHitOnOutlineOnly(const StyleImagedBox*) override { return false; }
    /// Rows share a button's boxes only in layout mode.
    bool IsBlockViewSharingEnabled() const override;
    /// The label's and the icon's boxes answer to this view as well.
    void AttachBlockViews() override;

    /// Keeps the label's text view and becomes its delegate.
    void SetTextView(TextView* view);
    TextView* GetOwnTextView() const { return mTextView; }
    CSSBlockView* GetTextBlockView() const { return mTextBlock; }
    /// Whether the label may be edited in place: in layout mode, with a
    /// label, while no modeless dialog is up.
    bool IsInteractiveTextEnabled();

    /// The icon and label boxes in the view's bounds.
    ButtonContentLayout::Placed PlaceContent();
    /// The label: the text the button shows (the object's text, merge fields filled).
    Quarn::unistring GetLabel() const;
    /// The label's text-align style value in the button's state (centred
    /// unless the style says).
    int32_t GetTextAlign();
    /// The label's vertical-align style value in the button's state: 0 top,
    /// 2 bottom, else centred (centred unless the style says).
    int32_t GetTextVerticalAlign();
    /// How far the content lies inside the button's box on each side: its
    /// border and padding in the state.
    struct ContentOffsets {
        double left{0}, top{0}, right{0}, bottom{0};
    };
    ContentOffsets GetContentOffsets(State state);
    /// The room between the icon and the label: the icon's padding.
    Quarn::Coord GetIconSpacing();
    /// What the icon and the label's text take side by side or stacked, as
    /// the icon position arranges them, the text measured on one line as the
    /// text view lays it out; none without a label to fit to.
    std::optional<Quarn::CoordSize> MeasureLabel();

    /// Resizes the button to the label's width plus the content insets,
    /// never narrower than designed, around the alignment (a text-align
    /// style value) and along the label's own axis when the button is turned;
    /// answers the new size. Zero in layout mode and when the view is not live.
    Quarn::CoordSize FitWidthToText(Quarn::Coord textWidth, int32_t alignment);
    /// The same for the height: the label's top stays and the button does not
    /// grow past the bottom of its row.
    Quarn::CoordSize FitHeightToText(Quarn::Coord textHeight);

    IconBlockView* GetIconBlockView() const { return mIconBlock; }
    /// Draws the icon's glyph centred in the box (its icon block view's
    /// bounds) in the colour given (the icon style's).
    void DrawIcon(IGraphics& graphics, const Quarn::CoordRect& box, const igColor& color);
    /// The SVG text of one of the program's button icons by name; none for a
    /// name it does not know.
    static const char* FindIconSource(const Quarn::unistring& name);

    // The label's text, lent to its text view.
    bool IsProvidingText() const override { return true; }
    XText* AcquireTextObject() override;
    void ReleaseTextObject(XText* text) override;

    // The label's text view delegate.
    Quarn::Coord TextHeightChanged(Quarn::Coord height) override;
    Quarn::Coord TextWidthChanged(Quarn::Coord width, int32_t alignment) override;
    IView* GetRowView() override;
    void GetBackgroundColor(igColor& color) override;
    // The label is not edited with the mouse in its text view: a press is the
    // button's, so its text view reports no release and no selection to act on.
    bool ShouldHandleMouseEvent(const ViewEvent* /*event*/) override { return false; }
    void OnTextMouseUp() override {}
    void OnTextSelectionChanged() override {}

    /// What assistive tools are told a button and a button bar's segment are.
    static constexpr int32_t kButtonViewType = 2;
    static constexpr int32_t kSegmentViewType = 12;
    int32_t Automation_GetViewType() const override;
    /// "Button: " and the view's id.
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override;
    /// A segment is selected while it is its bar's checked one.
    bool Automation_IsSelected() const;
    /// The bar a segment view lies in (the view itself included); none
    /// outside button bars.
    static SegmentedBarLayoutObjectView* FindEnclosingSegmentedBarView(IView* view);
    /// The button view a view lies in (the view itself included).
    static ButtonLayoutObjectView* FindEnclosingButtonView(IView* view);
    /// The label as shown; a button without one is untitled. A segment's
    /// title ends with its place among its bar's segments.
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;
    /// Runs the button as a click does: the behaviour takes the click first;
    /// else a script-step button's step or a popover button's popover. False
    /// for a locked button in layout mode. Assistive
    /// tools are told the button was invoked.
    bool Automation_Invoke() override;
    bool Automation_CanReceiveKeyboardFocus() const { return true; }
    bool Automation_CanClickToFocus() const { return true; }
    bool Automation_IsIgnored() const override { return false; }

    /// In layout mode a selected segment held a moment and dragged moves
    /// along its bar to a new place; everything else drags as any object.
    bool OnMouseDown(const ViewEvent& event) override;
    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    void OnMouseDragEnd(const ViewEvent& event) override;
    void OnEndMouseTracking() override;

private:
    /// The bar of a segment in layout mode; none otherwise.
    SegmentedBarLayoutObjectView* GetLayoutModeBar();
    static void AdoptBlock(CSSBlockView* block, CSSBlockView* inner);
    template <typename Block> static void TakeSharedBlock(Block*& held, Block* shared);
    bool MayFitToText();
    int32_t GetStyleEnum(Quarn::OVStyle::Property property, int32_t unset);
    void ApplyFittedFrame(const Quarn::CoordRect& frame);
    void FitToLabel(std::optional<int32_t> alignment);
    /// Whether the label is being edited in layout mode now.
    bool IsLabelBeingEdited();
    /// The label's text styled as the button shows it (made on first need).
    XText& LabelText();

    TextView* mTextView{nullptr};
    CSSBlockView* mTextBlock{nullptr};
    IconBlockView* mIconBlock{nullptr};
    /// The label's text lent to the text view; owned.
    XText* mLabelText{nullptr};
    /// Set while a fit re-lays the box out, which would otherwise fit again.
    bool mFittingToText{false};
    /// When the last press on the view came, on the program's clock.
    int64_t mPressedAtMs{0};
};
