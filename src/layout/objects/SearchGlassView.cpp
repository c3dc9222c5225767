#include "layout/objects/SearchGlassView.h"

#include "layout/objects/LayoutObjectView.h"

using Quarn::CoordRect;

void SearchGlassView::Init(LayoutObjectView* owner) {
    mOwner = owner ? owner->ID() : kNullViewID;
    SetVisible(true);
    SetFrame({0, 0, kSize, kSize});
}

LayoutObjectView* SearchGlassView::GetOwner() const {
    return dynamic_cast<LayoutObjectView*>(ViewByIDIfExists(mOwner));
}

void SearchGlassView::DrawView(IGraphics& graphics, const CoordRect&) {
    // The resource module carries no pictures yet, so the glass is drawn as
    // shapes in the picture's place: a ring with a handle to the lower right.
    constexpr igColor kGlassColor{0.45f, 0.45f, 0.45f, 1.0f};
    graphics.SaveState();
    graphics.SetStrokeColor(kGlassColor);
    graphics.SetStrokeWidth(1.5);
    graphics.BeginPath();
    graphics.AddEllipseInRect({1.25, 1.25, 6.5, 6.5});
    graphics.StrokePath();
    graphics.SetStrokeWidth(2);
    graphics.StrokeLine({7.5, 7.5}, {11, 11});
    graphics.RestoreState();
}
