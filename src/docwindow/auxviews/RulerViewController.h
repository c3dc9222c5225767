#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

#include "basekit/TextStyles.h"

class CVRulerView;
class OVDocWindow;
class UnitTileViewController;

/// One marker of the text ruler: a paragraph's left or right margin, its
/// first-line indent, or a tab stop; copied by value.
struct tagRulerMarker {
    enum Kind : int { kTab = 0, kParagraph = 1 };
    enum Image : int {
        kFirstLineImage = 0,
        kLeftMarginImage = 1,
        kRightMarginImage = 2,
        kLeftTabImage = 3,
        kCenterTabImage = 4,
        kRightTabImage = 5,
        kDecimalTabImage = 6,
    };
    /// Paragraph markers' indexes.
    enum : int { kLeftMargin = 0, kRightMargin = 1, kFirstLine = 2 };

    virtual ~tagRulerMarker() = default;

    /// A tab being made by the drag under way.
    bool isNew{false};
    /// Tabs may be dragged off the ruler.
    bool removable{false};
    /// Where it sits against the ruler's baseline b: 0 its top at b - 11, 1
    /// its top at b - 14, 2 its bottom at b, 3 its centre on b.
    int placement{1};
    int kind{kTab};
    int image{kLeftTabImage};
    /// A paragraph marker's index or the tab's in the tab list; -1 none.
    int index{-1};
    /// Layout units from the text area's left edge, unzoomed.
    float position{0};

    bool IsValid() const { return index >= 0 || isNew; }
    bool operator==(const tagRulerMarker&) const = default;
};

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

    // The text ruler's markers, over the paragraph settings of the text
    // being typed into (the ruler paragraph style).
    /// Group 0 the tabs, group 1 the three paragraph markers.
    int GetMarkerCount(int group) const;
    tagRulerMarker GetMarker(int group, int index) const;
    static tagRulerMarker MakeNewTabMarker(float position);
    /// The marker that moves with a dragged one: a new tab's stand-in where
    /// the drag began; the first line with the left margin unless Alt is down.
    tagRulerMarker MakeCompanionMarker(const tagRulerMarker& marker, bool alt) const;
    /// How far the marker may be dragged, in layout units of the text area.
    float GetMinPosition(const tagRulerMarker& marker, bool alt) const;
    float GetMaxPosition(const tagRulerMarker& marker, bool alt) const;
    /// Each writes the ruler paragraph style and gives it to the text as one
    /// step that Undo takes back.
    void InsertTabAt(float position);
    void RemoveTabMarker(const tagRulerMarker& marker);
    void ApplyMarker(const tagRulerMarker& marker, bool alt);
    /// A double click on a tab, or where one would be made: the tab dialog.
    void OpenTabSettings(const tagRulerMarker& marker);
    /// The active text's area in the view's coordinates; empty without one.
    Quarn::CoordRect GetTextAreaInView(const IView* view) const;
    /// The width of the text area, in layout units.
    double GetTextAreaWidth() const { return GetTextAreaOrigin().y; }
    /// Whether the ruler may change the text's paragraph settings now.
    bool CanEditMarkers() const;

    /// The tab dialog lives with field entry, above the rulers; the program
    /// installs its opener (window, the tab to show or -1).
    using TabSettingsOpener = bool (*)(OVDocWindow& window, int32_t tab);
    static void SetTabSettingsOpener(TabSettingsOpener opener);
    double GetTrackingStart() const { return mTrackingStart; }
    double GetTrackingLength() const { return mTrackingLength; }

private:
    bool ReadRulerStyle(Quarn::ParagraphStyle& style) const;
    void WriteRulerStyle(const Quarn::ParagraphStyle& style);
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
