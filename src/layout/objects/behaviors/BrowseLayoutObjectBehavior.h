#pragma once

#include "layout/objects/behaviors/LayoutObjectBehavior.h"

/// The behaviour of objects in browse, find and preview mode: it tracks hover,
/// pressed and focus, and enters the object through the window's active object.
class BrowseLayoutObjectBehavior : public LayoutObjectBehavior {
public:
    using LayoutObjectBehavior::LayoutObjectBehavior;
    /// Object flag of objects that are not printed.
    static constexpr uint32_t kNonPrintingObjectFlag = 0x200;

    State GetState() const override;
    bool ShouldPassEventToParent(Quarn::CoordPoint point) override;
    bool PassesEventsThrough(Quarn::CoordPoint /*point*/) override { return false; }
    bool CanEnterObject(const ViewEvent* /*event*/) override { return true; }
    bool EnterObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void HandleDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    void OnMouseDragBegin(const ViewEvent& /*event*/) override {}
    void OnMouseDragEnd(const ViewEvent& /*event*/) override {}
    void OnMouseEnter(const ViewEvent& event) override;
    void OnMouseLeave(const ViewEvent& event) override;
    bool IsEnterLeaveEventReceived(Quarn::CoordPoint point) override;
    void OnEndMouseTracking() override;
    bool OnMouseDrag(IView* /*view*/, const ViewEvent& /*event*/) override { return false; }
    /// A non-printing object is hidden in preview and print even when forced.
    bool IsVisibleByHideCondition(bool force) override;
    /// The tooltip (kind 0) evaluated for the record the view shows; a view
    /// in a portal row whose record is not there is answered for the
    /// window's record, outside the portal. Objects keep no accessibility
    /// title or help text of their own (kinds 1 and 2): false.
    bool GetHelpText(int32_t kind, int32_t context, Quarn::unistring& text) override;

protected:
    /// Hands the event to the parent of the view, where the layout view
    /// enters objects and selects rows.
    bool PassToParent(const ViewEvent& event);
};
