#pragma once

#include <vector>

class IView;
class OVDocWindow;

/// The guide lines of a layout-mode window: the layout's own and the
/// window's. Guides cannot be made yet, so a window has none; the snapper
/// still asks, and snaps to the bottoms of the parts alone.
class GuideViewManager {
public:
    GuideViewManager() = default;
    GuideViewManager(OVDocWindow* window, IView* hostView) : mWindow(window), mHostView(hostView) {}

    /// Appends the positions of the vertical guides to `xs` and of the
    /// horizontal ones to `ys`: the layout's first, then the window's.
    void CollectGuidePositions(std::vector<double>& xs, std::vector<double>& ys) const;
    /// Whether guides may be edited now. No layout keeps a list of guides
    /// yet, so a guide dragged out of a ruler would have nowhere to stay: the
    /// answer is no, and a ruler offers no guide drag.
    bool CanEditGuides() const { return false; }

private:
    OVDocWindow* mWindow{nullptr};
    IView* mHostView{nullptr};
};
