#pragma once

#include "basekit/Coord.h"
#include "constants/SharedConstants.h"
#include "layoutmode/views/GuideViewManager.h"
#include "viewkit/BaseView.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class OVDocWindow;
namespace Quarn {
class LayoutObject;
}
class SelectionViewManager;

/// The layout grid of layout mode: major lines every major spacing with its
/// minor steps between them. It draws the lines over the layout while the
/// window shows its grid, and places points and rectangles on it.
class GridView : public BaseView {
public:
    GridView() { SetDoesDrawContent(true); }
    void Init(Quarn::Coord majorSpacing, uint16_t minorSteps) {
        mMajorSpacing = majorSpacing;
        mMinorSteps = minorSteps;
    }
    /// Takes the window's spacing and steps, size and shown flag, and redraws.
    void UpdateFromWindow(const OVDocWindow& window);
    Quarn::CoordSize CalcGridSize(const OVDocWindow& window) const;
    /// A spacing below 1 counts as 1 and no steps as 1 step.
    Quarn::Coord GetSpacing() const;
    uint16_t GetSteps() const { return mMinorSteps == 0 ? uint16_t(1) : mMinorSteps; }
    /// The distance between two neighbouring grid lines.
    Quarn::Coord GetMinorStep() const;
    /// The grid point nearest the point moved by the displacement. A point on
    /// a line stays; one halfway goes to the upper line while moving back,
    /// else to the lower one.
    Quarn::CoordPoint SnapPoint(Quarn::CoordPoint point, Quarn::CoordPoint displacement = {}) const;
    /// The rectangle moved towards the displacement onto the next grid line.
    Quarn::CoordRect SnapRect(const Quarn::CoordRect& rect, Quarn::CoordPoint displacement) const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }

private:
    Quarn::Coord mMajorSpacing{104};
    uint16_t mMinorSteps{8};
};

/// One mark that shows a drag why it snapped: an alignment line, a size or a
/// spacing mark.
struct GuideMark {
    /// -1 none; 0 and 1 horizontal and vertical alignment lines, 2 and 3
    /// width and height marks, 4 and 5 horizontal and vertical spacing marks.
    int32_t kind{-1};
    Quarn::CoordPoint p1, p2;
    /// Where the extension lines of a spacing mark start.
    Quarn::CoordPoint p3, p4;
    /// The centres of the objects an alignment line goes through, along it.
    std::vector<Quarn::Coord> ticks;
};

/// Where dragged and drawn rectangles of a layout-mode window snap: to the
/// grid, else to the other objects (dynamic guides), else to the guides and
/// the bottoms of the parts.
class LayoutSnapper {
public:
    /// The window's grid flag that turns snapping to the grid on.
    static constexpr uint32_t kGridSnapFlag = 2;
    /// The window's guide flags: snapping to guides, and dynamic guides.
    static constexpr uint32_t kGuideSnapFlag = 2, kDynamicGuidesFlag = 4;
    /// The edge bits of a rectangle.
    static constexpr uint32_t kLeftEdge = 0x01, kRightEdge = 0x02, kCentreX = 0x04, kTopEdge = 0x08,
                              kBottomEdge = 0x10, kCentreY = 0x20, kBaseline = 0x40;
    static constexpr uint32_t kHorizontalEdges = 0x07, kVerticalEdges = 0x78;
    /// Marks of a target whose width or height others may not take.
    static constexpr uint32_t kWidthDoesNotCount = 0x100, kHeightDoesNotCount = 0x200;
    /// A rectangle within this of a position already sits on it.
    static constexpr double kStickDistance = SharedConstants::kGuideAlignTolerance;

    explicit LayoutSnapper(const GridView& grid);

    static bool IsGridSnapOn(const OVDocWindow& window);
    bool IsAnySnappingOn(const OVDocWindow* window) const;
    static bool AreDynamicGuidesOn(const OVDocWindow* window);
    /// How near a position must come to attract.
    Quarn::Coord GetTolerance() const { return mTolerance; }

    /// The displacement to apply to the rectangle (moving) or to its edges
    /// named by the mask (resizing) after snapping; the proposed one on every
    /// axis that did not snap.
    Quarn::CoordPoint SnapRect(SelectionViewManager& manager, uint32_t mask, const Quarn::CoordRect& rect,
                               Quarn::Coord baseline, Quarn::CoordPoint displacement, bool resizing) const;
    /// The correction that puts the edges named by the mask (resizing) or the
    /// whole rectangle (moving) on the grid after the displacement.
    Quarn::CoordPoint SnapToGrid(uint32_t edges, const Quarn::CoordRect& rect, bool resizing,
                                 Quarn::CoordPoint displacement) const;
    bool SnapToGuidesAndParts(const OVDocWindow& window, uint32_t mask, const Quarn::CoordRect& rect,
                              Quarn::CoordPoint displacement, bool resizing, Quarn::CoordPoint& out) const;

    /// The edges and centres an object offers others as a target, with the
    /// marks of a size that does not count: a text object offers the sides it
    /// has borders on and those its text keeps to, and its size only between
    /// bordered sides.
    static uint32_t GetCountingEdges(const Quarn::LayoutObject& object);
    /// Collects the other objects' edges, centres, sizes and first text
    /// baselines (by the objects' places; none where an object has no text),
    /// and the parts' centres, for the drag that begins.
    void CollectDynamicGuideTargets(const std::vector<Quarn::CoordRect>& objects,
                                    const std::vector<uint32_t>& countingEdges,
                                    const std::vector<Quarn::CoordRect>& parts,
                                    const std::vector<std::optional<Quarn::Coord>>& baselines = {});
    bool SnapToDynamicGuides(uint32_t mask, const Quarn::CoordRect& rect, Quarn::Coord baseline,
                             Quarn::CoordPoint displacement, bool resizing, Quarn::CoordPoint& out) const;
    /// Appends the marks of what the rectangle now lines up with: equal gaps
    /// (moving), equal sizes (resizing), the baseline, the centres and the
    /// edges, by the edges of the mask. `baseline` is the single selected
    /// text's first baseline; `loose` matches alignments within 0.55 (for a
    /// rectangle read from the views rather than snapped).
    void CollectGuideMarks(std::vector<GuideMark>& marks, uint32_t mask, bool resizing, const Quarn::CoordRect& rect,
                           std::optional<Quarn::Coord> baseline = {}, bool loose = false) const;
    /// One alignment line through the targets of that kind at the position,
    /// over lo..hi widened to them; false when no target lies there.
    bool AddAlignmentMark(std::vector<GuideMark>& marks, size_t kind, double position, double lo, double hi,
                          bool vertical, bool loose) const;
    /// The two spacing marks of a rectangle centred between two neighbours.
    bool AddCentredSpacingMarks(std::vector<GuideMark>& marks, const Quarn::CoordRect& rect, size_t farKind,
                                size_t nearKind, bool horizontal) const;
    /// The spacing mark between A and B (A left of or above B), m+10 beyond m.
    static GuideMark MakeSpacingMark(const Quarn::CoordRect& a, const Quarn::CoordRect& b, double m, bool horizontal);
    const GuideViewManager& GetGuideViewManager() const { return mGuides; }
    GuideViewManager& GetGuideViewManager() { return mGuides; }

private:
    /// Target kinds: left, centre x, right, top, centre y, bottom, baseline.
    static constexpr size_t kKinds = 7;
    using Table = std::map<double, std::vector<size_t>>;

    bool SnapValueToKind(size_t kind, double value, double d, double& best, bool& have) const;
    bool SnapSizeToTargets(const Table& sizes, double size, double d, double& best, bool& have) const;
    bool FindCentredSpacing(bool horizontal, const Quarn::CoordRect& moved, double& nearEdge) const;
    bool FindSpacingRun(bool horizontal, bool farSide, const Quarn::CoordRect& moved, double& edge) const;
    bool SnapSpacing(bool horizontal, const Quarn::CoordRect& rect, double d, double& best, bool& have) const;
    /// The spacing marks of a run of two equal gaps on either side of the rectangle.
    bool AddSpacingRunMarks(std::vector<GuideMark>& marks, const Quarn::CoordRect& rect, bool horizontal) const;
    void AddSizeMarks(std::vector<GuideMark>& marks, const Table& sizes, const Quarn::CoordRect& rect, bool width,
                      bool& added) const;

    const GridView* mGrid;
    GuideViewManager mGuides;
    Quarn::Coord mTolerance{4};
    std::array<Table, kKinds> mEdges;
    std::array<std::vector<double>, kKinds> mEdgeLists;
    Table mWidths;
    Table mHeights;
    std::vector<Quarn::CoordRect> mTargets;
};

/// Whether two rectangles share a row: their vertical extents meet (and,
/// strictly, their horizontal ones do not).
bool IsInSameRow(const Quarn::CoordRect& a, const Quarn::CoordRect& b, bool strict);
bool IsInSameColumn(const Quarn::CoordRect& a, const Quarn::CoordRect& b, bool strict);
