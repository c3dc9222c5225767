#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

class CVRulerView;
class UnitTileViewController;

/// A ruler along the top (horizontal) or the left (vertical) of the content.
class RulerViewController : public AuxRulerViewController {
public:
    static constexpr Quarn::Coord kThickness{22};
    /// Points per inch of the window's page format.
    static constexpr double kPointsPerInch = 72;

    RulerViewController(OVDocWindowProxy* proxy, bool horizontal);

    bool IsHorizontal() const { return mHorizontal; }
    bool IsVertical() const { return !mHorizontal; }
    CVRulerView* GetRulerView() const;
    int32_t GetViewPartKind() const override { return kNoPartKind; }
    int32_t GetEdge() const override { return mHorizontal ? kTopEdge : kLeftEdge; }
    bool ScalesWithZoom() const override { return false; }
    /// The ruler draws its scale at the zoom; the view itself keeps its size.
    void SetZoom(float zoom) override;
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;
    void SetAttached(bool attached) override;
    /// Lays the ruler out again where it stands; false when it is not attached.
    bool UpdateLayout();
    /// Draws what the ruler shows again (its units changed, say).
    void Redraw();

    /// The window's ruler units: 0 inches, 1 centimetres, 2 points.
    int32_t GetWindowRulerUnits() const;
    /// Where layout 0 lies on the ruler, in layout units: beside the row gutter
    /// and, in layout mode, the part labels' column.
    double GetOriginOffset() const;

    /// A horizontal ruler in browse or find mode with the text ruler on,
    /// while a text is being edited: it measures that text's area.
    bool IsTextRuler() const;
    /// The active text area's left edge in the ruler's coordinates and its
    /// width in layout units; the zero point when no text is being edited
    /// in this ruler's window.
    Quarn::CoordPoint GetTextAreaOrigin() const;
    /// The zoom of the text being edited: 1 in a navigation part, else the window's.
    double GetTextZoom() const;
    /// The ruler units menu (menu 31): inches, centimetres or points, the
    /// window's own checked; the one chosen becomes the window's.
    void ShowUnitsMenu(Quarn::CoordPoint point);
    static constexpr int kUnitsMenu = 31;

    /// White marks over the scale for an object being moved or resized: its
    /// start along the ruler and its length, in layout units.
    void SetShowsTrackingMarks(bool shown);
    void SetTrackingMarks(double start, double length);
    bool ShowsTrackingMarks() const { return mShowsTrackingMarks; }
    double GetTrackingStart() const { return mTrackingStart; }
    double GetTrackingLength() const { return mTrackingLength; }

private:
    void RedrawTrackingMarks();
    UnitTileViewController* GetUnitTileController() const;
    /// The unit tile over the corner at the vertical ruler's top.
    void PlaceUnitTile();

    bool mHorizontal{true};
    Quarn::CoordRect mLastContentRect;
    bool mShowsTrackingMarks{false};
    double mTrackingStart{0};
    double mTrackingLength{0};
    double mPartLabelColumnWidth{0};
};
