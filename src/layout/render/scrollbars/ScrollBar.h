#pragma once

#include "layout/render/scrollbars/ActionControlView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IViewScroller.h"

#include <array>
#include <cstdint>

namespace Quarn {
class LayoutObject;
class OVWindowModel;
} // namespace Quarn

/// The system's own scroll bar for content inside layouts: arrows, a track
/// with page areas either side of a thumb, a value and a thumb proportion.
/// A ScrollView drives it as one of its scrollers; a press on an arrow or page
/// area scrolls once and then repeats while held, a drag of the thumb sets the
/// value. The owner hears each step through the action callbacks with the part
/// acted on (1 to 5).
class ScrollBar : public ActionControlView, public IViewScroller {
public:
    enum Part : int32_t {
        kNoPart = 0,
        kWholeBar = 0,
        kEndArrow = 1,
        kStartArrow = 2,
        kPageAfter = 3,
        kPageBefore = 4,
        kThumb = 5,
        kTrack = 6,
    };
    static constexpr int32_t kPartCount = 7;
    static constexpr float kRepeatInterval = 0.0625f;
    /// Ticks a held part waits after its first repeat: half a second.
    static constexpr int32_t kRepeatPauseTicks = 8;
    static constexpr double kInitialValue = 0.2;
    static constexpr Quarn::Coord kMinimumThumbLength = 1.0;

    /// `window` decides interactivity by its user mode; none: always interactive.
    explicit ScrollBar(Quarn::OVWindowModel* window);
    ~ScrollBar() override;

    // The family's operations.
    void Init() override;
    virtual bool ShowsThumbWhenFull() const { return true; }
    bool HasArrows() const { return mStyle == kLegacyStyle; }
    /// Presses are the bar's own; otherwise they go to the parent.
    virtual bool TracksMouse() const;
    virtual void DrawPart(IGraphics& graphics, int32_t part);
    virtual bool IsScrollEnabled() const;
    virtual bool UsesDefaultAppearance() const { return true; }

    // IViewScroller.
    double GetValue() const override { return mValue; }
    void SetValue(double value) override;
    double GetKnobProportion() const override { return mProportion; }
    void SetKnobProportion(double proportion) override;
    IView* GetView() override { return this; }
    int32_t GetScrollerStyle() const override { return mStyle; }
    void SetScrollerStyle(int32_t style) override;
    virtual Quarn::Coord GetPreferredScrollerSize() const { return GetPlatformPreferredScrollerSize(); }
    virtual void SetLayoutObject(const Quarn::LayoutObject* /*object*/) {}

    /// An owner may switch scrolling off, as layout mode does.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    void SetVertical(bool vertical);
    bool IsVertical() const { return mVertical; }
    Quarn::OVWindowModel* GetWindowModel() const { return mWindow; }

    // Geometry.
    void SetFrame(const Quarn::CoordRect& frame) override;
    /// The part's rectangle in the bar's coordinates; empty: the part does not exist now.
    const Quarn::CoordRect& GetPartRect(int32_t part) const { return mParts[size_t(part)]; }
    /// The first of parts 1 to 6 holding the point; 0 when none.
    int32_t HitTestPart(Quarn::CoordPoint point) const;
    Quarn::Coord GetMinimumThumbLength() const { return mMinThumbLength; }
    void SetMinimumThumbLength(Quarn::Coord length) { mMinThumbLength = length; }

    // Tracking state.
    bool IsTracking() const { return mTracking; }
    int32_t GetPressedPart() const { return GetActionState(); }
    bool IsInsidePressedPart() const { return mInsidePressedPart; }
    bool IsFullyShown() const { return mFullyShown; }

    // Views.
    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnTimer(ViewTimerID timer) override;

    /// The classic painters' line strip width: `width` when strictly between 0 and 1, else 1.
    static double LineStripWidth(double width);

protected:
    /// What a painter of the classic look is given for one part.
    struct PartPaint {
        Quarn::CoordRect rect;
        int32_t part{0};
        bool pressed{false};
        bool enabled{false};
        igColor background;
        igColor line;
        double lineWidth{1.0};
        /// A portal's bar: a clear line colour at width 1 is drawn opaque.
        bool portalRule{false};
    };
    void PaintClassicPart(IGraphics& graphics, const PartPaint& paint) const;
    /// Pressed: the part is pressed and the pointer is inside it.
    bool IsPartPressed(int32_t part) const {
        return part != kWholeBar && part == GetActionState() && mInsidePressedPart;
    }
    /// Whether the proportion leaves anything to scroll.
    bool HasScrollRange() const { return mProportion != 0 && mProportion != 1; }

    void LayoutParts();
    void LayoutThumb();
    void SetFullyShown(bool on) { mFullyShown = on; }
    ViewTimerID GetRepeatTimer() const { return mRepeatTimer; }
    void StopRepeatTimer();
    /// Whether the press may go on after the enclosing layout object had its say;
    /// false when the press went to the parent instead.
    bool OfferPressToOwner(const ViewEvent& event);
    bool PassToParent(const ViewEvent& event);
    Quarn::Coord Length() const;
    Quarn::Coord Thickness() const;
    /// The minimum thumb length Init sets.
    virtual Quarn::Coord GetDefaultMinimumThumbLength() const { return kMinimumThumbLength; }

private:
    Quarn::OVWindowModel* mWindow{nullptr};
    int32_t mStyle{kLegacyStyle};
    int32_t mRepeatCountdown{0};
    bool mFirstRepeatPending{false};
    bool mVertical{true};
    ViewTimerID mRepeatTimer{0};
    float mRepeatInterval{kRepeatInterval};
    double mValue{kInitialValue};
    double mProportion{1.0};
    Quarn::CoordPoint mLastPoint;
    /// Where the press that began a thumb drag was.
    Quarn::CoordPoint mDragStartPoint;
    double mDragStartValue{0};
    bool mPassReleaseToParent{false};
    std::array<Quarn::CoordRect, kPartCount> mParts{};
    Quarn::Coord mMinThumbLength{kMinimumThumbLength};
    bool mTracking{false};
    bool mInsidePressedPart{false};
    bool mFullyShown{false};
    bool mEnabled{true};
};
