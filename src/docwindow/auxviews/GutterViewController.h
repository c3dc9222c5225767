#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"
#include "layout/render/rows/GutterViews.h"

/// The window's row gutter: in table view a click on a cell goes to its
/// record, the cell beside the new-record row makes a record; a right click
/// asks for the window's context menu.
class CVGutterView : public CVGutterViewBase {
public:
    explicit CVGutterView(DSDocWindow& window) : CVGutterViewBase(window) {}

    bool IsTableStyle() const override;
    CVGutterCellViewBase* CreateCell() override;
    bool OnMouseDown(const ViewEvent& event) override;
};

class CVGutterCellView : public CVGutterCellViewBase {
public:
    /// In table view a press goes to the cell's record; with the primary
    /// button the row is active until the release.
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;
    bool IsEnterLeaveEventReceived() const { return IsNewRecord(); }

private:
    /// The row made active by the last press; found again by id, as a
    /// rebuild may have taken it away.
    ViewID mActiveRowID{kNullViewID};
};

/// The row gutter at the left of list and table view.
class GutterViewController : public AuxRulerViewController {
public:
    explicit GutterViewController(OVDocWindowProxy* proxy);

    int32_t GetViewPartKind() const override { return kNoPartKind; }
    int32_t GetEdge() const override { return kLeftEdge; }
    bool IsShown() const override;
    /// The gutter follows the zoom vertically only: its width stays.
    void SetZoom(float zoom) override;
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;
    /// Lays the gutter's cells out beside the rows shown now.
    void UpdateCells();
    CVGutterView* GetGutterView() const;

private:
    uint64_t mGutterViewID{0};
};
