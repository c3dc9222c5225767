#pragma once

// The column headers as the user works them: selecting columns with the
// keyboard modifiers, the small menu button of a cell, resizing a column by
// dragging its right edge, moving columns by dragging them, the context menus
// and the cell that makes a new field.

#include "layout/render/ColumnHeaderViews.h"

#include <cstdint>

class OVDocWindow;

/// A column's title as the user edits it: a double-click starts typing the
/// field's new name through the window's active object.
class ProColumnHeaderLayoutObjectView : public CVColumnHeaderLayoutObjectView {
public:
    using CVColumnHeaderLayoutObjectView::CVColumnHeaderLayoutObjectView;

    /// From a click (its event), only when the cell takes the double-click
    /// for the title: elsewhere the release is the cell's. From code (no
    /// event) at once. Nothing while the title is edited already or the
    /// window lets no field change.
    void BeginTitleEdit(const ViewEvent* event) override;
    /// Whether the window lets the user change fields from table view.
    bool CanEditTitle() const override;

protected:
    /// A text view of its own text for the cell's window.
    TextView* MakeTitleTextView() override;
    CVColumnHeaderLayoutObjectView* NewTitleView(DSDocWindow& window) override;
    /// The column's menu, the title staying in editing.
    void ShowTitleMenu(Quarn::CoordPoint point) override;
};

/// The small menu button at a cell's right end.
class ProColumnHeaderPopupView : public BaseBackedView {
public:
    ProColumnHeaderPopupView();
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
};

class ProColumnHeaderCellView : public CVColumnHeaderCellView {
public:
    /// Modifier bits: the range modifier, and either of the two toggles.
    static constexpr uint64_t kRangeModifier = 0x1;
    static constexpr uint64_t kToggleModifiers = 0x4 | 0x10;
    /// The view system's cursors: the arrow, and the one of a column's edge
    /// that also shows while columns move.
    static constexpr int32_t kDefaultCursor = 0;
    static constexpr int32_t kResizeCursor = 12;

    explicit ProColumnHeaderCellView(std::unique_ptr<TableViewColumn> column);

    void BuildSubviews() override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseDrag(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseMove(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;

    /// No window, or one that takes the user's input: no script running,
    /// queued or paused.
    bool CanInteract() const;
    /// Whether the cell's window is the active one: clicks and hovering in
    /// another window's headers do nothing.
    bool IsInActiveWindow() const;
    /// Opens the column's menu (or the new-field column's) at the point of the
    /// cell, where the layout offers column menus; exclusive first makes this
    /// column the only one selected.
    void ShowCellMenu(Quarn::CoordPoint point, bool exclusive);
    /// Whether the point of the cell lies where a drag resizes the column.
    bool IsInResizeZone(Quarn::CoordPoint point) const;
    ProColumnHeaderPopupView* GetPopupButton() const;
    bool IsMenuOpen() const { return mMenuOpen; }
    /// Leaves the record's field being edited, keeping what was typed;
    /// nothing for a column whose object keeps the active object (flag 0x4000000).
    void LeaveActiveObject();
    /// A double-click released at the point of the cell: a field's column,
    /// no drag going on, the user's input taken and no edge under the
    /// pointer start typing the field's name. False when the cell does not take it.
    bool BeginTitleEditFromClick(Quarn::CoordPoint point);
    /// Object flag of an object a click on its title does not leave the active object for.
    static constexpr uint32_t kKeepsActiveObjectFlag = 0x4000000;

    /// A field's column is told by its title; the column that makes a field
    /// by a text of the engine's resources.
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    /// A field's column opens its menu, as this column alone, at the cell's
    /// bottom left; the column that makes a field makes one. Assistive tools
    /// are then told the cell was invoked.
    bool Automation_Invoke();

protected:
    CVColumnHeaderLayoutObjectView* CreateTitleView(DSDocWindow& window) override;

private:
    OVDocWindow* GetWindow() const;
    void ShowPopupButton(bool show);
    void EndDrag(const ViewEvent& event);
    /// A plain click sorts by the column's field where the layout allows it:
    /// ascending, or descending when the set is sorted by it alone ascending.
    void SortByClick();

    uint64_t mPopupID{0};
    bool mMenuOpen{false};
    /// Set by a plain click on the title, for its release to sort.
    bool mSortOnRelease{false};
};

class ProColumnHeaderView : public CVColumnHeaderView {
public:
    enum DragMode : int32_t { kNoDrag = 0, kResizing = 1, kMoving = 2 };

    /// The guide lies over the window's top-most view: it goes with the row.
    ~ProColumnHeaderView() override;

    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;

    /// Selects every cell from the anchor (set to the cell when there is
    /// none) to the cell, both included.
    void SelectRangeTo(CVColumnHeaderCellView& cell);
    int32_t GetAnchorColumn() const { return mAnchor; }
    void SetAnchorColumn(int32_t index) { mAnchor = index; }
    /// Clears every selection and makes a field from the new-field column.
    void ClearSelectionAndCreateField();
    /// Moves the selected columns before or after the cell under the point (of the header).
    void DropMovedColumns(Quarn::CoordPoint point);

    /// The line that shows where a resize or a move ends: over the window's
    /// top-most view, from the cell's top down across the rows, at the cell's
    /// right edge. Nothing while one shows.
    void ShowGuide(const CVColumnHeaderCellView& cell);
    /// To x of the top-most view, kept within 0 to 32000.
    void MoveGuide(double x);
    /// The guide's x in the header's coordinates.
    double GetGuideX() const;
    void RemoveGuide();
    IView* GetGuide() const;

    DragMode GetDragMode() const { return mDragMode; }
    void SetDragMode(DragMode mode) { mDragMode = mode; }
    bool HasNewFieldClick() const { return mNewFieldClick; }
    void SetNewFieldClick(bool on) { mNewFieldClick = on; }

protected:
    CVColumnHeaderCellView* CreateCell(std::unique_ptr<TableViewColumn> column) override;

private:
    bool mNewFieldClick{false};
    DragMode mDragMode{kNoDrag};
    uint64_t mGuideID{0};
    int32_t mAnchor{-1};
};
