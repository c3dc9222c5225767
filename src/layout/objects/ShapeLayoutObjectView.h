#pragma once

#include "layout/objects/LayoutObjectView.h"

#include <string>

/// The view of a line, rectangle, rounded rectangle or oval. A rectangle,
/// rounded rectangle or oval is drawn by its two block views as its style
/// says; a line has no block views and is stroked from its frame corner to
/// corner, so its stroke reaches beyond the frame.
class ShapeLayoutObjectView : public LayoutObjectView {
public:
    using LayoutObjectView::LayoutObjectView;

    /// What assistive tools are told a shape is, and a shape in a group that
    /// acts as one button.
    static constexpr int32_t kShapeViewType = 25;
    static constexpr int32_t kButtonViewType = 2;

    /// Whether the view shows a line.
    bool IsLine() const;
    /// Whether the line rises from its left end to its right end.
    bool IsLineSlopePositive() const;
    /// The group that acts as one button around the object; none.
    const Quarn::LayoutObject* GetOwningGroupButton() const;
    /// The nearest group around the object on the window's layout that acts
    /// as one button; none.
    static const Quarn::LayoutObject* FindOwningGroupButton(const DSDocWindow* window,
                                                            const Quarn::LayoutObject& object);
    /// The line's width in its style's normal state, whole; at least 1.
    int32_t GetLineWidth();

    CSSBlockView* BuildSubviews() override;
    void LayoutIfNeeded(bool force) override;
    /// A resize that mirrors a line across or down turns its slope.
    void ResizeObjectBy(const Quarn::CoordRect& bounds, int32_t flippedAcross, int32_t flippedDown, bool skip,
                        bool keep) override;
    /// A line's frame is its bounds as they stand, never cached.
    Quarn::CoordRect GetCachedFrame() override;
    /// A line's stroke, half its width beyond a thin frame and a diagonal
    /// width beyond the ends, lies inside what the view paints; so does the
    /// reach of an outer shadow its style casts from there.
    Quarn::CoordRect GetDisplayRect() override;
    Quarn::CoordRect GetInvalidationRect() override;
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override;

    // What assistive tools are told.
    bool Automation_IsIgnored();
    int32_t Automation_GetViewType();
    bool Automation_CanReceiveKeyboardFocus() const override { return GetOwningGroupButton() != nullptr; }
    bool Automation_CanClickToFocus() { return GetOwningGroupButton() != nullptr; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String();
    std::string Automation_GetAutomationIdentificationAsUTF8String();
    std::string Automation_GetAutomationDescriptionAsUTF8String();
    /// A shape of a button group is clicked as its group; others do nothing.
    bool Automation_Invoke();

private:
    /// The name of the shape's kind; empty for a type that is not a shape.
    std::string ShapeTypeName();
};
