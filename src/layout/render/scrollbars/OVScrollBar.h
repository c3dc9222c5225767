#pragma once

#include "layout/render/scrollbars/ScrollBar.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <optional>

class LayoutObjectView;

/// The scroll bar of a layout object (a field, a portal, a text content view).
/// It knows its owner by view id, looked up on each use since the owner may be
/// gone, hands the mouse wheel to it and answers UI Automation with its value.
class OVScrollBar : public ScrollBar {
public:
    static constexpr Quarn::Coord kMinimumThumbLength = 14.0;
    static constexpr int32_t kAutomationViewType = 29;
    /// The automation title: resource group and text number.
    static constexpr int32_t kTitleGroup = 129;
    static constexpr int32_t kTitleText = 1326;

    OVScrollBar(IView* owner, Quarn::OVWindowModel* window);

    /// The owner, while it exists and is not orphaned; null.
    LayoutObjectView* GetOwnerView() const;
    ViewID GetOwnerViewID() const { return mOwner; }

    bool OnScrollWheel(const ViewEvent& event) override;

    // Automation.
    int32_t Automation_GetViewType() const { return kAutomationViewType; }
    Quarn::unistring Automation_GetTitle() const;
    /// The value as decimal text of six significant digits.
    Quarn::unistring Automation_GetValue() const;
    /// Sets the value without telling the callbacks; false for text that is no number.
    bool Automation_SetValue(const Quarn::unistring& text);
    bool Automation_IsReadOnly() const { return false; }
    bool Automation_IsIgnored() const { return false; }
    bool IsEnterLeaveEventReceived() const { return true; }

protected:
    Quarn::Coord GetDefaultMinimumThumbLength() const override { return kMinimumThumbLength; }

private:
    ViewID mOwner{0};
};

/// A layout object's bar drawn from the theme's scroll-bar style, or in the
/// classic look in the theme's colours when the style asks for the default
/// appearance (or there is none).
class OVThemedScrollBar : public OVScrollBar {
public:
    OVThemedScrollBar(IView* owner, Quarn::OVWindowModel* window);

    bool UsesDefaultAppearance() const override { return mUseDefaultAppearance; }
    Quarn::Coord GetPreferredScrollerSize() const override;
    void SetLayoutObject(const Quarn::LayoutObject* object) override;
    bool BelongsToPortal() const { return mBelongsToPortal; }
    int32_t GetHoveredPart() const { return mHoveredPart; }
    /// The theme's scroll-bar style the bar draws from; none without one.
    const Quarn::OVStyle* GetStyle() const { return mStyle ? &*mStyle : nullptr; }
    /// Takes a scroll-bar style as the theme would give it (SetLayoutObject
    /// finds it in the layout's theme).
    void UseStyle(const Quarn::OVStyle& style);

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    void DrawPart(IGraphics& graphics, int32_t part) override;
    bool OnMouseMove(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;

    /// The classic painters' line: black at 1 without an owner, else from the
    /// owner's right border.
    void GetLineColorAndWidth(igColor& color, double& width) const;

private:
    void SetHoveredPart(int32_t part);
    igColor BackgroundColor() const;
    /// Paints one part from the style: the whole bar, an arrow button or the thumb.
    void PaintThemedPart(IGraphics& graphics, int32_t part, bool pressed, bool enabled, bool hovered,
                         double lineWidth) const;

    bool mUseDefaultAppearance{true};
    bool mBelongsToPortal{false};
    std::optional<Quarn::OVStyle> mStyle;
    int32_t mHoveredPart{kNoPart};
};

/// A layout object's overlay bar: it shows while the content scrolls or the
/// pointer is over it, holds 0.3 seconds after the last activity, then fades
/// out in steps of 0.1 seconds.
class OVOverlayScrollBar : public OVScrollBar {
public:
    static constexpr double kHoldSeconds = 0.3;
    static constexpr double kFadeStepSeconds = 0.1;
    static constexpr float kFadeStep = 0.3f;
    /// The bar draws and hits only within a strip this thick at its far side.
    static constexpr Quarn::Coord kStripThickness = 12.0;

    OVOverlayScrollBar(IView* owner, Quarn::OVWindowModel* window) : OVScrollBar(owner, window) {}
    ~OVOverlayScrollBar() override;

    void Init() override;
    bool ShowsThumbWhenFull() const override { return false; }
    void SetValue(double value) override;
    void SetKnobProportion(double proportion) override;

    bool IsShowing() const { return mVisible; }
    bool IsHovered() const { return mHovered; }
    float GetOpacity() const { return mOpacity; }
    /// The strip the bar draws and hits in, in its own coordinates.
    Quarn::CoordRect GetDrawingStrip() const;
    bool Automation_IsDynamicInvisible() const { return !mHovered && !mVisible; }

    IView* HitTest(Quarn::CoordPoint point) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnTimer(ViewTimerID timer) override;
    void OnEndMouseTracking();

private:
    /// Full opacity now, the hold timer restarted.
    void Show();
    void StopTimers();

    bool mVisible{false};
    bool mHovered{false};
    ViewTimerID mHoldTimer{0};
    ViewTimerID mFadeTimer{0};
    float mOpacity{1.0f};
};

/// The scroll bar a field, portal or text content view asks for: kind 2 the
/// themed bar, kind 3 the overlay bar, any other kind none. Not yet
/// initialised; the caller runs Init, adds it to its tree and registers its
/// action callback.
OVScrollBar* CreateScrollBar(IView* owner, Quarn::OVWindowModel* window, int32_t kind);
