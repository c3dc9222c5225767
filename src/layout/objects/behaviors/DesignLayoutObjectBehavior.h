#pragma once

#include "layout/objects/behaviors/LayoutObjectBehavior.h"

class LayoutViewController;

/// The behaviour of objects in layout mode: clicks and drags on an object
/// become selection changes, and the moving of the selection goes to the
/// layout-mode delegate of the view (the selection view manager). A click
/// that leaves the object unselected vetoes the drag that follows it.
class DesignLayoutObjectBehavior : public LayoutObjectBehavior {
public:
    using LayoutObjectBehavior::LayoutObjectBehavior;

    State GetState() const override { return Quarn::OVStyle::kNormal; }
    bool ShouldPassEventToParent(Quarn::CoordPoint point) override;
    bool PassesEventsThrough(Quarn::CoordPoint /*point*/) override { return false; }
    /// Entering an object in layout mode belongs to the text tool, and not
    /// while a text is edited unless the window lets the click switch.
    bool CanEnterObject(const ViewEvent* event) override;
    /// Primary: the object is selected (Shift toggles it) and the delegate
    /// told of the press; secondary: the object is selected unless it is, and
    /// the layout view opens its menu. A locked object's click is the empty
    /// layout's.
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    /// Unless vetoed, the delegate moves the selection by the drag.
    void HandleDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    bool AllowsAutoScroll() override { return true; }
    void OnMouseDragBegin(const ViewEvent& event) override;
    void OnMouseDragEnd(const ViewEvent& event) override;
    void OnMouseEnter(const ViewEvent& /*event*/) override {}
    void OnMouseLeave(const ViewEvent& /*event*/) override {}
    /// With Ctrl held on a selected object, the delegate may drag it out as data.
    bool OnMouseDrag(IView* view, const ViewEvent& event) override;
    bool OnDragSourceDataRequest(uint32_t flavor, void* data) override;
    /// The cursor of the tool the layout view's controller holds.
    int32_t GetDefaultCursor() override;

    /// The view of this object's first shown repetition in the enclosing layout view.
    virtual LayoutObjectView* FindObjectView();

    /// 1 while the user picks the object's label; see LayoutObjectView::SetLabelPickingMode.
    int32_t GetLabelPickingMode() const { return mLabelPickingMode; }
    void SetLabelPickingMode(int32_t mode) { mLabelPickingMode = mode; }
    /// Set by a click that is not to start a move of the object (a panel
    /// behind brought forward); while set, drags do nothing.
    bool IsDragVetoed() const { return mDragVetoed; }
    void SetDragVetoed(bool vetoed) { mDragVetoed = vetoed; }

protected:
    /// Leaving a text or a button label edited in place: the focus goes; the
    /// object edited (not another) is restyled, and its view shows its
    /// unfocused look from freshly read data.
    void ExitEditedObject();
    /// The window's layout view controller; none outside a layout view.
    LayoutViewController* GetLayoutViewController();
    /// Starts (or goes on with) the editing of the object's own text in
    /// place, the caret at the event's point (after the text without one);
    /// false when it has none to edit.
    bool EnterTextEditing(const ViewEvent* event);
    /// Whether the object's own text is being edited in place now.
    bool IsTextBeingEdited();
    /// A secondary click in the text being edited opens the object's
    /// layout-mode menu; true when it did.
    bool ShowContextMenuWhileEditing(const ViewEvent& event);

private:
    /// A double click in a group: the text object among its members (the
    /// frontmost at the point, in layout-view coordinates) is edited in
    /// place; false when none lies there.
    bool EditMemberTextAt(Quarn::CoordPoint point);

    int32_t mLabelPickingMode{0};
    bool mDragVetoed{false};
};
