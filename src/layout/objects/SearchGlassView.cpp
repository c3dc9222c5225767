/*
 * Sets up the find badge and draws its picture, keeping the owner by ID and looking that view up
 * again each time it is asked for.
 */
#include "layout/objects/SearchGlassView.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/render/ResourceImages.h"

using Quarn::CoordRect;

void SearchGlassView::Init(LayoutObjectView* owner) {
    mOwner = owner ? owner->ID() : kNullViewID;
    mImage = LoadImageFromResourceModule("FindBadge_SearchGlass");
    SetVisible(true);
    SetFrame({0, 0, kSize, kSize});
}

// Null when the owner's view no longer exists.
LayoutObjectView* SearchGlassView::GetOwner() const {
    return dynamic_cast<LayoutObjectView*>(ViewByIDIfExists(mOwner));
}

void SearchGlassView::DrawView(IGraphics& graphics, const CoordRect&) {
    // Without its picture the badge stays in place and draws nothing.
    if (mImage) graphics.DrawImage(mImage.get(), {0, 0, kSize, kSize});
}
