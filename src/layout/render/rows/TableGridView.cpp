#include "layout/render/rows/TableGridView.h"

#include "constants/TableViewFlags.h"

#include "layout/window/DSDocWindow.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "ovengine/TableLayoutBuilder.h"
#include "viewkit/IGraphics.h"

#include <variant>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

/// The grey of grid lines whose colour was never chosen.
constexpr igColor kDefaultGridColor{0.75f, 0.75f, 0.75f, 1.0f};

/// The grid's own line styles, as Table View Properties offers them (its
/// pop-up's items Solid, Dotted, Dashed and Double); any other value draws solid.
enum GridLine : int32_t { kSolidGrid = 1, kDottedGrid = 5, kDashedGrid = 4, kDoubleGrid = 3 };

struct LineLook {
    int32_t style{kSolidGrid};
    igColor color{kDefaultGridColor};
};

LineLook LookOf(const OVStyle& grid, OVStyle::Property styleProperty, OVStyle::Property colorProperty) {
    LineLook look;
    if (const auto* value = grid.Find(OVStyle::kSelf, OVStyle::kNormal, styleProperty))
        if (const auto* style = std::get_if<int32_t>(value)) look.style = *style;
    if (const auto* value = grid.Find(OVStyle::kSelf, OVStyle::kNormal, colorProperty))
        if (const auto* color = std::get_if<OVStyle::Color>(value); color && !color->IsNoColor())
            look.color = {color->red, color->green, color->blue, color->alpha};
    return look;
}

/// A line of one unit along the inside of the edge from `from` to `to`
/// (offset by `inward` for the second stroke of a double line).
void StrokeGridLine(IGraphics& graphics, const LineLook& look, Quarn::CoordPoint from, Quarn::CoordPoint to,
                    Quarn::CoordPoint inward) {
    switch (look.style) {
    case kDottedGrid:
        graphics.SetLineDash({1, 1}, 0);
        break;
    case kDashedGrid:
        graphics.SetLineDash({4, 2}, 0);
        break;
    default:
        graphics.SetLineDash({}, 0);
        break;
    }
    graphics.SetStrokeColor(look.color);
    graphics.SetStrokeWidth(1);
    graphics.StrokeLine(from, to);
    if (look.style == kDoubleGrid)
        graphics.StrokeLine({from.x + inward.x * 2, from.y + inward.y * 2}, {to.x + inward.x * 2, to.y + inward.y * 2});
    graphics.SetLineDash({}, 0);
}

} // namespace

void TableGridView::DrawGrid(IGraphics& graphics, const Quarn::OVLayout& layout, const CoordRect& bounds) {
    const bool across = layout.HasLayoutFlag(TableViewFlags::kHorizontalGrid);
    const bool down = layout.HasLayoutFlag(TableViewFlags::kVerticalGrid);
    if (!across && !down) return;
    const OVStyle& grid = layout.GetTableViewGridStyle();
    graphics.SaveState();
    graphics.SetAntiAlias(false);
    const std::vector<Quarn::LayoutObject*> columns = Quarn::TableLayoutBuilder::BuildColumnIndexList(layout);
    // The lines lie on the last unit inside the row and inside each column,
    // so that a row or column drawn alone shows its own.
    if (down) {
        const LineLook look = LookOf(grid, OVStyle::kBorderRightStyle, OVStyle::kBorderRightColor);
        for (const Quarn::LayoutObject* column : columns) {
            const double x = column->GetBounds().Right() - 0.5;
            StrokeGridLine(graphics, look, {x, bounds.y}, {x, bounds.Bottom()}, {-1, 0});
        }
    }
    if (across) {
        const LineLook look = LookOf(grid, OVStyle::kBorderTopStyle, OVStyle::kBorderTopColor);
        // Under the columns, up to the column that makes a field.
        const double right = double(columns.empty() ? bounds.Right() : columns.back()->GetBounds().Right());
        const double y = bounds.Bottom() - 0.5;
        StrokeGridLine(graphics, look, {bounds.x, y}, {right, y}, {0, -1});
    }
    graphics.RestoreState();
}

void TableGridView::DrawView(IGraphics& graphics, const CoordRect& /*dirty*/) {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout || !mWindow.IsTableView() || mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode) return;
    DrawGrid(graphics, *layout, GetBounds());
}
