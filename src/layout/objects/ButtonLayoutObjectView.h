#pragma once

#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ObjectViewGeometry.h"

#include <string>

/// The view of a button, a popover button or a button of a button bar: its
/// box, and above it the icon and the label placed as the button asks.
class ButtonLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// Size of the label's text.
    static constexpr double kLabelFontSize = 12;

    CSSBlockView* BuildSubviews() override;
    /// The icon and label boxes in the view's bounds.
    ButtonContentLayout::Placed PlaceContent();
    /// The label: the object's text.
    Quarn::unistring GetLabel() const;
    /// Draws the icon and the label in the view's bounds.
    void DrawContent(IGraphics& graphics);
    /// The SVG text of one of the program's button icons by name; none for a
    /// name it does not know.
    static const char* FindIconSource(const Quarn::unistring& name);

    /// What assistive tools are told a button and a button bar's segment are.
    static constexpr int32_t kButtonViewType = 2;
    static constexpr int32_t kSegmentViewType = 12;
    int32_t Automation_GetViewType() const;
    /// "Button: " and the view's id.
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    /// A segment is selected while it is its bar's checked one.
    bool Automation_IsSelected() const;
    bool Automation_CanReceiveKeyboardFocus() const { return true; }
    bool Automation_IsIgnored() const { return false; }
};
