#pragma once

#include "viewkit/CVComposite.h"

#include <cstdint>
#include <string>

class ToggleViewController;
namespace Quarn {
class OVWindowModel;
}

/// The strip at the bottom left of a window's scroller beside the horizontal
/// scroll bar: zoom, status toolbar, part labels and the mode pop-up. Its
/// buttons come with the toggle area's own work; here it keeps its width,
/// visibility and mode.
class CVToggleArea : public CVComposite {
public:
    /// The window style that shows the zoom, status and mode controls.
    static constexpr uint32_t kControlsStyle = 0x80000;
    /// Room the controls take, and the security indicator.
    static constexpr double kControlsWidth = 170;
    static constexpr double kSecurityWidth = 20;

    explicit CVToggleArea(Quarn::OVWindowModel& window) : mWindow(window) {}

    void InitWithPositionAndSize(Quarn::CoordPoint position, Quarn::CoordSize size, bool partLabelsAllowed);
    void SetDelegate(ToggleViewController* delegate) { mDelegate = delegate; }
    ToggleViewController* GetDelegate() const { return mDelegate; }

    /// With overlay scroll bars the area spans the scroller (`view`, or the
    /// window's scroll view); with classic ones it is as wide as its content.
    void SetWidthFromScroller(IView* view);
    void HideIf(bool hide) {
        if (hide) SetVisible(false);
    }
    void OnModeChanged(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }
    void SetModePopupEnabled(bool enabled) { mModePopupEnabled = enabled; }
    bool IsModePopupEnabled() const { return mModePopupEnabled; }
    void RefreshZoomControls() {}
    void UpdateSecurityIndicator() {}

    /// The strip stays at the window's bottom left whichever way the document scrolls.
    int32_t GetFloatingViewOption() const override { return 3; }

    static constexpr int32_t kToggleAreaViewType = 24;
    int32_t Automation_GetViewType() const { return kToggleAreaViewType; }
    bool Automation_IsIgnored() const { return !IsVisible(); }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const { return "Toggle Area View"; }

    Quarn::Coord GetContentWidth() const { return mContentWidth; }
    bool AreControlsShown() const { return mControlsShown; }

private:
    Quarn::OVWindowModel& mWindow;
    ToggleViewController* mDelegate{nullptr};
    Quarn::Coord mContentWidth{0};
    bool mControlsShown{true};
    bool mModePopupEnabled{true};
    int32_t mMode{-1};
};
