#pragma once

#include "basekit/Coord.h"
#include "dbcore/DBError.h"
#include "layoutmode/views/PartViews.h"

#include <cstdint>
#include <map>
#include <vector>

class IView;
class OVDocWindow;
class SelectionViewManager;

namespace Quarn {
class OVLayout;
}

/// The parts of a layout in layout mode: the rules of dragging a part's
/// bottom boundary, in layout coordinates (how far the boundary may go, what
/// a release there changes, and the change itself as one undo step), and,
/// for a window, the part views that show the parts (labels and boundary
/// lines), the window's part selection and the gestures on those views.
class PartManager : public IPartElementDelegate {
public:
    /// A press must move this far before it counts as a drag.
    static constexpr double kDragThreshold = 8;
    /// How far above or below the allowed band a release still counts.
    static constexpr double kReleaseSlack = 25;
    /// The farthest down a boundary goes.
    static constexpr double kLayoutLimit = 32000;
    /// Closing the only part left.
    static constexpr int32_t kLastPartError = 3750;
    /// Moving a part past parts it may not pass.
    static constexpr int32_t kReorderError = 3752;

    enum class Change {
        kNone,
        /// The part grows by dy and everything below moves with it.
        kResize,
        /// The part grows by dy and the next part shrinks by as much (Alt).
        kResizeKeepingHeight,
        /// The bottom reached the top: the part goes, and what is below moves up.
        kClose,
        /// As kClose, the next part taking the closed part's height (Alt).
        kCloseKeepingHeight,
        /// The part moves to another place among its neighbours (Shift).
        kReorder,
    };

    /// Where the dragged boundary may lie.
    struct Limits {
        double top{0};        ///< the part's top
        double bandBottom{0}; ///< the lowest the boundary goes
        double minimum{0};    ///< least height keeping the part's objects; negated for the last part
        double maximum{0};    ///< the part's height and the next shown part's; 0 for the last part
        bool last{false};
    };

    struct Outcome {
        Change change{Change::kNone};
        /// The boundary's distance once kept inside its band.
        double dy{0};
        /// For kReorder: the index the part goes to.
        int32_t target{-1};
        /// 0, or the error to report; nothing changes then.
        int32_t error{0};
    };

    /// The rules alone, for a layout.
    explicit PartManager(Quarn::OVLayout& layout) : mLayout(&layout) {}
    /// The rules and the views of the window's current layout.
    PartManager(OVDocWindow& window, SelectionViewManager& selection) : mWindow(&window), mSelection(&selection) {}
    ~PartManager() override;
    PartManager(const PartManager&) = delete;
    PartManager& operator=(const PartManager&) = delete;
    /// The width handle of the build, which lies beside the layout view rather
    /// than in it: the one before it leaves now, this one with the manager.
    void AdoptWidthHandle(IView* handle);

    /// The lowest bottom (whole points, rounded up) of the layout's own
    /// objects starting above y; popovers and what lies in them take no
    /// part. 0 when there is none.
    double LowestObjectBottomAbove(double y) const;
    Limits ComputeLimits(int32_t index) const;
    /// Keeps a drag's distance inside the band: above it the boundary
    /// stops 1 point under the part's top, below it at the band's bottom.
    double ClampDelta(const Limits& limits, int32_t index, double dy, bool alt) const;
    /// What a release at releaseY of a press at pressY changes. A press
    /// that never went kDragThreshold, a release back where it began or far
    /// outside the band change nothing.
    Outcome DecideRelease(int32_t index, double pressY, double releaseY, bool shift, bool alt) const;
    /// Carries out the outcome as one undo step of the window's layout.
    /// Refusals report their error and change nothing; kNone records nothing.
    Quarn::DBError Commit(OVDocWindow& window, int32_t index, const Outcome& outcome);
    /// Carries out the outcome on the layout alone (no undo step).
    bool Apply(int32_t index, const Outcome& outcome);

    /// The heights from the layout's top at which the page breaks show,
    /// for pages of the printable height: a page holds the printable height
    /// less the header and the footer (none when they fill it), and breaks
    /// fall only inside the parts between them that are a page high or more,
    /// counted from each part's own top.
    std::vector<double> ComputePageBreaks(double printableHeight) const;

    /// Whether parts of the type may be moved among their neighbours.
    static bool IsReorderableType(int32_t type) { return type >= 3 && type <= 5; }

    /// Takes the part away as one undo step, with the objects that lie in it;
    /// what lies below moves up by its height. The only part left is never
    /// taken (3750, nothing changes).
    Quarn::DBError DeletePart(OVDocWindow& window, int32_t index);

    // The views of a window's parts.
    /// A boundary line under every part, across the layout, in `layoutView`
    /// (the parts view's parent), in front of the parts.
    void CreatePartLines(IView& layoutView);
    /// A label on every part, framed at its label rectangle, in `parent`
    /// (a layer over the layout view); the selected part's highlighted.
    void CreatePartLabels(IView& parent);
    /// Where the part's label lies in the layout view: at the part's bottom
    /// left, as wide as its name; in the column left of the layout when
    /// labels stand in a column. Empty for an invalid index.
    Quarn::CoordRect GetPartLabelRect(int32_t index, bool column) const;
    /// Makes the part the window's selected part; the object selection is
    /// cleared and the label shows it.
    void SelectPart(int32_t index);
    /// No part is selected any more; the labels show it.
    void ClearPartSelection();
    /// The labels and lines the last build made, or none once they are gone.
    std::vector<PartLabel*> GetPartLabels() const;
    std::vector<PartLine*> GetPartLines() const;

    // The part views' delegate.
    bool IsInert() const override;
    bool CanEditLayout() override;
    void PartContextClick(PartElementView& view, Quarn::CoordPoint point) override;
    void PartDoubleClicked(PartLabel& label) override;
    void BeginPartDrag(PartElementView& view, Quarn::CoordPoint point, bool shift, bool alt) override;
    void PartDragged(PartElementView& view, Quarn::CoordPoint point) override;
    void PartModifiersChanged(PartElementView& view, bool alt) override;
    void PartReleased(PartElementView& view, Quarn::CoordPoint point) override;
    void SelectPartOf(PartElementView& view) override;

private:
    Quarn::OVLayout& Layout() const;
    bool HasLayout() const;
    /// The layout view the part views are measured in, and the point of a
    /// part view in the parts view, where parts and objects are measured.
    IView* GetLayoutView() const;
    Quarn::CoordPoint InPartsView(PartElementView& view, Quarn::CoordPoint point) const;
    /// Shows where the dragged boundary would go now; zero rectangles hide it.
    void ShowDragFeedback(double dy);
    void EndDragFeedback();
    int32_t NextShownPart(int32_t index) const;
    int32_t LastShownPart() const;
    int32_t CountShownParts() const;
    Outcome DecideReorder(int32_t index, double releaseY) const;
    void MoveObjectsBelow(double y, double dy);

    Quarn::OVLayout* mLayout{nullptr};
    OVDocWindow* mWindow{nullptr};
    SelectionViewManager* mSelection{nullptr};
    /// The views of the last build, by their ids: a rebuild may take them away at any time.
    std::map<int32_t, ViewID> mLabels;
    std::vector<ViewID> mLines;
    ViewID mWidthHandle{0};
    /// The drag under way: the part, where it began (parts view), its modifiers.
    int32_t mDragIndex{-1};
    double mPressY{0};
    double mCurrentY{0};
    bool mShift{false};
    bool mAlt{false};
    bool mDragging{false};
};

/// No part of the window's layout is selected any more.
void ClearLayoutPartSelection(OVDocWindow& window);
/// Delete in layout mode with a part selected: the part goes (see
/// PartManager::DeletePart). False when no part is selected.
bool DeleteSelectedLayoutPart(OVDocWindow& window);
