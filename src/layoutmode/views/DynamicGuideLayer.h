#pragma once

#include "layoutmode/views/LayoutSnapper.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"

#include <vector>

/// Who holds the marks a drag shows: the selection's manager, which makes
/// them afresh at every step of a drag and drops them at its end.
class IDynamicGuideLayerSource {
public:
    virtual ~IDynamicGuideLayerSource() = default;
    virtual const std::vector<GuideMark>& GetGuideMarks() const = 0;
    /// Drops the marks, redrawing the layer with `redraw`, hiding the tip with `hideTip`.
    virtual void ClearGuideMarks(bool redraw, bool hideTip) = 0;
};

/// The layer over the layout that draws the marks of a drag: thin blue
/// alignment lines, size marks and spacing marks, one device pixel wide at
/// any zoom. It takes no clicks.
class DynamicGuideLayer : public BaseBackedView {
public:
    static constexpr igColor kMarkColor{0.1176f, 0.2196f, 0.9647f, 1};
    /// A size or spacing mark longer than this has arrowheads.
    static constexpr double kArrowheadLength = 14;

    DynamicGuideLayer() { SetDoesDrawContent(true); }
    virtual void SetSource(const IDynamicGuideLayerSource* source) { mSource = source; }
    /// The whole layer drawn again.
    virtual void Invalidate() { NeedsDisplay(true); }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }
    /// One mark, with `scale` device pixels to a layout unit.
    static void DrawMark(IGraphics& graphics, const GuideMark& mark, double scale);

private:
    const IDynamicGuideLayerSource* mSource{nullptr};
};
