#pragma once

#include "layout/objects/LayoutObjectView.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarn {
class OVLayout;
class LayoutObjectStore;
class SegmentedBarLayoutObject;
}

class SegmentedBarLayoutObjectView;

/// One line between two segments of a bar, in the bar's divider style.
class SegmentDividerLineView : public BaseBackedView {
public:
    explicit SegmentDividerLineView(SegmentedBarLayoutObjectView& bar);
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }

private:
    ViewID mBar{kNullViewID};
};

/// The view of a button bar: its box divided evenly among the segments that
/// show, one of them checked as the bar's chosen segment, lines between them,
/// and in layout mode a segment dragged along the bar to a new place.
class SegmentedBarLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
    ~SegmentedBarLayoutObjectView() override;

    /// The segment view that a view lies in (the view itself included); none
    /// outside button bars.
    static LayoutObjectView* FindSegmentView(IView* view);
    /// The keys of the segments before and after one of this bar's segments;
    /// the null key at either end or for a key that is not a segment here.
    const Quarn::KTSerialKey<9>& GetPreviousSegmentKey(const Quarn::KTAbstractKey& key) {
        return GetAdjacentSegmentKey(key, -1);
    }
    const Quarn::KTSerialKey<9>& GetNextSegmentKey(const Quarn::KTAbstractKey& key) {
        return GetAdjacentSegmentKey(key, 1);
    }

    /// Where a segment of a bar lies, in layout coordinates as the window's
    /// size places the bar: the bar's box divided evenly among its segments,
    /// left to right (top to bottom for a bar with kVerticalBarFlag). Empty
    /// for an object that is no segment of a bar.
    static Quarn::CoordRect GetSegmentRect(const Quarn::OVLayout& layout, const Quarn::LayoutObject& segment);
    /// A bar's segments in the bar's order.
    static std::vector<Quarn::LayoutObject*> SegmentsOf(const Quarn::LayoutObjectStore& store,
                                                       const Quarn::LayoutObject& bar);
    /// Segments stacked top to bottom.
    static constexpr uint32_t kVerticalBarFlag = 0x1;
    /// One segment shows checked at a time: the others of the bar are cleared.
    void RefreshSegments(LayoutObjectView& checked);

    void InitWithBehavior(std::shared_ptr<LayoutObjectBehavior> behavior, ILayoutObjectViewDelegate* delegate,
                          LayoutObjectRenderProxyManager* manager) override;
    /// Lays the segments out evenly over the bar's content box, places the
    /// dividers and shows the chosen segment checked.
    void LayoutIfNeeded(bool force) override;
    bool IsHitOnOutlineOnly(const StyleImagedBox*) override { return false; }
    /// Presses on segments bracket a change of the chosen segment: while one
    /// lasts, new data waits; new contents reach every segment; a segment
    /// shown or hidden lays the bar out again.
    void HandleViewMessage(uint64_t message) override;
    /// Segments that count in the bar: shown ones, and all in layout mode, in
    /// the bar's order.
    std::vector<LayoutObjectView*> GetMappedSegmentViews();
    /// The segment's place among the bar's counted segments ("2 of 3") for
    /// assistive tools; empty for a segment that does not count.
    Quarn::unistring GetSegmentPositionText(const LayoutObjectView& segment);
    int32_t GetPressCount() const { return mPressCount; }
    bool IsUpdatePending() const { return mUpdatePending; }

    /// Assistive tools see a bar as a set of radio buttons, one chosen at a time.
    int32_t Automation_GetViewType() const { return 11; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String();
    bool Automation_IsIgnored() const { return false; }
    bool Automation_CanReceiveKeyboardFocus() const { return IsLayoutModeWindow(); }

    /// The chosen segment: its key, kNoObjectKey for none.
    const Quarn::KTSerialKey<9>& GetActiveSegmentKey() const { return mActiveKey; }
    /// A segment's checked look changed (a click, a popover closing): the
    /// bar keeps one chosen segment and, for a bar that keeps its choice,
    /// stores it with the bar.
    void OnSegmentCheckedChanged(LayoutObjectView& segment);

    const std::vector<ViewID>& GetDividerViews() const { return mDividers; }

    // Dragging a segment along the bar in layout mode. A drag starts only on
    // a selected, unlocked segment, more than kDragDelayMs after the press,
    // in a bar of two segments or more.
    static constexpr int64_t kDragDelayMs = 300;
    bool BeginSegmentDrag(LayoutObjectView& segment, Quarn::CoordPoint start, int64_t pressedAtMs);
    void DragSegmentTo(Quarn::CoordPoint point);
    /// Ends the drag: the segment takes the place it was dropped at.
    void EndSegmentDrag();
    bool IsDraggingSegment() const { return mDragged != kNullViewID; }

    /// The even division of `content` among `count` segments, each snapped to
    /// whole pixels so that neighbours abut.
    static std::vector<Quarn::CoordRect> EvenRects(const Quarn::CoordRect& content, size_t count, bool vertical);
    /// Moves the dragged rect by `offset` along the axis within [rangeStart,
    /// rangeEnd], and each other rect it passed over by one dragged length
    /// the other way.
    static void ApplyDragOffset(std::vector<Quarn::CoordRect>& rects, size_t dragged, Quarn::Coord offset,
                                bool vertical, Quarn::Coord rangeStart, Quarn::Coord rangeEnd);
    /// The place a dragged segment takes in the bar's order once dropped,
    /// from where the rects lie now; always below the count.
    static size_t DropIndex(const std::vector<Quarn::CoordRect>& rects, size_t dragged, bool vertical);
    /// The dash of a divider line of `length` drawn `width` wide in border
    /// style `style`; none for a solid line.
    static std::optional<igDashArray> DividerDash(Quarn::Coord length, Quarn::Coord width, int32_t style);
    /// Lines between segments, from the segments' rects (in order) and the
    /// dragged one's index (or -1): the rects the divider views take.
    static std::vector<Quarn::CoordRect> DividerRects(const std::vector<Quarn::CoordRect>& rects, int32_t dragged,
                                                      bool vertical, Quarn::Coord thickness, Quarn::Coord padStart,
                                                      Quarn::Coord padEnd);

    bool IsVertical() const;

private:
    Quarn::SegmentedBarLayoutObject* GetBar() const;
    /// Reads the chosen segment again for the record shown: from the
    /// calculation, else as stored with the bar.
    void ResetActiveKey();
    void EvaluateActiveKey();
    void ApplyActiveKey();
    void UncheckSegments();
    bool RecordContextChanged();
    bool IsActivePopoverOpen();
    void UpdateDividers(const std::vector<LayoutObjectView*>& mapped, const std::vector<Quarn::CoordRect>& rects);
    const Quarn::KTSerialKey<9>& GetAdjacentSegmentKey(const Quarn::KTAbstractKey& key, int32_t step);

    int32_t mPressCount{0};
    bool mUpdatePending{false};
    Quarn::KTSerialKey<9> mActiveKey;
    bool mStoreActiveKey{true};
    bool mApplying{false};
    bool mAdoptOpenPopover{true};
    /// The bar hid itself for want of a segment to show.
    bool mHiddenWhileEmpty{false};
    uint64_t mLastRecord{~uint64_t(0)};
    std::vector<ViewID> mDividers;
    ViewID mDragged{kNullViewID};
    Quarn::CoordPoint mDragStart;
    Quarn::CoordPoint mDragPoint;
    Quarn::Coord mDragRangeStart{0};
    Quarn::Coord mDragRangeEnd{0};
};
