#pragma once

#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/ObjectViewGeometry.h"

#include <optional>
#include <string>

/// The view of a button, a popover button or a button of a button bar: its
/// box, and above it the icon and the label placed as the button asks.
class ButtonLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// Size of the label's text.
    static constexpr double kLabelFontSize = 12;

    CSSBlockView* BuildSubviews() override;
    /// Each new layout of the box lays the label out again: the button then
    /// fits itself to it.
    void LayoutContents(const Quarn::CoordRect& bounds) override;
    /// The icon and label boxes in the view's bounds.
    ButtonContentLayout::Placed PlaceContent();
    /// The label: the object's text.
    Quarn::unistring GetLabel() const;
    /// The label's text-align style value (centred unless the style says).
    int32_t GetTextAlign() const;
    /// What the icon and the label's text take side by side or stacked, as
    /// the icon position arranges them; none without a label to fit to.
    std::optional<Quarn::CoordSize> MeasureLabel() const;

    /// Resizes the button to the label's width plus the content insets,
    /// never narrower than designed, around the alignment (a text-align
    /// style value); answers the new size. Zero in layout mode and when the
    /// view is not live.
    Quarn::CoordSize FitWidthToText(Quarn::Coord textWidth, int32_t alignment);
    /// The same for the height: the top stays and the button does not grow
    /// past the bottom of its row.
    Quarn::CoordSize FitHeightToText(Quarn::Coord textHeight);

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

private:
    bool MayFitToText();
    void ApplyFittedFrame(const Quarn::CoordRect& frame);

    /// Set while a fit re-lays the box out, which would otherwise fit again.
    bool mFittingToText{false};
};
