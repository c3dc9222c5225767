#pragma once

#include "basekit/Coord.h"
#include "layout/objects/LayoutObjectView.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class DotPanelLayoutObjectView;
namespace Quarn {
class DotLayoutObject;
}

/// The view of a slide control: one slide showing at a time in the box above
/// a row of dots, one per slide, the front slide's filled. Swipes and dot
/// clicks change the slide; the change slides the two slides sideways on the
/// program's clock. The slide in front follows the engine's active panel.
class DotLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;
    ~DotLayoutObjectView() override;

    /// A dot drag moves nothing until it has gone further than this.
    static constexpr int32_t kDragThreshold = 4;
    /// The dots: their size, the room between two, and the strip they take
    /// under the slides (none while the control hides them).
    static constexpr double kDotSize = 10;
    static constexpr double kDotMargin = 8;
    static constexpr double kDotRowHeight = 22;
    /// How long a change of slide takes, in steps of kFrameMs; a bounce at
    /// either end moves the slide by kBounceDistance and back.
    static constexpr int64_t kSlideMs = 240;
    static constexpr int64_t kFrameMs = 20;
    static constexpr double kBounceDistance = 24;

    /// Where the first of `count` dots `step` apart starts so that the row is
    /// centred in `available`; 0 when the row does not fit.
    static Quarn::Coord DotRowStart(Quarn::Coord available, size_t count, Quarn::Coord step);
    /// Whether a dot dragged `dx` starts to reorder the slides.
    static bool DotDragBegins(Quarn::Coord dx, size_t count, bool locked);
    /// The place a dot dragged `dx` from place `start` takes among `count`
    /// dots `step` apart: whole steps, halves away from the start, never
    /// before the first or past the last.
    static size_t DotDragIndex(size_t start, Quarn::Coord dx, Quarn::Coord step, size_t count);
    /// The slide a swipe shows: the one after (`forward`) or before the front
    /// slide `front` of `count`; none at either end, where the swipe bounces.
    static std::optional<size_t> SwipeTarget(size_t front, size_t count, bool forward);
    /// How far along a slide of `durationMs` is after `elapsedMs`, eased, 0 to 1.
    static double SlideProgress(int64_t elapsedMs, int64_t durationMs);

    Quarn::DotLayoutObject* GetDotObject() const;
    bool HidesDots() const;
    /// The slide views in the control's order.
    std::vector<DotPanelLayoutObjectView*> GetSlideViews() const;
    /// None until a slide is brought to front.
    DotPanelLayoutObjectView* GetFrontSlide() const;
    /// The slide in front becomes `slide`: from another slide the change is
    /// animated, toward the later slide's side. Its dot fills.
    void SetFrontSlide(DotPanelLayoutObjectView* slide);
    /// The slide after (before) the front one comes to front: at once in
    /// layout mode, through the slide's behaviour in browse mode; at the end
    /// of the row the front slide bounces instead. False when it bounced.
    bool ShowNextSlide(const ViewEvent* event);
    bool ShowPreviousSlide(const ViewEvent* event);
    /// A dot was clicked: in layout mode its slide comes to front at once, in
    /// browse mode it is entered through its behaviour (and so through the
    /// active object and its triggers).
    void ClickDot(size_t index, const ViewEvent& event);
    /// A dot dragged `dx` from where it was pressed, let go: in layout mode
    /// its slide takes the place the drag reached among the slides.
    void DropDot(size_t index, Quarn::Coord dx);
    bool IsAnimating() const { return mAnimation.has_value(); }
    /// The state a dot draws in: checked for the front slide's; else pressed
    /// while a press on it stays over it, hover under the pointer, focus while
    /// its slide holds the keyboard; else normal. Layout mode shows no hover
    /// or press.
    Quarn::OVStyle::State GetDotState(size_t index);
    /// The dot under the pointer (the one pressed); -1 for none.
    void SetHoveredDot(int64_t index);
    void SetPressedDot(int64_t index);

    /// The box the slides fill, in this view: its bounds less the dot row.
    Quarn::CoordRect GetSlideRect();
    /// A slide's frame now, moved aside while it slides in or out.
    Quarn::CoordRect GetSlideFrame(DotPanelLayoutObjectView& slide);
    /// The dots' boxes in this view, in slide order; none while they are hidden.
    std::vector<Quarn::CoordRect> GetDotRects();
    /// The step from one dot to the next.
    /// The step between dots of the program's own size.
    static Quarn::Coord DotStep() { return kDotSize + kDotMargin; }
    /// The dots' size: the width and height the control's style gives its
    /// dots, else kDotSize; never taller or wider than the dot row.
    Quarn::CoordSize GetDotSize();
    /// The dot's box in the state from the control's style: the normal
    /// state's when the state has no fill; none when the style fills no dot.
    const StyleImagedBox* GetDotBox(const Quarn::CoordRect& dot, Quarn::OVStyle::State state);
    /// Places every slide view at its frame.
    void LayoutSlides();

    void AddChild(IView* child) override;
    CSSBlockView* BuildSubviews() override;
    void OnContentsComplete() override;
    void MarkContentObjectViewsBuilt() override;
    void LayoutIfNeeded(bool force) override;
    void NeedsDisplay(bool contentChanged = true) override;
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override { return nullptr; }

    // Accessibility: the control stands for its dots, one of which is always selected.
    int32_t Automation_GetViewType() const { return kSlideControlViewType; }
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    static constexpr int32_t kSlideControlViewType = 27;

private:
    struct Animation {
        ViewID from{0};
        ViewID to{0};
        bool forward{true};
        bool bounce{false};
        int64_t startMs{0};
        uint64_t callback{0};
    };
    /// Starts a slide between the two views, or a bounce of `from`.
    void StartAnimation(DotPanelLayoutObjectView* from, DotPanelLayoutObjectView* to, bool forward, bool bounce);
    /// One step on the clock; the last shows only the slide in front.
    void StepAnimation();
    void FinishAnimation();
    /// The front slide's place in the control's order; none without one.
    std::optional<size_t> FrontIndex() const;
    /// Moves to the slide at `index`, or bounces past either end.
    bool ShowSlideAt(std::optional<size_t> index, bool forward, const ViewEvent* event);
    /// The row of dots, made once.
    IView* EnsureDotRow();

    std::map<uint64_t, ViewID> mSlides;
    ViewID mFrontSlide{0};
    ViewID mDotRow{0};
    int64_t mHoveredDot{-1};
    int64_t mPressedDot{-1};
    bool mBuilt{false};
    std::optional<Animation> mAnimation;
};
