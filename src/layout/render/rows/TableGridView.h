#pragma once

#include "basekit/Coord.h"
#include "viewkit/CVComposite.h"

class DSDocWindow;
class IGraphics;
namespace Quarn {
class OVLayout;
}

/// The lines between a table's cells over one of its rows, as the layout's
/// table-view properties ask for them: one under the row with the
/// horizontal lines, one at each column's right edge with the vertical ones,
/// in the grid style's line style and colour. It lies in front of the row's
/// objects and takes no clicks.
class TableGridView : public CVComposite {
public:
    explicit TableGridView(DSDocWindow& window) : mWindow(window) {}

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }

    /// Draws the layout's grid over a row of the bounds, in the layout's
    /// coordinates across (the columns' edges) and the row's down.
    static void DrawGrid(IGraphics& graphics, const Quarn::OVLayout& layout, const Quarn::CoordRect& bounds);

private:
    DSDocWindow& mWindow;
};
