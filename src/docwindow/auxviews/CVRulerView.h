#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"
#include "docwindow/auxviews/RulerViewController.h"

#include <cstdint>
#include <string>
#include <vector>

class GuideViewManager;
class RulerViewController;

/// The scale a ruler draws: its unit (0 eighths of an inch, 1 tenths of
/// 100 points, 2 quarters of a centimetre), the unit's length in layout
/// units, how many marks a unit has, where layout 0 lies (in layout units)
/// and the zoom.
struct RulerScale {
    enum Unit : int32_t { kInchUnit = 0, kPointUnit = 1, kCentimeterUnit = 2 };

    int32_t unit{kPointUnit};
    double unitLength{100};
    int32_t subdivisions{10};
    double origin{0};
    double zoom{1};
    /// A text ruler measures the active text area from its left edge (in the
    /// ruler's coordinates) to its width, and no further.
    bool textRuler{false};
    double textLeft{0};
    double textWidth{0};

    /// The scale of the window's ruler units (0 inches, 1 centimetres, any
    /// other points) at `pointsPerInch`.
    static RulerScale ForWindowUnits(int32_t windowUnits, double pointsPerInch);
    /// The length of mark `i` of a unit; 0 is the unit's own mark.
    int32_t TickLength(int32_t i) const;
    /// The number a unit's mark is labelled with.
    int64_t Label(int64_t unitIndex) const;
    /// Where the mark of unit `k` lies, in the ruler's coordinates.
    double UnitPosition(int64_t k) const {
        return textRuler ? double(k) * unitLength * zoom + textLeft : (double(k) * unitLength + origin) * zoom;
    }
};

/// One mark of a ruler: where it lies along the ruler, how long it is, and
/// the label of a unit mark (none for the others).
struct RulerTick {
    double position{0};
    int32_t length{0};
    bool labelled{false};
    int64_t label{0};
};

/// The marks of the scale within [visibleStart, visibleEnd] (the ruler's
/// visible extent along its axis) that fall inside [clipStart, clipEnd]. A
/// unit's label comes with its mark, also when only the unit's later marks show.
std::vector<RulerTick> ComputeRulerTicks(const RulerScale& scale, double visibleStart, double visibleEnd,
                                         double clipStart, double clipEnd);

/// A ruler along the top or the left of the window's content: a scale in
/// the window's units that follows the document's scrolling and zoom.
class CVRulerView : public CVAuxRulerView {
public:
    static constexpr double kScaleBandHeight = 16;

    /// While a marker is dragged past the ruler's end the content scrolls
    /// on a timer, by a step of this many pixels for each pixel beyond it.
    static constexpr double kAutoScrollInterval = 0.05;
    static constexpr double kAutoScrollFactor = 2;
    static constexpr double kLargestAutoScrollStep = 40;

    CVRulerView() = default;
    ~CVRulerView() override;

    virtual void InitRuler(bool vertical, double textHeight);
    bool IsVertical() const { return mVertical; }
    void SetRulerController(RulerViewController* controller) { mRuler = controller; }
    RulerViewController* GetRulerController() const { return mRuler; }
    void SetZoom(float zoom) { mZoom = zoom; }
    float GetZoom() const { return mZoom; }

    /// The scale as drawn now: a ruler without a controller measures in
    /// hundreds of points from 0.
    RulerScale GetScale() const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// A right click opens the units menu.
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    /// A marker of the text ruler follows the pointer.
    bool OnMouseDrag(const ViewEvent& event) override;
    void OnTimer(ViewTimerID timer) override;
    bool IsAutoScrolling() const { return mAutoScrollTimer != 0; }
    bool OnKeyDown(const ViewEvent&) override { return true; }
    bool OnKeyUp(const ViewEvent&) override { return true; }
    int32_t CharacterIndexAtPoint(Quarn::CoordPoint) override { return 0; }
    /// Follows the pointer with a dashed line in layout mode.
    bool OnHookedEvent(const ViewEvent& event) override;
    double GetPointerLinePosition() const { return mPointerLine; }
    /// Whether a left press outside text-ruler mode drags a new guide out of
    /// the ruler: only in layout mode, where the window's guides may be edited.
    bool OffersGuides() const;
    bool IsDraggingGuide() const { return mGuideDrag; }

    /// Where a text-ruler marker is drawn, in the ruler's coordinates.
    Quarn::CoordRect GetMarkerRect(const tagRulerMarker& marker) const;
    /// The marker under a point of the ruler (paragraph markers first, then
    /// the tabs); the empty marker when none is.
    tagRulerMarker HitTestMarker(Quarn::CoordPoint point) const;
    bool IsDraggingMarker() const { return mMarkerDrag; }
    const tagRulerMarker& GetDraggedMarker() const { return mDragged; }

    bool Automation_IsIgnored() const { return false; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const {
        return mVertical ? "Vertical Ruler" : "Horizontal Ruler";
    }

protected:
    virtual void DrawBackground(IGraphics& graphics);
    virtual void DrawTextArea(IGraphics& graphics);
    virtual void DrawScale(IGraphics& graphics);
    virtual void DrawHorizontalTicks(IGraphics& graphics);
    virtual void DrawVerticalTicks(IGraphics& graphics);
    virtual void DrawBaseline(IGraphics& graphics);
    virtual bool DrawsEdgeLine() const { return true; }

    /// The band a text ruler measures in: the active text area's width just
    /// above the baseline; the visible bounds for any other ruler.
    Quarn::CoordRect GetTextArea() const;

private:
    /// The window's guides, where this ruler offers them.
    GuideViewManager* GetGuideViewManager() const;
    bool PointerLineApplies() const;
    bool IsTextRuler() const;
    double Baseline() const;
    void DrawTicks(IGraphics& graphics, bool vertical);
    void DrawMarkers(IGraphics& graphics);
    void DrawMarker(IGraphics& graphics, const tagRulerMarker& marker);
    void MoveMarker(Quarn::CoordPoint point);
    /// The horizontal scroll step for the pointer: how far past the ruler's
    /// visible ends it lies, scaled; 0 within them.
    double AutoScrollStep(Quarn::CoordPoint point) const;
    /// Starts or stops the autoscroll timer for where the pointer is now.
    void FollowPointer();
    void StopAutoScroll();
    /// The thin line that runs from the ruler down through the text while a
    /// marker is dragged, in the ruler's top-most view.
    void BeginDragLine();
    void MoveDragLine();
    void EndDragLine();

    bool mVertical{false};
    float mZoom{1};
    double mTextHeight{0};
    double mPointerLine{-1};
    Quarn::CoordRect mDrawRect;
    RulerViewController* mRuler{nullptr};
    /// The marker being dragged and the one that moves with it.
    bool mMarkerDrag{false};
    /// A new guide is being dragged out of the ruler.
    bool mGuideDrag{false};
    bool mAlt{false};
    tagRulerMarker mDragged;
    tagRulerMarker mCompanion;
    ViewID mDragLine{0};
    /// Where the pointer was last, in the window's coordinates.
    Quarn::CoordPoint mLastDragPoint;
    ViewTimerID mAutoScrollTimer{0};
};
