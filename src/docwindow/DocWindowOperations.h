#pragma once

#include "basekit/Coord.h"
#include "ovengine/TriggerAction.h"

#include <cstdint>
#include <optional>

struct ViewEvent;

class OVDocWindow;
class ScrollerViewController;

/// The per-window object of zoom, scrolling, record navigation and layout
/// tools. Zoom and scrolling reach the views through the window's scroller.
class DocWindowOperations {
public:
    /// Scroll step kinds per axis.
    enum ScrollKind : int32_t {
        kNoScroll = 0,
        kToStart = 1,
        kToEnd = 2,
        kLineBack = 3,
        kLineForward = 4,
        kPageBack = 5,
        kPageForward = 6,
    };
    /// One line step, in layout units.
    static constexpr int32_t kLineStep = 24;

    explicit DocWindowOperations(OVDocWindow& window) : mWindow(&window) {}
    /// A copied window's object starts from its source window's.
    DocWindowOperations(OVDocWindow& window, const DocWindowOperations& source)
        : mWindow(&window), mZoom(source.mZoom), mPreviousZoom(source.mPreviousZoom),
          mScreenScale(source.mScreenScale) {}
    DocWindowOperations(const DocWindowOperations&) = delete;
    DocWindowOperations& operator=(const DocWindowOperations&) = delete;

    OVDocWindow& GetWindow() const { return *mWindow; }

    // Zoom.
    float GetZoom() const { return mZoom; }
    float GetPreviousZoom() const { return mPreviousZoom; }
    /// The user's or a script's zoom: 0 toggles between 100 percent and the
    /// zoom before it; the factor is kept within the largest zoom. The entered
    /// object is left first (its value kept); when it cannot be left the zoom
    /// stays, and a script trigger that intervened zooms again after its script.
    void SetZoom(float factor);
    /// Shows the views at the factor: the engine keeps it with the screen's
    /// scale, and the document view, its bands and the document bounds follow.
    void ApplyZoom(float factor);
    /// The largest zoom factor whose product with the screen scale stays at most 4.
    float GetMaxZoom() const;
    /// One step along 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, within the largest
    /// zoom; nothing while a script locks the zoom.
    void ZoomIn();
    void ZoomOut();
    /// Between 100 percent and the zoom before it.
    void ToggleZoom();
    /// Lays the views out again at the current zoom and scrolls to the place
    /// shown before, converted from the engine's scale to the zoom.
    void ReapplyZoomAndScroll();
    double GetScreenScale() const { return mScreenScale; }
    /// Reads the screen's scale again; a change re-applies the zoom.
    void UpdateScreenScale();

    // Scrolling, in the scroll view's document coordinates (the scaled layout's).
    /// Scrolls the horizontal axis by its kind, then the vertical axis by its
    /// kind; a line is `kLineStep` x `multiplier`.
    void ScrollByKinds(int32_t horizontal, int32_t vertical, int32_t multiplier = 1);
    /// Moves the position by whole units across and by `dy` down; an axis
    /// whose delta is 0 keeps its position.
    void ScrollBy(int32_t dx, Quarn::Coord dy);
    int32_t DocWindowGetScrollX() const;
    Quarn::Coord DocWindowGetScrollY() const;
    Quarn::Coord GetVerticalScrollMaximum() const;
    Quarn::Coord GetVerticalScrollMinimum() const;
    /// The width (horizontal) or height of what the window shows of its document.
    int16_t GetPageExtent(bool horizontal) const;
    void SetScrollX(Quarn::Coord x);
    void SetScrollY(Quarn::Coord y);
    /// The document bounds follow the content and the scroll view is redrawn.
    void RefreshScroller();
    /// Brings the document bounds up to date and scrolls to the position given,
    /// or stays where the window is on an axis given none; outside preview
    /// the layout's autoresize size is computed again.
    void ReapplyScrollPosition(std::optional<int32_t> x = std::nullopt,
                               std::optional<Quarn::Coord> y = std::nullopt);

    /// The keys the window itself answers (owner 3, and the keys of their own
    /// kinds); false when the key is not one of them.
    bool HandleKey(const ViewEvent& event);

    int32_t GetCurrentTool() const { return mTool; }
    bool IsToolSticky() const { return mToolSticky; }
    void SetCurrentTool(int32_t tool, bool sticky) {
        mTool = tool;
        mToolSticky = sticky;
    }

private:
    ScrollerViewController* GetScroller() const;
    /// The change of one axis's position for a step kind.
    Quarn::Coord StepDistance(int32_t kind, bool horizontal) const;
    bool IsZoomLocked() const;

    OVDocWindow* mWindow;
    int32_t mLineStep{kLineStep};
    float mZoom{1.0f};
    float mPreviousZoom{1.0f};
    double mScreenScale{1.0};
    int32_t mTool{0};
    bool mToolSticky{true};
};

/// A zoom that a script trigger interrupted, made again after the trigger's script.
class ScaleToTrigger : public Quarn::TriggerAction {
public:
    explicit ScaleToTrigger(float factor) : mFactor(factor) {}
    void PerformAction(Quarn::OVWindowModel& window) override;
    float GetFactor() const { return mFactor; }

private:
    float mFactor;
};
