#pragma once

#include "layout/objects/IActiveObjectViewEventTarget.h"
#include "viewkit/BaseView.h"
#include "viewkit/IEventPriorityView.h"

class OVDocFrameWnd;

/// The round button in a card window's top-left corner that closes the card.
/// Only a release inside its circle counts: its square's corners do not.
class CardWindowCloseButtonView : public BaseBackedView, public IEventPriorityView, public IActiveObjectViewEventTarget {
public:
    static constexpr Quarn::CoordRect kFrame{8, 8, 17, 17};

    explicit CardWindowCloseButtonView(OVDocFrameWnd& frame) : mFrame(&frame) {}

    /// Whether the point (in the view's coordinates) lies in the button's
    /// circle: centred in the view, its radius half the width less 1.
    bool IsInCircle(Quarn::CoordPoint point) const;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent&) override { return true; }
    bool OnMouseUp(const ViewEvent& event) override;
    bool HasEventPriority(const ViewEvent*, Quarn::CoordPoint) override { return true; }
    bool AcceptsActiveObjectEvent(const ViewEvent&) override { return true; }

private:
    OVDocFrameWnd* mFrame;
};
