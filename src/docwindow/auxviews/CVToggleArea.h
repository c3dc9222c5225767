#pragma once

#include "docwindow/auxviews/CrudePushButtonLikeView.h"
#include "platkit/XText.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IAutomationElement.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IEventPriorityView.h"

#include <cstdint>
#include <memory>
#include <string>

class DSDocWindow;
class ToggleViewController;

/// A button of the toggle area.
class CVToggleAreaPushButton : public CrudePushButtonLikeView,
                               public IEventPriorityView,
                               public IAutomationElement,
                               public IAutomationInvokePattern {
public:
    using CrudePushButtonLikeView::CrudePushButtonLikeView;

    /// The button answers for everything inside it, its label included.
    bool HasEventPriority(const ViewEvent*, Quarn::CoordPoint point) override { return HitTestButton(point); }

    static constexpr int32_t kButtonViewType = 2;
    int32_t Automation_GetViewType() const override { return kButtonViewType; }
    bool Automation_IsEnabled() const override { return !IsDisabled(); }
    /// Ignored unless it and the toggle area holding it are visible.
    bool Automation_IsIgnored() const override;
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override {
        return "Toggle Area Push Button";
    }
    /// Fires the button as a click would and tells the assistive client.
    bool Automation_Invoke() override;
};

/// The mode pop-up: it fires as the button goes down, so that its menu opens at the press.
class CVToggleAreaPopupButton : public CVToggleAreaPushButton {
public:
    CVToggleAreaPopupButton(ITextReferenceIGraphicsProvider* textGraphicsProvider, int32_t value);

    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override {
        return "Toggle Area Popup Button";
    }
};

/// The strip at the bottom left of a window's scroller beside the horizontal
/// scroll bar: the zoom percentage, zoom out and in, the status toolbar's
/// switch, the part labels' switch in layout mode and the mode pop-up, then
/// a filler to the area's end. Files of a host add a padlock in front. What
/// a click does is the delegate's, the window's toggle controller.
class CVToggleArea : public CVComposite, public IAutomationElement {
public:
    /// The window style that shows the zoom, status and mode controls.
    static constexpr uint32_t kControlsStyle = 0x80000;
    /// Room the controls take, and the security indicator and the part-labels button.
    static constexpr double kControlsWidth = 170;
    static constexpr double kSecurityWidth = 20;
    static constexpr double kButtonWidth = 20;
    /// Text of the buttons' tips and of the mode names.
    static constexpr int32_t kStringsGroup = 329;
    static constexpr double kLabelSize = 11;

    /// The buttons, in the order they lie in the area.
    enum Button : int32_t {
        kSecurity,
        kZoomPercentage,
        kZoomOut,
        kZoomIn,
        kStatusToolbar,
        kModePopup,
        kPartLabels,
        kFiller,
        kButtonCount
    };

    explicit CVToggleArea(DSDocWindow& window);
    ~CVToggleArea() override;

    void InitWithPositionAndSize(Quarn::CoordPoint position, Quarn::CoordSize size, bool partLabelsAllowed);
    void SetDelegate(ToggleViewController* delegate) { mDelegate = delegate; }
    ToggleViewController* GetDelegate() const { return mDelegate; }

    /// Lays the buttons out along the area's height.
    void ResizeSubviewsWithOldSize(Quarn::CoordSize oldSize);
    void SetFrame(const Quarn::CoordRect& frame) override;
    /// With overlay scroll bars the area spans the scroller (`view`, or the
    /// window's scroll view); with classic ones it is as wide as its content.
    void SetWidthFromScroller(IView* view);
    /// The zoom buttons and the percentage follow the window's zoom and its lock.
    void RefreshZoomControls();
    void OnModeChanged(int32_t mode);
    void SetPartLabelButtonVisible(bool visible);
    void SetModePopupEnabled(bool enabled);
    void HideIf(bool hide) {
        if (hide) SetVisible(false);
    }
    /// The padlock follows the connection of the window's file.
    void UpdateSecurityIndicator();
    /// 0 a local file or an unsecured connection, 1 a secure one, 2 a secure
    /// one whose certificate was verified.
    int32_t GetSecurityState() const;
    /// The state shown for the connection's security as the file reports it.
    static int32_t SecurityStateOfConnection(int64_t connectionSecurity);

    /// The strip stays at the window's bottom left whichever way the document scrolls.
    int32_t GetFloatingViewOption() const override { return 3; }

    static constexpr int32_t kToggleAreaViewType = 24;
    int32_t Automation_GetViewType() const override { return kToggleAreaViewType; }
    bool Automation_IsIgnored() const override { return !IsVisible(); }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override { return "Toggle Area View"; }

    Quarn::Coord GetContentWidth() const { return mContentWidth; }
    bool AreControlsShown() const { return mControlsShown; }
    CVToggleAreaPushButton* GetButton(Button button) const;
    int32_t GetSecurityStateShown() const { return mSecurityState; }

private:
    /// Makes the button, sets it up as every button of the area is and adds it.
    CVToggleAreaPushButton* AddButton(Button which, CVToggleAreaPushButton* button);
    /// The label style: the chrome font at 11 points, in black.
    const XCharStyle& GetLabelStyle();
    void OnButtonFired(Button which);

    DSDocWindow& mWindow;
    ToggleViewController* mDelegate{nullptr};
    Quarn::Coord mContentWidth{0};
    bool mControlsShown{true};
    ViewID mButtons[kButtonCount]{};
    std::unique_ptr<XCharStyle> mLabelStyle;
    int32_t mSecurityState{0};
};
