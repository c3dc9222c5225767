#pragma once

#include "basekit/Coord.h"
#include "layout/render/DragHandlerView.h"
#include "layoutmode/views/LayoutModeLayers.h"

#include <cstdint>
#include <vector>

// Knob indexes: 0 top-left, 1 top, 2 top-right, 3 left, 4 right,
// 5 bottom-left, 6 bottom, 7 bottom-right.

/// The knob that takes the place of `index` once the selection is mirrored:
/// horizontally first, then vertically, each only when asked.
int32_t MirrorKnobIndex(int32_t index, bool horizontally, bool vertically);
bool IsCornerKnob(int32_t index);
/// The knobs that leave the right edge where it is.
bool KnobKeepsRightEdge(int32_t index);
/// The knobs that leave the bottom edge where it is.
bool KnobKeepsBottomEdge(int32_t index);

class SelectionKnobView;

/// Where the manager wants one knob.
struct SelectionKnobRecord {
    int32_t tag{0};
    bool visible{true};
    bool crossed{false};
    Quarn::CoordRect rect;
};

/// Receives what the knobs are asked to do; the resize itself lives there.
class ISelectionKnobViewDelegate {
public:
    virtual ~ISelectionKnobViewDelegate() = default;
    virtual bool IsKnobDisabled(const SelectionKnobView& knob) = 0;
    virtual void OnKnobMouseDown(SelectionKnobView& knob, Quarn::CoordPoint location) = 0;
    virtual void OnKnobDrag(SelectionKnobView& knob, Quarn::CoordPoint start, Quarn::CoordPoint current,
                            uint64_t modifiers) = 0;
    virtual void OnKnobMouseUp(SelectionKnobView* knob, Quarn::CoordPoint start, Quarn::CoordPoint current,
                               uint64_t modifiers) = 0;
    /// The view whose coordinates the knobs report their points in.
    virtual IView* GetKnobEventView() = 0;
    /// True draws the knobs without antialiasing.
    virtual bool DrawKnobsAliased() = 0;
};

/// Tells the selection layer where its knobs go.
class ISelectionLayerSource {
public:
    virtual ~ISelectionLayerSource() = default;
    virtual bool AreKnobsShown() = 0;
    virtual SelectionKnobRecord GetKnobRecord(int32_t index) = 0;
    /// Where the gradient's start (or end) knob goes; the zero rectangle
    /// when the selection shows no gradient.
    virtual Quarn::CoordRect GetGradientKnobRect(bool start) = 0;
};

class GradientAngleKnobView;

/// Receives the drags of the two gradient knobs. Each step reports how far
/// the knob moved since the step before, in the selection layer's
/// coordinates; the press and the release frame the drag so that it makes
/// one undo step.
class IGradientAngleKnobViewDelegate {
public:
    virtual ~IGradientAngleKnobViewDelegate() = default;
    virtual void OnGradientKnobPress(GradientAngleKnobView& knob) = 0;
    virtual void OnGradientKnobDrag(GradientAngleKnobView& knob, Quarn::CoordPoint delta) = 0;
    virtual void OnGradientKnobRelease(GradientAngleKnobView& knob) = 0;
};

/// A round knob over the start or the end point of the gradient that fills
/// the selected object.
class GradientAngleKnobView : public DragHandlerView {
public:
    explicit GradientAngleKnobView(bool start) : mStart(start) {}
    bool IsStart() const { return mStart; }
    void SetDelegate(IGradientAngleKnobViewDelegate* delegate) { mDelegate = delegate; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnEndMouseTracking() override;
    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;

private:
    /// A point of this view's in its parent's coordinates, which stay put
    /// while the knob follows the pointer.
    Quarn::CoordPoint ToParent(Quarn::CoordPoint point) const;
    void EndDrag();

    bool mStart;
    bool mPressed{false};
    Quarn::CoordPoint mLast;
    IGradientAngleKnobViewDelegate* mDelegate{nullptr};
};

/// One of the eight resize knobs around the selection. It holds no
/// selection state: it reports its presses, drags and releases to its
/// delegate, in the delegate's event view's coordinates.
class SelectionKnobView : public DragHandlerView {
public:
    enum Style : int32_t { kNormal = 0, kCrossed = 1 };

    int32_t GetIndex() const { return mIndex; }
    void SetIndex(int32_t index) { mIndex = index; }
    int32_t GetStyle() const { return mStyle; }
    void SetStyle(int32_t style) { mStyle = style; }
    bool IsHighlighted() const { return mHighlighted; }
    void SetHighlighted(bool on);
    void SetDelegate(ISelectionKnobViewDelegate* delegate) { mDelegate = delegate; }

    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnModifiersChanged(const ViewEvent& event) override;
    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;

private:
    Quarn::CoordPoint ToEventView(Quarn::CoordPoint point);

    int32_t mIndex{-1};
    int32_t mStyle{kNormal};
    bool mHighlighted{false};
    bool mDragging{false};
    Quarn::CoordPoint mDragStart;
    Quarn::CoordPoint mDragCurrent;
    ISelectionKnobViewDelegate* mDelegate{nullptr};
};

/// The layer over a layout-mode window's layout that carries the selection's
/// knobs and draws the marquee being dragged and the edge feedback of parts
/// and drops. It never takes a click itself; only its knobs do.
class SelectionLayer : public LayoutModeLayer {
public:
    SelectionLayer();
    ~SelectionLayer() override;

    /// Makes the eight knobs, which report to the delegate, and the two
    /// gradient knobs, which report to the gradient delegate.
    void SetSource(ISelectionLayerSource* source, ISelectionKnobViewDelegate* delegate,
                   IGradientAngleKnobViewDelegate* gradientDelegate = nullptr);
    /// Moves, shows or hides every knob from the source's current answers.
    void UpdateKnobs();
    /// The zero rectangle takes the marquee away; modifier 0x4 fills it dark.
    void SetMarqueeRect(const Quarn::CoordRect& rect, uint64_t modifiers);
    const Quarn::CoordRect& GetMarqueeRect() const { return mMarquee; }
    uint64_t GetMarqueeModifiers() const { return mModifiers; }
    /// Edges named by the mask (1 left, 2 top, 4 right, 8 bottom) and an
    /// outline; false when either rectangle is the zero rectangle.
    bool SetEdgeFeedback(const Quarn::CoordRect& edges, const Quarn::CoordRect& outline, int32_t mask);
    /// Marks the knob of that index; -1 marks none.
    void SetHighlightedKnob(int32_t index);
    const std::vector<SelectionKnobView*>& GetKnobs() const { return mKnobs; }
    /// The gradient's start or end knob; none before the source is set.
    GradientAngleKnobView* GetGradientKnob(bool start) const { return mGradientKnobs[start ? 0 : 1]; }

    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    void ReleaseKnobs();

    std::vector<SelectionKnobView*> mKnobs;
    GradientAngleKnobView* mGradientKnobs[2]{nullptr, nullptr};
    ISelectionLayerSource* mSource{nullptr};
    Quarn::CoordRect mMarquee;
    uint64_t mModifiers{0};
    Quarn::CoordRect mEdgeRect;
    Quarn::CoordRect mOutlineRect;
    int32_t mEdgeMask{0};
};
