#pragma once

#include "basekit/Coord.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"

#include <cstdint>

class GuideView;

/// Whoever a guide line asks what to do: the line itself only draws and
/// follows the pointer. Points named "screen" are in the top-level view's
/// coordinates.
class IGuideViewDelegate {
public:
    /// True: the line lets every mouse event through to what lies below it.
    virtual bool IgnoresMouse() = 0;
    /// False: a press is taken and nothing more happens.
    virtual bool CanBeginDrag() = 0;
    virtual void ShowContextMenu(Quarn::CoordPoint screen) = 0;
    /// The range a line may be moved in, in its parent's coordinates.
    virtual double GetMinimumPosition(GuideView& view) = 0;
    virtual double GetMaximumPosition(GuideView& view) = 0;
    /// A press that may start a drag.
    virtual void BeginGuideDrag(GuideView& view) = 0;
    virtual void GuideDragged(Quarn::CoordPoint screen) = 0;
    /// The release of a drag that moved the line.
    virtual void EndGuideDrag(Quarn::CoordPoint screen) = 0;
    virtual void AutoScroll(GuideView& view, Quarn::CoordPoint screen) = 0;
    virtual void ToggleGuideGlobal() = 0;
    virtual void ToggleGuideLock() = 0;
    virtual void DeleteGuide() = 0;
    virtual bool IsGuideGlobal() = 0;
    /// A locked guide starts no drag.
    virtual bool IsGuideLocked() = 0;
    /// The line really begins to move: an undo point.
    virtual void WillChangeGuide() = 0;
    /// A drag that ended where it began leaves no undo step.
    virtual void DropLastUndo() = 0;
    /// Where passed-on events go; none: the line's parent.
    virtual IView* GetEventTarget() = 0;
    virtual ~IGuideViewDelegate() = default;
};

/// The line of one guide: a strip five screen pixels wide at any zoom with a
/// one-pixel line at the guide's position (two pixels in), dragged across
/// its length.
class GuideView : public BaseBackedView {
public:
    /// The colours of a guide: of the layout, of the window, and locked.
    static constexpr igColor kLayoutGuideColor{0.1176f, 0.2196f, 0.9647f, 1};
    static constexpr igColor kGlobalGuideColor{1.0f, 0.5529f, 0.8431f, 1};
    static constexpr igColor kLockedGuideColor{0.404f, 0.404f, 0.404f, 1};
    /// The strip's width in screen pixels.
    static constexpr double kStripPixels = 5;
    /// While dragged the content scrolls on a timer of this period.
    static constexpr double kAutoScrollInterval = 0.05;
    /// The cursors over a horizontal and a vertical guide.
    static constexpr int32_t kHorizontalCursor = 8, kVerticalCursor = 9;

    GuideView();
    ~GuideView() override;

    /// Places the strip on the position, as long as the length, from `start`.
    /// A vertical guide's height and a horizontal one's width follow the parent.
    void SetGuideFrame(double position, double length, double scale, bool vertical, double start);
    bool IsVertical() const { return mVertical; }
    /// Stores the colour when it differs; whether it did.
    bool SetColor(const igColor& color);
    const igColor& GetColor() const { return mColor; }
    bool IsLockedColor() const;
    void SetDashed(bool dashed) { mDashed = dashed; }
    /// The guide's x (vertical) or y (horizontal), where its line is drawn.
    double GetPosition() const;
    /// Moves the line to the position rounded to a whole unit, within the
    /// delegate's range.
    void MoveTo(double position);
    void SetDelegate(IGuideViewDelegate* delegate) { mDelegate = delegate; }
    IGuideViewDelegate* GetDelegate() const { return mDelegate; }
    void SetCursorKind(int32_t cursor) { mCursor = cursor; }
    void SetCursorEnabled(bool enabled) { mCursorEnabled = enabled; }
    bool IsCursorEnabled() const { return mCursorEnabled; }
    int32_t GetDefaultCursor() const override { return mCursorEnabled ? mCursor : -1; }
    bool IsDragging() const { return mDragging; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnTimer(ViewTimerID timer) override;

private:
    /// Whether the event goes past the line to what lies below it.
    bool PassesOn(const ViewEvent& event) const;
    /// Hands the event to what lies under the line at its point.
    bool PassOn(const ViewEvent& event);
    void StopTimer();

    bool mVertical{false};
    igColor mColor{kLayoutGuideColor};
    bool mDashed{false};
    bool mDragging{false};
    /// Set once the drag's first step has asked for its undo point.
    bool mChangeAnnounced{false};
    Quarn::CoordPoint mDragStart;
    ViewTimerID mTimer{0};
    Quarn::CoordPoint mLastScreenPoint;
    IGuideViewDelegate* mDelegate{nullptr};
    int32_t mCursor{-1};
    bool mCursorEnabled{true};
};
