#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "viewkit/IScrollViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CSSBlockView;
class CSSBlockViewClipView;
class OVScrollBar;
class PortalLayoutModeSummaryView;
class PortalLayoutObjectView;
class PortalRowView;
class ScrollView;
namespace Quarn {
class DBRelatedSet;
class PortalLayoutObject;
} // namespace Quarn

/// Hands a portal's rows to its row stack: one row a row height, as many as
/// the portal has rows (its related records from the initial row, and the
/// add row) but never fewer than it shows on the layout.
class PortalRowScrollableViewStackProvider : public IScrollableViewStackProvider {
public:
    explicit PortalRowScrollableViewStackProvider(PortalLayoutObjectView& portal) : mPortal(portal) {}
    int64_t GetRowLimit() const;

    bool GetNextRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) override;
    bool GetPreviousRow(StackedRowEntry& entry, const IStackedScrollableViewInstanceInfo& current) override;
    /// The row at a position of the document, and how far its top lies above
    /// the position (snapped to whole device pixels).
    bool GetRowAtPosition(StackedRowEntry& entry, Quarn::Coord position) override;
    IView* CreateRowView(const IStackedScrollableViewTypeKey& typeKey) override;
    void BindRowView(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                     const IStackedScrollableViewInstanceInfo& instance, bool sizeChanged) override;
    void RowViewReshown(IView&, const IStackedScrollableViewTypeKey&, const IStackedScrollableViewInstanceInfo&) override {}
    /// The row the window's active object is entered at keeps its view.
    bool CanReuseRowView(const IStackedScrollableViewInstanceInfo& instance) override;

private:
    void FillEntry(StackedRowEntry& entry, int64_t index) const;
    PortalLayoutObjectView& mPortal;
};

/// The view of a portal: a scroll view, cut to the portal's box, whose
/// document holds a stack of row views, each showing the fields of one
/// related record of the portal's record, read through the record's related
/// set. Only the rows in sight have views; the rows scroll by pixels, so the
/// top and bottom rows may show in part. Past the related records a portal
/// that may make new ones keeps one add row; the rest stay empty.
class PortalLayoutObjectView : public LayoutObjectView, public IScrollViewDelegate {
public:
    /// Binds the rows of the portals of the top-level view that show inside
    /// the area (top-level coordinates) and have not shown their record's
    /// rows yet, before the area is drawn: the rows are drawn bound, once.
    /// Answers whether any portal bound its rows.
    static bool SynchronizeShownIn(IView& topLevel, const Quarn::CoordRect& area);
    PortalLayoutObjectView(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    PortalLayoutObjectView(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey,
                           const Quarn::KTAbstractKey& recordKey, int16_t repetition);
    ~PortalLayoutObjectView() override;

    /// Width of the scroll bar along the right edge of a scrolling portal
    /// whose style gives its track none.
    static constexpr Quarn::Coord kScrollBarWidth = 12;

    /// One field of a row: where it lies in the row and what it shows.
    struct Cell {
        Quarn::CoordRect frame;
        Quarn::unistring text;
        Quarn::KTSerialKey<9> objectKey; ///< the field object shown
        bool entered{false};             ///< the window's active field: its text as typed
    };
    /// What one row shows now.
    struct Row {
        int64_t relatedIndex{0}; ///< the related record's place in the set, from 1; 0 for none
        Quarn::KTSerialKey<9> recordKey;
        bool alternate{false};
        bool addRow{false};
        std::vector<Cell> cells;
    };

    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override {
        if (!GetSelfBlockView() || !IsLayoutModeWindow()) return nullptr;
        return std::make_shared<LayoutObjectImageCacheEntryDelegate>(GetLayoutObject(), this);
    }
    /// Outside layout mode the rows draw the portal's fields themselves.
    bool BuildContainedObjectViews(bool buildFlag, LayoutViewBuilder& builder) override;
    /// With force the rows are counted afresh and the row of the window's
    /// active object, entered in this portal, is scrolled into sight; the
    /// related set is read again at the next need.
    bool BuildContentObjectViews(bool force, LayoutViewBuilder* builder) override;
    /// The frame the portal's knob calculation gives, until the view caches one.
    Quarn::CoordRect GetCachedFrame() override;
    /// The views of the portal's selected objects (not locked, in layout
    /// mode) follow it.
    void OnObjectBoundsChanged() override;
    /// Makes the portal's boxes once: where the rows show (the contents, or
    /// the unscrollable contents of a portal that does not scroll) and the
    /// scroll bar's track with its bar; then the clip view, the scroll view
    /// and the row stack, and lays them out.
    void BuildPortalRows() override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void SetFrame(const Quarn::CoordRect& frame) override;
    using IView::SetFrame;
    /// The rows in sight are drawn again with the portal.
    void NeedsDisplay(bool contentChanged = true) override;
    /// A portal is never drawn as a visible active object, nor shares its boxes.
    bool IsVisibleOrActive() override { return false; }
    bool IsBlockViewSharingEnabled() const override { return false; }
    /// Places the scroll view over the portal's box less its scroll bar,
    /// takes the row height and width, and loads the rows in sight.
    void LayoutContents(const Quarn::CoordRect& bounds) override;
    /// Counts the rows afresh (the related records from the initial row and
    /// the add row; one in find mode), sizes the document to them and binds
    /// the rows in sight again.
    void Refresh();
    void OnRecordDataChanged() override;
    /// Beyond the messages every object view takes: a change of the record's
    /// data reads the related set again; a follow-up or a new frame binds
    /// the rows again; a reveal scrolls the row the window's active object is
    /// entered at into sight.
    void HandleViewMessage(uint64_t message) override;
    /// Scrolls the least that brings the row of the window's active object,
    /// entered in this portal, into sight: the portal first, then each scroll
    /// view the portal lies in; false when there is none to show.
    bool RevealActiveRow();
    /// The row of the window's active object entered in this portal, less its
    /// bottom border, in the rows' document; the first row without one.
    Quarn::CoordRect GetActiveRowRect();
    /// Asked to show the portal itself, an enclosing scroll view shows the
    /// part of it the active row takes.
    void AdjustScrollRectOfDescendent(Quarn::CoordRect& rect, const Quarn::CoordRect& visibleRect,
                                      IView* view) override;
    /// A vertical pan the user may scroll the portal by moves the rows with
    /// the finger.
    bool OnGesture(const ViewEvent& event) override;

    /// The row shown in the slot (from 0: the row at the top, in whole or in
    /// part) now; an empty row past the rows.
    Row GetRow(int64_t slot);
    /// The row of a row index (from 0 at the initial row).
    Row GetRowForIndex(int64_t index);
    /// The rows that have views now, in sight.
    int64_t GetSlotCount();
    PortalRowView* GetRowView(int64_t slot);
    /// The loaded row view that shows the row index; none.
    PortalRowView* FindLoadedRowView(int64_t index);
    /// The first related record in sight, in whole or in part (from 1).
    int64_t GetFirstVisibleRow();
    /// The row index at the top of the portal (from 0).
    int64_t GetFirstRowIndex();
    /// Scrolls to the top of the row whole rows away (negative: up), within
    /// the related records and the add row; no effect on a portal that does
    /// not scroll.
    void ScrollByRows(int64_t rows);
    /// The slot (from 0) under a point of the portal view; -1 outside the rows.
    int64_t SlotAt(Quarn::CoordPoint point);
    /// The top of the slot's row in the portal view (above 0 for a row shown in part).
    Quarn::Coord GetSlotTop(int64_t slot);
    /// The row height the rows are placed by; 0 for none.
    Quarn::Coord GetRowHeight() const { return mRowRect.height; }
    /// The rows counted by the last refresh: related records from the initial
    /// row (data rows) and those with the add row.
    int64_t GetDataRows() const { return mDataRows; }
    int64_t GetRows() const { return mRows; }
    /// The rows on the layout.
    int16_t GetLayoutRowCount() const;
    /// Whether the row index shows a record (or the add row, or a find
    /// request's row) rather than nothing.
    bool IsDataRow(int64_t index);
    /// The row index the window's active object is entered at in this
    /// portal; -1 for none.
    int64_t GetActiveRowIndex();
    /// Makes the views of the portal's objects in a row, through the window's
    /// layout-view builder; nothing without one.
    void BuildRowObjectViews(PortalRowView& row);
    ScrollView* GetScrollView() const { return mScrollView; }
    ScrollableViewStack& GetRowStack() { return mRowStack; }
    PortalRowScrollableViewStackProvider& GetRowSupplier() { return mRowSupplier; }
    /// Where the rows show, in the view: its bounds less the scroll bar.
    Quarn::CoordRect GetContentsRect();
    /// The scroll position, in pixels from the top of the first row.
    Quarn::Coord GetScrollY();
    /// Scrolls to a position of the rows' document (within it).
    void ScrollToY(Quarn::Coord y);

    // IScrollViewDelegate.
    IViewScroller* CreateNativeScroller(IView*, bool) override { return nullptr; }
    CVScrollableContent* CreateScrollableContent(IView* view) override;
    bool CanScroll() const override;
    bool WantsAnimatedScrolling() const override { return false; }
    bool WantsElasticScrolling() const override { return false; }
    void ScrollerStyleChanged() override {}
    void DidScrollByUser() override {}
    /// The rows in sight load and the scroll place is kept for the record.
    void ScrollPositionChanged() override;
    void DidResize() override {}
    /// A line of a portal is a row.
    Quarn::CoordPoint GetLineScrollAmount() const override { return {0, mRowRect.height}; }
    Quarn::CoordPoint GetPageScrollOverlap() const override { return {0, 0}; }
    bool PrefersDrawnScrollers() const override { return true; }
    bool GetScrollIndicatorInsets(Quarn::Coord& left, Quarn::Coord& top, Quarn::Coord& right,
                                  Quarn::Coord& bottom) const override {
        left = top = right = bottom = 0;
        return false;
    }
    /// The record number (from 1) of the row last pressed, 0 for none; taking
    /// it clears it, so that each press enters at its own row once.
    void SetClickedRow(int64_t recordNumber) { mClickedRow = recordNumber; }
    int64_t TakeClickedRow() { return std::exchange(mClickedRow, 0); }
    /// The wheel scrolls a scrolling portal by pixels, a line (a row height)
    /// a notch and a part of one for a part of a notch (negative turns
    /// downwards), never the window behind it; other portals let it pass.
    bool OnScrollWheel(const ViewEvent& event) override;

    /// The scroll bar's track along the right edge, in the view's coordinates.
    Quarn::CoordRect GetScrollTrackFrame();
    /// The portal's own scroll bar; none when it does not scroll (or in
    /// layout mode).
    OVScrollBar* GetScrollBar() const { return mScrollBar; }
    CSSBlockView* GetContentsBlockView() const { return mContentsBlock; }
    CSSBlockView* GetScrollTrackBlockView() const { return mTrackBlock; }
    CSSBlockViewClipView* GetClipView() const { return mClipView; }

    /// The track of a bar in the default appearance takes the rows' look:
    /// its background is the row's in the state, in its normal state and in
    /// any state the portal's style gives the track nothing for.
    bool GetBackgroundColorOverride(Component component, State state, igColor& color) override;
    /// The rows take the classic theme's look on a layout of the classic
    /// theme, or when the portal's style asks for it, except in print.
    bool DrawsClassicLook(Component component) override;

    /// The related set is kept across passes (it is read anew only when it
    /// is no longer current) and let go with the window's tree; the base
    /// re-arms its visibility request.
    void OnViewOrphanedFromTopLevelHierarchy() override;

    /// Draws the portal again when the window's entry changed since it was
    /// drawn (entered, left, typed into), so that the row typed into shows
    /// the text as typed and the record as saved.
    void RedisplayIfEntryChanged();
    /// The hint the next read gives the related set's cursors: the rows in
    /// sight, negative when the last scroll went up.
    int32_t GetRowHint() const;
    /// The related set of the window's record; none in find mode, on no
    /// record, or when the portal's occurrence is not related.
    Quarn::DBRelatedSet* GetRelatedSet();
    Quarn::PortalLayoutObject* GetPortalObject() const;
    /// The record whose related records the portal shows: its row's in a
    /// list, else the window's.
    Quarn::KTSerialKey<9> GetPortalRecordKey() const;
    /// Whether the user may scroll the portal now: a scrolling portal of the
    /// window's current record in browse mode.
    bool MayUserScroll();

    PortalLayoutModeSummaryView* GetSummaryView() const { return mSummaryView; }
    /// The base's binding; then the summary takes its place again.
    void BindToRow(bool select, bool buildNow, PartsView* partsView, PortalRowView* portalRowView) override;
    /// What layout mode writes over the rows: the occurrence shown, the rows
    /// from the initial row on, "+" when it scrolls, and its access and
    /// note flags, as "Calls [1..4+]".
    Quarn::unistring GetSummaryText() const;
    /// Whether the portal's style (its own or its theme's) gives the
    /// component a value in the state: the rows take only the looks it gives.
    bool StyleDefines(Quarn::OVStyle::Component component, Quarn::OVStyle::State state);
    /// Whether the style gives the row the window's active object is entered
    /// at a look of its own.
    bool UsesCurrentRowStyle() const { return mUsesCurrentRowStyle; }

    // What assistive tools are told: a table of the portal's rows and objects.
    static constexpr int32_t kPortalViewType = 0;
    int32_t Automation_GetViewType() const { return kPortalViewType; }
    int64_t Automation_GetRowCount() const;
    int64_t Automation_GetColumnCount() const;
    /// The object's name, else "Portal"; the description adds the occurrence.
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;

private:
    /// Binds each loaded row again.
    void BindRows(bool reread = false);
    /// The layout view forgets the object views of the rows (layout mode
    /// lets them go when the rows are made again).
    void ForgetRowObjectViews();
    /// After the window moved to another record, shows that record's rows at
    /// its own scroll place; a change of mode or of the count of related
    /// records resizes the document.
    void Synchronize();
    void CountRows();
    /// Sizes the scroll view's and the stack's document to the rows.
    void UpdateDocumentBounds();
    /// Lets the stack load the rows the scroll view shows now.
    void UpdateLoadRect();
    int64_t RowLimit();
    Quarn::Coord ScrollPosition() const;
    /// The add row's cells: the portal's fields, empty.
    void AddRowCells(Row& row);
    /// Marks the cell the window's active field is typed into in this row.
    void ShowEntry(Row& row);
    uint64_t EntrySignature() const;
    /// Places the contents and track boxes, the bar and the clip view.
    void LayoutBlocks();
    CSSBlockView* MakePortalBlock(Component component);
    /// The bar's step: its part (1 to 5) as the scroll view's scroller part.
    void HandleScrollBarAction(int32_t part);

    std::unique_ptr<Quarn::DBRelatedSet> mRelatedSet;
    bool mRefreshing{false};
    /// Whether the style gives the active row a look of its own: read as
    /// the rows are built and when the object's appearance changes.
    bool mUsesCurrentRowStyle{false};
    void ReadUsesCurrentRowStyle();
    bool mSynchronizing{false};
    /// The first row's rectangle at (0, 0); its height is the row height.
    Quarn::CoordRect mRowRect;
    int64_t mDataRows{-1};
    int64_t mRows{-1};
    ScrollableViewStack mRowStack{false};
    PortalRowScrollableViewStackProvider mRowSupplier{*this};
    /// The boxes the rows and the scroll bar show in, held by the view.
    CSSBlockView* mContentsBlock{nullptr};
    CSSBlockView* mTrackBlock{nullptr};
    OVScrollBar* mScrollBar{nullptr};
    /// Read from the bar once, as it is made: its track takes the rows' look.
    bool mTrackTakesRowColor{false};
    CSSBlockViewClipView* mClipView{nullptr};
    ScrollView* mScrollView{nullptr};
    Quarn::Coord mLastScrollY{0};
    /// The record whose rows show now.
    Quarn::KTSerialKey<9> mShownRecord;
    bool mRecordShown{false};
    /// Layout mode's summary over the repeated rows.
    PortalLayoutModeSummaryView* mSummaryView{nullptr};
    /// The direction of the last scroll (down before any): the row hint's sign.
    bool mScrollingDown{true};
    int64_t mClickedRow{0};
    /// The window's entry as the portal was last drawn.
    uint64_t mDrawnEntry{0};
};

/// What layout mode lays over a portal's repeated rows, from the foot of its
/// first row down: a grey veil and the portal's summary, in the look the
/// theme gives text boxes. Clicks pass through to the portal.
class PortalLayoutModeSummaryView : public BaseBackedView {
public:
    static constexpr igColor kVeil{0.5f, 0.5f, 0.5f, 0.25f};
    static constexpr double kDefaultFontSize = 12;
    explicit PortalLayoutModeSummaryView(PortalLayoutObjectView& portal);
    /// Takes its place over the portal's rows; hidden on a portal of one row.
    void Layout();
    /// The label's face, size and colour: the theme's text-box look.
    struct LabelStyle {
        std::u16string family{u"Sans"};
        double size{kDefaultFontSize};
        igColor color{igColor::kBlack};
    };
    LabelStyle GetLabelStyle() const;
    /// 4 from the left, 2 above the foot, 1.25 times the font size high.
    Quarn::CoordRect GetLabelFrame() const;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    PortalLayoutObjectView* GetPortalView() const;
    ViewID mPortal{0};
};
