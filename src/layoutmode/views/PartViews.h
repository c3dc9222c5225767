#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/BaseView.h"

#include <cstdint>

class PartElementView;
class PartLabel;

/// Who the part views report their gestures to: they hold nothing of the
/// layout but the index of their part, and every change goes through it.
/// Points are in the reporting view's own coordinates.
class IPartElementDelegate {
public:
    virtual ~IPartElementDelegate() = default;
    /// True unless the layout tool is the pointer or the format painter: an
    /// inert part view lets the layout below take the mouse.
    virtual bool IsInert() const = 0;
    virtual bool CanEditLayout() = 0;
    virtual void PartContextClick(PartElementView& view, Quarn::CoordPoint point) = 0;
    virtual void PartDoubleClicked(PartLabel& label) = 0;
    virtual void BeginPartDrag(PartElementView& view, Quarn::CoordPoint point, bool shift, bool alt) = 0;
    virtual void PartDragged(PartElementView& view, Quarn::CoordPoint point) = 0;
    virtual void PartModifiersChanged(PartElementView& view, bool alt) = 0;
    virtual void PartReleased(PartElementView& view, Quarn::CoordPoint point) = 0;
    /// Selects the view's part unless it is the selected part already.
    virtual void SelectPartOf(PartElementView& view) = 0;
};

/// A view that stands for one part of the layout in layout mode.
class PartElementView : public BaseBackedView {
public:
    void InitPartElement(int32_t index, IPartElementDelegate* delegate);
    int32_t GetPartIndex() const { return mPartIndex; }
    bool IsTracking() const { return mTracking; }
    /// Whether the event belongs to the layout below rather than to this view.
    virtual bool IsInertFor(const ViewEvent& event) const;
    bool OnModifiersChanged(const ViewEvent& event) override;

protected:
    IPartElementDelegate* mDelegate{nullptr};
    int32_t mPartIndex{-1};
    bool mTracking{false};
};

/// The name tag of a part: a press selects the part, a drag moves its bottom
/// boundary (Shift: the part among its neighbours), a double click opens its
/// set-up and a right click its context menu.
class PartLabel : public PartElementView {
public:
    PartLabel();
    void SetLabelText(const Quarn::unistring& text);
    const Quarn::unistring& GetLabelText() const { return mName; }
    void SetHighlighted(bool on);
    bool IsHighlighted() const { return mHighlighted; }
    /// Shown upright in the column left of the layout.
    void SetColumnForm(bool column);
    bool IsColumnForm() const { return mColumnForm; }
    /// The label's text size: the chrome font at 9 screen pixels.
    static double LabelFontSize();

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    Quarn::unistring GetToolTipText(Quarn::CoordPoint point) const override;

private:
    Quarn::unistring mName;
    bool mColumnForm{false};
    bool mHighlighted{false};
};

/// The boundary under a part, 4 points tall across the layout: a press
/// takes hold of the boundary and the release moves it. A right click
/// belongs to the layout below.
class PartLine : public PartElementView {
public:
    static constexpr double kThickness = 4;
    static constexpr int32_t kResizeCursor = 8;
    bool IsInertFor(const ViewEvent& event) const override;
    int32_t GetDefaultCursor() const override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
};
