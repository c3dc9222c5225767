/*
 * Draws a card's round close button and turns a mouse release inside its circle into a close
 * request to the frame.
 */
#include "docwindow/CardWindowCloseButtonView.h"

#include "docwindow/OVDocFrameWnd.h"
#include "layout/render/ContainerRenderer.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"

// Compares squared distances. The 17-unit frame has a radius of 7.5, so a point 5 across and 5
// down from the centre counts (50 against 56.25), while one 6 and 6 away does not (72).
bool CardWindowCloseButtonView::IsInCircle(Quarn::CoordPoint point) const {
    const Quarn::CoordRect bounds = GetBounds();
    const double radius = double(bounds.width) / 2 - 1;
    const double dx = double(point.x) - (double(bounds.x) + double(bounds.width) / 2);
    const double dy = double(point.y) - (double(bounds.y) + double(bounds.height) / 2);
    return dx * dx + dy * dy <= radius * radius;
}

void CardWindowCloseButtonView::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    // One picture serves every card of the process.
    static const IImage::Ptr sImage = ContainerRenderer::LoadImageFromResourceModule("CardCloseButton");
    if (sImage) graphics.DrawImage(sImage.get(), GetBounds());
}

bool CardWindowCloseButtonView::OnMouseUp(const ViewEvent& event) {
    if (GetBounds().Contains(event.location) && IsInCircle(event.location) && mFrame) mFrame->RequestClose();
    return true;
}
