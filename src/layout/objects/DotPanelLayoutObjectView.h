#pragma once

#include "layout/objects/PanelLayoutObjectView.h"

class DotLayoutObjectView;
class LayoutObjectViewContainerView;

/// The view of one slide of a slide control. It draws nothing of its own:
/// its objects' views lie in a container shown only while the slide is in
/// front (or slides in or out), and its frame is the control's slide box.
class DotPanelLayoutObjectView : public PanelLayoutObjectView {
public:
    using PanelLayoutObjectView::PanelLayoutObjectView;

    DotLayoutObjectView* GetSlideControlView() const;
    void SetSlideControlView(DotLayoutObjectView* control);
    LayoutObjectViewContainerView* GetObjectContainer() const;
    /// The slide's place among its control's slides, from 0; -1 outside one.
    int32_t GetPanelIndex() const;
    /// Whether the engine shows this slide in its control.
    bool IsEngineActivePanel() const;
    /// The slide holds the keyboard: it is the window's active object in the
    /// current record, or its object is selected in layout mode.
    bool SlideHasFocus();

    bool IsFrontPanel() override;
    /// Shows the slide in the engine and in its control (animated when the
    /// control shows another slide already).
    void BringToFront(bool keepFocus) override;
    /// Shows or hides the slide with its objects.
    void ShowContents(bool shown);

    /// Object views go into the object container.
    void AddChild(IView* child) override;
    CSSBlockView* BuildSubviews() override;
    void BindToRow(bool select, bool buildNow, PartsView* partsView, PortalRowView* portalRowView) override;
    /// A swipe over the slide: the finger moved left shows the next slide, right
    /// the one before; vertical pans go on to the views below.
    bool OnGesture(const ViewEvent& event) override;
    void HandleViewMessage(uint64_t message) override;
    void Restyle() override;
    /// A slide has no frame of its own: it fills its control's slide box.
    Quarn::CoordRect GetCachedFrame() override { return {}; }
    Quarn::CoordRect GetObjectFrame() override;
    Quarn::CoordRect ComputeFrameRect(Quarn::CoordRect* unrotated) override;
    void UpdateVisibility(bool force) override;
    void SetVisibleAndRedisplay(bool visible) override;
    bool IsVisibleOrActive() override;
    void NeedsDisplay(bool contentChanged = true) override;
    void NeedsDisplayOwn(bool contentChanged) { LayoutObjectView::NeedsDisplay(contentChanged); }

    // Accessibility: a slide answers as one of several, by its place.
    int32_t Automation_GetViewType() const { return kSlideViewType; }
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    static constexpr int32_t kSlideViewType = 28;

private:
    LayoutObjectViewContainerView* EnsureObjectContainer();

    ViewID mSlideControl{0};
    ViewID mObjectContainer{0};
};
