#pragma once

#include "basekit/unistring.h"
#include "constants/TableViewColumns.h"
#include "layout/render/ColumnHeaderTitleView.h"
#include "ovengine/OVStyle.h"
#include "ovengine/SelectedFieldList.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class DSDocWindow;
namespace Quarn {
class LayoutObject;
class OVLayout;
}

/// The colour behind a table's rows and headers: the body part's background
/// where the account may see the layout's styles, else light grey (242/255).
Quarn::OVStyle::Color GetTableViewBackgroundColor(DSDocWindow& window);

namespace ColumnHeaderColors {
inline constexpr igColor kTop{0.882f, 0.882f, 0.882f, 1};
inline constexpr igColor kBottom{0.831f, 0.831f, 0.831f, 1};
inline constexpr igColor kSelectedTop{0.749f, 0.749f, 0.749f, 1};
inline constexpr igColor kSelectedBottom{0.705f, 0.705f, 0.705f, 1};
inline constexpr igColor kStrip{0.905f, 0.905f, 0.905f, 1};
inline constexpr igColor kHoveredTop{0.745f, 0.878f, 0.968f, 1};
inline constexpr igColor kHoveredBottom{0.58f, 0.807f, 0.956f, 1};
inline constexpr igColor kPlusDark{0.4f, 0.4f, 0.4f, 1};
inline constexpr igColor kPlusLight{1, 1, 1, 1};
inline constexpr igColor kHighlight{1, 1, 1, 0.15f};
inline constexpr igColor kOutline{0.62f, 0.62f, 0.62f, 1};
} // namespace ColumnHeaderColors

/// The sort icon of a column header: the project's own small triangles,
/// pointing up for an ascending sort and down for a descending one, with a
/// dot beside them for a custom order.
class CVColumnHeaderSortView : public BaseBackedView {
public:
    static constexpr double kIconSize = 10;
    /// Room that must be left on each side of the title for the icon to show.
    static constexpr double kNeededRoom = 22;

    /// The icon's frame beside a title of the width in the bounds; an empty
    /// frame when the room beside the title is 44 or less.
    static Quarn::CoordRect Placement(const Quarn::CoordRect& titleBounds, double textWidth);
    void Place(const Quarn::CoordRect& titleBounds, double textWidth) { SetFrame(Placement(titleBounds, textWidth)); }
    void SetIconName(const Quarn::unistring& name);
    const Quarn::unistring& GetIconName() const { return mIconName; }
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    Quarn::unistring mIconName;
};

/// One cell of the column headers: the column's title and sort icon over a
/// two-tone face, darker while the column is selected; the cell of the
/// column that makes a new field shows a plus instead.
class CVColumnHeaderCellView : public CVComposite {
public:
    explicit CVColumnHeaderCellView(std::unique_ptr<TableViewColumn> column);
    ~CVColumnHeaderCellView() override;

    const TableViewColumn& GetColumn() const { return *mColumn; }
    DSDocWindow* GetDataEntryView() const;
    Quarn::LayoutObject* GetLayoutObject() const;
    bool HasField() const { return mHasField; }
    const Quarn::unistring& GetTitle() const { return mTitle; }
    CVColumnHeaderLayoutObjectView* GetTitleView() const;
    CVColumnHeaderSortView* GetSortView() const;

    void SetFrameFromColumn();
    virtual void BuildSubviews();
    void RefreshTitle();
    void UpdateSortIndicator(bool show);

    void SetSelected(bool selected);
    bool IsSelected() const;
    void ClearAllSelection();
    void SetHovered(bool hovered);
    bool IsHovered() const { return mHovered; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;

    /// What assistive tools are told of a cell: a column header, or a plain
    /// button for the column that makes a field.
    static constexpr int32_t kColumnHeaderCellViewType = 20;
    static constexpr int32_t kButtonViewType = 2;
    int32_t Automation_GetViewType() const { return mHasField ? kColumnHeaderCellViewType : kButtonViewType; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    /// "Column Header Cell: " and the view's id; it is also the description.
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    std::string Automation_GetAutomationDescriptionAsUTF8String() const {
        return Automation_GetAutomationIdentificationAsUTF8String();
    }
    /// Tells assistive tools the cell was invoked; the cells the user works
    /// act first.
    bool Automation_Invoke();

    /// The four bars of the plus of the new-field cell in `bounds`: dark
    /// across, light across, dark down, light down.
    struct PlusBars {
        double length{0};
        Quarn::CoordRect bars[4];
    };
    static PlusBars ComputePlusBars(const Quarn::CoordRect& bounds);

protected:
    /// A new, auto-released title view for the cell in the window.
    virtual CVColumnHeaderLayoutObjectView* CreateTitleView(DSDocWindow& window);

private:
    void ApplyTitleStyle();

    std::unique_ptr<TableViewColumn> mColumn;
    uint64_t mTitleViewID{0};
    uint64_t mSortViewID{0};
    bool mHasField{false};
    bool mHovered{false};
    Quarn::unistring mTitle;
};

/// The row of column headers of a table view, rebuilt from the window's
/// column list.
class CVColumnHeaderView : public CVComposite {
public:
    CVColumnHeaderView() { SetDoesDrawContent(true); }
    void SetDataEntryView(DSDocWindow* window) { mWindow = window; }
    DSDocWindow* GetDataEntryView() const { return mWindow; }
    virtual void Init() { RebuildCells(); }
    void RebuildCells();
    void RedrawAllCells();
    void UpdateSortIndicators();
    /// Sort icons show in browse mode over a sorted found set.
    bool ShowsSortIndicators() const;
    CVColumnHeaderCellView* GetCell(size_t index) const;
    size_t GetCellCount() const;

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent&) override { return true; }

    static constexpr int32_t kColumnHeaderViewType = 19;
    bool Automation_IsIgnored() const { return false; }
    int32_t Automation_GetViewType() const { return kColumnHeaderViewType; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const { return "Table View Header View"; }

    /// The fields of the selected columns (the window's), put back on the
    /// layout's objects after every rebuild.
    Quarn::SelectedFieldList& GetSelectedFieldList();

protected:
    virtual CVColumnHeaderCellView* CreateCell(std::unique_ptr<TableViewColumn> column);

private:
    DSDocWindow* mWindow{nullptr};
    int32_t mActiveColumn{-1};
    Quarn::SelectedFieldList mSelectedFields;
};
