#pragma once

#include "viewkit/BaseView.h"

class OVDocWindow;

/// The layer that dims a window's content: black at half opacity over all but
/// the horizontal scroller at the bottom.
class TranslucentLayer : public BaseBackedView {
public:
    explicit TranslucentLayer(OVDocWindow& window) : mWindow(window) {}
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    OVDocWindow& GetWindow() const { return mWindow; }

private:
    OVDocWindow& mWindow;
};
